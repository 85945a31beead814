// Keys of the label, list, project and selection files.
#include "datafiles/keybuild.h"

#include "datafiles/keyparts.h"
#include "engine/opstring.h"

#include <cmath>
#include <cstring>

namespace {

// Any keyNr but 1 leaves key as the caller passed it, so the caller has to tell "no such key" from
// a built one. The function is local to this file.
void RecordNumberKey(const void* record, int size, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, size).N(4);
}

// Category or format name in 10 characters, then the name in 20.
void TwoNameKey(const void* record, int size, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, size);
    // The first part fills the front of the key, so records of one category or format stand
    // together and the name orders them within it.
    if (keyNr == 1) key = r.P(4, 10) + r.P(15, 20);
}

// Reads an eight-byte double out of the record and turns it into key text. A record too short for
// the field gives the key text of 0 instead of a read past its end.
std::string SheetMeasure(const TKeyRecord& r, int offset) {
    double value = 0;
    // memcpy is needed because the offsets used, 71 and 79, are not multiples of 8, so a direct
    // double read could be misaligned.
    if (offset + 8 <= r.Length()) std::memcpy(&value, r.Bytes() + offset, 8);
    if (!std::isfinite(value)) value = 0; // bytes that are no number give the key of 0
    return FormatRealPicture("###,##", value);
}

} // namespace

void ImportFormatKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 141);
    if (keyNr == 1) key = r.N(4);
    if (keyNr == 2) key = r.P(8, 30);
}

// Key 2 leads with the number at 8. The record number behind it keeps entries that share that
// number apart.
void ImportFieldMapKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 54);
    if (keyNr == 1) key = r.N(4);
    if (keyNr == 2) key = r.N(8) + r.N(4);
}

void QslViaKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 63);
    if (keyNr == 1) key = r.P(4, 14) + r.D(19) + r.T(23);
}

// Key 2 takes the field at 4 with width 6, while key 1 takes it with width 12. Two names that
// differ after the sixth character can therefore share key 2.
void QslManagerKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 44);
    if (keyNr == 1) key = r.P(4, 12);
    if (keyNr == 2) key = r.P(17, 10) + r.P(4, 6);
}

void QslManager2KeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    if (keyNr == 1) key = TKeyRecord(record, 98).P(4, 12);
}

void MainPhotoKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 30078);
    if (keyNr == 1) key = r.N(4) + r.Nb(8);
}

void LogbookListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 14699);
    switch (keyNr) {
    case 1:
        key = r.N(4);
        break;
    case 2:
        key = r.P(8, 20);
        break;
    case 3:
        key = r.P(29, 8);
        break;
    case 4:
        key = r.P(11231, 20);
        break;
    default:
        break;
    }
}

// Has the record length of LogbookListKeyBuilder and the same keys 1 and 2. Numbers 3 and 4 leave
// key untouched here.
void PreviousLogbookListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 14699);
    if (keyNr == 1) key = r.N(4);
    if (keyNr == 2) key = r.P(8, 20);
}

void LabelSheetKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 188);
    switch (keyNr) {
    case 1:
        key = r.P(4, 10) + r.P(15, 20);
        break;
    case 2:
        // The two doubles lie side by side, 71 to 78 and 79 to 86. Both pass the check in
        // SheetMeasure for a 188-byte record, since 79 + 8 = 87.
        key = r.P(4, 10) + SheetMeasure(r, 71) + SheetMeasure(r, 79);
        break;
    case 3:
        // Byte 121 is written as number text between category and name, so it outranks the name in
        // the sort order.
        key = r.P(4, 10) + FormatLongPicture("#", r.Byte(121)) + r.P(15, 20);
        break;
    default:
        break;
    }
}

void CardFormatKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    TwoNameKey(record, 103, keyNr, key);
}

void LabelSymbolKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    TwoNameKey(record, 178, keyNr, key);
}

void LabelTemplateKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 3317);
    // The number at 3183 comes last and separates templates that agree in both names.
    if (keyNr == 1) key = r.P(8, 10) + r.P(19, 20) + r.N(3183);
}

void LabelPrintSetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 1016, keyNr, key);
}

// Same length and key as LabelPrintSetupKeyBuilder, so a change to the 1016-byte layout concerns
// both.
void LabelTemplateSetupKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    RecordNumberKey(record, 1016, keyNr, key);
}

void QsoSelectionKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, 32);
    if (keyNr == 1) key = r.N(4);
    if (keyNr == 2) key = r.N(8);
}
