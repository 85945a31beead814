/*
 * Turns the Christmas contest log into text: a cover sheet with the claimed score, and the QSO
 * list as a table, as STF or as ADIF. Every output line passes through one routine that draws it
 * on the printer or appends it to a string. Points and multipliers come from the band summary in
 * the shared contest header, not from adding up the QSOs read, so that summary has to be up to
 * date beforehand. The list export walks the open log file through the shared QSO buffer and puts
 * the buffer's old contents back at the end. File output opens the QSO file by the header's log
 * number, so the header must already be loaded.
 */
#include "contest/xmasoutput.h"

#include "contest/contesttext.h"
#include "contest/xmasrules.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"


namespace {

const std::string Indent(10, ' ');
const std::string Rule(51, '_');

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// The range check is needed because substr throws when the start lies beyond the end; a short text
// gives an empty part instead.
std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The sums are kept in 64 bits but the picture routine takes 32, so a value must fit in an int32_t
// to be shown correctly.
std::string Picture(const char* mask, int64_t value) {
    return FormatLongPicture(mask, static_cast<int32_t>(value));
}

std::string Trimmed(const char* mask, int64_t value) {
    return TrimWhite(Picture(mask, value));
}

// Band changes are stored as records among the QSOs. A zero byte and a blank both mean an ordinary
// QSO.
bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

// A line at column 1 of the file, or at (x, y) on the printer; y moves on by a line.
void Line(ContestOutputContext& ctx, const std::string& text) {
    ctx.X = ctx.LeftMargin;
    // The printer wins when both targets are set. With neither, the text goes nowhere but the
    // position still moves on.
    if (ctx.Printer != nullptr)
        ctx.Printer->DrawText(ctx.X, ctx.Y, text);
    else if (ctx.File != nullptr)
        *ctx.File += text + "\r\n";
    ctx.Y += ctx.LineHeight;
}

// The sums of both band slots of the header summary.
struct TXmasTotals {
    // Mults is added up from its own header field, not from Doks, Codes and Prefixes. The score
    // uses Mults while the breakdowns print the other three, so the two agree only as long as the
    // header keeps them consistent.
    int64_t Qsos = 0, Points = 0, Mults = 0, Doks = 0, Codes = 0, Prefixes = 0;
};

// Adds the slots before anything is multiplied: 100 points with 20 multipliers on one band and 50
// with 15 on the other score 150 x 35 = 5250, not 2000 + 750.
TXmasTotals Totals(const TContestHeaderRec& h) {
    TXmasTotals t;
    for (int i = 0; i < 2; ++i) {
        t.Qsos += h.BandQsos[i];
        t.Points += h.BandPoints[i];
        t.Mults += h.BandMults[i];
        t.Doks += h.BandMultName1[i];
        t.Codes += h.BandOfficialCodes[i];
        t.Prefixes += h.BandMultName2[i];
    }
    return t;
}

std::string YearOf(int32_t day) {
    return FormatDatePicture("yyyy", day);
}

std::string BandColumn(char band) {
    std::string text = BandCodeToText(band, false);
    // Drops the last character of the band text, so "80m" would become " 80" padded to four
    // characters. The check matters because pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return PadStr(" " + text, 4);
}

// ---- the QSO list ----

struct TXmasRun {
    ContestOutputContext Context;
    // Filled once before the header is written, since the STF header states the claimed score
    // ahead of the first QSO.
    TXmasTotals Sums;
};

// ADIF and STF return from inside the switch; the list kinds fall out of it to the page title and
// column heads. For these it runs again on each new page.
void WriteHeader(TXmasRun& run) {
    ContestOutputContext& ctx = run.Context;
    const TContestHeaderRec& header = ContestHeaderRec();
    switch (ctx.Kind) {
    case XmasListAdif:
        Line(ctx, "ADIF-Export generated with Belvon Quorvante " + std::string(ContestWebAddress));
        Line(ctx, "<EOH>");
        return;
    // The braces give address and claimed a scope of their own; without them the jump to the
    // default label would cross their initialisation and not compile.
    case XmasListStf: {
        Line(ctx, "STF1");
        Line(ctx,
             "#Data written " + Quoted(FormatToday(DatePictureLong) + "  " + FormatNowTime(TimePictureHM)));
        Line(ctx, "#STF-Export generated with Belvon Quorvante " + std::string(ContestWebAddress));
        Line(ctx, "");
        Line(ctx, "Header");
        Line(ctx, "Contest      " + Quoted(TrimWhite(FieldStr(header.LogName))));
        Line(ctx, "MyCall       " + Quoted(TrimWhite(FieldStr(header.OwnCallInLog))));
        // Categories 1 to 6 become the letters A to F, so 3 gives "C". With any other value the
        // line is left out.
        if (header.Category >= 1 && header.Category <= 6)
            Line(ctx, "Category     " + Quoted(std::string(1, static_cast<char>('A' + header.Category - 1))));
        const TContestAddress address = ReadContestAddress();
        Line(ctx, "Address      " + Quoted(TrimWhite(OwnName)));
        Line(ctx, "Address      " + Quoted(address.Street));
        Line(ctx, "Address      " + Quoted(address.Town));
        if (!address.Country.empty()) Line(ctx, "Address      " + Quoted(address.Country));
        int32_t claimed = 0;
        // The claimed QSO count is the serial number of the last record under this key, not the
        // header's sum, and stays 0 when the read fails. The read replaces the contents of the QSO
        // buffer, which the caller has saved.
        ContestLogFile->ReadLast(13);
        if (DbShellStatus == 0) claimed = ContestQsoRec().Serial;
        const TXmasTotals& t = run.Sums;
        Line(ctx, "ClaimedQSO   " + Trimmed("#######", claimed));
        Line(ctx, "ClaimedPts   " + Trimmed("#######", t.Points));
        // DOKs and special codes are claimed together as the first multiplier, prefixes separately
        // as the second.
        Line(ctx, "ClaimedMult  " + Trimmed("#######", t.Doks + t.Codes));
        Line(ctx, "ClaimedMult2 " + Trimmed("#######", t.Prefixes));
        Line(ctx, "ClaimedScore " + Trimmed("#########", t.Points * t.Mults));
        // Names the columns of the QSO lines in order. StfLine has to write its values in the same
        // order.
        Line(ctx, "QsoOrder     " + Quoted("Date Time Band Mode Call SRst Sent ISent RRst Rcvd IRcvd"));
        Line(ctx, "EndHeader");
        Line(ctx, "");
        Line(ctx, "QsoList");
        return;
    }
    default:
        break;
    }
    ContestTopOfPage(ctx);
    // The fixed text takes 36 characters, which leaves 17 for the call. Padding to 77 puts the
    // page number at column 78.
    std::string title = PadStr(Cut("DARC-WEIHNACHTSWETTBEWERB    CALL:  " + OwnCall, 53), 77);
    if (ctx.Printing()) title += "Page :" + FormatLongPicture("####", ctx.Printer->PageNumber());
    ContestSetBold(ctx, true);
    Line(ctx, title);
    ContestSetBold(ctx, false);
    Line(ctx, " ");
    std::string heads;
    for (const char* head : {"DATE    ", "UTC  ", "CALL      ", "BAND ", "MODE ", "SEND        ",
                             "RCVD         ", "DOK      ", "PRFX ", "POINTS"})
        heads += (heads.empty() ? "" : " ") + std::string(head);
    Line(ctx, heads);
}

// Called before a line is written, so that a new page starts with its header. It uses the printer
// without checking it, and so relies on the page being reported full only when there is one.
void PageTest(TXmasRun& run) {
    if (!ContestPageFull(run.Context)) return;
    run.Context.Printer->NewPage();
    WriteHeader(run);
}

// The report and the rest of an exchange: characters 1-3 and 4-11.
void SplitGroup(const TContestQsoRec& qso, bool sent, std::string& report, std::string& rest) {
    // Joins the two stored fields before cutting, so the border between them does not matter:
    // "599K" and "12" give the report "599" and the rest "K12". An exchange of three characters or
    // fewer leaves the rest empty.
    const std::string exchange = sent ? FieldStr(qso.SentRstNr) + FieldStr(qso.SentExch2)
                                      : FieldStr(qso.RcvdRstNr) + FieldStr(qso.RcvdExch2);
    report = Part(exchange, 0, 3);
    rest = Part(exchange, 3, 8);
}

std::string ListLine(const TContestQsoRec& qso) {
    std::string report, rest;
    const std::string date =
        PadStr(qso.QsoDate < 1 ? std::string(6, ' ') : FormatDatePicture("ddmmyy", qso.QsoDate), 8);
    const std::string time =
        qso.QsoTime < 1 ? std::string(5, ' ') : FormatTimePicture("hhmm", qso.QsoTime) + " ";
    SplitGroup(qso, true, report, rest);
    // Report, blank and rest take at most 3 + 1 + 8 = 12 characters, which just fills the column.
    const std::string sent = PadStr(report + " " + rest, 12);
    SplitGroup(qso, false, report, rest);
    const std::string rcvd = PadStr(report + " " + rest, 13);
    // The widths follow the column heads in WriteHeader and must change with them. The band takes
    // four characters under a head of five, and the second blank before the points makes up for
    // it, so that they start at column 82 like their head.
    return date + " " + time + " " + PadStr(FieldStr(qso.Call), 10) + " " + BandColumn(qso.Band) + " " +
           PadStr(FieldStr(qso.Mode), 5) + " " + sent + " " + rcvd + " " + PadStr(FieldStr(qso.Mult3), 9) +
           " " + PadStr(FieldStr(qso.Mult1), 5) + " " + " " + FormatLongPicture("###", qso.Points) + "  ";
}

// An empty report or rest becomes a dash of the same width, so that no column disappears from the
// line. The parts take 3 + 1 + 4 + 1 + 8 = 17 characters, padded to 18.
std::string StfGroup(const std::string& report, const std::string& number, const std::string& rest) {
    const std::string r = TrimWhite(report).empty() ? std::string(" - ") : report;
    const std::string t = TrimWhite(rest).empty() ? std::string(" -      ") : rest;
    return PadStr(r + " " + number + " " + t, 18);
}

std::string StfLine(const TContestQsoRec& qso) {
    const std::string date =
        qso.QsoDate < 1 ? std::string("  -   ") : FormatDatePicture("yymmdd", qso.QsoDate);
    const std::string time = qso.QsoTime < 1 ? std::string("  - ") : FormatTimePicture("hhmm", qso.QsoTime);
    std::string call = FieldStr(qso.Call);
    if (call.empty()) call = "-";
    std::string mode = FieldStr(qso.Mode);
    if (mode.empty()) mode = " - ";
    std::string report, rest;
    SplitGroup(qso, true, report, rest);
    const std::string sent = StfGroup(report, FormatLongPicture("####", qso.Serial), rest);
    SplitGroup(qso, false, report, rest);
    // The received number is always written as 0, in the four-character width of the sent serial;
    // whatever was received stays in the report and the rest.
    const std::string rcvd = StfGroup(report, "   0", rest);
    return date + " " + time + " " + BandColumn(qso.Band) + " " + PadStr(mode, 5) + " " + PadStr(call, 12) +
           " " + sent + " " + rcvd;
}

// The length in the tag counts the bytes of the value without the blank after it: MODE with "CW"
// gives "<MODE:2>CW ". An empty value is still written, with length 0.
std::string AdifField(const std::string& tag, const std::string& value) {
    return "<" + tag + ":" + std::to_string(value.size()) + ">" + value + " ";
}

std::string AdifLine(const TContestQsoRec& qso) {
    std::string line;
    if (qso.QsoDate >= 1) line += "<QSO_DATE:8>" + FormatDatePicture("yyyymmdd", qso.QsoDate) + " ";
    // The time is written for every QSO, so a negative value is raised to 0 to keep the four
    // digits the tag promises. A missing date drops its field instead.
    line += "<TIME_ON:4>" + FormatTimePicture("hhmm", qso.QsoTime < 0 ? 0 : qso.QsoTime) + " ";
    line += AdifField("CALL", FieldStr(qso.Call));
    line += AdifField("RST_SENT", FieldStr(qso.SentRstNr) + FieldStr(qso.SentExch2));
    line += AdifField("RST_RCVD", FieldStr(qso.RcvdRstNr) + FieldStr(qso.RcvdExch2));
    line += AdifField("BAND", ContestAdifBand(qso.Band));
    line += AdifField("MODE", FieldStr(qso.Mode));
    line += AdifField("PTS", Trimmed("###", qso.Points));
    line += AdifField("DOK", TrimWhite(Cut(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8)));
    line += AdifField("PREFIX", TrimWhite(FieldStr(qso.Prefix)));
    line += AdifField("DXCC", TrimWhite(FieldStr(qso.DxccPrefix)));
    if (qso.Frequency > 0)
        line += AdifField("FREQ", TrimWhite(FormatRealPicture("#####.####", qso.Frequency)));
    std::string name, qth;
    SplitNameQth(FieldStr(qso.NameQth), name, qth);
    if (!name.empty()) line += AdifField("NAME", name);
    if (!qth.empty()) line += AdifField("QTH", qth);
    // An unset flag writes no field. The German J in either case becomes Y, and other flags pass
    // unchanged.
    const auto qsl = [&](const char* tag, char flag) {
        if (flag == 0 || flag == ' ') return;
        line += std::string("<") + tag + ":1>" + ((flag == 'J' || flag == 'j') ? 'Y' : flag) + " ";
    };
    qsl("QSL_SENT", qso.QslSent);
    qsl("QSL_RCVD", qso.QslRcvd);
    return line + "<EOR>";
}

void WriteQsos(TXmasRun& run) {
    ContestOutputContext& ctx = run.Context;
    const bool list = ctx.Kind == XmasListPrinted || ctx.Kind == XmasListELog;
    ContestLogFile->ReadFirst(4);
    while (DbShellStatus == 0) {
        // Works on a copy of the buffer, which the next read overwrites.
        const TContestQsoRec qso = ContestQsoRec();
        if (!IsQsy(qso)) {
            switch (ctx.Kind) {
            case XmasListStf:
                Line(ctx, StfLine(qso));
                break;
            case XmasListAdif:
                Line(ctx, AdifLine(qso));
                break;
            default:
                PageTest(run);
                Line(ctx, ListLine(qso));
                break;
            }
        }
        // Stands outside the QSY check: a skipped marker must still move the reading on, or the
        // loop would never end.
        ContestLogFile->ReadNext(4);
    }
    if (ctx.Kind == XmasListStf) {
        Line(ctx, "EndQSOList");
    } else if (list) {
        const TXmasTotals& t = run.Sums;
        // The closing block is four lines, two of them blank. Testing for all four at once keeps
        // the calculation and its result on one page.
        if (ContestPageFull(ctx, 4)) {
            ctx.Printer->NewPage();
            WriteHeader(run);
        }
        Line(ctx, " ");
        Line(ctx, std::string(65, ' ') + "(" + Picture("###", t.Doks + t.Codes) + " + " +
                      Picture("###", t.Prefixes) + ")" + " x " + Picture("####", t.Points));
        Line(ctx, " ");
        Line(ctx, std::string(74, ' ') + Picture("#####", t.Points * t.Mults) + " Punkte");
    }
}

} // namespace

