/*
 * Reads and writes call records of two catalogue files, a call list and a call data file, through
 * tables that map a field tag to a place in the fixed record. The functions ending in "Of" work on
 * a record passed to them; their counterparts apply these to the global buffers and yield an empty
 * text or false while a buffer is missing. The look-ups load a record by call into such a buffer
 * and then take fields from it, so the files must be opened beforehand. The list has precedence
 * over the data file, and only the list is written to.
 */
#include "contest/morvikcalls.h"

#include "core/settings.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogreference.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cstring>

namespace {

// Offset is the place of the length byte, so a field takes Length + 1 bytes: tag 2 of the list
// starts at 22 with 6 characters, and tag 1 follows at 29.
struct TFixedField {
    uint8_t Tag;
    int Offset;
    int Length; // characters of the String[n]
};

// clang-format off
constexpr TFixedField CallListFields[] = {
    {1, 29, 6}, {2, 22, 6}, {3, 96, 10}, {4, 43, 20}, {5, 107, 4}, {6, 299, 8}, {7, 15, 6},
    {8, 233, 10}, {9, 244, 10}, {10, 255, 10}, {11, 266, 10}, {12, 277, 10}, {13, 288, 10},
    {15, 64, 20}, {16, 85, 10}, {17, 112, 120},
};
constexpr TFixedField CallDataFields[] = {
    {1, 15, 5}, {2, 21, 5}, {3, 27, 9}, {5, 38, 20}, {6, 59, 5}, {7, 65, 5},
};
// clang-format on
constexpr int CallOffset = 4;
constexpr int CallLength = 10;
// This field is a bare character without a length byte, which is why tag 4 is missing from
// CallDataFields and handled separately. It fills the one byte between tag 3, which ends at 36,
// and tag 5 at 38.
constexpr int CallDataOneCharTag = 4;
constexpr int CallDataOneCharOffset = 37;

template <size_t N> const TFixedField* FindField(const TFixedField (&fields)[N], uint8_t tag) {
    for (const TFixedField& f : fields)
        if (f.Tag == tag) return &f;
    return nullptr;
}

// The stored text, never longer than its field whatever its length byte says.
std::string FieldText(const uint8_t* record, int recordSize, const TFixedField& f) {
    std::string text = TKeyRecord(record, recordSize).Text(f.Offset);
    if (static_cast<int>(text.size()) > f.Length) text.resize(static_cast<size_t>(f.Length));
    return text;
}

// The key lengths are listed in the order of the key numbers and must agree with what
// MorvikCallListKeyBuilder produces: key 7, for instance, is 8 + 10 = 18 characters. Change the
// two together.
const TCatalogueFile& MorvikCallListEntry() {
    static const TCatalogueFile entry{"QVCBUCH",
                                      false,
                                      MorvikCallListRecordSize,
                                      MorvikCallListRecordSize,
                                      {{10, false},
                                       {6, true},
                                       {6, true},
                                       {10, true},
                                       {20, true},
                                       {4, true},
                                       {18, true},
                                       {6, true},
                                       {6, true},
                                       {6, true},
                                       {6, true},
                                       {6, true},
                                       {6, true}},
                                      0,
                                      false,
                                      MorvikCallListKeyBuilder};
    return entry;
}

// Reads the record of the base call (padded to 10) by key 1; true when found.
bool Find(TDbFile* file, const std::string& baseCall) {
    if (file == nullptr || baseCall.empty()) return false;
    file->ReadFind(1, PadStr(baseCall, CallLength));
    return DbShellStatus == 0;
}

} // namespace

// The call lies at offset 4 in both record layouts, so this pair of functions serves either kind
// of record; MorvikStoreDok uses the setter on a list record.
std::string MorvikRecordCall(const uint8_t* record) {
    return FieldText(record, MorvikCallDataRecordSize, {0, CallOffset, CallLength});
}

void SetMorvikRecordCall(uint8_t* record, const std::string& call) {
    PutRecordText(record, MorvikCallDataRecordSize, CallOffset, CallLength, call);
}

std::string MorvikCallListFieldOf(const uint8_t* record, uint8_t tag) {
    const TFixedField* f = FindField(CallListFields, tag);
    return f != nullptr ? FieldText(record, MorvikCallListRecordSize, *f) : std::string();
}

bool MorvikCallListFieldPutOf(uint8_t* record, uint8_t tag, const std::string& text) {
    const TFixedField* f = FindField(CallListFields, tag);
    // An unknown tag, such as 14, leaves the record untouched.
    if (f == nullptr) return false;
    PutRecordText(record, MorvikCallListRecordSize, f->Offset, f->Length, text);
    return true;
}

std::string MorvikCallDataFieldOf(const uint8_t* record, uint8_t tag) {
    if (tag == CallDataOneCharTag) {
        const uint8_t c = record[CallDataOneCharOffset];
        return c == 0 ? std::string() : std::string(1, static_cast<char>(c));
    }
    const TFixedField* f = FindField(CallDataFields, tag);
    return f != nullptr ? FieldText(record, MorvikCallDataRecordSize, *f) : std::string();
}

