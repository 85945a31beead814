// The single-colours dialog "Einstellung Farben": the thirteen layout colours one by one, the reset
// to the layout preset and the way to the map palettes. It changes the settings globals only; the
// settings dialog that opens it writes them to the setup files.
#pragma once

#include "platform/vcl/colourctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <array>

constexpr int LayoutColourCount = 13;
// The layout colours in the order of the dialog: desktop, main menu, window background, text and
// headings on it, list background and text, the four colours of the entry windows (coloured layout
// only), then the statistics' worked and confirmed colours.
TColor& LayoutColourSetting(int index);
const char* LayoutColourCaption(int index);
// What layout preset `preset` gives each colour, in the dialog's order; the settings stay as they are.
std::array<TColor, LayoutColourCount> LayoutPresetColours(int preset);

class TEinstellungFarbenQv3 : public TForm {
public:
    TEinstellungFarbenQv3();
    ~TEinstellungFarbenQv3() override;
    // The dialog while it exists.
    static TEinstellungFarbenQv3* Active;

    // The caption band; the classic layout hides it.
    TPanel panelCaptions{this};
    TPanel panelCaption1{&panelCaptions};
    TLabel lCaption1{&panelCaption1};
    TLabel lCaption2{&panelCaption1};
    TPanel panelAllgemein{this};
    // The eleven layout colours: caption and colour field.
    std::array<TLabel, 11> lFarbe{TLabel{&panelAllgemein}, TLabel{&panelAllgemein}, TLabel{&panelAllgemein},
                                  TLabel{&panelAllgemein}, TLabel{&panelAllgemein}, TLabel{&panelAllgemein},
                                  TLabel{&panelAllgemein}, TLabel{&panelAllgemein}, TLabel{&panelAllgemein},
                                  TLabel{&panelAllgemein}, TLabel{&panelAllgemein}};
    std::array<TPanel, 11> pFarbe{TPanel{&panelAllgemein}, TPanel{&panelAllgemein}, TPanel{&panelAllgemein},
                                  TPanel{&panelAllgemein}, TPanel{&panelAllgemein}, TPanel{&panelAllgemein},
                                  TPanel{&panelAllgemein}, TPanel{&panelAllgemein}, TPanel{&panelAllgemein},
                                  TPanel{&panelAllgemein}, TPanel{&panelAllgemein}};
    TGroupBox gbStatistik{&panelAllgemein};
    TLabel lGearbeitet{&gbStatistik};
    TPanel pGearbeitet{&gbStatistik};
    TLabel lBestaetigt{&gbStatistik};
    TPanel pBestaetigt{&gbStatistik};
    TLabel lHinweis{&panelAllgemein};
    TPanel panelButtons{this};
    TButton btnStandard{&panelButtons};
    TButton btnKarten{&panelButtons};
    TButton btnOK{&panelButtons};
    TButton btnAbbrechen{&panelButtons};
    TColorDialog ColorDialog1;

    // The colour field of the setting `index` (order of LayoutColourSetting).
    TPanel& ColourField(int index);
    // Every field shows its setting.
    void ShowSettings();

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void ColourFieldClick(TObject* Sender);
    void btnStandardClick(TObject* Sender);
    void btnKartenClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
};

// Creates the dialog, shows it modally and frees it. "OK" changes the settings globals; the caller
// (the settings dialog) saves them and repaints the main window when its colour changed.
void ShowSingleColoursDialog(TForm& owner);
