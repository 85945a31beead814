// The stand-alone QSO list window ("Logbuch"): one QSO list over the whole window with a count line
// and the buttons OK, help, search and column set-up. The main window, the entry window and the
// statistics windows open it to show a list larger or limited to one entity; its bounds are kept in
// the current project record for all list kinds.
//
// Use:
//   auto w = Tshowqsos::CreateForList(this, QsoListLogbook);
//   w->ShowModal();
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "stats/flagcell.h"
#include "stats/qsolistbrow.h"

#include <cstdint>
#include <memory>
#include <string>

class Tshowqsos : public TForm {
public:
    // The window for one list kind; the caller shows it modally and frees it.
    static std::unique_ptr<Tshowqsos> CreateForList(TForm* owner, TQsoListKind kind);
    explicit Tshowqsos(TQsoListKind kind);
    ~Tshowqsos() override;
    // The window while one exists, for those who drive it from outside.
    static inline Tshowqsos* Active = nullptr;

    TkdBrow BrowLog{this};
    TPanel panelUnten{this};
    TLabel lLogbucheintraegeTitel{&panelUnten};
    TLabel lLogbucheintraege{&panelUnten};
    TButton btnOK{&panelUnten};
    TButton btnHilfe{&panelUnten};
    TButton btnSuche{&panelUnten};
    TButton btnSetup{&panelUnten};

    // Statistics windows hide the count line while they show one entity's QSOs.
    void HideCountLine();
    bool ListOpen() const { return FListOpen; }
    TQsoListKind Kind() const { return FKind; }

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void BrowLogBuildRow(RowRec& RR);
    void BrowLogSetHeaderFooter();
    void BrowLogInitSortList();
    int BrowLogSortList2Key(int i, std::string& LKey, std::string& HKey);
    int BrowLogBrowColWidths(int i);
    void btnHilfeClick(TObject* Sender);
    void btnSetupClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    // The flag column of the logbook list: the small flag of the number the cell holds.
    void DrawFlagCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);

private:
    TQsoListKind FKind;
    bool FListOpen = false;
    bool FDestroyed = false;
    TFlagCellCache FFlag;
};
