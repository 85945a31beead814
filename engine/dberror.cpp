#include "engine/dberror.h"

#include "core/fatal.h"
#include "core/settings.h"
#include "engine/dbfile.h"
#include "engine/dbwrites.h"
#include "engine/isamfile.h"
#include "platform/os/osclock.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

int32_t DbShellStatus = 0;

namespace {

TDbErrorHandler BaseHandler;
TDbErrorHandler* Current = &BaseHandler;
bool Busy = false;

// The exit procedure runs once per program end; a test terminator that returns arms it again.
bool ExitChained = true;
bool ExitRunning = false;
bool StopDuringExit = false;
// A stop was carried out for the method now ending (only seen when a test terminator returns).
bool StopDone = false;

// The data files open when a severe error ended the program. The engine's own exit handler closes
// them as at a normal end, which would clear their in-use flags; setting the flags again afterwards
// makes the next start rebuild their indexes, which may be out of step after such an error.
std::vector<std::string> FilesOpenAtStop;

void MarkFilesOpenAtStop() {
    for (const std::string& path : FilesOpenAtStop) {
        int32_t h = OsInvalidHandle;
        if (!OsOpenFile(path, false, h)) continue;
        const uint8_t inUse = 1;
        uint32_t done = 0;
        OsWriteAt(h, 20, &inUse, 1, done);
        OsCloseFile(h);
    }
}

bool StopMarkerRegistered = false;

// The folder of the last write the disk had no room for, until the program has said so.
bool NoRoomNoted = false;
std::string NoRoomFolder;

void NoteNoRoom(const TDbFile* file) {
    NoteDbNoRoomIn(IsValidDbFile(file) ? file->FileName() : std::string());
}

std::string Pad(long long value, int width) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<size_t>(width - static_cast<int>(s.size())), ' ');
    return s;
}

std::string Hex2(unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFFu);
    return buf;
}

int32_t DisplayedCode(int32_t code) {
    return code >= 0x3000 ? (code & 0xFFF) : code;
}

std::string BaseStamp() {
    TOsLocalTime t = OsLocalTime();
    return "*->  " + Pad(t.Year, 4) + ":" + Pad(t.Month, 2) + ":" + Pad(t.Day, 2) + "  " + Pad(t.Hour, 2) +
           ":" + Pad(t.Minute, 2);
}

} // namespace

int WorstEntryOf(const TDbErrorHandler& h) {
    int worst = -1;
    for (int i = 0; i < h.EntryCount; ++i)
        if (worst < 0 || h.Entries[i].Class > h.Entries[worst].Class) worst = i;
    return worst;
}

TDbErrorHandler* DbErrorHandler() {
    return Current;
}

void SetDbErrorHandler(TDbErrorHandler* handler) {
    Current = handler ? handler : &BaseHandler;
}

int DbErrorClassOf(int32_t code) {
    TDbSavedStatus saved;
    SaveDbStatus(saved);
    DbError = code;
    int cls = DbErrorClass();
    RestoreDbStatus(saved);
    return cls;
}

