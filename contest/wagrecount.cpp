// The log-wide operations of the WAG score board: rebuilding the multiplier table and the counters
// from the stored QSOs, renumbering the whole log, and the per-band totals of the header.
#include "contest/wagrecount.h"
#include "contest/contestrenumber.h"

#include "core/messages.h"
#include "datafiles/catalog.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == 0 || c == ' ';
}

bool IsLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Tells band change entries, which sit among the QSOs in the log, from the QSOs themselves. They
// carry the old band in Band and the new one in QsyBand.
bool IsQsy(const TContestQsoRec& qso) {
    return !IsBlank(qso.QsyBand);
}

// Does nothing without a hook. The long operations report a maximum of -1 as their last call to
// signal the end, also when they fail.
void Progress(const std::string& caption, int32_t position, int32_t maximum) {
    if (TWagScoreBoard::ProgressHook != nullptr) TWagScoreBoard::ProgressHook(caption, position, maximum);
}

// Keeps the record buffer of the log across a walk.
class TKeepQsoBuffer {
public:
    // Reads overwrite the one shared record buffer; the destructor restores it on each way out of
    // the scope. Only the buffer is restored, not the position in the file.
    TKeepQsoBuffer() : Saved(ContestQsoRec()) {}
    ~TKeepQsoBuffer() { ContestQsoRec() = Saved; }
    TKeepQsoBuffer(const TKeepQsoBuffer&) = delete;
    TKeepQsoBuffer& operator=(const TKeepQsoBuffer&) = delete;

private:
    TContestQsoRec Saved;
};

} // namespace

// Maps a band outside the contest to slot 1 instead of 0, so the result can index the per-band
// counters directly.
uint8_t WagBandSlot(char band) {
    const uint8_t index = WagBandIndex(band);
    return index == 0 ? 1 : index;
}

// ---- RebuildTotals ----

void TWagScoreBoard::RebuildTotals(bool recount) {
    // Rebuilds the multiplier cells of the current band from the stored QSOs: DXCC prefixes for a
    // German entrant, districts otherwise. With recount the points, QSOs and multipliers of the
    // other bands and the next number are counted anew too; without it the band figures at the end
    // come from the slot totals already held.
    if (ContestLogFile == nullptr) return;
    TDbFile& log = *ContestLogFile;
    const TKeepQsoBuffer keep;
    const std::string band(1, CurrentBand);
    PendingMult.clear();
    if (German()) {
        DxccCells.fill(" .");
        DxccLook.fill(TWagCellLook::Grey);
        int filled = 0;
        log.ReadSearch(10, band);
        while (DbShellStatus == 0 && ContestQsoRec().Band == CurrentBand && filled < WagDxccCells) {
            const TContestQsoRec& r = ContestQsoRec();
            const std::string prefix = FieldStr(r.DxccPrefix);
            if (!IsQsy(r) && !TrimWhite(prefix).empty()) {
                DxccCells[filled++] = WagMultKey(prefix);
                // Jumps past all further QSOs with this prefix in one read. The key part is 7
                // characters long: 1 for the band and 6 for the padded prefix. The prefix was
                // copied to a string beforehand, as the read replaces the record r refers to.
                log.ReadSearch(10, KeyPrefixSuccessor(band + PadStr(prefix, 6), 7));
            } else {
                log.ReadNext(10);
            }
        }
        BandMults = filled;
    } else {
        DistrictCells.fill('.');
        DistrictLook.fill(TWagCellLook::Grey);
        CurrentDistrict2() = ' ';
        int filled = 0;
        char previous = 0;
        // Starting at "A" passes over entries with a blank district, which sort lower.
        log.ReadSearch(14, band + "A");
        while (DbShellStatus == 0 && ContestQsoRec().Band == CurrentBand && filled < WagDistrictCells) {
            const TContestQsoRec& r = ContestQsoRec();
            // Comparing with the previous letter alone is enough only because key 14 brings equal
            // districts together. QSOs with a second district are left to FindDistrict2.
            if (!IsQsy(r) && IsLetter(r.District) && r.District != previous && IsBlank(r.District2)) {
                DistrictCells[filled++] = r.District;
                previous = r.District;
            }
            log.ReadNext(14);
        }
        const char second = FindDistrict2(CurrentBand);
        CurrentDistrict2() = second;
        BandMults = filled;
        // A second district is worth one multiplier, however many QSOs have one. It is shown in
        // the last cell if the districts left that free; otherwise only the count rises.
        if (!IsBlank(second)) {
            ++BandMults;
            if (filled < WagDistrictCells) DistrictCells[WagDistrictCells - 1] = second;
        }
    }

    if (recount) {
        SlotPoints.fill(0);
        SlotQsos.fill(0);
        NextQsoNumber = 1;
        BandQsos = 0;
        log.ReadFirst(4);
        while (DbShellStatus == 0) {
            const TContestQsoRec& r = ContestQsoRec();
            const uint8_t slot = WagBandIndex(r.Band);
            if (!IsQsy(r) && slot != 0) {
                SlotPoints[slot] += WagQsoPoints(r, EntrantKind);
                ++SlotQsos[slot];
            }
            // Band changes take a number too: two QSOs with a change between them leave
            // NextQsoNumber at 4.
            ++NextQsoNumber;
            // After a band change the log stands on the new band, so QsyBand counts here, not
            // Band.
            LastLogBand = IsQsy(r) ? r.QsyBand : r.Band;
            log.ReadNext(4);
        }
        SlotMults.fill(0);
        for (const char b : WagBands)
            SlotMults[WagBandIndex(b)] = CountBandMultipliers(b);
    }
    const uint8_t slot = WagBandIndex(CurrentBand);
    BandPoints = slot != 0 ? SlotPoints[slot] : 0;
    BandQsos = slot != 0 ? SlotQsos[slot] : 0;
}

