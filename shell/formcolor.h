// The map palette dialog "Optionen": the colours of the political, physical and DL map palettes, the
// globe's background and the map options of the QSO entry window's small and lower maps.
//
// Colour panels carry their palette slot in their Tag: political 1-16, physical 101-118, DL 201-217
// (the slot is the Tag's last two digits). The dialog edits the panels; "Palette speichern" (or a
// yes when switching palettes or closing with Esc) copies them into the palette arrays and writes
// them to the setup files.
#pragma once

#include "core/settings.h"
#include "platform/vcl/colourctrls.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <array>
#include <memory>
#include <vector>

struct TSetupRecord;
struct TSetup2Record;

enum class TMapKind { Political, Physical, Dl };

// The palette slot (0-based) and map kind of a colour panel's Tag; false for any other Tag.
bool PaletteSlotOfTag(int tag, TMapKind& kind, int& slot);
// Palette `number` (1-based) of a map kind.
TMapPalette& MapPalette(TMapKind kind, int number);
// The palettes in use and the globe background into the setup records: the first record takes the
// political, DL and physical palettes 1-4 with the palette numbers, the second physical 5-10.
void StorePaletteSettings(TSetupRecord& record);
void StorePaletteSettings2(TSetup2Record& record);
// Writes the palette settings to "QVSETUP" (and "QVSETUP2"). With recordsLoaded the caller holds
// "QVSETUP" open with its record read, and that buffer is rewritten; the second record then follows
// with the caller's SaveSetup. False when the records could not be read or written.
bool WritePaletteSettings(bool recordsLoaded);

class TFormcolor : public TForm {
public:
    // recordsLoaded: opened by the settings dialog, which holds the setup record. fromEntryWindow:
    // opened by the QSO entry window, whose map follows the options.
    TFormcolor(bool recordsLoaded, bool fromEntryWindow);
    ~TFormcolor() override;
    static TFormcolor* Active;

    // Windows of other subsystems that follow the options; nothing while they are not set.
    // The large map window redraws with the palettes and layers chosen.
    static inline void (*RedrawLargeMapHook)() = nullptr;
    // The main window takes the lower map's projection (0 rectangular, 1 globe, 2 azimuthal) as its
    // map mode and forgets its cached map; the QSO entry window redraws its map.
    static inline void (*EntryMapOptionsHook)(int projection) = nullptr;

    TPanel panelCaption1{this};
    TLabel lCaption1{&panelCaption1};
    TPanel panelMenue{this};
    TPanel menueAllgemein{&panelMenue};
    TPanel menuePolitisch{&panelMenue};
    TPanel menuePhysisch{&panelMenue};
    TPanel menueDL{&panelMenue};
    TPageControl PageControl1{this};
    TTabSheet tsAllgemein{&PageControl1};
    TGroupBox gbKleineKarte{&tsAllgemein};
    TCheckBox cbGlobus{&gbKleineKarte};
    TCheckBox cbKarte{&gbKleineKarte};
    TCheckBox cbKleinPolitisch{&gbKleineKarte};
    TCheckBox cbKleinPhysisch{&gbKleineKarte};
    TCheckBox cbGrayline{&gbKleineKarte};
    TGroupBox gbUntereKarte{&tsAllgemein};
    TCheckBox cbPolitisch{&gbUntereKarte};
    TCheckBox cbPhysisch{&gbUntereKarte};
    TCheckBox cbGradnetz{&gbUntereKarte};
    TCheckBox cbLocatornetz{&gbUntereKarte};
    TCheckBox cbPraefix{&gbUntereKarte};
    TCheckBox cbLighthouse{&gbUntereKarte};
    TRadioGroup rgDarstellung{&tsAllgemein};
    TTabSheet tsPolitisch{&PageControl1};
    TRadioGroup rgPolitisch{&tsPolitisch};
    TButton btnPolitischSpeichern{&tsPolitisch};
    TButton btnPolitischStandard{&tsPolitisch};
    TTabSheet tsPhysisch{&PageControl1};
    TRadioGroup rgPhysisch{&tsPhysisch};
    TLabel lGlobus{&tsPhysisch};
    TPanel pGlobus{&tsPhysisch};
    TButton btnPhysischSpeichern{&tsPhysisch};
    TButton btnPhysischStandard{&tsPhysisch};
    TTabSheet tsDL{&PageControl1};
    TRadioGroup rgDL{&tsDL};
    TButton btnDLSpeichern{&tsDL};
    TButton btnDLStandard{&tsDL};
    TPanel panelButtons{this};
    TButton btnBeenden{&panelButtons};
    TColorDialog ColorDialog1;

    // The colour panels with their captions, in slot order, per page.
    std::vector<std::unique_ptr<TLabel>> SlotLabels;
    std::vector<std::unique_ptr<TPanel>> PoliticalFields;
    std::vector<std::unique_ptr<TPanel>> PhysicalFields;
    std::vector<std::unique_ptr<TPanel>> DlFields;

    // The colour panel of a slot Tag, or nullptr.
    TPanel* ColourField(int tag);
    // A palette's colours were edited and not saved.
    bool PaletteChanged() const { return FChanged; }
    // The palette shown per map kind (1-based).
    int ShownPalette(TMapKind kind) const { return FShown[static_cast<int>(kind)]; }

    void ShowPalettes();
    void SavePalettes();
    void ShowMapOptions();
    void ApplyMapOptions();

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void MenuPanelEnter(TObject* Sender);
    void MenuPanelClick(TObject* Sender);
    void PageControl1Change(TObject* Sender);
    void ColourFieldClick(TObject* Sender);
    void pGlobusClick(TObject* Sender);
    void PaletteGroupClick(TObject* Sender);
    void btnSpeichernClick(TObject* Sender);
    void btnStandardClick(TObject* Sender);
    void MapOptionClick(TObject* Sender);

private:
    void BuildColourPage(TTabSheet& sheet, TMapKind kind, int firstTag, int count, int perColumn);
    void ShowKind(TMapKind kind);
    // The palettes chosen in the three groups; the one shown where a group has none checked.
    std::array<int, 3> SelectedPalettes() const;
    void ShowGlobeField();
    bool FRecordsLoaded;
    bool FFromEntryWindow;
    bool FChanged = false;
    // Set while the dialog sets its own boxes and groups, whose reactions then stay quiet.
    bool FUpdating = false;
    std::array<int, 3> FShown{1, 1, 1};
};

// Creates the dialog with the two flags, shows it modally and frees it.
void ShowColourPaletteDialog(bool recordsLoaded, bool fromEntryWindow);
// The palette dialog as the settings dialog opens it: with the setup record it holds open.
void ShowMapPaletteDialog(TForm& owner);
