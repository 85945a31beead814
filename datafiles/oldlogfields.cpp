/*
 * Reads and writes single fields of fixed-layout logbook records, picked by a position number. A
 * switch handles dates, times, frequencies and one-character marks, and the remaining texts go
 * through tables of offset and capacity that reading and writing share, so a changed entry affects
 * both. The two 293-byte formats use one table and one writer, with their differences tested case
 * by case. Values that the record does not hold, such as county names, notes and call-list fields,
 * are looked up with its county code, or with its callsign, date and time.
 */
#include "datafiles/oldlogfields.h"

#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/fieldpos.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/real48.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

namespace {

// Offset is the place of the length byte and the text follows it, so a field takes Capacity + 1
// bytes: {8, 14} has its length at 8 and its text at 9 to 22, and the next field starts at 23.
struct TTextField {
    int Offset;
    int Capacity;
};

// The length byte is capped at the capacity, so a damaged one cannot pull in the neighbouring
// fields: a length of 200 in a field of 14 yields 14 characters.
std::string StoredText(const uint8_t* record, int offset, int capacity) {
    return std::string(reinterpret_cast<const char*>(record + offset + 1),
                       std::min<int>(record[offset], capacity));
}

// An empty fieldSpec selects the fallback picture; a longer one is cut to 40 characters.
std::string OutputPicture(const std::string& fieldSpec, const char* fallback) {
    return fieldSpec.empty() ? std::string(fallback) : fieldSpec.substr(0, 40);
}

// Besides the text it hands out the stored day number. Other positions leave dateFlag and
// dayNumber untouched, so the caller has to preset them.
std::string DateField(const uint8_t* record, int offset, const std::string& fieldSpec, bool& dateFlag,
                      TDayNumber& dayNumber) {
    const TDayNumber stored = GetStoredLong(record + offset);
    dateFlag = true;
    dayNumber = stored;
    return FormatDatePicture(OutputPicture(fieldSpec, DatePictureLong), stored);
}

std::string TimeField(const uint8_t* record, int offset, const std::string& fieldSpec) {
    return FormatTimePicture(OutputPicture(fieldSpec, TimePictureHM), GetStoredLong(record + offset));
}

// Five places, the comma and FrequencyDecimals places: with 3 decimals the mask is "#####,###".
// Callers using it pass 6 + FrequencyDecimals blanks, so that an empty frequency is as wide as a
// filled one.
std::string FrequencyMask() {
    return "#####," + PadStr("#########", FrequencyDecimals);
}

// The frequency with the given mask; blanks of the given count when none is stored.
std::string FrequencyField(const uint8_t* record, int offset, const std::string& mask,
                           const std::string& fieldSpec, int32_t position, const std::string& formatName,
                           int blanks) {
    // Zero and negative values both count as "none stored".
    const double value = Real48ToDouble(record + offset);
    if (!(value > 0)) return std::string(blanks, ' ');
    std::string s = fieldSpec;
    return FormatFieldNumber(mask, value, s, position, formatName);
}

// The county name of a county code (padded to 6) from the US county file; empty when unknown.
std::string CountyName(const std::string& code, const std::string& fieldSpec) {
    // The file is opened and closed again on each call, and a file that cannot be opened gives an
    // empty name just as an unknown code does.
    if (!OpenUsCountyFile()) return {};
    UsCountyFile->ReadFind(3, PadStr(code, 6));
    // Status and name are taken before the file is closed; StoredText copies the name out of the
    // shared buffer.
    const std::string name =
        DbShellStatus == 0 ? ApplyFieldSpec(StoredText(UsCountyBuffer, 7, 25), fieldSpec) : "";
    CloseUsCountyFile();
    return name;
}

// 98 record: texts by position (offset 0: no text there).
const TTextField Zlx98Texts[38] = {
    {0, 0},    {8, 14},   {0, 0},    {0, 0},    {0, 0},    {82, 6},   {89, 10},  {100, 10},
    {111, 20}, {153, 10}, {190, 25}, {0, 0},    {0, 0},    {714, 6},  {333, 10}, {23, 6},
    {344, 10}, {355, 10}, {37, 6},   {218, 10}, {229, 6},  {132, 20}, {0, 0},    {0, 0},
    {255, 6},  {660, 25}, {686, 2},  {30, 6},   {44, 6},   {75, 6},   {236, 7},  {262, 2},
    {265, 2},  {330, 2},  {696, 6},  {705, 4},  {366, 10}, {0, 0},
};

// 293-byte record: texts by position; the 99 format keeps its DOK at 19, the 2000 format at 281.
const TTextField Zlx2000Texts[54] = {
    {0, 0},   {4, 14},   {0, 0},   {0, 0},    {0, 0},   {71, 6},   {78, 10}, {89, 10},  {100, 20},
    {0, 0},   {142, 25}, {0, 0},   {0, 0},    {273, 6}, {212, 10}, {26, 6},  {223, 15}, {239, 15},
    {281, 8}, {170, 10}, {181, 6}, {121, 20}, {0, 0},   {0, 0},    {196, 6}, {0, 0},    {255, 2},
    {64, 6},  {188, 7},  {203, 2}, {206, 2},  {209, 2}, {265, 6},  {0, 0},   {0, 0},    {0, 0},
    {0, 0},   {0, 0},    {0, 0},   {0, 0},    {0, 0},   {0, 0},    {0, 0},   {0, 0},    {0, 0},
    {0, 0},   {19, 6},   {0, 0},   {0, 0},    {0, 0},   {33, 6},   {0, 0},   {0, 0},    {258, 6},
};

// Call-list tags of positions 33 to 43 of the 2000 format.
uint8_t CallListTag(int32_t position) {
    // Callers must have checked that position is 33 to 43, because the default branch just
    // subtracts: 40 gives tag 10.
    switch (position) {
    case 33:
        return 2;
    case 34:
        return 1;
    case 35:
        return 3;
    case 36:
        return 5;
    case 37:
        return 17;
    default:
        return static_cast<uint8_t>(position - 30); // 38..43 -> 8..13
    }
}

// Cuts the text to the field and zeroes the rest, so nothing of a longer former text remains:
// "ABC" in a field of 6 becomes the length 3, three letters and three zero bytes. The field must
// have a real offset, since {0, 0} would overwrite the record's first byte.
void PutText(uint8_t* record, TTextField field, const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), field.Capacity);
    record[field.Offset] = static_cast<uint8_t>(length);
    std::memcpy(record + field.Offset + 1, text.data(), length);
    std::memset(record + field.Offset + 1 + length, 0, field.Capacity - length);
}

