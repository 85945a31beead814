/*
 * Computes contest scores in two ways that share the multiplier collector. For a claimed score,
 * the open log is walked record by record into per-band totals, which one pure function turns into
 * sums and a 64-bit score with a plausibility flag. For the stored score, the caller supplies
 * totals, from which only the points are used; QSOs and multipliers are counted afresh and written
 * into the header or the configuration record. Both paths read through the global log file and its
 * record buffer, so the log must be open first. The remaining functions turn a finished score or a
 * band code into label texts.
 */
#include "contest/contestscore.h"

#include "contest/contestmult.h"
#include "contest/contestpoints.h"
#include "datafiles/bands.h"
#include "engine/dbfile.h"
#include "core/messages.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"

#include <algorithm>
#include <climits>

void (*ContestRecalcProgressHook)(int32_t position, int32_t maximum) = nullptr;

namespace {

// Both 0 and a blank mean "no marker", so a record whose byte was filled with a blank still counts
// as a QSO.
bool IsQsyRecord(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

std::string Trimmed(const std::string& text) {
    return TrimWhite(text);
}

// Saturates instead of truncating: 70000 becomes 65535, where a plain cast would store 4464, and
// -3 becomes 0.
uint16_t WordOf(int32_t value) {
    return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, 65535));
}

} // namespace

bool ContestHasMultipliers(const TContestDefinition& definition) {
    return definition.MultFlags.any();
}

TContestScore ContestClaimedScore(const TContestDefinition& definition, const TContestTotals& totals) {
    // 255 counters: summed in 64 bits, so that a damaged counter cannot wrap the sums.
    int64_t qsos = 0, mults = 0, points = 0, sumOfBands = 0;
    bool wrapped = false;
    bool bandOutOfRange = false;
    for (size_t b = 1; b < 256; ++b) {
        const int64_t m = totals.MultsByBand[b];
        const int64_t p = totals.PointsByBand[b];
        // Tested per band, because two bands that are out of range with opposite signs could still
        // give a sum that looks valid.
        if (p < INT32_MIN || p > INT32_MAX) bandOutOfRange = true;
        qsos += totals.QsoCountByBand[b];
        mults += m;
        // The builtin stands before "|| wrapped" on purpose: with the operands swapped,
        // short-circuiting would skip the addition itself once a wrap had been seen.
        wrapped = __builtin_add_overflow(points, p, &points) || wrapped;
        int64_t bandScore = p;
        // A band without multipliers keeps its points once instead of losing them: 120 points with
        // 0 multipliers give 120, with 3 multipliers 360.
        if (m >= 1) wrapped = __builtin_mul_overflow(m, p, &bandScore) || wrapped;
        wrapped = __builtin_add_overflow(sumOfBands, bandScore, &sumOfBands) || wrapped;
    }
    TContestScore s;
    if (wrapped || bandOutOfRange) s.Possible = false;
    // Points may be negative; counts may not.
    const auto held = [&s](int64_t sum, bool isCount) {
        if (sum < (isCount ? 0 : INT32_MIN) || sum > INT32_MAX) s.Possible = false;
        return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    };
    s.Qsos = held(qsos, true);
    s.Mults = held(mults, true);
    // Called for its effect on Possible alone; Points keeps the 64-bit sum rather than the clamped
    // value.
    held(points, false);
    s.Points = points;
    if (!ContestHasMultipliers(definition) || definition.ScoreIsPoints != 0) {
        s.Claimed = s.Points;
    } else if (definition.ScoreSumOfBands != 0) {
        // Only overflow of the 64-bit product clears the flag here. 3,000,000 points times 1,000
        // multipliers give 3,000,000,000, which is more than 32 bits hold but is still reported as
        // a possible score.
        s.Claimed = sumOfBands;
    } else if (__builtin_mul_overflow(s.Points, int64_t{s.Mults}, &s.Claimed)) {
        s.Possible = false;
        s.Claimed = 0;
    }
    return s;
}

