/*
 * Runs the two windows that bring older floppy sets back: a button restores one data group and
 * then converts what arrived. The derived constructors describe their buttons with AddRow and
 * place the lower controls with Finish. A click goes to RowClick, which calls the functions in
 * Actions while TRowProgress steers the progress hooks to the window. A logbook row leaves its
 * kind and base name in the window, and Result hands them to the caller once the modal loop ends
 * with mrOk.
 */
#include "exchange/floppyrestore.h"

#include "components/progressadapters.h"
#include "core/progress.h"
#include "core/responder.h"
#include "datafiles/catalog.h"
#include "exchange/floppy.h"
#include "exchange/oldconvert.h"
#include "platform/os/codepage.h"
#include "platform/vcl/stdctrls3.h"

#include <memory>

// Read once, when a window is constructed, and copied into its Actions; setting it later does not
// change a window that already exists.
TOlderRestoreActions* OlderRestoreActionsOverride = nullptr;

TOlderRestoreActions DefaultOlderRestoreActions() {
    TOlderRestoreActions a;
    a.Restore = [](int group, std::string& name) {
        return RestoreFromFloppyEntry(static_cast<uint8_t>(group), 0, name);
    };
    a.ConvertZalixLogbook = [](const std::string& title, const std::string& fileName, int format) {
        ReportImportFailures(ConvertZalixLogbook(title, 0, fileName, format));
    };
    a.ConvertPreviousLogbook = [](const std::string& fileName) {
        ReportImportFailures(ConvertVersion2Logbook(false, fileName));
    };
    a.ConvertCallList = [] { (void)ConvertOldCallList(true); };
    a.ConvertDokTable = [] { (void)RebuildDokTable(); };
    a.ConvertIotaTable = [] { (void)RebuildIotaTable(); };
    a.ConvertCallBackground = [] { (void)RebuildCallDataTable(); };
    return a;
}

// Builds only what both windows share. The derived constructor must add its rows and then call
// Finish, which gives the bar and the two lower buttons their places.
TOlderRestoreWindow::TOlderRestoreWindow()
    : Actions(OlderRestoreActionsOverride != nullptr ? *OlderRestoreActionsOverride : DefaultOlderRestoreActions()) {
    SetPosition(poScreenCenter);
    lText1.SetName("lText1");
    lText1.SetBounds(16, 12, 520, 17);
    lText1.SetCaption("Bitte legen Sie die Backup-Disketten zurecht und starten Sie dann");
    lText2.SetName("lText2");
    lText2.SetBounds(16, 30, 520, 17);
    lText2.SetCaption("das Einlesen der Daten durch Bet\xE4tigen der entsprechenden");
    lText3.SetName("lText3");
    lText3.SetBounds(16, 48, 520, 17);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "c" of "che" would become part of the escape.
    lText3.SetCaption("Schaltfl\xE4"
                      "che.");
    btnWeiter.SetName("btnWeiter");
    btnWeiter.SetCaption("Weiter");
    btnWeiter.OnClick = BindEvent(this, &TOlderRestoreWindow::btnWeiterClick);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.OnClick = BindEvent(this, &TOlderRestoreWindow::btnAbbrechenClick);
    ProgressBar1.SetName("ProgressBar1");
    Active = this;
}

TOlderRestoreWindow::~TOlderRestoreWindow() {
    // Active is cleared only if it still points here, so a window constructed later keeps its own
    // entry.
    if (Active == this) Active = nullptr;
}

void TOlderRestoreWindow::AddRow(const std::string& caption, int group, int kind, bool logbook,
                                 std::function<void(const std::string& name)> convert, int top,
                                 bool restores) {
    auto button = std::make_unique<TButton>(this);
    button->SetBounds(16, top, 200, 26);
    button->SetCaption(caption);
    // The number is taken before anything is pushed, so a row's button and labels share it: the
    // first row gets btnGruppe1, lStatus1 and, for a logbook, lKonvertierung1.
    button->SetName("btnGruppe" + std::to_string(Buttons.size() + 1));
    auto status = std::make_unique<TLabel>(this);
    status->SetBounds(230, top + 4, 150, 17);
    status->SetName("lStatus" + std::to_string(Buttons.size() + 1));
    TLabel* second = nullptr;
    if (logbook) {
        auto label = std::make_unique<TLabel>(this);
        label->SetBounds(390, top + 4, 260, 17);
        label->SetName("lKonvertierung" + std::to_string(Buttons.size() + 1));
        second = label.get();
        Labels.push_back(std::move(label));
    }
    // The row holds bare pointers; Buttons and Labels own the controls. Moving a unique_ptr into
    // them leaves the control's address as it was, so the pointers stay valid.
    Rows.push_back({button.get(), status.get(), second, group, kind, std::move(convert), restores});
    const size_t index = Rows.size() - 1;
    // The handler keeps the index and not a pointer to the row, because later AddRow calls can
    // make Rows reallocate.
    button->OnClick = [this, index](TObject*) { RowClick(Rows[index]); };
    Buttons.push_back(std::move(button));
    Labels.push_back(std::move(status));
}

