// The copy window over two logbooks.
#include "exchange/logcopyform.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/fieldtable.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/diskroom.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "exchange/logcheckform.h"
#include "platform/vcl/keys.h"
#include "stats/qsolistbrow.h"

#include <QWidget>

#include <algorithm>
#include <utility>
#include <cstring>
#include <stdexcept>

namespace {

// Shows the destination and source logbooks as two lists and copies, marks and deletes QSOs
// through the functions of logcopy. The constructor opens selection, destination and source in
// that order, and FOpened tells the handlers and the destructor whether all three succeeded.
// Buttons, keys and drops end in CopyClick, marking requests in MarkRequest, and FMarkingRunning
// holds both back while the automatic marking lets messages through. Layout and arrangement are
// kept in the bytes of the current project record, read at the start and written back at the end.
constexpr int32_t CopyHelp = 310090004;
// Byte offsets into the project record as it is stored. Moving one would read other settings as
// layout and overwrite them when the window closes. Key, key count, arrangement and maximised
// state take one byte each, the sizes and positions two.
constexpr size_t SortKeyOffset = 2370, KeyCountOffset = 2122, ArrangementOffset = 2381;
// The window's maximised state, height, width, top and left, and the side-by-side list widths.
constexpr size_t MaximisedOffset = 2372, HeightOffset = 2373, WidthOffset = 2375, TopOffset = 2377,
                 LeftOffset = 2379, LeftListOffset = 2382, RightListOffset = 2384;

// Callers check CurrentProject for null first; Word and PutWord rely on that as well.
uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(CurrentProject);
}

// Climbs the parent chain, so a grid or edit field within a list counts as inside, and so does the
// container itself.
bool Inside(const TControl* control, const TControl& container) {
    for (const TControl* c = control; c != nullptr; c = c->Parent())
        if (c == &container) return true;
    return false;
}

} // namespace

