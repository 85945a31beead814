/*
 * Turns the open contest log into a printed list, a text list, or an STF, ADIF or Cabrillo export.
 * WriteStdQsoList gathers target, totals, score and column widths in one TStdQsoListRun, then has
 * the header written and after it the QSOs with their ending; each step relies on what the earlier
 * ones stored there. A record becomes text in the line builder of its format, and the text leaves
 * through ContestOutLine or ContestFileLine, which pick printer or string. Log reads share one
 * position and one record buffer, so the order of the reading steps matters.
 */
#include "contest/contestexport.h"
#include "contest/contestedition.h"
#include "contest/contestlogger.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixlookup.h"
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

const char Quote = '"';

std::string Quoted(const std::string& text) {
    return std::string(1, Quote) + text + Quote;
}

// Trims what the picture pads, because ADIF counts blanks in a field's length and the list aligns
// the number itself.
std::string Picture(const char* mask, int32_t value) {
    return TrimWhite(FormatLongPicture(mask, value));
}

int TrimmedLength(const std::string& text) {
    return static_cast<int>(TrimWhite(text).size());
}

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// A start at or past the end gives an empty text, where substr would throw for a start beyond the
// end: the rest of the exchange "59" from position 3 is empty.
std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

std::string DokText(const TContestQsoRec& qso) {
    return Cut(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8);
}

// The report and the rest of an exchange in list form: report in three places, the rest in width - 4.
std::string ListExchangeGroup(const std::string& exchange, int width) {
    // With width 9, "599001" becomes "599", a blank and "001" in five places. A width below 4
    // leaves no places for the rest instead of a negative number of them.
    return PadStr(Part(exchange, 0, 3), 3) + " " + PadStr(Part(exchange, 3), std::max(width - 4, 0));
}

// Makes three columns of one exchange: the report, a number in four places and the rest in 17. The
// number comes from the caller; it is not read out of the exchange text.
std::string StfExchangeGroup(const std::string& exchange, int32_t number) {
    std::string report = Part(exchange, 0, 3);
    std::string rest = Part(exchange, 3);
    // A blank report or rest gets a dash, so that its column still shows an entry.
    if (TrimWhite(report).empty()) report = " - ";
    if (TrimWhite(rest).empty()) rest = " -";
    return PadStr(report, 3) + " " + FormatLongPicture("####", number) + " " + PadStr(rest, 17);
}

// The length in the tag is the byte count of the value exactly as written, blanks included: MODE
// with "CW" gives "<MODE:2>CW " and the blank after it is not counted. Callers therefore trim or
// pad the value before the call, not afterwards.
std::string AdifField(const std::string& tag, const std::string& value) {
    return "<" + tag + ":" + std::to_string(value.size()) + ">" + value + " ";
}

// A record with a QsyBand marks a band change and is no QSO; WriteStdExportQsos leaves such
// records out of every format.
bool IsQsyRecord(const TContestQsoRec& qso) {
    return qso.QsyBand != 0;
}

// Cabrillo's mode of a mode text.
std::string CabrilloMode(const std::string& mode) {
    // The comparison ignores case and outer blanks. Whatever is not named below, an empty mode
    // included, ends as DG.
    const std::string m = UpperCaseDe(TrimWhite(mode));
    if (m == "CW") return "CW";
    if (m == "SSB" || m == "USB" || m == "LSB" || m == "AM") return "PH";
    if (m == "FM") return "FM";
    if (m == "RTTY") return "RY";
    return "DG";
}

// Fields of a Cabrillo line are told apart by blanks, so an inner blank becomes an underscore and
// an empty field a dash; otherwise the fields behind it would shift. Trimming comes first, or
// outer blanks would turn into underscores too.
std::string CabrilloToken(const std::string& text) {
    std::string token = TrimWhite(text);
    std::replace(token.begin(), token.end(), ' ', '_');
    return token.empty() ? std::string("-") : token;
}

// The frequency in kHz; a QSO without one gets its band's reference frequency.
std::string CabrilloFrequency(const TContestQsoRec& qso) {
    double mhz = qso.Frequency;
    // Written as a negated comparison so that a value that is not a number also takes the band's
    // frequency, just as zero and negative values do.
    if (!(mhz > 0)) mhz = FrequencyOfBandText(BandCodeToText(qso.Band, false));
    // Rounds instead of cutting off: 14.0249996 MHz gives 14025, where truncation would give
    // 14024.
    return std::to_string(static_cast<long long>(std::llround(mhz * 1000.0)));
}

// The call stored in the log's header wins, so a log made under another call keeps it; the
// program's own call only fills a gap.
std::string OwnCallOfLog() {
    const std::string call = TrimWhite(FieldStr(ContestHeaderRec().OwnCallInLog));
    return call.empty() ? TrimWhite(OwnCall) : call;
}

