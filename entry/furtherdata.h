// The further-data dialog "weitere Daten": the pages of the entry window's page control as a modal
// dialog, for windows too narrow to show them. It keeps nothing of its own: every change goes into
// the entry window's control at once, its buttons run the entry window's handlers, and the QSO is
// written only by the entry window.
#pragma once

#include "components/kdedit.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <utility>
#include <vector>

class TLogEingabeZX;
class TTabSheet;

class TWeitereDaten : public TForm {
public:
    explicit TWeitereDaten(TLogEingabeZX& entry);
    ~TWeitereDaten() override;

    TPageControl PageControl1{this};
    TTabSheet tabWeitere{&PageControl1};  // "Weitere-F4"
    TTabSheet tabCall{&PageControl1};     // "Call-F5"
    TTabSheet tabNotiz{&PageControl1};    // "Notiz-F6"
    TTabSheet tabStn{&PageControl1};      // "Stn-F7"
    TTabSheet tabCallbook{&PageControl1}; // "Callbook-F8"
    TButton Button1{this};

    // "Weitere-F4"
    TLabel leLDK{&tabWeitere};
    TkdEdit eLDK{&tabWeitere};
    TButton btnHoleLDK{&tabWeitere};
    TkdEdit eLDKName{&tabWeitere};
    TLabel lldkneu{&tabWeitere};
    TLabel leL1{&tabWeitere}, leL2{&tabWeitere}, leL3{&tabWeitere}, leL4{&tabWeitere}, leL5{&tabWeitere},
        leL6{&tabWeitere};
    TkdEdit eL1{&tabWeitere}, eL2{&tabWeitere}, eL3{&tabWeitere}, eL4{&tabWeitere}, eL5{&tabWeitere},
        eL6{&tabWeitere};
    TPanel panelLogZusatz{&tabWeitere};
    TLabel lfreq2{&panelLogZusatz};
    TkdEdit efreq2{&panelLogZusatz};
    TLabel lsat{&panelLogZusatz};
    TkdEdit esat{&panelLogZusatz};
    TLabel ldig2{&panelLogZusatz};
    TkdEdit edig2{&panelLogZusatz};
    TLabel lagcw2{&panelLogZusatz};
    TkdEdit eagcw2{&panelLogZusatz};
    TLabel lmf2{&panelLogZusatz};
    TkdEdit emf2{&panelLogZusatz};
    TLabel liotanr{&panelLogZusatz};
    TkdEdit eiotanr{&panelLogZusatz};
    TButton btnHoleIOTA{&panelLogZusatz};
    TLabel lqslvia{&panelLogZusatz};
    TkdEdit eqslvia{&panelLogZusatz};
    TButton btnHoleQSLvia{&panelLogZusatz};
    TLabel lspecial{&panelLogZusatz};
    TkdEdit especial{&panelLogZusatz};
    TLabel lstate{&panelLogZusatz};
    TkdEdit estate{&panelLogZusatz};
    TButton btnHolestate{&panelLogZusatz};
    TLabel lcounty{&panelLogZusatz};
    TkdEdit ecounty{&panelLogZusatz};
    TButton btnHoleCounty{&panelLogZusatz};

    // "Call-F5"
    TLabel lM1{&tabCall}, lM2{&tabCall}, lM3{&tabCall}, lM4{&tabCall}, lM5{&tabCall}, lM6{&tabCall};
    TkdEdit eM1{&tabCall}, eM2{&tabCall}, eM3{&tabCall}, eM4{&tabCall}, eM5{&tabCall}, eM6{&tabCall};
    TLabel lBirth{&tabCall};
    TkdEdit eBirth{&tabCall};
    TLabel lExCall2{&tabCall};
    TkdEdit eExCall2{&tabCall};
    TkdEdit eExCall3{&tabCall};
    TLabel lEMail{&tabCall};
    TkdEdit eEMail{&tabCall};
    TLabel lWeitere{&tabCall};
    TkdEdit eWeitere{&tabCall};
    TButton btnSaveCalldaten{&tabCall};
    TButton btnCallListe{&tabCall};

