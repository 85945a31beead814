/*
 * Joins the entities of the country files with a JSON list of countries and stores one fixed-size
 * record per entity number. GenerateCountryInfo loads both sources, BuildCountryInfo joins them
 * through the sample calls of FlagCountries(), and WriteCountryInfo adds the records inside
 * InDataFolder. Texts are converted to Windows-1252 while the JSON is read, so the later width
 * limits count one byte per character. The old table is removed only after both sources have been
 * read and joined.
 */
#include "tools/countryinfogen/countryinfogen.h"

#include "datafiles/catalogreference.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "platform/os/codepage.h"
#include "tools/datafolder.h"
#include "tools/flaggen/flaggen.h"
#include "tools/mapgen/mapgen.h"
#include "tools/mapgen/places.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// The record's fields: offset and characters at most.
constexpr int CapitalAt = 12, CapitalWidth = 62;
// The offsets leave one byte beyond each text width: 12 + 62 + 1 = 75 here, and 92 + 61 + 1 = 154
// for the note. A wider text would run into the field after it.
constexpr int UtcAt = 75;
constexpr int LanguagesAt = 92, LanguagesWidth = 61;
constexpr int NoteAt = 154, NoteWidth = 255;

std::string Cp1252(const std::string& utf8) {
    std::string text;
    return PlaceNameCp1252(utf8, text) ? text : Utf8ToCp1252(utf8);
}

// The items joined by ", " as far as they fit whole.
std::string JoinFitting(const std::vector<std::string>& items, size_t width) {
    std::string out;
    for (const std::string& item : items) {
        const std::string next = out.empty() ? item : out + ", " + item;
        // Stops at the first item that does not fit, even if a later one would: "German" and
        // "French" in width 10 give "German", as both need 14. A first item that is too long gives
        // an empty text.
        if (next.size() > width) break;
        out = next;
    }
    return out;
}

