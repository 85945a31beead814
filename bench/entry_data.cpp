/*
 * Builds random but repeatable logbook data: stations drawn from a weighted prefix table, then
 * QSOs as lists of field number and text. Stations are made once, an index among them is picked
 * for each QSO, and that station goes with its resolved entity into MakeQso. The randomness comes
 * from a generator that is seeded or passed in, so adding, dropping or moving a draw changes the
 * data made after it. PickStation also keeps its distribution between calls.
 */
#include "bench/entry_data.h"

#include "bench/bench_util.h"
#include "engine/opdate.h"

#include <set>

namespace {

// Call prefixes and how often they are met; a prefix ending in a digit takes no further digit.
struct TPrefixShare {
    const char* Prefix;
    // A relative share, not a percentage: the distribution divides by the sum, so a new row
    // shrinks the share of the others.
    int Weight;
};
const TPrefixShare Prefixes[] = {
    {"DL", 60}, {"DK", 25}, {"DJ", 20}, {"DF", 15}, {"DO", 15}, {"DG", 10}, {"DH", 8},  {"DB", 6},  {"G", 12},
    {"M", 8},   {"GM", 3},  {"GW", 2},  {"GI", 1},  {"EI", 3},  {"F", 12},  {"ON", 8},  {"PA", 10}, {"PD", 5},
    {"OE", 10}, {"HB9", 8}, {"OK", 10}, {"OM", 5},  {"SP", 12}, {"HA", 6},  {"YO", 5},  {"LZ", 4},  {"S5", 3},
    {"9A", 4},  {"YU", 3},  {"I", 12},  {"IK", 8},  {"IZ", 6},  {"EA", 12}, {"EA8", 3}, {"CT", 4},  {"SM", 8},
    {"LA", 5},  {"OZ", 6},  {"OH", 6},  {"ES", 2},  {"YL", 2},  {"LY", 3},  {"UA", 12}, {"RA", 6},  {"UR", 6},
    {"EW", 2},  {"SV", 4},  {"5B", 1},  {"TA", 2},  {"4X", 2},  {"K", 15},  {"W", 15},  {"N", 10},  {"KA", 3},
    {"VE", 6},  {"VA", 2},  {"KH6", 1}, {"KL7", 1}, {"KP4", 1}, {"XE", 1},  {"PY", 5},  {"LU", 3},  {"CE", 2},
    {"CX", 1},  {"HK", 1},  {"YV", 1},  {"JA", 10}, {"JH", 4},  {"HL", 2},  {"BY", 2},  {"BV", 1},  {"VU", 2},
    {"HS", 1},  {"9M2", 1}, {"YB", 2},  {"DU", 1},  {"VK", 5},  {"ZL", 3},  {"ZS", 2},  {"5Z", 1},  {"CN", 1},
    {"SU", 1},  {"A6", 1},  {"4Z", 1},  {"TF", 1},  {"OY", 1},  {"OX", 1},  {"JW", 1},
};

// Umlauts are single bytes, not UTF-8 pairs. A hex escape swallows the hex digits after it, so a
// name with a letter from a to f there needs its literal split.
const char* const FirstNames[] = {"Hans",   "Peter", "Klaus", "Wolfgang", "J\xFCrgen", "Uwe",     "Michael",
                                  "Thomas", "John",  "Mike",  "Pierre",   "Jean",      "Marco",   "Giuseppe",
                                  "Jose",   "Jan",   "Piotr", "Ivan",     "Sergey",    "Takashi", "Bob",
                                  "Anna",   "Maria", "Lars",  "Erik",     "Kari",      "Andrea",  "Carlos"};
const char* const Places[] = {"Berlin", "Hamburg",  "M\xFCnchen", "K\xF6ln",  "Dresden", "Leipzig", "London",
                              "Paris",  "Madrid",   "Rome",       "Warsaw",   "Prague",  "Vienna",  "Zurich",
                              "Tokyo",  "New York", "Dallas",     "Toronto",  "Sydney",  "Moscow",  "Kiev",
                              "Oslo",   "Helsinki", "Stockholm",  "Budapest", "Lisbon",  "Athens",  "Dublin"};
// Repeats act as weights: three of the ten entries are FT8, so it gets about 30 percent of the
// QSOs.
const char* const Modes[] = {"SSB", "SSB", "CW", "CW", "FT8", "FT8", "FT8", "RTTY", "FM", "PSK31"};
const char* const Frequencies[] = {"3.525",  "3.750",  "7.030",  "7.150",  "10.136", "14.025", "14.074",
                                   "14.205", "18.100", "21.074", "21.250", "24.915", "28.074", "28.450"};

char Letter(std::mt19937& rng) {
    return static_cast<char>('A' + rng() % 26);
}

} // namespace

