/*
 * Builds the extended statistics list, one row per entity with a cell for each chosen band or band
 * and mode pair, and shows it in a browse window. The window works on its own copy of the list
 * definition, whose raw bytes steer columns, filters and cell contents. BuildExtendedList takes
 * the entities from the source tables, looks each one up in the statistics file and stores
 * finished row texts in a temporary file, which the grid then browses. Both files must be open
 * before the build. Many steps share the global DbShellStatus, so it is reset after walks and
 * lookups.
 */
#include "stats/stattempbrow.h"

#include "components/kdbrowprint.h"
#include "components/locator.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "stats/statlist.h"
#include "stats/statuserlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

constexpr int32_t ExtendedListHelp = 300100009;
// The fields of a temporary record follow each other without gaps: the entity string at 4 takes a
// length byte and 8 characters up to 12, the row text at 13 a length byte and 255 characters up to
// 268, then come the flag and the region.
constexpr size_t TempRowText = 13;
constexpr size_t TempNotValid = 269;
constexpr size_t TempRegion = 270;

// The position in this array is also the position of the band's flag in the definition and of its
// text below. It runs the other way round from StatTableBandLetters, so indexes of the two must
// not be mixed.
const char BandLetters[19] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                              'k', 'l', 'm', 'n', 'o', 'p', 'q', 's', 'r'};
const char* const BandTexts[19] = {"160 m", " 80 m", " 40 m", " 30 m", " 20 m", " 17 m", " 15 m",
                                   " 12 m", " 10 m", "  6 m", "  2 m", "70 cm", "23 cm", "13 cm",
                                   " 9 cm", " 6 cm", " 3 cm", "1.2cm", "2189m"};
const char* const ModeTexts[13] = {"CW",  "SSB", "AM",   "FM",  "RTTY",  "AMTOR", "PACTOR",
                                   "FAX", "ATV", "SSTV", "SAT", "PSK31", "PACKET"};

bool IsSet(const uint8_t* d, size_t offset) {
    return d[offset] != 0;
}

int CellWidth(const uint8_t* d) {
    return d[SlCellWidth];
}

// For these categories the statistics keys carry a six-character region before the entity, and the
// key numbers change from 1 and 2 to 4 and 5.
bool DokLike(TStatCategory mask) {
    return (mask & (StatDok | StatLdk)) != 0;
}

// The category's first-QSO search: QSO field of the entity, key width, sort bit, rule bit.
struct TFirstQsoRule {
    // SortBit is a bit number, not a mask: 4 selects the sort choice 1 << 4 = 16. KeyWidth is the
    // width to which both the entity and the QSO field are padded before they are compared.
    TStatCategory Bit;
    int Field;
    int KeyWidth;
    int SortBit;
    uint8_t SuffixBit; // 0: none
};
// A category without an entry here finds no first QSO. The six user lists occupy consecutive bits
// from StatUserLog1 on, with fields 60 to 65 and sort bits 17 to 22.
constexpr TFirstQsoRule FirstQsoRules[] = {
    {StatDxcc, 3, 6, 4, 0x80},         {StatDok, 7, 8, 3, 0x40},          {StatUsCounty, 50, 6, 8, 0x01},
    {StatUsState, 8, 2, 6, 0x02},      {StatIota, 10, 6, 11, 0},          {StatLocator, 6, 6, 7, 0x08},
    {StatCqZone, 4, 2, 9, 0x20},       {StatWae, 11, 6, 5, 0x04},         {StatContinent, 5, 2, 10, 0x10},
    {StatSpecial, 38, 6, 14, 0},       {StatLdk, 69, 6, 15, 0},           {StatItuZone, 21, 2, 16, 0},
    {StatUserLog1, 60, 8, 17, 0},      {StatUserLog1 << 1, 61, 8, 18, 0}, {StatUserLog1 << 2, 62, 8, 19, 0},
    {StatUserLog1 << 3, 63, 8, 20, 0}, {StatUserLog1 << 4, 64, 8, 21, 0}, {StatUserLog1 << 5, 65, 8, 22, 0},
};

// Reads from the QSO record the last seek or step stopped on, so a value needed later must be
// copied before moving on.
std::string Field(int field) {
    std::string value;
    GetQsoField(1, static_cast<TQsoFieldNo>(field), 1, value);
    return value;
}

// A limit below 1 counts as open. Both end days are included: a record with ValidUntil equal to
// today is still valid.
bool PrefixRecordValidToday(const TPrefixRecord& r) {
    const int32_t today = TodayDayNumber();
    if (r.ValidFrom >= 1 && r.ValidFrom > today) return false;
    if (r.ValidUntil >= 1 && r.ValidUntil < today) return false;
    return true;
}