void PutLong(uint8_t* record, int offset, int32_t value) {
    // Copied bytewise because the offsets, such as 51, need not be aligned for a 32-bit value.
    std::memcpy(record + offset, &value, 4);
}

// Text that is not a number is stored as 0, which FrequencyField later shows as blanks. The value
// takes six bytes, so the one at 52 ends right before the one at 58.
void PutReal(uint8_t* record, int offset, const std::string& text) {
    double value = 0;
    int code = 0;
    ValReal(text, value, code);
    DoubleToReal48(code == 0 ? value : 0, record + offset);
}

// The county code of a county written as "state + name" (key 1), else by its name alone (key 2).
bool CountyCode(const std::string& text, bool byNameToo, std::string& code) {
    // code is assigned only when a county is found; otherwise the caller's value stays.
    if (!OpenUsCountyFile()) return false;
    UsCountyFile->ReadFind(1, PadStr(text, 11));
    // The second search runs only after the first has failed and replaces its status, so found
    // below stands for whichever search came last.
    if (DbShellStatus != 0 && byNameToo) UsCountyFile->ReadFind(2, PadStr(UpperCaseDe(text), 25));
    const bool found = DbShellStatus == 0;
    if (found) code = StoredText(UsCountyBuffer, 33, 6);
    CloseUsCountyFile();
    return found;
}