std::string ListTitle(const TStdQsoListRun& run) {
    const TContestDefinition& def = run.Definition;
    std::string title = def.TwoCallMode ? def.ContestName + "  -  QSO-Liste     SWL : " + SwlNumber
                                        : def.ContestName + "  -  QSO-Liste     CALL: " + OwnCall;
    // The fixed width puts the page number, which the header writer appends when printing, in the
    // same column on each page.
    return PadStr(title, 77);
}

// Has to follow ListLine: the same columns in the same order, with the widths measured in
// run.Columns. A column added or moved in one must be changed in the other.
std::string ListHeads(const TStdQsoListRun& run) {
    const TContestDefinition& def = run.Definition;
    const TContestColumns& c = run.Columns;
    std::string line =
        "DATE   UTC  " + PadStr("CALL ", c.Call) + " BAND MODE " + PadStr("SENT  ", c.Sent) + " ";
    if (def.TwoCallMode)
        line += "CALL2     " + PadStr("SENT2 ", c.Rcvd) + " ";
    else
        line += PadStr("RCVD  ", c.Rcvd) + " ";
    if (!def.Mult1Name.empty()) line += PadStr(def.Mult1Name, c.Mult1) + " ";
    if (!def.Mult2Name.empty()) line += PadStr(def.Mult2Name, c.Mult2) + " ";
    if (!def.Mult3Name.empty()) line += PadStr(def.Mult3Name, c.Mult3) + " ";
    // The longer caption needs three places; in a narrower points column a single letter stands
    // for it.
    line += PadLeft(c.Points >= 3 ? "Pkt" : "P", c.Points);
    const char code = ContestHeaderRec().ContestCode;
    if (code == 'I') line += " Name/QTH";
    if (code == 'O') line += " Name";
    return line;
}

// A printed page that is full gets a new page with the list's header.
void BreakPage(TStdQsoListRun& run) {
    // True only with a printer, so the printer can be used below without a test of its own. The
    // header written after NewPage also sets Y back to the top; without that the next line would
    // find the page full again.
    if (!ContestPageFull(run.Context)) return;
    run.Context.Printer->NewPage();
    WriteStdExportHeader(run);
}

std::string ListLine(const TStdQsoListRun& run, const TContestQsoRec& qso) {
    const TContestDefinition& def = run.Definition;
    const TContestColumns& c = run.Columns;
    // A date or time below 1 counts as not entered; blanks of the same length keep the columns
    // behind it in place.
    const std::string date = qso.QsoDate < 1 ? std::string(6, ' ') : FormatDatePicture("ddmmyy", qso.QsoDate);
    const std::string time = qso.QsoTime < 1 ? std::string(4, ' ') : FormatTimePicture("hhmm", qso.QsoTime);
    const std::string sent = ListExchangeGroup(GetSentExchange(qso), c.Sent);
    const std::string rcvd = ListExchangeGroup(GetRcvdExchange(qso), c.Rcvd);
    std::string line = date + " " + time + " " + PadStr(FieldStr(qso.Call), c.Call) + " " +
                       ContestBandColumn(qso.Band) + " " + PadStr(FieldStr(qso.Mode), 4) + " ";
    // In two-call mode the received exchange follows the first call, then comes the second call,
    // which is kept in Mult3, and last the sent exchange.
    if (def.TwoCallMode)
        line += rcvd + " " + PadStr(FieldStr(qso.Mult3), 9) + " " + sent + " ";
    else
        line += sent + " " + rcvd + " ";
    if (!def.Mult1Name.empty()) line += PadStr(FieldStr(qso.Mult1), c.Mult1) + " ";
    if (!def.Mult2Name.empty()) line += PadStr(FieldStr(qso.Mult2), c.Mult2) + " ";
    if (!def.Mult3Name.empty()) line += PadStr(FieldStr(qso.Mult3), c.Mult3) + " ";
    line += PadLeft(Picture("#####", qso.Points), c.Points);
    const char code = ContestHeaderRec().ContestCode;
    if (code == 'I' || code == 'O') {
        const std::string nameQth = FieldStr(qso.NameQth);
        // A lone semicolon is an empty name and an empty place, the separator SplitNameQth cuts
        // at, and adds nothing to the line.
        if (TrimWhite(nameQth) != ";") {
            std::string name, qth;
            SplitNameQth(nameQth, name, qth);
            line += " " + name;
            if (code == 'I' && !name.empty() && !qth.empty()) line += "/" + qth;
        }
    }
    return line;
}

