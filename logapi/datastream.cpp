/*
 * Keeps a B-tree index in a file of fixed-size numbered records. TDataStream handles the record
 * file: its header, the record positions and a chain of freed records that Allocate uses up before
 * the file grows. TIndexStream stores one tree page per record and its own fields in the user
 * header of the same file. Insert and Delete recurse towards a leaf and repair pages on the way
 * back; Find sets a path of pages and positions that Next advances. Open must come first, and
 * Insert and Delete reset the path.
 */
#include "logapi/datastream.h"

#include <climits>
#include <cstring>

namespace {

constexpr int32_t DataStreamId = 100;
constexpr int32_t MaxDataRecSize = 1 << 20;
constexpr int32_t IndexHeaderSize = 26;
// Deeper paths only come from a damaged (cyclic) tree.
constexpr size_t MaxTreeDepth = 64;

[[noreturn]] void Damaged(const std::string& fileName, const std::string& what) {
    ZalixFail("Indexdatei besch\xE4"
              "digt (" +
              what + "): " + fileName);
}

} // namespace

// --- TDataStream ---

void TDataStream::Open(const std::string& fileName) {
    File.Open(fileName);
    int64_t size = File.Size();
    if (size < 75) ZalixFail("DataStream: Header zu kurz: " + fileName);
    File.ReadAt(0, Header, 75);
    if (GetInt32(Header + 51) != DataStreamId) ZalixFail("Falsche Kennung im Header");
    FirstFree = GetInt32(Header + 55);
    FreeRecs = GetInt32(Header + 59);
    RecCount = GetInt32(Header + 63);
    RecSize = GetInt32(Header + 67);
    int32_t userSize = GetInt32(Header + 71);
    if (RecSize > MaxDataRecSize) throw EIndexStreamError(1000, "Record size is greater than MaxDataRecSize");
    if (RecSize < 8) throw EIndexStreamError(1001, "Record size is too small");
    if (userSize < 0 || userSize > size - 75) Damaged(fileName, "Benutzerkopf");
    if (RecCount < 0 || FreeRecs < 0 || FreeRecs > RecCount) Damaged(fileName, "Satzanzahl");
    if (FreeRecs > 0 && (FirstFree < 1 || FirstFree > RecCount)) Damaged(fileName, "Freikette");
    // The sum is formed in 64 bits so that large counts cannot wrap. A 26-byte user header and
    // three records of 84 bytes need at least 75 + 26 + 3 x 88 = 365 bytes.
    if (75 + int64_t(userSize) + int64_t(RecCount) * (RecSize + 4) > size) Damaged(fileName, "Dateil\xE4nge");
    UserHeader.assign(size_t(userSize), 0);
    if (userSize > 0) File.ReadAt(75, UserHeader.data(), UserHeader.size());
}

// Records count from 1 and carry a 4-byte mark before the data: with a 26-byte user header and 84
// data bytes, record 2 starts at 75 + 26 + 88 = 189.
int64_t TDataStream::RecordPos(int32_t n) const {
    return 75 + int64_t(UserHeader.size()) + int64_t(n - 1) * (RecSize + 4);
}

void TDataStream::CheckRecord(int32_t n) const {
    if (n < 1 || n > RecCount) ZalixFail("DataStream: Illegale Satznummer " + std::to_string(n));
}

void TDataStream::Read(int32_t n, std::vector<uint8_t>& data) {
    CheckRecord(n);
    std::vector<uint8_t> buf(size_t(RecSize) + 4);
    File.ReadAt(RecordPos(n), buf.data(), buf.size());
    // A freed record holds a chain link in place of this mark, so a stale record number fails here
    // instead of returning old data.
    if (GetInt32(buf.data()) != RecordInUse)
        ZalixFail("DataStream.Read: Record (" + std::to_string(n) + ") hat RecKennung <> RecordInUse");
    data.assign(buf.begin() + 4, buf.end());
}