// One entity of the list's source, with the prefix record's validity.
struct TSourceEntity {
    // Stays true for sources other than the prefix tables, so only prefix entities can be filtered
    // out or marked as no longer valid.
    std::string Entity;
    bool Valid = true;
    std::string TableRegion; // DXCC prefix of a DOK/LDK table record
};

// Merges the general, own and special prefix tables into one sorted list with each entity once. A
// table that does not open is passed over.
std::vector<TSourceEntity> PrefixEntities(TStatCategory mask) {
    // The entity field of a prefix record for the category.
    auto entityOf = [mask](const TPrefixRecord& r) {
        if (mask & StatDxcc) return GetShortStr(r.DxccPrefix, 6);
        if (mask & StatCqZone) return GetShortStr(r.CqZone, 2);
        if (mask & StatItuZone) return GetShortStr(r.ItuZone, 2);
        if (mask & StatContinent) return GetShortStr(r.Continent, 2);
        // Every other category ends up at the WAE prefix, so the function must be called only for
        // the five categories that SourceEntities passes on.
        return GetShortStr(r.WaePrefix, 6);
    };
    std::vector<TSourceEntity> result;
    std::set<std::string> seen;
    // The own prefix lists take part as if they stood in the prefix table.
    auto walk = [&](TDbFile* file, const TPrefixRecord* buffer) {
        if (file == nullptr) return;
        file->ReadFirst(1);
        while (DbShellStatus == 0) {
            const std::string entity = TrimWhite(entityOf(*buffer));
            // For WAE, entries starting with a character below '1', such as '*' or '0', are left
            // out; those starting with a letter pass.
            if (!entity.empty() && ((mask & StatWae) == 0 || entity >= "1")) {
                const bool valid = PrefixRecordValidToday(*buffer);
                auto [it, added] = seen.insert(entity);
                if (added) {
                    result.push_back({entity, valid, {}});
                } else if (valid) {
                    // Several prefix records can name the same entity. One record valid today is
                    // enough, so an entity first met on an expired record is turned valid here and
                    // never turned back.
                    for (TSourceEntity& e : result)
                        if (e.Entity == entity) e.Valid = true;
                }
            }
            file->ReadNext(1);
        }
        // The walk ends on a non-zero status, which is cleared so that later code does not take
        // the end of this table for an error of its own.
        DbShellStatus = 0;
    };
    if (OpenPrefixFile()) {
        walk(PrefixFile, PrefixBuffer);
        ClosePrefixFile();
    }
    if (OpenOwnPrefixFile()) {
        walk(OwnPrefixFile, OwnPrefixBuffer);
        CloseOwnPrefixFile();
    }
    if (OpenSpecialPrefixFile()) {
        walk(SpecialPrefixFile, SpecialPrefixBuffer);
        CloseSpecialPrefixFile();
    }
    // The walks follow prefix records and three tables one after the other, so the entities are in
    // order only after this sort.
    std::sort(result.begin(), result.end(),
              [](const TSourceEntity& a, const TSourceEntity& b) { return a.Entity < b.Entity; });
    return result;
}

// Each entity is compared only with the one before it, so repeats disappear only where key 1
// delivers them side by side. The region is taken from the first record of such a group; a
// regionOffset of 0 leaves it empty.
std::vector<TSourceEntity> FileEntities(TDbFile* file, size_t offset, int max, size_t regionOffset = 0) {
    std::vector<TSourceEntity> result;
    if (file == nullptr) return result;
    std::string previous;
    file->ReadFirst(1);
    while (DbShellStatus == 0) {
        const auto* bytes = static_cast<const uint8_t*>(file->RecordBuffer());
        const std::string entity = TrimWhite(GetShortStr(bytes + offset, max));
        if (!entity.empty() && entity != previous) {
            result.push_back({entity, true, regionOffset != 0 ? GetShortStr(bytes + regionOffset, 6) : ""});
            previous = entity;
        }
        file->ReadNext(1);
    }
    DbShellStatus = 0;
    return result;
}

