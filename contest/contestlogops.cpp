/*
 * Carries out what a band, mode, delete or rig command does to the QSO under entry, and tallies
 * the log by hour for display. The shared state is the record buffer behind ContestQsoRec(): it
 * holds the QSO under entry, but every file read overwrites it, so functions here that must keep
 * that QSO save a copy before reading and put it back. The choose functions and the rig answer
 * call TakeEntry first, then switch, then ShowQsoInEntry, so that typed text reaches the buffer
 * before it is changed and displayed again. The rate functions work in two steps: one builds rows
 * from the log, the other turns rows into text without touching the file.
 */
#include "contest/contestlogops.h"

#include "contest/contestdef.h"
#include "core/messages.h"
#include "datafiles/bands.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// Both a zero byte and a blank in the field mean an ordinary QSO; any other value marks a QSY
// record, which is neither deleted nor counted here.
bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

// Both reports are three characters long, because the exchange proper starts at the fourth
// character. The blank in "59 " is therefore significant.
std::string ReportFor(const TContestQsoRec& qso) {
    return FieldStr(qso.Mode) == "CW" ? "599" : "59 ";
}

// The slot of the per-band totals that the current band counts in.
size_t TotalsElement(const TContestLogger& logger) {
    // The cast to an unsigned byte keeps a band code from becoming a negative index where char is
    // signed.
    return logger.Definition.MultsPerContest != 0 ? 1 : static_cast<uint8_t>(logger.CurrentBand);
}

// The multipliers of the QSO under entry for the band and mode now in force. The pending values are
// taken back afterwards: the tables hold only what the log has until the QSO is saved.
void RedetermineForCopy(TContestLogger& logger, TContestQsoRec& copy) {
    logger.RebuildTotals(false);
    logger.DetermineMultipliers(copy);
    logger.UndoPendingMultipliers();
}

