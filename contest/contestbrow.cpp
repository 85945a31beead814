/*
 * Runs the contest module window, which lists the logs of one contest code and lets the user
 * create, start, delete and copy them. FormCreate opens the header and configuration files and
 * then the list, and the destructor closes them again. The current records of both files are
 * shared buffers: ReadSelectedLog fills them from the selected row, the dialogs and loggers behind
 * the hooks work on them, btnStartClick writes them back, and ShowCurrentLog moves the list to the
 * record they hold. An action whose hook is not set does nothing.
 */
#include "contest/contestbrow.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "contest/contestmodule.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/os/osfile.h"
#include "platform/vcl/jpeg.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <exception>

// Points to the module window from the end of its construction in RunContestModule until its
// destructor clears it.
TContestBrow* ContestBrowWindow = nullptr;

namespace {

constexpr int ListPanelTag = 1;
constexpr int MenuLabelTag = 100;

int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// Draws the picture stretched over the box.
void PaintPicture(TPaintBox& box, const QImage* image) {
    // An image that was not loaded or a box without area is passed over, as there is nothing to
    // scale.
    if (image == nullptr || image->isNull() || box.Width() <= 0 || box.Height() <= 0) return;
    box.Canvas().DrawImage(0, 0, image->scaled(box.Width(), box.Height(), Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation));
}

// A Windows bitmap of the data directory, read as one whatever its name says.
std::unique_ptr<QImage> LoadBitmapFile(const std::string& name) {
    const std::string path = ContestDataFilePath(name);
    // A null result stands for "no picture"; FormCreate then leaves the title box hidden.
    if (path.empty() || !OsFileExists(path)) return nullptr;
    auto image = std::make_unique<QImage>();
    if (!image->load(QString::fromLocal8Bit(path.c_str()), "BMP")) return nullptr;
    return image;
}

} // namespace

