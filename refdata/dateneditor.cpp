/*
 * Runs the window in which the reference tables are browsed and edited, one page per table. The
 * constructor creates the pages, registers their commands, binds each browser to its table and
 * then builds pickers and layout; this order matters, because commands capture browser pointers
 * and the layout needs the buttons. A button, a menu entry or a double click ends in the same list
 * FCommands. Commands that change area or IOTA records rebuild the page's picker afterwards, which
 * also lays the page out again. ShowDataEditors takes over the owner's window geometry, and the
 * destructor hands it back.
 */
#include "refdata/dateneditor.h"

#include "components/globrout.h"
#include "components/kdbrowprint.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "refdata/callbackground.h"
#include "refdata/callimport.h"
#include "refdata/calllistbrowser.h"
#include "refdata/dokedit.h"
#include "refdata/dokimport.h"
#include "refdata/iotaedit.h"
#include "refdata/ownprefix.h"
#include "refdata/prefixedit.h"
#include "refdata/prefixlist.h"
#include "refdata/qslmanager.h"
#include "refdata/reftable.h"
#include "refdata/stationen.h"
#include "refdata/usstates.h"

#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace {

// The captions are also lookup keys: Button and RunCommand find a command by comparing its exact
// text, and AddCommand sorts the menu by it. A changed text has to come from the same constant
// everywhere. The hex escapes are single-byte umlauts.
const char* const Change = "\xC4ndern";
const char* const ChangeMore = "\xC4ndern / Zusatzdaten";
const char* const Delete = "L\xF6schen";
const char* const New = "Neu";
const char* const Print = "Drucken";
// The maker has no web page for the product yet: an empty address opens nothing.
const char* const MakerPageAddress = "";
const char* const Search = "erweiterte Suche";
const char* const Import = "Einlesen";
const char* const HelpCaption = "Hilfe";
const char* const ExportChanges = "Export \xC4nd.";

// The step after every change command of the DOK, LDK and IOTA pages.
bool HasPicker(TDataEditorPage kind) {
    // Decides in BuildPage whether a page gets a picker column. For the other pages the pointer
    // stays null, which RebuildPicker and LayoutPage test.
    return kind == DePageDok || kind == DePageLdk || kind == DePageIota;
}

int AreaOfPage(TDataEditorPage kind) {
    // The DOK page is area 1 and the LDK page area 2. Any other page would also give 1, so call it
    // for these two pages.
    return kind == DePageLdk ? 2 : 1;
}

// Lets the import routines drive a progress bar through the general interface. It keeps a
// reference, so the bar must outlive the adapter; the import command creates one on the stack for
// each run.
class TBarProgress final : public TProgressBarControl {
public:
    explicit TBarProgress(TProgressBar& bar) : FBar(bar) {}
    void SetMin(int32_t value) override { FBar.SetMin(value); }
    void SetMax(int32_t value) override { FBar.SetMax(value); }
    void SetPosition(int32_t value) override { FBar.SetPosition(value); }
    void SetVisible(bool visible) override { FBar.SetVisible(visible); }

private:
    TProgressBar& FBar;
};

} // namespace

TDataEditorPage DataEditorStartPage(int startPage) {
    // Translates the caller's start number, which does not follow the page order, into a page.
    // Numbers 0 and 10 both lead to the call list, 11 to the stations and 12 to the LDK page;
    // numbers outside 0 to 12 give the call list.
    static constexpr TDataEditorPage Pages[] = {
        DePageCallList,  DePageCallData, DePageDok,      DePageIota,     DePagePrefix,
        DePageOwnPrefix, DePageQslPlvqx, DePageQslRmzqw, DePageUsStates, DePageUsCounties,
        DePageCallList,  DePageStations, DePageLdk};
    return startPage >= 0 && startPage <= 12 ? Pages[startPage] : DePageCallList;
}

