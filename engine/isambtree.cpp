// The page pool and the B-tree key operations.
//
// Invariants of every index (the randomized tests check them): entries in strictly increasing
// (key, reference) order, references only compared where duplicates are allowed; every page but the
// root holds m div 2 .. m items; all leaves at the same depth (at most 8); the header's entry count
// equals the number of items; a page is either in the tree or on its key's free chain.
//
// The pool has two tiers. Pages being worked on live in the expanded buffers (a ring in
// least-recently-used order, found through a hash table). A buffer that is taken for another page
// hands its page to the compact tier, which keeps it packed as on disk (changed or not) within a
// byte budget; only when the compact tier overflows is a changed page written to the index file. A
// page is in at most one tier. Every changed page, in either tier, is written at the next flush or
// close of its fileblock, so the files on disk look the same as with the expanded buffers alone.
#include "engine/isamint.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

TPageBuffer* Head = nullptr; // least recently used; Head->Prev is the most recently used
int32_t PoolSize = 0;
std::vector<TPageBuffer*> Buckets; // a power of two in size
size_t BucketMask = 0;

constexpr int MaxPageBytes = IndexPageOverhead + MaxItemsPerPage * (MaxKeyLength + IndexItemOverhead);
// Bytes of the compact tier per expanded buffer asked for at the start; a small pool (as the tests
// ask for, to have pages go to disk and back all the time) gets none.
constexpr int64_t CompactBytesPerBuffer = 48 * 1024;
constexpr int32_t CompactFromBuffers = 64;

// Mixes all three into every bit, so the same page number of the 30 keys of a logbook spreads over
// the table.
size_t HashOf(const TFileBlock* fb, int keyNr, int32_t pageNr) {
    uint64_t h = (reinterpret_cast<uintptr_t>(fb) >> 4) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint64_t>(keyNr) * 0x165667B19E3779F9ull;
    h ^= static_cast<uint32_t>(pageNr);
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return static_cast<size_t>(h);
}

uint64_t PageId(int keyNr, int32_t pageNr) {
    return (static_cast<uint64_t>(keyNr) << 32) | static_cast<uint32_t>(pageNr);
}

void Unlink(TPageBuffer* b) {
    b->Prev->Next = b->Next;
    b->Next->Prev = b->Prev;
}

void InsertBeforeHead(TPageBuffer* b) {
    b->Next = Head;
    b->Prev = Head->Prev;
    Head->Prev->Next = b;
    Head->Prev = b;
}

void MoveToMru(TPageBuffer* b) {
    if (b == Head->Prev)
        return;
    if (b == Head) {
        Head = Head->Next;
        return;
    }
    Unlink(b);
    InsertBeforeHead(b);
}

void MoveToLru(TPageBuffer* b) {
    if (b == Head)
        return;
    Unlink(b);
    InsertBeforeHead(b);
    Head = b;
}

bool Damaged() { return SetStatus(EsBadPageSize); }

// ---- expanded buffers: hash table and dirty lists ----

void MarkDirty(TPageBuffer* b) {
    if (b->Dirty)
        return;
    b->Dirty = true;
    TFileBlock* fb = b->Owner;
    b->DirtyPrev = nullptr;
    b->DirtyNext = fb->DirtyPages;
    if (fb->DirtyPages != nullptr)
        fb->DirtyPages->DirtyPrev = b;
    fb->DirtyPages = b;
}

void ClearDirty(TPageBuffer* b) {
    if (!b->Dirty)
        return;
    b->Dirty = false;
    if (b->DirtyPrev != nullptr)
        b->DirtyPrev->DirtyNext = b->DirtyNext;
    else
        b->Owner->DirtyPages = b->DirtyNext;
    if (b->DirtyNext != nullptr)
        b->DirtyNext->DirtyPrev = b->DirtyPrev;
    b->DirtyPrev = b->DirtyNext = nullptr;
}

void Attach(TPageBuffer* b, TFileBlock* fb, int keyNr, int32_t pageNr) {
    b->Owner = fb;
    b->KeyNr = static_cast<uint16_t>(keyNr);
    b->PageNr = pageNr;
    b->Dirty = false;
    TPageBuffer*& bucket = Buckets[HashOf(fb, keyNr, pageNr) & BucketMask];
    b->HashNext = bucket;
    bucket = b;
}

// The buffer forgets its page without writing it.
void Detach(TPageBuffer* b) {
    if (b->Owner == nullptr)
        return;
    ClearDirty(b);
    TPageBuffer** p = &Buckets[HashOf(b->Owner, b->KeyNr, b->PageNr) & BucketMask];
    while (*p != nullptr && *p != b)
        p = &(*p)->HashNext;
    if (*p == b)
        *p = b->HashNext;
    b->HashNext = nullptr;
    b->Owner = nullptr;
}

TPageBuffer* FindBuffer(TFileBlock* fb, int keyNr, int32_t pageNr) {
    if (Buckets.empty())
        return nullptr;
    for (TPageBuffer* b = Buckets[HashOf(fb, keyNr, pageNr) & BucketMask]; b != nullptr; b = b->HashNext)
        if (b->PageNr == pageNr && b->Owner == fb && b->KeyNr == keyNr)
            return b;
    return nullptr;
}

// An item in memory starts with the bytes of the stored item (reference, child, key length, key), so
// packing and unpacking copy each item whole.
static_assert(offsetof(TPageItem, Child) == 4 && offsetof(TPageItem, KeyLen) == 8 && offsetof(TPageItem, Key) == 9);
static_assert(sizeof(TPageItem) >= IndexItemOverhead + MaxKeyLength);

// The page as it is stored: 6 + count * (Lk + 9) bytes; the length is returned.
uint32_t PackPage(const TPageBuffer* b, uint8_t* bytes) {
    const THeaderDesc& d = b->Owner->Desc[b->KeyNr];
    const size_t itemSize = d.KeyLength + IndexItemOverhead;
    std::memcpy(bytes, &b->Count, 2);
    std::memcpy(bytes + 2, &b->Items[0].Child, 4);
    uint8_t* p = bytes + IndexPageOverhead;
    for (int i = 1; i <= b->Count; ++i, p += itemSize) {
        const TPageItem& it = b->Items[i];
        std::memcpy(p, &it, itemSize);
        // Bytes behind the key are zero, as every writer of the format leaves them.
        std::memset(p + 9 + it.KeyLen, 0, d.KeyLength - it.KeyLen);
    }
    return static_cast<uint32_t>(p - bytes);
}

// Fills the buffer from stored page bytes; false (10190-style damage) for counts or key lengths that
// do not fit the index.
bool UnpackPage(TPageBuffer* b, const THeaderDesc& d, const uint8_t* bytes) {
    uint16_t count;
    std::memcpy(&count, bytes, 2);
    if (count > d.ItemsPerPage)
        return Damaged();
    b->Count = count;
    std::memcpy(&b->Items[0].Child, bytes + 2, 4);
    const size_t itemSize = d.KeyLength + IndexItemOverhead;
    const uint8_t* p = bytes + IndexPageOverhead;
    for (int i = 1; i <= count; ++i, p += itemSize) {
        // The bytes behind the key come along; nothing reads them, and packing writes zeros there.
        TPageItem& it = b->Items[i];
        std::memcpy(&it, p, itemSize);
        if (it.KeyLen > d.KeyLength)
            return Damaged();
    }
    return true;
}

bool WritePageBytes(TFileBlock* fb, int keyNr, int32_t pageNr, const uint8_t* bytes, uint32_t length) {
    return FileWriteAt(fb->Index, PagePosition(fb, keyNr, pageNr), length, bytes);
}

bool WritePage(TPageBuffer* b) {
    uint8_t bytes[MaxPageBytes];
    uint32_t length = PackPage(b, bytes);
    if (!WritePageBytes(b->Owner, b->KeyNr, b->PageNr, bytes, length))
        return false;
    ClearDirty(b);
    return true;
}

// ---- compact tier ----