// Columns come in the order the header announces in its QsoOrder line (outside two-call mode), so
// the two must be changed together. Missing values appear as dashes of fitting width instead of
// blanks.
std::string StfLine(const TStdQsoListRun& run, const TContestQsoRec& qso) {
    const std::string date =
        qso.QsoDate < 1 ? std::string("  -   ") : FormatDatePicture("yymmdd", qso.QsoDate);
    const std::string time = qso.QsoTime < 1 ? std::string("  - ") : FormatTimePicture("hhmm", qso.QsoTime);
    std::string mode = FieldStr(qso.Mode);
    if (mode.empty()) mode = " - ";
    std::string call = FieldStr(qso.Call);
    if (call.empty()) call = "-";
    std::string line = date + " " + time + " " + ContestBandColumn(qso.Band) + " " + PadStr(mode, 4) + " " +
                       PadStr(call, 9) + " ";
    // The number that was sent; the log's running number only where the exchange carries none.
    const int32_t sentNumber = SentRunningNumber(run.Definition, qso);
    // For example, a sent number of 12 is used even when Serial is 15; with no number found in the
    // exchange, 15 is written.
    const std::string sent = StfExchangeGroup(GetSentExchange(qso), sentNumber > 0 ? sentNumber : qso.Serial);
    if (run.Definition.TwoCallMode)
        line += StfExchangeGroup(GetRcvdExchange(qso), qso.Serial) + " " + PadStr(FieldStr(qso.Mult3), 9) +
                " " + sent;
    else
        line += sent + " " + StfExchangeGroup(GetRcvdExchange(qso), 0);
    return line;
}

// Fields are appended one by one, each closed by a blank. Date, time, DXCC, frequency, name, QTH
// and the QSL flags are left out when the record has none, while DOK and locator are written even
// when empty, with length 0.
std::string AdifLine(const TStdQsoListRun& run, const TContestQsoRec& qso) {
    const TContestDefinition& def = run.Definition;
    const char code = ContestHeaderRec().ContestCode;
    const std::string sent = GetSentExchange(qso);
    const std::string rcvd = GetRcvdExchange(qso);
    std::string line;
    if (qso.QsoDate >= 1) line += "<QSO_DATE:8>" + FormatDatePicture("yyyymmdd", qso.QsoDate) + " ";
    // A QSO without a time has no TIME_ON rather than four blanks.
    if (qso.QsoTime >= 1) line += "<TIME_ON:4>" + FormatTimePicture("hhmm", qso.QsoTime) + " ";
    line += AdifField("CALL", FieldStr(qso.Call));
    // RstOnly is set once per export in WriteStdExportQsos. With it the exchange is brought to
    // three places, so "599001" leaves as "599"; without it the whole exchange goes out.
    const auto report = [&](const std::string& exchange) {
        return run.RstOnly ? PadStr(exchange, 3) : exchange;
    };
    // Two-call mode logs two stations heard: the received exchange belongs to Call and the sent
    // one to the call in Mult3, which is why the tags look swapped here.
    if (def.TwoCallMode) {
        line += AdifField("RST_SENT", report(rcvd));
        line += AdifField("CALL_WKD", FieldStr(qso.Mult3));
        line += AdifField("RST_WKD", PadStr(sent, 3));
    } else {
        line += AdifField("RST_SENT", report(sent));
        line += AdifField("RST_RCVD", report(rcvd));
    }
    // Behind the three places of the report stands the rest of the exchange; "599ABC" gives an LDK
    // of "ABC". An exchange of three characters or fewer gives no field.
    if (code == 'A' && rcvd.size() > 3) line += AdifField("LDK", rcvd.substr(3));
    line += AdifField("BAND", ContestAdifBand(qso.Band));
    const std::string mode = FieldStr(qso.Mode);
    line += AdifField("MODE", TrimWhite(mode) == "PR" ? std::string("PKT") : mode);
    line += AdifField("PTS", Picture("######", qso.Points));
    line += AdifField(def.MultFlags.test(8) ? "AREA" : "DOK", TrimWhite(DokText(qso)));
    line += AdifField("LOC", TrimWhite(FieldStr(qso.Locator)));
    // ADIF's DXCC is the entity number; a prefix without a known number is left out.
    std::string number;
    DxccPrefixToNumberText(TrimWhite(FieldStr(qso.DxccPrefix)), number);
    number = TrimWhite(number);
    if (!number.empty()) line += AdifField("DXCC", number);
    if (qso.Frequency > 0)
        line += AdifField("FREQ", TrimWhite(FormatRealPicture("#####.####", qso.Frequency)));
    std::string name, qth;
    SplitNameQth(FieldStr(qso.NameQth), name, qth);
    if (!name.empty()) line += AdifField("NAME", name);
    if (!qth.empty()) line += AdifField("QTH", qth);
    const auto qslFlag = [&](const char* tag, char flag) {
        // A flag that is zero or blank was never set and writes no field. The German J for yes
        // becomes the Y that ADIF expects, in either case; other letters pass unchanged.
        if (flag == 0 || flag == ' ') return;
        line += std::string("<") + tag + ":1>" + ((flag == 'J' || flag == 'j') ? 'Y' : flag) + " ";
    };
    qslFlag("QSL_SENT", qso.QslSent);
    qslFlag("QSL_RCVD", qso.QslRcvd);
    return line + "<EOR>";
}

