/*
 * Turns a placeholder on a label into the data of a logbook QSO, and sizes, aligns and paints that
 * text in its box. Reading from a stream on a print page replaces the text at once for rows below
 * 2; higher rows stay empty until FillFromQso is called with their group number. Both paths end in
 * ReadFieldText, which reads from the logbook in LabelSlot. In a designer the stored text stays as
 * it is. TextStart turns the alignment into a pixel position for both painting and
 * PlaceholderTextExtent, while FillBox decides whether the font follows the box or the alignment
 * places the text.
 */
#include "labels/kdplatzhalter.h"

#include "core/messages.h"
#include "datafiles/bands.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "labels/labellayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;
constexpr uint8_t LabelSlot = 2;
constexpr uint16_t WorkLogbook = 2;
// A call field of a logbook of this layout type is its first position.
constexpr uint8_t CallFirstLayoutType = 5;

// The date flag and day number that the reader also returns are dropped, and the text is capped at
// 255 characters, the same limit PrepareForTemplate applies.
std::string ReadField(int32_t position, const std::string& picture) {
    uint8_t dateFlag = 0;
    int32_t dayNumber = 0;
    std::string text;
    ReadQsoFieldText(LabelSlot, position, picture, WorkLogbook, dateFlag, dayNumber, nullptr, text);
    if (text.size() > 255) text.resize(255);
    return text;
}

// Tells a full call from a short prefix or suffix: in "AA1AA/P" the first part counts, the "P"
// does not.
bool AtLeastFour(const std::string& part) {
    return part.size() >= 4;
}

// Escapement is in tenths of a degree, the result in radians: 900 gives 900 * 2 * Pi / 3600 = Pi /
// 2.
long double TextAngle(int escapement) {
    return escapement * 2 * Pi / 3600;
}

} // namespace

// Cuts the call at the first '#', then writes a known portable suffix in small letters:
// "AA1AA/P#2" becomes "AA1AA/P" and then "AA1AA/p". The cut must come first, because a suffix
// counts only at the end of the text.
std::string PlaceholderCallText(const std::string& call) {
    std::string text = call;
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    struct TSuffix {
        const char* Upper;
        const char* Lower;
    };
    static const TSuffix Suffixes[] = {
        {"/P", "p"}, {"/M", "m"}, {"/MM", "mm"}, {"/AM", "am"}, {"/QRP", "qrp"}};
    for (const TSuffix& s : Suffixes) {
        const std::string upper = s.Upper;
        const std::size_t at = text.find(upper);
        // The match has to reach the end of the text. Without this "/M" would also match in
        // "AA1AA/MM" and leave "AA1AA/m".
        if (at != std::string::npos && at + upper.size() == text.size())
            text = text.substr(0, at + 1) + s.Lower;
    }
    return text;
}

// Accepts a decimal comma as well as a point: "14,025" is looked up as 14.025. Reading stops at
// the first character that is no part of the number, so a unit after it does no harm. An empty or
// blank text gives an empty result instead of the band for 0.
std::string PlaceholderBandText(const std::string& frequency) {
    std::string text = TrimWhite(frequency);
    if (text.empty()) return {};
    const std::size_t comma = text.find(',');
    if (comma != std::string::npos) text[comma] = '.';
    // A text that is not a number counts as 0.
    double mhz = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mhz);
    if (error != std::errc()) mhz = 0;
    (void)end;
    return BandMetresToText(false, LogFrequencyToBandMetres(mhz));
}

TKdPlatzhalter::TKdPlatzhalter(TLabelContainer* owner) : TKdLabel(owner) {}

// Text at an angle is laid out by filling its box, so the alignment is dropped before the base
// class applies the angle. An angle of 0 leaves both settings as they were and does not bring an
// earlier alignment back.
void TKdPlatzhalter::SetAngle(long double a) {
    if (a != 0) {
        Alignment = 0;
        FillBox = true;
    }
    TKdLabel::SetAngle(a);
}

