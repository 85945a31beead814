/*
 * Draws a fixed set of small pictures out of rectangles, ellipses and polylines and stores each as
 * one variable-length record. For each table entry a fresh container is filled, either by a
 * drawing function chosen by name or from a flag picture, and its members are then serialised one
 * after another behind the record's fixed part. The drawing functions share a few helpers that
 * create a shape, style it and hand it to the container; coordinates are millimetres with y
 * growing downwards. The library file and its buffer are globals of the database layer, so the
 * file has to be opened before a record is filled and is closed on every way out after that.
 */
#include "tools/symbolgen/symbolgen.h"

#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "labels/kdboxshapes.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdsymbol.h"
#include "labels/labelrec.h"
#include "tools/datafolder.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// clang-format off
const std::vector<TSuppliedSymbol> Symbols = {
    {"Antennen",  "Yagi",                    ""},
    {"Antennen",  "Dipol",                   ""},
    {"Antennen",  "Vertikal",                ""},
    {"Antennen",  "Quad",                    ""},
    {"Funk",      "Globus",                  ""},
    {"Funk",      "Morsetaste",              ""},
    {"Funk",      "Mikrofon",                ""},
    {"Rahmen",    "einfach",                 ""},
    {"Rahmen",    "doppelt",                 ""},
    {"Rahmen",    "abgerundet",              ""},
    {"Flaggen",   "Deutschland",             "de"},
    {"Flaggen",   "\xD6sterreich",           "at"},
    {"Flaggen",   "Schweiz",                 "ch"},
    {"Flaggen",   "Frankreich",              "fr"},
    {"Flaggen",   "Italien",                 "it"},
    {"Flaggen",   "Niederlande",             "nl"},
    {"Flaggen",   "Gro\xDF" "britannien",    "gb"},
    {"Flaggen",   "USA",                     "us"},
};
// clang-format on

constexpr TColor Black = 0x000000;
constexpr TColor Grey = 0x808080;
constexpr TColor Silver = 0xC0C0C0;
// Red is the low byte: 0xE0A050 is red 0x50, green 0xA0 and blue 0xE0.
constexpr TColor SeaBlue = 0xE0A050;   // BGR
constexpr TColor LandGreen = 0x40A040; // BGR
constexpr TColor Wood = 0x206090;      // BGR

// The members are drawn nowhere here; their pixel bounds only need a scale (4 pixels a millimetre).
class TDrawing : public TLabelContainer {
public:
    TDrawing() : TLabelContainer(TLabelContainerKind::Other) {
        // At 4 pixels a millimetre a flag pixel of 1.25 mm comes to 5 pixels, while a length of
        // 0.3 mm rounds to 1.
        OnKonvmm2Pix = [](long double e, bool, bool, bool) { return static_cast<int>(std::lround(e * 4)); };
        OnKonvPix2mm = [](int i, bool, bool, bool) { return static_cast<long double>(i) / 4; };
    }
};

// BrushStyle 0 fills the shape and 1 leaves it open; the fill colour is stored in both cases.
void Style(TKdShape& s, long double pen, TColor penColour, TColor fill, bool clear) {
    s.PenWidth = pen;
    s.PenColor = penColour;
    s.BrushColor = fill;
    s.BrushStyle = clear ? 1 : 0;
}

// Declared ahead because Line calls it. The default arguments stand here alone, as C++ does not
// let the definition below repeat them.
void Rect(TLabelContainer& c, long double l, long double t, long double r, long double b, TColor fill,
          long double pen = 0.3, TColor penColour = Black, long double radius = 0);

