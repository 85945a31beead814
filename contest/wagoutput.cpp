/*
 * Turns the open contest log and its header record into paper and file outputs: cover sheet,
 * duplicate, multiplier and band lists, and the log itself as a printed book, E-Log, STF or ADIF.
 * Each output builds a context with MakeContext and sends its lines through WagOutLine, which
 * draws on the printer or appends to a string and moves Y down. Printed lists test Y before a line
 * and start a new page with their own header. The walks over the log share two globals, the
 * current record and DbShellStatus, so records are copied and the status is kept across printing.
 * The functions at the end tie output numbers 7 to 10 to file names and writers.
 */
#include "contest/wagoutput.h"

#include "contest/contestoutput.h"
#include "contest/contestrec.h"
#include "contest/contesttext.h"
#include "contest/wagrules.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

const std::string Indent(10, ' ');

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// The test on from is needed because substr throws when the start lies beyond the end; a short
// text gives an empty part instead.
std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

// The value is clamped to the 32-bit range first, so a large 64-bit number shows as the limit
// instead of wrapping to a wrong or negative one.
std::string Picture(const char* mask, int64_t value) {
    return FormatLongPicture(mask, static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}

std::string Trimmed(const char* mask, int64_t value) {
    return TrimWhite(Picture(mask, value));
}

// A total of the summary: shown whole even when the picture is too narrow for it.
std::string Total(const char* mask, int64_t value) {
    return ContestNumberPicture(mask, value);
}

std::string TrimmedTotal(const char* mask, int64_t value) {
    return TrimWhite(Total(mask, value));
}

// Character fields of a record count as empty both as a zero byte and as a blank, so tests on them
// go through here.
bool IsBlank(char c) {
    return c == 0 || c == ' ';
}

// Capital A to Z only; a lower case letter does not count as a district.
bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// A record with a QsyBand marks a change of band and is no contact. The lists must either skip it
// or print it as a QSY line, never as a QSO.
bool IsQsy(const TContestQsoRec& qso) {
    return !IsBlank(qso.QsyBand);
}

bool Listener() {
    return ContestHeaderRec().EntrantKind == WagListener;
}

// A character as text; a zero byte reads as a blank.
std::string CharText(char c) {
    return std::string(1, c == 0 ? ' ' : c);
}

// Empty parts still get their separating blank: {"a", "", "b"} gives "a", two blanks, "b". Columns
// keep their place only if each part is already padded.
std::string Join(const std::vector<std::string>& parts) {
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i)
        line += (i == 0 ? "" : " ") + parts[i];
    return line;
}

std::string PageText(const ContestOutputContext& ctx) {
    return "Page :" + Picture("####", ctx.Printer != nullptr ? ctx.Printer->PageNumber() : 1);
}

// y := one centimetre (rounded), x := the left margin.
void TopOfPage(ContestOutputContext& ctx) {
    // Resolution is in dots per inch: 300 gives 300 / 2.54 = 118.1, so Y starts at 118. The file
    // outputs pass 1.0, which rounds to 0.
    ctx.Y = static_cast<int>(std::lround(ctx.Resolution / 2.54L));
    ctx.X = ctx.LeftMargin;
}

// A printer takes precedence: when one is given the file pointer is dropped, so a context never
// has two targets.
ContestOutputContext MakeContext(uint8_t kind, std::string* file, TContestPrintTarget* printer,
                                 int leftMargin, int lineHeight, long double resolution) {
    ContestOutputContext ctx;
    ctx.Kind = kind;
    ctx.File = printer != nullptr ? nullptr : file;
    ctx.Printer = printer;
    ctx.LeftMargin = leftMargin;
    ctx.LineHeight = lineHeight;
    ctx.Resolution = resolution;
    // Needs LeftMargin and Resolution, so it must follow their assignment.
    TopOfPage(ctx);
    return ctx;
}

// The Serial of the last QSO in serial order; 0 for an empty log.
int32_t LastSerial() {
    // Reading the last record replaces the shared current record, so this must not be called in
    // the middle of a walk over the log.
    if (ContestLogFile == nullptr) return 0;
    ContestLogFile->ReadLast(13);
    return DbShellStatus == 0 ? ContestQsoRec().Serial : 0;
}

// A start date below 1 means none is set; the titles then end without a year.
std::string YearText() {
    const int32_t from = ContestHeaderRec().DateFrom;
    return from >= 1 ? FormatDatePicture("yyyy", from) : std::string();
}

std::string BandText(char band) {
    return BandCodeToText(band, false);
}

// ---- cover sheet ----

class TWagSummary {
public:
    // German wording needs both program language 1 and an entrant who is not foreign. A foreign
    // entrant gets the English sheet in either case.
    explicit TWagSummary(ContestOutputContext& context)
        : Ctx(context), Header(ContestHeaderRec()),
          German(ProgLanguage == 1 && ContestHeaderRec().EntrantKind != WagForeignEntrant) {}

