// The configuration form of a general contest log: creates the header and configuration record of a
// new log, edits an existing one (name and period, own station, category, start mode, logger options,
// the questions some contests ask), shows the score summary, starts the contest and opens the output
// menu. It works on the buffers of ContestHeaderFile and ContestConfigFile and on the definition of
// the open contest module window (its own copy when no module window is open, as in tests).
#pragma once

#include "components/kdedit.h"
#include "contest/contestbrow.h"
#include "contest/contestdef.h"
#include "contest/contestoutmenu.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <array>
#include <initializer_list>
#include <cstdint>
#include <string>

// ---- the logic behind the form ----

// The presets of a new log's header (buffer already cleared).
void StdConfigNewLogDefaults(TContestHeaderRec& header, ContestCode code, const std::string& ownCall,
                             const std::string& ownLocator);
// Each of DateFrom, DateTo, TimeFrom, TimeTo that is 0 takes the definition's period; a period text
// that does not parse leaves the field 0.
void StdConfigTakePeriod(TContestHeaderRec& header, const TContestDefinition& definition);
// The settings' town line from the postcode and town fields, cut to 50.
std::string StdConfigTownLine(const std::string& postcode, const std::string& town);
// The header's OwnPostcode: the town line up to its first blank, cut to 5.
std::string StdConfigPostcode(const std::string& townLine);
// Splits a town line at its first blank; without a blank the whole line is the town.
void StdConfigSplitTownLine(const std::string& townLine, std::string& postcode, std::string& town);
// Code 'U': an own DOK of district U or one of the district's special DOKs answers the district
// question with yes.
bool StdConfigDistrictDok(const std::string& ownDok);
// True when the definition's sent part 2 or 3 is a locator, so the own locator is needed.
bool StdConfigNeedsLocator(const TContestDefinition& definition);

// The four period texts: date from, date to, time from, time to.
using TPeriodTexts = std::array<std::string, 4>;
// The texts of time window w (1-based) of the definition put into the period texts, except those
// whose DateEditedFlags bit is set. False (texts unchanged) when there is no such window.
bool StdConfigApplyWindow(const TContestDefinition& definition, int window, uint8_t dateEditedFlags,
                          TPeriodTexts& texts);

// The totals of the evaluation panel.
struct TStdConfigTotals {
    int32_t Qsos = 0;
    int32_t Mults = 0;
    int32_t Points = 0;
    int64_t Score = 0;
    std::string QsoText, MultText, PointsText, ScoreText;
    bool PointsVisible = true;
    bool ScoreVisible = true;
    bool MultColumnVisible = true;
};
TStdConfigTotals StdConfigScore(const TContestHeaderRec& header, const TContestConfigRec& config,
                                const TContestDefinition& definition);

// The configuration forms lay out their captioned edit fields and their button row from tables.
struct TConfigFieldDef {
    TLabel* Label;
    TkdEdit* Edit;
    const char* Name;
    const char* Caption;
    int Left, Top, LabelWidth, Width, Limit; // Limit 0: no length limit
};
void PlaceConfigFields(std::initializer_list<TConfigFieldDef> fields);
struct TConfigButtonDef {
    TButton* Button;
    const char* Name;
    const char* Caption;
    int Left, Width;
};
void PlaceConfigButtons(std::initializer_list<TConfigButtonDef> buttons, int top, int height = 28);
// Option boxes (width wide, 20 high) and radio buttons (64 x 20) of the forms.
struct TConfigCheckDef {
    TCheckBox* Box;
    const char* Name;
    const char* Caption;
    int Left, Top;
};
void PlaceConfigChecks(std::initializer_list<TConfigCheckDef> checks, int width);
struct TConfigRadioDef {
    TRadioButton* Button;
    const char* Name;
    const char* Caption;
    int Left;
};
void PlaceConfigRadios(std::initializer_list<TConfigRadioDef> radios, int top);

