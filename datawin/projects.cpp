#include "datawin/projects.h"

#include "components/kdbrow.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "datawin/projecteingabe.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/isamfile.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>

void (*ShowCurrentLogbookHook)() = nullptr;

namespace {

// Above 0 while an operation reads the list's current row into the buffer for itself.
int FetchDepth = 0;

// Reads the list's current row and keeps its summary; CurrentProject is read back afterwards.
bool FetchRowSummary(TkdBrow& brow, TProjectSummary& out) {
    ++FetchDepth;
    const bool ok = brow.ReadCurrent();
    --FetchDepth;
    if (ok) out = CurrentProjectSummary();
    ReadCurrentProjectBack();
    return ok;
}

bool ReadProject(int32_t number) {
    if (ProjectFile == nullptr) return false;
    ProjectFile->ReadFind(1, LongToKey5(number));
    return DbShellStatus == 0;
}

void SetProjectRecordLength() {
    const uint16_t variable = std::min<uint16_t>(CurrentProject->Logbook.VariableLength,
                                                 ProjectRecordMaxLength - ProjectFixedLength);
    ProjectFile->SetVarRecLength(static_cast<uint16_t>(ProjectFixedLength + variable));
}

// Moves the list to the project of that number (the key of the list's index at its record).
void MoveListTo(TkdBrow& brow, int32_t number) {
    if (!ReadProject(number)) {
        ReadCurrentProjectBack();
        return;
    }
    std::string key;
    ProjectFile->BuildKey(brow.GetKeyNr(), key);
    const int32_t ref = ProjectFile->CurrentRef();
    ReadCurrentProjectBack();
    brow.GotoKey(key, ref);
}

// Closes the current logbook's QSO file of that kind by all its users; how many there were.
int CloseQsoFileCompletely(uint16_t kind) {
    int users = 0;
    while (QsoFileHandle(1, kind) != nullptr && users < 1000) {
        ++users;
        CloseQsoFileChecked(1, kind);
    }
    return users;
}

int CloseStatisticsCompletely() {
    int users = 0;
    while (StatisticsFile != nullptr) {
        ++users;
        CloseStatisticsFile();
    }
    return users;
}

} // namespace

TProjectSummary CurrentProjectSummary() {
    TProjectSummary s;
    if (CurrentProject == nullptr) return s;
    s.Number = CurrentProject->ProjectNumber;
    s.Name = GetShortStr(CurrentProject->Name, 20);
    s.FileName = GetShortStr(CurrentProject->Logbook.FileName, 12);
    s.Remark = GetShortStr(CurrentProject->Remark, 200);
    s.OwnLogbookFile = LogFormatOf(CurrentProject->Logbook) == TLogFormat::OwnFiles;
    return s;
}

bool ReadCurrentProjectBack() {
    return ReadProject(CurrentLogbookNumber);
}

void WriteBackCurrentProject() {
    if (CurrentProject == nullptr) return;
    if (CurrentProject->ProjectNumber == CurrentLogbookNumber && ProjectFile->CurrentRef() > 0) {
        WriteCurrentProject();
        if (DbShellStatus == 0) return;
    }
    ReadCurrentProjectBack();
}

void StoreCurrentLogbookNumber(int32_t number) {
    if (!OpenSetupFile()) return;
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0) {
        SetupBuffer->CurrentLogbookNumber = number;
        SetupFile->UpdateRecord();
    }
    CloseSetupFile();
}

// ---- the list panel ----

std::string ProjectRowText(const TProjectSummary& project, int32_t currentNumber) {
    return std::string(project.Number == currentNumber ? "   +;" : " ;") + project.Name + ";" +
           project.FileName + ";" + project.Remark;
}

void BuildProjectRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = ProjectRowText(CurrentProjectSummary(), CurrentLogbookNumber);
    // The row engine has just read this row's record into CurrentProject. It goes on with the
    // statuses of its own read, so the read back leaves them as they were.
    if (FetchDepth == 0) {
        TDbSavedStatus saved;
        SaveDbStatus(saved);
        const int32_t shellStatus = DbShellStatus;
        ReadCurrentProjectBack();
        DbShellStatus = shellStatus;
        RestoreDbStatus(saved);
    }
}

void SetProjectListHeader(TkdBrow& brow) {
    std::array<uint8_t, 50> keys{};
    keys[1] = 2;
    keys[2] = 3;
    keys[3] = 4;
    brow.SetHeaderFooter("aktiviert;" + PadStr("Name", 20) + ";Logbuchdatei   " + ";" +
                             PadStr("Bemerkung", 200),
                         " Name", keys, std::array<uint8_t, 50>{});
}

void InitProjectSortList(TkdBrow& brow) {
    for (const char* choice : {"Name", "Nummer", "Bemerkung"})
        brow.SortCombo.AddItem(choice);
}

