/*
 * Counts worked and confirmed entities per band and mode group, for DOKs (category 'O') and DXCC
 * entities (category 'X'), and supplies the marks, captions and titles of the matrices.
 * CountMatrixOverview opens and closes the statistics file itself, while the two mark functions
 * read it without opening it, so the caller must have it open. Reads go through the shared
 * StatisticsBuffer and DbShellStatus, so a record must be used or copied before the next read. The
 * mark functions take a selector that packs band and group: five numbers per band, the fifth
 * (remainder 0) being Mixed.
 */
#include "stats/statmatrix.h"

#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <cstdlib>
#include <map>
#include <set>

namespace {

struct TDistrictGap {
    char District;
    int FirstFree;
};
// One number per district letter, without J; DokMatrixMark compares it for equality, so A54
// without a record is marked '=' and A53 is left blank.
constexpr TDistrictGap DokGaps[] = {
    {'A', 54}, {'B', 44}, {'C', 38}, {'D', 29}, {'E', 40}, {'F', 76}, {'G', 56}, {'H', 67}, {'I', 61},
    {'K', 55}, {'L', 32}, {'M', 37}, {'N', 62}, {'O', 56}, {'P', 62}, {'Q', 22}, {'R', 34}, {'S', 71},
    {'T', 22}, {'U', 31}, {'V', 31}, {'W', 38}, {'X', 45}, {'Y', 44}, {'Z', 95}};

// Whether a DXCC entity is deleted or not yet valid today by the prefix tables.
bool DxccNotCurrent(const std::string& entity, std::map<std::string, bool>& cache) {
    // The overview scan asks for the same entity once per record, so the answer is cached to spare
    // repeated prefix searches.
    const auto hit = cache.find(entity);
    if (hit != cache.end()) return hit->second;
    TPrefixRecord found{};
    bool notCurrent = false;
    if (FindPrefixEntry(TrimWhite(entity), &found) == 0) {
        const int32_t today = TodayDayNumber();
        // A ValidUntil of 0 or less means no end date, and the last valid day itself still counts
        // as current. An entity the prefix search does not find stays current as well.
        notCurrent = (found.ValidUntil > 0 && found.ValidUntil < today) || found.ValidFrom > today;
    }
    cache.emplace(entity, notCurrent);
    return notCurrent;
}

// The look-up letters of a matrix cell: the first one, then the further ones in order.
std::string LookupLetters(bool dok, int selector) {
    // The order matters: the mark functions stop at the first class that has a record, and that
    // record decides whether further classes are searched.
    switch (selector % 5) {
    case 1:
        return "a";
    case 2:
        return dok ? "d" : "bbcd";
    case 3:
        return dok ? "bc" : "ef";
    case 4:
        return dok ? "ef" : "k";
    default:
        return "zabcdefghijklm";
    }
}

// Further classes whose confirmed record turns a worked mark into a confirmed one.
std::string UpgradeLetters(bool dok, int selector) {
    // Only needed where a group spans several classes. A DOK Phone cell found through an
    // unconfirmed 'b' record still becomes 'x' when 'c' is confirmed; CW has one class and gets an
    // empty string.
    switch (selector % 5) {
    case 2:
        return dok ? "" : "bcd";
    case 3:
        return dok ? "c" : "f";
    case 0:
        return "abcdefghijklm";
    default:
        return "";
    }
}

// Key 3 is built as category, class, band and the entity padded to 8 characters. On success the
// record stays in StatisticsBuffer, where the callers read Confirmed.
bool FindStat(const std::string& key3) {
    StatisticsFile->ReadFind(3, key3);
    return DbShellStatus == 0;
}

// The record of the prefix and class with a confirmed band when there is one (all bands).
bool DxccConfirmedOnAnyBand(const std::string& prefix, char modeClass) {
    // Returns true for an unconfirmed record too; the caller has to look at Confirmed in the
    // buffer. Key 1 keeps the records of one entity and class together, so the loop ends at the
    // first one that differs.
    const std::string entity = PadStr(prefix, 8);
    StatisticsFile->ReadSearch(1, "X" + entity + std::string(1, modeClass));
    bool found = false;
    TStatRecord first{};
    while (DbShellStatus == 0 && StatisticsBuffer->Category == 'X' &&
           PadStr(GetShortStr(StatisticsBuffer->Entity, 8), 8) == entity &&
           StatisticsBuffer->ModeClass == static_cast<uint8_t>(modeClass)) {
        if (!found) first = *StatisticsBuffer;
        found = true;
        if (StatisticsBuffer->Confirmed > 0) return true;
        StatisticsFile->ReadNext(1);
    }
    // The loop has read past the group by now, so the first matching record is put back for the
    // caller.
    if (found) *StatisticsBuffer = first;
    return found;
}

} // namespace