// Builds the whole window before it is shown. The owner is only remembered: FormShow hides it, and
// the destructor makes it visible again. A null owner is allowed.
TDateneditor::TDateneditor(TForm* owner) : FOwner(owner) {
    SetName("Dateneditor");
    SetCaption("Quorvante - Dateneditoren");
    SetClientSize(1100, 720);
    SetColor(DesktopColour);
    // The QSL-image indexes stay open while the window is (the call list's scans use them).
    FOpenedQslImages = QslImageFile == nullptr && OpenQslImageFile();
    // The flag is true only if the file was closed before and opening it here succeeded. The
    // destructor relies on it to leave alone an index that was already open.
    FOpenedFnQslImages = FnQslImageFile == nullptr && OpenFnQslImageFile();

    // Step 2 of the creation: the DXCC and the left menu.
    CurrentDxcc = OwnDxccPrefix;
    // The texts follow the page numbering, since the loop below uses one index for text, position,
    // tag and label slot. The text of the DOK page is replaced by the configurable Area1Caption.
    static const char* const MenuTexts[DePageCount] = {"Call-Liste",
                                                       "",
                                                       "IOTA",
                                                       "Hintergrunddaten",
                                                       "RMZQW-QSL-Manager",
                                                       "PLVQX-QSL-Manager",
                                                       "Prefix Cross Reference",
                                                       "eigener Prefixeditor",
                                                       "US-Staaten",
                                                       "US-Counties",
                                                       "Stationen",
                                                       "LDK / Gebiet 2"};
    Image1.SetName("Image1");
    Image1.SetBounds(0, 0, 170, 720);
    lDaten.SetBounds(10, 50, 150, 20);
    lDaten.SetCaption("    Daten");
    lDaten.SetTag(500);
    lDaten.Font().SetStyle(fsBold);
    lDaten.Font().SetColor(clWhite);
    lDaten.SetTransparent(true);
    for (int i = 0; i < DePageCount; ++i) {
        auto label = std::make_unique<TLabel>(this);
        label->SetBounds(10, 72 + 20 * i, 155, 18);
        label->SetCaption("  " + std::string(i == DePageDok ? Area1Caption : MenuTexts[i]));
        // The tag carries the page number: MenuLabelClick subtracts 501 again, so the label tagged
        // 503 opens page 2.
        label->SetTag(501 + i);
        label->Font().SetColor(clWhite);
        label->SetTransparent(true);
        label->OnClick = BindEvent(this, &TDateneditor::MenuLabelClick);
        label->OnMouseEnter = BindEvent(this, &TDateneditor::MenuLabelEnter);
        MenuLabels[static_cast<size_t>(i)] = std::move(label);
    }
    lHauptmenue.SetBounds(10, 72 + 20 * DePageCount + 10, 150, 20);
    lHauptmenue.SetCaption("    zum Hauptmen\xFC");
    lHauptmenue.SetTag(800);
    lHauptmenue.Font().SetStyle(fsBold);
    lHauptmenue.Font().SetColor(clWhite);
    lHauptmenue.SetTransparent(true);
    lHauptmenue.OnClick = [this](TObject*) { Close(); };

    // Step 3: the own call at the top right.
    lQuorvanteFuer.SetCaption("Quorvante f\xFCr");
    lOwnCall.SetCaption(OwnCall);
    lOwnCall.Font().SetStyle(fsBold);
    lMaker.SetCaption("Quorvante - Logbuch f\xFCr Funkamateure");
    lMaker.OnClick = [](TObject*) {
        if (*MakerPageAddress != '\0') ShellOpen(MakerPageAddress);
    };
    lMaker.OnMouseEnter = [this](TObject*) { lMaker.Font().SetStyle(fsUnderline); };
    lMaker.OnMouseLeave = [this](TObject*) { lMaker.Font().SetStyle(0); };
    // The hidden list is filled on the first binding of an area page and then serves both area
    // pages.
    eDXCCtemp.SetVisible(false);

    // Step 6: the pages, their browsers and titles.
    BuildPage(DePageCallList, "Call-Liste", "Call-Liste");
    // Keep these calls in page-number order. ActivePage converts the index of the active tab
    // straight into a page value, so a sheet created out of turn would be taken for another page.
    BuildPage(DePageDok, Area1Caption, Area1Caption + " - Editor");
    BuildPage(DePageIota, "IOTA / LH", "IOTA-Editor");
    BuildPage(DePageCallData, "Call-Hintergrunddaten", "Call-Hintergrunddaten");
    BuildPage(DePageQslRmzqw, "RMZQW-QSL-Manager", "RMZQW-QSL-Manager");
    BuildPage(DePageQslPlvqx, "PLVQX-QSL-Manager", "PLVQX-QSL-Manager");
    BuildPage(DePagePrefix, "Prefix-Liste", "Prefixeditor");
    BuildPage(DePageOwnPrefix, "Eigener Prefixeditor",
              "eigener Pr\xE4"
              "fixeditor");
    BuildPage(DePageUsStates, "US-Staaten", "US-Staaten");
    BuildPage(DePageUsCounties, "US-Counties", "US-Counties");
    BuildPage(DePageStations, "Stationen", "Stationen");
    BuildPage(DePageLdk, Area2Caption, Area2Caption + " - Editor");

    // The commands of each page, in bar order (the context menus take the same order).
    AddCommand(DePageCallList, ChangeMore, [this] {
        // The call list commands live behind a hook that gets the window, the browser and the
        // caption, and tells the commands apart by that caption. With no hook set the button does
        // nothing.
        CallListCommandHook ? CallListCommandHook(*this, *Page(DePageCallList).Brow, ChangeMore) : void();
    });
    AddCommand(DePageCallList, Delete, [this] {
        CallListCommandHook ? CallListCommandHook(*this, *Page(DePageCallList).Brow, Delete) : void();
    });
    AddCommand(DePageCallList, New, [this] {
        CallListCommandHook ? CallListCommandHook(*this, *Page(DePageCallList).Brow, New) : void();
    });
    AddCommand(DePageCallList, Print, [this] { PrintPage(DePageCallList); });
    AddCommand(DePageCallList, Search, [this] {
        CallListCommandHook ? CallListCommandHook(*this, *Page(DePageCallList).Brow, Search) : void();
    });
    AddCommand(
        DePageCallList, HelpCaption, [this] { Help(310110017); }, false, false);

    // Both area pages get the same commands and differ in the area number. The browser pointer may
    // be captured because BuildPage creates it once and later binding reuses the same object.
    for (TDataEditorPage kind : {DePageDok, DePageLdk}) {
        const int area = AreaOfPage(kind);
        TkdBrow* brow = Page(kind).Brow.get();
        AddCommand(kind, Change, [this, kind, area, brow] {
            AreaEditRecord(*brow, area, DxccChoiceItems(), CurrentDxcc);
            // An edit can change which tiles the picker must show, so the tiles are built anew
            // after the dialog returns.
            RebuildPicker(kind);
        });
        // DeleteArea refreshes the browser and rebuilds the picker itself, so nothing has to
        // follow here.
        AddCommand(kind, Delete, [this, area] { DeleteArea(area); });
        AddCommand(kind, New, [this, kind, area, brow] {
            AreaNewRecord(*brow, area, DxccChoiceItems(), CurrentDxcc);
            RebuildPicker(kind);
        });
        AddCommand(kind, Import, [this, area] { ImportArea(area); });
        AddCommand(kind, Search, [this, kind, area, brow] {
            AreaExtendedSearch(*brow, area, DxccChoiceItems(), CurrentDxcc);
            RebuildPicker(kind);
        });
        AddCommand(kind, Print, [this, kind] { PrintPage(kind); });
        AddCommand(
            kind, HelpCaption, [this] { Help(310110019); }, false, false);
        // The two flags mark the command as maintainer-only and keep it out of the context menu.
        AddCommand(
            kind, ExportChanges, [area] { ExportMarkedRecords(area); }, true, false);
    }
    AddCommand(
        DePageDok, "DOK2 einlesen",
        [this] {
            MergeDok2File();
            Page(DePageDok).Brow->Refresh();
            RebuildPicker(DePageDok);
        },
        true, false);

    TkdBrow* iota = Page(DePageIota).Brow.get();
    AddCommand(DePageIota, Change, [this, iota] {
        IotaEditRecord(*iota);
        RebuildPicker(DePageIota);
    });
    AddCommand(DePageIota, Delete, [this, iota] {
        IotaDeleteRecord(*iota);
        RebuildPicker(DePageIota);
    });
    AddCommand(DePageIota, New, [this, iota] {
        IotaNewRecord(*iota);
        RebuildPicker(DePageIota);
    });
    AddCommand(DePageIota, Search, [this, iota] {
        IotaExtendedSearch(*iota);
        RebuildPicker(DePageIota);
    });
    AddCommand(DePageIota, Print, [this] { PrintPage(DePageIota); });
    AddCommand(
        DePageIota, HelpCaption, [this] { Help(310110012); }, false, false);
    // The export takes 1 and 2 for the two areas, as AreaOfPage returns them, and 3 for IOTA.
    AddCommand(
        DePageIota, ExportChanges, [] { ExportMarkedRecords(3); }, true, false);

    TkdBrow* calls = Page(DePageCallData).Brow.get();
    AddCommand(DePageCallData, ChangeMore, [calls] { CallDataEdit(*calls); });
    AddCommand(DePageCallData, Delete, [calls] { CallDataDelete(*calls); });
    AddCommand(DePageCallData, New, [calls] { CallDataNew(*calls); });
    AddCommand(DePageCallData, Import, [this] { ImportCallData(); });
    AddCommand(DePageCallData, Search, [calls] { CallDataSearch(*calls); });
    AddCommand(
        DePageCallData, HelpCaption, [this] { Help(310110012); }, false, false);
    // The grid is refreshed only after a transfer that reports success, and a message appears only
    // when records were refused. The two list imports further down refresh their grid in either
    // case.
    AddCommand(
        DePageCallData, "CallListe",
        [this, calls] {
            TImportResult result;
            if (TransferFromCallList(result)) {
                if (result.Refused > 0) ShowInfo(ImportResultText(result));
                calls->Refresh();
            }
        },
        true, false);
    AddCommand(
        DePageCallData, "Exp.\xC4nd.", [] { ExportCallChanges(); }, true, false);
    AddCommand(
        DePageCallData, "agcw einl.",
        [calls] {
            TImportResult result;
            if (ImportAgcwList(result) && result.Refused > 0) ShowInfo(ImportResultText(result));
            calls->Refresh();
        },
        true, false);
    AddCommand(
        DePageCallData, "KQXVB",
        [calls] {
            TImportResult result;
            if (ImportKqxvbList(result) && result.Refused > 0) ShowInfo(ImportResultText(result));
            calls->Refresh();
        },
        true, false);
    AddCommand(
        DePageCallData, "3zu2", [] { ConvertCallDataToOld(); }, true, false);

    // The two QSL manager pages share their command set. The flag picks the function family at run
    // time: the RMZQW page uses the QslManager2 functions and reads a text list, the PLVQX page
    // uses the QslManager functions.
    for (TDataEditorPage kind : {DePageQslRmzqw, DePageQslPlvqx}) {
        const bool second = kind == DePageQslRmzqw;
        TkdBrow* brow = Page(kind).Brow.get();
        TProgressBar* bar = Page(kind).Progress.get();
        AddCommand(kind, "Neu einlesen", [brow, bar, second] {
            // The adapter exists for the length of this import. BuildPage leaves the bar hidden,
            // so it shows once somebody calls SetVisible through the adapter.
            TBarProgress progress(*bar);
            if (second)
                QslManager2ImportText(*brow, &progress);
            else
                QslManagerImportMgrDbf(*brow, &progress);
        });
        AddCommand(kind, New,
                   [brow, second] { second ? QslManager2NewRecord(*brow) : QslManagerNewRecord(*brow); });
        AddCommand(kind, Change,
                   [brow, second] { second ? QslManager2EditRecord(*brow) : QslManagerEditRecord(*brow); });
        AddCommand(kind, Delete, [brow, second] {
            second ? QslManager2DeleteRecord(*brow) : QslManagerDeleteRecord(*brow);
        });
        AddCommand(
            kind, HelpCaption, [this] { Help(300060001); }, false, false);
    }

    TkdBrow* prefixes = Page(DePagePrefix).Brow.get();
    // The information view of the entry: editable in maintainer mode, read only otherwise.
    AddCommand(DePagePrefix, "Info", [prefixes] {
        if (IsMaintainerMode()) {
            PrefixBrowChangeEntry(*prefixes);
        } else if (prefixes->ReadCurrent()) {
            // Outside maintainer mode the entry is only shown; nothing is stored.
            TPrefEingabe dialog;
            // The fields come from PrefixBuffer, which is why ReadCurrent has to succeed before
            // the dialog is filled.
            dialog.SetFields(PrefixFieldsOf(*PrefixBuffer));
            dialog.ShowModal();
        }
    });
    AddCommand(
        DePagePrefix, Delete,
        [prefixes] {
            // The mode is tested again although the button is hidden outside maintainer mode,
            // because RunCommand starts a command without looking at the visibility of its button.
            if (IsMaintainerMode()) PrefixBrowDeleteEntry(*prefixes);
        },
        true);
    AddCommand(
        DePagePrefix, New,
        [prefixes] {
            if (IsMaintainerMode()) PrefixBrowNewEntry(*prefixes);
        },
        true);
    AddCommand(DePagePrefix, Search, [prefixes] { PrefixBrowExtendedSearch(*prefixes); });
    AddCommand(DePagePrefix, Print, [this] { PrintPage(DePagePrefix); });
    AddCommand(
        DePagePrefix, HelpCaption, [this] { Help(300110014); }, false, false);

    TkdBrow* own = Page(DePageOwnPrefix).Brow.get();
    AddCommand(DePageOwnPrefix, Change, [own] { OwnPrefixEdit(*own); });
    AddCommand(DePageOwnPrefix, Delete, [own] { OwnPrefixDelete(*own); });
    AddCommand(DePageOwnPrefix, New, [own] { OwnPrefixNew(*own); });
    AddCommand(DePageOwnPrefix, Print, [this] { PrintPage(DePageOwnPrefix); });
    AddCommand(
        DePageOwnPrefix, HelpCaption, [this] { Help(300110014); }, false, false);

    TkdBrow* states = Page(DePageUsStates).Brow.get();
    AddCommand(DePageUsStates, Change, [states] { UsStateEditRecord(*states); });
    AddCommand(DePageUsStates, Delete, [states] { UsStateDeleteRecord(*states); });
    AddCommand(DePageUsStates, New, [states] { UsStateNewRecord(*states); });
    AddCommand(DePageUsStates, Print, [this] { PrintPage(DePageUsStates); });
    AddCommand(
        DePageUsStates, HelpCaption, [this] { Help(310110012); }, false, false);

    TkdBrow* counties = Page(DePageUsCounties).Brow.get();
    AddCommand(DePageUsCounties, Change, [counties] { UsCountyEditRecord(*counties); });
    AddCommand(DePageUsCounties, Delete, [counties] { UsCountyDeleteRecord(*counties); });
    AddCommand(DePageUsCounties, New, [counties] { UsCountyNewRecord(*counties); });
    AddCommand(
        DePageUsCounties, HelpCaption, [this] { Help(310110012); }, false, false);

    TkdBrow* stations = Page(DePageStations).Brow.get();
    AddCommand(DePageStations, Change, [stations] { StationEditRecord(*stations); });
    AddCommand(DePageStations, Delete, [stations] { StationDeleteRecord(*stations); });
    AddCommand(DePageStations, New, [stations] { StationNewRecord(*stations); });
    AddCommand(
        DePageStations, HelpCaption, [this] { Help(310110012); }, false, false);

    // Step 4: the maintainer commands show only in maintainer mode; the prefix page's "Info" always.
    const bool maintainer = IsMaintainerMode();
    // Buttons and MaintainerOnly run in parallel, one flag for each button at the same index.
    // Buttons without the flag keep their visibility.
    for (TPage& page : Pages)
        for (size_t i = 0; i < page.Buttons.size(); ++i)
            if (page.MaintainerOnly[i]) page.Buttons[i]->SetVisible(maintainer);
    for (TPage& page : Pages)
        if (page.Menu != nullptr)
            for (int i = 0; i < page.Menu->Count(); ++i) {
                // A menu entry takes over the visibility of the button with the same caption. The
                // separator and the shortened "Einlesen" of the QSL manager pages have no such
                // button and stay as they were.
                TButton* b = Button(page.Kind, page.Menu->Items(i).Caption);
                if (b != nullptr) page.Menu->Items(i).Visible = b->Visible();
            }

    // Step 5: the menu-form colours.
    if (ApplyMenuFormColoursHook != nullptr) {
        const TColor saved = PanelColour;
        // PanelColour is shared state that the hook may read. In the coloured layout it is swapped
        // for the desktop colour during the call and put back right after, so other windows keep
        // their colour.
        if (ColouredLayoutOption) PanelColour = DesktopColour;
        ApplyMenuFormColoursHook(*this, Image1, lMaker);
        PanelColour = saved;
    }

    // All browsers exist and all commands are registered by now. The binding needs the browsers,
    // and the double-click handlers it installs look up commands by caption.
    BindPages();
    // Step 7: the pickers.
    RebuildPicker(DePageDok);
    RebuildPicker(DePageLdk);
    RebuildPicker(DePageIota);

    // Step 8: the cell painters of the prefix and call-list grids.
    for (TDataEditorPage kind : {DePagePrefix, DePageCallList}) {
        TkdBrow* brow = Page(kind).Brow.get();
        // The handler installed so far is copied before it is replaced; the new one still calls it
        // in the classic layout.
        TDrawCellEvent own = brow->Grid.OnDrawCell;
        brow->Grid.OnDrawCell = [this, brow, kind, own](TObject* sender, int col, int row, const TRect& rect,
                                                        TGridDrawState state) {
            const bool coloured = ColouredLayoutOption;
            if (!coloured && own) own(sender, col, row, rect, state);
            // The whole current row counts as selected, not just the cell the grid marks. The test
            // for row 1 or above keeps the header row out.
            const bool selected = (state & gdSelected) != 0 || (row == brow->Grid.Row() && row >= 1);
            const bool sortColumn = brow->IsSortColumn(col);
            if (kind == DePagePrefix)
                PaintPrefixGridCell(brow->Grid, col, row, rect, selected, sortColumn, coloured, FlagCache);
            else
                PaintCallListGridCell(brow->Grid, col, row, rect, selected, sortColumn, coloured);
        };
    }

    // Steps 9 and 10: layout; tabs only in the coloured layout.
    for (int i = 0; i < DePageCount; ++i) {
        LayoutPage(static_cast<TDataEditorPage>(i));
        // Only one way of changing pages is visible at a time: tabs in the coloured layout, the
        // labels on the left in the classic one.
        Pages[static_cast<size_t>(i)].Sheet->SetTabVisible(ColouredLayoutOption);
        MenuLabels[static_cast<size_t>(i)]->SetVisible(!ColouredLayoutOption);
    }
    if (ColouredLayoutOption) {
        // Only the two group labels stay in the menu column.
        lHauptmenue.SetTop(lDaten.Top() + 30);
        PageControl1.Font().SetName("Arial");
        PageControl1.Font().SetSize(9);
    }
    PageControl1.SetTabColours(EntryCaptionColour, ContrastTextColor(EntryCaptionColour), clWhite,
                               ContrastTextColor(clWhite));
    // Keeps the menu labels in step when the page changes through a tab: the old red label turns
    // white, the new one red, and the search field gets the focus.
    PageControl1.OnChange = [this](TObject*) {
        const TDataEditorPage kind = ActivePage();
        for (auto& label : MenuLabels)
            if (label->Font().Color() == clRed) label->Font().SetColor(clWhite);
        MenuLabels[static_cast<size_t>(kind)]->Font().SetColor(clRed);
        Page(kind).Brow->SearchEdit.SetFocus();
    };
    OnShow = BindEvent(this, &TDateneditor::FormShow);
    OnResize = BindEvent(this, &TDateneditor::FormResize);
    Active = this;
    // OnResize was connected just above, after the size had been set, so the first full layout is
    // started by hand. It also replaces the sizes the pages got while the page control had no
    // bounds yet.
    FormResize(this);
    DoCreate();
}

