// The import window ("Quorvante - Datenimport"): the one door for every foreign or older logbook.
// The operator picks one of nine sources, points the window at the source program's directory where
// the source needs one, and starts the import, which runs in three phases: "Kopieren:" (copy or read
// the source), "Konvertierung:" (convert what was copied) and "Dateiaktualisierung:" (reconcile and
// rebuild the statistics of every logbook marked for it). What a phase could not take over is counted
// and reported at the end; a phase that lost something never reads "beendet".
//
// While the window exists, the progress hooks of core/progress.h answer its ProgressBar and its
// label lbeendet, and the conversions' status labels are its lbeendet and lbeendet2.
#pragma once

#include "exchange/oldconvert.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The import settings, loaded when the window is created and kept in "QVSETUP2".
extern std::string ImportProgramDirectory; // directory of the source program picked last
extern uint8_t LastImportChoice;           // index of rAuswahl used last
extern std::string LastImportFileName;     // full name of the file picked last

// Offsets of the three settings in the second setup record.
constexpr size_t Setup2ImportDirectoryOffset = 2934; // String[255]
constexpr size_t Setup2ImportChoiceOffset = 3190;    // byte
constexpr size_t Setup2ImportFileOffset = 3191;      // String[255]

// The sources of rAuswahl.
enum TImportSourceIndex : int {
    isZalix98 = 0,
    isZalix99 = 1,
    isZalix2000 = 2,
    isQuorvante2 = 3,
    isQuorvante3 = 4,
    isZalix32 = 5,
    isWinHam = 6,
    isAdif = 7,
    isOtherLogbook = 8,
};

// The program file that must be picked for a source, in upper case ("LOG.TMP" for WinHAM, which also
// takes "LOG.TXT"); empty for the sources without a directory.
std::string RequiredImportFile(int index);
// Whether a picked file name (without directory) is the one the source needs; the case is ignored.
bool ImportFileMatches(int index, const std::string& fileName);
// The message for a picked file that is not the one the source needs.
std::string WrongImportFileText(int index);
// The title of the open dialog for a source.
std::string ImportDialogTitle(int index);
// The directory and the file name of a picked path (split at its last "/" or "\").
void SplitImportPath(const std::string& path, std::string& directory, std::string& fileName);

// Reads the three settings from "QVSETUP2" (false, nothing changed, when the record cannot be read) and
// writes them into it.
bool LoadImportSettings();
bool StoreImportSettings();

class Timportform : public TForm {
public:
    Timportform();
    ~Timportform() override;

    TLabel lUeberschrift{this};
    TLabel lFrage{this};
    TRadioGroup rAuswahl{this};
    TGroupBox groupDateisuchen{this};
    TLabel Label8{&groupDateisuchen};
    TButton btnDurchsuchen{&groupDateisuchen};
    TGroupBox groupZX{this};
    TCheckBox cZXMitglied{&groupZX};
    TCheckBox cZXDOK{&groupZX};
    TCheckBox cZXIOTA{&groupZX};
    TGroupBox groupQV2{this};
    TCheckBox cQV2DOK{&groupQV2};
    TCheckBox cQV2IOTA{&groupQV2};
    TCheckBox cQV2Mitglied{&groupQV2};
    TCheckBox cQV2Contest{&groupQV2};
    TCheckBox cQV2Label{&groupQV2};
    TCheckBox cQV2Setup{&groupQV2};
    TGroupBox groupFortschritt{this};
    TLabel lkopieren2{&groupFortschritt};
    TLabel lkopieren{&groupFortschritt};
    TLabel lindexaufbau2{&groupFortschritt};
    TLabel lindexaufbau{&groupFortschritt};
    TLabel ldateiaktualisierung2{&groupFortschritt};
    TLabel ldateiaktualisierung{&groupFortschritt};
    TLabel lbeendet{&groupFortschritt};
    TLabel lbeendet2{&groupFortschritt};
    TProgressBar ProgressBar{&groupFortschritt};
    TButton btnImportstarten{this};
    TButton btnBeenden{this};
    TButton BitBtn1{this};
    // Shown while the QSOs of a file go into the logbook: ends the transfer after the current QSO.
    TButton btnStop{this};
    TOpenDialog OpenDialog;

    void FormCreate(TObject* Sender);
    void rAuswahlClick(TObject* Sender);
    void btnDurchsuchenClick(TObject* Sender);
    void btnImportstartenClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void btnStopClick(TObject* Sender);
    // Esc during the transfer does what Stop does.
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // Phase 2 and phase 3 of the import.
    void RunImportConversion();
    void RunImportFileUpdate();

    // Set when an import starts; the logbook file import replaces it by its own result.
    bool RunFileUpdate = false;
    // The logbook the operator worked in when the import started; -1 before.
    int32_t StartLogbookNumber = -1;
    // What the phases could not take over; reported when the import ends.
    TImportTally Tally;
    // Logbooks whose reconciliation failed in the file update.
    int32_t ReconcileFailures = 0;
    // Logbooks whose reconciliation the operator left out (the question closed without "Start").
    std::vector<int32_t> SkippedReconciliations;
    // While the QSOs of a file go into the logbook: Stop and Esc end the transfer.
    bool TransferRunning = false;

private:
    class TBarAdapter;
    class TLabelAdapter;
    std::unique_ptr<TBarAdapter> FBar;
    std::unique_ptr<TLabelAdapter> FLabel;
    void LetMessagesThrough();
    void PhaseDone(TLabel& caption, TLabel& status, bool ok);
};

// What the import says when the operator left out the reconciliation of these logbooks: the QSOs are
// in, and how to reconcile later.
std::string SkippedReconciliationText(const std::vector<int32_t>& logbooks);

// The main window's "Logbuchimport": shows the window modally and frees it.
void ShowImportWindow();
