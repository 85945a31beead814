// The data editor: one window with twelve reference tables on twelve pages, each a list browser with
// a title above it and a command bar below. The pages bind the table operations of the editors in
// this folder; the window adds the navigation, the pickers of the DOK, LDK and IOTA pages, the cell
// painters of the prefix and call-list grids, printing, help and the maintainer commands.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"
#include "refdata/editorgrid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The pages in the order of their menu entries (menu tag 501 + page).
enum TDataEditorPage : int {
    DePageCallList = 0,
    DePageDok,
    DePageIota,
    DePageCallData,
    DePageQslRmzqw,
    DePageQslPlvqx,
    DePagePrefix,
    DePageOwnPrefix,
    DePageUsStates,
    DePageUsCounties,
    DePageStations,
    DePageLdk,
    DePageCount
};

// The page of a start-page byte of ShowDataEditors (0 call list, 1 call background data, 2 DOK,
// 3 IOTA, 4 prefixes, 5 own prefixes, 6 PLVQX, 7 RMZQW, 8 US states, 9 counties, 10 call list,
// 11 stations, 12 LDK; anything else the call list).
TDataEditorPage DataEditorStartPage(int startPage);

class TDateneditor : public TForm {
public:
    explicit TDateneditor(TForm* owner);
    ~TDateneditor() override;

    struct TPage {
        TDataEditorPage Kind = DePageCallList;
        std::unique_ptr<TTabSheet> Sheet;
        std::unique_ptr<TPanel> Panel;
        std::unique_ptr<TLabel> Title;
        std::unique_ptr<TPickerColumn> Picker;
        std::unique_ptr<TkdBrow> Brow;
        std::unique_ptr<TPanel> Bar;
        std::vector<std::unique_ptr<TButton>> Buttons;
        std::vector<bool> MaintainerOnly;
        std::unique_ptr<TPopupMenu> Menu;
        std::unique_ptr<TProgressBar> Progress;
        bool Bound = false;
    };

    // The picture strip behind the left menu (painted by the menu-form colours).
    TPaintBox Image1{this};
    TLabel lDaten{this};
    std::array<std::unique_ptr<TLabel>, DePageCount> MenuLabels;
    TLabel lHauptmenue{this};
    TLabel lQuorvanteFuer{this};
    TLabel lOwnCall{this};
    TLabel lMaker{this};
    TComboBox eDXCCtemp{this};
    TPageControl PageControl1{this};
    std::array<TPage, DePageCount> Pages;

    // The current DXCC handed to the DOK and LDK operations.
    std::string CurrentDxcc;
    // The page of the call-list entry window last shown from here.
    int CallListEntryPage = 0;
    TSmallFlagCache FlagCache;

    TPage& Page(TDataEditorPage kind) { return Pages[static_cast<size_t>(kind)]; }
    // The button of a page by its caption; nullptr when the page has none.
    TButton* Button(TDataEditorPage kind, const std::string& caption);
    // Runs a page command as its button would (also for hidden maintainer buttons).
    bool RunCommand(TDataEditorPage kind, const std::string& caption);
    // Selects a page as a click on its menu label does.
    void SelectPage(TDataEditorPage kind);
    TDataEditorPage ActivePage() const;
    std::vector<std::string> DxccChoiceItems() const { return eDXCCtemp.Items(); }

    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void MenuLabelClick(TObject* Sender);
    void MenuLabelEnter(TObject* Sender);

    // The call-list page belongs to the call-list window: binding its browser and running its
    // commands ("Ändern / Zusatzdaten", "Löschen", "Neu", "Drucken", "erweiterte Suche"). Without the
    // bind hook the page lists the call list by callsign and name; without the command hook those
    // commands do nothing.
    static inline bool (*CallListBindHook)(TkdBrow& brow) = nullptr;
    static inline void (*CallListCommandHook)(TDateneditor& editor, TkdBrow& brow,
                                              const std::string& command) = nullptr;

    static inline TDateneditor* Active = nullptr;

private:
    void BuildPage(TDataEditorPage kind, const std::string& tab, const std::string& title);
    void AddCommand(TDataEditorPage kind, const std::string& caption, std::function<void()> run,
                    bool maintainer = false, bool inMenu = true);
    void BindPages();
    void BindPage(TDataEditorPage kind);
    void LayoutPage(TDataEditorPage kind);
    void RebuildPicker(TDataEditorPage kind);
    void DeleteArea(int area);
    void PrintPage(TDataEditorPage kind);
    void Help(int32_t topic);
    void ImportArea(int area);
    void ImportCallData();

    TForm* FOwner = nullptr;
    bool FOpenedQslImages = false;
    bool FOpenedFnQslImages = false;
    std::vector<std::function<void()>> FCommands;
    std::vector<std::pair<TButton*, size_t>> FButtonCommand;
};

// Opens the data editor modally on the start page and frees it when it closes.
void ShowDataEditors(TForm* owner, int startPage);
