// The project (logbook) list: its rows, header and sort choices in the main window's list panel, and
// the operations new, change, delete, activate and choose.
//
// Every read of the project file replaces CurrentProject, whose record the rest of the program takes
// for the current logbook's and writes back. The list therefore takes what it needs of a row into
// its own summary and reads the current logbook's record back at once, after every row it builds and
// after every operation, so that CurrentProject never holds another project's record.
#pragma once

#include "components/kbrowser.h"

#include <cstdint>
#include <string>
#include <vector>

class TkdBrow;

// The main window's display of the current logbook (its label "akt.Log:"); installed by the main
// window, which refreshes it after the project record changed.
extern void (*ShowCurrentLogbookHook)();

struct TProjectSummary {
    int32_t Number = -1;
    std::string Name;
    std::string FileName;
    std::string Remark;
    // The logbook lives in the system's own QSO file (LB3/LBQV3 + number), which deleting the
    // project erases. A logbook of an earlier product's format is worked on in its own file, which
    // stays on disk.
    bool OwnLogbookFile = true;
};

// The summary of the record in CurrentProject.
TProjectSummary CurrentProjectSummary();
// Reads the current logbook's record into CurrentProject (key 1, CurrentLogbookNumber).
bool ReadCurrentProjectBack();
// Writes CurrentProject back when it holds the current logbook's record, else reads that record back.
void WriteBackCurrentProject();
// Writes the number into the main setup record (when the setup file opens and its record reads).
void StoreCurrentLogbookNumber(int32_t number);

// ---- the list panel ----
std::string ProjectRowText(const TProjectSummary& project, int32_t currentNumber);
void BuildProjectRow(RowRec& row);
void SetProjectListHeader(TkdBrow& brow);
void InitProjectSortList(TkdBrow& brow);
int ProjectSortToKey(int choice, std::string& lowKey, std::string& highKey);
// Binds the panel to the project file by name and sets its events; raises EConstructorInvalid.
void InitProjectBrowser(TkdBrow& brow);

// ---- operations on the list's current row ----
// The name of a new logbook's file: "LB3" + five digits + ".DAT".
std::string NewLogbookFileName(int32_t number);
// The name a new logbook gets when a file of its "LB3" name is left from before: "LBQV3" + three
// digits + ".DAT"; empty for numbers above 999.
std::string AlternativeLogbookFileName(int32_t number);
// "Project " + name, cut to 28, + " löschen?", cut to 37.
std::string DeleteProjectQuestion(const std::string& name);
// The question for a project; for a logbook in another program's file it adds that the file stays.
std::string DeleteProjectQuestion(const TProjectSummary& project);

bool NewProject(TkdBrow& brow);
bool EditProject(TkdBrow& brow);
bool DeleteProject(TkdBrow& brow);
bool ActivateProject(TkdBrow& brow);

// ---- choosing the current logbook ----
struct TProjectListEntry {
    int32_t Number = -1;
    std::string Text; // name + "  (" + logbook file + ")"
};
std::string ProjectEntryText(const TProjectSummary& project);
// Every project by key keyNr (1 number, 2 name); CurrentProject is read back afterwards.
std::vector<TProjectListEntry> ReadProjectEntries(uint16_t keyNr);
// Makes the project of that number the current logbook: the QSO and statistics files of the old
// one are closed, the number stored, the record read back. False when no such project exists.
bool MakeCurrentLogbook(int32_t number);
// Lets the operator choose the current logbook (no window with fewer than two projects).
void ChooseCurrentLogbook();