// A failed open returns early with FOpened still false; the caller has to test Opened() before
// showing the window.
TKopiereForm::TKopiereForm(TForm*, int32_t sourceNumber) : FSourceNumber(sourceNumber) {
    SetName("KopiereForm");
    SetCaption("Quorvante - QSO kopieren");
    SetClientSize(1000, 640);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TKopiereForm::FormKeyDown);
    OnResize = BindEvent(this, &TKopiereForm::FormResize);
    // Both lists build their rows without the flag column; the main list's header would have one.
    FSavedFlagColumn = FlagsInLogListOption;
    // This is a program-wide option, so the old value is kept and the destructor puts it back.
    FlagsInLogListOption = false;

    // The chosen logbook's name from its project record; then the current one's record again.
    if (ProjectFile != nullptr && CurrentProject != nullptr) {
        // Each ReadFind replaces the contents of CurrentProject. The source's name is therefore
        // copied out first, and the current logbook's record is read again before captions and
        // layout use it and the destructor writes it.
        ProjectFile->ReadFind(1, LongToKey5(sourceNumber));
        if (DbShellStatus == 0) {
            SourceName = TrimWhite(GetShortStr(CurrentProject->Name, 20));
            // A project without a name is shown by its logbook file name.
            if (SourceName.empty()) SourceName = GetShortStr(CurrentProject->Logbook.FileName, 12);
        }
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        DbShellStatus = 0;
    }

    lLinks.SetName("lLinks");
    lLinks.SetColor(clBlue);
    lLinks.Font().SetColor(clWhite);
    lLinks.Font().SetStyle(fsBold);
    lRechts.SetName("lRechts");
    lRechts.SetColor(clRed);
    lRechts.Font().SetColor(clWhite);
    lRechts.Font().SetStyle(fsBold);
    Splitter1.SetName("Splitter1");
    Splitter1.OnMoved = BindEvent(this, &TKopiereForm::Splitter1Moved);
    Splitter2.SetName("Splitter2");
    Splitter2.OnMoved = BindEvent(this, &TKopiereForm::Splitter2Moved);
    btnLinksRechts.SetName("btnLinksRechts");
    btnLinksRechts.SetCaption("<<");
    SetHint(btnLinksRechts, "aktuellen Eintrag in die linke Liste kopieren");
    btnLinksRechts.OnClick = BindEvent(this, &TKopiereForm::CopyClick);
    btnObenUnten.SetName("btnObenUnten");
    btnObenUnten.SetCaption("^");
    SetHint(btnObenUnten, "aktuellen Eintrag in die obere Liste kopieren");
    btnObenUnten.OnClick = BindEvent(this, &TKopiereForm::CopyClick);
    btnDreh.SetName("btnDreh");
    btnDreh.SetCaption("<>");
    SetHint(btnDreh, "Position der Listen wechseln");
    btnDreh.OnClick = BindEvent(this, &TKopiereForm::btnDrehClick);
    btnDatenauswahl.SetName("btnDatenauswahl");
    btnDatenauswahl.SetCaption("Datenauswahl");
    btnDatenauswahl.OnClick = BindEvent(this, &TKopiereForm::btnDatenauswahlClick);
    // The button works through a hook and stays disabled while none is set.
    btnDatenauswahl.SetEnabled(SelectionOptionsHook != nullptr);
    btnSuche.SetName("btnSuche");
    btnSuche.SetCaption("Suche");
    btnSuche.OnClick = BindEvent(this, &TKopiereForm::btnSucheClick);
    btnSuche.SetEnabled(SourceSearchHook != nullptr);
    lFortschritt.SetName("lFortschritt");
    lFortschritt.Hide();
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook) ShowHelpTopicHook(CopyHelp);
    };

    // The window is opened for the duplicate question's standing answers anew.
    Session = {};
    if (CurrentProject != nullptr) {
        const uint8_t keyCount = ProjectBytes()[KeyCountOffset];
        const uint8_t key = ProjectBytes()[SortKeyOffset];
        // A stored key of 0 or beyond the key count falls back to 1: with six keys, a stored 7
        // opens the lists by key 1.
        FKeyNr = key == 0 || key > keyCount ? 1 : key;
        // 0 means side by side, any other value one above the other.
        FSideBySide = ProjectBytes()[ArrangementOffset] == 0;
        RestoreLayout();
    }
    if (!OpenCopySelection()) return;
    if (!OpenQsoFile(1, 1)) return;
    if (!OpenCopySource(sourceNumber)) {
        // The destructor closes the logbooks only when FOpened is set, so the destination opened
        // above has to be closed here.
        CloseQsoFile(1, 1);
        return;
    }
    // Set before the lists are bound, since drawing the marked rows tests it.
    FOpened = true;
    BindList(BrowLinks, false);
    BindList(BrowRechts, true);
    // Copying starts from the source list only.
    BrowLinks.OnBrowEnter = [this] {
        btnLinksRechts.SetEnabled(false);
        btnObenUnten.SetEnabled(false);
    };
    BrowRechts.OnBrowEnter = [this] {
        btnLinksRechts.SetEnabled(true);
        btnObenUnten.SetEnabled(true);
    };
    ShowCaptions();
    // The lists and buttons get their places only here, so this has to follow the restored layout.
    FormResize(this);
}

// Undoes the constructor also when opening failed halfway: the logbooks are closed only if both
// were open, while the selection is closed and the flag option restored in every case.
TKopiereForm::~TKopiereForm() {
    if (FOpened) {
        CloseCopySource();
        CloseQsoFile(1, 1);
    }
    CloseCopySelection();
    if (CurrentProject != nullptr) {
        ProjectBytes()[ArrangementOffset] = FSideBySide ? 0 : 1;
        StoreLayout();
        WriteCurrentProject();
    }
    FlagsInLogListOption = FSavedFlagColumn;
}

