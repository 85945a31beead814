// The error model of the data-file objects: the shell status every caller tests, the object layer's
// own status codes, the error entries of the running method, the error handler that reports them at
// the program's end, and the frame every TDbFile operation and global function runs in.
//
// A shell method runs from EnterMethod to LeaveMethod. Inside it every failure becomes an error entry
// (at most four; later ones overwrite the fourth) and DbShellStatus is the highest class among them:
// 0 success, 1 not found or nothing there, 2 no access after the retries were declined, 3 and above
// severe. A severe class ends the program when the method ends: the exit procedure lets the current
// handler log and report the entries, then ProgramEnd (core/fatal.h) ends the process. Callers
// therefore only ever see 0, 1 or 2. Nothing here raises.
//
// Single-threaded; the busy flag detects re-entry (a database call from a key builder, a progress
// handler or a timer while the retry question is open), which is itself severe (0x7062).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDbFile;

// Highest class among the entries of the current (or last) shell method.
extern int32_t DbShellStatus;

// Status codes of the object layer; the top hexadecimal digit gives the class (0x3... 1, 0x4... 2,
// 0x6... 4, 0x7... 5).
enum : int32_t {
    DsRecordDeleted = 0x3001,        // the record read is on the free chain
    DsFileMissing = 0x3023,          // no data file, and it may not be created
    DsCreateDeclined = 0x3028,       // the operator declined to create the missing file
    DsPositionNotFound = 0x303F,     // a saved position finds nothing
    DsNoRecordByRef = 0x3045,        // no further record in reference order
    DsNoFileOfName = 0x304C,         // no data-file object has the logical name asked for
    DsCloseAfterMismatch = 0x600E,   // closing a fileblock of another layout failed
    DsRecordLengthDiffers = 0x600F,  // the data file's record length is not the object's
    DsAutoNumberFailed = 0x6010,     // the next automatic number cannot be formed
    DsEngineNoMemory = 0x601B,       // the engine found no memory to start
    DsEngineStartFailed = 0x601C,    // the engine did not start
    DsNoSlotFree = 0x601E,           // no slot of the open-file ring can be freed
    DsNotAFileObject = 0x601F,       // not a valid data-file object
    DsUndoFailed = 0x6042,           // undoing a change of keys failed
    DsKeyLayoutDiffers = 0x604D,     // the index file's keys are not the object's
    DsEngineNotStarted = 0x7003,     // the engine is not started
    DsNoFileName = 0x7005,           // empty file name
    DsNoKeyTable = 0x7006,           // keys but no key table
    DsNoUserBuffer = 0x7007,         // no record buffer
    DsNoWorkBuffer = 0x7008,         // no work buffer
    DsNoCopyBuffer = 0x7009,         // no last-read copy
    DsRecordTooShort = 0x700A,       // record length 21 or less (below 21 at construction)
    DsTooManyKeys = 0x700B,          // more than 110 keys
    DsKeyTooLong = 0x700D,           // key length above 50
    DsAddMarkNotZero = 0x7011,       // a record to add does not begin with a LongInt 0
    DsUndoOverrun = 0x7012,          // undoing key changes ran past the last key
    DsUpdateNoCurrent = 0x7013,      // update without a current record
    DsUpdateMarkNotZero = 0x7014,    // a record to update does not begin with a LongInt 0
    DsDeleteNoCurrent = 0x7016,      // delete without a current record
    DsTooFewSlots = 0x701A,          // the open-file ring needs more than 6 slots
    DsBadKeyNumber = 0x7025,         // key number 0 or above the key count
    DsKeyNotDefined = 0x7026,        // a key without a definition
    DsAutoFieldOutside = 0x7027,     // the auto-number field lies outside the record buffer
    DsLastKeyNumberBad = 0x702A,     // the index last read is above the key count
    DsNoCurrentRecord = 0x702B,      // next or previous without a current record
    DsVarLengthTooLong = 0x702C,     // a variable length above the buffer size
    DsKeyLengthZero = 0x702D,        // key length 0
    DsFixedBufferSize = 0x702E,      // fixed records: the buffer is not the record length
    DsAutoKeyNotDefined = 0x7031,    // an auto-number on a key without a definition
    DsObjectsRemain = 0x7034,        // the engine cannot stop while data-file objects exist
    DsAutoKeyNotAtEnd = 0x7036,      // the key builder does not end the key with the number
    DsNoKeyBuilder = 0x7037,         // keys but no key builder
    DsDuplicateLogicalName = 0x7038, // an object of this logical name exists
    DsPositionFileInvalid = 0x7040,  // the saved position names no valid object
    DsVarLimitTooSmall = 0x7043,     // a variable read limit below 4
    DsVarLengthTooShort = 0x7044,    // a variable length of 4 or less
    DsNoCurrentByRef = 0x7046,       // next or previous by reference without a current record
    DsVarLengthNotSet = 0x7047,      // add or put of a variable record without a length
    DsEngineStartedAlready = 0x7048, // the engine is started already
    DsBufferChanged = 0x7050,        // delete after the buffer was changed
    DsVarBufferTooSmall = 0x7052,    // variable records: buffer not above the record length
    DsNoLogicalName = 0x7059,        // empty logical name
    DsShellBusy = 0x7062,            // a shell method while another runs
    DsKeylessAddsOnly = 0x7070,      // an update or delete while adds are key-less
};

