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
#include "engine/numkeys.h"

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

} // namespace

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

    start.ProjectListOpen = OpenPreviousLogbookListFile();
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

    const bool prefixOpen = OpenPrefixFile();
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