// Adds 1 for each collected value plus its bonuses. The collector already groups records by value,
// so repeats do not count, except that code 'L' counts a MkDok value once per record: a value with
// 3 records gives 3, and its bonus is applied 3 times as well.
int32_t CountBandMultiplierSlots(const TContestDefinition& definition, const TContestHeaderRec& header,
                                 char band, int32_t& contestBonus) {
    const TMultCollection c = CollectMultipliers(definition, band, definition.MultsPerContest != 0);
    const ContestCode code = header.ContestCode;
    int32_t total = 0;
    // Reset, not accumulated, so a caller that goes through several bands must pass a fresh
    // variable and add up the results itself.
    contestBonus = 0;
    for (int k = 0; k < MkKindCount; ++k) {
        const TMultKind kind = static_cast<TMultKind>(k);
        for (const auto& [value, records] : c.Values[kind]) {
            const int32_t times = kind == MkDok && code == 'L' ? records : 1;
            for (int32_t i = 0; i < times; ++i) {
                total += 1;
                if (kind == MkDok) {
                    const int32_t bonus = NewDokBonus(code, header.SpecialAnswer != 0, value, false);
                    if (code == 'O')
                        contestBonus += bonus;
                    else
                        total += bonus;
                }
                if (kind == MkLoc) total += NewSquareMultBonus(code);
            }
        }
    }
    return total;
}

TContestTotals ComputeContestTotals(const TContestDefinition& definition, const TContestHeaderRec& header) {
    TContestTotals t;
    if (ContestLogFile == nullptr) return t;
    // A copy by value, since the reads below overwrite the shared record buffer.
    const TContestQsoRec keep = ContestQsoRec();
    // By number, each step searched afresh: the point rules that look at other QSOs move the file.
    int32_t next = 0;
    for (;;) {
        ContestLogFile->ReadSearch(4, LongToKey5(next));
        if (DbShellStatus != 0) break;
        // Also a copy: ContestQsoPoints may load other records into the buffer, and r is still
        // needed after that call.
        const TContestQsoRec r = ContestQsoRec();
        next = r.QsoNumber + 1;
        if (IsQsyRecord(r)) continue;
        // The cast to an unsigned byte keeps band codes above 127 from turning into a huge index
        // where char is signed.
        const size_t b = static_cast<uint8_t>(r.Band);
        t.PointsByBand[b] += ContestQsoPoints(definition, header, r);
        t.QsoCountByBand[b] += 1;
        if (r.QsoNumber == INT32_MAX) break;
    }
    int32_t oBonus = 0;
    if (definition.MultsPerContest != 0) {
        if (!definition.Bands.empty())
            t.MultsByBand[1] = CountBandMultiplierSlots(definition, header, definition.Bands[0], oBonus);
        // Element 1 is free for contest-wide counts, because the bands counted below use the codes
        // 'a' to 'z', elements 97 to 122. The bonus goes there in both modes, and
        // ContestClaimedScore picks it up since its loop starts at 1.
        t.MultsByBand[1] += oBonus;
    } else {
        for (const char band : definition.Bands) {
            if (band < 'a' || band > 'z') continue;
            int32_t bonus = 0;
            t.MultsByBand[static_cast<uint8_t>(band)] =
                CountBandMultiplierSlots(definition, header, band, bonus);
            oBonus += bonus;
        }
        t.MultsByBand[1] += oBonus;
    }
    // Puts the buffer's contents back; the file itself is not positioned again.
    ContestQsoRec() = keep;
    return t;
}

TContestScore ComputeContestScore(const TContestDefinition& definition, const TContestHeaderRec& header) {
    return ContestClaimedScore(definition, ComputeContestTotals(definition, header));
}

