/*
 * Draws country flags and user flags on the maps and makes them wave. ShowAt and ShowUserFlag
 * render a flag into Image from the record in the shared buffer; Compose then lays it over a copy
 * of the map in FFrame, and Capture keeps the resulting pixels as the source of the animation.
 * From then on the timer calls WaveStep, which rebuilds FFrame column by column from these stored
 * pixels. A list in this module owns the flags, and a guard object on the owner's widget frees
 * them before that widget's other children go.
 */
#include "maps/fnflaggen.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "maps/mapviews.h"
#include "maps/userflags.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/menus.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double TwoPi = 6.283185308;
constexpr double Pi = 3.14159265358979;

// Rounds with the default mode of the C library, where halves go to the even neighbour: 2.5 gives
// 2, 3.5 gives 4.
int RoundHalfEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

TColor FromQRgb(QRgb p) {
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

QRgb ToQRgb(TColor c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// ---- the flags alive, and the guards that free them before their owner goes ----

struct TFlaggeEntry {
    std::unique_ptr<TFlagge> Flag;
    QWidget* Owner = nullptr;
};
// A function-local static, so the list is built on first use whatever the order in which modules
// are initialised.
std::vector<TFlaggeEntry>& Flags() {
    static std::vector<TFlaggeEntry> flags;
    return flags;
}

constexpr const char* GuardName = "flaggeGuard";

// Moves the matching flags out of the list first and destroys them when "gone" leaves scope. The
// list is then already consistent, and no destructor runs in the middle of the loop.
void FreeFlaggesOn(QWidget* owner) {
    auto& flags = Flags();
    std::vector<std::unique_ptr<TFlagge>> gone;
    for (auto it = flags.begin(); it != flags.end();) {
        if (it->Owner == owner) {
            gone.push_back(std::move(it->Flag));
            it = flags.erase(it);
        } else {
            ++it;
        }
    }
}

// A plain child made before the first flag on the owner: Qt deletes children in the order they were
// made, so the guard goes (and frees the flags) while their widgets still exist.
void EnsureGuard(TWinControl* owner) {
    QWidget* widget = owner->ClientHandle();
    // One guard per widget is enough, however many flags follow; its object name tells that it is
    // there.
    if (widget->findChild<QObject*>(GuardName, Qt::FindDirectChildrenOnly) != nullptr) return;
    auto* guard = new QObject(widget);
    guard->setObjectName(GuardName);
    // The handler runs while the widget itself is being destroyed, so the pointer is used only to
    // compare list entries.
    QObject::connect(guard, &QObject::destroyed, [widget] { FreeFlaggesOn(widget); });
}

} // namespace

// Scales red, green and blue to 90 percent and keeps the top byte of the colour: a part of 200
// becomes 180. Shading and shadow of the waving flag both use it.
TColor DarkenColour(TColor colour) {
    const auto part = [](int v) { return RoundHalfEven(v * 0.9); };
    return static_cast<TColor>((static_cast<uint32_t>(colour) & 0xFF000000u) |
                               static_cast<uint32_t>(RGB(part(GetRValue(colour)), part(GetGValue(colour)),
                                                         part(GetBValue(colour)))));
}

// Scales to the common height and keeps the proportions: 300 x 200 gives a width of 300 * 50 / 200
// = 75, unless that exceeds the width limit. A picture without height ends up 1 pixel wide, so the
// result can be used as an image size.
void CountryFlagSize(int pictureWidth, int pictureHeight, int& width, int& height) {
    height = CountryFlagHeight;
    width = pictureHeight > 0 ? RoundHalfEven(pictureWidth * 50.0 / pictureHeight) : 0;
    if (width > FlagMaxPictureWidth) {
        // Too wide for the pixel stores: shrunk as a whole rather than shown still.
        height = std::max(1, RoundHalfEven(CountryFlagHeight * double(FlagMaxPictureWidth) / width));
        width = FlagMaxPictureWidth;
    }
    width = std::max(width, 1);
}

// Flags shrink below their reference zoom but do not grow above it. A 60 x 30 flag with reference
// zoom 2 measures 30 x 15 at zoom 1, and 4 x 3 is the least that scaling leaves.
void UserFlagSize(const TMapFlagRecord& record, double zoom, int& width, int& height) {
    // Copies: the packed record's fields may not be bound to references.
    const int32_t storedWidth = record.Width, storedHeight = record.Height;
    width = std::clamp(storedWidth, 1, 130);
    height = std::clamp(storedHeight, 1, 50);
    if (record.ScaleWithZoom != 0 && record.ReferenceZoom > 0 && zoom < record.ReferenceZoom) {
        const double f = zoom / record.ReferenceZoom;
        height = std::max(3, RoundHalfEven(height * f));
        width = std::max(4, RoundHalfEven(width * f));
    }
}

// Very small flags get width 0, which Qt draws as a cosmetic pen one pixel wide.
int UserFlagPenWidth(int height) {
    return height < 5 ? 0 : 1;
}

// The room above and below the flag for the wave, about a tenth of the height: 50 gives 5 and then
// 4, 30 gives 3 and then 2, 20 gives 2. WaveStep uses half of it as amplitude, so a margin of 0 or
// 1 leaves the flag still.
int FlagWaveMargin(int imageHeight) {
    int m = RoundHalfEven(imageHeight / 10.0);
    if (m > 2) --m;
    return m;
}

TFlagge::TFlagge(TWinControl* owner, uint8_t slot, bool shadow)
    : TPaintBox(owner), Slot(slot), Shadow(shadow) {
    SetVisible(false);
    Timer.SetEnabled(false);
    // 500 ms also marks a timer that has not ticked yet; TimerTick replaces it with the flag's own
    // interval on the first tick.
    Timer.SetInterval(500);
    Timer.OnTimer = BindEvent(this, &TFlagge::TimerTick);
    OnPaint = [this](TObject*) {
        // Painting only shows the finished frame; Compose and WaveStep change it and then
        // invalidate the box.
        if (!FFrame.isNull()) Canvas().DrawImage(0, 0, FFrame);
    };
    Seed();
}

TFlagge::~TFlagge() {
    Timer.SetEnabled(false);
}

// SeedSource, when set, makes the random numbers repeatable; otherwise the system's random device
// supplies the seed.
void TFlagge::Seed() {
    FRandom.seed(SeedSource != nullptr ? SeedSource() : std::random_device{}());
}

// Gives 0..n-1, and 0 for n of 0 or less, which avoids a division by zero.
int TFlagge::Random(int n) {
    return n <= 0 ? 0 : static_cast<int>(FRandom() % static_cast<uint32_t>(n));
}

// The stores are kept column after column, since the wave works on whole columns. The indices are
// not checked here; callers limit them to FlagStoreColumns and FlagStoreRows.
TColor& TFlagge::At(std::array<TColor, FlagStoreColumns * FlagStoreRows>& store, int column, int row) {
    return store[static_cast<size_t>(column * FlagStoreRows + row)];
}

// Shows the country flag whose record is in FlagBuffer. Type 0 and number 0 mark it as such for
// MouseDown, FindCountryFlagge and FreeUserFlagges. Nothing is drawn while flags are switched off
// for the slot, and the timer is not started here but through SetAnimated.
void TFlagge::ShowAt(int x, int y) {
    Animated = true;
    if (!FlagsEnabled(Slot)) return;
    RecordNumber = 0;
    FlagType = 0;
    Note.clear();
    SetVisible(true);
    SetBounds(x, y, Width(), Height());
    QImage picture;
    int32_t entity = 0;
    if (FlagBuffer != nullptr) {
        // The entity number lies behind the four header bytes; 0 means that no flag record was
        // found, and the placard is drawn instead.
        std::memcpy(&entity, FlagBuffer + 4, 4);
        // Without an accessor for the length read, the record buffer's size bounds the picture.
        if (entity != 0)
            picture =
                DecodeFlagPicture(FlagBuffer, FlagFile != nullptr ? FlagFile->BufferSize() : FlagRecordMax);
    }
    if (!picture.isNull()) {
        int w = 0, h = 0;
        CountryFlagSize(picture.width(), picture.height(), w, h);
        Image = picture.convertToFormat(QImage::Format_RGB32)
                    .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        ImageTransparent = false;
    } else {
        // No picture (or one that does not decode): the placard with the own call.
        DrawPlacard();
    }
    // The margins must be known before Compose, which sizes the box with them, and Capture must
    // come last because it copies the composed frame.
    TopMargin = FlagWaveMargin(Image.height());
    BottomMargin = TopMargin;
    PicW = Image.width();
    PicH = Image.height();
    Compose();
    Capture();
}

void TFlagge::DrawPlacard() {
    Image = QImage(100, 50, QImage::Format_RGB32);
    // The ground is filled with the key colour, which Compose skips, so that the map shows
    // wherever the placard does not paint.
    Image.fill(ToQRgb(FlagTransparentColour));
    TCanvas canvas(&Image);
    canvas.Brush = TBrush{clWhite, bsSolid};
    canvas.Pen = TPen{clRed, 6, psSolid};
    canvas.Rectangle(0, 0, 100, 50);
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(12);
    canvas.Font.SetStyle(fsBold);
    canvas.Font.SetColor(clNavy);
    // Without a clear brush the text would paint its own background over the placard.
    canvas.Brush.Style = bsClear;
    canvas.TextOut((100 - canvas.TextWidth(OwnCall)) / 2, (50 - canvas.TextHeight(OwnCall)) / 2, OwnCall);
    ImageTransparent = true;
}

// Shows the user flag whose record is in FlagDBuffer: shape, inscription and colours go into
// Image, and the note becomes the hint. The steps at the end depend on each other: margins, then
// Compose, then Capture, and the timer last, so that the first tick finds its pixels ready.
void TFlagge::ShowUserFlag(int x, int y) {
    if (FlagDBuffer == nullptr) return;
    std::memcpy(&UserFlag, FlagDBuffer, MapFlagFixedPart);
    RecordNumber = UserFlag.Number;
    FlagType = UserFlag.FlagType;
    const int32_t storedLength = UserFlag.NoteLength;
    const int noteLength = std::clamp(storedLength, 0, MapFlagNoteMax);
    const auto* note = reinterpret_cast<const char*>(FlagDBuffer + MapFlagFixedPart);
    Note.assign(note, strnlen(note, static_cast<size_t>(noteLength)));
    // The position is set before Compose, which uses it to cut the right piece of map; the size
    // follows there.
    SetBounds(x, y, Width(), Height());
    SetHint(*this, Note);
    // Only the rectangle casts a shadow.
    Shadow = FlagType == 1;
    SetVisible(true);

    const double zoom = Slot >= 1 && Slot <= MapSlotCount ? MapViews[Slot].Zoom : 1.0;
    int w = 0, h = 0;
    UserFlagSize(UserFlag, zoom, w, h);
    const bool scaled =
        UserFlag.ScaleWithZoom != 0 && UserFlag.ReferenceZoom > 0 && zoom < UserFlag.ReferenceZoom;
    Image = QImage(w, h, QImage::Format_RGB32);
    Image.fill(ToQRgb(FlagTransparentColour));
    OutlinePenWidth = UserFlagPenWidth(h);
    {
        // The painter lives in its own block, because it has to be finished before the canvas
        // below paints on the same image.
        QPainter p(&Image);
        QPen pen(ColorToQColor(UserFlag.FrameColour));
        pen.setWidth(OutlinePenWidth);
        p.setPen(pen);
        p.setBrush(ColorToQColor(UserFlag.InnerColour));
        QPolygon shape;
        switch (FlagType) {
        case 2:
            shape << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(3 * w / 4 - 1, h / 2) << QPoint(w - 1, h - 1)
                  << QPoint(0, h - 1);
            break;
        case 3:
            shape << QPoint(0, 0) << QPoint(3 * w / 4 - 1, 0) << QPoint(w - 1, h / 2)
                  << QPoint(3 * w / 4 - 1, h - 1) << QPoint(0, h - 1);
            break;
        case 4:
            shape << QPoint(0, 0) << QPoint(w - 1, h / 2) << QPoint(0, h - 1);
            break;
        default:
            shape << QPoint(0, 0) << QPoint(w - 1, 0) << QPoint(w - 1, h - 1) << QPoint(0, h - 1);
            break;
        }
        p.drawPolygon(shape);
    }
    const std::string inscription = GetShortStr(UserFlag.Inscription, 20);
    if (!inscription.empty()) {
        TCanvas canvas(&Image);
        const std::string font = GetShortStr(UserFlag.FontName, 20);
        if (!font.empty()) canvas.Font.SetName(font);
        canvas.Font.SetColor(UserFlag.FontColour);
        // The text shrinks with the flag: 8 point at reference zoom 2 becomes 4 point at zoom 1,
        // and at least 1 point remains.
        if (UserFlag.FontSize > 0)
            canvas.Font.SetSize(
                scaled ? std::max(1, RoundHalfEven(UserFlag.FontSize * zoom / UserFlag.ReferenceZoom))
                       : +UserFlag.FontSize);
        canvas.Font.SetStyle(UserFlag.FontStyle & 0x0F);
        canvas.Brush.Style = bsClear;
        const int tw = canvas.TextWidth(inscription);
        const int th = canvas.TextHeight(inscription);
        // Types 2 and 3 centre the text in the left three quarters, clear of the notch or the
        // point. In the triangle it starts at the left edge, where the shape is tallest.
        int left = (w - tw) / 2;
        if (FlagType == 2 || FlagType == 3) left = (3 * w / 4 - tw) / 2;
        if (FlagType == 4) left = 1;
        canvas.TextOut(left, (h - th) / 2, inscription);
    }
    ImageTransparent = true;
    TopMargin = FlagWaveMargin(h);
    BottomMargin = TopMargin;
    // The strip at the right and below gives room for the shadow. For a height of 30 the margin is
    // 2, the strip 4 and the amplitude limit 1.8.
    Strip = 2 * TopMargin;
    AmplitudeLimit = 0.9f * static_cast<float>(TopMargin);
    PicW = w;
    PicH = h;
    Compose();
    Capture();
    SetAnimated(UserFlag.Animated != 0);
}

// Goes the way of a country flag, so the record of this flag has to be in FlagBuffer.
void TFlagge::Redraw() {
    ShowAt(Left(), Top());
}

void TFlagge::SetAnimated(bool on) {
    Timer.SetEnabled(on);
}

// The box sized for the flag with its margins, the background under it, the flag on top.
void TFlagge::Compose() {
    // A 60 x 30 flag with margin 2 and strip 4 takes 64 x 38 pixels. The size is cut to the
    // stores, because the loops below fill them pixel by pixel.
    const int w = std::min(PicW + Strip, FlagStoreColumns);
    const int h = std::min(PicH + TopMargin + BottomMargin + Strip, FlagStoreRows);
    SetBounds(Left(), Top(), w, h);
    FFrame = QImage(w, h, QImage::Format_RGB32);
    const TColor back = Parent() != nullptr ? Parent()->Color() : clBtnFace;
    FFrame.fill(ColorToQColor(back));
    const TMapViewSlot* view = Slot >= 1 && Slot <= MapSlotCount ? &MapViews[Slot] : nullptr;
    if (view != nullptr && view->ViewImage && view->ViewPicture && !view->ViewPicture->isNull()) {
        // The flag's place inside the map picture: with the image scrolled to Left -100 and the
        // flag at 40, the background starts at picture column 140.
        const int mx = Left() - view->ViewImage->Left();
        const int my = Top() - view->ViewImage->Top();
        QPainter p(&FFrame);
        p.drawImage(QPoint(0, 0), *view->ViewPicture, QRect(mx, my, w, h));
    }
    // The background must be stored before the flag is drawn on it; WaveStep restores from it what
    // the moving cloth uncovers.
    BackPixels.fill(0);
    for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r)
            At(BackPixels, c, r) = FromQRgb(FFrame.pixel(c, r));
    const QRgb transparent = ToQRgb(FlagTransparentColour);
    for (int c = 0; c < std::min(PicW, w); ++c)
        for (int r = 0; r < PicH && TopMargin + r < h; ++r) {
            const QRgb p = Image.pixel(c, r);
            // Only the 24 colour bits are compared, as the top byte of an RGB32 pixel says nothing
            // about the colour.
            if (ImageTransparent && (p & 0xFFFFFF) == (transparent & 0xFFFFFF)) continue;
            FFrame.setPixel(c, TopMargin + r, p);
        }
    Invalidate();
}