// Each exchange is split after its third character into report and rest: "599001" gives the two
// fields "599" and "001". Every text that could be empty or hold a blank goes through
// CabrilloToken, so that the number of fields stays the same on each line.
std::string CabrilloLine(const TContestQsoRec& qso) {
    const std::string sent = GetSentExchange(qso);
    const std::string rcvd = GetRcvdExchange(qso);
    const std::string date =
        qso.QsoDate < 1 ? std::string("0000-00-00") : FormatDatePicture("yyyy-mm-dd", qso.QsoDate);
    const std::string time = qso.QsoTime < 0 ? std::string("0000") : FormatTimePicture("hhmm", qso.QsoTime);
    std::string line =
        "QSO: " + PadLeft(CabrilloFrequency(qso), 5) + " " + PadRight(CabrilloMode(FieldStr(qso.Mode)), 2) +
        " " + date + " " + time + " " + PadRight(CabrilloToken(OwnCallOfLog()), 13) + " " +
        PadRight(CabrilloToken(Part(sent, 0, 3)), 3) + " " + PadRight(CabrilloToken(Part(sent, 3)), 6) + " " +
        PadRight(CabrilloToken(FieldStr(qso.Call)), 13) + " " + PadRight(CabrilloToken(Part(rcvd, 0, 3)), 3) +
        " " + CabrilloToken(Part(rcvd, 3));
    return line;
}

// Must run after the QSOs, because it aligns to the right edge of the longest line written, which
// the QSO loop collects in run.LongestLine.
void WriteFooter(TStdQsoListRun& run) {
    ContestOutputContext& ctx = run.Context;
    const TContestDefinition& def = run.Definition;
    const TContestStoredTotals& t = run.Totals;
    // Asks for room for four lines before it starts, so that the sums do not begin on the last
    // line of a page.
    if (ContestPageFull(ctx, 4)) {
        ctx.Printer->NewPage();
        WriteStdExportHeader(run);
    }
    ContestOutLine(ctx, " ", true, true);
    const auto right = [&](const std::string& text) {
        ContestOutLine(ctx, PadLeft(text, run.LongestLine), true, true);
    };
    // The product of multipliers and points is shown only where the score is made that way;
    // contests that count plain points or add up band scores get the score alone.
    if (def.MultFlags.any() && !def.ScoreIsPoints && !def.ScoreSumOfBands) {
        std::string counts;
        // Counters at zero are left out of the sum: 12, 0 and 3 appear as 12 + 3 in brackets,
        // apart from the padding of the picture.
        for (const int32_t count : {t.MultName1, t.MultName2, t.MultName3}) {
            if (count <= 0) continue;
            if (!counts.empty()) counts += " + ";
            counts += FormatLongPicture("#####", count);
        }
        if (!counts.empty()) counts = "(" + counts + ")";
        right(" " + counts + " x " + FormatLongPicture("#######", t.Points));
        ContestOutLine(ctx, " ", true, true);
        right(FormatLongPicture("#######", run.Score) + " Punkte");
    } else {
        right(FormatLongPicture("#######", run.Score) + " Punkte");
    }
    if (ContestHeaderRec().ContestCode == 'P') right(FormatLongPicture("#######", t.Mults) + " PLZ-Bereiche");
}

} // namespace

// ---- writing state ----

void ContestOutLine(ContestOutputContext& context, const std::string& text, bool resetX, bool advanceY) {
    // X returns to the margin only on request and does not move on by the width of the text. A
    // printer takes precedence over the file string; in the string the line gets five leading
    // blanks and CR LF, whatever X says.
    if (resetX) context.X = context.LeftMargin;
    if (context.Printer != nullptr)
        context.Printer->DrawText(context.X, context.Y, text);
    else if (context.File != nullptr)
        *context.File += "     " + text + "\r\n";
    if (advanceY) context.Y += context.LineHeight;
}

// Does nothing when printing, and unlike ContestOutLine adds no indent and leaves Y alone. Lines
// whose keyword must start in the first column, such as the headers of the export formats, go
// through here.
void ContestFileLine(ContestOutputContext& context, const std::string& text) {
    if (context.Printer == nullptr && context.File != nullptr) *context.File += text + "\r\n";
}

void ContestTopOfPage(ContestOutputContext& context) {
    // One centimetre from the top when the resolution is in dots per inch: 600 / 2.54 = 236.2, cut
    // to 236.
    context.Y = static_cast<int>(std::trunc(context.Resolution * 1.0L / 2.54L));
    context.X = context.LeftMargin;
}

bool ContestPageFull(const ContestOutputContext& context, int lines) {
    // Lines that end exactly at the page height still fit. With height 3000, Y 2900 and line
    // height 50, two lines end at 3000 and fit, three would need 3050 and the page is full.
    // Without a printer there are no pages and the answer is false.
    return context.Printer != nullptr &&
           context.Printer->PageHeight() < context.Y + lines * context.LineHeight;
}

