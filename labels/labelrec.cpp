/*
 * Builds and looks up the keys of label designs, sheets and card formats, and works out where
 * labels lie on paper. The lookups choose between the user's own file and the standard file by the
 * key's beginning, then copy the record out of the file's shared buffer. The placing functions and
 * the derived continuous widths go through SheetForPainting first, so they agree on the distance
 * between labels. Lengths are in centimetres, and columns and rows count from 1.
 */
#include "labels/labelrec.h"

#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The padding gives category and name fixed widths: without it "AB" + "C" and "A" + "BC" would
// make the same key. The records of one design share the first 30 characters and differ only in
// the sequence part.
std::string LabelLayoutKey(const std::string& category, const std::string& name, int32_t sequence) {
    return PadStr(category, 10) + PadStr(name, 20) + LongToKey5(sequence);
}

TFilterCondition MakeFilterCondition(int8_t op, const std::string& value, uint8_t fieldIndex) {
    TFilterCondition condition;
    // Zeroing the whole packed record also clears the unused bytes, so equal conditions are equal
    // byte for byte. Set cuts a value after 255 characters.
    std::memset(&condition, 0, sizeof condition);
    condition.Operator = op;
    condition.Value.Set(value);
    condition.FieldIndex = fieldIndex;
    return condition;
}

std::string FormatKey(const std::string& brand, const std::string& name) {
    return PadStr(brand, 10) + PadStr(name, 20);
}

// A key shorter than six characters compares as unequal, so an empty key counts as a standard one.
bool IsOwnFormatKey(const std::string& key) {
    return key.compare(0, 6, "Eigene") == 0;
}

namespace {

// An exact find on key 1 of the file; the record is copied out of its buffer.
template <class T> bool FindFormat(TDbFile* file, const uint8_t* buffer, const std::string& key, T& out) {
    if (file == nullptr || buffer == nullptr || key.empty()) return false;
    file->ReadFind(1, PadStr(key, 30));
    // On a failed find out keeps its old content, so callers must test the result before using the
    // record.
    if (DbShellStatus != 0) return false;
    // The copy stays valid when a later read overwrites the file's buffer.
    std::memcpy(&out, buffer, sizeof out);
    return true;
}

} // namespace

bool FindLabelSheet(const std::string& key, TLabelSheetRec& sheet) {
    if (IsOwnFormatKey(key)) return FindFormat(OwnLabelSheetFile, OwnLabelSheetBuffer, key, sheet);
    return FindFormat(LabelSheetFile, LabelSheetBuffer, key, sheet);
}

bool FindCardFormat(const std::string& key, TCardFormatRec& card) {
    if (IsOwnFormatKey(key)) return FindFormat(OwnCardFormatFile, OwnCardFormatBuffer, key, card);
    return FindFormat(CardFormatFile, CardFormatBuffer, key, card);
}

namespace {

struct TPaperFormat {
    const char* Text;
    double Width;
    double Height;
};

// The position in this table is the format number stored in FormatBlatt, so the order must not
// change. The last entry is the continuous paper, which has no width of its own.
const TPaperFormat PaperFormats[] = {
    {"USLetter (8,5 x 11 in)", 21.59, 27.94}, {"USLetter Querformat (11 x 8,5 in)", 27.94, 21.59},
    {"A4 (210 x 297 mm)", 21.0, 29.7},        {"A4 Querformat (297 x 210 mm)", 29.7, 21.0},
    {"A5 (148 x 210 mm)", 14.8, 21.0},        {"A5 Querformat (210 x 148 mm)", 21.0, 14.8},
    {"B5 (182 x 257 mm)", 18.2, 25.7},        {"B5 Querformat (257 x 182 mm)", 25.7, 18.2},
    {"Mini (4,25 x 5 in)", 10.795, 12.7},     {"endlos", 0.0, ContinuousPaperHeightCm},
};

} // namespace

std::string PaperFormatText(int format) {
    if (format < 0 || format > 9) return {};
    return PaperFormats[format].Text;
}

bool PaperSizeCm(int format, double& width, double& height) {
    // Stops at 8, one earlier than the text lookup, because format 9 has no fixed width. On false
    // both outputs stay untouched.
    if (format < 0 || format > 8) return false;
    width = PaperFormats[format].Width;
    height = PaperFormats[format].Height;
    return true;
}

TLabelSheetRec SheetForPainting(const TLabelSheetRec& sheet) {
    TLabelSheetRec raised = sheet;
    // Copies first: the packed fields cannot be bound to std::max's references.
    const double horiz = sheet.HorizAbstand, width = sheet.Breite;
    const double vert = sheet.VertAbstand, height = sheet.Hoehe;
    // A pitch smaller than the label would make neighbours overlap. With a width of 7 and a pitch
    // of 6 the raised pitch is 7; a pitch of 7.5 stays.
    raised.HorizAbstand = horiz > width ? horiz : width;
    raised.VertAbstand = vert > height ? vert : height;
    return raised;
}

double LabelColumnLeftCm(const TLabelSheetRec& sheet, int column) {
    const TLabelSheetRec raised = SheetForPainting(sheet);
    // With a margin of 0.5, a width of 7 and a stored pitch of 6, column 3 begins at 0.5 + 2 * 7 =
    // 14.5.
    return raised.LinkerRand + (column - 1) * raised.HorizAbstand;
}

double LabelRowTopCm(const TLabelSheetRec& sheet, int row) {
    const TLabelSheetRec raised = SheetForPainting(sheet);
    return raised.ObererRand + (row - 1) * raised.VertAbstand;
}

int ContinuousRowCount(const TLabelSheetRec& sheet) {
    const double pitch = SheetForPainting(sheet).VertAbstand;
    // Guards the division below against a sheet without height and pitch.
    if (pitch <= 0) return 0;
    // The added 1 counts the row that begins on the page but may run past its end: a pitch of 4
    // gives 7.425 + 1, so 8 rows.
    return static_cast<int>(std::trunc(ContinuousPaperHeightCm / pitch + 1));
}

double ContinuousWidthForBox(const TLabelSheetRec& sheet) {
    if (sheet.BlattBreite != 0) return sheet.BlattBreite;
    const TLabelSheetRec raised = SheetForPainting(sheet);
    // AnzZeile is the number of labels in a row, so it counts columns here.
    const int n = sheet.AnzZeile;
    if (n == 0) return raised.Breite;
    if (n == 1) return raised.Breite + 2 * raised.LinkerRand;
    // Counts a full pitch for each column, including the gap after the last one. Two columns of
    // width 9, pitch 10 and margin 0.5 give 20 + 1 = 21.
    return n * raised.HorizAbstand + 2 * raised.LinkerRand;
}

double ContinuousWidthForPainting(const TLabelSheetRec& sheet) {
    if (sheet.BlattBreite != 0) return sheet.BlattBreite;
    const TLabelSheetRec raised = SheetForPainting(sheet);
    const int n = sheet.AnzZeile;
    if (n <= 1) return n == 0 ? raised.Breite : raised.Breite + 2 * raised.LinkerRand;
    // Leaves out the gap after the last column: the same two columns give 9 + 10 + 1 = 20, one
    // less than for the box.
    return raised.Breite + (n - 1) * raised.HorizAbstand + 2 * raised.LinkerRand;
}