namespace {

// Copied bytewise because the words are not aligned; the height, for example, starts at the odd
// offset 2373.
int16_t Word(size_t offset) {
    int16_t v = 0;
    std::memcpy(&v, ProjectBytes() + offset, 2);
    return v;
}

void PutWord(size_t offset, int value) {
    // Limits the value to 16 bits: 40000 is stored as 32767 instead of wrapping round to a
    // negative size.
    const int16_t v = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    std::memcpy(ProjectBytes() + offset, &v, 2);
}

} // namespace

void TKopiereForm::RestoreLayout() {
    const int width = Word(WidthOffset), height = Word(HeightOffset);
    // A layout never stored (or too small to use) keeps the designed size, centred.
    if (width >= 300 && height >= 200) {
        // Without this the centred start position set in the constructor would compete with the
        // stored one.
        SetPosition(poDesigned);
        // A negative position is moved to the screen's edge, so a stored left of -8 becomes 0.
        SetBounds(std::max<int>(Word(LeftOffset), 0), std::max<int>(Word(TopOffset), 0), width, height);
    }
    // Comes after the bounds, so that leaving the maximised state returns to the stored size.
    if (ProjectBytes()[MaximisedOffset] == 0xFF) SetWindowState(wsMaximized);
    // Kept from the last side-by-side use, also for a window opened one above the other.
    if (Word(LeftListOffset) > 100) FLeftListWidth = Word(LeftListOffset);
}

void TKopiereForm::StoreLayout() {
    const bool maximised = WindowState() == wsMaximized;
    ProjectBytes()[MaximisedOffset] = maximised ? 0xFF : 0;
    // A maximised window leaves the stored size and position untouched, so the last normal ones
    // survive.
    if (!maximised) {
        PutWord(HeightOffset, Height());
        PutWord(WidthOffset, Width());
        PutWord(TopOffset, Top());
        PutWord(LeftOffset, Left());
    }
    // One above the other, both lists are as wide as the window; storing that would lose the
    // side-by-side split.
    if (FSideBySide) {
        PutWord(LeftListOffset, BrowLinks.Width());
        PutWord(RightListOffset, BrowRechts.Width());
    }
}

// Sets up either list with the same callbacks. The source list additionally gets marking by mouse
// and the red drawing of marked rows. The callbacks keep a reference to the list, so it must live
// as long as they can be called.
void TKopiereForm::BindList(TkdBrow& brow, bool source) {
    brow.SetName(source ? "BrowRechts" : "BrowLinks");
    // Rows are dragged from the source list; a drop on either list copies them.
    brow.NoDrag = !source;
    brow.Grid.OnControlDrop = [this](TControl& from) {
        // Rows from elsewhere are ignored. The null sender tells CopyClick that no button was
        // used, so the source list does not move on.
        if (&from == &BrowRechts.Grid) CopyClick(nullptr);
    };
    brow.OnBuildRow = [this, source](RowRec& RR) {
        // The text goes into the first string, which has to exist before it is assigned.
        if (RR.Strings.empty()) RR.Strings.resize(1);
        // While the search window runs on the source, the source file stands in the logbook's place.
        const bool readsSecond = source != FSourceSearching;
        // The test above flips the choice during a search: the source list then reads the
        // logbook's buffer and the destination list the second one, because btnSucheClick has
        // exchanged the two.
        const std::string text =
            QsoListRowText(1, readsSecond ? ColumnOrderLogbook2 : ColumnOrderLogbook, true, "");
        // Longer rows are cut to 255 characters.
        RR.Strings[0] = text.substr(0, 255);
    };
    brow.OnSetHeaderFooter = [&brow] { QsoListBrowSetHeaderFooter(brow, QsoListLogbook, ""); };
    brow.OnInitSortList = [&brow] { QsoListBrowInitSortList(brow, QsoListLogbook); };
    brow.OnSortList2Key = [&brow](int i, std::string& low, std::string& high) {
        return QsoListBrowSortList2Key(i, low, high, brow, QsoListLogbook);
    };
    brow.OnBrowColWidths = [](int i) { return QsoListBrowColWidth(i, QsoListLogbook, ""); };
    brow.OnSuchFeld2KeyStr = [&brow] { return CopyListSearchKey(brow.GetKeyNr(), brow.SearchEdit.Text()); };
    if (source) {
        brow.OnBrowDoppelKlick = [this] { ToggleMark(); };
        // Ctrl-click toggles, Shift-click extends from the last click.
        brow.OnFindeSelectRow = [](int ref) { return CopySelectionHas(ref) ? 0 : 1; };
        brow.OnAddSelectRow = [this](int how) { MarkRequest(how); };
        // The grid draws the rows (and the current one) itself; marked rows are drawn over in red.
        TDrawCellEvent drawCell = brow.Grid.OnDrawCell;
        brow.Grid.OnDrawCell = [this, drawCell](TObject* sender, int col, int row, const TRect& rect,
                                                TGridDrawState state) {
            // The normal drawing comes first; in the other order it would paint over the marks.
            if (drawCell) drawCell(sender, col, row, rect, state);
            DrawMarkedCell(col, row, rect);
        };
    }
    TDbFile*& file = source ? SecondLogbookFile : LogbookFile;
    try {
        // Both lists start with the same key number, so they show the same sort order.
        brow.OpenOnFile(file, FKeyNr, 0, 0, "", "");
        brow.FirstPage();
    } catch (const std::exception& e) {
        // A list that fails to open is reported and the constructor carries on.
        ShowInfo(e.what());
    }
}

