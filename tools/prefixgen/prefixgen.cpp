/*
 * Turns the loaded country files into fixed-width prefix records and writes them as two database
 * files. BuildPrefixTables first settles the DXCC and WAE texts of the entities, then makes the
 * prefix records, marks the main entries, and last keeps the whole calls that their prefix would
 * not resolve alike. Each stage relies on the one before, above all on the final texts. Writing
 * goes through the shared file and buffer pointers of the catalogue, with DataDirectory switched
 * to the target folder for that time. GeneratePrefixTables chains loading, building and writing,
 * and expects its caller to have started the database engine.
 */
#include "tools/prefixgen/prefixgen.h"

#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace {

// Longer prefixes and calls are left out instead of being cut, because a cut text would stand for
// other calls as well.
constexpr size_t PrefixWidth = 6;

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Stores a length byte followed by the text. N includes the length byte, so a 7-byte field takes
// six characters and longer text is cut. Bytes behind the text are left as they are, which is why
// the callers clear the record first.
template <size_t N> void PutText(uint8_t (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
}

std::string Zone(int zone) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", zone);
    return text;
}

// The whole-seconds split of a coordinate in degrees.
void Dms(double degrees, int32_t& d, int32_t& m, int32_t& s) {
    // Rounding to whole seconds before the split keeps minutes and seconds below 60: 9.99999
    // degrees become 36000 seconds, thus 10 degrees 0' 0" and not 9 degrees 59' 60". The sign is
    // lost here; the caller passes it on as a hemisphere letter.
    const long total = std::lround(std::fabs(degrees) * 3600.0);
    d = static_cast<int32_t>(total / 3600);
    m = static_cast<int32_t>(total % 3600 / 60);
    s = static_cast<int32_t>(total % 60);
}

// The texts of one entity after clashes are settled. BuildPrefixTables keeps them in a vector with
// the same indices as cty.Entities.
struct TEntityTexts {
    std::string Dxcc;
    std::string Wae;
};

// Zones, continent and position are separate arguments because a prefix or call may override those
// of its entity; name and number come from the entity itself.
TPrefixRecord MakeRecord(const TCtyEntity& entity, const TEntityTexts& texts, const std::string& prefix,
                         int cq, int itu, const std::string& continent, double lat, double lon) {
    TPrefixRecord r;
    // Clears the fields not set below as well, such as ClassMark, which must stay empty until a
    // main entry is marked. It also gives the unused text bytes a fixed value, as the record is
    // later copied as raw bytes.
    std::memset(&r, 0, sizeof r);
    PutText(r.Prefix, prefix);
    PutText(r.DxccPrefix, texts.Dxcc);
    PutText(r.CqZone, Zone(cq));
    PutText(r.ItuZone, Zone(itu));
    PutText(r.Continent, continent);
    PutText(r.CountryName, entity.Name);
    PutText(r.Locator, LocatorOfPosition(lat, lon));
    r.EntityNumber = static_cast<int16_t>(entity.AdifNumber);
    PutText(r.WaePrefix, texts.Wae);
    return r;
}

