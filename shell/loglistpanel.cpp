// The main window's logbook list: the current logbook's QSOs, or its QSL receipt view, on the
// shared QSO-list routines; its buttons, keys, grid painting and the styling of both list panels.
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/forms.h"
#include "shell/help.h"
#include "shell/hauptwin.h"
#include "shell/loglist.h"
#include "shell/quicksearch.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>

namespace {

// True for a non-empty run of the digits 0 to 9: "0599" passes, while "", "-12" and "5,3" do not.
// DrawLogbookCell right-aligns the cells that pass.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Builds the hidden logbook panel: title bar, browser, bottom bar, buttons and pop-up menu. Some
// positions given here are provisional: PanelLogbuchuntenResize sets the left edges of the action
// buttons, PlaceUserListButtons those of L1 to L6, and LayoutListPanels the areas when the panel
// changes size. BrowLogbuch exists from here on, and the list's click handlers use it without a
// test.
void TqvHauptWin::BuildLogbookPanel() {
    panelLogbuch.SetName("panelLogbuch");
    panelLogbuch.SetTag(11);
    panelLogbuch.SetBounds(170, 40, ClientWidth() - 185, ClientHeight() - 70);
    panelLogbuch.Hide();
    panelLogbuchOben.SetName("panelLogbuchOben");
    panelLogbuchOben.SetBevelOuter(bvNone);
    panelLogbuchOben.SetBounds(0, 0, panelLogbuch.Width(), 30);
    gradientobenLogbuch.SetName("gradientobenLogbuch");
    gradientobenLogbuch.SetBounds(0, 0, panelLogbuch.Width(), 15);
    gradientobenLogbuch.OnPaint = [this](TObject*) { PaintGradient(gradientobenLogbuch, true); };
    gradientuntenLogbuch.SetName("gradientuntenLogbuch");
    gradientuntenLogbuch.SetBounds(0, 15, panelLogbuch.Width(), 15);
    gradientuntenLogbuch.OnPaint = [this](TObject*) { PaintGradient(gradientuntenLogbuch, false); };
    lLogbuchCaption.SetName("lLogbuchCaption");
    lLogbuchCaption.SetTransparent(true);
    lLogbuchCaption.SetBounds(8, 6, 500, 18);
    lLogbuchCaption.Font().SetSize(11);
    lLogbuchCaption.Font().SetStyle(fsBold);

    // ApplyListPanelStyle sets the same two heights, 106 and 110. Change them in both places, or
    // the bar changes height when the style is applied.
    const int bottom = ColouredLayoutOption ? 106 : 110;
    panelLogbuchUnten.SetName("panelLogbuchUnten");
    panelLogbuchUnten.SetTag(99);
    panelLogbuchUnten.SetBounds(0, panelLogbuch.Height() - bottom, panelLogbuch.Width(), bottom);
    BrowLogbuch = std::make_unique<TkdBrow>(&panelLogbuch);
    BrowLogbuch->SetName("BrowLogbuch");
    BrowLogbuch->SetBounds(0, 30, panelLogbuch.Width(), panelLogbuch.Height() - 30 - bottom);
    TkdBrow& brow = *BrowLogbuch;
    brow.OnBuildRow = BindEvent(this, &TqvHauptWin::BrowLogbuchBuildRow);
    brow.OnSetHeaderFooter = BindEvent(this, &TqvHauptWin::BrowLogbuchSetHeaderFooter);
    brow.OnInitSortList = BindEvent(this, &TqvHauptWin::BrowLogbuchInitSortList);
    brow.OnSortList2Key = [this](int i, std::string& low, std::string& high) {
        return BrowLogbuchSortList2Key(i, low, high);
    };
    brow.OnBrowColWidths = [this](int i) { return BrowLogbuchBrowColWidths(i); };
    brow.OnSuchFeld2KeyStr = [this] { return BrowLogbuchSuchFeld2KeyStr(); };
    brow.OnBrowDoppelKlick = BindEvent(this, &TqvHauptWin::BrowLogbuchBrowDoppelKlick);
    brow.OnBrowCloseBtnKlick = BindEvent(this, &TqvHauptWin::btnLogbuchEndeClick);

    for (TBevel* bevel : {&bevelLogbuchunten, &bevelLogbuchunten2}) {
        bevel->SetShape(bsTopLine);
        bevel->SetHeight(2);
    }
    bevelLogbuchunten.SetName("bevelLogbuchunten");
    bevelLogbuchunten2.SetName("bevelLogbuchunten2");
    labelLogbucheintraege.SetName("labelLogbucheintraege");
    labelLogbucheintraege.SetCaption("Logbucheintr\xE4ge:");
    labelLogbucheintraege.SetBounds(4, 14, 105, 16);
    lLogbucheintraege.SetName("lLogbucheintraege");
    lLogbucheintraege.SetBounds(112, 14, 80, 16);
    lLogbucheintraege.Font().SetStyle(fsBold);
    lLogcheckEintraege.SetName("lLogcheckEintraege");
    // Same bounds as lLogbucheintraege, so just one of the two may be visible; OpenLogbookList
    // hides this one and shows the other.
    lLogcheckEintraege.SetBounds(112, 14, 80, 16);
    lLogcheckEintraege.Hide();
    labelStatistikauswertungen.SetName("labelStatistikauswertungen");
    labelStatistikauswertungen.SetCaption("Statistik-Auswertungen:");
    labelStatistikauswertungen.SetBounds(4, 40, 160, 16);

    struct TButtonDef {
        TButton* Button;
        const char* Name;
        const char* Caption;
        int Width;
        TNotifyEvent Click;
    };
    const TButtonDef buttons[] = {
        {&btnLogbuchEingang, "btnLogbuchEingang", "ET:Eingang", 84,
         BindEvent(this, &TqvHauptWin::btnLogbuchEingangClick)},
        {&btnSetQSLsJ, "btnSetQSLsJ", "[Alt+J]  QSLs='J'", 112,
         BindEvent(this, &TqvHauptWin::btnSetQSLsJClick)},
        {&btnSetQSLsS, "btnSetQSLsS", "[Alt+S]  QSLs='S'", 112,
         BindEvent(this, &TqvHauptWin::btnSetQSLsSClick)},
        {&btnLogbuchAendern, "btnLogbuchAendern", "F4:\xC4ndern", 80,
         BindEvent(this, &TqvHauptWin::btnLogbuchAendernClick)},
        {&btnLogbuchLoeschen, "btnLogbuchLoeschen", "L\xF6schen", 72,
         BindEvent(this, &TqvHauptWin::btnLogbuchLoeschenClick)},
        {&btnLogbuchSuche, "btnLogbuchSuche", "F2:Suche", 76,
         BindEvent(this, &TqvHauptWin::btnLogbuchSucheClick)},
        {&btnLogbuchSetup, "btnLogbuchSetup", "Spalten", 72,
         BindEvent(this, &TqvHauptWin::btnLogbuchSetupClick)},
        {&btnLogbuchExport, "btnLogbuchExport", "Export", 72,
         BindEvent(this, &TqvHauptWin::btnLogbuchExportClick)},
        {&btnLogbuchDruck, "btnLogbuchDruck", "Drucken", 72,
         BindEvent(this, &TqvHauptWin::btnLogbuchDruckClick)},
        {&btnLogbuchEnde, "btnLogbuchEnde",
         "Schlie\xDF"
         "en",
         76, BindEvent(this, &TqvHauptWin::btnLogbuchEndeClick)},
        {&btnLogbuchHilfe, "btnLogbuchHilfe", "Hilfe", 60, [](TObject*) { ShowHelpTopic(310110010); }},
    };
    // The left edge 0 is a placeholder, but the width counts: PanelLogbuchuntenResize lines the
    // buttons up by it.
    for (const TButtonDef& def : buttons) {
        def.Button->SetName(def.Name);
        def.Button->SetCaption(def.Caption);
        def.Button->SetBounds(0, 8, def.Width, 25);
        def.Button->OnClick = def.Click;
    }
    // These four form the second row at 76; the others keep 8 and stand in the row above.
    for (TButton* lower : {&btnLogbuchExport, &btnLogbuchDruck, &btnLogbuchEnde, &btnLogbuchHilfe})
        lower->SetTop(76);

    struct TStatDef {
        TButton* Button;
        const char* Name;
        const char* Caption;
        uint32_t Mask;
    };
    const TStatDef stats[] = {
        {&btnStatDXCC, "btnStatDXCC", "DXCC", 0x1},       {&btnStatDOK, "btnStatDOK", "DOK/1", 0x2},
        {&btnStatCQ, "btnStatCQ", "CQ", 0x100},           {&btnStatLoc, "btnStatLoc", "Loc", 0x40},
        {&btnStatState, "btnStatState", "US", 0x8},       {&btnStatIOTA, "btnStatIOTA", "IOTA", 0x10},
        {&btnStatWAE, "btnStatWAE", "WAE", 0x200},        {&btnStatLDK, "btnStatLDK", "LDK/2", 0x1000},
        {&btnStatITU, "btnStatITU", "ITU", 0x2000},       {&btnStatKont, "btnStatKont", "Kont.", 0x400},
        {&btnStatCounty, "btnStatCounty", "County", 0x4},
    };
    int left = 4;
    for (const TStatDef& def : stats) {
        def.Button->SetName(def.Name);
        def.Button->SetCaption(def.Caption);
        // Ten buttons of 46 and County with 54, starting at 4, leave left at 4 + 460 + 54 = 518
        // after the loop.
        const int width = def.Button == &btnStatCounty ? 54 : 46;
        def.Button->SetBounds(left, 48, width, 22);
        // The mask is copied for the handler: def refers into a local table that is gone when a
        // click arrives.
        const uint32_t mask = def.Mask;
        def.Button->OnClick = [this, mask](TObject*) { StatisticsButtonClick(mask); };
        left += width;
    }
    for (int i = 0; i < 6; ++i) {
        TButton& button = btnStatL[static_cast<size_t>(i)];
        const char digit = static_cast<char>('1' + i);
        button.SetName(std::string("btnStatL") + digit);
        button.SetCaption(std::string("L") + digit);
        // All six get the same left edge here; PlaceUserListButtons spreads them out below.
        button.SetBounds(left, 48, 29, 22);
        // One bit for each list, from 0x4000 for L1 to 0x80000 for L6, above the highest bit in
        // the table (0x2000), so no two buttons share a mask.
        const uint32_t mask = 0x4000u << i;
        button.OnClick = [this, mask](TObject*) { StatisticsButtonClick(mask); };
    }
    PlaceUserListButtons();
    PopupLogbuch.SetName("PopupLogbuch");
    PopupLogbuch.Add("QSL-Eingang", BindEvent(this, &TqvHauptWin::btnLogbuchEingangClick));
    PopupLogbuch.Add("QSL sent = J", BindEvent(this, &TqvHauptWin::btnSetQSLsJClick));
    PopupLogbuch.Add("QSL sent = S", BindEvent(this, &TqvHauptWin::btnSetQSLsSClick));
    PopupLogbuch.Add("\xC4ndern", BindEvent(this, &TqvHauptWin::btnLogbuchAendernClick));
    PopupLogbuch.Add("L\xF6schen", BindEvent(this, &TqvHauptWin::btnLogbuchLoeschenClick));
    PopupLogbuch.Add("Suche", BindEvent(this, &TqvHauptWin::btnLogbuchSucheClick));
    PopupLogbuch.Add("Export", BindEvent(this, &TqvHauptWin::btnLogbuchExportClick));
    PopupLogbuch.Add("Drucken", BindEvent(this, &TqvHauptWin::btnLogbuchDruckClick));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "en" is one.
    PopupLogbuch.Add("Schlie\xDF"
                     "en",
                     BindEvent(this, &TqvHauptWin::btnLogbuchEndeClick));
    // The statistics row starts below its label.
    labelStatistikauswertungen.SetTop(30);
    panelLogbuchUnten.OnResize = BindEvent(this, &TqvHauptWin::PanelLogbuchuntenResize);
    // The bar got its bounds before the handler was attached, so the first placement is done by
    // hand; until then the action buttons all stand at 0.
    PanelLogbuchuntenResize(this);
    panelLogbuch.OnResize = [this](TObject*) { LayoutListPanels(); };
}

// Shows the user list buttons that LogFieldVisible allows and closes the gaps. A hidden button
// does not move left on: with County ending at 518 and just L1 and L3 visible, L1 stands at 518
// and L3 at 518 + 29 = 547. The flags are read at the time of the call, so a change to them shows
// after the next call.
void TqvHauptWin::PlaceUserListButtons() {
    int left = btnStatCounty.Left() + btnStatCounty.Width();
    for (int i = 0; i < 6; ++i) {
        TButton& button = btnStatL[static_cast<size_t>(i)];
        button.SetVisible(LogFieldVisible[i]);
        button.SetLeft(left);
        if (LogFieldVisible[i]) left += button.Width();
    }
}

// The title bar on top, the bottom bar at its height below, the browser between them.
void TqvHauptWin::LayoutListPanels() {
    struct TListPanel {
        TPanel& Panel;
        TPanel& Title;
        TPaintBox& Top;
        TPaintBox& Bottom;
        TkdBrow* Brow;
        TPanel& Bar;
    };
    const TListPanel panels[] = {
        {panelLogbuch, panelLogbuchOben, gradientobenLogbuch, gradientuntenLogbuch, BrowLogbuch.get(),
         panelLogbuchUnten},
        {panelProject, panelProjectOben, gradientobenProject, gradientuntenProject, BrowProject.get(),
         panelProjectUnten},
    };
    for (const TListPanel& list : panels) {
        const int width = list.Panel.Width();
        const int height = list.Panel.Height();
        // The bar's own height is the input here, so whoever changes it must do so before calling
        // this method, as ApplyListPanelStyle does.
        const int bar = list.Bar.Height();
        list.Title.SetBounds(0, 0, width, 30);
        list.Top.SetBounds(0, 0, width, 15);
        list.Bottom.SetBounds(0, 15, width, 15);
        // With a panel 500 high and a bar of 106 the bar starts at 394 and the browser gets 364.
        // In a very low panel the bar stops at 30 below the title, and the browser's height stops
        // at 0 instead of going negative.
        list.Bar.SetBounds(0, std::max(height - bar, 30), width, bar);
        if (list.Brow != nullptr) list.Brow->SetBounds(0, 30, width, std::max(height - 30 - bar, 0));
    }
}

// Places both button rows from the right edge inwards, each button against the left edge of its
// right neighbour. The order of the calls matters, because a neighbour must have its new position
// first. At a width of 700, btnLogbuchHilfe (60) goes to 636, btnLogbuchEnde (76) to 560 and
// btnLogbuchDruck (72) to 488.
void TqvHauptWin::PanelLogbuchuntenResize(TObject*) {
    const int width = panelLogbuchUnten.Width();
    auto leftOf = [](TButton& button, const TButton& right) {
        button.SetLeft(right.Left() - button.Width());
    };
    btnLogbuchHilfe.SetLeft(width - btnLogbuchHilfe.Width() - 4);
    leftOf(btnLogbuchEnde, btnLogbuchHilfe);
    leftOf(btnLogbuchDruck, btnLogbuchEnde);
    leftOf(btnLogbuchExport, btnLogbuchDruck);
    btnLogbuchSetup.SetLeft(width - btnLogbuchSetup.Width() - 4);
    leftOf(btnLogbuchSuche, btnLogbuchSetup);
    leftOf(btnLogbuchLoeschen, btnLogbuchSuche);
    leftOf(btnLogbuchAendern, btnLogbuchLoeschen);
    leftOf(btnLogbuchEingang, btnLogbuchAendern);
    // btnSetQSLsJ and btnLogbuchEingang both end at btnLogbuchAendern. They may overlap because
    // OpenLogbookList shows one or the other, by the kind of list.
    leftOf(btnSetQSLsJ, btnLogbuchAendern);
    leftOf(btnSetQSLsS, btnSetQSLsJ);
    bevelLogbuchunten.SetBounds(0, 0, width, 2);
    bevelLogbuchunten2.SetBounds(0, 104, width, 2);
}

// Paints the box line by line, blending from the shaded desktop colour to the plain one. With down
// the shade is at the top, without it at the bottom. The title bar stacks one box of each sort, so
// the plain colour meets in the middle and the shade lies at both outer edges.
void TqvHauptWin::PaintGradient(TPaintBox& box, bool down) {
    TCanvas& canvas = box.Canvas();
    const TColor from = ColorToRGB(ShadeColor(DesktopColour, 50));
    const TColor to = ColorToRGB(DesktopColour);
    const int height = std::max(box.Height(), 1);
    for (int y = 0; y < height; ++y) {
        const int step = down ? y : height - 1 - y;
        auto mix = [&](int shift) {
            const int a = static_cast<int>((from >> shift) & 0xFF);
            const int b = static_cast<int>((to >> shift) & 0xFF);
            // Blends one colour channel in signed int, since b - a is negative when the target is
            // darker. With a = 100, b = 170 and 15 lines, step 7 gives 100 + 70 * 7 / 14 = 135.
            // The divisor is at least 1, so a box of one line does not divide by zero.
            return static_cast<TColor>(a + (b - a) * step / std::max(height - 1, 1)) << shift;
        };
        canvas.Pen.Color = mix(0) | mix(8) | mix(16);
        canvas.MoveTo(0, y);
        canvas.LineTo(box.Width(), y);
    }
}

// One width for each grid column, from left to right, column 0 included. KeepLogbookListLayout
// relies on this order when it assigns the widths to the stored table.
std::vector<int> TqvHauptWin::LogbookColumnWidths() const {
    std::vector<int> widths;
    const TStringGrid& grid = BrowLogbuch->Grid;
    for (int c = 0; c < grid.ColCount(); ++c)
        widths.push_back(grid.ColWidths(c));
    return widths;
}

// ---- opening and closing ----

void TqvHauptWin::HideStartPageElements() {
    // The element type is spelled out because labels, images and panels have different pointer
    // types, from which a plain braced list could not deduce one.
    for (TControl* element : std::initializer_list<TControl*>{
             &lCallmitte1, &lAktLogbuch, &imagelogo, &imageblaurechts, &imageorangerechts, &imageblaulinks,
             &imageorangelinks, &lUTC, &lLocal, &imagefotos2, &lFotoTitel, &lFotoAutor, &panelglobus2})
        element->Hide();
}

void TqvHauptWin::MenueLogOeffnenClick(TObject*) {
    OpenLogbookList(QsoListLogbook);
}

void TqvHauptWin::menueLogEingangClick(TObject*) {
    OpenLogbookList(QsoListQslInbox);
}

void TqvHauptWin::StyleLogbookList() {
    TkdBrow& brow = *BrowLogbuch;
    if (!ColouredLayoutOption) {
        for (TControl* inner : std::initializer_list<TControl*>{&brow.TitlePanel, &brow.BottomPanel,
                                                                &panelLogbuchUnten, &panelLogbuch})
            inner->SetColor(PanelColour);
    }
    brow.Grid.OnDrawCell = BindEvent(this, &TqvHauptWin::DrawLogbookCell);
    StylePopupMenu(PopupLogbuch);
    SetPopupMenu(brow.Grid, &PopupLogbuch);
    // DrawLogbookCell paints text just in the coloured layout. In the plain layout it returns
    // early, so default drawing must stay on there or the cells would lack their text.
    brow.Grid.SetDefaultDrawing(!ColouredLayoutOption);
}

void TqvHauptWin::OpenLogbookList(TQsoListKind kind) {
    ShowStartPage();
    HideStartPageElements();
    TkdBrow& brow = *BrowLogbuch;
    StyleLogbookList();
    panelLogbuch.Show();
    // A list still bound from before (the menu only hid it) lets go of the logbook first.
    if (FLogbookListOpen) {
        // Closes with the kind the list was opened with. LogbookListKind may differ by now,
        // because menueQSOEingabeClick sets it without rebinding the list.
        QsoListBrowClose(brow, FBoundListKind, true, "");
        FLogbookListOpen = false;
    }
    // The browser's callbacks read LogbookListKind, so it must hold the new kind before the
    // browser is opened with it.
    LogbookListKind = kind;
    FBoundListKind = kind;
    std::string caption, count;
    try {
        FLogbookListOpen = QsoListBrowOpen(brow, caption, count, kind, true);
    } catch (const std::exception&) {
        // The browser has told the operator; the list stays empty.
        FLogbookListOpen = false;
    }
    lLogbuchCaption.SetCaption(caption);
    lLogbucheintraege.SetCaption(count);
    // A QSO deleted with Del in the list leaves the count too.
    if (const TBrowSimpleFunc deleteQso = brow.OnDatensatz_Loeschen)
        brow.OnDatensatz_Loeschen = [this, deleteQso] {
            // deleteQso is a copy of the handler that was installed before this one. Calling
            // brow.OnDatensatz_Loeschen here instead would run this wrapper again without end. A
            // false result is passed on and the count stays as it is.
            if (!deleteQso()) return false;
            ShowLogbookCount();
            return true;
        };
    lLogcheckEintraege.Hide();
    lLogbucheintraege.Show();
    btnLogbuchLoeschen.Show();
    // The receipt view offers btnLogbuchEingang, the logbook the two QSL sent buttons. Any kind
    // other than QsoListLogbook is treated like the receipt view.
    const bool logbook = kind == QsoListLogbook;
    btnLogbuchEingang.SetVisible(!logbook);
    btnSetQSLsJ.SetVisible(logbook);
    btnSetQSLsS.SetVisible(logbook);
    if (logbook) brow.NoDrag = true;
    // The entries of buttons hidden in this view go with them.
    PopupLogbuch.Find("QSL-Eingang")->Visible = !logbook;
    // The texts must match those given to Add in BuildLogbookPanel exactly, because the entry
    // found is used directly.
    PopupLogbuch.Find("QSL sent = J")->Visible = logbook;
    PopupLogbuch.Find("QSL sent = S")->Visible = logbook;
    if (brow.SearchEdit.Showing()) brow.SearchEdit.SetFocus();
    RefreshMenuLabels();
}

void TqvHauptWin::btnLogbuchEndeClick(TObject*) {
    // Clearing the flag keeps the next OpenLogbookList from closing the same binding again. The
    // browser's own close button ends here too.
    if (FLogbookListOpen) {
        QsoListBrowClose(*BrowLogbuch, FBoundListKind, true, "");
        FLogbookListOpen = false;
    }
    panelLogbuch.Hide();
    ShowStartPage();
}

// ---- browser callbacks ----

void TqvHauptWin::BrowLogbuchBuildRow(RowRec& RR) {
    QsoListBrowBuildRow(RR, LogbookListKind, "");
}

void TqvHauptWin::BrowLogbuchSetHeaderFooter() {
    QsoListBrowSetHeaderFooter(*BrowLogbuch, LogbookListKind, "");
}

void TqvHauptWin::BrowLogbuchInitSortList() {
    QsoListBrowInitSortList(*BrowLogbuch, LogbookListKind);
}

int TqvHauptWin::BrowLogbuchSortList2Key(int i, std::string& LKey, std::string& HKey) {
    const int keyNr = QsoListBrowSortList2Key(i, LKey, HKey, *BrowLogbuch, LogbookListKind);
    // A new sort order is stored with the column widths, but just while the panel is visible and
    // for the two kinds that have a stored layout. With widths 20, 60, 80 and FlagsInLogListOption
    // on, the logbook view fills stored entries 0, 1 and 2; with it off they go to 1, 2 and 3 and
    // entry 0 is kept.
    if (panelLogbuch.Visible() && (LogbookListKind == QsoListLogbook || LogbookListKind == QsoListQslInbox))
        KeepLogbookListLayout(LogbookListKind, static_cast<uint16_t>(keyNr), LogbookColumnWidths(),
                              FlagsInLogListOption);
    return keyNr;
}

int TqvHauptWin::BrowLogbuchBrowColWidths(int i) {
    return QsoListBrowColWidth(i, LogbookListKind, "");
}

std::string TqvHauptWin::BrowLogbuchSuchFeld2KeyStr() {
    return QuickSearchKey(BrowLogbuch->SearchEdit.Text(), BrowLogbuch->GetKeyNr() == 6);
}

void TqvHauptWin::BrowLogbuchBrowDoppelKlick() {
    btnLogbuchAendernClick(this);
}

// ---- actions on the current QSO ----

void TqvHauptWin::ShowLogbookCount() {
    lLogbucheintraege.SetCaption(LogbookCountText());
}

// Edits the current QSO through QsoEntryHook, then puts the list back on it. Without a current QSO
// nothing happens; without a hook just the position, count and focus are refreshed. F4, the pop-up
// menu and a double click share this path.
void TqvHauptWin::btnLogbuchAendernClick(TObject*) {
    TkdBrow& brow = *BrowLogbuch;
    if (!brow.ReadCurrent()) return;
    if (QsoEntryHook != nullptr) {
        SetScreenCursor(crAppStart);
        Application.ProcessMessages();
        // Handling the waiting messages may have changed the record buffer or the list's position,
        // so the current QSO is read again before the hook works on it.
        brow.ReadCurrent();
        QsoEntryHook(*this, LogbookListKind, true, true);
        SetScreenCursor(crDefault);
    }
    // The key is built anew from the record buffer, because the edit may have changed a sorted
    // field and moved the QSO in the list. The record reference goes along with it, since several
    // QSOs can have the same key.
    if (TDbFile* file = QsoFileHandle(1, 1)) {
        std::string key;
        file->BuildKey(brow.GetKeyNr(), key);
        brow.GotoKey(key, file->CurrentRef());
    }
    ShowLogbookCount();
    if (brow.SearchEdit.Showing()) brow.SearchEdit.SetFocus();
    Application.ProcessMessages();
}

void TqvHauptWin::btnLogbuchLoeschenClick(TObject*) {
    TkdBrow& brow = *BrowLogbuch;
    // ReadCurrent comes first because DeleteLogbookQso takes the QSO from the record buffer. The
    // selection list has no deletion here.
    if (!brow.ReadCurrent() || LogbookListKind == QsoListSelected || QsoFileHandle(1, 1) == nullptr) return;
    if (DeleteLogbookQso()) {
        TDbFile* file = QsoFileHandle(1, 1);
        // After a deletion the file stands on the QSO that followed, and the list goes there. If
        // there is no file or the status is not 0, there is no position to follow and the last
        // page is shown.
        if (file != nullptr && DbShellStatus == 0) {
            std::string key;
            file->BuildKey(brow.GetKeyNr(), key);
            brow.GotoKey(key, file->CurrentRef());
        } else {
            brow.LastPage();
        }
    }
    ShowLogbookCount();
}

void TqvHauptWin::btnLogbuchEingangClick(TObject*) {
    TkdBrow& brow = *BrowLogbuch;
    if (!brow.ReadCurrent()) return;
    // A refusal or a failed write ends here with the list untouched; ToggleQslReceived has already
    // told the operator about a failure.
    if (!ToggleQslReceived()) return;
    if (TDbFile* file = QsoFileHandle(1, 1)) {
        std::string key;
        // The changed record is still in the buffer, so the key fits the sort order in use and
        // brings the list back to the same QSO.
        file->BuildKey(brow.GetKeyNr(), key);
        brow.GotoKey(key, file->CurrentRef());
    }
}

void TqvHauptWin::btnSetQSLsJClick(TObject*) {
    // SetQslSent rewrites whatever QSO is in the record buffer, so the list's current one must be
    // read into it first. Without that, the mark could land on another QSO.
    if (!BrowLogbuch->ReadCurrent()) return;
    SetQslSent('J');
    // Refreshed whether or not the mark was stored, so the row is drawn from the logbook in both
    // cases.
    BrowLogbuch->Refresh();
}

void TqvHauptWin::btnSetQSLsSClick(TObject*) {
    if (!BrowLogbuch->ReadCurrent()) return;
    SetQslSent('S');
    BrowLogbuch->Refresh();
}

void TqvHauptWin::btnLogbuchSucheClick(TObject*) {
    QsoListBrowSearch(*BrowLogbuch, LogbookListKind);
}

void TqvHauptWin::btnLogbuchSetupClick(TObject*) {
    QsoListBrowSetup(*BrowLogbuch, LogbookListKind);
}

void TqvHauptWin::btnLogbuchExportClick(TObject*) {
    // The export gets the key number of the list's present sort order; without a hook the click
    // does nothing.
    if (LogbookExportHook != nullptr) LogbookExportHook(*this, BrowLogbuch->GetKeyNr());
}

void TqvHauptWin::btnLogbuchDruckClick(TObject*) {
    ShowInfo("Nutzen Sie bitte zum Drucken der QSO das LogCheck-Modul.");
}

void TqvHauptWin::StatisticsButtonClick(uint32_t categoryMask) {
    // Loads the current QSO into the buffer before the hook runs; in an empty list the click ends
    // here. The mask carries the single bit of the button pressed.
    if (!BrowLogbuch->ReadCurrent()) return;
    if (EntityStatisticsHook != nullptr) EntityStatisticsHook(*this, categoryMask);
}

// ---- the QSO entry window ----

void TqvHauptWin::menueQSOEingabeClick(TObject*) {
    ShowStartPage();
    // Changes just the kind handed to the hook and the callbacks. FBoundListKind stays, so a list
    // that is still bound can later be closed with its own kind.
    LogbookListKind = QsoListLogbook;
    SetControlCursor(*this, crAppStart);
    SetScreenCursor(crAppStart);
    Application.ProcessMessages();
    if (QsoEntryHook != nullptr) QsoEntryHook(*this, LogbookListKind, false, false);
    SetScreenCursor(crDefault);
    SetControlCursor(*this, crDefault);
    RefreshMenuLabels();
}

// ---- painting and styling ----

// The pop-up menus take the coloured entries of the coloured layout.
void TqvHauptWin::StylePopupMenu(TPopupMenu& menu) {
    if (!ColouredLayoutOption) {
        // Needed when the layout changes back to plain, as the menu would otherwise keep the
        // colours set earlier.
        menu.ClearLook();
        return;
    }
    TMenuLook look;
    look.Background = ShadeColor(ListCursorColour, 70);
    look.Text = clBlack;
    look.SelectedBackground = CaptionColour;
    look.SelectedText = ContrastTextColor(CaptionColour);
    menu.SetLook(look);
}

// Draws one cell in up to three steps: flag cells first, in both layouts; then nothing more in the
// plain layout, where the grid draws by itself; then background and text for the coloured layout.
// The header test comes before the current row test, so a header cell never gets the cursor
// colours by that route.
void TqvHauptWin::DrawLogbookCell(TObject*, int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    TStringGrid& grid = BrowLogbuch->Grid;
    TCanvas& canvas = grid.Canvas();
    // Column 0 holds flags just in the logbook view with the option on. In the receipt view it is
    // an ordinary text column.
    const bool flagColumn = FlagsInLogListOption && LogbookListKind == QsoListLogbook && ACol == 0;
    if (ARow >= grid.FixedRows() && flagColumn) {
        DrawQsoListFlagCell(grid, ACol, ARow, Rect, FFlag);
        return;
    }
    if (!ColouredLayoutOption) return;
    const std::string text = grid.Cells(ACol, ARow);
    TColor back, fore;
    if (ARow < grid.FixedRows()) {
        // The header of the sorted column takes the same shade as the current row, which marks the
        // sort order.
        back = BrowLogbuch->IsSortColumn(ACol) ? BrowPanelShadeColour : BrowPanelColour;
        fore = ContrastTextColor(back);
    } else if (ARow == grid.Row()) {
        back = BrowPanelShadeColour;
        fore = ContrastTextColor(back);
    } else {
        back = ListColour;
        fore = ListTextColour;
    }
    canvas.Brush = TBrush{back, bsSolid};
    canvas.FillRect(Rect);
    // Assign copies the whole font with its colour, so the text colour must be set after it.
    canvas.Font.Assign(grid.Font());
    canvas.Font.SetColor(fore);
    int x = Rect.Left + 2;
    // Numbers end 2 pixels before the right edge: in a cell from 100 to 160 a text 24 wide starts
    // at 134, other text at 102. Headers stay on the left even when they are digits.
    if (ARow >= grid.FixedRows() && NumbersRightOption && AllDigits(text))
        x = Rect.Right - 2 - canvas.TextWidth(text);
    canvas.TextRect(Rect, x, Rect.Top + 2, text);
}

// Applies the chosen layout to the project and logbook panels together and can run again after the
// option changes, since each property that depends on it gets a value in both cases. Bar heights
// come before LayoutListPanels, which reads them, and the two button row handlers come last, when
// the bars have their final width.
void TqvHauptWin::ApplyListPanelStyle() {
    const bool coloured = ColouredLayoutOption != 0;
    const TColor panelColour = coloured ? DesktopColour : PanelColour;
    for (TPanel* panel : {&panelProject, &panelLogbuch, &panelProjectUnten, &panelLogbuchUnten}) {
        panel->SetBevelOuter(coloured ? bvNone : bvRaised);
        panel->SetColor(panelColour);
    }
    for (TkdBrow* brow : {BrowProject.get(), BrowLogbuch.get()}) {
        // A browser that has not been created yet is passed over; LayoutListPanels makes the same
        // test.
        if (brow == nullptr) continue;
        brow->SetBevelOuter(coloured ? bvNone : bvRaised);
        const TColor inner = coloured ? DesktopColour : PanelColour;
        brow->BottomPanel.SetColor(inner);
        brow->TitlePanel.SetColor(coloured ? DesktopColour : clNavy);
        brow->CaptionBar.SetColor(coloured ? DesktopColour : clNavy);
    }
    // Bottom bars: heights and the project buttons' row.
    const int projectHeight = coloured ? 80 : 55;
    panelProjectUnten.SetHeight(projectHeight);
    for (TButton* button : {&btnProjectNeu, &btnProjectAendern, &btnProjectLoeschen, &btnProjectAktivieren,
                            &btnProjectOeffnen, &btnProjectAktualisieren, &btnProjectEnde, &btnProjectHilfe})
        button->SetTop(coloured ? 20 : 0);
    const int logbookHeight = coloured ? 106 : 110;
    panelLogbuchUnten.SetHeight(logbookHeight);
    LayoutListPanels();
    // Title bars.
    for (TPanel* title : {&panelProjectOben, &panelLogbuchOben}) {
        title->SetBevelOuter(bvNone);
        title->SetColor(coloured ? DesktopColour : PanelColour);
    }
    for (TPaintBox* gradient :
         {&gradientobenProject, &gradientuntenProject, &gradientobenLogbuch, &gradientuntenLogbuch}) {
        // In the plain layout the boxes are hidden and the title panel's own colour shows instead.
        gradient->SetVisible(coloured);
        gradient->Invalidate();
    }
    lProjectCaption.Font().SetColor(HeadingColour);
    lLogbuchCaption.Font().SetColor(HeadingColour);
    bevelprojectunten2.SetVisible(coloured);
    bevelLogbuchunten2.SetVisible(coloured);
    // Bar labels in the contrasting colour at the left edge.
    const TColor barText = ContrastTextColor(panelColour);
    for (TLabel* label :
         {&labelLogbucheintraege, &lLogbucheintraege, &lLogcheckEintraege, &labelStatistikauswertungen}) {
        label->Font().SetColor(barText);
    }
    labelLogbucheintraege.SetLeft(4);
    labelStatistikauswertungen.SetLeft(4);
    if (BrowProject) {
        TStringGrid& grid = BrowProject->Grid;
        grid.Font().SetName("Arial");
        grid.Font().SetSize(9);
        // TextHeight measures with the canvas font, which does not have to follow the grid's font,
        // so it is set before the row height is worked out.
        grid.Canvas().Font.Assign(grid.Font());
        // The sort label is measured in the grid's font.
        BrowProject->SortLabel.Font().SetName("Arial");
        BrowProject->SortLabel.Font().SetSize(9);
        // Rows are 1.2 times the text height, rounded to the nearest pixel: a text height of 14
        // gives 16.8 and so 17.
        grid.SetDefaultRowHeight(static_cast<int>(std::nearbyint(1.2 * grid.Canvas().TextHeight("X"))));
    }
    btnSetQSLsJ.Font().SetColor(btnLogbuchEnde.Font().Color());
    btnSetQSLsS.Font().SetColor(btnLogbuchEnde.Font().Color());
    PanelLogbuchuntenResize(this);
    PanelProjectuntenResize(this);
}