std::unique_ptr<TKdShape> TKdPlatzhalter::CreateCopy(int x, int y, bool atPosition) const {
    auto copy = std::make_unique<TKdPlatzhalter>(Owner());
    copy->CopyTextFrom(*this);
    copy->Alignment = Alignment;
    copy->FieldFormat = FieldFormat;
    copy->FieldIndex = FieldIndex;
    copy->FillBox = FillBox;
    PlaceCopy(*copy, *this, x, y, atPosition);
    return copy;
}

// The order of the fields must match ReadFromStream exactly. A placeholder without text writes
// nothing, leaves pos unchanged and still counts as success.
bool TKdPlatzhalter::WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) {
    if (Text.empty()) return true;
    bool ok = TKdLabel::WriteToStream(buffer, pos, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, Alignment, measureOnly);
    ok = ok && WriteStreamString(buffer, pos, FieldFormat, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, FieldIndex, measureOnly);
    // The version stands before the fields that depend on it, so the reader knows which of them
    // follow.
    ok = ok && WriteStreamInt(buffer, pos, LabelObjectVersion, measureOnly);
    ok = ok && WriteStreamFlag(buffer, pos, FillBox, measureOnly);
    ok = ok && WriteStreamInt(buffer, pos, QsoRow, measureOnly);
    return ok && WriteStreamFlag(buffer, pos, PlaceholderSlashedZero, measureOnly);
}

bool TKdPlatzhalter::ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) {
    if (!TKdLabel::ReadFromStream(buffer, pos, length)) return false;
    int32_t version = 0;
    if (!ReadStreamInt(buffer, pos, length, Alignment) ||
        !ReadStreamString(buffer, pos, length, FieldFormat) ||
        !ReadStreamInt(buffer, pos, length, FieldIndex) || !ReadStreamInt(buffer, pos, length, version))
        return false;
    // Defaults for older streams: up to version 2 none of the three values is stored, versions 3
    // and 4 hold FillBox and QsoRow, and from version 5 the slashed zero flag follows.
    FillBox = false;
    QsoRow = 0;
    PlaceholderSlashedZero = false;
    if (version > 2 &&
        (!ReadStreamFlag(buffer, pos, length, FillBox) || !ReadStreamInt(buffer, pos, length, QsoRow)))
        return false;
    if (version > 4 && !ReadStreamFlag(buffer, pos, length, PlaceholderSlashedZero)) return false;

    // On a print page the text becomes the QSO's data. Print conditions and optional texts were
    // decided by the readers of the text object already.
    if (OwnerKind() != TLabelContainerKind::PrintPage) return true;
    // The text is already settled here and must not be overwritten with field data. Only a
    // placeholder for a later row is emptied, since FillFromQso decides it anew for its own QSO.
    if (PrintDecided) {
        if (QsoRow >= 2) Text.clear();
        return true;
    }
    if (QsoRow >= 2) {
        // Filled later by FillFromQso for its QSO.
        Text.clear();
        return true;
    }
    // The box is fitted last, because the question about several calls can still shorten the text.
    ReadFieldText();
    SplitCallQuestion();
    FitBoxToText();
    return true;
}

// Reads the field as it stands, then replaces the result for certain positions. These position
// numbers hold only for the program's own format, so any other logbook format keeps the plain
// field text.
void TKdPlatzhalter::ReadFieldText() {
    Text = ReadField(FieldIndex, FieldFormat);
    if (LogbookFormatName(LogbookDefinition(LabelSlot)) != OwnFormatName) return;
    switch (FieldIndex) {
    case 2:
        Text = PlaceholderCallText(Text);
        break;
    case 59: {
        // The work logbook's copy keeps its logbook QSO's number.
        // The buffer of the label logbook's work logbook, which need not be the current logbook's.
        TDbFile* work = QsoFileHandle(LabelSlot, 2);
        const auto* qso = work != nullptr ? static_cast<const TQsoRecord*>(work->RecordBuffer()) : nullptr;
        // Without an open work file the number printed is 0.
        const int32_t number = qso != nullptr ? qso->QsoNumber : 0;
        Text = FormatLongPicture("######", number);
        break;
    }
    // Field 28 prints the content of field 44, with the placeholder's own format.
    case 28:
        Text = ReadField(44, FieldFormat);
        break;
    // Fields 15 and 17 show the band worked out from the frequency in field 18, not their own
    // content; field 40 does the same with field 41.
    case 15:
    case 17:
        Text = PlaceholderBandText(ReadField(18, ""));
        break;
    case 40:
        Text = PlaceholderBandText(ReadField(41, ""));
        break;
    default:
        break;
    }
}

