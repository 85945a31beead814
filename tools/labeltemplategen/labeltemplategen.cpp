/*
 * Draws label and card templates in code and stores each as one database record.
 * WriteStandardTemplates gives each template a fresh TDrawing, lets BuildTemplateObjects fill it
 * from the template's size, then has the objects write themselves one behind the other into the
 * record's Stream. Positions are in millimetres from the top left corner and derive from the
 * margin and unit of TFrame, so the drawing scales with the label. The file must be open while a
 * record is built, because the record lies in the file's own buffer.
 */
#include "tools/labeltemplategen/labeltemplategen.h"

#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrect.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"
#include "tools/datafolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// clang-format off
const std::vector<TStandardTemplate> Templates = {
    {"QSL-Karte", "R\xFC" "ckseite Tabelle", 140, 90, 3},
    {"Etikett",   "1 QSO 70x37",             70,  37, 1},
    {"Etikett",   "3 QSOs 105x48",           105, 48, 3},
};
// clang-format on

// The columns of the QSO table: heading, template field number (2 QSO_DATE, 3 TIME_ON, 9 FREQ,
// 11 MODE, 5 RST_SENT), output picture and share of the table's width.
struct TTableColumn {
    const char* Heading;
    int32_t Field;
    const char* Picture;
    // Part of the table's width from 0 to 1; the shares in Columns add up to 1, so the last column
    // ends at the table's right edge.
    double Share;
};
const TTableColumn Columns[] = {
    {"Datum", 2, DatePictureLong, 0.26},
    {"UTC", 3, TimePictureHM, 0.16},
    {"MHz", 9, "", 0.22},
    {"Mode", 11, "", 0.18},
    {"RST", 5, "", 0.18},
};
constexpr int32_t CallField = 1;

// The objects are drawn nowhere; their pixel bounds only need a scale (4 pixels a millimetre).
class TDrawing : public TLabelContainer {
public:
    TDrawing() : TLabelContainer(TLabelContainerKind::Other) {
        // The two conversions undo each other: 10 mm gives 40 pixels and 40 pixels give 10 mm.
        // Whole pixels round a measure to the nearest quarter millimetre.
        OnKonvmm2Pix = [](long double e, bool, bool, bool) { return static_cast<int>(std::lround(e * 4)); };
        OnKonvPix2mm = [](int i, bool, bool, bool) { return static_cast<long double>(i) / 4; };
    }
};

// The geometry of one template, in mm, derived from its size so that the three share one drawing.
struct TFrame {
    double Width, Height;
    // A twentieth of the width, used on all four sides: 7 mm on the 140x90 card and 3.5 mm on the
    // 70x37 label. Unit is then 76 / 12 = 6.33 mm and 30 / 12 = 2.5 mm.
    double Margin() const { return Width * 0.05; }
    // A twelfth of the height inside the margins, about a line of small text.
    double Unit() const { return (Height - 2 * Margin()) / 12; }
};

void AddFrame(TLabelContainer& c, double left, double top, double right, double bottom) {
    auto rect = std::make_unique<TkdRect>(&c);
    rect->BrushStyle = 1; // transparent: the texts over it stay readable
    rect->SetBoundsMm(left, top, right, bottom);
    c.AddObject(std::move(rect));
}

// Corners run clockwise from the top left. The font height is the full box height in millimetres,
// so a caller sets the text size by the box it passes. RecalcPixels comes last, once corners and
// font height are set.
void SetBox(TKdLabel& text, double left, double top, double right, double bottom) {
    text.Corners[0] = {left, top};
    text.Corners[1] = {right, top};
    text.Corners[2] = {right, bottom};
    text.Corners[3] = {left, bottom};
    text.FontHeight = bottom - top;
    text.RecalcPixels();
}

void AddText(TLabelContainer& c, const std::string& text, double left, double top, double right,
             double bottom, TFontStyles style = 0) {
    auto label = std::make_unique<TKdLabel>(&c);
    label->Text = text;
    label->FontStyle = style;
    SetBox(*label, left, top, right, bottom);
    c.AddObject(std::move(label));
}

// A placeholder centred in its box; keys starting with "__" are own-station values.
void AddPlaceholder(TLabelContainer& c, const std::string& text, int32_t field, const std::string& picture,
                    int32_t row, double left, double top, double right, double bottom,
                    TFontStyles style = 0) {
    auto p = std::make_unique<TKdPlatzhalter>(&c);
    p->Text = text;
    p->FieldIndex = field;
    p->FieldFormat = picture;
    p->QsoRow = row;
    p->Alignment = 0x11;
    p->FontStyle = style;
    SetBox(*p, left, top, right, bottom);
    c.AddObject(std::move(p));
}