// Builds the controls and binds every handler before DoCreate, so that FormCreate finds them
// ready. The FormResize at the end lays the window out once the captions, the pictures and the
// list are known.
TContestBrow::TContestBrow(TForm* chooser, ContestCode code) : Code(code), FChooser(chooser) {
    SetName("ContestBrow");
    SetCaption("Contest - Modul");
    SetClientSize(1000, 680);
    SetKeyPreview(true);

    imgHintergrund.SetName("imgHintergrund");
    imgHintergrund.SetTag(98);
    // The image is looked up at each painting, so FormCreate can load it after this handler has
    // been bound.
    imgHintergrund.OnPaint = [this](TObject*) { PaintPicture(imgHintergrund, FBackground.get()); };
    imageMenue.SetName("imageMenue");
    imageMenue.SetTag(98);
    imageMenue.SetBounds(0, 0, 170, ClientHeight());
    // The label underlines itself when the mouse enters it and has no leave handler; coming back
    // to the strip takes the line away.
    imageMenue.OnMouseEnter = [this](TObject*) {
        lCopyright.Font().SetStyle(lCopyright.Font().Style() & ~fsUnderline);
    };

    MenueBeenden.SetName("MenueBeenden");
    MenueBeenden.SetTag(MenuLabelTag);
    MenueBeenden.SetCaption("    zum Hauptmen\xFC");
    MenueBeenden.SetBounds(180, 12, 150, 20);
    MenueBeenden.SetTransparent(true);
    MenueBeenden.OnClick = BindEvent(this, &TContestBrow::MenueBeendenClick);
    MenueBeenden.OnMouseEnter = [this](TObject*) { MenueBeenden.SetTransparent(false); };
    MenueBeenden.OnMouseLeave = [this](TObject*) { MenueBeenden.SetTransparent(true); };
    lCall.SetName("lCall");
    lCall.SetTag(99);
    lCall.SetBounds(800, 12, 170, 20);
    lCall.Font().SetSize(12);
    lCall.Font().SetStyle(fsBold);
    lworked.SetName("lworked");
    lworked.SetTag(98);
    lworked.SetBounds(200, 110, 600, 22);
    lworked.SetTransparent(true);
    imgtitel.SetName("imgtitel");
    imgtitel.SetTag(98);
    imgtitel.OnPaint = [this](TObject*) { PaintPicture(imgtitel, FTitle.get()); };
    for (TLabel* note : {&lUpdate1, &lUpdate2}) {
        note->SetTag(98);
        note->SetBounds(200, 44, 400, 16);
    }
    lUpdate1.SetName("lUpdate1");
    lUpdate2.SetName("lUpdate2");
    lCopyright.SetName("lCopyright");
    lCopyright.SetTag(98);
    lCopyright.SetBounds(10, ClientHeight() - 25, 150, 15);
    lCopyright.OnClick = [](TObject*) { ShellOpen(MakerWebAddress); };
    lCopyright.OnMouseEnter = [this](TObject*) {
        lCopyright.Font().SetStyle(lCopyright.Font().Style() | fsUnderline);
    };

    panelListe.SetName("panelListe");
    panelListe.SetTag(ListPanelTag);
    panelListe.SetBevelOuter(bvNone);
    Brow.SetName("Brow");
    Brow.NoDrag = true;
    Brow.OnBuildRow = BindEvent(this, &TContestBrow::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TContestBrow::BrowSetHeaderFooter);
    Brow.OnInitSortList = BindEvent(this, &TContestBrow::BrowInitSortList);
    Brow.OnSortList2Key = [this](int i, std::string& lo, std::string& hi) { return BrowSortList2Key(i, lo, hi); };
    Brow.OnBrowColWidths = [this](int column) { return BrowBrowColWidths(column); };
    // A double click and Enter in the list do the same as the "Starten" button.
    Brow.OnBrowDoppelKlick = [this] { btnStartenClick(this); };
    Brow.OnBrowEnter = [this] { btnStartenClick(this); };
    panelButtons.SetName("panelButtons");
    panelButtons.SetTag(99);
    panelButtons.SetBevelOuter(bvNone);
    panelButtons.OnResize = BindEvent(this, &TContestBrow::panelButtonsResize);
    struct TButtonDef {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TContestBrow::*Click)(TObject*);
        int Width;
    };
    // The caption "Schließen" is split after \xDF because the hex escape would otherwise take the
    // following "e" as one more digit. The left positions are all 0 here and come from
    // ArrangeButtons.
    const TButtonDef buttons[] = {
        {&btnNeu, "btnNeu", "Neu", &TContestBrow::btnNeuClick, 90},
        {&btnStarten, "btnStarten", "Starten", &TContestBrow::btnStartenClick, 90},
        {&btnLoeschen, "btnLoeschen", "L\xF6schen", &TContestBrow::btnLoeschenClick, 90},
        {&btnKopie, "btnKopie", "in Haupt-Log kopieren", &TContestBrow::btnKopieClick, 160},
        {&btnSchliessen, "btnSchliessen", "Schlie\xDF"
                                          "en",
         &TContestBrow::MenueBeendenClick, 90},
        {&btnHilfe, "btnHilfe", "Hilfe", &TContestBrow::btnHilfeClick, 90},
        {&btnStart, "btnStart", "Start [F10]", &TContestBrow::btnStartClick, 90},
    };
    for (const TButtonDef& def : buttons) {
        def.Button->SetName(def.Name);
        def.Button->SetCaption(def.Caption);
        def.Button->SetBounds(0, 8, def.Width, 27);
        def.Button->OnClick = BindEvent(this, def.Click);
    }
    btnNeu.SetLeft(0);
    // This button stays hidden and is pressed by code: btnNeuClick and btnStartenClick both start
    // the logger through its Click.
    btnStart.Hide();

    OnCreate = BindEvent(this, &TContestBrow::FormCreate);
    OnShow = BindEvent(this, &TContestBrow::FormShow);
    OnResize = BindEvent(this, &TContestBrow::FormResize);
    OnKeyDown = BindEvent(this, &TContestBrow::FormKeyDown);
    DoCreate();
    FormResize(this);
}

// Takes back what FormCreate and FormShow did, in reverse order: the list is hidden before the
// files it reads are closed, and the chooser comes back last, only if FormShow had hidden it.
TContestBrow::~TContestBrow() {
    ProgLanguage = 1;
    if (FListOpen) Brow.Hide();
    if (FFilesOpen) {
        CloseContestConfigFile();
        CloseContestHeaderFile();
    }
    if (ContestBrowWindow == this) ContestBrowWindow = nullptr;
    if (FChooser != nullptr && FChooserWasVisible) FChooser->Show();
}

