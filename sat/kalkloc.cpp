/*
 * Calculates the distance and bearing between two locators, the coordinates of a locator and the
 * locator of coordinates, and shows them in a modal window. The click handlers pass the edit texts
 * to functions that take and return plain texts and need no window, then put the results into
 * labels. Coordinates come in three notations, each with its own pair of groups in the same place,
 * of which a combo box shows one. The constructor sets up the controls and handlers before
 * DoCreate, since FormCreate relies on them.
 */
#include "sat/kalkloc.h"

#include "components/locator.h"
#include "core/messages.h"
#include "core/responder.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cmath>
#include <cstdlib>

namespace {

const char* const InvalidInput = "ung\xFCltige Eingabe";
// The literal is split because d is a hexadecimal digit and would be taken into the escape. The
// combo boxes, the result labels and the comparison in LocatorOfCoords share this constant, so
// that their texts match.
const char* const South = "S\xFC"
                          "d";

// A whole number; anything else reads as 0. The hemisphere comes from the combo boxes, so a sign is
// dropped.
int32_t WholeValue(const std::string& text) {
    const std::string t = TrimWhite(text);
    char* end = nullptr;
    const long value = std::strtol(t.c_str(), &end, 10);
    // The end pointer must stand at the end of the text: 12,5 reads as 0, not as 12.
    if (t.empty() || end == nullptr || *end != '\0') return 0;
    return static_cast<int32_t>(std::labs(value) > 100000 ? 0 : std::labs(value));
}

// Like WholeValue, a number far beyond any coordinate reads as 0: it would overflow the whole
// degrees and minutes.
double DecimalValue(const std::string& text) {
    const double value = std::fabs(StrToReal(TrimWhite(text)));
    // Checked for finiteness too, since casting a NaN or an infinite value to int32_t in the
    // callers would be undefined.
    return std::isfinite(value) && value <= 100000 ? value : 0;
}

// Decimal minutes as whole minutes and seconds.
void SplitMinutes(double minutes, int32_t& wholeMinutes, int32_t& seconds) {
    // 30.995 minutes become 30 and 59: the remaining 59.7 seconds are cut, not rounded, so the
    // seconds cannot reach 60.
    wholeMinutes = static_cast<int32_t>(std::trunc(minutes));
    seconds = static_cast<int32_t>(std::trunc((minutes - std::trunc(minutes)) * 60));
}

// The tops 56 and 84 are the rows of valueTop in the constructor, where the values stand beside
// these labels; change them together.
void SetupGroupLabels(TLabel& breite, TLabel& laenge) {
    breite.SetBounds(12, 56, 70, 17);
    breite.SetCaption("Breite:");
    laenge.SetBounds(12, 84, 70, 17);
    laenge.SetCaption("L\xE4nge:");
}

// Starts at north and east. The list style allows no typed text, so LocatorOfCoords gets one of
// the item texts set here; its comparisons must follow when an item is renamed.
void SetupHemispheres(TComboBox& lat, TComboBox& lon, int left, int top) {
    lat.SetStyle(csDropDownList);
    lat.SetItems({"Nord", South});
    lat.SetItemIndex(0);
    lat.SetBounds(left, top, 70, 21);
    lon.SetStyle(csDropDownList);
    lon.SetItems({"West", "Ost"});
    lon.SetItemIndex(1);
    lon.SetBounds(left, top + 30, 70, 21);
}

void UpperCaseOnChange(TEdit& edit) {
    edit.OnChange = [&edit](TObject*) {
        const std::string upper = UpperCaseDe(edit.Text());
        // Writing only when the text differs ends the chain if SetText raises OnChange again. The
        // caret is saved first because replacing the text may move it, which would disturb typing
        // in the middle of a locator.
        if (upper != edit.Text()) {
            const int caret = edit.SelStart();
            edit.SetText(upper);
            edit.SetSelStart(caret);
        }
    };
}

} // namespace

// An empty locator counts as invalid without a call to LocatorDistance. Invalid input still yields
// formatted texts, both for 0, so that the caller can overwrite an earlier result.
TLocatorDistanceTexts LocatorDistanceTexts(const std::string& locator1, const std::string& locator2) {
    TLocatorDistanceTexts result;
    double distance = 0, bearing = 0, lon2 = 0;
    const std::string a = UpperCaseDe(TrimWhite(locator1)), b = UpperCaseDe(TrimWhite(locator2));
    result.Valid = !a.empty() && !b.empty() && LocatorDistance(a, b, distance, bearing, lon2);
    if (!result.Valid) distance = bearing = 0;
    result.Qrb = FormatLongPicture("#######", static_cast<int32_t>(std::nearbyint(distance)));
    result.Beam = FormatRealPicture("###,##", bearing);
    return result;
}

