// The part the logging windows of the general, the WAG and the Christmas contest have in common: the
// controls of the frame (contestframe.h), the entry cells of the call, the first sent report,
// frequency, name, QTH, date, time, mode and band, the counters of QSOs, multipliers and points, the
// tool buttons all three have, the log list with its three buttons, and the QSO under entry, kept
// aside while the list is used.
//
// These controls exist before the window's own ones; each window puts its own controls that stand
// before them in its order back in their place (PlaceControlsBefore), so that Tab and the stacking of
// overlapping controls follow each window's own order.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestframe.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/timers.h"

#include <array>
#include <cstdint>
#include <initializer_list>

// The value labels and captions of the entry line that every window has, each in its own order.
struct TContestEntryLabels {
    TLabel &lcallname, &lRSTs2, &lRSTr1, &leNummer, &lNummer, &lQSLs, &lenter;
    TPanel& panelmulties;
};

class TContestLogWindow : public TForm {
public:
    TPaintBox Image2{this};
    TLabel MenueBeenden{this};
    TLabel lCopyright{this};
    TPanel panelauswertung{this};

    TPanel panelContLog{this};
    TPanel panelObenUntergrund{&panelContLog};
    TPanel panelOben{&panelObenUntergrund};
    TPanel panelEingabe{&panelOben};
    TLabel leCall{&panelEingabe};
    TkdEdit eCall{&panelEingabe};
    TLabel lersts{&panelEingabe};
    TkdEdit eRSTs1{&panelEingabe};
    TLabel lRSTs1{&panelEingabe};
    TLabel leFreq{&panelEingabe};
    TkdEdit eFreq{&panelEingabe};
    TLabel leName{&panelEingabe};
    TkdEdit eName{&panelEingabe};
    TLabel leQTH{&panelEingabe};
    TkdEdit eQTH{&panelEingabe};
    TLabel leDatum{&panelEingabe};
    TkdEdit eDatum{&panelEingabe};
    TLabel lDatum{&panelEingabe};
    TLabel lezeit{&panelEingabe};
    TkdEdit ezeit{&panelEingabe};
    TLabel lZeit{&panelEingabe};
    TLabel leMode{&panelEingabe};
    TLabel lMode{&panelEingabe};
    TLabel leband{&panelEingabe};
    TLabel lband{&panelEingabe};
    TLabel leqso{&panelEingabe};
    TLabel lqso{&panelEingabe};
    TLabel lemulti{&panelEingabe};
    TLabel lmulti{&panelEingabe};
    TLabel lePunkte{&panelEingabe};
    TLabel lPunkte{&panelEingabe};

    TPanel panelButtons{&panelOben};
    TButton btnClear{&panelButtons};
    TButton btnSpeichern{&panelButtons};
    TButton btnMode{&panelButtons};
    TButton btnBand{&panelButtons};
    TButton btnListe{&panelButtons};
    TButton btnKorrektur{&panelButtons};
    TButton btnNotiz{&panelButtons};
    TButton btnNameqth{&panelButtons};
    TButton btnCallsuche{&panelButtons};
    TButton btnHilfe{&panelButtons};
    TButton btnbeenden{&panelButtons};
    TButton btndefault{&panelButtons};
    TLabel lglobcall2{&panelButtons};
    TLabel lglobcall3{&panelButtons};
    TLabel lglobcall1{&panelButtons};

    TPanel panelLog{&panelContLog};
    TPanel PanelDXOben{&panelLog};
    TLabel lContestCaption{&PanelDXOben};
    TkdBrow Brow{&panelLog};
    TPanel PanelUnten{&panelLog};
    TButton btnBandliste{&PanelUnten};
    TButton btnAendern{&PanelUnten};
    TButton btnLoeschen{&PanelUnten};

    TTimer timerzeit;

    // The commands of the shared buttons, each window's own.
    virtual void btnClearClick(TObject* Sender) = 0;
    virtual void btnSpeichernClick(TObject* Sender) = 0;
    virtual void btnModeClick(TObject* Sender) = 0;
    virtual void btnBandClick(TObject* Sender) = 0;
    virtual void btnListeClick(TObject* Sender) = 0;
    virtual void btnKorrekturClick(TObject* Sender) = 0;
    virtual void btnNotizClick(TObject* Sender) = 0;
    virtual void btnNameqthClick(TObject* Sender) = 0;
    virtual void btnCallsucheClick(TObject* Sender) = 0;
    virtual void btnHilfeClick(TObject* Sender) = 0;
    virtual void btnendeClick(TObject* Sender) = 0;
    virtual void btnBandlisteClick(TObject* Sender) = 0;
    virtual void btnAendernClick(TObject* Sender) = 0;
    virtual void btnLoeschenClick(TObject* Sender) = 0;

    int32_t LogNumber;
    bool Opened = false;
    bool EntryMode = true;
    bool EnterPressed = false;
    // Where the focus goes back to when the list is left.
    TControl* ListReturnControl = nullptr;
    // The correction list's bounds in this window: left, top, width, height (width 0: none kept).
    std::array<int, 4> CorrectionListBounds{};

protected:
    // owner: the contest module window, hidden while this one is shown (may be nullptr); more: the
    // window's "weitere Programme" (nullptr: none).
    TContestLogWindow(TForm* owner, int32_t logNumber, TButton* more);

    TContestFrame Frame();
    // The tool buttons from the left in their row, at the widths given: small for "Clear" and "Hilfe",
    // wide for "Korrektur" and "Name/QTH", plain for the others; the window's extra button (nullptr:
    // none) before "Suche", or after it with extraAfterSearch. "Speichern" and "Beenden" are hidden.
    void PlaceToolButtons(int small, int plain, int wide, const TContestButtonDef* extra,
                          bool extraAfterSearch);
    // "Bandlog", "Ändern" and "Löschen" under the list, from left on.
    void PlaceListButtons(int left, int top);
    // Names, captions and colours of the entry line's labels: those of this base, the shared ones
    // (numberCaption over the number; a click on the QSL label runs onQslClick) and the window's own.
    void SetUpEntryLabels(const TContestEntryLabels& shared, const char* numberCaption,
                          const TNotifyEvent& onQslClick, std::initializer_list<TContestLabelDef> own);
    // False, with the message, when the log's QSO file did not open; else the window is Opened.
    bool TakeOpenedLog(bool opened);
    // Date and time are typed unless they follow the clock (the header's choice); frequency, name and
    // QTH start hidden.
    void ShowClockFields(const TContestHeaderRec& header);
    // The frequency typed, where its field is shown.
    void TakeTypedFrequency(TContestQsoRec& q);
    // The QSO under entry aside while the list reads its rows into the buffer, and back (once each).
    void KeepEntryAside();
    void RestoreEntry();

    TForm* FOwner;
    bool FOwnerWasVisible = false;
    bool FFilling = false;
    bool FSkipExit = false;
    TContestQsoRec FEntryQso{};
    bool FEntryQsoKept = false;

private:
    TButton* FMore;
};
