// Variable-length records: a main section in the record's own slot and a chain of continuation
// sections in further slots of the same data file (layout in engine/isamformat.h).
#include "engine/isamint.h"

#include <algorithm>
#include <climits>
#include <vector>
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

// Changed bytes of the data file, written in position order, pieces that touch in one write.
struct TPatch {
    int64_t Position;
    const uint8_t* Bytes;
    uint32_t Length;
    size_t Order; // the caller's number of the piece
};

constexpr int64_t PatchRunBytes = 256 * 1024;
// Pieces closer than a page of the disk go out in one write, the file's own bytes between them
// written again as they are: a batch of small pieces (a main section every few slots) costs a write
// per run, not one per piece, and dirties no page that its pieces do not touch.
constexpr int64_t PatchGapBytes = 4096;

// The pieces from `from` on that go out in one write, [from, to), and the end of their bytes; with
// gaps false only pieces that touch.
size_t PatchRun(const std::vector<TPatch>& patches, size_t from, bool gaps, int64_t& end) {
    const int64_t start = patches[from].Position;
    end = start + patches[from].Length;
    size_t to = from + 1;
    while (to < patches.size() && patches[to].Position >= end &&
           patches[to].Position - end < (gaps ? PatchGapBytes : 1) &&
           patches[to].Position + patches[to].Length - start <= PatchRunBytes) {
        end = patches[to].Position + patches[to].Length;
        ++to;
    }
    return to;
}

// On a failure written[order] tells which pieces went through.
bool WritePatches(TFileBlock* fb, std::vector<TPatch>& patches, std::vector<char>& written) {
    written.assign(patches.size(), 0);
    // Often in order already, or in reverse (the sections of chains freed from the highest on).
    const auto byPosition = [](const TPatch& a, const TPatch& b) { return a.Position < b.Position; };
    if (std::is_sorted(patches.rbegin(), patches.rend(), byPosition))
        std::reverse(patches.begin(), patches.end());
    else if (!std::is_sorted(patches.begin(), patches.end(), byPosition))
        std::sort(patches.begin(), patches.end(), byPosition);
    static std::vector<uint8_t> run;
    for (size_t from = 0; from < patches.size();) {
        const int64_t start = patches[from].Position;
        int64_t end = 0;
        size_t to = PatchRun(patches, from, true, end);
        run.resize(static_cast<size_t>(end - start));
        int64_t covered = 0;
        for (size_t k = from; k < to; ++k)
            covered += patches[k].Length;
        if (covered < end - start) {
            // The bytes between the pieces as the file holds them; where it cannot give them (past
            // its end), only touching pieces go together.
            TDbSavedStatus before;
            SaveDbStatus(before);
            if (!FileReadAt(fb->Data, start, static_cast<uint32_t>(run.size()), run.data())) {
                RestoreDbStatus(before);
                to = PatchRun(patches, from, false, end);
                run.resize(static_cast<size_t>(end - start));
            }
        }
        for (size_t k = from; k < to; ++k)
            std::memcpy(run.data() + (patches[k].Position - start), patches[k].Bytes, patches[k].Length);
        if (!FileWriteAt(fb->Data, start, static_cast<uint32_t>(run.size()), run.data()))
            return false;
        for (size_t k = from; k < to; ++k)
            written[patches[k].Order] = 1;
        from = to;
    }
    return true;
}

// Writes whole slots, bytes[i * s] for slots[i], neighbouring slots in one write, the lowest first.
// On a failure written[i] tells which slots went through.
bool WriteSlots(TFileBlock* fb, const std::vector<int32_t>& slots, const uint8_t* bytes,
                std::vector<char>& written) {
    const int32_t s = SlotLength(fb);
    static std::vector<TPatch> patches;
    patches.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
        patches[i] = {static_cast<int64_t>(slots[i]) * s, bytes + i * static_cast<size_t>(s),
                      static_cast<uint32_t>(s), i};
    return WritePatches(fb, patches, written);
}