// Fills the texts of all three notations from one conversion; ShowCoordinates picks those of its
// group. For an invalid locator the numbers come from default coordinates and the hemispheres are
// not set.
TLocatorCoordTexts LocatorCoordTexts(const std::string& locator) {
    TLocatorCoordTexts t;
    TLocatorCoords c;
    t.Valid = LocatorToCoords(UpperCaseDe(TrimWhite(locator)), c, false);
    if (!t.Valid) c = TLocatorCoords();
    // The sign is dropped here and in decimal because the hemisphere texts carry the direction.
    const auto whole = [](int32_t value, const char* unit) {
        return FormatLongPicture("####", std::abs(value)) + unit;
    };
    const auto decimal = [](double value, const char* unit) {
        return FormatRealPicture("####,###", std::fabs(value)) + unit;
    };
    t.LatDeg1 = whole(c.LatDegrees, " grd");
    t.LatMin1 = whole(c.LatMinutes, " min");
    t.LatSec1 = whole(c.LatSeconds, " sec");
    t.LonDeg1 = whole(c.LonDegrees, " grd");
    t.LonMin1 = whole(c.LonMinutes, " min");
    t.LonSec1 = whole(c.LonSeconds, " sec");
    t.LatDeg2 = whole(c.LatDegrees, " grd");
    t.LatMin2 = decimal(c.LatMinutesDecimal, " min");
    t.LonDeg2 = whole(c.LonDegrees, " grd");
    t.LonMin2 = decimal(c.LonMinutesDecimal, " min");
    t.LatDeg3 = decimal(c.Latitude, " grd");
    t.LonDeg3 = decimal(c.Longitude, " grd");
    if (t.Valid) {
        t.LatHemisphere = c.NorthSouth == 'S' ? South : "Nord";
        t.LonHemisphere = c.EastWest == 'W' ? "West" : "Ost";
    }
    return t;
}

// The notation is the index in the combo box: 0 for whole degrees, minutes and seconds, 1 for
// whole degrees and decimal minutes, anything else for decimal degrees. Fields that a notation
// does not use are not read. If all the fields it does use come to 0, the result is empty, so the
// point at 0 degrees north and east gets no locator either.
std::string LocatorOfCoords(int notation, const std::string& latDeg, const std::string& latMin,
                            const std::string& latSec, const std::string& lonDeg, const std::string& lonMin,
                            const std::string& lonSec, const std::string& latHemisphere,
                            const std::string& lonHemisphere) {
    // A text that matches neither comparison gives north and west.
    const char ns = latHemisphere == South ? 'S' : 'N';
    const char ew = lonHemisphere == "Ost" ? 'O' : 'W';
    int32_t latD = 0, latM = 0, latS = 0, lonD = 0, lonM = 0, lonS = 0;
    bool allZero = true;
    if (notation == 0) {
        latD = WholeValue(latDeg), latM = WholeValue(latMin), latS = WholeValue(latSec);
        lonD = WholeValue(lonDeg), lonM = WholeValue(lonMin), lonS = WholeValue(lonSec);
        allZero = latD == 0 && latM == 0 && latS == 0 && lonD == 0 && lonM == 0 && lonS == 0;
    } else if (notation == 1) {
        latD = WholeValue(latDeg), lonD = WholeValue(lonDeg);
        const double latMinutes = DecimalValue(latMin), lonMinutes = DecimalValue(lonMin);
        SplitMinutes(latMinutes, latM, latS);
        SplitMinutes(lonMinutes, lonM, lonS);
        // Tests the entered minutes, not the split ones: 0.01 minutes split into 0 minutes and 0
        // seconds, yet they count as an entry and go on to CoordsToLocator.
        allZero = latD == 0 && lonD == 0 && latMinutes == 0 && lonMinutes == 0;
    } else {
        const double lat = DecimalValue(latDeg), lon = DecimalValue(lonDeg);
        latD = static_cast<int32_t>(std::trunc(lat));
        lonD = static_cast<int32_t>(std::trunc(lon));
        // 48.5625 degrees leave 0.5625 * 60 = 33.75 minutes, split into 33 minutes and 45 seconds.
        SplitMinutes((lat - std::trunc(lat)) * 60, latM, latS);
        SplitMinutes((lon - std::trunc(lon)) * 60, lonM, lonS);
        allZero = lat == 0 && lon == 0;
    }
    if (allZero) return "";
    // Longitude goes first here, unlike in this function's own parameters.
    return CoordsToLocator(lonD, lonM, lonS, latD, latM, latS, ew, ns);
}

