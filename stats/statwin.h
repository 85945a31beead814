// The top status "Quorvante  Top-Status": for one entity typed on one of seven pages (DXCC, DOK, WAE,
// WAZ, IOTA, US state, locator) the matrix of bands and modes in which it is worked or confirmed.
// A mini mode turns it into a small tool window.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "stats/stattable.h"

#include <array>
#include <memory>
#include <string>

constexpr int TopStatusPages = 7;
struct TTopStatusPage {
    const char* Caption;
    const char* MiniCaption; // the DOK page takes the first area field's short name
    const char* EntryLabel;
    TStatCategory Mask;
    int SwitchByte; // hides the tab when not 0
};
extern const std::array<TTopStatusPage, TopStatusPages> TopStatusPageTable;
constexpr int TopStatusNormalLeft = 3154, TopStatusNormalTop = 3158, TopStatusLastPage = 3162,
              TopStatusMiniLeft = 3163, TopStatusMiniTop = 3167;

// The entity a typed text stands for on a page (1..7) and the name shown beside the entry. The DXCC
// page takes a DXCC prefix as it is, else the prefix of the call or prefix resolved for today, with
// " (deleted)" for an entity no longer valid. Opens and closes the reference files it reads.
void TopStatusEntity(int page, const std::string& text, std::string& entity, std::string& name);

class TStatWin : public TForm {
public:
    TStatWin();
    ~TStatWin() override;

    struct TPageControls {
        std::unique_ptr<TTabSheet> Sheet;
        std::unique_ptr<TPanel> Top;
        std::unique_ptr<TLabel> Label;
        std::unique_ptr<TEdit> Entry;
        std::unique_ptr<TButton> Show;
        std::unique_ptr<TLabel> Name;
    };
    TPageControl pc{this};
    std::array<TPageControls, TopStatusPages> Pages;
    TPaintBox pbStatus{this};
    TPanel panelUnten{this};
    TPanel pGearbeitet{&panelUnten};
    TLabel lGearbeitet{&panelUnten};
    TPanel pBestaetigt{&panelUnten};
    TLabel lBestaetigt{&panelUnten};
    TButton btnHilfe{&panelUnten};
    TButton btnMini{&panelUnten};
    TButton btnSetup{&panelUnten};
    TButton btnEnde{&panelUnten};

    // Page number 1..7 of the active page.
    int ActivePageNumber() const;
    bool MiniMode() const { return FMini; }
    const TStatTableCells& Cells(int page) const { return FCells[static_cast<size_t>(page - 1)]; }
    // "Anzeigen" of a page (1..7).
    void ShowEntity(int page);

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void pcChange(TObject* Sender);
    void btnMiniClick(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void ApplyTabSwitches();
    void Relayout();
    void PaintStatus();

private:
    std::array<TStatTableCells, TopStatusPages> FCells{};
    bool FMini = false;
};

// Stores the window's position (mini or normal fields) and its page, and rewrites the project record.
void StoreTopStatusState(bool mini, int left, int top, int page);
void ShowTopStatusWindow(TForm* caller);
