#include "refdata/listimportrun.h"

#include "core/messages.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "refdata/reftable.h"

#include <algorithm>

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
    if (!BackupTableFile(file, table)) {
        error = LangStr("Die Sicherungskopie " + table +
                            ".DA0 kann nicht angelegt werden. Es wurde nichts "
                            "eingelesen.",
                        "The backup " + table + ".DA0 cannot be made. Nothing was imported.");
        return result;
    }
    result = run(lines);
    if (result.Failed) {
        RestoreTableFile(file, table);
        error = ImportFailedMessage(table);
    }
    return result;
}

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
        format.SetItemIndex(s[formatOffset] >= 1 && s[formatOffset] <= 3 ? s[formatOffset] - 1 : -1);
        const int index = s[entryOffset] - 1;
        entry.SetItemIndex(index >= 0 && index < static_cast<int>(entry.Items().size()) ? index : -1);
    }
    CloseSetup2File();
}

void StoreImportChoices(int fileOffset, int formatOffset, int entryOffset, const TLabel& fileLabel,
                        const TRadioGroup& format, const TComboBox& entry) {
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    if (DbShellStatus != 0) {
        CloseSetup2File();
        return;
    }
    uint8_t* s = reinterpret_cast<uint8_t*>(Setup2Buffer);
    SetRecText(s, fileOffset, 255, fileLabel.Caption());
    s[formatOffset] = static_cast<uint8_t>(format.ItemIndex() + 1);
    s[entryOffset] = static_cast<uint8_t>(std::max(entry.ItemIndex() + 1, 0));
    Setup2File->UpdateRecord();
    CloseSetup2File();
}