// Method ids (the group is the top digit: 1 file, 2 lock, 3 key, 4 record methods).
enum : uint16_t {
    MidConstruct = 0x0027,
    MidRebuild = 0x1018,
    MidCloseFileBlock = 0x101A,
    MidDestroy = 0x1028,
    MidDefineKey = 0x1029,
    MidDefineAutoNumber = 0x102A,
    MidSetVarRecLength = 0x1033,
    MidClearRecord = 0x1034,
    MidCurrentRef = 0x103E,
    MidBuildKey = 0x103F,
    MidSavePosition = 0x1046,
    MidSetRetryHandler = 0x1049,
    MidGetRetryHandler = 0x104A,
    MidSetVarRecLimit = 0x104B,
    MidErase = 0x1052,
    MidRecordBuffer = 0x105A,
    MidSetProgressHandler = 0x1066,
    MidSetAutoFlush = 0x106C,
    MidGetAutoFlush = 0x106D,
    MidSettleChanges = 0x106E,
    MidLockFile = 0x2004,
    MidUnlockFile = 0x2005,
    MidNextKeyOnly = 0x301E,
    MidPrevKeyOnly = 0x301F,
    MidSearchKeyOnly = 0x3020,
    MidFindKeyRefOnly = 0x3022,
    MidRecordCount = 0x3036,
    MidKeyPosition = 0x306F,
    MidKeyAtPosition = 0x3070,
    MidKeyCount = 0x307B,
    MidUpdateRecord = 0x4007,
    MidReadByRef = 0x4008,
    MidReadNext = 0x4009,
    MidReadPrev = 0x400A,
    MidDeleteRecord = 0x400D,
    MidAddRecord = 0x400E,
    MidReadSearch = 0x4010,
    MidReadFind = 0x4012,
    MidReadFirst = 0x401B,
    MidReadLast = 0x401C,
    MidRestorePosition = 0x4047,
    MidStartDbEngine = 0x26,
    MidCloseAllDbFileBlocks = 0x44,
    MidStopDbEngine = 0x60,
    MidFindOpenDbFile = 0x65,
};

// Step ids of the inner steps, kept in the entries for the dump log.
enum : uint16_t {
    SidChangeOneKey = 150,
    SidNextKey = 152,
    SidPrevKey = 153,
    SidSearchKey = 154,
    SidFindKeyAndRef = 156,
    SidAssignAutoNumber = 160,
    SidEndOfAdd = 161,
    SidUndoAdd = 162,
    SidAddAllKeys = 163,
    SidAddRecord = 164,
    SidTakeOverKey = 166,
    SidEndOfUpdate = 167,
    SidUndoKeyChanges = 168,
    SidChangeKeys = 169,
    SidUpdateRecord = 170,
    SidEndOfRead = 171,
    SidReadNext = 172,
    SidReadPrev = 173,
    SidReadSearch = 174,
    SidReadFind = 175,
    SidReadFirst = 181,
    SidReadLast = 182,
    SidEndOfDelete = 183,
    SidDeleteKeys = 184,
    SidDeleteRecordData = 185,
    SidDeleteRecord = 186,
    SidCreateFiles = 187,
    SidRebuild = 188,
    SidOpenWithRecovery = 189,
    SidCloseFileBlock = 190,
    SidStartEngine = 191,
    SidEnsureOpen = 192,
    SidRecordCount = 194,
    SidConstruct = 197,
    SidDestroy = 198,
    SidSavePosition = 199,
    SidRestorePosition = 200,
    SidEraseFiles = 203,
    SidFirstByRef = 205,
    SidLastByRef = 206,
    SidPrevByRef = 207,
    SidNextByRef = 208,
    SidCloseAll = 211,
    SidDeleteOneKey = 215,
    SidAddOneKey = 216,
    SidPositionByRef = 218,
    SidKeyCount = 219,
};

struct TDbErrorEntry {
    int32_t Class = 0;
    int32_t Code = 0;
    uint16_t KeyNr = 0;
    int32_t Ref = 0;
    uint16_t MethodId = 0;
    uint16_t StepId = 0;
    int32_t StepNr = 0;
    uint8_t ContextId = 0;
    uint16_t OsError = 0;      // low word of DbFailOsError when recorded
    uint16_t FailFunction = 0; // DbFailFunction when recorded
    TDbFile* File = nullptr;   // nullptr for the global functions
};

// A frame of the data repair window, owned by the caller and linked into the handler's stack.
struct TDbContext {
    uint16_t ContextId = 0;
    uint16_t Second = 0;
    TDbFile* File = nullptr;
    TDbContext* Outer = nullptr;
};

constexpr int DbMaxErrorEntries = 4;

