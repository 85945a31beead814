/*
 * Keeps two lists that tell through which manager a call gets its QSL cards, PLVQX and RMZQW, each
 * with a browser window, an entry dialog and an import from a file. The two tables have separate
 * files and global record buffers; shared helpers pick one by the flag second. Row text, dialog
 * and picked value all read the buffer, so the wanted record has to be read into it first. An
 * import replaces a whole table: the data file is copied to ".DA0", the table erased and filled,
 * and the copy put back when reading fails.
 */
#include "refdata/qslmanager.h"

#include "components/lookhelpers.h"
#include "components/mainopendialog.h"
#include "components/untypedfiles.h"
#include "core/messages.h"
#include "core/progress.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "refdata/reftable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, std::min(text.size(), n));
}

// Builds the key the browser is sorted by from the record in the buffer and moves there. When no
// key can be built, or it is empty, the list is only redrawn.
void GotoBufferRecord(TkdBrow& brow, TDbFile* file) {
    std::string key;
    file->BuildKey(brow.GetKeyNr(), key);
    if (DbShellStatus == 0 && !key.empty())
        brow.GotoKey(key, file->CurrentRef());
    else
        brow.Refresh();
}

// ---- the ".DA0" copy around an import ----

std::string DataPath(const std::string& name) {
    return OsResolveFileName(DataDirectory + name);
}

// Copies the table's data file to ".DA0" (an older copy is replaced); false when that fails.
bool KeepCopy(TDbFile* file, const std::string& table) {
    file->CloseFileBlock();
    const std::string copy = DataDirectory + table + ".DA0";
    // An outdated copy has to go first: if there is no data file to keep, RestoreCopy must not
    // find an older one.
    if (OsFileExists(copy)) OsDeleteFile(copy);
    if (!OsFileExists(DataPath(table + ".DAT"))) return true; // nothing to keep
    return OsCopyFile(DataPath(table + ".DAT"), copy);
}

} // namespace

// Throws away the half-filled table and puts the kept data file back. Without a copy the table
// stays empty, as it was before the import. Rebuild has to come after the copying, because only
// the ".DAT" file was saved. The ".DA0" file itself stays on disk.
void RestoreCopy(TDbFile* file, const std::string& table) {
    const std::string copy = DataDirectory + table + ".DA0";
    file->Erase();
    if (!OsFileExists(copy)) return;
    const std::string data = DataDirectory + table + ".DAT";
    if (OsFileExists(data)) OsDeleteFile(data);
    OsCopyFile(copy, data);
    file->Rebuild();
}

