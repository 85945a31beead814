#include "exchange/logfileimport.h"

#include "components/mainopendialog.h"
#include "core/progress.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "exchange/importdef.h"
#include "exchange/importsource.h"
#include "stats/statupkeep.h"

#include <cstring>
#include <exception>

namespace {

// The last five columns of a 32-bit logbook set, named again when such a source is re-read.
void NameZx32ExtraColumns(TLogbookDefinition& definition) {
    const struct {
        const char* Name;
        uint8_t Width;
    } extra[] = {{"NR", 6}, {"CHANGED", 8}, {"ORIGDATE", 8}, {"ORIGTIME", 8}, {"ORIGCALL", 8}};
    for (int i = 0; i < 5; ++i) {
        TImportColumn& column = definition.FieldTable[40 + i];
        SetImportColumnName(column, extra[i].Name);
        column.FieldLength = extra[i].Width;
    }
}

void ClearProgressLabel() {
    if (GetProgressLabel == nullptr) return;
    if (TProgressLabelControl* label = GetProgressLabel()) label->SetCaption(std::string());
}

} // namespace

bool ImportLogbookFile(uint8_t sourceKind, uint8_t option, bool& notCancelled) {
    notCancelled = true;
    if (CurrentProject == nullptr) {
        notCancelled = false;
        return false;
    }
    TLogbookDefinition& definition = CurrentProject->Logbook;
    bool reread = false;
    TImportSourceChoice choice;
    if (!ChooseImportSource(reread, choice, ImportSourceFileName(definition), sourceKind, option,
                            GetMainOpenDialog())) {
        notCancelled = false;
        return false;
    }
    TImportByteFile byteFile;
    TImportTextFile textFile;
    TImportOpenResults results;
    bool result = false;
    uint8_t layout = reread ? definition.LayoutType : 0;
    try {
        DbShellStatus = 0;
        if (OpenImportSource(reread, byteFile, textFile, definition, choice, results)) {
            result = true;
            layout = results.LayoutType;
            if (!reread) {
                // A dBase row is as long as the header's records: the rows are copied by that length.
                const int32_t rowLength = results.LayoutType == 1 ? results.DbfHeader.RecordLength : 0;
                BuildImportDefinition(definition, results.LayoutType, choice.FileName, choice.FormatName,
                                      results, rowLength);
                WriteCurrentProject();
                if (choice.FormatName.empty() && definition.LayoutType == 1 && !choice.NoLogbook &&
                    ImportFieldAssignmentHook != nullptr)
                    ImportFieldAssignmentHook();
            } else {
                if (ImportFormatName(definition) == "WIN-ZALIX32") {
                    NameZx32ExtraColumns(definition);
                    WriteCurrentProject();
                }
                DbShellStatus = 0;
            }
            if (DbShellStatus == 0) {
                TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
                TProgressLabelControl* label = GetProgressLabel != nullptr ? GetProgressLabel() : nullptr;
                if (ReadImportFile(reread, definition, byteFile, nullptr, nullptr, bar, label, option != 0,
                                   textFile, results.DbfHeader)) {
                    // A reading the disk stopped keeps nothing: its scratch goes, and the import says why.
                    if (!LastImportReport.NoRoom) {
                        WriteCurrentProject();
                        // A reading stopped by the operator has nothing to report: the import ends.
                        if (!ImportCancelFlag) ShowImportReport();
                    }
                }
            }
        }
    } catch (const std::exception&) {
        // Whatever was stored stays; the files are closed below.
    }
    ClearProgressLabel();
    CloseImportSource(layout, byteFile, textFile);
    return result;
}