// Writes the sections for the record bytes from s - 6 on, the last one taking its slot first, so each
// names its successor; the sections go out together, neighbouring slots in one write. A slot that
// cannot be taken stops it after the sections before it are written, as one by one.
bool WriteChain(TFileBlock* fb, const uint8_t* record, int32_t length, int32_t& first) {
    const int32_t s = SlotLength(fb);
    const int32_t c = s - 7;
    const int32_t tail = length - (s - 6);
    const int32_t count = (tail + c - 1) / c;
    if (!MarkInUse(fb))
        return false;
    static std::vector<int32_t> slots;
    static std::vector<uint8_t> bytes;
    static std::vector<char> written;
    slots.clear();
    bytes.assign(static_cast<size_t>(count) * s, 0);
    bool taken = true;
    int32_t link = 0;
    for (int32_t j = count - 1; j >= 0; --j) {
        int32_t slot = 0;
        if (!AllocateSlot(fb, 0, slot)) {
            taken = false;
            break;
        }
        const int32_t offset = (s - 6) + j * c;
        const int32_t n = std::min(c, length - offset);
        uint8_t* sec = bytes.data() + slots.size() * s;
        sec[0] = 1;
        std::memcpy(sec + 1, record + offset, n);
        const auto words = static_cast<uint16_t>(n);
        std::memcpy(sec + s - 6, &words, 2);
        std::memcpy(sec + s - 4, &link, 4);
        slots.push_back(slot);
        link = slot;
    }
    if (!taken) {
        TDbSavedStatus failure;
        SaveDbStatus(failure);
        WriteSlots(fb, slots, bytes.data(), written);
        RestoreDbStatus(failure);
        return false;
    }
    if (!WriteSlots(fb, slots, bytes.data(), written)) {
        // Slots not written go back, the last taken first, so that the chain and the counters are as
        // they were for them.
        TDbSavedStatus failure;
        SaveDbStatus(failure);
        THeaderDesc& d = fb->Desc[0];
        for (size_t i = slots.size(); i-- > 0;) {
            if (written[i])
                continue;
            if (slots[i] == d.InUse) {
                d.InUse--;
                continue;
            }
            const int32_t next = d.FirstFree;
            FileWriteAt(fb->Data, static_cast<int64_t>(slots[i]) * s, 4, &next);
            d.FirstFree = slots[i];
            d.FreeCount = Wrapped(int64_t(d.FreeCount) + 1);
            fb->FreshFrees++;
        }
        RestoreDbStatus(failure);
        return false;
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

// Sections are read through a window of neighbouring slots: a record's sections are written
// together, its continuations in the slots just below the main section, so one read usually brings
// the whole chain. The window starts where the file block of its last slot starts (at most
// WindowBytes back), so that it takes one block of the data file's read cache and not two; a chain
// that reaches into the block below reads that block next.
constexpr int32_t WindowBytes = 4096;

struct TSectionWindow {
    // Kept from read to read: the engine runs in one thread, and a window is only used within one call.
    std::vector<uint8_t>& Bytes;
    int32_t First = 0; // slot number of Bytes[0]
    int32_t Count = 0; // slots held

    // The section of slot n, reading a window of slots that ends at n when it is not held; nullptr
    // when the read failed (status set).
    const uint8_t* Section(TFileBlock* fb, int32_t n, int32_t wanted) {
        const int32_t s = SlotLength(fb);
        if (n >= First && n < First + Count)
            return Bytes.data() + static_cast<size_t>(n - First) * s;
        const int64_t blockStart = static_cast<int64_t>(n) * s / WindowBytes * WindowBytes;
        const auto inBlock = static_cast<int32_t>(n - (blockStart + s - 1) / s + 1);
        const int32_t slots =
            std::max<int32_t>(1, std::min({wanted, n, inBlock, std::max<int32_t>(1, WindowBytes / s)}));
        Bytes.resize(static_cast<size_t>(slots) * s);
        Count = 0;
        const int64_t position = static_cast<int64_t>(n - slots + 1) * s;
        if (!FileReadAt(fb->Data, position, static_cast<uint32_t>(Bytes.size()), Bytes.data()))
            return nullptr;
        OverlayHeldMains(fb, position, static_cast<uint32_t>(Bytes.size()), Bytes.data());
        First = n - slots + 1;
        Count = slots;
        return Bytes.data() + static_cast<size_t>(n - First) * s;
    }
};

// Never destroyed, like the block cache: an exit handler may still read through the engine.
std::vector<uint8_t>& WindowBuffer() {
    static std::vector<uint8_t>& bytes = *new std::vector<uint8_t>;
    return bytes;
}

// The whole record through windows; false with no status set when the main section could not be read
// that way, so the caller reads it section by section instead (and reports as that does).
bool GetVarWindowed(TFileBlock* fb, int32_t ref, uint8_t* out, int32_t capacity, int32_t& delivered, bool& failed) {
    const int32_t s = SlotLength(fb);
    failed = false;
    delivered = 0;
    if (ref < 1 || ref > fb->Desc[0].InUse)
        return false;
    // Slots enough for the capacity asked for.
    const int32_t wanted = capacity <= s - 6 ? 1 : 2 + (capacity - (s - 6)) / (s - 7);
    TSectionWindow w{WindowBuffer()};
    const uint8_t* sec = w.Section(fb, ref, wanted);
    if (sec == nullptr) {
        ResetDbStatus();
        return false;
    }
    auto countOf = [s](const uint8_t* p) {
        uint16_t c;
        std::memcpy(&c, p + s - 6, 2);
        return c;
    };
    auto linkOf = [s](const uint8_t* p) {
        int32_t l;
        std::memcpy(&l, p + s - 4, 4);
        return l;
    };
    failed = true;
    uint16_t count = countOf(sec);
    if (count > s - 6)
        return SetStatus(EsBrokenChain);
    delivered = std::min<int32_t>(capacity, count);
    std::memcpy(out, sec, delivered);
    int32_t link = linkOf(sec);
    int32_t sections = 1;
    while (link != 0 && delivered < capacity) {
        if (++sections > MaxSections(s))
            return SetStatus(EsBrokenChain);
        if (link < 1)
            return SetStatus(EsShortRead);
        const int32_t rest = 1 + (capacity - delivered - 1) / (s - 7);
        sec = w.Section(fb, link, rest);
        if (sec == nullptr)
            return false;
        count = countOf(sec);
        if (count > s - 7)
            return SetStatus(EsBrokenChain);
        int32_t n = std::min<int32_t>(capacity - delivered, count);
        std::memcpy(out + delivered, sec + 1, n);
        delivered += n;
        link = linkOf(sec);
    }
    failed = false;
    return true;
}

// Frees the chains from each start on, in one go: each slot gets its link as one by one, chain after
// chain, the rest of its bytes as they are; neighbouring slots go out in one write. A chain that runs
// in a circle or into a slot freed before is reported instead of freeing a slot twice (which would
// hand it out twice later); its slots before that are freed. The slots before a failed write stay
// freed. The status is that of the first failure.
bool FreeChains(TFileBlock* fb, const int32_t* starts, size_t count) {
    const int32_t s = SlotLength(fb);
    THeaderDesc& d = fb->Desc[0];
    static std::vector<int32_t> slots;
    static std::vector<uint8_t> bytes;
    static std::vector<char> written;
    slots.clear();
    bytes.clear();
    std::vector<bool> taken(static_cast<size_t>(std::max<int32_t>(d.InUse, 0)) + 1);
    TSectionWindow w{WindowBuffer()};
    bool walked = true;
    TDbSavedStatus failure;
    for (size_t c = 0; c < count; ++c) {
        int32_t sections = 0;
        bool broken = false;
        for (int32_t n = starts[c]; n != 0;) {
            if (++sections > MaxSections(s) || (n >= 1 && n <= d.InUse && taken[static_cast<size_t>(n)])) {
                broken = !SetStatus(EsBrokenChain);
                break;
            }
            if (n < 1 || n > d.InUse) {
                broken = !SetStatus(EsRecordOutOfRange);
                break;
            }
            const uint8_t* sec = w.Section(fb, n, MaxSections(s));
            if (sec == nullptr) {
                broken = true;
                break;
            }
            taken[static_cast<size_t>(n)] = true;
            slots.push_back(n);
            bytes.insert(bytes.end(), sec, sec + s);
            std::memcpy(&n, sec + s - 4, 4);
        }
        if (!broken)
            continue;
        if (walked)
            SaveDbStatus(failure);
        walked = false;
        // A damaged chain stops only itself; a read that failed stops the walk.
        const bool damaged = DbError == EsBrokenChain || DbError == EsRecordOutOfRange;
        ResetDbStatus();
        if (!damaged)
            break;
    }
    if (slots.empty()) {
        if (!walked)
            RestoreDbStatus(failure);
        return walked;
    }
    if (!MarkInUse(fb))
        return false;
    // The length word and link go too: a freed slot that a later chain takes and a cut keeps as it is
    // here can never pass for a section of that chain.
    int32_t link = d.FirstFree;
    for (size_t i = 0; i < slots.size(); ++i) {
        uint8_t* sec = bytes.data() + i * static_cast<size_t>(s);
        std::memcpy(sec, &link, 4);
        std::memset(sec + s - 6, 0, 6);
        link = slots[i];
    }
    const bool ok = WriteSlots(fb, slots, bytes.data(), written);
    // The chain in memory takes the slots up to the first one not written.
    size_t freed = 0;
    while (freed < slots.size() && written[freed])
        ++freed;
    if (freed > 0) {
        d.FirstFree = slots[freed - 1];
        d.FreeCount = Wrapped(int64_t(d.FreeCount) + static_cast<int64_t>(freed));
        d.Dirty = true;
        fb->FreshFrees = Wrapped(int64_t(fb->FreshFrees) + static_cast<int64_t>(freed));
    }
    if (!ok)
        return false;
    if (!walked)
        RestoreDbStatus(failure);
    return walked;
}

bool DeleteChain(TFileBlock* fb, int32_t start) { return FreeChains(fb, &start, 1); }

// Without free slots every section goes to the end of the file: the same slots and bytes as
// section by section (the last continuation first, the main section last), in one write.
bool AppendVar(TFileBlock* fb, int32_t& ref, const uint8_t* record, int32_t length) {
    THeaderDesc& d = fb->Desc[0];
    const int32_t s = d.SlotSize;
    const int32_t c = s - 7;
    const int32_t continuations = length > s - 6 ? (length - (s - 6) + c - 1) / c : 0;
    if (d.InUse < 0 || d.InUse > INT32_MAX - continuations - 1)
        return SetStatus(EsFreeChainDamaged);
    if (!MarkInUse(fb))
        return false;
    static std::vector<uint8_t> bytes;
    bytes.assign(static_cast<size_t>(continuations + 1) * s, 0);
    const int32_t first = d.InUse + 1;
    // Slot first + i holds continuation number continuations - 1 - i and links to the slot below it.
    for (int32_t i = 0; i < continuations; ++i) {
        const int32_t j = continuations - 1 - i;
        const int32_t offset = (s - 6) + j * c;
        const int32_t n = std::min(c, length - offset);
        uint8_t* sec = bytes.data() + static_cast<size_t>(i) * s;
        sec[0] = 1;
        std::memcpy(sec + 1, record + offset, n);
        const uint16_t count = static_cast<uint16_t>(n);
        const int32_t link = i == 0 ? 0 : first + i - 1;
        std::memcpy(sec + s - 6, &count, 2);
        std::memcpy(sec + s - 4, &link, 4);
    }
    uint8_t* main = bytes.data() + static_cast<size_t>(continuations) * s;
    const int32_t n = std::min(length, s - 6);
    std::memcpy(main, record, n);
    if (fb->Durable)
        std::memcpy(main, &UncommittedMark, 4);
    const uint16_t count = static_cast<uint16_t>(n);
    const int32_t link = continuations == 0 ? 0 : first + continuations - 1;
    std::memcpy(main + s - 6, &count, 2);
    std::memcpy(main + s - 4, &link, 4);
    d.Dirty = true;
    d.TookFromFree = false;
    if (!FileWriteAt(fb->Data, static_cast<int64_t>(first) * s, static_cast<uint32_t>(bytes.size()), bytes.data()))
        return false; // the counters were not moved yet
    d.InUse = first + continuations;
    ref = d.InUse;
    if (!fb->Durable || fb->CommitLater || CommitRecordMark(fb, ref))
        return true;
    // Nothing names these slots: they go on the free chain, so that the counts stay.
    TDbSavedStatus failure;
    SaveDbStatus(failure);
    for (int32_t slot = first; slot <= ref; ++slot)
        FreeSlot(fb, 0, slot);
    RestoreDbStatus(failure);
    return false;
}

bool GetVar(TFileBlock* fb, int32_t ref, void* record, uint16_t& length, bool tolerant) {
    if (!NeedBuffer(fb))
        return false;
    const int32_t s = SlotLength(fb);
    const int32_t capacity = length;
    auto* out = static_cast<uint8_t*>(record);
    length = 0;
    int32_t windowed = 0;
    bool failed = false;
    if (GetVarWindowed(fb, ref, out, capacity, windowed, failed)) {
        length = static_cast<uint16_t>(windowed);
        return true;
    }
    if (failed)
        return false;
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

// The rewrite's main section, once its new chain is durable; the old chain is freed after the flush
// that makes the main section durable. On a failure the old chain stays (it may still be the record's),
// and so does the new one once the main section or a journal may name it.
bool PutMainDurably(TFileBlock* fb, int32_t ref, int32_t link, int32_t oldLink) {
    const int32_t s = SlotLength(fb);
    const int64_t position = static_cast<int64_t>(ref) * s;
    bool touched = false;
    if ((link != 0 && !FileFlush(fb->Data)) ||
        !WriteInPlace(fb, {{position, SecBuf, static_cast<uint16_t>(s)}}, &touched)) {
        if (link != 0 && !touched) {
            // The old record stands and nothing names the new chain: it goes back.
            TDbSavedStatus failure;
            SaveDbStatus(failure);
            DeleteChain(fb, link);
            RestoreDbStatus(failure);
        }
        return false;
    }
    if (oldLink != 0)
        fb->DeferredChains.push_back(oldLink);
    return true;
}

// Held changes beyond this many are settled at once, so that the memory they take (some 100 bytes
// each) and the work left to the next flush stay bounded (a reconciliation rewrites every QSO of the
// logbook); each settling costs a few syncs.
constexpr size_t HeldBudget = 131072;

void SettleWhenBeyondBudget(TFileBlock* fb) {
    if (fb->HeldMains.Size() < HeldBudget && fb->DeferredChains.size() < HeldBudget)
        return;
    // What cannot be settled stays held: the next flush or close writes it and reports the failure.
    TDbSavedStatus before;
    SaveDbStatus(before);
    if (!SettleHeldChanges(fb))
        RestoreDbStatus(before);
}

int32_t HeldLink(const THeldMains& held, int32_t index) {
    int32_t link;
    std::memcpy(&link, held.SectionOf(index) + held.SlotLength - 4, 4);
    return link;
}

// Without durable writes the rewrite's main section (in the section buffer) is held. A record
// rewritten again keeps the chain its main section on disk names; the chain of the earlier rewrite,
// which no main section on disk names, is freed with it.
bool HoldMain(TFileBlock* fb, int32_t ref, int32_t oldLink) {
    THeldMains& held = fb->HeldMains;
    if (held.Empty())
        held.SlotLength = SlotLength(fb);
    int32_t index = held.Find(ref);
    if (index < 0) {
        index = static_cast<int32_t>(held.Entries.size());
        held.Entries.push_back({ref, oldLink});
        held.Bytes.resize(held.Entries.size() * static_cast<size_t>(held.SlotLength));
        if (held.At.size() <= static_cast<size_t>(ref))
            held.At.resize(static_cast<size_t>(ref) + 1, 0);
        held.At[static_cast<size_t>(ref)] = index + 1;
    } else if (const int32_t earlier = HeldLink(held, index); earlier != 0) {
        fb->DeferredChains.push_back(earlier);
    }
    std::memcpy(held.SectionOf(index), SecBuf, static_cast<size_t>(held.SlotLength));
    SettleWhenBeyondBudget(fb);
    return true;
}

// The record's held main section goes; the last entry takes its place.
void ForgetHeld(THeldMains& held, int32_t index) {
    const auto last = static_cast<int32_t>(held.Entries.size()) - 1;
    held.At[static_cast<size_t>(held.Entries[static_cast<size_t>(index)].Ref)] = 0;
    if (index != last) {
        held.Entries[static_cast<size_t>(index)] = held.Entries[static_cast<size_t>(last)];
        std::memcpy(held.SectionOf(index), held.SectionOf(last), static_cast<size_t>(held.SlotLength));
        held.At[static_cast<size_t>(held.Entries[static_cast<size_t>(index)].Ref)] = index + 1;
    }
    held.Entries.pop_back();
    held.Bytes.resize(held.Entries.size() * static_cast<size_t>(held.SlotLength));
}

// Keeps the memory for the next batch of rewrites.
void ForgetAllHeld(THeldMains& held) {
    for (const THeldMains::TEntry& e : held.Entries)
        held.At[static_cast<size_t>(e.Ref)] = 0;
    held.Entries.clear();
    held.Bytes.clear();
}

} // namespace

void OverlayHeldMains(const TFileBlock* fb, int64_t position, uint32_t count, void* buffer) {
    const THeldMains& held = fb->HeldMains;
    if (held.Empty() || count == 0 || position < 0)
        return;
    const int64_t s = held.SlotLength;
    const int64_t end = position + count;
    const int64_t last = std::min<int64_t>((end - 1) / s, static_cast<int64_t>(held.At.size()) - 1);
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t slot = position / s; slot <= last; ++slot) {
        const int32_t index = held.At[static_cast<size_t>(slot)] - 1;
        if (index < 0)
            continue;
        const int64_t at = slot * s;
        const int64_t from = std::max(position, at);
        const int64_t to = std::min(end, at + s);
        std::memcpy(out + (from - position), held.SectionOf(index) + (from - at),
                    static_cast<size_t>(to - from));
    }
}

bool CommitHeldMains(TFileBlock* fb) {
    THeldMains& held = fb->HeldMains;
    if (held.Empty())
        return true;
    const int32_t s = SlotLength(fb);
    // The chains first: a main section must never reach the disk before the sections it names.
    if (!FileFlush(fb->Data))
        return false;
    // A main section across a page of the disk could be torn by a cut; it goes through the journal.
    constexpr int64_t DiskPage = 4096;
    std::vector<TInPlaceWrite> acrossPages;
    std::vector<TPatch> withinPages;
    std::vector<char> written;
    for (size_t i = 0; i < held.Entries.size(); ++i) {
        const int64_t position = static_cast<int64_t>(held.Entries[i].Ref) * s;
        const uint8_t* bytes = held.SectionOf(static_cast<int32_t>(i));
        if (position / DiskPage != (position + s - 1) / DiskPage)
            acrossPages.push_back({position, bytes, static_cast<uint16_t>(s)});
        else
            withinPages.push_back({position, bytes, static_cast<uint32_t>(s), withinPages.size()});
    }
    std::sort(acrossPages.begin(), acrossPages.end(),
              [](const TInPlaceWrite& a, const TInPlaceWrite& b) { return a.Position < b.Position; });
    if (!WritePatches(fb, withinPages, written))
        return false;
    if (acrossPages.empty() ? !FileFlush(fb->Data) : !WriteInPlace(fb, acrossPages))
        return false;
    for (const THeldMains::TEntry& e : held.Entries)
        if (e.OldLink != 0)
            fb->DeferredChains.push_back(e.OldLink);
    ForgetAllHeld(held);
    return true;
}

bool SettleHeldChanges(TFileBlock* fb) {
    const bool synced = !fb->HeldMains.Empty();
    if (!CommitHeldMains(fb))
        return false;
    if (fb->DeferredChains.empty())
        return true;
    return (synced || FileFlush(fb->Data)) && ApplyDeferredFrees(fb);
}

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

bool FreeVarChainsInner(TFileBlock* fb, const std::vector<int32_t>& starts) {
    return FreeChains(fb, starts.data(), starts.size());
}

bool EngineAddVarRecord(TFileBlock* fb, int32_t& ref, const void* record, uint16_t length) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1) || !NeedBuffer(fb))
        return false;
    const auto* rec = static_cast<const uint8_t*>(record);
    const int32_t s = SlotLength(fb);
    if (fb->Desc[0].FirstFree == -1)
        return AppendVar(fb, ref, rec, length);
    // Without durable writes nothing keeps the main section from reaching the disk before its sections:
    // the slots they take must not hold, after a cut, the whole sections of the record that let go of
    // them, so the freeing of slots freed since the last sync is made durable first.
    if (!fb->Durable && fb->FreshFrees > 0) {
        if (!FileFlush(fb->Data))
            return false;
        fb->FreshFrees = 0;
    }
    int32_t link = 0;
    if (length > s - 6 && !WriteChain(fb, rec, length, link))
        return false;
    BuildMain(fb, rec, length, link);
    if (AddRecordCommitted(fb, ref, SecBuf))
        return true;
    if (link != 0) {
        // The main section was not added: nothing names the chain.
        TDbSavedStatus failure;
        SaveDbStatus(failure);
        DeleteChain(fb, link);
        RestoreDbStatus(failure);
    }
    return false;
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
    if (fb->Durable)
        return PutMainDurably(fb, ref, link, oldLink);
    return HoldMain(fb, ref, oldLink);
}