namespace {

// Shows the progress label and bar for as long as the object lives. The destructor hides them on
// every way out, so the importers hold it in a block of its own that ends before a copy is
// restored or a message appears. Label and bar may each be missing.
class TImportProgress {
public:
    TImportProgress(TProgressBarControl* bar, const std::string& caption) : FBar(bar) {
        FLabel = GetProgressLabel ? GetProgressLabel() : nullptr;
        if (FLabel != nullptr) {
            FLabel->SetCaption(caption);
            FLabel->SetVisible(true);
            FLabel->Repaint();
        }
        if (FBar != nullptr) {
            FBar->SetMin(0);
            FBar->SetMax(10000);
            FBar->SetPosition(0);
            FBar->SetVisible(true);
        }
        // Lets the label and bar appear before the import loop, which makes no such call itself.
        Application.ProcessMessages();
    }
    ~TImportProgress() {
        if (FLabel != nullptr) {
            FLabel->SetCaption("");
            FLabel->SetVisible(false);
        }
        if (FBar != nullptr) FBar->SetVisible(false);
    }
    // A copy's destructor would hide the controls while the import is still running.
    TImportProgress(const TImportProgress&) = delete;
    TImportProgress& operator=(const TImportProgress&) = delete;
    void Step() {
        ++Count;
        // The bar starts over after 10000 records instead of showing a share of the total: record
        // 12345 stands at 2345.
        if (FBar != nullptr) FBar->SetPosition(Count % 10000);
    }
    int32_t Count = 0;

private:
    TProgressBarControl* FBar;
    TProgressLabelControl* FLabel = nullptr;
};

// Promises that the list is unchanged, so it may be shown only before the table is erased or after
// RestoreCopy.
std::string ReadableMessage() {
    return LangStr("Die Datei kann nicht gelesen werden. Die bisherige Liste bleibt erhalten.",
                   "The file cannot be read. The list stays as it was.");
}

// Enters a new record or changes the one in the buffer; for a change the caller must have read it
// there. The buffer is written only after OK, so cancelling leaves it alone. True means the record
// was stored and the browser moved to it.
bool RunDialog(TkdBrow& brow, bool second, bool change) {
    TDbFile* file = second ? QslManager2File : QslManagerFile;
    uint8_t* r = second ? QslManager2Buffer : QslManagerBuffer;
    // The length of the manager text field, 80 characters in the second table and 10 in the first.
    const int textMax = second ? 80 : 10;
    TQSLMEingabe dialog(second);
    if (change) {
        dialog.lCaption2.SetCaption("Eintrag \xE4ndern");
        dialog.eCall.SetText(RecText(r, 4, 12));
        dialog.eName.SetText(RecText(r, 17, textMax));
    }
    if (dialog.ShowModal() != mrOk) return false;
    // A new record must not inherit fields the dialog does not show, such as the note of the first
    // table. A change skips this and so keeps that note.
    if (!change) file->ClearRecord();
    SetRecText(r, 4, 12, UpperCaseDe(dialog.eCall.Text()));
    SetRecText(r, 17, textMax, dialog.eName.Text());
    if (change)
        file->UpdateRecord();
    else
        file->AddRecord();
    // A record that could not be stored counts as no change; the browser is redrawn from the file.
    if (!StoreSucceeded()) {
        brow.Refresh();
        return false;
    }
    GotoBufferRecord(brow, file);
    return true;
}

// Takes no argument because it serves as the PickValue callback; it relies on the browser having
// read the record into the buffer.
std::string PickCall1() {
    return TrimBlanks(RecText(QslManagerBuffer, 4, 12));
}
std::string PickCall2() {
    return TrimBlanks(RecText(QslManager2Buffer, 4, 12));
}

// Binds the general table editor to one of the two lists. Both branches have to fill the same set
// of callbacks.
TRefTableOps Ops(bool second) {
    TRefTableOps ops;
    if (second) {
        ops.Open = &OpenQslManager2File;
        ops.Close = &CloseQslManager2File;
        ops.BrowOpen = &QslManager2BrowOpen;
        ops.BuildRow = &QslManager2BrowBuildRow;
        ops.SetHeaderFooter = &QslManager2BrowSetHeaderFooter;
        ops.InitSortList = &QslManager2BrowInitSortList;
        ops.PickValue = &PickCall2;
        ops.NewRecord = &QslManager2NewRecord;
        ops.EditRecord = &QslManager2EditRecord;
        ops.DeleteRecord = &QslManager2DeleteRecord;
    } else {
        ops.Open = &OpenQslManagerFile;
        ops.Close = &CloseQslManagerFile;
        ops.BrowOpen = &QslManagerBrowOpen;
        ops.BuildRow = &QslManagerBrowBuildRow;
        ops.SetHeaderFooter = &QslManagerBrowSetHeaderFooter;
        ops.InitSortList = &QslManagerBrowInitSortList;
        ops.PickValue = &PickCall1;
        ops.NewRecord = &QslManagerNewRecord;
        ops.EditRecord = &QslManagerEditRecord;
        ops.DeleteRecord = &QslManagerDeleteRecord;
    }
    // The sort list has the single entry "Call", so index 0 gives key 1 without limits and any
    // other index gives 0.
    ops.SortList2Key = [](int index, std::string& low, std::string& high) {
        low.clear();
        high.clear();
        return index == 0 ? 1 : 0;
    };
    return ops;
}

void InitCallSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    brow.SortCombo.AddItem("Call");
}

} // namespace

