/*
 * Asks the operator what the logbook import could not settle itself: which way to import, which
 * program wrote the logbook, which of several hits to read. The window classes build their
 * controls by hand in the constructor and hold the operator's choice; the functions at the end
 * create one on the stack, show it modally and return its modal result, 1 for OK and 2 for cancel.
 * Answers travel through the caller's TLogbookSearch, which stays untouched on cancel. The drive
 * search differs: its window runs DetectLogbookFormat itself, repeatedly if wanted, on its own
 * copy of the search and collects the hits through callbacks.
 */
#include "exchange/logbuchfrage.h"

#include "core/messages.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t ImportQuestionHelp = 300050002;
constexpr int32_t LogbuchFrageHelp = 100140001;

// Without an installed hook the help buttons do nothing.
void ShowHelp(int32_t topic) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(topic);
}

// A result other than 0 closes the modal window and becomes the return value of ShowModal; 0 keeps
// the window open, so such a button needs an OnClick handler to have an effect.
void PlaceButton(TButton& button, int left, int top, const std::string& caption, int result, int width = 85) {
    button.SetBounds(left, top, width, 27);
    button.SetCaption(caption);
    button.SetModalResult(result);
}

void PlaceLabel(TLabel& label, int left, int top, int width, const std::string& caption) {
    label.SetBounds(left, top, width, 17);
    label.SetCaption(caption);
}

} // namespace

// The position in this table is the link between a radio button and its format name: the
// constructor of TLogbuchFrage creates the buttons in this order and TakeAnswer reads FormatName
// back by the same index. Caption and format name may differ, as with "Quorvante 2" and
// "QUORVANTE".
const TLogbuchFrageOption LogbuchFrageOptions[11] = {
    {"Zalix 98", "ZALIX98"},
    {"Zalix 99", "ZALIX99"},
    {"Zalix 2000", "ZALIX2000"},
    {"Quorvante 2", "QUORVANTE"},
    {"WinLog 2", "WINLOG 2"},
    {"DXLog 6.8", "DXLOG 6.8"},
    {"Swisslog (DOS)", "SWISSLOG (DOS)"},
    {"QW", "QW"},
    {"ADIF-Datei", "ADIF"},
    {"Zalix 32 ", "WIN-ZALIX32"},
    {"anderes Logbuchprogramm", ""},
};

// Takes an entry of the form "format:file" apart at its first colon, so further colons stay in the
// file name: "ADIF:C:\log.adi" gives "ADIF" and "C:\log.adi". An entry without a colon is all
// format name, and the file name is cleared.
void SplitHitEntry(const std::string& entry, std::string& formatName, std::string& fileName) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) {
        formatName = entry.substr(0, 30);
        fileName.clear();
        return;
    }
    // The cut to 30 characters affects the format name alone; with the colon at position 35 the
    // name is characters 0 to 29, and the file name still starts at 36.
    formatName = entry.substr(0, std::min<size_t>(colon, 30));
    fileName = entry.substr(colon + 1);
}

// ---- TOeffneImport ----

TOeffneImport::TOeffneImport() {
    SetCaption("Logbuchimport");
    SetPosition(poScreenCenter);
    SetClientSize(392, 300);
    gbNeu.SetBounds(8, 8, 376, 244);
    gbNeu.SetCaption("neue Logbuchdatei einlesen");
    struct TRow {
        TButton* Button;
        TLabel* First;
        TLabel* Second;
        const char* Text1;
        const char* Text2;
        int Result;
    };
    // Each row ties a button to its text and to the modal result that AskImportWay returns for it;
    // a null second label marks a text of one line.
    const TRow rows[] = {
        {&btnDateiBekannt, &lDatei1, &lDatei2, "Name und Verzeichnis der", "Logbuchdatei sind bekannt",
         iwFileKnown},
        {&btnVerzeichnisBekannt, &lVerz1, &lVerz2, "Name der Logbuchdatei ist nicht",
         "bekannt, aber das Verzeichnis", iwDirectoryKnown},
        {&btnProgrammBekannt, &lProg1, &lProg2, "Name des Logbuchprogrammes",
         "ist bekannt, aber nicht der Ort", iwProgramKnown},
        {&btnQ2Backup, &lQ2Backup, nullptr, "Quorvante 2 - Diskettenbackup", "", iwQuorvante2Floppy},
        {&btnZalixBackup, &lZalixBackup, nullptr, "Zalix - Diskettenbackup", "", iwZalixFloppy},
    };
    int top = 24;
    for (const TRow& row : rows) {
        row.Button->SetBounds(16, top, 40, 36);
        row.Button->SetCaption(">>");
        row.Button->SetModalResult(row.Result);
        if (row.Second != nullptr) {
            // Two labels of 17 pixels fill the 36 pixel height of the button; the single label
            // below is set at about its middle instead.
            PlaceLabel(*row.First, 68, top + 1, 296, row.Text1);
            PlaceLabel(*row.Second, 68, top + 18, 296, row.Text2);
        } else {
            PlaceLabel(*row.First, 68, top + 10, 296, row.Text1);
        }
        // The five rows start at 24, 68, 112, 156 and 200, so the last button ends at 236, inside
        // the 244 pixels of the group box. A sixth row would need a taller window.
        top += 44;
    }
    PlaceButton(btnAbbrechen, 200, 264, "Abbrechen", 2);
    PlaceButton(btnHilfe, 296, 264, "Hilfe", 0);
    btnHilfe.OnClick = BindEvent(this, &TOeffneImport::btnHilfeClick);
}

