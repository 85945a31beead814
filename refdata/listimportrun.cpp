/*
 * Imports a text list into a table so that a failed or interrupted run can be taken back.
 * ImportTableFile loads the lines, copies the table to ".DA0", writes the ".IMP" mark, runs the
 * caller's import and removes the mark at the end. The mark is the state shared with later starts:
 * while it exists the table may be half new, and SettleCutListImport reads from it whether to
 * restore the copy or erase the table. The rest serves the dialogs: checks before a run, progress
 * with a stop button, and the choices kept in the setup record.
 */
#include "refdata/listimportrun.h"

#include "core/messages.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace {

std::string InDataDirectory(const std::string& name) {
    return OsResolveFileName(DataDirectory + name);
}

} // namespace

std::string ListImportMarkPath(const std::string& table) {
    return InDataDirectory(table + ".IMP");
}

bool WriteListImportMark(const std::string& table, const std::string& source, bool copied) {
    std::ofstream mark(DataDirectory + table + ".IMP", std::ios::binary | std::ios::trunc);
    mark << source << "\r\n" << (copied ? 1 : 0) << "\r\n";
    // Closing writes out the buffered text, so a full disk shows in fail() only after this; a file
    // that could not be opened has set it already.
    mark.close();
    return !mark.fail();
}

// The existence of the file alone gives true, even when it is empty. A mark with the lines
// "LIST.TXT" and "0" gives that source and copied = false.
bool ReadListImportMark(const std::string& table, std::string& source, bool& copied) {
    source.clear();
    copied = false;
    const std::string path = ListImportMarkPath(table);
    if (!OsFileExists(path)) return false;
    std::ifstream mark(path, std::ios::binary);
    std::string flag;
    std::getline(mark, source);
    std::getline(mark, flag);
    // The file is read as binary and getline takes away only the line feed, so the carriage return
    // is still at the end of the name.
    if (!source.empty() && source.back() == '\r') source.pop_back();
    // A mark cut short while it was written still says an import began: the copy is the earlier table.
    copied = flag.empty() || flag[0] != '0';
    return true;
}

// Without a mark there is nothing to undo and the answer is true. A null file gives false before
// the mark is looked at, so the mark stays for a later try.
bool SettleCutListImport(TDbFile* file, const std::string& table) {
    if (file == nullptr) return false;
    std::string source;
    bool copied = false;
    if (!ReadListImportMark(table, source, copied)) return true;
    if (copied) {
        // A missing copy or a failed restore returns before the mark is deleted; the next start
        // then tries again.
        if (!OsFileExists(InDataDirectory(table + ".DA0")) || !RestoreTableFile(file, table)) return false;
    } else {
        // The table had no data file before the import: it goes back to empty.
        file->Erase();
        if (DbShellStatus != 0) return false;
    }
    OsDeleteFile(ListImportMarkPath(table));
    return true;
}

// The source is empty when the mark was cut short before the name; the sentence then leaves out "
// von ..." and " of ...".
std::string CutListImportText(const std::string& table, const std::string& source, bool settled) {
    const std::string file = source.empty() ? std::string() : " von " + source;
    const std::string fileEn = source.empty() ? std::string() : " of " + source;
    if (settled)
        return LangStr("Das Einlesen" + file + " in " + table + " wurde nicht beendet.\r\n" + table +
                           " ist wieder so wie vor dem Einlesen (aus der Sicherungskopie " + table +
                           ".DA0).\r\nBitte lesen Sie die Datei erneut ein.",
                       "The import" + fileEn + " into " + table + " did not finish.\r\n" + table +
                           " is as it was before the import again (from its backup " + table +
                           ".DA0).\r\nPlease import the file again.");
    // The German literal is split after \xFC because a hex escape takes in every hex digit that
    // follows, and the "c" of the next part is one.
    return LangStr("Das Einlesen" + file + " in " + table + " wurde nicht beendet.\r\n" + table +
                       " konnte nicht aus der Sicherungskopie " + table +
                       ".DA0 zur\xFC"
                       "ckgeholt werden; die Kopie bleibt erhalten.",
                   "The import" + fileEn + " into " + table + " did not finish.\r\n" + table +
                       " could not be restored from its backup " + table + ".DA0; the backup is kept.");
}

void CheckCutListImports() {
    const std::pair<const char*, TDbFile*> tables[] = {
        {"QV3DOK", DokFile}, {"QV3LDK", LdkFile}, {"QV3CALL", CallDataFile}};
    for (const auto& [table, file] : tables) {
        std::string source;
        bool copied = false;
        // The mark is read here for the file name in the message, since settling deletes it. A
        // table whose file object is null counts as not settled: its mark stays and the operator
        // is told.
        if (!ReadListImportMark(table, source, copied)) continue;
        const bool settled = SettleCutListImport(file, table);
        ShowInfo(CutListImportText(table, source, settled));
    }
}