// Blanks at the ends do not count: " AB " has two characters left and is refused. OK in the entry
// dialog depends on this.
bool QslEntryComplete(const std::string& call, const std::string& manager) {
    return TrimBlanks(call).size() >= 3 && !TrimBlanks(manager).empty();
}

// Takes the first word after "via", or after "VIA" when the small form does not occur; other
// spellings are not found. "QSL VIA XX0XX direct" leaves "XX0XX direct" after trimming and gives
// "XX0XX". Without a marker, or with nothing behind it, the result is empty.
std::string QslManagerFromViaText(const std::string& text) {
    size_t at = text.find("via");
    if (at == std::string::npos) at = text.find("VIA");
    if (at == std::string::npos) return "";
    std::string rest = TrimBlanks(text.substr(at + 3));
    const size_t blank = rest.find(' ');
    return blank == std::string::npos ? rest : rest.substr(0, blank);
}

// Uses the text of the RMZQW record now in the buffer, so that record must have been read before.
std::string QslManagerFromViaText() {
    return QslManagerFromViaText(RecText(QslManager2Buffer, 17, 80));
}

// ---- PLVQX ----

bool QslManagerBrowOpen(TkdBrow& brow) {
    // Key 1 is the same one the sort list gives for "Call".
    return brow.OpenOnFile(QslManagerFile, 1, 0, 0, "", "");
}

// Each cell is padded one wider than its field: 12, 10 and 15 characters become 13, 11 and 16. The
// first two widths must match those in the header, or the titles no longer stand over their
// columns.
void QslManagerBrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    const uint8_t* r = QslManagerBuffer;
    row.Strings[0] = " " + PadRight(RecText(r, 4, 12), 13) + ";" + PadRight(RecText(r, 17, 10), 11) + ";" +
                     PadRight(RecText(r, 28, 15), 16);
}

void QslManagerBrowSetHeaderFooter(TkdBrow& brow) {
    const std::string header = " " + PadRight("Call", 13) + ";" + PadRight("Manager", 11) + ";" +
                               PadRight(LangStr("Hinweis", "Note"), 255);
    brow.SetHeaderFooter(Cut(header, 255), " Call", std::array<uint8_t, 50>{}, std::array<uint8_t, 50>{});
}

void QslManagerBrowInitSortList(TkdBrow& brow) {
    InitCallSortList(brow);
}

bool QslManagerNewRecord(TkdBrow& brow) {
    return RunDialog(brow, false, false);
}

bool QslManagerEditRecord(TkdBrow& brow) {
    // Reading comes first, because the dialog fills its fields from the buffer; if it fails, no
    // dialog opens.
    return brow.ReadCurrent() && RunDialog(brow, false, true);
}

bool QslManagerDeleteRecord(TkdBrow& brow) {
    // Loads the record under the cursor, whose call the question then names.
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("Call " + RecText(QslManagerBuffer, 4, 12) + " l\xF6schen?")) return false;
    QslManagerFile->DeleteRecord(3);
    GotoBufferRecord(brow, QslManagerFile);
    return true;
}

