/*
 * Takes the program from its first checks to the closing of its data files. The directory is
 * checked and locked first, then the hooks are installed through which lower layers call functions
 * from above; after that the setup record is made if missing, the files are opened and the current
 * logbook is chosen. The functions share global file handles, their record buffers and
 * DbShellStatus, which holds the result of the latest file call and so has to be tested before the
 * next one. Here 0 means a record was read, 1 that there is none, and anything higher that the
 * file could not be read.
 */
#include "shell/startup.h"

#include "components/kdbrow.h"
#include "components/locator.h"
#include "components/logbookservices.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/fieldtable.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/keybuild.h"
#include "datafiles/logbuch.h"
#include "datafiles/logbuchapi.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setupfiles.h"
#include "datafiles/setuprec.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "platform/os/osdirlock.h"
#include "platform/os/osfile.h"
#include "datawin/logbuchwahl.h"
#include "platform/vcl/screen.h"
#include "refdata/dxccchoice.h"
#include "shell/help.h"
#include "stats/statfile.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

// The texts are in code page 1252. A literal is split after an escape such as \xFC when the next
// letter is also a hex digit (b, c, f), because the escape would otherwise swallow it.
const char* const WrongDirectoryText =
    "Falsches Programmverzeichnis! Kopieren Sie die Updatedateien in das Quorvante-Verzeichnis oder "
    "\xFC"
    "berpr\xFC"
    "fen Sie das Arbeitsverzeichnis der Verkn\xFCpfung.";

const char* const ForeignLogbookText =
    "In der Liste der Logb\xFC"
    "cher befindet sich ein fehlerhaftes Log, das wahrscheinlich von einem mi\xDF"
    "gl\xFC"
    "ckten Importversuch stammt. Dieses Log mu\xDF manuell gel\xF6scht werden.\r\n"
    "Quorvante startet jetzt mit einem anderen Log.";

namespace {

const char* const MissingArchiveText =
    "Falsches Verzeichnis! Kopieren Sie die Dateien in das Quorvante 3 -Verzeichnis.\r\n"
    "Neu bei Version 3: CAT,Runden,Telnet,QSL-Karten- u.Call-Verwaltung,verschied.Layouts,AutoQSL u.v.m ...";

// Opens the prefix file for this one lookup and closes it again; the early return comes before a
// successful open, so it has nothing to close. True means that the call was resolved and its DXCC
// prefix is not empty.
bool ResolveOwnPrefix(const std::string& callsign, std::string& dxccPrefix) {
    if (TrimBlanks(callsign).empty() || !OpenPrefixFile()) return false;
    int answered = 0;
    const bool found = ResolveCallPrefix(callsign, 0, 0, answered) == 0;
    if (found) DxccPrefixForDate(0, dxccPrefix);
    ClosePrefixFile();
    return found && !dxccPrefix.empty();
}

// The settings load derives the lists' current-row colour from the panel colour; it has to stay
// visible over the rows (ListColour is loaded before).
TColor ShadeHook(TColor colour, int32_t percent) {
    return ListCursorShade(colour, percent, ListColour);
}

// Reduces the detailed status to the yes or no the hook returns: a text that had to be cut still
// counts as stored, any other status than Done as failure.
bool TaggedPut(TCallListRecord& record, uint8_t tag, const std::string& text) {
    const TExtraFieldStatus status = TaggedFieldPut(record, tag, text);
    return status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
}

bool ListPut(uint8_t tag, const std::string& text) {
    const TExtraFieldStatus status = ListExtraFieldPut(tag, text);
    return status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
}

// The directory as the operator knows it: without the trailing '/', in the program's code page.
std::string ShownDirectory(const std::string& directory) {
    // The length test keeps the root directory "/" from becoming an empty text.
    std::string shown = directory;
    if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    return Utf8ToCp1252(shown);
}

std::string DirectoryInUseText(const std::string& directory) {
    return "Das Datenverzeichnis " + ShownDirectory(directory) +
           " wird bereits von einem anderen laufenden Programm benutzt. Bitte beenden Sie zuerst das andere "
           "Programm.";
}

std::string DirectoryReadOnlyText(const std::string& directory) {
    return "Das Datenverzeichnis " + ShownDirectory(directory) +
           " ist schreibgesch\xFCtzt oder f\xFCr Sie nicht beschreibbar: die Sperrdatei " +
           DataDirectoryLockName +
           " kann dort nicht angelegt werden. Bitte pr\xFC"
           "fen Sie die Schreibrechte des Verzeichnisses.";
}

std::string DirectoryLockFailedText(const std::string& directory, uint32_t osError) {
    return std::string("Die Sperrdatei ") + DataDirectoryLockName + " im Datenverzeichnis " +
           ShownDirectory(directory) + " kann nicht angelegt werden (Fehler " + std::to_string(osError) +
           ").";
}

// Reads the global at the time of the call, so the hook, installed before the main window exists,
// gives the buffer as it is when the column order is asked for.
const TSetup2Record* ColumnOrderSetup() {
    return Setup2Buffer;
}

int32_t ScreenHeightHook() {
    return ScreenHeight();
}

// Judges the project record now in the buffer, so it has to follow a successful read of
// ProjectFile.
bool IsOwnFormat() {
    return GetShortStr(CurrentProject->Logbook.FormatName, 10) == OwnFormatName;
}

// Reads the setup record into the buffer of the open setup file, adding an empty one when missing.
void ReadOrCreateSetupRecord() {
    SetupFile->ReadFirst(1);
    if (DbShellStatus != 0) {
        SetupFile->ClearRecord();
        SetupFile->AddRecord();
    }
}

// A new second record gets the fresh mode spellings before it is added; otherwise the mode lists
// would start out empty. After a first start CheckSetupRecord has normally added the record
// already, and this just reads it.
void ReadOrCreateSetup2Record() {
    Setup2File->ReadFirst(1);
    if (DbShellStatus != 0) {
        Setup2File->ClearRecord();
        PutFreshModeSpellings(*Setup2Buffer);
        Setup2File->AddRecord();
    }
}

// Closes as often as it takes until the handle is null, which covers a file opened more than once.
// file is a reference, so the loop sees the change made by close; a close function that does not
// end in a null handle would keep it running forever. A file that is not open is skipped.
template <typename F> void CloseForGood(TDbFile*& file, F close) {
    while (file != nullptr)
        close();
}

} // namespace