class TDbErrorHandler {
public:
    TDbErrorHandler() = default;
    virtual ~TDbErrorHandler() = default;
    TDbErrorHandler(const TDbErrorHandler&) = delete;
    TDbErrorHandler& operator=(const TDbErrorHandler&) = delete;

    // Runs the hook procedure (only for a tracing mode that the program never switches on).
    virtual void Call();
    // Run at the program's end: reports the entries when the last method ended severely. The base
    // handler writes the long dump (to standard output and/or its log file).
    virtual void HandleError(bool writeToOutput, bool writeToLog);

    // Clears the entries, DbShellStatus and the engine status.
    void ClearEntries();
    // At most 192 characters; a relative name lies in the data directory.
    void SetLogFileName(const std::string& name);

    void PushContext(TDbFile* file, TDbContext& context, uint16_t contextId, uint16_t second);
    void AddContextError(TDbFile* file, int32_t errorClass, int32_t code, uint16_t keyNr, int32_t ref,
                         int32_t stepNr);
    void PopContext();

    uint8_t EntryCount = 0;
    TDbErrorEntry Entries[DbMaxErrorEntries];
    bool KeyInconsistency = false; // a key to delete was missing
    TDbFile* InitialFile = nullptr;
    std::string LogFileName = "IFDErr.Dmp";
    uint16_t MethodId = 0;
    uint16_t StepId = 0;
    TDbContext* Context = nullptr;
    std::function<void()> Hook;

protected:
    // The index of the entry with the highest class (the first of equals), -1 when none.
    int WorstEntry() const;
    // The log file's path, the data directory put in front of a relative name.
    std::string LogFilePath() const;
    // The "InitialFileblock" line is due: an entry names another file than a valid initial file.
    bool NamesOtherFile() const;
};

// The handler that records and reports. At start the base handler; the file manager installs its own.
TDbErrorHandler* DbErrorHandler();
// Installs a handler (not owned); nullptr puts the base handler back.
void SetDbErrorHandler(TDbErrorHandler* handler);

// Recording. A negative class takes the class of the code (DbErrorClass).
void AddError(TDbErrorHandler* handler, TDbFile* file, int32_t errorClass, int32_t code, uint16_t keyNr,
              int32_t ref, int32_t stepNr);
void AddFileError(TDbFile* file, int32_t code, int32_t stepNr);
void AddDbError(TDbFile* file, int32_t stepNr);
// The same with a key number and reference; the code is the current DbError.
void AddDbErrorAt(TDbFile* file, uint16_t keyNr, int32_t ref, int32_t stepNr);

// Method frame. EnterMethod answers true when nothing was recorded (the work may run).
bool EnterMethod(TDbFile* file, uint16_t methodId);
void LeaveMethod(TDbFile* file, bool flag);
bool EnterGlobalMethod(uint16_t methodId);
void LeaveGlobalMethod();
bool DbShellBusy();

// The frame as an object: leaves the method when it goes out of scope.
class TDbMethodFrame {
public:
    TDbMethodFrame(TDbFile* file, uint16_t methodId, bool flag = false);
    ~TDbMethodFrame();
    TDbMethodFrame(const TDbMethodFrame&) = delete;
    TDbMethodFrame& operator=(const TDbMethodFrame&) = delete;
    bool Ok() const { return FOk; }

private:
    TDbFile* FFile;
    bool FFlag;
    bool FOk;
};

class TDbGlobalFrame {
public:
    explicit TDbGlobalFrame(uint16_t methodId) : FOk(EnterGlobalMethod(methodId)) {}
    ~TDbGlobalFrame() { LeaveGlobalMethod(); }
    TDbGlobalFrame(const TDbGlobalFrame&) = delete;
    TDbGlobalFrame& operator=(const TDbGlobalFrame&) = delete;
    bool Ok() const { return FOk; }

private:
    bool FOk;
};

// An inner step: sets its step id for the entries recorded inside it and restores the outer one.
class TDbStep {
public:
    explicit TDbStep(uint16_t stepId);
    ~TDbStep();
    TDbStep(const TDbStep&) = delete;
    TDbStep& operator=(const TDbStep&) = delete;

private:
    uint16_t FSaved;
};

// Appends the lines (each ending with CR LF) to the file, creating it; false when it cannot be opened
// or a write fails (what was not written is dropped).
bool AppendDbLogLines(const std::string& path, const std::vector<std::string>& lines);
// The index of the entry with the highest class (the first of equals), -1 when there is none.
int WorstEntryOf(const TDbErrorHandler& handler);
// The class a code has (as DbErrorClass gives it for DbError).
int DbErrorClassOf(int32_t code);

// Ends the program after a severe error: runs the exit procedure (the handler's report, then the
// close of every file) and ProgramEnd(0). Inside the exit procedure a further severe error only cuts
// the procedure short. When a test terminator returns, the layer is left usable again.
void DbStopProgram();
// Registers, before the engine's first start, the exit handler that sets the in-use flags of the
// data files a severe error left open again after the engine closed them, so that the next start
// rebuilds their indexes.
void DbRegisterStopMarker();
// The exit procedure of the layer, run once at the program's end (normal or stopped).
void DbRunExitProcedure();
