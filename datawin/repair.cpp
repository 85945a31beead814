#include "datawin/repair.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalog.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/dbfilebase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstring>

bool (*RunAutobackupHook)(bool noQuestion, int force) = nullptr;

namespace {

struct TGroupFile {
    bool (*Open)();
    void (*Close)();
    TDbFile** File;
    std::string (*Name)(); // the logical (and stored) name of the group's file
};

std::string LogbookName() {
    return LogbookQsoFileName("LB3");
}
std::string StatisticsName() {
    return NumberedFileName("QVST", CurrentLogbookNumber);
}
template <const char* N> std::string Fixed() {
    return N;
}
constexpr char Ldk[] = "QV3LDK";
constexpr char CallList[] = "QV3CBUCH";
constexpr char CallNotes[] = "QVCNOTE";
constexpr char Prefixes[] = "QVPREFIX";
constexpr char Dok[] = "QV3DOK";
constexpr char CallData[] = "QV3CALL";
constexpr char Iota[] = "QV3IOTA";

const std::array<TRepairGroup, RepairGroupCount> Groups{{
    {"aktuelles Logbuch", "aktuelles Logbuch", 0},
    {"LDK, Gebiete 2", "LDK, Gebiete 2", 624},
    {"Call-Liste", "Call-Liste", 0},
    {"Call-Notizen", "Call-Notizen", 298},
    {"Pr\xE4"
     "fix, DXCC",
     "Pr\xE4"
     "fix, DXCC",
     181},
    {"Statistik", "Statistik", 40},
    {"DOK, Gebiete 1", "DOK, Gebiete1", 624},
    {"Hintergrunddaten (DIG,AGCW,ExCall...)", "Call-Hintergrunddaten", 0},
    {"IOTA", "IOTA", 587},
}};

const std::array<TGroupFile, RepairGroupCount> GroupFiles{{
    {OpenLogbookQsoFile, CloseLogbookQsoFile, &LogbookFile, LogbookName},
    {OpenLdkFile, CloseLdkFile, &LdkFile, Fixed<Ldk>},
    {OpenCallListFile, CloseCallListFile, &CallListFile, Fixed<CallList>},
    {OpenCallNoteFile, CloseCallNoteFile, &CallNoteFile, Fixed<CallNotes>},
    {OpenPrefixFile, ClosePrefixFile, &PrefixFile, Fixed<Prefixes>},
    {OpenStatisticsFile, CloseStatisticsFile, &StatisticsFile, StatisticsName},
    {OpenDokFile, CloseDokFile, &DokFile, Fixed<Dok>},
    {OpenCallDataFile, CloseCallDataFile, &CallDataFile, Fixed<CallData>},
    {OpenIotaFile, CloseIotaFile, &IotaFile, Fixed<Iota>},
}};

std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// lstat of a name in the data directory: a regular file, not a link.
bool IsRegularFile(const std::string& path, struct stat& info) {
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The owner's write permission for an entry of any kind; a link is left alone, so that nothing
// outside the data directory changes.
void MakeWritable(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || (info.st_mode & S_IWUSR) != 0) return;
    (void)chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR);
}