bool XmasCoverIsGerman(const TContestHeaderRec& header) {
    // Categories 5 and 6 get the English cover even when the program runs in German.
    return ProgLanguage == 1 && header.Category != 5 && header.Category != 6;
}

// Needs only the header record and the address, and reads no QSO. The result is false for success,
// as in ExportXmasLog.
bool WriteXmasSummary(std::string* file, TContestPrintTarget* printer, int leftMargin, long double resolution,
                      int lineHeight) {
    ContestOutputContext ctx;
    ctx.File = printer != nullptr ? nullptr : file;
    ctx.Printer = printer;
    ctx.LeftMargin = leftMargin;
    ctx.LineHeight = lineHeight;
    ctx.Resolution = resolution;
    ContestTopOfPage(ctx);
    const bool onPrinter = printer != nullptr;
    const TContestHeaderRec& h = ContestHeaderRec();
    const bool german = XmasCoverIsGerman(h);
    const TContestAddress address = ReadContestAddress();
    const std::string year = YearOf(h.DateFrom);
    const TXmasTotals t = Totals(h);

    for (int i = 0; i < 3; ++i)
        Line(ctx, " ");
    ContestSetBold(ctx, true);
    Line(ctx, PadStr("Name:", 12) + OwnName);
    Line(ctx, PadStr(german ? "Anschrift:" : "Address:", 12) + address.Street);
    Line(ctx, PadStr("Ort:", 12) + address.Town);
    Line(ctx, " ");
    // The German cover has no country but writes a blank line in its place, so both versions keep
    // the same height.
    Line(ctx, german ? std::string(" ") : PadStr("Country:", 12) + address.Country);
    ContestSetBold(ctx, false);

    Line(ctx, " ");
    ContestSetBold(ctx, true);
    Line(ctx, CenterText("Weihnachtscontest " + year, 60));
    ContestSetBold(ctx, false);
    Line(ctx, " ");

    // Category 1 becomes "a" (1 + 96 = 97), 3 becomes "c". Category 0 means none chosen and prints
    // no letter.
    const std::string letter =
        h.Category == 0 ? std::string() : std::string(1, static_cast<char>(h.Category + 96));
    ContestSetBold(ctx, true);
    if (german)
        Line(ctx, PadStr("Call:", 6) + PadStr(OwnCall, 15) + PadStr("DOK:", 5) +
                      PadStr(FieldStr(h.OwnDok), 10) + PadStr("Teilnahmeart:", 14) + letter);
    else
        Line(ctx, PadStr("Callsign:", 10) + PadStr(OwnCall, 20) + PadStr("Category:", 10) + letter);
    ContestSetBold(ctx, false);
    Line(ctx, " ");

    Line(ctx, Indent + PadStr("Band", 8) + "    " + "QSO  " + PadStr(german ? " Punkte" : " Points", 9) +
                  "  DOK" + " Sonderkenner " + "Prefix");
    const auto row = [&](const std::string& band, int64_t qsos, int64_t points, int64_t doks, int64_t codes,
                         int64_t prefixes) {
        Line(ctx, Indent + PadStr(band, 8) + Picture("#######", qsos) + "  " + Picture("#######", points) +
                      "   " + Picture("###", doks) + "      " + Picture("###", codes) + "         " +
                      Picture("###", prefixes));
    };
    // Slot 0 of the header arrays is 80 m and slot 1 is 40 m.
    row("80 m", h.BandQsos[0], h.BandPoints[0], h.BandMultName1[0], h.BandOfficialCodes[0],
        h.BandMultName2[0]);
    row("40 m", h.BandQsos[1], h.BandPoints[1], h.BandMultName1[1], h.BandOfficialCodes[1],
        h.BandMultName2[1]);
    Line(ctx, Indent + Rule);
    row("Summe", t.Qsos, t.Points, t.Doks, t.Codes, t.Prefixes);
    Line(ctx, Indent + Rule);
    Line(ctx, " ");

    Line(ctx, Indent + (german ? "Endergebnis:" : "Final Score:") + "  " + Trimmed("######", t.Points) +
                  LangStr(" Punkte x ", " Points x ") + Trimmed("######", t.Mults) +
                  " Multi = " + Trimmed("#########", t.Points * t.Mults) + LangStr(" Punkte", "  Points"));
    Line(ctx, Indent + Rule);
    Line(ctx, " ");

    if (german) {
        // The escape is the single byte for the a-umlaut in Latin-1. It ends only because "r" is
        // no hex digit; before a letter from a to f the literal would have to be split.
        Line(ctx, "Ich erkl\xE4re, dass ich die Regeln des Weihnachtscontestes beachtet und die");
        Line(ctx, "Lizenzbestimmungen meines Landes eingehalten habe. Die Angaben des Logs");
        Line(ctx, "entsprechen der Wahrheit.");
    } else {
        Line(ctx, "I affirm that I have observed all rules of " + Quoted("Weihnachtscontest") + " ");
        Line(ctx, "Contest " + year + ".");
    }
    Line(ctx, " ");

    const std::string today = FormatToday(DatePictureLong);
    const std::string call = TrimWhite(OwnCall);
    if (german) {
        // Town, date, call and signature share a line as long as they fit; each check writes out
        // what has been gathered and starts afresh when the next part would make it too long. With
        // a town of 10 characters, a date of 10 and a call of 6 the line reaches 52, over 42, so
        // the signature moves to a line of its own.
        std::string line = "Ort: " + address.Town;
        if (line.size() > 62) {
            Line(ctx, line);
            Line(ctx, " ");
            line = "Datum:" + today;
        } else {
            line += "     Datum:" + today;
        }
        if (call.size() + line.size() > 73) {
            Line(ctx, line);
            Line(ctx, " ");
            line = "Call:";
        } else {
            line += "     Call:";
        }
        line += call;
        if (line.size() > 42) {
            Line(ctx, line);
            Line(ctx, " ");
            Line(ctx, " ");
            // Only paper gets a place to sign; in a file this part stays empty.
            line = onPrinter ? "Unterschrift _______________" : "";
        } else {
            line = PadStr(line, 43) + (onPrinter ? "Unterschrift _______________" : "");
        }
        Line(ctx, line);
        Line(ctx, " ");
        Line(ctx, "Dieses ContestLog wurde mit Quorvante erstellt. (" + std::string(ContestWebAddress) + ")");
    } else {
        // The same line building as in the German branch, with its own limits: 63 for the town, 73
        // with the call, and 49 before the signature, which otherwise starts at column 51.
        std::string line = " City:" + address.Town;
        if (line.size() > 63) {
            Line(ctx, line);
            Line(ctx, " ");
            line = "Date " + today;
        } else {
            line += " Date " + today;
        }
        if (call.size() + line.size() > 73) {
            Line(ctx, line);
            Line(ctx, " ");
            line = " Call ";
        } else {
            line += " Call ";
        }
        line += call;
        ContestSetBold(ctx, true);
        if (line.size() > 49) {
            Line(ctx, line);
            Line(ctx, " ");
            Line(ctx, " ");
            line = onPrinter ? "Sign _______________" : "";
        } else {
            line = PadStr(line, 50) + (onPrinter ? "Sign _______________" : "");
        }
        Line(ctx, line);
        ContestSetBold(ctx, false);
        Line(ctx, " ");
        Line(ctx, " ");
        Line(ctx, "Printed with Quorvante " + std::string(ContestWebAddress));
    }
    return false;
}