    // Call it once per object: ScoreTable adds to Points and Mults and nothing sets them back to
    // zero.
    void Write() {
        const TContestAddress address = ReadContestAddress();
        const std::string year = YearText();
        Blank();
        Blank();
        Blank();
        ContestSetBold(Ctx, true);
        Line(PadStr("Name:", 12) + OwnName);
        Line(PadStr(German ? "Anschrift:" : "Address:", 12) + address.Street);
        Line(PadStr("Ort:", 12) + address.Town);
        Blank();
        if (German)
            Blank();
        else
            Line(PadStr("Country:", 12) + address.Country);
        ContestSetBold(Ctx, false);
        Blank();
        ContestSetBold(Ctx, true);
        Line(CenterText("\"Worked all Germany\" Contest " + year, 60));
        ContestSetBold(Ctx, false);
        Blank();
        ContestSetBold(Ctx, true);
        Line(EntrantLine());
        ContestSetBold(Ctx, false);
        Blank();
        // Must run before the final score line, because it is what sums up Mults and Points.
        ScoreTable();
        Blank();
        ContestSetBold(Ctx, true);
        // With 30 multipliers and 120 points this reads 30 x 120 = 3600. The product is formed in
        // 64 bits.
        Line(Indent + (German ? "Endergebnis:" : "Final Score:") + "  " + TrimmedTotal("###", Mults) +
             " Multi x " + TrimmedTotal("######", Points) + (German ? " Punkte = " : "  Points = ") +
             TrimmedTotal("#########", Mults * Points) + (German ? " Punkte" : "  Points"));
        ContestSetBold(Ctx, false);
        Blank();
        if (German) {
            // The escapes are the single Latin-1 bytes for the two umlauts, so this text is not
            // UTF-8. A hex escape runs on over following hex digits; here the letters t and r end
            // it.
            Line("Ich best\xE4tige hiermit, die Wettbewerbsregeln f\xFCr den ");
            Line("WAG-Contest " + year + " eingehalten zu haben.");
        } else {
            Line("I affirm that I have observed all rules of \"Worked all Germany\" ");
            Line("Contest " + year + ".");
        }
        Blank();
        if (German)
            GermanSignature(address.Town);
        else
            EnglishSignature(address.Town);
    }

private:
    ContestOutputContext& Ctx;
    // Refers to the shared header record and is no copy, so the header must stay on this log until
    // Write is done.
    const TContestHeaderRec& Header;
    bool German;
    // Five stored fields of 32 bits: their sums and product need 64.
    int64_t Mults = 0;
    int64_t Points = 0;

    bool Printing() const { return Ctx.Printer != nullptr; }
    void Line(const std::string& text) { WagOutLine(Ctx, text); }
    void Blank() { Line(" "); }

    // Categories count from 1: 1 + 96 is the code of 'a', 7 gives 'g'. Category 0 means none and
    // leaves the place empty.
    std::string CategoryLetter() const {
        return Header.Category == 0 ? std::string() : std::string(1, static_cast<char>(Header.Category + 96));
    }

    std::string EntrantLine() const {
        const std::string dok = FieldStr(Header.OwnDok);
        if (!German)
            return PadStr("Callsign:", 10) + PadStr(OwnCall, 20) + PadStr("Category:", 10) + CategoryLetter();
        // A listener's line carries the fixed letter "g", the same letter category 7 would give,
        // and does not look at Header.Category.
        if (Header.EntrantKind == WagListener) {
            const std::string swl = TrimWhite(SwlNumber);
            // Up to 9 characters fit the 12 columns with three blanks to spare. A longer number is
            // set in full and gets its three blanks appended, so it never touches "DOK:".
            return PadStr("SWL-Nummer:", 12) + (swl.size() > 9 ? swl + "   " : PadStr(SwlNumber, 12)) +
                   PadStr("DOK:", 5) + PadStr(dok, 9) + PadStr("Teilnahmeart:", 14) + "g";
        }
        return PadStr("Call:", 6) + PadStr(OwnCall, 15) + PadStr("DOK:", 5) + PadStr(dok, 10) +
               PadStr("Teilnahmeart:", 14) + CategoryLetter();
    }

    // Prints one row per band and collects the point and multiplier sums on the way; the final
    // score in Write depends on them.
    void ScoreTable() {
        static const char* const Names[5] = {"80 m", "40 m", "20 m", "15 m", "10 m"};
        Line(Indent + PadStr("Band", 8) + "    " + "QSO  " + PadStr(German ? " Punkte" : " Points", 9) +
             "  Multi");
        for (size_t k = 0; k < 5; ++k) {
            Line(Indent + PadStr(Names[k], 8) + Total("#######", Header.BandQsos[k]) + "  " +
                 Total("#######", Header.BandPoints[k]) + "  " + Total("#######", Header.BandMults[k]));
            Points += Header.BandPoints[k];
            Mults += Header.BandMults[k];
        }
        // The rule spans the table: 8 for the band, then 7 + 2 + 7 + 2 + 7 for the three numbers,
        // 33 in all. Change it together with the pictures.
        Line(Indent + std::string(33, '_'));
        // The QSO total is the serial of the last record, not the sum of the band counts. Points
        // and multipliers are true sums of the rows.
        Line(Indent + PadStr("Total", 8) + Total("#######", LastSerial()) + "  " + Total("#######", Points) +
             "  " + Total("#######", Mults) + "  ");
    }

