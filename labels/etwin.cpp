/*
 * Lets the user pick, edit and save label sheet formats, and works out and draws the geometry
 * behind them. ChooseLabelSheet runs the window modally; a click in the tree reads a record into
 * the edit fields, and edits pass through NormaliseSheetFields before the two previews are
 * redrawn. Saving goes back through SheetFieldsRecord and SaveOwnLabelSheet into the file of own
 * sheets, after which the tree is rebuilt. The files share global record buffers and the global
 * DbShellStatus, so a buffer holds whatever was read last and the status must be tested before the
 * next file call. The window flags FWriting and PaintEnabled keep handlers from reacting to values
 * the code itself sets.
 */
#include "labels/etwin.h"

#include "core/responder.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "labels/kddetik.h"
#include "labels/labelprintwin.h"
#include "labels/lablproc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Starts out null, and BitBtn1Click tests it before calling, so the help button does nothing until
// a handler is installed.
void (*LabelFormatHelpHook)(int32_t topic) = nullptr;
// A plain observer pointer without ownership: the constructor sets it and the destructor clears
// it.
TEtikettenWin* TEtikettenWin::Active = nullptr;

// Opens all six files or none. After true the caller has six files to close; after false there is
// nothing left to close.
bool OpenLabelFormatFilesChecked() {
    struct TPair {
        bool (*Open)();
        void (*Close)();
    };
    static const TPair files[] = {
        {OpenLabelSheetFile, CloseLabelSheetFile},   {OpenOwnLabelSheetFile, CloseOwnLabelSheetFile},
        {OpenCardFormatFile, CloseCardFormatFile},   {OpenOwnCardFormatFile, CloseOwnCardFormatFile},
        {OpenLabelSymbolFile, CloseLabelSymbolFile}, {OpenLabelTemplateFile, CloseLabelTemplateFile},
    };
    for (std::size_t i = 0; i < std::size(files); ++i) {
        if (files[i].Open()) continue;
        // Entry i failed to open, so just the entries before it are closed. If the third file
        // fails, the first two are closed again.
        for (std::size_t k = 0; k < i; ++k)
            files[k].Close();
        return false;
    }
    return true;
}

// Reads the form's current width and height, so the form must have its size before this is called.
// Without a print window to line up with, the form is centred on the desktop.
void PlaceBesideLabelPrintWindow(TForm& form) {
    form.SetColor(PanelColour);
    if (LabelPrintWindow == nullptr) {
        form.SetPosition(poDesktopCenter);
        return;
    }
    const Tlabelalleform& w = *LabelPrintWindow;
    const int a = w.lOwnCall.Top() + w.lOwnCall.Height() + TForm::FrameHeight;
    // Centres the form in the part of the print window's client area that lies below a and to the
    // right of 170 pixels. With a window top of 100, a = 60, a client height of 700 and a form
    // height of 612, top is 160 + (700 - 672) / 2 = 174.
    const int top = w.Top() + a + (w.ClientHeight() - (form.Height() + a)) / 2;
    const int left = w.Left() + 170 + (w.ClientWidth() - (form.Width() + 170)) / 2;
    form.SetPosition(poDesigned);
    // The clamp to 0 matters when the form is larger than the space it is centred in, which can
    // make the offsets negative.
    form.SetBounds(std::max(0, left), std::max(0, top), form.Width(), form.Height());
}

// ---- logic ----

TPitchEnable NormaliseSheetFields(TSheetFields& f, bool countRowEnabled, bool countColumnEnabled) {
    // A pitch runs from the start of one label to the start of the next, so it may not be smaller
    // than the label. With a height of 3.8 and a pitch of 3.0 the pitch becomes 3.8.
    if (f.Hoehe > f.VertAbstand) f.VertAbstand = f.Hoehe;
    if (f.Breite > f.HorizAbstand) f.HorizAbstand = f.Breite;
    TPitchEnable enable;
    // AnzSpalte counts the labels down a column and so governs the vertical pitch; AnzZeile counts
    // those across a row and governs the horizontal one. With a single label there is no next one
    // to measure to, so the pitch is tied to the label size and its field is locked.
    if (f.AnzSpalte == 1) {
        enable.Vert = false;
        f.VertAbstand = f.Hoehe;
    } else {
        enable.Vert = countColumnEnabled;
    }
    if (f.AnzZeile == 1) {
        enable.Horiz = false;
        f.HorizAbstand = f.Breite;
    } else {
        enable.Horiz = countRowEnabled;
    }
    // Format 9 is continuous paper, whose width follows from the labels: one label, a pitch for
    // each further one, and the left margin on both sides. Three labels of 5 cm with a pitch of
    // 5.5 and a margin of 0.5 give 5 + 2 * 5.5 + 2 * 0.5 = 17 cm.
    if (f.FormatBlatt == 9) {
        if (f.AnzZeile == 0) f.AnzZeile = 1;
        if (f.AnzZeile == 1)
            f.ContinuousWidth = 2 * f.LinkerRand + f.Breite;
        else
            f.ContinuousWidth = f.Breite + (f.AnzZeile - 1) * f.HorizAbstand + 2 * f.LinkerRand;
    }
    return enable;
}

// Gives the paper size in centimetres, or false if none can be worked out. For continuous paper it
// may fill in AnzZeile and ContinuousWidth in f, so callers pass a copy or carry the changes back
// themselves.
bool SheetFieldsPaperSize(TSheetFields& f, double& width, double& height) {
    if (f.FormatBlatt != 9) return PaperSizeCm(f.FormatBlatt, width, height);
    height = ContinuousPaperHeightCm;
    // Zero stands for a width not worked out yet. A width already present is taken as it is, even
    // if the label fields have changed since; NormaliseSheetFields is what recomputes it.
    if (f.ContinuousWidth == 0) {
        if (f.Breite == 0) return false;
        if (f.AnzZeile == 0) {
            f.AnzZeile = 1;
            f.ContinuousWidth = f.Breite;
        } else if (f.AnzZeile == 1) {
            f.ContinuousWidth = f.Breite + 2 * f.LinkerRand;
        } else {
            f.ContinuousWidth = f.AnzZeile * f.HorizAbstand + 2 * f.LinkerRand;
        }
    }
    width = f.ContinuousWidth;
    return width > 0;
}

