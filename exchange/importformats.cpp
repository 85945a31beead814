/*
 * Keeps a table of known import formats, each a list of columns plus the column numbers that
 * certain QSO fields are read from, and copies one of them into a logbook definition.
 * FindPredefinedImportFormat turns a format name into an index counted from 1, and
 * ApplyPredefinedImportFormat takes that index; the 0 for an unknown name is refused there. Both
 * fill the shared table first if it is still empty. Applying replaces the whole column table and
 * then writes the positions one by one through SetImportFieldPosition.
 */
#include "exchange/importformats.h"

#include "datafiles/projectdefaults.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

// The entries have empty names until FillPredefinedImportFormats has run.
TPredefinedImportFormat PredefinedImportFormats[PredefinedImportFormatCount];

// Runs parallel to TPredefinedPosition: the column in Positions[i] belongs to the QSO field number
// at index i here. A change to the order of one must be made in the other as well.
const uint8_t PredefinedPositionFields[ppCount] = {2, 16, 18, 17, 12, 3, 7, 10, 1, 28, 6, 13, 19};

namespace {

struct TSlotSpec {
    const char* Name;
    uint8_t Width;
    const char* Picture;
};

// Slots are stored from index 0 while positions count columns from 1, with 0 for a field the
// format does not supply. In "QW" the column CALL lands in Slots[5] and ppCall is 6. Inserting a
// column into a list therefore means raising the positions of the columns behind it. The slot list
// must not be longer than Slots, as the loop does not check it.
void FillEntry(TPredefinedImportFormat& entry, const char* name, int32_t dataStart,
               std::initializer_list<TSlotSpec> slots,
               std::initializer_list<std::pair<TPredefinedPosition, int32_t>> positions) {
    // Resetting the entry leaves the slots and positions that the lists do not mention empty and
    // 0.
    entry = TPredefinedImportFormat{};
    entry.Name = name;
    entry.DataStart = dataStart;
    int i = 0;
    for (const TSlotSpec& s : slots)
        entry.Slots[i++] = MakeForeignFieldSlot(s.Name, s.Width, s.Picture);
    for (const auto& [which, position] : positions)
        entry.Positions[which] = position;
}

} // namespace

TForeignFieldSlot MakeForeignFieldSlot(const std::string& name, uint8_t width, const std::string& picture) {
    TForeignFieldSlot slot{};
    SetForeignFieldName(slot, name);
    slot.FieldLength = width;
    SetForeignFieldPicture(slot, picture);
    return slot;
}

std::string ForeignFieldName(const TForeignFieldSlot& slot) {
    return GetShortStr(slot.FieldName, 11);
}

std::string ForeignFieldPicture(const TForeignFieldSlot& slot) {
    return GetShortStr(slot.Picture, 8);
}

// Clearing the whole field first keeps the tail of a longer earlier name from staying behind a
// shorter new one.
void SetForeignFieldName(TForeignFieldSlot& slot, const std::string& name) {
    std::memset(slot.FieldName, 0, sizeof slot.FieldName);
    PutShortStr(slot.FieldName, 11, name);
}

void SetForeignFieldPicture(TForeignFieldSlot& slot, const std::string& picture) {
    // The picture's own 9 bytes; the 5 behind it stay zero.
    std::memset(slot.Picture, 0, sizeof slot.Picture);
    PutShortStr(slot.Picture, 8, picture);
}