    // Puts town, date, call and signature on as few lines as their lengths allow. Before each
    // piece is added, the line so far is measured and, if too long, written out and begun anew.
    void GermanSignature(const std::string& town) {
        const std::string today = FormatToday(DatePictureLong);
        std::string line = "Ort: " + town;
        // "Ort: " takes 5 columns, so a town of more than 57 characters pushes the date to its own
        // line.
        if (line.size() > 62) {
            Line(line);
            Blank();
            line = "Datum:" + today;
        } else {
            line += "     Datum:" + today;
        }
        // Foreign entrants never come here because German is false for them; whoever is not a
        // German entrant signs with the SWL number.
        const bool german = Header.EntrantKind == WagGermanEntrant;
        const std::string who = TrimWhite(german ? OwnCall : SwlNumber);
        // The limits differ by the length of the label added next: 73 + 10 for "Call:" and 70 + 13
        // for "SWL-Nr." both end at column 83 at most.
        const size_t limit = german ? 73 : 70;
        if (who.size() + line.size() > limit) {
            Line(line);
            Blank();
            line = german ? "Call:" : "SWL-Nr. ";
        } else {
            line += german ? "     Call:" : "     SWL-Nr. ";
        }
        line += who;
        const std::string sign = "Unterschrift _______________";
        // The signature starts after column 43. A line of up to 42 characters keeps at least one
        // blank before it; a longer one is written first and the signature goes below. A file gets
        // no signature rule, since nobody signs it by hand.
        if (line.size() > 42) {
            Line(line);
            Blank();
            Blank();
            line = Printing() ? sign : std::string();
        } else {
            line = PadStr(line, 43) + (Printing() ? sign : std::string());
        }
        Line(line);
        Blank();
        Line(std::string("Dieses ContestLog wurde mit Quorvante erstellt. (") + ContestWebAddress + ")");
    }

    // Works like GermanSignature with other widths, and shows the own call for whoever gets the
    // English sheet.
    void EnglishSignature(const std::string& town) {
        const std::string today = FormatToday(DatePictureLong);
        std::string line = " City:" + town;
        // " City:" takes 6 columns, so here too a town of more than 57 characters moves the date
        // to a new line.
        if (line.size() > 63) {
            Line(line);
            Blank();
            line = "Date " + today;
        } else {
            line += " Date " + today;
        }
        const std::string call = TrimWhite(OwnCall);
        // The label " Call " adds 6 columns, so the joined line ends at column 79 at most.
        if (call.size() + line.size() > 73) {
            Line(line);
            Blank();
            line = " Call ";
        } else {
            line += " Call ";
        }
        line += call;
        const std::string sign = "Sign _______________";
        if (line.size() > 49) {
            Line(line);
            Blank();
            Blank();
            line = Printing() ? sign : std::string();
        } else {
            line = PadStr(line, 50) + (Printing() ? sign : std::string());
        }
        ContestSetBold(Ctx, true);
        Line(line);
        ContestSetBold(Ctx, false);
        Blank();
        Blank();
        Line(std::string("Printed with Quorvante ") + ContestWebAddress);
    }
};

// ---- duplicate check list ----

void DupListHeader(ContestOutputContext& ctx) {
    // Y goes back to the top first: PageTest calls this right after NewPage, and the old Y would
    // still point to the foot of the page.
    TopOfPage(ctx);
    std::string title = "WAG Contest Duplicate Check List   ";
    // The fixed title has 35 characters, so the cut at 52 leaves 17 for the call. The cuts at 53,
    // 41 and 39 in the other headers leave the same 17. A listener's title is not cut here.
    title = Listener() ? title + SwlNumber : Cut(title + OwnCall, 52);
    const std::string line = PadStr(title, 65) + PageText(ctx);
    ContestSetBold(ctx, true);
    WagOutLine(ctx, line);
    WagOutLine(ctx, std::string(line.size(), '_'));
    ContestSetBold(ctx, false);
}

// A new page with the list's header when fewer than that many lines fit.
void PageTest(ContestOutputContext& ctx, int lines, void (*header)(ContestOutputContext&)) {
    // With a page height of 1000, line height 40 and two lines, Y = 920 still fits exactly while Y
    // = 930 needs 1010 and breaks the page. Without a printer there are no pages. The header must
    // reset Y through TopOfPage, or every later line would break again.
    if (ctx.Printer == nullptr || ctx.Printer->PageHeight() >= ctx.Y + lines * ctx.LineHeight) return;
    ctx.Printer->NewPage();
    header(ctx);
}

// ---- multiplier check list ----

void MultListHeader(ContestOutputContext& ctx) {
    TopOfPage(ctx);
    std::string title = "WAG Contest Multiplier Check List   ";
    title = Listener() ? title + SwlNumber : Cut(title + OwnCall, 53);
    ContestSetBold(ctx, true);
    WagOutLine(ctx, PadStr(title, 65) + PageText(ctx));
    ContestSetBold(ctx, false);
    // The widths 8 and 13 are those PrintMultRow uses; change both together or the headings leave
    // their columns.
    std::string heads = PadStr("Multi", 8);
    for (const char* band : {"80 m", "40 m", "20 m", "15 m", "10 m"})
        heads += PadStr(band, 13);
    WagOutLine(ctx, heads);
    WagOutLine(ctx, " ");
}

// One row of the multiplier list under construction: a label and, for each band, the call that
// stands for it. Open tells a row in progress from none at all, which an empty Label could not,
// since a label may be empty itself.
struct TMultRow {
    std::string Label;
    std::array<std::string, 6> Calls; // by band slot, 0 unused
    bool Open = false;

    bool HasCall() const {
        for (size_t i = 1; i <= 5; ++i)
            if (!Calls[i].empty()) return true;
        return false;
    }
};

