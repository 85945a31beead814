// "Statistik-Tabellen": for the QSO open in the entry window, one page per statistics category with
// the band-by-mode matrix of that QSO's entity; the QSO's own band and mode are framed in red.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "stats/stattable.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

constexpr int StatTablesPages = 17;
struct TStatTablesPage {
    const char* Caption;
    TStatCategory Mask;
    int EntityField;
    int RegionField; // 0: none
    int SwitchByte;
    int UserLog; // 1..6, 0 none
};
extern const std::array<TStatTablesPage, StatTablesPages> StatTablesPageTable;

class TStatWinAlle : public TForm {
public:
    using TFieldReader = std::function<std::string(int field)>;
    // The QSO's fields come from the reader (default: the logbook's record buffer of the list kind).
    TStatWinAlle(uint8_t listKind, TFieldReader reader = {});
    ~TStatWinAlle() override;

    TPageControl pcStat{this};
    std::array<std::unique_ptr<TTabSheet>, StatTablesPages> Tabs;
    std::array<std::unique_ptr<TLabel>, StatTablesPages> Labels;
    TPaintBox pbStat{this};
    TPanel panelStatUnten{this};
    TPanel pGearbeitet{&panelStatUnten};
    TLabel lGearbeitet{&panelStatUnten};
    TPanel pBestaetigt{&panelStatUnten};
    TLabel lBestaetigt{&panelStatUnten};
    TButton btnLogListe{&panelStatUnten};
    TButton btnstatliste{&panelStatUnten};
    TButton btnStatSetup{&panelStatUnten};

    int ActivePageNumber() const;
    const TStatTableCells& Cells(int page) const { return FCells[static_cast<size_t>(page - 1)]; }
    const std::string& LoadedEntity() const { return FEntity; }
    const std::string& LoadedRegion() const { return FRegion; }
    char Band() const { return FBand; }
    char Mode() const { return FMode; }
    void SelectPage(int page);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void pcStatChange(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void panelStatUntenResize(TObject* Sender);
    void btnStatSetupClick(TObject* Sender);
    void btnstatlisteClick(TObject* Sender);
    void btnLogListeClick(TObject* Sender);
    void LoadActivePage();
    void ApplyTabs();
    void Relayout();
    void PaintStat();

private:
    uint8_t FListKind;
    TFieldReader FRead;
    std::array<TStatTableCells, StatTablesPages> FCells{};
    std::string FEntity, FRegion;
    char FBand = 0, FMode = 0;
    bool FLoading = false;
};

void ShowStatisticTables(uint8_t listKind, TStatWinAlle::TFieldReader reader = {});