// Leaves Name, Marke and Header zeroed; the name is set by btnUebernahmeClick and the other two by
// SaveOwnLabelSheet.
TLabelSheetRec SheetFieldsRecord(const TSheetFields& f) {
    TLabelSheetRec rec;
    // Clears padding and unset fields too, because the record is later copied byte for byte into
    // the file buffer.
    std::memset(&rec, 0, sizeof rec);
    rec.ObererRand = f.ObererRand;
    rec.LinkerRand = f.LinkerRand;
    rec.Hoehe = f.Hoehe;
    rec.Breite = f.Breite;
    rec.HorizAbstand = f.HorizAbstand;
    rec.VertAbstand = f.VertAbstand;
    rec.Innendurchmesser = f.Innendurchmesser;
    rec.AnzZeile = f.AnzZeile;
    rec.AnzSpalte = f.AnzSpalte;
    rec.FormatBlatt = static_cast<uint8_t>(std::clamp(f.FormatBlatt, 0, 9));
    // A paper width is stored for continuous paper alone; for the other formats PaperSizeCm
    // supplies it from the format number.
    rec.BlattBreite = f.FormatBlatt == 9 ? f.ContinuousWidth : 0;
    return rec;
}

namespace {

void Arrow(TCanvas& c, int x, int y, int dx, int dy) {
    // A small open arrow head at (x, y) pointing along (dx, dy).
    const int s = 4;
    if (dx != 0) {
        c.MoveTo(x, y);
        c.LineTo(x - dx * s, y - s);
        c.MoveTo(x, y);
        c.LineTo(x - dx * s, y + s);
    } else {
        c.MoveTo(x, y);
        c.LineTo(x - s, y - dy * s);
        c.MoveTo(x, y);
        c.LineTo(x + s, y - dy * s);
    }
}

void DimensionH(TCanvas& c, int x0, int x1, int y) {
    c.MoveTo(x0, y);
    c.LineTo(x1, y);
    // The direction points away from the line, so both heads have their tips on the measured edges
    // and open inwards.
    Arrow(c, x0, y, -1, 0);
    Arrow(c, x1, y, 1, 0);
}

void DimensionV(TCanvas& c, int x, int y0, int y1) {
    c.MoveTo(x, y0);
    c.LineTo(x, y1);
    Arrow(c, x, y0, 0, -1);
    Arrow(c, x, y1, 0, 1);
}

} // namespace