void PrintMultRow(ContestOutputContext& ctx, const TMultRow& row) {
    PageTest(ctx, 1, MultListHeader);
    std::string line = PadStr(row.Label, 8);
    // Calls are cut to 12 and padded to 13, so neighbouring cells keep at least one blank between
    // them.
    for (size_t i = 1; i <= 5; ++i)
        line += PadStr(Cut(row.Calls[i], 12), 13);
    WagOutLine(ctx, line);
}

// ---- band list ----

void BandListHeader(ContestOutputContext& ctx) {
    TopOfPage(ctx);
    const std::string title = "WAG Contest Band List   ";
    ContestSetBold(ctx, true);
    if (Listener())
        WagOutLine(ctx, PadStr(title + SwlNumber, 77));
    else
        WagOutLine(ctx, PadStr(Cut(title + OwnCall, 41), 65) + PageText(ctx));
    ContestSetBold(ctx, false);
    // Each heading is as wide as the matching part in WriteWagBandList: 6, 3, 8, 5, 14, 9, then 12
    // for a listener's partner, 9, 6 and 3. Both lists must change together.
    std::vector<std::string> heads = {LangStr("  Nr  ", "  No  "),
                                      "Mod",
                                      PadStr(LangStr(" DATUM", "  DATE"), 8),
                                      PadStr(" UTC", 5),
                                      "     CALL     ",
                                      " RSTsent "};
    if (Listener()) heads.push_back(PadStr("QSO-Partner", 12));
    heads.push_back(" RSTrcvd ");
    heads.push_back(ContestHeaderRec().EntrantKind == WagGermanEntrant ? " DXCC " : "Multi ");
    heads.push_back(LangStr("Pkt", "Pts"));
    WagOutLine(ctx, Join(heads));
}

// ---- log book ----

void ExportHeader(ContestOutputContext& ctx) {
    // Writes what stands before the first QSO for the kind in ctx: title and column heads for the
    // book and the E-Log, a full header block for STF, a short preamble for ADIF. For the printed
    // book it runs again on each new page.
    const TContestHeaderRec& header = ContestHeaderRec();
    if (ctx.Kind == WagLogPrinted || ctx.Kind == WagLogELog) {
        if (ctx.Kind == WagLogPrinted) TopOfPage(ctx);
        const std::string title = "WAG Contest Logbook   ";
        std::string line = Listener() ? PadStr(title + SwlNumber, 77) : PadStr(Cut(title + OwnCall, 39), 65);
        if (ctx.Kind == WagLogPrinted) line += PageText(ctx);
        ContestSetBold(ctx, true);
        WagOutLine(ctx, line);
        ContestSetBold(ctx, false);
        WagOutLine(ctx, " ");
        // The heads have the widths of the parts QsoLine joins: 6, 5, 12, 9 for a report, 4, 4, 12
        // for a listener's second call, 3 and 6.
        std::vector<std::string> heads = {"Date  ", "Time ", "Call        "};
        if (!Listener()) heads.push_back("RST S    ");
        heads.push_back("RST R    ");
        heads.push_back("Band");
        heads.push_back("Mode");
        if (Listener()) heads.push_back("Call 2      ");
        heads.push_back("Pts");
        heads.push_back("Multi ");
        WagOutLine(ctx, Join(heads));
        return;
    }
    if (ctx.Kind == WagLogStf) {
        static const char* const Categories[7] = {
            "Single operator - allbands - CW bis 100 Watt",
            "Single operator - allbands - CW >100 Watt",
            "Single operator - allbands - CW + SSB bis 100 Watt",
            "Single operator - allbands - CW + SSB >100 Watt",
            "Single operator - allbands - CW + SSB - QRP (max. 5 Watt Output)",
            "Multi  operator - single transmitter",
            "SWL (Single OP)",
        };
        const TContestAddress address = ReadContestAddress();
        WagOutLine(ctx, "STF1");
        WagOutLine(ctx, "#Data written \"" + FormatToday(DatePictureLong) + "  " +
                            FormatNowTime(TimePictureHM) + "\"");
        WagOutLine(ctx, std::string("#STF-Export generated with Belvon Quorvante ") + ContestWebAddress);
        WagOutLine(ctx, "");
        WagOutLine(ctx, "Header");
        WagOutLine(ctx, "Contest      " + FieldStr(header.LogName));
        WagOutLine(ctx, "MyCall       " + (Listener() ? SwlNumber : FieldStr(header.OwnCallInLog)));
        // Outside 1 to 7 the line is left out, which also keeps the index within the table.
        // Categories starts at 0, hence the minus 1.
        if (header.Category >= 1 && header.Category <= 7)
            WagOutLine(ctx, std::string("Category     ") + Categories[header.Category - 1]);
        // The keyword column takes 13 characters, so 50 remain for the text.
        WagOutLine(ctx, Cut("Address      " + OwnName, 63));
        WagOutLine(ctx, Cut("Address      " + address.Street, 63));
        WagOutLine(ctx, Cut("Address      " + address.Town, 63));
        if (!address.Country.empty()) WagOutLine(ctx, Cut("Address      " + address.Country, 63));
        // Summed in 64 bits because the product for the claimed score can exceed 32.
        int64_t points = 0, mults = 0;
        for (size_t k = 0; k < 5; ++k) {
            points += header.BandPoints[k];
            mults += header.BandMults[k];
        }
        WagOutLine(ctx, "ClaimedQSO   " + TrimmedTotal("#######", LastSerial()));
        WagOutLine(ctx, "ClaimedPts   " + TrimmedTotal("#######", points));
        WagOutLine(ctx, "ClaimedMult  " + TrimmedTotal("#######", mults));
        WagOutLine(ctx, "ClaimedScore " + TrimmedTotal("#########", points * mults));
        // Names the columns in the order QsoLine writes them. One exchange group fills two of
        // them, the report and the number.
        WagOutLine(ctx, Listener() ? "QsoOrder     Date Time Call RRst Rcvd Band Mode Qcal Pts Mult"
                                   : "QsoOrder     Date Time Call SRst Sent RRst Rcvd Band Mode Pts Mult");
        WagOutLine(ctx, "EndHeader");
        WagOutLine(ctx, "");
        WagOutLine(ctx, "QsoList");
        return;
    }
    // ADIF readers take the text before <EOH> as a free header, which must not begin with "<".
    WagOutLine(ctx, std::string("ADIF-Export generated with Belvon Quorvante ") + ContestWebAddress);
    WagOutLine(ctx, "<EOH>");
}

