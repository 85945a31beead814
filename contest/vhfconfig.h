// The configuration of a VHF/UHF contest log: its whole set-up and score summary live in the contest
// header record (no configuration record). The form edits the header in ContestHeaderFile's buffer,
// shows the summary the logging window left, starts the contest and prints the log with a cover sheet.
#pragma once

#include "components/kdedit.h"
#include "contest/contestbrow.h"
#include "contest/contestexport.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <cstdint>
#include <string>

// ---- the logic behind the form ----

// The presets of a new log (buffer already cleared): own locator and call, today as the first day,
// no last day, single operator, one point per km.
void VhfConfigNewLogDefaults(TContestHeaderRec& header, const std::string& ownCall,
                             const std::string& ownLocator, int32_t today);
// A date or time that holds 0 means none: -1.
void VhfConfigNoneForZero(TContestHeaderRec& header);
// Points per km times the total distance; never stored.
int64_t VhfTotalScore(const TContestHeaderRec& header);
// The points per km as typed, kept within the byte it is stored in.
uint8_t VhfPointsPerKm(const std::string& text);

// The printed log's fixed texts.
inline const char* const VhfPrintTitle = "QUORVANTE (VHF/UHF Contest)   ";
std::string VhfColumnHeader();
std::string VhfQsoRow(const TContestQsoRec& qso, uint8_t pointsPerKm);

// The whole printed log of the header in the buffer: cover sheet, the QSOs of the open contest QSO
// file by QSO number, the closing score. Positions in printer dots.
struct TVhfPrintLayout {
    int LeftMargin = 0;
    int TopLine = 0;
    int LineHeight = 1;
};
void WriteVhfContestLog(TContestPrintTarget& printer, const TVhfPrintLayout& layout);

// Prints the log of the header in the buffer after the print dialog; an unopenable QSO file gives an
// empty print job.
void PrintVhfContestLog();

// ---- the form ----

class TEingContestVHF : public TForm {
public:
    // existing false: the header buffer is set up as a new contest log.
    explicit TEingContestVHF(bool existing);

    TGroupBox GroupContest{this};
    TGroupBox GroupStation{this};
    TGroupBox GroupAuswertung{this};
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
    TLabel lBand{this};
    TkdEdit eBand{this};
    TRadioGroup eEinmann{this};
    TLabel lPunktekm{this};
    TkdEdit ePunktekm{this};
    TLabel lPunktekmBereich{this};
    TLabel lCall{this};
    TkdEdit eCall{this};
    TLabel lLoc{this};
    TkdEdit eLoc{this};
    TLabel lDOK{this};
    TkdEdit eDOK{this};
    TLabel lTRX{this};
    TkdEdit eTRX{this};
    TLabel lPwr{this};
    TkdEdit ePwr{this};
    TLabel lWatt{this};
    TLabel lAnt{this};
    TkdEdit eAnt{this};
    TLabel lhoehegrund{this};
    TkdEdit ehoehegrund{this};
    TLabel lhoehenn{this};
    TkdEdit ehoehenn{this};

    // The summary: caption and value of big fields, countries, points per QSO, QSOs, ODX, score.
    TLabel lSumName[6]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                       TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};
    TLabel lSumWert[6]{TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung},
                       TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}, TLabel{&GroupAuswertung}};

    TButton btnOK{this};
    TButton btnstart{this};
    TButton btnAbbruch{this};
    TButton BitBtn1{this};
    TButton btnHilfe{this};

    void FormCreate(TObject* Sender);
    // Saves; Sender the button pressed. True when the header was stored.
    bool btnOKClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void ePunktekmExit(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

    bool Existing() const { return FExisting; }

private:
    void ShowScore();
    bool FExisting;
};

// Opens the form for the log in the header buffer, modally; true only after "Contest starten".
bool EditVhfContestConfig(bool existing);
// The same with the module window's hook arguments.
bool EditVhfContestConfigForWindow(TContestBrow& window, bool newLog, bool afterContest);