// All positions hang on top, which must lie below the last row: with 284 the buttons stand at 316
// and the client height is 358.
void TOlderRestoreWindow::Finish(int top) {
    ProgressBar1.SetBounds(16, top, 630, 18);
    btnWeiter.SetBounds(430, top + 32, 100, 28);
    btnAbbrechen.SetBounds(546, top + 32, 100, 28);
    SetClientSize(662, top + 74);
}

namespace {

// While a row works, the restore and the conversions report to the window's own bar and to the row's
// labels: the heading to the first, the record being converted to the second (the first when the row
// has one label only), and not to the import window behind it.
class TRowProgress {
public:
    TRowProgress(TProgressBar& bar, TLabel& first, TLabel& second) : Bar(bar), Label(second) {
        PreviousBar = GetProgressBar;
        PreviousLabel = GetProgressLabel;
        PreviousStatus = ImportStatusLabelHook;
        Shown = this;
        First = &first;
        Second = &second;
        // The hooks are plain function pointers, so these lambdas cannot capture anything and
        // reach the object through the static Shown. That allows one active TRowProgress at a
        // time.
        GetProgressBar = [] { return Shown ? static_cast<TProgressBarControl*>(&Shown->Bar) : nullptr; };
        GetProgressLabel = [] {
            return Shown ? static_cast<TProgressLabelControl*>(&Shown->Label) : nullptr;
        };
        ImportStatusLabelHook = [](int label, const std::string& text) {
            if (Shown == nullptr) return;
            TLabel* target = label == 2 ? Shown->First : Shown->Second;
            target->SetCaption(text);
            target->Repaint();
        };
    }
    // Restoring in the destructor puts the earlier hooks back even when a conversion leaves by an
    // exception.
    ~TRowProgress() {
        GetProgressBar = PreviousBar;
        GetProgressLabel = PreviousLabel;
        ImportStatusLabelHook = PreviousStatus;
        Shown = nullptr;
    }
    // A copy would put the hooks back a second time when destroyed and clear Shown under the
    // original.
    TRowProgress(const TRowProgress&) = delete;
    TRowProgress& operator=(const TRowProgress&) = delete;

private:
    static inline TRowProgress* Shown = nullptr;
    TProgressBarAdapter Bar;
    TProgressLabelAdapter Label;
    TLabel* First = nullptr;
    TLabel* Second = nullptr;
    TProgressBarControl* (*PreviousBar)() = nullptr;
    TProgressLabelControl* (*PreviousLabel)() = nullptr;
    void (*PreviousStatus)(int, const std::string&) = nullptr;
};

} // namespace

void TOlderRestoreWindow::RowClick(const TOlderRestoreRow& row) {
    row.Status->SetCaption("Restore gestartet");
    if (row.Status2 != nullptr) row.Status2->SetCaption(std::string());
    ProgressBar1.SetPosition(0);
    row.Status->Repaint();
    bool restored = true;
    {
        TRowProgress progress(ProgressBar1, *row.Status, row.Status2 != nullptr ? *row.Status2 : *row.Status);
        std::string name;
        // A row without a restore keeps restored true and an empty name; a missing Restore
        // function counts as a failure.
        if (row.Restores) restored = Actions.Restore && Actions.Restore(row.Group, name);
        // A restore that failed has said so; what it left is no set to convert or to hand on.
        if (restored) {
            // Rows of kind 0 leave Kind and Name alone, so restoring notes after a logbook does
            // not lose the logbook.
            if (row.Kind != 0) {
                Kind = row.Kind;
                Name = name;
            }
            if (row.Convert) row.Convert(name);
        }
    }
    row.Status->SetCaption(restored ? "Restore beendet" : "Restore gescheitert");
    row.Status->Repaint();
}

void TOlderRestoreWindow::btnWeiterClick(TObject*) {
    SetModalResult(mrOk);
}

void TOlderRestoreWindow::btnAbbrechenClick(TObject*) {
    SetModalResult(mrCancel);
}

