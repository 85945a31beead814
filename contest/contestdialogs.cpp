/*
 * Builds the small windows that accompany a contest log: text windows for the note, the rules and
 * generated files, a call search, a page of links and a progress display. The note and
 * generated-file windows load a file into a memo while being constructed and write it back before
 * printing or closing with mrOk, so paper and disk agree. The rules window is filled by a separate
 * call that can refuse, and it writes nothing back. Their printouts share one page loop. The
 * search window narrows a browser it is handed, and the progress window announces itself through a
 * global pointer.
 */
#include "contest/contestdialogs.h"

#include "components/globrout.h"
#include "contest/contestframe.h"
#include "contest/contestmodule.h"
#include "contest/contesttext.h"
#include "core/messages.h"
#include "core/responder.h"
#include "datafiles/callparts.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

// Set by the constructor of the progress window and reset by its destructor, so null means that no
// progress can be shown. It does not own the window.
TContestFortschritt* ContestFortschritt = nullptr;

namespace {

// The memo's text with CR LF line ends, as the files keep it.
std::string MemoFileText(const TMemo& memo) {
    return JoinTextLines(SplitTextLines(memo.Text()));
}

// The result of the read is not checked here; callers that must know whether the file could be
// read call ReadTextFile themselves, as LoadRules does.
void LoadMemo(TMemo& memo, const std::string& path) {
    std::string text;
    ReadTextFile(path, text);
    memo.SetText(JoinTextLines(SplitTextLines(text)));
}

// The fixed-pitch font matches the one PrintContestText uses, so columns line up alike on screen
// and on paper.
void SetupTextMemo(TMemo& memo) {
    memo.SetName("redit");
    memo.SetScrollBars(ssBoth);
    memo.Font().SetName("Courier New");
    memo.Font().SetSize(10);
}

// Accepts both kinds of separator: "log\a/b.txt" gives "b.txt". A path without any separator comes
// back whole.
std::string FileNameOnly(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CannotWrite(const std::string& path) {
    ShowInfo(LangStr("Die Datei " + FileNameOnly(path) + " kann nicht gespeichert werden.",
                     "The file " + FileNameOnly(path) + " cannot be saved."));
}

} // namespace

// Puts controls created later in front of the anchor in tab order and beneath it in stacking
// order. stackUnder works only between siblings, so controls with another parent keep their place
// in the stack but still move in the tab order.
void PlaceControlsBefore(TForm& form, const TControl& anchor, const std::vector<TControl*>& own) {
    for (TControl* c : own)
        if (c->Parent() == anchor.Parent()) c->Handle()->stackUnder(anchor.Handle());

    // Tab follows Qt's focus chain, which is in the order of creation: the own widgets that take the
    // focus (with their inner ones) go right before the first of this base's from the anchor on.
    const auto focusable = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
    // The anchor itself may be unable to take the focus (a label, for instance), so the search
    // runs on to the next component that can. If there is none, before stays null, is not found in
    // the order below, and the own widgets go to the end.
    const QWidget* before = nullptr;
    const auto& all = form.Components();
    for (auto c = std::find(all.begin(), all.end(), &anchor); c != all.end() && before == nullptr; ++c)
        if (focusable((*c)->Handle())) before = (*c)->Handle();
    // The focus chain is a ring, hence the stop at the form itself. It is copied first because
    // setTabOrder relinks the ring and would upset a walk in progress.
    std::vector<QWidget*> chain;
    QWidget* start = form.Handle();
    for (QWidget* w = start->nextInFocusChain(); w != nullptr && w != start; w = w->nextInFocusChain())
        if (focusable(w)) chain.push_back(w);
    // The outer loop runs over own, so the caller's order decides the tab order, not the order of
    // creation. The ancestor test brings along inner widgets, such as the edit field inside a
    // compound control.
    std::vector<QWidget*> moved;
    for (const TControl* c : own)
        for (QWidget* w : chain)
            if (c->Handle() == w || c->Handle()->isAncestorOf(w)) moved.push_back(w);
    // Example: chain A B C X Y, own {Y, X}, before = B. Taking out the moved ones leaves A B C,
    // and inserting them gives A Y X B C.
    std::vector<QWidget*> order;
    for (QWidget* w : chain)
        if (std::find(moved.begin(), moved.end(), w) == moved.end()) order.push_back(w);
    order.insert(std::find(order.begin(), order.end(), before), moved.begin(), moved.end());
    // Links neighbours from front to back; each call places the second widget after the first, so
    // the pairs must be applied in this order.
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Prints nothing if the dialog is cancelled. Each line of the text becomes one output line; long
// lines are not wrapped here.
void PrintContestText(const std::string& title, const std::string& text) {
    TPrintDialog dialog;
    if (!dialog.Execute()) return;
    TPrinter& printer = Printer();
    printer.Title = title;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    canvas.Font.SetSize(10);
    // Margins of two thirds of the resolution: at 600 dots per inch, 400 dots.
    const int left = printer.XResolution() * 2 / 3;
    const int top = printer.YResolution() * 2 / 3;
    // Measured after the font is set, since the height depends on it. A tenth is added as line
    // spacing: 100 becomes 110.
    const int lineHeight = static_cast<int>(std::lround(canvas.TextHeight("XygW") * 1.1));
    int y = top;
    for (const std::string& line : SplitTextLines(text)) {
        // Tests whether the whole line still fits above the bottom margin. With page height 7000,
        // margin 400 and line height 110, a line may start at 6490 at the latest; the next one
        // opens a new page.
        if (y + lineHeight > printer.PageHeight() - top) {
            printer.NewPage();
            y = top;
        }
        canvas.TextOut(left, y, line);
        y += lineHeight;
    }
    printer.EndDoc();
}

// ---- contest note ----

TContestNotiz::TContestNotiz(const std::string& path) : FileName(path) {
    SetName("ContestNotiz");
    SetCaption(FileNameOnly(path));
    SetClientSize(620, 400);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    SetupTextMemo(redit);
    btnDrucken.SetName("btnDrucken");
    btnDrucken.SetCaption("Drucken");
    btnDrucken.OnClick = BindEvent(this, &TContestNotiz::btnDruckenClick);
    btnBeenden.SetName("btnBeenden");
    btnBeenden.SetCaption("ESC: Speichern und Beenden");
    btnBeenden.OnClick = BindEvent(this, &TContestNotiz::btnBeendenClick);
    OnCreate = BindEvent(this, &TContestNotiz::FormCreate);
    OnShow = BindEvent(this, &TContestNotiz::FormShow);
    OnResize = BindEvent(this, &TContestNotiz::FormResize);
    OnKeyDown = BindEvent(this, &TContestNotiz::FormKeyDown);
    // Gives the controls their first layout from the client size set above, without waiting for a
    // resize event.
    FormResize(this);
    // Must come after the handlers are bound: it fires OnCreate, and FormCreate then loads the
    // file named by FileName.
    DoCreate();
}

void TContestNotiz::FormCreate(TObject*) {
    redit.SetText("");
    LoadMemo(redit, FileName);
}

void TContestNotiz::FormShow(TObject*) {
    // Just after the " > " of the line the editor inserted.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(redit.Handle())) {
        QTextCursor cursor = edit->textCursor();
        const int length = static_cast<int>(edit->toPlainText().size());
        // Limited to the text length because Qt rejects a position beyond the end of the document,
        // which a short note could otherwise cause.
        cursor.setPosition(std::min(ContestNoteCaretPosition(), length));
        edit->setTextCursor(cursor);
    }
    redit.SetFocus();
}

// Keeps a strip of 41 pixels below the memo for the buttons. At 620 x 400 the memo is 359 high and
// the closing button starts at 412. The lower limit of 116 (8 + 100 + 8) keeps that button clear
// of the print button in a narrow window.
void TContestNotiz::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    redit.SetBounds(0, 0, width, std::max(height - 41, 0));
    btnDrucken.SetBounds(8, std::max(height - 33, 0), 100, 25);
    btnBeenden.SetBounds(std::max(width - 208, 116), std::max(height - 33, 0), 200, 25);
}

