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
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "stats/qsolistbrow.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int32_t CopyHelp = 310090004;
constexpr size_t SortKeyOffset = 2370, KeyCountOffset = 2122, ArrangementOffset = 2381;
// The window's maximised state, height, width, top and left, and the side-by-side list widths.
constexpr size_t MaximisedOffset = 2372, HeightOffset = 2373, WidthOffset = 2375, TopOffset = 2377,
                 LeftOffset = 2379, LeftListOffset = 2382, RightListOffset = 2384;

uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(CurrentProject);
}

bool Inside(const TControl* control, const TControl& container) {
    for (const TControl* c = control; c != nullptr; c = c->Parent())
        if (c == &container) return true;
    return false;
}

} // namespace

TKopiereForm::TKopiereForm(TForm*, int32_t sourceNumber) : FSourceNumber(sourceNumber) {
    SetName("KopiereForm");
    SetCaption("Quorvante - QSO kopieren");
    SetClientSize(1000, 640);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TKopiereForm::FormKeyDown);
    OnResize = BindEvent(this, &TKopiereForm::FormResize);

    // The chosen logbook's name from its project record; then the current one's record again.
    if (ProjectFile != nullptr && CurrentProject != nullptr) {
        ProjectFile->ReadFind(1, LongToKey5(sourceNumber));
        if (DbShellStatus == 0) {
            SourceName = TrimWhite(GetShortStr(CurrentProject->Name, 20));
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
    btnSuche.SetName("btnSuche");
    btnSuche.SetCaption("Suche");
    btnSuche.OnClick = [this](TObject*) {
        if (SourceSearchHook != nullptr) SourceSearchHook(BrowRechts);
    };
    btnDatenauswahl.SetName("btnDatenauswahl");
    btnDatenauswahl.SetCaption("Datenauswahl");
    btnDatenauswahl.OnClick = [this](TObject*) {
        if (SelectionOptionsHook != nullptr) SelectionOptionsHook(*this);
    };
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
        FKeyNr = key == 0 || key > keyCount ? 1 : key;
        FSideBySide = ProjectBytes()[ArrangementOffset] == 0;
        RestoreLayout();
    }
    if (!OpenCopySelection()) return;
    if (!OpenQsoFile(1, 1)) return;
    if (!OpenCopySource(sourceNumber)) {
        CloseQsoFile(1, 1);
        return;
    }
    FOpened = true;
    BindList(BrowLinks, false);
    BindList(BrowRechts, true);
    BrowLinks.OnBrowEnter = [this] { btnLinksRechts.SetEnabled(false); };
    BrowRechts.OnBrowEnter = [this] { btnLinksRechts.SetEnabled(true); };
    ShowCaptions();
    FormResize(this);
}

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
}

namespace {

int16_t Word(size_t offset) {
    int16_t v = 0;
    std::memcpy(&v, ProjectBytes() + offset, 2);
    return v;
}

void PutWord(size_t offset, int value) {
    const int16_t v = static_cast<int16_t>(std::clamp(value, -32768, 32767));
    std::memcpy(ProjectBytes() + offset, &v, 2);
}

} // namespace

void TKopiereForm::RestoreLayout() {
    const int width = Word(WidthOffset), height = Word(HeightOffset);
    // A layout never stored (or too small to use) keeps the designed size, centred.
    if (width >= 300 && height >= 200) {
        SetPosition(poDesigned);
        SetBounds(std::max<int>(Word(LeftOffset), 0), std::max<int>(Word(TopOffset), 0), width, height);
    }
    if (ProjectBytes()[MaximisedOffset] == 0xFF) SetWindowState(wsMaximized);
    if (FSideBySide && Word(LeftListOffset) > 100) FLeftListWidth = Word(LeftListOffset);
}

void TKopiereForm::StoreLayout() {
    const bool maximised = WindowState() == wsMaximized;
    ProjectBytes()[MaximisedOffset] = maximised ? 0xFF : 0;
    if (!maximised) {
        PutWord(HeightOffset, Height());
        PutWord(WidthOffset, Width());
        PutWord(TopOffset, Top());
        PutWord(LeftOffset, Left());
    }
    if (FSideBySide) {
        PutWord(LeftListOffset, BrowLinks.Width());
        PutWord(RightListOffset, BrowRechts.Width());
    }
}

