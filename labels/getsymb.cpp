/*
 * Fills a modal dialog with the symbol library by walking the symbol file once, adding a tree node
 * and a scaled drawing on a tile for each record and starting a new box whenever the category
 * changes. A tree selection and a tile press both end in the same pair of selected category and
 * name, which is looked up again in the file before the dialog closes with OK. The result travels
 * through the shared LabelSymbolBuffer, not through the dialog, so it has to be copied out before
 * another read replaces it. Positions are worked out in millimetres and turned into pixels through
 * the box that holds the tile.
 */
#include "labels/getsymb.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "labels/kddetik.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"
#include "platform/vcl/printers.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Only a target width in pixels: the real tile width is the box width divided by the rounded
// number of columns.
constexpr int TilePitch = 60;

// Reads a string stored as a length byte followed by its characters. The length is capped at the
// field's width, so a damaged length byte cannot pull in the fields behind it.
std::string RecordString(const uint8_t* at, int maxChars) {
    const int length = std::min<int>(at[0], maxChars);
    return std::string(reinterpret_cast<const char*>(at + 1), static_cast<std::size_t>(length));
}

// The category takes bytes 4 to 14 of the record with its length byte, the name bytes 15 to 35;
// the stream length read in ChosenSymbolRecord follows at 36.
std::string SymbolCategory() {
    return RecordString(LabelSymbolBuffer + 4, 10);
}
std::string SymbolName() {
    return RecordString(LabelSymbolBuffer + 15, 20);
}

// The key is made of fixed-width parts, 10 and 20 characters, so both are padded before they are
// joined. A hit leaves the record in LabelSymbolBuffer; an empty name or a closed file counts as
// not found.
bool FindSymbol(const std::string& category, const std::string& name) {
    if (LabelSymbolFile == nullptr || name.empty()) return false;
    LabelSymbolFile->ReadFind(1, PadStr(category, 10) + PadStr(name, 20));
    return DbShellStatus == 0;
}

// Turns a press of any mouse button on the tile's widget into OnSymbolMouseDown. The filter is a
// child of that widget and goes with it, so its plain pointer to the tile needs no release.
class TTileMouseFilter final : public QObject {
public:
    TTileMouseFilter(TGetSymbolTile* tile, QObject* parent) : QObject(parent), Tile(tile) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, event);
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (Tile->Symbol != nullptr && Tile->OnSymbolMouseDown && Tile->HitsMember(p.x(), p.y()))
            Tile->OnSymbolMouseDown(Tile->Symbol);
        // The press is consumed even when it hits no member, so the widget itself does not see it.
        return true;
    }

private:
    TGetSymbolTile* Tile;
};

// Owned here; null before the first use and again after FreeSymbolPicker.
TGetSymbol* KeptPicker = nullptr;

} // namespace

// Halves go to the even number: 150 pixels are 2.5 pitches and give 2 columns, 210 are 3.5 and
// give 4. A box of 356 pixels gets 6.
int SymbolTileColumns(int boxWidth) {
    return std::max(1, RoundHalfEven(static_cast<long double>(boxWidth) / TilePitch));
}

long double SymbolBoxPix2mm(int i, int ppi) {
    return ppi > 0 ? i * 25.4L / ppi : 0;
}

int SymbolBoxMm2Pix(long double e, int ppi) {
    return RoundHalfEven(e * ppi / 25.4L);
}

// Tiles fill rows from the left. With 356 pixels at 96 ppi there are 6 columns of 356 / 6 = 59
// whole pixels, so tile 7 lies in column 1 of row 1, at (59, 59).
TSymbolTilePlace SymbolTilePlace(int boxWidth, int n, int ppi) {
    const int c = SymbolTileColumns(boxWidth);
    TSymbolTilePlace place;
    place.SizeMm = SymbolBoxPix2mm(std::max(0, boxWidth) / c, ppi);
    place.Left = SymbolBoxMm2Pix((n % c) * place.SizeMm, ppi);
    place.Top = SymbolBoxMm2Pix((n / c) * place.SizeMm, ppi);
    place.Size = SymbolBoxMm2Pix(place.SizeMm, ppi);
    return place;
}