std::string AreaText(double km2) {
    char text[32];
    if (km2 >= 10)
        std::snprintf(text, sizeof text, "%.0f", km2);
    else
        std::snprintf(text, sizeof text, "%.2f", km2);
    std::string s = text;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// The country of a flag picture: its name, but the parts of the United Kingdom are all "GB".
std::string CountryOfPicture(const std::string& picture) {
    if (picture == "england" || picture == "scotland" || picture == "wales") return "GB";
    std::string code = picture;
    // The cast keeps toupper defined for characters that are negative as plain char.
    for (char& c : code)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return code;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

bool ReadWorldCountries(const TJsonValue& list, std::vector<TWorldCountry>& countries, std::string& error) {
    countries.clear();
    if (!list.IsArray()) {
        error = "the countries are no list";
        return false;
    }
    for (const TJsonValue& c : list.Items) {
        const TJsonValue* code = c.Find("cca2");
        // An entry without a two-character code is skipped without a message. The code is taken as
        // it stands, and BuildCountryInfo looks it up in upper case.
        if (code == nullptr || !code->IsString() || code->Text.size() != 2) continue;
        TWorldCountry country;
        country.Code = code->Text;
        std::vector<std::string> parts;
        if (const TJsonValue* capital = c.Find("capital"); capital != nullptr && capital->IsArray())
            for (const TJsonValue& v : capital->Items)
                if (v.IsString()) parts.push_back(Cp1252(v.Text));
        country.Capital = JoinFitting(parts, CapitalWidth);
        parts.clear();
        if (const TJsonValue* languages = c.Find("languages"); languages != nullptr && languages->IsObject())
            for (const auto& [key, v] : languages->Members)
                if (v.IsString()) parts.push_back(Cp1252(v.Text));
        country.Languages = JoinFitting(parts, LanguagesWidth);
        parts.clear();
        // The member key is the currency code and the name lies inside: "EUR" with the name "Euro"
        // becomes "Euro (EUR)".
        if (const TJsonValue* currencies = c.Find("currencies");
            currencies != nullptr && currencies->IsObject())
            for (const auto& [key, v] : currencies->Members)
                if (const TJsonValue* name = v.Find("name"); name != nullptr && name->IsString())
                    parts.push_back(Cp1252(name->Text) + " (" + key + ")");
        // Half of the note, 127 characters, leaves room for both labels and the area that
        // BuildCountryInfo adds.
        country.Currencies = JoinFitting(parts, NoteWidth / 2);
        if (const TJsonValue* area = c.Find("area"); area != nullptr && area->IsNumber())
            country.Area = area->Number;
        countries.push_back(std::move(country));
    }
    return true;
}

// Works in three passes: one entry per entity, then the claims of the countries, then the notes,
// which need the final count of entities per country.
std::vector<TCountryInfo> BuildCountryInfo(const TCtyTable& cty, const std::vector<TWorldCountry>& countries,
                                           std::vector<std::string>& notes) {
    std::map<int32_t, TCountryInfo> infos;
    for (const TCtyEntity& e : cty.Entities) {
        // The first entity with a number wins. Entities marked WaeOnly or without a positive
        // number get no record.
        if (e.WaeOnly || e.AdifNumber <= 0 || infos.count(e.AdifNumber) != 0) continue;
        TCountryInfo info;
        info.Entity = e.AdifNumber;
        // Halves round away from zero: 5.5 becomes 6 and -3.5 becomes -4.
        info.UtcOffset = static_cast<int32_t>(std::lround(e.UtcOffset));
        infos[e.AdifNumber] = info;
    }
    // Points into the caller's vector, which must not change during the join. Of two countries
    // with the same code the later one counts.
    std::map<std::string, const TWorldCountry*> byCode;
    for (const TWorldCountry& c : countries)
        byCode[c.Code] = &c;

    std::map<std::string, int> entitiesOfCountry;
    for (const TFlagCountry& flag : FlagCountries()) {
        const std::string code = CountryOfPicture(flag.Picture);
        const auto country = byCode.find(code);
        if (country == byCode.end()) {
            notes.push_back("no country " + code + " in world-countries");
            continue;
        }
        for (const std::string& call : Words(flag.Calls)) {
            // Only the prefix counts, as for the flags.
            const TCtyAnswer answer = cty.ResolvePrefix(call);
            if (answer.Entity < 0) continue;
            const auto info = infos.find(cty.Entities[static_cast<size_t>(answer.Entity)].AdifNumber);
            // An entity keeps the first country that claims it, so the order of the flag table
            // decides. A repeated claim is not counted again below.
            if (info == infos.end() || !info->second.Country.empty()) continue;
            TCountryInfo& i = info->second;
            i.Country = code;
            i.Capital = country->second->Capital;
            i.Languages = country->second->Languages;
            ++entitiesOfCountry[code];
        }
    }
    // The area is the whole country's: an entity that is only a part of it gets none.
    for (auto& [entity, info] : infos) {
        if (info.Country.empty()) continue;
        // The lookup cannot insert a null pointer, because Country is set only from a code found
        // in this map.
        const TWorldCountry& c = *byCode[info.Country];
        std::vector<std::string> parts;
        // The escapes are Windows-1252 bytes. The second label is split after \xE4 because the
        // following "c" would otherwise be read as another hex digit.
        if (!c.Currencies.empty()) parts.push_back("W\xE4hrung: " + c.Currencies);
        if (c.Area > 0 && entitiesOfCountry[info.Country] == 1)
            parts.push_back("Fl\xE4"
                            "che: " +
                            AreaText(c.Area) + " km\xB2");
        std::string note;
        for (const std::string& p : parts)
            note += (note.empty() ? "" : "; ") + p;
        info.Note = note.substr(0, NoteWidth);
    }
    std::vector<TCountryInfo> out;
    // The map hands the entries out in ascending entity number.
    for (auto& [entity, info] : infos)
        out.push_back(std::move(info));
    return out;
}

std::array<uint8_t, CountryInfoSize> CountryInfoRecord(const TCountryInfo& info) {
    // Zero-filled first, so fields without a source stay zero. The numbers are copied bytewise
    // because offset 75 is not aligned for a 32-bit integer.
    std::array<uint8_t, CountryInfoSize> rec{};
    std::memcpy(&rec[8], &info.Entity, 4);
    std::memcpy(&rec[UtcAt], &info.UtcOffset, 4);
    PutRecordText(rec.data(), CountryInfoSize, CapitalAt, CapitalWidth, info.Capital);
    PutRecordText(rec.data(), CountryInfoSize, LanguagesAt, LanguagesWidth, info.Languages);
    PutRecordText(rec.data(), CountryInfoSize, NoteAt, NoteWidth, info.Note);
    return rec;
}

bool WriteCountryInfo(const std::vector<TCountryInfo>& infos, std::string& error) {
    RemoveDataFile("QVLI");
    if (!OpenCountryInfoFile()) {
        error = "cannot open QVLI";
        return false;
    }
    for (const TCountryInfo& info : infos) {
        // The buffer is shared by all records, so it is cleared and filled anew before each
        // AddRecord.
        CountryInfoFile->ClearRecord();
        const auto rec = CountryInfoRecord(info);
        std::memcpy(CountryInfoBuffer, rec.data(), rec.size());
        CountryInfoFile->AddRecord();
        if (DbShellStatus != 0) {
            // The message takes the status before the file is closed, so it reports the failed
            // add.
            error = "cannot add entity " + std::to_string(info.Entity) + " to QVLI (status " +
                    std::to_string(DbShellStatus) + ")";
            CloseCountryInfoFile();
            return false;
        }
    }
    CloseCountryInfoFile();
    return true;
}

bool GenerateCountryInfo(const std::string& datPath, const std::string& csvPath,
                         const std::string& countriesJson, const std::string& folder, std::string& error,
                         std::vector<std::string>* notes) {
    TCtyTable cty;
    if (!cty.Load(datPath, csvPath, error)) return false;
    std::string text;
    if (!ReadWholeFile(countriesJson, text)) {
        error = "cannot read " + countriesJson;
        return false;
    }
    TJsonValue list;
    std::vector<TWorldCountry> countries;
    if (!ParseJson(text, list, error) || !ReadWorldCountries(list, countries, error)) {
        error = countriesJson + ": " + error;
        return false;
    }
    std::vector<std::string> built;
    const std::vector<TCountryInfo> infos = BuildCountryInfo(cty, countries, built);
    // Filled before the write, so the caller gets the notes even if writing fails.
    if (notes != nullptr) {
        *notes = built;
        const auto joined = std::count_if(infos.begin(), infos.end(),
                                          [](const TCountryInfo& i) { return !i.Country.empty(); });
        notes->push_back(std::to_string(infos.size()) + " entities, " + std::to_string(joined) +
                         " with their country's data");
    }
    // WriteCountryInfo finds its files through DataDirectory, which InDataFolder sets to the
    // folder and restores afterwards.
    return InDataFolder(folder, error, [&] { return WriteCountryInfo(infos, error); });
}