struct TCompactKey {
    const TFileBlock* Fb;
    uint64_t Id;
    bool operator==(const TCompactKey& o) const { return Fb == o.Fb && Id == o.Id; }
};

// One allocation per page: the entry with the packed bytes behind it, chained into the table.
struct TCompactPage {
    TCompactKey Key{};
    TFileBlock* Owner = nullptr;
    uint32_t Length = 0;
    bool Dirty = false;
    TCompactPage* Prev = nullptr; // least recently stored first
    TCompactPage* Next = nullptr;
    TCompactPage* HashNext = nullptr;
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};

// Bookkeeping that each compact page costs besides its bytes (entry, table slot, allocation).
constexpr int64_t CompactOverhead = 96;

// Chains through the pages; the table doubles as the tier grows, so chains stay short.
std::vector<TCompactPage*> CompactTable;
size_t CompactCount = 0;
TCompactPage* CompactOldest = nullptr;
TCompactPage* CompactNewest = nullptr;
int64_t CompactBytes = 0;
int64_t CompactLimit = 0;

size_t CompactSlot(const TCompactKey& k) {
    return HashOf(k.Fb, static_cast<int>(k.Id >> 32), static_cast<int32_t>(k.Id & 0xFFFFFFFFu)) &
           (CompactTable.size() - 1);
}

TCompactPage* CompactLookup(const TCompactKey& k) {
    if (CompactCount == 0)
        return nullptr;
    for (TCompactPage* c = CompactTable[CompactSlot(k)]; c != nullptr; c = c->HashNext)
        if (c->Key == k)
            return c;
    return nullptr;
}

// False when memory for a larger table runs out; the page then stays out of the tier.
bool CompactHash(TCompactPage* c) {
    if (CompactCount + 1 > CompactTable.size()) {
        std::vector<TCompactPage*> old;
        old.swap(CompactTable);
        try {
            CompactTable.assign(std::max<size_t>(1024, old.size() * 2), nullptr);
        } catch (const std::bad_alloc&) {
            CompactTable.swap(old);
            if (CompactTable.empty())
                return false;
        }
        for (TCompactPage* p : old)
            while (p != nullptr) {
                TCompactPage* next = p->HashNext;
                TCompactPage*& slot = CompactTable[CompactSlot(p->Key)];
                p->HashNext = slot;
                slot = p;
                p = next;
            }
    }
    TCompactPage*& slot = CompactTable[CompactSlot(c->Key)];
    c->HashNext = slot;
    slot = c;
    ++CompactCount;
    return true;
}

void CompactUnlink(TCompactPage* c) {
    (c->Prev != nullptr ? c->Prev->Next : CompactOldest) = c->Next;
    (c->Next != nullptr ? c->Next->Prev : CompactNewest) = c->Prev;
    c->Prev = c->Next = nullptr;
}

void CompactErase(TCompactPage* c) {
    CompactUnlink(c);
    CompactBytes -= c->Length + CompactOverhead;
    TCompactPage** p = &CompactTable[CompactSlot(c->Key)];
    while (*p != nullptr && *p != c)
        p = &(*p)->HashNext;
    if (*p == c)
        *p = c->HashNext;
    --CompactCount;
    c->~TCompactPage();
    std::free(c);
}

TCompactPage* CompactFind(const TFileBlock* fb, int keyNr, int32_t pageNr) {
    return CompactLookup(TCompactKey{fb, PageId(keyNr, pageNr)});
}

bool WriteCompact(TCompactPage* c) {
    if (!WritePageBytes(c->Owner, static_cast<int>(c->Key.Id >> 32), static_cast<int32_t>(c->Key.Id & 0xFFFFFFFFu),
                        c->Bytes(), c->Length))
        return false;
    c->Dirty = false;
    return true;
}

// Keeps the compact tier within its budget, writing changed pages as they leave it.
bool CompactTrim() {
    while (CompactBytes > CompactLimit && CompactOldest != nullptr) {
        TCompactPage* c = CompactOldest;
        if (c->Dirty && !WriteCompact(c))
            return false;
        CompactErase(c);
    }
    return true;
}

// Drops the stale ids of a fileblock's changed compact pages when they pile up without a flush.
void TidyCompactDirty(TFileBlock* fb) {
    if (fb->CompactDirty.size() < 1024 || fb->CompactDirty.size() < 2 * CompactCount)
        return;
    std::sort(fb->CompactDirty.begin(), fb->CompactDirty.end());
    fb->CompactDirty.erase(std::unique(fb->CompactDirty.begin(), fb->CompactDirty.end()), fb->CompactDirty.end());
    std::erase_if(fb->CompactDirty, [fb](uint64_t id) {
        TCompactPage* c = CompactLookup(TCompactKey{fb, id});
        return c == nullptr || !c->Dirty;
    });
}

// Hands the buffer's page to the compact tier; without a compact tier a changed page is written.
bool Stash(TPageBuffer* b) {
    TFileBlock* fb = b->Owner;
    if (CompactLimit <= 0) {
        if (b->Dirty && !WritePage(b))
            return false;
        Detach(b);
        return true;
    }
    const THeaderDesc& d = fb->Desc[b->KeyNr];
    const size_t room = IndexPageOverhead + static_cast<size_t>(b->Count) * (d.KeyLength + IndexItemOverhead);
    void* memory = std::malloc(sizeof(TCompactPage) + room);
    if (memory == nullptr) {
        if (b->Dirty && !WritePage(b))
            return false;
        Detach(b);
        return true;
    }
    auto* raw = new (memory) TCompactPage;
    raw->Key = TCompactKey{fb, PageId(b->KeyNr, b->PageNr)};
    raw->Owner = fb;
    raw->Length = PackPage(b, raw->Bytes());
    raw->Dirty = b->Dirty;
    if (!CompactHash(raw)) {
        raw->~TCompactPage();
        std::free(memory);
        if (b->Dirty && !WritePage(b))
            return false;
        Detach(b);
        return true;
    }
    Detach(b);
    raw->Prev = CompactNewest;
    (CompactNewest != nullptr ? CompactNewest->Next : CompactOldest) = raw;
    CompactNewest = raw;
    CompactBytes += raw->Length + CompactOverhead;
    // Listed only once it is in the tier: the tidying keeps just the ids it finds there changed, and
    // a changed page missing from the list would be skipped by the next flush and lost at the close.
    if (raw->Dirty) {
        fb->CompactDirty.push_back(raw->Key.Id);
        TidyCompactDirty(fb);
    }
    return CompactTrim();
}

// ---- getting pages ----

// A page read from the file is used only when it can be a page of this index: overwritten or
// zeroed bytes would otherwise hide keys or hand out references to records that do not exist.
bool PageIsSound(const TPageBuffer* b, const TFileBlock* fb, int keyNr, int32_t pageNr) {
    const THeaderDesc& d = fb->Desc[keyNr];
    if (b->Count == 0 && !(pageNr == d.Root && d.EntryCount == 0))
        return Damaged();
    const bool leaf = b->Items[0].Child == 0;
    auto childOk = [&](int32_t child) { return leaf ? child == 0 : child >= 1 && child <= d.InUse; };
    if (!childOk(b->Items[0].Child))
        return Damaged();
    for (int i = 1; i <= b->Count; ++i) {
        const TPageItem& it = b->Items[i];
        if (it.Ref < 1 || !childOk(it.Child))
            return Damaged();
        if (i == 1)
            continue;
        const TPageItem& prev = b->Items[i - 1];
        int c = std::memcmp(prev.Key, it.Key, std::min(prev.KeyLen, it.KeyLen));
        if (c == 0)
            c = prev.KeyLen == it.KeyLen ? 0 : (prev.KeyLen < it.KeyLen ? -1 : 1);
        if (c > 0 || (c == 0 && (d.Duplicates == 0 || prev.Ref >= it.Ref)))
            return Damaged();
    }
    return true;
}