bool ArchiveSupportPresent() {
    return true;
}

// Takes the presence of qvpp.dat as the sign of the right directory. The name is appended
// directly, so directory has to end in '/'. Nothing is created here, which lets RunMainProgram
// call it before the lock is taken.
bool CheckProgramDirectory(const std::string& directory) {
    if (!OsFileExists(OsResolveFileName(directory + "qvpp.dat"))) {
        ShowInfo(WrongDirectoryText);
        return false;
    }
    if (!ArchiveSupportPresent()) {
        ShowInfo(MissingArchiveText);
        return false;
    }
    return true;
}

// On success the lock stays with the program until RunMainProgram releases it after the main
// window is gone. On failure the operator is told one of three reasons: another program holds the
// directory, it cannot be written, or another system error, shown with its number.
bool LockDataDirectoryForRun(const std::string& directory) {
    uint32_t osError = 0;
    if (OsLockDataDirectory(directory, osError)) return true;
    if (osError == OsErrSharingViolation)
        ShowInfo(DirectoryInUseText(directory));
    else if (osError == OsErrAccessDenied)
        ShowInfo(DirectoryReadOnlyText(directory));
    else
        ShowInfo(DirectoryLockFailedText(directory, osError));
    return false;
}

// The result ends in '/' in every case, as the callers append file names to it. When getcwd fails,
// for instance because the path does not fit into 4096 bytes, "./" still names the same directory.
std::string WorkingDirectoryWithSlash() {
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return "./";
    std::string dir(buffer.data());
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Has to run before the main window is built and the settings are loaded: LoadSetup derives a
// colour through SetupShadeColorHook, and the lower layers reach the functions set here through
// these pointers alone.
void InstallLowerLayerHooks() {
    SetupShadeColorHook = ShadeHook;
    SetupOwnLocatorHook = InitOwnCoords;
    SetupResolveOwnPrefixHook = ResolveOwnPrefix;
    TaggedFieldGetHook = TaggedFieldGet;
    TaggedFieldPutHook = TaggedPut;
    CallListExtraFieldHook = ListExtraField;
    CallListExtraFieldPutHook = ListPut;
    ColumnOrderSetupHook = ColumnOrderSetup;
    ProjectScreenHeightHook = ScreenHeightHook;
    InstallLogbookServices();
    InstallStatisticsHooks();
    InstallDxccChoice();
    InstallOlderFormatQsoFiles();
    ShowHelpTopicHook = ShowHelpTopic;
}

// tm_gmtoff counts seconds east of UTC, so the sign is turned: 7200 in Central European Summer
// Time gives -2. Half hours are rounded away from zero, so 19800 (5.5 hours east) gives -6. The
// value holds for the present moment, daylight saving time included; a failed conversion gives 0.
int32_t ComputerUtcOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<int32_t>(std::lround(-static_cast<double>(local.tm_gmtoff) / 3600.0));
}