// Marks the record as in use whatever it was before; shorter data is filled up with zeros, longer
// data is cut to RecSize.
void TDataStream::Write(int32_t n, const std::vector<uint8_t>& data) {
    CheckRecord(n);
    std::vector<uint8_t> buf(size_t(RecSize) + 4, 0);
    PutInt32(buf.data(), RecordInUse);
    std::memcpy(buf.data() + 4, data.data(), data.size() < size_t(RecSize) ? data.size() : size_t(RecSize));
    File.WriteAt(RecordPos(n), buf.data(), buf.size());
}

void TDataStream::WriteMark(int32_t n, int32_t mark) {
    uint8_t b[4];
    PutInt32(b, mark);
    File.WriteAt(RecordPos(n), b, 4);
}

// Takes the head of the free chain, or else adds a record at the end. With FirstFree 5 and the
// mark of record 5 reading 3, the call returns 5 and leaves 3 as the new head.
int32_t TDataStream::Allocate() {
    int32_t n;
    if (FreeRecs > 0) {
        n = FirstFree;
        CheckRecord(n);
        uint8_t b[4];
        File.ReadAt(RecordPos(n), b, 4);
        int32_t next = GetInt32(b);
        // The link of the last free record is not followed, so its range is checked only while
        // more free records remain.
        if (next == RecordInUse || (FreeRecs > 1 && (next < 1 || next > RecCount)))
            Damaged(FileName(), "Freikette");
        FirstFree = next;
        --FreeRecs;
    } else {
        if (RecCount == INT32_MAX) Damaged(FileName(), "Satzanzahl");
        n = ++RecCount;
    }
    WriteHeader();
    Write(n, std::vector<uint8_t>(size_t(RecSize), 0));
    return n;
}

// Puts the record at the head of the free chain; only the mark changes, the data bytes stay. A
// second release is caught because the mark is then a link.
void TDataStream::Release(int32_t n) {
    CheckRecord(n);
    uint8_t b[4];
    File.ReadAt(RecordPos(n), b, 4);
    if (GetInt32(b) != RecordInUse) Damaged(FileName(), "Freigabe eines freien Satzes");
    WriteMark(n, FirstFree);
    FirstFree = n;
    ++FreeRecs;
    WriteHeader();
}

void TDataStream::WriteHeader() {
    PutInt32(Header + 55, FirstFree);
    PutInt32(Header + 59, FreeRecs);
    PutInt32(Header + 63, RecCount);
    std::vector<uint8_t> buf(Header, Header + 75);
    buf.insert(buf.end(), UserHeader.begin(), UserHeader.end());
    File.WriteAt(0, buf.data(), buf.size());
}

// --- TIndexStream ---

void TIndexStream::Open(const std::string& fileName) {
    Data.Open(fileName);
    const std::vector<uint8_t>& h = Data.UserHeader;
    if (h.size() < size_t(IndexHeaderSize))
        throw EIndexStreamError(1004, "Index File created with different key or page size");
    Dups = h[4] != 0;
    KeyLen = h[5];
    Keys = GetInt32(&h[6]);
    MaxItems = GetInt32(&h[10]);
    PageSize = GetInt32(&h[14]);
    N = GetInt32(&h[18]);
    RootRec = GetInt32(&h[22]);
    // The limit on N is tested before 2 * N is computed, which keeps the product in range. Key
    // length 10 and N = 2 give 4 items of 19 bytes and a page of 8 + 76 = 84 bytes.
    if (KeyLen < 1 || N < 1 || N > MaxDataRecSize / 2 || MaxItems != 2 * N ||
        int64_t(PageSize) != 8 + int64_t(MaxItems) * (KeyLen + 9))
        throw EIndexStreamError(1004, "Index File created with different key or page size");
    if (PageSize != Data.RecordSize())
        throw EIndexStreamError(1003, "Data File created with different record size");
    if (Keys < 0 || (RootRec != -1 && (RootRec < 1 || RootRec > Data.RecordCount())))
        Damaged(fileName, "Kopf");
    // Every key sits on a page in use; a count beyond that is damage, not a tree.
    int64_t pages = RootRec == -1 ? 0 : int64_t(Data.RecordCount()) - Data.FreeCount();
    if (Keys > pages * MaxItems) Damaged(fileName, "Schl\xFCsselanzahl");
    Path.clear();
    PathAtEnd = false;
}

