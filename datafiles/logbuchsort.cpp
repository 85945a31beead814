// Sort orders of a logbook by meaning, the key reads, and the reference key that finds a QSO again.
#include "datafiles/callparts.h"
#include "datafiles/keyparts.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"

#include <cstring>

namespace {

// Pairs a bit number of a sort choice with a key number. In OwnSortFields the second value is a
// field number instead, which KeyNumberOfColumnField turns into a key.
struct TBitKey {
    int Bit;
    uint16_t Key;
};

const TBitKey Zalix98Keys[] = {{2, 2}, {7, 3}, {3, 4}, {4, 5}, {9, 6}, {10, 7}, {5, 10}, {6, 11}, {8, 12}};
const TBitKey Zalix99Keys[] = {{2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}};
const TBitKey Zalix2000Keys[] = {{2, 2}, {3, 3},  {4, 4},   {5, 6},   {6, 7},   {7, 8},
                                 {8, 9}, {9, 10}, {10, 11}, {11, 16}, {12, 12}, {13, 13}};

// Bits 0 and 1 both mean key 1. After that the first table row whose bit is set wins, so the row
// order matters: with bits 3 and 7 both set, Zalix98Keys gives key 3 because {7, 3} stands before
// {3, 4}. 0 means that no key fits.
template <size_t N> uint16_t OlderKey(uint32_t choice, const TBitKey (&table)[N]) {
    if ((choice & 0x3) != 0) return 1;
    for (const TBitKey& k : table)
        if ((choice & (1u << k.Bit)) != 0) return k.Key;
    return 0;
}

// Bits of the own format in the order they are tested, with their fields.
const TBitKey OwnSortFields[] = {{1, 1},   {2, 2},   {3, 7},   {4, 3},   {5, 11},  {6, 8},   {7, 6},
                                 {8, 9},   {9, 4},   {10, 5},  {11, 10}, {15, 69}, {14, 38}, {16, 21},
                                 {17, 60}, {18, 61}, {19, 62}, {20, 63}, {21, 64}, {22, 65}};

// The index is the bit number of the choice. Entry 0 stays null because bit 0 is answered with key
// 1 before the table is used.
const char* const ImportedSortColumns[12] = {nullptr, "QSO_DATE",   "CALL", "DOK", "DXCC", "WAE",
                                             "STATE", "GRIDSQUARE", "CNTY", "CQZ", "CONT", "IOTA"};

// Finds the key of the chosen column in the key list of the logbook or work file, and appends the
// column when it has none yet. A mere question for a key number can therefore close, change and
// reopen the file.
uint16_t ImportedKeyForSort(uint8_t slot, uint32_t choice, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    if ((choice & 1) != 0) return 1;
    const char* column = nullptr;
    for (int bit = 1; bit <= 11 && column == nullptr; ++bit)
        if ((choice & (1u << bit)) != 0) column = ImportedSortColumns[bit];
    if (column == nullptr) return 0;
    TLogbookDefinition& d = LogbookDefinition(slot);
    int c = 0;
    // c is the 1-based place in the field table, so 0 can mean "no such column". The loop runs on
    // after a match, so of two equal names the later one counts.
    for (int i = 1; i <= 52; ++i)
        if (GetShortStr(d.FieldTable[i - 1].FieldName, 11) == column) c = i;
    if (c == 0) return 0;
    const bool logFile = (kind & 1) != 0;
    uint8_t* list = logFile ? d.LogKeyFields : d.WorkKeyFields;
    int i = 0;
    // The list ends at its first 0. Entry i belongs to key i + 2, as key 1 is not in the list:
    // with the list {4, 9} and c = 9, i is 1 and the key is 3.
    for (; i < 52 && list[i] != 0; ++i)
        if (list[i] == c) return static_cast<uint16_t>(i + 2);
    if (i == 52) return 0; // no room for another key
    // The column gets a key of its own: the file is built anew with it.
    if (logFile)
        CloseLogbookQsoFile();
    else
        CloseSelectedQsoFile();
    // d refers to the stored definition itself. List and count change together and are written
    // while the file is closed, so that reopening works with the longer list.
    list[i] = static_cast<uint8_t>(c);
    ++(logFile ? d.LogKeyCount : d.WorkKeyCount);
    WriteLogbookDefinition(slot);
    if (logFile)
        OpenLogbookQsoFile();
    else
        OpenSelectedQsoFile();
    return static_cast<uint16_t>(i + 2);
}

// The outcome is left in DbShellStatus: 1 when there is no key or no file, otherwise what the read
// leaves there.
void SortRead(uint8_t slot, uint32_t choice, uint16_t kind, int which, const std::string& key) {
    TLabelLogbookScope scope(slot);
    DbShellStatus = 0;
    // The key must be asked for before the file handle: for an imported logbook this call may
    // close and reopen the file, and a handle fetched earlier could be stale.
    uint16_t k = KeyNumberForSort(slot, choice, kind);
    TDbFile* file = QsoFileHandle(slot, kind);
    if (k == 0 || file == nullptr) {
        DbShellStatus = 1;
        return;
    }
    switch (which) {
    case 0:
        file->ReadFirst(k);
        break;
    case 1:
        file->ReadLast(k);
        break;
    case 2:
        file->ReadNext(k);
        break;
    default:
        file->ReadSearch(k, key);
        break;
    }
}

// Reads by a key number of the file as given, without translating a sort choice: 0 reads the first
// record, 1 the next, anything else the previous.
bool KeyRead(uint8_t slot, uint8_t keyNr, uint16_t kind, int which) {
    TLabelLogbookScope scope(slot);
    TDbFile* file = QsoFileHandle(slot, kind);
    if (file == nullptr) {
        DbShellStatus = 1;
        return false;
    }
    if (which == 0)
        file->ReadFirst(keyNr);
    else if (which == 1)
        file->ReadNext(keyNr);
    else
        file->ReadPrev(keyNr);
    return DbShellStatus == 0;
}

} // namespace

