/*
 * Writes the cover sheet of a contest log as lines of text, to a file string or a printer.
 * WriteStdSummary fills an output context, stops with a message when the stored totals are
 * impossible, and otherwise hands the context to TCoverWriter, whose Write emits the sheet from
 * top to bottom through Line. The scores come from the header and configuration buffers, not from
 * a fresh count of the QSOs. The log itself is read for contest code 'G' alone, to name two extra
 * multipliers. ProgLanguage selects English or German wording, and several blocks differ between
 * the two in layout as well as in text.
 */
#include "contest/contestcover.h"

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
#include <climits>

namespace {

const std::string Indent(10, ' ');

// Trims the padded number so that it can stand inside a sentence such as the final score. The band
// table calls FormatLongPicture directly instead, because its columns need the padding.
std::string Picture(const char* mask, int32_t value) {
    return TrimWhite(FormatLongPicture(mask, value));
}

// Saturates instead of wrapping: 3000 multipliers times 1,000,000 points is 3,000,000,000, which
// comes back as 2147483647. The product must already be 64 bits wide when it arrives here.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Lives for one sheet. It keeps references to the context, the definition and the global header
// and configuration buffers, so these must stay valid and must not be reloaded with another log
// while Write runs. The language is taken once, at construction.
class TCoverWriter {
public:
    TCoverWriter(ContestOutputContext& context, const TContestDefinition& definition)
        : Ctx(context), Def(definition), Header(ContestHeaderRec()), Config(ContestConfigRec()),
          English(ProgLanguage == 0) {}

    void Write() {
        const TContestAddress address = ReadContestAddress();
        ContestTopOfPage(Ctx);
        Blank();
        Blank();
        Blank();
        ContestSetBold(Ctx, true);
        Line(PadStr("Name:", 12) + OwnName);
        Line(PadStr(English ? "Address:" : "Anschrift:", 12) + address.Street);
        Line((English ? std::string(12, ' ') : PadStr("Ort:", 12)) + address.Town);
        Blank();
        ContestSetBold(Ctx, false);
        // English has a country line and German a blank one in its place, so both address blocks
        // take the same number of lines.
        if (English)
            Line(PadStr("Country:", 12) + address.Country);
        else
            Blank();
        Blank();
        ContestSetBold(Ctx, true);
        Line(CenterText(Def.ContestName, 60));
        ContestSetBold(Ctx, false);
        Blank();
        ContestSetBold(Ctx, true);
        Line(StationLine());
        Line("");
        // Category 0 means that none was chosen. An empty line then keeps the place, so the rest
        // of the sheet does not move up.
        if (Header.Category > 0)
            Line((English ? PadStr("Category:", 10) : PadStr("Teilnahmeart:", 14)) +
                 ContestCategoryText(Def, Header.Category));
        else
            Line("");
        ContestSetBold(Ctx, false);
        Blank();
        const char code = Header.ContestCode;
        if (code == 'Z') {
            Line(std::string("IPARC-Mitglied: ") + (Header.SpecialAnswer != 0 ? "Ja" : "Nein"));
            Blank();
        }
        // For this contest OdxKm holds the entrant group (0, 1 or 2) and not a distance. A value
        // outside these leaves the text after "Wertungsgruppe:" empty.
        if (code == 'Y') {
            std::string group;
            if (Header.OdxKm == 0) group = "S: Single = Single OP/Single TX";
            if (Header.OdxKm == 1) group = "M: Multi = Multi OP/Single TX";
            if (Header.OdxKm == 2) group = "SWL";
            Line("Wertungsgruppe: " + group);
            Blank();
        }
        // When multipliers count once for the whole contest, they cannot be split by band, so the
        // table gives way to a blank line.
        if (Def.MultsPerContest == 0)
            BandTable();
        else
            Blank();
        Blank();
        Line(Indent + (English ? "Final Score:" : "Endergebnis:") + "  " + ScoreText());
        Line(Underline());
        Blank();
        if (code == 'G') ExtraMultNote();
        Declaration();
        Blank();
        if (English)
            EnglishSignature(address.Town);
        else
            GermanSignature(address.Town);
    }

private:
    ContestOutputContext& Ctx;
    const TContestDefinition& Def;
    const TContestHeaderRec& Header;
    const TContestConfigRec& Config;
    bool English;