// ---- window ----

TKalkLocator::TKalkLocator() {
    SetName("KalkLocator");
    SetCaption("Locatorberechnungen");
    SetPosition(poScreenCenter);
    SetClientSize(470, 452);

    Entfernung.SetBounds(8, 8, 454, 112);
    Entfernung.SetCaption("Entfernungsberechnung");
    lLoc1.SetBounds(12, 26, 74, 17);
    lLoc1.SetCaption("Locator 1:");
    eLoc1.SetBounds(90, 22, 90, 21);
    eLoc1.SetMaxLength(6);
    UpperCaseOnChange(eLoc1);
    lLoc2.SetBounds(12, 54, 74, 17);
    lLoc2.SetCaption("Locator 2:");
    eLoc2.SetBounds(90, 50, 90, 21);
    eLoc2.SetMaxLength(6);
    UpperCaseOnChange(eLoc2);
    btnEntfernung.SetBounds(90, 78, 90, 25);
    btnEntfernung.SetCaption("berechnen");
    btnEntfernung.OnClick = BindEvent(this, &TKalkLocator::btnEntfernungClick);
    lQRBText.SetBounds(220, 26, 96, 17);
    lQRBText.SetCaption("QRB (km) : ");
    lQRB.SetBounds(320, 26, 110, 17);
    lBeamText.SetBounds(220, 54, 96, 17);
    lBeamText.SetCaption("Beam (grd) :");
    lBeam.SetBounds(320, 54, 110, 17);

    lGradangabe.SetBounds(12, 132, 84, 17);
    lGradangabe.SetCaption("Gradangabe");
    eGradauswahl.SetStyle(csDropDownList);
    eGradauswahl.SetItems({"grd, min, sec", "grd, min (dec)", "grd (dec)"});
    eGradauswahl.SetBounds(100, 128, 160, 21);
    eGradauswahl.OnChange = BindEvent(this, &TKalkLocator::eGradauswahlChange);

    // One coordinates group and one locator group per notation, stacked; only the chosen pair shows.
    TGroupBox* coordinateGroups[] = {&Koordinaten1, &Koordinaten2, &Koordinaten3};
    // The arrays run in parallel: index i is notation i, while the member names count from 1.
    TLabel* locatorLabels[] = {&lKLoc1, &lKLoc2, &lKLoc3};
    TEdit* locatorEdits[] = {&eKLoc1, &eKLoc2, &eKLoc3};
    TButton* coordinateButtons[] = {&btnKoordinaten1, &btnKoordinaten2, &btnKoordinaten3};
    for (int i = 0; i < 3; ++i) {
        coordinateGroups[i]->SetBounds(8, 160, 454, 116);
        coordinateGroups[i]->SetCaption("Suche Koordinaten");
        locatorLabels[i]->SetBounds(12, 26, 74, 17);
        locatorLabels[i]->SetCaption("Locator:");
        locatorEdits[i]->SetBounds(90, 22, 90, 21);
        locatorEdits[i]->SetMaxLength(6);
        UpperCaseOnChange(*locatorEdits[i]);
        coordinateButtons[i]->SetBounds(200, 20, 90, 25);
        coordinateButtons[i]->SetCaption("berechnen");
    }
    btnKoordinaten1.OnClick = BindEvent(this, &TKalkLocator::btnKoordinaten1Click);
    btnKoordinaten2.OnClick = BindEvent(this, &TKalkLocator::btnKoordinaten2Click);
    btnKoordinaten3.OnClick = BindEvent(this, &TKalkLocator::btnKoordinaten3Click);
    SetupGroupLabels(lKBreite1, lKLaenge1);
    SetupGroupLabels(lKBreite2, lKLaenge2);
    SetupGroupLabels(lKBreite3, lKLaenge3);
    const int valueTop[] = {56, 84};
    TLabel* group1[2][4] = {{&lKBGrad1, &lKBMin1, &lKBSec1, &lbricht1},
                            {&lKLGrad1, &lKLMin1, &lKLsec1, &llricht1}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            group1[row][col]->SetBounds(90 + col * 84, valueTop[row], 80, 17);
    TLabel* group2[2][3] = {{&lKBGrad2, &lKBmin2, &lbricht2}, {&lKLGrad2, &lKLmin2, &llricht2}};
    // The decimal minutes need more room: their column runs from 174 to 274, so the hemisphere
    // moves to 284.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            group2[row][col]->SetBounds(col == 0 ? 90 : (col == 1 ? 174 : 284), valueTop[row],
                                        col == 1 ? 100 : 80, 17);
    TLabel* group3[2][2] = {{&lKBgrad3, &lbricht3}, {&lKLGrad3, &llricht3}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            group3[row][col]->SetBounds(90 + col * 110, valueTop[row], 100, 17);

    TGroupBox* searchGroups[] = {&Suchen1, &Suchen2, &Suchen3};
    TLabel* searchLatLabels[] = {&lSBreite1, &lSBreite2, &lSBreite3};
    TLabel* searchLonLabels[] = {&lSLaenge1, &lSLaenge2, &lSLaenge3};
    TButton* searchButtons[] = {&btnSuchen1, &btnSuchen2, &btnSuchen3};
    TLabel* searchResults[] = {&lSLoc1, &lSLoc2, &lSLoc3};
    for (int i = 0; i < 3; ++i) {
        searchGroups[i]->SetBounds(8, 284, 454, 120);
        searchGroups[i]->SetCaption("Suche Locator");
        searchLatLabels[i]->SetBounds(12, 26, 74, 17);
        searchLatLabels[i]->SetCaption("Breite:");
        searchLonLabels[i]->SetBounds(12, 56, 74, 17);
        searchLonLabels[i]->SetCaption("L\xE4nge:");
        searchButtons[i]->SetBounds(90, 84, 90, 25);
        searchButtons[i]->SetCaption("berechnen");
        searchResults[i]->SetBounds(200, 88, 120, 17);
    }
    btnSuchen1.OnClick = BindEvent(this, &TKalkLocator::btnSuchen1Click);
    btnSuchen2.OnClick = BindEvent(this, &TKalkLocator::btnSuchen2Click);
    btnSuchen3.OnClick = BindEvent(this, &TKalkLocator::btnSuchen3Click);
    eSBgrad1.SetBounds(90, 22, 46, 21);
    eSBMin1.SetBounds(142, 22, 46, 21);
    eSBsec1.SetBounds(194, 22, 46, 21);
    eSLgrad1.SetBounds(90, 52, 46, 21);
    eSLmin1.SetBounds(142, 52, 46, 21);
    eSLsec1.SetBounds(194, 52, 46, 21);
    SetupHemispheres(eSBricht1, eSLRicht1, 250, 22);
    eSBgrad2.SetBounds(90, 22, 46, 21);
    // In each notation the entry fields end at 240 (here 142 + 98), which lets the hemisphere
    // boxes stand at 250 in all three groups.
    eSBmin2.SetBounds(142, 22, 98, 21);
    eSLgrad2.SetBounds(90, 52, 46, 21);
    eSLmin2.SetBounds(142, 52, 98, 21);
    SetupHemispheres(eSBRicht2, eSLRicht2, 250, 22);
    eSBgrad3.SetBounds(90, 22, 150, 21);
    eSLgrad3.SetBounds(90, 52, 150, 21);
    SetupHemispheres(eSBRicht3, eSLRicht3, 250, 22);

    btnAbbrechen.SetBounds(372, 418, 90, 25);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);

    OnKeyDown = BindEvent(this, &TKalkLocator::FormKeyDown);
    OnCreate = BindEvent(this, &TKalkLocator::FormCreate);
    DoCreate();
}

