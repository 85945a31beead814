/*
 * Takes the operator from the choice of a foreign logbook program to rebuilt statistics in three
 * phases: copy or read the source, convert what was copied, then reconcile and rebuild the
 * logbooks marked in the project file. A phase that fails does not end the run; the first two add
 * their counts to one tally, which together with the reconciliation failures decides the closing
 * text. File readers and conversions show their progress through global hooks that the window
 * takes over when it is built and gives back when it is destroyed. The last choice is kept in the
 * setup record between windows.
 */
#include "exchange/importwindow.h"

#include "components/lookhelpers.h"
#include "components/mainopendialog.h"
#include "components/progressadapters.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/progress.h"
#include "datafiles/catalog.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setupfiles.h"
#include "datawin/logbuchwahl.h"
#include "datawin/projects.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "exchange/import32.h"
#include "exchange/importdef.h"
#include "exchange/importtransfer.h"
#include "exchange/oldinstallcopy.h"
#include "exchange/reconcile.h"
#include "exchange/reconcilequestion.h"
#include "exchange/unfinishedwork.h"
#include "exchange/winhamimport.h"
#include "stats/statupkeep.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

// These three mirror fields of the setup record: LoadImportSettings fills them and
// StoreImportSettings writes them back. When loading fails they keep what they held, either the
// defaults here or the values of an earlier window.
std::string ImportProgramDirectory;
uint8_t LastImportChoice = 0;
std::string LastImportFileName;