    void Line(const std::string& text) { ContestOutLine(Ctx, text, true, true); }
    void Blank() { Line(" "); }

    // Builds one line of fixed fields. A listener contest shows the SWL number in place of the
    // call. The German line has an extra field for the DOK, or for the LDK with code 'A', and
    // gives the call 13 columns instead of 20.
    std::string StationLine() const {
        std::string line;
        if (English) {
            line = Def.TwoCallMode ? PadStr("SWL:", 10) + PadStr(SwlNumber, 20)
                                   : PadStr("Callsign:", 10) + PadStr(OwnCall, 20);
        } else {
            line = Def.TwoCallMode ? PadStr("SWL:", 6) + PadStr(SwlNumber, 20)
                                   : PadStr("Call:", 6) + PadStr(OwnCall, 13);
            if (Header.ContestCode == 'A')
                line += PadStr("LDK:", 5) + PadStr(FieldStr(Header.OwnLdk), 15);
            else
                line += PadStr("DOK:", 5) + PadStr(FieldStr(Header.OwnDok), 15);
        }
        return line + PadStr("Loc:", 5) + PadStr(OwnLocator, 9);
    }

    std::string Underline() const { return Indent + std::string(Def.ScoreSumOfBands ? 55 : 47, '_'); }

    // Prints one row per band slot. Slots count from 1 while the band letters count from 0, so
    // slot 1 belongs to Bands[0]. With scores held in the configuration record up to 100 slots are
    // looked at, otherwise 7, and in neither case more than the definition has bands.
    void BandTable() {
        std::string heading =
            Indent + PadLeft("Band", 8) + "    QSO  " + (English ? " Points  " : " Punkte  ");
        if (!Def.Mult1Name.empty()) heading += PadLeft(Def.Mult1Name, 8);
        if (!Def.Mult2Name.empty()) heading += PadLeft(Def.Mult2Name, 10);
        if (!Def.Mult3Name.empty()) heading += PadLeft(Def.Mult3Name, 10);
        if (Def.ScoreSumOfBands) heading += "    Gesamt";
        Line(heading);
        const bool sections = Header.ScoreInConfig != 0;
        const int slots = std::min<int>(sections ? 100 : 7, static_cast<int>(Def.Bands.size()));
        for (int i = 1; i <= slots; ++i) {
            const char letter = Def.Bands[static_cast<size_t>(i - 1)];
            // A zero letter marks an unused slot. It is skipped without renumbering, so the later
            // slots still fetch their own scores.
            if (letter == 0) continue;
            const TContestSlotScore s = ContestSlotScore(Header, Config, i);
            std::string row = Indent + PadLeft(BandCodeToText(letter, false), 8) +
                              FormatLongPicture("#######", s.Qsos) + "  " +
                              FormatLongPicture("#######", s.Points) + "  ";
            if (!Def.Mult1Name.empty()) row += FormatLongPicture("#######", s.MultName1) + "   ";
            if (!Def.Mult2Name.empty()) row += FormatLongPicture("#######", s.MultName2) + "   ";
            // The third multiplier and the band total are printed only for scores held in the
            // configuration record. With 200 points, 15 multipliers give a total of 3000 and no
            // multiplier gives 200. One factor is widened to 64 bits before the multiplication, so
            // the product cannot overflow before it is clamped.
            if (sections) {
                if (!Def.Mult3Name.empty()) row += FormatLongPicture("#######", s.MultName3) + "   ";
                // A band without multipliers counts its points, as in the final score.
                if (Def.ScoreSumOfBands)
                    row += "  " + FormatLongPicture("######", s.Mults < 1
                                                                  ? s.Points
                                                                  : Clamp32(int64_t{s.Mults} * s.Points));
            }
            Line(row);
        }
        Line(Underline());
        // The sum row is left out when the contest adds up band totals, since each row then
        // already ends with its own share of the final score.
        if (!Def.ScoreSumOfBands) {
            const TContestStoredTotals t = SumContestTotals(Header, Config);
            std::string sum = Indent + PadStr("Summe", 8) + FormatLongPicture("#######", t.Qsos) + "  " +
                              FormatLongPicture("#######", t.Points) + "  ";
            if (!Def.Mult1Name.empty()) sum += FormatLongPicture("#######", t.MultName1) + "   ";
            if (!Def.Mult2Name.empty()) sum += FormatLongPicture("#######", t.MultName2) + "   ";
            if (!Def.Mult3Name.empty()) sum += FormatLongPicture("#######", t.MultName3) + "   ";
            Line(sum);
            Line(Underline());
        }
    }

