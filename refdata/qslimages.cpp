/*
 * Shows QSL card scans from JPEG bytes held in memory, picks the files for a new scan and pages
 * through stored cards. A picture goes from LoadBytes through FitIntoPanel to the paint handler,
 * which draws only the scaled copy. The scan dialog stores nothing itself: it leaves the chosen
 * paths in FrontFile and BackFile and closes with mrOk. The viewer works on the current record of
 * its TDbFile, so a step or a jump to the other side must position the file before TakeBackSide or
 * ShowPicture read the record buffer.
 */
#include "refdata/qslimages.h"

#include "core/responder.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/jpegmem.h"
#include "refdata/qslscans.h"

#include <QImage>
#include <QLabel>

TQslImage::TQslImage(TWinControl* panel)
    : TPaintBox(panel), FPanel(panel), FImage(std::make_unique<QImage>()),
      FScaled(std::make_unique<QImage>()) {
    // Hidden until LoadBytes succeeds, so that the label sharing the panel in the scan dialog
    // stays readable.
    SetVisible(false);
    OnPaint = [this](TObject*) {
        if (!FScaled->isNull()) Canvas().DrawImage(0, 0, *FScaled);
    };
}

// Defined here and not in the header, because unique_ptr needs the complete QImage type to delete
// it and the header only forward-declares it.
TQslImage::~TQslImage() = default;

// Decodes into a local image first; FImage is replaced only when that worked. On failure an
// earlier picture is cleared too, so the control never goes on showing the previous card.
bool TQslImage::LoadBytes(const std::string& bytes) {
    QImage image;
    if (!LoadJpegData(bytes, image)) {
        Clear();
        return false;
    }
    *FImage = image;
    FitIntoPanel();
    SetVisible(true);
    return true;
}