// A straight line across or along the drawing is a thin filled rectangle: it keeps its place and
// thickness when the symbol is scaled into a tile or onto the label. Other lines are polylines.
void Line(TLabelContainer& c, std::initializer_list<TMmPoint> points, long double pen = 0.5,
          TColor colour = Black) {
    if (points.size() == 2) {
        const TMmPoint a = points.begin()[0], b = points.begin()[1];
        // Exact comparison is enough, since both ends of a straight line are given the same value.
        if (a.X == b.X || a.Y == b.Y) {
            // Half the pen is added on all four sides, so the ends grow too: {15, 8} to {15, 24}
            // with pen 0.8 becomes the rectangle 14.6, 7.6 to 15.4, 24.4. Taking min and max lets
            // the points come in either order.
            const long double h = pen / 2;
            Rect(c, std::min(a.X, b.X) - h, std::min(a.Y, b.Y) - h, std::max(a.X, b.X) + h,
                 std::max(a.Y, b.Y) + h, colour, 0, colour);
            return;
        }
    }
    // Slanted two-point lines such as the radials of Vertical end up here, as do all lines of
    // three or more points.
    auto line = std::make_unique<TKdPolyLinie>(&c);
    for (const TMmPoint& p : points)
        line->AddPointMm(p.X, p.Y);
    Style(*line, pen, colour, colour, true);
    // The container takes ownership, so the line must be complete before it is moved in.
    c.AddObject(std::move(line));
}

void RectObject(TLabelContainer& c, long double l, long double t, long double r, long double b,
                long double pen, TColor penColour, TColor fill, bool clear, long double radius) {
    auto rect = std::make_unique<TkdRect>(&c);
    Style(*rect, pen, penColour, fill, clear);
    rect->SetBoundsMm(l, t, r, b);
    // After the bounds: a side still of zero length while they are set would clip the radius to 0.
    rect->CornerRadius = radius;
    c.AddObject(std::move(rect));
}

void Rect(TLabelContainer& c, long double l, long double t, long double r, long double b, TColor fill,
          long double pen, TColor penColour, long double radius) {
    RectObject(c, l, t, r, b, pen, penColour, fill, false, radius);
}

void Frame(TLabelContainer& c, long double l, long double t, long double r, long double b, long double pen,
           long double radius = 0) {
    // The white is only a stored value: the brush is clear, so a frame does not cover what it
    // surrounds.
    RectObject(c, l, t, r, b, pen, Black, 0xFFFFFF, true, radius);
}

void Ellipse(TLabelContainer& c, long double l, long double t, long double r, long double b, TColor fill,
             bool clear = false, long double pen = 0.3) {
    auto e = std::make_unique<TkdCircle>(&c);
    Style(*e, pen, Black, fill, clear);
    e->SetBoundsMm(l, t, r, b);
    c.AddObject(std::move(e));
}

void Yagi(TLabelContainer& c) {
    Line(c, {{2, 8}, {28, 8}}, 0.6);                    // boom
    Line(c, {{15, 8}, {15, 24}}, 0.8);                  // mast
    // Half lengths in millimetres, measured from the boom at y = 8; the loop below runs over
    // exactly these five.
    const long double half[] = {7, 6.2, 5.6, 5.2, 4.8}; // reflector, radiator, directors
    for (int i = 0; i < 5; ++i) {
        // The elements stand 6 mm apart at x = 3, 9, 15, 21 and 27, within the boom's 2 to 28. The
        // first reaches from y = 1 to 15, the last from 3.2 to 12.8.
        const long double x = 3 + i * 6;
        Line(c, {{x, 8 - half[i]}, {x, 8 + half[i]}}, 0.5);
    }
}

void Dipole(TLabelContainer& c) {
    Line(c, {{1, 3}, {13, 3}}, 0.5);
    Line(c, {{15, 3}, {27, 3}}, 0.5);
    Ellipse(c, 0, 2, 2, 4, Silver);
    Ellipse(c, 26, 2, 28, 4, Silver);
    // Spans the gap from x = 13 to 15 between the two halves and overlaps each by 0.5 mm; the
    // feeder wires start at its lower edge, y = 4.5.
    Rect(c, 12.5, 2, 15.5, 4.5, Grey);       // centre insulator
    Line(c, {{13.5, 4.5}, {13.5, 18}}, 0.3); // feeder
    Line(c, {{14.5, 4.5}, {14.5, 18}}, 0.3);
}