std::string FieldText(const uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// Compares the fields MakeRecord fills except Prefix. Positions count only through their locator,
// so two positions with the same locator are alike.
bool SameResolution(const TPrefixRecord& a, const TPrefixRecord& b) {
    return a.EntityNumber == b.EntityNumber && FieldText(a.DxccPrefix) == FieldText(b.DxccPrefix) &&
           FieldText(a.CqZone) == FieldText(b.CqZone) && FieldText(a.ItuZone) == FieldText(b.ItuZone) &&
           FieldText(a.Continent) == FieldText(b.Continent) &&
           FieldText(a.WaePrefix) == FieldText(b.WaePrefix) &&
           FieldText(a.CountryName) == FieldText(b.CountryName) &&
           FieldText(a.Locator) == FieldText(b.Locator);
}

bool RemoveFile(const std::string& path) {
    return std::remove(path.c_str()) == 0;
}

// The file and buffer pointers are taken by reference: file has to be null on entry and is used
// after open() has run, so a copy made at the call would still be null.
template <typename TOpen, typename TClose>
bool WriteFile(const std::vector<TPrefixRecord>& records, const char* name, TOpen open, TClose close,
               TDbFile*& file, TPrefixRecord*& buffer, std::string& error) {
    if (file != nullptr) {
        error = std::string(name) + " is open already";
        return false;
    }
    // Data and index go together, so that no record of an earlier run survives. The result is
    // ignored, since on a first run there is nothing to remove.
    for (const char* ext : {".DAT", ".IX"})
        RemoveFile(DataDirectory + name + ext);
    if (!open()) {
        error = std::string("cannot create ") + name;
        return false;
    }
    for (const TPrefixRecord& r : records) {
        file->ClearRecord();
        std::memcpy(buffer, &r, sizeof r);
        file->AddRecord();
        // AddRecord reports through the global DbShellStatus, which has to be looked at before the
        // next engine call. The first failure ends the run and still closes the file; records
        // added before it are not taken back.
        if (DbShellStatus != 0) {
            error = std::string("cannot add ") + FieldText(r.Prefix) + " to " + name + " (status " +
                    std::to_string(DbShellStatus) + ")";
            close();
            return false;
        }
    }
    close();
    return true;
}

} // namespace

// True when the number table has a text that is not blank for the entity's number. Number 0 and
// numbers beyond the table count as having none. BuildPrefixTables uses this to let such entities
// claim their texts first.
bool DxccPrefixFromTable(const TCtyEntity& entity) {
    const int n = entity.AdifNumber;
    return n >= 1 && n < static_cast<int>(DxccNumberTable.size()) &&
           !Trim(DxccNumberTable[size_t(n)]).empty();
}

std::string DxccPrefixOfEntity(const TCtyEntity& entity) {
    const int n = entity.AdifNumber;
    if (n >= 1 && n < static_cast<int>(DxccNumberTable.size())) {
        const std::string text = Trim(DxccNumberTable[size_t(n)]);
        if (!text.empty()) return text;
    }
    // Reached for a number outside the table or with a blank text there; "3D2/c" becomes "3D2/C".
    return Upper(entity.MainPrefix);
}

// A WAE-only entity outside Europe gets an empty text too, and so no entry of its own in the
// table. For European DXCC entities this gives the text without the number that BuildPrefixTables
// may add, so the builder calls it for WAE-only entities alone.
std::string WaePrefixOfEntity(const TCtyEntity& entity) {
    if (entity.WaeOnly) return entity.Continent == "EU" ? Upper(entity.MainPrefix) : std::string();
    return entity.Continent == "EU" ? DxccPrefixOfEntity(entity) : std::string();
}

// The magnitudes go in as degrees, minutes and seconds, the signs as letters, with 'O' for east.
// Zero counts as east and north.
std::string LocatorOfPosition(double latitude, double longitude) {
    int32_t lonD, lonM, lonS, latD, latM, latS;
    Dms(longitude, lonD, lonM, lonS);
    Dms(latitude, latD, latM, latS);
    return CoordsToLocator(lonD, lonM, lonS, latD, latM, latS, longitude < 0 ? 'W' : 'O',
                           latitude < 0 ? 'S' : 'N');
}

