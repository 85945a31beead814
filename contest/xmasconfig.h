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

class TEingContestXMAS : public TWagXmasConfigForm {
public:
    TEingContestXMAS(bool existing, bool afterContest);

    // Before the fields laid over it (lOrt on).
    TGroupBox GroupProgramm{this};
    // Before edatumauto.
    TGroupBox GroupStart{this};
    TLabel lStartMit{&GroupStart};
    TRadioButton rcw{&GroupStart};
    TRadioButton rssb{&GroupStart};

    // The two bands of the summary, before the totals.
    TLabel lBand80{&GroupAuswertung};
    TLabel lBand40{&GroupAuswertung};
    TLabel lQsos[2]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lMults[2]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lPoints[2]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};

    TPopupMenu druckxmaspopup;

    void FormCreate(TObject* Sender);
    bool btnOKClick(TObject* Sender) override;
    void eteilnahmeartClick(TObject* Sender);
    // Output n: 1 printed cover sheet, 5 printed QSO list, 7 cover file, 8 E-Log list, 9 STF, 10 ADIF.
    void OutputDialog(uint8_t code) override;

private:
    void ShowScore();
    void ApplyCategoryMode();
};

// Opens the dialog for the log in the header buffer, modally; true only after "Contest starten".
bool EditXmasContestConfig(bool existing, bool afterContest);
// The same with the module window's hook arguments.
bool EditXmasContestConfigForWindow(TContestBrow& window, bool newLog, bool afterContest);