std::vector<TSourceEntity> SourceEntities(TStatCategory mask, const std::string& region) {
    const bool fromTemp = StatCategoryWithoutTable(mask, region);
    // The prefix categories return before fromTemp is looked at, so they come from the prefix
    // tables in any case.
    if (mask & (StatDxcc | StatCqZone | StatWae | StatContinent | StatItuZone)) return PrefixEntities(mask);
    std::vector<TSourceEntity> result;
    // The file pointer is taken by reference because opening may be what sets it; a copy made
    // before the call could still be null.
    auto fromFile = [&](bool (*open)(), void (*close)(), TDbFile*& file, size_t offset, int max,
                        size_t regionOffset) {
        if (!open()) return;
        result = FileEntities(file, offset, max, regionOffset);
        close();
    };
    // Categories without a table of their own take their entities from StatTempFile, which must be
    // open and filled by then; without it the list is empty.
    if (fromTemp) {
        if (StatTempFile != nullptr) result = FileEntities(StatTempFile, 4, 8);
        return result;
    }
    if (mask & StatDok) fromFile(OpenDokFile, CloseDokFile, DokFile, 4, 8, 551);
    if (mask & StatLdk) fromFile(OpenLdkFile, CloseLdkFile, LdkFile, 4, 8, 551);
    if (mask & StatUsState) fromFile(OpenUsStateFile, CloseUsStateFile, UsStateFile, 4, 2, 0);
    if (mask & StatIota) fromFile(OpenIotaFile, CloseIotaFile, IotaFile, 4, 6, 0);
    if (mask & StatUsCounty) {
        if (OpenUsCountyFile()) {
            std::vector<TSourceEntity> all;
            std::string previous;
            // Counties are walked over key 3 and their code is read at byte 33. Only neighbouring
            // repeats are dropped, so this relies on key 3 bringing equal codes together.
            UsCountyFile->ReadFirst(3);
            while (DbShellStatus == 0) {
                const std::string e = TrimWhite(GetShortStr(UsCountyBuffer + 33, 6));
                if (!e.empty() && e != previous) all.push_back({e, true, {}});
                previous = e;
                UsCountyFile->ReadNext(3);
            }
            DbShellStatus = 0;
            CloseUsCountyFile();
            result = all;
        }
    }
    return result;
}

// The counts and the first QSO of one cell.
std::string Cell(const uint8_t* d, TStatCategory mask, const std::string& entity, const std::string& region,
                 char band, char modeClass) {
    const char letter = StatCategoryLetter(mask);
    const bool dokLike = DokLike(mask);
    // Each part has a fixed width. Region "DL", entity "B01" and band 'e' give the category
    // letter, "DL" plus four blanks, "B01" plus five blanks and 'e', 16 characters in all; a
    // single mode class is appended as the 17th.
    const std::string prefix =
        std::string(1, letter) + (dokLike ? PadStr(region, 6) : std::string()) + PadStr(entity, 8) + band;
    const uint16_t keyNr = dokLike ? 5 : 2;
    // The first QSO is looked up only when the cell shows it, because every lookup opens the QSO
    // file and walks through the entity's QSOs.
    const bool wantFirst = IsSet(d, SlListCall) || IsSet(d, SlListDate);
    const bool confirmedOnly = IsSet(d, SlConfirmedOnly);
    int32_t worked = 0, confirmed = 0;
    TDayNumber firstDate = 0;
    std::string call, name, qth, frequency, mode, sent, received;
    // firstDate is carried from one mode class to the next as the limit for the search, so after
    // the last record it holds the earliest date of all classes, and call belongs to that QSO.
    auto take = [&](const TStatRecord& r) {
        worked += r.Worked;
        confirmed += r.Confirmed;
        if (wantFirst)
            FindFirstEntityQso(mask, static_cast<char>(r.ModeClass), band, entity, confirmedOnly, firstDate,
                               call, name, qth, frequency, mode, sent, received, region);
    };
    if (modeClass == 0) {
        StatisticsFile->ReadSearch(keyNr, prefix);
        // The lookups in take change DbShellStatus, which also steers this walk. The records are
        // therefore copied first and evaluated after the walk has ended.
        std::vector<TStatRecord> records;
        while (DbShellStatus == 0) {
            std::string key;
            StatisticsFile->BuildKey(keyNr, key);
            if (key.compare(0, prefix.size(), prefix) != 0) break;
            records.push_back(*StatisticsBuffer);
            StatisticsFile->ReadNext(keyNr);
        }
        for (const TStatRecord& r : records)
            take(r);
    } else {
        // A missing record leaves both counts at 0, and the cell shows the not-worked character.
        StatisticsFile->ReadFind(keyNr, prefix + modeClass);
        if (DbShellStatus == 0) take(*StatisticsBuffer);
    }
    DbShellStatus = 0;
    return ExtendedCellText(d, worked, confirmed, firstDate, call);
}

// The row text of an entity: ";" + cell for every column.
std::string RowCells(const uint8_t* d, TStatCategory mask, const std::string& entity,
                     const std::string& region, const std::vector<TExtendedColumn>& columns) {
    // The text begins with ";" because BrowBuildRow appends it directly to the entity, name and
    // bearing columns.
    std::string row;
    for (const TExtendedColumn& c : columns)
        row += ";" + Cell(d, mask, entity, region, c.Band, c.ModeClass);
    return row;
}

