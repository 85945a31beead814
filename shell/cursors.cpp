/*
 * Paints the program's mouse pointers at run time and registers them under their numbers.
 * RegisterProgramCursors takes a name from the table, LoadProgramCursor finds the entry for it,
 * and Make picks the drawing, which Tool or Magnifier may wrap before Drawn renders it to a
 * pixmap. Qt needs its GUI application object before pixmaps and cursors can be made, so
 * registration has to wait for that.
 */
#include "shell/cursors.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

// RegisterProgramCursors reads the entry for number n at position n - 1, so the order here must
// follow the cursor numbers.
const std::array<TProgramCursor, 17> ProgramCursors{{
    {crNeuRect, "NEURECT"},
    {crNeuKreis, "NEUKREIS"},
    {crNeuEllipse, "NEUELLIPSE"},
    {crNeuRound, "NEUROUND"},
    {crNeuRombus, "NEUROMBUS"},
    {crNeuSpule, "NEUSPULE"},
    {crZoomMinus, "ZOOMMINUS"},
    {crZoomPlus, "ZOOMPLUS"},
    {crNeuText, "NEUTEXT"},
    {crNeuLinie, "NEULINIE"},
    {crKreuz, "KREUZ"},
    {crKreuz2, "KREUZ2"},
    {crNeuBild, "NEUBILD"},
    {crNeuPolyLinie, "NEUPOLYLINIE"},
    {crNeuTextRund, "NEUTEXTRUND"},
    {crFnCursorZoom, "FNCURSORZOOM"},
    {crFnCursorZoomRec, "FNCURCORZOOMREC"},
}};

namespace {

constexpr int Size = 32;
using TDraw = std::function<void(QPainter&)>;

// Every stroke twice, white and wide below, black and thin on top, so that the pointer shows on
// dark maps and on white label sheets alike.
QCursor Drawn(int hotX, int hotY, const TDraw& draw) {
    QPixmap pixmap(Size, Size);
    // A new pixmap has undefined contents; without this the background could show as garbage.
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the cursor.
        QPainter painter(&pixmap);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // Runs once for each pen, so a drawing must give the same strokes both times and must not
        // set a pen of its own. Width 3 under width 1 leaves a white rim of one pixel on either
        // side.
        draw(painter);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        draw(painter);
    }
    return QCursor(pixmap, hotX, hotY);
}

// The drawing tools: a small cross at the hot spot, the shape they draw below right of it.
void ToolCross(QPainter& p) {
    // Both lines run from 1 to 13 and cross at 7,7, the hot spot Tool passes to Drawn; move one
    // and the other must follow.
    p.drawLine(7, 1, 7, 13);
    p.drawLine(1, 7, 13, 7);
}

QCursor Tool(const TDraw& shape) {
    return Drawn(7, 7, [&](QPainter& p) {
        ToolCross(p);
        shape(p);
    });
}

// The magnifier: lens round the hot spot, handle down right; sign 0 none, -1 minus, 1 plus, 2 a frame.
QCursor Magnifier(int sign) {
    return Drawn(11, 11, [sign](QPainter& p) {
        // The box starts at 3 and is 16 wide, which puts the lens centre at 11,11, the hot spot.
        p.drawEllipse(3, 3, 16, 16);
        p.drawLine(18, 18, 28, 28);
        p.drawLine(19, 17, 29, 27);
        // Plus and minus share this bar; plus adds the upright below.
        if (sign != 0 && sign != 2) p.drawLine(7, 11, 15, 11);
        if (sign == 1) p.drawLine(11, 7, 11, 15);
        if (sign == 2) {
            p.drawRect(8, 8, 6, 6);
            p.drawRect(22, 4, 8, 6);
        }
    });
}