// Asks the user what to print when a call field holds two or more full calls, and otherwise leaves
// the text alone. "AA1AA/P" passes without a question, "AA1AA/BB2BB" does not. It opens dialogs,
// so it runs only while a print page is being read, not from FillFromQso.
void TKdPlatzhalter::SplitCallQuestion() {
    const TLogbookDefinition& d = LogbookDefinition(LabelSlot);
    const int32_t callPosition = FieldMapValue(d, 2);
    // The test for a position above 0 keeps a logbook without a mapped call field from matching a
    // placeholder whose FieldIndex is 0.
    const bool callField = (callPosition > 0 && FieldIndex == callPosition) ||
                           (FieldIndex == 1 && d.LayoutType == CallFirstLayoutType);
    const std::size_t slash = Text.find('/');
    if (!callField || slash == std::string::npos) return;
    const std::string text = Text;
    const std::string a = text.substr(0, slash);
    const std::string r = text.substr(slash + 1);
    const std::size_t second = r.find('/');
    if (second == std::string::npos) {
        if (!AtLeastFour(a) || !AtLeastFour(r)) return;
        if (AskYesNo("Das Rufzeichenfeld " + text +
                     " enth\xE4lt 2 Rufzeichen.\rSollen beide Rufzeichen ausgedruckt werden?"))
            return;
        Text = AskYesNo("Soll der erste Teil des Rufzeichenfeldes\r" + text + " ausgedruckt werden?") ? a : r;
        return;
    }
    const std::string b = r.substr(0, second);
    // Any further slashes stay in the third part.
    const std::string c = r.substr(second + 1);
    const std::string* first = nullptr;
    const std::string* other = nullptr;
    // At most two parts are offered, the outer ones before the middle one. "AA1AA/BB2BB/P" offers
    // the first and second part; "F/AA1AA/P" has just one full call and returns unchanged.
    if (AtLeastFour(a) && AtLeastFour(c)) {
        first = &a, other = &c;
    } else if (AtLeastFour(a) && AtLeastFour(b)) {
        first = &a, other = &b;
    } else if (AtLeastFour(c) && AtLeastFour(b)) {
        first = &c, other = &b;
    } else {
        return;
    }
    if (AskYesNo("Das Rufzeichenfeld " + text +
                 " enth\xE4lt mehrere Rufzeichen.\rSollen alle Rufzeichen ausgedruckt werden?"))
        return;
    Text = AskYesNo("Soll der Teil " + *first + " des Rufzeichenfeldes\r" + text + " ausgedruckt werden?")
               ? *first
               : *other;
}

// Does nothing unless the row matches and the object is on a print page. PrintDecided is cleared
// first so that conditions and optional texts are evaluated again for the current record; field
// data is read only if they settle nothing.
void TKdPlatzhalter::FillFromQso(int32_t groupIndex) {
    if (QsoRow != groupIndex || OwnerKind() != TLabelContainerKind::PrintPage) return;
    PrintDecided = false;
    EvaluatePrintConditions();
    ChooseOptionalText();
    if (!PrintDecided) ReadFieldText();
    // Marks the placeholder as filled, so a call for a later group does not overwrite it.
    QsoRow = 0;
}