TDateneditor::~TDateneditor() {
    // The pointer is cleared only if it still refers to this window, so an editor created later
    // stays registered.
    if (Active == this) Active = nullptr;
    // The sheets go before the page control, and their going would switch pages.
    PageControl1.OnChange = nullptr;
    FlagCache.Clear();
    if (FOpenedQslImages) CloseQslImageFile();
    if (FOpenedFnQslImages) CloseFnQslImageFile();
    if (FOwner != nullptr) {
        // Hands the window's state back to the owner. When maximized, the owner keeps its own
        // width and height for later and only the state is carried over; otherwise it takes the
        // editor's exact position and size.
        if (WindowState() == wsMaximized) {
            FOwner->SetBounds(0, 0, FOwner->Width(), FOwner->Height());
            FOwner->SetWindowState(wsMaximized);
        } else {
            FOwner->SetWindowState(WindowState());
            FOwner->SetBounds(Left(), Top(), Width(), Height());
        }
        // Undoes the hiding done in FormShow. Without it the owner would stay invisible after the
        // editor closes.
        FOwner->SetVisible(true);
    }
}

// Creates the controls of one page, without data and commands. The panel sits on the sheet and
// carries the title, the optional picker, the browser and the button bar; AddCommand and BindPage
// fill them afterwards. Calling it twice for a page would replace controls that commands already
// point to.
void TDateneditor::BuildPage(TDataEditorPage kind, const std::string& tab, const std::string& title) {
    TPage& page = Page(kind);
    page.Kind = kind;
    page.Sheet = std::make_unique<TTabSheet>(&PageControl1);
    page.Sheet->SetCaption(tab);
    page.Panel = std::make_unique<TPanel>(page.Sheet.get());
    page.Panel->SetBevelOuter(bvNone);
    page.Title = std::make_unique<TLabel>(page.Panel.get());
    page.Title->SetCaption(title);
    page.Title->Font().SetStyle(fsBold);
    page.Title->Font().SetSize(12);
    if (HasPicker(kind)) page.Picker = std::make_unique<TPickerColumn>(page.Panel.get());
    page.Brow = std::make_unique<TkdBrow>(page.Panel.get());
    page.Bar = std::make_unique<TPanel>(page.Panel.get());
    page.Bar->SetBevelOuter(bvNone);
    // These two pages have long-running imports. On the other pages Progress stays null, and
    // LayoutPage skips it.
    if (kind == DePageQslRmzqw || kind == DePageQslPlvqx) {
        page.Progress = std::make_unique<TProgressBar>(page.Bar.get());
        page.Progress->SetVisible(false);
    }
    page.Menu = std::make_unique<TPopupMenu>();
    TkdBrow* brow = page.Brow.get();
    // Opens the context menu on the release of the right button. The mouse position is relative to
    // the grid while the menu wants screen coordinates, hence the conversion, which needs an
    // existing widget handle.
    brow->Grid.OnMouseUp = [this, kind, brow](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight || brow->Grid.Handle() == nullptr) return;
        const QPoint at = brow->Grid.Handle()->mapToGlobal(QPoint(x, y));
        Page(kind).Menu->Popup(at.x(), at.y());
    };
}