    // Chooses the wording by the kind of scoring, and the order of the tests matters: the sum of
    // bands comes first, then a contest without multiplier flags, which shows its points alone.
    // With 1200 points, 35 multipliers and a stored score of 42000 the last form reads "1200
    // Punkte x 35 Multi = 42000 Punkte".
    std::string ScoreText() const {
        const TContestStoredTotals t = SumContestTotals(Header, Config);
        const int32_t score = Clamp32(ContestStoredScore(Def, Header, Config));
        const std::string unit = English ? "  Points" : " Punkte";
        const std::string points = Picture("#######", t.Points);
        const std::string mults = Picture("#######", t.Mults);
        if (Def.ScoreSumOfBands) return FormatLongPicture("######", score);
        if (Def.MultFlags.none()) return points + unit;
        // The points are not shown as a product here, so the multipliers follow in brackets. Code
        // 'P' names them as postcode areas and prints no separate result.
        if (Def.ScoreIsPoints) {
            if (Header.ContestCode == 'P')
                return points + (English ? " Points /  " : " Punkte /  ") + mults + " PLZ-Bereiche";
            return points + (English ? " Points (" : " Punkte (") + mults +
                   " Multi) = " + Picture("#########", score) + unit;
        }
        return points + (English ? " Points x " : " Punkte x ") + mults +
               " Multi = " + Picture("#########", score) + unit;
    }

    // Walks the whole log in the order of index 1 and looks for the multipliers F46 and HT05. The
    // loop ends at the first nonzero DbShellStatus. Each read replaces the record in the shared
    // QSO buffer, so a caller that needs the record standing there must keep it first. Without an
    // open log, or without a hit, nothing is printed.
    void ExtraMultNote() {
        bool f46 = false, ht05 = false;
        if (ContestLogFile != nullptr) {
            ContestLogFile->ReadFirst(1);
            while (DbShellStatus == 0) {
                const std::string mult = TrimWhite(FieldStr(ContestQsoRec().Mult1));
                f46 = f46 || mult == "F46";
                ht05 = ht05 || mult == "HT05";
                ContestLogFile->ReadNext(1);
            }
        }
        std::string note;
        if (f46 && ht05)
            note = "Multiberechnung inklusive Zusatzmultipunkte F46 und HT05";
        else if (f46)
            note = "Multiberechnung inklusive Zusatzmultipunkt F46";
        else if (ht05)
            note = "Multiberechnung inklusive Zusatzmultipunkt HT05";
        if (note.empty()) return;
        Line(Indent + note);
        Blank();
    }

    void Declaration() {
        if (English) {
            Line("I affirm that I have observed all rules of ");
            Line(Def.ContestName + ".");
            return;
        }
        // The umlauts are written as single-byte escapes. A hex escape takes in every hex digit
        // that follows, so text that goes on with a digit or a letter from a to f would need a
        // split literal.
        Line("Ich erkl\xE4re, dass ich die Regeln f\xFCr \"" + Def.ContestName + "\"");
        Line("beachtet und die Lizenzbestimmungen meines Landes eingehalten habe.");
        Line("Die Angaben des Logs entsprechen der Wahrheit.");
    }