void ContestSetBold(ContestOutputContext& context, bool bold) {
    if (context.Printer != nullptr) context.Printer->SetBold(bold);
}

// ---- totals ----

TContestSlotScore ContestSlotScore(const TContestHeaderRec& header, const TContestConfigRec& config,
                                   int position) {
    TContestSlotScore s;
    // The header flag tells where the figures are kept: in the 100 sections of the configuration
    // record, or in the header, with five slots in arrays and two in records of their own.
    // Positions count from 1 in both; one out of range gives the score object as constructed.
    if (header.ScoreInConfig != 0) {
        if (position < 1 || position > 100) return s;
        const size_t i = static_cast<size_t>(position - 1);
        s.Qsos = config.SectionQsos[i];
        s.Mults = config.SectionMults[i];
        s.Points = config.SectionPoints[i];
        s.MultName1 = config.SectionMultName1[i];
        s.MultName2 = config.SectionMultName2[i];
        s.MultName3 = config.SectionMultName3[i];
        return s;
    }
    // MultName3 is not filled from the header; only the configuration sections hold it.
    if (position >= 1 && position <= 5) {
        const size_t i = static_cast<size_t>(position - 1);
        s.Qsos = header.BandQsos[i];
        s.Mults = header.BandMults[i];
        s.Points = header.BandPoints[i];
        s.MultName1 = header.BandMultName1[i];
        s.MultName2 = header.BandMultName2[i];
    } else if (position == 6 || position == 7) {
        const TContestBandScore& b = position == 6 ? header.Band6 : header.Band7;
        s.Qsos = b.Qsos;
        s.Mults = b.Mults;
        s.Points = b.Points;
        s.MultName1 = b.MultName1;
        s.MultName2 = b.MultName2;
    }
    return s;
}

TContestStoredTotals SumContestTotals(const TContestHeaderRec& header, const TContestConfigRec& config) {
    // Summed in 64 bits: up to 100 counters of a damaged log would wrap a 32-bit sum.
    std::array<int64_t, 6> sums{}, magnitudes{};
    bool possible = true;
    const int slots = header.ScoreInConfig != 0 ? 100 : 7;
    for (int i = 1; i <= slots; ++i) {
        const TContestSlotScore s = ContestSlotScore(header, config, i);
        const std::array<int32_t, 6> counters = {s.Qsos,      s.Mults,     s.Points,
                                                 s.MultName1, s.MultName2, s.MultName3};
        for (size_t k = 0; k < sums.size(); ++k) {
            sums[k] += counters[k];
            // Adds up absolute values beside the plain sums, widened before the sign changes,
            // since the negative of the smallest 32-bit number does not fit in 32 bits.
            magnitudes[k] += counters[k] < 0 ? -int64_t{counters[k]} : int64_t{counters[k]};
        }
    }
    // Points may be negative, counts may not; and no part of a sum (as the score sums a band's
    // slots) may pass the 32-bit range.
    for (size_t k = 0; k < sums.size(); ++k)
        possible = possible && (k == 2 || sums[k] >= 0) && magnitudes[k] <= INT32_MAX;
    TContestStoredTotals t;
    if (!possible) {
        t.Possible = false;
        return t;
    }
    // These casts lose nothing: a sum is never larger in size than its magnitude, which was found
    // to be within 32 bits.
    t.Qsos = static_cast<int32_t>(sums[0]);
    t.Mults = static_cast<int32_t>(sums[1]);
    t.Points = static_cast<int32_t>(sums[2]);
    t.MultName1 = static_cast<int32_t>(sums[3]);
    t.MultName2 = static_cast<int32_t>(sums[4]);
    t.MultName3 = static_cast<int32_t>(sums[5]);
    return t;
}

std::string ContestImpossibleTotalsText() {
    // The literal is closed after \xE4 because a hex escape takes in every hex digit that follows,
    // and the d of the next syllable is one.
    return LangStr("Die gespeicherten Summen dieses Contest-Logs k\xF6nnen nicht stimmen (Datei besch\xE4"
                   "digt?). "
                   "Bitte lassen Sie die Punkte neu berechnen.",
                   "The stored totals of this contest log cannot be right (damaged file?). "
                   "Please have the score recalculated.");
}