QCursor Make(TCursor index) {
    switch (index) {
    case crNeuRect:
        return Tool([](QPainter& p) { p.drawRect(16, 18, 13, 10); });
    case crNeuKreis:
        return Tool([](QPainter& p) { p.drawEllipse(16, 16, 12, 12); });
    case crNeuEllipse:
        return Tool([](QPainter& p) { p.drawEllipse(14, 18, 16, 9); });
    case crNeuRound:
        return Tool([](QPainter& p) { p.drawRoundedRect(16, 18, 13, 10, 3, 3); });
    case crNeuRombus:
        return Tool([](QPainter& p) {
            const QPoint points[] = {{22, 15}, {29, 22}, {22, 29}, {15, 22}};
            p.drawPolygon(points, 4);
        });
    case crNeuSpule:
        return Tool([](QPainter& p) {
            // Three full circles at x = 14, 19 and 24, each 7 wide, so neighbours overlap. drawArc
            // counts in sixteenths of a degree, hence 360 * 16.
            for (int x = 14; x <= 24; x += 5)
                p.drawArc(x, 17, 7, 11, 0, 360 * 16);
        });
    case crZoomMinus:
        return Magnifier(-1);
    case crZoomPlus:
        return Magnifier(1);
    case crNeuText:
        return Tool([](QPainter& p) {
            p.drawLine(16, 16, 28, 16);
            p.drawLine(22, 16, 22, 29);
        });
    case crNeuLinie:
        return Tool([](QPainter& p) { p.drawLine(15, 28, 29, 16); });
    case crKreuz:
        return Drawn(15, 15, [](QPainter& p) {
            p.drawLine(15, 1, 15, 29);
            p.drawLine(1, 15, 29, 15);
        });
    case crKreuz2:
        return Drawn(15, 15, [](QPainter& p) {
            // The arms stop at 11 and resume at 19, leaving room for the small circle around the
            // hot spot 15,15.
            p.drawLine(15, 1, 15, 11);
            p.drawLine(15, 19, 15, 29);
            p.drawLine(1, 15, 11, 15);
            p.drawLine(19, 15, 29, 15);
            p.drawEllipse(12, 12, 6, 6);
        });
    case crNeuBild:
        return Tool([](QPainter& p) {
            p.drawRect(15, 16, 14, 12);
            const QPoint hill[] = {{16, 27}, {21, 21}, {24, 24}, {26, 22}, {28, 27}};
            p.drawPolyline(hill, 5);
        });
    case crNeuPolyLinie:
        return Tool([](QPainter& p) {
            const QPoint points[] = {{15, 28}, {19, 17}, {24, 25}, {29, 15}};
            p.drawPolyline(points, 4);
        });
    case crNeuTextRund:
        return Tool([](QPainter& p) {
            // Starts at 20 degrees and sweeps 140 counter-clockwise to 160, which gives the upper
            // arch over the T.
            p.drawArc(14, 14, 16, 16, 20 * 16, 140 * 16);
            p.drawLine(18, 22, 26, 22);
            p.drawLine(22, 22, 22, 29);
        });
    case crFnCursorZoom:
        return Magnifier(0);
    case crFnCursorZoomRec:
        return Magnifier(2);
    default:
        // An unknown number still yields a usable pointer, the plain arrow.
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace

// The name must match exactly, including case. When none does, cursor is left as the caller passed
// it.
bool LoadProgramCursor(const std::string& name, QCursor& cursor) {
    for (const TProgramCursor& entry : ProgramCursors) {
        if (name == entry.Name) {
            cursor = Make(entry.Index);
            return true;
        }
    }
    return false;
}

void RegisterProgramCursors() {
    // Holds the numbers 1 to 17 once each; a new cursor needs an entry here as well as in the
    // table. The first, 7, reads position 6 and so registers ZOOMMINUS.
    constexpr TCursor order[] = {7, 8, 11, 12, 1, 2, 3, 4, 5, 6, 9, 10, 13, 14, 15, 16, 17};
    for (TCursor index : order) {
        QCursor cursor;
        if (LoadProgramCursor(ProgramCursors[index - 1].Name, cursor)) RegisterCursor(index, cursor);
    }
}