// Objects of another type, and null, are ignored.
void FillPlaceholderFromQso(TLabelObject* object, int32_t group) {
    if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(object)) placeholder->FillFromQso(group);
}

void ResetPlaceholderQsoRow(TLabelObject* object) {
    if (auto* placeholder = dynamic_cast<TKdPlatzhalter*>(object)) placeholder->QsoRow = 0;
}

// Passes the values through a plain structure and takes them back, texts cut to 255 characters.
// QsoRow goes in but is not taken back, so a change to it there has no effect.
void TKdPlatzhalter::PrepareForTemplate(bool sample) {
    TTemplatePlaceholder p;
    p.Text = Text;
    p.FieldIndex = FieldIndex;
    p.FieldFormat = FieldFormat;
    p.QsoRow = QsoRow;
    PrepareTemplatePlaceholder(p, sample);
    Text = p.Text.substr(0, 255);
    FieldIndex = p.FieldIndex;
    FieldFormat = p.FieldFormat.substr(0, 255);
    SampleMode = p.SampleMode;
}

std::string TKdPlatzhalter::WorkText() const {
    std::string text = OemToAnsiUmlauts(Text);
    // Character 216 is the slashed O of the Windows Latin code page. The replacement follows the
    // conversion from OEM so that it is not converted itself.
    if (PlaceholderSlashedZero) std::replace(text.begin(), text.end(), '0', static_cast<char>(216));
    // A closing '|' is shown only while the object is selected.
    if (!Selected && !text.empty() && text.back() == '|') text.pop_back();
    return text;
}

// Returns the point where text output starts. The low four bits of Alignment are horizontal (0
// left, 1 centre, 2 right), the next four vertical (0 top, 1 centre, 2 bottom): 0x12 is right and
// vertically centred. Corners run from top left clockwise. At angles other than quarter turns the
// text starts at the first corner.
TPoint TKdPlatzhalter::TextStart(const TPoint corner[4], int w, int h) const {
    const int x1 = corner[0].X, y1 = corner[0].Y, x2 = corner[1].X, y2 = corner[1].Y;
    const int x4 = corner[3].X, y4 = corner[3].Y;
    const int horizontal = FillBox ? 0 : Alignment & 0x0F;
    const int vertical = FillBox ? 0 : (Alignment >> 4) & 0x0F;
    TPoint p = corner[0];
    if (x1 == x4 && y1 == y2) {
        if (FillBox) return p;
        // With x1 = 100, x2 = 300 and w = 80, centred text starts at 160 and right-aligned text at
        // 220.
        if (horizontal == 1)
            p.X = x1 + (x2 - x1) / 2 - w / 2;
        else if (horizontal == 2)
            p.X = x2 - w;
        if (vertical == 1)
            p.Y = y1 + (y4 - y1) / 2 - h / 2;
        else if (vertical == 2)
            p.Y = y4 - h;
    } else if (x1 == x2 && y1 == y4) {
        // The top edge now runs vertically, so the text height h lies along X and its width w
        // along Y, while left and right still refer to the page. If the box extends leftward from
        // the first corner, so does the text: with x4 = 50 and h = 20 it starts at 70 and covers
        // 50 to 70.
        const bool leftward = x4 < x1;
        if (horizontal == 0)
            p.X = leftward ? x4 + h : x1;
        else if (horizontal == 1)
            p.X = leftward ? x1 - (x1 - x4) / 2 + h / 2 : x1 - (x1 - x4) / 2 - h / 2;
        else
            p.X = leftward ? x1 : x4 - h;
        // Text running upward starts at its lower end, hence y2 + w for top alignment.
        const bool downward = y1 < y2;
        if (vertical == 0)
            p.Y = downward ? y1 : y2 + w;
        else if (vertical == 1)
            p.Y = downward ? y1 + (y2 - y1) / 2 - w / 2 : y1 + (y2 - y1) / 2 + w / 2;
        else
            p.Y = downward ? y2 - w : y1;
    }
    return p;
}