namespace {

constexpr int32_t ImportWindowHelp = 300050001;
constexpr uint16_t EscapeKey = 27;
// Byte position in the raw project record. A value other than 0 there marks the logbook for
// reconciliation; RunImportFileUpdate collects the marked logbooks and sets the byte to 0 after a
// finished reconciliation.
constexpr size_t ProjectFileUpdateOffset = 4877;

// The hooks are plain function pointers and cannot carry a window with them, so they find it
// through this pointer. The Previous... pointers hold what was installed before and go back in the
// destructor.
Timportform* ActiveImportWindow = nullptr;
TProgressBarControl* (*PreviousBarHook)() = nullptr;
TProgressLabelControl* (*PreviousLabelHook)() = nullptr;
void (*PreviousStatusHook)(int, const std::string&) = nullptr;

// The position in this list is the source index that the handlers compare with the is...
// constants, and it is also the number stored in the setup record. Reordering the entries would
// change the meaning of both.
const char* const SourceItems[9] = {
    "Zalix98",
    "Zalix99",
    "Zalix2000",
    "Quorvante Version 2",
    "Quorvante Version 3",
    "ZALIX32",
    "WinHAM",
    "ADIF-Datei",
    "anderes Logbuch (Importassistent)",
};

uint8_t* Setup2Bytes() {
    return reinterpret_cast<uint8_t*>(Setup2Buffer);
}

// The first byte of the field is the length and the characters follow without a terminator; a
// length of 0 gives an empty string.
std::string ReadShortString(const uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// The length has to fit into one byte, so a text of 300 characters keeps its first 255. Bytes
// behind the new text keep their old content, which ReadShortString does not look at.
void WriteShortString(uint8_t* field, const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

void ShowHelp(int32_t topic) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(topic);
}

// Looks at the record last read into CurrentProject, so the project file must be positioned on the
// logbook in question.
bool IsProjectFlagged() {
    return reinterpret_cast<const uint8_t*>(CurrentProject)[ProjectFileUpdateOffset] != 0;
}

// A check box of an options group: one under the other from the group's top.
struct TOptionBox {
    TCheckBox* Box;
    const char* Name;
    const char* Caption;
    bool Checked;
};

// The tops run 22, 45, 68 and so on. Six boxes end at 22 + 5 * 23 + 19 = 156, inside the 164 high
// groupQV2; three end at 87, inside the 96 high groupZX. A further box needs a higher group.
void SetUpOptionBoxes(std::span<const TOptionBox> boxes) {
    int top = 22;
    for (const TOptionBox& b : boxes) {
        b.Box->SetName(b.Name);
        b.Box->SetBounds(12, top, 584, 19);
        b.Box->SetCaption(b.Caption);
        b.Box->SetChecked(b.Checked);
        top += 23;
    }
}

} // namespace

// Adds nothing but the inherited constructors. As a nested class defined here, it lets the window
// own its adapter while the class itself only declares the name.
class Timportform::TBarAdapter final : public TProgressBarAdapter {
public:
    using TProgressBarAdapter::TProgressBarAdapter;
};

class Timportform::TLabelAdapter final : public TProgressLabelAdapter {
public:
    using TProgressLabelAdapter::TProgressLabelAdapter;
};

// ---- plain helpers ----

std::string RequiredImportFile(int index) {
    // The names are in capitals because ImportFileMatches compares them with the capitalised file
    // name. An empty result means that the source prescribes no file name.
    if (index >= isZalix98 && index <= isZalix2000) return "ZALIX.EXE";
    if (index == isQuorvante2 || index == isQuorvante3) return "QUORVANTE.EXE";
    if (index == isZalix32) return "ZALIX32.EXE";
    if (index == isWinHam) return "LOG.TMP";
    return std::string();
}

bool ImportFileMatches(int index, const std::string& fileName) {
    const std::string upper = UpperCaseDe(fileName);
    // WinHAM is decided first because it accepts two names, while RequiredImportFile can give only
    // one. For the others "Zalix.exe" becomes "ZALIX.EXE" and matches; a source without a required
    // name accepts any file.
    if (index == isWinHam) return upper == "LOG.TMP" || upper == "LOG.TXT";
    const std::string required = RequiredImportFile(index);
    return required.empty() || upper == required;
}

// Sources for which any file name matches get an empty text; btnDurchsuchenClick asks for the text
// only after a mismatch, so it does not show an empty message.
std::string WrongImportFileText(int index) {
    if (index >= isZalix98 && index <= isZalix2000) return "Datei Zalix.EXE nicht gefunden!";
    if (index == isQuorvante2 || index == isQuorvante3) return "Datei QUORVANTE.EXE nicht gefunden!";
    if (index == isZalix32) return "Datei ZALIX32.EXE nicht gefunden!";
    if (index == isWinHam) return "Datei LOG.TMP oder LOG.TXT nicht gefunden!";
    return std::string();
}

std::string ImportDialogTitle(int index) {
    if (index >= isZalix98 && index <= isZalix2000) return "Wo befindet sich die Datei Zalix.EXE ?";
    if (index == isQuorvante2 || index == isQuorvante3) return "Wo befindet sich die Datei QUORVANTE.EXE ?";
    if (index == isZalix32) return "Wo befindet sich die Datei ZALIX32.EXE ?";
    if (index == isWinHam) return "Wo befindet sich die Winham-Datei LOG.TMP oder LOG.TXT?";
    return "Wo befindet sich die ADIF-Datei ?";
}

// Cuts at the last slash or backslash, and the separator goes to neither part: "C:\LOG\ZALIX.EXE"
// gives "C:\LOG" and "ZALIX.EXE". A bare file name clears the directory, so nothing of the
// caller's old value stays.
void SplitImportPath(const std::string& path, std::string& directory, std::string& fileName) {
    const size_t at = path.find_last_of("/\\");
    if (at == std::string::npos) {
        directory.clear();
        fileName = path;
        return;
    }
    directory = path.substr(0, at);
    fileName = path.substr(at + 1);
}

bool LoadImportSettings() {
    if (!OpenSetup2File()) return false;
    Setup2File->ReadFirst(1);
    const bool ok = DbShellStatus == 0 && Setup2Buffer != nullptr;
    if (ok) {
        const uint8_t* bytes = Setup2Bytes();
        ImportProgramDirectory = ReadShortString(bytes + Setup2ImportDirectoryOffset);
        LastImportChoice = bytes[Setup2ImportChoiceOffset];
        LastImportFileName = ReadShortString(bytes + Setup2ImportFileOffset);
    }
    // The status is global. Once the result is held in ok it is reset, so that a failed read here
    // is not taken for a failure of the next database call.
    DbShellStatus = 0;
    CloseSetup2File();
    return ok;
}

bool StoreImportSettings() {
    if (!OpenSetup2File()) return false;
    // The record is read before it is changed because UpdateRecord writes the whole buffer back.
    // Only the three import fields are replaced; the other settings in the record keep their
    // values.
    Setup2File->ReadFirst(1);
    bool ok = DbShellStatus == 0 && Setup2Buffer != nullptr;
    if (ok) {
        uint8_t* bytes = Setup2Bytes();
        WriteShortString(bytes + Setup2ImportDirectoryOffset, ImportProgramDirectory);
        bytes[Setup2ImportChoiceOffset] = LastImportChoice;
        WriteShortString(bytes + Setup2ImportFileOffset, LastImportFileName);
        Setup2File->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    DbShellStatus = 0;
    CloseSetup2File();
    return ok;
}

// ---- the window ----

Timportform::Timportform() {
    SetName("importform");
    SetCaption("Quorvante - Datenimport");
    SetPosition(poScreenCenter);
    SetClientSize(640, 600);

    lUeberschrift.SetName("lUeberschrift");
    lUeberschrift.SetBounds(16, 10, 600, 30);
    lUeberschrift.Font().SetSize(16);
    lUeberschrift.Font().SetStyle(fsBold);
    lUeberschrift.SetCaption("Logbuchimport");
    lFrage.SetName("lFrage");
    lFrage.SetBounds(16, 44, 600, 17);
    lFrage.SetCaption("Welche Logbuchdaten sollen importiert werden?");

    rAuswahl.SetName("rAuswahl");
    rAuswahl.SetBounds(16, 68, 608, 150);
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the "b" of "bernommen" is one. Where the next letter is no hex digit, as in "f\xFCr", no
    // split is needed.
    rAuswahl.SetCaption("Aus welchem Logbuchprogramm sollen die Daten \xFC"
                        "bernommen werden?");
    rAuswahl.SetColumns(2);

    groupDateisuchen.SetName("groupDateisuchen");
    groupDateisuchen.SetBounds(16, 226, 608, 62);
    groupDateisuchen.SetCaption("2. Wo befindet sich das Logbuchprogramm?");
    Label8.SetName("Label8");
    Label8.SetBounds(12, 28, 460, 17);
    btnDurchsuchen.SetName("btnDurchsuchen");
    btnDurchsuchen.SetBounds(490, 22, 106, 27);
    btnDurchsuchen.SetCaption("Durchsuchen");

    groupZX.SetName("groupZX");
    groupZX.SetBounds(16, 296, 608, 96);
    groupZX.SetCaption("3. Zalix-Auswahloptionen");
    const TOptionBox zx[] = {
        {&cZXMitglied, "cZXMitglied",
         "Mitgliedschafts-Datenbanken \xFC"
         "bernehmen, statt neu zu installieren",
         false},
        {&cZXDOK, "cZXDOK",
         "DOK-Datenbank von Zalix \xFC"
         "bernehmen, statt neu zu installieren",
         false},
        {&cZXIOTA, "cZXIOTA",
         "IOTA-Datenbank von Zalix \xFC"
         "bernehmen, statt neu zu installieren",
         false},
    };
    SetUpOptionBoxes(zx);

    // Takes the same place as groupZX. rAuswahlClick shows at most one of the two, depending on
    // the source chosen.
    groupQV2.SetName("groupQV2");
    groupQV2.SetBounds(16, 296, 608, 164);
    groupQV2.SetCaption("3. Quorvante -Auswahloptionen");
    // With the boxes left untouched a run takes over the contest, label and setup data, but not
    // the DOK, IOTA and membership data. The states are not stored, so each new window starts from
    // this table.
    const TOptionBox qv2[] = {
        {&cQV2DOK, "cQV2DOK",
         "DOK-Daten vom bisherigen Quorvante \xFC"
         "bernehmen, statt neu zu installieren",
         false},
        {&cQV2IOTA, "cQV2IOTA",
         "IOTA-Daten vom bisherigen Quorvante  \xFC"
         "bernehmen, statt neu zu installieren",
         false},
        {&cQV2Mitglied, "cQV2Mitglied",
         "Mitgliedschafts-Datenbanken \xFC"
         "bernehmen, statt neu zu installieren",
         false},
        {&cQV2Contest, "cQV2Contest",
         "Contest-Datenbanken aus bisherigem Quorvante \xFC"
         "bernehmen",
         true},
        {&cQV2Label, "cQV2Label",
         "Datenbanken f\xFCr QSL-Labeldruck aus bisherigem Quorvante \xFC"
         "bernehmen",
         true},
        {&cQV2Setup, "cQV2Setup",
         "Setup-Einstellungen aus bisherigem Quorvante  \xFC"
         "bernehmen",
         true},
    };
    SetUpOptionBoxes(qv2);

    groupFortschritt.SetName("groupFortschritt");
    groupFortschritt.SetBounds(16, 400, 608, 148);
    groupFortschritt.SetCaption("Fortschritt");
    groupFortschritt.SetVisible(false);
    // Each phase has a heading and a status beside it. The heading turns red when its phase begins
    // and black when it ends; the status then gets the result.
    const struct {
        TLabel* Caption;
        const char* CaptionName;
        const char* Text;
        TLabel* Status;
        const char* StatusName;
    } phases[] = {
        {&lkopieren2, "lkopieren2", "Kopieren:", &lkopieren, "lkopieren"},
        {&lindexaufbau2, "lindexaufbau2", "Konvertierung:", &lindexaufbau, "lindexaufbau"},
        {&ldateiaktualisierung2, "ldateiaktualisierung2", "Dateiaktualisierung:", &ldateiaktualisierung,
         "ldateiaktualisierung"},
    };
    int top = 24;
    for (const auto& p : phases) {
        p.Caption->SetName(p.CaptionName);
        p.Caption->SetBounds(12, top, 150, 17);
        p.Caption->SetCaption(p.Text);
        p.Status->SetName(p.StatusName);
        p.Status->SetBounds(170, top, 200, 17);
        top += 20;
    }
    lbeendet.SetName("lbeendet");
    lbeendet.SetBounds(12, 88, 584, 17);
    lbeendet2.SetName("lbeendet2");
    lbeendet2.SetBounds(380, 24, 216, 17);
    ProgressBar.SetName("ProgressBar");
    ProgressBar.SetBounds(12, 114, 584, 18);

    btnImportstarten.SetName("btnImportstarten");
    btnImportstarten.SetBounds(300, 560, 120, 27);
    btnImportstarten.SetCaption("Import starten");
    btnBeenden.SetName("btnBeenden");
    btnBeenden.SetBounds(428, 560, 95, 27);
    btnBeenden.SetCaption("Abbruch");
    btnBeenden.SetModalResult(mrCancel);
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetBounds(529, 560, 95, 27);
    BitBtn1.SetCaption("Hilfe");
    btnStop.SetName("btnStop");
    btnStop.SetBounds(16, 560, 95, 27);
    btnStop.SetCaption("Stop");
    btnStop.SetVisible(false);
    // Lets the form see keys before the focused control does, so that Esc reaches FormKeyDown
    // wherever the focus is.
    SetKeyPreview(true);

    // The order of the two entries matters: btnDurchsuchenClick picks them by their position
    // counted from 1, with 2 for the WinHAM export files.
    OpenDialog.Filter = "Programmdateien (*.EXE)|*.EXE|Winham Exportdatei (LOG.TMP oder LOG.TXT)|*.TMP;*.TXT";

    rAuswahl.OnClick = BindEvent(this, &Timportform::rAuswahlClick);
    btnDurchsuchen.OnClick = BindEvent(this, &Timportform::btnDurchsuchenClick);
    btnImportstarten.OnClick = BindEvent(this, &Timportform::btnImportstartenClick);
    BitBtn1.OnClick = BindEvent(this, &Timportform::BitBtn1Click);
    btnStop.OnClick = BindEvent(this, &Timportform::btnStopClick);
    OnKeyDown = BindEvent(this, &Timportform::FormKeyDown);

    // The file readers and the conversions report their progress here while the window exists.
    FBar = std::make_unique<TBarAdapter>(ProgressBar);
    FLabel = std::make_unique<TLabelAdapter>(lbeendet);
    // The adapters are created before this point, because from here on the hooks may hand them
    // out.
    ActiveImportWindow = this;
    PreviousBarHook = GetProgressBar;
    PreviousLabelHook = GetProgressLabel;
    PreviousStatusHook = ImportStatusLabelHook;
    // Gives nullptr once no window is registered, so a caller has to be ready to work without a
    // bar.
    GetProgressBar = [] {
        return ActiveImportWindow ? static_cast<TProgressBarControl*>(ActiveImportWindow->FBar.get())
                                  : nullptr;
    };
    GetProgressLabel = [] {
        return ActiveImportWindow ? static_cast<TProgressLabelControl*>(ActiveImportWindow->FLabel.get())
                                  : nullptr;
    };
    ImportStatusLabelHook = [](int label, const std::string& text) {
        if (ActiveImportWindow == nullptr) return;
        (label == 2 ? ActiveImportWindow->lbeendet2 : ActiveImportWindow->lbeendet).SetCaption(text);
    };

    // DoCreate comes last because FormCreate fills the source list and runs rAuswahlClick, which
    // need the controls, their captions and the handlers to be in place.
    OnCreate = BindEvent(this, &Timportform::FormCreate);
    DoCreate();
}

Timportform::~Timportform() {
    // The destructor body runs before the members are destroyed, so the hooks stop handing out
    // FBar and FLabel while both still exist.
    if (ActiveImportWindow == this) {
        ActiveImportWindow = nullptr;
        GetProgressBar = PreviousBarHook;
        GetProgressLabel = PreviousLabelHook;
        ImportStatusLabelHook = PreviousStatusHook;
    }
    // The shared dialog offers all files again to the windows after this one.
    GetMainOpenDialog()->FilterIndex = MainOpenDialogFilterIndex;
}

void Timportform::FormCreate(TObject*) {
    LoadImportSettings();
    if (TOpenDialog* shared = GetMainOpenDialog()) shared->FileName = LastImportFileName;
    btnImportstarten.SetEnabled(!LastImportFileName.empty());
    // An empty Label8 means that no folder was chosen in this window yet. rAuswahlClick therefore
    // keeps the start button off for the sources that need a folder, even when a directory was
    // loaded from the setup record.
    Label8.SetCaption(std::string());
    lbeendet.SetCaption(std::string());
    lbeendet2.SetCaption(std::string());
    rAuswahl.SetItems(std::vector<std::string>(std::begin(SourceItems), std::end(SourceItems)));
    // A fresh setup (choice 0) opens on the previous version, the usual source.
    const int choice = LastImportChoice < 9 ? LastImportChoice : 0;
    // A stored value outside the list is treated like 0: 12 becomes 0 and opens on isQuorvante2,
    // while 7 stays 7.
    rAuswahl.SetItemIndex(choice <= 0 ? isQuorvante2 : choice);
    rAuswahlClick(&rAuswahl);
    ApplyColourScheme(*this);
}

// Brings the groups, the file filter and the start button in line with the chosen source. Version
// 3 is turned away with a message; setting the index then runs the handler a second time, which
// does all the work, so the outer call returns at once.
void Timportform::rAuswahlClick(TObject*) {
    if (rAuswahl.ItemIndex() == isQuorvante3) {
        ShowInfo("Nutzen Sie bitte die Datensicherungsfunktionen f\xFCr Quorvante 3.");
        rAuswahl.SetItemIndex(isQuorvante2); // runs this handler again
        return;
    }
    const int i = rAuswahl.ItemIndex();
    // An ADIF import's file dialog (the shared one) opens on the ADIF files.
    GetMainOpenDialog()->FilterIndex =
        i == isAdif ? MainOpenDialogAdifFilterIndex : MainOpenDialogFilterIndex;
    groupZX.SetVisible(i >= isZalix98 && i <= isZalix2000);
    groupQV2.SetVisible(i == isQuorvante2 || i == isQuorvante3);
    groupDateisuchen.SetVisible(i >= isZalix98 && i <= isWinHam);
    // An ADIF file or another logbook is picked only after the start, within the transfer, so
    // these two are ready at once. The other sources need a folder in Label8 first.
    const bool ready = i == isAdif || i == isOtherLogbook || !Label8.Caption().empty();
    btnImportstarten.SetEnabled(ready);
    groupFortschritt.SetVisible(ready);
}

void Timportform::btnDurchsuchenClick(TObject*) {
    const int i = rAuswahl.ItemIndex();
    OpenDialog.Title = ImportDialogTitle(i);
    OpenDialog.FilterIndex = i == isWinHam ? 2 : 1;
    OpenDialog.FileName = LastImportFileName;
    if (!OpenDialog.Execute()) return;
    std::string directory, fileName;
    SplitImportPath(OpenDialog.FileName, directory, fileName);
    // The check comes before anything is assigned, so a wrong file leaves the directory, the
    // choice and the file name of the last good selection in force.
    if (!ImportFileMatches(i, fileName)) {
        ShowInfo(WrongImportFileText(i));
        return;
    }
    ImportProgramDirectory = directory;
    LastImportChoice = static_cast<uint8_t>(i);
    LastImportFileName = OpenDialog.FileName;
    // Stored already here, so the selection is offered again even when the window is closed
    // without an import.
    StoreImportSettings();
    Label8.SetCaption(directory);
    btnImportstarten.SetEnabled(true);
    groupFortschritt.SetVisible(true);
}

void Timportform::LetMessagesThrough() {
    LetImportMessagesThrough();
}

void Timportform::PhaseDone(TLabel& caption, TLabel& status, bool ok) {
    caption.Font().SetColor(clBlack);
    status.SetCaption(ok ? "beendet" : "nicht vollst\xE4ndig");
}

// The inputs are locked before the first LetMessagesThrough, because clicks can be handled while
// the run is going on and a second start must not get in between. The close button stays off until
// the last phase is over.
void Timportform::btnImportstartenClick(TObject*) {
    const int i = rAuswahl.ItemIndex();
    rAuswahl.SetEnabled(false);
    btnBeenden.SetCaption("Beenden");
    btnBeenden.SetEnabled(false);
    btnImportstarten.SetEnabled(false);
    btnDurchsuchen.SetEnabled(false);
    groupZX.SetVisible(false);
    groupQV2.SetVisible(false);
    groupFortschritt.SetVisible(true);
    LetMessagesThrough();

    const std::string sourceDir = ImportProgramDirectory;
    // Remembered before phase 1, since the import may make another logbook the current one;
    // RunImportConversion goes back to this number.
    StartLogbookNumber = CurrentLogbookNumber;
    lkopieren2.Font().SetColor(clRed);
    // Stays true for the sources that are copied or read from a folder. Only the transfer below
    // can turn it off, when no source was opened; phase 3 and the logbook choice at the end are
    // then left out.
    RunFileUpdate = true;
    Tally = TImportTally{};
    ReconcileFailures = 0;
    SkippedReconciliations.clear();
    // The flag is global, so a stop left over from earlier must be cleared before the transfer
    // starts.
    ImportCancelFlag = false;

    // Phase 1: copy or read the source.
    TImportTally phase1;
    // Both copy functions take the check boxes as plain bools, in an order that differs from that
    // on the screen: here IOTA, DOK, membership. Swapped arguments would still compile, so keep to
    // the order of the called function.
    if (i >= isZalix98 && i <= isZalix2000) {
        const TFileCopyTally copy =
            CopyZalixFiles(sourceDir, cZXIOTA.Checked(), cZXDOK.Checked(), cZXMitglied.Checked());
        phase1.OtherFailed += copy.Failed;
    } else if (i == isQuorvante2 || i == isQuorvante3) {
        const TFileCopyTally copy =
            CopyVersion2Files(sourceDir, cQV2Contest.Checked(), cQV2Setup.Checked(), cQV2Label.Checked(),
                              cQV2IOTA.Checked(), cQV2DOK.Checked(), cQV2Mitglied.Checked());
        phase1.OtherFailed += copy.Failed;
    } else if (i == isZalix32) {
        phase1 = ImportZalix32Logbooks(sourceDir);
    } else if (i == isWinHam) {
        phase1 = ImportWinHamFiles(sourceDir);
    } else {
        // Stop and Esc have an effect only while this is true. It is set just around the transfer,
        // so the two do nothing during copying, conversion or reconciliation.
        TransferRunning = true;
        btnStop.SetVisible(true);
        btnStop.SetEnabled(true);
        RunFileUpdate = ImportLogbookIntoTarget(FBar.get());
        TransferRunning = false;
        btnStop.SetVisible(false);
        // A stop belongs to the transfer: the reconciliation and the statistics still run.
        ImportCancelFlag = false;
        phase1 = LastTransferResult.Tally;
        const std::string stopped = TransferStoppedText(LastTransferResult);
        // Up to three messages can follow one another: why the transfer ended early, then the QSOs
        // taken without a time, then those without a date. An empty text means there is nothing to
        // tell.
        if (!stopped.empty()) ShowInfo(stopped);
        const std::string times = UnreadableTimesText(LastTransferResult);
        if (!times.empty()) ShowInfo(times);
        const std::string dates = UnreadableDatesText(LastTransferResult);
        if (!dates.empty()) ShowInfo(dates);
    }
    Tally.Add(phase1);
    lbeendet.SetCaption(std::string());
    PhaseDone(lkopieren2, lkopieren, phase1.Ok());
    lindexaufbau2.Font().SetColor(clRed);
    LetMessagesThrough();

    // Phase 2: convert what was copied.
    RunImportConversion();
    lbeendet.SetCaption(std::string());
    ldateiaktualisierung2.Font().SetColor(clRed);
    LetMessagesThrough();

    // Phase 3: reconcile and rebuild the statistics of every logbook marked for it. Not on a disk
    // that took no more: every QSO would be rewritten. The logbook keeps its marks, and the next
    // start offers the reconciliation.
    if (RunFileUpdate && !Tally.DiskFull) RunImportFileUpdate();
    // Whatever way the run went, the prefix tables may change before the next one.
    ForgetImportPrefixAnswers();
    // Nothing the window calls done is only in memory (a list may hold a logbook open).
    const bool settled = SettleChangesOrReport();
    // A reconciliation that was skipped does not count against the result; only failed ones do,
    // besides the tally and changes that could not be written to disk.
    const bool ok = settled && Tally.Ok() && ReconcileFailures == 0;
    ldateiaktualisierung2.Font().SetColor(clBlack);
    // The full disk is asked for first: phase 3 did not run then, so ReconcileFailures is still 0
    // and the next test alone would show "beendet".
    ldateiaktualisierung.SetCaption(Tally.DiskFull          ? "nicht durchgef\xFChrt"
                                    : ReconcileFailures == 0 ? "beendet"
                                                             : "nicht vollst\xE4ndig");
    ProgressBar.SetPosition(ProgressBar.Max());
    lbeendet2.SetCaption(std::string());
    lbeendet.Font().SetColor(clRed);
    lbeendet.SetCaption(ok ? "beendet" : "nicht vollst\xE4ndig");
    btnBeenden.SetEnabled(true);
    LetMessagesThrough();
    // Whatever did not arrive is told before the window goes.
    ReportImportFailures(Tally);

    if (RunFileUpdate) ChooseCurrentLogbook();
    LastImportChoice = static_cast<uint8_t>(i);
    LastImportFileName = OpenDialog.FileName;
    // The window's own dialog has no file name when the source was picked through the shared
    // dialog, as for ADIF; the name is then taken from there.
    if (LastImportFileName.empty())
        if (TOpenDialog* shared = GetMainOpenDialog()) LastImportFileName = shared->FileName;
    StoreImportSettings();
    SetModalResult(mrOk);
}

// Only raises the flag; the transfer ends when it next looks at it. The disabled button shows that
// the request was taken, and the next transfer enables it again.
void Timportform::btnStopClick(TObject*) {
    if (!TransferRunning) return;
    ImportCancelFlag = true;
    btnStop.SetEnabled(false);
}

void Timportform::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != EscapeKey || !TransferRunning) return;
    // Clears the key so that nothing else reacts to this Esc. Outside a transfer the key is passed
    // on untouched.
    Key = 0;
    btnStopClick(&btnStop);
}

