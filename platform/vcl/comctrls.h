// Page controls and their tab sheets.
//
// A tab sheet is created with its page control as parent and becomes its last page; the controls of
// a page are created with the sheet as parent. Windows with a side menu hide the tabs (TabVisible)
// and switch pages from the menu.
#pragma once

#include "platform/vcl/controls.h"

#include <vector>

class QTabWidget;
class TTabSheet;

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TWinControl* parent);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int index) const { return FPages.at(index); }
    // nullptr when there is no page.
    TTabSheet* ActivePage() const;
    // A sheet of another page control is ignored. Changing the page runs OnChange.
    void SetActivePage(TTabSheet* sheet);
    int ActivePageIndex() const;
    // Kept for the windows that set them; the tabs are drawn in the platform's style, on one row.
    TTabStyle Style() const { return FStyle; }
    void SetStyle(TTabStyle style) { FStyle = style; }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool multiLine) { FMultiLine = multiLine; }
    // Tabs painted by the window: the active one and the others each in their own fill and text
    // colour.
    void SetTabColours(TColor activeFill, TColor activeText, TColor otherFill, TColor otherText);
    TNotifyEvent OnChange;

private:
    friend class TTabSheet;
    QTabWidget* Tabs() const;
    std::vector<TTabSheet*> FPages;
    TTabStyle FStyle = tsTabs;
    bool FMultiLine = false;
};

class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TPageControl* pageControl);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return FPageControl; }
    int PageIndex() const;
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool visible);

private:
    TPageControl* FPageControl;
    std::string FCaption;
    bool FTabVisible = true;
};