// Sets the global settings, not the record; CheckSetupRecord then carries them over with
// StoreSetupRecord, so this has to run before that call.
void ApplyFirstStartDefaults() {
    OwnLocator = "JO62MM";
    // A fixed CEST default logs every QSO of a station elsewhere (or in winter) at a wrong UTC.
    UtcOffsetHours = ComputerUtcOffsetHours();
    SecondOffsetHours = 0;
    // VCL colours hold blue, green and red from the high byte down: 0x0000FFFF is yellow and
    // 0x00FF0000 is blue.
    PanelColour = 0x00FFFFFF;
    TextColour = 0x00000000;
    HeadingColour = 0x0000FFFF;
    ListColour = 0x00FFFFFF;
    ListTextColour = 0x00000000;
    DesktopColour = 0x00FFFFFF;
    MenuColour = 0x00FF0000;
    NameCaseMode = 4;
    AutobackupOption = true;
    ModeSpellings = FreshModeSpellings;
}

// Gives a first start a setup record with usable values and leaves an existing one alone. It has
// to run before OpenAllDatabases, whose ReadOrCreateSetupRecord would add an empty record instead.
// False means that the setup file could not be opened; trouble with the second setup file does not
// change the result.
bool CheckSetupRecord() {
    if (!OpenSetupFile()) return false;
    SetupFile->ReadFirst(1);
    if (DbShellStatus != 0) {
        // A first start: the new record gets the defaults, so that the settings load reads them back
        // instead of the zeros of an empty record (no locator, no UTC offset, black colours).
        ApplyFirstStartDefaults();
        SetupFile->ClearRecord();
        StoreSetupRecord(*SetupBuffer, TodayDayNumber());
        // Set in the buffer after StoreSetupRecord, so that call cannot overwrite them, and before
        // AddRecord writes the buffer to the file.
        SetupBuffer->NameCaseMode = NameCaseMode;
        SetupBuffer->FreqDecimals = 4;
        SetupFile->AddRecord();
        // Its inverted bytes would otherwise turn the slashed zero on.
        if (OpenSetup2File()) {
            // The second file is tested on its own: it may already hold a record although the
            // first one was empty, and that record is kept.
            Setup2File->ReadFirst(1);
            if (DbShellStatus != 0) {
                Setup2File->ClearRecord();
                StoreSetup2Record(*Setup2Buffer, false);
                Setup2Buffer->CatQueryInterval = 1000;
                Setup2File->AddRecord();
            }
            CloseSetup2File();
        }
    }
    CloseSetupFile();
    return true;
}

void CreateDefaultProject() {
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    CurrentProject->Logbook.LayoutType = 9;
    PutShortStr(CurrentProject->Name, 20, "Neues Log");
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    // The length is the fixed part plus this logbook's VariableLength, so it is worked out after
    // the calls that fill the logbook's fields and before AddRecord, which writes the record.
    ProjectFile->SetVarRecLength(static_cast<uint16_t>(ProjectFixedLength + CurrentProject->Logbook.VariableLength));
    ProjectFile->AddRecord();
}

