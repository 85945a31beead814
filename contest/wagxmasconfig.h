// What the configuration and output dialogs of the WAG and the Christmas contest have in common: the
// score summary ("Auswertung") of the totals the logger keeps in the header, the output menu, the
// printed-output frame, the save dialog of a file output, the field helpers of both forms, and the
// base of both forms.
#pragma once

#include "components/kdedit.h"
#include "contest/contestconfig.h"
#include "contest/contestoutmenu.h"
#include "contest/contestrec.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// The summary texts of the header's first `bands` score slots.
struct TBandScoreTotals {
    std::vector<std::string> Qsos, Mults, Points; // per band, through "#####"
    std::string QsoText;                          // "12 QSO"
    std::string MultText;                         // "3 Multi x"
    std::string PointsText;                       // "21 Punkte ="
    std::string ScoreText;                        // "63 Pkt."
};
TBandScoreTotals BandScoreTotals(const TContestHeaderRec& header, size_t bands);

// The labels of a summary: three per band, the totals line and the score.
struct TBandScoreLabels {
    std::vector<TLabel*> Qsos, Mults, Points;
    TLabel* SumQso = nullptr;
    TLabel* SumMulti = nullptr;
    TLabel* SumPoints = nullptr;
    TLabel* Score = nullptr;
};
void ShowBandScore(const TBandScoreLabels& labels, const TBandScoreTotals& totals);
// The group "Auswertung" with its column heads "QSO", "Multi", "Punkte" at the lefts given; the score
// label is bold.
void SetUpBandScoreGroup(TGroupBox& group, int left, int top, int width, int height,
                         std::initializer_list<TLabel*> heads, std::initializer_list<int> headLefts,
                         TLabel& score);

// The output menu under "Drucken / E-Log": caption and output number of each item.
struct TConfigOutputItem {
    const char* Caption;
    uint8_t Number;
};
void FillConfigOutputMenu(TPopupMenu& menu, std::initializer_list<TConfigOutputItem> items,
                          const std::function<void(uint8_t)>& run);

// A printed output: the print dialog, then the job titled title in "Courier New" of the size, with
// the left margin in centimetres, and the log's QSO file open while write runs.
using TConfigPrintWriter = std::function<void(TContestPrinterTarget& target, int leftMargin,
                                              long double resolution, int lineHeight)>;
void RunConfigPrintJob(const std::string& title, int fontSize, long double leftMarginCm,
                       const TConfigPrintWriter& write);

// A file output: the question shown first, then the save dialog in the data directory with the
// default name; false when the operator gives no file.
bool AskConfigOutputPath(const std::string& question, const std::string& filter, const std::string& name,
                         const std::string& defaultExt, std::string& path);

// Dates "dd.mm.yyyy" and times "hh:mm" of the form's fields; empty for none.
std::string ConfigDateText(int32_t day);
std::string ConfigTimeText(int32_t time);
// A number through the picture, without blanks.
std::string ConfigTrimmedNumber(const char* picture, int64_t value);
// The field turns typed text to capitals as it comes, the caret staying where it was.
void UpperCaseAsTyped(TkdEdit& edit);

// The form the WAG and the Christmas configuration build on: the address, the category choice, the
// entry options and QSL defaults, the summary's heads and totals, and the button row, created after
// the shared fields of TContestConfigForm. Each form adds its own choices (entrant, start mode), its
// band rows and its outputs, and puts those of its own controls that stand before these in its order
// back in their place (PlaceControlsBefore).
class TWagXmasConfigForm : public TContestConfigForm {
public:
    TLabel lOrt{this};
    TkdEdit eOrt{this};
    TLabel lLand{this};
    TkdEdit eLand{this};
    TRadioGroup eteilnahmeart{this};
    TCheckBox edatumauto{this};
    TCheckBox ezeitauto{this};
    TCheckBox eaktrsts{this};
    TCheckBox eaktrstr{this};
    TCheckBox eNurCall{this}; // "nur ein Eingabefeld"
    TLabel lQSLw{this};
    TkdEdit eQSLw{this};
    TLabel lQSLr{this};
    TkdEdit eqslr{this};

    TGroupBox GroupAuswertung{this};
    TLabel lKopfQso{&GroupAuswertung};
    TLabel lKopfMulti{&GroupAuswertung};
    TLabel lKopfPunkte{&GroupAuswertung};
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

    // Saves; Sender the button pressed. True when the header was stored.
    virtual bool btnOKClick(TObject* Sender) = 0;
    void btnstartClick(TObject* Sender);
    // Saves, then opens the output menu whether or not the save went through.
    void btnDruckClick(TObject* Sender);
    void btnregelnClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // One output of the log, by its number in the output menu.
    virtual void OutputDialog(uint8_t number) = 0;

    bool Existing() const { return FExisting; }
    bool AfterContest() const { return FAfterContest; }

protected:
    // existing: the header in the buffer is a stored log; afterContest: opened after the logger; code
    // and helpTopic: the contest's rules and help; outputs: the form's output menu.
    TWagXmasConfigForm(bool existing, bool afterContest, ContestCode code, int32_t helpTopic,
                       TPopupMenu& outputs);

    // Where a form puts the shared controls: its name and size, the width of both frames and the
    // entrant frame's height; the columns of the shared fields (the address takes the operator's
    // width and limit); the row of the QSL defaults; the category choice; the five option boxes (a
    // left and a right column, rows Step apart, "nur ein Eingabefeld" under the left one); the summary
    // with the lefts of its heads; the buttons' row with the left of the right-hand group and the
    // width of "Contest starten".
    struct TBox {
        int Left, Top, Width, Height;
    };
    struct TQslRow {
        int Top, SentLeft, RcvdLeft, CaptionWidth;
    };
    struct TOptionBoxes {
        int Left, Right, Top, Step, Width;
    };
    struct TButtonRow {
        int Top, AbortLeft, StartWidth;
    };
    struct TFormPlace {
        const char* Name;
        int ClientWidth, ClientHeight, FrameWidth, EntrantHeight;
    };
    struct TSharedLayout {
        TFormPlace Form;
        TSharedColumns Columns;
        TQslRow Qsl;
        TBox Category;
        TOptionBoxes Options;
        TBox Score;
        std::array<int, 3> HeadLefts;
        TButtonRow Buttons;
    };
    // Names, captions, places and handlers of the shared controls and the output menu's items; "nur ein
    // Eingabefeld" starts hidden and disabled.
    void SetUpSharedControls(const TSharedLayout& layout, std::initializer_list<TConfigOutputItem> outputs);
    TConfigHeaderFields HeaderFields();

    bool FExisting;
    bool FAfterContest;

private:
    ContestCode FCode;
    int32_t FHelpTopic;
    TPopupMenu& FOutputs;
};