// What the 293-byte layouts share; oem converts texts to the DOS umlauts (the 99 format).
bool Write293(uint8_t* record, int32_t position, const std::string& text, bool format99) {
    const auto dos = [format99](const std::string& t) { return format99 ? AnsiToOemUmlauts(t) : t; };
    switch (position) {
    case 2:
        // Dates and times are parsed with the fixed standard pictures, whatever picture was used
        // for showing them.
        PutLong(record, 40, ParseDayNumber(DatePictureLong, text));
        return true;
    case 3:
        PutLong(record, 44, ParseTimeSeconds(TimePictureHM, text));
        return true;
    case 11:
        PutLong(record, 48, ParseTimeSeconds(TimePictureHM, text));
        return true;
    case 4:
        PutReal(record, 52, text);
        return true;
    case 12:
        PutReal(record, 58, text);
        return true;
    case 22:
        // Marks are single bytes without a length byte. Position 22 lies behind position 23 in the
        // record.
        record[169] = static_cast<uint8_t>(FirstChar(text));
        return true;
    case 23:
        record[168] = static_cast<uint8_t>(FirstChar(text));
        return true;
    case 51:
        record[272] = static_cast<uint8_t>(FirstChar(text));
        return true;
    case 52:
        record[280] = static_cast<uint8_t>(FirstChar(text));
        return true;
    case 1:
    case 24:
        // These two are stored as they come, without the umlaut conversion, in both formats.
        PutText(record, Zlx2000Texts[position], text);
        return true;
    case 18:
        // In the 99 format this text lies at 19 with 6 characters, in the 2000 format at 281 with
        // 8. There the bytes at 19 belong to position 46.
        PutText(record, format99 ? TTextField{19, 6} : Zlx2000Texts[18], dos(text));
        return true;
    case 25: {
        std::string code;
        // The 99 format finds a county by state and name only, the 2000 format also by the name
        // alone. An unknown county leaves the record unchanged.
        if (!CountyCode(text, !format99, code)) return false;
        // The code goes to the place of position 53, so writing the county name changes what
        // position 53 reads.
        PutText(record, Zlx2000Texts[53], code);
        return true;
    }
    case 9:
    case 44:
    case 45:
    case 47:
    case 48:
    case 49:
        return false;
    default:
        break;
    }
    if (position >= 33 && position <= 43) {
        if (format99) return false;
        // The callsign is taken from the record, so position 1 must be written before these
        // positions. The text goes to the call list and the record itself stays as it is.
        return PutCallListFieldOfCall(StoredText(record, 4, 14), CallListTag(position), text);
    }
    // The range test has to come before the table is indexed. Position 46 is refused for the 99
    // format, where its bytes hold position 18.
    if (position < 1 || position > 53 || (format99 && position == 46)) return false;
    const TTextField field = Zlx2000Texts[position];
    if (field.Offset == 0) return false;
    PutText(record, field, dos(text));
    return true;
}
} // namespace

// A missing record or a position outside 1 to 37 gives an empty text. Only position 2 touches
// dateFlag and dayNumber.
std::string ReadZlx98Field(const uint8_t* record, int32_t position, const std::string& fieldSpec, bool& dateFlag,
                           TDayNumber& dayNumber) {
    if (record == nullptr || position < 1 || position > 37) return {};
    std::string result;
    switch (position) {
    case 2:
        result = DateField(record, 51, fieldSpec, dateFlag, dayNumber);
        break;
    case 3:
        result = TimeField(record, 55, fieldSpec);
        break;
    case 11:
        result = TimeField(record, 59, fieldSpec);
        break;
    case 4:
    case 12:
        result = FrequencyField(record, position == 4 ? 63 : 69, FrequencyMask(), fieldSpec, position, "ZALIX98",
                                6 + FrequencyDecimals);
        break;
    case 22:
        result = CharToStr(static_cast<char>(record[217]));
        break;
    case 23:
        result = CharToStr(static_cast<char>(record[216]));
        break;
    default: {
        const TTextField field = Zlx98Texts[position];
        if (field.Offset != 0)
            result = ApplyFieldSpec(StoredText(record, field.Offset, field.Capacity), fieldSpec);
        break;
    }
    }
    // The conversion comes last, so ApplyFieldSpec still works on the DOS-coded text.
    return OemToAnsiUmlauts(result);
}