// Takes the frame as the still picture the wave is computed from, so picture row k lies at row
// TopMargin + k of FlagPixels. It also draws new periods: the first two count ticks, the last two
// columns. NextPeriod starts equal to Period, so the first wave runs on without a break.
void TFlagge::Capture() {
    FlagPixels.fill(0);
    FlagCopy.fill(0);
    Seed();
    Period = {static_cast<uint8_t>(9 + Random(8)), static_cast<uint8_t>(20 + Random(8)),
              static_cast<uint8_t>(40 + Random(8)), static_cast<uint8_t>(52 + Random(8))};
    NextPeriod = Period;
    ChangeAfter = static_cast<uint8_t>(Random(100));
    TicksSinceChange = 0;
    ChangeTick = TickCount;
    for (int c = 0; c < FFrame.width(); ++c)
        for (int r = 0; r < FFrame.height(); ++r)
            At(FlagPixels, c, r) = FromQRgb(FFrame.pixel(c, r));
    FlagCopy = FlagPixels;
    // BackPixels were taken by Compose, before the flag went on.
}

// Slots 1 and 2 move only flags that belong to the map layer now shown, slots 4 and 13 only those
// on a visible parent; flags of other slots stand still. A suspended animation or a busy flag
// layer skips the step, and the timer keeps running.
void TFlagge::TimerTick(TObject*) {
    bool step = false;
    if (Slot == 1 || Slot == 2)
        step = Visible() && (UserFlag.DlFlag != 0) == UserFlagLayerDl(Slot);
    else if (Slot == 4 || Slot == 13)
        step = Visible() && Parent() != nullptr && Parent()->Visible();
    if (FlagAnimationSuspended(Slot) || (Slot >= 1 && Slot <= MapSlotCount && MapViews[Slot].FlagLayerBusy))
        step = false;
    if (step) WaveStep();
    // On the first tick the flag gets an interval of 135 to 164 ms, so that several flags do not
    // wave in step.
    if (Timer.Interval() == 500) {
        Seed();
        Timer.SetInterval(135 + Random(30));
    }
}