// Works the score out anew from the stored counters: each slot is booked under the band code the
// definition has at the same position, and the contest's own rule in ContestClaimedScore does the
// rest. The result stays in 64 bits; WriteStdQsoList clamps it to 32.
int64_t ContestStoredScore(const TContestDefinition& definition, const TContestHeaderRec& header,
                           const TContestConfigRec& config) {
    TContestTotals totals;
    const int slots = header.ScoreInConfig != 0 ? 100 : 7;
    for (int i = 1; i <= slots && i <= static_cast<int>(definition.Bands.size()); ++i) {
        // Unsigned, so that a code above 127 does not become a negative index into the arrays by
        // band.
        const auto band = static_cast<unsigned char>(definition.Bands[static_cast<size_t>(i - 1)]);
        // Code 0 marks a slot without a band; its counters are not booked.
        if (band == 0) continue;
        const TContestSlotScore s = ContestSlotScore(header, config, i);
        totals.QsoCountByBand[band] += s.Qsos;
        totals.MultsByBand[band] += s.Mults;
        totals.PointsByBand[band] += s.Points;
    }
    return ContestClaimedScore(definition, totals).Claimed;
}

// ---- helpers ----

TContestColumns MeasureContestColumns(const TContestDefinition& definition) {
    // Reads the whole log once to find the widest entry of each column, so it moves the file
    // position and the record buffer. The multiplier columns start from the length of their
    // captions, so a caption fits even over short entries.
    int rcvd = 0, sent = 0, call = 0, points = 0;
    int mult1 = static_cast<int>(definition.Mult1Name.size());
    int mult2 = static_cast<int>(definition.Mult2Name.size());
    int mult3 = static_cast<int>(definition.Mult3Name.size());
    if (ContestLogFile != nullptr) {
        ContestLogFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            const TContestQsoRec& qso = ContestQsoRec();
            rcvd = std::max(rcvd, TrimmedLength(GetRcvdExchange(qso)));
            sent = std::max(sent, TrimmedLength(GetSentExchange(qso)));
            call = std::max(call, TrimmedLength(FieldStr(qso.Call)));
            points = std::max(points, TrimmedLength(FormatLongPicture("#####", qso.Points)));
            mult1 = std::max(mult1, TrimmedLength(FieldStr(qso.Mult1)));
            mult2 = std::max(mult2, TrimmedLength(FieldStr(qso.Mult2)));
            // Mult3 can hold the second call of two-call mode, so it is measured only where the
            // contest has a third multiplier.
            if (!definition.Mult3Name.empty()) mult3 = std::max(mult3, TrimmedLength(FieldStr(qso.Mult3)));
            ContestLogFile->ReadNext(1);
        }
    }
    TContestColumns c;
    // Of the two extra places one goes to the blank that ListExchangeGroup puts behind the report,
    // the other is a gap. An exchange of 10 characters gets 12 places: 3, a blank, and 8 for the
    // remaining 7.
    c.Rcvd = std::max(rcvd + 2, 9);
    c.Sent = std::max(sent + 2, 9);
    c.Call = std::max(call + 2, 8);
    c.Points = std::max(points, 1);
    c.Mult1 = mult1 + 2;
    c.Mult2 = mult2 + 2;
    c.Mult3 = mult3 + 2;
    return c;
}

// Opens and closes the setup file itself. If it cannot be opened or has no first record, the
// address fields stay as constructed, and the exports carry on with them.
TContestAddress ReadContestAddress() {
    TContestAddress address;
    if (!OpenSetupFile()) return address;
    SetupFile->ReadFirst(1);
    if (DbShellStatus == 0 && SetupBuffer != nullptr) {
        address.Street = TrimWhite(FieldStr(SetupBuffer->OwnStreet));
        address.Town = TrimWhite(FieldStr(SetupBuffer->OwnTown));
        address.Country = TrimWhite(FieldStr(SetupBuffer->OwnCountry));
    }
    CloseSetupFile();
    return address;
}

std::string ContestBandColumn(char band) {
    std::string text = BandCodeToText(band, false);
    // Drops the last character of the band text to save a place; the test is needed because
    // pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return PadStr(text, 4);
}

std::string ContestAdifBand(char band) {
    return BandCodeToText(band, true);
}

// Cuts at the first semicolon only: "A;B;C" gives the name "A" and the place "B;C". A text without
// a semicolon counts as the place alone.
void SplitNameQth(const std::string& nameQth, std::string& name, std::string& qth) {
    const size_t semicolon = nameQth.find(';');
    if (semicolon == std::string::npos) {
        name.clear();
        qth = nameQth;
        return;
    }
    name = nameQth.substr(0, semicolon);
    qth = nameQth.substr(semicolon + 1);
}

std::string ContestCategoryText(const TContestDefinition& definition, uint8_t category) {
    // Categories count from 1; 0 and numbers beyond the list give an empty text, which the
    // Cabrillo header then leaves out.
    if (category < 1 || category > definition.Categories.size()) return std::string();
    return definition.Categories[category - 1].CategoryText;
}

// ---- the writer ----

