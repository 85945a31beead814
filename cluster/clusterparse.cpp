/*
 * Takes one received line apart, stores it and decides whether it raises an alarm.
 * ClusterParseLine cleans the line, follows the state of the TNC, lets ParseSpot split and filter
 * a DX spot, then fills the line record, the spot and announcement stores and the alarm marks. The
 * helpers share the record buffers and the global DbShellStatus: a lookup overwrites the buffer of
 * the file it reads, so callers save the record or look up before filling it, and the status is
 * set back to 0 afterwards. ClusterSettings, filled by ClusterLoadSetup, steers the filters, and
 * the repeat index remembers which spots and announcements already counted today.
 */
#include "cluster/clusterparse.h"

#include "cluster/clusteralarm.h"
#include "cluster/clusterlink.h"
#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

TClusterParserSettings ClusterSettings;
char TncChannelChar = '0';
char TncTxChannel = 0;
bool TncConnected = false;
bool TncTxPageMode = false;
// Null until ClusterLoadSetup has read a setup record; the spy word search is skipped until then.
std::unique_ptr<std::array<std::array<uint8_t, 61>, 20>> ClusterSpyWords;
// Locator of the DX station of the latest spot that passed the filters; empty when its call was
// not found in the prefix table.
std::string ClusterDxLocator;
void (*ClusterBrowsersFirstPageHook)() = nullptr;

// Translates a page into the number of its sort key: page 1 gives 8, page 4 gives 2. A page beyond
// the table gets 1, the same as page 0.
uint16_t ClusterPageKey(TClusterPage page) {
    static const uint16_t keys[] = {1, 8, 3, 4, 2, 6, 7, 9};
    return page < 8 ? keys[page] : 1;
}

// Counts from 1: ("ABCDE", 2, 3) gives "BCD". An index below 1 is raised to 1, a count past the
// end yields what is there, and a count of 0 or less yields an empty text. Callers rely on the
// last case when they pass a position minus 1 for something that was not found.
std::string ClusterCopy(const std::string& text, long index, long count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<long>(text.size())) return {};
    return text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// Positions count from 1, so "B" in "ABC" is at 2, and 0 means not found or nothing to look for.
long ClusterPos(const std::string& what, const std::string& text) {
    if (what.empty()) return 0;
    const size_t at = text.find(what);
    return at == std::string::npos ? 0 : static_cast<long>(at) + 1;
}

// The reference points into the file's own buffer: after any read of the spot file it shows the
// record just read, not the one seen before.
TClusterLineRec& ClusterLineBuffer() {
    return *reinterpret_cast<TClusterLineRec*>(ClusterSpotBuffer);
}

TDxSpotRec& DxSpotBufferRec() {
    return *reinterpret_cast<TDxSpotRec*>(DxSpotBuffer);
}

TWwvSpotRec& WwvSpotBufferRec() {
    return *reinterpret_cast<TWwvSpotRec*>(WwvSpotBuffer);
}