// Whether a row has a done cell: a character other than the blank, ".", ";", 179, the not-worked
// character and, for confirmed-only lists, the worked character.
bool HasDoneCell(const uint8_t* d, const std::string& row) {
    // Works on the finished text, so a call or date in a cell counts as done too. With '-' for not
    // worked and 'o' for worked, a row of only '-' and 'o' is done in a normal list but not in a
    // confirmed-only one.
    for (char ch : row) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == ' ' || c == '.' || c == ';' || c == 179 || c == d[SlNotWorkedChar]) continue;
        if (IsSet(d, SlConfirmedOnly) && c == d[SlWorkedChar]) continue;
        return true;
    }
    return false;
}

std::string EntityName(TStatCategory mask, const std::string& entity, const std::string& region) {
    std::string name;
    if (mask & (StatDxcc | StatWae)) {
        if (OpenPrefixFile()) {
            const uint16_t keyNr = (mask & StatDxcc) ? 1 : 9;
            PrefixFile->ReadFind(keyNr, PadStr(entity, 6));
            if (DbShellStatus == 0) name = GetShortStr(PrefixBuffer->CountryName, 30);
            DbShellStatus = 0;
            // If the exact key has no country name, the general prefix search is tried for DXCC;
            // WAE entities stay without a name. This has to happen before the prefix file is
            // closed.
            if (name.empty() && (mask & StatDxcc)) {
                TPrefixRecord found{};
                if (FindPrefixEntry(entity, &found) == 0) name = GetShortStr(found.CountryName, 30);
            }
            ClosePrefixFile();
        }
        return name;
    }
    return StatEntityName(mask, entity, region);
}

} // namespace

// Indexes count from 1, as in the definition's flags: 18 gives 's' and 19 gives 'r'. Outside the
// range the result is 0, which is no band letter.
char ExtendedBandLetter(int index) {
    return index >= 1 && index <= 19 ? BandLetters[index - 1] : 0;
}

std::string ExtendedBandText(int index) {
    return index >= 1 && index <= 19 ? TrimWhite(BandTexts[index - 1]) : std::string();
}

std::string ExtendedModeText(int index) {
    return index >= 1 && index <= 13 ? ModeTexts[index - 1] : std::string();
}

// The order of the add calls is the column order of the list. RowCells and the header both use
// this result, which keeps titles and cells in step.
std::vector<TExtendedColumn> ExtendedListColumns(const uint8_t* d) {
    std::vector<TExtendedColumn> columns;
    const int width = CellWidth(d);
    auto add = [&](int b, int m) {
        if (!IsSet(d, SlBands + static_cast<size_t>(b - 1))) return;
        if (m > 0 && !IsSet(d, SlModes + static_cast<size_t>(m - 1))) return;
        TExtendedColumn c;
        c.Band = ExtendedBandLetter(b);
        c.ModeClass = m > 0 ? static_cast<char>('a' + m - 1) : 0;
        // A band-only title takes the full cell width, a combined one is padded to one less and
        // ends in a blank. At width 12, "20 m/CW" is padded to 11 characters and the blank makes
        // 12.
        if (m == 0)
            c.Title = PadRight(ExtendedBandText(b), width);
        else if (IsSet(d, SlBandFirst))
            c.Title = PadRight(ExtendedBandText(b) + "/" + ExtendedModeText(m), width - 1) + " ";
        else
            c.Title = PadRight(ExtendedModeText(m) + "/" + ExtendedBandText(b), width - 1) + " ";
        columns.push_back(c);
    };
    // With all modes combined the single mode flags are not consulted and at most 19 columns
    // result; otherwise there can be up to 19 * 13 = 247.
    if (IsSet(d, SlAllModes)) {
        for (int b = 1; b <= 19; ++b)
            add(b, 0);
    } else if (IsSet(d, SlBandFirst)) {
        for (int b = 1; b <= 19; ++b)
            for (int m = 1; m <= 13; ++m)
                add(b, m);
    } else {
        for (int m = 1; m <= 13; ++m)
            for (int b = 1; b <= 19; ++b)
                add(b, m);
    }
    return columns;
}

// The options are tried in a fixed order: not worked, then date with call, then call alone, then
// the status character. Only the single characters are centred in the cell width; date and call
// keep their own length.
std::string ExtendedCellText(const uint8_t* d, int32_t worked, int32_t confirmed, TDayNumber firstDate,
                             const std::string& firstCall) {
    const int width = CellWidth(d);
    if (worked <= 0) return CenterText(std::string(1, static_cast<char>(d[SlNotWorkedChar])), width);
    const char status = static_cast<char>(confirmed > 0 ? d[SlConfirmedChar] : d[SlWorkedChar]);
    if (IsSet(d, SlListDate)) {
        // Without a matching QSO firstDate is 0, and eight blanks take the place of the date so
        // that the colon keeps its position.
        const std::string date =
            firstDate > 0 ? FormatDatePicture(DatePictureShort, firstDate) : std::string(8, ' ');
        return date + ": " + firstCall;
    }
    if (IsSet(d, SlListCall)) return firstCall;
    return CenterText(std::string(1, status), width);
}