// Sets the captions and pictures of the contest code, then opens the files and the list. The order
// matters: the definition is loaded from the header buffer, and the list needs the open header
// file.
void TContestBrow::FormCreate(TObject*) {
    lworked.Hide();
    imgtitel.Hide();
    imgHintergrund.Hide();
    if (Code == 'X') {
        lworked.SetCaption("DARC-Weihnachtswettbewerb");
        lworked.Show();
        // A JPEG under another name: read as what it is, the file stays as it is.
        const std::string background = ContestDataFilePath("b1.tmp");
        auto image = std::make_unique<QImage>();
        if (OsFileExists(background) && LoadJpegFile(background, *image)) {
            FBackground = std::move(image);
            imgHintergrund.Show();
        }
    }
    const TContestModuleLook look = ContestModuleLook(Code);
    if (Code == 'W') {
        lworked.SetCaption(look.ShortName);
        lworked.Font().SetSize(12);
        lworked.Show();
    } else if (!look.CaptionLabel.empty()) {
        lworked.SetCaption(look.CaptionLabel);
        lworked.Font().SetSize(12);
        lworked.Show();
    }
    if (!look.Picture.empty()) {
        FTitle = LoadBitmapFile(look.Picture);
        if (FTitle) imgtitel.Show();
    }
    // Without an own call the SWL number is shown in its place.
    lCall.SetCaption(OwnCall.empty() ? SwlNumber : OwnCall);

    ApplyColourScheme(*this);
    FFilesOpen = OpenContestHeaderFile();
    // Both files are open or neither is: when the configuration file fails, the header file is
    // closed again. The destructor and the button handlers rely on FFilesOpen meaning both.
    if (FFilesOpen && !OpenContestConfigFile()) {
        CloseContestHeaderFile();
        FFilesOpen = false;
    }
    if (FFilesOpen) LoadContestDefinition();
    SetCaption(ContestModuleCaption(Code));

    lUpdate1.Hide();
    lUpdate2.Hide();
    // If this fails, FListOpen stays false and ReadSelectedLog refuses, so the buttons that need a
    // row do nothing.
    if (FFilesOpen) FListOpen = OpenContestListBrowser(Brow, Code);
    if (ApplyMenuFormColoursHook != nullptr) ApplyMenuFormColoursHook(*this, imageMenue, lCopyright);
    Brow.SearchEdit.SetFocus();
}

void TContestBrow::FormShow(TObject*) {
    // The flag is only ever set here, so a second show, with the chooser already hidden, does not
    // lose it.
    if (FChooser != nullptr && FChooser->Visible()) {
        FChooserWasVisible = true;
        FChooser->Hide();
    }
    FormResize(this);
}