namespace {

constexpr long MaxText = 255;

bool StartsWith(const std::string& text, const char* head) {
    return text.rfind(head, 0) == 0;
}

bool EndsWith(const std::string& text, char c) {
    return !text.empty() && text.back() == c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One more than the longest line, so the count does not cut anything. An index of 1 returns the
// whole text, which is what "position + 1" yields when the separator is missing.
std::string Rest(const std::string& text, long index) {
    return ClusterCopy(text, index, MaxText + 1);
}

std::string Text(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

void Put(uint8_t* field, int max, const std::string& text) {
    // Cut to the field's length first, so longer text loses its tail instead of running into the
    // next field.
    PutShortStr(field, max, text.substr(0, static_cast<size_t>(max)));
}

bool IsZuluTime(const std::string& word) {
    return word.size() == 5 && IsDigit(word[0]) && IsDigit(word[1]) && IsDigit(word[2]) && IsDigit(word[3]) &&
           word[4] == 'Z';
}

// A locator the node may put after a spot's time ("JO31" or "JO31AB").
bool IsLocatorWord(const std::string& word) {
    if (word.size() != 4 && word.size() != 6) return false;
    // Accepts capitals alone, so the word must come from an upper-case line.
    const auto letter = [](char c) { return c >= 'A' && c <= 'X'; };
    return letter(word[0]) && letter(word[1]) && IsDigit(word[2]) && IsDigit(word[3]) &&
           (word.size() == 4 || (letter(word[4]) && letter(word[5])));
}

// The time a line gives: its last word when that is four digits and "Z"; for a spot also the word
// before a final locator. 0 when there is none: a "Z" elsewhere (a call, "QRZ") is no time.
int32_t LineTime(const std::string& upperLine, bool spot) {
    // Words are split at blanks, and runs of blanks give no empty words, so the last entry really
    // is the last word. For a spot ending in "1234Z JO31" the last word is a locator and the one
    // before it supplies "1234".
    std::vector<std::string> words;
    size_t at = 0;
    while (at < upperLine.size()) {
        const size_t start = upperLine.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const size_t end = std::min(upperLine.find(' ', start), upperLine.size());
        words.push_back(upperLine.substr(start, end - start));
        at = end;
    }
    std::string time;
    if (!words.empty() && IsZuluTime(words.back()))
        time = words.back();
    else if (spot && words.size() >= 2 && IsLocatorWord(words.back()) && IsZuluTime(words[words.size() - 2]))
        time = words[words.size() - 2];
    return time.empty() ? 0 : ParseTimeSeconds("hhmm", time.substr(0, 4));
}

// The digits, "," and "." of a text, at most 10.
std::string NumberChars(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((IsDigit(c) || c == ',' || c == '.') && digits.size() < 10) digits += c;
    return digits;
}

// With Found false the three texts stay empty.
struct TResolvedCall {
    bool Found = false;
    std::string Continent, DxccPrefix, Locator;
};

// Looks a call up in the prefix table as the QSO entry does, without asking the operator, and puts
// the prefix table back on the record it was on, with no error status left behind.
TResolvedCall ResolveClusterCall(const std::string& call) {
    TResolvedCall result;
    if (PrefixFile == nullptr || PrefixBuffer == nullptr || call.empty()) return result;
    const bool ask = AskForAmbiguousDxcc;
    AskForAmbiguousDxcc = false;
    // Copied out before the lookup, which reads other records into the same prefix buffer. Prefix
    // and variant together make up the key that leads back afterwards.
    const std::string rememberedPrefix = GetShortStr(PrefixBuffer->Prefix, 6);
    const std::string rememberedVariant = GetShortStr(PrefixBuffer->MenuVariant, 3);
    int answered = 0;
    const int found = ResolveLoggedCall(call, TodayDayNumber(), 0, answered);
    AskForAmbiguousDxcc = ask;
    if (found == 0) {
        result.Found = true;
        result.Continent = GetShortStr(PrefixBuffer->Continent, 2);
        result.DxccPrefix = GetShortStr(PrefixBuffer->DxccPrefix, 6);
        result.Locator = GetShortStr(PrefixBuffer->Locator, 6);
    }
    // The key is of fixed width, 6 characters of prefix and 3 of variant, both padded. If no
    // record was loaded before, the buffer is cleared so that the looked-up entity does not stay
    // behind.
    if (!rememberedPrefix.empty())
        PrefixFile->ReadFind(3, PadStr(rememberedPrefix, 6) + PadStr(rememberedVariant, 3));
    else
        PrefixFile->ClearRecord();
    DbShellStatus = 0;
    return result;
}

double LocatorKm(const std::string& to, double* bearing = nullptr) {
    double km = 0, b = 0, lon = 0;
    // An unusable locator gives 0 km and bearing 0, so the distance filter in ParseSpot lets such
    // a station through.
    if (!LocatorDistance(OwnLocator, to, km, b, lon)) km = 0, b = 0;
    if (bearing != nullptr) *bearing = b;
    return km;
}

// Maps a mode class to one of three switches. Serves both the display filter and the alarm filter,
// which pass different switches; a class that is not listed, such as 0 for an unknown mode,
// passes.
bool ModeGroupSwitchOk(char modeClass, bool cw, bool phone, bool digital) {
    switch (modeClass) {
    case 'a':
        return cw;
    case 'b':
    case 'c':
    case 'd':
    case 'h':
    case 'i':
    case 'j':
    case 'k':
        return phone;
    case 'e':
    case 'f':
    case 'g':
    case 'l':
        return digital;
    default:
        return true;
    }
}

// Asks the award file whether an entity is still wanted on this band and mode group. The mode
// class is first reduced to the file's group digit, then one exact lookup is made. A file that
// does not open means no alarm.
bool NeededByAwardFile(const std::string& dxcc, char band, char modeClass) {
    const TClusterParserSettings& s = ClusterSettings;
    char group = 0;
    switch (modeClass) {
    case 'a':
        group = '2';
        break;
    case 'b':
    case 'c':
    case 'd':
    case 'h':
    case 'i':
        group = '1';
        break;
    case 'e':
    case 'f':
    case 'g':
    case 'l':
        group = '3';
        break;
    case 'k':
        group = '4';
        break;
    default:
        break;
    }
    if (!OpenDxccAwardFile()) return false;
    bool needed = false;
    const std::string prefix6 = PadStr(dxcc, 6);
    DxccAwardFile->ReadFind(1, prefix6 + std::string(1, band) + std::string(1, group));
    // No exact entry exists. The finest alarm chosen decides: for band and mode that alone is
    // enough, for a band no entry of the entity on that band may exist, for a new entity no entry
    // of it at all.
    if (DbShellStatus != 0) {
        if (s.AlarmUnconfirmedBandMode || s.AlarmNewBandMode) {
            needed = true;
        } else if (s.AlarmNewBand || s.AlarmUnconfirmedBand) {
            // The search takes a shortened key and may land on a neighbouring record, so entity
            // and band of the record found are compared before it counts as a hit.
            DxccAwardFile->ReadSearch(1, prefix6 + std::string(1, band));
            needed = !(DbShellStatus == 0 && GetShortStr(DxccAwardBuffer->DxccPrefix, 6) == dxcc &&
                       DxccAwardBuffer->Band == band);
        } else if (s.AlarmNewDxcc) {
            DxccAwardFile->ReadSearch(1, prefix6);
            needed = !(DbShellStatus == 0 && GetShortStr(DxccAwardBuffer->DxccPrefix, 6) == dxcc);
        }
    }
    CloseDxccAwardFile();
    DbShellStatus = 0;
    return needed;
}

// Answers the same question from the QSO statistics, from the finest alarm to the coarsest: band
// and mode, then band, then entity. Each later stage runs only while the earlier ones have not
// already said yes.
bool NeededByStatistics(const std::string& dxcc, char band, char modeClass) {
    const TClusterParserSettings& s = ClusterSettings;
    if (!OpenStatisticsFile()) return false;
    // The current record's full key is built before the lookups overwrite the buffer; reading it
    // again at the end puts the file back where it was.
    const std::string remembered =
        std::string(1, StatisticsBuffer->Category) + PadStr(GetShortStr(StatisticsBuffer->Entity, 8), 8) +
        std::string(1, StatisticsBuffer->ModeClass) + std::string(1, StatisticsBuffer->Band);
    const std::string entity8 = "X" + PadStr(dxcc, 8);
    bool needed = false;
    if (s.AlarmUnconfirmedBandMode || s.AlarmNewBandMode) {
        StatisticsFile->ReadFind(1, entity8 + std::string(1, modeClass) + std::string(1, band));
        if (DbShellStatus != 0)
            needed = true;
        else if (StatisticsBuffer->Confirmed == 0 && s.AlarmUnconfirmedBandMode)
            needed = true;
    }
    if (!needed && (s.AlarmNewBand || s.AlarmUnconfirmedBand)) {
        // Wanted until a record proves otherwise. The loop walks the entity's records on this band
        // and ends at the first foreign one; the guard stops it after 100.
        needed = true;
        StatisticsFile->ReadSearch(2, entity8 + std::string(1, band));
        for (int guard = 0; DbShellStatus == 0 && guard < 100; ++guard) {
            if (GetShortStr(StatisticsBuffer->Entity, 8) != dxcc || StatisticsBuffer->Band != band) break;
            // With the new-band alarm on, one contact on the band settles it; with just the
            // unconfirmed-band alarm on, it takes a confirmed one.
            if (s.AlarmNewBand || StatisticsBuffer->Confirmed > 0) {
                needed = false;
                break;
            }
            StatisticsFile->ReadNext(2);
        }
    }
    if (!needed && s.AlarmNewDxcc) {
        StatisticsFile->ReadSearch(1, entity8);
        needed = !(DbShellStatus == 0 && GetShortStr(StatisticsBuffer->Entity, 8) == dxcc);
    }
    StatisticsFile->ReadFind(1, remembered);
    CloseStatisticsFile();
    DbShellStatus = 0;
    return needed;
}

// The day's repeat state: for each DX call and frequency, and for each announcing call and text,
// the key 1 of the newest line that counted (a DX spot, a new announcement). A lookup costs the same
// however many lines of the call came before; the line itself is read back to check that it is still
// there and still marked, so emptied pages and erased stores are seen.
struct TRepeatIndex {
    const TDbFile* File = nullptr;
    TDayNumber Day = 0;
    std::unordered_map<std::string, std::string> Spots, Anns;
};

TRepeatIndex Repeats;

// Use this instead of Repeats itself: it empties the index when the day changes or another spot
// file is in use, since the remembered keys belong to one file and one day.
TRepeatIndex& RepeatIndex() {
    TRepeatIndex& index = Repeats;
    const TDayNumber today = TodayDayNumber();
    if (index.File != ClusterSpotFile || index.Day != today) {
        index.Spots.clear();
        index.Anns.clear();
        index.File = ClusterSpotFile;
        index.Day = today;
    }
    return index;
}

std::string SpotRepeatKey(const std::string& dxCall, double freqMHz) {
    char freq[48];
    // Four decimals make equal frequencies give equal keys: 14.025 becomes "14.0250" however it
    // was computed. The zero character keeps call and number apart.
    std::snprintf(freq, sizeof freq, "%.4f", freqMHz);
    return dxCall + '\0' + freq;
}

std::string AnnRepeatKey(const TClusterLineRec& r) {
    // Built from the stored fields, so a fresh line is cut to 11 and 80 characters just as the
    // earlier one was.
    return Text(r.Call, 11) + '\0' + Text(r.Line, 80);
}

// Reads the line an index entry names into the buffer; false when it is gone or of another day.
bool ReadIndexedLine(const std::unordered_map<std::string, std::string>& map, const std::string& key) {
    const auto it = map.find(key);
    if (it == map.end()) return false;
    // Overwrites the line buffer. ParseSpot may call this because the new record is not yet begun;
    // IsNewAnnouncement saves the record first.
    ClusterSpotFile->ReadFind(1, it->second);
    const bool found = DbShellStatus == 0 && ClusterLineBuffer().Date == TodayDayNumber();
    DbShellStatus = 0;
    return found;
}

// Called after a line was added: it becomes the newest of its call when it counted.
void RememberForRepeats(const std::string& dxCall, bool isAnnouncement) {
    const TClusterLineRec& rec = ClusterLineBuffer();
    // Lines that did not count are left out, among them a spot dropped as a repeat. The window
    // therefore runs from the last spot that counted: with 10 minutes and spots at 12:00, 12:08
    // and 12:11, the second is a repeat and the third counts again.
    if (rec.RxTime <= 0 || (rec.IsDx != 'J' && rec.IsAnn != 'J')) return;
    std::string key1;
    // The key is taken from the record just added, which must still be in the buffer. The call
    // comes as a parameter because the record holds 11 characters of it, while the index uses up
    // to 14.
    ClusterSpotFile->BuildKey(1, key1);
    TRepeatIndex& index = RepeatIndex();
    if (rec.IsDx == 'J') index.Spots[SpotRepeatKey(dxCall, rec.FreqMHz)] = key1;
    if (isAnnouncement && rec.IsAnn == 'J' && !TrimWhite(Text(rec.Call, 11)).empty())
        index.Anns[AnnRepeatKey(rec)] = key1;
}

// A repeat is the same text from the same station: within the repeat window, or at all when the
// line carries its own time (a node replaying it).
bool IsAnnouncementRepeat(const TClusterLineRec& fresh) {
    if (!ReadIndexedLine(RepeatIndex().Anns, AnnRepeatKey(fresh))) return false;
    const TClusterLineRec& r = ClusterLineBuffer();
    if (r.IsAnn != 'J' || Text(r.Call, 11) != Text(fresh.Call, 11) ||
        Text(r.Line, 80) != Text(fresh.Line, 80))
        return false;
    // The same time inside the line settles it without regard to the window.
    if (fresh.SpotTime > 0 && r.SpotTime == fresh.SpotTime) return true;
    if (r.RxTime <= 0) return false;
    int h = 0, m = 0, sec = 0;
    // Below RepeatMinutes means whole minutes: with 10, a gap of 9 min 59 s is a repeat and one of
    // 10 min is not. The hours must be 0 as well.
    TimeDiffHMS(r.RxTime, fresh.RxTime, h, m, sec);
    return h == 0 && m < ClusterSettings.RepeatMinutes;
}

char IsNewAnnouncement() {
    // The check reads an older line into the same buffer, so the half-filled record is copied and
    // put back; the caller goes on filling it. A line without a call has nothing to compare and
    // counts as new.
    const TClusterLineRec saved = ClusterLineBuffer();
    char result = 'J';
    if (!TrimWhite(Text(saved.Call, 11)).empty()) result = IsAnnouncementRepeat(saved) ? 0 : 'J';
    ClusterLineBuffer() = saved;
    DbShellStatus = 0;
    return result;
}

char IsNewTalkLine() {
    const TClusterLineRec saved = ClusterLineBuffer();
    char result = 'J';
    // Talk lines are compared with the last line by key 1 and nothing older, ignoring case. When
    // that read fails the line is new.
    ClusterSpotFile->ReadLast(1);
    if (DbShellStatus == 0 &&
        UpperCaseDe(Text(ClusterLineBuffer().Line, 80)) == UpperCaseDe(Text(saved.Line, 80)))
        result = 0;
    ClusterLineBuffer() = saved;
    DbShellStatus = 0;
    return result;
}

bool AllowedFirstChar(char c) {
    if (IsDigit(c) || (c >= 'A' && c <= 'Z')) return true;
    // strchr also finds the terminating zero of its list, so a zero character has to be ruled out
    // separately.
    return std::strchr("\"&()*+-./=?[]_{}", c) != nullptr && c != 0;
}

// ParseSpot drops every other character before splitting: "NODE-#:  7010.0" becomes "NODE-:
// 7010.0".
bool AllowedSpotChar(char c) {
    if (IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return std::strchr(" *+,-./:_", c) != nullptr && c != 0;
}

// The spot-only state collected by step 9.
struct TSpotParts {
    // Set as the very last step of ParseSpot, so it is true only for a spot that passed every
    // filter; the other members may be filled even when it is false.
    bool IsDx = false;
    bool Monitor = false;
    std::string DxCall, IotaRef, DxccPrefix;
    // FreqMHz is 0 when the frequency could not be read.
    double FreqMHz = 0, Beam = 0;
    char BandCode = 0, ModeClass = 0;
};

// Splits the text behind "DX DE" and leaves r starting at the frequency. With "ABC:  14025.0  XYZ"
// the colon is at 4, the spotter is "ABC", r becomes "14025.0  XYZ" and the frequency text runs up
// to the first blank. The spotter is cut to 14 characters, the frequency to 10.
void SplitSpotter(std::string& r, std::string& spotter, std::string& freqText) {
    long p = ClusterPos(":  ", r);
    spotter = ClusterCopy(TrimWhite(ClusterCopy(r, 1, p - 1)), 1, 14);
    if (p > 0) r = TrimWhite(Rest(r, p + 1));
    freqText = ClusterCopy(TrimWhite(ClusterCopy(r, 1, ClusterPos(" ", r))), 1, 10);
    if (!spotter.empty()) return;
    // Second form, with a single blank after the colon: "ABC: 14025.0 XYZ" also gives "ABC".
    p = ClusterPos(": ", r);
    spotter = ClusterCopy(ClusterCopy(r, 1, p - 1), 1, 14);
    if (spotter.empty()) {
        const long colon = ClusterPos(":", r);
        if (colon > 0) {
            if (colon < static_cast<long>(r.size()) && r[static_cast<size_t>(colon)] != ' ')
                r.erase(static_cast<size_t>(colon), 1);
            else if (colon + 1 < static_cast<long>(r.size()) && r[static_cast<size_t>(colon + 1)] != ' ')
                r.erase(static_cast<size_t>(colon + 1), 1);
            spotter = ClusterCopy(TrimWhite(ClusterCopy(r, 1, ClusterPos(":  ", r) - 1)), 1, 14);
        }
    }
    // In the second form r still starts with the spotter, so it is cut here and the frequency text
    // is taken again.
    p = ClusterPos(": ", r);
    if (p > 0) r = TrimWhite(Rest(r, p + 1));
    freqText = ClusterCopy(TrimWhite(ClusterCopy(r, 1, ClusterPos(" ", r))), 1, 10);
}

bool RepeatedSpot(const std::string& dxCall, double freqMHz) {
    if (!ReadIndexedLine(RepeatIndex().Spots, SpotRepeatKey(dxCall, freqMHz))) return false;
    const TClusterLineRec& r = ClusterLineBuffer();
    // The line read back is checked in full. Its call was stored with 11 characters, so the new
    // one is cut the same way, and the frequencies are compared with the four decimals of the
    // index key.
    if (r.IsDx != 'J' || r.RxTime <= 0 || Text(r.Call, 11) != ClusterCopy(dxCall, 1, 11) ||
        !CompareFormattedReals(8, 4, '=', r.FreqMHz, freqMHz))
        return false;
    int h = 0, m = 0, sec = 0;
    TimeDiffHMS(r.RxTime, NowSeconds(), h, m, sec);
    return h == 0 && m < ClusterSettings.RepeatMinutes;
}

// Steps 9a..9h; parts.IsDx ends false when the spot is dropped.
void ParseSpot(const std::string& l, TSpotParts& parts) {
    const TClusterParserSettings& s = ClusterSettings;
    // The 5 steps over "DX DE" itself. Searching for it, not expecting it at the start, lets a
    // monitor line with its "LEN=" head through as well.
    const std::string s0 = TrimWhite(Rest(l, ClusterPos("DX DE", UpperCaseDe(l)) + 5));
    std::string r;
    for (char c : s0)
        if (AllowedSpotChar(c)) r += c;
    std::string spotter, freqText;
    SplitSpotter(r, spotter, freqText);
    // 9c
    double value = 0;
    int code = 0;
    // Spots give kHz, so "14025.0" becomes 14.025 MHz; text that is no number leaves 0.
    ValReal(NumberChars(freqText), value, code);
    parts.FreqMHz = code == 0 ? value / 1000.0 : 0;
    // The band of the frequency itself: a spot's kHz are never a band number.
    parts.BandCode = FrequencyToBandCode(parts.FreqMHz);
    // Codes 'a' to 'q' index the 17 band switches, 'a' being 0 and 'q' 16. A frequency outside
    // these bands has no switch and passes.
    if (parts.BandCode >= 'a' && parts.BandCode <= 'q' &&
        !s.ShowBand[static_cast<size_t>(parts.BandCode - 'a')])
        return;
    // 9d
    const TResolvedCall spotterEntity = ResolveClusterCall(spotter);
    // The continent and distance filters look at the station that sent the spot, not at the DX. A
    // sender that is not found in the prefix table passes both.
    if (spotterEntity.Found) {
        if (!s.AllContinents && spotterEntity.Continent != "EU") return;
        // Kilometres by filter setting: 1 allows 3000, 2 allows 1000, 3 allows 500; any other
        // value switches the filter off.
        static const double limits[] = {0, 3000, 1000, 500};
        if (s.DistanceFilter >= 1 && s.DistanceFilter <= 3 &&
            LocatorKm(spotterEntity.Locator) > limits[s.DistanceFilter])
            return;
    }
    // 9e: the call ends at the blank after it (a long call fills its column and pushes the rest right)
    r = TrimWhite(Rest(r, ClusterPos(" ", r) + 1));
    const long callEnd = ClusterPos(" ", r);
    std::string dxCall = ClusterCopy(UpperCaseDe(callEnd > 0 ? ClusterCopy(r, 1, callEnd - 1) : r), 1, 14);
    // Filled before the repeat check, which leaves the routine early; such a line is still stored
    // by ClusterParseLine, just not as a spot.
    parts.DxCall = dxCall;
    // 9f
    if (RepeatedSpot(dxCall, parts.FreqMHz)) return;
    // 9g
    r = callEnd > 0 ? TrimWhite(Rest(r, callEnd + 1)) : std::string();
    // Two blanks end the remark: "cq test  1200Z" gives "CQ TEST". Without them the whole rest is
    // taken.
    const long next = ClusterPos("  ", r);
    const std::string comment = UpperCaseDe(TrimWhite(next > 0 ? ClusterCopy(r, 1, next + 1) : r));
    parts.IotaRef = FindIotaReference(comment);
    // A mode named in the remark outranks the one guessed from the frequency. Above band 'i' there
    // is no guess, and class 0 passes the mode switches.
    const std::string modeWord = FindModeKeyword(comment);
    if (!modeWord.empty())
        parts.ModeClass = LogModeToModeClass(modeWord);
    else if (parts.BandCode >= 'a' && parts.BandCode <= 'i')
        parts.ModeClass = ModeFromSubBand(parts.BandCode, parts.FreqMHz);
    else
        parts.ModeClass = 0;
    if (!ModeGroupSwitchOk(parts.ModeClass, s.ShowCw, s.ShowSsb, s.ShowRtty)) return;
    // 9h
    const TResolvedCall dxEntity = ResolveClusterCall(dxCall);
    // Cleared first, so a DX call without an entity does not inherit the locator of the spot
    // before it.
    ClusterDxLocator.clear();
    if (dxEntity.Found) {
        parts.DxccPrefix = dxEntity.DxccPrefix;
        LocatorKm(dxEntity.Locator, &parts.Beam);
        ClusterDxLocator = dxEntity.Locator;
    }
    parts.IsDx = true;
}

} // namespace

// Replaces the index as a whole; its file is then null, so the next use sets file and day again.
void ClusterForgetRepeats() {
    Repeats = TRepeatIndex{};
}

// Repeats ParseSpot's cleaning and splitting, so the text returned is the one from which the
// parser took the frequency. It stays in kHz, as received; the line must contain "DX DE".
std::string ClusterSpotFrequencyText(const std::string& l) {
    const std::string s0 = TrimWhite(Rest(l, ClusterPos("DX DE", UpperCaseDe(l)) + 5));
    std::string r;
    for (char c : s0)
        if (AllowedSpotChar(c)) r += c;
    std::string spotter, freqText;
    SplitSpotter(r, spotter, freqText);
    return freqText;
}

void MatchIotaReference(const std::string& comment, const std::string& code, std::string& iotaRef) {
    if (!iotaRef.empty() || TrimWhite(comment).empty() || code.empty() || comment[0] != code[0]) return;
    if (code == "IOTA") {
        if (ClusterPos("IOTA", comment) > 0) iotaRef = "IOTA";
        return;
    }
    std::string r = comment;
    // First pass, written without a dash: "EU005" is taken as it is, with a fourth digit if one
    // follows. After a false hit the code's two letters are cut away, so the search moves on and
    // the loop ends.
    for (long p = ClusterPos(code, r); p > 0; p = ClusterPos(code, r)) {
        r = Rest(r, p);
        if (r.size() < 5) break;
        if (IsDigit(r[2]) && IsDigit(r[3]) && IsDigit(r[4])) {
            iotaRef = r.substr(0, 5) + (r.size() > 5 && IsDigit(r[5]) ? r.substr(5, 1) : std::string());
            return;
        }
        r = Rest(r, 3);
    }
    r = comment;
    // Second pass, for "EU-005", which is stored without the dash as "EU005"; both spellings thus
    // give the same reference.
    const std::string dashed = code + "-";
    for (long p = ClusterPos(dashed, r); p > 0; p = ClusterPos(dashed, r)) {
        r = Rest(r, p);
        if (r.size() < 6) return;
        if (IsDigit(r[3]) && IsDigit(r[4]) && IsDigit(r[5])) {
            iotaRef =
                (code + r.substr(3, 3) + (r.size() > 6 && IsDigit(r[6]) ? r.substr(6, 1) : std::string()))
                    .substr(0, 6);
            return;
        }
        r = Rest(r, 4);
    }
}

// Finds the keyword as a whole word, bounded by blank, comma, semicolon or the ends of the text.
// In "CWT CW" the hit at the start fails on the "T", the search goes on behind it and the second
// one counts. A word found earlier is kept.
void MatchModeKeyword(const std::string& comment, const std::string& keyword, std::string& modeWord) {
    if (!modeWord.empty() || keyword.empty()) return;
    auto separator = [](char c) { return c == ' ' || c == ',' || c == ';'; };
    size_t from = 0;
    while (from <= comment.size()) {
        const size_t at = comment.find(keyword, from);
        if (at == std::string::npos) return;
        const size_t end = at + keyword.size();
        const bool before = at == 0 || separator(comment[at - 1]);
        const bool after = end == comment.size() || separator(comment[end]);
        if (before && after) {
            modeWord = keyword;
            return;
        }
        if (end == comment.size()) return;
        from = end;
    }
}

std::string FindIotaReference(const std::string& comment) {
    std::string iota;
    // The first code that matches wins, so the bare word "IOTA" comes last and does not hide a
    // numbered reference.
    for (const char* code : {"EU", "AF", "AS", "OC", "SA", "NA", "AN", "IOTA"})
        MatchIotaReference(comment, code, iota);
    return iota;
}

std::string FindModeKeyword(const std::string& comment) {
    // The order of the list decides, not the order in the remark: "CW RTTY" gives "RTTY". "PSK"
    // before "PSK31" does no harm, since partial words do not match.
    std::string word;
    for (const char* keyword :
         {"SSB", "RTTY", "RY", "PSK", "PSK31", "PSK-31", "CW",    "A1A",    "A1",  "USB", "J3B",  "LSB",
          "AM",  "A3E",  "A3", "FM",  "F3E",   "F3",     "AMTOR", "PACTOR", "FAX", "ATV", "SSTV", "SAT"})
        MatchModeKeyword(comment, keyword, word);
    return word;
}

char ModeFromSubBand(char bandCode, double f) {
    // The lower limit is excluded and the upper included, which is why many lower limits lie just
    // under the intended edge. On band 'e', 14.025 gives 'a', 14.07 and 14.112 give 'e' and 14.2
    // gives 'b'.
    auto in = [f](double low, double high) { return f > low && f <= high; };
    switch (bandCode) {
    case 'a':
        return in(1.8379, 1.84) ? 'e' : in(1.84, 2.0) ? 'b' : 'a';
    case 'b':
        return in(3.5799, 3.6) ? 'e' : in(3.6, 3.8) ? 'b' : 'a';
    case 'c':
        return in(7.0349, 7.045) ? 'e' : in(7.045, 7.1) ? 'b' : 'a';
    case 'd':
        return in(10.1399, 10.15) ? 'e' : 'a';
    case 'e':
        return in(14.069, 14.112) ? 'e' : in(14.112, 14.35) ? 'b' : 'a';
    case 'f':
        return in(18.1009, 18.11) ? 'e' : in(18.11, 18.168) ? 'b' : 'a';
    case 'g':
        return in(21.079, 21.12) ? 'e' : in(21.149, 21.45) ? 'b' : 'a';
    case 'h':
        return in(24.919, 24.929) ? 'e' : in(24.929, 24.99) ? 'b' : 'a';
    case 'i':
        // Must come before the next line, whose range up to 29.3 includes this one.
        if (in(29.199, 29.3)) return 'e';
        return in(28.2249, 29.3) || in(29.509, 29.7) || in(28.189, 28.225) ? 'b' : 'a';
    default:
        return 'a';
    }
}

void ClusterApplySetup(const TClusterSetupRec& rec, bool keepChannelColumn) {
    TClusterParserSettings& s = ClusterSettings;
    s.ShowCw = SetupFlag(rec.ShowCw);
    s.ShowSsb = SetupFlag(rec.ShowSsb);
    s.ShowRtty = SetupFlag(rec.ShowRtty);
    // Both arrays have one entry for each band code from 'a' to 'q'.
    for (size_t i = 0; i < 17; ++i) {
        s.ShowBand[i] = SetupFlag(rec.ShowBand[i]);
        s.AlarmBand[i] = SetupFlag(rec.AlarmBand[i]);
    }
    s.AlarmCw = SetupFlag(rec.AlarmCw);
    s.AlarmSsb = SetupFlag(rec.AlarmSsb);
    s.AlarmRtty = SetupFlag(rec.AlarmRtty);
    s.AlarmSpyWord = SetupFlag(rec.AlarmSpyWord);
    s.AlarmEveryDx = SetupFlag(rec.AlarmEveryDx);
    s.AlarmNewDxcc = SetupFlag(rec.AlarmNewDxcc);
    s.AlarmNewBandMode = SetupFlag(rec.AlarmNewBandMode);
    s.AlarmUnconfirmedBandMode = SetupFlag(rec.AlarmUnconfirmedBandMode);
    s.AlarmSoundOn = SetupFlag(rec.AlarmSoundOn);
    s.AlarmUseAwardFile = SetupFlag(rec.AlarmUseAwardFile);
    s.AlarmIota = SetupFlag(rec.AlarmIota);
    s.RepeatMinutes = rec.RepeatMinutes;
    s.PauseOnAlarm = SetupFlag(rec.PauseOnAlarm);
    s.AlarmTalk = SetupFlag(rec.AlarmTalk);
    s.AlarmAnnLocal = SetupFlag(rec.AlarmAnnLocal);
    s.AlarmAnnAll = SetupFlag(rec.AlarmAnnAll);
    s.AlarmWwv = SetupFlag(rec.AlarmWwv);
    s.HideTncEcho = SetupFlag(rec.HideTncEcho);
    s.AlarmNewBand = SetupFlag(rec.AlarmNewBand);
    s.AlarmUnconfirmedBand = SetupFlag(rec.AlarmUnconfirmedBand);
    s.AllContinents = SetupFlag(rec.AllContinents);
    s.MapMinutes = rec.MapMinutes;
    s.TickerMonitor = SetupFlag(rec.TickerMonitor);
    s.TickerDx = SetupFlag(rec.TickerDx);
    s.TickerAlarm = SetupFlag(rec.TickerAlarm);
    // With no source chosen the ticker would have nothing to show, so DX spots are switched on.
    if (!s.TickerMonitor && !s.TickerDx && !s.TickerAlarm) s.TickerDx = true;
    s.AlarmVoice = SetupFlag(rec.AlarmVoice);
    s.DistanceFilter = rec.DistanceFilter;
    s.TickerOrder = rec.TickerOrder;
    s.DisplayByte3742 = rec.DisplayByte3742;
    s.StartAutomatically = SetupFlag(rec.StartAutomatically);
    s.RunInBackground = SetupFlag(rec.RunInBackground);
    s.NoLinesMonitor = SetupFlag(rec.NoLinesMonitor);
    s.NoLinesOthers = SetupFlag(rec.NoLinesOthers);
    // The caller can keep the current state of the source column when settings are loaded again.
    if (!keepChannelColumn) s.ShowSource = SetupFlag(rec.ShowSource);
    // Fonts and colours are taken only from a record in which they were stored; otherwise the
    // current ones stay. A background colour of 0 likewise leaves the present one.
    if (SetupFlag(rec.DisplayStored)) {
        const uint8_t* names[4] = {rec.FontMonitor, rec.FontAnn, rec.FontDx, rec.FontAlarm};
        for (size_t i = 0; i < 4; ++i) {
            ClusterDisplayFonts.Names[i] = GetShortStr(names[i], 20);
            ClusterDisplayFonts.Sizes[i] = rec.FontSize[i];
        }
        TClusterDisplayColours& c = ClusterDisplayColours;
        c.AlarmWindow = rec.ColourAlarmWindow;
        c.MonitorWindow = rec.ColourMonitorWindow;
        c.OtherWindows = rec.ColourOtherWindows;
        c.TextAlarm = rec.TextColourAlarm;
        c.TextAnn = rec.TextColourAnn;
        c.TextNormal = rec.TextColourNormal;
        c.TextAlarmWindow = rec.TextColourAlarmWindow;
        c.TextDx = rec.TextColourDx;
        c.TextDxWindow = rec.TextColourDxWindow;
        if (rec.ColourBackground > 0) c.Background = rec.ColourBackground;
    }
}

void ClusterLoadSetup(bool keepChannelColumn) {
    // Once a channel has sent its first lines the settings are left alone, so a running connection
    // keeps the filters it started with.
    for (bool started : ClusterChannelStarted)
        if (started) return;
    if (!OpenClusterSetupFile()) return;
    ClusterSetupFile->ReadFirst(1);
    if (DbShellStatus == 0) {
        const auto& rec = *reinterpret_cast<const TClusterSetupRec*>(ClusterSetupBuffer);
        // Allocated on the first load and refilled later. The copy takes the record's whole block,
        // which must fit the 20 entries of 61 bytes.
        if (!ClusterSpyWords) ClusterSpyWords = std::make_unique<std::array<std::array<uint8_t, 61>, 20>>();
        std::memcpy(ClusterSpyWords->data(), rec.SpyWords, sizeof rec.SpyWords);
        ClusterApplySetup(rec, keepChannelColumn);
    }
    DbShellStatus = 0;
    CloseClusterSetupFile();
}

void ClusterParseLine(const std::string& line, bool& alarmSeen, TClusterChannel channel) {
    // Without an open spot file there is nowhere to put the line, so nothing is done, and the TNC
    // state is not followed either.
    if (ClusterSpotFile == nullptr || ClusterSpotBuffer == nullptr) return;
    const TClusterParserSettings& s = ClusterSettings;
    // 1
    std::string l;
    // Drops the bell character. From here on l holds the text as received and u the same text in
    // capitals; a character removed from one must go from the other too.
    for (char c : line)
        if (c != 7) l += c;
    if (l.size() > static_cast<size_t>(MaxText)) l.resize(static_cast<size_t>(MaxText));
    std::string u = UpperCaseDe(l);
    if (!u.empty() && !AllowedFirstChar(u[0])) {
        l.erase(0, 1);
        u.erase(0, 1);
    }
    // 2
    const bool wasConnected = TncConnected;
    if (StartsWith(u, "* (1) CONNECTED")) TncConnected = true;
    if (StartsWith(u, "* (1) DISCONNECTED")) TncConnected = false;
    // 3
    int noise = 0;
    // Counts control bytes and bytes above 219. With more than 10 of them the line is taken as
    // noise and 10 characters are kept; exactly 10 leave it whole.
    for (char c : l) {
        const auto b = static_cast<uint8_t>(c);
        if ((b < 32 || b > 219) && ++noise > 10) break;
    }
    if (noise > 10) l.resize(10);
    // 4..6
    if (StartsWith(u, "* S ") && l.size() > 4) {
        // In "* S 1" the channel is the fifth character; the length test above makes sure that it
        // exists.
        TncChannelChar = TncTxChannel = l[4];
        if (l[4] == '1') TncTxPageMode = false;
    }
    const std::string ownCall = TrimWhite(OwnCall);
    if (ClusterPos("FM " + ownCall, u) > 0) TncChannelChar = TncTxChannel = '1';
    if (StartsWith(u, "* M N")) TncTxPageMode = false;
    // 7, 8
    if (const long p = ClusterPos(":DX DE", u); p > 0) {
        // Whatever stands before the colon is dropped, and the capitals are made anew because the
        // tests below look at the start of u.
        l = Rest(l, p + 1);
        u = UpperCaseDe(l);
    }
    TSpotParts parts;
    if (StartsWith(u, "LEN=") && ClusterPos("DX DE", u) > 0) {
        // Only u loses its "LEN=" head, so that it passes the test for a spot; l keeps the whole
        // line, since the time in brackets is read from it later.
        parts.Monitor = true;
        u = Rest(u, ClusterPos("DX DE", u));
    }
    // 9
    if (StartsWith(u, "DX DE")) ParseSpot(l, parts);
    // 10
    ClusterSpotFile->ClearRecord();
    // The record is begun only after ParseSpot, whose repeat check reads older lines into this
    // same buffer. The reference stays in use to the end, so the checks that read further lines
    // must put the record back.
    TClusterLineRec& rec = ClusterLineBuffer();
    rec.Channel = channel;
    Put(rec.Line, 80, l);
    rec.Date = TodayDayNumber();
    rec.RxTime = NowSeconds();
    // From here on l is in capitals as well; the line was stored above in its received case.
    l = UpperCaseDe(l);
    rec.TncTag = '0';
    rec.SpotTime = LineTime(l, parts.IsDx);
    // 11
    if (parts.IsDx) {
        // A monitor line carries its time in brackets: from "[12:34" the five characters after the
        // bracket are read.
        if (parts.Monitor)
            rec.SpotTime = ParseTimeSeconds("hh:mm", ClusterCopy(l, ClusterPos("[", l) + 1, 5));
        rec.IsDx = 'J';
        Put(rec.DxccPrefix, 6, parts.DxccPrefix);
        Put(rec.Call, 11, parts.DxCall);
        rec.FreqMHz = parts.FreqMHz;
        Put(rec.IotaRef, 6, parts.IotaRef);
        // For the prefix "DL" the beam stays as the cleared record has it.
        if (parts.DxccPrefix != "DL") rec.Beam = parts.Beam;
    }
    std::string spotter;
    if (parts.IsDx && DxSpotFile != nullptr) {
        // 12
        DxSpotFile->ClearRecord();
        TDxSpotRec& dx = DxSpotBufferRec();
        Put(dx.DxccPrefix, 6, parts.DxccPrefix);
        Put(dx.Call, 14, parts.DxCall);
        dx.FreqMHz = parts.FreqMHz;
        Put(dx.IotaRef, 6, parts.IotaRef);
        const std::string stored = Text(rec.Line, 80);
        // Peels the remark out of the stored line. "DX de ABC:  14025.0  XYZ  cq test  1200Z"
        // loses everything up to the colon, then the frequency up to the double blank, then the
        // call, which leaves "cq test  1200Z".
        std::string text = TrimWhite(Rest(stored, ClusterPos(":", stored) + 1));
        text = TrimWhite(Rest(text, ClusterPos("  ", text) + 2));
        const long callEnd = ClusterPos(" ", text);
        text = callEnd > 0 ? TrimWhite(Rest(text, callEnd + 1)) : std::string();
        // The closing time takes six characters, "1200Z" and one blank before it; a shorter text
        // becomes empty.
        if (EndsWith(text, 'Z') || EndsWith(text, 'z')) text.resize(text.size() >= 6 ? text.size() - 6 : 0);
        Put(dx.Text, 30, text);
        // Takes what lies between "DX DE" and the colon. It is kept beyond this block because the
        // spy word search needs it.
        spotter = ClusterCopy(TrimWhite(ClusterCopy(l, 6, ClusterPos(":", l) - 6)), 1, 11);
        Put(dx.Spotter, 11, spotter);
        dx.Date = rec.Date;
        dx.SpotTime = rec.SpotTime;
        dx.Channel = rec.Channel;
        DxSpotFile->AddRecord();
        // Remembered before the status is reset: the alarm mark below may be written back only if
        // this record really was added.
        const bool archived = DbShellStatus == 0;
        DbShellStatus = 0;
        // 13
        const char band = parts.BandCode;
        bool alarmBand = band >= 'a' && band <= 'q' && s.AlarmBand[static_cast<size_t>(band - 'a')];
        // An IOTA reference raises its own alarm and switches the band alarm off, so one spot does
        // not sound twice.
        if (!parts.IotaRef.empty() && s.AlarmIota) {
            PlayClusterAlarm(false, true, false, false, false, false);
            rec.Alarm = 'J';
            alarmSeen = true;
            alarmBand = false;
        }
        if (alarmBand && !ModeGroupSwitchOk(parts.ModeClass, s.AlarmCw, s.AlarmSsb, s.AlarmRtty))
            alarmBand = false;
        if (alarmBand) {
            // With an alarm for every DX the short circuit skips the file lookups; otherwise one
            // of the two sources decides.
            const bool needed =
                s.AlarmEveryDx ||
                (s.AlarmUseAwardFile ? NeededByAwardFile(parts.DxccPrefix, band, parts.ModeClass)
                                     : NeededByStatistics(parts.DxccPrefix, band, parts.ModeClass));
            if (needed) {
                rec.ModeClass = parts.ModeClass;
                rec.BandCode = band;
                if (archived) {
                    DxSpotBufferRec().Alarm = 'J';
                    DxSpotFile->UpdateRecord();
                    DbShellStatus = 0;
                }
                rec.IsDx = 'J';
                PlayClusterAlarm(false, false, false, false, false, false);
                rec.Alarm = 'J';
                alarmSeen = true;
            }
        }
    }
    // 14
    const std::string talkHead1 = TrimWhite(ClusterCopy("R" + OwnCall, 1, 18)) + " ";
    // A talk line starts with the own call, or with the own call behind an "R", and has a colon
    // within its first 20 characters.
    const std::string talkHead2 = ownCall + " ";
    if ((StartsWith(u, talkHead1.c_str()) || StartsWith(u, talkHead2.c_str())) &&
        ClusterPos(":", ClusterCopy(u, 1, 20)) > 0) {
        // The check reads the last stored line but restores this record before it returns.
        rec.IsAnn = IsNewTalkLine();
        if (rec.IsAnn == 'J') {
            rec.AnnMark = 'F';
            if (s.AlarmTalk) PlayClusterAlarm(false, false, false, false, false, true);
        }
    }
    // 15
    const char* heads[] = {"TO LOCAL", "TO ALL", "WWV DE"};
    bool announcement = false;
    // The loop index also selects the alarm switch: 0 local, 1 all, 2 WWV. A repeat still counts
    // as an announcement but gets neither mark nor sound.
    for (int i = 0; i < 3; ++i) {
        if (!StartsWith(u, heads[i])) continue;
        announcement = true;
        // Call and receive time must be in the record before IsNewAnnouncement runs, since it
        // reads both from the buffer.
        Put(rec.Call, 11, ClusterCopy(u, ClusterPos("DE ", u) + 3, 11));
        rec.AnnMark = 'F';
        rec.RxTime = NowSeconds();
        rec.IsAnn = IsNewAnnouncement();
        if (rec.IsAnn == 'J') {
            if (i == 0 && s.AlarmAnnLocal) PlayClusterAlarm(true, false, true, false, false, false);
            if (i == 1 && s.AlarmAnnAll) PlayClusterAlarm(true, false, true, false, false, false);
            if (i == 2 && s.AlarmWwv) PlayClusterAlarm(true, false, false, true, false, false);
        }
    }
    // 16
    if (rec.IsAnn == 'J' && WwvSpotFile != nullptr) {
        // New talk, announcement and WWV lines share this store; repeats do not enter it. The line
        // is copied as a raw field, so both records need the same layout for it.
        WwvSpotFile->ClearRecord();
        TWwvSpotRec& w = WwvSpotBufferRec();
        std::memcpy(w.Line, rec.Line, sizeof w.Line);
        w.Date = rec.Date;
        w.SpotTime = rec.SpotTime;
        w.Channel = rec.Channel;
        WwvSpotFile->AddRecord();
        DbShellStatus = 0;
    }
    // 17
    if (ClusterSpyWords) {
        // Words are compared as stored with the line in capitals. The loop ends at the first hit,
        // so several matching words give one mark and one sound.
        for (const auto& stored : *ClusterSpyWords) {
            const std::string word = GetShortStr(stored.data(), 60);
            if (word.empty() || ClusterPos(word, l) == 0) continue;
            // A word that occurs in the spotter's call does not count, so watching for a station
            // does not react to the spots it sends itself.
            if (parts.IsDx && ClusterPos(word, spotter) > 0) continue;
            rec.SpyHit = 'J';
            if (s.AlarmSpyWord) {
                alarmSeen = true;
                PlayClusterAlarm(false, false, false, false, true, false);
            }
            break;
        }
    }
    // 18..21
    const bool marked = rec.IsDx == 'J' || rec.Alarm == 'J' || rec.IsAnn == 'J';
    // The tag starts as '0' and takes the TNC's current channel unless the line holds "FM ", is
    // blank or page mode is on. The rules below then overrule one another in turn, so their order
    // matters.
    if (ClusterPos("FM ", l) == 0 && !TncTxPageMode && !TrimWhite(l).empty()) rec.TncTag = TncChannelChar;
    if (marked) rec.TncTag = TncChannelChar;
    // Unless page 8 is showing, plain text of channel '1' falls back to '0'; spots, alarms and
    // announcements keep their channel.
    if (ClusterCurrentPage() != 8 && rec.TncTag == '1' && !marked) rec.TncTag = '0';
    if (s.HideTncEcho) {
        const std::string stored = Text(rec.Line, 80);
        if (rec.TncTag == '1' && stored.size() > 1 && StartsWith(stored, "* ")) rec.TncTag = '0';
    } else if (StartsWith(u, "* M N")) {
        rec.TncTag = '0';
    }
    // Comes after the echo rules, which would otherwise take the channel from these lines because
    // they also begin with "* ".
    if (StartsWith(u, "* (1) CONNECTED")) rec.TncTag = '1';
    if (StartsWith(u, "* (1) DISCONNECTED")) {
        rec.TncTag = '1';
        // The state from before this line is used, so the browsers are sent to their first page
        // only when a connection really ended.
        if (wasConnected && ClusterBrowsersFirstPageHook != nullptr) ClusterBrowsersFirstPageHook();
    }
    // 22
    rec.ModeClass = parts.IsDx ? parts.ModeClass : 0;
    // Mode and band are kept for accepted spots alone; a dropped spot is stored as an ordinary
    // line without them.
    rec.BandCode = parts.IsDx ? parts.BandCode : 0;
    ClusterSpotFile->AddRecord();
    // Only a line that was really stored may become a reference for repeats. Talk lines pass false
    // here and so stay out of the announcement index.
    if (DbShellStatus == 0) RememberForRepeats(parts.DxCall, announcement);
    DbShellStatus = 0;
    // 23
    if (parts.IsDx) PlotClusterSpot(rec.Alarm == 'J');
}
