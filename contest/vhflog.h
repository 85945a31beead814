// The logging window of a VHF/UHF contest log: QSOs scored by their distance from the own locator,
// a warning for calls already in the log, country data from the prefix table and the partner's last
// locator from the contest call list "QVCCL"; closing recomputes the summary into the header record.
// TVhfLogger is the window's logic on the record buffers, so tests run it without the window.
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "contest/contestbrow.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The entry line as typed: call, sent RST and number, received RST and number, locator, DOK, mode,
// date and time.
struct TVhfEntryTexts {
    std::string Call, RstSent, NrSent, RstRcvd, NrRcvd, Locator, Dok, Mode, Date, Time;
};

enum class TVhfField { Call, RstSent, NrSent, RstRcvd, NrRcvd, Locator, Dok, Mode, Date, Time };

class TVhfLogger {
public:
    explicit TVhfLogger(int32_t logNumber) : LogNumber(logNumber) {}
    // The log's QSO file, the prefix table and the contest call list.
    bool OpenFiles();
    void CloseFiles();

    // A new QSO (edit false) or the stored QSO in the file's buffer (edit true) into the entry line.
    void PrepareEntry(bool edit);
    // The entry line as the entry record shows it.
    TVhfEntryTexts Shown() const;
    void ReadEntry(const TVhfEntryTexts& texts);
    // ReadEntry and what leaving the field does.
    void FieldExit(TVhfField field, const TVhfEntryTexts& texts);
    void Lookup(bool overwrite);
    void ComputeDistance();
    // Adds or rewrites the QSO (ten retries a second later each), keeps the ODX and the call list, and
    // prepares a new QSO. The key of the stored QSO in the order given; empty when nothing was stored:
    // an entry without a call is no QSO, and a store that fails says so. Either way the entry stays.
    // A QSO is never stored without date and time: a new QSO with both left empty gets the moment of
    // the save (an empty date alone today's); a text that is no date or time, or a time missing beside
    // a typed date, is refused with a message, and Refused names the field.
    std::string Save(const TVhfEntryTexts& texts, int keyNr, int32_t& ref);
    // Today's UTC date and the UTC time into the entry.
    void SetNow(const TVhfEntryTexts& texts);

    const int32_t LogNumber;
    // The QSO of the entry line, kept apart from the file's buffer, which the list reads through.
    TContestQsoRec Entry{};
    bool EditMode = false;
    std::string LastCall;
    std::string LastMode;
    int32_t Number = 0;
    std::string WorkedText;
    double DistanceKm = 0;
    double Bearing = 0;
    // The split reports: sent RST, sent number, received RST, received number.
    std::array<std::string, 4> Reports;
    // The field whose text the last Save refused.
    std::optional<TVhfField> Refused;
    // A date or time typed that is none, shown as typed until it is corrected.
    std::string BadDate, BadTime;

private:
    void SplitReports();
    bool TakeDateTime(const TVhfEntryTexts& texts);
    bool FFilesOpen = false;
};

// The list: row and header in the order of key 1 (date), 2 (call) or 3 (locator); the footer.
std::string VhfListRow(const TContestQsoRec& qso, int keyNr, uint8_t pointsPerKm);
std::string VhfListHeader(int keyNr);
std::string VhfListFooter(int keyNr);

// The summary of the log (QSO file open) into the header record in the buffer: big fields, countries,
// QSOs, total distance, ODX and its locator, points per QSO.
void VhfRecomputeSummary(TContestHeaderRec& header);

class TContestLogVHF : public TForm {
public:
    TContestLogVHF(TForm* owner, int32_t logNumber);
    ~TContestLogVHF() override;

    TLabel lContest{this};
    TLabel lUtils{this};
    TLabel lCall{this};
    TLabel MenueBeenden{this};
    TPanel panelEingabe{this};
    TLabel lNummer{&panelEingabe};
    TLabel lNummerWert{&panelEingabe};
    TLabel lBand{&panelEingabe};
    TLabel lBandWert{&panelEingabe};
    TLabel lECall{&panelEingabe};
    TkdEdit eCall{&panelEingabe};
    TLabel lRSTs{&panelEingabe};
    TkdEdit eRSTs{&panelEingabe};
    TkdEdit eNrs{&panelEingabe};
    TLabel lRSTr{&panelEingabe};
    TkdEdit eRSTr{&panelEingabe};
    TkdEdit eNrr{&panelEingabe};
    TLabel lLoc{&panelEingabe};
    TkdEdit eLoc{&panelEingabe};
    TLabel lDOK{&panelEingabe};
    TkdEdit eDOK{&panelEingabe};
    TLabel lMode{&panelEingabe};
    TkdEdit eMode{&panelEingabe};
    TLabel lDatum{&panelEingabe};
    TkdEdit eDatum{&panelEingabe};
    TLabel lUTC{&panelEingabe};
    TkdEdit eUTC{&panelEingabe};
    TLabel lBeam{&panelEingabe};
    TLabel lBeamWert{&panelEingabe};
    TLabel lQRB{&panelEingabe};
    TLabel lQRBWert{&panelEingabe};
    TLabel lRegion{&panelEingabe};
    TLabel lRegionWert{&panelEingabe};
    TLabel lDXCC{&panelEingabe};
    TLabel lDXCCWert{&panelEingabe};
    TLabel lODX{&panelEingabe};
    TLabel lODXWert{&panelEingabe};
    TPanel panelSchon{&panelEingabe};
    TButton btnSpeichern{&panelEingabe};
    TButton btnClear{&panelEingabe};
    TButton btnJetzt{&panelEingabe};
    TPanel panelListe{this};
    TkdBrow Brow{&panelListe};
    TPanel panelUnten{this};
    TButton btnNeu{&panelUnten};
    TButton btnAendern{&panelUnten};
    TButton btnLoeschen{&panelUnten};
    TButton btnSchliessen{&panelUnten};
    TButton btnHilfe{&panelUnten};

    TVhfLogger Logger;

    TVhfEntryTexts EntryTexts() const;
    void ShowEntry();
    void PrepareEntry(bool edit);
    void btnSpeichernClick(TObject* Sender);
    void btnJetztClick(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);

private:
    TkdEdit* EditOf(TVhfField field);
    void FieldExit(TVhfField field);
    TForm* FOwnerForm;
};

// The open VHF/UHF logging window, nullptr when none.
extern TContestLogVHF* ContestLogVHFWindow;

// Starts the window for a log whose header is in the buffer, modally.
void RunVhfContestLog(TForm* owner, int32_t logNumber);
