// The data repair window: one command per group of data files and one for all of them, in a classic
// or a coloured layout, with the state of each group and the progress of index rebuilds while the
// window exists. The work behind the commands is in repair.h.
#pragma once

#include "core/progress.h"
#include "datawin/repair.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <memory>

// The program's menu-form colours (form, picture strip, maker's label); the main window installs it.
// While it is missing the window keeps the platform's colours.
extern void (*ApplyMenuFormColoursHook)(TForm& form, TControl& picture, TLabel& makerLabel);

// The address the maker's label opens.
inline const char* const MakerWebAddress = "https://www.quorvante.de/";

class TReparatur : public TForm {
public:
    TReparatur();
    ~TReparatur() override;

    TPanel panelBild{this};
    TLabel lHersteller{this};
    TPanel panelLogCheckTitel{this};
    TLabel lCaption1{&panelLogCheckTitel};
    TLabel lCall{&panelLogCheckTitel};
    TLabel MenueBeenden{&panelLogCheckTitel};
    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lText3{this};
    TLabel lText4{this};
    // Classic layout.
    TPanel panelauswahl{this};
    std::array<std::unique_ptr<TButton>, RepairGroupCount + 1> ClassicButtons;
    std::array<std::unique_ptr<TLabel>, RepairGroupCount + 1> ClassicStates;
    TButton btnSchliessen{&panelauswahl};
    TButton btnHilfe{&panelauswahl};
    // Coloured layout.
    TPanel panelAuswahlQv3{this};
    std::array<std::unique_ptr<TLabel>, RepairGroupCount + 1> ColouredLabels;
    std::array<std::unique_ptr<TSpeedButton>, RepairGroupCount + 1> ColouredButtons;
    TPanel panelErgebnis{&panelAuswahlQv3};
    std::array<std::unique_ptr<TLabel>, RepairGroupCount + 1> ColouredStates;
    TPanel panelSchalter{&panelAuswahlQv3};
    TBevel Bevel1{&panelSchalter};
    TBevel Bevel2{&panelSchalter};
    TButton btnSchliessen2{&panelSchalter};
    TButton btnHilfe2{&panelSchalter};
    // Status.
    TPanel panelStatus{this};
    TLabel lInfo{&panelStatus};
    TLabel eFortschrittlabel{&panelStatus};
    TProgressBar eFortschritt{&panelStatus};

    void FormCreate(TObject* Sender);
    // Runs the group of the control's Tag (1..9; 10 runs everything).
    void GroupClick(TObject* Sender);
    void SchliessenClick(TObject* Sender);
    void MenueBeendenClick(TObject* Sender);
    void lHerstellerClick(TObject* Sender);
    // Hover effects: the group's label of the coloured layout bold and underlined, the back label
    // opaque, the maker's label underlined; each ends when the mouse leaves.
    void GroupMouseEnter(TObject* Sender);
    void GroupMouseLeave(TObject* Sender);
    void MenueBeendenMouseEnter(TObject* Sender);
    void MenueBeendenMouseLeave(TObject* Sender);
    void lHerstellerMouseEnter(TObject* Sender);
    void lHerstellerMouseLeave(TObject* Sender);
    // Fits the window's parts to the client size: the picture strip and the maker's label down the
    // left edge, the title across the top, the status panel along the bottom, and the explanation
    // with the command panel as one block right of the strip (centred there in a wide window).
    void ArrangeLayout();
    void FormResize(TObject* Sender);
    // Keeps the bevels and buttons of panelSchalter at its width.
    void panelSchalterResize(TObject* Sender);
    // The state text of a group in both layouts, drawn at once.
    void ShowGroupState(int group, const std::string& text);

private:
    // Marks the coloured layout's label of the group Tag (0 = none) bold and underlined.
    void HighlightGroupLabel(int tag);
    class TBarAdapter;
    class TLabelAdapter;
    std::unique_ptr<TBarAdapter> FBar;
    std::unique_ptr<TLabelAdapter> FLabel;
    TProgressBarControl* (*FPreviousBar)() = nullptr;
    TProgressLabelControl* (*FPreviousLabel)() = nullptr;
};

// Shows the repair window modally in the main window's place, with the main window hidden meanwhile;
// afterwards the main window takes the repair window's place and shows again.
void OpenRepairWindow(TForm& mainWindow);