void Vertical(TLabelContainer& c) {
    Line(c, {{12, 1}, {12, 20}}, 0.8);
    Rect(c, 11, 20, 13, 22, Grey);
    Line(c, {{12, 21}, {1, 26}}, 0.4);
    Line(c, {{12, 21}, {23, 26}}, 0.4);
    Line(c, {{12, 21}, {12, 27}}, 0.4);
    Ellipse(c, 11, 0, 13, 2, Silver);
}

void Quad(TLabelContainer& c) {
    Line(c, {{6, 12}, {22, 12}}, 0.6);                                  // boom
    Line(c, {{14, 12}, {14, 26}}, 0.8);                                 // mast
    // A loop is closed by repeating its first point. Its centre (6, 12) is one end of the boom,
    // and the other loop's centre (22, 12) is the other end, so the boom has to move with them.
    Line(c, {{6, 2}, {12, 12}, {6, 22}, {0, 12}, {6, 2}}, 0.4);         // reflector loop
    Line(c, {{22, 3}, {27.5, 12}, {22, 21}, {16.5, 12}, {22, 3}}, 0.4); // radiator loop
}

void Globe(TLabelContainer& c) {
    Ellipse(c, 0, 0, 24, 24, SeaBlue, false, 0.4);
    // Land masses as rough patches.
    Ellipse(c, 4, 5, 11, 13, LandGreen, false, 0.1);
    Ellipse(c, 13, 4, 19, 9, LandGreen, false, 0.1);
    Ellipse(c, 14, 12, 19, 20, LandGreen, false, 0.1);
    // Grid: two meridians and the equator with two parallels.
    Ellipse(c, 6, 0, 18, 24, 0, true, 0.2);
    Line(c, {{12, 0}, {12, 24}}, 0.2);
    Line(c, {{0, 12}, {24, 12}}, 0.2);
    // At 6 mm from the centre the 24 mm disc reaches from about x = 1.6 to 22.4, so 2.5 to 21.5
    // keeps the parallel inside its edge.
    Line(c, {{2.5, 6}, {21.5, 6}}, 0.2);
    Line(c, {{2.5, 18}, {21.5, 18}}, 0.2);
}

// The parts meet at shared heights: the lever's lower edge at 9.5 is the top of the posts, and
// their foot at 12 is the top of the base. Shifting one part means shifting its neighbours.
void MorseKey(TLabelContainer& c) {
    Rect(c, 0, 12, 30, 16, Wood, 0.3, Black, 1); // base
    Rect(c, 4, 8, 26, 9.5, Silver);              // lever
    Rect(c, 15, 9.5, 17, 12, Grey);              // pivot post
    Ellipse(c, 15.3, 7.7, 16.7, 9.1, Grey);      // pivot
    Rect(c, 6, 9.5, 7.5, 12, Grey);              // contact
    Rect(c, 24, 9.5, 25, 12, Grey);              // spring post
    Ellipse(c, 0, 3, 7, 8, Black);               // knob
    Rect(c, 3, 8, 4, 8.5, Black);                // knob shaft
}

void Microphone(TLabelContainer& c) {
    Ellipse(c, 5, 0, 15, 12, Grey, false, 0.4); // head
    Line(c, {{6.5, 3}, {13.5, 3}}, 0.2);
    Line(c, {{5.5, 6}, {14.5, 6}}, 0.2);
    Line(c, {{6.5, 9}, {13.5, 9}}, 0.2);
    Rect(c, 8.5, 12, 11.5, 20, Black);                            // handle
    // The holder's lowest point (10, 20) is also where the handle ends and the stand begins.
    Line(c, {{3, 8}, {3, 14}, {10, 20}, {17, 14}, {17, 8}}, 0.6); // holder
    Line(c, {{10, 20}, {10, 26}}, 0.8);                           // stand
    Rect(c, 3, 26, 17, 28, Black, 0.3, Black, 0.8);               // foot
}

void SingleFrame(TLabelContainer& c) {
    Frame(c, 0, 0, 40, 25, 0.5);
}

