// Variable-length records: a main section in the record's own slot and a chain of continuation
// sections in further slots of the same data file (layout in engine/isamformat.h).
#include "engine/isamint.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t* SecBuf = nullptr;
uint16_t SecSize = 0;

struct TFrame {
    TFileBlock* Fb;
    ~TFrame() { EngineExitCheck(Fb); }
};

int32_t SlotLength(const TFileBlock* fb) { return fb->Desc[0].SlotSize; }

// The longest chain a record of at most 65520 bytes can have.
int32_t MaxSections(int32_t s) { return (65525 - s) / (s - 6) + 2; }

uint16_t LengthWord(int32_t s) {
    uint16_t w;
    std::memcpy(&w, SecBuf + s - 6, 2);
    return w;
}

int32_t LinkOf(int32_t s) {
    int32_t l;
    std::memcpy(&l, SecBuf + s - 4, 4);
    return l;
}

void FinishSection(int32_t s, uint16_t count, int32_t link) {
    std::memcpy(SecBuf + s - 6, &count, 2);
    std::memcpy(SecBuf + s - 4, &link, 4);
}

bool NeedBuffer(const TFileBlock* fb) {
    if (!EnsureSectionBufferInner(SlotLength(fb)))
        return SetStatus(EsNoSectionBuffer);
    return true;
}

// Writes the sections for the record bytes from s - 6 on, last one first, so each names its successor.
bool WriteChain(TFileBlock* fb, const uint8_t* record, int32_t length, int32_t& first) {
    const int32_t s = SlotLength(fb);
    const int32_t c = s - 7;
    const int32_t tail = length - (s - 6);
    const int32_t count = (tail + c - 1) / c;
    int32_t link = 0;
    for (int32_t j = count - 1; j >= 0; --j) {
        const int32_t offset = (s - 6) + j * c;
        const int32_t n = std::min(c, length - offset);
        std::memset(SecBuf, 0, s);
        SecBuf[0] = 1;
        std::memcpy(SecBuf + 1, record + offset, n);
        FinishSection(s, static_cast<uint16_t>(n), link);
        int32_t slot = 0;
        if (!AddRecordInner(fb, slot, SecBuf))
            return false;
        link = slot;
    }
    first = link;
    return true;
}

void BuildMain(const TFileBlock* fb, const uint8_t* record, int32_t length, int32_t link) {
    const int32_t s = SlotLength(fb);
    const int32_t n = std::min(length, s - 6);
    std::memset(SecBuf, 0, s);
    std::memcpy(SecBuf, record, n);
    FinishSection(s, static_cast<uint16_t>(n), link);
}

// Frees the sections from start on; a chain that runs in a circle is reported instead of freeing a
// slot twice (which would hand it out twice later).
bool DeleteChain(TFileBlock* fb, int32_t start) {
    const int32_t s = SlotLength(fb);
    std::vector<int32_t> seen;
    for (int32_t n = start; n != 0;) {
        if (static_cast<int32_t>(seen.size()) >= MaxSections(s) || std::find(seen.begin(), seen.end(), n) != seen.end())
            return SetStatus(EsBrokenChain);
        seen.push_back(n);
        if (n < 1 || n > fb->Desc[0].InUse)
            return SetStatus(EsRecordOutOfRange);
        int32_t link = 0;
        if (!FileReadAt(fb->Data, static_cast<int64_t>(n) * s + s - 4, 4, &link))
            return false;
        if (!DeleteRecordInner(fb, n))
            return false;
        n = link;
    }
    return true;
}

