// The reference-list pickers of the entry window: the list buttons beside the DOK, LDK, IOTA, state,
// county, station, QSL-via and DXCC fields (also F6 in those fields and the popup command "Eintrag aus
// Liste holen") open the table's window to choose an entry; a chosen key that its table holds goes
// into the field, and the field's exit processing (Post_Edit) runs with the button as sender whatever
// the outcome. The windows of the first seven are created once and kept until the entry window goes
// (FreeRefPickers); the prefix editor is made for each pick.
#pragma once

#include <memory>
#include <string>

class TLogEingabeZX;
class TControl;
class TForm;
class TAreaEditor;
class TIOTAEditor;
class TUSStates;
class TUSCounties;
class TStationen;

void PickIota(TLogEingabeZX& window);
void PickDok(TLogEingabeZX& window);
void PickLdk(TLogEingabeZX& window);
void PickState(TLogEingabeZX& window);
void PickCounty(TLogEingabeZX& window);
void PickStation(TLogEingabeZX& window);
void PickQslVia(TLogEingabeZX& window);
void PickDxcc(TLogEingabeZX& window);
// The band list: the chosen line's band text and its frequency go into the entry.
void PickBand(TLogEingabeZX& window);
// F6 in a list field: that field's picker.
void RunFieldListPick(TLogEingabeZX& window, TControl& field);
// "Eintrag aus Liste holen" on the field with this entry-field number.
void PickByFieldNumber(TLogEingabeZX& window, int fieldNumber);
// "[A+F5] Call-Liste >>": the call-list entry window of the current call, then the take-over.
void RunCallListEntry(TLogEingabeZX& window);

// The locator calculator button beside the locator field.
void RunLocatorCalculator(TLogEingabeZX& window);
// "Lexikon" on the lower list's bar: the lexicon, modal.
void RunLexicon(TLogEingabeZX& window);
// ">>" of the country information: without a call "Kein QSO-Eintrag im Eingabefenster."; with a DXCC
// in the QSO the country information of that DXCC.
void RunCountryInfo(TLogEingabeZX& window);

// Binds the list buttons of a new entry window and installs the F6 hook.
void BindRefPickerButtons(TLogEingabeZX& window);
// Frees the kept pick windows (the entry window's end).
void FreeRefPickers();

// The band of a band-list line and its frequency text: "  70cm (423 - 440 MHz)" gives "70cm".
std::string BandOfPickLine(const std::string& line);
// The question after the call-list window: the names of the differing fields in the order Name, QTH,
// DOK, LDK; empty when none differs.
std::string CallListTakeOverQuestion(bool name, bool qth, bool dok, bool ldk);

// The kept windows while they exist (tests answer them through the responder).
TAreaEditor* DokPickWindow();
TAreaEditor* LdkPickWindow();
TIOTAEditor* IotaPickWindow();
TUSCounties* CountyPickWindow();
TStationen* StationPickWindow();

// Seams for windows of other parts: the band list (the chosen line, empty when cancelled) and the
// call-list entry window (page in, page left out).
inline std::string (*BandPickHook)() = nullptr;
inline void (*ShowCallListEntryHook)(TLogEingabeZX& window, int& page) = nullptr;
// The windows behind the other lookup buttons, each modal with the entry window as owner and freed
// afterwards: the locator calculator "Locatorberechnungen", the lexicon, and the country information
// of a DXCC prefix. nullptr while the window does not exist; the button then does nothing.
inline void (*LocatorCalculatorHook)(TForm& owner) = nullptr;
inline void (*LexiconWindowHook)(TForm& owner) = nullptr;
inline void (*CountryInfoWindowHook)(TForm& owner, const std::string& dxccPrefix) = nullptr;
