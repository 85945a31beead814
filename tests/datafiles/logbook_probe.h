// What the crash tests of an own-format logbook share: a QSO's tagged entries as the entry window
// saves them, seeded dice to make such QSOs, and the look from outside at what a logbook holds:
// its records' entries, its key walks and the slots of its data file that start a record.
#pragma once

#include "datafiles/logbuch.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

// A QSO's tagged entries in stored order: {field number, text}.
using TQsoFields = std::vector<std::pair<uint8_t, std::string>>;
// QSO number -> entries.
using TQsoLog = std::map<int32_t, TQsoFields>;

constexpr int OwnKeys = 30;                   // keys of an own-format logbook
constexpr int SectionLength = QsoFixedLength; // slot length of the data file
inline const std::string LogbookName = "LB300001";

class TRandom {
public:
    explicit TRandom(uint32_t seed) : Engine(seed) {}
    int Below(int n) { return static_cast<int>(Engine() % static_cast<uint32_t>(n)); }
    int Between(int from, int to) { return from + Below(to - from + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <size_t N> std::string Of(const char* const (&list)[N]) {
        return list[Below(static_cast<int>(N))];
    }

private:
    std::mt19937 Engine;
};

// A note of exactly length characters, words of the list drawn in turn, ending on '.' rather than a
// space.
template <size_t N> std::string NoteOfLength(TRandom& r, const char* const (&words)[N], int length) {
    std::string note;
    while (static_cast<int>(note.size()) < length)
        note += r.Of(words) + " ";
    note.resize(static_cast<size_t>(length));
    if (note.back() == ' ') note.back() = '.';
    return note;
}

// Two digits, as dates and times are written.
std::string Digits2(int v);

// Sets, replaces or (with an empty text) removes a field's entry, as the entry window does.
void SetEntry(TQsoFields& fields, uint8_t field, const std::string& text);

// The entries into a record's tagged part, over what it held.
void FillRecord(TQsoRecord& record, const TQsoFields& fields);

// The entries of a record as stored; false when they do not fill the used length exactly.
bool ParseRecord(const TQsoRecord& record, TQsoFields& fields);

// At most max characters, anything not printable ASCII as \xNN.
std::string Printable(const std::string& s, size_t max = 40);

std::string Qso(int32_t number);

// A field whose entry differs between two QSOs: each side's text, none where it has no entry.
struct TEntryDifference {
    uint8_t Field = 0;
    std::optional<std::string> Want, Got;
};

// The fields that differ, in field order; none when the same entries stand in another order.
std::vector<TEntryDifference> DifferingEntries(const TQsoFields& want, const TQsoFields& got);

// As the program starts: engine, project file, project 1 and its logbook, whose open rebuilds
// the files when needed; false when any of it fails. An empty logbook opens too.
bool OpenLogbook();

struct TKeyEntry {
    std::string Key;
    int32_t Ref = 0;
};

// The open logbook's key keyNr from its first entry on, at most limit entries.
std::vector<TKeyEntry> WalkKey(uint16_t keyNr, size_t limit);

// The slots of the data file that start a record (first LongInt 0), with the QSO number they hold.
std::map<int32_t, int32_t> RecordStarts(const std::string& path);