// The longer side gets 80 % of the tile and the other follows. 20 x 10 mm on a 15 mm tile becomes
// 12 x 6 with factor 0.6. Dividing by the longer side keeps a flat symbol, with one extent 0, from
// dividing by zero.
TSymbolTileScale SymbolTileScale(long double w, long double h, long double m) {
    if (w == 0 && h == 0) w = h = 1;
    TSymbolTileScale s;
    if (w > h) {
        s.Width = m * 0.8L;
        s.Height = s.Width * h / w;
        s.Factor = s.Width / w;
    } else {
        s.Height = m * 0.8L;
        s.Width = s.Height * w / h;
        s.Factor = s.Height / h;
    }
    return s;
}

// Each row is as high as its tallest tile. Three tiles of 60 x 60 in a width of 130 land at (0,
// 0), (60, 0) and (0, 60); a width of 0 puts them all in one column.
std::vector<TPoint> ReflowSymbolTiles(const std::vector<TPoint>& sizes, int width) {
    std::vector<TPoint> places;
    int x = 0, y = 0, rowHeight = 0;
    bool rowEmpty = true;
    for (const TPoint& size : sizes) {
        if (!rowEmpty && x + size.X > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
            rowEmpty = true;
        }
        places.push_back({x, y});
        x += size.X;
        rowHeight = std::max(rowHeight, size.Y);
        rowEmpty = false;
    }
    return places;
}

// ---- tile ----

TGetSymbolTile::TGetSymbolTile(TWinControl* parent)
    : TCustomControl(parent), TLabelContainer(TLabelContainerKind::SymbolBox) {
    SetColor(clWhite);
    Handle()->installEventFilter(new TTileMouseFilter(this, Handle()));
}

TGetSymbolTile::~TGetSymbolTile() {
    FreeObjects();
}

void TGetSymbolTile::SetChosen(bool chosen) {
    if (Chosen == chosen) return;
    Chosen = chosen;
    Invalidate();
}

bool TGetSymbolTile::HitsMember(int x, int y) const {
    for (const auto& object : Objects()) {
        // The symbol is itself one of the objects, and its rectangle would make the gaps between
        // members count as hits.
        if (object.get() == static_cast<TLabelObject*>(Symbol)) continue;
        // Tests the member's bounding rectangle, edges included, not its drawn outline.
        if (x >= object->Left && x <= object->Left + object->Width && y >= object->Top &&
            y <= object->Top + object->Height)
            return true;
    }
    return false;
}

void TGetSymbolTile::Paint() {
    TCanvas& canvas = Canvas();
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0) return;
    if (!Objects().empty()) {
        QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
        // The layer is given the screen's resolution in dots per metre; 96 ppi gives 3780.
        const int dotsPerMetre = static_cast<int>(std::lround(ScreenPixelsPerInch / 0.0254));
        layer.setDotsPerMeterX(dotsPerMetre);
        layer.setDotsPerMeterY(dotsPerMetre);
        layer.fill(Qt::transparent);
        {
            // The inner block ends the painter's life before the layer is copied to the canvas.
            TGdiCanvas gdi(&layer);
            PaintObjects(gdi);
        }
        canvas.DrawImage(0, 0, layer);
    }
    // The mark and the frame are drawn after the layer so that they lie over the symbol.
    if (Symbol != nullptr && static_cast<const TKdSymbol*>(Symbol)->Rotatable) {
        // The rotation mark in the top right corner: a small turning arrow.
        canvas.Pen = TPen{clGray, 1, psSolid};
        canvas.Brush.Style = bsClear;
        canvas.Ellipse(w - 12, 2, w - 3, 11);
    }
    if (Chosen) {
        canvas.Pen = TPen{clBlack, 1, psSolid};
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(0, 0, w, h);
    }
}

// ---- box ----

TGetSymbolBox::TGetSymbolBox(TWinControl* parent) : TPanel(parent) {
    SetBevelOuter(bvLowered);
    Content.SetBevelOuter(bvNone);
    Content.SetColor(clWhite);
    FArea = new QScrollArea(Handle());
    // QScrollArea takes ownership of the widget it is given, although Content is a member of this
    // box; the destructor has to take it back.
    FArea->setWidget(Content.Handle());
    // Content keeps the size that AddSymbolTile and FormResize give it, and the scroll range
    // follows from that.
    FArea->setWidgetResizable(false);
    FArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FArea->setGeometry(0, 0, Width(), Height());
    FArea->show();
}

