/*
 * Tests the country information from its source texts to the file a window reads. Built() parses
 * the two country files and the JSON list, joins them and keys the result by entity number; the
 * first test checks these values, the second the byte layout of one record, and the file tests
 * read records back through the engine. The file tests need the fixture's running file manager,
 * and they look at the shared record buffer only after a successful find.
 */
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "tests/tools/datadir_fixture.h"
#include "tools/countryinfogen/countryinfogen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace {

// The country files: Germany, the United States with Hawaii (one country, two entities), India (a
// half-hour offset), Iceland, South Africa, Antarctica (no country) and Sicily (WAE only).
const char* Dat = "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
                  "    DA,DL;\n"
                  "United States:            05:  08:  NA:   37.60:    91.87:     5.0:  K:\n"
                  "    K,W;\n"
                  "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
                  "    KH6;\n"
                  "India:                    22:  41:  AS:   22.50:   -77.58:    -5.5:  VU:\n"
                  "    VU;\n"
                  "Iceland:                  40:  17:  EU:   64.80:    18.73:     0.0:  TF:\n"
                  "    TF;\n"
                  "South Africa:             38:  57:  AF:  -29.07:   -22.63:    -2.0:  ZS:\n"
                  "    ZS;\n"
                  "Antarctica:               13:  74:  SA:  -90.00:     0.00:     0.0:  CE9:\n"
                  "    CE9;\n"
                  "Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
                  "    IT9;\n";
// The same eight entities as in Dat, in the same order. Only this text carries the entity numbers,
// such as 230 for Germany, by which the tests look things up.
const char* Csv = "DL,Fed. Rep. of Germany,230,EU,14,28,51.00,-10.00,-1.0,DA DL;\n"
                  "K,United States,291,NA,5,8,37.60,91.87,5.0,K W;\n"
                  "KH6,Hawaii,110,OC,31,61,21.12,157.48,10.0,KH6;\n"
                  "VU,India,324,AS,22,41,22.50,-77.58,-5.5,VU;\n"
                  "TF,Iceland,242,EU,40,17,64.80,18.73,0.0,TF;\n"
                  "ZS,South Africa,462,AF,38,57,-29.07,-22.63,-2.0,ZS;\n"
                  "CE9,Antarctica,13,SA,13,74,-90.00,0.00,0.0,CE9;\n"
                  "*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IT9;\n";

// world-countries entries as the package has them, cut to the fields read.
const char* Countries = R"([
  {"cca2": "DE", "capital": ["Berlin"], "languages": {"deu": "German"},
   "currencies": {"EUR": {"name": "Euro", "symbol": "\u20ac"}}, "area": 357114},
  {"cca2": "US", "capital": ["Washington D.C."], "languages": {"eng": "English"},
   "currencies": {"USD": {"name": "United States dollar", "symbol": "$"}}, "area": 9372610},
  {"cca2": "IN", "capital": ["New Delhi"], "languages": {"eng": "English", "hin": "Hindi", "tam": "Tamil"},
   "currencies": {"INR": {"name": "Indian rupee", "symbol": "\u20b9"}}, "area": 3287590},
  {"cca2": "IS", "capital": ["Reykjav\u00edk"], "languages": {"isl": "Icelandic"},
   "currencies": {"ISK": {"name": "Icelandic kr\u00f3na", "symbol": "kr"}}, "area": 103000},
  {"cca2": "ZA", "capital": ["Pretoria", "Bloemfontein", "Cape Town"],
   "languages": {"afr": "Afrikaans", "eng": "English", "nbl": "Southern Ndebele", "nso": "Northern Sotho",
                 "sot": "Southern Sotho", "ssw": "Swazi", "tsn": "Tswana", "tso": "Tsonga"},
   "currencies": {"ZAR": {"name": "South African rand", "symbol": "R"}}, "area": 1221037},
  {"cca2": "VA", "capital": ["Vatican City"], "languages": {"ita": "Italian", "lat": "Latin"}, "area": 0.44}
])";