// Each return before the run hands back a default result with the reason in error. After the run
// the result is the run's own, and error is set only when it reports Failed.
TImportResult ImportTableFile(TDbFile* file, const std::string& table, const std::string& fileName,
                              const TImportLinesRun& run, std::string& error,
                              const TImportLinesRefusal& refuse) {
    TImportResult result;
    error.clear();
    std::vector<std::string> lines;
    const TTextLoad load = LoadImportLines(fileName, lines);
    if (load != TTextLoad::Ok) {
        error = ImportLoadMessage(load);
        return result;
    }
    if (refuse) {
        error = refuse(lines);
        if (!error.empty()) return result;
    }
    // An import cut short before holds the table half new: its copy is the only whole earlier table,
    // which the copy below must never replace by the mixed one.
    std::string cutSource;
    bool cutCopied = false;
    // Settling is tried only when a mark is found. Success removes the old mark and the import
    // goes on from the earlier table; failure ends here, with copy and mark kept.
    if (ReadListImportMark(table, cutSource, cutCopied) && !SettleCutListImport(file, table)) {
        error = CutListImportText(table, cutSource, false) +
                LangStr(" Es wurde nichts eingelesen.", " Nothing was imported.");
        return result;
    }
    // Asked before the run, which may itself create the data file. False makes a later settling
    // erase the table instead of looking for a copy.
    const bool copied = file != nullptr && OsFileExists(InDataDirectory(table + ".DAT"));
    if (!BackupTableFile(file, table)) {
        error = LangStr("Die Sicherungskopie " + table +
                            ".DA0 kann nicht angelegt werden. Es wurde nichts "
                            "eingelesen.",
                        "The backup " + table + ".DA0 cannot be made. Nothing was imported.");
        return result;
    }
    // On disk before the table changes: a start after a kill puts the earlier table back.
    if (!WriteListImportMark(table, fileName, copied)) {
        // The table is still unchanged here; a partly written mark would make the next start treat
        // it as half new.
        OsDeleteFile(ListImportMarkPath(table));
        error = LangStr("Die Markierung " + table +
                            ".IMP kann nicht geschrieben werden. Es wurde nichts eingelesen.",
                        "The mark " + table + ".IMP cannot be written. Nothing was imported.");
        return result;
    }
    result = run(lines);
    if (result.Failed) {
        // Put back from the copy; where that fails the mark stays for the next start.
        error = SettleCutListImport(file, table) ? ImportFailedMessage(table)
                                                 : CutListImportText(table, fileName, false);
        return result;
    }
    // What the import wrote reaches the disk before the mark goes.
    if (file != nullptr) file->CloseFileBlock();
    OsDeleteFile(ListImportMarkPath(table));
    return result;
}

// A caption of blanks counts as no file. The file is checked first, so the operator gets one
// message at a time.
bool ImportFileAndFormatGiven(const TLabel& fileLabel, const TRadioGroup& format) {
    if (TrimBlanks(fileLabel.Caption()).empty()) {
        ShowInfo("Keine Datei angegeben.");
        return false;
    }
    if (format.ItemIndex() < 0) {
        ShowInfo("Keine Dateiart angegeben.");
        return false;
    }
    return true;
}

TImportResult RunImportShowingProgress(const TImportRunControls& controls, bool fixedFormat, bool& stop,
                                       const TImportFileRun& run) {
    controls.Counter.SetCaption("");
    controls.Result.SetCaption("");
    stop = false;
    controls.Stop.SetEnabled(true);
    controls.Run.SetEnabled(false);
    controls.Progress.SetMin(0);
    controls.Progress.SetPosition(0);
    if (fixedFormat) controls.Counter.SetCaption("bestimme Format...");
    std::string error;
    const TImportResult result = run(
        [&controls, &stop](int position, int count) {
            // Positions count from 0, so 200 lines give a maximum of 199; an empty list gives 0
            // instead of -1.
            if (position == 0) controls.Progress.SetMax(std::max(count - 1, 0));
            controls.Progress.SetPosition(position);
            if (position % 50 == 0) {
                controls.Counter.SetCaption(std::to_string(position + 1) + ". Zeilennummer");
                Application.ProcessMessages();
            }
            return !stop;
        },
        error);
    controls.Stop.SetEnabled(false);
    controls.Run.SetEnabled(true);
    if (!error.empty()) {
        controls.Counter.SetCaption("");
        ShowInfo(error);
        return result;
    }
    controls.Counter.SetCaption("beendet");
    controls.Result.SetCaption(ImportResultText(result));
    controls.Finish.SetFocus();
    return result;
}

void LoadImportChoices(int fileOffset, int formatOffset, int entryOffset, TOpenDialog& openDialog,
                       TLabel& fileLabel, TRadioGroup& format, TComboBox& entry) {
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        const uint8_t* s = reinterpret_cast<const uint8_t*>(Setup2Buffer);
        openDialog.FileName = RecText(s, fileOffset, 255);
        fileLabel.SetCaption(openDialog.FileName);
        // The bytes are stored one higher than the item index, with 0 for no choice: 1 to 3 select
        // items 0 to 2, any other value selects none.
        format.SetItemIndex(s[formatOffset] >= 1 && s[formatOffset] <= 3 ? s[formatOffset] - 1 : -1);
        const int index = s[entryOffset] - 1;
        entry.SetItemIndex(index >= 0 && index < static_cast<int>(entry.Items().size()) ? index : -1);
    }
    CloseSetup2File();
}

void StoreImportChoices(int fileOffset, int formatOffset, int entryOffset, const TLabel& fileLabel,
                        const TRadioGroup& format, const TComboBox& entry) {
    if (!OpenSetup2File()) return;
    // The record is read first because UpdateRecord writes the whole buffer back; the bytes
    // outside the three choices keep their stored values.
    Setup2File->ReadFirst(1);
    if (DbShellStatus != 0) {
        CloseSetup2File();
        return;
    }
    uint8_t* s = reinterpret_cast<uint8_t*>(Setup2Buffer);
    SetRecText(s, fileOffset, 255, fileLabel.Caption());
    s[formatOffset] = static_cast<uint8_t>(format.ItemIndex() + 1);
    // No selection is index -1 and is stored as 0, which LoadImportChoices turns back into -1.
    s[entryOffset] = static_cast<uint8_t>(std::max(entry.ItemIndex() + 1, 0));
    Setup2File->UpdateRecord();
    CloseSetup2File();
}