TGetSymbolBox::~TGetSymbolBox() {
    // The tiles are children of Content, which is declared after Tiles and would therefore be
    // destroyed before them; they have to go first.
    Tiles.clear();
    // Without this the scroll area would delete Content's widget as its own.
    if (FArea != nullptr) FArea->takeWidget();
}

void TGetSymbolBox::SetBounds(int left, int top, int width, int height) {
    TPanel::SetBounds(left, top, width, height);
    if (FArea != nullptr) FArea->setGeometry(0, 0, width, height);
}

int TGetSymbolBox::BoxClientWidth() const {
    // The scroll bar is taken off up front, so that the tiles never run under it.
    const int bar = FArea != nullptr ? FArea->verticalScrollBar()->sizeHint().width() : 0;
    return std::max(0, Width() - bar - 2);
}

// Painting uses the screen's resolution; otherwise the hook supplies the printer's for the given
// direction, or the screen's stands in when no hook is installed. The last parameter has no effect
// here.
long double TGetSymbolBox::BoxPix2mm(int i, bool horiz, bool forpaint, bool) const {
    const int ppi = forpaint ? Ppi : (LabelPrinterResolutionHook ? LabelPrinterResolutionHook(horiz) : Ppi);
    return SymbolBoxPix2mm(i, ppi);
}

int TGetSymbolBox::BoxMm2Pix(long double e, bool horiz, bool forpaint, bool) const {
    const int ppi = forpaint ? Ppi : (LabelPrinterResolutionHook ? LabelPrinterResolutionHook(horiz) : Ppi);
    return SymbolBoxMm2Pix(e, ppi);
}

// ---- notice ----

TLoadfenster::TLoadfenster() {
    SetCaption("Symbole");
    SetPosition(poDesktopCenter);
    SetClientSize(317, 47);
    Zeile1.SetBounds(2, 6, 313, 17);
    Zeile2.SetBounds(2, 25, 313, 17);
    Zeile1.Handle()->setProperty("alignment", static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter));
    Zeile2.Handle()->setProperty("alignment", static_cast<int>(Qt::AlignHCenter | Qt::AlignVCenter));
}

// ---- picker ----

TGetSymbol::TGetSymbol() {
    SetCaption("Auswahl Symbol");
    SetPosition(poDesktopCenter);
    SetClientSize(560, 420);
    btnOK.SetCaption("OK");
    btnCancel.SetCaption("Abbrechen");
    btnUmbenennen.SetCaption("Umbenennen");
    btnLoeschen.SetCaption("L\xF6schen");
    for (TSpeedButton* b : {&btnOK, &btnCancel, &btnUmbenennen, &btnLoeschen})
        b->SetBounds(0, 0, 96, 26);
    btnUmbenennen.Hide();
    btnLoeschen.Hide();
    TabControl1.SetBounds(8, 8, 544, 360);
    tsSymbole.SetCaption("Symbole");
    Symbole.SetBounds(0, 0, 160, 330);
    Symbole.SetSortType(true);
    Panel1.SetBounds(160, 0, 20, 330);
    Panel1.SetBevelOuter(bvNone);
    Vorschau.SetBounds(180, 0, 356, 330);
    Symbole.OnChange = BindEvent(this, &TGetSymbol::SymboleChange);
    Symbole.OnDblClick = BindEvent(this, &TGetSymbol::SymboleDblClick);
    btnOK.OnClick = BindEvent(this, &TGetSymbol::btnOKClick);
    btnCancel.OnClick = BindEvent(this, &TGetSymbol::btnCancelClick);
    OnResize = BindEvent(this, &TGetSymbol::FormResize);
    OnCreate = BindEvent(this, &TGetSymbol::FormCreate);
    // Comes last because FormCreate, run through OnCreate, lays out and fills the controls set up
    // above.
    DoCreate();
}

TGetSymbol::~TGetSymbol() {
    // Boxes holds plain pointers into FOwnBoxes and to Vorschau, so it is emptied before the boxes
    // it points to are freed.
    Boxes.clear();
    FOwnBoxes.clear();
    Vorschau.Tiles.clear();
    // Closes only what FormCreate managed to open, which keeps the opens and closes of the shared
    // files paired.
    if (FFilesOpen) CloseLabelFormatFiles();
}