// Works out the whole layout from the client size and Scale each time, without using the old
// positions of the panels. The lower limits in std::max keep the sizes usable in a very small
// window.
void TContestBrow::FormResize(TObject*) {
    const double s = Scale;
    const int width = ClientWidth(), height = ClientHeight();
    imageMenue.SetHeight(height);
    const int side = imageMenue.Width();
    // Right-aligned, but never moved over the menu strip.
    lCall.SetLeft(std::max(width - lCall.Width() - Round(30 * s), side));
    // Panels: below the top line, from the menu strip to 30 before the edges.
    panelListe.SetBounds(side, Round(40 * s), std::max(width - side - Round(30 * s), 100),
                         std::max(height - Round(40 * s) - Round(30 * s), 100));
    // Code 0 keeps the plain list bounds set above. The other codes set them again to make room
    // for the picture and the caption.
    if (Code != 0) {
        const bool hasPicture = imgtitel.Visible() && FTitle;
        // The width is limited to 220 scaled pixels and the height follows in proportion: at Scale
        // 1 a picture of 440 x 300 becomes 220 x 150.
        const int pictureWidth = hasPicture ? std::min(FTitle->width(), Round(220 * s)) : 0;
        const int pictureHeight =
            hasPicture ? FTitle->height() * pictureWidth / std::max(FTitle->width(), 1) : 0;
        if (ScreenWidth() <= 900) {
            // Small screens: picture and caption above the list.
            imgtitel.SetBounds(side + 10, 52, pictureWidth, pictureHeight);
            lworked.SetBounds(side + 10, 52 + pictureHeight + 4, std::max(width - side - 40, 0), 22);
            // The list starts 30 below the caption, or below the picture when the caption is
            // hidden.
            const int top = (lworked.Visible() ? lworked.Top() + 22 : 52 + pictureHeight) + 30;
            panelListe.SetBounds(side + 10, top, std::max(width - side - 40, 100), std::max(height - top - 40, 100));
        } else {
            // The picture left of the list, the caption above both.
            const int left = std::max(Round(100 * s), side + 20);
            const int top = Round(135 * s);
            imgtitel.SetBounds(left, top, pictureWidth, pictureHeight);
            lworked.SetBounds(left, top - 30, std::max(width - left - 40, 0), 24);
            // At Scale 1, with a strip of 170 and a picture of 220, left is 190 and the list
            // starts at 190 + 220 + 30 = 440.
            const int listLeft = left + pictureWidth + Round(50 - 20 * s);
            const int listTop = lworked.Top() + lworked.Height() + Round(20 * s);
            panelListe.SetBounds(listLeft, listTop, std::max(width - listLeft - Round(30 * s + 90), 100),
                                 std::max(height - listTop - Round(40 * s), 100));
        }
        // Yellow needs a dark ground on the light menu-form colours.
        lworked.Font().SetColor(clYellow);
        lworked.SetTransparent(false);
        lworked.SetColor(clNavy);
    }
    lCopyright.SetBounds(10, std::max(height - Round(10 * s) - lCopyright.Height(), 0), lCopyright.Width(),
                         lCopyright.Height());
    lCopyright.Show();
    imgHintergrund.SetBounds(0, 0, width, height);
    // Has to come before the two bounds below: the number of button rows decides how much height
    // the list gives up at its lower edge.
    const int buttonsHeight = ArrangeButtons(panelListe.Width());
    Brow.SetBounds(0, 0, panelListe.Width(), std::max(panelListe.Height() - buttonsHeight, 50));
    panelButtons.SetBounds(0, std::max(panelListe.Height() - buttonsHeight, 0), panelListe.Width(), buttonsHeight);
}

// Follows a change of the panel's width. The returned height is not needed here, since FormResize
// sets the panel's height.
void TContestBrow::panelButtonsResize(TObject*) {
    ArrangeButtons(panelButtons.Width());
}

// "Neu", "Starten" and "Löschen" from the left, "in Haupt-Log kopieren", "Schließen" and "Hilfe" from the
// right. Where the list is too narrow for that (a small screen) they follow each other in rows instead
// of covering each other. The height the button panel needs for them.
int TContestBrow::ArrangeButtons(int width) {
    constexpr int Gap = 8;
    constexpr int Top = 8;
    constexpr int RowStep = 35;
    btnStarten.SetWidth(btnLoeschen.Width());
    TButton* const order[] = {&btnNeu, &btnStarten, &btnLoeschen, &btnKopie, &btnSchliessen, &btnHilfe};
    int leftEnd = Gap;
    for (TButton* b : {&btnNeu, &btnStarten, &btnLoeschen})
        if (b->Visible()) leftEnd += b->Width() + (b == &btnLoeschen ? 0 : Gap);
    int rightWidth = 0;
    for (TButton* b : {&btnKopie, &btnSchliessen, &btnHilfe})
        if (b->Visible()) rightWidth += b->Width() + Gap;
    // With all six buttons at the widths from the constructor, leftEnd is 8 + 98 + 98 + 90 = 294
    // and rightWidth is 168 + 98 + 98 = 364, so a single row needs a width of 294 + 8 + 364 = 666.
    if (leftEnd + Gap + rightWidth <= width) {
        for (TButton* b : order)
            b->SetTop(Top);
        // The right group is placed from the edge inwards, because each position depends on the
        // button to its right.
        btnHilfe.SetLeft(std::max(width - btnHilfe.Width() - Gap, 0));
        btnSchliessen.SetLeft(std::max(btnHilfe.Left() - btnSchliessen.Width() - Gap, 0));
        btnKopie.SetLeft(std::max(btnSchliessen.Left() - btnKopie.Width() - Gap, 0));
        btnNeu.SetLeft(Gap);
        btnStarten.SetLeft(btnNeu.Left() + btnNeu.Width() + Gap);
        btnLoeschen.SetLeft(btnStarten.Left() + btnStarten.Width());
        // The upper margin of 8, the button height of 27 and 8 below.
        return 43;
    }
    int x = 0;
    int top = Top;
    for (TButton* b : order) {
        if (!b->Visible()) continue;
        // The test for x > 0 keeps a button wider than the panel in the row it starts, instead of
        // leaving an empty row above it.
        if (x > 0 && x + Gap + b->Width() > width - Gap) {
            x = 0;
            top += RowStep;
        }
        b->SetBounds(x + Gap, top, b->Width(), b->Height());
        x = b->Left() + b->Width();
    }
    // Each further row adds RowStep: with three rows top is 78 and the height 43 + 78 - 8 = 113.
    return 43 + top - Top;
}