// Mode 1 uses printer pixels, the others screen pixels. Mode 0 draws relative to the object's own
// Left and Top. On a print page blank text draws nothing.
void TKdPlatzhalter::PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) {
    const bool page = OwnerKind() == TLabelContainerKind::PrintPage;
    const std::string text = WorkText();
    if (page && TrimWhite(text).empty()) return;
    if (RowHidden) return;
    const bool screen = mode != 1;
    const int ox = mode == 0 ? Left : 0, oy = mode == 0 ? Top : 0;
    TPoint corner[4];
    for (int i = 0; i < 4; ++i) {
        corner[i] = {MmToPix(true, screen, Corners[i].X, false) - ox,
                     MmToPix(false, screen, Corners[i].Y, false) - oy};
        if (mode == 0) {
            // Keeps the right and bottom frame lines inside the object's own drawing area.
            corner[i].X = std::min(corner[i].X, Width - 1);
            corner[i].Y = std::min(corner[i].Y, Height - 1);
        }
    }
    ApplyPenAndBrush(canvas, mode);
    const TGdiFont saved = canvas.Font;
    canvas.Font = CreateRotatedFont(FontName, FontStyle, FontColor, Escapement(),
                                    MmToPix(false, screen, FontHeight, true), CharWidthPixels(screen));
    if (!text.empty()) {
        // The width is measured without outer blanks, so trailing blanks do not shift centred or
        // right-aligned text.
        const TPoint trimmed = canvas.TextExtent(TrimWhite(text));
        const TPoint whole = canvas.TextExtent(text);
        const TPoint start = TextStart(corner, trimmed.X, whole.Y);
        canvas.TextOut(start.X - dx, start.Y - dy, text);
    }
    canvas.Font = saved;
    if (mode == 0 && !page && !SampleMode) {
        canvas.Pen.Color = clBlue;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        // Starting at the last corner lets four lines close the frame.
        canvas.MoveTo(corner[3].X - dx, corner[3].Y - dy);
        for (const TPoint& p : corner)
            canvas.LineTo(p.X - dx, p.Y - dy);
    }
}

// Sizes the box to the upright rectangle around the turned text, with the left and top edges
// fixed. Text of 100 by 20 pixels at escapement 900 needs 20 across and 100 down. Rounding each
// product removes the tiny remainder that the cosine of a right angle leaves.
void TKdPlatzhalter::FitBoxToText() {
    const int escapement = Escapement();
    const TPoint extent =
        MeasureFontText(CreateRotatedFont(FontName, FontStyle, FontColor, escapement,
                                          MmToPix(false, true, FontHeight, true), CharWidthPixels(true)),
                        Text);
    if (extent.X <= 0 && extent.Y <= 0) return;
    const long double a = TextAngle(escapement);
    const long double w = extent.X, h = extent.Y;
    const long double across =
        std::fabs(std::nearbyint(std::cos(a) * w)) + std::fabs(std::nearbyint(std::sin(a) * h));
    const long double down =
        std::fabs(std::nearbyint(std::cos(a) * h)) + std::fabs(std::nearbyint(std::sin(a) * w));
    const long double right = GetLeftMm() + PixToMm(static_cast<int>(across), true, true, true);
    const long double bottom = GetTopMm() + PixToMm(static_cast<int>(down), false, true, true);
    // Without FillBox an edge only moves outwards.
    if (FillBox || GetRightMm() < right) SetRightMm(right);
    if (FillBox || GetBottomMm() < bottom) SetBottomMm(bottom);
    if (KdShapeDesignerHooks.UpdateHandles) KdShapeDesignerHooks.UpdateHandles(this);
}

// Without FillBox the font keeps its size, and alignment alone places the text.
void TKdPlatzhalter::FitTextToBox() {
    if (FillBox) TKdLabel::FitTextToBox();
}