// Unlike CountBandMultiplierSlots, this also splits the count by multiplier name and leaves the
// bonus of code 'O' inside the band's own count instead of handing it back separately.
TBandMultCount CountBandMultipliers(const TContestDefinition& definition, const TContestHeaderRec& header,
                                    char band, bool perContest) {
    TBandMultCount result;
    const TMultCollection c = CollectMultipliers(definition, band, perContest, true);
    result.Qsos = c.Qsos;
    // Runs after the collection is complete, so it replays the progress from the record count: 25
    // QSOs give calls with 10 and 20. The position starts again at 0 after 490, because 500 % 500
    // is 0.
    if (ContestRecalcProgressHook != nullptr)
        for (int32_t i = 10; i <= c.Qsos; i += 10)
            ContestRecalcProgressHook(i % 500, 500);
    const ContestCode code = header.ContestCode;
    const bool sa = header.SpecialAnswer != 0;
    const std::array<std::string, 3> names{definition.Mult1Name, definition.Mult2Name, definition.Mult3Name};
    // Mults grows once per call, but a name slot grows whenever its name matches the kind. If two
    // names match the same kind, both slots get the amount, so the sum of NameCounts may exceed
    // Mults.
    auto count = [&](TMultKind kind, int32_t amount) {
        result.Mults += amount;
        for (size_t n = 0; n < 3; ++n)
            if (MultNameIsKind(names[n], kind)) result.NameCounts[n] += amount;
    };
    for (int k = 0; k < MkKindCount; ++k) {
        const TMultKind kind = static_cast<TMultKind>(k);
        for (const auto& [value, records] : c.Values[kind]) {
            const int32_t times = kind == MkDok && code == 'L' ? records : 1;
            for (int32_t i = 0; i < times; ++i) {
                count(kind, 1);
                if (kind == MkDok) {
                    if (code == 'G' || code == 'O') {
                        count(kind, NewDokBonus(code, sa, value, false));
                    } else if (code == '2' || code == 'U') {
                        // For these codes the bonus bypasses count(): it goes to the total and at
                        // most to name slot 0, even if another slot matches the kind too.
                        const int32_t bonus = NewDokBonus(code, sa, value, false);
                        result.Mults += bonus;
                        if (definition.Mult1Name == "DOK" || code == 'U') result.NameCounts[0] += bonus;
                    }
                }
                if (kind == MkLoc && definition.Mult2Name == "Loc") {
                    const int32_t bonus = NewSquareMultBonus(code);
                    result.Mults += bonus;
                    result.NameCounts[1] += bonus;
                }
            }
        }
    }
    return result;
}

void RecalculateScore(const TContestDefinition& definition, const TContestTotals& totals,
                      TContestHeaderRec& header, TContestConfigRec& config) {
    const bool inConfig = header.ScoreInConfig != 0;
    const bool perContest = definition.MultsPerContest != 0;
    // The header has room for 7 bands: five in its arrays, then Band6 and Band7. The configuration
    // record has 100 sections.
    const size_t slots = inConfig ? 100 : 7;
    // Slots past the end of the band list yield band 0. pointsOf turns that into 0 points, which
    // also keeps it away from element 0 of the totals, where a QSO count is kept instead of
    // points.
    auto bandAt = [&](size_t i) { return i < definition.Bands.size() ? definition.Bands[i] : '\0'; };
    // The 32-bit field's lowest value stands for points it cannot hold: its magnitude alone passes
    // the range, so that the stored sums are reported as impossible.
    auto pointsOf = [&](char band) -> int32_t {
        const int64_t points = band == 0 ? 0 : totals.PointsByBand[static_cast<uint8_t>(band)];
        return points < INT32_MIN || points > INT32_MAX ? INT32_MIN : static_cast<int32_t>(points);
    };
    // Clear, then points.
    for (size_t i = 0; i < 5; ++i) {
        header.BandQsos[i] = 0;
        header.BandMults[i] = 0;
    }
    std::fill(std::begin(header.Reserved3), std::end(header.Reserved3), 0);
    header.Band6.Qsos = header.Band6.Mults = header.Band7.Qsos = header.Band7.Mults = 0;
    if (inConfig) {
        for (size_t i = 0; i < 100; ++i) {
            config.SectionQsos[i] = 0;
            config.SectionMults[i] = 0;
            config.SectionPoints[i] = pointsOf(bandAt(i));
        }
    } else {
        for (size_t i = 0; i < 5; ++i)
            header.BandPoints[i] = pointsOf(bandAt(i));
        header.Band6.Points = pointsOf(bandAt(5));
        header.Band7.Points = pointsOf(bandAt(6));
    }
    if (ContestRecalcProgressHook != nullptr) ContestRecalcProgressHook(0, 500);
    // Section QSOs and multipliers are stored as counted, while header counts and the name counts
    // go through WordOf. The header branch stores only the first two name counts, and an index
    // above 6 is ignored there.
    auto store = [&](size_t i, const TBandMultCount& c, bool withQsos) {
        if (inConfig) {
            if (withQsos) config.SectionQsos[i] = c.Qsos;
            config.SectionMults[i] = c.Mults;
            config.SectionMultName1[i] = WordOf(c.NameCounts[0]);
            config.SectionMultName2[i] = WordOf(c.NameCounts[1]);
            config.SectionMultName3[i] = WordOf(c.NameCounts[2]);
            return;
        }
        TContestBandScore* extra = i == 5 ? &header.Band6 : i == 6 ? &header.Band7 : nullptr;
        if (extra != nullptr) {
            if (withQsos) extra->Qsos = WordOf(c.Qsos);
            extra->Mults = WordOf(c.Mults);
            extra->MultName1 = WordOf(c.NameCounts[0]);
            extra->MultName2 = WordOf(c.NameCounts[1]);
        } else if (i < 5) {
            if (withQsos) header.BandQsos[i] = WordOf(c.Qsos);
            header.BandMults[i] = WordOf(c.Mults);
            header.BandMultName1[i] = WordOf(c.NameCounts[0]);
            header.BandMultName2[i] = WordOf(c.NameCounts[1]);
        }
    };
    auto storeQsos = [&](size_t i, int32_t qsos) {
        if (inConfig)
            config.SectionQsos[i] = qsos;
        else if (i < 5)
            header.BandQsos[i] = WordOf(qsos);
        else if (i == 5)
            header.Band6.Qsos = WordOf(qsos);
        else if (i == 6)
            header.Band7.Qsos = WordOf(qsos);
    };
    if (perContest) {
        // The contest's multipliers are stored in slot 0. Its QSO count is left out, since it
        // would cover the whole contest and not the first band.
        store(0, CountBandMultipliers(definition, header, bandAt(0), true), false);
        storeQsos(0, 0);
        for (size_t i = 0; i < slots; ++i) {
            const char band = bandAt(i);
            if (band < 'a' || band > 'z') continue;
            // Only the QSO count is taken from this per-band pass; the multipliers were settled by
            // the contest-wide count above.
            storeQsos(i, CountBandMultipliers(definition, header, band, false).Qsos);
        }
    } else {
        for (size_t i = 0; i < slots; ++i) {
            const char band = bandAt(i);
            if (band < 'a' || band > 'z') continue;
            store(i, CountBandMultipliers(definition, header, band, false), true);
        }
    }
    if (ContestRecalcProgressHook != nullptr) ContestRecalcProgressHook(-1, 500);
}