// Columns count from 1, and 0 means the class has no column of its own. DOKs keep 'd' (FM) apart
// from 'b' and 'c', whereas DXCC joins all three as Phone.
int MatrixColumnOfClass(bool dok, char c) {
    if (dok) {
        if (c == 'a') return 1;
        if (c == 'd') return 2;
        if (c == 'b' || c == 'c') return 3;
        if (c == 'e' || c == 'f') return 4;
        return 0;
    }
    return MatrixModeGroup(c);
}

int MatrixModeGroup(char c) {
    if (c == 'a') return 1;
    if (c >= 'b' && c <= 'd') return 2;
    if (c == 'e' || c == 'f') return 3;
    if (c == 'k') return 4;
    return 0;
}

bool IsRegularDok(const std::string& entity) {
    const std::string e = TrimWhite(entity);
    if (e.size() != 3) return false;
    const char d = e[0];
    const bool district = (d >= 'A' && d <= 'I') || (d >= 'K' && d <= 'Z');
    return district && e[1] >= '0' && e[1] <= '9' && e[2] >= '0' && e[2] <= '9';
}

int DokGapNumber(char district) {
    for (const TDistrictGap& g : DokGaps)
        if (g.District == district) return g.FirstFree;
    return 0;
}

char DokDistrictOfColumn(int column) {
    static const char districts[] = "ZABCDEFGHIKLMNOPQRSTUVWXY"; // index c mod 25
    // Column 1 gives 'A' and 25 wraps to 'Z'. Adding 25 before the second modulo keeps negative
    // columns in range: -1 becomes 24, which is 'Y'.
    return districts[((column % 25) + 25) % 25];
}

std::string MatrixColumnCaption(bool dok, int column) {
    static const char* const dokCaptions[] = {"CW", "FM", "Phone", "RTTY", "Mixed"};
    static const char* const dxccCaptions[] = {"CW", "Phone", "RTTY", "SAT", "Mixed"};
    if (column < 1 || column > 5) return {};
    return dok ? dokCaptions[column - 1] : dxccCaptions[column - 1];
}

std::string MatrixRowCaption(bool dok, int row) {
    if (!dok && row == DxccMatrixRows) return "alle";
    return BandCodeToText(static_cast<TBandCode>('a' + row - 1), true);
}