// The fields of the header every configuration form has: the log's name, the own call, the SWL
// number, the QSL defaults and the entry options.
struct TConfigHeaderFields {
    TkdEdit& eName;
    TkdEdit& eCall;
    TkdEdit& eSWL;
    TkdEdit& eQSLw;
    TkdEdit& eqslr;
    TCheckBox& edatumauto;
    TCheckBox& ezeitauto;
    TCheckBox& eaktrsts;
    TCheckBox& eaktrstr;
};
// The period fields get their masks, the own call is shown only, and the QSL defaults select their
// letter when clicked or entered, so typing replaces it.
void SetUpConfigHeaderFields(const TConfigHeaderFields& fields, TkdEdit& dateFrom, TkdEdit& dateTo,
                             TkdEdit& timeFrom, TkdEdit& timeTo);
// The header and the SWL number into the fields; the RST options are ticked where the report is fixed.
void ShowConfigHeaderFields(const TConfigHeaderFields& fields, const TContestHeaderRec& header);
// The entry options and QSL defaults of the fields into the header.
void TakeConfigHeaderOptions(const TConfigHeaderFields& fields, TContestHeaderRec& header);
// The period of the header as "dd.mm.yyyy" and "hh:mm" texts.
void ShowConfigPeriod(TkdEdit& dateFrom, TkdEdit& dateTo, TkdEdit& timeFrom, TkdEdit& timeTo,
                      const TContestHeaderRec& header);
// The own street, town line and country of the settings record into the fields.
void ShowConfigSetupAddress(TkdEdit& street, TkdEdit& town, TkdEdit& country);
// Escape asks "Änderungen übernehmen?": yes saves through ok, no leaves the form.
void AskConfigChangesOnEscape(TForm& form, TButton& ok, uint16_t& key);
// A log's header or configuration record that the database did not take: a full disk is said as such,
// with its folder; anything else is taken for a log that is there already.
void ReportContestLogNotStored();

// ---- the forms ----

// What the configuration forms of the general, WAG and Christmas logs share: the frames of the contest
// and of the entrant with their fields from the log's name to the street, created first and in this
// order (the form's own fields follow them in the tab order), and the check of a field before saving.
class TContestConfigForm : public TForm {
public:
    // Frames first, so the fields laid over them stay in front.
    TGroupBox GroupContest{this};
    TGroupBox GroupTeilnehmer{this};
    TLabel lName{this};
    TkdEdit eName{this};
    TLabel lDatumvon{this};
    TkdEdit eDatumvon{this};
    TLabel lDatumbis{this};
    TkdEdit eDatumbis{this};
    TLabel lZeitvon{this};
    TkdEdit eZeitvon{this};
    TLabel lZeitbis{this};
    TkdEdit eZeitbis{this};
    TLabel lCall{this};
    TkdEdit eCall{this};
    TLabel lDOK{this};
    TkdEdit eDOK{this};
    TLabel lSWL{this};
    TkdEdit eSWL{this};
    TLabel lcname{this};
    TkdEdit ecname{this};
    TLabel lStrasse{this};
    TkdEdit eStrasse{this};

protected:
    // Where a form puts these fields: the width of the name field, the left of the second column (the
    // "bis" fields), the SWL number's left and width, the width and length limit (0: none) of the
    // operator's name and street.
    struct TSharedColumns {
        int NameWidth, SecondLeft, SwlLeft, SwlWidth, AddressWidth, AddressLimit;
    };
    void PlaceSharedFields(const TSharedColumns& columns);
    // False with the message shown and the focus on the field when the condition does not hold.
    bool Check(bool condition, const std::string& message, TControl& focus);
    // The four period fields completed as the operator left them.
    void CompletePeriodFields();
};

class TEingContestStd : public TContestConfigForm {
public:
    // existing: the header in the buffer is a stored log; afterRun: opened after the logger.
    TEingContestStd(bool existing, bool afterRun, ContestCode code);

    // Before the fields laid over it.
    TGroupBox GroupProgramm{this};
    TLabel lPLZ{this};
    TkdEdit ePLZ{this};
    TkdEdit eOrt{this};
    TLabel lLand{this};
    TkdEdit eLand{this};
    TLabel lLoc{this};
    TkdEdit eLoc{this};
    TLabel lQslVorgabe{this};
    TLabel lQSLw{this};
    TkdEdit eQSLw{this};
    TLabel lQSLr{this};
    TkdEdit eqslr{this};