// Only the Zalix sources and version 2 have copied data to convert. For the others phase2 stays
// empty, but the return to the logbook used before the import below still takes place.
void Timportform::RunImportConversion() {
    const int i = rAuswahl.ItemIndex();
    TImportTally phase2;
    if (i >= isZalix98 && i <= isZalix2000) {
        TTakeOverOptions options;
        options.SourceIndex = i;
        options.Dok = cZXDOK.Checked();
        options.Iota = cZXIOTA.Checked();
        options.Member = cZXMitglied.Checked();
        phase2 = TakeOverZalixData(options);
    } else if (i == isQuorvante2) {
        TTakeOverOptions options;
        options.SourceIndex = i;
        options.Dok = cQV2DOK.Checked();
        options.Iota = cQV2IOTA.Checked();
        options.Member = cQV2Mitglied.Checked();
        phase2 = TakeOverVersion2Data(options);
    }
    Tally.Add(phase2);
    if (ProjectFile != nullptr) {
        // The operator goes on in the logbook worked in before, and the logbook choice at the end
        // offers it; the first logbook only when that one is gone.
        ProjectFile->ReadFind(1, LongToKey5(StartLogbookNumber));
        // When the first record cannot be read either, there is no logbook to go to and the
        // current one is left as it is.
        if (DbShellStatus != 0) ProjectFile->ReadFirst(1);
        if (DbShellStatus == 0) {
            MakeCurrentLogbook(CurrentProject->ProjectNumber);
            SaveSetup(false);
            LoadSetup();
        }
        DbShellStatus = 0;
    }
    PhaseDone(lindexaufbau2, lindexaufbau, phase2.Ok());
}