// Titles must be added in the same order and under the same conditions as the columns in
// BrowBuildRow, or the captions shift against the data.
std::string ExtendedListHeader(const uint8_t* d, TStatCategory mask) {
    std::string header = " " + PadRight(StatCategoryCaption(mask, 0), 10) + ";";
    if (IsSet(d, SlShowName)) {
        std::string title = "Name";
        if (mask & (StatDxcc | StatWae)) title = LangStr("Region", "Country");
        if (mask & StatUsState) title = "State";
        header += PadRight(title, 25) + ";";
    }
    // This one option produces two columns, bearing and distance, and applies to DXCC lists only.
    if ((mask & StatDxcc) && IsSet(d, SlBearing))
        header += LangStr("Richtung", "Beam") + ";" + LangStr("Entfernung", "Distance") + ";";
    for (const TExtendedColumn& c : ExtendedListColumns(d))
        header += c.Title + ";";
    return header;
}

// If never-worked entities are included, the footer says so even when the confirmed-only option is
// set as well.
std::string ExtendedListFooter(const uint8_t* d, TStatCategory mask, int32_t recordCount) {
    std::string footer = " " + PadRight(StatCategoryCaption(mask, 0), 10);
    if (IsSet(d, SlNeverWorked))
        footer += LangStr("gesamt ", "all ");
    else if (IsSet(d, SlConfirmedOnly))
        footer += LangStr("best\xE4tigt ", "confirmed ");
    else
        footer += LangStr("gearbeitet ", "worked ");
    footer += ":" + FormatLongPicture("########", recordCount);
    if ((mask & StatDxcc) && IsSet(d, SlDeletedDxcc))
        footer += "   " + LangStr("(incl. deleted)", "(with deleted)");
    return footer;
}

// The leading "-" marks an entity that is no longer valid. "VK9" becomes a blank, "-VK9" and two
// blanks, while a valid entity is not padded.
std::string ExtendedEntityColumn(const std::string& entity, bool notValid) {
    if (!notValid) return " " + entity;
    return " " + PadStr("-" + entity, 6);
}

// Refills the temporary file. It is emptied before anything else is decided, so an excluded
// category leaves an empty list and not the rows of an earlier one.
void BuildExtendedList(const uint8_t* d, TStatCategory mask, const std::string& region) {
    if (StatListTempFile == nullptr || StatisticsFile == nullptr) return;
    StatListTempFile->Erase();
    const char letter = StatCategoryLetter(mask);
    if (letter == 'G' || letter == 'M' || letter == 'K') return;
    const bool dokLike = DokLike(mask);
    const bool prefixKind = (mask & (StatDxcc | StatWae)) != 0;
    const std::vector<TExtendedColumn> columns = ExtendedListColumns(d);
    const std::string r = TrimWhite(region);
    for (const TSourceEntity& source : SourceEntities(mask, region)) {
        if (prefixKind && !IsSet(d, SlDeletedDxcc) && !source.Valid) continue;
        // "zz" stands in the places of band and mode class and addresses the entity's total
        // record. Whether it exists decides if the entity counts as present in the statistics,
        // before any single cell is read.
        const std::string total = std::string(1, letter) + (dokLike ? PadStr(region, 6) : std::string()) +
                                  PadStr(source.Entity, 8) + "zz";
        StatisticsFile->ReadFind(dokLike ? 4 : 1, total);
        const bool found = DbShellStatus == 0;
        DbShellStatus = 0;
        if (!found) {
            if (!IsSet(d, SlNeverWorked)) continue;
            // For DL, or with no region given, unworked entities are listed only if their table
            // record belongs to "DL" or "DLDM"; otherwise entries of other regions in the same
            // table would appear as missing.
            if (dokLike && (r.empty() || r == "DL")) {
                const std::string tableRegion = TrimWhite(source.TableRegion);
                if (tableRegion != "DL" && tableRegion != "DLDM") continue;
            }
        }
        const std::string row = RowCells(d, mask, source.Entity, region, columns);
        // An entity can have a total record and yet nothing in the chosen columns, for example
        // when it was worked only on a band that is not shown. Such rows are kept only in lists
        // that include never-worked entities.
        if (found && !IsSet(d, SlNeverWorked) && !HasDoneCell(d, row)) continue;
        StatListTempFile->ClearRecord();
        PutShortStr(StatListTempBuffer + 4, 8, source.Entity.substr(0, 8));
        // The field holds 255 characters. At a cell width of 5 each column takes 6 with its
        // separator, so 42 whole columns fit (252 characters) and the rest is cut off.
        PutShortStr(StatListTempBuffer + TempRowText, 255, row.substr(0, 255));
        StatListTempBuffer[TempNotValid] = (prefixKind && !source.Valid) ? 255 : 0;
        PutShortStr(StatListTempBuffer + TempRegion, 6, dokLike ? r.substr(0, 6) : std::string());
        StatListTempFile->AddRecord();
        DbShellStatus = 0;
    }
}

