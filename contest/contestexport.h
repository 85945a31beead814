// The QSO-list writer of the general contests and the writing state that every contest output shares.
//
// One writer, WriteStdQsoList, makes five outputs from the open contest QSO file (ContestLogFile), the
// header and configuration buffers and the contest definition:
//   kind 0  printed QSO list ("Papierlog - QSO-Liste")     printer
//   kind 1  E-Log QSO list (".ALL", second half of ".TXT")  text
//   kind 2  STF export (".STF")                            text
//   kind 3  ADIF export (".ADI")                           text
//   kind 4  Cabrillo 3.0 export (".CAB")                   text
//
// Text outputs are collected in a std::string of Windows-1252 lines ending in CR LF; the caller writes
// it to the chosen file. Every line that goes through ContestOutLine starts with five blanks in a file
// (the organisers' E-Log format has that margin); the header and closing lines of STF, ADIF and
// Cabrillo, and Cabrillo's "QSO:" lines, start at column 1.
//
// The printer is reached through TContestPrintTarget, so that the writers stay free of the windowing
// layer; the output menu puts the real printer behind it.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestrec.h"
#include "contest/contestscore.h"

#include <cstdint>
#include <string>

// The product's web address in the generator and footer lines.
inline const char* const ContestWebAddress = "www.quorvante.de";
// The maker's web address, which the stand-alone contest program names instead.
inline const char* const ContestMakerWebAddress = "www.belvon.de";

// What the outputs name as their maker: the main program, or the stand-alone contest program's
// edition (the definition's EditionTitle).
std::string ContestGeneratorLine(const TContestDefinition& definition); // "Belvon Quorvante www..."
std::string ContestCreatedBy(const TContestDefinition& definition);     // "Belvon Quorvante"
std::string ContestMadeWithLine(const TContestDefinition& definition);  // "Dieses ContestLog wurde mit ..."

// The printer canvas as the contest writers use it: text at a position, bold or regular, pages.
class TContestPrintTarget {
public:
    virtual ~TContestPrintTarget() = default;
    virtual void DrawText(int x, int y, const std::string& text) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual int PageHeight() const = 0;
    virtual int PageNumber() const = 0;
    virtual void NewPage() = 0;
};

// The writing state of one writer run.
struct ContestOutputContext {
    uint8_t Kind = 0;                       // the writer's list kind
    std::string* File = nullptr;            // text output; nullptr while printing
    TContestPrintTarget* Printer = nullptr; // nullptr for text output
    int LeftMargin = 1;
    int LineHeight = 1;
    long double Resolution = 1.0L; // printer pixels per inch
    int X = 0;
    int Y = 0;

    bool Printing() const { return Printer != nullptr; }
};

// Draws the text at (x, y) on the printer, or writes five blanks, the text and CR LF to the file.
void ContestOutLine(ContestOutputContext& context, const std::string& text, bool resetX, bool advanceY);
// A line at column 1 of the file (no margin); nothing while printing.
void ContestFileLine(ContestOutputContext& context, const std::string& text);
// y := one centimetre, x := the left margin.
void ContestTopOfPage(ContestOutputContext& context);
// True on the printer when the page has no room left for that many more lines.
bool ContestPageFull(const ContestOutputContext& context, int lines = 1);
void ContestSetBold(ContestOutputContext& context, bool bold);

// The stored score of a log, summed over the header's seven band slots or, with ScoreInConfig, over
// the 100 sections of the configuration record. Possible is false (and every total 0) when a count
// sums below 0 or a total passes the 32-bit range: a damaged or foreign log, whose totals are not
// printed.
struct TContestStoredTotals {
    int32_t Qsos = 0;
    int32_t Mults = 0;
    int32_t Points = 0;
    int32_t MultName1 = 0;
    int32_t MultName2 = 0;
    int32_t MultName3 = 0;
    bool Possible = true;
};
TContestStoredTotals SumContestTotals(const TContestHeaderRec& header, const TContestConfigRec& config);
// The message of an output refused for totals that cannot be true.
std::string ContestImpossibleTotalsText();

// One band slot of the stored score: position 1-7 of the header, or 1-100 of the configuration record.
struct TContestSlotScore {
    int32_t Qsos = 0;
    int32_t Mults = 0;
    int32_t Points = 0;
    int32_t MultName1 = 0;
    int32_t MultName2 = 0;
    int32_t MultName3 = 0;
};
// position 1-based; an empty slot outside the stored range.
TContestSlotScore ContestSlotScore(const TContestHeaderRec& header, const TContestConfigRec& config,
                                   int position);

// The claimed score of the stored score: the logger's one score function over the band slots, slot i
// standing for band letter i of the definition. Every output claims this score.
int64_t ContestStoredScore(const TContestDefinition& definition, const TContestHeaderRec& header,
                           const TContestConfigRec& config);

// Column widths of the lists, measured over every record of the QSO file in key 1 order.
struct TContestColumns {
    int Rcvd = 9;
    int Sent = 9;
    int Call = 8;
    int Points = 1;
    int Mult1 = 2;
    int Mult2 = 2;
    int Mult3 = 2;
};
TContestColumns MeasureContestColumns(const TContestDefinition& definition);

// The own address lines of the settings record; empty when there is none.
struct TContestAddress {
    std::string Street;
    std::string Town;
    std::string Country;
};
TContestAddress ReadContestAddress();

// Band column of the lists and STF: the band text without its last character, in four places
// ("160 ", "80  ", "70 c").
std::string ContestBandColumn(char band);
// Band of ADIF: the band text without blanks ("160m", "70cm").
std::string ContestAdifBand(char band);
// The name and QTH parts of NameQth ("name;QTH"); without ';' all of it is QTH.
void SplitNameQth(const std::string& nameQth, std::string& name, std::string& qth);
// The category text of the header's Category (1-based), empty for 0 or an unknown number.
std::string ContestCategoryText(const TContestDefinition& definition, uint8_t category);

enum : uint8_t {
    QsoListPrinted = 0,
    QsoListELog = 1,
    QsoListStf = 2,
    QsoListAdif = 3,
    QsoListCabrillo = 4,
};

// The state of one WriteStdQsoList run, handed to its two steps.
struct TStdQsoListRun {
    ContestOutputContext Context;
    TContestDefinition Definition;
    TContestStoredTotals Totals;
    int32_t Score = 0; // the claimed score
    TContestColumns Columns;
    // ADIF: the operator chose to export only the reports of the exchanges.
    bool RstOnly = false;
    // Greatest trimmed length of the QSO lines written, for the footer.
    int LongestLine = 0;
};

// Writes the list of the kind: kind 0 to the printer (document started, font set), kinds 1-4 into
// file. Needs ContestLogFile open and the header and configuration buffers on the log. False when the
// list was written completely, true otherwise (no QSO file).
bool WriteStdQsoList(uint8_t kind, std::string* file, TContestPrintTarget* printer, int leftMargin,
                     int lineHeight, long double resolution, TContestDefinition definition);
// The header of the run's kind; also after every page break of the printed list. True when written.
bool WriteStdExportHeader(TStdQsoListRun& run);
// The QSO lines and the closing lines. True when written.
bool WriteStdExportQsos(TStdQsoListRun& run);
