// The log presets of a logbook: the preset area of its project record (bytes 3237 to 4821) and the
// named sets of the file QV3LOGV, edited in the dialog "Log-Vorgabeoptionen" (TEingabeLogVorgabe),
// which the entry window's "Optionen" button opens.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLogEingabeZX;

// The preset area of the project record; a QV3LOGV record is a copy of it.
constexpr size_t LogPresetAreaOffset = 3237;
constexpr size_t LogPresetAreaSize = 1585;
// The set's name inside a QV3LOGV record (text of at most 30), and the logbook's current set name.
constexpr size_t LogPresetNameOffset = 299;
constexpr size_t ProjectPresetNameOffset = 11198;

// Offsets in the project record.
constexpr size_t PresetFreq1Offset = 3289; // 6-byte real, MHz
constexpr size_t PresetEndTimeOffset = 3535;
constexpr size_t PresetDokRestrictionOffset = 3636;
constexpr size_t PresetSatelliteOffset = 3822;
constexpr size_t PresetExtraWindowOffset = 3853;
constexpr size_t PresetSwlModeOffset = 3855;
constexpr size_t PresetLayoutOffset = 4226;
constexpr size_t PresetWindowColourOffset = 3857;
constexpr size_t PresetListColourOffset = 4227;

// The end-time byte: 0 not automatic, 99 at saving, otherwise minutes after the start.
uint8_t EndTimeByte(bool automatic, bool atSaving, int offsetMinutes);
// The preset frequency as typed when it is 0 or gives a band (a band number such as 20 does);
// otherwise the operator is told, and 0 returned in `typed`. False when it was refused.
bool CheckPresetFrequency(std::string& typed);
// The DOK restriction shown: the stored one below 3; "keine Einschränkungen" (0), and not to be
// changed, when the own country is not "DL".
int DokRestrictionChoice(uint8_t stored, const std::string& ownDxccPrefix, bool& changeable);

// The stored set names in key order.
std::vector<std::string> LogPresetSetNames();
// Stores the logbook's preset area under the name: adds a set or rewrites the one of that name
// (the key is the name upper-cased). False when QV3LOGV is not open or the write failed.
bool StoreLogPresetSet(const std::string& name);
// Copies the set's 1585 bytes into the logbook's preset area and makes it the current set name;
// the project record itself is written with the next "Übernehmen" or "OK". False when not found.
bool ChooseLogPresetSet(const std::string& name);
// Deletes the set; false when there is none of that name.
bool DeleteLogPresetSet(const std::string& name);
std::string CurrentLogPresetName();

// A new entry still without a call takes the changed presets into its empty fields: the date and
// time automatics and the start values. What the operator typed stays.
void ApplyPresetsToEntry(TLogEingabeZX& window);
// Opens the dialog modally on the entry window.
void RunLogPresetsDialog(TLogEingabeZX& window);

class TEingabeLogVorgabe : public TForm {
public:
    // window: the entry window the presets are for (nullptr: none is open).
    explicit TEingabeLogVorgabe(TLogEingabeZX* window);
    ~TEingabeLogVorgabe() override;

    // The coloured layout's menu of panels beside the pages; the classic layout shows the tabs.
    TPanel panelMenue{this};
    std::vector<std::unique_ptr<TPanel>> MenuPanels;
    TPageControl pcVorgaben{this};
    TTabSheet tabAllg{&pcVorgaben};
    TTabSheet tabVorgaben{&pcVorgaben};
    TTabSheet tabDatum{&pcVorgaben};
    TTabSheet tabDeaktivieren{&pcVorgaben};
    TTabSheet tabFarben{&pcVorgaben};
    TTabSheet tabWeitere{&pcVorgaben};
    TTabSheet tabWeitere2{&pcVorgaben};

    // "Allg."
    TLabel lName{&tabAllg};
    TEdit eName{&tabAllg};
    TLabel lGespeichert{&tabAllg};
    TListBox lbSets{&tabAllg};
    TButton btnESpeichern{&tabAllg};
    TButton btnEAuswahl{&tabAllg};
    TButton btnELoeschen{&tabAllg};
    TRadioGroup rLELayout{&tabAllg};

