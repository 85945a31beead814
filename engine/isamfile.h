// The bottom of the ISAM engine: its status globals and codes, and the engine-level file operations
// over the platform's file primitives.
//
// Nothing in the engine raises. Every operation resets the status first and reports through the
// globals below; callers test DbOk after each call. A failing primitive leaves its DOS-style function
// code and the Windows error number in LastFileFunction/LastFileOsError; the first failure after a
// reset is also kept in DbFailFunction/DbFailOsError, so a later failure never hides it.
#pragma once

#include <cstdint>
#include <string>

// Status globals, one set for the whole process.
extern bool DbOk;
extern int32_t DbError;
extern uint16_t DbFailFunction;
extern int32_t DbFailOsError;
extern uint16_t LastFileFunction;
extern int32_t LastFileOsError;

struct TDbSavedStatus {
    bool Ok = true;
    int32_t Error = 0;
    uint16_t FailFunction = 0;
    int32_t FailOsError = 0;
};

void ResetDbStatus();
void SaveDbStatus(TDbSavedStatus& saved);
void RestoreDbStatus(const TDbSavedStatus& saved);
// 0 success; 1 not found or nothing there; 2 no access (lock, drive, path); 3 and 4 severe.
int EngineStatusClass();

// DOS-style function codes of the primitives, kept in the error logs.
constexpr uint16_t FnClose = 0x3E00;
constexpr uint16_t FnDelete = 0x4100;
constexpr uint16_t FnFlush = 0x6800;
constexpr uint16_t FnPosition = 0x4201;
constexpr uint16_t FnOpen = 0x6C00;
constexpr uint16_t FnSeek = 0x4200;
constexpr uint16_t FnSize = 0x4202;
constexpr uint16_t FnRead = 0x3F00;
constexpr uint16_t FnRename = 0x5600;
constexpr uint16_t FnTruncate = 0x4000;
constexpr uint16_t FnWrite = 0x4000;
constexpr uint16_t FnExists = 0x4300;

// Engine status codes.
enum : int32_t {
    EsPathNotFound = 9900,
    EsTooManyOpenFiles = 9901,
    EsFileNotFound = 9903,
    EsInvalidHandle = 9904,
    EsInvalidAccess = 9908,
    EsFewBuffersAllocated = 10000,
    EsFileInUse = 10010,
    EsRecordTooShort = 10020,
    EsNoHeaderMemory = 10030,
    EsNoSectionBuffer = 10040,
    EsTooManyKeys = 10050,
    EsBadKeyLength = 10055,
    EsHeaderTooManyKeys = 10060,
    EsReadOnly = 10065,
    EsShortRead = 10070,
    EsShortWrite = 10075,
    EsNotOpen = 10080,
    EsNoFileBlockMemory = 10090,
    EsNoOpenMemory = 10100,
    EsBadPageSize = 10120,
    EsBadIndexKeyLength = 10121,
    EsTooManyItems = 10122,
    EsKeyTooLong = 10125,
    EsRecordZero = 10130,
    EsRecordOutOfRange = 10135,
    EsOsFailure = 10140,
    EsCloseFailed = 10160,
    EsBadKeyNumber = 10164,
    EsFreeChainDamaged = 10170,
    EsJournalFailed = 10180,
    EsKeyNotFound = 10200,
    EsRecordMarkUnreadable = 10205,
    EsNoKeyFound = 10210,
    EsHeaderMismatch = 10215,
    EsKeyRefNotFound = 10220,
    EsKeyExists = 10230,
    EsNoNextKey = 10250,
    EsNoPrevKey = 10260,
    EsKeyRefAbsent = 10270,
    EsIndexEmptyAt = 10280,
    EsIndexEmptyPos = 10285,
    EsReadOnlyOsFailure = 10397,
    EsSaveRenameFailed = 10399,
    EsNoDataNoSave = 10410,
    EsNoRestructureMemory = 10411,
    EsRecordTooLong = 10412,
    EsBrokenChain = 10415,
    EsPositionAboveScale = 10420,
    EsScaleZero = 10425,
    EsJournalReadOnly = 10440,
    EsNotAFileBlock = 10445,
    EsAlreadyStarted = 10450,
    EsTooFewBuffers = 10451,
    EsNotStarted = 10455,
    EsStoppedByHook = 10460,
    EsSaveAndDataExist = 10465,
    EsKeyBuilderFailed = 10470,
    EsConverterFailed = 10475,
    EsLogWriteBase = 9500,
};

struct TAppendBuffer;

