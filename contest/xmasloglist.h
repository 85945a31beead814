// The log list of the Christmas logging window: the row and header texts of its browser, the column
// widths kept in the second setup record, deleting and changing a QSO from the list. Renumbering is
// TXmasLogger::RenumberLog (xmasrules.h); it is defined beside these because the list triggers it.
#pragma once

#include "contest/contestrec.h"
#include "contest/xmasrules.h"

#include <cstdint>
#include <string>

// The row of a record: 15 columns joined by "; "; a marked record begins with character 1.
std::string XmasLogRow(const TContestQsoRec& qso);
// The header line (German or English by ProgLanguage) and the footer.
std::string XmasLogHeader();
std::string XmasLogFooter();

// The width of column c (1-based) of browser key k as kept in the second setup record: the word at
// byte 1246 + 20 k + 2 c. 0 when not stored or out of range.
uint16_t XmasColumnWidth(const uint8_t* setup2, int keyNumber, int column);
void SetXmasColumnWidth(uint8_t* setup2, int keyNumber, int column, uint16_t width);

// The QSO as the edit dialog shows it and gives it back.
struct TXmasQsoEdit {
    std::string Number; // "Nummer:   " + serial
    std::string Call;
    std::string SentRst, SentDok;
    std::string RcvdRst, RcvdDok;
    std::string Mode;
    std::string Date; // "dd.mm.yyyy"
    std::string Time; // "hh:mm"
    char QslSent = 0;
    char QslRcvd = 0;
    std::string Prefix;
    double Frequency = 0;
    int BandIndex = -1;   // 0 "80 m", 1 "40 m", -1 no selection
    std::string BandText; // the band list's text, used without a selection
    std::string Name;
    std::string Qth;
};
TXmasQsoEdit XmasEditOfQso(const TContestQsoRec& qso);
// Puts the dialog's fields back into the record. True when the prefix, the DOK or the band changed,
// which asks for a renumbering.
bool XmasApplyQsoEdit(const TXmasQsoEdit& edit, TContestQsoRec& qso);

// Deletes the QSO of that number after the warning and the question; renumbers, recomputes the
// summary and recounts. False when nothing was deleted (a QSY marker, no answer yes, not found).
bool XmasDeleteQso(TXmasLogger& logger, int32_t qsoNumber);
// Rewrites the QSO of that number with the edit; renumbers, recomputes and recounts when the change
// touches a multiplier or the band. False when the record could not be read or rewritten.
bool XmasChangeQso(TXmasLogger& logger, int32_t qsoNumber, const TXmasQsoEdit& edit);