// Settles CurrentLogbookNumber and leaves that logbook's record in CurrentProject. The stored
// number is tried first; -1 then means that a logbook has still to be chosen, from the start of
// the list or by creating one. If the project file cannot be read, the number stays -1, which
// OpenAllDatabases reports as a project file that is not open.
void FindCurrentLogbook() {
    if (CurrentLogbookNumber > 0) {
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        // A project file that cannot be read (its rebuild found no room) is not an empty one: no
        // other logbook is chosen or made.
        if (DbShellStatus > 1) {
            CurrentLogbookNumber = -1;
            return;
        }
        if (DbShellStatus != 0) {
            // Status 1: the stored logbook no longer exists, so one is chosen below.
            CurrentLogbookNumber = -1;
        } else {
            // Steps over logbooks of a foreign format, with a message for each. If 3 is stored, 3
            // and 4 are foreign and 5 is an own one, two messages appear and 5 becomes current. If
            // the list ends first, the number stays -1 and the search starts again at the first
            // logbook.
            while (!IsOwnFormat()) {
                CurrentLogbookNumber = -1;
                ShowInfo(ForeignLogbookText);
                ProjectFile->ReadNext(1);
                if (DbShellStatus != 0) break;
                CurrentLogbookNumber = CurrentProject->ProjectNumber;
            }
        }
    }
    if (CurrentLogbookNumber != -1) return;

    ProjectFile->ReadFirst(1);
    // As above, a file that cannot be read must not be taken for an empty one, or a default
    // logbook would be added to it.
    if (DbShellStatus > 1) return;
    if (DbShellStatus != 0) {
        CreateDefaultProject();
    } else {
        // The first logbook of the own format; a list of foreign ones only keeps its first.
        const int32_t first = CurrentProject->ProjectNumber;
        while (DbShellStatus == 0 && !IsOwnFormat())
            ProjectFile->ReadNext(1);
        if (DbShellStatus != 0) ProjectFile->ReadFind(1, LongToKey5(first));
    }
    CurrentLogbookNumber = CurrentProject->ProjectNumber;
}

void CleanOwnPrefixFile() {
    OwnPrefixFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        if (GetShortStr(OwnPrefixBuffer->DxccPrefix, 6).empty() &&
            GetShortStr(OwnPrefixBuffer->CountryName, 30).empty()) {
            // DmNext already makes the following record current, so ReadNext belongs to the other
            // branch; calling it here too would leave a record unchecked.
            OwnPrefixFile->DeleteRecord(DmNext);
        } else {
            OwnPrefixFile->ReadNext(1);
        }
    }
}

// The order matters: the setup record supplies the logbook number that FindCurrentLogbook looks
// for, so the setup file comes before the project file. The result reports just these two; for the
// files after them a failed open is passed over, and code that uses one has to expect a null
// handle.
TOpenResult OpenAllDatabases() {
    TOpenResult result;
    result.SetupOpen = OpenSetupFile();
    if (result.SetupOpen) {
        ReadOrCreateSetupRecord();
        // A number of 0, as in a record just added empty, does not replace the global value.
        if (SetupBuffer->CurrentLogbookNumber > 0) CurrentLogbookNumber = SetupBuffer->CurrentLogbookNumber;
    }
    result.ProjectOpen = OpenProjectFile();
    if (result.ProjectOpen) {
        FindCurrentLogbook();
        // A project file that could not be read chose no logbook, and the stored choice stays.
        result.ProjectOpen = CurrentLogbookNumber > 0;
        if (result.ProjectOpen && result.SetupOpen) {
            // Writes the choice back, so that the next start looks for the logbook chosen now and
            // not for one that is gone or foreign.
            SetupBuffer->CurrentLogbookNumber = CurrentLogbookNumber;
            SetupFile->UpdateRecord();
        }
    }
    if (OpenSetup2File()) ReadOrCreateSetup2Record();

    OpenPrefixFile();
    OpenStatisticsFile();
    OpenDokFile();
    OpenLdkFile();
    if (OpenOwnPrefixFile()) CleanOwnPrefixFile();
    OpenSpecialPrefixFile();
    OpenStatListFile();
    OpenUsStateFile();
    OpenUsCountyFile();
    OpenIotaFile();
    OpenCallDataFile();
    OpenQslManagerFile();
    OpenQslManager2File();
    if (OpenCallListFile()) {
        CallListFile->ReadFirst(1);
        // Empties the buffer without an update after it, so the record just read stays unchanged
        // in the file.
        CallListFile->ClearRecord();
    }
    OpenDxSpotFile();
    OpenWwvSpotFile();
    OpenClusterSpotFile();
    OpenCallNoteFile();
    OpenStationFile();
    OpenMapPFile();
    OpenMapPcFile();
    OpenMapPiFile();
    OpenMapPpFile();
    OpenMapPdFile();
    OpenMapAFile();
    if (OpenFlagFile()) FlagFile->ClearRecord();
    if (OpenSmallFlagFile()) SmallFlagFile->ClearRecord();
    OpenPrefixPositionFile();
    OpenZoneFile();
    OpenLighthouseFile();
    OpenFlagDFile();
    OpenSatelliteFile();
    OpenRoundFile();
    OpenCountryInfoFile();

    LoadSetup();
    return result;
}