// Walks the QSOs of one entity in the sort of its category and keeps the earliest that passes all
// tests. dateLimit goes in and out: 0 means no limit, otherwise only a QSO on or before that day
// is accepted. The output texts are written only on a hit, so without one they keep the values of
// an earlier call.
bool FindFirstEntityQso(TStatCategory mask, char modeClass, char band, const std::string& entity,
                        bool confirmedOnly, TDayNumber& dateLimit, std::string& call, std::string& name,
                        std::string& qth, std::string& frequency, std::string& mode, std::string& qslSent,
                        std::string& qslReceived, const std::string& region) {
    if (!OpenQsoFileChecked(1, 1)) return false;
    bool found = false;
    for (const TFirstQsoRule& rule : FirstQsoRules) {
        if ((mask & rule.Bit) == 0) continue;
        const uint32_t choice = 1u << rule.SortBit;
        const std::string padded = PadStr(entity, rule.KeyWidth);
        SeekQsoBySort(1, choice, padded, 1);
        while (DbShellStatus == 0) {
            std::string value = Field(rule.Field);
            // Locators are compared by their first four characters: "JO62QM" is cut to "JO62" and,
            // padded to six, matches the entity "JO62".
            if (rule.Bit == StatLocator) value = value.substr(0, 4);
            const std::string valuePadded = PadStr(value, rule.KeyWidth);
            if (rule.Bit == StatUsCounty ? valuePadded > padded : valuePadded != padded) break;
            const bool classMatch = Field(14).substr(0, 1) == std::string(1, modeClass) &&
                                    Field(15).substr(0, 1) == std::string(1, band);
            const TDayNumber date = ParseDayNumber(DatePictureLong, Field(1));
            // A date of 1 or less counts as missing. The comparison includes equality, so of
            // several QSOs on the same day the one read last is kept.
            bool take = classMatch && date > 1 && (dateLimit == 0 || date <= dateLimit);
            if (take && confirmedOnly) {
                const std::string q = Field(12).substr(0, 1);
                take = q == "J" || q == "Y" || q == "j" || q == "y";
            }
            // The call's suffix flags must contain the category's bit. This comes after the
            // cheaper tests so that it runs only for QSOs that are still candidates.
            if (take && rule.SuffixBit != 0) take = (GetCallsignSuffixFlag(Field(2)) & rule.SuffixBit) != 0;
            if (take && (rule.Bit == StatDok || rule.Bit == StatLdk)) {
                const std::string dxcc = TrimWhite(Field(3));
                // Region "DL" also accepts QSOs whose DXCC field reads "DLDM"; other regions must
                // match exactly.
                const std::string want = TrimWhite(region) == "DL" ? "DLDM" : TrimWhite(region);
                take = dxcc == TrimWhite(region) || dxcc == want;
            }
            if (take) {
                found = true;
                // The accepted date becomes the new limit, so from here on only an equal or
                // earlier QSO can replace this one.
                dateLimit = date;
                call = Field(2).substr(0, 10);
                name = Field(19);
                qth = Field(20);
                frequency = Field(18);
                mode = Field(16);
                qslReceived = Field(12).substr(0, 1);
                qslSent = Field(13).substr(0, 1);
                // For these two categories the first match ends the walk, so it is the earliest
                // only as far as the sort delivers an entity's QSOs by date.
                if (rule.Bit == StatDxcc || rule.Bit == StatLocator) break;
            }
            NextQsoBySort(1, choice, 1);
        }
        DbShellStatus = 0;
    }
    CloseQsoFile(1, 1);
    return found;
}

// ---- the window ----

std::unique_ptr<TStatTempBrow> TStatTempBrow::CreateForCategory(TForm*, TStatCategory mask,
                                                                const std::string& region) {
    // The form passed in is not used as an owner; the caller owns the window through the returned
    // pointer.
    return std::make_unique<TStatTempBrow>(mask, region);
}