bool WriteStdQsoList(uint8_t kind, std::string* file, TContestPrintTarget* printer, int leftMargin,
                     int lineHeight, long double resolution, TContestDefinition definition) {
    // Returns true when nothing or not everything was written (no open log, impossible totals,
    // header refused) and false after a complete run.
    if (ContestLogFile == nullptr) return true;
    TStdQsoListRun run;
    run.Context.Kind = kind;
    // Exactly one target is kept according to the kind, so the output functions can tell printing
    // from writing by the pointers alone.
    run.Context.File = kind == QsoListPrinted ? nullptr : file;
    run.Context.Printer = kind == QsoListPrinted ? printer : nullptr;
    run.Context.LeftMargin = leftMargin;
    run.Context.LineHeight = lineHeight;
    run.Context.Resolution = resolution;
    run.Definition = std::move(definition);
    run.Totals = SumContestTotals(ContestHeaderRec(), ContestConfigRec());
    // Every list but ADIF prints the totals.
    if (!run.Totals.Possible && kind != QsoListAdif) {
        ShowInfo(ContestImpossibleTotalsText());
        return true;
    }
    // An ADIF export gets this far even with impossible totals, since it shows none; the score is
    // then not computed.
    if (run.Totals.Possible)
        run.Score = static_cast<int32_t>(
            std::clamp<int64_t>(ContestStoredScore(run.Definition, ContestHeaderRec(), ContestConfigRec()),
                                INT32_MIN, INT32_MAX));
    // Has to come before the header, which already uses the widths for its captions.
    run.Columns = MeasureContestColumns(run.Definition);
    if (!WriteStdExportHeader(run)) return true;
    return !WriteStdExportQsos(run);
}

std::string ContestGeneratorLine(const TContestDefinition& definition) {
    if (IsStandAloneContestProgram())
        return "Belvon " + definition.EditionTitle + " " + std::string(ContestMakerWebAddress);
    return "Belvon Quorvante " + std::string(ContestWebAddress);
}

std::string ContestCreatedBy(const TContestDefinition& definition) {
    return IsStandAloneContestProgram() ? definition.EditionTitle : std::string("Belvon Quorvante");
}

std::string ContestMadeWithLine(const TContestDefinition& definition) {
    if (IsStandAloneContestProgram())
        return "Dieses ContestLog wurde mit " + definition.EditionTitle + " erstellt. (" +
               std::string(ContestMakerWebAddress) + ")";
    return "Dieses ContestLog wurde mit Quorvante erstellt. (" + std::string(ContestWebAddress) + ")";
}

// Called once at the start of a list and again by BreakPage in the middle of the QSO loop. The
// part for printed lists must therefore not read the log file, as that would move the loop's
// position.
bool WriteStdExportHeader(TStdQsoListRun& run) {
    ContestOutputContext& ctx = run.Context;
    const TContestDefinition& def = run.Definition;
    const TContestHeaderRec& header = ContestHeaderRec();
    switch (ctx.Kind) {
    case QsoListAdif:
        ContestFileLine(ctx, "ADIF-Export generated with " + ContestGeneratorLine(def));
        ContestFileLine(ctx, "<EOH>");
        return true;
    case QsoListStf: {
        ContestFileLine(ctx, "STF1");
        ContestFileLine(ctx, "#Data written " +
                                 Quoted(FormatToday(DatePictureLong) + "  " + FormatNowTime(TimePictureHM)));
        ContestFileLine(ctx, "#STF-Export generated with " + ContestGeneratorLine(def));
        ContestFileLine(ctx, "");
        ContestFileLine(ctx, "Header");
        ContestFileLine(ctx, "Contest      " + Quoted(TrimWhite(FieldStr(header.LogName))));
        ContestFileLine(ctx, "MyCall       " + Quoted(TrimWhite(FieldStr(header.OwnCallInLog))));
        ContestFileLine(ctx, "Category     " + Quoted(ContestCategoryText(def, header.Category)));
        const TContestAddress address = ReadContestAddress();
        ContestFileLine(ctx, "Address      " + Quoted(TrimWhite(OwnName)));
        ContestFileLine(ctx, "Address      " + Quoted(address.Street));
        ContestFileLine(ctx, "Address      " + Quoted(address.Town));
        if (!address.Country.empty()) ContestFileLine(ctx, "Address      " + Quoted(address.Country));
        int32_t claimed = 0;
        // The claimed number is the Serial of the last record in order 13, or 0 when the read
        // fails. This read moves the position, which does no harm here because the QSO loop starts
        // with its own ReadFirst.
        ContestLogFile->ReadLast(13);
        if (DbShellStatus == 0) claimed = ContestQsoRec().Serial;
        ContestFileLine(ctx, "ClaimedQSO   " + Picture("#######", claimed));
        ContestFileLine(ctx, "ClaimedPts   " + Picture("#######", run.Totals.Points));
        if (def.MultFlags.any()) {
            ContestFileLine(ctx, "ClaimedMult  " + Picture("#######", run.Totals.MultName1));
            ContestFileLine(ctx, "ClaimedMult2 " + Picture("#######", run.Totals.MultName2));
            if (run.Totals.MultName3 > 0)
                ContestFileLine(ctx, "ClaimedMult3 " + Picture("#######", run.Totals.MultName3));
        }
        ContestFileLine(ctx, "ClaimedScore " + Picture("#########", run.Score));
        ContestFileLine(ctx,
                        "QsoOrder     " + Quoted("Date Time Band Mode Call SRst Sent ISent RRst Rcvd IRcvd"));
        ContestFileLine(ctx, "EndHeader");
        ContestFileLine(ctx, "");
        ContestFileLine(ctx, "QsoList");
        return true;
    }
    case QsoListCabrillo: {
        // Cabrillo 3.0 as the contest robots read it: version first, then the station and the score.
        const std::string call = OwnCallOfLog();
        ContestFileLine(ctx, "START-OF-LOG: 3.0");
        ContestFileLine(ctx, "CALLSIGN: " + call);
        ContestFileLine(ctx, "CONTEST: " + TrimWhite(def.ContestName));
        ContestFileLine(ctx, "CLAIMED-SCORE: " + Picture("#########", run.Score));
        ContestFileLine(ctx, "OPERATORS: " + call);
        const TContestAddress address = ReadContestAddress();
        ContestFileLine(ctx, "NAME: " + TrimWhite(OwnName));
        ContestFileLine(ctx, "ADDRESS: " + address.Street);
        ContestFileLine(ctx, "ADDRESS: " + address.Town);
        if (!address.Country.empty()) ContestFileLine(ctx, "ADDRESS: " + address.Country);
        ContestFileLine(ctx, "CREATED-BY: " + ContestCreatedBy(def));
        const std::string category = TrimWhite(ContestCategoryText(def, header.Category));
        // The category goes out as free text, since it is the contest's own wording and not one of
        // Cabrillo's category keywords.
        if (!category.empty()) ContestFileLine(ctx, "SOAPBOX: " + category);
        return true;
    }
    default:
        break;
    }
    // Printed list and E-Log list.
    ContestTopOfPage(ctx);
    std::string title = ListTitle(run);
    if (ctx.Printing()) title += "Page :" + FormatLongPicture("####", ctx.Printer->PageNumber());
    ContestSetBold(ctx, true);
    ContestOutLine(ctx, title, true, true);
    ContestSetBold(ctx, false);
    ContestOutLine(ctx, " ", true, true);
    ContestOutLine(ctx, ListHeads(run), true, true);
    return true;
}