int ProjectSortToKey(int choice, std::string&, std::string&) {
    return choice + 2;
}

void InitProjectBrowser(TkdBrow& brow) {
    brow.OnBuildRow = BuildProjectRow;
    brow.OnSetHeaderFooter = [&brow] { SetProjectListHeader(brow); };
    brow.OnInitSortList = [&brow] { InitProjectSortList(brow); };
    brow.OnSortList2Key = ProjectSortToKey;
    brow.OnBrowDoppelKlick = [&brow] { EditProject(brow); };
    brow.OnBrowEnter = [&brow] { EditProject(brow); };
    // The list's own delete would remove the record in the buffer, which is the current project's by
    // then: deleting always goes through DeleteProject.
    brow.OnBefore_Loesch = [&brow] {
        DeleteProject(brow);
        return false;
    };
    brow.OpenOnFile(ProjectFile, 2, 0, 0, "", "");
    brow.NoDrag = true;
    brow.FirstPage();
}

// ---- operations ----

std::string NewLogbookFileName(int32_t number) {
    return "LB3" + FormatLongPicture("@@@@@", number) + ".DAT";
}

std::string AlternativeLogbookFileName(int32_t number) {
    if (number < 0 || number > 999) return std::string();
    return "LBQV3" + FormatLongPicture("@@@", number) + ".DAT";
}

std::string DeleteProjectQuestion(const std::string& name) {
    return (("Project " + name).substr(0, 28) + " l\xF6schen?").substr(0, 37);
}

std::string DeleteProjectQuestion(const TProjectSummary& project) {
    const std::string question = DeleteProjectQuestion(project.Name);
    if (project.OwnLogbookFile) return question;
    return question + "\r\n\r\n" +
           LangStr("Die Logbuchdatei " + project.FileName +
                       " geh\xF6rt zu einem anderen Programm und bleibt erhalten; das Logbuch wird nur "
                       "aus der Liste genommen.",
                   "The logbook file " + project.FileName +
                       " belongs to another program and is kept; the logbook is only taken off the list.");
}

bool NewProject(TkdBrow& brow) {
    if (ProjectFile == nullptr) return false;
    TProjectEingabe dialog;
    dialog.eName.SetValue(std::string());
    dialog.eNr.SetValue(std::string());
    dialog.eBem.SetText(std::string());
    if (dialog.ShowModal() != mrOk) return false;
    std::string name;
    dialog.eName.GetValue(name);
    const std::string remark = dialog.eBem.Text();

    ProjectFile->ClearRecord();
    ProjectFile->SetVarRecLength(ProjectFixedLength);
    ProjectFile->AddRecord();
    if (DbShellStatus != 0) {
        ReadCurrentProjectBack();
        return false;
    }
    const int32_t number = CurrentProject->ProjectNumber;

    // A file left from before under the logbook's name is never taken over: the logbook gets the
    // other name, which the access layer opens. When that one is taken too, none is created.
    std::string fileName = NewLogbookFileName(number);
    if (OsFileExists(DataDirectory + fileName)) {
        const std::string alternative = AlternativeLogbookFileName(number);
        if (alternative.empty() || OsFileExists(DataDirectory + alternative)) {
            const std::string taken = alternative.empty() ? fileName : alternative;
            ProjectFile->DeleteRecord(DmStay);
            ReadCurrentProjectBack();
            ShowInfo(LangStr("Die Logbuchdatei " + taken +
                                 " ist bereits vorhanden. Das Logbuch wurde nicht angelegt.",
                             "The logbook file " + taken + " exists already. The logbook was not created."));
            return false;
        }
        fileName = alternative;
    }
    PutShortStr(CurrentProject->Logbook.FileName, 12, fileName);
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
    PutShortStr(CurrentProject->Name, 20, StoredProjectName(name));
    PutShortStr(CurrentProject->Remark, 200, StoredProjectRemark(remark));
    SetProjectRecordLength();
    ProjectFile->UpdateRecord();
    MoveListTo(brow, number);
    ActivateProject(brow);
    return true;
}

bool EditProject(TkdBrow& brow) {
    TProjectSummary project;
    if (!FetchRowSummary(brow, project)) return false;
    TProjectEingabe dialog;
    dialog.eName.SetValue(project.Name);
    dialog.lCaption2.SetCaption("Eintrag \xE4ndern");
    dialog.eNr.SetValue(TrimBlanks(FormatLongPicture("########", project.Number)));
    dialog.eBem.SetText(project.Remark);
    dialog.eBem.SetFocus();
    if (dialog.ShowModal() != mrOk) return false;
    std::string name;
    dialog.eName.GetValue(name);
    const std::string remark = dialog.eBem.Text();
    // The record is read again by its number: the list may have moved while the dialog was open.
    if (!ReadProject(project.Number)) {
        ReadCurrentProjectBack();
        return false;
    }
    PutShortStr(CurrentProject->Name, 20, StoredProjectName(name));
    PutShortStr(CurrentProject->Remark, 200, StoredProjectRemark(remark));
    SetProjectRecordLength();
    ProjectFile->UpdateRecord();
    const bool ok = DbShellStatus == 0;
    ReadCurrentProjectBack();
    if (ShowCurrentLogbookHook != nullptr) ShowCurrentLogbookHook();
    MoveListTo(brow, project.Number);
    return ok;
}