void TGetSymbol::FormCreate(TObject*) {
    FFilesOpen = OpenLabelFormatFiles();
    SetColor(FormColour);
    Ready = true;
    // The layout has to come before loading: the category boxes copy Vorschau's bounds, and their
    // width sets the tile size.
    FormResize(nullptr);
    if (FFilesOpen) LoadSymbols();
    // The file is asked for its record count only after a successful open. No name is selected
    // yet, so OK stays disabled until a symbol is picked.
    btnOK.SetEnabled(FFilesOpen && LabelSymbolFile->RecordCount() > 0 && !SelectedName.empty());
}

void TGetSymbol::FormResize(TObject*) {
    // The buttons sit one and a half button heights above the lower edge: with a client height of
    // 420 and buttons of 26, at 381.
    const int top = ClientHeight() - btnOK.Height() - btnOK.Height() / 2;
    for (TSpeedButton* b : {&btnOK, &btnCancel, &btnUmbenennen, &btnLoeschen})
        b->SetTop(top);
    TabControl1.SetBounds(TabControl1.Left(), TabControl1.Top(), ClientWidth() - 2 * TabControl1.Left(),
                          std::max(40, top - TabControl1.Top() - 7));
    btnCancel.SetLeft(ClientWidth() - btnCancel.Width() - 10);
    btnOK.SetLeft(btnCancel.Left() - btnOK.Width() - 10);
    // The tab's client area: tree and spacer keep their width, the boxes take the rest.
    const int innerHeight = std::max(20, TabControl1.Height() - 30);
    const int boxWidth = std::max(20, TabControl1.Width() - 8 - 180);
    Symbole.SetHeight(innerHeight);
    Panel1.SetHeight(innerHeight);
    Vorschau.SetBounds(180, 0, boxWidth, innerHeight);
    for (auto& box : FOwnBoxes)
        box->SetBounds(180, 0, boxWidth, innerHeight);
    const TGetSymbolBox* shown = ShownBox();
    // All boxes, hidden ones too, are reflowed to the width of the shown box. Tiles keep the pixel
    // size they got at loading; only their places change.
    const int w = shown != nullptr ? shown->BoxClientWidth() : 0;
    std::vector<TGetSymbolBox*> all{&Vorschau};
    for (auto& box : FOwnBoxes)
        all.push_back(box.get());
    for (TGetSymbolBox* box : all) {
        std::vector<TPoint> sizes;
        for (const auto& tile : box->Tiles)
            sizes.push_back({tile->Width(), tile->Height()});
        const std::vector<TPoint> places = ReflowSymbolTiles(sizes, w);
        int right = 0, bottom = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            TGetSymbolTile& tile = *box->Tiles[i];
            tile.SetBounds(places[i].X, places[i].Y, tile.Width(), tile.Height());
            right = std::max(right, places[i].X + tile.Width());
            bottom = std::max(bottom, places[i].Y + tile.Height());
        }
        box->TileCount = static_cast<int>(places.size());
        // Content shrinks or grows to the outermost tile edges, and stays at least 1 x 1 when the
        // box has no tiles.
        box->Content.SetBounds(0, 0, std::max(right, 1), std::max(bottom, 1));
    }
}

// A visible category box takes precedence over Vorschau.
TGetSymbolBox* TGetSymbol::ShownBox() const {
    TGetSymbolBox* shown = nullptr;
    if (Vorschau.Visible()) shown = const_cast<TGetSymbolBox*>(&Vorschau);
    for (const auto& box : FOwnBoxes)
        if (box->Visible()) shown = box.get();
    return shown;
}