// Columns outside the frame are dropped and surplus rows cut, so WaveStep need not check the frame
// size.
void TFlagge::PutColumn(int x, const TColor* rows, int count) {
    if (x < 0 || x >= FFrame.width()) return;
    const int n = std::min(count, FFrame.height());
    for (int r = 0; r < n; ++r)
        FFrame.setPixel(x, r, ToQRgb(rows[r]));
}

// Computes one picture of the animation. Source column i of the still flag is moved up or down by
// the sum of two sine waves and written to target column c, which falls behind i where the flag
// contracts. Busy keeps a second call out while one is running, since both would share FColumn and
// the counters.
void TFlagge::WaveStep() {
    if (Busy || FFrame.isNull()) return;
    Busy = true;
    // Two waves of amplitude a move the cloth by at most 2a = d rows, so with its top at row d the
    // flag does not rise above the frame.
    const int a = TopMargin / 2;
    const int d = 2 * a;
    const int x = Shadow ? Strip : 0;
    const int height = std::min(2 * d + PicH + x, FlagStoreRows);
    const int columns = std::min(PicW, FlagStoreColumns);
    const TColor transparent = FlagTransparentColour & 0xFFFFFF;
    const TColor transparentDark = DarkenColour(FlagTransparentColour) & 0xFFFFFF;
    int c = 1;
    double previous = 0;
    int dy = 0;
    for (int i = 1; i <= columns; ++i) {
        double y;
        // New periods spread from the hoist by one column per tick: 5 ticks after a change,
        // columns 1 to 5 follow NextPeriod and the rest still Period.
        if (i <= TicksSinceChange)
            y = a * std::sin(TwoPi * (double(TicksSinceChange) / NextPeriod[0] - double(i) / NextPeriod[2])) +
                a * std::sin(TwoPi * (double(TicksSinceChange) / NextPeriod[1] - double(i) / NextPeriod[3]));
        else
            y = a * std::sin(TwoPi * (double(TickCount) / Period[0] - double(i) / Period[2])) +
                a * std::sin(TwoPi * (double(TickCount) / Period[1] - double(i) / Period[3]));
        // Near the hoist the cloth barely moves.
        if (c < PicW / 2) y *= std::sin(c * Pi / PicW);
        // Where it swings furthest the flag contracts: this column covers the previous one.
        if (std::fabs(y) >= AmplitudeLimit && c > 1) --c;
        // Where the cloth drops by more than 0.1 against the previous column it is drawn darker,
        // which gives the look of folds.
        const bool shaded = y > previous + 0.1;
        previous = y;
        dy = RoundHalfEven(y);
        // Each target column starts as plain background, then takes the flag and last its shadow;
        // this also wipes what the previous step left there.
        for (int r = 0; r < height; ++r)
            FColumn[r] = At(BackPixels, c - 1, r);
        for (int k = 0; k < PicH; ++k) {
            const int row = d + dy + k;
            const int from = TopMargin + k;
            if (row < 0 || row >= height || from >= FlagStoreRows) continue;
            const TColor p = At(FlagPixels, i - 1, from);
            FColumn[row] = shaded ? DarkenColour(p) : p;
        }
        // The shadow darkens the rows under the flag's lower edge and moves with it. The first x
        // columns take the still picture's pixels instead, so the shadow begins shifted to the
        // right.
        for (int k = 0; k < x; ++k) {
            const int row = d + dy + PicH + k;
            if (row < 0 || row >= height) continue;
            const int from = TopMargin + PicH + k;
            if (i <= x && from < FlagStoreRows)
                FColumn[row] = At(FlagPixels, i - 1, from);
            else
                FColumn[row] = DarkenColour(FColumn[row]);
        }
        if (ImageTransparent)
            for (int r = 0; r < height; ++r) {
                // The key colour must not appear on the map, neither plain nor darkened by a fold,
                // so both forms give way to the background.
                const TColor p = FColumn[r] & 0xFFFFFF;
                if (p == transparent || p == transparentDark) FColumn[r] = At(BackPixels, i - 1, r);
            }
        PutColumn(c - 1, FColumn, height);
        ++c;
    }
    // The columns right of the cloth are restored too, otherwise a flag that contracted would
    // leave parts of its last position behind. The shadow reaches only a little way in: for 60
    // columns, a strip of 4 and no contraction, c is 61, the span 4, and 2 columns are darkened.
    // They use the offset dy of the last flag column.
    const int last = std::min(PicW + x, FlagStoreColumns);
    const int span = last - c + 1;
    const int keep = RoundHalfEven(span / 4.0) + 1;
    for (int col = c; col <= last; ++col) {
        for (int r = 0; r < height; ++r)
            FColumn[r] = At(BackPixels, col - 1, r);
        if (x > 0 && col - c < keep)
            for (int k = 0; k < x; ++k) {
                const int row = d + dy + PicH + k;
                if (row >= 0 && row < height) FColumn[row] = DarkenColour(FColumn[row]);
            }
        PutColumn(col - 1, FColumn, height);
    }
    ++TickCount;
    ++TicksSinceChange;
    // Once more than ChangeAfter ticks have passed, the spreading periods become the current ones
    // and new ones are drawn. The next change follows after 50 to 149 ticks; only the first one,
    // set by Capture, may come sooner.
    if (ChangeAfter + ChangeTick < TickCount) {
        Period = NextPeriod;
        NextPeriod = {static_cast<uint8_t>(9 + Random(8)), static_cast<uint8_t>(20 + Random(8)),
                      static_cast<uint8_t>(40 + Random(8)), static_cast<uint8_t>(52 + Random(8))};
        ChangeTick = TickCount;
        TicksSinceChange = 1;
        ChangeAfter = static_cast<uint8_t>(50 + Random(100));
    }
    Invalidate();
    Busy = false;
}