// Calls the change handler itself, so that one pair of groups shows from the start even if setting
// the index from code raises no event. Key preview lets the form see Escape while an edit has the
// focus.
void TKalkLocator::FormCreate(TObject*) {
    eGradauswahl.SetItemIndex(0);
    SetKeyPreview(true);
    eGradauswahlChange(this);
}

void TKalkLocator::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Marks the key as handled, so that the focused control does not act on it too.
        Key = 0;
        SetModalResult(mrCancel);
    }
}

// An index of -1, nothing chosen, is treated like the first notation, so a pair is visible in that
// case too. The hidden groups keep their entries; nothing is carried over between notations.
void TKalkLocator::eGradauswahlChange(TObject*) {
    const int notation = eGradauswahl.ItemIndex();
    Koordinaten1.SetVisible(notation <= 0);
    Suchen1.SetVisible(notation <= 0);
    Koordinaten2.SetVisible(notation == 1);
    Suchen2.SetVisible(notation == 1);
    Koordinaten3.SetVisible(notation == 2);
    Suchen3.SetVisible(notation == 2);
}

void TKalkLocator::btnEntfernungClick(TObject*) {
    const TLocatorDistanceTexts t = LocatorDistanceTexts(eLoc1.Text(), eLoc2.Text());
    // There is no return after the message: the labels then get the texts for 0, and no earlier
    // result stays beside the new locators.
    if (!t.Valid) ShowInfo(InvalidInput);
    lQRB.SetCaption(t.Qrb);
    lBeam.SetCaption(t.Beam);
}