bool EngineDeleteVarRecord(TFileBlock* fb, int32_t ref) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    // The main section's mark alone deletes the record, in one write; its continuations are freed once
    // that is durable (the flush that follows, or without durable writes the next flush or close), so
    // that a cut never leaves a record whose later sections are gone.
    if (ref < 1 || ref > fb->Desc[0].InUse)
        return SetStatus(EsRecordOutOfRange);
    const int32_t s = SlotLength(fb);
    int32_t link = 0;
    if (!FileReadAt(fb->Data, static_cast<int64_t>(ref) * s + s - 4, 4, &link) || !MarkInUse(fb) ||
        !FreeSlot(fb, 0, ref))
        return false;
    // Its length word and link go after the mark, so that a chain taking the slot later can never join
    // this record's bytes (a cut between leaves an empty record, which no rebuild keeps). The record is
    // gone once the mark is written: a failure here costs only that.
    static const uint8_t none[6] = {};
    TDbSavedStatus deleted;
    SaveDbStatus(deleted);
    if (!FileWriteAt(fb->Data, static_cast<int64_t>(ref) * s + s - 6, 6, none))
        RestoreDbStatus(deleted);
    if (link != 0)
        fb->DeferredChains.push_back(link);
    // A held rewrite's chain is named by no main section on disk.
    if (const int32_t index = fb->HeldMains.Find(ref); index >= 0) {
        if (const int32_t newer = HeldLink(fb->HeldMains, index); newer != 0)
            fb->DeferredChains.push_back(newer);
        ForgetHeld(fb->HeldMains, index);
    }
    if (!fb->Durable)
        SettleWhenBeyondBudget(fb);
    return true;
}

