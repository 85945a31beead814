/*
 * Builds the band picker and the modal correction list of the Christmas log, and the texts of its
 * rows. The list class supplies three answers to its base class: the band to show, the text of a
 * record and the header line. ShowXmasCorrectionList hands over a factory, so the list is created
 * inside the shared modal routine, which also receives the bounds to use and keep.
 */
#include "contest/xmaskorr.h"

#include "core/messages.h"
#include "datafiles/bands.h"
#include "engine/globrout.h"

#include <memory>
#include <vector>

// ---- band picker ----

Txmasband::Txmasband() : TContestBandPicker("xmasband", {"80 m", "40 m"}, "bc") {
    DoCreate();
}

char PickXmasBand(TForm*, char band) {
    Txmasband picker;
    return picker.Pick(band);
}

// ---- rows ----

std::string XmasCorrectionRow(const TContestQsoRec& qso) {
    // A band change is a record of its own with QsyBand filled. It gets the shared marker row and
    // leaves before the QSO columns are built.
    if (qso.QsyBand != 0 && qso.QsyBand != ' ') return TKorrekturxmas::QsyRow(qso, 10);
    std::vector<std::string> row = TKorrekturxmas::NumberDateTime(qso);
    // The marks of the first QSO with a DOK and with a prefix on its band.
    row.insert(row.end(), {PadStr(FieldStr(qso.Call), 14), PadStr(BandCodeToText(qso.Band, false), 5),
                           PadStr(FieldStr(qso.Mode), 3), PadStr(FieldStr(qso.SentRstNr), 9),
                           PadStr(FieldStr(qso.RcvdRstNr), 9), FieldStr(qso.Mult3), FieldStr(qso.Mult1)});
    return TKorrekturxmas::JoinRow(row);
}

std::string XmasCorrectionHeader() {
    return TKorrekturxmas::JoinHeader({LangStr("  Nr  ", "  No  "), PadStr(LangStr(" DATUM", "  DATE"), 8),
                                       PadStr(" UTC", 5), "  CALL  ", "Band ", "Mod", "RSTsent", "RSTrcvd",
                                       "DOK ", "Prefix"});
}

// ---- list ----

TKorrekturxmas::TKorrekturxmas(TForm* owner, int listMode, char band, TContestListCalls calls)
    : TQsyCorrectionList(owner, listMode, band, std::move(calls)) {
    SetName("Korrekturxmas");
    DoCreate();
}

TKorrekturxmas::~TKorrekturxmas() {
    FormDestroy(this);
}

// The choice goes through the same picker as PickXmasBand, so both offer 80 m as 'b' and 40 m as
// 'c' in that order.
char TKorrekturxmas::PickBand(char band) {
    return PickXmasBand(FOwner, band);
}

std::string TKorrekturxmas::RowText(const TContestQsoRec& qso) {
    return XmasCorrectionRow(qso);
}

std::string TKorrekturxmas::HeaderText() {
    return XmasCorrectionHeader();
}

void ShowXmasCorrectionList(TForm* owner, int listMode, char band, const TContestListCalls& calls,
                            std::array<int, 4>& bounds) {
    ShowCorrectionListModal([&] { return std::make_unique<TKorrekturxmas>(owner, listMode, band, calls); },
                            bounds);
}
