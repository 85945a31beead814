// Internals shared by the engine's source files: the fileblock, its header descriptors, the page
// pool and the unframed inner operations. Nothing outside engine/ (and its tests) includes this.
#pragma once

#include "engine/isam.h"
#include "engine/isamformat.h"

#include <functional>
#include <map>
#include <vector>

struct TPathEntry {
    int32_t Page = 0;
    uint8_t Index = 0; // item index; 0 = before the first item of that page
};

// One per data file (descriptor 0) and per key (1..K).
struct THeaderDesc {
    int32_t FirstFree = -1;
    int32_t FreeCount = 0;
    int32_t InUse = 0;
    int32_t SlotSize = 0; // slot length L, or page size Pk
    // keys only
    int32_t Root = 0;
    uint8_t Duplicates = 0;
    int32_t EntryCount = 0;
    uint16_t ItemsPerPage = MaxItemsPerPage;
    uint8_t KeyLength = 0;
    int32_t Offset = 0; // Ok within each row
    bool Dirty = false;
    bool TookFromFree = false;
    TPathEntry Path[MaxTreeDepth];
    uint8_t Depth = 0;
    bool Valid = false;
};

struct TPageBuffer;

// Main sections held back by rewrites, found by record number without a search: every read of the
// data file looks here, and a reconciliation holds one for each QSO.
struct THeldMains {
    struct TEntry {
        int32_t Ref;
        int32_t OldLink; // the chain the main section on disk names
    };
    std::vector<TEntry> Entries;
    std::vector<uint8_t> Bytes; // entry i's main section at i * SlotLength
    std::vector<int32_t> At;    // by record number: the entry's index + 1, 0 when none is held
    int32_t SlotLength = 0;

    bool Empty() const { return Entries.empty(); }
    size_t Size() const { return Entries.size(); }
    // The entry's index, or -1.
    int32_t Find(int32_t ref) const {
        return ref >= 0 && static_cast<size_t>(ref) < At.size() ? At[static_cast<size_t>(ref)] - 1 : -1;
    }
    uint8_t* SectionOf(int32_t index) { return Bytes.data() + static_cast<size_t>(index) * SlotLength; }
    const uint8_t* SectionOf(int32_t index) const {
        return Bytes.data() + static_cast<size_t>(index) * SlotLength;
    }
};

struct TFileBlock {
    uint32_t Signature = 0;
    TEngineFile Data;
    TEngineFile Index;
    TEngineFile Journal;
    int KeyCount = 0;
    int32_t RowWidth = 0;
    int32_t Rows = 0;
    std::vector<THeaderDesc> Desc; // 0..K
    // The in-use mark is set and durable on disk: from the first change after the open until the close.
    bool InUseWritten = false;
    uint16_t Generation = 0; // of the consistency stamp (engine/isamformat.h)
    bool IndexIncomplete = false; // a reindex is building the keys: the stamp says so until it ends
    bool ReadOnly = false;
    bool Journaled = false;
    // Every change is made durable by the flush that follows it (the data-file object's auto-flush):
    // records are written so that a power cut leaves each one whole or not there.
    bool Durable = false;
    // A durable add leaves its record uncommitted (EngineCommitRecord makes it live): the data-file
    // object commits only once the keys are durable too, so that an add refused at any write before
    // leaves nothing a rebuild would take for a record.
    bool CommitLater = false;
    // Continuation chains of rewritten or deleted records, freed once the change that let go of them
    // is durable: freed earlier, a cut could leave neither the old nor the new version.
    std::vector<int32_t> DeferredChains;
    // Slots freed since the data file was last synced, at the top of the chain of free slots: until
    // their freeing is durable a cut may leave the sections that let go of them there, whole.
    int32_t FreshFrees = 0;
    // Without durable writes a rewritten record's main section waits here, served to every read, until
    // its new chain is durable (CommitHeldMains, at the next flush or close): written at once, it could
    // reach the disk before the chain it names. Only memory holds the rewrite meanwhile: whoever tells
    // the operator it is done flushes first.
    THeldMains HeldMains;
    // A change was made since the last flush (set by the in-use step every change takes).
    bool Unsettled = false;
    // Page pool bookkeeping (isambtree.cpp): the changed buffers of this fileblock, and the changed
    // pages it has in the compact pool (key number << 32 | page number; may hold stale entries).
    TPageBuffer* DirtyPages = nullptr;
    std::vector<uint64_t> CompactDirty;
};

// Expanded page item: every item has room for a 50-character key whatever the index's key length.
struct TPageItem {
    int32_t Ref = 0;
    int32_t Child = 0;
    uint8_t KeyLen = 0;
    uint8_t Key[MaxKeyLength] = {};
};

struct TPageBuffer {
    TFileBlock* Owner = nullptr;
    uint16_t KeyNr = 0;
    int32_t PageNr = 0;
    bool Dirty = false;
    TPageBuffer* Prev = nullptr;
    TPageBuffer* Next = nullptr;
    TPageBuffer* HashNext = nullptr;  // next buffer in the same hash bucket
    TPageBuffer* DirtyPrev = nullptr; // the owner's list of changed buffers
    TPageBuffer* DirtyNext = nullptr;
    uint16_t Count = 0;
    // Items[1..Count]; Items[0].Child is the leftmost child (its other fields unused).
    TPageItem Items[MaxItemsPerPage + 1];
};

