/*
 * Moves the settings between the globals and the single records of two setup files. A load applies
 * the first record, then the second, then resolves the own DXCC prefix and finishes with the names
 * that depend on it. A save positions on each record, fills its buffer and updates it.
 */
#include "datafiles/setupfiles.h"

#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/opdate.h"

bool (*SetupResolveOwnPrefixHook)(const std::string& callsign, std::string& dxccPrefix) = nullptr;
void (*SetupMenuColoursHook)() = nullptr;

namespace {

// The one record of a setup file as the current record, added empty when the file has none.
bool PositionOnSetupRecord(TDbFile* file) {
    file->ReadFirst(1);
    if (DbShellStatus == 0) return true;
    file->ClearRecord();
    file->AddRecord();
    return DbShellStatus == 0;
}

} // namespace

void LoadSetup() {
    bool physicalPalettes5To10 = false;
    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        if (DbShellStatus == 0) {
            // The result is carried to the second record, which holds the further physical
            // palettes.
            physicalPalettes5To10 = ApplySetupRecord(*SetupBuffer, TodayDayNumber());
            if (SetupMenuColoursHook) SetupMenuColoursHook();
        } else {
            // A first start: the empty record is stored, nothing is taken from it.
            SetupFile->ClearRecord();
            SetupFile->AddRecord();
        }
        CloseSetupFile();
    }
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) ApplySetup2Record(*Setup2Buffer, physicalPalettes5To10);
    CloseSetup2File();

    // The lookup runs with the question switched off; the operator's own choice is put back
    // afterwards.
    const bool askForAmbiguous = AskForAmbiguousDxcc;
    AskForAmbiguousDxcc = false;
    std::string prefix;
    if (SetupResolveOwnPrefixHook && SetupResolveOwnPrefixHook(OwnCall, prefix)) OwnDxccPrefix = prefix;
    AskForAmbiguousDxcc = askForAmbiguous;
    FinishSetupLoad();
}

bool SaveSetup(bool onlySecond) {
    bool written = true;
    if (!onlySecond) {
        written = OpenSetupFile();
        if (written) {
            // Reading the record first matters: StoreSetupRecord leaves some fields alone, and
            // these keep their stored values.
            written = PositionOnSetupRecord(SetupFile);
            if (written) {
                StoreSetupRecord(*SetupBuffer, TodayDayNumber());
                SetupFile->UpdateRecord();
                written = DbShellStatus == 0;
            }
            CloseSetupFile();
        }
    }
    if (!OpenSetup2File()) return false;
    bool second = PositionOnSetupRecord(Setup2File);
    if (second) {
        StoreSetup2Record(*Setup2Buffer, onlySecond);
        Setup2File->UpdateRecord();
        second = DbShellStatus == 0;
    }
    CloseSetup2File();
    // A failure in the first file does not stop the second from being written, but the result is
    // still false.
    return written && second;
}