bool DeleteProject(TkdBrow& brow) {
    TProjectSummary project;
    if (!FetchRowSummary(brow, project)) return false;
    if (project.Number == CurrentLogbookNumber) {
        // The program would be left without a logbook.
        ShowInfo(
            LangStr("Das aktuelle Logbuch kann nicht gel\xF6scht werden. Aktivieren Sie vorher ein anderes "
                    "Logbuch.",
                    "The current logbook cannot be deleted. Activate another logbook first."));
        return false;
    }
    if (!AskYesNo(DeleteProjectQuestion(project))) return false;

    // The current logbook's file shares the pair the deleted one is opened in: closed meanwhile.
    const int32_t current = CurrentLogbookNumber;
    const int users = CloseQsoFileCompletely(1);
    CurrentLogbookNumber = project.Number;
    // Only the system's own QSO file is erased. A logbook of the earlier product is opened in place
    // in that product's file, which may still be its user's only copy: it is left on disk.
    if (project.OwnLogbookFile && ReadProject(project.Number) &&
        LogFormatOf(CurrentProject->Logbook) == TLogFormat::OwnFiles && OpenQsoFileChecked(1, 1)) {
        EraseQsoFile(1, 1);
        CloseQsoFileChecked(1, 1);
    }
    if (ReadProject(project.Number)) ProjectFile->DeleteRecord(DmNext);
    CurrentLogbookNumber = current;
    ReadCurrentProjectBack();
    for (int i = 0; i < users; ++i)
        OpenQsoFile(1, 1);
    brow.GotoKey(brow.GetCurrentKey(), brow.GetCurrentRef());
    return true;
}

bool MakeCurrentLogbook(int32_t number) {
    if (!ReadProject(number)) {
        ReadCurrentProjectBack();
        return false;
    }
    ReadCurrentProjectBack();
    CloseQsoFileCompletely(1);
    CloseStatisticsCompletely();
    CurrentLogbookNumber = number;
    StoreCurrentLogbookNumber(number);
    return ReadCurrentProjectBack();
}

bool ActivateProject(TkdBrow& brow) {
    TProjectSummary project;
    if (!FetchRowSummary(brow, project)) return false;
    // Whoever had the files open keeps them, now on the new logbook.
    const int qsoUsers = CloseQsoFileCompletely(1);
    const int statisticsUsers = CloseStatisticsCompletely();
    CurrentLogbookNumber = project.Number;
    StoreCurrentLogbookNumber(project.Number);
    ReadCurrentProjectBack();
    if (ShowCurrentLogbookHook != nullptr) ShowCurrentLogbookHook();
    for (int i = 0; i < qsoUsers; ++i)
        OpenQsoFile(1, 1);
    for (int i = 0; i < std::max(statisticsUsers, 1); ++i)
        OpenStatisticsFile();
    MoveListTo(brow, project.Number);
    TProjectSummary check;
    return FetchRowSummary(brow, check);
}

// ---- choosing the current logbook ----

std::string ProjectEntryText(const TProjectSummary& project) {
    return project.Name + "  (" + project.FileName + ")";
}

std::vector<TProjectListEntry> ReadProjectEntries(uint16_t keyNr) {
    std::vector<TProjectListEntry> entries;
    if (ProjectFile == nullptr) return entries;
    ProjectFile->ReadFirst(keyNr);
    while (DbShellStatus == 0) {
        const TProjectSummary s = CurrentProjectSummary();
        entries.push_back({s.Number, ProjectEntryText(s)});
        ProjectFile->ReadNext(keyNr);
    }
    ReadCurrentProjectBack();
    return entries;
}

void ChooseCurrentLogbook() {
    if (ProjectFile == nullptr) return;
    const int statisticsUsers = CloseStatisticsCompletely();
    WriteBackCurrentProject();
    const std::vector<TProjectListEntry> entries = ReadProjectEntries(1);
    if (entries.size() < 2) {
        // The only project is the current one.
        if (!entries.empty() && entries[0].Number != CurrentLogbookNumber)
            MakeCurrentLogbook(entries[0].Number);
        ReadCurrentProjectBack();
    } else {
        TLogbuchwahl window;
        window.ShowModal();
    }
    for (int i = 0; i < std::max(statisticsUsers, 1); ++i)
        OpenStatisticsFile();
}
