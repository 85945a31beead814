// TFlagge: a small paint box that shows a flag waving in the wind over what lies behind it. A
// country flag comes from the "QVF" record buffer (the entry window's flag panel, view slot 4, and
// the call-list window's, slot 13); a user flag from the "QVFD" record buffer, drawn as a pennant by
// the user-flag layer of the map views 1 and 2.
//
// The wave runs on the pixels captured when the flag was shown: FlagPixels (the flag over its
// background), BackPixels (the background alone) and FlagCopy. Each is a fixed store of 182 columns
// by 76 rows, so a step allocates nothing; a flag with its margins never exceeds it.
//
// Flags are made through CreateFlagge and live until FreeFlagge or until their owner control goes
// (a guard child of the owner frees them first). GUI thread only.
#pragma once

#include "components/flagrecords.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/timers.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <random>
#include <string>

constexpr int FlagStoreColumns = 182;
constexpr int FlagStoreRows = 76;
// Country flags are shown this high; wider pictures than FlagMaxPictureWidth are shrunk to fit.
constexpr int CountryFlagHeight = 50;
constexpr int FlagMaxPictureWidth = 176;
// RGB 18, 18, 18, palette-relative: the colour that lets the background through.
constexpr TColor FlagTransparentColour = 34738706;

// Each of red, green and blue times 0.9, rounded; the top byte kept.
TColor DarkenColour(TColor colour);
// The size a country flag picture is shown at (50 high, at most 176 wide).
void CountryFlagSize(int pictureWidth, int pictureHeight, int& width, int& height);
// The bitmap size of a user flag at the view's zoom (at least 4 x 3 when scaled down).
void UserFlagSize(const TMapFlagRecord& record, double zoom, int& width, int& height);
// The outline pen of a user flag bitmap: 1, or 0 (the thinnest) below 5 pixels height.
int UserFlagPenWidth(int height);
// The room above the flag for the wave: a tenth of the height, less 1 when above 2.
int FlagWaveMargin(int imageHeight);

class TFlagge : public TPaintBox {
public:
    TFlagge(TWinControl* owner, uint8_t slot, bool shadow);
    ~TFlagge() override;

    uint8_t Slot;
    bool Shadow;
    QImage Image;
    bool ImageTransparent = false;
    TTimer Timer;
    bool Animated = false;
    bool Busy = false;
    int PicW = 0;
    int PicH = 0;
    int TopMargin = 4;
    int BottomMargin = 4;
    int Strip = 6;
    float AmplitudeLimit = 2.94f;
    int32_t TickCount = 0;
    std::array<uint8_t, 4> Period{};
    std::array<uint8_t, 4> NextPeriod{};
    int32_t TicksSinceChange = 0;
    uint8_t ChangeAfter = 0;
    int32_t ChangeTick = 0;
    // Column-major: [column * FlagStoreRows + row], 0-based.
    std::array<TColor, FlagStoreColumns * FlagStoreRows> FlagPixels{};
    std::array<TColor, FlagStoreColumns * FlagStoreRows> BackPixels{};
    std::array<TColor, FlagStoreColumns * FlagStoreRows> FlagCopy{};
    // The user flag shown (FlagType 0: a country flag). Its note is the box's tool tip.
    int32_t RecordNumber = 0;
    uint8_t FlagType = 0;
    TMapFlagRecord UserFlag{};
    std::string Note;
    // The pen the user flag's outline was drawn with.
    int OutlinePenWidth = 1;

    // The country flag of the "QVF" record buffer (a placard with OwnCall when it holds none).
    void ShowAt(int x, int y);
    // The user flag of the "QVFD" record buffer.
    void ShowUserFlag(int x, int y);
    void Redraw();
    void SetAnimated(bool on);
    void TimerTick(TObject* Sender);
    void WaveStep();
    // A right click: a user flag becomes the selected one of its view and asks for its popup.
    void MouseDown(int screenX, int screenY);
    // What the box shows now.
    const QImage& Frame() const { return FFrame; }

    // Where the random wave periods come from; tests set a fixed seed.
    static inline uint32_t (*SeedSource)() = nullptr;

private:
    void Seed();
    int Random(int n);
    void Compose();
    void Capture();
    void DrawPlacard();
    TColor& At(std::array<TColor, FlagStoreColumns * FlagStoreRows>& store, int column, int row);
    void PutColumn(int x, const TColor* rows, int count);
    std::minstd_rand FRandom;
    QImage FFrame;
    TColor FColumn[FlagStoreRows]{};
};

// Makes a flag on owner, freed again by FreeFlagge or when owner goes.
TFlagge* CreateFlagge(TWinControl* owner, uint8_t slot, bool shadow);
void FreeFlagge(TFlagge* flag);
// The country flag (type 0) of the slot on owner, when there is one.
TFlagge* FindCountryFlagge(TWinControl* owner, uint8_t slot);
// Frees the user flags (type not 0) of the slot, or of every slot for 0.
void FreeUserFlagges(int slot);
// The "nur DL" state the user-flag layer last drew the slot with.
void SetUserFlagLayerDl(int slot, bool dl);
bool UserFlagLayerDl(int slot);
// The flags now alive (for the layer and for tests).
int FlaggeCount();
TFlagge* FlaggeAt(int index);
