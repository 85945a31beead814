// The configuration and output dialog of a WAG contest log ("Worked All Germany", code 'W'): the log's
// header (name and period, own call and DOK, entrant kind, category, entry options, start mode), the
// own address in the settings record, the score summary the WAG logger stores in the header, the
// contest rules, and the ten outputs of the log (paper log parts, E-Log files, STF and ADIF).
//
// It works on the buffer of ContestHeaderFile (and adds the configuration record of a new log when
// ContestConfigFile is open), as the contest module window leaves them.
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

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t WagContestHelpTopic = 310110031;
// 15:00:00 and 14:59:59 UTC: the contest's usual period.
constexpr int32_t WagDefaultTimeFrom = 15 * 3600;
constexpr int32_t WagDefaultTimeTo = 15 * 3600 - 1;

// ---- the logic behind the dialog ----

// The presets of a new log (header buffer cleared first): own call and locator, today, 'W', automatic
// date and time, entrant kind 'E' in a listener logbook, 'A' for an own call not beginning with 'D',
// else 'D'.
void WagConfigNewLogDefaults(TContestHeaderRec& header, const std::string& ownCall,
                             const std::string& ownLocator, bool listenerLogbook, int32_t today);
// Dates of 0 become -1 (none); times of 0 the contest's usual period.
void WagConfigNormalizePeriod(TContestHeaderRec& header);
// True when the current logbook is kept as a listener (SWL) logbook.
bool WagListenerLogbook();
// The seven category items; the seventh exists only for listeners.
const std::vector<std::string>& WagCategoryItems();
// The radio item of the entrant kind: 'D' 0, 'A' 1, anything else 2.
int WagEntrantItem(char kind);
char WagEntrantKindOfItem(int item);

// The "Auswertung" texts of the header's score: the five WAG bands.
using TWagConfigTotals = TBandScoreTotals;
TWagConfigTotals WagConfigScore(const TContestHeaderRec& header);

// One output of the log in the header buffer: printer outputs 1-6 after the print dialog, file
// outputs 7-10 after the save dialog.
void WagOutputDialog(uint8_t number);

// ---- the dialog ----

class TEingContestWAG : public TWagXmasConfigForm {
public:
    // existing: the header in the buffer is a stored log; afterContest: opened after the logger.
    TEingContestWAG(bool existing, bool afterContest);

    // Before eteilnahmeart, and the start mode before edatumauto.
    TRadioGroup ekategorie{this};
    TGroupBox GroupMode{this};
    TLabel lStartMit{&GroupMode};
    TRadioButton rcw{&GroupMode};
    TRadioButton rssb{&GroupMode};

    // "Auswertung": the five WAG bands with QSOs, multipliers and points, before the totals.
    TLabel lBand[5]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                    TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lQsos[5]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                    TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lMults[5]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                     TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lPoints[5]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                      TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};

    TPopupMenu druckwagpopup;

    void FormCreate(TObject* Sender);
    bool btnOKClick(TObject* Sender) override;
    void ekategorieClick(TObject* Sender);
    void eteilnahmeartClick(TObject* Sender);
    void eNurCallClick(TObject* Sender);
    void OutputDialog(uint8_t number) override;

    void ShowTotals();

private:
    void SetCategoryItems(bool listener);

    bool FFilling = false;
    // The new log's header is stored, its configuration record not yet (the disk refused it).
    bool FConfigMissing = false;
};

// Opens the dialog for the log in the header buffer, modally; true only after "Contest starten".
bool EditWagContestConfig(bool existing, bool afterContest);
// The same with the module window's hook arguments.
bool EditWagContestConfigForWindow(TContestBrow& window, bool newLog, bool afterContest);