bool EnginePatchVarRecord(TFileBlock* fb, int32_t ref, uint16_t offset, const void* bytes, uint16_t length) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1))
        return false;
    if (ref <= 0 || ref > fb->Desc[0].InUse)
        return SetStatus(EsRecordZero);
    const int32_t s = SlotLength(fb);
    const auto* from = static_cast<const uint8_t*>(bytes);
    int32_t start = 0; // record offset of the section's first byte
    int32_t done = 0;
    int32_t sections = 0;
    struct TPiece {
        int64_t Position;
        int32_t From, Length;
    };
    // Kept from call to call: a patch may come with every QSO added; the engine runs in one thread.
    static std::vector<TPiece> writes;
    writes.clear();
    for (int32_t n = ref; done < length;) {
        if (n < 1 || n > fb->Desc[0].InUse || ++sections > MaxSections(s))
            return SetStatus(EsBrokenChain);
        uint8_t trailer[6];
        if (!FileReadAt(fb->Data, static_cast<int64_t>(n) * s + s - 6, 6, trailer))
            return false;
        OverlayHeldMains(fb, static_cast<int64_t>(n) * s + s - 6, 6, trailer);
        uint16_t count;
        int32_t link;
        std::memcpy(&count, trailer, 2);
        std::memcpy(&link, trailer + 2, 4);
        const int32_t head = sections == 1 ? 0 : 1;
        if (count > s - 6 - head)
            return SetStatus(EsBrokenChain);
        const int32_t want = offset + done;
        if (want < start + count) {
            const int32_t k = std::min<int32_t>(length - done, start + count - want);
            writes.push_back({static_cast<int64_t>(n) * s + head + (want - start), done, k});
            done += k;
        }
        if (done < length && link == 0)
            return SetStatus(EsBrokenChain);
        start += count;
        n = link;
    }
    // Written only once the whole range was found in the record, so a refusal writes nothing.
    if (fb->Durable) {
        std::vector<TInPlaceWrite> images;
        for (const TPiece& w : writes)
            images.push_back({w.Position, from + w.From, static_cast<uint16_t>(w.Length)});
        return WriteInPlace(fb, images);
    }
    for (const TPiece& w : writes) {
        // A held main section takes its bytes where it waits.
        if (const int32_t index = fb->HeldMains.Find(static_cast<int32_t>(w.Position / s)); index >= 0) {
            std::memcpy(fb->HeldMains.SectionOf(index) + w.Position % s, from + w.From,
                        static_cast<size_t>(w.Length));
            continue;
        }
        if (!FileWriteAt(fb->Data, w.Position, static_cast<uint32_t>(w.Length), from + w.From))
            return false;
    }
    return true;
}