void BuildPrefixTables(const TCtyTable& cty, TPrefixTables& tables) {
    tables = TPrefixTables();
    // Texts from the entity number table come first; a newer entity whose own prefix is already the
    // DXCC prefix of another one gets its number behind it.
    std::vector<TEntityTexts> texts(cty.Entities.size());
    // DXCC text to the index of the entity that took it first.
    std::map<std::string, size_t> dxccOwners;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < cty.Entities.size(); ++i) {
            const TCtyEntity& e = cty.Entities[i];
            // Pass 0 takes the entities with a text in the number table, pass 1 the others, so a
            // file prefix can never push out a text from the table. WAE-only entities own no DXCC
            // text and wait for the loop below.
            if (e.WaeOnly || DxccPrefixFromTable(e) != (pass == 0)) continue;
            std::string dxcc = DxccPrefixOfEntity(e);
            if (dxccOwners.count(dxcc)) {
                const std::string other = cty.Entities[dxccOwners[dxcc]].Name;
                // The result has to fit the prefix field: "AB" with number 512 gives "AB/512",
                // while "ABC" is cut to "ABC/51".
                dxcc = (dxcc + "/" + std::to_string(e.AdifNumber)).substr(0, PrefixWidth);
                tables.Notes.push_back(e.Name + " gets the DXCC prefix " + dxcc + ", as " + other +
                                       " has its own");
            }
            dxccOwners.emplace(dxcc, i);
            texts[i] = TEntityTexts{dxcc, e.Continent == "EU" ? dxcc : std::string()};
        }
    // A loop of its own, because the DXCC entity may stand behind the WAE-only one in the file and
    // its text, perhaps with a number added, must be final before it is copied.
    for (size_t i = 0; i < cty.Entities.size(); ++i) {
        const TCtyEntity& e = cty.Entities[i];
        if (!e.WaeOnly) continue;
        // A WAE-only entity belongs to the DXCC entity of its number.
        texts[i].Wae = WaePrefixOfEntity(e);
        for (size_t d = 0; d < cty.Entities.size(); ++d)
            if (!cty.Entities[d].WaeOnly && cty.Entities[d].AdifNumber == e.AdifNumber)
                texts[i].Dxcc = texts[d].Dxcc;
    }

    // Keyed by prefix, which keeps each prefix unique and yields the records in prefix order.
    std::map<std::string, TPrefixRecord> table;
    for (size_t i = 0; i < cty.Entities.size(); ++i) {
        const TCtyEntity& e = cty.Entities[i];
        for (const TCtyPrefix& p : e.Prefixes) {
            if (p.WholeCall) continue;
            if (p.Text.size() > PrefixWidth) {
                tables.Notes.push_back("prefix " + p.Text + " of " + e.Name + " is too long");
                continue;
            }
            // The first listing of a prefix wins, also against another entity; a later one only
            // leaves a note.
            const auto [it, fresh] =
                table.emplace(p.Text, MakeRecord(e, texts[i], p.Text, p.CqZone, p.ItuZone, p.Continent,
                                                 p.Latitude, p.Longitude));
            if (!fresh) tables.Notes.push_back("prefix " + p.Text + " of " + e.Name + " listed twice");
        }
        // WAE-only entities are reached through their own prefix as well (GM/S after the special
        // suffix rule turned GM3ABC/SH into GM/SH).
        if (e.WaeOnly && !texts[i].Wae.empty() && !table.count(texts[i].Wae))
            table.emplace(texts[i].Wae, MakeRecord(e, texts[i], texts[i].Wae, e.CqZone, e.ItuZone,
                                                   e.Continent, e.Latitude, e.Longitude));
    }

    // Runs after all prefixes are in the table, since an entity's DXCC text may be listed under an
    // entity that comes later in the file.
    for (size_t i = 0; i < cty.Entities.size(); ++i) {
        const TCtyEntity& e = cty.Entities[i];
        if (e.WaeOnly) continue;
        const std::string& dxcc = texts[i].Dxcc;
        auto it = table.find(dxcc);
        if (it == table.end()) {
            // No listed prefix is this text, so an extra record with the entity's own zones and
            // position becomes the main entry.
            it = table
                     .emplace(dxcc, MakeRecord(e, texts[i], dxcc, e.CqZone, e.ItuZone, e.Continent,
                                               e.Latitude, e.Longitude))
                     .first;
        } else if (FieldText(it->second.DxccPrefix) != dxcc) {
            // The text is another entity's prefix: the entity's first entry becomes its main one, as
            // the marks are set at program start.
            tables.Notes.push_back("main entry " + dxcc + " of " + e.Name + " is a prefix of " +
                                   FieldText(it->second.CountryName) + ": first entry marked");
            // Looks for the lowest prefix in the table that carries this DXCC text. An entity
            // without such a record, for instance when its prefixes were all too long, stays
            // without a mark.
            it = table.end();
            for (auto r = table.begin(); r != table.end(); ++r)
                if (FieldText(r->second.DxccPrefix) == dxcc && (it == table.end() || r->first < it->first))
                    it = r;
            if (it == table.end()) continue;
        }
        it->second.ClassMark = 'H';
    }
    // Copied only now, because the marks above are set on the records inside the map and would not
    // reach earlier copies.
    for (auto& [text, record] : table)
        tables.Table.push_back(record);

    std::map<std::string, TPrefixRecord> specials;
    for (size_t i = 0; i < cty.Entities.size(); ++i) {
        const TCtyEntity& e = cty.Entities[i];
        for (const TCtyPrefix& p : e.Prefixes) {
            if (!p.WholeCall) continue;
            if (p.Text.size() > PrefixWidth) {
                ++tables.LongCallsDropped;
                continue;
            }
            // As with the prefixes, the first entity to list a call keeps it.
            if (specials.count(p.Text)) continue;
            TPrefixRecord r =
                MakeRecord(e, texts[i], p.Text, p.CqZone, p.ItuZone, p.Continent, p.Latitude, p.Longitude);
            // A call with a "/" is split by the program before its prefix is looked up, so the raw
            // text's prefix says nothing about how it resolves: such a call always stays listed.
            const bool split = p.Text.find('/') != std::string::npos;
            // A default answer has Entity -1, which skips the comparison below and so keeps the
            // call.
            const TCtyAnswer byPrefix = split ? TCtyAnswer() : cty.ResolvePrefix(p.Text);
            if (byPrefix.Entity >= 0) {
                const TCtyEntity& pe = cty.Entities[size_t(byPrefix.Entity)];
                const TCtyPrefix& pp = *byPrefix.Match;
                // Built with the call's own text but the values of the matched prefix: this is
                // what a lookup would give if the call were not listed. Equal records make the
                // entry superfluous.
                const TPrefixRecord other = MakeRecord(pe, texts[size_t(byPrefix.Entity)], p.Text, pp.CqZone,
                                                       pp.ItuZone, pp.Continent, pp.Latitude, pp.Longitude);
                if (SameResolution(r, other)) {
                    ++tables.RedundantCallsDropped;
                    continue;
                }
            }
            specials.emplace(p.Text, r);
        }
    }
    for (auto& [text, record] : specials)
        tables.Specials.push_back(record);
}