// The region is kept only for DOK and LDK, cut to the six characters of the key; for other
// categories it stays empty.
TStatTempBrow::TStatTempBrow(TStatCategory mask, const std::string& region)
    : FMask(mask), FRegion(DokLike(mask) ? region.substr(0, 6) : std::string()) {
    // The copy keeps the window independent of later changes to the shared buffer. If there is no
    // buffer the definition stays empty, which FormCreate recognises by its size.
    if (StatListBuffer != nullptr) FDefinition.assign(StatListBuffer, StatListBuffer + StatListRecordSize);
    SetName("StatTempBrow");
    SetCaption("Statistik (erweitert)");
    SetClientSize(900, 560);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    Brow.SetName("Brow");
    Brow.NoDrag = true;
    Brow.OnBuildRow = BindEvent(this, &TStatTempBrow::BrowBuildRow);
    Brow.OnSetHeaderFooter = BindEvent(this, &TStatTempBrow::BrowSetHeaderFooter);
    Brow.OnBrowColWidths = [this](int i) { return BrowBrowColWidths(i); };
    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    lFooter.SetName("lFooter");
    lFooter.SetBounds(8, 14, 420, 16);
    btnDruck.SetName("btnDruck");
    btnDruck.SetCaption("Drucken");
    btnDruck.SetBounds(0, 9, 88, 27);
    btnDruck.OnClick = BindEvent(this, &TStatTempBrow::btnDruckClick);
    btnEnde.SetName("btnEnde");
    btnEnde.SetCaption("Schlie\xDF"
                       "en");
    btnEnde.SetBounds(0, 9, 88, 27);
    btnEnde.OnClick = BindEvent(this, &TStatTempBrow::btnEndeClick);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(0, 9, 88, 27);
    btnHilfe.OnClick = BindEvent(this, &TStatTempBrow::btnHilfeClick);
    OnKeyDown = BindEvent(this, &TStatTempBrow::FormKeyDown);
    OnResize = BindEvent(this, &TStatTempBrow::FormResize);
    OnShow = BindEvent(this, &TStatTempBrow::FormShow);
    OnCreate = BindEvent(this, &TStatTempBrow::FormCreate);
    // The client size was set before OnResize was connected, so the controls are placed once by
    // hand here.
    FormResize(this);
    // Comes last because it runs FormCreate, which needs the definition, the handlers and the
    // set-up browser.
    DoCreate();
}

TStatTempBrow::~TStatTempBrow() {
    FormDestroy(this);
}

void TStatTempBrow::FormCreate(TObject*) {
    // If the definition or a file is missing, FOpened stays false and FormShow closes the window
    // again.
    if (FDefinition.size() != StatListRecordSize || !OpenStatListTempFile()) return;
    if (!OpenStatisticsFile()) {
        CloseStatListTempFile();
        return;
    }
    FStatisticsOpen = true;
    // The name column's tables; the ones that open are closed with the window.
    const std::pair<bool (*)(), void (*)()> tables[] = {{OpenDokFile, CloseDokFile},
                                                        {OpenLdkFile, CloseLdkFile},
                                                        {OpenUsStateFile, CloseUsStateFile},
                                                        {OpenUsCountyFile, CloseUsCountyFile},
                                                        {OpenIotaFile, CloseIotaFile}};
    for (const auto& [open, close] : tables)
        if (open()) FOpenTables.push_back(close);
    // The list has to be complete before the browser opens on the temporary file.
    BuildExtendedList(FDefinition.data(), FMask, FRegion);
    try {
        Brow.OpenOnFile(StatListTempFile, 1, 0, 0, "", "");
        Brow.FirstPage();
        FOpened = true;
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
    const std::string caption =
        "Erweiterte Statistik: " + TrimWhite(GetShortStr(FDefinition.data() + SlTitle, 50));
    SetCaption(caption);
    lFooter.SetCaption(ExtendedListFooter(FDefinition.data(), FMask, StatListTempFile->RecordCount()));
}

void TStatTempBrow::FormShow(TObject*) {
    if (!FOpened) Close();
}

void TStatTempBrow::FormDestroy(TObject*) {
    // The flag makes a second call harmless: files are closed and widths stored only once.
    if (FDestroyed) return;
    FDestroyed = true;
    if (FOpened && FDefinition.size() == StatListRecordSize) {
        // The operator's column widths go back into the definition.
        const int fixed = Brow.Grid.FixedCols();
        // The definition has room for 40 widths of two bytes each. Slot 1 belongs to the first
        // column after the fixed ones, the same counting as in BrowBrowColWidths.
        for (int c = 1; c <= 40 && fixed + c - 1 < Brow.Grid.ColCount(); ++c) {
            const auto width = static_cast<int16_t>(Brow.Grid.ColWidths(fixed + c - 1));
            std::memcpy(FDefinition.data() + SlColumnWidths + 2 * (c - 1), &width, 2);
        }
        if (StatListFile != nullptr) {
            std::string key;
            // The shared buffer may hold another definition by now, so this window's copy is
            // loaded first to build the right key. ReadFind then fetches the stored record, and
            // only its 80 width bytes are replaced, which preserves other options changed in the
            // meantime.
            std::memcpy(StatListBuffer, FDefinition.data(), StatListRecordSize);
            StatListFile->BuildKey(1, key);
            StatListFile->ReadFind(1, key);
            if (DbShellStatus == 0) {
                std::memcpy(StatListBuffer + SlColumnWidths, FDefinition.data() + SlColumnWidths, 80);
                StatListFile->UpdateRecord();
            }
            DbShellStatus = 0;
        }
    }
    for (void (*close)() : FOpenTables)
        close();
    FOpenTables.clear();
    if (FStatisticsOpen) CloseStatisticsFile();
    FStatisticsOpen = false;
}

void TStatTempBrow::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // Keys are passed on only while the grid or the search field has the focus, so the buttons
    // keep their own key handling.
    if (Brow.Grid.Focused() || Brow.SearchEdit.Focused()) Brow.PanelKeyDown(Key, Shift);
}

