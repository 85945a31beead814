// The satellite map window: the satellite overlay of map view slot 5 on a rectangular world map that
// fills the window, with a legend of up to 15 marked satellites or the live data of one satellite, the
// satellite choice, the fast-forward preview and the ground track.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/timers.h"

#include <array>
#include <memory>
#include <string>

class TShape;

// Opens the satellite map modally in the place of parent (hidden while the map is open); returns
// when the window is closed. parent may be nullptr.
void ShowSatelliteMap(TForm* parent);

class Tsatmapqv : public TForm {
public:
    explicit Tsatmapqv(TForm* parentForm);
    ~Tsatmapqv() override;

    TPanel paneluntergrund{this};
    // Frames of the coloured layout, behind the map and the bottom panel.
    TPanel panelSatQv3Box{&paneluntergrund};
    TPanel paneluntenQv3Box{&paneluntergrund};
    TPanel Image2{&paneluntergrund}; // the menu strip on the left
    TPaintBox StripPicture{&Image2}; // its painted background, under the menu label
    TLabel MenueBeenden{&Image2};
    // Title bar and the close and help buttons of the coloured layout.
    TPanel panelTitel{&paneluntergrund};
    TPaintBox GradientOben{&panelTitel};
    TPaintBox GradientUnten{&panelTitel};
    TLabel lTitel{&panelTitel};
    TPanel panelSchalter{&paneluntergrund};
    TBevel bevelschalter{&panelSchalter};
    TBevel bevelschalter2{&panelSchalter};
    TSpeedButton SpeedButton20{&panelSchalter};
    TSpeedButton SpeedButton21{&panelSchalter};
    TLabel lCall{&paneluntergrund};
    TPanel panelKarte{&paneluntergrund}; // design-time map panel: hidden
    TCheckBox btnDL{&panelKarte};
    TCheckBox btnPolitisch{&panelKarte};
    TCheckBox btnPhysis{&panelKarte};
    TCheckBox btnGradnetz{&panelKarte};
    TCheckBox btnOrte{&panelKarte};
    TCheckBox btnPrefix{&panelKarte};
    TCheckBox btnLocator{&panelKarte};
    TCheckBox btnCQ{&panelKarte};
    TCheckBox btnITU{&panelKarte};
    TCheckBox btnLighthouse{&panelKarte};
    TCheckBox btnFlaggenD{&panelKarte};
    TLabel lzoomecht{&panelKarte};
    TPanel panelunten{&paneluntergrund};
    std::array<std::unique_ptr<TPanel>, 16> psat; // 1..15
    std::array<std::unique_ptr<TLabel>, 16> lsat; // 1..15
    TGroupBox pentfernung{&panelunten};
    TLabel lsatentfernung{&pentfernung};
    TGroupBox phoehe{&panelunten};
    TLabel lsatsspr{&phoehe};
    TGroupBox pant{&panelunten};
    TLabel lAZ{&pant};
    TLabel lsatazimut{&pant};
    TLabel lEL{&pant};
    TLabel lsatelevation{&pant};
    TGroupBox pMA{&panelunten};
    TLabel lsatanomalie{&pMA};
    TGroupBox pSquint{&panelunten};
    TLabel lsatsquint{&pSquint};
    TLabel lsatillum{&panelunten};
    TLabel lKeplerHinweis{&panelunten}; // the followed satellite lacks elements or has old ones
    TComboBox satcombo{&panelunten};
    TButton btnBahnkurve{&panelunten};
    TButton btnPlus{&panelunten};
    TButton btnminus2{&panelunten};
    TButton btnMinus{&panelunten};
    TButton btnstop{&panelunten};
    TButton btnExit{&panelunten};

    // Opens the help at a topic; installed by the program.
    static inline void (*HelpHook)(int32_t topic) = nullptr;

    TForm* ParentForm = nullptr;
    bool Ready = false;

    void FormCreate();
    void FormShow();
    void FormResize();
    void FormDestroy();
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void DrawSatelliteMap();
    void ShowInfoMode(bool mode);
    void UpdateSatelliteInfo();
    // A legend panel (Tag 1..15) or a marker: follow that satellite.
    void FollowMarked(int tag);
    void psat1Click(TObject* Sender);
    void punkt9MouseDown(TObject* Sender);
    void btnPlusClick(TObject* Sender);
    void btnMinusClick(TObject* Sender);
    void btnBahnkurveClick(TObject* Sender);
    void btnstopClick(TObject* Sender);
    void btnExitClick(TObject* Sender);
    void MenueBeendenClick(TObject* Sender);
    void ApplyTitleColours();
    void panelSchalterResize();

private:
    bool FDestroyed = false;
    bool FScaleDone = false;
    double FScaleFactor = 1.0;
    // The frames follow the map picture after each drawing (coloured layout).
    void PlaceFrames();
};

// The open satellite map (nullptr while none is open).
extern Tsatmapqv* satmapqv;
