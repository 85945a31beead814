/*
 * Builds the button rows and entry labels the logging windows share, reports a log that did not
 * open, and protects the QSO under entry while the list is in use. The buttons are bound to this
 * class's pure virtual handlers, so a click runs the derived window's own command. List and entry
 * share the buffer behind ContestQsoRec(): KeepEntryAside has to run before list rows are read
 * into it, RestoreEntry before the entry is used again, and FEntryQsoKept tells whether a copy is
 * held.
 */
#include "contest/contestlogwindow.h"

#include "core/messages.h"

#include <algorithm>
#include <vector>

TContestLogWindow::TContestLogWindow(TForm* owner, int32_t logNumber, TButton* more)
    : LogNumber(logNumber), FOwner(owner), FMore(more) {}

TContestFrame TContestLogWindow::Frame() {
    // The values are matched by position, so their order has to follow TContestFrame. FMore may be
    // nullptr for a window without that button.
    return {*this,           Image2,       MenueBeenden,        lCopyright,      FMore,
            panelauswertung, panelContLog, panelObenUntergrund, panelOben,       panelEingabe,
            panelButtons,    btnHilfe,     btndefault,          lglobcall1,      lglobcall2,
            lglobcall3,      panelLog,     PanelDXOben,         lContestCaption, Brow,
            PanelUnten};
}

void TContestLogWindow::PlaceToolButtons(int small, int plain, int wide, const TContestButtonDef* extra,
                                         bool extraAfterSearch) {
    std::vector<TContestButtonDef> row = {
        {&btnClear, "btnClear", "Clear", BindEvent(this, &TContestLogWindow::btnClearClick), small},
        {&btnSpeichern, "btnSpeichern", "Speichern [F10]",
         BindEvent(this, &TContestLogWindow::btnSpeichernClick), 120, true},
        {&btnMode, "btnMode", "Mode [F7]", BindEvent(this, &TContestLogWindow::btnModeClick), plain},
        {&btnBand, "btnBand", "Band [F8]", BindEvent(this, &TContestLogWindow::btnBandClick), plain},
        {&btnListe, "btnListe", "Liste [F5]", BindEvent(this, &TContestLogWindow::btnListeClick), plain},
        {&btnKorrektur, "btnKorrektur", "Korrektur [F12]",
         BindEvent(this, &TContestLogWindow::btnKorrekturClick), wide},
        {&btnNotiz, "btnNotiz", "Notiz [F6]", BindEvent(this, &TContestLogWindow::btnNotizClick), plain},
        {&btnNameqth, "btnNameqth", "Name/QTH [F9]", BindEvent(this, &TContestLogWindow::btnNameqthClick),
         wide},
        {&btnCallsuche, "btnCallsuche", "Suche [F4]", BindEvent(this, &TContestLogWindow::btnCallsucheClick),
         plain},
        {&btnHilfe, "btnHilfe", "Hilfe", BindEvent(this, &TContestLogWindow::btnHilfeClick), small},
        {&btnbeenden, "btnbeenden", "Beenden", BindEvent(this, &TContestLogWindow::btnendeClick), 80, true},
    };
    if (extra != nullptr) {
        // The search goes by the button's address and always finds it, as btnCallsuche is in the
        // row above, so search + 1 is a valid place. "Suche" has index 8: an extra button before
        // it takes 8 and moves it to 9, one after it takes 9 and stands before "Hilfe".
        const auto search = std::find_if(
            row.begin(), row.end(), [this](const TContestButtonDef& b) { return b.Button == &btnCallsuche; });
        row.insert(extraAfterSearch ? search + 1 : search, *extra);
    }
    PlaceContestButtons(row, 4, 5);
}

void TContestLogWindow::PlaceListButtons(int left, int top) {
    PlaceContestButtons(
        {
            {&btnBandliste, "btnBandliste", "Bandlog [F3]",
             BindEvent(this, &TContestLogWindow::btnBandlisteClick), 110},
            {&btnAendern, "btnAendern", "\xC4ndern [ET]",
             BindEvent(this, &TContestLogWindow::btnAendernClick), 110},
            {&btnLoeschen, "btnLoeschen", "L\xF6schen [Entf]",
             BindEvent(this, &TContestLogWindow::btnLoeschenClick), 120},
        },
        left, top);
}

