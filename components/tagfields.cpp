/*
 * Reads and writes short texts in a record's TagArea, where entries follow each other from the
 * start up to TagUsedLength. Gets and puts both find a tag with FindEntry, which steps from length
 * byte to length byte. A put rebuilds the area in a temporary vector and copies it back once the
 * new size is known to fit. The ExtraField functions work on CallDataBuffer, the ListExtraField
 * functions on CallListBuffer.
 */
#include "components/tagfields.h"

#include <cstring>
#include <vector>

namespace {

// The length byte also counts itself and the tag byte: 253 + 2 = 255, the most a byte can hold.
constexpr size_t MaxText = 253;

// Position (0-based in the area) of the tag's entry, or -1. Only entries that lie whole inside the
// used length and the area count; damaged tells whether the walk ended at a damaged chain.
int32_t FindEntry(const TCallListRecord& r, uint8_t tag, int32_t used, bool& damaged) {
    damaged = false;
    int32_t p = 0;
    while (p < used) {
        const int32_t length = r.TagArea[p];
        if (length == 0) return -1; // end of the chain
        // Checked before the tag byte is read and before the step, so the walk stays inside the
        // area and moves on each time.
        if (length < 2 || p + length > used || p + length > TagAreaSize) {
            damaged = true;
            return -1;
        }
        if (r.TagArea[p + 1] == tag) return p;
        p += length;
    }
    return -1;
}

// The stored length serves as a loop bound and a copy size, so it is tested before either use.
bool UsedLengthValid(int32_t used) {
    return used >= 0 && used <= TagAreaSize;
}

} // namespace

std::string TaggedFieldGet(const TCallListRecord& record, uint8_t tag) {
    const int32_t used = record.TagUsedLength;
    if (!UsedLengthValid(used)) return std::string();
    bool damaged;
    const int32_t p = FindEntry(record, tag, used, damaged);
    if (p < 0) return std::string();
    return std::string(reinterpret_cast<const char*>(record.TagArea + p + 2), record.TagArea[p] - 2);
}

TExtraFieldStatus TaggedFieldPut(TCallListRecord& record, uint8_t tag, const std::string& text) {
    const int32_t used = record.TagUsedLength;
    if (!UsedLengthValid(used)) return TExtraFieldStatus::Damaged;

    TExtraFieldStatus status = TExtraFieldStatus::Done;
    std::string stored = text;
    if (stored.size() > MaxText) {
        stored.resize(MaxText);
        status = TExtraFieldStatus::TextCut;
    }
    for (char& c : stored)
        if (c == ';') c = ',';

    bool damaged;
    const int32_t p = FindEntry(record, tag, used, damaged);
    if (p < 0 && stored.empty()) return status;
    // Damage matters only when a new entry would have to be added; an entry found ahead of it is
    // still replaced or removed.
    if (p < 0 && damaged) return TExtraFieldStatus::Damaged;

    // Entries before the position, the new entry, the entries behind the replaced one.
    const int32_t at = p < 0 ? used : p;
    const int32_t removed = p < 0 ? 0 : record.TagArea[p];
    const int32_t added = stored.empty() ? 0 : static_cast<int32_t>(stored.size()) + 2;
    // With 40 bytes used, replacing a text of 5 characters by one of 8 gives 40 - 7 + 10 = 43.
    const int32_t newUsed = used - removed + added;
    if (newUsed > TagAreaSize) return TExtraFieldStatus::AreaFull;

    std::vector<uint8_t> area(record.TagArea, record.TagArea + at);
    if (added > 0) {
        area.push_back(static_cast<uint8_t>(added));
        area.push_back(tag);
        area.insert(area.end(), stored.begin(), stored.end());
    }
    // For a new tag this range is empty, as at equals used and removed is 0.
    area.insert(area.end(), record.TagArea + at + removed, record.TagArea + used);
    // Leaves zeros behind a chain that has become shorter.
    std::memset(record.TagArea, 0, sizeof record.TagArea);
    if (!area.empty()) std::memcpy(record.TagArea, area.data(), area.size());
    record.TagUsedLength = newUsed;
    return status;
}

int32_t TaggedRecordLength(const TCallListRecord& record) {
    const int32_t used = record.TagUsedLength;
    return CallListFixedLength + (UsedLengthValid(used) ? used : 0);
}

std::string ExtraFieldGet(uint8_t tag, const TCallDataRecord* record) {
    if (!record) record = CallDataBuffer;
    return record ? TaggedFieldGet(*record, tag) : std::string();
}

std::string ExtraField(uint8_t tag) {
    std::string text = ExtraFieldGet(tag);
    if (tag == 7) {
        // The blank itself stays: "AB 12" gives " 12".
        const size_t blank = text.find(' ', 1);
        if (blank != std::string::npos) text.erase(0, blank);
    }
    return text;
}

TExtraFieldStatus ExtraFieldPut(uint8_t tag, const std::string& text) {
    return CallDataBuffer ? TaggedFieldPut(*CallDataBuffer, tag, text) : TExtraFieldStatus::NoRecord;
}

std::string ListExtraFieldGet(uint8_t tag, const TCallListRecord* record) {
    if (!record) record = CallListBuffer;
    return record ? TaggedFieldGet(*record, tag) : std::string();
}

std::string ListExtraField(uint8_t tag) {
    return ListExtraFieldGet(tag);
}

TExtraFieldStatus ListExtraFieldPut(uint8_t tag, const std::string& text) {
    return CallListBuffer ? TaggedFieldPut(*CallListBuffer, tag, text) : TExtraFieldStatus::NoRecord;
}