void TOeffneImport::btnHilfeClick(TObject*) {
    ShowHelp(ImportQuestionHelp);
}

// ---- TLogbuchFrage ----

TLogbuchFrage::TLogbuchFrage() {
    SetCaption("LogbuchFrage");
    SetPosition(poScreenCenter);
    SetClientSize(540, 360);
    PlaceLabel(lText1, 12, 8, 516,
               "Das Programm konnte den Dateityp des Logbuches nicht eindeutig bestimmen.");
    PlaceLabel(lText2, 12, 26, 516,
               "Bitte geben Sie hier an, ob es sich um eines der aufgef\xFChrten Logbuchprogramme");
    PlaceLabel(lText3, 12, 44, 516, "oder um ein anderes Programm handelt.");
    gbProgramm.SetBounds(12, 70, 516, 210);
    gbProgramm.SetCaption(" Logbuchprogramm ");
    for (int i = 0; i < 11; ++i) {
        // The window owns these buttons through the raw pointers in Options, and its destructor
        // deletes them.
        auto* option = new TRadioButton(&gbProgramm);
        // Six options go into the left column and five into the right: option 8 gets column 1, row
        // 2 and so lies at 264, 82.
        const int column = i < 6 ? 0 : 1;
        const int row = i < 6 ? i : i - 6;
        option->SetBounds(14 + column * 250, 22 + row * 30, 240, 21);
        option->SetCaption(LogbuchFrageOptions[i].Caption);
        Options.push_back(option);
    }
    cbKeinProgramm.SetBounds(12, 290, 300, 21);
    cbKeinProgramm.SetCaption("kein Logbuchprogramm");
    cbKeinProgramm.OnClick = BindEvent(this, &TLogbuchFrage::cbKeinProgrammClick);
    PlaceButton(btnOk, 346, 322, "OK", 1);
    PlaceButton(btnAbbruch, 443, 322, "Abbruch", 2);
}

// The body runs before the members are destroyed, so gbProgramm, the parent of the buttons, still
// exists while they are deleted.
TLogbuchFrage::~TLogbuchFrage() {
    for (TRadioButton* option : Options)
        delete option;
}

// Greys out the program list while the box is checked. A radio button marked earlier keeps its
// mark, but TakeAnswer looks at the box first.
void TLogbuchFrage::cbKeinProgrammClick(TObject*) {
    gbProgramm.SetEnabled(!cbKeinProgramm.Checked());
}

// The check box wins over a marked program and leaves FormatName as it was. With neither box nor
// program chosen, the search stays unchanged although the window was closed with OK.
void TLogbuchFrage::TakeAnswer(TLogbookSearch& search) const {
    if (cbKeinProgramm.Checked()) {
        search.NoLogbookProgram = true;
        return;
    }
    for (size_t i = 0; i < Options.size(); ++i)
        if (Options[i]->Checked()) {
            search.FormatName = LogbuchFrageOptions[i].FormatName;
            return;
        }
}

// ---- TLogbuchFrage2 ----

