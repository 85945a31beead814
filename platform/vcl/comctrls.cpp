/*
 * Pairs each sheet object with a page of a QTabWidget. The tab widget knows which page is current,
 * FPages which object belongs to it, and the widget handle links the two. Sheets enter and leave
 * FPages in their own constructor and destructor, so the page control must outlive them.
 */
#include "platform/vcl/comctrls.h"

#include "platform/vcl/graphics.h"
#include "platform/vcl/qtext.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

TPageControl::TPageControl(TWinControl* parent) : TWinControl(parent, new QTabWidget) {
    QObject::connect(Tabs(), &QTabWidget::currentChanged, [this] {
        if (OnChange) OnChange(this);
    });
}

QTabWidget* TPageControl::Tabs() const {
    return static_cast<QTabWidget*>(Handle());
}

TTabSheet* TPageControl::ActivePage() const {
    const int index = Tabs()->currentIndex();
    if (index < 0) return nullptr;
    QWidget* page = Tabs()->widget(index);
    for (TTabSheet* sheet : FPages)
        if (sheet->Handle() == page) return sheet;
    return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* sheet) {
    if (!sheet || sheet->PageControl() != this) return;
    Tabs()->setCurrentWidget(sheet->Handle());
}

void TPageControl::SetTabColours(TColor activeFill, TColor activeText, TColor otherFill, TColor otherText) {
    const auto name = [](TColor c) { return ColorToQColor(c).name(); };
    // The other tabs' colours come first, as %1 and %2 style every tab; the selected rule then
    // overrides fill and text, while border and padding stay.
    Tabs()->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { background-color: %1; color: %2; border: 1px solid #a0a0a0;"
                       " padding: 3px 8px; }"
                       " QTabBar::tab:selected { background-color: %3; color: %4; }")
            .arg(name(otherFill), name(otherText), name(activeFill), name(activeText)));
}

int TPageControl::ActivePageIndex() const {
    const TTabSheet* page = ActivePage();
    return page ? page->PageIndex() : -1;
}

TTabSheet::TTabSheet(TPageControl* pageControl)
    : TWinControl(pageControl, new QWidget), FPageControl(pageControl) {
    // Listed before the tab is added: the first tab makes Qt report a page change at once, and an
    // OnChange handler may ask for ActivePage.
    pageControl->FPages.push_back(this);
    pageControl->Tabs()->addTab(Handle(), QString());
}

TTabSheet::~TTabSheet() {
    // Done before the base destructor deletes the widget, so that ActivePage cannot return a
    // half-destroyed sheet.
    std::erase(FPageControl->FPages, this);
}

int TTabSheet::PageIndex() const {
    const auto& pages = FPageControl->FPages;
    // Counted in order of creation: the third sheet has 2, then 1 once the first is destroyed.
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetCaption(const std::string& caption) {
    FCaption = caption;
    const int index = FPageControl->Tabs()->indexOf(Handle());
    // A tab reads "&" as its accelerator and "&&" as the character, as the VCL caption does: it is
    // handed over unchanged.
    if (index >= 0) FPageControl->Tabs()->setTabText(index, ToQt(caption));
}

void TTabSheet::SetTabVisible(bool visible) {
    FTabVisible = visible;
    const int index = FPageControl->Tabs()->indexOf(Handle());
    if (index >= 0) FPageControl->Tabs()->setTabVisible(index, visible);
}