// Counters read from a damaged header may sit at the ends of their range; they wrap instead of
// overflowing, as the stored 32-bit values would.
inline int32_t Wrapped(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Engine state (isamcore.cpp).
bool IsOpenFileBlock(const TFileBlock* fb);
bool MarkInUse(TFileBlock* fb);
// Allocates a slot (keyNr 0) or page number; freeing puts it on the chain. A new row of the index is
// zero-filled unless the caller writes it whole itself (zeroFill false).
bool AllocateSlot(TFileBlock* fb, int keyNr, int32_t& number, bool zeroFill = true);
bool FreeSlot(TFileBlock* fb, int keyNr, int32_t number);
bool WriteDataHeader(TFileBlock* fb, uint8_t inUseFlag);
// Frees the deferred chains; called only after a sync of the data file.
bool ApplyDeferredFrees(TFileBlock* fb);
// Gives up room a failed write would have freed in the file at path: the failure is forgotten, a
// disk without room noted.
void ForgoLostRoom(const std::string& path);
// Writes the held main sections once the data file is synced, and syncs them; the chains they let go
// of join the deferred ones.
bool CommitHeldMains(TFileBlock* fb);
// The same, then frees the deferred chains: the data file settled, index and headers left alone.
bool SettleHeldChanges(TFileBlock* fb);
// Puts the held main sections over bytes read from the data file at position.
void OverlayHeldMains(const TFileBlock* fb, int64_t position, uint32_t count, void* buffer);
// A change of bytes already in the data file, for durable mode: one write that stays within a 4 KiB
// page of the disk goes straight in (a power cut keeps it whole or not at all); anything else goes
// through the journal (.DIA), durable before the data file is touched and emptied once it holds them.
struct TInPlaceWrite {
    int64_t Position;
    const uint8_t* Bytes;
    uint16_t Length;
};
// dataTouched (when given) tells after a failure whether the data file may hold the bytes (or a
// journal that still names them): only when not may the caller give back what they point to.
bool WriteInPlace(TFileBlock* fb, const std::vector<TInPlaceWrite>& writes, bool* dataTouched = nullptr);
// The journal's bytes for these writes to a data file of that generation, slot length and size.
std::vector<uint8_t> ComposeJournal(uint16_t generation, int32_t slotLength, int64_t dataSize,
                                    const std::vector<TInPlaceWrite>& writes);
// Called by the open with the journal and the data file open, before anything reads the data file: a
// journal that is whole and belongs to the data file as it is has its images put back (and is emptied);
// any other is renamed aside (hasJournal false afterwards) and the data file marked in use, so that the
// open fails with 10010 and the file is rebuilt. True when there was nothing to do or either was done.
bool SettleDataJournal(TFileBlock* fb, bool readOnly, bool& hasJournal);
// The name a journal of this data file was last set aside under in this run (each rebuild of the file
// names it in its log); empty when none was.
std::string SetAsideJournalOf(const std::string& dataName);
// A journal (".DIA") that is not whole or was not written for the data file as it is now is never
// applied: the open renames it to a free name beside it (".DIA.bad", ".DIA.bad2", ...) and fails with
// 10010, so that the file is rebuilt from its records. The name the last one set aside for this
// fileblock in this run was given; empty when there is none.
std::string EngineSetAsideJournal(const std::string& name);
bool HasDataStamp(int32_t slotLength);
bool HasIndexStamp(const TFileBlock* fb);
uint32_t IndexStampCheck(const TIndexStamp& st);
TIndexStamp MakeIndexStamp(const TFileBlock* fb, bool complete);
bool WriteIndexStamp(TFileBlock* fb);
bool WriteKeyHeader(TFileBlock* fb, int keyNr);
int64_t PagePosition(const TFileBlock* fb, int keyNr, int32_t page);
bool AddRecordInner(TFileBlock* fb, int32_t& ref, const void* record);
// In durable mode a record is added with the mark -1, which no reader takes for a record, and made live
// by the mark 0 only once all its bytes are durable: a cut leaves the whole record or a free-looking slot.
bool AddRecordCommitted(TFileBlock* fb, int32_t& ref, const void* record);
bool CommitRecordMark(TFileBlock* fb, int32_t ref);
// The same, giving the slot back to the free chain when the commit fails.
bool CommitOrGiveBack(TFileBlock* fb, int32_t ref);
constexpr int32_t UncommittedMark = -1;
// Sets CommitLater; the data-file object's add and its commit, and the free of an uncommitted record's
// slots when the disk had no room to free them at once (done by the next flush, or dropped by a rebuild).
void EngineCommitLater(TFileBlock* fb, bool later);
bool EngineCommitRecord(TFileBlock* fb, int32_t ref);
void EngineFreeUncommittedLater(TFileBlock* fb, int32_t ref);
bool GetRecordInner(TFileBlock* fb, int32_t ref, void* record, bool tolerant);
bool PutRecordInner(TFileBlock* fb, int32_t ref, const void* record);
bool DeleteRecordInner(TFileBlock* fb, int32_t ref);
bool CloseFileBlockInner(TFileBlock*& fb);
// A failed close keeps the fileblock for another try; one that nobody will close again (a rebuild's
// own) goes as at a power cut instead, so that it never keeps the file in use: its in-use mark has the
// next open rebuild it. The status stays that of the failure.
bool CloseOrAbandonFileBlock(TFileBlock*& fb);
bool CreateFileBlockInner(const std::string& dataName, const std::string& indexName, int32_t recordLength,
                          int keyCount, const TEngineKeyDef* keyTable, const std::string& dataExtension);
// checkStamp false: the index is being built and not yet stamped (restructure and reindex).
bool OpenFileBlockInner(TFileBlock*& fb, const std::string& name, bool readOnly, bool checkStamp = true,
                        const std::string& dataExtension = "DAT");
bool SetStatus(int32_t code);

// Page pool (isambtree.cpp).
bool PoolCreate(int32_t count, int32_t& allocated);
void PoolFree();
// The byte budget of the compact tier (0: none, changed pages are written when their buffer is
// taken); pages beyond a smaller budget are written out. And the bytes it holds now.
bool PoolSetCompactBytes(int64_t bytes);
int64_t PoolCompactBytes();
bool FlushFileBlockPages(TFileBlock* fb, bool release);
void DiscardFileBlockPages(TFileBlock* fb);
// Writes a page image (as read from a journal) to its place through the pool.
bool WritePageImage(TFileBlock* fb, int keyNr, int32_t pageNr, uint16_t count, int32_t leftChild,
                    const uint8_t* items);
bool AddKeyInner(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key);
// The blocks the pages of a bulk load are held in, and the largest the keys it reads are gathered in.
constexpr int64_t BulkBlockBytes = int64_t{1} << 20;
// The pages a bulk load writes, held in memory and written in position order with neighbours joined
// into one write: one key's pages lie a row apart, so that written one by one each costs a write.
// The rows added after it is made are written whole, zeros where no page lies, so they need no
// zero-fill first. Whatever is held when the budget is reached is written out; Flush writes the
// rest and must come before anything else writes to the index.
class TBulkPages {
public:
    TBulkPages(TFileBlock* fb, int64_t budget);
    ~TBulkPages();
    TBulkPages(const TBulkPages&) = delete;
    TBulkPages& operator=(const TBulkPages&) = delete;
    // image: the page as stored, its count and leftmost child first.
    bool Put(int keyNr, int32_t pageNr, const uint8_t* image, uint32_t length);
    bool Flush();
    // Takes a block of BulkBlockBytes from SafeGetMem that its owner no longer needs.
    void Lend(uint8_t* block);

private:
    struct TPage {
        int64_t Position;
        uint32_t Length, Slot;
        const uint8_t* Bytes;
    };
    TFileBlock* Fb;
    int64_t Budget;
    int32_t FileRows; // the rows the index file holds
    std::vector<TPage> Pages;
    int64_t Held = 0;
    std::vector<uint8_t*> Blocks; // kept from flush to flush
    size_t Block = 0;
    int64_t BlockUsed = 0;
    std::vector<uint8_t> Out;
};
// Hands out the keys of a bulk load one after another, in index order: bytes, length, reference.
using TBulkKeyFeed = std::function<void(const uint8_t*& key, uint8_t& length, int32_t& ref)>;
// Fills the empty index keyNr with count keys from the feed, building the pages bottom-up and
// writing each once, about nine tenths full. A key equal to the one before where the index allows
// no duplicates stops it with EsKeyExists, a key out of order as damage, a key too long with
// EsKeyTooLong; the index is then unusable and must be built anew. An index that is not empty gets
// the keys one by one. With pages given, the pages go there instead of being written one by one.
bool BulkLoadKeys(TFileBlock* fb, int keyNr, int64_t count, const TBulkKeyFeed& feed,
                  TBulkPages* pages = nullptr);
// True while key keyNr's position still describes the index, so that Next/Prev step from it and
// ignore the key and reference passed (the object layer then need not build the key). Leaves the
// status alone.
bool EngineKeyPositionValid(TFileBlock* fb, int keyNr);
bool DeleteKeyInner(TFileBlock* fb, int keyNr, int32_t ref, const std::string& key);
// The key's root and the depth of its tree fit its entry count (status set when a page cannot be read).
bool KeyShapeFits(TFileBlock* fb, int keyNr);

// Variable records (isamvarrec.cpp).
bool EnsureSectionBufferInner(int32_t size);
uint8_t* SectionBuffer();
bool DeleteVarRecordInner(TFileBlock* fb, int32_t ref);
// Frees the continuation chains from each start on in one go, as DeleteVarRecordInner one after the
// other would; a damaged chain stops only itself.
bool FreeVarChainsInner(TFileBlock* fb, const std::vector<int32_t>& starts);