void TIndexStream::WriteIndexHeader() {
    std::vector<uint8_t>& h = Data.UserHeader;
    PutInt32(&h[6], Keys);
    PutInt32(&h[22], RootRec);
    Data.WriteHeader();
}

// A page holds the item count, P0, then for each item the reference, the right child, a length
// byte and KeyLen key bytes. The count check keeps the reads inside the buffer, since Open matched
// the page size to the record size.
TIndexPage TIndexStream::ReadPage(int32_t rec) {
    std::vector<uint8_t> buf;
    Data.Read(rec, buf);
    TIndexPage page;
    page.Rec = rec;
    int32_t n = GetInt32(buf.data());
    page.P0 = GetInt32(buf.data() + 4);
    // Refuses a page that is its own child; longer cycles are stopped by the depth limit.
    auto validChild = [&](int32_t c) { return c == -1 || (c >= 1 && c <= Data.RecordCount() && c != rec); };
    if (n < 0 || n > MaxItems || !validChild(page.P0)) Damaged(Data.FileName(), "Seite");
    page.Items.resize(size_t(n));
    const uint8_t* p = buf.data() + 8;
    for (TIndexItem& item : page.Items) {
        item.Ref = GetInt32(p);
        item.Child = GetInt32(p + 4);
        if (p[8] > KeyLen || !validChild(item.Child)) Damaged(Data.FileName(), "Seite");
        item.Key.assign(reinterpret_cast<const char*>(p + 9), p[8]);
        p += KeyLen + 9;
    }
    return page;
}

void TIndexStream::WritePage(const TIndexPage& page) {
    if (page.Items.size() > size_t(MaxItems))
        Damaged(Data.FileName(), "Seiten\xFC"
                                 "berlauf");
    std::vector<uint8_t> buf(size_t(PageSize), 0);
    PutInt32(buf.data(), int32_t(page.Items.size()));
    PutInt32(buf.data() + 4, page.P0);
    uint8_t* p = buf.data() + 8;
    for (const TIndexItem& item : page.Items) {
        PutInt32(p, item.Ref);
        PutInt32(p + 4, item.Child);
        size_t len = item.Key.size() > size_t(KeyLen) ? size_t(KeyLen) : item.Key.size();
        p[8] = uint8_t(len);
        std::memcpy(p + 9, item.Key.data(), len);
        p += KeyLen + 9;
    }
    Data.Write(page.Rec, buf);
}

// The allocated record is all zeros and ReadPage refuses 0 as a child, so the page has to be
// written before it is read back.
TIndexPage TIndexStream::NewPage() {
    TIndexPage page;
    page.Rec = Data.Allocate();
    return page;
}

void TIndexStream::ReleasePage(int32_t rec) {
    Data.Release(rec);
}

// Orders by bytes, then by length, then, if duplicates are allowed, by reference: AB comes before
// ABC, and a key with reference 4 before the same key with 7. Without duplicates the reference is
// ignored.
int TIndexStream::Compare(const std::string& k1, int32_t r1, const std::string& k2, int32_t r2) const {
    size_t n = k1.size() < k2.size() ? k1.size() : k2.size();
    int c = n ? std::memcmp(k1.data(), k2.data(), n) : 0;
    if (c != 0) return c < 0 ? -1 : 1;
    if (k1.size() != k2.size()) return k1.size() < k2.size() ? -1 : 1;
    if (!Dups || r1 == r2) return 0;
    return r1 < r2 ? -1 : 1;
}