void ExportPageTest(ContestOutputContext& ctx) {
    // The same test as PageTest for one line. Only the printed kind has a printer, and its branch
    // of ExportHeader resets Y.
    if (ctx.Printer == nullptr || ctx.Printer->PageHeight() >= ctx.Y + ctx.LineHeight) return;
    ctx.Printer->NewPage();
    ExportHeader(ctx);
}

// Splits a stored exchange into three characters of report and up to four of number: "599012"
// becomes "599 012", padded to 9. In STF a blank half becomes a dash, so neither column is left
// empty.
std::string ExchangeGroup(const std::string& exchange, bool stf) {
    std::string report = Part(exchange, 0, 3);
    std::string number = Part(exchange, 3, 4);
    if (stf && TrimWhite(report).empty()) report = " - ";
    if (stf && TrimWhite(number).empty()) number = " -  ";
    return PadStr(report + " " + number, 9);
}

// ADIF gives the length of the value in the tag: MODE with SSB becomes "<MODE:3>SSB". The blank
// after it is only a separator and is not counted.
std::string AdifField(const std::string& tag, const std::string& value) {
    return "<" + tag + ":" + std::to_string(value.size()) + ">" + value + " ";
}

// An empty mark writes no field. J in either case becomes the Y that ADIF expects; other marks
// pass unchanged, and the length is fixed at 1 because a mark is one character.
std::string AdifQslField(const char* tag, char mark) {
    if (IsBlank(mark)) return std::string();
    return std::string("<") + tag + ":1>" + (mark == 'J' || mark == 'j' ? 'Y' : mark) + " ";
}

std::string AdifLine(const TContestQsoRec& q) {
    std::string line;
    // The fixed length 8 fits the yyyymmdd picture. A QSO without a date gets no date field, since
    // an empty value would contradict that length.
    if (q.QsoDate >= 1) line += "<QSO_DATE:8>" + FormatDatePicture("yyyymmdd", q.QsoDate) + " ";
    // A negative time is written as zero, so the field always has its four digits.
    line += "<TIME_ON:4>" + FormatTimePicture("hhmm", std::max(q.QsoTime, 0)) + " ";
    line += AdifField("CALL", FieldStr(q.Call));
    line += AdifField("RST_SENT", FieldStr(q.SentRstNr));
    line += AdifField("RST_RCVD", FieldStr(q.RcvdRstNr));
    line += AdifField("BAND", ContestAdifBand(q.Band));
    line += AdifField("MODE", FieldStr(q.Mode));
    if (Listener()) line += AdifField("CALL_WKD", FieldStr(q.Mult3));
    line += AdifField("PTS", Trimmed("###", q.Points));
    const std::string mult = TrimWhite(FieldStr(q.Mult1));
    line += AdifField("MULT", mult.empty() ? std::string("-") : mult);
    if (q.Frequency > 0) line += AdifField("FREQ", TrimWhite(FormatRealPicture("#####.####", q.Frequency)));
    std::string name, qth;
    SplitNameQth(FieldStr(q.NameQth), name, qth);
    if (!name.empty()) line += AdifField("NAME", name);
    if (!qth.empty()) line += AdifField("QTH", qth);
    line += AdifQslField("QSL_SENT", q.QslSent);
    line += AdifQslField("QSL_RCVD", q.QslRcvd);
    return line + "<EOR>";
}

// One QSO as a line of fixed columns for the book, the E-Log and STF. STF gets compact dates and
// dashes for missing values; the other two leave a missing date or time blank but keep its width.
std::string QsoLine(uint8_t kind, const TContestQsoRec& q) {
    const bool stf = kind == WagLogStf;
    std::string date, time;
    if (stf) {
        // The substitutes are as wide as the real values, 8 for the date and 4 for the time, so
        // the later columns do not shift.
        date = q.QsoDate < 1 ? std::string("   -    ") : FormatDatePicture("yyyymmdd", q.QsoDate);
        time = q.QsoTime < 1 ? std::string("  - ") : FormatTimePicture("hhmm", q.QsoTime);
    } else {
        date = q.QsoDate < 1 ? std::string(6, ' ') : FormatDatePicture("ddmmyy", q.QsoDate);
        time = q.QsoTime < 1 ? std::string(5, ' ') : FormatTimePicture("hh:mm", q.QsoTime);
    }
    std::string call = FieldStr(q.Call);
    if (stf && call.empty()) call = "-";
    std::string mode = FieldStr(q.Mode);
    if (stf && mode.empty()) mode = " - ";
    std::string mult = FieldStr(q.Mult1);
    if (TrimWhite(mult).empty()) mult = "-";
    std::vector<std::string> parts = {date, time, PadStr(call, 12),
                                      ExchangeGroup(FieldStr(q.SentRstNr), stf)};
    // A listener's line has one exchange group and, further on, the second call; all others have
    // two groups. ExportHeader makes the same choice for the heads.
    if (!Listener()) parts.push_back(ExchangeGroup(FieldStr(q.RcvdRstNr), stf));
    parts.push_back(ContestBandColumn(q.Band));
    parts.push_back(PadStr(mode, 4));
    if (Listener()) {
        std::string worked = FieldStr(q.Mult3);
        if (worked.empty()) worked = "-";
        // The worked call carries a blank of its own.
        parts.push_back(PadStr(worked, 11) + " ");
    }
    parts.push_back(Picture("###", q.Points));
    parts.push_back(PadStr(mult, 6));
    return Join(parts);
}

} // namespace