bool ReadPage(TPageBuffer* b, TFileBlock* fb, int keyNr, int32_t pageNr) {
    const THeaderDesc& d = fb->Desc[keyNr];
    uint8_t bytes[MaxPageBytes];
    if (!FileReadAt(fb->Index, PagePosition(fb, keyNr, pageNr), d.SlotSize, bytes))
        return false;
    if (!UnpackPage(b, d, bytes))
        return false;
    return PageIsSound(b, fb, keyNr, pageNr);
}

// Takes the least recently used buffer for a new page, handing its page to the compact tier first.
TPageBuffer* TakeBuffer() {
    TPageBuffer* b = Head;
    if (b->Owner != nullptr && !Stash(b))
        return nullptr;
    return b;
}

TPageBuffer* GetPage(TFileBlock* fb, int keyNr, int32_t pageNr) {
    if (pageNr < 1 || pageNr > fb->Desc[keyNr].InUse) {
        Damaged();
        return nullptr;
    }
    if (TPageBuffer* b = FindBuffer(fb, keyNr, pageNr)) {
        MoveToMru(b);
        return b;
    }
    TPageBuffer* b = TakeBuffer();
    if (b == nullptr)
        return nullptr;
    if (TCompactPage* c = CompactFind(fb, keyNr, pageNr)) {
        // The tier holds only pages this engine packed from its own buffers, each checked when it was
        // read from the file or built by a key operation, so the unpacking checks suffice.
        if (!UnpackPage(b, fb->Desc[keyNr], c->Bytes()))
            return nullptr;
        const bool dirty = c->Dirty;
        CompactErase(c);
        Attach(b, fb, keyNr, pageNr);
        if (dirty)
            MarkDirty(b);
    } else {
        if (!ReadPage(b, fb, keyNr, pageNr))
            return nullptr;
        Attach(b, fb, keyNr, pageNr);
    }
    MoveToMru(b);
    return b;
}

TPageBuffer* NewPage(TFileBlock* fb, int keyNr) {
    int32_t pageNr = 0;
    if (!AllocateSlot(fb, keyNr, pageNr))
        return nullptr;
    if (TCompactPage* c = CompactFind(fb, keyNr, pageNr))
        CompactErase(c);
    TPageBuffer* b = FindBuffer(fb, keyNr, pageNr);
    if (b == nullptr) {
        b = TakeBuffer();
        if (b == nullptr)
            return nullptr;
        Attach(b, fb, keyNr, pageNr);
    }
    b->Count = 0;
    b->Items[0].Child = 0;
    MarkDirty(b);
    MoveToMru(b);
    return b;
}

void ReleasePage(TPageBuffer* b) {
    // The page is out of the tree already: when the free chain cannot take it, it is only lost room
    // until the index is built again, and the deletion stands. Failing here would leave the key out
    // of the tree while its record stays.
    if (!FreeSlot(b->Owner, b->KeyNr, b->PageNr))
        ForgoLostRoom(b->Owner->Index.Path);
    Detach(b);
    // Free buffers are taken first.
    MoveToLru(b);
}

// ---- comparison and searching ----

struct TSought {
    const uint8_t* Key;
    int Len;
    int32_t Ref;
    bool UseRef;
};

TSought Sought(const std::string& key, int32_t ref, bool useRef) {
    return TSought{reinterpret_cast<const uint8_t*>(key.data()), static_cast<int>(key.size()), ref, useRef};
}

int Compare(const TSought& s, const TPageItem& it) {
    int n = std::min(s.Len, static_cast<int>(it.KeyLen));
    int c = std::memcmp(s.Key, it.Key, n);
    if (c != 0)
        return c;
    if (s.Len != it.KeyLen)
        return s.Len < it.KeyLen ? -1 : 1;
    if (!s.UseRef || s.Ref == it.Ref)
        return 0;
    return s.Ref < it.Ref ? -1 : 1;
}

// Bisection over items 1..Count: true with r = the equal item, or false with r = the last item below
// (0: below the first).
bool SearchPage(const TPageBuffer* b, const TSought& s, int& r) {
    int l = 1;
    r = b->Count;
    while (r >= l) {
        int k = (l + r) / 2;
        int c = Compare(s, b->Items[k]);
        if (c <= 0)
            r = k - 1;
        if (c >= 0)
            l = k + 1;
    }
    if (l - r == 2) {
        r = r + 1;
        return true;
    }
    return false;
}

void ItemResult(const TPageItem& it, int32_t& ref, std::string& key) {
    ref = it.Ref;
    key.assign(reinterpret_cast<const char*>(it.Key), it.KeyLen);
}

// Sets the index's path to (key, ref); true when the entry is there. Failures leave DbOk false.
bool FindPath(TFileBlock* fb, int keyNr, const TSought& s) {
    THeaderDesc& d = fb->Desc[keyNr];
    d.Depth = 0;
    d.Valid = false;
    int32_t page = d.Root;
    bool found = false;
    while (page != 0) {
        if (d.Depth >= MaxTreeDepth)
            return Damaged();
        TPageBuffer* b = GetPage(fb, keyNr, page);
        if (b == nullptr)
            return false;
        int r = 0;
        found = SearchPage(b, s, r);
        d.Path[d.Depth++] = TPathEntry{page, static_cast<uint8_t>(r)};
        if (found)
            break;
        page = b->Items[r].Child;
    }
    if (!found)
        while (d.Depth > 0 && d.Path[d.Depth - 1].Index == 0)
            d.Depth--;
    d.Valid = true;
    return found;
}

bool StepForward(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    THeaderDesc& d = fb->Desc[keyNr];
    int32_t child;
    if (d.Depth == 0) {
        child = d.Root;
    } else {
        TPageBuffer* b = GetPage(fb, keyNr, d.Path[d.Depth - 1].Page);
        if (b == nullptr)
            return false;
        child = b->Items[std::min<int>(d.Path[d.Depth - 1].Index, b->Count)].Child;
    }
    while (child != 0) {
        if (d.Depth >= MaxTreeDepth) {
            d.Depth = 0;
            return Damaged();
        }
        TPageBuffer* b = GetPage(fb, keyNr, child);
        if (b == nullptr)
            return false;
        d.Path[d.Depth++] = TPathEntry{child, 0};
        child = b->Items[0].Child;
    }
    while (d.Depth > 0) {
        TPathEntry& last = d.Path[d.Depth - 1];
        TPageBuffer* b = GetPage(fb, keyNr, last.Page);
        if (b == nullptr)
            return false;
        if (last.Index < b->Count) {
            last.Index++;
            ItemResult(b->Items[last.Index], ref, key);
            return true;
        }
        if (d.Depth == 1)
            break;
        d.Depth--;
    }
    d.Depth = 0;
    return SetStatus(EsNoNextKey);
}

bool StepBackward(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    THeaderDesc& d = fb->Desc[keyNr];
    if (d.Depth == 0) {
        if (d.Root == 0)
            return SetStatus(EsNoPrevKey);
        TPageBuffer* b = GetPage(fb, keyNr, d.Root);
        if (b == nullptr)
            return false;
        d.Path[d.Depth++] = TPathEntry{d.Root, static_cast<uint8_t>(b->Count + 1)};
    }
    TPathEntry& last = d.Path[d.Depth - 1];
    if (last.Index > 0) {
        last.Index--;
        TPageBuffer* b = GetPage(fb, keyNr, last.Page);
        if (b == nullptr)
            return false;
        int32_t child = b->Items[std::min<int>(last.Index, b->Count)].Child;
        while (child != 0) {
            if (d.Depth >= MaxTreeDepth) {
                d.Depth = 0;
                return Damaged();
            }
            TPageBuffer* c = GetPage(fb, keyNr, child);
            if (c == nullptr)
                return false;
            d.Path[d.Depth++] = TPathEntry{child, static_cast<uint8_t>(c->Count)};
            child = c->Items[c->Count].Child;
        }
    }
    while (d.Depth > 1 && d.Path[d.Depth - 1].Index == 0)
        d.Depth--;
    TPathEntry& cur = d.Path[d.Depth - 1];
    if (cur.Index != 0) {
        TPageBuffer* b = GetPage(fb, keyNr, cur.Page);
        if (b == nullptr)
            return false;
        if (cur.Index > b->Count) {
            d.Depth = 0;
            return Damaged();
        }
        ItemResult(b->Items[cur.Index], ref, key);
        return true;
    }
    d.Depth = 0;
    return SetStatus(EsNoPrevKey);
}