// Counts the QSOs of the current logbook and stores the number in its project record. It returns
// -1 and leaves the stored count as it was when the logbook cannot be opened or read. progress may
// be empty; its second argument is the old stored count, so the first can pass it: with 1200
// stored and 1250 found, the last call is progress(1250, 1200).
int32_t CountCurrentLogbookQsos(const std::function<void(int32_t, int32_t)>& progress) {
    if (!OpenQsoFile(1, 1)) return -1;
    const int32_t maximum = CurrentProject->Logbook.QsoCount;
    if (progress) progress(0, maximum);
    // -1 marks that the index has given no count; the walk further down then does the counting.
    int32_t count = -1;
    // An own-format logbook has one number key per QSO; its index was checked against the data file
    // when the file opened (and rebuilt when it did not match), so its entry count is the QSO count.
    TDbFile* file = QsoFileHandle(1, 1);
    if (LogFormatOf(LogbookDefinition(1)) == TLogFormat::OwnFiles && file != nullptr) {
        count = file->KeyCount(1);
        if (DbShellStatus > 1) {
            // The logbook did not open (its rebuild found no room): its count stays as it was.
            CloseQsoFile(1, 1);
            return -1;
        }
        // Status 1 is no error here, so it is cleared and cannot be mistaken for one by later
        // code.
        DbShellStatus = 0;
    }
    if (count < 0) {
        count = 0;
        auto shown = std::chrono::steady_clock::now();
        FirstQsoBySort(1, 1, 1);
        while (DbShellStatus == 0) {
            ++count;
            // The progress follows the clock, not the count: a repaint per QSO would cost more than the
            // walk.
            const auto now = std::chrono::steady_clock::now();
            if (progress && now - shown >= std::chrono::milliseconds(100)) {
                progress(count, maximum);
                shown = now;
            }
            NextQsoBySort(1, 1, 1);
        }
        // The walk ends normally with status 1. A higher status means it broke off, and the
        // partial count must not be stored.
        if (DbShellStatus > 1) {
            CloseQsoFile(1, 1);
            return -1;
        }
    }
    if (progress) progress(count, maximum);
    CurrentProject->Logbook.QsoCount = count;
    WriteCurrentProject();
    CloseQsoFile(1, 1);
    return count;
}

// Tidies the prefix file in two passes and writes a record only when something in it changes.
// Without an open prefix file it does nothing.
void UpdateMainPrefixMarks() {
    if (PrefixFile == nullptr) return;
    // Pass 1: locators without surrounding blanks and tabs.
    PrefixFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string locator = GetShortStr(PrefixBuffer->Locator, 6);
        const std::string trimmed = TrimWhite(locator);
        if (trimmed != locator) {
            PutShortStr(PrefixBuffer->Locator, 6, trimmed);
            PrefixFile->UpdateRecord();
        }
        PrefixFile->ReadNext(1);
    }

    // Pass 2: the main record of every entity carries "H" while it is current.
    const TDayNumber today = TodayDayNumber();
    PrefixFile->ReadFirst(3);
    while (DbShellStatus == 0) {
        // A copy, because the lookup of the main record below loads another record into the same
        // buffer. For the same reason the place in the key-3 order is saved.
        const TPrefixRecord visited = *PrefixBuffer;
        TDbFilePosition position;
        PrefixFile->SavePosition(3, position);
        const std::string prefix = GetShortStr(visited.Prefix, 6);
        const std::string dxcc = GetShortStr(visited.DxccPrefix, 6);
        // Left out are records without a DXCC prefix and those whose prefix begins with K and ends
        // in "_": "K1_" is skipped, "K1" and "K" are not.
        const bool skip = (!prefix.empty() && prefix.front() == 'K' && prefix.back() == '_') || dxcc.empty();
        if (!skip) {
            const std::string key = PadRight(dxcc, 6);
            // The key is the DXCC prefix twice, each padded to 6 characters: "DL" gives "DL    DL
            // ", the record whose own prefix is the DXCC prefix. If there is none, the search by
            // the first half may land on another entity, which the comparison after it rejects.
            PrefixFile->ReadFind(2, key + key);
            if (DbShellStatus != 0) PrefixFile->ReadSearch(2, key);
            if (DbShellStatus == 0 && GetShortStr(PrefixBuffer->DxccPrefix, 6) == dxcc) {
                // Both limits belong to the valid period: a record with ValidUntil or ValidFrom
                // equal to today is current. ValidUntil 0 means no end. A record with an alias
                // does not count as a current main record.
                const bool outOfDate = (PrefixBuffer->ValidUntil > 0 && PrefixBuffer->ValidUntil < today) ||
                                       today < PrefixBuffer->ValidFrom ||
                                       !GetShortStr(PrefixBuffer->Alias, 6).empty();
                bool changed = false;
                // Only an "H" is taken away; another mark on an outdated record stays. Many
                // visited records lead to the same main record, and once its mark is right the
                // later visits write nothing.
                if (outOfDate && PrefixBuffer->ClassMark == 'H') {
                    PrefixBuffer->ClassMark = 0;
                    changed = true;
                } else if (!outOfDate && PrefixBuffer->ClassMark != 'H') {
                    PrefixBuffer->ClassMark = 'H';
                    changed = true;
                }
                if (changed) PrefixFile->UpdateRecord();
            }
        }
        // Back to the record of pass 2, then on in key-3 order.
        PrefixFile->RestorePosition(position, DmStay);
        // Without the restored position ReadNext would go on from the main record or fail, so the
        // pass ends here.
        if (DbShellStatus != 0) break;
        PrefixFile->ReadNext(3);
    }
}