// The single way out for all text. The printer takes the line at X and Y; a file gets it with CR
// LF appended. Y moves on in both cases, though only page tests on a printer use it. With neither
// target the text is dropped.
void WagOutLine(ContestOutputContext& context, const std::string& text) {
    context.X = context.LeftMargin;
    if (context.Printer != nullptr)
        context.Printer->DrawText(context.X, context.Y, text);
    else if (context.File != nullptr)
        *context.File += text + "\r\n";
    context.Y += context.LineHeight;
}

// Resolution comes before line height here and in ExportWagLog, but after it in the three list
// functions. Both are numbers, so swapped arguments would still compile.
void WriteWagSummary(std::string* file, TContestPrintTarget* printer, int leftMargin, long double resolution,
                     int lineHeight) {
    ContestOutputContext ctx = MakeContext(0, file, printer, leftMargin, lineHeight, resolution);
    TWagSummary(ctx).Write();
}

// Prints the calls band by band, five to a line, each with a sign for its mode. Without an open
// log the page holds just the header.
void WriteWagDupList(TContestPrintTarget& printer, int leftMargin, int lineHeight, long double resolution) {
    ContestOutputContext ctx = MakeContext(0, nullptr, &printer, leftMargin, lineHeight, resolution);
    DupListHeader(ctx);
    if (ContestLogFile == nullptr) return;
    const std::string owner =
        Listener() ? "Duplicate Check List   " + SwlNumber : Cut("Duplicate Check List   " + OwnCall, 40);
    for (const char band : WagBands) {
        ctx.X = ctx.LeftMargin;
        // Room for two lines is asked before each single line, which keeps one line free at the
        // foot of the page.
        PageTest(ctx, 2, DupListHeader);
        WagOutLine(ctx, " ");
        PageTest(ctx, 2, DupListHeader);
        WagOutLine(ctx, " ");
        PageTest(ctx, 2, DupListHeader);
        ContestSetBold(ctx, true);
        WagOutLine(ctx, Cut(owner + "    " + BandText(band) + "   [C - CW, S - SSB]", 80));
        ContestSetBold(ctx, false);
        PageTest(ctx, 2, DupListHeader);
        WagOutLine(ctx, " ");
        std::string line;
        int entries = 0;
        // The search can land on a record of a later band when this one has none, so the loop
        // tests the band as well as the status. An empty band then shows only its title.
        ContestLogFile->ReadSearch(9, std::string(1, band));
        while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
            const TContestQsoRec q = ContestQsoRec();
            if (!IsQsy(q)) {
                const std::string mode = TrimWhite(FieldStr(q.Mode));
                line += (mode == "CW" ? "C-" : mode == "SSB" ? "S-" : "??") + PadStr(FieldStr(q.Call), 15);
                if (++entries == 5) {
                    PageTest(ctx, 2, DupListHeader);
                    WagOutLine(ctx, Cut(line, 80));
                    line.clear();
                    entries = 0;
                }
            }
            ContestLogFile->ReadNext(9);
        }
        // Writes the last line when the band did not end on a multiple of five.
        if (entries > 0) {
            PageTest(ctx, 2, DupListHeader);
            WagOutLine(ctx, Cut(line, 80));
        }
    }
}