    // The line so far is written and a blank line follows; the next part starts a new line.
    void Break(std::string& line, const std::string& next) {
        Line(line);
        Blank();
        line = next;
    }

    // Joins town, date and call on one line as long as it stays below 80 characters, and uses
    // Break where it would not. With " City:" and 16 characters kept for the date, a town of up to
    // 57 characters still has the date beside it.
    void EnglishSignature(const std::string& town) {
        const std::string today = FormatToday(DatePictureLong);
        std::string line = " City:" + town;
        if (line.size() + 16 < 80)
            line += " Date " + today;
        else
            Break(line, "Date " + today);
        const std::string swl = TrimWhite(SwlNumber), call = TrimWhite(OwnCall);
        if (Def.TwoCallMode) {
            if (swl.size() + line.size() + 6 < 80)
                line += " SWL  " + swl;
            else
                Break(line, " SWL  " + swl);
        } else {
            if (call.size() + line.size() + 6 < 80)
                line += " Call " + call;
            else
                Break(line, " Call " + call);
        }
        const std::string sign = Ctx.Printing() ? "Sign _______________" : "";
        // A line of up to 49 characters is padded to column 50 and takes the signature rule beside
        // it. A longer one is written first and the rule gets its own line. In a file the rule is
        // empty.
        if (line.size() + 20 < 70) {
            line = PadStr(line, 50) + sign;
        } else {
            Line(line);
            Blank();
            Blank();
            line = sign;
        }
        ContestSetBold(Ctx, true);
        Line(line);
        ContestSetBold(Ctx, false);
        Blank();
        Blank();
        Line("Printed with Quorvante " + std::string(ContestWebAddress));
    }

    void GermanSignature(const std::string& town) {
        const std::string today = FormatToday(DatePictureLong);
        std::string line = "Ort: " + town;
        if (line.size() + 18 < 80)
            line += "     Datum: " + today;
        else
            Break(line, "Datum: " + today);
        const std::string swl = TrimWhite(SwlNumber), call = TrimWhite(OwnCall);
        if (Header.Category == 4) {
            if (swl.size() + line.size() + 6 < 80)
                line += "     SWL :" + swl;
            else
                Break(line, "SWL :" + swl);
        } else {
            if (call.size() + line.size() + 9 < 80)
                line += "   Call: " + call;
            else
                Break(line, " Call: " + call);
        }
        // The rule fits beside up to 42 characters. "Ort: Kiel" with a ten-character date and a
        // six-character call already makes 46, so the signature then moves to a line of its own.
        if (line.size() + 27 < 70) {
            line = PadStr(line, 43) + (Ctx.Printing() ? "Unterschrift _______________" : "");
        } else {
            Line(line);
            Blank();
            line = Ctx.Printing() ? "Unterschrift _______________" : " ";
        }
        Line(line);
        if (Ctx.Printing()) Blank();
        Line(ContestMadeWithLine(Def));
        Blank();
        Blank();
        Blank();
    }
};

} // namespace

// A printer takes precedence: when one is given, the file pointer is dropped and the string stays
// untouched. Returns false once the sheet is written, and true when it was refused.
bool WriteStdSummary(std::string* file, TContestPrintTarget* printer, int leftMargin, int lineHeight,
                     long double resolution, TContestDefinition definition) {
    ContestOutputContext context;
    context.File = printer != nullptr ? nullptr : file;
    context.Printer = printer;
    context.LeftMargin = leftMargin;
    context.LineHeight = lineHeight;
    context.Resolution = resolution;
    // Checked before the first line goes out, so impossible totals leave no half-written sheet
    // behind.
    if (!SumContestTotals(ContestHeaderRec(), ContestConfigRec()).Possible) {
        ShowInfo(ContestImpossibleTotalsText());
        return true;
    }
    TCoverWriter(context, definition).Write();
    return false;
}