// Clears each key it handles, so that the focused control does not act on it too. Escape asks
// before closing, while the "Schließen" button and the menu label close at once.
void TContestBrow::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (AskYesNo("Contest-Liste schlie\xDF"
                     "en?"))
            Close();
    } else if (Key == VK_RETURN || Key == VK_F10) {
        Key = 0;
        btnStartenClick(this);
    }
}

// Turns the key number of the list into a sort entry counted from 0, the reverse of the i + 1 in
// BrowSortList2Key. The rows, the header and the column widths all depend on it and have to agree.
int TContestBrow::SortEntry() const {
    return Brow.GetKeyNr() == 2 ? 1 : 0;
}

// The row is built from the header buffer, so that buffer has to hold the row's record when the
// event comes.
void TContestBrow::BrowBuildRow(RowRec& RR) {
    RR.Strings[0] = ContestListRow(ContestHeaderRec(), SortEntry());
}

void TContestBrow::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(ContestListHeader(SortEntry()), "", {}, {});
}

void TContestBrow::BrowInitSortList() {
    Brow.SortCombo.ClearItems();
    for (const std::string& name : ContestListSortNames())
        Brow.SortCombo.AddItem(name);
}

// The same range serves as lower and upper key, which holds the list to the logs of Code in either
// sort order.
int TContestBrow::BrowSortList2Key(int i, std::string& LKey, std::string& HKey) {
    LKey = ContestListRange(Code);
    HKey = LKey;
    return i + 1;
}

// The date columns move with the sort order: columns 1 and 3 in entry 1, columns 2 and 3 in entry
// 0. The other columns return 0.
int TContestBrow::BrowBrowColWidths(int column) {
    // The date columns hold the date picture and three blanks.
    const bool date = SortEntry() == 1 ? (column == 1 || column == 3) : (column == 2 || column == 3);
    return date ? (static_cast<int>(ContestListDate(1).size()) + 1) * Brow.CharWidth : 0;
}

// Fills Definition from the header record that is current at the call, so a newly selected log has
// to be read first. The leading :: reaches the free function, whose name this method hides.
void TContestBrow::LoadContestDefinition() {
    ::LoadContestDefinition(Definition, Code, ContestHeaderRec(), OwnLocator);
}

// Brings the header of the selected row into the shared buffer and sees to a configuration record
// for its log number. On false the callers give up, except btnNeuClick, which then starts from a
// cleared record.
bool TContestBrow::ReadSelectedLog() {
    // An empty list has no selected row: nothing happens, without a message.
    if (!FListOpen || !Brow.Engine) return false;
    const TKBrowser& rows = *Brow.Engine;
    // Rows count from 1, and a Ref of 0 or less has no record behind it.
    if (rows.CurrentRow < 1 || rows.CurrentRow > rows.MaxRows || rows.Row(rows.CurrentRow).Ref <= 0) return false;
    if (!Brow.ReadCurrent()) return false;
    EnsureContestConfigRecord(ContestHeaderRec().LogNumber);
    return true;
}

