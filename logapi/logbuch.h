// The logbooks of the earlier 32-bit product: "logqsos.dat", the per-logbook indexes and order
// lists, and the open logbook.
//
// "logqsos.dat", little-endian (bytes not listed are kept as they are):
//   offset        size  content
//      100           4  change stamp
//      110           4  magic 0x4254430A (0x42544301 marks the older variant, rewritten on open)
//      122           4  file offset of block 1 (behind the NextFree table)
//      126           4  block size, 50
//   1000 + 4n        4  stamp n: 0 for "logAllCalls.idx", 1 to 99 for the order lists of logbook n
//   2000 + 96(n-1)  96  directory entry of logbook n (TLogbuchInfo)
//  12000 + 4k        4  NextFree head of size class k (1 to 1280, records of 50k bytes), -1 = none
//   block b starts at (offset of block 1) + (b - 1) * 50
//
// Stored QSO record, L bytes from a block boundary:
//      0  4  start mark "*TC" 0x0A          9  2  logbook number (in use)
//      4  4  length L (multiple of 50,      9  4  next free record of the class, -1 = last (deleted)
//            50 to 64000)                  11  e  tagged encoding, then zero bytes
//      8  1  deleted (0 in use, 1 deleted) L-8 4  length L again
//                                          L-4 4  end mark "*TC" 0x0B
//
// Order list ".seq": 32-bit units: magic 0x42010142, stamp, count C, C record handles.
#pragma once

#include "logapi/datastream.h"
#include "logapi/qso.h"
#include "logapi/statistik.h"
#include "logapi/zalix32api.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t ZalixMagic = 0x4254430A;
inline constexpr uint32_t ZalixOldMagic = 0x42544301;
inline constexpr uint32_t RecNrListeMagic = 0x42010142;
inline constexpr int32_t ZalixBlockSize = 50;
inline constexpr int32_t MaxZalixRecSize = 64000;
inline constexpr int32_t ZalixSizeClasses = 1280;
inline constexpr int64_t ZalixNextFreeTable = 12000;
inline constexpr int64_t ZalixFirstBlockMin = ZalixNextFreeTable + 4 * (ZalixSizeClasses + 1);

class ELogbuch : public EZalixError {
public:
    explicit ELogbuch(std::string message) : EZalixError(-1, std::move(message)) {}
};

class EDOKStatistik : public EZalixError {
public:
    explicit EDOKStatistik(std::string message) : EZalixError(-1, std::move(message)) {}
};

struct TLogQSO {
    bool Deleted = false;
    uint16_t LogNr = 0;
    int32_t Blocks = 0;
    int32_t Length = 0;
    TOwnedQso Qso;
};

// The stored record of a QSO; one that would pass 64000 bytes fails (-1).
std::vector<uint8_t> BuildRecordImage(const TQSO& qso, uint16_t logNr);

class TZalixDataFile {
public:
    void Open(const std::string& fileName);
    void Close() { File.Close(); }
    const std::string& FileName() const { return File.FileName(); }

    uint32_t ReadChangeStamp() const { return ReadUInt(100); }
    void WriteChangeStamp(uint32_t stamp) { WriteUInt(100, stamp); }
    uint32_t ReadStamp(int n) const { return ReadUInt(1000 + 4 * n); }
    void WriteStamp(int n, uint32_t stamp) { WriteUInt(1000 + 4 * n, stamp); }
    TLogbuchInfo ReadInfo(int n) const;
    void ReadInfos(TLogbuchInfos& infos) const;

    int32_t BlockCount() const;
    int64_t BlockPos(int32_t b) const;
    int32_t NextFree(int sizeClass) const { return int32_t(ReadUInt(ZalixNextFreeTable + 4 * sizeClass)); }

    int32_t AddRec(const TLogQSO& q);
    // Writes a built image to a new record (reusing a free one of its class); the handle.
    int32_t AddImage(const std::vector<uint8_t>& image);
    // Overwrites the record at h, which must be in use and of the image's length.
    void WriteImageAt(int32_t h, const std::vector<uint8_t>& image);
    void ReadRec(int32_t h, TLogQSO& q) const;
    void DeleteRec(int32_t h);

private:
    struct TRecHead {
        bool StartMarkOk;
        int32_t Length;
        uint8_t Deleted;
        int32_t NextFree;
    };
    TRecHead ReadHead(int32_t h) const;
    uint32_t ReadUInt(int64_t pos) const;
    void WriteUInt(int64_t pos, uint32_t v);
    TZalixFile File;
    int64_t FirstBlock = 0;
};

class TRecNrListe {
public:
    void Open(const std::string& fileName);
    // Writes magic, stamp, count and handles back when changed, then closes.
    void Close();
    const std::string& FileName() const { return File.FileName(); }

    int32_t Count() const { return int32_t(Handles.size()); }
    int32_t Get(int32_t pos) const; // from 1
    void Insert(int32_t pos, int32_t h);
    void InsertBefore(int32_t h, int32_t next);
    void Add(int32_t h);
    void Delete(int32_t pos);
    void DeleteEintrag(int32_t h);
    bool Contains(int32_t h) const;
    uint32_t Stamp() const { return ListStamp; }
    void SetStamp(uint32_t stamp);

private:
    TZalixFile File;
    std::vector<int32_t> Handles;
    uint32_t ListStamp = 0;
    bool Changed = false;
};

class TAbstractLogbuch {
public:
    virtual ~TAbstractLogbuch() = default;
    virtual void MarkChanged(bool changed) = 0;
    TZalixDataFile DataFile;
    bool Changed = false;
};

enum TKeyKind { KeyDate = 0, KeyCall = 1, KeyAllCalls = 2 };

class TLogBuch : public TAbstractLogbuch {
public:
    // Opens logbook logNr of the data directory (which ends with '/').
    void Open(const std::string& dataDir, uint16_t logNr);
    // Writes stamps and order lists back and closes every file; the first failure is raised
    // after everything was closed.
    void Close();

    int32_t AddQSO(const TQSO& qso, TDXCCListe* dxcc);
    int32_t UpdateQSO(int32_t h, const TQSO& qso, TDXCCListe* dxcc);
    void GetQSO(int32_t h, TOwnedQso& out);
    // Fails (-1) for a record handle outside this logbook's order lists: a stale handle may
    // name another logbook's QSO by now.
    void CheckOwnHandle(int32_t h) const;
    int32_t HandleAt(uint8_t order, int32_t nr) const;
    int32_t NumQSOs() const { return CallIdx.KeyCount(); }
    void MarkChanged(bool changed) override;

    void AddKey(int kind, int32_t h, const TQSO& qso, TIndexStream& index, TRecNrListe* list);
    void DeleteKey(int kind, int32_t h, const TQSO& qso, TIndexStream& index, TRecNrListe* list);

    TIndexStream DateIdx, CallIdx, AllCallsIdx;
    TRecNrListe DateSeq, CallSeq;
    TDOKListe DOKListe;

private:
    void CheckStatistics(const TQSO* old, const TQSO& qso, const TDXCCListe* dxcc) const;
    void CountStatistics(const TQSO& qso, int32_t delta, TDXCCListe* dxcc);
    uint16_t LogNr = 0;
};

// The directory of the logbooks alone.
class TLogbuecher : public TAbstractLogbuch {
public:
    void Open(const std::string& dataDir);
    void ReadInfos(TLogbuchInfos& infos) const { DataFile.ReadInfos(infos); }
    void MarkChanged(bool) override {}
};

// The data directory below a base path (which ends with '/').
std::string ZalixDataDir(const std::string& basePath);