bool ItemAtPathEnd(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    THeaderDesc& d = fb->Desc[keyNr];
    const TPathEntry& last = d.Path[d.Depth - 1];
    TPageBuffer* b = GetPage(fb, keyNr, last.Page);
    if (b == nullptr)
        return false;
    if (last.Index < 1 || last.Index > b->Count)
        return Damaged();
    ItemResult(b->Items[last.Index], ref, key);
    return true;
}

// Not found, end of index or "nothing" read as the given status; file failures keep theirs.
bool NotFoundAs(int32_t code) {
    if (DbError == 0 || (DbError >= 10200 && DbError <= 10299))
        return SetStatus(code);
    return false;
}

// ---- adding ----

enum { InsDone = 0, InsUp = 1, InsFailed = -1, InsDuplicate = -2 };

TPageItem Work[2 * MaxItemsPerPage + 3];

void SetItem(TPageItem& to, const TPageItem& from, int32_t child) {
    to = from;
    to.Child = child;
}

int InsertAt(TFileBlock* fb, int keyNr, int32_t pageNr, int32_t parentNr, int parentIdx, int pos, TPageItem& item) {
    THeaderDesc& d = fb->Desc[keyNr];
    const int m = d.ItemsPerPage;
    TPageBuffer* b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return InsFailed;
    if (b->Count < m) {
        for (int i = b->Count; i >= pos; --i)
            b->Items[i + 1] = b->Items[i];
        b->Items[pos] = item;
        b->Count++;
        MarkDirty(b);
        return InsDone;
    }
    // The page is full: the m + 1 items in order.
    TPageItem full[MaxItemsPerPage + 2];
    for (int i = 1, j = 1; i <= m + 1; ++i)
        full[i] = i == pos ? item : b->Items[j++];

    if (parentNr != 0) {
        TPageBuffer* p = GetPage(fb, keyNr, parentNr);
        if (p == nullptr)
            return InsFailed;
        if (p->Count == 0 || parentIdx > p->Count || p == b)
            return Damaged(), InsFailed;
        bool right = parentIdx < p->Count;
        int sepIdx = right ? parentIdx + 1 : parentIdx;
        int32_t sibNr = right ? p->Items[parentIdx + 1].Child : p->Items[parentIdx - 1].Child;
        TPageBuffer* s = GetPage(fb, keyNr, sibNr);
        if (s == nullptr)
            return InsFailed;
        if (s == b || s == p)
            return Damaged(), InsFailed;
        const int c = s->Count;
        if (c < m) {
            const int n = m + 2 + c;
            int w = 0;
            if (right) {
                for (int i = 1; i <= m + 1; ++i)
                    Work[++w] = full[i];
                SetItem(Work[++w], p->Items[sepIdx], s->Items[0].Child);
                for (int i = 1; i <= c; ++i)
                    Work[++w] = s->Items[i];
                int keep = n / 2;
                for (int i = 1; i <= keep; ++i)
                    b->Items[i] = Work[i];
                b->Count = static_cast<uint16_t>(keep);
                s->Items[0].Child = Work[keep + 1].Child;
                SetItem(p->Items[sepIdx], Work[keep + 1], sibNr);
                for (int i = keep + 2; i <= n; ++i)
                    s->Items[i - keep - 1] = Work[i];
                s->Count = static_cast<uint16_t>(n - keep - 1);
            } else {
                for (int i = 1; i <= c; ++i)
                    Work[++w] = s->Items[i];
                SetItem(Work[++w], p->Items[sepIdx], b->Items[0].Child);
                for (int i = 1; i <= m + 1; ++i)
                    Work[++w] = full[i];
                int keep = n - (m + 3 + c) / 2;
                int sibCount = n - keep - 1;
                for (int i = 1; i <= sibCount; ++i)
                    s->Items[i] = Work[i];
                s->Count = static_cast<uint16_t>(sibCount);
                b->Items[0].Child = Work[sibCount + 1].Child;
                SetItem(p->Items[sepIdx], Work[sibCount + 1], pageNr);
                for (int i = sibCount + 2; i <= n; ++i)
                    b->Items[i - sibCount - 1] = Work[i];
                b->Count = static_cast<uint16_t>(keep);
            }
            MarkDirty(b);
            MarkDirty(s);
            MarkDirty(p);
            return InsDone;
        }
    }
    // Split: the first m div 2 stay, the next goes up, the rest move to a new page.
    TPageBuffer* nb = NewPage(fb, keyNr);
    if (nb == nullptr)
        return InsFailed;
    b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return InsFailed;
    const int half = m / 2;
    for (int i = 1; i <= half; ++i)
        b->Items[i] = full[i];
    b->Count = static_cast<uint16_t>(half);
    MarkDirty(b);
    nb->Items[0].Child = full[half + 1].Child;
    int moved = 0;
    for (int i = half + 2; i <= m + 1; ++i)
        nb->Items[++moved] = full[i];
    nb->Count = static_cast<uint16_t>(moved);
    MarkDirty(nb);
    SetItem(item, full[half + 1], nb->PageNr);
    return InsUp;
}

int Insert(TFileBlock* fb, int keyNr, int32_t pageNr, int32_t parentNr, int parentIdx, const TSought& s,
           TPageItem& item, int depth) {
    if (pageNr == 0)
        return InsUp; // the new leaf item goes into the page above
    if (depth >= MaxTreeDepth)
        return Damaged(), InsFailed;
    TPageBuffer* b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return InsFailed;
    int r = 0;
    if (SearchPage(b, s, r))
        return InsDuplicate;
    int32_t child = b->Items[r].Child;
    int res = Insert(fb, keyNr, child, pageNr, r, s, item, depth + 1);
    if (res != InsUp)
        return res;
    return InsertAt(fb, keyNr, pageNr, parentNr, parentIdx, r + 1, item);
}

// ---- deleting ----

enum { DelDone = 0, DelFailed = -1, DelNotFound = -2 };

void RemoveItem(TPageBuffer* b, int idx) {
    for (int i = idx; i < b->Count; ++i)
        b->Items[i] = b->Items[i + 1];
    b->Count--;
    MarkDirty(b);
}