// Writes the records in order 4, then the ending its format needs: a closing keyword for STF and
// Cabrillo, none for ADIF, the totals for the lists.
bool WriteStdExportQsos(TStdQsoListRun& run) {
    ContestOutputContext& ctx = run.Context;
    // Decided once before the loop, so that all records of an export are treated alike; for code
    // 'A' the question is not even asked.
    if (ctx.Kind == QsoListAdif) {
        // Code 'A' always exports the reports alone.
        run.RstOnly = ContestHeaderRec().ContestCode == 'A' ||
                      AskYesNo("Von der Kontrollnummer nur RS(T) exportieren?");
    }
    // Leaves a blank line between the captions and the first QSO, and checks the page on both
    // sides of it.
    if (ctx.Kind == QsoListPrinted) {
        BreakPage(run);
        ContestOutLine(ctx, " ", true, true);
        BreakPage(run);
    }
    ContestLogFile->ReadFirst(4);
    while (DbShellStatus == 0) {
        // A copy, so the record stays the same while its line is built, whatever happens to the
        // shared buffer.
        const TContestQsoRec qso = ContestQsoRec();
        if (!IsQsyRecord(qso)) {
            switch (ctx.Kind) {
            case QsoListStf:
                ContestOutLine(ctx, StfLine(run, qso), true, true);
                break;
            case QsoListAdif:
                ContestOutLine(ctx, AdifLine(run, qso), true, true);
                break;
            case QsoListCabrillo:
                ContestFileLine(ctx, CabrilloLine(qso));
                break;
            default: {
                BreakPage(run);
                const std::string line = ListLine(run, qso);
                // Measured without trailing blanks, so the footer lines up with the visible end of
                // the longest line.
                run.LongestLine = std::max(run.LongestLine, TrimmedLength(line));
                ContestOutLine(ctx, line, true, true);
                break;
            }
            }
        }
        // Also reached for skipped band changes; it must use the same order as ReadFirst above, or
        // the walk would leave its sequence.
        ContestLogFile->ReadNext(4);
    }
    switch (ctx.Kind) {
    case QsoListStf:
        ContestFileLine(ctx, "EndQSOList");
        break;
    case QsoListCabrillo:
        ContestFileLine(ctx, "END-OF-LOG:");
        break;
    case QsoListAdif:
        break;
    default:
        WriteFooter(run);
        break;
    }
    return true;
}