// Works through the marked logbooks one at a time: reconcile, clear the mark in the project
// record, rebuild the statistics, settle the files. Afterwards the current logbook and the open
// statistics file are put back as they were found.
void Timportform::RunImportFileUpdate() {
    if (ProjectFile == nullptr) return;
    const int32_t remembered = CurrentLogbookNumber;
    // The rebuild erases and refills the statistics file of each logbook: no user may hold one open.
    int statisticsUsers = 0;
    // Closes until the file is really gone and counts the calls, so that the end of the method can
    // open it equally often: two users mean two closes and two opens. The limit of 100 keeps the
    // loop from running on if the file never goes away.
    while (StatisticsFile != nullptr && statisticsUsers < 100) {
        CloseStatisticsFile();
        ++statisticsUsers;
    }

    // The numbers are collected before any work starts, because the second loop repositions the
    // project file and writes to it, which would disturb a scan with ReadNext.
    std::vector<int32_t> flagged;
    ProjectFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        if (IsProjectFlagged()) flagged.push_back(CurrentProject->ProjectNumber);
        ProjectFile->ReadNext(1);
    }
    DbShellStatus = 0;

    bool first = true;
    bool skip = false;
    for (const int32_t number : flagged) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        if (DbShellStatus != 0) continue;
        // Until its reconciliation and statistics are done; a run that dies meanwhile is found at the
        // next start.
        if (UnfinishedMark() == ukNone) MarkUnfinished(ukImportReconciliation);
        // RebuildStatistics and the reconciliation are given no logbook number, so the current one
        // has to be set before either is called.
        CurrentLogbookNumber = number;
        lbeendet2.SetCaption(GetShortStr(CurrentProject->Name, 20) + " (" +
                             ImportSourceFileName(CurrentProject->Logbook) + ")");
        lbeendet.SetCaption("Indexaufbau");
        LetMessagesThrough();
        // Without the reconciliation the logbook keeps its mark for a later run; that is no failure
        // of the import.
        if (ReconcileLogbookHook != nullptr) {
            // The question closed without "Start" leaves out the reconciliation of every logbook of
            // this import.
            const TReconcileOutcome outcome =
                skip ? TReconcileOutcome::Skipped : RunReconciliation(this, FBar.get(), FLabel.get(), first, 0);
            first = false;
            // The reconciliation may have moved the project file. The record is read again so that
            // the mark is cleared in this logbook and not in another one.
            ProjectFile->ReadFind(1, LongToKey5(number));
            // A reconciliation that is done but whose project record can no longer be read falls
            // through to the last branch and counts as a failure, because its mark could not be
            // cleared.
            if (outcome == TReconcileOutcome::Done && DbShellStatus == 0) {
                reinterpret_cast<uint8_t*>(CurrentProject)[ProjectFileUpdateOffset] = 0;
                WriteCurrentProject();
            } else if (outcome == TReconcileOutcome::Skipped) {
                skip = true;
                SkippedReconciliations.push_back(number);
            } else {
                ++ReconcileFailures;
                ShowInfo(LangStr("Fehler beim Aktualisieren Logbuch ", "Error co-ordinating logbook ") +
                         FormatLongPicture("########", number));
            }
        }
        DbShellStatus = 0;
        // Runs whether the reconciliation was done, skipped or failed, since the imported QSOs
        // have to appear in the statistics in any case.
        RebuildStatistics();
        // The mark goes only once everything the logbook's run changed is on the disk.
        const bool settled = SettleAllDbFiles();
        DbShellStatus = 0;
        // Positioned once more because the rebuild may have moved the project file. If the record
        // is not found or the changes were not settled, the unfinished mark stays for the next
        // start to find.
        ProjectFile->ReadFind(1, LongToKey5(number));
        if (DbShellStatus == 0 && settled) ClearUnfinishedMark();
        DbShellStatus = 0;
    }
    if (!SkippedReconciliations.empty()) ShowInfo(SkippedReconciliationText(SkippedReconciliations));

    // Goes back to the logbook that was current on entry, or to the first one if that can no
    // longer be read.
    ProjectFile->ReadFind(1, LongToKey5(remembered));
    if (DbShellStatus != 0) ProjectFile->ReadFirst(1);
    if (DbShellStatus == 0) CurrentLogbookNumber = CurrentProject->ProjectNumber;
    DbShellStatus = 0;
    for (int i = 0; i < statisticsUsers; ++i)
        OpenStatisticsFile();
}