void TFlagge::MouseDown(int screenX, int screenY) {
    if (FlagType == 0) {
        // A country flag shows the popup of the panel it lies on.
        if (Parent() != nullptr && PopupMenuOf(*Parent()) != nullptr)
            PopupMenuOf(*Parent())->Popup(screenX, screenY);
        return;
    }
    // The flag is selected before the menu opens, so that the menu's commands find the record they
    // are meant for.
    SetSelectedUserFlag(Slot, RecordNumber);
    if ((Slot == 1 || Slot == 2) && UserFlagPopupHook != nullptr) UserFlagPopupHook(Slot, screenX, screenY);
}

// The guard has to exist before the flag, because Qt deletes children in the order of their
// creation. The pointer returned does not own the flag: the list does, until FreeFlagge,
// FreeUserFlagges or the guard removes it.
TFlagge* CreateFlagge(TWinControl* owner, uint8_t slot, bool shadow) {
    if (owner == nullptr) return nullptr;
    EnsureGuard(owner);
    auto flag = std::make_unique<TFlagge>(owner, slot, shadow);
    TFlagge* made = flag.get();
    ConnectContextMenu(*made, [made](int x, int y) { made->MouseDown(x, y); });
    Flags().push_back({std::move(flag), owner->ClientHandle()});
    return made;
}

