#include "contestapp/morvikstart.h"

#include "contestapp/morviksetup.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "engine/isamfile.h"
#include "engine/numkeys.h"
#include "platform/os/codepage.h"
#include "platform/os/osentry.h"
#include "platform/os/osfile.h"

const char* const MorvikPrefixMissingText =
    "Achtung: Die Pr\xE4"
    "fixdatei konnte nicht gefunden werden bzw. ist leer. Ohne diese Datei kann das Programm nicht "
    "korrekt arbeiten!\r\n"
    "Kopieren Sie die Datei QVPREFIX.DAT mit ihrer Indexdatei aus dem Datenverzeichnis des "
    "Hauptprogramms oder aus dem Programmpaket in dieses Verzeichnis und starten Sie das Programm neu.";

namespace {

bool FileHasRecord(TDbFile* file) {
    if (file == nullptr) return false;
    file->ReadFirst(1);
    return DbShellStatus == 0;
}

// The engine opens a data file on its first use, and a file that exists but cannot be opened then
// ends the program at once with a box that names neither the file nor the cause. Its two files are
// tried first; a missing one is made by the engine. The path of the one that fails, and why.
bool ProjectListFilesOpen(TDbFile& file, std::string& failedPath, uint32_t& osError) {
    for (const char* extension : {"DAT", "IX"}) {
        const std::string path = OsResolveFileName(ForceExtension(file.FileName(), extension));
        if (!OsFileExists(path)) continue;
        int32_t handle = OsInvalidHandle;
        if (!OsOpenFile(path, false, handle)) {
            failedPath = path;
            osError = OsLastError();
            return false;
        }
        OsCloseFile(handle);
    }
    return true;
}

// The prefix table's two pairs of files, copied from the build into a directory that lacks them: a
// pair whose data file is missing, and the prefix file when it holds nothing (an earlier start
// without the table made it empty). Files the operator has are never replaced otherwise.
void CopySuppliedFilePair(const std::string& name, bool replace) {
    if (MorvikSuppliedData.empty()) return;
    const std::string from = MorvikSuppliedData + name, to = DataDirectory + name;
    if (!OsFileExists(from + ".DAT") || !OsFileExists(from + ".IX")) return;
    if (!replace && OsFileExists(to + ".DAT")) return;
    for (const char* extension : {".DAT", ".IX"}) {
        OsDeleteFile(to + extension);
        OsCopyFile(from + extension, to + extension);
    }
}

} // namespace

std::string MorvikSuppliedData;

std::string MorvikProjectListText(const std::string& path, uint32_t osError) {
    std::string reason;
    if (osError == OsErrAccessDenied)
        reason = "Zugriff verweigert (schreibgesch\xFCtzt, nicht lesbar oder ein Verzeichnis)";
    else if (osError == OsErrSharingViolation)
        reason = "sie wird von einem anderen Programm benutzt";
    else
        reason = "Fehler " + std::to_string(osError);
    return "Die Logbuchliste " + Utf8ToCp1252(path) +
           " kann nicht ge\xF6"
           "ffnet werden: " +
           reason + ". Das Programm wird beendet.";
}

TMorvikStart MorvikStartUp() {
    TMorvikStart start;
    if (!StartFileManager()) return start;
    start.EngineStarted = true;

    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        if (DbShellStatus != 0) {
            SetupFile->ClearRecord();
            SetupFile->AddRecord();
            start.SetupRecordAdded = DbShellStatus == 0;
        }
        if (DbShellStatus == 0 && SetupBuffer->CurrentLogbookNumber > 0)
            CurrentLogbookNumber = SetupBuffer->CurrentLogbookNumber;
        CloseSetupFile();
    }

    // A folder in the list's place: the catalogue would only pass the list over, but without it there
    // is no logbook to log into, so it ends the start as a list that cannot be read.
    std::string failedPath;
    uint32_t osError = 0;
    for (const char* extension : {".DAT", ".IX"}) {
        const std::string path = OsResolveFileName(DataDirectory + "QVPRO" + extension);
        if (failedPath.empty() && OsIsOtherThanFile(path, true)) failedPath = path;
    }
    if (!failedPath.empty()) {
        ShowInfo(MorvikProjectListText(failedPath, OsErrAccessDenied));
        start.ProjectListFailed = true;
    } else {
        start.ProjectListOpen = OpenPreviousLogbookListFile();
    }
    if (start.ProjectListOpen && !ProjectListFilesOpen(*PreviousLogbookListFile, failedPath, osError)) {
        ShowInfo(MorvikProjectListText(failedPath, osError));
        ClosePreviousLogbookListFile();
        start.ProjectListOpen = false;
        start.ProjectListFailed = true;
    }
    if (start.ProjectListOpen) {
        PreviousLogbookListFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        if (DbShellStatus != 0) {
            PreviousLogbookListFile->ReadFirst(1);
            if (DbShellStatus != 0) PreviousLogbookListFile->ClearRecord();
        }
        CurrentLogbookNumber = PreviousLogbookListBuffer->ProjectNumber;
    }

    MorvikLoadSetup(start.SetupRecordAdded);

    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus != 0) {
            Setup2File->ClearRecord();
            Setup2File->AddRecord();
        }
    }

    CopySuppliedFilePair("QVPREFIX", false);
    CopySuppliedFilePair("QVPREFES", false);
    bool prefixOpen = OpenPrefixFile();
    if (!prefixOpen || !FileHasRecord(PrefixFile)) {
        if (prefixOpen) ClosePrefixFile();
        CopySuppliedFilePair("QVPREFIX", true);
        prefixOpen = OpenPrefixFile();
    }
    if (!prefixOpen || !FileHasRecord(PrefixFile)) {
        start.PrefixFileEmpty = true;
        ShowInfo(MorvikPrefixMissingText);
    }
    OpenOwnPrefixFile();
    OpenSpecialPrefixFile();
    return start;
}

void MorvikShutDown(const TMorvikStart& start) {
    if (!start.EngineStarted) return;
    ClosePrefixFile();
    CloseSpecialPrefixFile();
    CloseOwnPrefixFile();
    CloseSetup2File();
    MorvikSaveSetup();
    if (start.ProjectListOpen) ClosePreviousLogbookListFile();
    StopFileManager();
}

bool MorvikContestListEmpty() {
    return !FileHasRecord(ContestHeaderFile);
}