// Reads a dBase table record by record into the PLVQX list. Header and file size are checked and
// the old data is copied before anything is erased, so a file refused up to that point costs
// nothing. A read error later on goes through RestoreCopy.
bool ImportMgrDbfFile(const std::string& fileName, TProgressBarControl* progress) {
    TUntypedFile in;
    if (!ResetUntyped(in, fileName)) {
        ShowInfo("Kann Datei MGR.DBF nicht \xF6"
                 "ffnen!");
        return false;
    }
    // The dBase header gives where the records start and how long each is.
    uint8_t header[32] = {};
    bool valid = BlockReadAll(in, header, sizeof header);
    // Both lengths are stored low byte first: the bytes 97 and 1 give 97 + 256 = 353.
    const int headerLength = header[8] | header[9] << 8;
    const int recordLength = header[10] | header[11] << 8;
    // The fields used below reach up to byte 38, so a record needs at least 39 bytes. The header
    // needs more than the 32 bytes already read, which also keeps the size of skip above zero.
    valid = valid && headerLength >= 33 && recordLength >= 39;
    std::vector<uint8_t> skip(valid ? static_cast<size_t>(headerLength - 32) : 0);
    // Reads past the field descriptions, so that the next read starts at the first record.
    valid = valid && BlockReadAll(in, skip.data(), static_cast<uint16_t>(skip.size()));
    std::error_code error;
    // The form with an error code reports a failure in error instead of throwing, so the file can
    // still be closed below.
    const auto size = std::filesystem::file_size(OsResolveFileName(fileName), error);
    if (!valid || error) {
        CloseUntyped(in);
        ShowInfo(ReadableMessage());
        return false;
    }
    // Counts whole records by the file size. With a header of 353, records of 40 and 1154 bytes in
    // all, 801 / 40 gives 20, and the odd byte at the end is ignored.
    const int64_t records = (static_cast<int64_t>(size) - headerLength) / recordLength;
    if (!KeepCopy(QslManagerFile, "QVQSLM")) {
        CloseUntyped(in);
        ShowInfo(ReadableMessage());
        return false;
    }
    QslManagerFile->Erase();
    bool readFailed = false;
    {
        TImportProgress bar(progress, "Einlesen QSL-Manager-Liste PLVQX");
        std::vector<uint8_t> record(static_cast<size_t>(recordLength));
        for (int64_t i = 0; i < records; ++i) {
            if (!BlockReadAll(in, record.data(), static_cast<uint16_t>(recordLength))) {
                readFailed = true;
                break;
            }
            QslManagerFile->ClearRecord();
            // dBase starts each record with a blank, or with "*" when it is marked as deleted.
            // Deleted ones are passed over but still move the progress bar.
            if (record[0] == ' ') {
                // Both ends are included: 2 to 13 gives 12 bytes, 14 to 23 gives 10 and 24 to 38
                // gives 15, exactly the lengths of the record's fields.
                auto text = [&record](int from, int to) {
                    return std::string(reinterpret_cast<const char*>(record.data()) + from, to - from + 1);
                };
                SetRecText(QslManagerBuffer, 4, 12, text(2, 13));
                SetRecText(QslManagerBuffer, 17, 10, text(14, 23));
                SetRecText(QslManagerBuffer, 28, 15, text(24, 38));
                QslManagerFile->AddRecord();
            }
            bar.Step();
        }
    }
    CloseUntyped(in);
    // Handled only after the input is closed and the progress display is gone.
    if (readFailed) {
        RestoreCopy(QslManagerFile, "QVQSLM");
        ShowInfo(ReadableMessage());
        return false;
    }
    return true;
}

void QslManagerImportMgrDbf(TkdBrow& brow, TProgressBarControl* progress) {
    if (!AskYesNo("Daten neu einlesen?")) return;
    ShowInfo("Geben Sie im folgenden Dialog bitte an, wo sich die Datei MGR.DBF befindet. (Meist im Ordner "
             "DATA\\ des PLVQX-QSL-Managers)");
    TOpenDialog* dialog = GetMainOpenDialog();
    if (!dialog->Execute()) return;
    ImportMgrDbfFile(dialog->FileName, progress);
    // Runs after a failed import too, since the table may have been erased and restored under the
    // browser. The importer has already shown its own message.
    GotoBufferRecord(brow, QslManagerFile);
}

// ---- RMZQW ----

bool QslManager2BrowOpen(TkdBrow& brow) {
    return brow.OpenOnFile(QslManager2File, 1, 0, 0, "", "");
}

// The manager text is the last cell and is therefore not padded; it can be up to 80 characters
// long.
void QslManager2BrowBuildRow(RowRec& row) {
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] =
        " " + PadRight(RecText(QslManager2Buffer, 4, 12), 13) + ";" + RecText(QslManager2Buffer, 17, 80);
}

void QslManager2BrowSetHeaderFooter(TkdBrow& brow) {
    const std::string header =
        " " + PadRight("Call", 13) + ";" + PadRight("Manager", 11) + std::string(255, ' ');
    brow.SetHeaderFooter(Cut(header, 255), " Call", std::array<uint8_t, 50>{}, std::array<uint8_t, 50>{});
}