// The child at index idx of the parent has fallen below m div 2 items.
bool Balance(TFileBlock* fb, int keyNr, int32_t parentNr, int idx) {
    const int n = fb->Desc[keyNr].ItemsPerPage / 2;
    TPageBuffer* p = GetPage(fb, keyNr, parentNr);
    if (p == nullptr)
        return false;
    if (p->Count == 0)
        return true;
    if (idx < 0 || idx > p->Count)
        return Damaged();
    int32_t cNr = p->Items[idx].Child;
    if (idx < p->Count) {
        int sepIdx = idx + 1;
        int32_t sNr = p->Items[sepIdx].Child;
        TPageBuffer* c = GetPage(fb, keyNr, cNr);
        TPageBuffer* s = c ? GetPage(fb, keyNr, sNr) : nullptr;
        if (s == nullptr)
            return false;
        if (c == s || c == p || s == p)
            return Damaged();
        const int b = s->Count;
        const int k = (b - n + 1) / 2;
        if (k > 0) {
            SetItem(c->Items[++c->Count], p->Items[sepIdx], s->Items[0].Child);
            for (int i = 1; i < k; ++i)
                c->Items[++c->Count] = s->Items[i];
            s->Items[0].Child = s->Items[k].Child;
            SetItem(p->Items[sepIdx], s->Items[k], sNr);
            for (int i = k + 1; i <= b; ++i)
                s->Items[i - k] = s->Items[i];
            s->Count = static_cast<uint16_t>(b - k);
            MarkDirty(c);
            MarkDirty(s);
            MarkDirty(p);
            return true;
        }
        SetItem(c->Items[++c->Count], p->Items[sepIdx], s->Items[0].Child);
        for (int i = 1; i <= b; ++i)
            c->Items[++c->Count] = s->Items[i];
        MarkDirty(c);
        RemoveItem(p, sepIdx);
        ReleasePage(s);
        return true;
    }
    int sepIdx = idx;
    int32_t sNr = p->Items[idx - 1].Child;
    TPageBuffer* s = GetPage(fb, keyNr, sNr);
    TPageBuffer* c = s ? GetPage(fb, keyNr, cNr) : nullptr;
    if (c == nullptr)
        return false;
    if (c == s || c == p || s == p)
        return Damaged();
    const int b = s->Count;
    const int k = (b - n + 1) / 2;
    if (k > 0) {
        for (int i = c->Count; i >= 1; --i)
            c->Items[i + k] = c->Items[i];
        SetItem(c->Items[k], p->Items[sepIdx], c->Items[0].Child);
        for (int i = 1; i < k; ++i)
            c->Items[i] = s->Items[b - k + 1 + i];
        c->Items[0].Child = s->Items[b - k + 1].Child;
        SetItem(p->Items[sepIdx], s->Items[b - k + 1], cNr);
        s->Count = static_cast<uint16_t>(b - k);
        c->Count = static_cast<uint16_t>(c->Count + k);
        MarkDirty(c);
        MarkDirty(s);
        MarkDirty(p);
        return true;
    }
    SetItem(s->Items[++s->Count], p->Items[sepIdx], c->Items[0].Child);
    for (int i = 1; i <= c->Count; ++i)
        s->Items[++s->Count] = c->Items[i];
    MarkDirty(s);
    RemoveItem(p, sepIdx);
    ReleasePage(c);
    return true;
}

// Removes the last item of the rightmost leaf below pageNr into out.
int DeleteLast(TFileBlock* fb, int keyNr, int32_t pageNr, TPageItem& out, bool& under, int depth) {
    if (depth >= MaxTreeDepth)
        return Damaged(), DelFailed;
    TPageBuffer* b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return DelFailed;
    if (b->Count == 0)
        return Damaged(), DelFailed;
    const int n = fb->Desc[keyNr].ItemsPerPage / 2;
    int32_t child = b->Items[b->Count].Child;
    if (child == 0) {
        out = b->Items[b->Count];
        b->Count--;
        MarkDirty(b);
        under = b->Count < n;
        return DelDone;
    }
    bool subUnder = false;
    int res = DeleteLast(fb, keyNr, child, out, subUnder, depth + 1);
    if (res != DelDone)
        return res;
    b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr || (subUnder && !Balance(fb, keyNr, pageNr, b->Count)))
        return DelFailed;
    b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return DelFailed;
    under = b->Count < n;
    return DelDone;
}

int Delete(TFileBlock* fb, int keyNr, int32_t pageNr, const TSought& s, bool& under, int depth) {
    if (pageNr == 0)
        return DelNotFound;
    if (depth >= MaxTreeDepth)
        return Damaged(), DelFailed;
    const int n = fb->Desc[keyNr].ItemsPerPage / 2;
    TPageBuffer* b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return DelFailed;
    int r = 0;
    bool found = SearchPage(b, s, r);
    bool subUnder = false;
    int balanceAt = -1;
    if (found) {
        if (b->Items[0].Child == 0) {
            RemoveItem(b, r);
            under = b->Count < n;
            return DelDone;
        }
        // Inner item: take its predecessor from the rightmost leaf of the left subtree.
        TPageItem pred;
        int res = DeleteLast(fb, keyNr, b->Items[r - 1].Child, pred, subUnder, depth + 1);
        if (res != DelDone)
            return res;
        b = GetPage(fb, keyNr, pageNr);
        if (b == nullptr)
            return DelFailed;
        if (r > b->Count)
            return Damaged(), DelFailed;
        SetItem(b->Items[r], pred, b->Items[r].Child);
        MarkDirty(b);
        balanceAt = r - 1;
    } else {
        int32_t child = b->Items[r].Child;
        if (child == 0)
            return DelNotFound;
        int res = Delete(fb, keyNr, child, s, subUnder, depth + 1);
        if (res != DelDone)
            return res;
        balanceAt = r;
    }
    if (subUnder && !Balance(fb, keyNr, pageNr, balanceAt))
        return DelFailed;
    b = GetPage(fb, keyNr, pageNr);
    if (b == nullptr)
        return DelFailed;
    under = b->Count < n;
    return DelDone;
}

struct TFrame {
    TFileBlock* Fb;
    ~TFrame() { EngineExitCheck(Fb); }
};

} // namespace

// ---- pool ----

bool PoolCreate(int32_t count, int32_t& allocated) {
    allocated = 0;
    for (int32_t i = 0; i < count; ++i) {
        auto* b = new (std::nothrow) TPageBuffer;
        if (b == nullptr)
            break;
        if (Head == nullptr) {
            Head = b;
            b->Next = b->Prev = b;
        } else {
            InsertBeforeHead(b);
        }
        ++allocated;
    }
    PoolSize = allocated;
    size_t buckets = 16;
    while (buckets < static_cast<size_t>(allocated) * 2)
        buckets *= 2;
    Buckets.assign(buckets, nullptr);
    BucketMask = buckets - 1;
    CompactLimit = allocated >= CompactFromBuffers ? static_cast<int64_t>(allocated) * CompactBytesPerBuffer : 0;
    return allocated > 0;
}

bool PoolSetCompactBytes(int64_t bytes) {
    CompactLimit = std::max<int64_t>(0, bytes);
    return CompactTrim();
}

int64_t PoolCompactBytes() { return CompactBytes; }

void PoolFree() {
    // Every fileblock is closed by now, so nothing in either tier is still to be written.
    while (CompactOldest != nullptr)
        CompactErase(CompactOldest);
    CompactTable.clear();
    CompactTable.shrink_to_fit();
    CompactCount = 0;
    CompactBytes = 0;
    CompactLimit = 0;
    Buckets.clear();
    BucketMask = 0;
    if (Head == nullptr)
        return;
    TPageBuffer* b = Head;
    for (int32_t i = 0; i < PoolSize; ++i) {
        TPageBuffer* next = b->Next;
        delete b;
        b = next;
    }
    Head = nullptr;
    PoolSize = 0;
}

namespace {

void DropCompactPages(TFileBlock* fb) {
    for (TCompactPage* c = CompactOldest; c != nullptr;) {
        TCompactPage* next = c->Next;
        if (c->Owner == fb)
            CompactErase(c);
        c = next;
    }
    fb->CompactDirty.clear();
}

} // namespace

bool FlushFileBlockPages(TFileBlock* fb, bool release) {
    if (Head == nullptr)
        return true;
    while (fb->DirtyPages != nullptr)
        if (!WritePage(fb->DirtyPages))
            return false;
    if (!fb->CompactDirty.empty()) {
        std::sort(fb->CompactDirty.begin(), fb->CompactDirty.end());
        for (uint64_t id : fb->CompactDirty) {
            TCompactPage* c = CompactLookup(TCompactKey{fb, id});
            if (c != nullptr && c->Dirty && !WriteCompact(c))
                return false;
        }
        fb->CompactDirty.clear();
    }
    if (release) {
        TPageBuffer* b = Head;
        for (int32_t i = 0; i < PoolSize; ++i, b = b->Next)
            if (b->Owner == fb)
                Detach(b);
        DropCompactPages(fb);
    }
    return true;
}

void DiscardFileBlockPages(TFileBlock* fb) {
    if (Head == nullptr)
        return;
    TPageBuffer* b = Head;
    for (int32_t i = 0; i < PoolSize; ++i, b = b->Next)
        if (b->Owner == fb)
            Detach(b);
    fb->DirtyPages = nullptr;
    DropCompactPages(fb);
}