void Timportform::BitBtn1Click(TObject*) {
    ShowHelp(ImportWindowHelp);
}

// Builds one message for the whole run: {3} gives "Logbuch 3", {3, 7} gives "Logbücher 3, 7". The
// list should not be empty, or the brackets would name no logbook; the caller checks this.
std::string SkippedReconciliationText(const std::vector<int32_t>& logbooks) {
    std::string numbers;
    for (const int32_t number : logbooks)
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
    const bool one = logbooks.size() == 1;
    return LangStr("Der Datenabgleich wurde \xFC"
                   "bersprungen (" +
                       std::string(one ? "Logbuch " : "Logb\xFC"
                                                      "cher ") +
                       numbers +
                       "). Die QSOs sind importiert, die Statistik ist neu aufgebaut.\r\n"
                       "Den Datenabgleich k\xF6nnen Sie sp\xE4ter nachholen: das Logbuch w\xE4hlen, dann "
                       "Logbuch / Datenabgleich.",
                   "The reconciliation was skipped (" + std::string(one ? "logbook " : "logbooks ") + numbers +
                       "). The QSOs are imported and the statistics rebuilt.\r\n"
                       "You can reconcile later: choose the logbook, then Logbuch / Datenabgleich.");
}

// The result of ShowModal is not needed, because the whole import runs inside the window. The
// window is a local object, so its destructor gives the progress hooks back as soon as the dialog
// has closed.
void ShowImportWindow() {
    Timportform window;
    window.ShowModal();
}