// The table: a heading row and one row a QSO, each cell framed, the QSO's fields in their rows. Texts
// are at most textHeight high, centred in their cells.
void AddQsoTable(TLabelContainer& c, double left, double top, double right, double rowHeight, int rows,
                 double textHeight) {
    const double width = right - left;
    // The padding is bounded by both the row and the text height. On the 70x37 label a row is
    // 9.875 mm and textHeight 2.75 mm, so pad is 0.825, h stays 2.75 and inset is 3.5625, which
    // centres the text in its row.
    const double pad = std::min(rowHeight * 0.15, textHeight * 0.3);
    const double h = std::min(rowHeight - 2 * pad, textHeight);
    const double inset = (rowHeight - h) / 2;
    double x = left;
    for (const TTableColumn& col : Columns) {
        const double next = x + width * col.Share;
        // One frame round the whole column, heading included, and a second round the heading cell;
        // no lines are drawn between the QSO rows.
        AddFrame(c, x, top, next, top + rowHeight * (rows + 1));
        AddFrame(c, x, top, next, top + rowHeight);
        AddText(c, col.Heading, x + pad, top + inset, next - pad, top + inset + h, fsBold);
        for (int row = 1; row <= rows; ++row) {
            const double y = top + rowHeight * row + inset;
            AddPlaceholder(c, col.Heading, col.Field, col.Picture, row, x + pad, y, next - pad, y + h);
        }
        x = next;
    }
}

} // namespace

const std::vector<TStandardTemplate>& StandardTemplates() {
    return Templates;
}

void BuildTemplateObjects(const TStandardTemplate& t, TLabelContainer& c) {
    const TFrame f{t.WidthMm, t.HeightMm};
    const double m = f.Margin(), u = f.Unit();
    // Tells the QSL card (90 mm high) from the labels (37 and 48 mm); only the card gets the
    // confirming line and the own call.
    const bool card = t.HeightMm >= 80;
    // "To Radio" and the call, large.
    AddText(c, "To Radio", m, m + u * 0.5, m + u * 5, m + u * 1.5);
    AddPlaceholder(c, "CALL", CallField, "", 1, m + u * 5.5, m, t.WidthMm - m, m + u * 2.2, fsBold);
    double top = m + u * 2.8;
    if (card) {
        AddText(c, "Confirming our QSO", m, top, m + u * 12, top + u * 0.9);
        top += u * 1.4;
    }
    const int rows = t.QsoRows;
    // On a label the rows share what is left after keeping 1.3 units for the closing line, its 0.4
    // gap and 0.9 height, so that line ends on the bottom margin. For 70x37: (37 - 10.5 - 3.5 -
    // 3.25) / 2 = 9.875 mm.
    const double rowHeight = card ? u * 1.1 : (t.HeightMm - top - m - u * 1.3) / (rows + 1);
    AddQsoTable(c, m, top, t.WidthMm - m, rowHeight, rows, u * 1.1);
    const double below = top + rowHeight * (rows + 1) + u * 0.4;
    AddText(c, "PSE QSL TNX / TNX QSL", m, below, m + u * 14, below + u * 0.9);
    if (card)
        AddPlaceholder(c, "__EigCALL__", 0, "__EigCALL__", 0, m, below + u * 1.2, m + u * 14,
                       below + u * 2.6);
}

bool WriteStandardTemplates(const std::vector<TStandardTemplate>& templates, std::string& error) {
    if (LabelTemplateFile != nullptr) {
        error = "QVLABELV is open already";
        return false;
    }
    for (const char* ext : {".DAT", ".IX"})
        std::remove((DataDirectory + "QVLABELV" + ext).c_str());
    if (!OpenLabelTemplateFile()) {
        error = "cannot create QVLABELV";
        return false;
    }
    bool ok = true;
    for (const TStandardTemplate& t : templates) {
        const std::string category = t.Category, name = t.Name;
        if (category.empty() || category.size() > 10 || name.empty() || name.size() > 20) {
            error = "unusable name \"" + category + "\" \"" + name + "\"";
            ok = false;
            break;
        }
        TDrawing drawing;
        BuildTemplateObjects(t, drawing);
        LabelTemplateFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
        rec.Category.Set(category);
        rec.Name.Set(name);
        rec.TemplateWidth = t.WidthMm;
        rec.TemplateHeight = t.HeightMm;
        // Stream positions count from 1, so pos - 1 is the number of bytes written so far.
        int32_t pos = 1;
        for (const auto& object : drawing.Objects()) {
            // First pass without a stream: it only moves end on by the object's size, so an object
            // that would overrun Stream is caught before a byte of it is written.
            int32_t end = pos;
            object->WriteToStream(nullptr, end, true);
            if (end - 1 > LabelStreamMax) {
                error = "the objects of \"" + name + "\" do not fit one record";
                ok = false;
                break;
            }
            object->WriteToStream(rec.Stream, pos, false);
            const int32_t row = object->PlaceholderRow();
            if (row > rec.HighestQsoRow) rec.HighestQsoRow = row; // packed: no reference to it
        }
        if (!ok) break;
        rec.StreamLength = pos - 1;
        // Only the used part of Stream is stored: the record is as long as its fixed part plus the
        // bytes written.
        LabelTemplateFile->SetVarRecLength(static_cast<uint16_t>(LabelRecordFixed + pos - 1));
        LabelTemplateFile->AddRecord();
        if (DbShellStatus != 0) {
            error = "cannot add \"" + category + "\" \"" + name + "\" (status " +
                    std::to_string(DbShellStatus) + ")";
            ok = false;
            break;
        }
    }
    CloseLabelTemplateFile();
    return ok;
}

bool GenerateLabelTemplates(const std::string& folder, std::string& error) {
    return InDataFolder(folder, error, [&] { return WriteStandardTemplates(Templates, error); });
}
