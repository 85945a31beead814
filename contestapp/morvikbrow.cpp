/*
 * Builds the main window of the stand-alone contest program on top of the general contest window
 * and gives it its own layout. The constructor loads two optional pictures, sets the captions and
 * puts its own handlers in place of the inherited ones; most of these call the inherited method
 * and then refresh or lay out the window again. Every layout goes through one resize method, which
 * reads the visibility of the pictures, the text widths and the scale factor, so captions and
 * fonts have to be set before it runs. A separate routine colours menu forms from the global
 * colour settings.
 */
#include "contestapp/morvikbrow.h"

#include "components/kdbrow.h"
#include "components/lookhelpers.h"
#include "contest/contestdialogs.h"
#include "contest/contestedition.h"
#include "contest/contestmodule.h"
#include "contestapp/morvikstart.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "platform/os/osfile.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/qtext.h"
#include "platform/vcl/screen.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The literal is split after \xFC because a hex escape takes in every hex digit that follows:
// joined to "fen", the f and e would become part of the character code. The other split texts here
// follow the same rule.
const char* const MorvikUpdateNoteText =
    "Bitte pr\xFC"
    "fen Sie vor dem Contest, ob eine neuere Version dieses Programms vorliegt (www.belvon.de).";
const char* const MorvikInstallNoteText =
    "Installieren Sie bitte neue Versionen immer in ein neues leeres Verzeichnis oder tauschen Sie nur "
    "die EXE-Dateien aus.";