// Counts one band without touching the cell tables, so it can be called for bands other than the
// current one. Districts A, A and C plus a QSO with a second district give 2 + 1 = 3. The log must
// be open, and the record buffer is left changed; the caller keeps it.
int32_t TWagScoreBoard::CountBandMultipliers(char band) {
    TDbFile& log = *ContestLogFile;
    const std::string b(1, band);
    int32_t count = 0;
    if (German()) {
        log.ReadSearch(10, b);
        while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
            const TContestQsoRec& r = ContestQsoRec();
            const std::string prefix = FieldStr(r.DxccPrefix);
            if (!IsQsy(r) && !TrimWhite(prefix).empty()) {
                ++count;
                log.ReadSearch(10, KeyPrefixSuccessor(b + PadStr(prefix, 6), 7));
            } else {
                log.ReadNext(10);
            }
        }
        return count;
    }
    char previous = 0;
    log.ReadSearch(14, b + "A");
    while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
        const TContestQsoRec& r = ContestQsoRec();
        if (!IsQsy(r) && IsLetter(r.District) && r.District != previous && IsBlank(r.District2)) {
            ++count;
            previous = r.District;
        }
        log.ReadNext(14);
    }
    log.ReadSearch(15, b + "0");
    if (DbShellStatus == 0 && ContestQsoRec().Band == band) ++count;
    return count;
}

// Returns the letter of the first QSO, in the order of key 8, that has a second district and a
// blank first one, or a space if there is none.
char TWagScoreBoard::FindDistrict2(char band) {
    TDbFile& log = *ContestLogFile;
    const std::string b(1, band);
    log.ReadSearch(15, b + "A");
    // One search in key 15 settles the case without any second district and spares the walk
    // through the whole band.
    if (DbShellStatus != 0 || ContestQsoRec().Band != band || ContestQsoRec().District2 == 0) return ' ';
    log.ReadSearch(8, b);
    while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
        const TContestQsoRec& r = ContestQsoRec();
        if (!IsQsy(r) && IsBlank(r.District) && IsLetter(r.District2)) return r.District2;
        log.ReadNext(8);
    }
    return ' ';
}

// ---- RenumberLog ----