Tzalixrestore::Tzalixrestore() {
    SetName("zalixrestore");
    SetCaption("Restore Zalix");
    // Returns the conversion for one format number. The inner lambda holds its own copy of format,
    // so it outlives this local helper; with the name LB990100 it converts LB990100.DAT under the
    // title "Log aus LB990100.DAT".
    auto logbook = [this](int format) {
        return [this, format](const std::string& name) {
            if (Actions.ConvertZalixLogbook) Actions.ConvertZalixLogbook("Log aus " + name + ".DAT", name + ".DAT", format);
        };
    };
    AddRow("Zalix98 - Logbuch", 3, 3, true, logbook(0), 80);
    AddRow("Zalix99 - Logbuch", 2, 2, true, logbook(1), 112);
    AddRow("Zalix2000 - Logbuch", 1, 1, true, logbook(2), 144);
    // The earlier product's sets hold no call list: the button only shows its two texts.
    AddRow("Call - Liste", 4, 0, false, nullptr, 176, false);
    AddRow("Call - Notizen", 5, 0, false, nullptr, 208);
    AddRow("Log - Notizen", 6, 0, false, nullptr, 240);
    Finish(284);
}

Tquorvanterestore::Tquorvanterestore() {
    SetName("quorvanterestore");
    SetCaption("Restore Quorvante 2");
    lHinweis.SetName("lHinweis");
    lHinweis.SetBounds(16, 72, 630, 17);
    lHinweis.SetCaption("Wenn Sie von den anderen Daten auch Disketten besitzen, dann starten Sie bitte das");
    lHinweis2.SetName("lHinweis2");
    lHinweis2.SetBounds(16, 90, 630, 17);
    lHinweis2.SetCaption("Einlesen des Quorvante 2 - Logbuches zum Schlu\xDF.");
    AddRow("Quorvante 2 - Logbuch", 1, 1, true,
           [this](const std::string& name) {
               if (Actions.ConvertPreviousLogbook) Actions.ConvertPreviousLogbook(name + ".DAT");
           },
           112);
    // The conversions of the rows from here on take no file name, so the restored base name is
    // ignored.
    AddRow("Call - Liste", 11, 0, false,
           [this](const std::string&) {
               if (Actions.ConvertCallList) Actions.ConvertCallList();
           },
           144);
    AddRow("Call - Notizen", 5, 0, false, nullptr, 176);
    AddRow("Log - Notizen", 6, 0, false, nullptr, 208);
    AddRow("QSLvia-Eintr\xE4ge", 7, 0, false, nullptr, 240);
    AddRow("DOK-Datenbank", 8, 0, false,
           [this](const std::string&) {
               if (Actions.ConvertDokTable) Actions.ConvertDokTable();
           },
           272);
    AddRow("IOTA-Datenbank", 9, 0, false,
           [this](const std::string&) {
               if (Actions.ConvertIotaTable) Actions.ConvertIotaTable();
           },
           304);
    AddRow("Call-Hintergrunddaten", 10, 0, false,
           [this](const std::string&) {
               if (Actions.ConvertCallBackground) Actions.ConvertCallBackground();
           },
           336);
    Finish(380);
}

namespace {

int Result(TOlderRestoreWindow& window, std::string& nameOut, size_t maxLength) {
    // Closing with mrOk is not enough: without a restored logbook Kind is still 0, and nameOut
    // stays untouched.
    if (window.ShowModal() != mrOk || window.Kind < 1 || window.Kind > 3) return 0;
    nameOut = window.Name.substr(0, maxLength);
    return window.Kind;
}

} // namespace

int ShowZalixRestore(std::string& nameOut, size_t maxLength) {
    Tzalixrestore window;
    return Result(window, nameOut, maxLength);
}

int ShowPreviousVersionRestore(std::string& nameOut, size_t maxLength) {
    Tquorvanterestore window;
    return Result(window, nameOut, maxLength);
}

TFloppyDrive* AskFloppyDirectory() {
    // The drive is owned here and the caller only borrows it. The pointer holds until a later call
    // chooses another directory; a cancelled dialog leaves the old drive alive.
    static std::unique_ptr<TDirectoryDrive> drive;
    static std::string last;
    TSelectDirectoryDialog dialog;
    dialog.Caption = "Datensicherung";
    dialog.Directory = last;
    if (!dialog.Execute() || dialog.Directory.empty()) return nullptr;
    last = dialog.Directory;
    // last stays in the dialog's code page so it can be offered again as it is; only the drive
    // gets the UTF-8 form.
    drive = std::make_unique<TDirectoryDrive>(Cp1252ToUtf8(last));
    return drive.get();
}

void ShowOlderFloppyRestore(int choice) {
    std::string name;
    if (choice == 16)
        (void)ShowZalixRestore(name, 255);
    else if (choice == 17)
        (void)ShowPreviousVersionRestore(name, 255);
}
