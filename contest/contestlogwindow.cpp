#include "contest/contestlogwindow.h"

#include <QWidget>

#include <algorithm>
#include <vector>

TContestLogWindow::TContestLogWindow(TForm* owner, int32_t logNumber, TButton* more)
    : LogNumber(logNumber), FOwner(owner), FMore(more) {}

TContestFrame TContestLogWindow::Frame() {
    return {*this,           Image2,       MenueBeenden,        lCopyright,      FMore,
            panelauswertung, panelContLog, panelObenUntergrund, panelOben,       panelEingabe,
            panelButtons,    btnHilfe,     btndefault,          lglobcall1,      lglobcall2,
            lglobcall3,      panelLog,     PanelDXOben,         lContestCaption, Brow,
            PanelUnten};
}

void TContestLogWindow::PlaceOwnControlsBefore(const TControl& anchor, std::initializer_list<TControl*> own) {
    for (TControl* c : own)
        if (c->Parent() == anchor.Parent()) c->Handle()->stackUnder(anchor.Handle());

    // Tab follows Qt's focus chain, which is in the order of creation: the own widgets that take the
    // focus (with their inner ones) go right before the first of this base's from the anchor on.
    const auto focusable = [](const QWidget* w) { return w->focusPolicy() != Qt::NoFocus; };
    const QWidget* before = nullptr;
    const auto& all = Components();
    for (auto c = std::find(all.begin(), all.end(), &anchor); c != all.end() && before == nullptr; ++c)
        if (focusable((*c)->Handle())) before = (*c)->Handle();
    std::vector<QWidget*> chain;
    QWidget* start = Handle();
    for (QWidget* w = start->nextInFocusChain(); w != nullptr && w != start; w = w->nextInFocusChain())
        if (focusable(w)) chain.push_back(w);
    std::vector<QWidget*> moved;
    for (const TControl* c : own)
        for (QWidget* w : chain)
            if (c->Handle() == w || c->Handle()->isAncestorOf(w)) moved.push_back(w);
    std::vector<QWidget*> order;
    for (QWidget* w : chain)
        if (std::find(moved.begin(), moved.end(), w) == moved.end()) order.push_back(w);
    order.insert(std::find(order.begin(), order.end(), before), moved.begin(), moved.end());
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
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