bool AppendDbLogLines(const std::string& path, const std::vector<std::string>& lines) {
    std::FILE* f = std::fopen(OsResolveFileName(path).c_str(), "ab");
    if (f == nullptr) return false;
    bool ok = true;
    for (const std::string& line : lines) {
        std::string l = line + "\r\n";
        if (std::fwrite(l.data(), 1, l.size(), f) != l.size()) {
            ok = false;
            break;
        }
    }
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

// ---- handler ----

void TDbErrorHandler::Call() {
    if (Hook) Hook();
}

void TDbErrorHandler::ClearEntries() {
    EntryCount = 0;
    for (TDbErrorEntry& e : Entries)
        e = TDbErrorEntry{};
    DbShellStatus = 0;
    ResetDbStatus();
}

void TDbErrorHandler::SetLogFileName(const std::string& name) {
    LogFileName = name.substr(0, 192);
}

std::string TDbErrorHandler::LogFilePath() const {
    if (!LogFileName.empty() && LogFileName[0] == '/') return LogFileName;
    return DataDirectory + LogFileName;
}

int TDbErrorHandler::WorstEntry() const {
    return WorstEntryOf(*this);
}

bool TDbErrorHandler::NamesOtherFile() const {
    if (!IsValidDbFile(InitialFile)) return false;
    for (int i = 0; i < EntryCount; ++i)
        if (Entries[i].File != InitialFile) return true;
    return false;
}

void TDbErrorHandler::HandleError(bool writeToOutput, bool writeToLog) {
    if (DbShellStatus > 2) {
        std::vector<std::string> lines;
        if (NamesOtherFile()) lines.push_back("     InitialFileblock  " + InitialFile->FileName());
        for (TDbContext* c = Context; c != nullptr; c = c->Outer)
            lines.push_back(c->Outer != nullptr ? "     [Utility" + Pad(c->ContextId, 3) + "]"
                                                : "     Utility" + Pad(c->ContextId, 3));
        for (int i = 0; i < EntryCount; ++i) {
            const TDbErrorEntry& e = Entries[i];
            if (IsValidDbFile(e.File)) lines.push_back("     Fileblock  " + e.File->FileName());
            lines.push_back("     - Err: " + std::to_string(DisplayedCode(e.Code)) + " (" +
                            std::to_string(e.Class) + ")  MP: " + std::to_string(e.ContextId) + "/" +
                            std::to_string(e.MethodId & 0xFFF) + "  [SP: " + std::to_string(e.StepId) +
                            "  SN: " + std::to_string(e.StepNr) + "]  KN: " + std::to_string(e.KeyNr) +
                            "  RN: " + std::to_string(e.Ref));
            lines.push_back("     - DF: $" + Hex2(e.FailFunction >> 8) + "  DS: $" +
                            Hex2(e.FailFunction & 0xFF) + "  DE: " + std::to_string(e.OsError));
        }
        lines.push_back(Context != nullptr ? "     - [AA: $]" : "     - AA: $");
        if (writeToOutput) {
            std::fputs("\n", stdout);
            for (const std::string& l : lines)
                std::fprintf(stdout, "%s\n", l.c_str());
            std::fflush(stdout);
        }
        if (writeToLog) {
            lines.insert(lines.begin(), BaseStamp());
            AppendDbLogLines(LogFilePath(), lines);
        }
    }
    if (writeToLog && KeyInconsistency) AppendDbLogLines(LogFilePath(), {BaseStamp(), "PosErrorDeleteKey"});
}

void TDbErrorHandler::PushContext(TDbFile* file, TDbContext& context, uint16_t contextId, uint16_t second) {
    context.ContextId = contextId;
    context.Second = second;
    context.File = file;
    context.Outer = Context;
    Context = &context;
    ClearEntries();
}

void TDbErrorHandler::AddContextError(TDbFile* file, int32_t errorClass, int32_t code, uint16_t keyNr,
                                      int32_t ref, int32_t stepNr) {
    AddError(this, file, errorClass, code, keyNr, ref, stepNr);
    Entries[EntryCount - 1].ContextId = Context != nullptr ? static_cast<uint8_t>(Context->ContextId) : 0;
}

void TDbErrorHandler::PopContext() {
    LeaveGlobalMethod();
    if (Context != nullptr) Context = Context->Outer;
}

// ---- recording ----

bool DbFailedForLackOfRoom(int32_t code) {
    if (code == EsShortWrite) return true;
    const auto full = static_cast<int32_t>(OsErrDiskFull);
    return (code == EsOsFailure || code == EsCloseFailed) && (DbFailOsError == full || LastFileOsError == full);
}

bool DbNoRoomNoted() {
    return NoRoomNoted;
}

std::string DbNoRoomFolder() {
    return NoRoomFolder;
}

void NoteDbNoRoomIn(const std::string& path) {
    NoRoomNoted = true;
    const size_t slash = path.find_last_of('/');
    NoRoomFolder = slash == std::string::npos ? DataDirectory : path.substr(0, slash + 1);
}

void ClearDbNoRoom() {
    NoRoomNoted = false;
    NoRoomFolder.clear();
}

void AddError(TDbErrorHandler* handler, TDbFile* file, int32_t errorClass, int32_t code, uint16_t keyNr,
              int32_t ref, int32_t stepNr) {
    if (handler->EntryCount < DbMaxErrorEntries) ++handler->EntryCount;
    TDbErrorEntry& e = handler->Entries[handler->EntryCount - 1];
    // A write the disk had no room for changes nothing that a later write cannot finish once there is
    // room (what it left undone stays in the page buffers or is undone): not done, not severe, wherever
    // it surfaces, also when a read has to write a changed page out to make room for another.
    const bool noRoom = DbFailedForLackOfRoom(code);
    e.Class = errorClass >= 0 ? errorClass : noRoom ? 2 : DbErrorClassOf(code);
    e.OsError = static_cast<uint16_t>(DbFailOsError & 0xFFFF);
    if (e.Class == 2 && (noRoom || e.OsError == OsErrDiskFull)) NoteNoRoom(file);
    e.Code = code;
    e.KeyNr = keyNr;
    e.Ref = ref;
    e.MethodId = handler->MethodId;
    e.StepId = handler->StepId;
    e.StepNr = stepNr;
    e.ContextId = 0;
    e.FailFunction = DbFailFunction;
    e.File = file;
    DbOk = false;
    DbError = code;
    if (e.Class > DbShellStatus) DbShellStatus = e.Class;
}

void AddFileError(TDbFile* file, int32_t code, int32_t stepNr) {
    AddError(Current, file, -1, code, 0, 0, stepNr);
}

void AddDbError(TDbFile* file, int32_t stepNr) {
    AddFileError(file, DbError, stepNr);
}

void AddDbErrorAt(TDbFile* file, uint16_t keyNr, int32_t ref, int32_t stepNr) {
    AddError(Current, file, -1, DbError, keyNr, ref, stepNr);
}

// ---- method frame ----

bool EnterMethod(TDbFile* file, uint16_t methodId) {
    TDbErrorHandler* h = Current;
    h->StepId = 0;
    h->MethodId = methodId;
    h->ClearEntries();
    if (h->InitialFile == nullptr) h->InitialFile = file;
    if (Busy) {
        AddFileError(file, DsShellBusy, 1);
    } else {
        Busy = true;
        StopDone = false;
    }
    uint16_t group = methodId & 0xF000;
    if (group != 0) {
        int32_t stepNr = group == 0x1000 ? 2 : group == 0x2000 ? 3 : group == 0x3000 ? 4 : 5;
        if (!IsValidDbFile(file))
            AddFileError(file, DsNotAFileObject, stepNr);
        else if (group >= 0x2000 && DbShellStatus == 0)
            file->EnsureOpen();
    }
    return DbShellStatus == 0;
}

void LeaveMethod(TDbFile* /*file*/, bool /*flag*/) {
    // Undo steps run engine calls after a failure: the caller gets the failure's code, not theirs.
    if (DbShellStatus > 0) {
        DbOk = false;
        DbError = Current->Entries[WorstEntryOf(*Current)].Code;
    }
    if (DbShellStatus > 2) DbStopProgram();
    Current->InitialFile = nullptr;
    Current->MethodId = 0;
    Busy = false;
}

bool EnterGlobalMethod(uint16_t methodId) {
    TDbErrorHandler* h = Current;
    h->StepId = 0;
    h->MethodId = methodId;
    h->ClearEntries();
    if (!DbEngineRunning() && methodId != MidStartDbEngine) AddFileError(nullptr, DsEngineNotStarted, 1);
    if (Busy) {
        AddFileError(nullptr, DsShellBusy, 2);
    } else {
        Busy = true;
        StopDone = false;
    }
    return DbShellStatus == 0;
}

void LeaveGlobalMethod() {
    LeaveMethod(nullptr, false);
}

bool DbShellBusy() {
    return Busy;
}

TDbMethodFrame::TDbMethodFrame(TDbFile* file, uint16_t methodId, bool flag)
    : FFile(file), FFlag(flag), FOk(EnterMethod(file, methodId)) {}

TDbMethodFrame::~TDbMethodFrame() {
    LeaveMethod(FFile, FFlag);
}

TDbStep::TDbStep(uint16_t stepId) : FSaved(Current->StepId) {
    Current->StepId = stepId;
}

TDbStep::~TDbStep() {
    Current->StepId = FSaved;
}

// ---- the end of the program ----

void DbRunExitProcedure() {
    if (!ExitChained) return;
    ExitChained = false;
    ExitRunning = true;
    StopDuringExit = false;
    Current->HandleError(true, true);
    if (!StopDuringExit) ForEachDbFile([](TDbFile* file) { file->CloseFileBlockInner(); });
    ExitRunning = false;
}

void DbRegisterStopMarker() {
    if (!StopMarkerRegistered) {
        StopMarkerRegistered = true;
        std::atexit(MarkFilesOpenAtStop);
    }
}

void DbStopProgram() {
    if (ExitRunning) {
        StopDuringExit = true;
        return;
    }
    if (StopDone) return;
    StopDone = true;
    // Kept for a test terminator that returns: the caller then sees the status that ended the program.
    TDbSavedStatus status;
    SaveDbStatus(status);
    int32_t shellStatus = DbShellStatus;
    uint8_t count = Current->EntryCount;
    TDbErrorEntry entries[DbMaxErrorEntries];
    std::copy(std::begin(Current->Entries), std::end(Current->Entries), entries);
    DbRunExitProcedure();
    FilesOpenAtStop.clear();
    ForEachOpenDbFile([](TDbFile* file) {
        std::string dataName, indexName;
        SplitFileBlockName(file->FileName(), dataName, indexName);
        FilesOpenAtStop.push_back(ForceExtension(dataName, "DAT"));
    });
    ProgramEnd(0);
    // Only reached when a test's terminator recorded the end instead of ending the process.
    FilesOpenAtStop.clear();
    ExitChained = true;
    RestoreDbStatus(status);
    DbShellStatus = shellStatus;
    Current->EntryCount = count;
    std::copy(std::begin(entries), std::end(entries), Current->Entries);
}
