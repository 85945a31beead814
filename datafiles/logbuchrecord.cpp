// The tagged part of an own-format QSO record, the format dispatch and the two slots' definitions.
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace {

// Where the walk over the entries ends: the entry of the field (found) or the end of the valid
// entries. Damaged: an entry reaches beyond 8000 bytes.
struct TEntryWalk {
    bool Found = false;
    bool Damaged = false;
    int Offset = 0; // inside the tagged part
    int Length = 0; // entry length of the found entry
    int End = 0;    // end of the last valid entry
};

int UsedLengthOf(const TQsoRecord& record) {
    return std::clamp<int32_t>(record.UsedLength, 0, QsoTaggedMax);
}

// Hands visit(offset, length) each valid entry in turn until it returns true. Stops at the entry it
// took, or where the valid entries end (damaged: an entry reaches beyond 8000 bytes).
template <class TVisit> int VisitEntries(const TQsoRecord& record, TVisit visit, bool& damaged) {
    damaged = false;
    const int used = UsedLengthOf(record);
    int pos = 0;
    while (pos < used) {
        const int length = record.Tagged[pos];
        // An entry shorter than its own two header bytes cannot be walked past safely.
        if (length < 2) break;
        if (pos + length > QsoTaggedMax) {
            damaged = true;
            break;
        }
        if (pos + length > used) break;
        if (visit(pos, length)) break;
        pos += length;
    }
    return pos;
}

TEntryWalk WalkEntries(const TQsoRecord& record, uint8_t field) {
    TEntryWalk w;
    const int end = VisitEntries(
        record,
        [&](int pos, int length) {
            if (record.Tagged[pos + 1] != field) return false;
            w.Found = true;
            w.Offset = pos;
            w.Length = length;
            return true;
        },
        w.Damaged);
    if (!w.Found) w.End = end;
    return w;
}

} // namespace

TLogFormat LogFormatOf(const TLogbookDefinition& definition) {
    const std::string_view name = LogbookFormatNameView(definition);
    if (name == "ZALIX98") return TLogFormat::Zalix98;
    if (name == "ZALIX99") return TLogFormat::Zalix99;
    if (name == "ZALIX2000" || name == "QUORVANTE") return TLogFormat::Zalix2000;
    return TLogFormat::OwnFiles;
}

TLogbookDefinition& LogbookDefinition(uint8_t slot) {
    if ((slot & 1) != 0) return ProjectRecord().Logbook;
    if (CurrentLabelRecord != nullptr)
        return *reinterpret_cast<TLogbookDefinition*>(CurrentLabelRecord + LabelLogbookDefinitionOffset);
    static TLogbookDefinition none;
    std::memset(&none, 0, sizeof none);
    return none;
}

void WriteLogbookDefinition(uint8_t slot) {
    if ((slot & 1) != 0) {
        WriteCurrentProject();
        return;
    }
    if (LabelFile == nullptr || CurrentLabelRecord == nullptr) return;
    uint16_t variable;
    std::memcpy(&variable, CurrentLabelRecord + 3175, 2);
    LabelFile->SetVarRecLength(static_cast<uint16_t>(variable + 3317));
    LabelFile->UpdateRecord();
}

bool QsoEntryText(const TQsoRecord& record, uint8_t field, std::string& text) {
    text.clear();
    TEntryWalk w = WalkEntries(record, field);
    if (!w.Found) return false;
    text.assign(reinterpret_cast<const char*>(record.Tagged + w.Offset + 2),
                static_cast<size_t>(w.Length - 2));
    return true;
}

namespace {

// A record read lately: a copy of its entries' bytes, which tells whether it is still the same, and
// where each field's first entry starts (-1: none), by the same walk as QsoEntryText.
struct TEntryIndex {
    const TQsoRecord* Record = nullptr;
    int Used = -1;
    std::array<int16_t, 256> Offset{};
    std::array<uint8_t, QsoTaggedMax> Bytes{};
};

// Two records: readers often take turns between the logbook's buffer and a record handed over, or
// between the buffers of two files.
const TEntryIndex& EntryIndexOf(const TQsoRecord& record) {
    static std::array<TEntryIndex, 2> indexes;
    static size_t lastUsed = 0;
    const int used = UsedLengthOf(record);
    const auto size = static_cast<size_t>(used);
    size_t at = indexes[0].Record == &record ? 0 : indexes[1].Record == &record ? 1 : 2;
    if (at < 2) {
        const TEntryIndex& known = indexes[at];
        if (known.Used == used && std::memcmp(known.Bytes.data(), record.Tagged, size) == 0) {
            lastUsed = at;
            return known;
        }
    } else {
        at = 1 - lastUsed;
    }
    lastUsed = at;
    TEntryIndex& index = indexes[at];
    index.Record = &record;
    index.Used = used;
    std::memcpy(index.Bytes.data(), record.Tagged, size);
    index.Offset.fill(-1);
    bool damaged = false;
    VisitEntries(
        record,
        [&](int pos, int) {
            int16_t& first = index.Offset[record.Tagged[pos + 1]];
            if (first < 0) first = static_cast<int16_t>(pos);
            return false;
        },
        damaged);
    return index;
}

} // namespace

