// User-defined evaluations of a statistics category: named definitions in "QV3STATL" of which bands
// and modes form the columns of an extended statistics list and what its cells show; the temporary
// entity list "QV3SPTMP" for categories without a reference table; the definition dialog.
#pragma once

#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "stats/statfile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

constexpr size_t StatListRecordSize = 574;

// Byte offsets of a "QV3STATL" record.
enum : size_t {
    SlTitle = 4,           // String[50]
    SlCategory = 55,       // category letter
    SlBands = 56,          // 19 band bytes: 160 m .. 1.2 cm, 2189 m
    SlModes = 156,         // 13 mode bytes: CW .. PACKET
    SlBandFirst = 256,     // "Band oben"
    SlShowName = 257,      // the entity's name column
    SlListCall = 259,      // "QSO-Call auflisten"
    SlListDate = 260,      // "QSO-Datum auflisten"
    SlConfirmedOnly = 261, // "nur bestätigte QSO auflisten"
    SlWorkedChar = 262,    // 'W'
    SlConfirmedChar = 263, // 'C'
    SlNotWorkedChar = 264, // '-'
    SlCellWidth = 265,     // 20
    SlNeverWorked = 267,   // list never-worked entities
    SlAllModes = 268,      // one column per band over all modes
    SlMark269 = 269,       // 'N'
    SlMark270 = 270,       // 255
    SlDeletedDxcc = 271,   // "auch deleted DXCC auflisten"
    SlColumnWidths = 273,  // 40 x 16-bit
    SlBearing = 473,       // "Richtung u.Entfernung auflisten"
};

// The categories whose entities come from "QV3SPTMP": DOK and LDK of another region than DL, the
// special field, the user logs.
bool StatCategoryWithoutTable(TStatCategory mask, const std::string& region);
// Fills a cleared definition with the defaults of a new one for the category; false for a mask
// without a category letter.
bool UserEvaluationDefaults(uint8_t* record, TStatCategory mask);
// The question before deleting, cut to 65 characters.
std::string UserEvaluationDeleteQuestion(const std::string& title);
// Rebuilds "QV3SPTMP" from the current logbook: each distinct value of the category's fields once
// (first 8 characters, upper case on the key). The file must be open; false when the logbook cannot.
bool FillStatTempList(TStatCategory mask, const std::string& region);

// The operations on the browser of the statistics window that shows the definitions.
bool UserEvaluationsOpen(TStatCategory mask, std::string& caption, int captionMax, const std::string& region,
                         TkdBrow& brow, TLabel* messageLabel);
// Closes what UserEvaluationsOpen opened (the logbook the evaluations search their first QSOs in).
void UserEvaluationsClose();
void UserEvaluationRow(RowRec& row);
void UserEvaluationHeader(TkdBrow& brow);
int UserEvaluationSortKey(int choice);
void UserEvaluationNew(TkdBrow& brow, TStatCategory mask, const std::string& region);
void UserEvaluationEdit(TkdBrow& brow, TStatCategory mask, const std::string& region);
void UserEvaluationDelete(TkdBrow& brow);
void UserEvaluationRun(TkdBrow& brow, TStatCategory mask, const std::string& region, int left, int top,
                       int width, int height);

// The definition dialog ("Eingabe Statistikliste").
class TEingabeStatListe : public TForm {
public:
    TEingabeStatListe();

    TLabel lUeberschrift{this};
    TLabel lTitel{this};
    TEdit eTitel{this};
    TGroupBox gbBaender{this};
    std::array<std::unique_ptr<TCheckBox>, 19> cbBand;
    TGroupBox gbModi{this};
    std::array<std::unique_ptr<TCheckBox>, 13> cbMode;
    TCheckBox cbAlleModi{&gbModi};
    TGroupBox gbOptionen{this};
    TCheckBox cbBandOben{&gbOptionen};
    TCheckBox cbName{&gbOptionen};
    TCheckBox cbCall{&gbOptionen};
    TCheckBox cbDatum{&gbOptionen};
    TCheckBox cbNurBestaetigt{&gbOptionen};
    TCheckBox cbNichtGearbeitet{&gbOptionen};
    TCheckBox cbDeleted{&gbOptionen};
    TCheckBox cbRichtung{&gbOptionen};
    TButton btnOK{this};
    TButton btnAbbrechen{this};
    TButton BitBtn1{this};

    // Sets the captions and visibility of the category's options.
    void PrepareFor(TStatCategory mask, const std::string& region);
    void FromRecord(const uint8_t* record);
    void ToRecord(uint8_t* record) const;

    void FormCreate(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
};