void TKopiereForm::DrawMarkedCell(int col, int row, const TRect& rect) {
    if (FOpened) DrawMarkedRowCell(BrowRechts, col, row, rect);
}

void TKopiereForm::ShowCaptions() {
    std::string current = CurrentProject != nullptr ? TrimWhite(GetShortStr(CurrentProject->Name, 20)) : "";
    lLinks.SetCaption("  " + current + "  (Ziel)");
    lRechts.SetCaption("  " + SourceName + "  (Quelle)");
}

// Marked QSOs take precedence: with any mark set, the whole marked set is copied and the current
// row is not looked at. Otherwise the current source row is copied alone. The sender only decides
// whether the list moves on afterwards.
void TKopiereForm::CopyClick(TObject* Sender) {
    if (!FOpened || FMarkingRunning) return;
    const bool byButton = Sender == &btnLinksRechts || Sender == &btnObenUnten;
    // Reset so that ShowCopiedQso does not jump to an earlier copy when this one writes nothing.
    Session.LastDestinationRef = 0;
    if (CopySelectionCount() > 0) {
        CopyMarkedSet(Session);
        BrowRechts.Refresh();
    } else {
        // Brings the current row into the source buffer that CopyOneQso reads.
        if (!BrowRechts.ReadCurrent()) return;
        // The cancel ends just this one copy. Standing answers are not cleared here, so an answer
        // for all given on a single copy also covers the following single copies.
        if (CopyOneQso(Session) == TCopyOutcome::Cancelled) Session.CancelFlag = false;
        // Moving on lets repeated clicks copy row after row; this also happens after a skipped or
        // cancelled QSO.
        if (byButton) BrowRechts.NextRow();
    }
    // The copies are on the disk before the destination list shows them.
    SettleChangesOrReport();
    ShowCopiedQso();
}

// The destination list stands on the QSO just added or overwritten.
void TKopiereForm::ShowCopiedQso() {
    // A reference of 0 means nothing was written, and the list is merely refreshed where it
    // stands.
    if (Session.LastDestinationRef > 0 && LogbookFile != nullptr) {
        LogbookFile->ReadByRef(Session.LastDestinationRef);
        if (DbShellStatus == 0) {
            std::string key;
            LogbookFile->BuildKey(BrowLinks.GetKeyNr(), key);
            // The reference goes along with the key because several QSOs can share one key.
            BrowLinks.GotoKey(key.substr(0, 50), Session.LastDestinationRef);
        }
        DbShellStatus = 0;
    }
    BrowLinks.Refresh();
}

