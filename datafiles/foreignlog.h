// Records of other loggers ("QW", "SWISSLOG (DOS)", "WINLOG 2", "DXLOG 6.8") kept unchanged from
// byte 23 of own-format logbook records, decoded field by field on every read, and the conversion
// of a foreign date or time column into the program's pictures by the logbook's field table.
#pragma once

#include "datafiles/records.h"
#include "engine/opdate.h"

#include <cstdint>
#include <string>

// Offset of the foreign record inside the logbook file's record buffer.
constexpr int ForeignRecordOffset = 23;

// Field N (1-based) of the foreign record in the record buffer (recordLength bytes; bytes beyond it
// read as 0), decoded by the layout the definition's format name names; empty for a field outside the
// layout and for any other format. fieldSpec is the caller's field format (changed as the number formatting
// changes it). The date columns set dateFlag and dayNumber; the caller clears them first.
std::string ReadForeignLogField(const TLogbookDefinition& definition, const uint8_t* record, int recordLength,
                                int fieldNo, std::string& fieldSpec, bool& dateFlag, TDayNumber& dayNumber);

// A date or time text of a column brought into the program's pictures by the column's field table
// entry (type letter, length, picture); fieldSpec is the running read's field format, filled in with the
// default picture where it is empty. Date columns set dateFlag and dayNumber.
std::string ForeignLogConvertDateTime(const TLogFieldTableEntry& entry, std::string& fieldSpec,
                                      const std::string& text, bool& dateFlag, TDayNumber& dayNumber);

// A time as a column writes it: H:MM or HH:MM, either with :SS, or 3 to 6 digits (hmm, hhmm, hmmss,
// hhmmss). BadTimeOfDay for any other text and for an hour, minute or second out of range.
TTimeOfDay ReadTimeText(const std::string& text);

// The text of the last time column ForeignLogConvertDateTime could not read (none is stored for it);
// the import's transfer clears it before each QSO and names the QSO when it is set.
extern std::string UnreadableTimeText;
// The same for the last date column whose text its notation cannot read.
extern std::string UnreadableDateText;

// The decoders of the foreign layouts; dates through DatePictureLong, times through TimePictureHM.
std::string DecodeYmdDate(int32_t yyyymmdd);
std::string DecodeHhmmTime(uint16_t hhmm);
// Day in bits 0-4, month in bits 5-8, year - 1900 in bits 9-15 (years before 1940 are 2000 on).
std::string DecodePackedDate1(uint16_t packed);
// The same packing with its two bytes swapped.
std::string DecodePackedDate2(uint16_t packed);
// Hours in the high byte, minutes in the low one; form 2 the other way round.
std::string DecodePackedTime1(uint16_t packed);
std::string DecodePackedTime2(uint16_t packed);
std::string DecodeModeCode1(uint8_t code);
std::string DecodeModeCode2(uint8_t code);
std::string DecodeModeCode3(uint8_t code);
// Low byte the readability and strength ("59"), high byte the tone (above 9 counts as none).
std::string DecodeRst(uint16_t value);
std::string DecodeFrequencyBytes(uint8_t b0, uint8_t b1, uint8_t b2);