// Keys are numbered by catalogue order, counting just the entries with a key length. The first
// such entry is key 5, the second key 6, so reordering the catalogue shifts the numbers.
uint8_t KeyNumberOfColumnField(TQsoFieldNo field) {
    int count = 4;
    for (const TFieldCatalogueEntry& e : ProjectRecord().FieldCatalogue) {
        if (e.KeyLength == 0) continue;
        ++count;
        if (e.FieldNo == field) return static_cast<uint8_t>(count);
    }
    return 0;
}

// Returns 0 when the choice has no key. kind matters for imported logbooks alone, whose two files
// have separate key lists.
uint16_t KeyNumberForSort(uint8_t slot, uint32_t choice, uint16_t kind) {
    TLabelLogbookScope scope(slot);
    const TLogbookDefinition& d = LogbookDefinition(slot);
    switch (LogFormatOf(d)) {
    case TLogFormat::Zalix98:
        return OlderKey(choice, Zalix98Keys);
    case TLogFormat::Zalix99:
        return OlderKey(choice, Zalix99Keys);
    case TLogFormat::Zalix2000:
        return OlderKey(choice, Zalix2000Keys);
    default:
        break;
    }
    // LogFormatOf reports OwnFiles for every name it does not know, so the name itself has to
    // separate imported logbooks from own ones.
    if (LogbookFormatName(d) != OwnFormatName) return ImportedKeyForSort(slot, choice, kind);
    if ((choice & 1) != 0) return 1;
    // The first set bit in table order decides, even if its field has no key and the answer is 0.
    // Bits 12 and 13 are reached only when no bit of the table is set.
    for (const TBitKey& b : OwnSortFields)
        if ((choice & (1u << b.Bit)) != 0) return KeyNumberOfColumnField(static_cast<TQsoFieldNo>(b.Key));
    if ((choice & (1u << 12)) != 0) return 2;
    if ((choice & (1u << 13)) != 0) return 3;
    return 0;
}