// DataDirectory is global, so the old value is put back whether or not the writing worked. An
// empty directory stays empty and gets no slash, which would turn it into the root folder.
bool WritePrefixTables(const TPrefixTables& tables, const std::string& directory, std::string& error) {
    const std::string saved = DataDirectory;
    DataDirectory = directory;
    if (!DataDirectory.empty() && DataDirectory.back() != '/') DataDirectory += '/';
    // The second file is not touched when the first one fails; a first file already written stays
    // when the second fails.
    bool ok = WriteFile(tables.Table, "QVPREFIX", OpenPrefixFile, ClosePrefixFile, PrefixFile, PrefixBuffer,
                        error) &&
              WriteFile(tables.Specials, "QVPREFES", OpenSpecialPrefixFile, CloseSpecialPrefixFile,
                        SpecialPrefixFile, SpecialPrefixBuffer, error);
    DataDirectory = saved;
    return ok;
}

bool GeneratePrefixTables(const std::string& datPath, const std::string& csvPath,
                          const std::string& directory, std::string& error, std::vector<std::string>* notes) {
    TCtyTable cty;
    if (!cty.Load(datPath, csvPath, error)) return false;
    TPrefixTables tables;
    BuildPrefixTables(cty, tables);
    // Filled before the writing, so the notes are there for a failed write too. Whatever the
    // caller's vector held is replaced.
    if (notes) {
        *notes = tables.Notes;
        notes->push_back(std::to_string(tables.Table.size()) + " prefix entries, " +
                         std::to_string(tables.Specials.size()) + " whole calls, " +
                         std::to_string(tables.RedundantCallsDropped) + " whole calls alike their prefix, " +
                         std::to_string(tables.LongCallsDropped) + " whole calls longer than six characters");
    }
    return WritePrefixTables(tables, directory, error);
}