    // "Notiz-F6"
    TLabel lLogNotiz{&tabNotiz};
    TMemo memoLogNotiz{&tabNotiz};
    TLabel lCallNotiz{&tabNotiz};
    TMemo memoCallNotiz{&tabNotiz};
    TButton btnSaveNotizen{&tabNotiz};

    // "Stn-F7"
    TLabel lEigLoc{&tabStn};
    TkdEdit eEigLoc{&tabStn};
    TLabel lMyAnt{&tabStn};
    TkdEdit eMyAnt{&tabStn};
    TLabel lMyTRX{&tabStn};
    TkdEdit eMyTRX{&tabStn};
    TLabel lMyPWR{&tabStn};
    TkdEdit eMyPWR{&tabStn};
    TLabel lMyStnBem{&tabStn};
    TMemo eMyStnBem{&tabStn};
    TButton btnSaveEigDaten{&tabStn};

    // "Callbook-F8"
    TkdEdit eCBCall{&tabCallbook};
    TButton btnCallbooksuche{&tabCallbook};
    TMemo eCBQTH{&tabCallbook};
    TLabel lCBCity{&tabCallbook};
    TkdEdit eCBCity{&tabCallbook};
    TLabel lCBZIP{&tabCallbook};
    TkdEdit eCBZIP{&tabCallbook};
    TLabel lCBState{&tabCallbook};
    TkdEdit eCBState{&tabCallbook};
    TLabel lCBCounty{&tabCallbook};
    TkdEdit eCBCounty{&tabCallbook};
    TLabel lCBCountry{&tabCallbook};
    TkdEdit eCBCountry{&tabCallbook};
    TLabel lCBBirth{&tabCallbook};
    TLabel eCBBirth{&tabCallbook};
    TLabel lCBLong{&tabCallbook};
    TLabel eCBLong{&tabCallbook};
    TLabel lCBLat{&tabCallbook};
    TLabel eCBLat{&tabCallbook};
    TButton btnSaveCallbook{&tabCallbook};

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Selects the page of a function key (VK_F4 .. VK_F8) and focuses its field.
    void ShowPageOfKey(uint16_t key);
    void eLDKChange(TObject* Sender);
    void eLDKExit(TObject* Sender);
    void eEigLocExit(TObject* Sender);
    void btnCallbooksucheClick(TObject* Sender);
    void btnHoleLDKClick(TObject* Sender);
    void btnHoleIOTAClick(TObject* Sender);
    void btnHoleQSLviaClick(TObject* Sender);
    void btnHolestateClick(TObject* Sender);
    void btnHoleCountyClick(TObject* Sender);
    // Copies the memos into the entry window (memos report no change of their own).
    void TakeMemos();
    // The callbook fields from the entry window's page, with the same visibility rules.
    void CopyCallbookFields();

private:
    TLogEingabeZX& Entry;
    // Dialog field -> entry window field; edits of the first go into the second at once.
    std::vector<std::pair<TkdEdit*, TkdEdit*>> Mirrors;
    bool Copying = false;
    void Build();
    void Mirror(TObject* Sender);
};

// The dialog while it is shown (nullptr otherwise).
extern TWeitereDaten* WeitereDaten;

// Shows the page as the further-data dialog: placed at the logbook's stored position when there is
// one, which is stored again (and the project record written) when it closes.
void RunFurtherDataDialog(TLogEingabeZX& entry, TTabSheet& entryPage);

// The callbook fields' visibility: city, ZIP, state and county (with their labels) only when one holds
// text, the QTH memo taller without them; the birth, longitude and latitude captions only beside a
// value. Shared by the entry window's page and the dialog.
struct TCallbookPageControls {
    TMemo* Qth;
    TControl* Fields[4]; // city, ZIP, state, county
    TControl* Labels[4];
    TLabel* Values[3]; // birth, longitude, latitude
    TLabel* Captions[3];
};
void ApplyCallbookPageRules(const TCallbookPageControls& c);