// Binary search with positions from 1. A hit moves both bounds past k, so l - r is 2; a miss ends
// with 1, and r is the number of smaller items, which names the child to descend into. In A, C, E
// the key C gives k = 2 and r = 1; the key D gives r = 2, the child of C.
bool TIndexStream::SearchPage(const TIndexPage& page, const std::string& key, int32_t ref, int& r,
                              int& k) const {
    int l = 1;
    r = int(page.Items.size());
    k = 0;
    while (l <= r) {
        k = (l + r) / 2;
        int c = Compare(key, ref, page.Items[size_t(k - 1)].Key, page.Items[size_t(k - 1)].Ref);
        if (c <= 0) r = k - 1;
        if (c >= 0) l = k + 1;
    }
    return l - r > 1;
}

// Returns true when up has to be placed in the level above. An empty link hands x itself up, so
// new items enter at a leaf. Pages are written only on the way back, so a duplicate key throws
// before the tree changes.
bool TIndexStream::InsertInto(int32_t rec, const TIndexItem& x, TIndexItem& up, int depth) {
    if (size_t(depth) > MaxTreeDepth) Damaged(Data.FileName(), "Tiefe");
    if (rec == -1) {
        up = x;
        up.Child = -1;
        return true;
    }
    TIndexPage a = ReadPage(rec);
    int r, k;
    if (SearchPage(a, x.Key, x.Ref, r, k)) throw EIndexStreamError(1100, "Key is already defined");
    TIndexItem u;
    if (!InsertInto(ChildOf(a, r), x, u, depth + 1)) return false;
    if (a.Items.size() < size_t(MaxItems)) {
        a.Items.insert(a.Items.begin() + r, u);
        WritePage(a);
        return false;
    }
    // Split: of the 2N + 1 items the first N stay, the middle one moves up, the last N go right.
    TIndexPage b = NewPage();
    // With N = 2, items 10, 20, 30, 40 and a new 25: 10 and 20 stay, 25 moves up, 30 and 40 go to
    // the new page.
    std::vector<TIndexItem> all = a.Items;
    all.insert(all.begin() + r, u);
    a.Items.assign(all.begin(), all.begin() + N);
    up = all[size_t(N)];
    b.Items.assign(all.begin() + N + 1, all.end());
    // The subtree right of the middle item holds keys below the first item of b, so it becomes b's
    // leftmost child before the middle item is pointed at b.
    b.P0 = up.Child;
    up.Child = b.Rec;
    WritePage(a);
    WritePage(b);
    return true;
}

void TIndexStream::Insert(const std::string& key, int32_t ref) {
    // Refused before the tree changes, so the count never wraps.
    if (Keys == INT32_MAX) Damaged(Data.FileName(), "Schl\xFCsselanzahl");
    TIndexItem x{ref, -1, Cut(key)};
    TIndexItem up;
    Path.clear();
    PathAtEnd = false;
    if (InsertInto(RootRec, x, up, 0)) {
        // The tree grows at the top: the old root becomes the leftmost child of a new root with
        // one item. In an empty tree that child is -1 and the new root is a leaf.
        TIndexPage root = NewPage();
        root.P0 = RootRec;
        root.Items.push_back(up);
        WritePage(root);
        RootRec = root.Rec;
    }
    ++Keys;
    WriteIndexHeader();
}