// Draws the first label enlarged with its neighbours, the paper edge and the dimension lines, and
// returns each caption with the position it was given. Sizes of zero or less, or a paper size that
// can't be worked out, draw nothing and return an empty list.
std::vector<TCloseUpText> PaintSheetCloseUp(TCanvas& canvas, const TSheetFields& input, int W, int H,
                                            TColor paperColour) {
    std::vector<TCloseUpText> texts;
    // A working copy, since SheetFieldsPaperSize may fill in the count and the width.
    TSheetFields f = input;
    if (f.Hoehe <= 0 || f.Breite <= 0 || W <= 0 || H <= 0) return texts;
    double paperWidth = 0;
    double paperHeight = 0;
    if (!SheetFieldsPaperSize(f, paperWidth, paperHeight)) return texts;
    // Pixels per centimetre, chosen so that label plus margin fill at most half the box each way.
    // In a 264 by 250 box, a label 10 wide and 4 high with margins of 1 gives min(125 / 5, 132 /
    // 11) = 12. The label is then 120 by 48 pixels, with x0 = 132 - 60 = 72 and y0 = 150 - 24 =
    // 126, and the paper starts at px = 60, py = 114.
    const double s = std::min(0.5 * H / (f.Hoehe + f.ObererRand), 0.5 * W / (f.Breite + f.LinkerRand));
    const int cx = W / 2;
    const int cy = RoundHalfEven(0.6 * H);
    const int x0 = cx - RoundHalfEven(s * f.Breite / 2);
    const int x1 = cx + RoundHalfEven(s * f.Breite / 2);
    const int y0 = cy - RoundHalfEven(s * f.Hoehe / 2);
    const int y1 = cy + RoundHalfEven(s * f.Hoehe / 2);
    const int px = x0 - RoundHalfEven(s * f.LinkerRand);
    const int py = y0 - RoundHalfEven(s * f.ObererRand);
    const int pw = RoundHalfEven(paperWidth * s);
    const int ph = RoundHalfEven(paperHeight * s);
    const bool continuous = f.FormatBlatt == 9;

    canvas.Brush = TBrush{paperColour, bsSolid};
    canvas.FillRect(TRect{px, py, px + pw, py + ph});
    canvas.Pen = TPen{clBlack, 1, psSolid};
    canvas.MoveTo(px, py + ph);
    canvas.LineTo(px, py);
    canvas.LineTo(px + pw, py);
    // Cut sheets get just their left and top edges; continuous paper also gets its right edge.
    if (continuous) canvas.LineTo(px + pw, py + ph);

    // Taking the larger of pitch and label size keeps neighbours from overlapping when a pitch is
    // still 0 or too small.
    const int stepX = RoundHalfEven(std::max(f.HorizAbstand, f.Breite) * s);
    const int stepY = RoundHalfEven(std::max(f.VertAbstand, f.Hoehe) * s);
    // Continuous paper has no row count of its own, so 100 serves as an upper limit; the loop
    // stops earlier once a row starts below the box.
    const int rows = continuous ? 100 : f.AnzSpalte;
    canvas.Pen = TPen{RGB(128, 128, 128), 1, psSolid};
    canvas.Brush = TBrush{clWhite, bsSolid};
    for (int c = 0; c < f.AnzZeile; ++c) {
        const int lx = x0 + c * stepX;
        if (lx > W) break;
        for (int r = 0; r < rows; ++r) {
            const int ly = y0 + r * stepY;
            if (ly > H) break;
            canvas.RoundRect(lx, ly, lx + (x1 - x0), ly + (y1 - y0), 10, 10);
        }
    }
    if (continuous) {
        const int d = RoundHalfEven(0.4 * s);
        const int step = RoundHalfEven(1.25 * s);
        canvas.Brush = TBrush{clBtnFace, bsSolid};
        canvas.Pen = TPen{clBlack, 1, psSolid};
        const int leftX = px + RoundHalfEven(0.5 * s);
        const int rightX = px + pw - RoundHalfEven(0.5 * s) - d;
        // The holes have a diameter of 0.4 cm and repeat every 1.25 cm. At a very small scale the
        // step rounds to 0 and y would stop advancing, so the test on step is what ends the loop
        // then.
        for (int y = py + RoundHalfEven(0.85 * s); step > 0 && y <= H; y += step) {
            canvas.Ellipse(leftX, y, leftX + d, y + d);
            canvas.Ellipse(rightX, y, rightX + d, y + d);
        }
    }

    const bool german = ProgLanguage == 1;
    const std::string widthText = german ? " Breite " : " width ";
    const std::string heightText = german ? "H\xF6he " : "height ";
    const std::string topText = german ? " Oberer Rand " : " top margin ";
    const std::string leftText = german ? " Linker Rand " : " left margin ";
    canvas.Pen = TPen{clBlack, 1, psSolid};
    // Captions are written without a background, so they don't blot out the lines and labels under
    // them.
    canvas.Brush.Style = bsClear;
    canvas.Font.SetColor(clBlack);
    const int th = canvas.TextHeight("Hg");
    // Each caption takes the first of its places that stays clear of the captions placed before it,
    // preferring places inside the box; small margins or labels would otherwise stack them.
    std::vector<TRect> placed;
    // The comparisons are strict, so captions that merely touch along an edge count as clear of
    // each other.
    auto clear = [&](const TRect& r) {
        for (const TRect& p : placed)
            if (r.Left < p.Right && p.Left < r.Right && r.Top < p.Bottom && p.Top < r.Bottom) return false;
        return true;
    };
    // Tries the places in order, first for one that is clear and inside the box, then for one that
    // is just clear. If both passes fail the first place is used even though it overlaps, so a
    // caption is drawn in any case and the list of places must not be empty.
    auto text = [&](const std::string& t, std::initializer_list<TPoint> places) {
        const int tw = canvas.TextWidth(t);
        auto rect = [&](const TPoint& p) { return TRect{p.X, p.Y, p.X + tw, p.Y + th}; };
        auto inside = [&](const TRect& r) {
            return r.Left >= 0 && r.Top >= 0 && r.Right <= W && r.Bottom <= H;
        };
        const TPoint* chosen = nullptr;
        for (const TPoint& p : places)
            if (chosen == nullptr && clear(rect(p)) && inside(rect(p))) chosen = &p;
        for (const TPoint& p : places)
            if (chosen == nullptr && clear(rect(p))) chosen = &p;
        if (chosen == nullptr) chosen = places.begin();
        canvas.TextOut(chosen->X, chosen->Y, t);
        texts.push_back({t, chosen->X, chosen->Y});
        placed.push_back(rect(*chosen));
    };
    // Width of the first label.
    const int ww = canvas.TextWidth(widthText);
    // A label too low for a line of text gets its width caption underneath. With a text height of
    // 13, that applies to labels under 15 pixels high.
    const bool widthBelow = (y1 - y0) < th + 2;
    const int wy = widthBelow ? y1 + 4 : y0 + 4;
    DimensionH(canvas, x0, x1, widthBelow ? y1 + 2 : y0 + th / 2 + 4);
    // Centres the caption in the label, or starts it to the right of the label if fewer than 20
    // pixels would be left over. For x0 = 72, x1 = 192 and a caption 40 wide, wx is 72 + (120 -
    // 40) / 2 = 112.
    const int wx = x1 - x0 < ww + 20 ? x1 + 4 : x0 + (x1 - x0 - ww) / 2;
    text(widthText, {TPoint{wx, wy}, TPoint{wx, y1 + 4}});
    // Height of the first label.
    const int hw = canvas.TextWidth(heightText);
    const int hx = x0 + 4;
    DimensionV(canvas, hx, y0, y1);
    const int besideY = y0 + (y1 - y0 - th) / 2;
    // The caption goes inside when there is room beside the dimension line and for two lines of
    // text, one of them the width caption. The other branch reads placed.back(), which is the
    // width caption, so that one has to be placed first.
    if (x1 - x0 >= hw + 12 && (y1 - y0) >= 2 * th + 4)
        text(heightText, {TPoint{hx + 4, besideY + th / 2}, TPoint{x1 + 4, besideY}});
    else
        text(heightText, {TPoint{x1 + 4, besideY}, TPoint{x1 + 4, placed.back().Bottom + 2},
                          TPoint{x1 + 4, placed.back().Top - th - 2}});
    // Margins: the top one in its gap, else above the paper's edge.
    const int mx = x0 + (x1 - x0) / 2;
    DimensionV(canvas, mx, py, y0);
    const int topWidth = canvas.TextWidth(topText);
    text(topText, {TPoint{mx + 4, py + std::max(0, (y0 - py - th) / 2)}, TPoint{mx + 4, py - th - 2},
                   TPoint{mx - topWidth - 4, py - th - 2}});
    DimensionH(canvas, px, x0, y1 + th + 8);
    // Centres the caption under the left margin without running off the box. With px = 60, x0 = 72
    // and a caption 60 wide, lx is 60 - 30 + 6 = 36, which puts its middle at 66, halfway across
    // the margin.
    const int lx = std::max(0, px - canvas.TextWidth(leftText) / 2 + (x0 - px) / 2);
    text(leftText, {TPoint{lx, y1 + th + 10}, TPoint{lx, y1 + 2 * th + 12}});
    return texts;
}

