// What the list import dialogs of the data editor (the call background data's field, the DOK and
// LDK lists) share around their import: the run of "Einlesen" with its progress and counts, the
// load-backup-import-restore sequence, and the last choices kept in "QVSETUP2".
#pragma once

#include "refdata/dokimport.h"

#include <functional>
#include <string>
#include <vector>

class TDbFile;

// Loads the file, copies the table to ".DA0", runs the import on the lines and puts the table back
// when the import failed. error tells the operator why nothing (or not all) was imported.
// refuse, when given, looks at the lines first: a text from it refuses the whole file (the error),
// and the table is left as it was, its ".DA0" copy too.
using TImportLinesRun = std::function<TImportResult(const std::vector<std::string>& lines)>;
using TImportLinesRefusal = std::function<std::string(const std::vector<std::string>& lines)>;
TImportResult ImportTableFile(TDbFile* file, const std::string& table, const std::string& fileName,
                              const TImportLinesRun& run, std::string& error,
                              const TImportLinesRefusal& refuse = {});

// An import into a table leaves a mark, table + ".IMP" in the data directory, from the moment its
// ".DA0" copy is whole until the import is over: the file imported, and whether the copy holds the
// earlier table (else the table had no data file). A mark found later is an import a kill cut short.
std::string ListImportMarkPath(const std::string& table);
bool WriteListImportMark(const std::string& table, const std::string& source, bool copied);
bool ReadListImportMark(const std::string& table, std::string& source, bool& copied);
// Puts a table that a cut import left half new back as it was before, and removes the mark; true when
// done (also when there was no mark). The copy stays where it could not.
bool SettleCutListImport(TDbFile* file, const std::string& table);
// What the operator is told of a cut import into the table: put back (settled) or not.
std::string CutListImportText(const std::string& table, const std::string& source, bool settled);
// The start's look for cut imports into the DOK, LDK and call background tables: each is put back
// and named.
void CheckCutListImports();

// The dialog's first checks before a run: a file and its format are chosen (else the operator is told).
bool ImportFileAndFormatGiven(const TLabel& fileLabel, const TRadioGroup& format);

// The controls of an import dialog that show a run.
struct TImportRunControls {
    TProgressBar& Progress;
    TLabel& Counter;
    TLabel& Result;
    TButton& Run;
    TButton& Stop;
    TButton& Finish;
};
// Runs the import with the buttons locked, the progress bar and a line counter every 50 lines; the
// operator's "Abbrechen" sets stop. An error is shown, else the counts.
using TImportFileRun = std::function<TImportResult(const TImportStep& step, std::string& error)>;
TImportResult RunImportShowingProgress(const TImportRunControls& controls, bool fixedFormat, bool& stop,
                                       const TImportFileRun& run);

// The dialog's last file, format and list entry from the bytes of "QVSETUP2" at the offsets; an
// entry out of range is left unchosen.
void LoadImportChoices(int fileOffset, int formatOffset, int entryOffset, TOpenDialog& openDialog,
                       TLabel& fileLabel, TRadioGroup& format, TComboBox& entry);
void StoreImportChoices(int fileOffset, int formatOffset, int entryOffset, const TLabel& fileLabel,
                        const TRadioGroup& format, const TComboBox& entry);
