// The configuration and output dialog of Christmas contest logs (code 'X'): the log's name and period,
// the own station and address, the category and start mode, the logger options, the score summary of
// the two bands, the contest rules, and the outputs (cover sheet, E-Log list, STF, ADIF, printed
// cover sheet and QSO list). Works on the header buffer of ContestHeaderFile and the settings record.
#pragma once

#include "components/kdedit.h"
#include "contest/contestbrow.h"
#include "contest/contestconfig.h"
#include "contest/contestrec.h"
#include "contest/wagxmasconfig.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <cstdint>
#include <string>

// ---- the logic behind the dialog ----

// The presets of a new log (buffer cleared before).
void XmasConfigNewLogDefaults(TContestHeaderRec& header, const std::string& ownCall,
                              const std::string& ownLocator);
// Every log: a first or last day of 0 becomes 26.12.2003, times of 0 become 08:30:00 and 10:59:59.
void XmasConfigPeriodDefaults(TContestHeaderRec& header);
// The CW categories C, D and F (3, 4, 6) fix the start mode to CW.
bool XmasCategoryIsCwOnly(int category);
// The six items of "Teilnahmeart   ".
const std::vector<std::string>& XmasCategoryItems();

// The "Auswertung" texts of the header's score: the two bands.
using TXmasConfigTotals = TBandScoreTotals;
TXmasConfigTotals XmasConfigScore(const TContestHeaderRec& header);

// ---- the dialog ----

class TEingContestXMAS : public TContestConfigForm {
public:
    TEingContestXMAS(bool existing, bool afterContest);

    // Before the fields laid over it.
    TGroupBox GroupProgramm{this};
    TLabel lOrt{this};
    TkdEdit eOrt{this};
    TLabel lLand{this};
    TkdEdit eLand{this};

    TRadioGroup eteilnahmeart{this};
    TGroupBox GroupStart{this};
    TLabel lStartMit{&GroupStart};
    TRadioButton rcw{&GroupStart};
    TRadioButton rssb{&GroupStart};
    TCheckBox edatumauto{this};
    TCheckBox ezeitauto{this};
    TCheckBox eaktrsts{this};
    TCheckBox eaktrstr{this};
    TCheckBox eNurCall{this}; // "nur ein Eingabefeld": hidden and disabled in this contest
    TLabel lQSLw{this};
    TkdEdit eQSLw{this};
    TLabel lQSLr{this};
    TkdEdit eqslr{this};

    TGroupBox GroupAuswertung{this};
    TLabel lKopfQso{&GroupAuswertung};
    TLabel lKopfMulti{&GroupAuswertung};
    TLabel lKopfPunkte{&GroupAuswertung};
    TLabel lBand80{&GroupAuswertung};
    TLabel lBand40{&GroupAuswertung};
    TLabel lQsos[2]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lMults[2]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lPoints[2]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lSummeQso{&GroupAuswertung};
    TLabel lSummeMulti{&GroupAuswertung};
    TLabel lSummePunkte{&GroupAuswertung};
    TLabel lErgebnis{&GroupAuswertung};

    TButton btnregeln{this};
    TButton btnDruck{this};
    TButton btnHilfe{this};
    TButton btnAbbruch{this};
    TButton btnOK{this};
    TButton btnstart{this};

    TPopupMenu druckxmaspopup;

    void FormCreate(TObject* Sender);
    // Saves; Sender the button pressed. True when the header was stored.
    bool btnOKClick(TObject* Sender);
    void btnstartClick(TObject* Sender);
    void btnDruckClick(TObject* Sender);
    void btnregelnClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void eteilnahmeartClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // Output n: 1 printed cover sheet, 5 printed QSO list, 7 cover file, 8 E-Log list, 9 STF, 10 ADIF.
    void OutputDialog(uint8_t code);

    bool Existing() const { return FExisting; }
    bool AfterContest() const { return FAfterContest; }

private:
    TConfigHeaderFields HeaderFields();
    void ShowScore();
    void ApplyCategoryMode();
    bool FExisting;
    bool FAfterContest;
};

// Opens the dialog for the log in the header buffer, modally; true only after "Contest starten".
bool EditXmasContestConfig(bool existing, bool afterContest);
// The same with the module window's hook arguments.
bool EditXmasContestConfigForWindow(TContestBrow& window, bool newLog, bool afterContest);
