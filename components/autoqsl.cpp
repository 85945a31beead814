/*
 * Decides whether the current QSO gets the QSL-sent mark by comparing it with the call's other
 * QSOs in the logbook and with the statistics file. AutoQslSendMark reads call, mode and band,
 * then tries the new-call rule, the rules on the call's QSOs and the statistics categories in turn
 * until one grants the mark. The helpers move the logbook's position and report through the shared
 * DbShellStatus, so the record is saved before the first rule and put back after the last.
 */
#include "components/autoqsl.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>
#include <string>

char (*StatCategoryLetterHook)(uint32_t categoryBit) = nullptr;

namespace {

constexpr uint32_t SortByCall = 4;

std::string Field(uint8_t f) {
    std::string v;
    GetQsoField(1, f, 1, v);
    return v;
}

char FirstLetter(const std::string& text) {
    return text.empty() ? ' ' : text[0];
}

// The range test keeps the index within the switches: 'c' reads switch 2, while the blank used for
// a missing band gives false.
bool BandOn(char band) {
    return band >= 'a' && band <= 'q' && AutoQslBandSwitches[band - 'a'];
}

bool ModeOn(char mode) {
    // A letter's place in this list is the index of its switch, so 'd' reads switch 2; a letter
    // not listed counts as off.
    static const char classes[] = {'a', 'b', 'd', 'e', 'm', 'k'};
    for (int i = 0; i < 6; ++i)
        if (classes[i] == mode) return AutoQslModeSwitches[i];
    return false;
}

bool Confirmed() {
    const char c = FirstLetter(Field(12));
    return c == 'J' || c == 'Y' || c == 'j' || c == 'y';
}

std::string RefKey() {
    std::string key;
    QsoRefKey(1, 1, key);
    return key;
}

// The first QSO whose callsign key is not below the call.
void SeekCall(const std::string& call) {
    // When this fails the seek is skipped and DbShellStatus stays nonzero, which the callers take
    // as no QSO found.
    FirstQsoBySort(1, SortByCall, 1);
    if (DbShellStatus == 0) SeekQsoBySort(1, SortByCall, call, 1);
}

// True when the logbook holds no QSO with the call, or just the one identified by ref. Equal calls
// are neighbours in this sort, so the first hit and its successor are enough: a first hit with
// another key already proves another QSO.
bool FirstWithCall(const std::string& call, const std::string& ref) {
    SeekCall(call);
    if (DbShellStatus != 0 || TrimWhite(Field(2)) != call) return true;
    if (RefKey() != ref) return false;
    NextQsoBySort(1, SortByCall, 1);
    return DbShellStatus != 0 || TrimWhite(Field(2)) != call;
}

// The rules on the call's own QSOs; true when none of them stops the mark.
bool NewForCall(const std::string& call, const std::string& ref, char band, char mode) {
    bool stop = false;
    for (SeekCall(call); DbShellStatus == 0 && !stop && TrimWhite(Field(2)) == call;
         NextQsoBySort(1, SortByCall, 1)) {
        // The QSO being judged must not count against itself.
        if (RefKey() == ref) continue;
        if (AutoQslFirstWorked) {
            stop = true;
            continue;
        }
        const char qsoBand = FirstLetter(Field(15));
        if (qsoBand != band || !BandOn(band)) continue;
        // A switched-on band rule decides here, so the band-and-mode rules below are not reached.
        // With just the not-confirmed rule, another QSO on the band stops the mark if its field 12
        // starts with J or Y; otherwise the search goes on.
        if (AutoQslBandNotWorked || AutoQslBandNotConfirmed) {
            stop = AutoQslBandNotWorked || Confirmed();
            continue;
        }
        const char qsoMode = FirstLetter(Field(14));
        if (qsoMode != mode || !ModeOn(mode)) continue;
        if (AutoQslBandModeNotWorked)
            stop = true;
        else if (AutoQslBandModeNotConfirmed)
            stop = Confirmed();
    }
    if (stop) return false;
    // Meeting no obstacle is not enough: the loop passes over QSOs on switched-off bands or modes
    // without stopping, so the QSO's own band and mode are tested here.
    const bool bandRules = AutoQslBandNotWorked || AutoQslBandNotConfirmed;
    const bool bandModeRules = AutoQslBandModeNotWorked || AutoQslBandModeNotConfirmed;
    if (bandRules || bandModeRules) {
        if (!BandOn(band)) return false;
        if (bandModeRules && !ModeOn(mode)) return false;
    }
    return true;
}

// The value as the statistics upkeep stores it: trimmed, a DOK without its blanks, at most the 8
// characters of the record; a longer value compared whole would never equal a stored one.
std::string StatisticsValueOf(uint8_t field) {
    std::string value = TrimWhite(Field(field));
    if (field == 7) value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    return value.substr(0, std::min<size_t>(value.size(), 8));
}

// Byte 0 of Entity is the length and the text follows it; the cap keeps the read to 8 characters.
std::string StatValue(const TStatRecord& r) {
    size_t n = std::min<size_t>(r.Entity[0], 8);
    return std::string(reinterpret_cast<const char*>(r.Entity + 1), n);
}

// A new value of a switched-on statistics category.
bool NewInStatistics(char band, char mode) {
    struct TCategory {
        uint32_t Bit;
        uint8_t Field;
    };
    // Position i belongs to AutoQslCategorySwitches[i]; each pair holds the bit for the letter
    // hook and the QSO field with the value. Switch 10 has no row, as it turns on the rules in
    // NewForCall.
    static const TCategory categories[10] = {{1, 3},       {2, 7},      {4096, 69},  {16, 10},
                                             {16384, 60},  {32768, 61}, {65536, 62}, {131072, 63},
                                             {262144, 64}, {524288, 65}};
    if (StatCategoryLetterHook == nullptr || !OpenStatisticsFile()) return false;
    // Kept so that the file can be put back on this record by its key after the searches.
    const TStatRecord before = *StatisticsBuffer;
    bool result = false;
    for (int i = 0; i < 10 && !result; ++i) {
        if (!AutoQslCategorySwitches[i]) continue;
        const std::string letter(1, StatCategoryLetterHook(categories[i].Bit));
        const std::string value = StatisticsValueOf(categories[i].Field);
        const std::string padded = PadStr(value, 8);
        if ((AutoQslBandModeNotWorked || AutoQslBandModeNotConfirmed) && band != ' ' && ModeOn(mode) &&
            BandOn(band)) {
            // A missing record means new under either rule; the not-confirmed rule also accepts a
            // record whose Confirmed is 0.
            StatisticsFile->ReadFind(1, letter + padded + mode + band);
            if (DbShellStatus != 0 || (StatisticsBuffer->Confirmed == 0 && AutoQslBandModeNotConfirmed))
                result = true;
        }
        if (!result && (AutoQslBandNotWorked || AutoQslBandNotConfirmed) && band != ' ' && BandOn(band)) {
            // Taken as new until a record speaks against it. This key leaves out the mode, so one
            // value and band can have several records: with Confirmed at 0, 0 and 2 under the
            // not-confirmed rule, the third ends the loop with false.
            result = true;
            for (StatisticsFile->ReadSearch(2, letter + padded + band);
                 DbShellStatus == 0 && StatValue(*StatisticsBuffer) == value &&
                 StatisticsBuffer->Band == band;
                 StatisticsFile->ReadNext(2)) {
                if (AutoQslBandNotWorked || StatisticsBuffer->Confirmed > 0) {
                    result = false;
                    break;
                }
            }
        }
        if (!result && AutoQslFirstWorked) {
            StatisticsFile->ReadSearch(1, letter + padded);
            if (DbShellStatus != 0 || StatValue(*StatisticsBuffer) != value) result = true;
        }
    }
    StatisticsFile->ReadFind(1, std::string(1, before.Category) + PadStr(StatValue(before), 8) +
                                    before.ModeClass + before.Band);
    CloseStatisticsFile();
    return result;
}

} // namespace

char AutoQslSendMark() {
    const std::string call = TrimWhite(Field(2));
    if (call.empty()) return '\0';
    const char mode = FirstLetter(Field(14));
    char band = FirstLetter(Field(15));
    if (band < 'a' || band > 'q') band = ' ';
    // Taken before a rule moves the logbook; it tells this QSO from the others and finds it again
    // at the end.
    const std::string ref = RefKey();
    TempSaveQsoRecord(1);
    const char mark = AutoQslMark;
    char result = '\0';
    if (AutoQslNewCallOption && FirstWithCall(call, ref)) result = mark;
    if (result == '\0' && AutoQslCategorySwitches[10] && band != ' ' && NewForCall(call, ref, band, mode))
        result = mark;
    if (result == '\0' && NewInStatistics(band, mode)) result = mark;
    // Position first, contents last: restoring the saved record at the end leaves the buffer with
    // the caller's fields.
    FindQsoByRefKey(1, 1, ref);
    ClearQsoRecord(1, 1);
    TempRestoreQsoRecord(1);
    return result;
}