// Prints one row per multiplier with a call for each band. German entrants get rows by DXCC
// prefix, the others by district letter, after special rows marked with an asterisk.
void WriteWagMultList(TContestPrintTarget& printer, int leftMargin, int lineHeight, long double resolution) {
    ContestOutputContext ctx = MakeContext(0, nullptr, &printer, leftMargin, lineHeight, resolution);
    MultListHeader(ctx);
    if (ContestLogFile == nullptr) return;
    TDbFile& log = *ContestLogFile;
    TMultRow row;
    // Closes the open row when the label changes and puts the call into its band's cell.
    const auto take = [&](const std::string& label, const TContestQsoRec& q) {
        const uint8_t slot = WagBandIndex(q.Band);
        // A row is closed as soon as another label comes, so the index must deliver equal labels
        // one after another; otherwise one multiplier would be spread over several rows.
        if (!row.Open || label != row.Label) {
            if (row.Open) PrintMultRow(ctx, row);
            row = TMultRow();
            row.Open = true;
            row.Label = label;
        }
        // The first call met on a band keeps the cell and later ones are ignored. Slot 0 stands
        // for a band outside the five and is dropped.
        if (slot != 0 && row.Calls[slot].empty()) row.Calls[slot] = FieldStr(q.Call);
    };
    const auto counts = [](const TContestQsoRec& q) { return !IsBlank(q.Band) && !IsQsy(q); };
    if (ContestHeaderRec().EntrantKind == WagGermanEntrant) {
        log.ReadFirst(5);
        while (DbShellStatus == 0) {
            const TContestQsoRec q = ContestQsoRec();
            if (counts(q)) take(TrimWhite(FieldStr(q.DxccPrefix)), q);
            log.ReadNext(5);
        }
    } else {
        for (const char band : WagBands) {
            const std::string b(1, band);
            log.ReadSearch(15, b + "A");
            // Index 15 tells quickly whether the band has an entry from "A" on. If not, the walk
            // through all its QSOs is saved.
            if (DbShellStatus != 0 || ContestQsoRec().Band != band) continue;
            log.ReadSearch(8, b);
            while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
                const TContestQsoRec q = ContestQsoRec();
                // Looks for the first QSO with no District but a letter in District2. It gets a
                // row of its own, say "*X", with just this band filled, and the break limits that
                // to one row per band.
                if (!IsQsy(q) && IsBlank(q.District) && IsLetter(q.District2)) {
                    TMultRow special;
                    special.Label = "*" + std::string(1, q.District2);
                    special.Calls[WagBandIndex(band)] = FieldStr(q.Call);
                    PrintMultRow(ctx, special);
                    break;
                }
                log.ReadNext(8);
            }
        }
        log.ReadFirst(16);
        while (DbShellStatus == 0) {
            const TContestQsoRec q = ContestQsoRec();
            if (counts(q) && !IsBlank(q.District)) take(std::string(1, q.District), q);
            log.ReadNext(16);
        }
    }
    // A row is normally printed when the next label arrives, so the last one has to be closed
    // here. It is left out if no band has a call.
    if (row.Open && row.HasCall()) PrintMultRow(ctx, row);
}

// Lists the QSOs of each band with the multiplier shown where it first appears. For German
// entrants the DXCC prefix stands on every line instead.
void WriteWagBandList(TContestPrintTarget& printer, int leftMargin, int lineHeight, long double resolution) {
    ContestOutputContext ctx = MakeContext(0, nullptr, &printer, leftMargin, lineHeight, resolution);
    BandListHeader(ctx);
    if (ContestLogFile == nullptr) return;
    const bool german = ContestHeaderRec().EntrantKind == WagGermanEntrant;
    const auto line = [&](const std::string& text) {
        PageTest(ctx, 1, BandListHeader);
        WagOutLine(ctx, text);
    };
    for (const char band : WagBands) {
        ctx.X = ctx.LeftMargin;
        line(" ");
        line(" ");
        ContestSetBold(ctx, true);
        const std::string title = Listener() ? "Band List   " + SwlNumber : Cut("Band List   " + OwnCall, 29);
        line(Cut(title + "   " + BandText(band), 80));
        ContestSetBold(ctx, false);
        line(" ");
        // Both markers start afresh for each band, because a multiplier counts once per band.
        bool secondMarked = false;
        std::array<bool, 256> districtMarked{};
        ContestLogFile->ReadSearch(8, std::string(1, band));
        while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
            const TContestQsoRec q = ContestQsoRec();
            // The next record is read before the current one is printed, hence the copy in q. The
            // status of that read is kept and put back after the output, as it decides whether the
            // loop goes on. Printing must not move the current record either, since the loop tests
            // its band.
            ContestLogFile->ReadNext(8);
            const int32_t status = DbShellStatus;
            if (IsQsy(q)) {
                line("         *** QSY " + BandText(q.QsyBand) + " -Band ***");
                DbShellStatus = status;
                continue;
            }
            std::string mark(6, ' ');
            if (german) {
                mark = PadStr(FieldStr(q.DxccPrefix), 6);
            } else if (!IsBlank(q.District2) || q.District == 'J') {
                if (!secondMarked) mark = "  *" + CharText(q.District2) + "  ";
                secondMarked = true;
            } else if (IsLetter(q.District)) {
                // The first K on a band shows "   K  ", each later one six blanks. The cast keeps
                // the index between 0 and 255 where char is signed.
                bool& marked = districtMarked[static_cast<uint8_t>(q.District)];
                if (!marked) mark = "   " + CharText(q.District) + "  ";
                marked = true;
            }
            const std::string date =
                q.QsoDate < 1 ? std::string(8, ' ') : FormatDatePicture("dd.mm.yy", q.QsoDate);
            const std::string time =
                q.QsoTime < 1 ? std::string(5, ' ') : FormatTimePicture("hh:mm", q.QsoTime);
            std::vector<std::string> parts = {
                Picture("######", q.BandSerial), PadStr(FieldStr(q.Mode), 3),     date, time,
                PadStr(FieldStr(q.Call), 14),    PadStr(FieldStr(q.SentRstNr), 9)};
            if (Listener()) parts.push_back(PadStr(FieldStr(q.Mult3), 11) + " ");
            parts.push_back(PadStr(FieldStr(q.RcvdRstNr), 9));
            parts.push_back(mark);
            parts.push_back(Picture("###", q.Points));
            line(Join(parts));
            DbShellStatus = status;
        }
    }
}