void QslManager2BrowInitSortList(TkdBrow& brow) {
    InitCallSortList(brow);
}

bool QslManager2NewRecord(TkdBrow& brow) {
    return RunDialog(brow, true, false);
}

bool QslManager2EditRecord(TkdBrow& brow) {
    return brow.ReadCurrent() && RunDialog(brow, true, true);
}

bool QslManager2DeleteRecord(TkdBrow& brow) {
    // As in the first list, the question and the deletion both refer to the record read here.
    if (!brow.ReadCurrent()) return false;
    if (!AskYesNo("Call " + RecText(QslManager2Buffer, 4, 12) + " l\xF6schen?")) return false;
    QslManager2File->DeleteRecord(3);
    GotoBufferRecord(brow, QslManager2File);
    return true;
}

// Each line holds the call in its first 12 columns and the manager text behind them: "XX0XX"
// filled up to column 12, then "via YY0YY", gives these two fields. The old table is copied before
// it is erased, as in the other import.
bool ImportQslRouteTextFile(const std::string& fileName, TProgressBarControl* progress) {
    std::ifstream in(OsResolveFileName(fileName), std::ios::binary);
    if (!in) {
        ShowInfo("Kann Datei nicht \xF6"
                 "ffnen!");
        return false;
    }
    if (!KeepCopy(QslManager2File, "QVQSLO")) {
        ShowInfo(ReadableMessage());
        return false;
    }
    QslManager2File->Erase();
    bool readFailed = false;
    {
        TImportProgress bar(progress, "Einlesen QSL-Manager-Liste RMZQW");
        std::string line;
        while (std::getline(in, line)) {
            // The file is opened in binary mode, so a Windows line end leaves its carriage return
            // on the line.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line = Cut(line, 255);
            QslManager2File->ClearRecord();
            SetRecText(QslManager2Buffer, 4, 12, TrimBlanks(Cut(line, 12)));
            // A line of 12 characters or fewer has no manager text. The length test is needed
            // because substr throws when it starts behind the end. The rest is trimmed before the
            // cut, so leading blanks do not use up the 80 characters.
            SetRecText(QslManager2Buffer, 17, 80,
                       Cut(TrimBlanks(line.size() > 12 ? line.substr(12) : ""), 80));
            QslManager2File->AddRecord();
            bar.Step();
        }
        // Reaching the end of the file also stops getline but does not set bad(), so only a real
        // read error brings the old list back.
        readFailed = in.bad();
    }
    if (readFailed) {
        RestoreCopy(QslManager2File, "QVQSLO");
        ShowInfo(ReadableMessage());
        return false;
    }
    return true;
}

void QslManager2ImportText(TkdBrow& brow, TProgressBarControl* progress) {
    ShowInfo(
        "Bitte w\xE4hlen Sie im folgenden Dialog die Textdatei mit den RMZQW-QSL-Manager-Daten aus. Diese "
        "Funktion darf nicht benutzt werden, wenn die Daten von der Quorvante-Webseite "
        "(https://www.quorvante.example/) geladen wurden.");
    if (!AskYesNo("Daten neu einlesen?")) return;
    TOpenDialog* dialog = GetMainOpenDialog();
    if (!dialog->Execute()) return;
    ImportQslRouteTextFile(dialog->FileName, progress);
    // As after the other import, the browser is set anew whether or not the reading succeeded.
    GotoBufferRecord(brow, QslManager2File);
}

// ---- entry dialog ----

TQSLMEingabe::TQSLMEingabe(bool second) {
    SetName(second ? "QSLMonEingabe" : "QSLMEingabe");
    SetCaption("Eingabe QSL Manager");
    SetPosition(poDesktopCenter);
    SetClientSize(420, 160);
    lCaption1.SetBounds(10, 8, 400, 18);
    lCaption1.SetCaption("QSL Manager");
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 400, 16);
    lCaption2.SetCaption("neuer Eintrag");
    lCall.SetBounds(10, 59, 90, 16);
    lCall.SetCaption("Call");
    eCall.SetBounds(100, 56, 120, 22);
    eCall.SetMaxLength(8);
    lName.SetBounds(10, 87, 90, 16);
    lName.SetCaption("Manager");
    eName.SetBounds(100, 84, 300, 22);
    eName.SetMaxLength(255);
    BitBtn1.SetBounds(200, 122, 95, 27);
    BitBtn1.SetCaption("OK");
    BitBtn1.OnClick = BindEvent(this, &TQSLMEingabe::BitBtn1Click);
    BitBtn2.SetBounds(305, 122, 95, 27);
    BitBtn2.SetCaption("Abbrechen");
    BitBtn2.SetModalResult(mrCancel);
    ApplyColourScheme(*this);
    Active = this;
    DoCreate();
}