// Key preview lets the form see Escape before the memo does. Escape saves and closes here rather
// than discarding; clearing Key keeps it from being handled again.
void TContestNotiz::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    Key = 0;
    btnBeendenClick(this);
}

// On false the message has already been shown, and both callers stop, leaving the window open with
// its text intact.
bool TContestNotiz::SaveNote() {
    if (WriteTextFile(FileName, MemoFileText(redit))) return true;
    CannotWrite(FileName);
    return false;
}

// Saves first and prints what was read back from the file, so the printout includes the latest
// edits.
void TContestNotiz::btnDruckenClick(TObject*) {
    if (!SaveNote()) return;
    std::string text;
    ReadTextFile(FileName, text);
    PrintContestText(FileNameOnly(FileName), text);
}

// The memo is emptied only after a successful save, and mrOk tells EditContestNote that the note
// was stored.
void TContestNotiz::btnBeendenClick(TObject*) {
    if (!SaveNote()) return;
    redit.SetText("");
    SetModalResult(mrOk);
}

bool EditContestNote(const std::string& fileName) {
    const std::string path = ContestDataFilePath(fileName);
    if (path.empty()) return false;
    // The line with day, time and the call of the current QSO goes into the file before the window
    // opens, so it remains there even if the window is closed without saving.
    const std::string line =
        ContestNoteLine(UtcTodayDayNumber(), UtcNowSeconds(), FieldStr(ContestQsoRec().Call));
    if (!InsertContestNoteLine(path, line)) {
        CannotWrite(path);
        return false;
    }
    TContestHeaderRec& header = ContestHeaderRec();
    int result = mrCancel;
    {
        TContestNotiz window(path);
        // Stored as top, left, width, height.
        if (header.NoteWindow[2] > 0) {
            // A stored width of 0 means no placement has been kept yet, and the centred default
            // applies. Otherwise poDesigned is needed, or centring would override the bounds.
            // SetBounds takes left before top, hence index 1 before 0.
            window.SetPosition(poDesigned);
            window.SetBounds(header.NoteWindow[1], header.NoteWindow[0], header.NoteWindow[2],
                             header.NoteWindow[3]);
        }
        result = window.ShowModal();
        // The placement is taken over whatever the result, while the window still exists. The
        // fields are unsigned 16-bit: without the lower limit a top of -8 would be stored as
        // 65528.
        header.NoteWindow[0] = static_cast<uint16_t>(std::max(window.Top(), 0));
        header.NoteWindow[1] = static_cast<uint16_t>(std::max(window.Left(), 0));
        header.NoteWindow[2] = static_cast<uint16_t>(std::max(window.Width(), 0));
        header.NoteWindow[3] = static_cast<uint16_t>(std::max(window.Height(), 0));
    }
    if (ContestHeaderFile != nullptr) ContestHeaderFile->UpdateRecord();
    return result == mrOk;
}