bool TWagScoreBoard::RenumberLog() {
    // Builds a renumbered copy of the log in two passes and swaps it in only when complete. The
    // scratch file sorts out the QSOs and numbers them; the second pass sets marks, serials and
    // band changes. Returns false on failure. Once the scratch file is open, each exit restores
    // the entry's record, closes that file and ends the progress display.
    if (ContestLogFile == nullptr || !OpenContestTempQsoFile()) return false;
    TDbFile& log = *ContestLogFile;
    TDbFile& temp = *ContestLogTempFile;
    const TContestQsoRec entry = ContestQsoRec();
    const char caption[] = "Neunummerierung";
    temp.Erase();
    const int32_t total = std::max<int32_t>(0, log.RecordCount());
    Progress(caption, 0, total);

    // 1. The QSOs in date and time order into the scratch file, numbered 1, 2, 3 ...
    int32_t read = 0, copied = 0;
    bool ok = true;
    log.ReadFirst(1);
    while (DbShellStatus == 0) {
        const TContestQsoRec r = ContestQsoRec();
        if (++read % 10 == 0) Progress(caption, read, total);
        // Old band change entries are dropped here; the second pass makes new ones from the order
        // of the QSOs.
        if (!IsQsy(r)) {
            ContestTempQsoRec() = r;
            // Zero lets the scratch file assign the number on adding; the second pass takes it
            // over as Serial.
            ContestTempQsoRec().QsoNumber = 0;
            temp.AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
            ++copied;
        }
        log.ReadNext(1);
    }
    // Compares what the file holds with what was added, so an incomplete scratch file never
    // becomes the source of the new log.
    if (ok && temp.RecordCount() != copied) ok = false;
    if (!ok) {
        ShowInfo("Fehler beim Aufbau der tempor\xE4ren Datenbank");
        ContestQsoRec() = entry;
        CloseContestTempQsoFile();
        Progress(caption, 0, -1);
        return false;
    }

    // 2. The renumbered log in a file beside the log; the log itself stays untouched until the new
    // one is complete, so a failure loses nothing.
    TDbFile* built = nullptr;
    uint8_t* builtBuffer = nullptr;
    if (!OpenCataloguePair(RenumberedContestLogEntry(), built, builtBuffer)) {
        ShowInfo("Fehler beim Neuaufbau der Datenbank");
        ContestQsoRec() = entry;
        CloseContestTempQsoFile();
        Progress(caption, 0, -1);
        return false;
    }
    built->Erase();
    built->SetAutoFlush(false);

    // The registering below works on tables of its own; the board is given back as it was.
    const TWagScoreBoard saved = *this;
    ClearTables();
    std::array<int32_t, 6> bandQsos{};
    std::array<int32_t, 6> bandEntries{};
    int32_t added = 0;
    {
        // The block bounds the swap: after it ContestLogFile is the real log again. The reference
        // log was taken earlier and names the real log throughout.
        const TContestLogPairSwap swap(built, builtBuffer); // ContestLogFile is now the file being built
        TDbFile& out = *ContestLogFile;
        const int32_t tempTotal = std::max<int32_t>(0, temp.RecordCount());
        Progress(caption, 0, tempTotal);
        temp.ReadFirst(1);
        // Starting with the band of the first QSO avoids a band change entry at the top of the
        // log.
        char previousBand = DbShellStatus == 0 ? ContestTempQsoRec().Band : 0;
        int32_t position = 0;
        while (DbShellStatus == 0) {
            TContestQsoRec r = ContestTempQsoRec();
            if (++position % 10 == 0) Progress(caption, position, tempTotal);
            if (r.Band != previousBand) {
                ContestLogFile->ClearRecord();
                TContestQsoRec& qsy = ContestQsoRec();
                qsy.Band = previousBand;
                qsy.QsyBand = r.Band;
                // A change entry uses up a BandSlot number of the band being left. Two QSOs on one
                // band followed by one on another give BandSerial2 1, 2, 3 (the change) on the
                // first band and 1 on the second, while BandSerial counts QSOs only: 1, 2 and 1.
                qsy.BandSerial2 = ++bandEntries[WagBandSlot(previousBand)];
                out.AddRecord();
                if (DbShellStatus != 0) {
                    ok = false;
                    break;
                }
                previousBand = r.Band;
            }
            // The new log holds only the earlier QSOs: the first of each multiplier on a band gets
            // the mark.
            CurrentBand = r.Band;
            PendingMult.clear();
            RegisterMultiplier(r, false);
            const uint8_t slot = WagBandSlot(r.Band);
            // Serial counts QSOs without gaps, whereas the new log assigns QsoNumber to band
            // changes as well. After one band change the third QSO therefore has Serial 3 but
            // QsoNumber 4.
            r.Serial = r.QsoNumber;
            r.QsoNumber = 0;
            r.BandSerial2 = ++bandEntries[slot];
            r.BandSerial = ++bandQsos[slot];
            ContestQsoRec() = r;
            out.AddRecord();
            if (DbShellStatus != 0) {
                ok = false;
                break;
            }
            ++added;
            temp.ReadNext(1);
        }
        out.SetAutoFlush(true);
        // Every QSO of the scratch file has to arrive in the new log, or the old log is kept.
        if (ok && added != copied) ok = false;
        // The finished file is closed before it takes the place of the log further down.
        if (ok) out.CloseFileBlock();
    }
    *this = saved;
    // Fetched now because built is released before the path is needed for the swap.
    const std::string builtPath = built->FileName();
    if (!ok) built->Erase();
    ReleaseCataloguePair(RenumberedContestLogEntry(), built, builtBuffer);
    if (ok && added == 0) {
        // Nothing to keep: the log becomes empty, its files created anew by the next add.
        log.Erase();
    } else if (ok) {
        ok = SwapInBuiltContestLog(log, builtPath);
    }
    if (!ok) ShowInfo("Fehler beim Neuaufbau der Datenbank");
    ContestQsoRec() = entry;
    CloseContestTempQsoFile();
    Progress(caption, 0, -1);
    return ok;
}