namespace {

// Serves both as the width of a menu label and as the right edge of the coloured band in the
// strip, which therefore runs from x = 16 to 156 within the 170 pixels.
constexpr int MenuLabelWidth = 156;
constexpr int StripWidth = 170;
constexpr int StripHeight = 14;
constexpr int StripFrom = 16;
const char* const CopyrightYear = "\xA9 2005";

// Halves round away from zero: a design size of 135 at factor 1.5 gives 202.5 and so 203.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// Measures with the font the control has at this moment, so size and style must be set before the
// call.
int TextWidthOf(const TControl& control, const std::string& text) {
    return QFontMetrics(control.Handle()->font()).horizontalAdvance(ToQt(text));
}

int TextHeightOf(const TControl& control) {
    return QFontMetrics(control.Handle()->font()).height();
}

// A Windows bitmap of the data directory.
std::unique_ptr<QImage> LoadBitmapFile(const std::string& name) {
    const std::string path = ContestDataFilePath(name);
    // A missing or unreadable picture is no error: the caller gets null, leaves the paint box
    // hidden, and the layout closes the gap.
    if (path.empty() || !OsFileExists(path)) return nullptr;
    auto image = std::make_unique<QImage>();
    if (!image->load(QString::fromLocal8Bit(path.c_str()), "BMP")) return nullptr;
    return image;
}

// With stretch the picture fills the box whatever its proportions; otherwise it is drawn in its
// own size from the top left corner. A null image draws nothing, so the paint handlers need no
// test of their own.
void PaintPicture(TPaintBox& box, const QImage* image, bool stretch) {
    if (image == nullptr || image->isNull() || box.Width() <= 0 || box.Height() <= 0) return;
    if (stretch)
        box.Canvas().DrawImage(
            0, 0, image->scaled(box.Width(), box.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        box.Canvas().DrawImage(0, 0, *image);
}

// Only an exact match is shortened; every other caption comes back unchanged.
std::string ShortMenuCaption(const std::string& caption) {
    if (caption == "Datensicherung (Backup)") return "Backup";
    if (caption == "Datensicherung (Restore)") return "Restore";
    if (caption == "Logbuch als Liste \xF6"
                   "ffnen")
        return "Logbuch als Liste";
    return caption;
}

} // namespace

void ApplyMorvikMenuFormColours(TForm& form, TControl& picture, TLabel& makerLabel) {
    makerLabel.SetCaption(ContestProductLine());
    makerLabel.SetWidth(TextWidthOf(makerLabel, CopyrightYear));
    form.SetColor(DesktopColour);
    for (TControl* control : form.Components()) {
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            const int tag = label->Tag();
            // The Tag selects the treatment: 99 is a heading, 98 keeps the colour it has, other
            // values below 100 take the text colour, 100 to 1999 are menu labels, and from 2000 on
            // a label is left alone.
            if (tag < 100) {
                if (tag == 99)
                    label->Font().SetColor(HeadingColour);
                else if (tag != 98)
                    label->Font().SetColor(TextColour);
            } else if (tag <= 1999) {
                // The label's width is tested before it is set to 156 below. A second run
                // therefore finds 156, which is not too wide, and removes no further blanks. "
                // Beenden" on a wide label with Tag 100 becomes " Beenden".
                std::string caption = label->Caption();
                // Three of the four leading blanks go on a label too wide for the strip.
                if (tag % 100 == 0 && label->Width() > MenuLabelWidth && caption.rfind("   ", 0) == 0)
                    caption.erase(0, 3);
                label->SetCaption(ShortMenuCaption(caption));
                label->SetWidth(MenuLabelWidth);
            }
        } else if (auto* browser = dynamic_cast<TkdBrow*>(control)) {
            browser->TitlePanel.SetColor(PanelColour);
            browser->BottomPanel.SetColor(PanelColour);
            browser->Grid.SetColor(ListColour);
            browser->Grid.Font().SetColor(ListTextColour);
        } else if (auto* panel = dynamic_cast<TPanel*>(control)) {
            // A panel nested in another one keeps its colour unless its Tag is 99.
            if (panel->Parent() == &form || panel->Tag() == 99) panel->SetColor(PanelColour);
        }
    }
    picture.SetBounds(picture.Left(), picture.Top(), StripWidth, form.ClientHeight());
    if (auto* box = dynamic_cast<TPaintBox*>(&picture)) {
        // The colours are read from the globals at each painting, so a changed scheme shows with
        // the next repaint. The handler belongs to the box whose pointer it captures.
        box->OnPaint = [box](TObject*) {
            TCanvas& canvas = box->Canvas();
            // The 170 x 14 strip pattern, repeated down the picture.
            for (int y = 0; y < box->Height(); y += StripHeight) {
                canvas.Brush.Color = DesktopColour;
                canvas.FillRect(TRect{0, y, StripWidth, y + StripHeight});
                canvas.Brush.Color = MenuColour;
                canvas.FillRect(TRect{StripFrom, y, MenuLabelWidth, y + StripHeight});
            }
        };
        box->Invalidate();
    }
}

void ShowMorvikHelpContents() {
    ShowInfo(LangStr("Die Hilfe ist auf diesem System nicht verf\xFCgbar.",
                     "Help is not available on this system."));
}

// The handlers are connected after the pictures and captions are in place, and the closing layout
// call then measures the final texts.
TMorvikBrow::TMorvikBrow() : TContestBrow(nullptr, MorvikContestCode) {
    // The module window's creation has opened the contest files and the list of code '3'; what
    // follows is this edition's part of it.
    lworked.Hide();
    imgtitel.Hide();
    imglinks.Hide();
    SetCaption(MorvikWindowCaption);

    imglinks.SetName("imglinks");
    imglinks.SetTag(98);
    lUtils.SetName("lUtils");
    // Tag 98 keeps the menu colouring from changing this label's font colour; the layout sets it
    // to white.
    lUtils.SetTag(98);
    lUtils.SetCaption("f\xFCr");
    lUtils.SetTransparent(true);
    lUtils.Font().SetSize(12);
    lUtils.Font().SetStyle(fsBold);
    lUtils.SetBounds(0, 12, TextWidthOf(lUtils, lUtils.Caption()) + 4, 24);

    FMorvikTitle = LoadBitmapFile(MorvikTitlePicture);
    if (FMorvikTitle) {
        // The box takes the picture's own size because the title is painted unstretched.
        imgtitel.SetBounds(imgtitel.Left(), 0, FMorvikTitle->width(), FMorvikTitle->height());
        imgtitel.Show();
    }
    imgtitel.OnPaint = [this](TObject*) { PaintPicture(imgtitel, FMorvikTitle.get(), false); };

    lworked.SetCaption(MorvikContestCaption);
    lworked.Font().SetSize(12);
    lworked.Font().SetStyle(fsBold);
    lworked.SetBounds(lworked.Left(), lworked.Top(), TextWidthOf(lworked, MorvikContestCaption) + 12,
                      TextHeightOf(lworked) + 4);
    lworked.Show();
    FContestPicture = LoadBitmapFile(MorvikContestPicture);
    if (FContestPicture) {
        imglinks.SetBounds(imglinks.Left(), imglinks.Top(), FContestPicture->width(),
                           FContestPicture->height());
        imglinks.Show();
    }
    // Stretched, so the picture follows the box if its size differs from the bitmap's.
    imglinks.OnPaint = [this](TObject*) { PaintPicture(imglinks, FContestPicture.get(), true); };
    SetColor(DesktopColour);

    MenueBeenden.SetCaption("    Beenden");
    btnKopie.Hide();
    // The empty handler replaces the inherited one, so that even a click raised from code copies
    // nothing.
    btnKopie.OnClick = [](TObject*) {};
    RefreshCallLabel();

    lCopyright.SetCaption(ContestProductLine());
    lCopyright.SetWidth(TextWidthOf(lCopyright, lCopyright.Caption()) + 4);
    lUpdate1.SetName("lhinweisupdate");
    lUpdate1.SetCaption(MorvikUpdateNoteText);
    lUpdate2.SetName("lhinweisupdate2");
    lUpdate2.SetCaption(MorvikInstallNoteText);
    lUpdate2.SetTransparent(true);
    lUpdate1.SetTransparent(true);
    btnweitere.SetName("btnweitere");
    btnweitere.SetCaption("Weitere Programme");
    btnweitere.SetBounds(10, 0, 150, 25);
    btnweitere.OnClick = BindEvent(this, &TMorvikBrow::btnweitereClick);
    lUpdate1.Show();
    lUpdate2.Show();
    btnweitere.Show();

    btnNeu.OnClick = BindEvent(this, &TMorvikBrow::btnNeuMorvikClick);
    btnStarten.OnClick = BindEvent(this, &TMorvikBrow::btnAendernClick);
    // Double click and Enter in the list take the same way as the start button, so the call label
    // is refreshed after each of them.
    Brow.OnBrowDoppelKlick = [this] { btnAendernClick(this); };
    Brow.OnBrowEnter = [this] { btnAendernClick(this); };
    btnHilfe.OnClick = [](TObject*) { ShowMorvikHelpContents(); };
    OnKeyDown = BindEvent(this, &TMorvikBrow::FormKeyDownMorvik);
    OnResize = BindEvent(this, &TMorvikBrow::MorvikFormResize);
    // The inherited show handler runs first and this window's layout after it, so that the
    // positions set here are the ones that stay.
    OnShow = [this](TObject* sender) {
        FormShow(sender);
        MorvikFormResize(sender);
    };
    MorvikFormResize(this);
}

// Defined here because the header only forward-declares QImage, and unique_ptr needs the complete
// type to delete it.
TMorvikBrow::~TMorvikBrow() = default;

void TMorvikBrow::RefreshCallLabel() {
    lCall.SetCaption(OwnCall.empty() ? SwlNumber : OwnCall);
    // The label's width and the place of the "für" beside it depend on the caption, so a new
    // caption needs a new layout.
    MorvikFormResize(this);
}

void TMorvikBrow::btnNeuMorvikClick(TObject* Sender) {
    btnNeuClick(Sender);
    RefreshCallLabel();
}

void TMorvikBrow::btnAendernClick(TObject* Sender) {
    btnStartenClick(Sender);
    RefreshCallLabel();
}

void TMorvikBrow::FormKeyDownMorvik(TObject* Sender, uint16_t& Key, TShiftState Shift) {
    const bool start = Key == VK_RETURN || Key == VK_F10;
    if (start) {
        // Clearing Key marks it as used up before the start action runs; Shift is not looked at,
        // so Return and F10 work with any modifier.
        Key = 0;
        btnAendernClick(Sender);
        return;
    }
    FormKeyDown(Sender, Key, Shift);
}

void TMorvikBrow::btnweitereClick(TObject*) {
    Twagprogramme links;
    links.ShowModal();
}

bool TMorvikBrow::StartFirstLogIfEmpty() {
    // FilesOpen must be asked first, since the second test reads from the contest header file.
    if (!FilesOpen() || !MorvikContestListEmpty()) return false;
    Show();
    // Lets the window paint itself before the click below opens the configuration. The click runs
    // through btnNeuMorvikClick, so the call label is refreshed afterwards. The result is true
    // even if no log was created.
    Application.ProcessMessages();
    btnNeu.Click();
    return true;
}

// Lays out the window from the outside in: the menu side, picture and caption first, then the
// bottom lines, then the list in the space between, and last the call beside the title. The
// inherited FormResize runs before all this so that the bounds set here win.
void TMorvikBrow::MorvikFormResize(TObject* Sender) {
    // A wide screen scales the window once; a small one keeps the design sizes.
    ScaleFormToScreen(*this, FScaled, FScaleFactor);
    Scale = FScaleFactor > 0 ? FScaleFactor : 1.0;
    FormResize(Sender);
    const double p = Scale;
    const int cw = ClientWidth(), ch = ClientHeight();
    const int side = imageMenue.Width();

    // Call and its "für" at the top right.
    const std::string call = lCall.Caption();
    // Without a call the width of six letters is kept, so the label does not shrink to nothing.
    lCall.SetWidth(TextWidthOf(lCall, call.empty() ? std::string("XXXXXX") : call) + 8);
    lCall.SetHeight(TextHeightOf(lCall) + 2);
    // This right-aligned place lasts only without a title picture; with one, the end of the method
    // moves both labels.
    lCall.SetLeft(cw - lCall.Width() - Round(30 * p));
    lUtils.SetLeft(lCall.Left() - lUtils.Width() - Round(20 * p));

    // The contest picture, the caption and the list.
    const int pictureWidth = imglinks.Visible() ? imglinks.Width() : 0;
    const int pictureHeight = imglinks.Visible() ? imglinks.Height() : 0;
    int listLeft = 0, listTop = 0;
    if (ScreenWidth() <= 900) {
        imglinks.SetBounds(side + 10, 52, pictureWidth, pictureHeight);
        // With a menu side of 170 and a picture 100 wide, the picture starts at 180 and the list
        // at 290.
        listLeft = imglinks.Visible() ? imglinks.Left() + pictureWidth + 10 : side + 10;
        const int listWidth = std::max(cw - listLeft - 30, 100);
        const int titleHeight = imgtitel.Visible() ? imgtitel.Height() : 0;
        imgtitel.SetBounds(listLeft, 0, imgtitel.Width(), imgtitel.Height());
        // Centres the caption over the list; a caption wider than the list starts at its left edge
        // instead.
        lworked.SetBounds(listLeft + std::max((listWidth - lworked.Width()) / 2, 0),
                          std::max(titleHeight, 40), lworked.Width(), lworked.Height());
        listTop = lworked.Top() + lworked.Height() + 30;
    } else {
        imglinks.SetBounds(Round(100 * p), Round(135 * p), pictureWidth, pictureHeight);
        // Without a picture the list starts right of the menu strip.
        listLeft = imglinks.Visible() ? imglinks.Left() + pictureWidth + Round(50 * p) : side + Round(20 * p);
        const int listWidth = std::max(cw - listLeft - Round(90 * p), 100);
        // The caption's lower edge meets the picture's upper edge. At factor 1.5 the picture
        // starts at 203, so the list starts 30 lower, at 233, whatever the caption's height.
        lworked.SetBounds(listLeft + std::max((listWidth - lworked.Width()) / 2, 0),
                          imglinks.Top() - lworked.Height(), lworked.Width(), lworked.Height());
        listTop = lworked.Top() + lworked.Height() + Round(20 * p);
        imgtitel.SetLeft(listLeft);
    }
    lworked.Font().SetColor(clYellow);

    // The notes and the links button along the bottom; the list ends above them. The button keeps
    // its caption readable in a scaled font.
    btnweitere.SetBounds(btnweitere.Left(), ch - btnweitere.Height() - Round(5 * p),
                         std::max(Round(150 * p), TextWidthOf(btnweitere, btnweitere.Caption()) + 16),
                         btnweitere.Height());
    lCopyright.SetTop(btnweitere.Top() - lCopyright.Height() - Round(10 * p));
    // The notes begin right of the menu strip, and right of the copyright line where it is wider.
    const int noteLeft = std::max({side + 10, btnweitere.Left() + btnweitere.Width() + 10,
                                   lCopyright.Left() + TextWidthOf(lCopyright, lCopyright.Caption()) + 10});
    const int noteHeight = TextHeightOf(lUpdate1) + 2;
    lUpdate1.SetBounds(noteLeft, btnweitere.Top() + (btnweitere.Height() - noteHeight) / 2,
                       std::max(cw - noteLeft - Round(30 * p), 50), noteHeight);
    // Example at factor 1 with a client height of 600, a button 25 high and notes 15 high: the
    // button starts at 570, the first note at 575, this one at 556, and the list ends at 550, the
    // smaller of 560 and 550.
    lUpdate2.SetBounds(noteLeft, lUpdate1.Top() - noteHeight - Round(10 * p) + 6,
                       std::max(cw - noteLeft - Round(30 * p), 50), noteHeight);
    lUpdate2.Font().SetColor(clYellow);
    lUpdate1.Font().SetColor(TextColour);
    const int listBottom = std::min(ch - Round(40 * p), lUpdate2.Top() - 6);
    // Must use the same right margins as the two branches above, or the caption would no longer be
    // centred over the list.
    const int listWidth = std::max(cw - listLeft - (ScreenWidth() <= 900 ? 30 : Round(90 * p)), 100);
    panelListe.SetBounds(listLeft, listTop, listWidth, std::max(listBottom - listTop, 100));
    // The button row's height depends on the panel's width, so the panel gets its bounds first;
    // the list then takes the height that is left.
    const int buttonsHeight = ArrangeButtons(panelListe.Width());
    Brow.SetBounds(0, 0, panelListe.Width(), std::max(panelListe.Height() - buttonsHeight, 50));
    panelButtons.SetBounds(0, std::max(panelListe.Height() - buttonsHeight, 0), panelListe.Width(),
                           buttonsHeight);

    // Call and "für" beside the title picture (or in the top line without one).
    const int titleTop = imgtitel.Visible() ? imgtitel.Top() : 0;
    const int titleHeight = imgtitel.Visible() ? imgtitel.Height() : 40;
    const int titleRight = imgtitel.Visible() ? imgtitel.Left() + imgtitel.Width() : listLeft;
    lCall.SetTop(titleTop + (titleHeight - lCall.Height()) / 2);
    lUtils.SetTop(titleTop + (titleHeight - lUtils.Height()) / 2);
    // On a wide screen "für" and the call follow the title from left to right; on a small one the
    // call is centred in the space right of the title and "für" is placed before it.
    if (ScreenWidth() > 900 && imgtitel.Visible()) {
        lUtils.SetLeft(titleRight + Round(30 * p));
        lCall.SetLeft(lUtils.Left() + lUtils.Width() + Round(20 * p));
    } else if (imgtitel.Visible()) {
        lCall.SetLeft(titleRight + std::max((cw - titleRight - lCall.Width()) / 2, 0));
        lUtils.SetLeft(lCall.Left() - lUtils.Width() - Round(20 * p));
    }
    lCall.Font().SetColor(clWhite);
    lUtils.Font().SetColor(clWhite);
    lUtils.SetVisible(!call.empty());
    lCopyright.Show();
}
