// The locator calculator "Locatorberechnungen": distance and beam heading between two locators, the
// coordinates of a locator and the locator of coordinates, each in three notations (degrees, minutes
// and seconds; degrees and decimal minutes; decimal degrees). The arithmetic is the locator routines'
// (components/locator.h); the window only collects inputs and formats results through the plain
// functions below.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <string>

// The distance group's results: QRB picture "#######" (km), beam picture "###,##" (degrees); zeros
// and Valid false for an invalid locator.
struct TLocatorDistanceTexts {
    bool Valid = false;
    std::string Qrb;
    std::string Beam;
};
TLocatorDistanceTexts LocatorDistanceTexts(const std::string& locator1, const std::string& locator2);

// The label texts of the coordinates groups; Valid false (numbers 0, hemispheres empty) for an
// invalid locator.
struct TLocatorCoordTexts {
    bool Valid = false;
    // "grd, min, sec"
    std::string LatDeg1, LatMin1, LatSec1, LonDeg1, LonMin1, LonSec1;
    // "grd, min (dec)"
    std::string LatDeg2, LatMin2, LonDeg2, LonMin2;
    // "grd (dec)"
    std::string LatDeg3, LonDeg3;
    // "Nord" / "Süd", "Ost" / "West"
    std::string LatHemisphere, LonHemisphere;
};
TLocatorCoordTexts LocatorCoordTexts(const std::string& locator);

// The six-character locator of coordinates typed in notation 0, 1 or 2; the texts are read as numbers
// (whole numbers in the whole-number fields, either decimal separator in the others; a sign is
// ignored, the hemisphere comes from latHemisphere "Nord"/"Süd" and lonHemisphere "West"/"Ost").
// Empty when every input is 0.
std::string LocatorOfCoords(int notation, const std::string& latDeg, const std::string& latMin,
                            const std::string& latSec, const std::string& lonDeg, const std::string& lonMin,
                            const std::string& lonSec, const std::string& latHemisphere,
                            const std::string& lonHemisphere);

class TKalkLocator : public TForm {
public:
    TKalkLocator();

    TGroupBox Entfernung{this};
    TLabel lLoc1{&Entfernung};
    TEdit eLoc1{&Entfernung};
    TLabel lLoc2{&Entfernung};
    TEdit eLoc2{&Entfernung};
    TButton btnEntfernung{&Entfernung};
    TLabel lQRBText{&Entfernung};
    TLabel lQRB{&Entfernung};
    TLabel lBeamText{&Entfernung};
    TLabel lBeam{&Entfernung};

    TLabel lGradangabe{this};
    TComboBox eGradauswahl{this};

    TGroupBox Koordinaten1{this};
    TLabel lKLoc1{&Koordinaten1};
    TEdit eKLoc1{&Koordinaten1};
    TButton btnKoordinaten1{&Koordinaten1};
    TLabel lKBreite1{&Koordinaten1};
    TLabel lKBGrad1{&Koordinaten1};
    TLabel lKBMin1{&Koordinaten1};
    TLabel lKBSec1{&Koordinaten1};
    TLabel lbricht1{&Koordinaten1};
    TLabel lKLaenge1{&Koordinaten1};
    TLabel lKLGrad1{&Koordinaten1};
    TLabel lKLMin1{&Koordinaten1};
    TLabel lKLsec1{&Koordinaten1};
    TLabel llricht1{&Koordinaten1};

    TGroupBox Koordinaten2{this};
    TLabel lKLoc2{&Koordinaten2};
    TEdit eKLoc2{&Koordinaten2};
    TButton btnKoordinaten2{&Koordinaten2};
    TLabel lKBreite2{&Koordinaten2};
    TLabel lKBGrad2{&Koordinaten2};
    TLabel lKBmin2{&Koordinaten2};
    TLabel lbricht2{&Koordinaten2};
    TLabel lKLaenge2{&Koordinaten2};
    TLabel lKLGrad2{&Koordinaten2};
    TLabel lKLmin2{&Koordinaten2};
    TLabel llricht2{&Koordinaten2};

    TGroupBox Koordinaten3{this};
    TLabel lKLoc3{&Koordinaten3};
    TEdit eKLoc3{&Koordinaten3};
    TButton btnKoordinaten3{&Koordinaten3};
    TLabel lKBreite3{&Koordinaten3};
    TLabel lKBgrad3{&Koordinaten3};
    TLabel lbricht3{&Koordinaten3};
    TLabel lKLaenge3{&Koordinaten3};
    TLabel lKLGrad3{&Koordinaten3};
    TLabel llricht3{&Koordinaten3};

    TGroupBox Suchen1{this};
    TLabel lSBreite1{&Suchen1};
    TEdit eSBgrad1{&Suchen1};
    TEdit eSBMin1{&Suchen1};
    TEdit eSBsec1{&Suchen1};
    TComboBox eSBricht1{&Suchen1};
    TLabel lSLaenge1{&Suchen1};
    TEdit eSLgrad1{&Suchen1};
    TEdit eSLmin1{&Suchen1};
    TEdit eSLsec1{&Suchen1};
    TComboBox eSLRicht1{&Suchen1};
    TButton btnSuchen1{&Suchen1};
    TLabel lSLoc1{&Suchen1};

    TGroupBox Suchen2{this};
    TLabel lSBreite2{&Suchen2};
    TEdit eSBgrad2{&Suchen2};
    TEdit eSBmin2{&Suchen2};
    TComboBox eSBRicht2{&Suchen2};
    TLabel lSLaenge2{&Suchen2};
    TEdit eSLgrad2{&Suchen2};
    TEdit eSLmin2{&Suchen2};
    TComboBox eSLRicht2{&Suchen2};
    TButton btnSuchen2{&Suchen2};
    TLabel lSLoc2{&Suchen2};

    TGroupBox Suchen3{this};
    TLabel lSBreite3{&Suchen3};
    TEdit eSBgrad3{&Suchen3};
    TComboBox eSBRicht3{&Suchen3};
    TLabel lSLaenge3{&Suchen3};
    TEdit eSLgrad3{&Suchen3};
    TComboBox eSLRicht3{&Suchen3};
    TButton btnSuchen3{&Suchen3};
    TLabel lSLoc3{&Suchen3};

    TButton btnAbbrechen{this};

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eGradauswahlChange(TObject* Sender);
    void btnEntfernungClick(TObject* Sender);
    void btnKoordinaten1Click(TObject* Sender);
    void btnKoordinaten2Click(TObject* Sender);
    void btnKoordinaten3Click(TObject* Sender);
    void btnSuchen1Click(TObject* Sender);
    void btnSuchen2Click(TObject* Sender);
    void btnSuchen3Click(TObject* Sender);

private:
    // Shows the texts of a coordinates group (1..3) for the locator of its edit.
    void ShowCoordinates(int group);
};

// Creates the calculator, shows it modally and frees it.
void ShowLocatorCalculator();