    // "Vorgaben": the preset edits; the keep boxes beside them.
    TLabel lFreq1{&tabVorgaben};
    TEdit eFreq1{&tabVorgaben};
    TLabel lMode{&tabVorgaben};
    TEdit eMode{&tabVorgaben};
    TLabel lRSTs{&tabVorgaben};
    TEdit eRSTs{&tabVorgaben};
    TLabel lRSTr{&tabVorgaben};
    TEdit eRSTr{&tabVorgaben};
    TLabel lQSLs{&tabVorgaben};
    TEdit eQSLs{&tabVorgaben};
    TLabel lQSLr{&tabVorgaben};
    TEdit eQSLr{&tabVorgaben};
    TLabel lEigLoc{&tabVorgaben};
    TEdit eEigLoc{&tabVorgaben};
    TLabel lStation{&tabVorgaben};
    TEdit eStation{&tabVorgaben};
    TLabel lSpecial{&tabVorgaben};
    TEdit eSpecial{&tabVorgaben};
    TLabel lEigTRX{&tabVorgaben};
    TEdit eEigTRX{&tabVorgaben};
    TLabel lEigAnt{&tabVorgaben};
    TEdit eEigAnt{&tabVorgaben};
    TLabel lEigPwr{&tabVorgaben};
    TEdit eEigPwr{&tabVorgaben};
    TLabel lRemarks{&tabVorgaben};
    TEdit eRemarks{&tabVorgaben};
    TLabel lBehalten{&tabVorgaben};

    // "Datum,UTC"
    TCheckBox cbDatumAuto{&tabDatum};
    TCheckBox cbUTCAuto{&tabDatum};
    TCheckBox cbEndzeitAuto{&tabDatum};
    TCheckBox cbBeimSpeichern{&tabDatum};
    TLabel lOffset{&tabDatum};
    TEdit eOffset{&tabDatum};

    // "Farben"
    TButton btnFarbeFenster{&tabFarben};
    TButton btnFarbeListe{&tabFarben};
    TButton btnSchriftText{&tabFarben};
    TButton btnSchriftEingabe{&tabFarben};
    TButton btnSchriftSchalter{&tabFarben};
    TLabel lMusterText{&tabFarben};
    TLabel lMusterEingabe{&tabFarben};
    TLabel lMusterSchalter{&tabFarben};
    TButton btnStandardFarben{&tabFarben};

    // "Weitere"
    TRadioGroup rSatStart{&tabWeitere};
    TRadioGroup rDOK{&tabWeitere};

    // Buttons of the dialog.
    TButton btnUebernahme{this};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};
    TButton btnWeitereOptionen{this};

    // One switch byte of the preset area shown as a box (keep, no input, options).
    struct TSwitchBox {
        size_t Offset;
        bool Inverted;
        std::unique_ptr<TCheckBox> Box;
    };
    std::vector<TSwitchBox> SwitchBoxes;
    // The box of a switch byte (nullptr when the dialog has none).
    TCheckBox* BoxOf(size_t offset);

    void LoadControls();
    void WriteControls();
    void btnUebernahmeClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnWeitereOptionenClick(TObject* Sender);
    void btnESpeichernClick(TObject* Sender);
    void btnEAuswahlClick(TObject* Sender);
    void btnELoeschenClick(TObject* Sender);
    void btnFarbeClick(TObject* Sender);
    void btnSchriftClick(TObject* Sender);
    void btnStandardFarbenClick(TObject* Sender);
    void eFreq1Exit(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void MenuPanelClick(TObject* Sender);
    void EnableDependentControls();

    // The dialog while it is open (tests answer it through the responder).
    static inline TEingabeLogVorgabe* Active = nullptr;

private:
    TLogEingabeZX* Window;
    uint8_t OpenedLayout = 0;
    uint8_t OpenedExtraWindow = 0;
    uint8_t OpenedSwlMode = 0;
    bool RestartToldOnce = false;
    // The preset area and set name as last written: what the dialog changed since is given back when
    // it closes without writing.
    std::vector<uint8_t> WrittenArea;
    std::string WrittenName;
    void KeepWrittenArea();
    void AddSwitchBox(TWinControl& page, size_t offset, const std::string& caption, int left, int top,
                      int width, bool inverted = false);
    void ShowFontSamples();
};