void DoubleFrame(TLabelContainer& c) {
    Frame(c, 0, 0, 40, 25, 0.8);
    // Inset by 1.5 mm on each side: 40 - 1.5 = 38.5 and 25 - 1.5 = 23.5.
    Frame(c, 1.5, 1.5, 38.5, 23.5, 0.3);
}

void RoundFrame(TLabelContainer& c) {
    Frame(c, 0, 0, 40, 25, 0.6, 4);
}

// A flag: one rectangle per run of equal pixels in a row, runs repeated in the rows below joined into
// one; each pixel 1.25 mm square, with a thin frame around.
bool Flag(TLabelContainer& c, const std::string& flagDir, const std::string& picture) {
    QImage image;
    if (!image.load(QString::fromStdString(flagDir + "/" + picture + ".png"))) return false;
    // RGB32 carries no varying alpha, so pixels of the same colour compare equal as plain values.
    image = image.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    const long double px = 1.25;
    struct TRun {
        int X0, X1, Y0, Y1;
        QRgb Colour;
    };
    // "open" holds the rectangles that reach down to the row above the current one and can still
    // grow; "runs" collects those that have ended.
    std::vector<TRun> runs, open;
    for (int y = 0; y < h; ++y) {
        std::vector<TRun> row;
        for (int x = 0; x < w;) {
            const QRgb colour = image.pixel(x, y);
            // X1 is exclusive: a row of two red pixels and one white gives the runs 0 to 2 and 2
            // to 3. Going on at "end" makes the runs cover the row without gaps.
            int end = x + 1;
            while (end < w && image.pixel(end, y) == colour)
                ++end;
            row.push_back({x, end, y, y + 1, colour});
            x = end;
        }
        std::vector<TRun> next;
        for (TRun& r : row) {
            bool joined = false;
            // A run extends a rectangle only if left edge, right edge and colour all agree;
            // otherwise it starts a new one. A stripe across 16 pixels and 4 rows thus ends as one
            // rectangle instead of four.
            for (TRun& o : open)
                if (o.X0 == r.X0 && o.X1 == r.X1 && o.Colour == r.Colour && o.Y1 == y) {
                    o.Y1 = y + 1;
                    next.push_back(o);
                    // The grown copy is already in "next"; -1 marks the old entry as taken over,
                    // so the loop below does not store it a second time.
                    o.Y1 = -1;
                    joined = true;
                    break;
                }
            if (!joined) next.push_back(r);
        }
        // Whatever was not taken over ended with the row above.
        for (const TRun& o : open)
            if (o.Y1 != -1) runs.push_back(o);
        open = std::move(next);
    }
    // Rectangles that reach the bottom row have no row after them to close them, so they are added
    // here; without this the lower edge of the flag would be missing.
    runs.insert(runs.end(), open.begin(), open.end());
    for (const TRun& r : runs) {
        // QRgb has red in the high byte and TColor in the low one, so red and blue change places:
        // 0xFF0000 becomes 0x0000FF.
        const TColor colour =
            static_cast<TColor>(qRed(r.Colour) | (qGreen(r.Colour) << 8) | (qBlue(r.Colour) << 16));
        // Pen 0 in the fill's own colour draws no black outline around the pieces. Pixels 3 to 5
        // become 3.75 to 6.25 mm; a picture of 16 x 11 pixels measures 20 x 13.75 mm.
        Rect(c, r.X0 * px, r.Y0 * px, r.X1 * px, r.Y1 * px, colour, 0, colour);
    }
    Frame(c, 0, 0, w * px, h * px, 0.2);
    return true;
}

// Writes one length byte and then the text, with no terminator. Nothing is checked here: the
// caller has to keep the text within its field.
void PutString(uint8_t* record, size_t offset, const std::string& text) {
    record[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(record + offset + 1, text.data(), text.size());
}

} // namespace

const std::vector<TSuppliedSymbol>& SuppliedSymbols() {
    return Symbols;
}