void EraseClusterLineFile() {
    if (ClusterSpotFile != nullptr) ClusterSpotFile->Erase();
}

// Closes every file listed here through CloseForGood, so it does not matter which are open or how
// often each was opened. No handle may be used afterwards.
void CloseAllDatabases() {
    // The files the windows open for themselves: one left open by a window that was not closed (or
    // by a failed path) would otherwise outlive the engine.
    CloseForGood(ClusterSetupFile, CloseClusterSetupFile);
    CloseForGood(OldStationFile, CloseOldStationFile);
    CloseForGood(ContestHeaderFile, CloseContestHeaderFile);
    CloseForGood(ContestConfigFile, CloseContestConfigFile);
    CloseForGood(ContestLogFile, CloseContestQsoFile);
    CloseForGood(ContestLogTempFile, CloseContestTempQsoFile);
    CloseForGood(ZlxContestLogFile, CloseZlxContestQsoFile);
    CloseForGood(ContestCallFile, CloseContestCallFile);
    CloseForGood(ZlxLogbookListFile, CloseZlxLogbookListFile);
    CloseForGood(Zalix98SelectedQsoFile, CloseZalix98SelectedQsoFile);
    CloseForGood(Zalix98LogbookFile, CloseZalix98QsoFile);
    CloseForGood(Zalix99SelectedQsoFile, CloseZalix99SelectedQsoFile);
    CloseForGood(Zalix99LogbookFile, CloseZalix99QsoFile);
    CloseForGood(Zalix2000SelectedQsoFile, CloseZalix2000SelectedQsoFile);
    CloseForGood(Zalix2000LogbookFile, CloseZalix2000QsoFile);
    CloseForGood(LexiconFile, CloseLexiconFile);
    CloseForGood(StatTempFile, CloseStatTempFile);
    CloseForGood(LogPresetFile, CloseLogPresetFile);
    CloseForGood(LogCheckSettingsFile, CloseLogCheckSettingsFile);
    CloseForGood(QslImageFile, CloseQslImageFile);
    CloseForGood(OldCallListFile, CloseOldCallListFile);
    CloseForGood(CallDataUpdateFile, CloseCallDataUpdateFile);
    CloseForGood(OldCallDataFile, CloseOldCallDataFile);
    CloseForGood(OldCallData2File, CloseOldCallData2File);
    CloseForGood(LogNoteFile, CloseLogNoteFile);
    CloseForGood(DokUpdateFile, CloseDokUpdateFile);
    CloseForGood(Dok2File, CloseDok2File);
    CloseForGood(LdkUpdateFile, CloseLdkUpdateFile);
    CloseForGood(OldDokFile, CloseOldDokFile);
    CloseForGood(IotaUpdateFile, CloseIotaUpdateFile);
    CloseForGood(OldIotaFile, CloseOldIotaFile);
    CloseForGood(OldStatListFile, CloseOldStatListFile);
    CloseForGood(StatListTempFile, CloseStatListTempFile);
    CloseForGood(DxccAwardFile, CloseDxccAwardFile);
    CloseForGood(DxccAwardTempFile, CloseDxccAwardTempFile);
    CloseForGood(WorldPlaceFile, CloseWorldPlaceFile);
    CloseForGood(FnWorldPlaceFile, CloseFnWorldPlaceFile);
    CloseForGood(GermanPlaceFile, CloseGermanPlaceFile);
    CloseForGood(FnGermanPlaceFile, CloseFnGermanPlaceFile);
    CloseForGood(FnIotaMapFile, CloseFnIotaMapFile);
    CloseForGood(ImportFormatFile, CloseImportFormatFile);
    CloseForGood(ImportFieldMapFile, CloseImportFieldMapFile);
    CloseForGood(QslViaFile, CloseQslViaFile);
    CloseForGood(MainPhotoFile, CloseMainPhotoFile);
    CloseForGood(FnQslImageFile, CloseFnQslImageFile);
    CloseForGood(PreviousLogbookListFile, ClosePreviousLogbookListFile);
    CloseForGood(LabelSheetFile, CloseLabelSheetFile);
    CloseForGood(OwnLabelSheetFile, CloseOwnLabelSheetFile);
    CloseForGood(CardFormatFile, CloseCardFormatFile);
    CloseForGood(OwnCardFormatFile, CloseOwnCardFormatFile);
    CloseForGood(LabelTemplateFile, CloseLabelTemplateFile);
    CloseForGood(LabelBFile, CloseLabelBFile);
    CloseForGood(LabelFile, CloseLabelFile);
    CloseForGood(LabelPrintSetupFile, CloseLabelPrintSetupFile);
    CloseForGood(LabelTemplateSetupFile, CloseLabelTemplateSetupFile);
    CloseForGood(LabelSymbolFile, CloseLabelSymbolFile);
    CloseForGood(QsoSelectionFile, CloseQsoSelectionFile);

    // From here on come the files that OpenAllDatabases opens, largely in reverse order.
    CloseForGood(CountryInfoFile, CloseCountryInfoFile);
    CloseForGood(RoundFile, CloseRoundFile);
    CloseForGood(SatelliteFile, CloseSatelliteFile);
    CloseForGood(FlagDFile, CloseFlagDFile);
    CloseForGood(LighthouseFile, CloseLighthouseFile);
    CloseForGood(ZoneFile, CloseZoneFile);
    CloseForGood(PrefixPositionFile, ClosePrefixPositionFile);
    CloseForGood(SmallFlagFile, CloseSmallFlagFile);
    CloseForGood(FlagFile, CloseFlagFile);
    CloseForGood(MapAFile, CloseMapAFile);
    CloseForGood(MapPdFile, CloseMapPdFile);
    CloseForGood(MapPpFile, CloseMapPpFile);
    CloseForGood(MapPiFile, CloseMapPiFile);
    CloseForGood(MapPcFile, CloseMapPcFile);
    CloseForGood(MapPFile, CloseMapPFile);
    CloseForGood(StationFile, CloseStationFile);
    CloseForGood(CallNoteFile, CloseCallNoteFile);
    CloseForGood(ClusterSpotFile, CloseClusterSpotFile);
    CloseForGood(DxSpotFile, CloseDxSpotFile);
    CloseForGood(WwvSpotFile, CloseWwvSpotFile);
    CloseForGood(CallListFile, CloseCallListFile);
    CloseForGood(QslManagerFile, CloseQslManagerFile);
    CloseForGood(QslManager2File, CloseQslManager2File);
    CloseForGood(IotaFile, CloseIotaFile);
    CloseForGood(UsCountyFile, CloseUsCountyFile);
    CloseForGood(UsStateFile, CloseUsStateFile);
    CloseForGood(StatisticsFile, CloseStatisticsFile);
    CloseForGood(LdkFile, CloseLdkFile);
    CloseForGood(DokFile, CloseDokFile);
    CloseForGood(PrefixFile, ClosePrefixFile);
    CloseForGood(SpecialPrefixFile, CloseSpecialPrefixFile);
    CloseForGood(OwnPrefixFile, CloseOwnPrefixFile);
    CloseForGood(StatListFile, CloseStatListFile);
    CloseForGood(CallDataFile, CloseCallDataFile);
    CloseForGood(SetupFile, CloseSetupFile);
    CloseForGood(Setup2File, CloseSetup2File);
    // Runs after both setup files are closed and while the project file is still open; a change to
    // this order has to take account of what SaveSetup needs.
    SaveSetup(false);
    CloseForGood(ProjectFile, CloseProjectFile);
}