// ---- rules ----

Twagregeln::Twagregeln(ContestCode code) : Code(code) {
    SetName("wagregeln");
    SetCaption("Regeln");
    SetClientSize(640, 480);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetupTextMemo(redit);
    btnDrucken.SetName("btnDrucken");
    btnDrucken.SetCaption("Drucken");
    btnDrucken.OnClick = BindEvent(this, &Twagregeln::btnDruckenClick);
    btnSchliessen.SetName("btnSchliessen");
    // The literal is split because a hex escape takes in all hex digits that follow: the "e" of
    // "en" would become part of it.
    btnSchliessen.SetCaption("Schlie\xDF"
                             "en");
    // The modal result on the button closes the window by itself, so no click handler is bound.
    btnSchliessen.SetModalResult(mrCancel);
    OnResize = BindEvent(this, &Twagregeln::FormResize);
    OnKeyDown = BindEvent(this, &Twagregeln::FormKeyDown);
    FormResize(this);
}

void Twagregeln::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    redit.SetBounds(0, 0, width, std::max(height - 41, 0));
    btnDrucken.SetBounds(8, std::max(height - 33, 0), 100, 25);
    btnSchliessen.SetBounds(std::max(width - 108, 116), std::max(height - 33, 0), 100, 25);
}

void Twagregeln::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    Key = 0;
    btnSchliessen.Click();
}