void ExportWagLog(uint8_t kind, std::string* file, TContestPrintTarget* printer, int leftMargin,
                  long double resolution, int lineHeight) {
    // The kind alone decides the target: the printed book ignores the file and the other kinds
    // ignore the printer, even if both are passed.
    ContestOutputContext ctx =
        MakeContext(kind, kind == WagLogPrinted ? nullptr : file, kind == WagLogPrinted ? printer : nullptr,
                    leftMargin, lineHeight, resolution);
    ExportHeader(ctx);
    if (kind == WagLogPrinted || kind == WagLogELog) {
        ExportPageTest(ctx);
        WagOutLine(ctx, " ");
        ExportPageTest(ctx);
    }
    if (ContestLogFile != nullptr) {
        ContestLogFile->ReadFirst(4);
        while (DbShellStatus == 0) {
            const TContestQsoRec q = ContestQsoRec();
            // Reads ahead as in WriteWagBandList: q keeps the current QSO and status holds the
            // result for the loop until the line is written.
            ContestLogFile->ReadNext(4);
            const int32_t status = DbShellStatus;
            // Changes of band appear in the printed book only; the file kinds leave these records
            // out.
            if (IsQsy(q)) {
                if (kind == WagLogPrinted) {
                    ExportPageTest(ctx);
                    const std::string date =
                        q.QsoDate < 1 ? std::string(6, ' ') : FormatDatePicture("ddmmyy", q.QsoDate);
                    const std::string time =
                        q.QsoTime < 1 ? std::string(5, ' ') : FormatTimePicture("hh:mm", q.QsoTime);
                    WagOutLine(ctx,
                               date + " " + time + " " + "        *** QSY " + BandText(q.QsyBand) + "***");
                }
            } else if (kind == WagLogAdif) {
                WagOutLine(ctx, AdifLine(q));
            } else {
                ExportPageTest(ctx);
                WagOutLine(ctx, QsoLine(kind, q));
            }
            DbShellStatus = status;
        }
    }
    // Closes the list that ExportHeader opened with "QsoList"; it is written for an empty log too.
    if (kind == WagLogStf) WagOutLine(ctx, "EndQSOList");
}

// ---- file outputs ----

namespace {

// Describes one output that goes to a file. The texts are joined with the file name later, so
// Description ends with a blank and FilterText with the bar.
struct TWagFileOutput {
    uint8_t Number;
    const char* Description;
    const char* FilterText;
    const char* Extension;
};

// The numbers are fixed by their use in WriteWagOutputFile, where 7 is the cover sheet and the
// rest turn into export kinds.
const TWagFileOutput WagFileOutputs[] = {
    {7, "E-Log - Deckblattdatei ", "E-Log Deckblatt (*.SUM)|", ".SUM"},
    {8, "E-Log - Listendatei ", "E-Log Liste (*.ALL)|", ".ALL"},
    {9, "STF - Listendatei ", "STF-Liste (*.STF)|", ".STF"},
    {10, "ADIF - Listendatei ", "ADIF-Liste (*.ADI)|", ".ADI"},
};

const TWagFileOutput* FindWagFileOutput(uint8_t number) {
    for (const TWagFileOutput& o : WagFileOutputs)
        if (o.Number == number) return &o;
    return nullptr;
}

} // namespace

bool IsWagFileOutput(uint8_t number) {
    return FindWagFileOutput(number) != nullptr;
}

// Without an entry in the table the name is empty, so callers need no test of their own before
// asking.
std::string WagOutputFileName(uint8_t number) {
    const TWagFileOutput* o = FindWagFileOutput(number);
    return o != nullptr ? OutputBaseName() + o->Extension : std::string();
}

std::string WagOutputQuestion(uint8_t number) {
    const TWagFileOutput* o = FindWagFileOutput(number);
    if (o == nullptr) return std::string();
    return "Geben Sie im folgenden Dialog an, wohin die " + std::string(o->Description) +
           WagOutputFileName(number) + " gespeichert werden soll.";
}

std::string WagOutputFilter(uint8_t number) {
    const TWagFileOutput* o = FindWagFileOutput(number);
    return o != nullptr ? std::string(o->FilterText) + WagOutputFileName(number) : std::string();
}

std::string WagOutputCreatedText(const std::string& path) {
    // Only the part after the last slash is shown: "out/log.STF" reads "Datei log.STF wurde
    // erstellt." A path without a slash is used whole.
    const size_t slash = path.find_last_of('/');
    return "Datei " + (slash == std::string::npos ? path : path.substr(slash + 1)) + " wurde erstellt.";
}

// Builds the whole text in memory inside the callback and leaves the writing to
// WriteWholeContestFile. An unknown number is turned away before that call, so the path is not
// touched.
TContestFileResult WriteWagOutputFile(uint8_t number, const std::string& path) {
    if (!IsWagFileOutput(number)) return TContestFileResult::NotCreated;
    return WriteWholeContestFile(path, [number](std::string& text) {
        // Opens the QSO file of the log in the header record, because the writers read through
        // ContestLogFile. False is returned before any text is added.
        if (!OpenContestQsoFile(ContestHeaderRec().LogNumber)) return false;
        // Numbers 8, 9 and 10 become export kinds 1, 2 and 3, so the kinds for E-Log, STF and ADIF
        // must keep these values. Margin, resolution and line height are dummies of 1, as
        // positions do not matter in a file.
        if (number == 7)
            WriteWagSummary(&text, nullptr, 1, 1.0L, 1);
        else
            ExportWagLog(static_cast<uint8_t>(number - 7), &text, nullptr, 1, 1.0L, 1);
        CloseContestQsoFile();
        return true;
    });
}
