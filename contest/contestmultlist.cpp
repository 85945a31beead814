/*
 * Writes two reports from the open log: a check list with one row per multiplier and one column
 * per band, and a band list with one line per QSO in a section per band. Each public function
 * fills an output context and runs a writer that keeps references to it and to the definition. The
 * writers walk the log by a key that brings the records of a group together. Before a row or
 * section line they test for a full page, and if needed start a new one and repeat the heading.
 */
#include "contest/contestmultlist.h"

#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <array>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// substr throws when the start lies beyond the end of the text, so a short exchange gives an empty
// part instead.
std::string Part(const std::string& text, size_t from, size_t count = std::string::npos) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

std::string OwnStation(const TContestDefinition& definition) {
    return definition.TwoCallMode ? SwlNumber : OwnCall;
}

// Printer is null when the list goes to a file, so the Printing test has to come before its use.
std::string PageSuffix(const ContestOutputContext& ctx) {
    return ctx.Printing() ? "Page :" + FormatLongPicture("####", ctx.Printer->PageNumber()) : std::string();
}

// ---- multiplier check list ----

class TMultListWriter {
public:
    TMultListWriter(ContestOutputContext& context, const TContestDefinition& definition)
        : Ctx(context), Def(definition) {}

    // Flags 4 and 8 are MfDok and MfArea of contestmult.h, and 2 is MfDxcc. A definition with both
    // groups gets two blocks under one heading, DOKs first.
    void Write() {
        Header();
        if (Def.MultFlags.test(4) || Def.MultFlags.test(8)) WritePart(18, true);
        if (Def.MultFlags.test(2)) WritePart(5, false);
    }

    // Also called from WriteRow after a page break, in the middle of a part, so it must leave
    // Cells and CurrentKey alone.
    void Header() {
        ContestTopOfPage(Ctx);
        ContestSetBold(Ctx, true);
        ContestOutLine(Ctx,
                       PadStr(Def.ContestName + " Multiplier Check List   " + OwnStation(Def), 65) +
                           PageSuffix(Ctx),
                       true, true);
        ContestSetBold(Ctx, false);
        // The widths, 8 for the key and 13 per band, have to match those in WriteRow. Three bands
        // make a line of 8 + 3 * 13 = 47 characters.
        std::string heading = PadStr("Multi", 8);
        for (const char letter : Def.Bands)
            if (letter != 0) heading += PadStr(BandCodeToText(letter, false), 13);
        ContestOutLine(Ctx, heading, true, true);
        ContestOutLine(Ctx, " ", true, true);
    }

private:
    ContestOutputContext& Ctx;
    const TContestDefinition& Def;
    // One cell per possible band code. The index is cast to unsigned char, since a plain char may
    // be negative.
    std::array<std::string, 256> Cells;
    std::string CurrentKey;

    // Relies on the key order: records with the same value follow each other, so a row is complete
    // as soon as the value changes.
    void WritePart(uint16_t keyNr, bool dokPart) {
        CurrentKey.clear();
        // After the first part its last row is still in the cells and would otherwise run into the
        // second part.
        ClearCells();
        if (ContestLogFile == nullptr) return;
        ContestLogFile->ReadFirst(keyNr);
        while (DbShellStatus == 0) {
            const TContestQsoRec qso = ContestQsoRec();
            if (qso.QsyBand == 0 && qso.Band != 0 && qso.Band != ' ') {
                std::string key;
                bool opens;
                if (dokPart) {
                    key = TrimWhite(Cut(FieldStr(qso.Dok) + FieldStr(qso.DokTail), 8));
                    opens = key != CurrentKey;
                } else {
                    const std::string prefix = FieldStr(qso.DxccPrefix);
                    key = TrimWhite(prefix);
                    opens = key != CurrentKey && (key != "DL" || Def.MultFlags.test(3));
                    if (Def.MultFlags.test(9)) opens = opens && TrimWhite(FieldStr(qso.Continent)) == "EU";
                }
                if (opens) {
                    // Writes the finished row under the old key, so it has to run before
                    // CurrentKey changes. When no cell is filled, as at the very first record,
                    // nothing comes out.
                    WriteRow();
                    ClearCells();
                    // The whole key: a DOK of seven or eight characters keeps its own row.
                    CurrentKey = key;
                }
                std::string& cell = Cells[static_cast<unsigned char>(qso.Band)];
                // The first call in key order keeps the cell. Twelve characters in a column of 13
                // leave a blank before the next band.
                if (cell.empty()) cell = Cut(FieldStr(qso.Call), 12);
            }
            ContestLogFile->ReadNext(keyNr);
        }
        // No change of key follows the last row, so it is written here.
        WriteRow();
    }