// Registers one command: its action goes into FCommands, a button is placed on the bar and, if
// wanted, an entry in the context menu. The order of the calls sets the order of the buttons.
// Captions have to be unique within a page, because lookups take the first match.
void TDateneditor::AddCommand(TDataEditorPage kind, const std::string& caption, std::function<void()> run,
                              bool maintainer, bool inMenu) {
    TPage& page = Page(kind);
    auto button = std::make_unique<TButton>(page.Bar.get());
    button->SetCaption(caption);
    const size_t index = FCommands.size();
    FCommands.push_back(std::move(run));
    // The handlers keep the index and not a reference to the function, since FCommands may move
    // its elements whenever it grows. Entries must therefore not be removed or reordered.
    button->OnClick = [this, index](TObject*) { FCommands[index](); };
    FButtonCommand.emplace_back(button.get(), index);
    if (inMenu) {
        // The menu: edit, delete, new, a separator, then search, import, print.
        const bool afterSeparator =
            caption == Search || caption == Import || caption == Print || caption == "Neu einlesen";
        const std::string text = caption == "Neu einlesen" ? std::string(Import) : caption;
        // The separator is added once, in front of the first command of the second group; Find
        // prevents another one.
        if (afterSeparator && page.Menu->Find("-") == nullptr) page.Menu->Add("-", nullptr);
        page.Menu->Add(text, [this, index](TObject*) { FCommands[index](); });
    }
    page.Buttons.push_back(std::move(button));
    // Must stay paired with the line above, because the two lists are read by a common index.
    page.MaintainerOnly.push_back(maintainer);
}

