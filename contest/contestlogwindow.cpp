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

void TContestLogWindow::SetUpEntryLabels(const TContestEntryLabels& shared, const char* numberCaption,
                                         const TNotifyEvent& onQslClick,
                                         std::initializer_list<TContestLabelDef> own) {
    SetUpContestLabels({
        {&shared.lRSTs1, "lRSTs1", "", ContestValueTag},
        {&shared.lRSTs2, "lRSTs2", "", ContestValueTag},
        {&shared.lRSTr1, "lRSTr1", "", ContestValueTag},
        {&lDatum, "lDatum", "", ContestValueTag},
        {&lZeit, "lZeit", "", ContestValueTag},
        {&lMode, "lMode", "", ContestValueTag},
        {&lband, "lband", "", ContestValueTag},
        {&shared.lNummer, "lNummer", "", ContestValueTag},
        {&shared.lqso, "lqso", "", ContestValueTag},
        {&shared.lmulti, "lmulti", "", ContestValueTag},
        {&shared.lPunkte, "lPunkte", "", ContestValueTag},
        {&shared.lcallname, "lcallname", "", ContestValueTag},
        {&leMode, "leMode", "Mode", 0},
        {&leband, "leband", "Band", 0},
        {&shared.leNummer, "leNummer", numberCaption, 0},
        {&shared.leqso, "leqso", "QSO", 0},
        {&shared.lemulti, "lemulti", "Multi", 0},
        {&shared.lePunkte, "lePunkte", "Punkte", 0},
    });
    SetUpContestLabels(own);
    SetUpQslAndHintLabels(shared.lQSLs, shared.lenter, onQslClick);
    shared.panelmulties.SetName("panelmulties");
    shared.panelmulties.SetBevelOuter(bvLowered);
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