TScoreTableTexts ScoreTableTexts(const TContestDefinition& definition, ContestCode code,
                                 const TContestScore& score) {
    TScoreTableTexts t;
    const bool mults = ContestHasMultipliers(definition);
    t.QsoText = Trimmed(FormatLongPicture("######", score.Qsos)) + " QSO";
    if (mults) {
        std::string suffix;
        if (definition.ScoreIsPoints == 0 && definition.ScoreSumOfBands == 0)
            suffix = " Multi x";
        else if (definition.Mult1Name == "PLZ")
            suffix = " PLZ";
        else if (definition.Mult1Name != "Prefix")
            suffix = " Multi";
        else
            suffix = " Prefixe";
        t.MultText = Trimmed(FormatLongPicture("###", score.Mults)) + suffix;
    }
    const std::string p = std::to_string(score.Points);
    if (definition.ScoreSumOfBands != 0) {
        t.PointsText = p + " Punkte";
        t.PointsVisible = false;
    } else if (mults) {
        t.PointsText = p + " Punkte =";
    }
    // The picture has nine places and a minus sign takes one of them. 1000000000 and -100000000
    // both need ten characters and are therefore written without the picture; what remains also
    // fits the 32-bit cast.
    const std::string s = score.Claimed > 999999999 || score.Claimed < -99999999
                              ? std::to_string(score.Claimed)
                              : FormatLongPicture("#########", static_cast<int32_t>(score.Claimed));
    t.ScoreText = s + " Pkt.";
    // Must stay last: it overrides the points text and the visibility chosen above, for example
    // when ScoreSumOfBands has just hidden the points.
    if (code == 'P' && definition.Mult1Name == "PLZ") {
        t.ScoreVisible = false;
        t.FirstBandMultZero = true;
        t.PointsText = p + " Punkte";
        t.PointsVisible = true;
    }
    return t;
}

std::string ScorePointsCaption(char band) {
    return LangStr("Punkte ", "Score ") + BandCodeToText(band, false);
}

std::string ScoreMultCaption(const TContestDefinition& definition, ContestCode code, char band) {
    std::string caption = code == 'P' ? "PLZ-Bereiche" : "Multi ";
    // In per-contest mode the multipliers belong to no single band, so the caption names none.
    if (definition.MultsPerContest == 0) caption += BandCodeToText(band, false);
    return caption;
}

std::string ScoreQsoCaption(char band) {
    return "QSO " + BandCodeToText(band, false);
}
