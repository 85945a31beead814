// Field values of the older, imported and foreign logbook layouts: the field format that every reader
// of such a layout applies to a value (cut, pick, mask, band, distance, number picture) and the
// number formatting of numeric columns. Texts are Windows-1252 bytes.
#pragma once

#include "datafiles/records.h"
#include "engine/opdate.h"

#include <cstdint>
#include <string>

// A field format as the readers of the non-own layouts apply it to a value read from a record:
//   ""            the value trimmed of blanks and tabs
//   "BAND"        the band text of the value read as MHz
//   "QRB<loc>"    the distance in km from the 6-character locator <loc> to the value (a locator),
//                 through LogbookLocatorDistanceHook (empty while it is not installed)
//   "-n"          from character n on;  "a-n" the first n characters;  "-n-" the n-th character
//   with blanks   a mask: a blank inserts a blank, any other character takes the next one
//   "9", ",", "." only: the value as a number through that picture ('9' a digit place)
//   "hhmm"        the first ':' removed, then cut to 4
//   anything else the first (length of the fieldSpec) characters
std::string ApplyFieldSpec(const std::string& value, const std::string& fieldSpec);

// A number of a numeric column: through the mask while the fieldSpec is empty, the band text for "BAND",
// otherwise through the fieldSpec as the mask, where every '9' becomes '#' (in the caller's fieldSpec too, for
// the rest of its read). formatName is the current project's format name; a frequency (position 4)
// of the own formats asked for with "9999999.9999" gets FrequencyDecimals decimals instead.
std::string FormatFieldNumber(const std::string& mask, long double value, std::string& fieldSpec, int position,
                              const std::string& formatName);

// ---- field positions of the older, imported and foreign layouts ----

// Layout types of a logbook definition.
enum TLogLayoutType : uint8_t {
    LayoutFixedColumns = 1,
    LayoutSeparatedText = 2,
    LayoutFixedColumnsInText = 3,
    LayoutForeignLogger = 4,
    LayoutOlderFormat = 5,
    LayoutTexts = 6,
    LayoutSeparatedVariable = 7,
    LayoutTexts8 = 8,
    LayoutOwnFormat = 9,
};

// The row of an imported layout starts at this byte of the own-format record; the used length of
// the row (layouts 6 to 8) is the 32-bit value at byte 8.
constexpr int ImportedRowOffset = 23;
constexpr int ImportedUsedLengthOffset = 8;
constexpr int ImportedRowMax = 8000;
// The columns a line of fixed columns (layout 3) may have: the 52 of the field table and 20 more.
constexpr int FixedLineColumnMax = 72;

// Position of a field in the 293-byte layout when the field map gives none; 0 for none.
int32_t Zlx2000DefaultFieldPosition(int32_t field);
// The positions a "WIN-ZALIX32" logbook keeps fields 23 to 27 and 39 at; 0 for every other field.
int32_t WinZalix32FieldPosition(int32_t field);
// The width of column `position` (1 to 52) of an imported layout: its width byte. A line of fixed
// columns (layout 3) may be wider than a byte counts: there byte 18 of the column is the width's high
// byte (definitions written before hold 0 there); in a dBase layout that byte is the decimal count.
// Layout 3 also has the columns 53 to 72, whose widths the definition keeps apart.
int ImportedColumnWidth(const TLogbookDefinition& definition, int32_t position);
// Sets the width of a column of fixed columns in a line (layout 3), low byte and high byte.
void SetFixedLineColumnWidth(TLogFieldTableEntry& column, int width);

// The column name an imported layout keeps the field under, empty for none.
std::string ImportedColumnName(int32_t field);
// The column (1 to 52) whose name in capitals is the given one: the first or the last such column;
// 0 when there is none.
int32_t FindLogColumn(const TLogbookDefinition& definition, const std::string& name, bool last = false);
// The column of the field by its name in an imported layout, 0 when the layout has none.
int32_t ImportedColumnPosition(const TLogbookDefinition& definition, int32_t field);

// While one is alive, the column table of the layout asked about is taken as unchanged after its
// first question, instead of being compared on every one: for a run of field reads that changes no
// layout and no project record, such as the reading of a batch of work-table rows.
class TColumnTableHeld {
public:
    TColumnTableHeld();
    ~TColumnTableHeld();
    TColumnTableHeld(const TColumnTableHeld&) = delete;
    TColumnTableHeld& operator=(const TColumnTableHeld&) = delete;
};

// The value the comment column carries for a field behind its marker ("QSL VIA DL1ABC, tnx" gives
// "DL1ABC" for field 36); empty when no marker is found or the field has none.
std::string CommentMarkerValue(int32_t field, const std::string& comment);

// The stored text of a position of an imported row (layouts 1 to 3 and 6 to 8), before any
// conversion; empty for position 0 and positions outside the row. Bytes beyond recordLength read as
// blanks.
std::string ImportedRowText(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                            int32_t position);
// A position of an imported or foreign layout (layouts 1 to 4 and 6 to 8) as the field reader gives
// it: the column's date and time conversion with the fieldSpec, then the DOS umlauts. Date columns set
// dateFlag and dayNumber. Other layouts give the empty text.
std::string ReadImportedLayoutField(const TLogbookDefinition& definition, const uint8_t* record,
                                    int recordLength, int32_t position, std::string& fieldSpec, bool& dateFlag,
                                    TDayNumber& dayNumber);
// What the field reader derives for an imported layout when the read value is empty (times from
// hour and minute columns, values behind comment markers) and the callsign with the prefix and
// suffix columns around it.
std::string DeriveImportedField(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                                int32_t field, const std::string& value);

// A date or time written into an imported column in the column's own form.
std::string ConvertBackForColumn(const TLogFieldTableEntry& entry, const std::string& text);
// Writes a position of an imported row (layouts 1, 6 and 8; every ';' becomes ','); a
// "WIN-ZALIX32" logbook in layout 6 or 8 lists the positions written in position 42. capacity is the
// size of the record buffer. False when nothing was written (another layout, position 0, no room).
bool WriteImportedLayoutField(const TLogbookDefinition& definition, uint8_t* record, int capacity,
                              int32_t position, const std::string& text);

// ---- notes of a QSO of the 293-byte layout ----
// Read-selector bits under which a note is read for a list: only its first 50 characters.
constexpr uint16_t NoteListSelectorBits = 0x0001 | 0x0002 | 0x0020 | 0x0040;

// The log note of the QSO (callsign, date, start time) from "QVLNOTE": up to its first NUL or
// Ctrl-Z, at most 282 characters; empty when there is none or the file cannot be opened.
std::string QsoLogNoteText(const std::string& callsign, TDayNumber date, TTimeOfDay startTime,
                           uint16_t selector);
// The same as the 99 format looks it up: by the note number 1 with the QSO.
std::string Zlx99LogNoteText(const std::string& callsign, TDayNumber date, TTimeOfDay startTime,
                             uint16_t selector);
// "L" when the QSO has a log note.
std::string QsoLogNoteMark(const std::string& callsign, TDayNumber date, TTimeOfDay startTime);
// The call note of the callsign's home call from "QVCNOTE", at most 283 characters.
std::string CallNoteText(const std::string& callsign, uint16_t selector);
// "C" when the home call has a call note.
std::string CallNoteMark(const std::string& callsign);