// Returns the first fault as text for the user, or an empty string if the fields make a usable
// sheet. Both the save button and the OK button rely on this test.
std::string SheetFieldsFault(const TSheetFields& f, const std::string& name) {
    if (TrimWhite(name).empty()) return "Bitte geben Sie dem Etikettenblatt einen Namen.";
    // Written as a negated comparison, so a value that is not a number is refused as well. The
    // literal is split because the e after \xDF would otherwise be read as another hex digit.
    if (!(f.Hoehe > 0))
        return "Die H\xF6he der Etiketten muss gr\xF6\xDF"
               "er als 0 sein.";
    if (!(f.Breite > 0))
        return "Die Breite der Etiketten muss gr\xF6\xDF"
               "er als 0 sein.";
    if (f.AnzZeile < 1) return "Die Anzahl pro Zeile muss mindestens 1 sein.";
    // Continuous paper takes its rows from the form length.
    if (f.AnzSpalte < 1 && f.FormatBlatt != 9) return "Die Anzahl pro Spalte muss mindestens 1 sein.";
    return {};
}

// Stores edited either as a new own sheet or over the one named by shownOwnKey, which is empty if
// no own sheet is shown. savedName is set on success alone; on a failed store the user gets a
// message here, so the caller just returns.
bool SaveOwnLabelSheet(const TLabelSheetRec& edited, const std::string& shownOwnKey, std::string& savedName) {
    if (OwnLabelSheetFile == nullptr) return false;
    const std::string name = edited.Name.Get();
    if (TrimWhite(name).empty() || edited.Hoehe <= 0 || edited.Breite <= 0) return false;
    // Refers to the file's shared record buffer, so each read below changes what own holds, and
    // whatever is written into own is what AddRecord or UpdateRecord stores.
    TLabelSheetRec& own = *reinterpret_cast<TLabelSheetRec*>(OwnLabelSheetBuffer);
    std::string shownName;
    bool shownFound = false;
    if (!shownOwnKey.empty()) {
        // Reads the shown sheet afresh, so that the rewrite below starts from its stored record
        // whatever was in the buffer before.
        OwnLabelSheetFile->ReadFind(1, PadStr(shownOwnKey, 30));
        shownFound = DbShellStatus == 0;
        if (shownFound) shownName = own.Name.Get();
    }
    bool stored = false;
    // With no own sheet shown, shownName is empty and the question comes up for any name. If the
    // user declines while an own sheet is shown, that sheet is rewritten under the new name; an
    // unchanged name goes to the rewrite without a question.
    if (name != shownName && AskYesNo(name + " als neues Etikettenblatt speichern?")) {
        OwnLabelSheetFile->ClearRecord();
        std::memcpy(&own, &edited, sizeof own);
        std::memset(own.Header, 0, sizeof own.Header);
        own.Marke.Set("Eigene");
        OwnLabelSheetFile->AddRecord();
        stored = DbShellStatus == 0;
    } else if (shownFound) {
        // Only the own sheet shown is rewritten; a standard sheet never is.
        TLabelSheetRec rec = edited;
        // Header, Marke and BlattBreite are taken from the record just read, so a rewrite leaves
        // them as stored. They have to be picked up before the copy into own overwrites them.
        std::memcpy(rec.Header, own.Header, sizeof rec.Header);
        rec.Marke = own.Marke;
        rec.BlattBreite = own.BlattBreite;
        std::memcpy(&own, &rec, sizeof own);
        OwnLabelSheetFile->UpdateRecord();
        stored = DbShellStatus == 0;
    }
    if (!stored) {
        // This lookup sets DbShellStatus again, and its result picks the message: a sheet already
        // found under that name, or a failure of another kind.
        OwnLabelSheetFile->ReadFind(1, FormatKey("Eigene", name));
        ShowInfo(DbShellStatus == 0 ? "Etikettenblatt bereits vorhanden!"
                                    : "Fehler beim Speichern des Etikettenblattes!");
        return false;
    }
    savedName = own.Name.Get();
    return true;
}

// ---- the window ----

// The node of the own format just saved: first among the own ones, else the first in tree order
// whose text is the name.
TTreeNode* FindFormatNode(TTreeView& tree, const std::string& name) {
    for (TTreeNode* root : tree.Roots())
        if (TrimWhite(root->Text()) == "Eigene")
            for (TTreeNode* node : root->Children())
                if (node->Text() == name) return node;
    for (TTreeNode* root : tree.Roots()) {
        if (root->Text() == name) return root;
        for (TTreeNode* node : root->Children())
            if (node->Text() == name) return node;
    }
    return nullptr;
}

namespace {

void SetupEdit(TkdEdit& edit, kdeditdatatype type, const std::string& mask) {
    edit.SetDataType(type);
    edit.SetPictureMask(mask);
}

} // namespace