TLogbuchFrage2::TLogbuchFrage2() {
    SetCaption("LogbuchFrage2");
    SetPosition(poScreenCenter);
    SetClientSize(540, 200);
    PlaceLabel(lText1, 12, 8, 516,
               "Das Programm konnte den Dateityp des Logbuches nicht eindeutig bestimmen.");
    PlaceLabel(lText2, 12, 26, 516,
               "Bitte geben Sie hier an, um welches der hier aufgef\xFChrten Logbuchprogramme");
    PlaceLabel(lText3, 12, 44, 516, "es sich handelt.");
    rbZalix99.SetBounds(24, 74, 200, 21);
    rbZalix99.SetCaption("Zalix 99");
    rbZalix2000.SetBounds(24, 100, 200, 21);
    rbZalix2000.SetCaption("Zalix 2000");
    rbQuorvante2.SetBounds(24, 126, 200, 21);
    rbQuorvante2.SetCaption("Quorvante 2");
    PlaceButton(btnOk, 346, 162, "OK", 1);
    PlaceButton(btnAbbruch, 443, 162, "Abbruch", 2);
}

// Zalix 2000 is also the answer when no button is marked.
std::string TLogbuchFrage2::ChosenFormat() const {
    if (rbZalix99.Checked()) return "ZALIX99";
    if (rbQuorvante2.Checked()) return "QUORVANTE";
    return "ZALIX2000";
}

// ---- TLogbuchauswahl ----

TLogbuchauswahl::TLogbuchauswahl() {
    SetCaption("Logbuchauswahl");
    SetPosition(poScreenCenter);
    SetClientSize(470, 330);
    PlaceLabel(lText1, 12, 8, 450, "Im angegebenen Verzeichnis wurden mehrere Logbuchdateien ");
    PlaceLabel(lText2, 12, 26, 450, "und Datendateien gefunden. ");
    PlaceLabel(lText3, 12, 44, 450, "Bitte w\xE4hlen Sie durch Doppelklick auf den entsprechenden");
    PlaceLabel(lText4, 12, 62, 450, "Eintrag das Logbuch aus, das eingelesen werden soll.");
    lbDateien.SetBounds(12, 86, 446, 190);
    lbDateien.OnDblClick = BindEvent(this, &TLogbuchauswahl::lbDateienDblClick);
    PlaceButton(btnOk, 180, 290, "OK", 1);
    PlaceButton(btnAbbrechen, 276, 290, "Abbrechen", 2);
    PlaceButton(btnHilfe, 373, 290, "Hilfe", 0);
    btnHilfe.OnClick = BindEvent(this, &TLogbuchauswahl::btnHilfeClick);
}

// Closes the window as OK does; ChooseFoundLogbook then reads the selected entry from the list.
void TLogbuchauswahl::lbDateienDblClick(TObject*) {
    SetModalResult(1);
}

void TLogbuchauswahl::btnHilfeClick(TObject*) {
    ShowHelp(ImportQuestionHelp);
}

// ---- TLogbuchfrageZX32 ----

TLogbuchfrageZX32::TLogbuchfrageZX32() {
    SetCaption("Auswahl Logbuch");
    SetPosition(poScreenCenter);
    SetClientSize(340, 120);
    PlaceLabel(lText, 12, 10, 316, "Bitte w\xE4hlen Sie das zu importierende Logbuch aus:");
    // This style allows no typed text, so the answer can come from the given names alone.
    cbLogbuch.SetStyle(csDropDownList);
    cbLogbuch.SetBounds(12, 34, 316, 21);
    PlaceButton(btnOk, 146, 80, "OK", 1);
    PlaceButton(btnAbbrechen, 243, 80, "Abbrechen", 2);
}

// ---- TSucheFilterLB ----