void TContestLogWindow::SetUpEntryLabels(const TContestEntryLabels& shared, const char* numberCaption,
                                         const TNotifyEvent& onQslClick,
                                         std::initializer_list<TContestLabelDef> own) {
    // Value labels start empty and carry ContestValueTag, captions have their text and tag 0. The
    // labels reached through shared are members of the derived window, which has to pass its own.
    SetUpContestLabels({
        {&lRSTs1, "lRSTs1", "", ContestValueTag},
        {&shared.lRSTs2, "lRSTs2", "", ContestValueTag},
        {&shared.lRSTr1, "lRSTr1", "", ContestValueTag},
        {&lDatum, "lDatum", "", ContestValueTag},
        {&lZeit, "lZeit", "", ContestValueTag},
        {&lMode, "lMode", "", ContestValueTag},
        {&lband, "lband", "", ContestValueTag},
        {&shared.lNummer, "lNummer", "", ContestValueTag},
        {&lqso, "lqso", "", ContestValueTag},
        {&lmulti, "lmulti", "", ContestValueTag},
        {&lPunkte, "lPunkte", "", ContestValueTag},
        {&shared.lcallname, "lcallname", "", ContestValueTag},
        {&leMode, "leMode", "Mode", 0},
        {&leband, "leband", "Band", 0},
        {&shared.leNummer, "leNummer", numberCaption, 0},
        {&leqso, "leqso", "QSO", 0},
        {&lemulti, "lemulti", "Multi", 0},
        {&lePunkte, "lePunkte", "Punkte", 0},
    });
    SetUpContestLabels(own);
    SetUpQslAndHintLabels(shared.lQSLs, shared.lenter, onQslClick);
    shared.panelmulties.SetName("panelmulties");
    shared.panelmulties.SetBevelOuter(bvLowered);
}

bool TContestLogWindow::TakeOpenedLog(bool opened) {
    if (!opened) {
        // The literal is split after \xF6 because a hex escape takes in every hex digit that
        // follows, and the "f" of "ffnet" is one.
        ShowInfo(LangStr("Die Contest-Datei konnte nicht ge\xF6"
                         "ffnet werden.",
                         "The contest file could not be opened."));
        return false;
    }
    Opened = true;
    return true;
}

void TContestLogWindow::ShowClockFields(const TContestHeaderRec& header) {
    // Edit field and label are switched by opposite tests of the same header value, so exactly one
    // of each pair is set visible.
    eDatum.SetVisible(header.AutoDate == 0);
    lDatum.SetVisible(header.AutoDate != 0);
    ezeit.SetVisible(header.AutoTime == 0);
    lZeit.SetVisible(header.AutoTime != 0);
    for (TControl* c : std::initializer_list<TControl*>{&eFreq, &leFreq, &eName, &leName, &eQTH, &leQTH})
        c->Hide();
}

void TContestLogWindow::TakeTypedFrequency(TContestQsoRec& q) {
    // With the field hidden, as ShowClockFields leaves it, the record keeps the frequency it
    // already has.
    if (!eFreq.Visible()) return;
    float mhz = 0;
    eFreq.GetValue(mhz);
    q.Frequency = mhz;
}

void TContestLogWindow::KeepEntryAside() {
    // A second call before RestoreEntry must not copy again: the buffer may hold a list row by
    // then, which would replace the kept entry.
    if (ContestLogFile == nullptr || FEntryQsoKept) return;
    FEntryQso = ContestQsoRec();
    FEntryQsoKept = true;
}

void TContestLogWindow::RestoreEntry() {
    if (!FEntryQsoKept || ContestLogFile == nullptr) return;
    // Writes the copy back into the log's buffer, over the row last read there. Clearing the flag
    // lets the next KeepEntryAside take a fresh copy; without an open log the copy stays kept.
    ContestQsoRec() = FEntryQso;
    FEntryQsoKept = false;
}