TMatrixOverview CountMatrixOverview(bool dok, bool includeExtra) {
    TMatrixOverview result;
    result.Dok = dok;
    result.Rows = dok ? DokMatrixRows : DxccMatrixRows;
    // When the file cannot be opened, the caller gets the result with its category and row count
    // set but nothing counted.
    if (!OpenStatisticsFile()) return result;
    const char letter = dok ? 'O' : 'X';
    const char lastBand = dok ? 'q' : 'k';
    std::map<std::string, bool> dxccCache;
    auto skipEntity = [&](const std::string& entity) {
        if (dok) return !includeExtra && !IsRegularDok(entity);
        return !includeExtra && DxccNotCurrent(entity, dxccCache);
    };

    // Rows per band: each entity counts once per band in its group and once in "Mixed".
    std::string entity, band;
    std::array<bool, MatrixColumns> confirmedDone{}, workedDone{};
    StatisticsFile->ReadSearch(2, std::string(1, letter));
    while (DbShellStatus == 0 && StatisticsBuffer->Category == static_cast<uint8_t>(letter)) {
        const TStatRecord r = *StatisticsBuffer;
        const std::string e = GetShortStr(r.Entity, 8);
        const std::string b(1, static_cast<char>(r.Band));
        // The done flags belong to one entity on one band, so the count is right only while key 2
        // delivers such records next to each other.
        if (e != entity || b != band) {
            entity = e;
            band = b;
            confirmedDone = {};
            workedDone = {};
        }
        // The next record is read before the filters, so that a continue cannot loop on the same
        // record. From here on only the copy r is valid.
        StatisticsFile->ReadNext(2);
        // The band limits also protect the row index r.Band - 'a' used on the counters.
        if (TrimWhite(e).empty() || r.Band < 'a' || r.Band > static_cast<uint8_t>(lastBand)) continue;
        if (skipEntity(e)) continue;
        const int row = r.Band - 'a';
        const int column = MatrixColumnOfClass(dok, static_cast<char>(r.ModeClass));
        auto count = [&](std::array<bool, MatrixColumns>& done, auto& counters) {
            if (column > 0 && !done[static_cast<size_t>(column - 1)]) {
                done[static_cast<size_t>(column - 1)] = true;
                ++counters[static_cast<size_t>(column - 1)][static_cast<size_t>(row)];
            }
            // Mixed is counted even for a class without a column. An entity confirmed in 'b' and
            // 'c' on one band adds 1 to Phone and 1 to Mixed, not 2.
            if (!done[4]) {
                done[4] = true;
                ++counters[4][static_cast<size_t>(row)];
            }
        };
        if (r.Confirmed > 0) count(confirmedDone, result.Confirmed);
        if (r.Worked > 0) count(workedDone, result.Worked);
    }

    if (!dok) {
        // Row "alle": each entity once per group over all bands, and once in "Mixed".
        const size_t all = DxccMatrixRows - 1;
        std::string previous;
        int previousGroup = -1;
        bool groupConfirmed = false, groupWorked = false, entityConfirmed = false, entityWorked = false;
        StatisticsFile->ReadSearch(1, "X");
        while (DbShellStatus == 0 && StatisticsBuffer->Category == 'X') {
            const TStatRecord r = *StatisticsBuffer;
            StatisticsFile->ReadNext(1);
            const std::string e = GetShortStr(r.Entity, 8);
            const char c = static_cast<char>(r.ModeClass);
            const int group = MatrixModeGroup(c);
            // Key 1 sorts by entity and then class, so the classes of a group follow one another
            // and the flags can be cleared at each change of group. The entity flags live longer
            // because Mixed spans the groups.
            if (e != previous || group != previousGroup) groupConfirmed = groupWorked = false;
            if (e != previous) entityConfirmed = entityWorked = false;
            previous = e;
            previousGroup = group;
            // Only classes with a group from 1 to 4 pass, which keeps group - 1 from becoming
            // negative before the cast to size_t.
            if (TrimWhite(e).empty() || !((c >= 'a' && c <= 'f') || c == 'k')) continue;
            if (skipEntity(e)) continue;
            const auto column = static_cast<size_t>(group - 1);
            if (r.Confirmed > 0) {
                if (!groupConfirmed) ++result.Confirmed[column][all];
                if (!entityConfirmed) ++result.Confirmed[4][all];
                groupConfirmed = entityConfirmed = true;
            }
            if (r.Worked > 0) {
                if (!groupWorked) ++result.Worked[column][all];
                if (!entityWorked) ++result.Worked[4][all];
                groupWorked = entityWorked = true;
            }
        }
    }
    CloseStatisticsFile();
    return result;
}

std::string MatrixAwardLevel(bool dok, int row, int column, int32_t confirmed) {
    // Exactly 100 gives no level yet; 101 to 199 give 100, and 250 DOKs give "DLD200".
    if (confirmed < 101) return {};
    const std::string level = std::to_string((confirmed / 100) * 100);
    if (dok) return "DLD" + level;
    const char band = static_cast<char>('a' + row - 1);
    const bool awardBand =
        band == 'a' || band == 'b' || band == 'c' || band == 'i' || band == 'j' || band == 'k';
    // In row "alle" every column can reach a level, in a band row only Mixed on the listed bands.
    if (row == DxccMatrixRows || (column == MatrixColumns && awardBand)) return "DXCC" + level;
    return {};
}

std::string MatrixConfirmedText(int32_t confirmed) {
    const std::string text = FormatLongPicture("####", confirmed);
    return text == "   0" ? "-" : text;
}