    void ClearCells() {
        for (std::string& cell : Cells)
            cell.clear();
    }

    void WriteRow() {
        bool any = false;
        for (const std::string& cell : Cells)
            any = any || !cell.empty();
        if (!any) return;
        if (ContestPageFull(Ctx)) {
            Ctx.Printer->NewPage();
            Header();
        }
        std::string row = PadStr(CurrentKey, 8);
        for (const char letter : Def.Bands)
            if (letter != 0) row += PadStr(Cells[static_cast<unsigned char>(letter)], 13);
        ContestOutLine(Ctx, row, true, true);
    }
};

// ---- band list ----

class TBandListWriter {
public:
    TBandListWriter(ContestOutputContext& context, const TContestDefinition& definition)
        : Ctx(context), Def(definition), Columns(MeasureContestColumns(definition)) {}

    bool Write() {
        WriteStdBandListHeader();
        for (const char letter : Def.Bands)
            if (letter != 0) WriteStdBandSection(letter);
        return false;
    }

    // Writes with ContestOutLine and not through Line, because Line calls this method on a page
    // break and the two would call each other.
    bool WriteStdBandListHeader() {
        ContestTopOfPage(Ctx);
        const std::string title = Def.TwoCallMode ? PadStr(Def.ContestName + "  Band List   " + SwlNumber, 77)
                                                  : PadStr(Def.ContestName + "  Band List   " + OwnCall, 65);
        ContestSetBold(Ctx, true);
        ContestOutLine(Ctx, title + PageSuffix(Ctx), true, true);
        ContestSetBold(Ctx, false);
        ContestOutLine(Ctx, " ", true, true);
        const TContestColumns& c = Columns;
        // The fixed texts mirror QsoLine: 6 characters of date, 4 of time and a blank after each
        // fill the 12 of "DATE   UTC  ". A change to one needs the same change in the other.
        std::string heads = "DATE   UTC  " + ListPadText("CALL ", c.Call) + " BAND MODE " +
                            ListPadText("SENT  ", c.Sent) + " ";
        if (Def.TwoCallMode)
            heads += "CALL2     " + ListPadText("SENT2 ", c.Rcvd) + " ";
        else
            heads += ListPadText("RCVD  ", c.Rcvd) + " ";
        if (!Def.Mult1Name.empty()) heads += ListPadText(Def.Mult1Name, c.Mult1) + " ";
        if (!Def.Mult2Name.empty()) heads += ListPadText(Def.Mult2Name, c.Mult2) + " ";
        if (!Def.Mult3Name.empty()) heads += ListPadText(Def.Mult3Name, c.Mult3) + " ";
        heads += PadLeft(c.Points >= 3 ? "Pkt" : "P", c.Points);
        ContestOutLine(Ctx, heads, true, true);
        return true;
    }

    // A band without QSOs still gets its heading, as does each band when no log is open.
    bool WriteStdBandSection(char letter) {
        Line(" ");
        Line(" ");
        ContestSetBold(Ctx, true);
        Line("Band List   " + OwnStation(Def) + "   " + BandCodeToText(letter, false));
        ContestSetBold(Ctx, false);
        Line(" ");
        if (ContestLogFile == nullptr) return true;
        ContestLogFile->ReadSearch(8, std::string(1, letter));
        // Key 8 brings the QSOs of a band together, so the first record with another band ends the
        // section.
        while (DbShellStatus == 0 && ContestQsoRec().Band == letter) {
            const TContestQsoRec qso = ContestQsoRec();
            if (qso.QsyBand == 0) Line(QsoLine(qso));
            ContestLogFile->ReadNext(8);
        }
        return true;
    }

private:
    ContestOutputContext& Ctx;
    const TContestDefinition& Def;
    // Measured once in the constructor and used by the heading and by QsoLine, which keeps the two
    // aligned.
    TContestColumns Columns;