void MorvikCallListKeyBuilder(const void* record, uint16_t keyNr, std::string& key) {
    const TKeyRecord r(record, MorvikCallListRecordSize);
    switch (keyNr) {
    case 1:
        key = r.P(CallOffset, 10);
        break;
    case 2:
        key = r.P(29, 6);
        break;
    case 3:
        key = r.P(22, 6);
        break;
    case 4:
        key = r.P(96, 10);
        break;
    case 5:
        key = r.P(43, 20);
        break;
    case 6:
        // Aligned to the right in 4 places; if the text is still longer, its last 4 characters
        // form the key, so "12345" gives "2345".
        key = PadLeft(r.Text(107), 4);
        if (key.size() > 4) key = key.substr(key.size() - 4);
        break;
    case 7:
        key = r.P(299, 8) + r.P(CallOffset, 10);
        break;
    default:
        // Keys 8 to 13 index six neighbouring fields that lie 11 bytes apart: key 8 reads offset
        // 233, key 13 reads 233 + 55 = 288. Only 6 of their 10 characters enter the key. For other
        // numbers key stays as the caller passed it.
        if (keyNr >= 8 && keyNr <= 13) key = r.P(233 + 11 * (keyNr - 8), 6);
        break;
    }
}

bool OpenMorvikCallListFile() {
    return OpenCataloguePair(MorvikCallListEntry(), OldCallListFile, OldCallListBuffer);
}

void CloseMorvikCallListFile() {
    ReleaseCataloguePair(MorvikCallListEntry(), OldCallListFile, OldCallListBuffer);
}

bool OpenMorvikCallDataFile() {
    return OpenOldCallDataFile();
}

void CloseMorvikCallDataFile() {
    CloseOldCallDataFile();
}

std::string MorvikCallListField(uint8_t tag) {
    return OldCallListBuffer != nullptr ? MorvikCallListFieldOf(OldCallListBuffer, tag) : std::string();
}

bool MorvikCallListFieldPut(uint8_t tag, const std::string& text) {
    return OldCallListBuffer != nullptr && MorvikCallListFieldPutOf(OldCallListBuffer, tag, text);
}

std::string MorvikCallDataField(uint8_t tag) {
    return OldCallDataBuffer != nullptr ? MorvikCallDataFieldOf(OldCallDataBuffer, tag) : std::string();
}

std::string MorvikLookUpName(const std::string& baseCall) {
    // A hit in the list ends the search even if its name is empty. Only the name from the data
    // file is converted from the OEM character set.
    if (Find(OldCallListFile, baseCall)) return MorvikCallListField(4);
    if (Find(OldCallDataFile, baseCall)) return OemToAnsiUmlauts(MorvikCallDataField(5));
    return std::string();
}

std::string MorvikLookUpDok(const std::string& baseCall) {
    std::string dok;
    if (Find(OldCallListFile, baseCall)) dok = MorvikCallListField(6);
    // Unlike the name, an empty field in the list does not end the search here: the data file is
    // asked as well.
    if (dok.empty() && Find(OldCallDataFile, baseCall)) dok = MorvikCallDataField(7);
    return dok;
}

bool MorvikStoreDok(const std::string& baseCall, const std::string& dok) {
    if (OldCallListFile == nullptr || OldCallListBuffer == nullptr || baseCall.empty() || dok.empty())
        return false;
    OldCallListFile->ClearRecord();
    if (!Find(OldCallListFile, baseCall)) {
        // A new record starts from a cleared buffer that holds only the call. It is added first,
        // and the field then reaches the file through the same update that serves an existing
        // record.
        OldCallListFile->ClearRecord();
        SetMorvikRecordCall(OldCallListBuffer, baseCall.substr(0, CallLength));
        OldCallListFile->AddRecord();
        if (DbShellStatus != 0) return false;
    }
    // Cut to 8 characters, the length of the field with tag 6.
    MorvikCallListFieldPut(6, dok.substr(0, 8));
    OldCallListFile->UpdateRecord();
    return DbShellStatus == 0;
}

std::string MorvikNameCase(const std::string& text) {
    if (text.empty()) return text;
    // Maps only 'a' to 'z', so a name that begins with an umlaut keeps that letter as it is in
    // modes 3 and 4.
    auto capital = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    switch (NameCaseMode) {
    case 1:
        return UpperCaseDe(text);
    case 2:
        return LowerCaseDe(text);
    case 3: {
        // Mode 3 lowers the whole text and raises only the first letter: "HANS-PETER" becomes
        // "Hans-peter".
        std::string out = LowerCaseDe(text);
        out[0] = capital(out[0]);
        return out;
    }
    case 4: {
        // Mode 4 never lowers a letter, it only raises the first one and those after '-' or '.':
        // "hans-peter" becomes "Hans-Peter", and "HANS" stays "HANS".
        std::string out = text;
        out[0] = capital(out[0]);
        for (size_t i = 1; i < out.size(); ++i)
            if (out[i - 1] == '-' || out[i - 1] == '.') out[i] = capital(out[i]);
        return out;
    }
    default:
        return text;
    }
}