TSucheFilterLB::TSucheFilterLB() {
    SetCaption("Suche Logbuch ...");
    SetPosition(poScreenCenter);
    SetClientSize(560, 520);
    PlaceLabel(lText1, 12, 8, 536, "W\xE4hlen Sie in der Liste das Logbuchprogramm aus, dessen Logbuch");
    PlaceLabel(lText2, 12, 25, 536, "gesucht werden soll. Einige Programme besitzen unterschiedliche Daten-");
    PlaceLabel(lText3, 12, 42, 536,
               "strukturen, so da\xDF sie in der Liste mehrfach vorkommen. Unter Umst\xE4nden");
    PlaceLabel(lText4, 12, 59, 536,
               "mu\xDF dann f\xFCr jeden Listeneintrag die Suche wiederholt werden, bis ein");
    PlaceLabel(lText5, 12, 76, 536, "Logbuch gefunden wurde. ");
    Liste.SetBounds(12, 100, 250, 170);
    Liste.OnDblClick = BindEvent(this, &TSucheFilterLB::ListeDblClick);
    PlaceLabel(lLaufwerk1, 276, 100, 272, "Laufwerk, auf dem gesucht");
    PlaceLabel(lLaufwerk2, 276, 117, 272, "werden soll:");
    Drives.SetBounds(276, 138, 236, 21);
    const char* home = std::getenv("HOME");
    // The search starts in the home directory unless the operator changes it, or at the root when
    // HOME is unset or empty.
    Drives.SetText(home != nullptr && *home != 0 ? home : "/");
    btnDrives.SetBounds(516, 137, 32, 23);
    btnDrives.SetCaption("...");
    btnDrives.OnClick = BindEvent(this, &TSucheFilterLB::btnDrivesClick);
    PlaceButton(btnSuchen, 276, 176, "Suche starten", 0, 130);
    btnSuchen.OnClick = BindEvent(this, &TSucheFilterLB::btnSuchenClick);
    PlaceButton(btnAnhalten, 418, 176, "Anhalten", 0, 130);
    btnAnhalten.OnClick = BindEvent(this, &TSucheFilterLB::btnAnhaltenClick);
    btnAnhalten.SetEnabled(false);
    PlaceButton(btnAbbrechen, 276, 212, "Abbrechen", 2, 130);
    PlaceButton(btnHilfe, 418, 212, "Hilfe", 0, 130);
    btnHilfe.OnClick = BindEvent(this, &TSucheFilterLB::btnHilfeClick);
    PlaceLabel(DateiLabel, 12, 280, 536, "");
    PlaceLabel(lErgebnis1, 12, 304, 536, "Bitte w\xE4hlen Sie durch Doppelklick auf den entsprechenden");
    PlaceLabel(lErgebnis2, 12, 321, 536, "Eintrag das Logbuch aus, da\xDF eingelesen werden soll.");
    DatListe.SetBounds(12, 342, 536, 166);
    DatListe.OnDblClick = BindEvent(this, &TSucheFilterLB::DatListeDblClick);
}

// Runs one search to its end inside the click handler. Hits come in through OnDriveHit while
// DetectLogbookFormat works, and btnAnhaltenClick ends it early through StopFlag. Hits of earlier
// searches stay in the list, so the operator can try several programs and then choose.
void TSucheFilterLB::btnSuchenClick(TObject*) {
    const int chosen = Liste.ItemIndex();
    // Nothing is searched for without a program to search for.
    if (chosen < 0) return;
    Search.FormatName = Liste.Items()[static_cast<size_t>(chosen)].substr(0, 30);
    btnAnhalten.SetEnabled(true);
    // Neither cancelling nor a second start is offered while the search runs on this window's
    // data.
    btnAbbrechen.SetEnabled(false);
    btnSuchen.SetEnabled(false);
    Search.DriveRoot = Drives.Text().empty() ? std::string("/") : Drives.Text();
    Search.StopFlag = false;
    Search.Directory.clear();
    // Since the list keeps older hits, success is measured by growth: three entries before and
    // three after mean that this search found nothing.
    const size_t before = DatListe.Items().size();
    Search.OnDriveHit = [this](const std::string& hit) { DatListe.AddItem(hit); };
    Search.OnDriveDirectory = [this](const std::string& directory) {
        DateiLabel.SetCaption(directory);
        // Draws the directory at once, as the handler has not yet returned to the message loop.
        DateiLabel.Repaint();
    };
    DetectLogbookFormat(Search);
    Search.OnDriveHit = nullptr;
    Search.OnDriveDirectory = nullptr;
    // A stopped search proves nothing about the drive, so it gives no message; StopFlag must
    // therefore be read here before it is reset below.
    if (DatListe.Items().size() == before && !Search.StopFlag)
        ShowInfo("im angegebenen Laufwerk wurde keine Logbuchdatei gefunden!");
    Search.StopFlag = false;
    btnAbbrechen.SetEnabled(true);
    btnSuchen.SetEnabled(true);
    btnAnhalten.SetEnabled(false);
    DateiLabel.SetCaption("");
}