// Lays out the controls, connects the handlers and then opens both sheet files. A failure to open
// is reported through FilesFailed instead of an exception, so the caller has to test it before
// showing the window.
TEtikettenWin::TEtikettenWin() {
    Active = this;
    SetCaption("Etikettenformate");
    SetClientSize(800, 612);
    PlaceBesideLabelPrintWindow(*this);

    eSortName.SetBounds(8, 8, 80, 26);
    eSortName.SetCaption("Name");
    eSortGroesse.SetBounds(92, 8, 80, 26);
    eSortGroesse.SetCaption("Gr\xF6\xDF"
                            "e");
    eSortFormat.SetBounds(176, 8, 80, 26);
    eSortFormat.SetCaption("Format");
    // The shared group index makes the three buttons exclusive, so one sort order is shown as
    // pressed at a time.
    for (TSpeedButton* b : {&eSortName, &eSortGroesse, &eSortFormat}) {
        b->SetGroupIndex(1);
    }
    eSortName.SetDown(true);
    eSortName.OnClick = BindEvent(this, &TEtikettenWin::eSortNameClick);
    eSortGroesse.OnClick = BindEvent(this, &TEtikettenWin::eSortGroesseClick);
    eSortFormat.OnClick = BindEvent(this, &TEtikettenWin::eSortFormatClick);
    eMarken.SetBounds(8, 40, 250, 460);
    eMarken.OnChange = [this](TObject* sender, TTreeNode* node) { eMarkenChange(sender, node); };
    eMarken.OnClick = BindEvent(this, &TEtikettenWin::eMarkenClick);

    BlattUntergrund.SetBounds(268, 8, 250, 250);
    BlattUntergrund.SetBevelOuter(bvLowered);
    Blatt.SetColor(RGB(255, 255, 208));
    Blatt.SetBevelOuter(bvNone);
    BlattBox.OnPaint = BindEvent(this, &TEtikettenWin::BlattBoxPaint);
    EtiketteUntergrund.SetBounds(528, 8, 264, 250);
    EtiketteUntergrund.SetBevelOuter(bvLowered);
    EtikBox.SetBounds(0, 0, 264, 250);
    EtikBox.OnPaint = BindEvent(this, &TEtikettenWin::EtikBoxPaint);
    // Step 3 of the opening: the frame one pixel larger on each side, the box at (1, 1) in it.
    Blatt.SetBounds(9, 9, 232, 232);
    BlattBox.SetBounds(1, 1, 230, 230);

    const struct {
        TLabel* Caption;
        TControl* Edit;
        const char* Text;
        int Left;
        int Top;
        int EditWidth;
    } fields[] = {
        {&lName, &eName, "Name:", 268, 270, 190},
        {&lFormatBlatt, &eFormatBlatt, "Format:", 268, 300, 240},
        {&lObererRand, &eObererRand, "Oberer Rand:", 268, 334, 70},
        {&lLinkerRand, &eLinkerRand, "Linker Rand:", 536, 334, 70},
        {&lHoeheADM, &eHoeheADM, "H\xF6he:", 268, 364, 70},
        {&lBreite, &eBreite, "Breite:", 536, 364, 70},
        {&lAnzZeile, &eAnzZeile, "Anzahl pro Zeile:", 268, 394, 70},
        {&lAnzSpalte, &eAnzSpalte, "Anzahl pro Spalte:", 536, 394, 70},
        {&lHorizAbstand, &eHorizAbstand, "Horizontal.Abstand:", 268, 424, 70},
        {&lVertAbstand, &eVertAbstand, "Vertikaler Abstand:", 536, 424, 70},
        {&lIDM, &eIDM, "Innendurchmesser:", 268, 454, 70},
    };
    for (const auto& f : fields) {
        f.Caption->SetBounds(f.Left, f.Top + 3, 140, 20);
        f.Caption->SetCaption(f.Text);
        f.Edit->SetBounds(f.Left + 145, f.Top, f.EditWidth, 24);
    }
    SetupEdit(eName, dtString, "ccccccccccccccc");
    eName.SetMaxLength(15);
    for (TkdEdit* e :
         {&eObererRand, &eLinkerRand, &eHoeheADM, &eBreite, &eHorizAbstand, &eVertAbstand, &eIDM})
        SetupEdit(*e, dtDouble, "##.##");
    SetupEdit(eAnzZeile, dtByte, "###");
    SetupEdit(eAnzSpalte, dtByte, "###");
    // Hidden, yet still filled by WriteFields and read by ReadFields, so the value stored in a
    // sheet survives an edit.
    lIDM.Hide();
    eIDM.Hide();
    eFormatBlatt.SetStyle(csDropDownList);
    // The position in the list is the format number itself: ReadFields takes ItemIndex as
    // FormatBlatt. The entries must therefore stay in the order 0 to 9.
    for (int i = 0; i <= 9; ++i)
        eFormatBlatt.AddItem(PaperFormatText(i));
    eFormatBlatt.SetItemIndex(2);
    eFormatBlatt.OnChange = BindEvent(this, &TEtikettenWin::eFormatBlattChange);
    for (TkdEdit* e : {&eObererRand, &eLinkerRand, &eHoeheADM, &eBreite, &eAnzSpalte, &eAnzZeile, &eIDM})
        e->OnChange = BindEvent(this, &TEtikettenWin::eObererRandChange);
    // The pitches are checked on leaving the field, not at each change. With a label height of 5,
    // the first digit of a pitch of 12 would otherwise be raised from 1 to 5 while the user is
    // still typing.
    eVertAbstand.OnExit = BindEvent(this, &TEtikettenWin::eObererRandChange);
    eHorizAbstand.OnExit = BindEvent(this, &TEtikettenWin::eObererRandChange);
    for (TkdEdit* e : {&eName, &eHoeheADM, &eBreite, &eIDM})
        e->OnKeyPress = [this](TObject* sender, char& key) { eNameKeyPress(sender, key); };

    const struct {
        TButton* Button;
        const char* Text;
        int Left;
        int Top;
        int Width;
    } buttons[] = {
        {&btnaendernformat, "Etikettenformat \xE4ndern...", 268, 486, 250},
        {&btnNeuFormat, "Neues Etikettenformat erstellen", 528, 486, 264},
        {&btnUebernahme,
         "\xDC"
         "bernehmen",
         640, 270, 152},
        {&btnOK,
         "\xDC"
         "bernehmen",
         372, 524, 130},
        {&btnCancel, "Abbrechen", 512, 524, 130},
        {&btnHilfe, "Hilfe", 652, 524, 130},
    };
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, b.Top, b.Width, 28);
        b.Button->SetCaption(b.Text);
    }
    btnUebernahme.OnClick = BindEvent(this, &TEtikettenWin::btnUebernahmeClick);
    btnOK.OnClick = BindEvent(this, &TEtikettenWin::btnOKClick);
    btnCancel.OnClick = BindEvent(this, &TEtikettenWin::btnCancelClick);
    btnHilfe.OnClick = BindEvent(this, &TEtikettenWin::BitBtn1Click);
    btnaendernformat.OnClick = BindEvent(this, &TEtikettenWin::btnaendernformatClick);
    btnNeuFormat.OnClick = BindEvent(this, &TEtikettenWin::btnNeuFormatClick);
    const char* hints[] = {"Sollte Ihr Etikettenformat nicht in dieser Liste vorhanden sein,",
                           "so k\xF6nnen Sie unter dem Hauptmen\xFCpunkt <Daten - Etikettenformate>",
                           "in diese Liste ein neues Etikettenformat eintragen."};
    TLabel* hintLabels[] = {&lHinweis1, &lHinweis2, &lHinweis3};
    for (int i = 0; i < 3; ++i) {
        // Below the buttons and across the window: the lines are longer than the tree is wide.
        hintLabels[i]->SetBounds(8, 560 + 16 * i, 780, 16);
        hintLabels[i]->SetCaption(hints[i]);
    }
    btnUebernahme.SetEnabled(false);
    btnOK.SetEnabled(false);

    FStandardOpen = OpenLabelSheetFile();
    if (FStandardOpen) FOwnOpen = OpenOwnLabelSheetFile();
    if (!FStandardOpen || !FOwnOpen) {
        if (FStandardOpen) CloseLabelSheetFile();
        // The file has just been closed, and clearing the flag keeps the destructor from closing
        // it a second time.
        FStandardOpen = false;
        FilesFailed = true;
        return;
    }
    FillTree();
    // Filling the tree leaves the buffer of own sheets in the state of the last read; it is
    // emptied because no sheet is shown yet.
    OwnLabelSheetFile->ClearRecord();
    SetFieldsEnabled(false);
}