void FillPredefinedImportFormats() {
    for (TPredefinedImportFormat& entry : PredefinedImportFormats)
        entry = TPredefinedImportFormat{};
    FillEntry(
        PredefinedImportFormats[0], "QW", 53,
        {{"Nr", 0, ""},
         {"Feld2", 0, ""},
         {"QSO_DATE", 10, ""},
         {"TIME_ON", 0, ""},
         {"TIME_OFF", 0, ""},
         {"CALL", 12, ""},
         {"RST_SENT", 0, ""},
         {"RST_RCVD", 0, ""},
         {"MODE", 0, ""},
         {"FREQ", 0, ""},
         {"QSL", 0, ""},
         {"Feld12", 0, ""},
         {"Feld13", 0, ""}},
        {{ppCall, 6}, {ppMode, 9}, {ppFrequency, 10}, {ppQslReceived, 11}, {ppDate, 3}, {ppStartTime, 4}});
    // ppBand is 9, the FREQ column, and ppFrequency stays 0: this format's FREQ column feeds the
    // band position, not the frequency.
    FillEntry(PredefinedImportFormats[1], "SWISSLOG (DOS)", 128,
              {{"CALL", 13, ""},
               {"QSO_DATE", 10, "dd.mm.yy"},
               {"TIME_ON", 0, "hh:mm"},
               {"TIME_OFF", 0, "hh:mm"},
               {"TX_PWR", 0, ""},
               {"NAME", 25, ""},
               {"RST_SENT", 7, ""},
               {"RST_RCVD", 7, ""},
               {"FREQ", 0, ""},
               {"MODE", 0, ""},
               {"QSL_SENT", 0, ""},
               {"QSL_RCVD", 0, ""},
               {"GRIDSQUARE", 0, ""},
               {"Feld14", 0, ""},
               {"COMMENT", 38, ""}},
              {{ppCall, 1},
               {ppMode, 10},
               {ppBand, 9},
               {ppQslReceived, 12},
               {ppDate, 2},
               {ppStartTime, 3},
               {ppLocator, 13},
               {ppQslSent, 11}});
    // Only ppDate points at the column "Datum,Zeit"; ppStartTime stays 0 because no separate time
    // column exists.
    FillEntry(PredefinedImportFormats[2], "WINLOG 2", 28,
              {{"Datum,Zeit", 16, ""},
               {"CALL", 12, ""},
               {"MODE", 0, ""},
               {"FREQ", 0, ""},
               {"RST_RCVD", 0, ""},
               {"RST_SENT", 0, ""},
               {"Feld7", 0, ""}},
              {{ppCall, 2}, {ppMode, 3}, {ppFrequency, 4}, {ppDate, 1}});
    FillEntry(PredefinedImportFormats[3], "DXLOG 6.8", 49,
              {{"QSO_DATE", 10, ""},
               {"TIME_ON", 0, ""},
               {"TIME_OFF", 0, ""},
               {"CALL", 13, ""},
               {"BAND", 0, ""},
               {"MODE", 0, ""},
               {"QSL", 0, ""},
               {"RST_SENT", 0, ""},
               {"RST_RCVD", 0, ""},
               {"DOK", 6, ""},
               {"COMMENT", 15, ""}},
              {{ppCall, 4},
               {ppMode, 6},
               {ppBand, 5},
               {ppQslReceived, 7},
               {ppDok, 10},
               {ppDate, 1},
               {ppStartTime, 2}});
    // Mode, band and start time point at the slots of the same names; the positions as first
    // delivered (5, 5 and 4) would read the RST columns as mode, band and time.
    FillEntry(PredefinedImportFormats[4], "SWISSLOG2 (DOS)", 128,
              {{"CALL", 13, ""},
               {"NAME", 25, ""},
               {"QSO_DATE", 8, "dd.mm.yy"},
               {"RST_SENT", 7, ""},
               {"RST_RCVD", 7, ""},
               {"TIME_ON", 0, "hh:mm"},
               {"TIME_OFF", 0, "hh:mm"},
               {"FREQ", 5, ""},
               {"MODE", 5, ""},
               {"GRIDSQUARE", 6, ""},
               {"COMMENT", 38, ""},
               {"SPEZIAL", 4, ""},
               {"QSL_SENT", 1, ""},
               {"QSL_RCVD", 1, ""},
               {"TX_PWR", 4, ""}},
              {{ppCall, 1},
               {ppMode, 9},
               {ppBand, 8},
               {ppQslReceived, 14},
               {ppDate, 3},
               {ppStartTime, 6},
               {ppLocator, 10},
               {ppQslSent, 13},
               {ppName, 2}});
}

namespace {

// A caller that comes before the program start filled the table still finds the five entries.
void EnsurePredefinedImportFormats() {
    // The name of the first entry is the mark for a filled table, so that entry must keep a name
    // that is not empty.
    if (PredefinedImportFormats[0].Name.empty()) FillPredefinedImportFormats();
}

} // namespace

// The whole name must match, including case and blanks; "DXLOG 6.8" gives 4.
int FindPredefinedImportFormat(const std::string& formatName) {
    EnsurePredefinedImportFormats();
    for (int i = 0; i < PredefinedImportFormatCount; ++i)
        if (PredefinedImportFormats[i].Name == formatName) return i + 1;
    return 0;
}

// Returns false only when the field has no slot in the definition; a position out of range is
// stored as 0 and still returns true. The range is the same for both slot widths: 60 is kept,
// while 300 becomes 0 rather than the 44 that a cast to a byte would leave.
bool SetImportFieldPosition(TLogbookDefinition& definition, uint8_t field, int32_t position) {
    const TFieldMapSlot slot = FieldMapSlotOf(field);
    if (slot.Offset < 0) return false;
    // Columns after the 52nd have no entry in the column table, but a separated row still holds them.
    if (position < 0 || position > 255) position = 0;
    auto* p = reinterpret_cast<uint8_t*>(&definition) + slot.Offset;
    // The slot is a raw byte offset from the start of the definition, so memcpy writes the 32-bit
    // value without needing an aligned address.
    if (slot.Wide)
        std::memcpy(p, &position, 4);
    else
        *p = static_cast<uint8_t>(position);
    return true;
}

// Copies only the columns and positions; a caller that needs DataStart has to take it from the
// table entry.
bool ApplyPredefinedImportFormat(int index, TLogbookDefinition& definition) {
    if (index < 1 || index > PredefinedImportFormatCount) return false;
    EnsurePredefinedImportFormats();
    const TPredefinedImportFormat& entry = PredefinedImportFormats[index - 1];
    // A raw copy, which relies on Slots having the same byte layout as FieldTable and being at
    // least as large.
    std::memcpy(definition.FieldTable, entry.Slots, sizeof definition.FieldTable);
    // Positions of 0 are written too, so a column number left from an earlier format does not
    // survive for these fields.
    for (int i = 0; i < ppCount; ++i)
        SetImportFieldPosition(definition, PredefinedPositionFields[i], entry.Positions[i]);
    return true;
}