// The entry leaves the list before the flag is destroyed. A pointer that is not in the list,
// nullptr included, changes nothing.
void FreeFlagge(TFlagge* flag) {
    auto& flags = Flags();
    for (auto it = flags.begin(); it != flags.end(); ++it)
        if (it->Flag.get() == flag) {
            std::unique_ptr<TFlagge> gone = std::move(it->Flag);
            flags.erase(it);
            return;
        }
}

TFlagge* FindCountryFlagge(TWinControl* owner, uint8_t slot) {
    if (owner == nullptr) return nullptr;
    for (auto& e : Flags())
        if (e.Owner == owner->ClientHandle() && e.Flag->Slot == slot && e.Flag->FlagType == 0)
            return e.Flag.get();
    return nullptr;
}

// Slot 0 frees the user flags of every slot; country flags stay in any case. As in FreeFlaggesOn,
// the flags are destroyed after the list has been cleaned up.
void FreeUserFlagges(int slot) {
    auto& flags = Flags();
    std::vector<std::unique_ptr<TFlagge>> gone;
    for (auto it = flags.begin(); it != flags.end();) {
        if (it->Flag->FlagType != 0 && (slot == 0 || it->Flag->Slot == slot)) {
            gone.push_back(std::move(it->Flag));
            it = flags.erase(it);
        } else {
            ++it;
        }
    }
}

int FlaggeCount() {
    return static_cast<int>(Flags().size());
}

// The index must lie in 0..FlaggeCount() - 1 and is not checked. Freeing a flag moves the later
// ones down by one, so an index does not outlast a change of the list.
TFlagge* FlaggeAt(int index) {
    return Flags()[static_cast<size_t>(index)].Flag.get();
}