// Loads all three sources and returns the built entries by entity number, while notes receives the
// builder's remarks. The checks are EXPECTs, since a function with a return value can't use
// ASSERT; after a parse error it therefore runs on, and the error text is in the failure message.
std::map<int32_t, TCountryInfo> Built(std::vector<std::string>& notes) {
    TCtyTable cty;
    std::string error;
    EXPECT_TRUE(cty.LoadText(Dat, Csv, error)) << error;
    TJsonValue list;
    EXPECT_TRUE(ParseJson(Countries, list, error)) << error;
    std::vector<TWorldCountry> countries;
    EXPECT_TRUE(ReadWorldCountries(list, countries, error)) << error;
    std::map<int32_t, TCountryInfo> byEntity;
    // An entity built twice would leave one map entry, the later one, so the map's size counts
    // different entities.
    for (const TCountryInfo& i : BuildCountryInfo(cty, countries, notes))
        byEntity[i.Entity] = i;
    return byEntity;
}

TEST(CountryInfoGen, EntitiesGetTheirOffsetAndTheirCountrysData) {
    std::vector<std::string> notes;
    const std::map<int32_t, TCountryInfo> info = Built(notes);
    // Every DXCC entity of the file, the WAE-only one not.
    ASSERT_EQ(info.size(), 7u);
    // 248 is Sicily, which both files mark with a star before the prefix; it is the one of the
    // eight entries that must be missing.
    EXPECT_EQ(info.count(248), 0u);

    struct Case {
        int32_t Entity;
        // Whole hours, east positive, while the files count west positive: 5.0 for the United
        // States becomes -5 and -1.0 for Germany becomes 1. India's -5.5 turns into 5.5 and is
        // expected as 6.
        int32_t Utc;
        const char* Capital;
        // South Africa shows the cut: its first four languages with their separators take 52
        // characters, and ", Southern Sotho" would make 68, over the limit of 61.
        const char* Languages;
        const char* Note;
    } cases[] = {
        {230, 1, "Berlin", "German",
         "W\xE4hrung: Euro (EUR); Fl\xE4"
         "che: 357114 km\xB2"},
        // One country, two entities: the country's area would be wrong for either.
        {291, -5, "Washington D.C.", "English", "W\xE4hrung: United States dollar (USD)"},
        {110, -10, "Washington D.C.", "English", "W\xE4hrung: United States dollar (USD)"},
        {324, 6, "New Delhi", "English, Hindi, Tamil",
         "W\xE4hrung: Indian rupee (INR); Fl\xE4"
         "che: 3287590 km\xB2"},
        {242, 0, "Reykjav\xEDk", "Icelandic",
         "W\xE4hrung: Icelandic kr\xF3na (ISK); Fl\xE4"
         "che: 103000 km\xB2"},
        // Only whole languages that fit the field's 61 characters.
        {462, 2, "Pretoria, Bloemfontein, Cape Town", "Afrikaans, English, Southern Ndebele, Northern Sotho",
         "W\xE4hrung: South African rand (ZAR); Fl\xE4"
         "che: 1221037 km\xB2"},
        {13, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        // Stops the test at a missing entity, for which at() below would throw.
        ASSERT_EQ(info.count(c.Entity), 1u) << c.Entity;
        const TCountryInfo& i = info.at(c.Entity);
        EXPECT_EQ(i.UtcOffset, c.Utc) << c.Entity;
        EXPECT_EQ(i.Capital, c.Capital) << c.Entity;
        EXPECT_EQ(i.Languages, c.Languages) << c.Entity;
        EXPECT_EQ(i.Note, c.Note) << c.Entity;
    }
    // The flag table's countries that the fixture lacks are named for the build log.
    ASSERT_FALSE(notes.empty());
    // Looks at the first note only, so the remark about missing countries has to come before any
    // other.
    EXPECT_NE(notes[0].find("no country"), std::string::npos);
}

// Checks the packed record by fixed offsets. Texts are stored as a length byte followed by their
// characters: the languages start at 92, and one length byte plus 61 characters end just before
// the note at 154.
TEST(CountryInfoGen, RecordHoldsTheFieldsWhereTheWindowReadsThem) {
    TCountryInfo info;
    info.Entity = 230;
    // Negative on purpose of the check: reading -5 back shows that the sign survives in the four
    // bytes at 75.
    info.UtcOffset = -5;
    info.Capital = "Berlin";
    info.Languages = "German";
    info.Note = "W\xE4hrung: Euro (EUR)";
    const auto rec = CountryInfoRecord(info);
    int32_t entity = 0, utc = 0;
    // Copied out byte by byte, since an offset such as 75 is not aligned for a 32-bit read.
    std::memcpy(&entity, &rec[8], 4);
    std::memcpy(&utc, &rec[75], 4);
    EXPECT_EQ(entity, 230);
    EXPECT_EQ(utc, -5);
    struct Field {
        size_t Offset;
        const char* Text;
    } fields[] = {{12, "Berlin"}, {92, "German"}, {154, "W\xE4hrung: Euro (EUR)"}, {410, ""}, {938, ""}};
    // Takes the length from the byte at the offset and the text from the byte after it; at 410 and
    // 938 a length of 0 gives the expected empty text.
    for (const Field& f : fields)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rec[f.Offset + 1]), rec[f.Offset]), f.Text)
            << f.Offset;
}

