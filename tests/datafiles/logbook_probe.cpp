/*
 * Turns lists of tagged entries into QSO records and back, and reads a logbook's contents out for
 * comparison. FillRecord and ParseRecord are the two directions of one layout, and
 * DifferingEntries compares two such lists whatever their order. WalkKey works on the global
 * LogbookFile, so OpenLogbook must have succeeded before it; both judge the engine's calls by the
 * shared DbShellStatus. RecordStarts goes past the engine and reads the data file's bytes itself.
 */
#include "tests/datafiles/logbook_probe.h"

#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

// Holds for 0 to 99 only: 47 gives '4' and '7', but 100 would give ':' as its first character.
std::string Digits2(int v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

void SetEntry(TQsoFields& fields, uint8_t field, const std::string& text) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it->first != field) continue;
        // Erasing invalidates the iterator, so the loop must be left right after it.
        if (text.empty())
            fields.erase(it);
        else
            it->second = text;
        return;
    }
    if (!text.empty()) fields.emplace_back(field, text);
}

void FillRecord(TQsoRecord& record, const TQsoFields& fields) {
    record.UsedLength = 0;
    // Clears the whole tagged part, so no bytes of a longer earlier record remain behind the new
    // entries.
    std::memset(record.Tagged, 0, sizeof record.Tagged);
    for (const auto& [field, text] : fields)
        PutQsoEntry(record, field, text);
}

bool ParseRecord(const TQsoRecord& record, TQsoFields& fields) {
    fields.clear();
    if (record.UsedLength < 0 || record.UsedLength > QsoTaggedMax) return false;
    int pos = 0;
    while (pos < record.UsedLength) {
        const int length = record.Tagged[pos];
        // The length byte counts itself and the field byte, so 2 means an empty text; 5, 7, 'A',
        // 'B', 'C' is field 7 with "ABC". A length of 0 would keep the loop from advancing. On
        // false, the entries parsed so far stay in fields.
        if (length < 2 || pos + length > record.UsedLength) return false;
        fields.emplace_back(record.Tagged[pos + 1],
                            std::string(reinterpret_cast<const char*>(record.Tagged + pos + 2),
                                        static_cast<size_t>(length - 2)));
        pos += length;
    }
    return true;
}

std::string Printable(const std::string& s, size_t max) {
    std::string out;
    // Unsigned, since a negative char would index before the start of digits. The limit counts
    // source bytes, so escapes can make the result longer.
    for (unsigned char c : s.substr(0, max)) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return s.size() > max ? out + "..." : out;
}

std::string Qso(int32_t number) {
    return "QSO " + std::to_string(number);
}

std::vector<TEntryDifference> DifferingEntries(const TQsoFields& want, const TQsoFields& got) {
    // If a field occurs twice, the map keeps its first entry.
    std::map<uint8_t, std::string> w(want.begin(), want.end());
    std::map<uint8_t, std::string> g(got.begin(), got.end());
    std::set<uint8_t> all;
    for (const auto& e : want)
        all.insert(e.first);
    for (const auto& e : got)
        all.insert(e.first);
    std::vector<TEntryDifference> differences;
    for (uint8_t field : all) {
        TEntryDifference d{field, std::nullopt, std::nullopt};
        if (auto it = w.find(field); it != w.end()) d.Want = it->second;
        if (auto it = g.find(field); it != g.end()) d.Got = it->second;
        // A missing entry and one with empty text count as different.
        if (d.Want != d.Got) differences.push_back(std::move(d));
    }
    return differences;
}

bool OpenLogbook() {
    if (!StartFileManager()) return false;
    if (!OpenProjectFile()) return false;
    ProjectFile->ReadFind(1, LongToKey5(1));
    if (DbShellStatus != 0) return false;
    CurrentLogbookNumber = 1;
    if (!OpenLogbookQsoFile()) return false;
    // The open reads the first QSO: status 1 is an empty logbook.
    const bool opened = DbShellStatus == 0 || DbShellStatus == 1;
    // A failed open leaves its status standing for the caller.
    if (opened) DbShellStatus = 0;
    return opened;
}

std::vector<TKeyEntry> WalkKey(uint16_t keyNr, size_t limit) {
    std::vector<TKeyEntry> entries;
    int32_t ref = 0;
    std::string key;
    LogbookFile->SearchKeyOnly(keyNr, ref, key);
    // The limit also ends a walk whose key chain runs in a circle.
    while (DbShellStatus == 0 && entries.size() < limit) {
        entries.push_back({key, ref});
        LogbookFile->NextKeyOnly(keyNr, ref, key);
    }
    DbShellStatus = 0;
    return entries;
}

std::map<int32_t, int32_t> RecordStarts(const std::string& path) {
    std::map<int32_t, int32_t> starts;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Slot 0 is passed over and an incomplete last slot ignored: three full slots give 1 and 2. An
    // unreadable file yields an empty map.
    for (size_t slot = 1; (slot + 1) * SectionLength <= bytes.size(); ++slot) {
        int32_t mark = 0, number = 0;
        std::memcpy(&mark, bytes.data() + slot * SectionLength, 4);
        std::memcpy(&number, bytes.data() + slot * SectionLength + 4, 4);
        if (mark == 0) starts[static_cast<int32_t>(slot)] = number;
    }
    return starts;
}