TButton* TDateneditor::Button(TDataEditorPage kind, const std::string& caption) {
    for (auto& button : Page(kind).Buttons)
        if (button->Caption() == caption) return button.get();
    return nullptr;
}

// Runs a command as if its button had been pressed, but without regard to whether the button is
// visible. Returns false when the page has no button with this caption.
bool TDateneditor::RunCommand(TDataEditorPage kind, const std::string& caption) {
    TButton* button = Button(kind, caption);
    if (button == nullptr) return false;
    for (const auto& [b, index] : FButtonCommand)
        if (b == button) {
            FCommands[index]();
            return true;
        }
    return false;
}

// Connects a browser to its table: it assigns the callbacks for rows, headers, sort list and keys,
// then opens the browser and stores the success in Bound. The import commands call it again, so it
// has to work on a browser that is already bound.
void TDateneditor::BindPage(TDataEditorPage kind) {
    TPage& page = Page(kind);
    TkdBrow& brow = *page.Brow;
    TkdBrow* b = &brow;
    try {
        switch (kind) {
        case DePageCallList:
            if (CallListBindHook != nullptr) {
                // With the hook set, binding the call list is left to it completely. The other
                // branch is a simple two-column view.
                page.Bound = CallListBindHook(brow);
            } else {
                brow.OnBuildRow = [](RowRec& row) {
                    if (row.Strings.empty()) row.Strings.resize(1);
                    // A row is one string whose columns are separated by semicolons. The header
                    // below has the same three parts, a blank one, the call and the name, and both
                    // must keep the same number of columns.
                    row.Strings[0] =
                        " ;" + GetShortStr(CallListBuffer->Callsign, 14) + ";" + ListExtraFieldGet(4);
                };
                brow.OnSetHeaderFooter = [b] {
                    std::array<uint8_t, 50> keys{};
                    b->SetHeaderFooter(PadRight(" ;" + PadRight("Call", 12) + ";Name", 255), "Call", keys,
                                       keys);
                };
                // The null test comes first and prevents opening on a missing file; most other
                // cases use the same short-circuit.
                page.Bound = CallListFile != nullptr && brow.OpenOnFile(CallListFile, 1, 0, 0, "", "");
            }
            break;
        case DePageDok:
        case DePageLdk: {
            const int area = AreaOfPage(kind);
            brow.OnBuildRow = area == 2 ? LdkBrowBuildRow : DokBrowBuildRow;
            brow.OnSetHeaderFooter = [b, area] { AreaBrowSetHeaderFooter(*b, area); };
            brow.OnInitSortList = [b] { AreaBrowInitSortList(*b); };
            brow.OnSortList2Key = [b](int i, std::string& low, std::string& high) {
                // The per-DXCC keys keep a DXCC chosen in the picker.
                const std::string keepLow = b->Engine ? b->Engine->LowKey : std::string();
                const std::string keepHigh = b->Engine ? b->Engine->HighKey : std::string();
                const int key = AreaBrowSortList2Key(i, low, high);
                // Keys 3 and 4 get back the bounds saved before the call, so changing the sort
                // order between them does not widen the view to all entities. For the other keys
                // the bounds from AreaBrowSortList2Key stand.
                if (key == 3 || key == 4) {
                    low = keepLow;
                    high = keepHigh;
                }
                return key;
            };
            // The search key also depends on the current lower bound, which is empty as long as
            // the browser has no engine.
            brow.OnSuchFeld2KeyStr = [b] {
                return AreaPageSearchKey(b->SearchEdit.Text(), b->GetKeyNr(),
                                         b->Engine ? b->Engine->LowKey : std::string());
            };
            page.Bound = AreaFile(area) != nullptr && AreaBrowOpen(brow, area, "");
            // Filled once and shared: whichever area page is bound first does the work, and later
            // bindings find the list present.
            if (eDXCCtemp.Items().empty()) eDXCCtemp.SetItems(DxccChoiceList());
            break;
        }
        case DePageIota:
            brow.OnBuildRow = IotaBrowBuildRow;
            brow.OnSetHeaderFooter = [b] { IotaBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { IotaBrowInitSortList(*b); };
            brow.OnSortList2Key = IotaBrowSortList2Key;
            page.Bound = IotaFile != nullptr && IotaBrowOpen(brow);
            break;
        case DePageCallData:
            brow.OnBuildRow = [b](RowRec& row) { CallDataBrowBuildRow(*b, row); };
            brow.OnSetHeaderFooter = [b] { CallDataBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { CallDataBrowInitSortList(*b); };
            brow.OnSortList2Key = [b](int i, std::string& low, std::string& high) {
                return CallDataBrowSortList2Key(*b, i, low, high);
            };
            brow.OnSuchFeld2KeyStr = [b] { return CallDataSearchKey(b->SearchEdit.Text(), b->GetKeyNr()); };
            page.Bound = CallDataFile != nullptr && CallDataBrowOpen(brow);
            break;
        case DePageQslRmzqw:
            brow.OnBuildRow = QslManager2BrowBuildRow;
            brow.OnSetHeaderFooter = [b] { QslManager2BrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { QslManager2BrowInitSortList(*b); };
            // The QSL manager pages and the stations have no file test here; their open function
            // is called directly and its result decides.
            page.Bound = QslManager2BrowOpen(brow);
            break;
        case DePageQslPlvqx:
            brow.OnBuildRow = QslManagerBrowBuildRow;
            brow.OnSetHeaderFooter = [b] { QslManagerBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { QslManagerBrowInitSortList(*b); };
            page.Bound = QslManagerBrowOpen(brow);
            break;
        case DePagePrefix:
            brow.OnBuildRow = [b](RowRec& row) { PrefixBrowBuildRow(row, *b, ""); };
            brow.OnSetHeaderFooter = [b] { PrefixBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { PrefixBrowInitSortList(*b); };
            brow.OnSortList2Key = PrefixBrowSortList2Key;
            brow.OnSuchFeld2KeyStr = [b] { return PrefixBrowSearchKey(*b); };
            page.Bound = PrefixFile != nullptr && PrefixBrowOpen(brow, 14);
            break;
        case DePageOwnPrefix:
            brow.OnBuildRow = [b](RowRec& row) { OwnPrefixBrowBuildRow(*b, row); };
            brow.OnSetHeaderFooter = [b] { OwnPrefixBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { OwnPrefixBrowInitSortList(*b); };
            brow.OnSortList2Key = OwnPrefixBrowSortList2Key;
            page.Bound = OwnPrefixFile != nullptr && OwnPrefixBrowOpen(brow);
            break;
        case DePageUsStates:
            brow.OnBuildRow = UsStateBrowBuildRow;
            brow.OnSetHeaderFooter = [b] { UsStateBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { UsStateBrowInitSortList(*b); };
            brow.OnSortList2Key = UsStateBrowSortList2Key;
            page.Bound = UsStateFile != nullptr && UsStateBrowOpen(brow);
            break;
        case DePageUsCounties:
            brow.OnBuildRow = UsCountyBrowBuildRow;
            brow.OnSetHeaderFooter = [b] { UsCountyBrowSetHeaderFooter(*b); };
            brow.OnInitSortList = [b] { UsCountyBrowInitSortList(*b); };
            brow.OnSortList2Key = [](int i, std::string& low, std::string& high) {
                return UsCountyBrowSortList2Key(i, low, high, "");
            };
            page.Bound = UsCountyFile != nullptr && UsCountyBrowOpen(brow);
            break;
        case DePageStations:
            brow.OnBuildRow = StationBrowBuildRow;
            brow.OnSetHeaderFooter = [b] { StationBrowSetHeaderFooter(*b, true); };
            brow.OnInitSortList = [b] { StationBrowInitSortList(*b); };
            brow.OnSortList2Key = StationBrowSortList2Key;
            page.Bound = StationBrowOpen(brow);
            break;
        default:
            break;
        }
        // Inside the try block on purpose: an exception while the first rows are read also ends in
        // the handler, which resets a Bound that was already true.
        if (page.Bound) brow.FirstPage();
    } catch (const std::exception& e) {
        // A table that cannot be opened leaves its page empty; the others still work.
        page.Bound = false;
    }
    // Double click and Enter run the page's edit (on the prefix page its information).
    const std::string edit = kind == DePagePrefix                               ? "Info"
                             : kind == DePageCallList || kind == DePageCallData ? ChangeMore
                                                                                : Change;
    // Bound is tested at the time of the click, not now, so a page that becomes usable through a
    // later import reacts without further work. The caption has to match the one given to
    // AddCommand, or RunCommand finds nothing.
    brow.OnBrowDoppelKlick = [this, kind, edit] {
        if (Page(kind).Bound) RunCommand(kind, edit);
    };
    brow.OnBrowEnter = brow.OnBrowDoppelKlick;
}

// Binds the twelve pages in a fixed order that differs from the page numbering. Since BindPage
// catches exceptions itself, a failing table does not stop the ones after it.
void TDateneditor::BindPages() {
    for (TDataEditorPage kind :
         {DePageCallData, DePageStations, DePageDok, DePageIota, DePagePrefix, DePageOwnPrefix,
          DePageQslPlvqx, DePageQslRmzqw, DePageUsStates, DePageUsCounties, DePageCallList, DePageLdk})
        BindPage(kind);
}

// Builds the tiles of a picker anew and sets what a click on them does. For a page without a
// picker it returns at once.
void TDateneditor::RebuildPicker(TDataEditorPage kind) {
    TPage& page = Page(kind);
    if (page.Picker == nullptr) return;
    const bool classic = !ColouredLayoutOption;
    if (kind == DePageIota) {
        page.Picker->Build(IotaPickerTiles(), true, classic, FlagCache);
        TkdBrow* brow = page.Brow.get();
        page.Picker->OnTileClick = [brow](const TPickerTile& tile) {
            // A click narrows the IOTA list to one group. CurrentDxcc is left unchanged, as it
            // belongs to the area pages.
            LimitIotaBrowToGroup(*brow, tile.DxccPrefix);
        };
    } else {
        const int area = AreaOfPage(kind);
        page.Picker->Build(AreaPickerTiles(area), false, classic, FlagCache);
        TkdBrow* brow = page.Brow.get();
        page.Picker->OnTileClick = [this, brow, area](const TPickerTile& tile) {
            // The chosen entity is remembered only if the list could be limited to it. The edit,
            // new and search commands of both area pages then receive it, so a choice on one page
            // carries over to the other.
            if (LimitAreaBrowToDxcc(*brow, area, tile)) CurrentDxcc = tile.DxccPrefix;
        };
    }
    // Needed after each rebuild because the column's width depends on the number of tiles: with
    // none left it shrinks to 0 and the browser takes the space.
    LayoutPage(kind);
}

// Deletes either the current record or all records of its DXCC, depending on two questions asked
// in turn. Answering no to both deletes nothing.
void TDateneditor::DeleteArea(int area) {
    const TDataEditorPage kind = area == 2 ? DePageLdk : DePageDok;
    TkdBrow& brow = *Page(kind).Brow;
    // ReadCurrent must succeed first: the deletion and the DXCC read below both work on the record
    // it fetched.
    if (!Page(kind).Bound || !brow.ReadCurrent()) return;
    TDbFile* file = AreaFile(area);
    uint8_t* r = AreaBuffer(area);
    if (AskYesNo("Nur den aktuellen Datensatz l\xF6schen?")) {
        file->DeleteRecord(DmNext);
    } else if (AskYesNo(area == 2 ? "Alle Gebiet2-Datens\xE4tze dieses DXCC l\xF6schen?"
                                  : "Alle Gebiets-Datens\xE4tze dieses DXCC l\xF6schen?")) {
        // Copied before anything is deleted, because the searches below overwrite the record
        // buffer that r points to.
        const std::string dxcc = RecText(r, AreaDxccOffset, 6);
        file->ReadSearch(3, PadStr(dxcc, 6));
        // The search may stop at a record of the next DXCC once the wanted ones are gone, so the
        // field itself is compared. With records for "DL", the loop ends at the first hit whose
        // field differs from "DL".
        while (DbShellStatus == 0 && RecText(r, AreaDxccOffset, 6) == dxcc) {
            file->DeleteRecord(DmStay);
            // If a deletion fails, the record is still there and the next search would find it
            // again; leaving here avoids an endless loop.
            if (DbShellStatus != 0) break;
            file->ReadSearch(3, PadStr(dxcc, 6));
        }
    }
    brow.Refresh();
    RebuildPicker(kind);
}

// Asks for the print range of the page and opens the print window with it. The range functions
// fill range and return whether to go on; a false result ends the method silently.
void TDateneditor::PrintPage(TDataEditorPage kind) {
    TPage& page = Page(kind);
    if (!page.Bound) return;
    TkdBrow& brow = *page.Brow;
    TListPrintRange range;
    std::string title;
    bool ok = false;
    switch (kind) {
    case DePageDok:
        ok = DokPrintRange(range, brow);
        title = Area1Name + "-Liste";
        break;
    case DePageLdk:
        ok = LdkPrintRange(range, brow);
        title = Area2Caption + "-Liste";
        break;
    case DePageIota:
        ok = IotaPrintRange(range, brow);
        title = "IOTA-Liste";
        break;
    case DePagePrefix:
        ok = PrefixBrowPrintInfo(range, brow);
        title = "Pr\xE4"
                "fix-Liste";
        break;
    case DePageOwnPrefix:
        ok = OwnPrefixPrintSetup(range, brow);
        title = "eigene Pr\xE4"
                "fixliste";
        break;
    case DePageUsStates:
        ok = UsStatePrintRange(range, brow);
        title = "US-Staaten";
        break;
    case DePageCallList:
        ok = CallListBrowPrintInfo(range, brow);
        title = "Call-Liste";
        break;
    default:
        // Pages without a list print leave ok false and so print nothing. A new page needs its own
        // case with range function and title.
        break;
    }
    if (!ok) return;
    TListendruck window(this, title, brow, range);
    window.ShowModal();
}

void TDateneditor::Help(int32_t topic) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(topic);
}

void TDateneditor::ImportArea(int area) {
    const TDataEditorPage kind = area == 2 ? DePageLdk : DePageDok;
    // The import counts the areas from 0, so area 1 is passed as 0 and area 2 as 1.
    ImportAreaList(DxccChoiceItems(), area == 2 ? 1 : 0);
    // Binding again evaluates Bound afresh, so a page whose table could not be opened earlier
    // becomes usable if it can be opened now.
    BindPage(kind);
    Page(kind).Brow->Refresh();
    RebuildPicker(kind);
}

void TDateneditor::ImportCallData() {
    ImportCallDataFile();
    // The same order as in ImportArea, bind and then refresh, but without a picker, which this
    // page does not have.
    BindPage(DePageCallData);
    Page(DePageCallData).Brow->Refresh();
}

// Places the parts of one page: title on top, picker and browser in the middle, button bar at the
// bottom. It runs on each resize and after each picker rebuild, and it relies on the buttons and
// flags AddCommand has collected.
void TDateneditor::LayoutPage(TDataEditorPage kind) {
    TPage& page = Page(kind);
    const bool coloured = ColouredLayoutOption;
    const int width = std::max(PageControl1.Width() - 8, 200);
    // The coloured layout loses 30 pixels to its tabs. The lower limit of 200 keeps the sizes
    // below positive when the window is very small.
    const int height = std::max(PageControl1.Height() - (coloured ? 30 : 8), 200);
    page.Panel->SetBounds(0, 0, width, height);
    page.Panel->SetColor(DesktopColour);
    page.Title->SetBounds(10, 4, width - 20, 22);
    page.Title->Font().SetColor(coloured ? HeadingColour : clBlack);
    const int barHeight = coloured ? 80 : 50;
    const int pickerWidth =
        page.Picker != nullptr && page.Picker->TileCount() > 0 ? (kind == DePageIota ? 90 : 80) : 0;
    // Picker and browser share the same height: with a page height of 642 in the classic layout,
    // 642 - 30 - 50 leaves 562 pixels.
    if (page.Picker != nullptr) page.Picker->Panel.SetBounds(0, 30, pickerWidth, height - 30 - barHeight);
    page.Brow->SetBounds(pickerWidth, 30, width - pickerWidth, height - 30 - barHeight);
    page.Bar->SetBounds(0, height - barHeight, width, barHeight);
    page.Bar->SetColor(DesktopColour);
    // The ordinary commands from the left, "Hilfe" 10 pixels from the right edge and the
    // maintainer commands leftwards from it.
    const int top = coloured ? 20 : 12;
    int left = 10;
    int right = width - 10;
    TButton* help = Button(kind, HelpCaption);
    if (help != nullptr) {
        help->SetBounds(right - 80, top, 80, 27);
        // Button width plus a gap of 10. On a page 892 wide, right starts at 882, "Hilfe" covers
        // 802 to 882, and the next button ends at 792.
        right -= 90;
    }
    for (size_t i = 0; i < page.Buttons.size(); ++i) {
        TButton& b = *page.Buttons[i];
        if (&b == help) continue;
        // The width is estimated from the caption's length, with a minimum of 80: "Neu" would need
        // 37 and gets 80, while the 20 characters of "\xC4ndern / Zusatzdaten" give 156.
        const int w = std::max(80, static_cast<int>(b.Caption().size()) * 7 + 16);
        if (page.MaintainerOnly[i]) {
            // Placed from right to left, so the command registered first sits next to "Hilfe".
            // Continuing the example, an 11-character caption is 93 wide and starts at 699, and
            // the next one ends at 693. Hidden buttons keep their place.
            b.SetBounds(right - w, top, w, 27);
            right -= w + 6;
        } else {
            b.SetBounds(left, top, w, 27);
            left += w + 6;
        }
    }
    // The progress bar fills the gap between the left and the right group, so it can be placed
    // only after the loop has settled both edges. It keeps at least 50 pixels.
    if (page.Progress != nullptr)
        page.Progress->SetBounds(left + 10, top + 5, std::max(right - left - 20, 50), 18);
}

void TDateneditor::FormShow(TObject*) {
    // The owner is hidden while the editor is shown, so the two appear as one window changing its
    // content.
    if (FOwner != nullptr) FOwner->SetVisible(false);
    PageControl1.SetVisible(true);
    // The lists fill their rows for the size they have once the window shows.
    for (TPage& page : Pages)
        if (page.Bound) page.Brow->Refresh();
}

void TDateneditor::FormResize(TObject*) {
    const int cw = ClientWidth(), ch = ClientHeight();
    // The two labels are anchored at the right edge: with a client width of 1100 the call starts
    // at 950 and the text before it at 830.
    lOwnCall.SetBounds(cw - 30 - 120, 10, 120, 20);
    lQuorvanteFuer.SetBounds(lOwnCall.Left() - 20 - 100, 12, 100, 18);
    const int makerHeight = 18;
    lMaker.SetBounds(10, ch - makerHeight - (ColouredLayoutOption ? 49 : 10), 300, makerHeight);
    const int top = ColouredLayoutOption ? 50 : 40;
    // 170 pixels belong to the menu column on the left and 30 to the right margin. The smaller of
    // client and outer size is used, and the page control below gets at least 300 in both
    // directions.
    const int width = std::min(cw - 170 - 30, Width() - 170 - 30);
    const int height = std::min(ch - top - 30, Height() - top - 30);
    PageControl1.SetBounds(170, top, std::max(width, 300), std::max(height, 300));
    for (int i = 0; i < DePageCount; ++i)
        if (Pages[static_cast<size_t>(i)].Panel != nullptr) LayoutPage(static_cast<TDataEditorPage>(i));
}

// Switches to a page from code or from the left menu. It marks the label and sets the focus in the
// same way as the OnChange handler does for a click on a tab.
void TDateneditor::SelectPage(TDataEditorPage kind) {
    for (auto& label : MenuLabels)
        if (label->Font().Color() == clRed) label->Font().SetColor(clWhite);
    MenuLabels[static_cast<size_t>(kind)]->Font().SetColor(clRed);
    PageControl1.SetActivePage(Page(kind).Sheet.get());
    Page(kind).Brow->SearchEdit.SetFocus();
}

TDataEditorPage TDateneditor::ActivePage() const {
    const int index = PageControl1.ActivePageIndex();
    // The call list is the answer when no tab is active or the index is out of range, so callers
    // can use the result as an index without a test.
    return index >= 0 && index < DePageCount ? static_cast<TDataEditorPage>(index) : DePageCallList;
}

void TDateneditor::MenuLabelClick(TObject* Sender) {
    // Senders that are not labels are ignored, and so are tags outside the page range, such as the
    // 500 and 800 of the two group labels.
    const auto* label = dynamic_cast<const TLabel*>(Sender);
    if (label == nullptr) return;
    const int index = label->Tag() - 501;
    if (index >= 0 && index < DePageCount) SelectPage(static_cast<TDataEditorPage>(index));
}

// Sets the hover look of the left menu. The colour doubles as state: red is the active page,
// yellow the label under the mouse, and silver labels do not react. The active label is underlined
// but stays red.
void TDateneditor::MenuLabelEnter(TObject* Sender) {
    for (auto& label : MenuLabels) {
        const bool hovered = label.get() == Sender;
        const TColor colour = label->Font().Color();
        if (hovered) {
            if (colour != clSilver) label->Font().SetStyle(fsUnderline);
            if (colour != clSilver && colour != clRed) label->Font().SetColor(clYellow);
        } else if (colour == clYellow) {
            // Takes back the hover look of the label left before. As this handler runs on
            // entering, a label stays yellow until the mouse reaches another one.
            label->Font().SetColor(clWhite);
            label->Font().SetStyle(0);
        } else {
            label->Font().SetStyle(0);
        }
    }
}

// Creates the editor with the owner's size, chooses the first page and runs it modally. The editor
// is a local object, so its destructor gives the geometry back before this function returns.
void ShowDataEditors(TForm* owner, int startPage) {
    TDateneditor editor(owner);
    if (owner != nullptr) {
        if (owner->WindowState() == wsMaximized) {
            // For a maximized owner only the position is reset and the editor keeps its own size
            // for restoring later. In the other case the state is set before the bounds, so that
            // the bounds apply last.
            editor.SetBounds(0, 0, editor.Width(), editor.Height());
            editor.SetWindowState(wsMaximized);
        } else {
            editor.SetWindowState(owner->WindowState());
            editor.SetBounds(owner->Left(), owner->Top(), owner->Width(), owner->Height());
        }
    }
    editor.PageControl1.SetActivePage(editor.Page(DePageCallList).Sheet.get());
    const TDataEditorPage page = DataEditorStartPage(startPage);
    // Numbers outside 1 to 12 leave the call list active, which was chosen just before.
    if (startPage >= 1 && startPage <= 12) editor.SelectPage(page);
    editor.ShowModal();
}