// Builds the key from the header buffer in the list's present sort order. A log whose sorted
// fields were changed in a dialog is thus found at its new place.
void TContestBrow::ShowCurrentLog() {
    if (!FListOpen || ContestHeaderFile == nullptr) return;
    std::string key;
    ContestHeaderFile->BuildKey(Brow.GetKeyNr(), key);
    Brow.GotoKey(key, ContestHeaderFile->CurrentRef());
}

void TContestBrow::btnNeuClick(TObject*) {
    if (!FFilesOpen) return;
    // A new log needs no selected row: the first one starts from an empty list.
    if (!ReadSelectedLog()) {
        ContestHeaderFile->ClearRecord();
        ContestHeaderRec().ContestCode = Code;
    }
    // In both cases the new log starts with today's date.
    ContestHeaderRec().DateFrom = TodayDayNumber();
    if (NewContestLog(*this, Code, Definition)) btnStart.Click();
}

// Calls the edit hook of the code up to twice: with false as the last flag before the log is
// started, and with true after the logger has returned. The first call decides whether the logger
// runs at all.
void TContestBrow::btnStartenClick(TObject*) {
    if (!ReadSelectedLog()) return;
    LoadContestDefinition();
    bool start = false;
    switch (Code) {
    case 'W':
        start = EditWagContestConfigHook != nullptr && EditWagContestConfigHook(*this, false, false);
        break;
    case 'X':
        start = EditXmasContestConfigHook != nullptr && EditXmasContestConfigHook(*this, false, false);
        break;
    case 0:
        start = EditVhfContestConfigHook != nullptr && EditVhfContestConfigHook(*this, false, false);
        break;
    case 'M':
        break;
    default:
        start = EditStdContestConfigHook != nullptr && EditStdContestConfigHook(*this, Code, false, false);
        break;
    }
    // Also needed when nothing is started, because the dialog may have changed the record.
    ShowCurrentLog();
    // Past this point start is true, which proves that the hook of this Code is set; the second
    // calls therefore need no null test. For 'M' start stays false and the method ends here.
    if (!start) return;
    btnStart.Click();
    switch (Code) {
    case 'W':
        EditWagContestConfigHook(*this, false, true);
        break;
    case 'X':
        EditXmasContestConfigHook(*this, false, true);
        break;
    case 0:
        EditVhfContestConfigHook(*this, false, true);
        break;
    default:
        EditStdContestConfigHook(*this, Code, false, true);
        break;
    }
    ShowCurrentLog();
}

// Runs the logger that fits the record and saves the buffers afterwards. The choice goes by the
// code in the header record, not by the window's Code, so the wanted log has to be current before
// the click.
void TContestBrow::btnStartClick(TObject*) {
    if (!FFilesOpen) return;
    const TContestHeaderRec& header = ContestHeaderRec();
    switch (header.ContestCode) {
    case 'W':
        if (RunWagContestLogHook) RunWagContestLogHook(*this, header.LogNumber, header.EntrantKind);
        break;
    case 'X':
        if (RunXmasContestLogHook) RunXmasContestLogHook(*this, header.LogNumber);
        break;
    case 0:
        if (RunVhfContestLogHook) RunVhfContestLogHook(*this, header.LogNumber);
        break;
    case 'M':
        break;
    default:
        if (RunStdContestLogHook) RunStdContestLogHook(*this, header.LogNumber, Definition);
        break;
    }
    // The logger leaves the log's header and configuration in the buffers. Not every logger keeps a
    // configuration record (the Christmas logger has none): a buffer of another log, or no current
    // record, must not be written.
    const int32_t logNumber = ContestHeaderRec().LogNumber;
    // Written even when no hook was set, so the header buffer has to hold a current record in any
    // case.
    ContestHeaderFile->UpdateRecord();
    if (ContestConfigRec().LogNumber == logNumber && ContestConfigFile->CurrentRef() > 0)
        ContestConfigFile->UpdateRecord();
    ShowCurrentLog();
}