bool WritePageImage(TFileBlock* fb, int keyNr, int32_t pageNr, uint16_t count, int32_t leftChild,
                    const uint8_t* items) {
    const THeaderDesc& d = fb->Desc[keyNr];
    int itemSize = d.KeyLength + IndexItemOverhead;
    for (int i = 0; i < count; ++i)
        if (items[i * itemSize + 8] > d.KeyLength)
            return Damaged();
    if (TPageBuffer* b = FindBuffer(fb, keyNr, pageNr))
        Detach(b);
    if (TCompactPage* c = CompactFind(fb, keyNr, pageNr))
        CompactErase(c);
    uint8_t bytes[MaxPageBytes];
    const int length = IndexPageOverhead + count * itemSize;
    if (length > MaxPageBytes)
        return Damaged();
    std::memcpy(bytes, &count, 2);
    std::memcpy(bytes + 2, &leftChild, 4);
    std::memcpy(bytes + IndexPageOverhead, items, count * itemSize);
    return FileWriteAt(fb->Index, PagePosition(fb, keyNr, pageNr), static_cast<uint32_t>(length), bytes);
}

namespace {

constexpr size_t BulkWriteBytes = size_t{1} << 20;

} // namespace

TBulkPages::TBulkPages(TFileBlock* fb, int64_t budget) : Fb(fb), Budget(budget), FileRows(fb->Rows) {}

TBulkPages::~TBulkPages() {
    for (uint8_t* b : Blocks)
        SafeFreeMem(b);
}

void TBulkPages::Lend(uint8_t* block) {
    if (static_cast<int64_t>(Blocks.size()) * BulkBlockBytes <= Budget)
        Blocks.push_back(block);
    else
        SafeFreeMem(block);
}

bool TBulkPages::Put(int keyNr, int32_t pageNr, const uint8_t* image, uint32_t length) {
    if (!Pages.empty() && Held + length > Budget && !Flush())
        return false;
    if (Block < Blocks.size() && BlockUsed + length > BulkBlockBytes) {
        ++Block;
        BlockUsed = 0;
    }
    if (Block == Blocks.size()) {
        if (auto* b = static_cast<uint8_t*>(SafeGetMem(BulkBlockBytes))) {
            Blocks.push_back(b);
        } else {
            // Short of memory: what is held goes out, and the page with it when nothing can be held.
            if (!Flush())
                return false;
            if (Blocks.empty())
                return FileWriteAt(Fb->Index, PagePosition(Fb, keyNr, pageNr), length, image);
        }
    }
    uint8_t* at = Blocks[Block] + BlockUsed;
    std::memcpy(at, image, length);
    BlockUsed += length;
    Held += length;
    Pages.push_back(
        TPage{PagePosition(Fb, keyNr, pageNr), length, static_cast<uint32_t>(Fb->Desc[keyNr].SlotSize), at});
    return true;
}

bool TBulkPages::Flush() {
    std::sort(Pages.begin(), Pages.end(),
              [](const TPage& a, const TPage& b) { return a.Position < b.Position; });
    Out.reserve(BulkWriteBytes);
    Out.clear();
    int64_t outAt = 0;
    auto emit = [&]() {
        const bool ok =
            Out.empty() || FileWriteAt(Fb->Index, outAt, static_cast<uint32_t>(Out.size()), Out.data());
        Out.clear();
        return ok;
    };
    // Bytes (zeros without any) at position, joined to what is gathered when they follow it.
    auto add = [&](int64_t position, const uint8_t* bytes, int64_t length) {
        while (length > 0) {
            const bool apart = position != outAt + static_cast<int64_t>(Out.size());
            if (!Out.empty() && (apart || Out.size() == BulkWriteBytes) && !emit())
                return false;
            if (Out.empty())
                outAt = position;
            const size_t n = static_cast<size_t>(std::min<int64_t>(length, BulkWriteBytes - Out.size()));
            if (bytes != nullptr) {
                Out.insert(Out.end(), bytes, bytes + n);
                bytes += n;
            } else {
                Out.resize(Out.size() + n, 0);
            }
            position += static_cast<int64_t>(n);
            length -= static_cast<int64_t>(n);
        }
        return true;
    };
    // The rows added since the last flush are not in the file yet: they are written whole.
    int64_t zeroFrom = (static_cast<int64_t>(FileRows) + 1) * Fb->RowWidth;
    const int64_t end = (static_cast<int64_t>(Fb->Rows) + 1) * Fb->RowWidth;
    bool ok = true;
    for (const TPage& p : Pages) {
        if (p.Position >= zeroFrom) {
            ok = ok && add(zeroFrom, nullptr, p.Position - zeroFrom);
            zeroFrom = p.Position + p.Slot;
        }
        ok = ok && add(p.Position, p.Bytes, p.Length) &&
             add(p.Position + p.Length, nullptr, p.Slot - p.Length);
    }
    ok = ok && add(zeroFrom, nullptr, end - zeroFrom) && emit();
    Pages.clear();
    Held = 0;
    Block = 0;
    BlockUsed = 0;
    if (!ok)
        return false;
    FileRows = Fb->Rows;
    return true;
}

// ---- bulk loading ----

namespace {

// One level of a bottom-up build: its pages left to right and the one being filled.
struct TBulkLevel {
    std::vector<int32_t> Pages;
    int64_t Items = 0; // entries this level keeps, spread evenly, the first pages taking one more
    size_t Page = 0;
    int Count = 0;
    uint8_t Bytes[MaxPageBytes];

    int Target() const {
        const int64_t p = static_cast<int64_t>(Pages.size());
        return static_cast<int>(Items / p + (static_cast<int64_t>(Page) < Items % p ? 1 : 0));
    }
};

// Pages for `entries` entries on one level, pages - 1 of them going up as separators: about `fill`
// items a page, never fewer than m div 2 but on the root.
int64_t BulkPages(int64_t entries, int m, int fill) {
    int64_t p = (entries + 1 + fill) / (fill + 1);
    while (p > 1 && (entries - p + 1) / p < m / 2)
        --p;
    return p;
}

} // namespace

