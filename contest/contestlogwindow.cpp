#include "contest/contestlogwindow.h"

TContestLogWindow::TContestLogWindow(TForm* owner, int32_t logNumber, TButton* more)
    : LogNumber(logNumber), FOwner(owner), FMore(more) {}

TContestFrame TContestLogWindow::Frame() {
    return {*this,           Image2,       MenueBeenden,        lCopyright,      FMore,
            panelauswertung, panelContLog, panelObenUntergrund, panelOben,       panelEingabe,
            panelButtons,    btnHilfe,     btndefault,          lglobcall1,      lglobcall2,
            lglobcall3,      panelLog,     PanelDXOben,         lContestCaption, Brow,
            PanelUnten};
}

void TContestLogWindow::KeepEntryAside() {
    if (ContestLogFile == nullptr || FEntryQsoKept) return;
    FEntryQso = ContestQsoRec();
    FEntryQsoKept = true;
}

void TContestLogWindow::RestoreEntry() {
    if (!FEntryQsoKept || ContestLogFile == nullptr) return;
    ContestQsoRec() = FEntryQso;
    FEntryQsoKept = false;
}