void TKopiereForm::ToggleMark() {
    // Goes through MarkRequest so that the row also becomes the anchor for a later range.
    MarkRequest(1);
}

// Requests: 1 toggles the row, 2 extends from the previous anchor, 3 marks and 4 unmarks.
// FetchCurrent answers 0 when it has the row.
void TKopiereForm::MarkRequest(int how) {
    if (!FOpened || FMarkingRunning || BrowRechts.FetchCurrent() != 0) return;
    const int32_t ref = SecondLogbookFile->CurrentRef();
    // Saved before the anchor moves, as a range needs the old one. After a click on row A,
    // extending to B and then to C marks A to B and B to C.
    const int32_t previous = FAnchorRef;
    FAnchorRef = ref;
    switch (how) {
    case 1:
        ToggleCopySourceMark(ref);
        break;
    case 2:
        ExtendCopySourceMarks(BrowRechts.GetKeyNr(), previous, ref);
        break;
    case 3:
    case 4:
        MarkCopySource(ref, how == 3);
        break;
    default:
        return;
    }
    BrowRechts.Refresh();
}

void TKopiereForm::DeleteDestination() {
    // Fetching the row puts its QSO into the destination buffer, where the question takes the call
    // from and the delete finds its record.
    if (!FOpened || FMarkingRunning || BrowLinks.FetchCurrent() != 0) return;
    if (!DeleteDestinationQso()) return;
    SettleChangesOrReport();
    BrowLinks.Refresh();
}

void TKopiereForm::btnDrehClick(TObject*) {
    if (FMarkingRunning) return;
    FSideBySide = !FSideBySide;
    if (CurrentProject != nullptr) {
        // Written at once, so the new arrangement is kept without waiting for the window to close.
        ProjectBytes()[ArrangementOffset] = FSideBySide ? 0 : 1;
        WriteCurrentProject();
    }
    FormResize(this);
}

// The same button starts and stops the marking. While it runs, ProcessMessages lets a second click
// enter this method again, and that call only sets the stop flag.
void TKopiereForm::btnDatenauswahlClick(TObject*) {
    if (FMarkingRunning) {
        FMarkingStop = true;
        return;
    }
    if (!FOpened || SelectionOptionsHook == nullptr) return;
    // The options window's LogCheck choice leaves its result in the work logbook.
    const bool workOpened = OpenQsoFile(1, 2);
    if (SelectionOptionsHook(*this, OnlyIf, NotIf)) {
        FMarkingRunning = true;
        // A stop left from an earlier run would otherwise end this one after its first QSO.
        FMarkingStop = false;
        btnDatenauswahl.SetCaption("Stop");
        // Disables the other actions for the run; keys, drops and mouse marking are held back by
        // the FMarkingRunning tests in their handlers.
        for (TControl* c : {static_cast<TControl*>(&btnLinksRechts), static_cast<TControl*>(&btnObenUnten),
                            static_cast<TControl*>(&btnDreh), static_cast<TControl*>(&btnSuche)})
            c->SetEnabled(false);
        lFortschritt.SetCaption("");
        lFortschritt.Show();
        MarkCopySourceByConditions(BrowRechts.GetKeyNr(), OnlyIf, NotIf, [this](const std::string& date) {
            lFortschritt.SetCaption(date);
            // Lets the date appear and the Stop click arrive; without it the flag below could not
            // change during the walk.
            Application.ProcessMessages();
            return !FMarkingStop;
        });
        BrowRechts.Invalidate();
        BrowRechts.Refresh();
        lFortschritt.Hide();
        btnDatenauswahl.SetCaption("Datenauswahl");
        btnLinksRechts.SetEnabled(true);
        btnObenUnten.SetEnabled(true);
        btnDreh.SetEnabled(true);
        // Enabled again only if there is a search to call, as in the constructor.
        btnSuche.SetEnabled(SourceSearchHook != nullptr);
        FMarkingRunning = false;
    }
    // Closes the work logbook only if the open above succeeded.
    if (workOpened) CloseQsoFile(1, 2);
}