std::vector<std::string> DataDirectoryNames() {
    std::vector<std::string> names;
    DIR* dir = opendir(DataDirectory.empty() ? "." : DataDirectory.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Closes a file by all its users; the number of users it had, 0 when it was not open.
int CloseCompletely(TDbFile*& file, void (*close)()) {
    int users = 0;
    while (file != nullptr) {
        ++users;
        close();
    }
    return users;
}

} // namespace

bool KeepLiveRecord(const void* oldRecord, void* newRecord, uint16_t& length) {
    std::memcpy(newRecord, oldRecord, length);
    int32_t mark = 0;
    std::memcpy(&mark, oldRecord, sizeof mark);
    return mark == 0;
}

void RestructureDataFile(TDbFile* file, uint16_t newLength, uint16_t limit,
                         const TRecordConverter& converter) {
    TDbErrorHandler* handler = DbErrorHandler();
    TDbContext context;
    handler->PushContext(file, context, 1, 3);
    int32_t code = 0;
    // The object layer opens every file for writing, so a read-only object never reaches this point.
    if (newLength <= 20)
        code = DsRecordTooShort;
    else if (file->VariableRecords() && newLength >= limit)
        code = DsVarBufferTooSmall;
    else if (!file->VariableRecords() && newLength != limit)
        code = DsFixedBufferSize;
    if (code != 0) {
        handler->AddContextError(file, 5, code, 0, 0, 2);
        handler->PopContext();
        return;
    }
    file->CloseFileBlock();
    if (DbShellStatus != 0) {
        handler->PopContext();
        return;
    }
    const std::string logical = file->LogicalName();
    ShowIndexRebuildProgress(logical, 0, 0, 0, 0, nullptr, 0);
    if (file->VariableRecords()) {
        const uint16_t growth =
            file->BufferSize() < limit ? static_cast<uint16_t>(limit - file->BufferSize()) : uint16_t{0};
        ReorgVarFile(file->FileName(), newLength, file->RecordLength(), growth, converter);
    } else {
        ReorgFixedFile(file->FileName(), newLength, file->RecordLength(), converter);
    }
    const int errorClass = DbErrorClass();
    const int32_t error = DbError;
    ShowIndexRebuildProgress(logical, 2, 0, 0, 0, nullptr, 0);
    if (errorClass != 0) handler->AddContextError(file, errorClass, error, 0, 0, 3);
    handler->PopContext();
}

const TRepairGroup& RepairGroup(int group) {
    return Groups.at(static_cast<size_t>(group));
}

void RepairDataGroup(int group, const TRepairStatus& status) {
    if (group < 0 || group >= RepairGroupCount) return;
    if (status) status(group, RepairStartedText);
    const TGroupFile& g = GroupFiles[static_cast<size_t>(group)];
    // The index is built anew from the data in any case. One damaged in a way the open does not
    // recognise would end the program at the open, so while nobody has the file open it goes first.
    const std::string name = g.Name();
    // Only regular files are repaired: a data file that is a link (or anything else) is left alone.
    struct stat dataInfo {};
    const std::string data = DataDirectory + name + ".DAT";
    if (name.empty() || (lstat(data.c_str(), &dataInfo) == 0 && !S_ISREG(dataInfo.st_mode))) {
        if (status) status(group, RepairEndedText);
        return;
    }
    if (FindOpenDbFile(name) == nullptr) {
        const std::string index = DataDirectory + name + ".IX";
        struct stat info {};
        if (IsRegularFile(index, info)) (void)unlink(index.c_str());
    }
    if (g.Open()) {
        TDbFile* file = *g.File;
        const uint16_t length = Groups[static_cast<size_t>(group)].ReorgLength;
        if (length != 0) {
            RestructureDataFile(file, length, length, KeepLiveRecord);
            if (DbShellStatus == 0) file->Rebuild();
        } else {
            file->Rebuild();
        }
        g.Close();
    }
    if (status) status(group, RepairEndedText);
}

void PrepareDataDirectoryForRepair() {
    const std::vector<std::string> names = DataDirectoryNames();
    for (const std::string& name : names)
        MakeWritable(DataDirectory + name);
    for (const std::string& name : names) {
        const std::string upper = Upper(name);
        if (upper.size() < 3 || upper.compare(upper.size() - 3, 3, "DAT") != 0) continue;
        const std::string path = DataDirectory + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) || info.st_size != 0) continue;
        (void)unlink(path.c_str());
        if (upper.size() < 4 || upper[upper.size() - 4] != '.') continue;
        const std::string base = path.substr(0, path.size() - 4);
        // The save copy and the index keep the spelling of the data file's extension.
        const bool lower = name.compare(name.size() - 3, 3, "dat") == 0;
        const std::string alt = base + (lower ? ".alt" : ".ALT");
        const std::string index = base + (lower ? ".ix" : ".IX");
        struct stat altInfo {};
        if (IsRegularFile(alt, altInfo)) (void)rename(alt.c_str(), path.c_str());
        struct stat indexInfo {};
        if (IsRegularFile(index, indexInfo)) (void)unlink(index.c_str());
    }
}

void RepairAllData(const TRepairStatus& status) {
    PrepareDataDirectoryForRepair();
    for (int group = 0; group < RepairGroupCount; ++group)
        RepairDataGroup(group, status);
    ShowInfo("Reparatur der Dateien beendet");
    if (!AutobackupOption || RunAutobackupHook == nullptr) return;
    // The backup copies these files, so they are closed meanwhile and opened again by as many users.
    const int callList = CloseCompletely(CallListFile, CloseCallListFile);
    const int callNotes = CloseCompletely(CallNoteFile, CloseCallNoteFile);
    const int logbook = CloseCompletely(LogbookFile, CloseLogbookQsoFile);
    (void)RunAutobackupHook(AutobackupNoQuestionOption, 1);
    for (int i = 0; i < callList; ++i)
        OpenCallListFile();
    for (int i = 0; i < callNotes; ++i)
        OpenCallNoteFile();
    for (int i = 0; i < logbook; ++i)
        OpenLogbookQsoFile();
}
