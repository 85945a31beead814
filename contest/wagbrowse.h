// The log browser of the WAG logging window and the dialog that changes a logged QSO ("QSO ändern",
// Teingabewag2): the sort keys the window uses, the row, header and footer texts per key and entrant
// kind, the stored column widths, and taking the dialog's fields back into a QSO record.
//
// The texts are plain functions of a record, so the correction list of the WAG log can show the same
// rows; the window itself only binds them to its browser.
#pragma once

#include "components/kdedit.h"
#include "contest/contesteditbase.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- sort orders ----
// The key and its range for a sort index of the log browser (band: the current band); 0 for an index
// the browser has no key for.
int WagLogSortKey(int index, char kind, char band, std::string& lowKey, std::string& highKey);

// ---- rows, header, footer ----
// One row of the log browser: the columns of the key, separated by "; ". A highlighted record
// (MarkFlag 1) starts with the character code 1; a QSY entry names the new band in place of the call.
std::string WagLogRow(const TContestQsoRec& qso, uint16_t key, char kind);
std::string WagLogHeader(uint16_t key, char kind);
// The footer names the order; empty for a key without one.
std::string WagLogFooter(uint16_t key, char kind, char band);

// ---- column widths (second setup record, QVSETUP2) ----
// Ten Word slots per key number from a base: column c (1..10) of key k at byte 2 (c - 1) + 20 k + base.
constexpr size_t WagLogColumnBase = 388;
constexpr size_t WagClusterColumnBase = 1048;
// The stored width; 0 when none is stored or the record cannot be read.
uint16_t WagColumnWidth(size_t base, uint16_t key, int column);
// Stores the widths of one key and rewrites the record; false when it cannot be written.
bool SaveWagColumnWidths(size_t base, uint16_t key, const std::array<uint16_t, 10>& widths);

// ---- the change dialog ----
// The band of a text typed into the dialog's band box: "8" first gives 80 m, "4" 40 m, "2" 20 m,
// "15" 15 m, "10" 10 m; 0 for any other text.
char WagBandOfTypedText(const std::string& text);
// A report-and-exchange text after the mode was typed: CW turns a blank third character into "9",
// SSB a "9" into a blank; texts shorter than 4 characters stay.
std::string WagReportForMode(const std::string& text, const std::string& mode);

class Teingabewag2 : public TContestQsoEditBase {
public:
    Teingabewag2();
    ~Teingabewag2() override;

    TLabel lcall2{this};
    TkdEdit eCall2{this};
    TkdEdit eRSTs{this};
    TkdEdit eRSTr{this};
    TkdEdit eMode{this};

    void eFreqExit(TObject* Sender) override;
    void combobandChange(TObject* Sender);
    void eModeKeyPress(TObject* Sender, char& Key);
};

// The dialog while it is open (tests fill it through this), nullptr otherwise.
extern Teingabewag2* WagQsoEditDialog;

// Fills the dialog from a logged QSO as the entrant kind sees it.
void FillWagQsoEdit(Teingabewag2& dialog, const TContestQsoRec& qso, char kind);
// Takes the dialog's fields back into the QSO: exchange-derived fields, band, points, name and QTH.
void ReadWagQsoEdit(Teingabewag2& dialog, TContestQsoRec& qso, char kind);
// Whether a change of the QSO touches the multipliers or the band, so the log must be renumbered.
bool WagChangeNeedsRenumber(const TContestQsoRec& before, const TContestQsoRec& after, char kind);