void TKopiereForm::BindList(TkdBrow& brow, bool source) {
    brow.SetName(source ? "BrowRechts" : "BrowLinks");
    // Rows are dragged from the source list; a drop on either list copies them.
    brow.NoDrag = !source;
    brow.Grid.OnControlDrop = [this](TControl& from) {
        if (&from == &BrowRechts.Grid) CopyClick(nullptr);
    };
    brow.OnBuildRow = [this, source](RowRec& RR) {
        if (RR.Strings.empty()) RR.Strings.resize(1);
        const std::string text = QsoListRowText(1, source ? ColumnOrderLogbook2 : ColumnOrderLogbook, true, "");
        RR.Strings[0] = text.substr(0, 255);
    };
    brow.OnSetHeaderFooter = [&brow] { QsoListBrowSetHeaderFooter(brow, QsoListLogbook, ""); };
    brow.OnInitSortList = [&brow] { QsoListBrowInitSortList(brow, QsoListLogbook); };
    brow.OnSortList2Key = [&brow](int i, std::string& low, std::string& high) {
        return QsoListBrowSortList2Key(i, low, high, brow, QsoListLogbook);
    };
    brow.OnBrowColWidths = [](int i) { return QsoListBrowColWidth(i, QsoListLogbook, ""); };
    if (source) {
        brow.OnBrowDoppelKlick = [this] { ToggleMark(); };
        // Marked rows are drawn in red; Ctrl-click toggles, Shift-click extends from the last click.
        brow.MarkedRowsRed = true;
        brow.OnFindeSelectRow = [](int ref) { return CopySelectionHas(ref) ? 0 : 1; };
        brow.OnAddSelectRow = [this](int how) { MarkRequest(how); };
    }
    TDbFile*& file = source ? SecondLogbookFile : LogbookFile;
    try {
        brow.OpenOnFile(file, FKeyNr, 0, 0, "", "");
        brow.FirstPage();
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
}

void TKopiereForm::ShowCaptions() {
    std::string current = CurrentProject != nullptr ? TrimWhite(GetShortStr(CurrentProject->Name, 20)) : "";
    lLinks.SetCaption("  " + current + "  (Ziel)");
    lRechts.SetCaption("  " + SourceName + "  (Quelle)");
}

void TKopiereForm::CopyClick(TObject*) {
    if (!FOpened) return;
    if (CopySelectionCount() > 0) {
        CopyMarkedSet(Session);
        BrowRechts.Refresh();
    } else {
        if (!BrowRechts.ReadCurrent()) return;
        const TCopyOutcome outcome = CopyOneQso(Session);
        if (outcome == TCopyOutcome::Cancelled) Session.CancelFlag = false;
        BrowRechts.NextRow();
    }
    BrowLinks.Refresh();
}

void TKopiereForm::ToggleMark() {
    MarkRequest(1);
}

void TKopiereForm::MarkRequest(int how) {
    if (!FOpened || BrowRechts.FetchCurrent() != 0) return;
    const int32_t ref = SecondLogbookFile->CurrentRef();
    const int32_t previous = FAnchorRef;
    FAnchorRef = ref;
    if (how == 1)
        ToggleCopySourceMark(ref);
    else if (how == 2)
        ExtendCopySourceMarks(BrowRechts.GetKeyNr(), previous, ref);
    else
        return;
    BrowRechts.Refresh();
}

void TKopiereForm::DeleteDestination() {
    if (!FOpened || BrowLinks.FetchCurrent() != 0) return;
    if (DeleteDestinationQso()) BrowLinks.Refresh();
}

void TKopiereForm::btnDrehClick(TObject*) {
    FSideBySide = !FSideBySide;
    if (CurrentProject != nullptr) {
        ProjectBytes()[ArrangementOffset] = FSideBySide ? 0 : 1;
        WriteCurrentProject();
    }
    FormResize(this);
}

void TKopiereForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    TControl* focused = nullptr;
    for (TControl* c : Components())
        if (c->Focused()) focused = c;
    const bool inSource = focused != nullptr && Inside(focused, BrowRechts);
    const bool inDestination = focused != nullptr && Inside(focused, BrowLinks);
    if (inSource && Key == VK_RETURN) {
        Key = 0;
        CopyClick(this);
    } else if (inSource && Key == VK_INSERT) {
        Key = 0;
        ToggleMark();
    } else if (inDestination && Key == VK_DELETE) {
        Key = 0;
        DeleteDestination();
    }
}

void TKopiereForm::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    const int bottom = 44;
    const int listHeight = std::max(height - bottom - 24, 100);
    btnLinksRechts.SetVisible(FSideBySide);
    btnObenUnten.SetVisible(!FSideBySide);
    if (FSideBySide) {
        const int half = FLeftListWidth > 100 && FLeftListWidth < width - 150 ? FLeftListWidth : (width - 50) / 2;
        lLinks.SetBounds(0, 0, half, 22);
        BrowLinks.SetBounds(0, 22, half, listHeight);
        btnLinksRechts.SetBounds(half + 5, 22 + listHeight / 2 - 30, 40, 28);
        btnDreh.SetBounds(half + 5, 22 + listHeight / 2 + 10, 40, 28);
        lRechts.SetBounds(half + 50, 0, width - half - 50, 22);
        BrowRechts.SetBounds(half + 50, 22, width - half - 50, listHeight);
    } else {
        const int half = (listHeight - 40) / 2;
        lLinks.SetBounds(0, 0, width, 22);
        BrowLinks.SetBounds(0, 22, width, half);
        btnObenUnten.SetBounds(width / 2 - 50, 22 + half + 6, 40, 28);
        btnDreh.SetBounds(width / 2 + 10, 22 + half + 6, 40, 28);
        lRechts.SetBounds(0, 22 + half + 40, width, 22);
        BrowRechts.SetBounds(0, 22 + half + 62, width, listHeight - half - 40 - 22 + 22);
    }
    const int top = height - bottom + 8;
    btnHilfe.SetBounds(width - 95, top, 90, 28);
    btnOK.SetBounds(width - 190, top, 90, 28);
    btnDatenauswahl.SetBounds(5, top, 120, 28);
    btnSuche.SetBounds(130, top, 90, 28);
}

void ShowLogbookCopy(TForm* owner, int32_t sourceNumber) {
    TKopiereForm window(owner, sourceNumber);
    // A logbook that cannot be opened closes the window at once, without a message.
    if (!window.Opened()) return;
    window.ShowModal();
}