bool GetVar(TFileBlock* fb, int32_t ref, void* record, uint16_t& length, bool tolerant) {
    if (!NeedBuffer(fb))
        return false;
    const int32_t s = SlotLength(fb);
    const int32_t capacity = length;
    auto* out = static_cast<uint8_t*>(record);
    length = 0;
    bool markUnreadable = false;
    if (!GetRecordInner(fb, ref, SecBuf, tolerant)) {
        if (DbError != EsRecordMarkUnreadable)
            return false;
        markUnreadable = true;
        ResetDbStatus();
    }
    // A count beyond the section's room is a damaged section; copying it would overrun the buffer.
    uint16_t count = LengthWord(s);
    if (count > s - 6)
        return SetStatus(EsBrokenChain);
    int32_t delivered = std::min<int32_t>(capacity, count);
    std::memcpy(out, SecBuf, delivered);
    int32_t link = LinkOf(s);
    int32_t sections = 1;
    while (link != 0 && delivered < capacity) {
        if (++sections > MaxSections(s))
            return SetStatus(EsBrokenChain);
        if (!GetRecordInner(fb, link, SecBuf, false))
            return false;
        count = LengthWord(s);
        if (count > s - 7)
            return SetStatus(EsBrokenChain);
        int32_t n = std::min<int32_t>(capacity - delivered, count);
        std::memcpy(out + delivered, SecBuf + 1, n);
        delivered += n;
        link = LinkOf(s);
    }
    length = static_cast<uint16_t>(delivered);
    if (markUnreadable)
        return SetStatus(EsRecordMarkUnreadable);
    return true;
}

} // namespace

bool EnsureSectionBufferInner(int32_t size) {
    if (SecBuf != nullptr && SecSize >= size)
        return true;
    if (size <= 0 || size > 0xFFFF)
        return false;
    auto* p = static_cast<uint8_t*>(SafeGetMem(size));
    if (p == nullptr)
        return false;
    SafeFreeMem(SecBuf);
    SecBuf = p;
    SecSize = static_cast<uint16_t>(size);
    return true;
}

uint8_t* SectionBuffer() { return SecBuf; }

bool EngineSetSectionBuffer(uint16_t size) {
    // The earlier buffer is given back here rather than lost.
    EngineFreeSectionBuffer();
    auto* p = static_cast<uint8_t*>(SafeGetMem(size));
    if (p == nullptr)
        return false;
    SecBuf = p;
    SecSize = size;
    return true;
}

void EngineFreeSectionBuffer() {
    SafeFreeMem(SecBuf);
    SecBuf = nullptr;
    SecSize = 0;
}

bool EngineEnsureSectionBuffer(uint16_t size) { return EnsureSectionBufferInner(size); }

uint16_t EngineSectionBufferSize() { return SecSize; }

bool DeleteVarRecordInner(TFileBlock* fb, int32_t ref) { return DeleteChain(fb, ref); }

bool EngineAddVarRecord(TFileBlock* fb, int32_t& ref, const void* record, uint16_t length) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1) || !NeedBuffer(fb))
        return false;
    const auto* rec = static_cast<const uint8_t*>(record);
    const int32_t s = SlotLength(fb);
    int32_t link = 0;
    if (length > s - 6 && !WriteChain(fb, rec, length, link))
        return false;
    BuildMain(fb, rec, length, link);
    return AddRecordInner(fb, ref, SecBuf);
}

bool EngineGetVarRecord(TFileBlock* fb, int32_t ref, void* record, uint16_t& length) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    return GetVar(fb, ref, record, length, false);
}

bool EngineGetVarRecordTolerant(TFileBlock* fb, int32_t ref, void* record, uint16_t& length) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, -1))
        return false;
    return GetVar(fb, ref, record, length, true);
}

bool EnginePutVarRecord(TFileBlock* fb, int32_t ref, const void* record, uint16_t length) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1) || !NeedBuffer(fb))
        return false;
    // Checked first, so a refused rewrite leaves no orphaned sections behind.
    if (ref <= 0 || ref > fb->Desc[0].InUse)
        return SetStatus(EsRecordZero);
    const auto* rec = static_cast<const uint8_t*>(record);
    const int32_t s = SlotLength(fb);
    int32_t oldLink = 0;
    if (!FileReadAt(fb->Data, static_cast<int64_t>(ref) * s + s - 4, 4, &oldLink))
        return false;
    // New sections first, then the main section that switches to them, and only then the old chain
    // is freed: whenever the writer stops, the main section names a whole chain, the old or the new.
    int32_t link = 0;
    if (length > s - 6 && !WriteChain(fb, rec, length, link))
        return false;
    BuildMain(fb, rec, length, link);
    if (!PutRecordInner(fb, ref, SecBuf))
        return false;
    if (oldLink != 0 && !DeleteChain(fb, oldLink)) {
        // The record is written; old sections that could not be freed are left to the next rebuild,
        // which copies only chains that start at a record.
        ResetDbStatus();
    }
    return true;
}

bool EngineDeleteVarRecord(TFileBlock* fb, int32_t ref) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    return DeleteChain(fb, ref);
}
