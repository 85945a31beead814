// The record files and B-tree indexes of the earlier 32-bit logbooks.
//
// Data stream file (TDataStream), little-endian:
//   offset               size  content
//        0                 51  kept as read
//       51                  4  file id, 100
//       55                  4  first free record (head of the free chain)
//       59                  4  number of free records
//       63                  4  number of records (in use or free)
//       67                  4  record size R (data part of one record)
//       71                  4  size U of the user header
//       75                  U  user header (the index header of an index file)
//   75 + U + (n-1)*(R+4)    4  record n (from 1): mark -2 in use, else the next free record
//   that + 4                R  record n's data
//
// Index header (TIndexStream, 26 bytes of user header):
//    0  4  kept as read          10  4  maximum items per page, 2N
//    4  1  duplicates allowed    14  4  page size 8 + 2N * (L + 9), equal to R
//    5  1  key length L          18  4  N, minimum items of a page other than the root
//    6  4  number of keys        22  4  root page record, -1 when empty
//
// Page: 4 bytes item count n, 4 bytes leftmost child (-1 in a leaf), then n items of L + 9 bytes:
// reference, child right of the item (-1 in a leaf), key as a short text with room for L.
//
// Keys compare as unsigned bytes, a prefix first; with duplicates equal keys are ordered by their
// reference (signed). The tree is Wirth's B-tree of order N. Everything read is checked against
// the header and the file size; a damaged file fails (-1), never reads outside its buffers.
#pragma once

#include "logapi/zalixfile.h"

#include <cstdint>
#include <string>
#include <vector>

class EIndexStreamError : public EZalixError {
public:
    EIndexStreamError(int32_t code, std::string message) : EZalixError(-1, std::move(message)), Code(code) {}
    int32_t Code;
};

inline constexpr int32_t RecordInUse = -2;

class TDataStream {
public:
    void Open(const std::string& fileName);
    void Close() { File.Close(); }

    int32_t RecordSize() const { return RecSize; }
    int32_t RecordCount() const { return RecCount; }
    int32_t FreeCount() const { return FreeRecs; }
    std::vector<uint8_t> UserHeader;

    void Read(int32_t n, std::vector<uint8_t>& data);
    void Write(int32_t n, const std::vector<uint8_t>& data);
    int32_t Allocate();
    void Release(int32_t n);
    void WriteHeader();
    const std::string& FileName() const { return File.FileName(); }

private:
    int64_t RecordPos(int32_t n) const;
    void CheckRecord(int32_t n) const;
    void WriteMark(int32_t n, int32_t mark);
    TZalixFile File;
    uint8_t Header[75] = {};
    int32_t FirstFree = -1, FreeRecs = 0, RecCount = 0, RecSize = 0;
};

struct TIndexItem {
    int32_t Ref = 0;
    int32_t Child = -1;
    std::string Key;
};

struct TIndexPage {
    int32_t Rec = -1;
    int32_t P0 = -1;
    std::vector<TIndexItem> Items;
};

class TIndexStream {
public:
    void Open(const std::string& fileName);
    void Close() { Data.Close(); }

    void Insert(const std::string& key, int32_t ref); // a duplicate fails with code 1100
    void Delete(const std::string& key, int32_t ref); // a missing pair changes nothing
    bool Find(const std::string& key, int32_t& ref);
    bool Next(std::string& key, int32_t& ref);
    // Puts the search path before the first key.
    void Rewind() {
        Path.clear();
        PathAtEnd = false;
    }

    int32_t KeyCount() const { return Keys; }
    int32_t Root() const { return RootRec; }
    int32_t MinItems() const { return N; }
    int32_t KeyLength() const { return KeyLen; }
    bool Duplicates() const { return Dups; }
    TIndexPage ReadPage(int32_t rec);
    TDataStream& Stream() { return Data; }

private:
    struct TPathLevel {
        int32_t Rec;
        int32_t Pos; // the item the path stands on, 0 = left of the first
    };
    int Compare(const std::string& k1, int32_t r1, const std::string& k2, int32_t r2) const;
    // Binary search of a page: r = items below the pair, found at k (1-based) when found.
    bool SearchPage(const TIndexPage& page, const std::string& key, int32_t ref, int& r, int& k) const;
    int32_t ChildOf(const TIndexPage& page, int r) const {
        return r == 0 ? page.P0 : page.Items[r - 1].Child;
    }
    void WritePage(const TIndexPage& page);
    TIndexPage NewPage();
    void ReleasePage(int32_t rec);
    void WriteIndexHeader();
    bool InsertInto(int32_t rec, const TIndexItem& x, TIndexItem& up, int depth);
    bool DeleteFrom(int32_t rec, const std::string& key, int32_t ref, bool& found, int depth);
    bool DeletePredecessor(int32_t rec, TIndexPage& a, int k, int depth);
    bool Underflow(TIndexPage& c, int32_t aRec, int j);
    void PushLevel(int32_t rec, int32_t pos);
    std::string Cut(const std::string& key) const {
        return key.size() > size_t(KeyLen) ? key.substr(0, KeyLen) : key;
    }

    TDataStream Data;
    bool Dups = true;
    int32_t KeyLen = 0, Keys = 0, MaxItems = 0, PageSize = 0, N = 0, RootRec = -1;
    std::vector<TPathLevel> Path;
    bool PathAtEnd = false;
};