bool BulkLoadKeys(TFileBlock* fb, int keyNr, int64_t count, const TBulkKeyFeed& feed, TBulkPages* pages) {
    THeaderDesc& d = fb->Desc[keyNr];
    if (count <= 0)
        return true;
    const int m = d.ItemsPerPage;
    auto oneByOne = [&]() {
        std::string key;
        for (int64_t k = 0; k < count; ++k) {
            const uint8_t* bytes = nullptr;
            uint8_t length = 0;
            int32_t ref = 0;
            feed(bytes, length, ref);
            key.assign(reinterpret_cast<const char*>(bytes), length);
            if (!AddKeyInner(fb, keyNr, ref, key))
                return false;
        }
        return true;
    };
    if (d.Root != 0 || d.EntryCount != 0 || m < 2)
        return (pages == nullptr || pages->Flush()) && oneByOne();
    // Nine tenths full leaves room for later adds before pages split, where keys added in order fill
    // them to the brim.
    const int fill = std::max(m / 2, m - m / 10);
    std::vector<TBulkLevel> levels;
    levels.reserve(MaxTreeDepth);
    for (int64_t entries = count;;) {
        if (levels.size() == static_cast<size_t>(MaxTreeDepth))
            return (pages == nullptr || pages->Flush()) && oneByOne();
        const int64_t p = BulkPages(entries, m, fill);
        const int64_t items = entries - p + 1;
        if (items > p * m || (p > 1 && items / p < m / 2))
            return (pages == nullptr || pages->Flush()) && oneByOne();
        levels.emplace_back();
        levels.back().Pages.resize(static_cast<size_t>(p));
        levels.back().Items = items;
        if (p == 1)
            break;
        entries = p - 1;
    }
    if (!MarkInUse(fb))
        return false;
    d.Valid = false;
    d.Depth = 0;
    // Leaves first, the root last.
    for (TBulkLevel& level : levels)
        for (int32_t& page : level.Pages) {
            if (!AllocateSlot(fb, keyNr, page, pages == nullptr))
                return false;
            if (TCompactPage* c = CompactFind(fb, keyNr, page))
                CompactErase(c);
            if (TPageBuffer* b = FindBuffer(fb, keyNr, page))
                Detach(b);
        }
    const int itemSize = d.KeyLength + IndexItemOverhead;
    auto start = [](TBulkLevel& level, int32_t leftChild) {
        level.Count = 0;
        std::memcpy(level.Bytes + 2, &leftChild, 4);
    };
    auto write = [&](TBulkLevel& level) {
        if (pages != nullptr) {
            const auto count = static_cast<uint16_t>(level.Count);
            std::memcpy(level.Bytes, &count, 2);
            return pages->Put(keyNr, level.Pages[level.Page], level.Bytes,
                              static_cast<uint32_t>(IndexPageOverhead + level.Count * itemSize));
        }
        int32_t leftChild = 0;
        std::memcpy(&leftChild, level.Bytes + 2, 4);
        return WritePageImage(fb, keyNr, level.Pages[level.Page], static_cast<uint16_t>(level.Count), leftChild,
                              level.Bytes + IndexPageOverhead);
    };
    for (size_t l = 0; l < levels.size(); ++l)
        start(levels[l], l == 0 ? 0 : levels[l - 1].Pages[0]);
    const bool duplicates = d.Duplicates != 0;
    uint8_t before[MaxKeyLength];
    uint8_t beforeLength = 0;
    int32_t beforeRef = 0;
    for (int64_t k = 0; k < count; ++k) {
        const uint8_t* key = nullptr;
        uint8_t length = 0;
        int32_t ref = 0;
        feed(key, length, ref);
        if (length > d.KeyLength)
            return SetStatus(EsKeyTooLong);
        if (k > 0) {
            int c = std::memcmp(before, key, std::min(beforeLength, length));
            if (c == 0 && beforeLength != length)
                c = beforeLength < length ? -1 : 1;
            if (c == 0 && (!duplicates || beforeRef == ref))
                return SetStatus(EsKeyExists);
            if (c > 0 || (c == 0 && beforeRef > ref))
                return Damaged();
        }
        std::memcpy(before, key, length);
        beforeLength = length;
        beforeRef = ref;
        // Into the first level with room; a full page is written and the key goes up as the
        // separator in front of the next page.
        int32_t child = 0;
        for (size_t l = 0;; ++l) {
            if (l == levels.size())
                return Damaged();
            TBulkLevel& level = levels[l];
            if (level.Count < level.Target()) {
                uint8_t* q = level.Bytes + IndexPageOverhead + level.Count * itemSize;
                std::memcpy(q, &ref, 4);
                std::memcpy(q + 4, &child, 4);
                q[8] = length;
                std::memcpy(q + 9, key, length);
                std::memset(q + 9 + length, 0, d.KeyLength - length);
                ++level.Count;
                break;
            }
            if (!write(level))
                return false;
            if (++level.Page == level.Pages.size())
                return Damaged();
            start(level, child);
            child = level.Pages[level.Page];
        }
    }
    for (TBulkLevel& level : levels) {
        if (level.Page + 1 != level.Pages.size() || level.Count != level.Target())
            return Damaged();
        if (!write(level))
            return false;
    }
    d.Root = levels.back().Pages[0];
    d.EntryCount = Wrapped(count);
    d.Dirty = true;
    return true;
}

// ---- key operations ----

// A split takes its new page only after the pages below it have changed: a page the disk has no room
// for at a higher level would leave the lower split half done, and the keys moved to the new leaf
// out of the tree. So an add first makes sure that the free chain and the rows the index file holds
// give a page for every level and a new root, and grows the file for them before anything changes.
bool ReserveSplitPages(TFileBlock* fb, int keyNr) {
    THeaderDesc& d = fb->Desc[keyNr];
    // A damaged header may give the free chain any count: a negative one counts none.
    const int64_t freePages = d.FirstFree == -1 ? 0 : std::max<int64_t>(0, d.FreeCount);
    const int64_t spare = freePages + std::max<int64_t>(0, int64_t(fb->Rows) - d.InUse);
    if (spare > MaxTreeDepth)
        return true;
    int height = 0;
    for (int32_t page = d.Root; page != 0; ++height) {
        if (height >= MaxTreeDepth)
            return Damaged();
        TPageBuffer* b = GetPage(fb, keyNr, page);
        if (b == nullptr)
            return false;
        page = b->Items[0].Child;
    }
    const int64_t missing = height + 1 - spare;
    if (missing <= 0)
        return true;
    if (!FileZeroFill(fb->Index, (int64_t(fb->Rows) + 1) * fb->RowWidth, missing * fb->RowWidth))
        return false;
    fb->Rows += static_cast<int32_t>(missing);
    return true;
}

bool AddKeyInner(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key) {
    THeaderDesc& d = fb->Desc[keyNr];
    if (key.size() > d.KeyLength)
        return SetStatus(EsKeyTooLong);
    if (!MarkInUse(fb) || !ReserveSplitPages(fb, keyNr))
        return false;
    d.Valid = false;
    TSought s = Sought(key, ref, d.Duplicates != 0);
    TPageItem item;
    item.Ref = ref;
    item.Child = 0;
    item.KeyLen = static_cast<uint8_t>(key.size());
    std::memcpy(item.Key, key.data(), key.size());
    int res = Insert(fb, keyNr, d.Root, 0, 0, s, item, 0);
    if (res == InsFailed)
        return false;
    if (res == InsDuplicate)
        return SetStatus(EsKeyExists);
    if (res == InsUp) {
        TPageBuffer* root = NewPage(fb, keyNr);
        if (root == nullptr)
            return false;
        root->Items[0].Child = d.Root;
        root->Items[1] = item;
        root->Count = 1;
        d.Root = root->PageNr;
    }
    d.EntryCount = Wrapped(int64_t(d.EntryCount) + 1);
    d.Dirty = true;
    return true;
}

bool DeleteKeyInner(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key) {
    THeaderDesc& d = fb->Desc[keyNr];
    if (!MarkInUse(fb))
        return false;
    d.Valid = false;
    TSought s = Sought(key, ref, d.Duplicates != 0);
    bool under = false;
    int res = Delete(fb, keyNr, d.Root, s, under, 0);
    if (res == DelFailed)
        return false;
    if (res == DelNotFound)
        return SetStatus(EsKeyRefNotFound);
    TPageBuffer* root = GetPage(fb, keyNr, d.Root);
    if (root == nullptr)
        return false;
    if (root->Count == 0) {
        int32_t newRoot = root->Items[0].Child;
        ReleasePage(root);
        d.Root = newRoot;
    }
    d.EntryCount = Wrapped(int64_t(d.EntryCount) - 1);
    d.Dirty = true;
    return true;
}

bool EngineAddKey(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, keyNr))
        return false;
    return AddKeyInner(fb, keyNr, ref, key);
}

bool EngineReserveKeyPages(TFileBlock* fb) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, -1) || !MarkInUse(fb))
        return false;
    for (int k = 1; k <= fb->KeyCount; ++k)
        if (!ReserveSplitPages(fb, k))
            return false;
    return true;
}

bool EngineDeleteKey(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, true, keyNr))
        return false;
    return DeleteKeyInner(fb, keyNr, ref, key);
}

bool EngineFindKey(TFileBlock* fb, int keyNr, int32_t& ref, const std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    bool found = FindPath(fb, keyNr, Sought(key, 0, d.Duplicates != 0));
    if (!DbOk)
        return NotFoundAs(EsKeyNotFound);
    if (found) {
        std::string k;
        return ItemAtPathEnd(fb, keyNr, ref, k);
    }
    if (d.Duplicates) {
        int32_t r = 0;
        std::string k;
        if (StepForward(fb, keyNr, r, k) && k == key) {
            ref = r;
            return true;
        }
        if (!DbOk)
            return NotFoundAs(EsKeyNotFound);
    }
    return SetStatus(EsKeyNotFound);
}