// Scales from the untouched FImage each time, not from FScaled, so repeated resizing does not add
// up losses. The panel must already have its new size when this is called.
void TQslImage::FitIntoPanel() {
    if (FImage->isNull()) return;
    const TPictureFit fit =
        FitQslPicture(FImage->width(), FImage->height(), FPanel->Width(), FPanel->Height());
    // A panel without usable room leaves the last scaled copy and bounds as they are; the next
    // resize tries again.
    if (fit.Width <= 0 || fit.Height <= 0) return;
    *FScaled = FImage->scaled(fit.Width, fit.Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The control takes exactly the size of the scaled copy, which is why the paint handler can
    // draw at 0, 0.
    SetBounds(fit.Left, fit.Top, fit.Width, fit.Height);
    Invalidate();
}

void TQslImage::Clear() {
    *FImage = QImage();
    *FScaled = QImage();
    SetVisible(false);
}

bool TQslImage::HasPicture() const {
    return !FImage->isNull();
}

int TQslImage::PictureWidth() const {
    return FImage->width();
}

int TQslImage::PictureHeight() const {
    return FImage->height();
}

// ---- Scan einlesen ----

namespace {

const char* const ScanFilter =
    "Alle Dateien (*.jpg;*.jpeg)|*.jpg;*.jpeg|JPEG Bilddatei (*.jpg)|*.jpg|JPEG Bilddatei (*.jpeg)|*.jpeg";

// Accepts both kinds of separator: "scans\a.jpg" and "scans/a.jpg" both give "a.jpg". A path
// without one comes back whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that cannot be opened gives an empty string, the same as an empty file; ChooseFiles then
// falls back to showing the name.
std::string ReadFileBytes(const std::string& name) {
    std::string bytes;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

} // namespace

Teinlesenscan::Teinlesenscan(const std::string& call) {
    SetName("einlesenscan");
    SetCaption("Scan einlesen");
    SetPosition(poScreenCenter);
    SetClientSize(400, 330);
    lCall.SetCaption("Call");
    lCall.SetBounds(12, 14, 80, 18);
    eCall.SetBounds(100, 10, 160, 24);
    eCall.SetMaxLength(50);
    // Cut to the same 50 characters as the edit's limit; the field is disabled because the call is
    // given by the caller.
    eCall.SetText(call.substr(0, std::min<size_t>(call.size(), 50)));
    eCall.SetEnabled(false);
    lBemerkung.SetCaption("Bemerkung");
    lBemerkung.SetBounds(12, 44, 80, 18);
    eBemerkung.SetBounds(100, 40, 288, 24);
    eBemerkung.SetMaxLength(255);
    btnVorne.SetCaption("Datei suchen ... (Vorderseite)");
    btnVorne.SetBounds(12, 74, 184, 26);
    // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
    // and the "c" of "ckseite" is one.
    btnHinten.SetCaption("Datei suchen ... (R\xFC"
                         "ckseite)");
    btnHinten.SetBounds(204, 74, 184, 26);
    panelVorne.SetBounds(29, 108, 150, 150);
    panelHinten.SetBounds(221, 108, 150, 150);
    lVorne.SetBounds(4, 4, 142, 142);
    lHinten.SetBounds(4, 4, 142, 142);
    // Several chosen names wrap inside the panel.
    for (TLabel* label : {&lVorne, &lHinten})
        static_cast<QLabel*>(label->Handle())->setWordWrap(true);
    btnOK.SetCaption("OK");
    btnOK.SetBounds(188, 290, 95, 27);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(293, 290, 95, 27);
    btnAbbrechen.SetModalResult(mrCancel);
    btnVorne.OnClick = BindEvent(this, &Teinlesenscan::btnVorneClick);
    btnHinten.OnClick = BindEvent(this, &Teinlesenscan::btnHintenClick);
    // OK carries no modal result of its own; btnOKClick decides whether the dialog may close.
    btnOK.OnClick = BindEvent(this, &Teinlesenscan::btnOKClick);
    DoCreate();
}

// The path is stored even when the picture cannot be decoded, so the label then tells which file
// was chosen. Two files give the caption "a.jpg; b.jpg; ", but only a.jpg is handed over.
void Teinlesenscan::ChooseFiles(bool front, const std::vector<std::string>& fileNames) {
    // A cancelled file dialog arrives here as an empty list and leaves the earlier choice in
    // place.
    if (fileNames.empty()) return;
    TLabel& label = front ? lVorne : lHinten;
    TQslImage& image = front ? imgVorne : imgHinten;
    (front ? FrontFile : BackFile) = fileNames.front();
    std::string names;
    for (const std::string& name : fileNames)
        names += BaseName(name) + "; ";
    label.SetCaption(names);
    if (fileNames.size() == 1 && image.LoadBytes(ReadFileBytes(fileNames.front()))) {
        label.SetVisible(false);
        return;
    }
    // Needed for several files, where LoadBytes was not called and an earlier picture would still
    // cover the label.
    image.Clear();
    label.SetVisible(true);
}

namespace {

std::vector<std::string> AskScanFiles() {
    TFileDialogRequest request;
    request.Filter = ScanFilter;
    std::vector<std::string> files;
    // Cancelling empties the list, whatever the dialog had put into it.
    if (!Responder().FileDialogFiles(request, files)) files.clear();
    return files;
}

} // namespace

void Teinlesenscan::btnVorneClick(TObject*) {
    ChooseFiles(true, AskScanFiles());
}

void Teinlesenscan::btnHintenClick(TObject*) {
    ChooseFiles(false, AskScanFiles());
}

// A refused OK gives no message; the dialog simply stays open. The back side is optional.
void Teinlesenscan::btnOKClick(TObject*) {
    // The caller stores the front file: without one there is nothing to hand over.
    if (TrimBlanks(eCall.Text()).empty() || FrontFile.empty()) return;
    if (BaseName(FrontFile) == "fncm.jpg" || BaseName(BackFile) == "fncm.jpg") return;
    SetModalResult(mrOk);
}

// ---- viewer ----

TshowQSL::TshowQSL(TDbFile* file, bool browse, bool atlasCaption) : FFile(file) {
    SetName("showQSL");
    SetCaption(atlasCaption ? "Fennick - QSL-Karte" : "Quorvante - QSL-Karte");
    SetClientSize(900, 640);
    SetWindowState(wsMaximized);
    panelTitel.SetBevelOuter(bvNone);
    lTitel.Font().SetSize(12);
    lTitel.Font().SetStyle(fsBold);
    panelBild.SetBevelOuter(bvNone);
    panelBild.SetColor(clBlack);
    panelUnten.SetBevelOuter(bvNone);
    btnZurueck.SetCaption("<<");
    btnVor.SetCaption(">>");
    btnRueckseite.SetCaption("R\xFC"
                             "ckseite");
    btnSlideshow.SetCaption("Slideshow");
    lSek.SetCaption("Sek. (1..20):");
    tbDelay.SetMin(1);
    tbDelay.SetMax(20);
    tbDelay.SetPosition(1);
    tbDelay.SetVisible(false);
    cbTitel.SetCaption("Titel anzeigen");
    cbTitel.SetChecked(true);
    cbBemerkung.SetCaption("Bemerkung anzeigen");
    btnBeenden.SetCaption("Beenden");
    btnBeenden.SetModalResult(mrCancel);
    // Without browse only the current card can be looked at: stepping and slide show are hidden,
    // while the back side stays reachable.
    for (TControl* c : {static_cast<TControl*>(&btnZurueck), static_cast<TControl*>(&btnVor),
                        static_cast<TControl*>(&btnSlideshow), static_cast<TControl*>(&lSek)})
        c->SetVisible(browse);
    btnZurueck.OnClick = BindEvent(this, &TshowQSL::btnZurueckClick);
    btnVor.OnClick = BindEvent(this, &TshowQSL::btnVorClick);
    btnRueckseite.OnClick = BindEvent(this, &TshowQSL::btnRueckseiteClick);
    btnSlideshow.OnClick = BindEvent(this, &TshowQSL::btnSlideshowClick);
    SlideTimer.SetEnabled(false);
    SlideTimer.OnTimer = BindEvent(this, &TshowQSL::SlideTimerTimer);
    tbDelay.OnChange = [this](TObject*) { SlideTimer.SetInterval(tbDelay.Position() * 1000); };
    cbTitel.OnClick = [this](TObject*) { ShowPicture(); };
    cbBemerkung.OnClick = [this](TObject*) { ShowPicture(); };
    OnResize = BindEvent(this, &TshowQSL::FormResize);
    // The back side is taken from the current record and the panels get their sizes before the
    // first picture is fitted.
    TakeBackSide();
    FormResize(this);
    ShowPicture();
    DoCreate();
}

// Reads the buffer, so it belongs directly after the file was positioned. 0 means that there is no
// other side, and the button goes off.
void TshowQSL::TakeBackSide() {
    const TQslScanRecord* r = QslScanBuffer(FFile);
    FBackSide = r != nullptr ? r->OtherSide : 0;
    btnRueckseite.SetEnabled(FBackSide > 0);
}

// Also called by ShowPicture, since a title that appears or disappears changes the room for the
// picture. With 640 pixels of height and a title panel of 52, the picture gets 640 - 40 - 52 =
// 548.
void TshowQSL::FormResize(TObject*) {
    const int w = ClientWidth(), h = ClientHeight();
    const int titleH = panelTitel.Visible() ? panelTitel.Height() : 0;
    panelTitel.SetBounds(0, 0, w, panelTitel.Height() > 0 ? panelTitel.Height() : 24);
    panelUnten.SetBounds(0, h - 40, w, 40);
    panelBild.SetBounds(0, titleH, w, std::max(10, h - 40 - titleH));
    int x = 10;
    for (TControl* c : {static_cast<TControl*>(&btnZurueck), static_cast<TControl*>(&btnVor),
                        static_cast<TControl*>(&btnRueckseite), static_cast<TControl*>(&btnSlideshow)}) {
        c->SetBounds(x, 7, c == &btnZurueck || c == &btnVor ? 40 : 90, 26);
        x += c->Width() + 8;
    }
    lSek.SetBounds(x, 12, 90, 18);
    tbDelay.SetBounds(x + 92, 7, 120, 26);
    cbTitel.SetBounds(x + 224, 9, 120, 22);
    cbBemerkung.SetBounds(x + 350, 9, 140, 22);
    btnBeenden.SetBounds(w - 10 - 90, 7, 90, 26);
    // Must come last: it reads the size panelBild was given above.
    Bild.FitIntoPanel();
}

void TshowQSL::ShowPicture() {
    const TQslScanRecord* r = QslScanBuffer(FFile);
    if (r == nullptr) return;
    // Remembered as the starting point that QslStepFront gets for the next step.
    FPicture = r->PictureNumber;
    // Copied out of the record buffer before ReadQslPicture works on the same file.
    const std::string title = GetShortStr(r->Title, 50), remark = GetShortStr(r->Remark, 255);
    // The bytes are assembled in memory and decoded there: no work file.
    const std::string bytes = ReadQslPicture(FFile);
    Bild.LoadBytes(bytes);
    const bool showTitle = !title.empty() && cbTitel.Checked();
    const bool showRemark = !remark.empty() && cbBemerkung.Checked();
    lTitel.SetCaption(title);
    lTitel.SetVisible(showTitle);
    lBemerkung.SetCaption(remark);
    lBemerkung.SetVisible(showRemark);
    lTitel.SetBounds(10, 4, 860, 22);
    lBemerkung.SetBounds(10, showTitle ? 28 : 4, 860, 18);
    // Title and remark together give 24 + 22 + 6 = 52, the title alone 30, the remark alone 28.
    const int height = (showTitle ? 24 : 0) + (showRemark ? 22 : 0) + ((showTitle || showRemark) ? 6 : 0);
    panelTitel.SetHeight(std::max(height, 1));
    panelTitel.SetVisible(showTitle || showRemark);
    FormResize(this);
}

void TshowQSL::btnVorClick(TObject*) {
    if (!QslStepFront(FFile, FPicture, true)) return;
    TakeBackSide();
    ShowPicture();
}

void TshowQSL::btnZurueckClick(TObject*) {
    if (!QslStepFront(FFile, FPicture, false)) return;
    TakeBackSide();
    ShowPicture();
}

// Each click swaps sides: the file moves to the other side, whose own OtherSide becomes the target
// of the next click.
void TshowQSL::btnRueckseiteClick(TObject*) {
    if (FBackSide <= 0 || !ReadQslPictureStart(FFile, FBackSide)) return;
    FBackSide = QslScanBuffer(FFile)->OtherSide;
    ShowPicture();
}

void TshowQSL::btnSlideshowClick(TObject*) {
    const bool start = !SlideTimer.Enabled();
    btnSlideshow.SetCaption(start ? "Stop" : "Slideshow");
    tbDelay.SetVisible(start);
    // The trackbar counts seconds and the timer milliseconds, so position 3 gives 3000.
    SlideTimer.SetInterval(tbDelay.Position() * 1000);
    SlideTimer.SetEnabled(start);
    // Stays off after the stop as well: the slides do not update FBackSide, which still belongs to
    // the card before the show. The next step by hand sets both again through TakeBackSide.
    btnRueckseite.SetEnabled(false);
    btnZurueck.SetEnabled(!start);
    btnVor.SetEnabled(!start);
}

// When there is no step the picture stays, and the timer keeps running until the button stops it.
void TshowQSL::SlideTimerTimer(TObject*) {
    if (QslStepFront(FFile, FPicture, true)) ShowPicture();
}

void ShowQslPicture(TDbFile* file, bool browse, bool atlasCaption) {
    if (file == nullptr) return;
    TshowQSL viewer(file, browse, atlasCaption);
    viewer.ShowModal();
}