// Sets the flag and no more; the clean-up follows in btnSuchenClick once DetectLogbookFormat has
// returned.
void TSucheFilterLB::btnAnhaltenClick(TObject*) {
    Search.StopFlag = true;
    btnAnhalten.SetEnabled(false);
    btnAbbrechen.SetEnabled(true);
}

void TSucheFilterLB::btnDrivesClick(TObject*) {
    TSelectDirectoryDialog dialog;
    dialog.Caption = "Laufwerk, auf dem gesucht werden soll";
    dialog.Directory = Drives.Text();
    if (dialog.Execute()) Drives.SetText(dialog.Directory);
}

// The disabled start button marks a running search, so a double click cannot start another one
// inside it.
void TSucheFilterLB::ListeDblClick(TObject* Sender) {
    if (btnSuchen.Enabled()) btnSuchenClick(Sender);
}

// The one way to close this window with result 1, as it has no OK button.
void TSucheFilterLB::DatListeDblClick(TObject*) {
    SetModalResult(1);
}

void TSucheFilterLB::btnHilfeClick(TObject*) {
    ShowHelp(ImportQuestionHelp);
}

// ---- entry functions ----

int AskImportWay() {
    // Returns the iw value of the chosen row, or 2 for "Abbrechen".
    TOeffneImport window;
    return window.ShowModal();
}

int AskLogbookProgram(TLogbookSearch& search) {
    TLogbuchFrage window;
    const int result = window.ShowModal();
    if (result == 1) window.TakeAnswer(search);
    return result;
}

int AskZalixVariant(TLogbookSearch& search) {
    TLogbuchFrage2 window;
    const int result = window.ShowModal();
    if (result == 1) search.FormatName = window.ChosenFormat();
    return result;
}

int ChooseFoundLogbook(TLogbookSearch& search) {
    TLogbuchauswahl window;
    for (const std::string& hit : search.HitList)
        window.lbDateien.AddItem(hit);
    const int result = window.ShowModal();
    // The index is -1 when nothing is selected; OK then returns 1 with the search unchanged.
    const int chosen = window.lbDateien.ItemIndex();
    if (result == 1 && chosen >= 0)
        SplitHitEntry(window.lbDateien.Items()[static_cast<size_t>(chosen)], search.FormatName,
                      search.FileName);
    return result;
}

int ChooseZx32Logbook(const std::vector<std::string>& names, std::string& chosen) {
    TLogbuchfrageZX32 window;
    window.cbLogbuch.SetItems(names);
    // Preselects the first name, so OK without a further choice takes it.
    if (!names.empty()) window.cbLogbuch.SetItemIndex(0);
    const int result = window.ShowModal();
    if (result == 1) chosen = window.cbLogbuch.Text();
    return result;
}

// Fills the program list from the import format file, lets the operator search and hands back the
// chosen hit. If that file cannot be opened, the list stays empty and btnSuchenClick finds no
// program to search for.
int SearchLogbookOnDrive(TLogbookSearch& search) {
    TSucheFilterLB window;
    const bool opened = OpenImportFormatFile();
    if (opened) {
        ImportFormatFile->ReadFirst(2);
        // A status other than 0 after a read ends the list, including after the first read of an
        // empty file.
        while (DbShellStatus == 0) {
            window.Liste.AddItem(GetShortStr(ImportFormatBuffer + 8, 30));
            ImportFormatFile->ReadNext(2);
        }
    }
    // The window works on a copy, so leaving with result 2 discards everything its searches
    // changed.
    window.Search = search;
    const int result = window.ShowModal();
    // The format file stays open while the window is up and is closed before either return.
    if (opened) CloseImportFormatFile();
    if (result == 2) return result;
    search = window.Search;
    // The callbacks set by btnSuchenClick capture the window, which dies with this function while
    // the caller's search lives on.
    search.OnDriveHit = nullptr;
    search.OnDriveDirectory = nullptr;
    const int chosen = window.DatListe.ItemIndex();
    // The hit's own format name replaces the one searched for last, because the list may hold hits
    // from searches for different programs.
    if (chosen >= 0)
        SplitHitEntry(window.DatListe.Items()[static_cast<size_t>(chosen)], search.FormatName,
                      search.FileName);
    return result;
}