// To be called before ShowModal; on false the user has been told why, and ShowContestRules does
// not open the window. The file is RTF, but the memo receives only its plain text.
bool Twagregeln::LoadRules() {
    redit.SetText("");
    const std::string name = ContestRulesFileName(Code);
    std::string rtf;
    if (!ReadTextFile(ContestDataFilePath(name), rtf)) {
        // No rules file comes with the program: the rules in force are the organiser's.
        ShowInfo(LangStr("Die Regeln dieses Contests gibt der Veranstalter heraus; sie liegen dem Programm "
                         "nicht bei.",
                         "The rules of this contest are published by its organiser; they do not come with "
                         "the program."));
        return false;
    }
    redit.SetText(JoinTextLines(SplitTextLines(RtfToPlainText(rtf))));
    return true;
}

// Takes the text straight from the memo, without the save and re-read of the other text windows.
void Twagregeln::btnDruckenClick(TObject*) {
    PrintContestText("Contest-Regeln", redit.Text());
}

void ShowContestRules(ContestCode code) {
    Twagregeln window(code);
    if (!window.LoadRules()) return;
    window.ShowModal();
}

// ---- generated text file ----

Twagdatei::Twagdatei(const std::string& path) : FileName(path) {
    // No key handler is bound here, unlike in the note window, so Escape does not trigger saving.
    SetName("wagdatei");
    SetCaption(FileNameOnly(path));
    SetClientSize(640, 480);
    SetPosition(poScreenCenter);
    SetupTextMemo(redit);
    btnDrucken.SetName("btnDrucken");
    btnDrucken.SetCaption("Drucken");
    btnDrucken.OnClick = BindEvent(this, &Twagdatei::btnDruckenClick);
    btnSpeichern.SetName("btnSpeichern");
    btnSpeichern.SetCaption("Speichern und Beenden");
    btnSpeichern.OnClick = BindEvent(this, &Twagdatei::btnSpeichernClick);
    OnCreate = BindEvent(this, &Twagdatei::FormCreate);
    OnResize = BindEvent(this, &Twagdatei::FormResize);
    FormResize(this);
    DoCreate();
}

void Twagdatei::FormCreate(TObject*) {
    LoadMemo(redit, FileName);
}

void Twagdatei::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    redit.SetBounds(0, 0, width, std::max(height - 41, 0));
    btnDrucken.SetBounds(8, std::max(height - 33, 0), 100, 25);
    btnSpeichern.SetBounds(std::max(width - 168, 116), std::max(height - 33, 0), 160, 25);
}

// A failed save stops the printing too; otherwise the older content of the file would be printed.
void Twagdatei::btnDruckenClick(TObject*) {
    if (!WriteTextFile(FileName, MemoFileText(redit))) {
        CannotWrite(FileName);
        return;
    }
    std::string text;
    ReadTextFile(FileName, text);
    PrintContestText(FileNameOnly(FileName), text);
}

void Twagdatei::btnSpeichernClick(TObject*) {
    if (!WriteTextFile(FileName, MemoFileText(redit))) {
        CannotWrite(FileName);
        return;
    }
    redit.SetText("");
    SetModalResult(mrOk);
}

// True only if the user left through the save button and the file was written. An empty path
// returns false without opening a window.
bool ShowContestTextFile(const std::string& fileName) {
    const std::string path = ContestDataFilePath(fileName);
    if (path.empty()) return false;
    Twagdatei window(path);
    return window.ShowModal() == mrOk;
}

// ---- call search ----

std::string CallSearchKey(const std::string& typed) {
    // Stays empty if no home part is stored into it, and the search key is then empty as well.
    // Upper-casing comes last, so typing in lower case gives the same key.
    std::string base;
    GetCallsignPart(ContestPlainCall(typed), CallPartHome, base);
    return UpperCaseDe(base);
}

// The file may be null: the search then still sets the key range but does not position the
// browser.
TSucheQE::TSucheQE(TkdBrow& owner, TDbFile* file, uint16_t keyNr) : FOwner(owner), FFile(file), FKeyNr(keyNr) {
    SetName("SucheQE");
    SetCaption("Suche");
    SetClientSize(300, 90);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    lRufzeichen.SetName("lRufzeichen");
    lRufzeichen.SetCaption("Rufzeichen:");
    lRufzeichen.SetBounds(12, 16, 80, 18);
    eSuche.SetName("eSuche");
    eSuche.SetBounds(96, 12, 190, 24);
    eSuche.SetMaxLength(14);
    btnSuche.SetName("btnSuche");
    btnSuche.SetCaption("Suche starten");
    btnSuche.SetBounds(96, 52, 100, 25);
    btnSuche.OnClick = BindEvent(this, &TSucheQE::btnSucheClick);
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetBounds(204, 52, 82, 25);
    btnAbbruch.SetModalResult(mrCancel);
    OnKeyDown = BindEvent(this, &TSucheQE::FormKeyDown);
    eSuche.SetFocus();
}