// ---- StoreTotalsInHeader ----

int32_t TWagScoreBoard::CountBandTotals(char band, int32_t& qsos) {
    // Visits each entry of the walked key ranges instead of jumping from prefix to prefix, since
    // the QSOs are counted along with the multipliers. Returns the multipliers and sets qsos.
    // Needs an open log and leaves the record buffer changed.
    TDbFile& log = *ContestLogFile;
    const std::string b(1, band);
    int32_t mults = 0;
    qsos = 0;
    int32_t walked = 0;
    const auto step = [&] {
        // The number of entries is not known beforehand, so the bar runs round: entry 490 shows
        // 490 of 500, entry 510 shows 10.
        if (++walked % 10 == 0) Progress("Neuberechnung", walked % 500, 500);
    };
    if (German()) {
        std::string previous;
        log.ReadSearch(10, b);
        while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
            const TContestQsoRec& r = ContestQsoRec();
            step();
            if (!IsQsy(r)) {
                ++qsos;
                const std::string prefix = FieldStr(r.DxccPrefix);
                // A blank prefix counts as a QSO but not as a multiplier. Key 10 keeps equal
                // prefixes together: blank, F, F, G give 4 QSOs and 2 multipliers.
                if (!TrimWhite(prefix).empty() && prefix != previous) ++mults;
                previous = prefix;
            }
            log.ReadNext(10);
        }
        return mults;
    }
    char previous = 0;
    int32_t districts = 0;
    log.ReadSearch(14, b + "A");
    while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
        const TContestQsoRec& r = ContestQsoRec();
        step();
        if (!IsQsy(r)) {
            ++qsos;
            // All 26 district letters can be worked on a band.
            if (IsLetter(r.District) && r.District != previous && IsBlank(r.District2) &&
                districts < WagDistrictCells) {
                ++districts;
                previous = r.District;
            }
        }
        log.ReadNext(14);
    }
    mults += districts;
    bool second = false;
    log.ReadSearch(15, b + "0");
    while (DbShellStatus == 0 && ContestQsoRec().Band == band) {
        const TContestQsoRec& r = ContestQsoRec();
        step();
        if (!IsQsy(r)) {
            ++qsos;
            // Only the first second district found adds a multiplier; the remaining QSOs of this
            // walk still count as QSOs.
            if (!second && IsLetter(r.District2)) {
                second = true;
                ++mults;
            }
        }
        log.ReadNext(15);
    }
    return mults;
}

// Takes the points from the slot totals, which must be up to date, but counts QSOs and multipliers
// afresh from the log. Without an open log the points are still stored and the counts stay zero.
void TWagScoreBoard::StoreTotalsInHeader(TContestHeaderRec& header) {
    // Clears the whole stretch from BandQsos up to BandPoints, which relies on BandQsos lying
    // before BandPoints in the record.
    std::memset(reinterpret_cast<uint8_t*>(&header) + offsetof(TContestHeaderRec, BandQsos), 0,
                offsetof(TContestHeaderRec, BandPoints) - offsetof(TContestHeaderRec, BandQsos));
    for (size_t k = 0; k < 5; ++k)
        header.BandPoints[k] = SlotPoints[k + 1];
    if (ContestLogFile == nullptr) return;
    const TKeepQsoBuffer keep;
    Progress("Neuberechnung", 0, 500);
    for (size_t k = 0; k < 5; ++k) {
        int32_t qsos = 0;
        const int32_t mults = CountBandTotals(WagBands[k], qsos);
        // The header fields have 16 bits; a larger count is stored as 65535 instead of wrapping
        // round.
        header.BandMults[k] = static_cast<uint16_t>(std::clamp<int32_t>(mults, 0, 65535));
        header.BandQsos[k] = static_cast<uint16_t>(std::clamp<int32_t>(qsos, 0, 65535));
    }
    Progress("Neuberechnung", 0, -1);
}