std::string ReadZlx99Field(const uint8_t* record, int32_t position, const std::string& fieldSpec, bool& dateFlag,
                           TDayNumber& dayNumber, uint16_t options) {
    if (record == nullptr || position < 1 || position > 53) return {};
    std::string result;
    switch (position) {
    case 2:
        result = DateField(record, 40, fieldSpec, dateFlag, dayNumber);
        break;
    case 3:
        result = TimeField(record, 44, fieldSpec);
        break;
    case 11:
        result = TimeField(record, 48, fieldSpec);
        break;
    case 4:
    case 12:
        // The mask is fixed at three decimals here and does not follow FrequencyDecimals as in the
        // other two formats.
        result = FrequencyField(record, position == 4 ? 52 : 58, "#####,###", fieldSpec, position, "ZALIX99", 10);
        break;
    case 18:
        // Needs its own case because the shared table holds the 2000 format's place for position
        // 18.
        result = ApplyFieldSpec(StoredText(record, 19, 6), fieldSpec);
        break;
    case 22:
        result = CharToStr(static_cast<char>(record[169]));
        break;
    case 23:
        result = CharToStr(static_cast<char>(record[168]));
        break;
    case 51:
        result = CharToStr(static_cast<char>(record[272]));
        break;
    case 52:
        result = CharToStr(static_cast<char>(record[280]));
        break;
    case 24:
    case 50:
    case 53:
        // Returned as stored, without applying fieldSpec.
        result = StoredText(record, Zlx2000Texts[position].Offset, Zlx2000Texts[position].Capacity);
        break;
    case 25:
        result = CountyName(StoredText(record, 258, 6), fieldSpec);
        break;
    case 44:
        // The log note is found by callsign, date and start time, the call note below by callsign
        // alone.
        result = Zlx99LogNoteText(StoredText(record, 4, 14), GetStoredLong(record + 40), GetStoredLong(record + 44),
                                  options);
        break;
    case 45:
        result = CallNoteText(StoredText(record, 4, 14), options);
        break;
    case 9:
    case 46:
        break; // no such field in this format
    default: {
        // Positions 44 to 46 have been handled above, so this leaves 33 to 43 and 47 to 49 empty.
        if (position >= 33 && position <= 49) break;
        const TTextField field = Zlx2000Texts[position];
        if (field.Offset != 0)
            result = ApplyFieldSpec(StoredText(record, field.Offset, field.Capacity), fieldSpec);
        break;
    }
    }
    return OemToAnsiUmlauts(result);
}