std::vector<TBenchStation> MakeStations(int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int> weights;
    // Kept in table order, since the number drawn is used as an index into Prefixes.
    for (const TPrefixShare& p : Prefixes)
        weights.push_back(p.Weight);
    std::discrete_distribution<int> prefixOf(weights.begin(), weights.end());

    std::set<std::string> taken;
    std::vector<TBenchStation> stations;
    // The cast keeps the comparison signed, so a negative count gives an empty list. The count
    // must not exceed the number of different calls the table can yield, or the loop cannot end.
    while (static_cast<int>(stations.size()) < count) {
        const std::string prefix = Prefixes[prefixOf(rng)].Prefix;
        std::string call = prefix;
        if (prefix.back() < '0' || prefix.back() > '9') call += static_cast<char>('0' + rng() % 10);
        // For a prefix starting with D the draws 0, 1, 2 give 2, 3, 4 letters, which the loop caps
        // at 3; elsewhere they give 1, 2, 3.
        const int suffix = 1 + static_cast<int>(rng() % 3) + (prefix[0] == 'D' ? 1 : 0);
        for (int i = 0; i < (suffix > 3 ? 3 : suffix); ++i)
            call += Letter(rng);
        // Two prefixes can meet in one call: EA with the digit 8 and EA8 both lead to EA8AB. A
        // repeat is dropped before its name and place are drawn.
        if (!taken.insert(call).second) continue;
        TBenchStation s;
        s.Call = call;
        s.German = prefix[0] == 'D';
        s.Name = FirstNames[rng() % std::size(FirstNames)];
        s.Qth = Places[rng() % std::size(Places)];
        s.Locator = RandomLocator(rng);
        if (s.German) {
            s.Dok = std::string(1, Letter(rng)) + static_cast<char>('0' + rng() % 10) +
                    static_cast<char>('0' + rng() % 10);
        }
        stations.push_back(s);
    }
    return stations;
}

int PickStation(int count, std::mt19937& rng) {
    static std::discrete_distribution<int> pick;
    static int made = 0;
    // The weights are rebuilt only when the count differs from the last call's. The count must be
    // at least 1, as there is no valid index otherwise.
    if (made != count) {
        std::vector<double> weights;
        // Station 0 weighs 1/50, station 50 1/100 and station 950 1/1000, so the first is picked
        // 20 times as often as the last of these. The 50 also keeps the divisor above zero.
        for (int r = 0; r < count; ++r)
            weights.push_back(1.0 / (r + 50));
        pick = std::discrete_distribution<int>(weights.begin(), weights.end());
        made = count;
    }
    return pick(rng);
}

TQsoFields MakeQso(const TBenchStation& station, const TResolvedEntity& entity, std::mt19937& rng) {
    // 2015-01-01 .. 2024-12-31
    const TDayNumber first = EncodeDayNumber(1, 1, 2015);
    // Ten years with the leap days of 2016, 2020 and 2024 are 3653 days, so the offset runs from 0
    // to 3652 and ends on the last day of 2024.
    const TDayNumber day = first + static_cast<TDayNumber>(rng() % 3653);
    const int seconds = static_cast<int>(rng() % 86400);
    std::string call = station.Call;
    if (rng() % 25 == 0) call += "/P";
    const std::string mode = Modes[rng() % std::size(Modes)];
    const bool cw = mode == "CW" || mode == "RTTY" || mode == "PSK31";
    // The braced list is evaluated from left to right, which fixes the order of the draws inside
    // it. The end time is five minutes after the start and wraps at midnight: 86300 + 300 becomes
    // 200, shown as 00:03, while field 1 keeps the day of the start.
    TQsoFields q = {{2, call},
                    {1, FormatDatePicture("dd.mm.yyyy", day)},
                    {44, FormatTimePicture("hh:mm:ss", seconds)},
                    {37, FormatTimePicture("hh:mm", (seconds + 300) % 86400)},
                    {16, mode},
                    {18, Frequencies[rng() % std::size(Frequencies)]},
                    {30, cw ? "599" : "59"},
                    {31, cw ? "579" : "57"},
                    {19, station.Name},
                    {20, station.Qth},
                    {6, station.Locator},
                    {49, station.Locator},
                    {3, entity.Dxcc},
                    {4, entity.CqZone},
                    {21, entity.ItuZone},
                    {5, entity.Continent},
                    {11, entity.Wae},
                    {12, rng() % 3 == 0 ? "J" : "N"},
                    {13, rng() % 2 == 0 ? "J" : "N"}};
    // A station without a DOK gets no field 7 at all, rather than an empty one.
    if (!station.Dok.empty()) q.push_back({7, station.Dok});
    return q;
}