TEtikettenWin::~TEtikettenWin() {
    if (FStandardOpen) CloseLabelSheetFile();
    if (FOwnOpen) CloseOwnLabelSheetFile();
    // Another window may have set Active since, and its pointer must stay.
    if (Active == this) Active = nullptr;
}

// The list type is spelled out because the controls are of different classes and have to be taken
// as TControl pointers. btnOKClick later reads the state of eHoeheADM to tell whether the fields
// are open for editing.
void TEtikettenWin::SetFieldsEnabled(bool enabled) {
    for (TControl* c : std::initializer_list<TControl*>{&eName, &eFormatBlatt, &eObererRand, &eLinkerRand,
                                                        &eHoeheADM, &eBreite, &eAnzZeile, &eAnzSpalte,
                                                        &eHorizAbstand, &eVertAbstand, &eIDM})
        c->SetEnabled(enabled);
}

// Rebuilds the tree from both files in the order of SortKey, the standard sheets first and then
// the own ones under a single root. That root is added even if there are no own sheets.
void TEtikettenWin::FillTree() {
    // Holds back painting and also eMarkenChange, which would otherwise react to nodes going away
    // and load sheets while the files are being walked.
    PaintEnabled = false;
    eMarken.Clear();
    TLabelSheetRec& standard = *reinterpret_cast<TLabelSheetRec*>(LabelSheetBuffer);
    TTreeNode* brandNode = nullptr;
    std::string previous;
    bool first = true;
    for (LabelSheetFile->ReadFirst(SortKey); DbShellStatus == 0; LabelSheetFile->ReadNext(SortKey)) {
        const std::string brand = standard.Marke.Get();
        // A record without a brand ends the list, including whatever follows it in this order.
        if (brand.empty()) break;
        // Only neighbouring records share a root. If the sort order yields the brands A, A, B, A,
        // the tree shows A, B and A again.
        if (first || brand != previous) brandNode = eMarken.AddRoot(brand);
        first = false;
        previous = brand;
        eMarken.AddChild(brandNode, standard.Name.Get());
    }
    TTreeNode* own = eMarken.AddRoot("Eigene");
    const TLabelSheetRec& ownRec = *reinterpret_cast<TLabelSheetRec*>(OwnLabelSheetBuffer);
    for (OwnLabelSheetFile->ReadFirst(SortKey); DbShellStatus == 0; OwnLabelSheetFile->ReadNext(SortKey))
        eMarken.AddChild(own, ownRec.Name.Get());
    // The own buffer is the sheet shown again, so a rewrite never reaches another record.
    if (!FShownOwnKey.empty()) OwnLabelSheetFile->ReadFind(1, PadStr(FShownOwnKey, 30));
    PaintEnabled = true;
    BlattBox.Invalidate();
    EtikBox.Invalidate();
}

TSheetFields TEtikettenWin::ReadFields() {
    TSheetFields f;
    eObererRand.GetValue(f.ObererRand);
    eLinkerRand.GetValue(f.LinkerRand);
    eHoeheADM.GetValue(f.Hoehe);
    eBreite.GetValue(f.Breite);
    eHorizAbstand.GetValue(f.HorizAbstand);
    eVertAbstand.GetValue(f.VertAbstand);
    eIDM.GetValue(f.Innendurchmesser);
    eAnzZeile.GetValue(f.AnzZeile);
    eAnzSpalte.GetValue(f.AnzSpalte);
    // ItemIndex is -1 when nothing is selected, which is taken as format 0.
    f.FormatBlatt = std::max(0, eFormatBlatt.ItemIndex());
    // Continuous width has no edit field of its own; it travels through this member, so code that
    // loads another sheet must set it as well.
    f.ContinuousWidth = ContinuousWidth;
    return f;
}

void TEtikettenWin::WriteFields(const TSheetFields& f, const std::string& name) {
    // The old flag is put back at the end, so a caller that had already set it stays protected.
    // While it is set, AfterExitAll and eFormatBlattChange return at once; otherwise they could
    // work on a mixture of old and new values.
    const bool writing = FWriting;
    FWriting = true;
    eName.SetValue(name);
    eObererRand.SetValue(f.ObererRand);
    eLinkerRand.SetValue(f.LinkerRand);
    eHoeheADM.SetValue(f.Hoehe);
    eBreite.SetValue(f.Breite);
    eHorizAbstand.SetValue(f.HorizAbstand);
    eVertAbstand.SetValue(f.VertAbstand);
    eIDM.SetValue(f.Innendurchmesser);
    eAnzZeile.SetValue(f.AnzZeile);
    eAnzSpalte.SetValue(f.AnzSpalte);
    eFormatBlatt.SetItemIndex(std::clamp(f.FormatBlatt, 0, 9));
    FWriting = writing;
}