bool BuildSymbolObjects(const TSuppliedSymbol& symbol, const std::string& flagDir, TLabelContainer& c) {
    // A flag name takes precedence, so the symbol's own name matters only for drawings and has to
    // match one of the branches below exactly.
    if (*symbol.Flag != '\0') return Flag(c, flagDir, symbol.Flag);
    const std::string name = symbol.Name;
    if (name == "Yagi")
        Yagi(c);
    else if (name == "Dipol")
        Dipole(c);
    else if (name == "Vertikal")
        Vertical(c);
    else if (name == "Quad")
        Quad(c);
    else if (name == "Globus")
        Globe(c);
    else if (name == "Morsetaste")
        MorseKey(c);
    else if (name == "Mikrofon")
        Microphone(c);
    else if (name == "einfach")
        SingleFrame(c);
    else if (name == "doppelt")
        DoubleFrame(c);
    else if (name == "abgerundet")
        RoundFrame(c);
    else
        return false;
    return true;
}

bool WriteSymbolLibrary(const std::vector<TSuppliedSymbol>& symbols, const std::string& flagDir,
                        std::vector<std::string>& notes, std::string& error) {
    if (LabelSymbolFile != nullptr) {
        error = "QVL1004 is open already";
        return false;
    }
    // The old library goes first, so that records of an earlier run do not remain beside the new
    // ones.
    RemoveDataFile("QVL1004");
    if (!OpenLabelSymbolFile()) {
        error = "cannot create QVL1004";
        return false;
    }
    bool ok = true;
    for (const TSuppliedSymbol& s : symbols) {
        const std::string category = s.Category, name = s.Name;
        // The limits follow from the record layout: the category at offset 4 takes 1 + 10 bytes up
        // to 15, and the name there takes 1 + 20 bytes up to 36, where the stream length is
        // stored.
        if (category.empty() || category.size() > 10 || name.empty() || name.size() > 20) {
            error = "unusable name \"" + category + "\" \"" + name + "\"";
            ok = false;
            break;
        }
        // A new container for each symbol, or its record would also hold the members of the
        // symbols before it.
        TDrawing drawing;
        if (!BuildSymbolObjects(s, flagDir, drawing)) {
            // One note for each symbol left out: main subtracts the number of notes from the
            // number of symbols to report how many were written.
            notes.push_back("no picture for the flag \"" + std::string(s.Flag) + "\": left out");
            continue;
        }
        LabelSymbolFile->ClearRecord();
        uint8_t* record = LabelSymbolBuffer;
        PutString(record, 4, category);
        PutString(record, 15, name);
        uint8_t* stream = record + SymbolRecordFixed;
        // Stream positions count from 1, so pos - 1 is the number of bytes written so far.
        int32_t pos = 1;
        for (const auto& object : drawing.Objects()) {
            int32_t end = pos;
            // A trial run without a buffer moves only "end", so the size is known before a byte is
            // written and a member that would pass LabelStreamMax never reaches the record.
            object->WriteToStream(nullptr, end, true);
            if (end - 1 > LabelStreamMax) {
                error = "the members of \"" + name + "\" do not fit one record";
                ok = false;
                break;
            }
            object->WriteToStream(stream, pos, false);
        }
        // The break above leaves only the loop over the members; this one keeps the unfinished
        // record from being added.
        if (!ok) break;
        const int32_t length = pos - 1;
        std::memcpy(record + 36, &length, 4);
        // The length covers the fixed part and the used part of the stream, and has to be set for
        // each record before it is added.
        LabelSymbolFile->SetVarRecLength(static_cast<uint16_t>(SymbolRecordFixed + length));
        LabelSymbolFile->AddRecord();
        if (DbShellStatus != 0) {
            error = "cannot add \"" + category + "\" \"" + name + "\" (status " +
                    std::to_string(DbShellStatus) + ")";
            ok = false;
            break;
        }
    }
    CloseLabelSymbolFile();
    return ok;
}

bool GenerateSymbolLibrary(const std::string& flagDir, const std::string& folder,
                           std::vector<std::string>& notes, std::string& error) {
    return InDataFolder(folder, error, [&] { return WriteSymbolLibrary(Symbols, flagDir, notes, error); });
}