void TKopiereForm::btnSucheClick(TObject*) {
    if (!FOpened || FMarkingRunning || SourceSearchHook == nullptr) return;
    // The search window searches the current logbook's file; for as long as it is open the source
    // file and its buffer take that place. Both logbooks share the current logbook's layout.
    auto swapFiles = [] {
        // File and buffer have to change places together, or records would be read through one
        // logbook and looked for in the other's buffer.
        std::swap(LogbookFile, SecondLogbookFile);
        std::swap(LogbookQso, SecondLogbookQso);
    };
    swapFiles();
    // Tells the row callbacks of both lists that the files are exchanged.
    FSourceSearching = true;
    try {
        SourceSearchHook(BrowRechts);
    } catch (...) {
        // The exchange is undone before the exception goes on; otherwise source and destination
        // would stay reversed and later copies would run the wrong way.
        FSourceSearching = false;
        swapFiles();
        throw;
    }
    FSourceSearching = false;
    swapFiles();
    BrowRechts.Refresh();
}

void TKopiereForm::Splitter1Moved(TObject*) {
    // The left list starts at 0, so the bar's position is its width.
    FLeftListWidth = Splitter1.Left();
    FormResize(this);
}

void TKopiereForm::Splitter2Moved(TObject*) {
    // The right list starts behind the bar; the left one takes what the right one and the gap leave.
    const int rightWidth = ClientWidth() - Splitter2.Left() - Splitter2.Width();
    // Reverses the placing in FormResize, where the second bar ends at the left width plus the
    // gap. Bar position plus bar width minus the gap gives the left width again.
    FLeftListWidth = ClientWidth() - rightWidth - CopyButtonWidth * 3 / 2;
    FormResize(this);
}

// Return copies and Insert toggles the mark in the source list, Delete removes a QSO in the
// destination list. A key that was handled is set to 0 so that the focused control does not act on
// it too.
void TKopiereForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    TControl* focused = nullptr;
    // The focus usually lies on a control within a list, so the focused one is found first and
    // then traced up to its list.
    for (TControl* c : Components())
        if (c->Focused()) focused = c;
    const bool inSource = focused != nullptr && Inside(focused, BrowRechts);
    const bool inDestination = focused != nullptr && Inside(focused, BrowLinks);
    if (inSource && Key == VK_RETURN) {
        Key = 0;
        // The form as sender is neither copy button, so the source list stays on its row.
        CopyClick(this);
    } else if (inSource && Key == VK_INSERT) {
        Key = 0;
        ToggleMark();
    } else if (inDestination && Key == VK_DELETE) {
        Key = 0;
        DeleteDestination();
    }
}

