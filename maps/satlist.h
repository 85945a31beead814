// The satellite module "Quorvante - Satellitenmodul": the list of the satellite table "QVSAT" in name
// order, plain (name and element epoch) or with live orbit information (period, ground-track shift,
// next perigee and apogee, next rise and set), with marking, element import and editing, and the
// satellite map, the eclipse list and the pass list of the current satellite.
//
// The orbit information computes on slot SatelliteModuleSlot, whose table the module loads from the
// file while it is open.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/timers.h"
#include "sat/satrec.h"

#include <string>

constexpr int SatModuleHelpTopic = 200040010;
constexpr int SatModuleKeyHelpTopic = 500200001;

// ---- row texts ----

// The period column: " 23:56 h    ", "  101.33 m    ", "    7.1234 d" (P in days).
std::string SatPeriodText(long double period);
// The ground-track shift per orbit, "###.##" and a blank.
std::string SatShiftText(long double period);
// The orbit-information text of the slot's current satellite: columns 2 to 13 (the caller adds the
// mark column), separated by separator.
std::string SatInfoRow(int slot, const std::string& separator);
// Plain row of a record: mark column, name, epoch date.
std::string SatPlainRow(const TSatelliteRec& rec);
// The row the module shows for a record; in the orbit mode computed on the slot.
std::string SatModuleRow(const TSatelliteRec& rec, bool bahninfo, int slot);
std::string SatModuleHeader(bool bahninfo);

// How one grid cell of the module is painted. Paint is false where the grid's own drawing stays
// (the classic layout, except the cells of marked rows after the first).
struct TSatCellLook {
    bool Paint = false;
    TColor Back = clWhite;
    TColor Text = clBlack;
    int Dx = 2;
};
TSatCellLook SatModuleCellLook(bool coloured, bool header, bool sortColumn, bool current, bool marked,
                               int col);

// Makes sure "QVSAT" (open) holds the Moon; false when it could not be added.
bool EnsureMoonRecord();

// ---- window ----

class TBrowSat : public TForm {
public:
    explicit TBrowSat(TForm* caller);
    ~TBrowSat() override;

    TPaintBox Image2{this}; // the menu strip on the left
    TLabel lHersteller{this};
    TPanel panelTitel{this};
    // The coloured layout's title bar: the 50% shade of the scheme colour running into it and back.
    TPaintBox gradientoben{&panelTitel};
    TPaintBox gradientunten{&panelTitel};
    TLabel lTitel{&panelTitel};
    TLabel MenueBeenden{this}; // "    zurück", on the menu strip
    TLabel lCallCaption{&panelTitel};
    TLabel lCall{&panelTitel};
    // Says when satellites lack elements or have old ones (the supplied table comes without any).
    TLabel lKeplerHinweis{this};
    TPanel panelSAT{this};
    TkdBrow brow{&panelSAT};
    TPanel PanelUnten{this};
    TPaintBox gradientbuttons{&PanelUnten};
    TButton btnHilfe{&PanelUnten};
    TButton btnende{&PanelUnten};
    TButton btnKarte{&PanelUnten};
    TButton btnImport{&PanelUnten};
    TButton btneklipsen{&PanelUnten};
    TButton btnUeberflug{&PanelUnten};
    TButton btnKepler{&PanelUnten};
    TButton btnSelect{&PanelUnten};
    TButton btnBahninfo{&PanelUnten};
    TPopupMenu PopupMenu1;
    TPopupMenu PopupSat;
    TOpenDialog opensat;
    TTimer bahninfotimer;

    bool BahninfoMode = false;
    TForm* Caller() const { return FCaller; }
    bool Opened() const { return FOpened; }

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void MenueBeendenClick(TObject* Sender);
    void MenueBeendenMouseMove(TObject* Sender);
    void PanelUntenResize(TObject* Sender);
    void browBuildRow(RowRec& RR);
    void browSetHeaderFooter();
    bool browInit_brDats();
    void browEntf_brDats();
    void browInitSortList();
    void browBrowDoppelKlick();
    void browBrowEnter();
    bool browBefore_Loesch();
    bool browDatensatz_Loeschen();
    void browAddSelectRow(int mode);
    bool browGetSelectRow();
    int browFindeSelectRow(int32_t ref);
    void btnKarteClick(TObject* Sender);
    void btneklipsenClick(TObject* Sender);
    void btnUeberflugClick(TObject* Sender);
    void btnKeplerClick(TObject* Sender);
    void btnSelectClick(TObject* Sender);
    void btnBahninfoClick(TObject* Sender);
    void btnImportClick(TObject* Sender);
    void AMSATFormat1Click(TObject* Sender);
    void NASAFormat1Click(TObject* Sender);
    void bahninfotimerTimer(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnendeClick(TObject* Sender);
    void DrawGridCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);

    // The coloured or the classic layout, by ColouredLayoutOption.
    void ApplyLayout();
    // Fills slot 8 with every record of the file (at most 2000) and updates lKeplerHinweis.
    void LoadModuleSlot();
    // The popup menu of the Import button: the import of one format.
    void ImportKepler(bool nasa);

private:
    TForm* FCaller;
    bool FOpened = false;
    bool FDestroyed = false;
    bool FScaled = false;
    double FScaleFactor = 1;
    TDrawCellEvent FBaseDrawCell;
};

// Opens the module modally in the place of the calling form (the main window or the entry window).
void ShowSatelliteModule(TForm* caller);
// The module while it is open, nullptr otherwise.
extern TBrowSat* SatelliteModuleWindow;

// The satellite map window; installed by the program (nullptr until then). The map opens for
// ActiveSatelliteName unless it is open already.
inline void (*ShowSatelliteMapHook)(TForm* owner) = nullptr;