// Brings the fields into line after an edit. Just the fields NormaliseSheetFields can alter are
// written back, so the label size and margins being typed are left alone.
void TEtikettenWin::AfterExitAll() {
    if (FWriting) return;
    TSheetFields f = ReadFields();
    // Passing the state of the count fields keeps the pitches locked while a standard sheet is
    // shown, since its count fields are disabled.
    const TPitchEnable enable = NormaliseSheetFields(f, eAnzZeile.Enabled(), eAnzSpalte.Enabled());
    ContinuousWidth = f.ContinuousWidth;
    FWriting = true;
    eHorizAbstand.SetValue(f.HorizAbstand);
    eVertAbstand.SetValue(f.VertAbstand);
    eAnzZeile.SetValue(f.AnzZeile);
    FWriting = false;
    eHorizAbstand.SetEnabled(enable.Horiz);
    eVertAbstand.SetEnabled(enable.Vert);
    BlattBox.Invalidate();
    EtikBox.Invalidate();
}

// Loads the chosen sheet into the fields. A brand node or a record that can't be found empties and
// locks them; standard sheets are shown locked, own sheets open for editing.
void TEtikettenWin::eMarkenChange(TObject*, TTreeNode* node) {
    if (!PaintEnabled || node == nullptr) return;
    btnUebernahme.SetEnabled(false);
    // Cleared first and set again for an own sheet alone, so that a save made from a standard
    // sheet can't rewrite the own sheet shown before it.
    FShownOwnKey.clear();
    auto clear = [this] {
        WriteFields(TSheetFields{}, "");
        btnOK.SetEnabled(false);
        SetFieldsEnabled(false);
        ContinuousWidth = 0;
        eFormatBlatt.SetItemIndex(2);
        // Painting the paper in the colour of its background makes the sheet disappear while there
        // is nothing to show.
        Blatt.SetColor(BlattUntergrund.Color());
    };
    if (node->Parent() == nullptr) {
        SheetBrand = node->Text();
        SheetName.clear();
        clear();
    } else {
        SheetName = node->Text();
        SheetBrand = node->Parent()->Text();
        const std::string key = FormatKey(SheetBrand, SheetName);
        const bool own = TrimWhite(SheetBrand) == "Eigene";
        TDbFile* file = own ? OwnLabelSheetFile : LabelSheetFile;
        file->ReadFind(1, key);
        if (DbShellStatus != 0) {
            clear();
        } else {
            const TLabelSheetRec& rec =
                *reinterpret_cast<const TLabelSheetRec*>(own ? OwnLabelSheetBuffer : LabelSheetBuffer);
            TSheetFields f;
            f.ObererRand = rec.ObererRand;
            f.LinkerRand = rec.LinkerRand;
            f.Hoehe = rec.Hoehe;
            f.Breite = rec.Breite;
            f.HorizAbstand = rec.HorizAbstand;
            f.VertAbstand = rec.VertAbstand;
            f.Innendurchmesser = rec.Innendurchmesser;
            f.AnzZeile = rec.AnzZeile;
            f.AnzSpalte = rec.AnzSpalte;
            // The list has entries up to 9, so a stored number beyond that falls back to 2, the
            // same entry used when the fields are empty.
            f.FormatBlatt = rec.FormatBlatt <= 9 ? rec.FormatBlatt : 2;
            WriteFields(f, SheetName);
            btnOK.SetEnabled(true);
            SetFieldsEnabled(own);
            if (own) {
                FShownOwnKey = key;
                btnUebernahme.SetEnabled(true);
            }
            // Must be set before AfterExitAll, which reads the width through ReadFields; otherwise
            // the width of the previous sheet would be carried over.
            ContinuousWidth = rec.BlattBreite;
            AfterExitAll();
            Blatt.SetColor(RGB(255, 255, 208));
            // For continuous paper AfterExitAll has just replaced the width with a computed one;
            // the width stored in the record takes precedence.
            if (rec.BlattBreite > 0) ContinuousWidth = rec.BlattBreite;
        }
    }
    // Runs for the emptied fields too, so the preview frame takes on the proportions of the format
    // now selected.
    eFormatBlattChange(nullptr);
}

// Acts only after btnaendernformatClick has opened the fields. Loading the selected node again at
// the end shows the stored sheet, which also discards edits the user chose not to save.
void TEtikettenWin::eMarkenClick(TObject*) {
    if (!EditPending) return;
    if (btnUebernahme.Enabled() && btnUebernahme.Visible() && AskYesNo("\xC4nderungen speichern?"))
        btnUebernahmeClick(nullptr);
    EditPending = false;
    eMarkenChange(nullptr, eMarken.Selected());
}

// The sort handlers differ just in the key number, by which FillTree then walks both files. Key 1
// is also the one used for looking up a sheet by brand and name.
void TEtikettenWin::eSortNameClick(TObject*) {
    SortKey = 1;
    FillTree();
}

void TEtikettenWin::eSortGroesseClick(TObject*) {
    SortKey = 2;
    FillTree();
}

void TEtikettenWin::eSortFormatClick(TObject*) {
    SortKey = 3;
    FillTree();
}