TQSLMEingabe::~TQSLMEingabe() {
    // Cleared only when it still points here, so that a dialog opened later keeps its entry.
    if (Active == this) Active = nullptr;
}

void TQSLMEingabe::BitBtn1Click(TObject*) {
    // An incomplete entry leaves the dialog open without a message.
    if (QslEntryComplete(eCall.Text(), eName.Text())) SetModalResult(mrOk);
}

// ---- list windows ----

TQslManagerWindow::TQslManagerWindow(bool second)
    : TRefEditor(second ? "QSLManagerON" : "QSLManager", "QSL-Manager-Liste", Ops(second)), FSecond(second) {
    SetCaption(Caption() + (second ? " RMZQW" : " PLVQX"));
    btnAbbruch.SetVisible(false);
    btnEnde.SetCaption("Schlie\xDF"
                       "en");
    // The button must not close the window by itself: btnEndeClick first has to decide between
    // picking and closing.
    btnEnde.SetModalResult(mrNone);
    btnImport.SetCaption(second ? "Neu einlesen" : "PLVQX-Daten neu einlesen");
    btnImport.SetBounds(10, 8, 180, 27);
    btnImport.OnClick = BindEvent(this, &TQslManagerWindow::btnImportClick);
    BitBtn1.SetCaption("Hilfe");
    BitBtn1.SetBounds(0, 8, 80, 27);
    BitBtn1.OnClick = BindEvent(this, &TQslManagerWindow::BitBtn1Click);
    ProgressBar.SetBounds(200, 14, 150, 16);
    ProgressBar.SetVisible(false);
    // Comes last because it calculates from the button widths set above.
    PlaceButtons();
}

// Lines the two buttons up from the right edge: with a client width of 600, the help button of 80
// starts at 510 and btnEnde ends at 500.
void TQslManagerWindow::PlaceButtons() {
    const int right = ClientWidth() - 10;
    BitBtn1.SetBounds(right - BitBtn1.Width(), 8, BitBtn1.Width(), BitBtn1.Height());
    btnEnde.SetBounds(BitBtn1.Left() - 10 - btnEnde.Width(), 8, btnEnde.Width(), btnEnde.Height());
}

// The caption of the button decides what it does: with "\xDCbernahme" it hands over the call under
// the cursor, with any other text it just closes. Whoever changes that caption must change this
// comparison as well.
void TQslManagerWindow::btnEndeClick(TObject*) {
    Picked.clear();
    if (btnEnde.Caption() != "\xDC"
                             "bernahme") {
        SetModalResult(mrCancel);
        return;
    }
    if (FOpen && Brow.ReadCurrent()) Picked = FSecond ? PickCall2() : PickCall1();
    // When the list is not open, the record cannot be read or its call is blank, the result is
    // mrCancel, so mrOk always comes with a call in Picked.
    SetModalResult(Picked.empty() ? mrCancel : mrOk);
}

void TQslManagerWindow::btnImportClick(TObject*) {
    if (!FOpen) return;
    // The bar comes from a hook that may not be set; TImportProgress copes with a null pointer.
    TProgressBarControl* bar = GetProgressBar ? GetProgressBar() : nullptr;
    if (FSecond)
        QslManager2ImportText(Brow, bar);
    else
        QslManagerImportMgrDbf(Brow, bar);
}

void TQslManagerWindow::BitBtn1Click(TObject*) {
    // Without a help hook the button does nothing.
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(300060001);
}
