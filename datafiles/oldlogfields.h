// Field readers of the earlier product's logbook records: the 721-byte records of the 98 format and
// the 293-byte records of the 99, 2000 and "QUORVANTE" formats, by field position (1 to 53). The 98
// and 99 records are DOS-coded, so their texts come back with the umlauts converted.
#pragma once

#include "engine/opdate.h"

#include <cstdint>
#include <string>

constexpr int Zalix98RecordLength = 721;
constexpr int Zalix2000RecordLength = 293;

// The field at a position of a 98 record; the fieldSpec as with ApplyFieldSpec (for dates and times the
// output picture). Position 2 sets dateFlag and dayNumber.
std::string ReadZlx98Field(const uint8_t* record, int32_t position, const std::string& fieldSpec, bool& dateFlag,
                           TDayNumber& dayNumber);
// The same for a 99 record; options are the read options (a note read for a list keeps 50
// characters).
std::string ReadZlx99Field(const uint8_t* record, int32_t position, const std::string& fieldSpec, bool& dateFlag,
                           TDayNumber& dayNumber, uint16_t options);
// The same for a 2000 or "QUORVANTE" record, with the values found elsewhere: QSL route, county
// name, call-list fields, log and call notes and the band of the frequency. selector is the read
// selector.
std::string ReadZlx2000Field(const uint8_t* record, int32_t position, const std::string& fieldSpec, bool& dateFlag,
                             TDayNumber& dayNumber, uint16_t selector);

// Writing a position into a record of these formats (the field reader's counterpart): texts cut to
// their field, dates read as "dd.mm.yyyy", times as "hh:mm", frequencies as decimal numbers, marks
// as their first character. A county name is stored as its code (98: as text), the call-list
// positions go to the call's call-list record when it has one. Positions that are derived or found
// elsewhere are not written; false for those.
bool WriteZlx98Field(uint8_t* record, int32_t position, const std::string& text);
bool WriteZlx99Field(uint8_t* record, int32_t position, const std::string& text);
bool WriteZlx2000Field(uint8_t* record, int32_t position, const std::string& text);