// Repairs child j of c (0 is P0), page aRec, which has fallen to N - 1 items. It borrows from a
// neighbour, or merges when that one has just N: N - 1 items, the separator and N items fill a
// page of 2N. Returns true when c itself falls below N, so that the caller repairs the next level.
bool TIndexStream::Underflow(TIndexPage& c, int32_t aRec, int j) {
    TIndexPage a = ReadPage(aRec);
    int n = int(c.Items.size());
    if (n == 0 || j < 0 || j > n) Damaged(Data.FileName(), "Unterlauf");
    if (j < n) {
        // Balance with the right neighbour.
        int32_t bRec = c.Items[size_t(j)].Child;
        TIndexPage b = ReadPage(bRec);
        int m = int(b.Items.size());
        // k items leave b, counting the one that goes up. For N = 3 and m = 6, k is 2: a gets the
        // separator and one item, and both pages end with 4.
        int k = (m - N + 1) / 2;
        TIndexItem down = c.Items[size_t(j)];
        down.Child = b.P0;
        a.Items.push_back(down);
        if (k > 0) {
            a.Items.insert(a.Items.end(), b.Items.begin(), b.Items.begin() + (k - 1));
            TIndexItem up = b.Items[size_t(k - 1)];
            b.P0 = up.Child;
            up.Child = bRec;
            c.Items[size_t(j)] = up;
            b.Items.erase(b.Items.begin(), b.Items.begin() + k);
            WritePage(a);
            WritePage(b);
            WritePage(c);
            return false;
        }
        a.Items.insert(a.Items.end(), b.Items.begin(), b.Items.end());
        c.Items.erase(c.Items.begin() + j);
        WritePage(a);
        WritePage(c);
        ReleasePage(bRec);
        return c.Items.size() < size_t(N);
    }
    // Balance with the left neighbour.
    int32_t bRec = ChildOf(c, j - 1);
    TIndexPage b = ReadPage(bRec);
    int m = int(b.Items.size());
    int k = (m - N + 1) / 2;
    TIndexItem down = c.Items[size_t(j - 1)];
    // The separator goes to the front of a, so a's old leftmost subtree now lies on its right.
    down.Child = a.P0;
    if (k > 0) {
        std::vector<TIndexItem> items(b.Items.end() - (k - 1), b.Items.end());
        items.push_back(down);
        items.insert(items.end(), a.Items.begin(), a.Items.end());
        TIndexItem up = b.Items[size_t(m - k)];
        a.P0 = up.Child;
        up.Child = aRec;
        c.Items[size_t(j - 1)] = up;
        b.Items.resize(size_t(m - k));
        a.Items = std::move(items);
        WritePage(a);
        WritePage(b);
        WritePage(c);
        return false;
    }
    // Merge into the short page; the neighbour goes.
    std::vector<TIndexItem> items = b.Items;
    items.push_back(down);
    items.insert(items.end(), a.Items.begin(), a.Items.end());
    a.Items = std::move(items);
    a.P0 = b.P0;
    // aRec survives, so the link that led to the neighbour is redirected to it before the
    // separator, whose child was also aRec, is erased.
    if (j - 1 == 0)
        c.P0 = aRec;
    else
        c.Items[size_t(j - 2)].Child = aRec;
    c.Items.erase(c.Items.begin() + (j - 1));
    WritePage(a);
    WritePage(c);
    ReleasePage(bRec);
    return c.Items.size() < size_t(N);
}

// Follows the last children to the greatest item below rec and puts it in place of item k of a,
// keeping that item's child. The change is made in the caller's a, which DeleteFrom then hands to
// Underflow; a copy would lose it.
bool TIndexStream::DeletePredecessor(int32_t rec, TIndexPage& a, int k, int depth) {
    if (size_t(depth) > MaxTreeDepth) Damaged(Data.FileName(), "Tiefe");
    TIndexPage p = ReadPage(rec);
    if (p.Items.empty()) Damaged(Data.FileName(), "leere Seite");
    int32_t q = p.Items.back().Child;
    if (q != -1) {
        if (DeletePredecessor(q, a, k, depth + 1)) return Underflow(p, q, int(p.Items.size()));
        return false;
    }
    TIndexItem pred = p.Items.back();
    pred.Child = a.Items[size_t(k - 1)].Child;
    a.Items[size_t(k - 1)] = pred;
    p.Items.pop_back();
    WritePage(p);
    WritePage(a);
    return p.Items.size() < size_t(N);
}