void TGetSymbol::LoadSymbols() {
    TLoadfenster notice;
    notice.Zeile1.SetCaption("Lade Symbole...");
    notice.Zeile2.SetCaption("");
    notice.Show();
    // Keeps SymboleChange quiet while the tree is filled and messages are processed. Its lookup
    // would move the file's position and overwrite the buffer in the middle of this loop.
    Ready = false;
    Symbole.Clear();
    Boxes.assign(1, &Vorschau);
    FOwnBoxes.clear();
    std::string lastCategory;
    TTreeNode* categoryNode = nullptr;
    LabelSymbolFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string category = SymbolCategory();
        // An empty category ends the whole read, not just this record.
        if (category.empty()) break;
        const std::string name = SymbolName();
        notice.Zeile2.SetCaption(category + " " + name);
        Application.ProcessMessages();
        // Only the previous category is compared, so this relies on index 1 delivering the records
        // of a category one after another.
        if (categoryNode == nullptr || category != lastCategory) {
            categoryNode = Symbole.AddRoot(category);
            lastCategory = category;
            auto box = std::make_unique<TGetSymbolBox>(&tsSymbole);
            box->SetBounds(Vorschau.Left(), Vorschau.Top(), Vorschau.Width(), Vorschau.Height());
            box->Hide();
            box->BoxCategory = category;
            Boxes.push_back(box.get());
            FOwnBoxes.push_back(std::move(box));
        }
        Symbole.AddChild(categoryNode, name);
        // Has to happen before ReadNext, because the tile reads its symbol from the current record
        // in the buffer. The last box is the one of the current category.
        AddSymbolTile(*Boxes.back());
        LabelSymbolFile->ReadNext(1);
    }
    Ready = true;
    notice.Hide();
}

void TGetSymbol::AddSymbolTile(TGetSymbolBox& box) {
    const TSymbolTilePlace place = SymbolTilePlace(box.Width(), box.TileCount, box.Ppi);
    auto tile = std::make_unique<TGetSymbolTile>(&box.Content);
    TGetSymbolTile& t = *tile;
    t.SetBounds(place.Left, place.Top, place.Size, place.Size);
    // The converters hold a reference to the box. It is kept by unique_ptr, so its address
    // survives the growth of FOwnBoxes, and its tiles do not outlive it.
    t.OnKonvPix2mm = [&box](int i, bool horiz, bool forpaint, bool absolut) {
        return box.BoxPix2mm(i, horiz, forpaint, absolut);
    };
    t.OnKonvmm2Pix = [&box](long double e, bool horiz, bool forpaint, bool absolut) {
        return box.BoxMm2Pix(e, horiz, forpaint, absolut);
    };
    auto made = std::make_unique<TKdSymbol>(&t);
    // The tile takes ownership of the symbol; the Symbol pointer only borrows it.
    auto* symbol = static_cast<TKdSymbol*>(t.AddObject(std::move(made)));
    t.Symbol = symbol;
    symbol->ReadLibraryRecord(LabelSymbolBuffer,
                              static_cast<std::size_t>(SymbolRecordFixed + LabelStreamMax));
    long double w = symbol->GetRightMm() - symbol->GetLeftMm();
    long double h = symbol->GetBottomMm() - symbol->GetTopMm();
    const TSymbolTileScale s = SymbolTileScale(w, h, place.SizeMm);
    // Has to be set before the edges move. Proportions are kept, so comparing heights is enough to
    // tell shrinking (1000) from the other cases (1).
    for (TKdShape* member : symbol->Members)
        if (auto* arc = dynamic_cast<TKdRotLab*>(member)) {
            arc->LastPixelWidth = s.Height < h ? 1000 : 1;
            arc->LastPixelHeight = s.Height < h ? 1000 : 1;
        }
    // The left and top edges stay put while right and bottom move; the pen widths then take the
    // same factor, so that lines keep their weight relative to the symbol.
    symbol->SetRightMm(symbol->GetLeftMm() + s.Width);
    symbol->SetBottomMm(symbol->GetTopMm() + s.Height);
    symbol->ScalePenWidth(s.Factor);
    // Centred on the tile.
    const int left = box.BoxMm2Pix(symbol->GetLeftMm(), true, true, false);
    const int top = box.BoxMm2Pix(symbol->GetTopMm(), false, true, false);
    const int width = box.BoxMm2Pix(s.Width, true, true, true);
    const int height = box.BoxMm2Pix(s.Height, false, true, true);
    // Half the free space minus the present offset: a symbol 47 pixels wide at 3 on a tile of 59
    // moves by 6 - 3 = 3.
    symbol->MoveByPixels((place.Size - width) / 2 - left, (place.Size - height) / 2 - top);
    t.OnSymbolMouseDown = [this](TKdSymbol* chosen) { SymbolMouseDown(chosen); };
    box.Tiles.push_back(std::move(tile));
    // The count is also the index of the next tile's place, so it goes up only once this tile is
    // placed.
    ++box.TileCount;
    box.Content.SetBounds(0, 0, std::max(box.Content.Width(), place.Left + place.Size),
                          std::max(box.Content.Height(), place.Top + place.Size));
    t.Invalidate();
}