// Works like the 99 reader but returns its texts without umlaut conversion. Callsign, date and
// start time are read first because several lookups need them.
std::string ReadZlx2000Field(const uint8_t* record, int32_t position, const std::string& fieldSpec, bool& dateFlag,
                             TDayNumber& dayNumber, uint16_t selector) {
    if (record == nullptr || position < 1 || position > 53) return {};
    const std::string callsign = StoredText(record, 4, 14);
    const TDayNumber date = GetStoredLong(record + 40);
    const TTimeOfDay startTime = GetStoredLong(record + 44);
    switch (position) {
    case 2:
        return DateField(record, 40, fieldSpec, dateFlag, dayNumber);
    case 3:
        return TimeField(record, 44, fieldSpec);
    case 11: {
        const std::string end = TimeField(record, 48, fieldSpec);
        // An end time of 0 with the standard picture comes out as "00:00" and is shown as empty,
        // so a QSO that ended exactly at midnight shows none either. The test is on the formatted
        // text; a picture that prints midnight differently is not blanked.
        return end == "00:00" ? "" : end;
    }
    case 4:
    case 12:
        return FrequencyField(record, position == 4 ? 52 : 58, FrequencyMask(), fieldSpec, position, "ZALIX2000",
                              6 + FrequencyDecimals);
    case 9:
        return ApplyFieldSpec(QslViaOfQso(callsign, date, startTime, true), fieldSpec);
    case 22:
        return CharToStr(static_cast<char>(record[169]));
    case 23:
        return CharToStr(static_cast<char>(record[168]));
    case 51:
        return CharToStr(static_cast<char>(record[272]));
    case 52:
        return CharToStr(static_cast<char>(record[280]));
    case 24:
    case 50:
    case 53:
        return StoredText(record, Zlx2000Texts[position].Offset, Zlx2000Texts[position].Capacity);
    case 25:
        return CountyName(StoredText(record, 258, 6), fieldSpec);
    case 44:
        return QsoLogNoteText(callsign, date, startTime, selector);
    case 45:
        return CallNoteText(callsign, selector);
    case 47:
        // The band is worked out from the frequency of position 4, not from that of position 12,
        // and padded on the left to 6 characters.
        return PadLeft(BandTextOfFrequencyPadded(false, Real48ToDouble(record + 52)), 6);
    case 48:
        return QsoLogNoteMark(callsign, date, startTime);
    case 49:
        return CallNoteMark(callsign);
    default:
        break;
    }
    if (position >= 33 && position <= 43)
        return ApplyFieldSpec(CallListFieldOfCall(callsign, CallListTag(position)), fieldSpec);
    const TTextField field = Zlx2000Texts[position];
    // Offset 0 marks a position without a text, which reads as empty.
    return field.Offset != 0 ? ApplyFieldSpec(StoredText(record, field.Offset, field.Capacity), fieldSpec) : "";
}

bool WriteZlx98Field(uint8_t* record, int32_t position, const std::string& text) {
    // Ends at 36, one below the reader's limit, as entry 37 of the table has no text.
    if (record == nullptr || position < 1 || position > 36) return false;
    switch (position) {
    case 2:
        PutLong(record, 51, ParseDayNumber(DatePictureLong, text));
        return true;
    case 3:
        PutLong(record, 55, ParseTimeSeconds(TimePictureHM, text));
        return true;
    case 11:
        PutLong(record, 59, ParseTimeSeconds(TimePictureHM, text));
        return true;
    case 4:
        PutReal(record, 63, text);
        return true;
    case 12:
        PutReal(record, 69, text);
        return true;
    case 22:
        record[217] = static_cast<uint8_t>(FirstChar(text));
        return true;
    case 23:
        record[216] = static_cast<uint8_t>(FirstChar(text));
        return true;
    case 1:
        PutText(record, Zlx98Texts[1], text);
        return true;
    // The county is kept as text, written without the state in front.
    case 25:
        // The first two characters are dropped as the state: "CAOrange" is stored as "Orange". A
        // text of two characters or fewer clears the field.
        PutText(record, Zlx98Texts[25], AnsiToOemUmlauts(text.size() > 2 ? text.substr(2) : ""));
        return true;
    default:
        break;
    }
    const TTextField field = Zlx98Texts[position];
    if (field.Offset == 0) return false;
    PutText(record, field, AnsiToOemUmlauts(text));
    return true;
}

bool WriteZlx99Field(uint8_t* record, int32_t position, const std::string& text) {
    // The null test must stay in front, because Write293 uses the record without checking it.
    return record != nullptr && Write293(record, position, text, true);
}

bool WriteZlx2000Field(uint8_t* record, int32_t position, const std::string& text) {
    // With false the texts are stored unconverted, and the call-list positions 33 to 43 and
    // position 46 can be written.
    return record != nullptr && Write293(record, position, text, false);
}