bool TIndexStream::DeleteFrom(int32_t rec, const std::string& key, int32_t ref, bool& found, int depth) {
    if (size_t(depth) > MaxTreeDepth) Damaged(Data.FileName(), "Tiefe");
    if (rec == -1) return false;
    TIndexPage a = ReadPage(rec);
    int r, k;
    bool inPage = SearchPage(a, key, ref, r, k);
    // On a hit r is k - 1, so q is the subtree left of the found item, where its predecessor lies.
    int32_t q = ChildOf(a, r);
    if (inPage) {
        found = true;
        if (q == -1) {
            a.Items.erase(a.Items.begin() + (k - 1));
            WritePage(a);
            return a.Items.size() < size_t(N);
        }
        if (DeletePredecessor(q, a, k, depth + 1)) return Underflow(a, q, r);
        return false;
    }
    if (DeleteFrom(q, key, ref, found, depth + 1)) return Underflow(a, q, r);
    return false;
}

void TIndexStream::Delete(const std::string& key, int32_t ref) {
    Path.clear();
    PathAtEnd = false;
    bool found = false;
    bool shrunk = DeleteFrom(RootRec, Cut(key), ref, found, 0);
    if (!found) return;
    // The root may hold fewer than N items. Once empty it gives way to its leftmost child, or to
    // -1 when it was a leaf, which leaves an empty tree.
    if (shrunk) {
        TIndexPage root = ReadPage(RootRec);
        if (root.Items.empty()) {
            int32_t old = RootRec;
            RootRec = root.P0;
            ReleasePage(old);
        }
    }
    if (Keys > 0) --Keys;
    WriteIndexHeader();
}

void TIndexStream::PushLevel(int32_t rec, int32_t pos) {
    if (Path.size() >= MaxTreeDepth) Damaged(Data.FileName(), "Tiefe");
    Path.push_back({rec, pos});
}

bool TIndexStream::Find(const std::string& searchKey, int32_t& ref) {
    Path.clear();
    PathAtEnd = false;
    std::string key = Cut(searchKey);
    int32_t rec = RootRec;
    while (rec != -1) {
        TIndexPage page = ReadPage(rec);
        int r, k;
        if (Dups) {
            // Left of every equal key, as if searching with the lowest reference.
            int lo = 0, hi = int(page.Items.size());
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                if (Compare(page.Items[size_t(mid)].Key, 0, key, 0) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            r = lo;
        } else if (SearchPage(page, key, 0, r, k)) {
            PushLevel(rec, k);
            ref = page.Items[size_t(k - 1)].Ref;
            return true;
        }
        // The stored position is the number of items already passed on this page, so Next can go
        // on from there.
        PushLevel(rec, r);
        rec = ChildOf(page, r);
    }
    if (!Dups) return false;
    std::string found;
    int32_t foundRef;
    if (!Next(found, foundRef) || found != key) return false;
    ref = foundRef;
    return true;
}

// Steps to the following item in key order; with an empty path, as after Insert or Delete, it
// starts at the first key. For a root 20 with leaves 10 and 30 it descends to 10, climbs to 20,
// then descends to 30.
bool TIndexStream::Next(std::string& key, int32_t& ref) {
    if (PathAtEnd) return false;
    if (Path.empty()) {
        if (RootRec == -1) {
            PathAtEnd = true;
            return false;
        }
        PushLevel(RootRec, 0);
    }
    // Down the right child of the current item to the leftmost leaf below it.
    TIndexPage page = ReadPage(Path.back().Rec);
    if (Path.back().Pos > int32_t(page.Items.size())) Damaged(Data.FileName(), "Suchpfad");
    int32_t child = ChildOf(page, Path.back().Pos);
    while (child != -1) {
        PushLevel(child, 0);
        page = ReadPage(child);
        child = page.P0;
    }
    // Up while the path stands at the end of its page.
    while (Path.back().Pos >= int32_t(page.Items.size())) {
        Path.pop_back();
        if (Path.empty()) {
            PathAtEnd = true;
            return false;
        }
        page = ReadPage(Path.back().Rec);
    }
    ++Path.back().Pos;
    const TIndexItem& item = page.Items[size_t(Path.back().Pos - 1)];
    key = item.Key;
    ref = item.Ref;
    return true;
}