bool EngineSearchKey(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    bool found = FindPath(fb, keyNr, Sought(key, 0, d.Duplicates != 0));
    if (!DbOk)
        return NotFoundAs(EsNoKeyFound);
    if (found)
        return ItemAtPathEnd(fb, keyNr, ref, key);
    if (StepForward(fb, keyNr, ref, key))
        return true;
    return NotFoundAs(EsNoKeyFound);
}

bool EngineNextKey(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    if (!d.Valid) {
        FindPath(fb, keyNr, Sought(key, ref, d.Duplicates != 0));
        if (!DbOk)
            return false;
    }
    return StepForward(fb, keyNr, ref, key);
}

bool EnginePrevKey(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    if (!d.Valid) {
        bool found = FindPath(fb, keyNr, Sought(key, ref, d.Duplicates != 0));
        if (!DbOk)
            return false;
        if (!found) {
            if (d.Depth == 0)
                return SetStatus(EsNoPrevKey);
            return ItemAtPathEnd(fb, keyNr, ref, key);
        }
    }
    return StepBackward(fb, keyNr, ref, key);
}

bool EngineClearKey(TFileBlock* fb, int keyNr) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    d.Depth = 0;
    d.Valid = true;
    return true;
}

bool EngineFindKeyAndRef(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key, int direction) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    bool found = FindPath(fb, keyNr, Sought(key, ref, d.Duplicates != 0));
    if (!DbOk)
        return false;
    if (found)
        return ItemAtPathEnd(fb, keyNr, ref, key);
    if (direction > 0)
        return StepForward(fb, keyNr, ref, key);
    if (direction < 0) {
        if (d.Depth == 0)
            return SetStatus(EsNoPrevKey);
        return ItemAtPathEnd(fb, keyNr, ref, key);
    }
    return SetStatus(EsKeyRefAbsent);
}

bool EngineFindKeyAndRefOrNear(TFileBlock* fb, int keyNr, int32_t& ref, std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    bool found = FindPath(fb, keyNr, Sought(key, ref, d.Duplicates != 0));
    if (!DbOk)
        return false;
    if (found)
        return ItemAtPathEnd(fb, keyNr, ref, key);
    if (StepForward(fb, keyNr, ref, key))
        return true;
    if (DbError != EsNoNextKey)
        return false;
    ResetDbStatus();
    d.Depth = 0;
    return StepBackward(fb, keyNr, ref, key);
}

bool EngineKeyExists(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    TSought s = Sought(key, ref, d.Duplicates != 0 && ref != 0);
    int32_t page = d.Root;
    for (int depth = 0; page != 0; ++depth) {
        if (depth >= MaxTreeDepth)
            return Damaged();
        TPageBuffer* b = GetPage(fb, keyNr, page);
        if (b == nullptr)
            return false;
        int r = 0;
        if (SearchPage(b, s, r))
            return true;
        page = b->Items[r].Child;
    }
    return false;
}

bool KeyShapeFits(TFileBlock* fb, int keyNr) {
    const THeaderDesc& d = fb->Desc[keyNr];
    if (d.Root == 0) return d.EntryCount == 0;
    // Down the leftmost path: a tree of that depth holds at most (m + 1)^depth - 1 entries, and a root
    // that is a leaf holds them all.
    int64_t capacity = 1;
    int depth = 0;
    int32_t rootCount = 0;
    for (int32_t page = d.Root; page != 0;) {
        if (++depth > MaxTreeDepth) return false;
        TPageBuffer* b = GetPage(fb, keyNr, page);
        if (b == nullptr || b->Count == 0) return false;
        if (depth == 1) rootCount = b->Count;
        capacity = std::min<int64_t>(capacity * (d.ItemsPerPage + 1), int64_t{1} << 40);
        page = b->Items[0].Child;
    }
    return depth == 1 ? rootCount == d.EntryCount : d.EntryCount <= capacity - 1;
}

bool EngineKeyPositionValid(TFileBlock* fb, int keyNr) {
    return EngineStarted() && fb != nullptr && IsOpenFileBlock(fb) && fb->Signature == FileBlockSignature &&
           keyNr >= 1 && keyNr <= fb->KeyCount && fb->Desc[keyNr].Valid;
}

int32_t EngineUsedKeys(TFileBlock* fb, int keyNr) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return 0;
    return fb->Desc[keyNr].EntryCount;
}

bool EngineKeyPosition(TFileBlock* fb, int keyNr, uint16_t& position, uint16_t scale, const std::string& key,
                       int32_t ref) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    if (scale == 0)
        return SetStatus(EsScaleZero);
    if (d.Root == 0)
        return SetStatus(EsIndexEmptyPos);
    const int m = d.ItemsPerPage;
    const int64_t f = m - m / 4;
    const std::string cut = key.size() > MaxKeyLength ? key.substr(0, MaxKeyLength) : key;
    const TSought s = Sought(cut, ref, d.Duplicates != 0);
    TPageBuffer* root = GetPage(fb, keyNr, d.Root);
    if (root == nullptr)
        return false;
    int rootIndex = 0;
    bool found = SearchPage(root, s, rootIndex);
    const int64_t rootCount = root->Count;
    int64_t childIndex = 0, childCount = f;
    int32_t child = root->Items[rootIndex].Child;
    if (!found && child != 0) {
        TPageBuffer* c = GetPage(fb, keyNr, child);
        if (c == nullptr)
            return false;
        int ci = 0;
        SearchPage(c, s, ci);
        childIndex = ci;
        childCount = std::max<int64_t>(1, c->Count);
    }
    int64_t h;
    if (childIndex == 1 && rootIndex == 0) {
        h = 1;
    } else {
        int64_t q = childIndex * (f + 1) * 2 / childCount;
        h = rootIndex * (f + 1) + (q + 1) / 2;
    }
    int64_t pos = h * (scale + 1) / ((f + 1) * (rootCount + 1));
    position = static_cast<uint16_t>(std::min<int64_t>(pos, scale));
    return true;
}

bool EngineKeyAtPosition(TFileBlock* fb, int keyNr, uint16_t position, uint16_t scale, std::string& key,
                         int32_t& ref) {
    TFrame frame{fb};
    if (!EngineEntryCheck(fb, true, false, keyNr))
        return false;
    THeaderDesc& d = fb->Desc[keyNr];
    if (scale == 0 || position > scale)
        return SetStatus(EsPositionAboveScale);
    if (d.Root == 0)
        return SetStatus(EsIndexEmptyAt);
    TPageBuffer* root = GetPage(fb, keyNr, d.Root);
    if (root == nullptr)
        return false;
    const int m = d.ItemsPerPage;
    const bool hasChildren = root->Items[0].Child != 0;
    const int64_t f = hasChildren ? m - m / 4 : 0;
    const int64_t rootCount = root->Count;
    const int64_t g = f + 1;
    const int64_t t = g * (rootCount + 1);
    const int64_t u = t / scale;
    int64_t w = t * position / (static_cast<int64_t>(scale) + 1) + u - u / 2;
    w = std::min(w, t - 1);
    const int64_t rootIndex = std::min<int64_t>(w / g, rootCount);
    const int64_t j = w % g;
    // The browser continues from the key returned here, not from an older position.
    d.Valid = false;
    if (hasChildren && j != 0) {
        int32_t child = root->Items[rootIndex].Child;
        TPageBuffer* c = GetPage(fb, keyNr, child);
        if (c == nullptr)
            return false;
        int64_t item;
        if (j == 2 && rootIndex == 0) {
            item = 2;
        } else {
            int64_t p = j * c->Count * 2 / f;
            item = std::max<int64_t>(1, (p + 1) / 2);
        }
        item = std::min<int64_t>(item, c->Count);
        if (item >= 1) {
            ItemResult(c->Items[item], ref, key);
            return true;
        }
    }
    if (rootIndex != 0) {
        ItemResult(root->Items[rootIndex], ref, key);
        return true;
    }
    key.clear();
    ref = 0;
    return true;
}