TRect PlaceholderTextExtent(const TKdPlatzhalter& p) {
    TPoint corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = {p.MmToPix(true, true, p.Corners[i].X, false),
                     p.MmToPix(false, true, p.Corners[i].Y, false)};
    int w = 0, h = 0;
    p.MeasureText(w, h);
    const TPoint start = p.TextStart(corner, w, h);
    return Rect(start.X, start.Y, start.X + w, start.Y + h);
}

// Dragging a handle changes the character size, not the box. Handles 1 to 4 are the corners
// clockwise from top left, 5 to 8 the top, right, bottom and left edges. A side has an effect only
// if the text is not anchored to it: a left handle does nothing for left-aligned text.
void DropPlaceholderHandle(TKdPlatzhalter& p, int number, long double x, long double y) {
    const bool leftSide = number == 1 || number == 4 || number == 8;
    const bool rightSide = number == 2 || number == 3 || number == 6;
    const bool topSide = number == 1 || number == 2 || number == 5;
    const bool bottomSide = number == 3 || number == 4 || number == 7;
    const long double x1 = p.Corners[0].X, x2 = p.Corners[1].X, y1 = p.Corners[0].Y, y4 = p.Corners[3].Y;
    // A drop outside the box is moved to its edge, so the text cannot be dragged larger than the
    // box.
    if (x < x1 || x > x2) x = leftSide ? x1 : x2;
    if (y < y1 || y > y4) y = topSide ? y1 : y4;
    const int horizontal = p.Alignment & 0x0F;
    const int vertical = (p.Alignment >> 4) & 0x0F;
    // A centred text whose handle crossed the centre (or a handle dropped on the anchored edge) would
    // get a size of zero or below, which no font can draw: the smallest size is kept instead.
    auto atLeastMin = [](long double size) { return std::max(size, MinPlaceholderCharMm); };
    const auto n = static_cast<long double>(p.Text.size());
    if (n > 0) {
        // Left-aligned text of 10 characters with x1 = 20 and a drop at 50 gets 30 / 10 = 3 mm per
        // character. Centred text grows to both sides, so the distance from the centre counts
        // twice.
        const long double cx = x1 + (x2 - x1) / 2;
        if (leftSide && horizontal == 2)
            p.FontWidth = atLeastMin((x2 - x) / n);
        else if (leftSide && horizontal == 1)
            p.FontWidth = atLeastMin(2 * (cx - x) / n);
        else if (rightSide && horizontal == 0)
            p.FontWidth = atLeastMin((x - x1) / n);
        else if (rightSide && horizontal == 1)
            p.FontWidth = atLeastMin(2 * (x - cx) / n);
    }
    const long double cy = y1 + (y4 - y1) / 2;
    if (topSide && vertical == 2)
        p.FontHeight = atLeastMin(y4 - y);
    else if (topSide && vertical == 1)
        p.FontHeight = atLeastMin(2 * (cy - y));
    else if (bottomSide && vertical == 0)
        p.FontHeight = atLeastMin(y - y1);
    else if (bottomSide && vertical == 1)
        p.FontHeight = atLeastMin(2 * (y - cy));
    // With FillBox still set, the next FitTextToBox would replace the size just chosen.
    p.FillBox = false;
    if (KdShapeDesignerHooks.SyncPropertyBar) KdShapeDesignerHooks.SyncPropertyBar(&p);
    if (p.Owner()) p.Owner()->ObjectsChanged();
}

// The field number is left out for texts beginning with "__", and the row number appears only from
// 2 upwards.
std::string PlaceholderHint(const TKdPlatzhalter& placeholder) {
    std::string hint = "Platzhalter \"" + placeholder.Text + "\"";
    if (placeholder.Text.rfind("__", 0) != 0 && placeholder.FieldIndex > 0)
        hint += " - Feld " + std::to_string(placeholder.FieldIndex);
    if (placeholder.QsoRow > 1) hint += " - lfd. Datensatz-Nr. " + std::to_string(placeholder.QsoRow);
    return hint;
}