bool ExportXmasLog(uint8_t kind, std::string* file, TContestPrintTarget* printer, int leftMargin,
                   long double resolution, int lineHeight) {
    // True means failure here: without an open log file nothing is written.
    if (ContestLogFile == nullptr) return true;
    TXmasRun run;
    run.Context.Kind = kind;
    run.Context.File = kind == XmasListPrinted ? nullptr : file;
    run.Context.Printer = kind == XmasListPrinted ? printer : nullptr;
    run.Context.LeftMargin = leftMargin;
    run.Context.LineHeight = lineHeight;
    run.Context.Resolution = resolution;
    run.Sums = Totals(ContestHeaderRec());
    // The buffer may hold a QSO still being entered, and every read below overwrites it. The copy
    // must be taken before WriteHeader, which already reads a record for STF. Only the contents
    // are put back, not the reading position.
    const TContestQsoRec keep = ContestQsoRec();
    WriteHeader(run);
    if (kind == XmasListPrinted) PageTest(run);
    WriteQsos(run);
    ContestQsoRec() = keep;
    return false;
}

TContestFileResult WriteXmasOutputFile(uint8_t code, const std::string& path) {
    // Code 7 is the cover sheet; 8, 9 and 10 become the list kinds 1, 2 and 3 by subtracting 7, so
    // the values of the XmasList constants must keep to this order.
    if (code < 7 || code > 10) return TContestFileResult::NotCreated;
    return WriteWholeContestFile(path, [code](std::string& text) {
        if (!OpenContestQsoFile(ContestHeaderRec().LogNumber)) return false;
        const bool incomplete = code == 7 ? WriteXmasSummary(&text, nullptr, 1, 1.0L, 1)
                                          : ExportXmasLog(static_cast<uint8_t>(code - 7), &text, nullptr, 1, 1.0L, 1);
        // Closed before the result is looked at, so the file does not stay open when the export
        // fails.
        CloseContestQsoFile();
        // The writers report failure as true, while this callback reports success as true.
        return !incomplete;
    });
}