// Reads the selected log, asks with its name, and deletes it only after a yes. A failed deletion
// is reported with the name of the QSO file, and the list stays where it was.
void TContestBrow::btnLoeschenClick(TObject*) {
    if (!ReadSelectedLog()) return;
    if (!AskYesNo(ContestDeleteQuestion(FieldStr(ContestHeaderRec().LogName)))) return;
    std::string key;
    // The key has to be built while the buffer still holds the log. After the deletion it leads
    // the list back to the same place, with 0 as reference because the record is gone.
    ContestHeaderFile->BuildKey(Brow.GetKeyNr(), key);
    if (!DeleteContestLog()) {
        ShowInfo(LangStr("Das Contest-Log kann nicht gel\xF6scht werden: seine QSO-Datei " +
                             ContestQsoFileName(ContestHeaderRec().LogNumber) + " ist nicht zug\xE4nglich.",
                         "The contest log cannot be deleted: its QSO file " +
                             ContestQsoFileName(ContestHeaderRec().LogNumber) + " cannot be opened."));
        return;
    }
    Brow.GotoKey(key, 0);
}

void TContestBrow::btnKopieClick(TObject*) {
    // The hook gets only the window, so the log to copy has to be in the buffer before the call.
    if (!ReadSelectedLog()) return;
    if (CopyToMainLogbookHook != nullptr) CopyToMainLogbookHook(*this);
}

void TContestBrow::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ContestModuleHelpTopic(Code));
}

void TContestBrow::MenueBeendenClick(TObject*) {
    Close();
}

// Opens the list in the order of key 1, limited to the logs of the code, and places it on the
// latest one. A false result tells FormCreate that there is no list; the window itself stays open.
bool OpenContestListBrowser(TkdBrow& browser, ContestCode code) {
    const std::string range = ContestListRange(code);
    try {
        if (!browser.OpenOnFile(ContestHeaderFile, 1, 0, 0, range, range)) return false;
    } catch (const std::exception& e) {
        // A list that cannot be built ends in a message and not in an exception leaving the
        // window's constructor.
        ShowInfo(e.what());
        return false;
    }
    // The latest log of the code by its first day.
    ContestHeaderFile->ReadSearch(2, KeyPrefixSuccessor(range, 5));
    // The search aims just behind the keys of this code, so one step back gives its last log. If
    // nothing lies behind them the search fails, and the last record of the file is the candidate.
    if (DbShellStatus == 0)
        ContestHeaderFile->ReadPrev(2);
    else
        ContestHeaderFile->ReadLast(2);
    // With no log of this code the step back can land on a log of another one, so the code is
    // compared before the list goes there.
    if (DbShellStatus == 0 && ContestHeaderRec().ContestCode == code) {
        std::string key;
        // Key 1 and not key 2, because the list was opened in that order.
        ContestHeaderFile->BuildKey(1, key);
        browser.GotoKey(key, ContestHeaderFile->CurrentRef());
    } else {
        browser.FirstPage();
    }
    return true;
}

// Opens the edit dialog of the code with true as the flag for a new log and returns whether the
// log is to be started. A hook that is not set counts as no, and the code 'M' returns at once
// without moving the list.
bool NewContestLog(TContestBrow& window, ContestCode code, TContestDefinition&) {
    bool start = false;
    switch (code) {
    case 'W':
        start = TContestBrow::EditWagContestConfigHook != nullptr &&
                TContestBrow::EditWagContestConfigHook(window, true, false);
        break;
    case 'X':
        start = TContestBrow::EditXmasContestConfigHook != nullptr &&
                TContestBrow::EditXmasContestConfigHook(window, true, false);
        break;
    case 0:
        start = TContestBrow::EditVhfContestConfigHook != nullptr &&
                TContestBrow::EditVhfContestConfigHook(window, true, false);
        break;
    case 'M':
        return false;
    default:
        start = TContestBrow::EditStdContestConfigHook != nullptr &&
                TContestBrow::EditStdContestConfigHook(window, code, true, false);
        break;
    }
    // Done whatever the answer, so that the list shows the record the dialog left in the buffer.
    window.ShowCurrentLog();
    return start;
}

// The window is a local object and ShowModal returns only when it is closed. Its destructor then
// closes the files, clears ContestBrowWindow and brings the chooser back.
void RunContestModule(TForm* chooser, ContestCode code) {
    TContestBrow window(chooser, code);
    // Set only after the constructor has finished, so code that runs during FormCreate does not
    // find this window here yet.
    ContestBrowWindow = &window;
    window.SetBounds(0, 0, ScreenWidth(), ScreenHeight());
    window.SetWindowState(wsMaximized);
    window.ShowModal();
}