// The group must be 1, 2 or 3, since group - 1 indexes the arrays. An empty locator leaves the
// labels untouched without a message; an invalid one gives the message and then the default
// numbers.
void TKalkLocator::ShowCoordinates(int group) {
    TEdit* edits[] = {&eKLoc1, &eKLoc2, &eKLoc3};
    const std::string locator = TrimWhite(edits[group - 1]->Text());
    if (locator.empty()) return;
    const TLocatorCoordTexts t = LocatorCoordTexts(locator);
    if (!t.Valid) ShowInfo(InvalidInput);
    if (group == 1) {
        lKBGrad1.SetCaption(t.LatDeg1);
        lKBMin1.SetCaption(t.LatMin1);
        lKBSec1.SetCaption(t.LatSec1);
        lKLGrad1.SetCaption(t.LonDeg1);
        lKLMin1.SetCaption(t.LonMin1);
        lKLsec1.SetCaption(t.LonSec1);
    } else if (group == 2) {
        lKBGrad2.SetCaption(t.LatDeg2);
        lKBmin2.SetCaption(t.LatMin2);
        lKLGrad2.SetCaption(t.LonDeg2);
        lKLmin2.SetCaption(t.LonMin2);
    } else {
        lKBgrad3.SetCaption(t.LatDeg3);
        lKLGrad3.SetCaption(t.LonDeg3);
    }
    // An invalid locator keeps the hemispheres shown before.
    if (!t.Valid) return;
    TLabel* latLabels[] = {&lbricht1, &lbricht2, &lbricht3};
    TLabel* lonLabels[] = {&llricht1, &llricht2, &llricht3};
    latLabels[group - 1]->SetCaption(t.LatHemisphere);
    lonLabels[group - 1]->SetCaption(t.LonHemisphere);
}

void TKalkLocator::btnKoordinaten1Click(TObject*) {
    ShowCoordinates(1);
}

void TKalkLocator::btnKoordinaten2Click(TObject*) {
    ShowCoordinates(2);
}

void TKalkLocator::btnKoordinaten3Click(TObject*) {
    ShowCoordinates(3);
}

// Missing input brings no message: LocatorOfCoords returns an empty text, which clears the earlier
// result.
void TKalkLocator::btnSuchen1Click(TObject*) {
    lSLoc1.SetCaption(LocatorOfCoords(0, eSBgrad1.Text(), eSBMin1.Text(), eSBsec1.Text(), eSLgrad1.Text(),
                                      eSLmin1.Text(), eSLsec1.Text(), eSBricht1.Text(), eSLRicht1.Text()));
}

void TKalkLocator::btnSuchen2Click(TObject*) {
    lSLoc2.SetCaption(LocatorOfCoords(1, eSBgrad2.Text(), eSBmin2.Text(), "", eSLgrad2.Text(), eSLmin2.Text(),
                                      "", eSBRicht2.Text(), eSLRicht2.Text()));
}

void TKalkLocator::btnSuchen3Click(TObject*) {
    lSLoc3.SetCaption(LocatorOfCoords(2, eSBgrad3.Text(), "", "", eSLgrad3.Text(), "", "", eSBRicht3.Text(),
                                      eSLRicht3.Text()));
}

// The window lives for one call: ShowModal returns when it is closed and the object is then
// destroyed, so entries and results are not kept for the next time.
void ShowLocatorCalculator() {
    TKalkLocator dialog;
    dialog.ShowModal();
}
