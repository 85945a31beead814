/*
 * Formats contest records as rows of the WAG correction list, with a matching heading, and shows
 * that list modally. Two free functions build the texts from a record and the entrant kind; the
 * overrides of TKorrekturwag pass them the kind fixed at construction, so rows and heading use the
 * same one of two column layouts. A small band picker serves the list and other callers.
 */
#include "contest/wagkorr.h"

#include "core/messages.h"
#include "datafiles/bands.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <memory>
#include <vector>

namespace {

// The codes stand in the order of the captions given to Twagband, so both must be changed
// together.
constexpr char WagBands[] = "bcegi";

std::string PointsText(const char* picture, const TContestQsoRec& qso) {
    return FormatLongPicture(picture, qso.Points);
}

bool IsListener(char entrantKind) {
    return entrantKind == 'E';
}

} // namespace

// ---- band picker ----

Twagband::Twagband() : TContestBandPicker("wagband", {"80 m", "40 m", "20 m", "15 m", "10 m"}, WagBands) {
    DoCreate();
}

char PickWagBand(TForm*, char band) {
    Twagband picker;
    return picker.Pick(band);
}

// ---- rows ----

std::string WagCorrectionRow(const TContestQsoRec& qso, char entrantKind) {
    // Tested first, because a record with QsyBand set gets the shared QSY row in place of the QSO
    // columns.
    if (qso.QsyBand != 0 && qso.QsyBand != ' ') return TKorrekturwag::QsyRow(qso, 10);
    std::vector<std::string> row = TKorrekturwag::NumberDateTime(qso);
    const std::string band = BandCodeToText(qso.Band, false);
    if (IsListener(entrantKind)) {
        // The German station heard, the station it worked, and the multiplier marked when it came
        // with a second district letter.
        const bool marked = qso.District2 != 0 && qso.District2 != ' ';
        // The mark takes the first place, so "ABC" becomes "*ABC" or " ABC"; the cut to 7 leaves
        // six characters for the multiplier.
        const std::string multi = (marked ? "*" : " ") + FieldStr(qso.Mult1);
        row.insert(row.end(), {PadStr(FieldStr(qso.Call), 11), PadStr(band, 4), PadStr(FieldStr(qso.Mode), 3),
                               PadStr(FieldStr(qso.SentRstNr), 9), PadStr(FieldStr(qso.Mult3), 10),
                               multi.substr(0, 7), PointsText("#", qso)});
    } else {
        row.insert(row.end(), {PadStr(FieldStr(qso.Call), 14), PadStr(band, 5), PadStr(FieldStr(qso.Mode), 3),
                               PadStr(FieldStr(qso.SentRstNr), 9), PadStr(FieldStr(qso.RcvdRstNr), 9),
                               PadStr(FieldStr(qso.Mult1), 6), PointsText("###", qso)});
    }
    return TKorrekturwag::JoinRow(row);
}

std::string WagCorrectionHeader(char entrantKind) {
    std::vector<std::string> titles{LangStr("  Nr  ", "  No  "), PadStr(LangStr(" DATUM", "  DATE"), 8),
                                    PadStr(" UTC", 5)};
    // Both branches add seven titles to the first three, one for each cell that WagCorrectionRow
    // adds; a column changed there must change here too.
    if (IsListener(entrantKind))
        titles.insert(titles.end(), {"  DL-CALL  ", "Band", "Mod", " RST  ", "QSO-Partn.", " Multi",
                                     LangStr("Pkt", "Pts")});
    else
        titles.insert(titles.end(),
                      {"  CALL  ", "Band ", "Mod", "RSTsent", "RSTrcvd", "Multi ", LangStr("Pkt", "Pts")});
    return TKorrekturwag::JoinHeader(titles);
}

// ---- list ----

TKorrekturwag::TKorrekturwag(TForm* owner, int listMode, char band, char entrantKind, TContestListCalls calls)
    : TQsyCorrectionList(owner, listMode, band, std::move(calls)), EntrantKind(entrantKind) {
    SetName("Korrekturwag");
    // Called here and not in a base constructor, where virtual calls would not yet reach this
    // class's overrides; EntrantKind is already set.
    DoCreate();
}

TKorrekturwag::~TKorrekturwag() {
    // Runs while the object is still a TKorrekturwag; in a base destructor its overrides would be
    // gone.
    FormDestroy(this);
}

char TKorrekturwag::PickBand(char band) {
    return PickWagBand(FOwner, band);
}

std::string TKorrekturwag::RowText(const TContestQsoRec& qso) {
    return WagCorrectionRow(qso, EntrantKind);
}

std::string TKorrekturwag::HeaderText() {
    return WagCorrectionHeader(EntrantKind);
}

void ShowWagCorrectionList(TForm* owner, int listMode, char band, char entrantKind,
                           const TContestListCalls& calls, std::array<int, 4>& bounds) {
    // The factory captures the arguments by reference, so it must not be kept beyond this call.
    ShowCorrectionListModal(
        [&] { return std::make_unique<TKorrekturwag>(owner, listMode, band, entrantKind, calls); }, bounds);
}