// Leaves ok false and returns 0 for an empty text or at the first character that is no hex digit.
// "5E" gives 5 * 16 + 14 = 94. There is no overflow check, so the caller must limit the length.
int HexValue(const std::string& text, bool& ok) {
    int value = 0;
    ok = !text.empty();
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) {
            ok = false;
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

// ---- band and mode ----

void ContestSwitchBand(TContestLogger& logger, char band) {
    if (band == 0) return;
    logger.CurrentBand = band;
    // Number lookups below read log records into the buffer, so the QSO under entry survives only
    // in this copy.
    TContestQsoRec copy = ContestQsoRec();
    if (ContestLogFile != nullptr) {
        TDbFile& f = *ContestLogFile;
        logger.NextBandNumber = logger.NextNumberInBand(band);
        f.ReadSearch(12, std::string(1, band) + LongToKey5(0));
        // The search may end on a record of another band, so its number counts only if the band
        // matches. A found BandSerial2 of 41 gives 42; a band without a match starts at 1.
        logger.NextBandNumber2 =
            DbShellStatus == 0 && ContestQsoRec().Band == band ? ContestQsoRec().BandSerial2 + 1 : 1;
        ContestQsoRec() = copy;
    }
    copy.Band = band;
    RedetermineForCopy(logger, copy);
    ContestQsoRec() = copy;
    // The numbers are written after the copy is back in the buffer; set earlier, they would be
    // overwritten by it.
    ContestQsoRec().BandSerial = logger.NextBandNumber;
    ContestQsoRec().BandSerial2 = logger.NextBandNumber2;
}

void ContestSwitchMode(TContestLogger& logger, const std::string& mode) {
    logger.CurrentMode = Cut(mode, 6);
    TContestQsoRec copy = ContestQsoRec();
    if (ContestLogFile != nullptr) {
        logger.NextModeNumber = logger.NextNumberInMode(logger.CurrentMode);
        ContestQsoRec() = copy;
    }
    SetFieldStr(copy.Mode, logger.CurrentMode);
    RedetermineForCopy(logger, copy);
    ContestQsoRec() = copy;
    TContestQsoRec& q = ContestQsoRec();
    q.ModeSerial = static_cast<uint16_t>(logger.NextModeNumber);

    // d refers to the logger's own definition, so the texts written through logger.Definition in
    // the loop are already visible when the exchange is put together from d.
    const TContestDefinition& d = logger.Definition;
    if (d.TwoCallMode != 0 || (d.SentKinds[0] != ExchSerialPerMode && d.SentKinds[1] != ExchSerialPerMode)) return;
    for (size_t i = 0; i < 2; ++i)
        if (d.SentKinds[i] == ExchSerialPerMode) logger.Definition.SentTexts[i] = ExchangeNumber(logger.NextModeNumber);
    std::string text = d.SentTexts[0];
    if (!d.SentTexts[1].empty()) text += "/" + d.SentTexts[1];
    if (!d.SentTexts[2].empty()) text += "/" + d.SentTexts[2];
    if (text.empty()) text = ExchangeNumber(logger.NextSerial);
    // In CW with next number 7 as the first part and "B12" as the second, the result is
    // "599007/B12". The received exchange is reset to the bare report, dropping whatever it held.
    const std::string report = ReportFor(q);
    PutSentExchange(q, Cut(report + text, 20));
    PutRcvdExchange(q, report);
}

// Replaces just the first three characters and keeps the rest: after a change to CW, "59 007"
// becomes "599007". A report the header marks as editable is left as the operator typed it.
void ContestResetReports(TContestLogger& logger) {
    TContestQsoRec& q = ContestQsoRec();
    const std::string report = ReportFor(q);
    auto rest = [](const std::string& exchange) { return exchange.size() > 3 ? exchange.substr(3) : std::string(); };
    if (logger.Header.RstSentEditable == 0) PutSentExchange(q, Cut(report + rest(GetSentExchange(q)), 20));
    if (logger.Header.RstRcvdEditable == 0) PutRcvdExchange(q, Cut(report + rest(GetRcvdExchange(q)), 20));
}

bool ContestChooseBand(TContestLogger& logger, char band) {
    logger.TakeEntry();
    const bool change = band != 0 && band != logger.CurrentBand;
    if (change) ContestSwitchBand(logger, band);
    logger.ShowQsoInEntry();
    return change;
}

bool ContestChooseMode(TContestLogger& logger, const std::string& mode) {
    logger.TakeEntry();
    // The new mode is cut to 6 characters as ContestSwitchMode stores it; otherwise a longer name
    // would count as a change every time.
    const bool change = !mode.empty() && Cut(mode, 6) != logger.CurrentMode;
    if (change) {
        ContestSwitchMode(logger, mode);
        ContestResetReports(logger);
    }
    logger.ShowQsoInEntry();
    return change;
}

// ---- small commands ----

char ToggledQslSent(char flag) {
    // J, S and Y in either case all count as yes. Anything else, an unset mark included, turns
    // into 'Y'.
    switch (flag) {
    case 'J':
    case 'S':
    case 'Y':
    case 'j':
    case 's':
    case 'y':
        return 'N';
    default:
        return 'Y';
    }
}

bool DeleteBufferedContestQso(TContestLogger& logger) {
    if (ContestLogFile == nullptr) return false;
    const TContestQsoRec shown = ContestQsoRec();
    if (IsQsy(shown)) return false;
    ShowInfo("Achtung: Durch das L\xF6schen eines Eintrages werden die Nummern aller nachfolgenden "
             "Eintr\xE4ge um 1 verringert.");
    if (!AskYesNo("Eintrag " + FieldStr(shown.Call) + " l\xF6schen?")) return false;
    TDbFile& f = *ContestLogFile;
    // Reads the record again by its number, so that the file stands on the one to delete and the
    // points subtracted are the stored ones.
    f.ReadFind(4, LongToKey5(shown.QsoNumber));
    if (DbShellStatus != 0) return false;
    const size_t element = TotalsElement(logger);
    logger.CurrentBandPoints -= ContestQsoRec().Points;
    logger.Totals.PointsByBand[element] = logger.CurrentBandPoints;
    // The QSO's number was sent: it stays taken after the delete.
    logger.NoteSentNumber(ContestQsoRec());
    logger.StoreHighestSentNumber();
    f.DeleteRecord(0);
    if (DbShellStatus != 0) return false;
    logger.Totals.QsoCountByBand[element] = std::max(0, logger.Totals.QsoCountByBand[element] - 1);
    logger.RenumberLog();
    logger.RecalculateScore();
    logger.RebuildTotals(true);
    return true;
}

// ---- rig link ----

TContestRigSettings ReadContestRigSettings(const TSetup2Record& record) {
    TContestRigSettings s;
    s.Maker = record.CatRigMaker;
    s.Model = record.CatRigModel;
    s.Port = record.CatComPortIndex + 1;
    // The stored byte is inverted: 0 means the interface takes its supply from the port.
    s.SupplyFromPort = record.CatPowerFromPort == 0;
    if (record.CatQueryMode != 0) {
        s.Polling = true;
        // Shorter intervals are raised to 100 ms, so a stored 20 becomes 100.
        s.IntervalMs = std::max<int>(record.CatQueryInterval, 100);
    }
    int code = 0;
    double baud = 0;
    const std::string baudText = TrimWhite(GetSetupStr(record.CatBaudRate));
    if (!baudText.empty()) ValReal(baudText, baud, code);
    // A text that is no number leaves the rate 0, which the port layer answers with its own default.
    s.Baud = code == 0 && baud > 0 && baud < 1e7 ? static_cast<int>(baud) : 0;
    if (s.Maker == 1) {
        bool ok = false;
        const int value = HexValue(Cut(GetSetupStr(record.CatCivAddress), 4), ok);
        char text[16];
        // Only the low byte is kept and written as two capital digits: "5e" gives "5E", "15E" also
        // gives "5E", and unreadable text gives "00".
        std::snprintf(text, sizeof text, "%02X", ok ? value & 0xFF : 0);
        s.CivAddress = text;
    }
    return s;
}

TRigAnswerResult ApplyContestRigAnswer(TContestLogger& logger, const std::string& frequencyText,
                                       const std::string& modeText) {
    TRigAnswerResult result;
    double mhz = 0;
    int code = 0;
    ValReal(frequencyText, mhz, code);
    // The field holds a 4-byte real, as typed frequencies do; an unreadable answer keeps the field.
    if (code == 0) logger.Entry.Frequency = static_cast<float>(mhz);
    logger.TakeEntry();
    const double frequency = ContestQsoRec().Frequency;
    // A frequency outside the known bands yields 0 metres and leaves the current band as it is.
    if (LogFrequencyToBandMetres(frequency) != 0) {
        const char band = LogFrequencyToBandCode(frequency);
        if (band != logger.CurrentBand) {
            ContestSwitchBand(logger, band);
            result.BandSwitched = true;
        }
    }
    logger.ShowQsoInEntry();
    logger.Entry.BandLabel = BandCodeToText(logger.CurrentBand, false);
    const std::string mode = ModeClassToText(LogModeToModeClass(modeText));
    logger.Entry.ModeLabel = mode;
    // A mode the program does not know leaves the mode as it is.
    if (!mode.empty() && mode != logger.CurrentMode) {
        ContestSwitchMode(logger, mode);
        ContestResetReports(logger);
        // Shown a second time because the mode switch has changed the exchanges in the buffer
        // since the first display.
        logger.ShowQsoInEntry();
        result.ModeSwitched = true;
    }
    return result;
}

// ---- evaluation ----

std::vector<TContestRateRow> ContestRateRows(const TContestDefinition& definition) {
    std::vector<TContestRateRow> rows;
    if (ContestLogFile == nullptr) return rows;
    const TContestQsoRec keep = ContestQsoRec();
    TDbFile& f = *ContestLogFile;
    f.ReadFirst(1);
    while (DbShellStatus == 0) {
        const TContestQsoRec& r = ContestQsoRec();
        if (!IsQsy(r) && r.QsoDate >= 1) {
            const int hour = r.QsoTime >= 0 ? r.QsoTime / 3600 : 0;
            // Only the last row is compared, so this relies on key 1 delivering the QSOs in time
            // order; otherwise one hour could appear in several rows. Hours without a QSO get no
            // row. A time of 45296 seconds falls in hour 12, a negative one in hour 0.
            if (rows.empty() || rows.back().Day != r.QsoDate || rows.back().Hour != hour)
                rows.push_back({r.QsoDate, hour, 0, 0});
            ++rows.back().Qsos;
            // Every new-multiplier mark counts: one QSO can bring a country and a DOK at once.
            const bool third = definition.TwoCallMode == 0 && !TrimWhite(FieldStr(r.Mult3)).empty();
            // Each comparison adds 0 or 1, so a QSO contributes up to 3, or up to 2 in two-call
            // contests, where Mult3 is left out.
            rows.back().NewMults += !TrimWhite(FieldStr(r.Mult1)).empty() + !TrimWhite(FieldStr(r.Mult2)).empty() +
                                    third;
        }
        f.ReadNext(1);
    }
    ContestQsoRec() = keep;
    return rows;
}

std::vector<std::string> ContestRateLines(const std::vector<TContestRateRow>& rows) {
    if (rows.empty()) return {"Noch keine QSO im Log."};
    auto line = [](const std::string& first, int32_t qsos, int32_t mults) {
        return PadStr(first, 20) + FormatLongPicture("#####", qsos) + FormatLongPicture("#######", mults);
    };
    std::vector<std::string> lines = {PadStr("Datum      UTC", 20) + "  QSO  Multis", ""};
    int32_t qsos = 0, mults = 0;
    // Needs at least one row, which the check at the top ensures. The strict comparison in the
    // loop lets the earliest hour win a tie: with 12, 30 and 30 QSOs the second row is reported.
    const TContestRateRow* best = &rows.front();
    for (const TContestRateRow& r : rows) {
        lines.push_back(line(FormatDatePicture("dd.mm.yyyy", r.Day) + " " + FormatLongPicture("@@", r.Hour) + ":00",
                             r.Qsos, r.NewMults));
        qsos += r.Qsos;
        mults += r.NewMults;
        if (r.Qsos > best->Qsos) best = &r;
    }
    lines.push_back("");
    lines.push_back(line("Gesamt", qsos, mults));
    lines.push_back("Beste Stunde: " + FormatDatePicture("dd.mm.yyyy", best->Day) + " " +
                    FormatLongPicture("@@", best->Hour) + ":00 UTC mit " + std::to_string(best->Qsos) + " QSO");
    return lines;
}
