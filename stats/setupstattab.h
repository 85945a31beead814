// "Einstellungen Statistik-Tabelle": which categories, bands and mode classes the statistics tables
// of the current logbook show (bytes of its project record, rewritten on OK).
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "stats/stattable.h"

#include <array>
#include <memory>

// The category boxes: caption and project byte (a hide flag).
struct TStatTabCategory {
    const char* Caption;
    int Byte;
};
constexpr int StatTabCategories = 17;
extern const std::array<TStatTabCategory, StatTabCategories> StatTabCategoryTable;

class TSetupStatTab : public TForm {
public:
    TSetupStatTab();
    TLabel lUeberschrift{this};
    TLabel lText{this};
    TGroupBox gbBaender{this};
    TGroupBox gbModi{this};
    TGroupBox gbArt{this};
    std::array<std::unique_ptr<TCheckBox>, StatTableBands> cbBand;
    std::array<std::unique_ptr<TCheckBox>, StatTableModes> cbMode;
    std::array<std::unique_ptr<TCheckBox>, StatTabCategories> cbArt;
    TButton BitBtn1{this};
    TButton BitBtn2{this};
    TButton BitBtn3{this};

    void FormCreate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    // The category group and only the listed boxes (indexes of StatTabCategoryTable) enabled.
    void EnableCategories(std::initializer_list<int> boxes);
};

// Shows the dialog modally; true when the settings were stored.
bool ShowSetupStatTab();