// Places every control from the client size, the arrangement and FLeftListWidth, so it can be
// called again after any of them changes.
void TKopiereForm::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    const int caption = 22, bottom = 44, button = CopyButtonWidth;
    // Keeps at least 100 for the lists, however low the window becomes.
    const int listHeight = std::max(height - bottom - caption, 100);
    btnLinksRechts.SetVisible(FSideBySide);
    btnObenUnten.SetVisible(!FSideBySide);
    Splitter1.SetVisible(FSideBySide);
    Splitter2.SetVisible(FSideBySide);
    if (FSideBySide) {
        // Between the lists one and a half copy buttons; the buttons a quarter of one right of the
        // left list, a splitter on either side of them.
        const int gap = button * 3 / 2, bar = 4, least = 100;
        // The wanted width is used only if both lists keep at least 100. Supposing a button width
        // of 80, the gap is 120: at a window width of 1000, values from 100 to 780 hold, and
        // others give 440.
        const int left = FLeftListWidth >= least && FLeftListWidth <= width - gap - least
                             ? FLeftListWidth
                             : std::max((width - gap) / 2, least);
        const int right = std::max(width - left - gap, 0);
        lLinks.SetBounds(0, 0, left, caption);
        BrowLinks.SetBounds(0, caption, left, listHeight);
        Splitter1.SetBounds(left, 0, bar, caption + listHeight);
        // The limits match the accepted widths, so a dragged bar does not fall back to the even
        // split.
        Splitter1.MinPosition = least;
        Splitter1.MaxPosition = width - gap - least;
        btnLinksRechts.SetBounds(left + button / 4, caption + listHeight / 2 - 30, button, 28);
        btnDreh.SetBounds(left + button / 4, caption + listHeight / 2 + 10, button, 28);
        Splitter2.SetBounds(left + gap - bar, 0, bar, caption + listHeight);
        // The same range as for the first bar, shifted by the gap less the bar. With a gap of 120
        // and a width of 1000 it runs from 216 to 896, which again gives left widths of 100 to
        // 780.
        Splitter2.MinPosition = least + gap - bar;
        Splitter2.MaxPosition = width - least - bar;
        lRechts.SetBounds(left + gap, 0, right, caption);
        BrowRechts.SetBounds(left + gap, caption, right, listHeight);
    } else {
        const int between = 40;
        // At a client height of 640 the list area is 574, less 40 for the buttons and 22 for the
        // second caption, so the upper list gets 256. The lower one takes the rest, including an
        // odd pixel.
        const int upper = (listHeight - between - caption) / 2;
        lLinks.SetBounds(0, 0, width, caption);
        BrowLinks.SetBounds(0, caption, width, upper);
        btnObenUnten.SetBounds(width / 2 - button - 10, caption + upper + 6, button, 28);
        btnDreh.SetBounds(width / 2 + 10, caption + upper + 6, button, 28);
        lRechts.SetBounds(0, caption + upper + between, width, caption);
        BrowRechts.SetBounds(0, 2 * caption + upper + between, width, listHeight - upper - between - caption);
    }
    const int top = height - bottom + 8;
    btnDatenauswahl.SetBounds(5, top, 120, 28);
    btnSuche.SetBounds(130, top, 90, 28);
    lFortschritt.SetBounds(235, top + 6, 200, 17);
    btnOK.SetBounds(width - 190, top, 90, 28);
    btnHilfe.SetBounds(width - 95, top, 90, 28);
}

// Turns the text typed in a list's search field into the form in which the sort key holds it. Key
// 6 runs by date and needs the day number key; for the other keys the text is put in upper case.
// An empty result means there is nothing to search for.
std::string CopyListSearchKey(uint16_t keyNr, const std::string& typed) {
    if (keyNr == 6) {
        int year = 0, month = 0, day = 0, weekday = 0;
        TodayDMYW(year, month, day, weekday);
        const std::string date = LogCheckSearchDate(typed, year);
        if (date.empty()) return {};
        const TDayNumber n = ParseDayNumber("dd.mm.yyyy", date);
        // A typed text that makes no date searches nothing rather than some other day.
        return n < 0 ? std::string() : DayNumberKey(n);
    }
    return UpperCaseDe(typed);
}

void ShowLogbookCopy(TForm* owner, int32_t sourceNumber) {
    // As a local object the window cleans up on both ways out, so files are closed and the flag
    // option is restored even if it is never shown.
    TKopiereForm window(owner, sourceNumber);
    // A logbook that cannot be opened closes the window at once, without a message.
    if (!window.Opened()) return;
    window.ShowModal();
}