void TStatTempBrow::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int panelHeight = 45;
    Brow.SetBounds(0, 0, width, std::max(height - panelHeight, 0));
    panelUnten.SetBounds(0, std::max(height - panelHeight, 0), width, panelHeight);
    // The buttons are placed from the right, each using the position of the one before, so the
    // order of these lines matters. At width 900 with buttons of 88 they land at 802, 704 and 606.
    btnHilfe.SetLeft(width - btnHilfe.Width() - 10);
    btnEnde.SetLeft(btnHilfe.Left() - btnEnde.Width() - 10);
    btnDruck.SetLeft(btnEnde.Left() - btnDruck.Width() - 10);
}

// Composes the visible row from the temporary record currently in the buffer. Name and bearing are
// worked out here on display; only the band and mode cells were stored by the build.
void TStatTempBrow::BrowBuildRow(RowRec& RR) {
    if (RR.Strings.empty()) RR.Strings.resize(1);
    const uint8_t* d = FDefinition.data();
    const std::string entity = GetShortStr(StatListTempBuffer + 4, 8);
    std::string row = ExtendedEntityColumn(entity, StatListTempBuffer[TempNotValid] != 0);
    if (IsSet(d, SlShowName)) row += ";" + PadRight(EntityName(FMask, entity, FRegion), 25);
    if ((FMask & StatDxcc) && IsSet(d, SlBearing)) {
        double km = 0, bearing = 0, lon = 0;
        std::string locator;
        TPrefixRecord found{};
        if (FindPrefixEntry(entity, &found) == 0) locator = GetShortStr(found.Locator, 6);
        // Without a locator or a computable distance both values become 0, so the two columns
        // remain and the cells after them do not shift.
        if (locator.empty() || !LocatorDistance(OwnLocator, locator, km, bearing, lon)) km = bearing = 0;
        row += ";" + FormatRealPicture("###.#", bearing) + ";" +
               FormatLongPicture("#####", static_cast<int32_t>(std::lround(km)));
    }
    row += GetShortStr(StatListTempBuffer + TempRowText, 255);
    RR.Strings[0] = row;
}

void TStatTempBrow::BrowSetHeaderFooter() {
    Brow.SetHeaderFooter(ExtendedListHeader(FDefinition.data(), FMask),
                         ExtendedListFooter(FDefinition.data(), FMask, StatListTempFile->RecordCount()), {},
                         {});
}

// Column numbers start at 1: column 3 reads the two bytes at SlColumnWidths + 4. Copying avoids
// reading a 16-bit value from a possibly unaligned address. Outside 1 to 40, or without a
// definition, the result is 0.
int TStatTempBrow::BrowBrowColWidths(int i) {
    if (i < 1 || i > 40 || FDefinition.size() != StatListRecordSize) return 0;
    int16_t width = 0;
    std::memcpy(&width, FDefinition.data() + SlColumnWidths + 2 * (i - 1), 2);
    return width;
}

void TStatTempBrow::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ExtendedListHelp);
}

void TStatTempBrow::btnEndeClick(TObject*) {
    SetModalResult(mrOk);
}

void TStatTempBrow::btnDruckClick(TObject*) {
    // Printing runs only while the browser is on key 1, since the range below is described by the
    // entity field, padded to 8 characters.
    if (!FOpened || Brow.GetKeyNr() != 1) return;
    TListPrintRange range;
    range.ListName = "Stat";
    range.Kind = 1;
    // Points into the live record buffer, so the value follows whichever record is read.
    range.ValuePtr = StatListTempBuffer + 4;
    range.PadLength = 8;
    range.Caption = StatCategoryCaption(FMask, 0).substr(0, 60);
    TListendruck print(this, Caption(), Brow, range);
    // The dialog is modal, so the range and the browser handed to it outlive its use.
    print.ShowModal();
}