// Shows the first category box that matches and hides the others. Vorschau is hidden in the loop
// as well and comes back only when nothing matches.
void TGetSymbol::ShowBoxOf(const std::string& category) {
    bool shown = false;
    for (TGetSymbolBox* box : Boxes) {
        const bool mine = box != &Vorschau && !shown && box->BoxCategory == category;
        box->SetVisible(mine);
        shown = shown || mine;
    }
    if (!shown) Vorschau.Show();
}

void TGetSymbol::MarkChosen(TGetSymbolBox& box) {
    for (const auto& tile : box.Tiles) {
        // Names are cut to the same 20 and 10 characters as the selection, or longer ones would
        // never match.
        const bool chosen = tile->Symbol != nullptr && tile->Symbol->Name.substr(0, 20) == SelectedName &&
                            tile->Symbol->Category.substr(0, 10) == SelectedCategory;
        tile->SetChosen(chosen);
    }
}

bool TGetSymbol::FindChosen() {
    return FindSymbol(SelectedCategory, SelectedName);
}

void TGetSymbol::SymboleChange(TObject*, TTreeNode* node) {
    if (!Ready || node == nullptr) return;
    if (node->Parent() != nullptr) {
        SelectedName = node->Text().substr(0, 20);
        SelectedCategory = node->Parent()->Text().substr(0, 10);
        // A symbol that is not found clears the selection and disables OK, while the box on view
        // stays as it is.
        if (!FindChosen()) {
            SelectedName.clear();
            SelectedCategory.clear();
            btnOK.SetEnabled(false);
            return;
        }
        btnOK.SetEnabled(true);
        ShowBoxOf(SelectedCategory);
        if (TGetSymbolBox* box = ShownBox()) MarkChosen(*box);
    } else {
        // A root node is a category: its box is shown, but there is no symbol to accept.
        SelectedCategory = node->Text().substr(0, 10);
        SelectedName.clear();
        btnOK.SetEnabled(false);
        ShowBoxOf(SelectedCategory);
    }
}

void TGetSymbol::SymboleDblClick(TObject*) {
    // A double click on a category does nothing, since selecting it has disabled OK.
    if (btnOK.Enabled()) btnOKClick(nullptr);
}

void TGetSymbol::btnOKClick(TObject*) {
    // The record is read again at this point because a tile press sets only the names. If the
    // lookup fails, the dialog stays open.
    if (FindChosen()) SetModalResult(mrOk);
}

void TGetSymbol::btnCancelClick(TObject*) {
    SetModalResult(mrCancel);
}

void TGetSymbol::SymbolMouseDown(TKdSymbol* symbol) {
    if (symbol == nullptr) return;
    SelectedName = symbol->Name.substr(0, 20);
    SelectedCategory = symbol->Category.substr(0, 10);
    ShowBoxOf(SelectedCategory);
    if (TGetSymbolBox* box = ShownBox()) MarkChosen(*box);
    // A press on a tile chooses and accepts in one step, without asking whether the OK button is
    // enabled.
    btnOKClick(nullptr);
}

bool ChooseLibrarySymbol() {
    if (KeptPicker == nullptr) KeptPicker = new TGetSymbol();
    return KeptPicker->ShowModal() == mrOk;
}

std::vector<uint8_t> ChosenSymbolRecord() {
    if (LabelSymbolBuffer == nullptr) return {};
    int32_t length = 0;
    std::memcpy(&length, LabelSymbolBuffer + 36, 4);
    // A damaged length is forced into range, so the copy stays within the fixed part plus
    // LabelStreamMax; a length of -5 yields the fixed part alone.
    length = std::clamp<int32_t>(length, 0, LabelStreamMax);
    return std::vector<uint8_t>(LabelSymbolBuffer, LabelSymbolBuffer + SymbolRecordFixed + length);
}

void FreeSymbolPicker() {
    delete KeptPicker;
    // Clearing the pointer makes a second call harmless and lets ChooseLibrarySymbol build a new
    // picker.
    KeptPicker = nullptr;
}

TGetSymbol* SymbolPicker() {
    return KeptPicker;
}