// Adds to the generator fixture a reader for the capital in the current record: length at byte 12,
// characters from 13. It shows whatever the last read left in the buffer, so call it only after a
// find that succeeded.
class CountryInfoFiles : public TGeneratorFiles {
protected:
    static std::string Capital() {
        return std::string(reinterpret_cast<const char*>(CountryInfoBuffer + 13), CountryInfoBuffer[12]);
    }
};

TEST_F(CountryInfoFiles, RecordsReadBackByEntityAndAreReplacedOnTheNextRun) {
    std::vector<std::string> notes;
    std::vector<TCountryInfo> infos;
    // The map hands the entries over in ascending order of entity number.
    for (const auto& [entity, info] : Built(notes))
        infos.push_back(info);
    std::string error;
    ASSERT_TRUE(WriteCountryInfo(infos, error)) << error;
    // Writes the same seven entries a second time; if the run added to the file instead of
    // replacing it, the count below would be 14.
    ASSERT_TRUE(WriteCountryInfo(infos, error)) << error;
    ASSERT_TRUE(OpenCountryInfoFile());
    EXPECT_EQ(CountryInfoFile->RecordCount(), 7);
    // Key 1 is searched by entity number in its five-byte form; 462 is South Africa.
    CountryInfoFile->ReadFind(1, LongToKey5(462));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Capital(), "Pretoria, Bloemfontein, Cape Town");
    CloseCountryInfoFile();
}

#ifdef QV_GENERATED_DATA
// Checks the file made from the full sources, where the build supplies one, against values known
// for Germany.
TEST_F(CountryInfoFiles, GeneratedFileHasGermany) {
    const std::string data = QV_GENERATED_DATA "/";
    if (!std::filesystem::exists(data + "QVLI.DAT"))
        GTEST_SKIP() << "no generated country information in the build";
    // Data and index belong together and are both copied into the test's own directory, so the
    // engine works on copies and not on the build's files.
    for (const char* f : {"QVLI.DAT", "QVLI.IX"})
        std::filesystem::copy_file(data + f, Dir.File(f));
    ASSERT_TRUE(OpenCountryInfoFile());
    EXPECT_GT(CountryInfoFile->RecordCount(), 300);
    CountryInfoFile->ReadFind(1, LongToKey5(230));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Capital(), "Berlin");
    int32_t utc = 0;
    // The offset sits at byte 75, as in the record test; 1 is Germany's hour east of UTC.
    std::memcpy(&utc, CountryInfoBuffer + 75, 4);
    EXPECT_EQ(utc, 1);
    CloseCountryInfoFile();
}
#endif

} // namespace