// The four sort reads return nothing, so callers look at DbShellStatus for the result.
void FirstQsoBySort(uint8_t slot, uint32_t choice, uint16_t kind) {
    SortRead(slot, choice, kind, 0, {});
}
void LastQsoBySort(uint8_t slot, uint32_t choice, uint16_t kind) {
    SortRead(slot, choice, kind, 1, {});
}
void NextQsoBySort(uint8_t slot, uint32_t choice, uint16_t kind) {
    SortRead(slot, choice, kind, 2, {});
}
void SeekQsoBySort(uint8_t slot, uint32_t choice, const std::string& key, uint16_t kind) {
    SortRead(slot, choice, kind, 3, key.substr(0, 255));
}

bool FirstQsoByKey(uint8_t slot, uint8_t keyNr, uint16_t kind) {
    return KeyRead(slot, keyNr, kind, 0);
}
bool NextQsoByKey(uint8_t slot, uint8_t keyNr, uint16_t kind) {
    return KeyRead(slot, keyNr, kind, 1);
}
bool PrevQsoByKey(uint8_t slot, uint8_t keyNr, uint16_t kind) {
    return KeyRead(slot, keyNr, kind, 2);
}

// The key is meant for FindQsoByRefKey with the same slot and kind, since both pick file and key
// layout from them. It stays empty when no record buffer is there.
void QsoRefKey(uint8_t slot, uint16_t kind, std::string& key) {
    TLabelLogbookScope scope(slot);
    key.clear();
    const TLogFormat format = LogFormatOf(LogbookDefinition(slot));
    if (format != TLogFormat::OwnFiles) {
        // Home call, date and start time of the record, as key 2 of these files has them.
        TDbFile* file = QsoFileHandle(slot, (kind & 1) != 0 ? 1 : 2);
        const void* bytes = file != nullptr ? file->RecordBuffer() : nullptr;
        if (bytes == nullptr) return;
        const bool z98 = format == TLogFormat::Zalix98;
        // The offsets match positions 1, 2 and 3 of the field readers: call at 8, date at 51 and
        // start time at 55 in a 98 record, or 4, 40 and 44 in a 293-byte one.
        const TKeyRecord r(bytes, z98 ? 721 : 293);
        std::string home;
        GetCallsignPart(r.Text(z98 ? 8 : 4), CallPartHome, home);
        key = PadStr(home, 14) + DayNumberKey(r.Long(z98 ? 51 : 40)) + SecondsKey(r.Long(z98 ? 55 : 44));
        return;
    }
    const TQsoRecord* buffer = (kind & 1) != 0 ? LogbookQso : SelectedQso;
    if (buffer != nullptr) key = LongToKey5(buffer->QsoNumber);
}

// Must pick the same key that QsoRefKey built for: key 1 with the QSO number, or key 2 with call,
// date and time.
bool FindQsoByRefKey(uint8_t slot, uint16_t kind, const std::string& key) {
    TLabelLogbookScope scope(slot);
    const bool own = LogFormatOf(LogbookDefinition(slot)) == TLogFormat::OwnFiles;
    TDbFile* file =
        own ? ((kind & 1) != 0 ? LogbookFile : SelectedQsoFile) : QsoFileHandle(slot, (kind & 1) ? 1 : 2);
    if (file == nullptr) {
        DbShellStatus = 1;
        return false;
    }
    file->ReadFind(own ? 1 : 2, key);
    return DbShellStatus == 0;
}

// Gives an empty key when no second logbook record is there; otherwise the QSO number in the form
// FindSecondLogbookQso looks up under key 1.
void SecondLogbookQsoKey(std::string& key) {
    key = SecondLogbookQso != nullptr ? LongToKey5(SecondLogbookQso->QsoNumber) : std::string();
}

bool FindSecondLogbookQso(const std::string& key) {
    if (SecondLogbookFile == nullptr) {
        DbShellStatus = 1;
        return false;
    }
    SecondLogbookFile->ReadFind(1, key);
    return DbShellStatus == 0;
}