bool QsoEntryView(const TQsoRecord& record, uint8_t field, std::string_view& text) {
    const int at = EntryIndexOf(record).Offset[field];
    if (at < 0) {
        text = {};
        return false;
    }
    text = {reinterpret_cast<const char*>(record.Tagged + at + 2),
            static_cast<size_t>(record.Tagged[at] - 2)};
    return true;
}

void QsoEntryViews(const TQsoRecord& record, std::array<std::string_view, 256>& views) {
    views.fill({});
    bool damaged = false;
    VisitEntries(
        record,
        [&](int pos, int length) {
            std::string_view& first = views[record.Tagged[pos + 1]];
            // The first entry of a field counts, as in QsoEntryView.
            if (first.data() == nullptr)
                first = {reinterpret_cast<const char*>(record.Tagged + pos + 2),
                         static_cast<size_t>(length - 2)};
            return false;
        },
        damaged);
}

std::bitset<256> QsoChangedEntries(const TQsoRecord& a, const TQsoRecord& b) {
    std::bitset<256> changed;
    const int used = UsedLengthOf(a);
    if (used == UsedLengthOf(b) && std::memcmp(a.Tagged, b.Tagged, static_cast<size_t>(used)) == 0) return changed;
    static std::array<std::string_view, 256> before, after;
    QsoEntryViews(a, before);
    QsoEntryViews(b, after);
    for (size_t f = 0; f < 256; ++f)
        if ((before[f].data() == nullptr) != (after[f].data() == nullptr) || before[f] != after[f])
            changed.set(f);
    return changed;
}

bool QsoEntryTextIndexed(const TQsoRecord& record, uint8_t field, std::string& text) {
    std::string_view entry;
    const bool found = QsoEntryView(record, field, entry);
    text.assign(entry);
    return found;
}

bool PutQsoEntry(TQsoRecord& record, uint8_t field, const std::string& text) {
    TEntryWalk w = WalkEntries(record, field);
    if (w.Damaged) return false;
    // A text longer than 253 characters does not fit an entry length byte.
    const std::string t = text.substr(0, 253);
    const int newLength = t.empty() ? 0 : static_cast<int>(t.size()) + 2;
    int used = UsedLengthOf(record);
    const int before = used;
    uint8_t* tagged = record.Tagged;
    if (w.Found) {
        const int tail = used - (w.Offset + w.Length);
        if (used - w.Length + newLength > QsoTaggedMax) return false;
        std::memmove(tagged + w.Offset + newLength, tagged + w.Offset + w.Length, static_cast<size_t>(tail));
        if (newLength > 0) {
            tagged[w.Offset] = static_cast<uint8_t>(newLength);
            tagged[w.Offset + 1] = field;
            std::memcpy(tagged + w.Offset + 2, t.data(), t.size());
        }
        used = used - w.Length + newLength;
    } else {
        if (newLength == 0) return true;
        if (w.End + newLength > QsoTaggedMax) return false;
        tagged[w.End] = static_cast<uint8_t>(newLength);
        tagged[w.End + 1] = field;
        std::memcpy(tagged + w.End + 2, t.data(), t.size());
        used = w.End + newLength;
    }
    // Only the bytes the entries gave up: clearing the whole tail on every field write made a QSO's
    // writes cost more than everything else of an import.
    if (used < before) std::memset(tagged + used, 0, static_cast<size_t>(before - used));
    record.UsedLength = used;
    return true;
}

uint16_t QsoRecordLength(const TQsoRecord& record) {
    // A damaged used length must not make the engine read beyond the buffer.
    return static_cast<uint16_t>(UsedLengthOf(record) + QsoFixedLength);
}

bool LogbookRecordWhole(const void* record, uint16_t length, bool ownLayout) {
    if (length < QsoFixedLength) return false;
    const auto* bytes = static_cast<const uint8_t*>(record);
    int32_t number = 0, used = 0;
    std::memcpy(&number, bytes + offsetof(TQsoRecord, QsoNumber), sizeof number);
    std::memcpy(&used, bytes + offsetof(TQsoRecord, UsedLength), sizeof used);
    if (number == 0) return false;
    return !ownLayout || std::clamp<int32_t>(used, 0, QsoTaggedMax) + QsoFixedLength == length;
}