std::string MatrixWorkedText(int32_t worked) {
    return worked == 0 ? "-" : TrimWhite(FormatLongPicture("####", worked));
}

char MatrixSelectorBand(bool dok, int selector) {
    // Selectors 1 to 5 give band 'a' and 6 to 10 give 'b'. For DXCC, 56 to 60 would give 'l',
    // which is replaced by 'z' for all bands.
    const char band = static_cast<char>((selector - 1) / 5 + 'a');
    if (!dok && band == 'l') return 'z';
    return band;
}

std::string MatrixGroupName(bool dok, int selector) {
    static const char* const dokNames[] = {"Mixed", "CW", "FM", "Phone", "RTTY"};
    static const char* const dxccNames[] = {"Mixed", "CW", "Phone", "RTTY", "SAT"};
    return dok ? dokNames[selector % 5] : dxccNames[selector % 5];
}

std::string MatrixTitle(bool dok, int selector, const std::string& area1ShortName) {
    const char band = MatrixSelectorBand(dok, selector);
    std::string title =
        (dok ? area1ShortName : std::string("DXCC")) + "-Matrix [" + MatrixGroupName(dok, selector);
    // The all-bands selectors carry no band text: DXCC selector 57 gives "DXCC-Matrix [Phone]".
    if (band != 'z') title += "-" + BandCodeToText(static_cast<TBandCode>(band), true);
    return title + "]";
}

// Returns 'x' for confirmed, 'o' for a record without confirmation, '=' for the district's gap
// number and a blank for no record.
char DokMatrixMark(const std::string& dok, int selector) {
    const char band = MatrixSelectorBand(true, selector);
    const std::string entity = PadStr(dok, 8);
    bool found = false;
    for (char c : LookupLetters(true, selector)) {
        if (FindStat("O" + std::string(1, c) + std::string(1, band) + entity)) {
            found = true;
            break;
        }
    }
    if (!found) {
        const std::string d = TrimWhite(dok);
        if (d.size() == 3 && std::atoi(d.substr(1).c_str()) == DokGapNumber(d[0])) return '=';
        return ' ';
    }
    // The buffer still holds the record on which the search loop stopped.
    if (StatisticsBuffer->Confirmed >= 1) return 'x';
    for (char c : UpgradeLetters(true, selector))
        if (FindStat("O" + std::string(1, c) + std::string(1, band) + entity) &&
            StatisticsBuffer->Confirmed > 0)
            return 'x';
    return 'o';
}

char DxccMatrixMark(const std::string& dxccPrefix, int selector, bool printed) {
    const char band = MatrixSelectorBand(false, selector);
    const std::string entity = PadStr(dxccPrefix, 8);
    auto lookup = [&](char c) {
        // Class 'z' has its own record under band 'z', so it is read directly; other classes on
        // all bands need the walk over their band records.
        if (band != 'z' || c == 'z') return FindStat("X" + std::string(1, c) + std::string(1, band) + entity);
        return DxccConfirmedOnAnyBand(dxccPrefix, c);
    };
    // The printout looks at the first band record of each further class only.
    auto upgrade = [&](char c) {
        if (!printed || band != 'z' || c == 'z') return lookup(c);
        StatisticsFile->ReadSearch(1, "X" + entity + std::string(1, c));
        // The search may stop on a following key when the wanted one is absent, so category,
        // entity and class are compared before the record counts as a hit.
        return DbShellStatus == 0 && StatisticsBuffer->Category == 'X' &&
               PadStr(GetShortStr(StatisticsBuffer->Entity, 8), 8) == entity &&
               StatisticsBuffer->ModeClass == c;
    };
    bool found = false;
    for (char c : LookupLetters(false, selector)) {
        if (lookup(c)) {
            found = true;
            break;
        }
    }
    if (!found) return ' ';
    if (StatisticsBuffer->Confirmed >= 1) return 'x';
    // upgrade must run first, since it loads the record whose Confirmed is tested.
    for (char c : UpgradeLetters(false, selector))
        if (upgrade(c) && StatisticsBuffer->Confirmed > 0) return 'x';
    return 'o';
}