    TRadioGroup eteilnahmeart{this};
    TGroupBox GroupStart{this};
    TLabel lStartMit{&GroupStart};
    TRadioButton rcw{&GroupStart};
    TRadioButton rssb{&GroupStart};
    TRadioButton rFM{&GroupStart};
    TRadioButton rPR{&GroupStart};
    TCheckBox edatumauto{this};
    TCheckBox ezeitauto{this};
    TCheckBox eBandauto{this};
    TCheckBox eaktrsts{this};
    TCheckBox eaktrstr{this};
    TGroupBox GroupZeit{this};
    TRadioButton rZeitOrt{&GroupZeit};
    TRadioButton rZeitUTC{&GroupZeit};
    TGroupBox GroupFrage{this};
    TLabel lFrage{&GroupFrage};
    TRadioButton eHMja{&GroupFrage};
    TRadioButton eHMnein{&GroupFrage};
    TGroupBox GroupZusatz2{this};
    TRadioButton rZusatz21{&GroupZusatz2};
    TRadioButton rZusatz22{&GroupZusatz2};
    TRadioButton rZusatz23{&GroupZusatz2};
    TLabel lZusatz2a{&GroupZusatz2};
    TLabel lZusatz2b{&GroupZusatz2};

    // "Auswertung": seven band slots (name, QSOs, multipliers, points) and the totals.
    TGroupBox GroupAuswertung{this};
    TLabel lBand[7]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                    TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                    TLabel{&GroupAuswertung}};
    TLabel lQsos[7]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                    TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                    TLabel{&GroupAuswertung}};
    TLabel lMults[7]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                     TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                     TLabel{&GroupAuswertung}};
    TLabel lPoints[7]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                      TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                      TLabel{&GroupAuswertung}};
    TLabel lSummeQso{&GroupAuswertung};
    TLabel lSummeMulti{&GroupAuswertung};
    TLabel lSummePunkte{&GroupAuswertung};
    TLabel lErgebnis{&GroupAuswertung};

    TButton btnregeln{this};
    TButton btnAbbruch{this};
    TButton btnOK{this};
    TButton btnHilfe{this};
    TButton btnstart{this};
    TButton btnDruck{this};

    TContestOutputMenu OutputMenu;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // Saves; Sender the button pressed, nullptr for a silent save. True when the records were stored.
    bool btnOKClick(TObject* Sender);
    void btnstartClick(TObject* Sender);
    void eteilnahmeartClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void eDOKChange(TObject* Sender);
    void ePeriodEnter(TObject* Sender);
    void ePeriodExit(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void btnregelnClick(TObject* Sender);
    void btnDruckClick(TObject* Sender);
    void OutputDialog(uint8_t code);

    void ShowDistrictQuestion();
    void ShowMembershipQuestion();
    void ShowScoringGroup();
    void StoreQuestionAnswer();
    void StoreScoringGroup();
    void ReloadDefinition();
    void ShowBandSlots();

    // The module window's definition, or the form's own one without a module window.
    TContestDefinition& Definition();

    bool Existing() const { return FExisting; }
    bool AfterRun() const { return FAfterRun; }
    ContestCode Code() const { return FCode; }

private:
    TConfigHeaderFields HeaderFields();
    TkdEdit* PeriodEdit(int index);
    int PeriodIndex(TObject* sender);
    void FillPeriodFields();

    bool FExisting;
    bool FAfterRun;
    bool FFilling = false;
    // The new log's header is stored, its configuration record not yet (the disk refused it).
    bool FConfigMissing = false;
    ContestCode FCode;
    TPeriodTexts FRemembered;
    TContestDefinition FOwnDefinition;
};

// Opens the form for the log in the header buffer, modally; true only after "Contest starten".
bool EditStdContestConfig(bool existing, bool afterRun, ContestCode code);
// The same with the module window's hook arguments.
bool EditStdContestConfigForWindow(TContestBrow& window, ContestCode code, bool newLog, bool afterContest);