// One open operating-system file of the engine. The whole path is kept (no 64-character cut);
// a path beyond the system's limit fails to open with 9900.
struct TEngineFile {
    int32_t Handle = -1;
    std::string Path;
    int64_t Position = 0;
    // Non-zero while reads of this file may be served from the engine's block cache (FileUseReadCache).
    uint64_t CacheOwner = 0;
    // Writes collected while the file is filled in one go (FileBufferAppends); owned by the record,
    // given back by FileClose. A record holding one is not copied.
    TAppendBuffer* Appends = nullptr;
};

bool FileCreate(TEngineFile& file);
bool FileOpen(TEngineFile& file, bool shared, bool readOnly);
bool FileClose(TEngineFile& file);
bool FileDelete(TEngineFile& file);
// Renames by name; refuses an existing target. On success the record names the new file.
bool FileRename(TEngineFile& file, const std::string& newName);
bool FileFlush(TEngineFile& file);
// The file's name made durable in its directory.
bool FileSyncName(TEngineFile& file);
int64_t FileSize(TEngineFile& file);
int64_t FilePosition(TEngineFile& file);
bool FileSeek(TEngineFile& file, int64_t position);
// Reads exactly count bytes; fewer is 10070 (the bytes read are in the buffer).
bool FileReadAt(TEngineFile& file, int64_t position, uint32_t count, void* buffer);
bool FileReadNext(TEngineFile& file, void* buffer, uint32_t count);
// Writes count bytes; a count of 0 truncates the file at the position. Fewer written is 10075.
bool FileWriteAt(TEngineFile& file, int64_t position, uint32_t count, const void* buffer);
bool FileWriteNext(TEngineFile& file, const void* buffer, uint32_t count);
bool FileTruncateHere(TEngineFile& file);
// Lets small reads of this open file be served from a process-wide cache of its blocks until it is
// closed or opened again. The cache only ever holds what the file holds: every write and truncation
// through the record goes to the file first and then into the cached blocks, so nothing on disk
// changes by it. Meant for the data files of fileblocks, which are opened exclusively.
void FileUseReadCache(TEngineFile& file);
bool FileZeroFill(TEngineFile& file, int64_t position, int64_t count);
// Collects the writes of this open file that continue one another (the records appended while a file
// is filled in one go) in a buffer of up to bytes, written in one go when it is full. The files still
// see their writes in the order they were made: the collected bytes are written before any other
// write, truncation, size query or flush of this file, before a read that reaches them, before any
// write to another engine file and before files are created, opened, renamed or deleted. A writer
// killed meanwhile thus leaves every file as it was at an earlier moment, short of at most the
// collected writes. A write that fails when the buffer is written is reported by the call that wrote
// it; the bytes not written are lost, and every later use of the file fails with that status until
// it is closed, so that nothing (a header in particular) is written after them. bytes 0 writes what
// is collected and ends the collecting (false when that write failed).
bool FileBufferAppends(TEngineFile& file, uint32_t bytes);
// Writes what is collected for the file now; true when nothing was collected.
bool FileWriteAppends(TEngineFile& file);
// Leaves DbOk and DbError alone; an absent file is kept as the first failure when none is yet.
bool FileExists(const std::string& name);
// Copies, refusing an existing target (10075 when the copy fails); then deletes the source if asked.
bool FileCopyAndDelete(const std::string& source, const std::string& target, bool deleteSource);
// nullptr instead of an exception when memory runs out; nullptr for a size of 0 or below.
void* SafeGetMem(int64_t size);
void SafeFreeMem(void* p);
// Test seam: refuses SafeGetMem beyond this many bytes in use (0: no limit).
void SetEngineMemoryBudget(int64_t bytes);
void DbSleep(uint32_t milliseconds);

// "data;index" names two base names; without ";" both are the whole name. A third part, when given,
// names the save copy's base (SaveCopyBaseName).
void SplitFileBlockName(const std::string& name, std::string& dataName, std::string& indexName);
std::string SaveCopyBaseName(const std::string& name);
// Replaces the extension after the last '.' (one not followed by a path separator) or appends one.
std::string ForceExtension(const std::string& baseName, const std::string& extension);

struct TFileBlock;
// Collects the appends to the open fileblock's data file (FileBufferAppends) until it is closed: for
// a file filled in one go whose index is built afterwards, where a writer killed meanwhile leaves a
// file the next open rebuilds anyway. Refused (status set) for a read-only or unknown fileblock.
bool EngineBufferAppends(TFileBlock* fb);
// Test seam: the size of the buffer EngineBufferAppends takes (0: the normal 256 KB).
void SetEngineAppendBufferBytes(uint32_t bytes);