// With key preview on, Return starts the search from the input field without a click on the
// button.
void TSucheQE::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        SetModalResult(mrCancel);
    } else if (Key == VK_RETURN) {
        Key = 0;
        btnSucheClick(this);
    }
}

// The key number is set before the range because the limits are values of that key. The typed call
// serves as both lower and upper limit.
void TSucheQE::btnSucheClick(TObject*) {
    const std::string key = CallSearchKey(eSuche.Text());
    FOwner.SetKeyNr(FKeyNr);
    FOwner.SetKeyRange(key, key);
    if (FFile != nullptr) {
        std::string current;
        // The position comes from the file's current record, not from the typed call. Its key
        // alone may fit several records; the reference singles out the one meant.
        FFile->BuildKey(FKeyNr, current);
        FOwner.GotoKey(current, FFile->CurrentRef());
    }
    SetModalResult(mrOk);
}

// ---- links ----

Twagprogramme::Twagprogramme() {
    SetName("wagprogramme");
    SetCaption("Weitere Programme");
    SetClientSize(360, 220);
    SetPosition(poScreenCenter);
    Image1.SetName("Image1");
    Image1.SetBounds(8, 8, 64, 64);
    Label1.SetName("Label1");
    Label1.SetBounds(84, 16, 260, 40);
    Label1.SetCaption("Weitere Programme und Informationen");
    TButton* buttons[] = {&Button1, &Button2, &Button3, &Button4};
    const char* captions[] = {"Quorvante", "Contest-Programme", "Neuigkeiten", "E-Mail"};
    // Buttons and captions are paired by index. The tops run 64, 100, 136, 172, so the last button
    // ends at 200 within the height of 220.
    for (int i = 0; i < 4; ++i) {
        buttons[i]->SetName("Button" + std::to_string(i + 1));
        buttons[i]->SetCaption(captions[i]);
        buttons[i]->SetBounds(84, 64 + 36 * i, 200, 28);
    }
    Button1.OnClick = [](TObject*) { ShellOpen(MakerWebAddress); };
    // The subpage is appended as it is, so MakerWebAddress has to end with a slash.
    Button2.OnClick = [](TObject*) { ShellOpen(std::string(MakerWebAddress) + "contest/"); };
    Button3.OnClick = [](TObject*) { ShellOpen(std::string(MakerWebAddress) + "news/"); };
    Button4.OnClick = [](TObject*) { ShellOpen("mailto:info@quorvante.de"); };
}

// ---- progress ----

TContestFortschritt::TContestFortschritt() {
    SetName("FortschrittAusgabe");
    SetCaption("Datensicherung");
    SetClientSize(345, 106);
    SetPosition(poScreenCenter);
    TLabel* labels[] = {&Label1, &Label2, &Label3, &Label4};
    for (int i = 0; i < 4; ++i) {
        labels[i]->SetName("Label" + std::to_string(i + 1));
        labels[i]->SetBounds(0, 8 + 16 * i, 345, 15);
        // Centred text lines, as designed.
        if (auto* label = qobject_cast<QLabel*>(labels[i]->Handle())) label->setAlignment(Qt::AlignHCenter);
    }
    ProgressBar1.SetName("ProgressBar1");
    ProgressBar1.SetBounds(48, 80, 249, 16);
    ProgressBar1.SetMin(0);
    ProgressBar1.SetMax(27);
    // Published last, when labels and bar are ready. A second window would take over the pointer
    // from the first.
    ContestFortschritt = this;
}

TContestFortschritt::~TContestFortschritt() {
    // Only the window the pointer refers to may reset it, so an older one being destroyed does not
    // cut off a newer one.
    if (ContestFortschritt == this) ContestFortschritt = nullptr;
}
