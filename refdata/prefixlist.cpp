/*
 * Turns prefix records into the semicolon-separated rows a TkdBrow shows, and supplies the
 * matching titles, footer, sort choices, key limits and print range. The browser's key number
 * drives it all: CellsOfKey picks the columns, and both the row and the header are built from that
 * one list, so they stay aligned. Maintainer mode and the flag option change the columns, so
 * header and rows must be built under the same settings. Row building and print setup read the
 * current record from the shared PrefixBuffer, which must therefore hold the wanted record before
 * either is called.
 */
#include "refdata/prefixlist.h"

#include "components/kdbrow.h"
#include "components/kdbrowprint.h"
#include "components/locator.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <array>
#include <vector>

namespace {

// English -> German, applied in this order, each to the result of the ones before.
const std::array<std::pair<const char*, const char*>, 147> CountryPairs = {{
    {"Albania", "Albanien"},
    {"Algeria", "Algerien"},
    {"American Samoa", "amerikanisch Samoa"},
    {"Antarctica", "Antarktis (S\xFC"
                   "dpolargebiet)"},
    {"Antarctic", "Antarktis (S\xFC"
                  "dpolargebiet)"},
    {"Argent.", "Argentinien"},
    {"Argentinia", "Argentinien"},
    {"Armenia", "Armenien"},
    {"Australia", "Australien"},
    {"Capital Terr.", "Hauptterritorium"},
    {"External Terr.", "extern.Terr."},
    {"Austria", "\xD6sterreich"},
    {"Azerbaijan", "Aserbaidschan"},
    {"Azores", "Azoren"},
    {"Balearic", "Balearische"},
    {"Bangladesh", "Bangladesch"},
    {"Belarus", "Wei\xDFrussland"},
    {"Belgium", "Belgien"},
    {"Bolivia", "Bolivien"},
    {"Bosnia-Herzegovina", "Bosnien und Herzegowina"},
    {"Brasil", "Brasilien"},
    {"Britisch Vergin", "Britische Jungfern"},
    {"Bulgaria", "Bulgarien"},
    {"Cambodia", "Kambodscha"},
    {"Cameroon", "Kamerun"},
    {"Canada", "Kanada"},
    {"Canary", "Kanarische"},
    {"Cape Verde", "Kapverdische Inseln"},
    {"Central Africa", "Zentralafrika"},
    {"Central Kiribati", "Zentralkiribati"},
    {"Chad", "Tschad"},
    {"Christmas", "Weihnachts"},
    {"Colombia", "Kolumbien"},
    {"Columbia", "Kolumbien"},
    {"Comoros", "Komoren"},
    {"Congo", "Kongo"},
    {"Corsica", "Korsika"},
    {"Costa Rica", "Kostarika"},
    {"Crete", "Kreta"},
    {"Croatia", "Kroatien"},
    {"Cuba", "Kuba"},
    {"Cyprus", "Zypern"},
    {"Czech Rep.", "Tschechische Republik"},
    {"Czechoslovakia", "Tschechoslowakei"},
    {"Dem.Rep.of Congo", "Dem.Republik Kongo"},
    {"Denmark", "D\xE4nemark"},
    {"Dominican Rep.:", "Dominikanische Republik:"},
    {"Dominican Republic", "Dominikanische Republik:"},
    {"East Kiribati", "Ostkiribati"},
    {"East Malaysia", "Ost Malaysia"},
    {"East Timor", "Ost-Timor"},
    {"Easter I.", "Osterinsel"},
    {"Egypt", "\xC4gypten"},
    {"Equatorial Guinea", "\xC4quatorial Guinea"},
    {"Estonia", "Estland"},
    {"Ethiopia", "\xC4thiopien"},
    {"Faroe Is.", "F\xE4r\xF6"
                  "er Inseln"},
    {"Fiji", "Fidschi"},
    {"Finland", "Finnland"},
    {"France", "Frankreich"},
    {"French Guiana", "Franz.Guyana"},
    {"French Polynesia", "Franz.Polynesien"},
    {"Gabon", "Gabun"},
    {"GDR", "DDR"},
    {"Georgia", "Georgien"},
    {"Germany", "Deutschland"},
    {"Greece", "Griechenland"},
    {"Greenland", "Gr\xF6nland"},
    {"Hong Kong", "Hongkong"},
    {"Hungary", "Ungarn"},
    {"Iceland", "Island"},
    {"India", "Indien"},
    {"Indonesia", "Indonesien"},
    {"Iraq", "Irak"},
    {"Northern Ireland", "Nordirland"},
    {"Ireland", "Irland"},
    {"Italy", "Italien"},
    {"Ivory Coast", "Elfenbeink\xFCste"},
    {"Jordan", "Jordanien"},
    {"Kasakhzstan", "Kasachstan"},
    {"Kenya", "Kenia"},
    {"Kyrgyzstan", "Kirgisien"},
    {"Latvia", "Lettland"},
    {"Lebanon", "Libanon"},
    {"Libya", "Libyen"},
    {"Lithuania", "Litauen"},
    {"Luxembourg", "Luxemburg"},
    {"Macao", "Macau"},
    {"Macedonia", "Mazedonien"},
    {"Madagascar", "Madagaskar"},
    {"Maldives", "Maldiven"},
    {"Mariana Is.", "Marianen Inseln"},
    {"Mauretania", "Mauretanien"},
    {"Mexico", "Mexiko"},
    {"Micronesia", "Mikronesien"},
    {"Moldova", "Moldawien"},
    {"Mongolia", "Mongolei"},
    {"Morocco", "Marokko"},
    {"Mozambique", "Mosambik"},
    {"Myanmar", "Myanmar (Burma)"},
    {"Netherlands", "Niederlande"},
    {"New Caledonia", "Neukaledonien"},
    {"New Zealand", "Neuseeland"},
    {"Palestine", "Pal\xE4stina"},
    {"Papua New Guinea", "Papua Neu-Guinea"},
    {"Philippines", "Philippinen"},
    {"Poland", "Polen"},
    {"Romania", "Rum\xE4nien"},
    {"Russia", "Russland"},
    {"Sardinia", "Sardinien"},
    {"Saudi Arabia", "Saudi Arabien"},
    {"Scotland", "Schottland"},
    {"Serbian Republic", "Serbien"},
    {"Seychelles", "Seychellen"},
    {"Singapore", "Singapur"},
    {"South Cook", "S\xFC"
                   "d Cook"},
    {"South Corea", "S\xFC"
                    "dkorea"},
    {"South Korea", "S\xFC"
                    "dkorea"},
    {"Spain", "Spanien"},
    {"Suriname", "Surinam"},
    {"Svalbard", "Spitzbergen"},
    {"Swaziland", "Swasiland"},
    {"Sweden", "Schweden"},
    {"Switzerland", "Schweiz"},
    {"Syria", "Syrien"},
    {"Tajikistan", "Tadschikistan"},
    {"Tanzania", "Tansania"},
    {"Tchetchnia", "Tschetschenien"},
    {"Tunisia", "Tunesien"},
    {"Turkey", "T\xFCrkei"},
    {"Turkmenistan", "Turkmenien"},
    {"United Arab.Emirates", "Vereinigte Arabische Emirate"},
    {"United Nations", "Vereinte Nationen (UN)"},
    {"Uzbekistan", "Usbekistan"},
    {"Vatican", "Vatikanstaat"},
    {"Walvis Bay", "Walfischbucht"},
    {"Western Sahara", "Sahara Republik"},
    {"Yemen", "Jemen"},
    {"Yugoslavia", "F\xF6rderation Serbien und Montenegro"},
    {"Zambia", "Sambia"},
    {"Zanzibar", "Sansibar"},
    {"Zimbabwe", "Simbabwe"},
    {"Foreigners", "Ausl\xE4nder"},
    {"\x53pec.Station", "Spezialstation"}, // special station
    {"I.", "Insel"},
    {"Is.", "Inseln"},
    {"City", "Stadt"},
}};

// Decides which neighbours end a word for ReplaceWholeWord, which checks the start and end of the
// text itself. Digits, commas, slashes and apostrophes do not count, so a name touching one of
// them stays untranslated.
bool WordBoundary(char c) {
    return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.' || c == ':';
}

// The cells a row can show.
enum class TCell {
    Prefix, // two cells: prefix and "bis"
    Dxcc,
    Cq,
    Itu,
    Continent,
    Locator,
    Menu,
    Wae,
    PreviousDxcc,
    Country, // two cells: English and German
    Number,
    Direction, // two cells: bearing and distance
};

// Gives the column groups of a key in display order; the order of the enum itself has no effect.
// PrefixRowText and PrefixHeaderText both walk this list, so a change here moves data and titles
// together. A listed key starts with the field the list is ordered by, for example the CQ zone for
// key 4.
std::vector<TCell> CellsOfKey(int keyNr, bool maintainer) {
    using enum TCell;
    switch (keyNr) {
    case 2:
        if (maintainer) return {Dxcc, Prefix, Country, Cq, Itu, Continent, Locator, Menu, Number, Country};
        return {Dxcc, Prefix, Cq, Itu, Continent, Locator, Menu, Country};
    case 3:
        return {Menu, Country, Prefix, Dxcc, Cq, Itu, Continent, Locator};
    case 4:
        return {Cq, Prefix, Dxcc, Itu, Continent, Locator, Menu, Country};
    case 5:
        return {Itu, Prefix, Dxcc, Cq, Continent, Locator, Menu, Country};
    case 6:
        return {Continent, Country, Prefix, Dxcc, Cq, Itu, Locator, Menu};
    case 7:
    case 13:
        if (maintainer) return {Country, Number, Prefix, Dxcc, Cq, Itu, Continent, Locator, Menu};
        return {Country, Dxcc, Cq, Itu, Continent, Locator, Direction};
    case 9:
        return {Wae, Prefix, Dxcc, Cq, Itu, Continent, Menu, Country};
    case 12:
        return {PreviousDxcc, Prefix, Dxcc, Cq, Itu, Continent, Locator, Menu, Country};
    case 14:
        if (maintainer) return {Dxcc, Country, Cq, Itu, Continent, Locator, Menu, Direction};
        return {Dxcc, Country, Cq, Itu, Continent, Locator, Direction};
    // Key 1, and any number without a layout of its own, gets the plain prefix layout, so the
    // result is never empty.
    default:
        return {Prefix, Dxcc, Cq, Itu, Continent, Locator, Menu, Country};
    }
}

// Counts bytes and returns shorter text unchanged; starting at position 0 it cannot throw, even on
// an empty string.
std::string Cut(const std::string& text, size_t n) {
    return text.substr(0, n);
}

std::string Field(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

// Day numbers 0 and 1, and negative ones, stand for "no date", so an open validity limit never
// marks an entry as expired or pending.
bool HasDate(int32_t day) {
    return day > 1;
}

// The cells joined with ";" (empty cells keep their places).
std::string JoinCells(const std::vector<std::vector<std::string>>& groups) {
    std::string row;
    // A separate flag is needed because testing row for emptiness would drop the separator after
    // an empty first cell: the cells "" and "x" must give ";x", not "x".
    bool first = true;
    for (const std::vector<std::string>& cells : groups)
        for (const std::string& cell : cells) {
            if (!first) row += ';';
            row += cell;
            first = false;
        }
    return row;
}

// The "Prefix" and "bis" cells, together at most 15 characters.
std::vector<std::string> PrefixCells(const TPrefixRecord& entry) {
    // The stored prefix ends in the last character of its range, and RangeStart holds the first.
    // With Prefix "DR" and RangeStart 'A' the cells become "DA" and " R ".
    std::string prefix = Field(entry.Prefix, 6);
    std::string until = "   ";
    const char start = static_cast<char>(entry.RangeStart);
    // Only a digit or a capital letter marks a range; with any other byte the prefix is shown as
    // stored and the second cell stays blank.
    const bool range = (start >= '0' && start <= '9') || (start >= 'A' && start <= 'Z');
    // The emptiness test protects the back() calls below, which are undefined on an empty string.
    if (range && !prefix.empty()) {
        // The old last character has to be copied before the next line overwrites it with the
        // start of the range.
        until = std::string(" ") + prefix.back() + " ";
        prefix.back() = start;
    }
    // The brackets for an unofficial entry go on after the range step, since otherwise back()
    // would hit the closing bracket instead of the prefix's last character.
    if (entry.Unofficial == 255) prefix = "(" + prefix + ")";
    prefix = Cut(prefix, 15);
    // The subtraction cannot wrap around, because the prefix has just been cut to 15 characters.
    return {prefix, Cut(until, 15 - prefix.size())};
}

// Returns two cells on both paths, as the two titles of this group require.
std::vector<std::string> CountryCells(const TPrefixRecord& entry) {
    const std::string alias = Field(entry.Alias, 6);
    // A cross-referenced entry names its model; the German cell stays empty so the columns after it
    // keep their places.
    if (!alias.empty()) return {"wie " + alias, ""};
    const std::string country = Field(entry.CountryName, 30);
    return {Cut(country, 50), Cut(CountryNameGerman(country), 50)};
}

// Measures from refLocator, or from the user's own locator when that is empty. If the entry has no
// locator or the calculation fails, both cells are a single blank, so the column count holds.
std::vector<std::string> DirectionCells(const TPrefixRecord& entry, const std::string& refLocator) {
    const std::string locator = Field(entry.Locator, 6);
    const std::string from = refLocator.empty() ? OwnLocator : refLocator;
    double distance = 0, bearing = 0, longitude = 0;
    // The emptiness test comes first, so LocatorDistance is not called for an entry without a
    // locator. The longitude is only there to satisfy the call.
    if (locator.empty() || !LocatorDistance(from, locator, distance, bearing, longitude)) return {" ", " "};
    return {FormatRealPicture("###.#", bearing), FormatRealPicture("#####", distance)};
}

// Formats one group of a row. The number of strings returned for a cell must equal the number
// Titles returns for it; a difference would shift every column to its right.
std::vector<std::string> Cells(const TPrefixRecord& entry, TCell cell, const std::string& refLocator) {
    switch (cell) {
    case TCell::Prefix:
        return PrefixCells(entry);
    case TCell::Dxcc: {
        std::string dxcc = Field(entry.DxccPrefix, 6);
        // An empty DXCC field gets no brackets, so the cell stays empty instead of showing "()".
        if (entry.Unofficial == 255 && !dxcc.empty()) dxcc = "(" + dxcc + ")";
        return {Cut(dxcc, 10)};
    }
    case TCell::Cq:
        return {Cut(Field(entry.CqZone, 2), 10)};
    case TCell::Itu:
        return {Cut(Field(entry.ItuZone, 2), 10)};
    case TCell::Continent:
        return {Cut(Field(entry.Continent, 2), 10)};
    case TCell::Locator:
        return {Cut(Field(entry.Locator, 6) + " ", 10)};
    case TCell::Menu:
        return {Cut(Field(entry.MenuVariant, 3), 10)};
    case TCell::Wae:
        return {Field(entry.WaePrefix, 6)};
    case TCell::PreviousDxcc:
        return {PadStr(Field(entry.PreviousDxcc, 6), 6)};
    case TCell::Country:
        return CountryCells(entry);
    case TCell::Number:
        return {FormatLongPicture("###", entry.EntityNumber)};
    case TCell::Direction:
        return DirectionCells(entry, refLocator);
    }
    // Reached only by a value outside the enum; a new TCell needs a case both here and in Titles,
    // or its column vanishes.
    return {};
}

// Titles padded to the widths of their cells: the browser sizes the columns by them.
std::vector<std::string> Titles(TCell cell) {
    switch (cell) {
    case TCell::Prefix:
        return {"Prefix  ", "bis"};
    case TCell::Dxcc:
        return {"DXCC    "};
    case TCell::Cq:
        return {"CQ"};
    case TCell::Itu:
        return {"IT"};
    case TCell::Continent:
        return {"Co"};
    case TCell::Locator:
        return {"Loc   "};
    case TCell::Menu:
        return {"Men\xFC"};
    case TCell::Wae:
        return {"WAE   "};
    case TCell::PreviousDxcc:
        return {"DXCC2 "};
    case TCell::Country:
        return {PadStr("Land", 30), PadStr("Land, deutsch", 30)};
    case TCell::Number:
        return {"Nr "};
    case TCell::Direction:
        return {"Richtung", "Entfernung"};
    }
    return {};
}

} // namespace

// Empty until it is set elsewhere, and while it is empty maintainer mode stays off.
std::string MaintainerCallsign;

bool IsMaintainerMode() {
    // The first test matters when both calls are empty: they would compare equal and switch the
    // mode on.
    return !MaintainerCallsign.empty() && OwnCall == MaintainerCallsign;
}

// Case-sensitive, and it looks at the first occurrence only: if that one is part of a longer word,
// the text comes back unchanged. In "Cocos I." the "I." follows a blank and ends the text, so
// replacing it with "Insel" gives "Cocos Insel".
std::string ReplaceWholeWord(const std::string& text, const std::string& find,
                             const std::string& replacement) {
    // An empty search text would be found at position 0 and could put the replacement in front of
    // the text.
    if (find.empty()) return text;
    const size_t at = text.find(find);
    if (at == std::string::npos) return text;
    const size_t end = at + find.size();
    if (at > 0 && !WordBoundary(text[at - 1])) return text;
    if (end < text.size() && !WordBoundary(text[end])) return text;
    return text.substr(0, at) + replacement + text.substr(end);
}

// Runs the name through the whole table, each pair working on the result so far, so longer names
// must precede the words they contain. "Northern Ireland" becomes "Nordirland" only because its
// pair comes before "Ireland"; the other way round it would end as "Northern Irland". Likewise
// "Easter I." must come before the general "I.".
std::string CountryNameGerman(const std::string& country) {
    std::string name = country;
    for (const auto& [english, german] : CountryPairs)
        name = ReplaceWholeWord(name, english, german);
    return name;
}

// Builds the row group by group from the key's layout, then puts the flag cell in front if flags
// are on. The caller supplies today's day number, so the result depends only on the arguments and
// the own locator.
std::string PrefixRowText(const TPrefixRecord& entry, int keyNr, const std::string& refLocator,
                          bool maintainer, bool flags, TDayNumber today) {
    std::vector<std::vector<std::string>> groups;
    for (TCell cell : CellsOfKey(keyNr, maintainer))
        groups.push_back(Cells(entry, cell, refLocator));
    std::string row = JoinCells(groups);
    if (flags) {
        std::string flag = FormatLongPicture("####", entry.EntityNumber);
        // Both limits are inclusive: with today at 100, an entry valid until 100 or from 100 is
        // current, while one valid until 99 or from 101 is marked.
        const bool ended = HasDate(entry.ValidUntil) && entry.ValidUntil < today;
        const bool notYet = HasDate(entry.ValidFrom) && entry.ValidFrom > today;
        // The mark takes the first of the four places, leaving the other three for the entity
        // number that DrawPrefixFlagCell reads from this cell.
        if (ended || notYet) flag[0] = '-';
        row = flag + ";" + row;
    }
    // The browser keeps at most 255 characters of a row.
    return Cut(row, 255);
}

// Needs the same key, mode and flag setting as the rows beneath it. The four blanks give the flag
// column the width of the "####" number.
std::string PrefixHeaderText(int keyNr, bool maintainer, bool flags) {
    std::vector<std::vector<std::string>> groups;
    for (TCell cell : CellsOfKey(keyNr, maintainer))
        groups.push_back(Titles(cell));
    const std::string header = JoinCells(groups);
    return flags ? "    ;" + header : header;
}

std::string PrefixFooterText(int keyNr) {
    switch (keyNr) {
    case 2:
    case 14:
        return "DXCC";
    case 3:
        return LangStr("Auswahl Region", "Select country");
    case 4:
        return "WAZ";
    case 5:
        return "ITU";
    case 6:
        return LangStr("Kontinent", "Continent");
    case 7:
    case 13:
        return LangStr("Land", "Country");
    // Listed separately so that key 8 gets an empty footer instead of falling through to "Prefix".
    case 8:
        return "";
    case 9:
        return "WAE";
    case 12:
        return "DXCC2";
    default:
        return "Prefix";
    }
}

namespace {

// The key range of the ordinary lists: countries from "A" on, and only the main entries of key 14
// (entries of the later classes would follow them otherwise).
void KeyRange(int keyNr, std::string& lowKey, std::string& highKey) {
    // Clearing first means that keys other than 7 and 14 return two empty limits, whatever the
    // caller's strings held before.
    lowKey.clear();
    highKey.clear();
    if (keyNr == 7) {
        lowKey = "A";
    } else if (keyNr == 14) {
        // Both limits carry the leading "H" that PrefixBrowSearchKey also puts in front of a
        // search text for this key; the three places must change together.
        lowKey = "H1";
        highKey = "H";
    }
}

} // namespace

// Applies the key limits in either mode, whereas PrefixBrowSortList2Key hands them out only
// outside maintainer mode. Returns the browser's own success value.
bool PrefixBrowOpen(TkdBrow& brow, uint16_t keyNr) {
    std::string low, high;
    KeyRange(keyNr, low, high);
    return brow.OpenOnFile(PrefixFile, keyNr, 0, 0, low, high);
}

// Formats whatever record PrefixBuffer holds at the moment, so it must run after the row's record
// has been read. The UTC day is fetched for each row, so a row built after UTC midnight is judged
// by the new day.
void PrefixBrowBuildRow(RowRec& row, TkdBrow& brow, const std::string& refLocator) {
    // Only the first string is written, so one slot is enough; an existing vector keeps its size
    // and its other entries.
    if (row.Strings.empty()) row.Strings.resize(1);
    row.Strings[0] = PrefixRowText(*PrefixBuffer, brow.GetKeyNr(), refLocator, IsMaintainerMode(),
                                   FlagsInLogListOption, UtcTodayDayNumber());
}

// Has to run again after a change of key, maintainer mode or flag option, or the titles no longer
// fit the rows PrefixBrowBuildRow delivers.
void PrefixBrowSetHeaderFooter(TkdBrow& brow) {
    const int keyNr = brow.GetKeyNr();
    brow.SetHeaderFooter(PrefixHeaderText(keyNr, IsMaintainerMode(), FlagsInLogListOption),
                         PrefixFooterText(keyNr), std::array<uint8_t, 50>{}, std::array<uint8_t, 50>{});
}

// The position of each item is what PrefixBrowSortList2Key translates, so the two lists must be
// changed together and used in the same mode. Clearing first keeps a repeated call from doubling
// the items.
void PrefixBrowInitSortList(TkdBrow& brow) {
    brow.SortCombo.ClearItems();
    if (IsMaintainerMode()) {
        for (const char* name : {"Prefix", "DXCC", "Men\xFC", "CQZ", "ITU", "Kontinent", "Land", "WAE"})
            brow.SortCombo.AddItem(name);
    } else {
        brow.SortCombo.AddItem("Land");
        brow.SortCombo.AddItem("DXCC");
    }
}

// Returns 0 for an index outside the list, including -1 for no selection. Outside maintainer mode,
// index 0 gives key 7 from "A" on, and index 1 gives key 14 with its "H" limits.
int PrefixBrowSortList2Key(int index, std::string& lowKey, std::string& highKey) {
    lowKey.clear();
    highKey.clear();
    if (IsMaintainerMode()) {
        // Not simply index + 1: key 8 is not offered, so the last item, "WAE" at index 7, leads to
        // key 9.
        static constexpr int keys[] = {1, 2, 3, 4, 5, 6, 7, 9};
        return index >= 0 && index < 8 ? keys[index] : 0;
    }
    const int keyNr = index == 0 ? 7 : index == 1 ? 14 : 0;
    KeyRange(keyNr, lowKey, highKey);
    return keyNr;
}

// For key 14, typing "dl" yields "HDL", matching the limits set in KeyRange; for other keys it is
// just the upper-case text.
std::string PrefixBrowSearchKey(TkdBrow& brow) {
    const std::string text = UpperCaseDe(brow.SearchEdit.Text());
    return brow.GetKeyNr() == 14 ? "H" + text : text;
}

// Fills in the range selection for printing by the field the current key sorts on. The pointer
// refers to the field inside PrefixBuffer, not to a copy, so its content follows whichever record
// is loaded there.
bool PrefixBrowPrintInfo(TListPrintRange& block, TkdBrow& brow) {
    struct TRange {
        const uint8_t* Field;
        int Width;
        std::string Caption;
    };
    const TPrefixRecord& entry = *PrefixBuffer;
    TRange range{nullptr, 0, ""};
    switch (brow.GetKeyNr()) {
    case 1:
    case 10:
        range = {entry.Prefix, 6,
                 LangStr("Pr\xE4"
                         "fix",
                         "Prefix")};
        break;
    case 2:
    case 14:
        range = {entry.DxccPrefix, 6, "DXCC"};
        break;
    case 4:
        range = {entry.CqZone, 2, "WAZ"};
        break;
    case 5:
        range = {entry.ItuZone, 2, "ITU"};
        break;
    case 6:
        range = {entry.Continent, 2, LangStr("Kontinent", "Continent")};
        break;
    case 7:
    case 13:
        range = {entry.CountryName, 30, LangStr("Region", "Country")};
        break;
    case 9:
        range = {entry.WaePrefix, 6, "WAE"};
        break;
    default:
        // Keys without a range field, such as 3 and 12, leave here before anything is written, so
        // block is unchanged when the result is false.
        return false;
    }
    block.ListName = "PREFIX";
    block.ValuePtr = range.Field;
    // The width is the text length of the field, the same 6, 2 or 30 that the cell functions use,
    // and fits easily into the byte.
    block.PadLength = static_cast<uint8_t>(range.Width);
    block.Caption = range.Caption;
    block.Flag1 = 1;
    block.StopBeyondTo = true;
    block.SeekStart = true;
    block.Kind = 1;
    block.Flag2 = 1;
    return true;
}