// Refits the preview frame to the paper. If no size can be worked out, or FitPreview reports
// failure, the frame keeps its last bounds.
void TEtikettenWin::eFormatBlattChange(TObject*) {
    if (FWriting) return;
    TSheetFields f = ReadFields();
    double width = 0;
    double height = 0;
    const bool sized = SheetFieldsPaperSize(f, width, height);
    if (f.FormatBlatt == 9) {
        ContinuousWidth = f.ContinuousWidth;
        // SheetFieldsPaperSize turns a count of 0 into 1 for continuous paper. The field is
        // written only if that happened, and under FWriting so that the change does not start
        // another round.
        if (f.AnzZeile != ReadFields().AnzZeile) {
            FWriting = true;
            eAnzZeile.SetValue(f.AnzZeile);
            FWriting = false;
        }
    }
    if (sized) {
        TPreviewFit fit;
        if (FitPreview(height, width, BlattUntergrund.Height(), BlattUntergrund.Width(), fit)) {
            const int top = RoundHalfEven(0.05 * BlattUntergrund.Height());
            // The frame is a pixel larger than the box on each side, hence the 2. In a panel 250
            // wide, a fitted width of 170 gives left = (250 - 172) / 2 = 39.
            const int left = (BlattUntergrund.Width() - fit.Width - 2) / 2;
            Blatt.SetBounds(left, top, fit.Width + 2, fit.Height + 2);
            BlattBox.SetBounds(1, 1, fit.Width, fit.Height);
        }
    }
    BlattBox.Invalidate();
    EtikBox.Invalidate();
}

void TEtikettenWin::eObererRandChange(TObject*) {
    AfterExitAll();
}

// A quick test for enabling the button; the label counts are checked by SheetFieldsFault once it
// is clicked.
void TEtikettenWin::UpdateSaveButton() {
    const TSheetFields f = ReadFields();
    btnUebernahme.SetEnabled(!eName.Text().empty() && f.Hoehe > 0 && f.Breite > 0);
}

void TEtikettenWin::eNameKeyPress(TObject*, char&) {
    UpdateSaveButton();
}

// Leaves the fields and EditPending as they are if a check or the save fails, so the user can
// correct the input and try again.
void TEtikettenWin::btnUebernahmeClick(TObject*) {
    std::string name;
    eName.GetValue(name);
    const TSheetFields f = ReadFields();
    if (const std::string fault = SheetFieldsFault(f, name); !fault.empty()) {
        ShowInfo(fault);
        return;
    }
    TLabelSheetRec rec = SheetFieldsRecord(f);
    rec.Name.Set(name);
    rec.FormatBlatt = static_cast<uint8_t>(std::max(0, eFormatBlatt.ItemIndex()));
    std::string saved;
    if (!SaveOwnLabelSheet(rec, FShownOwnKey, saved)) return;
    SavedBrand = "Eigene";
    SavedName = saved;
    FillTree();
    // FillTree has thrown the old nodes away, so the saved sheet is looked up by its text before
    // it is selected.
    if (TTreeNode* node = FindFormatNode(eMarken, SavedName)) eMarken.Select(node);
    SheetName = SavedName;
    // Comes after the selection, because eMarkenChange, when it runs for an own sheet, switches
    // this button on again.
    btnUebernahme.SetEnabled(false);
    btnOK.SetEnabled(true);
    EditPending = false;
}

// Enabled fields are the sign that a sheet is open for editing; a locked standard sheet skips the
// check and can be accepted directly.
void TEtikettenWin::btnOKClick(TObject*) {
    // Fields open for editing that make no sheet are not dropped in silence: the window stays open
    // with them, and says what is wrong.
    if (eHoeheADM.Enabled()) {
        std::string name;
        eName.GetValue(name);
        if (const std::string fault = SheetFieldsFault(ReadFields(), name); !fault.empty()) {
            ShowInfo(fault);
            return;
        }
    }
    if (btnUebernahme.Enabled() && btnUebernahme.Visible() && AskYesNo("\xC4nderungen speichern?"))
        btnUebernahmeClick(nullptr);
    if (eMarken.Selected() == nullptr) return;
    // The result is the key of the sheet on file, not the contents of the fields, so edits the
    // user declined to save have no effect on it.
    ResultKey = FormatKey(SheetBrand, SheetName);
    SetModalResult(mrOk);
}

void TEtikettenWin::btnCancelClick(TObject*) {
    SetModalResult(mrCancel);
}

void TEtikettenWin::BitBtn1Click(TObject*) {
    if (LabelFormatHelpHook != nullptr) LabelFormatHelpHook(300000006);
}

void TEtikettenWin::btnaendernformatClick(TObject*) {
    EditPending = true;
    // Has to come before AfterExitAll, which takes over the state of the count fields and then
    // locks a pitch again where the count is 1.
    SetFieldsEnabled(true);
    AfterExitAll();
}

void TEtikettenWin::btnNeuFormatClick(TObject*) {}

void TEtikettenWin::BlattBoxPaint(TObject*) {
    if (!PaintEnabled) return;
    TSheetFields f = ReadFields();
    if (f.Hoehe <= 0 || f.Breite <= 0) return;
    double width = 0;
    double height = 0;
    // Fills in the count and width of continuous paper in the local copy before the record is
    // built from it; painting doesn't write anything back to the fields.
    if (!SheetFieldsPaperSize(f, width, height)) return;
    PaintSheetPreviewOn(BlattBox.Canvas(), SheetForPainting(SheetFieldsRecord(f)), BlattBox.Width(),
                        BlattBox.Height(), BlattUntergrund.Color());
}

void TEtikettenWin::EtikBoxPaint(TObject*) {
    if (!PaintEnabled) return;
    // The paper takes the colour of Blatt, so the close-up follows the main preview when
    // eMarkenChange changes it.
    PaintSheetCloseUp(EtikBox.Canvas(), ReadFields(), EtikBox.Width(), EtikBox.Height(), Blatt.Color());
}

// Returns true and sets key only when the window is closed with OK. On cancel, files that can't be
// opened or a standard exception, key keeps its old value.
bool ChooseLabelSheet(std::string& key, int maxLen) {
    try {
        TEtikettenWin window;
        if (window.FilesFailed) return false;
        if (window.ShowModal() != mrOk) return false;
        // Cuts the key to the caller's length. A negative maxLen counts as 0, since the conversion
        // to an unsigned type would turn it into a huge length.
        key = window.ResultKey.substr(0, static_cast<std::size_t>(std::max(0, maxLen)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