    // Every line of a section breaks the printed page first when it is full.
    void Line(const std::string& text) {
        // For file output Printer is null, so this branch depends on ContestPageFull being false
        // there.
        if (ContestPageFull(Ctx)) {
            Ctx.Printer->NewPage();
            WriteStdBandListHeader();
        }
        ContestOutLine(Ctx, text, true, true);
    }

    // Sets the first three characters apart: "599001" at width 10 becomes "599", a blank and "001"
    // padded to 6, together 10. Up to width 4 the rest is asked for with width 0.
    std::string Group(const std::string& exchange, int width) const {
        return ListPadText(Part(exchange, 0, 3), 3) + " " +
               ListPadText(Part(exchange, 3), width > 4 ? width - 4 : 0);
    }

    std::string QsoLine(const TContestQsoRec& qso) const {
        const TContestColumns& c = Columns;
        // A date or time below 1 counts as not set and gives blanks of the same width, so the
        // columns after it stay in place.
        const std::string date =
            qso.QsoDate < 1 ? std::string(6, ' ') : FormatDatePicture("ddmmyy", qso.QsoDate);
        const std::string time =
            qso.QsoTime < 1 ? std::string(4, ' ') : FormatTimePicture("hhmm", qso.QsoTime);
        std::string band = BandCodeToText(qso.Band, false);
        // pop_back on an empty string is undefined, hence the test.
        if (!band.empty()) band.pop_back();
        const std::string sent = Group(GetSentExchange(qso), c.Sent);
        const std::string rcvd = Group(GetRcvdExchange(qso), c.Rcvd);
        std::string line = date + " " + time + " " + ListPadText(FieldStr(qso.Call), c.Call) + " " +
                           ListPadText(band, 4) + " " + ListPadText(FieldStr(qso.Mode), 4) + " " + sent + " ";
        // Nine characters and a blank fill the ten of the CALL2 heading.
        if (Def.TwoCallMode) line += ListPadText(FieldStr(qso.Mult3), 9) + " ";
        line += rcvd + " ";
        // The parameter binds only to arrays of seven bytes, which Mult1 and Mult2 are; Mult3 is
        // padded by its own line below.
        const auto mult = [&](const uint8_t(&field)[7], int width) {
            return ListPadText(ListPadText(FieldStr(field), 8), width) + " ";
        };
        if (!Def.Mult1Name.empty()) line += mult(qso.Mult1, c.Mult1);
        if (!Def.Mult2Name.empty()) line += mult(qso.Mult2, c.Mult2);
        if (!Def.Mult3Name.empty()) line += ListPadText(ListPadText(FieldStr(qso.Mult3), 8), c.Mult3) + " ";
        return line + PadLeft(TrimWhite(FormatLongPicture("#####", qso.Points)), c.Points);
    }
};

} // namespace

std::string ListPadText(const std::string& text, int width) {
    return PadStr(text, width);
}

bool WriteStdMultList(TContestPrintTarget& printer, int leftMargin, int lineHeight,
                      TContestDefinition definition, long double resolution) {
    ContestOutputContext context;
    context.Printer = &printer;
    context.LeftMargin = leftMargin;
    context.LineHeight = lineHeight;
    context.Resolution = resolution;
    // The writer keeps references to context and definition, which both live until this function
    // returns.
    TMultListWriter(context, definition).Write();
    return false;
}

bool WriteStdBandList(std::string* file, TContestPrintTarget* printer, int leftMargin, int lineHeight,
                      long double resolution, TContestDefinition definition) {
    ContestOutputContext context;
    // A printer takes precedence when a file is given too. The caller has to pass at least one of
    // them, or the list has no target.
    context.Kind = printer != nullptr ? 0 : 1;
    context.File = printer != nullptr ? nullptr : file;
    context.Printer = printer;
    context.LeftMargin = leftMargin;
    context.LineHeight = lineHeight;
    context.Resolution = resolution;
    return TBandListWriter(context, definition).Write();
}
