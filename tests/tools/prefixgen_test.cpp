// The prefix table generated from the country files: reading the files, the entries built from them,
// and the generated files read through the catalogue (single entries, the main entries of the
// entities, the whole calls of the special list) and written alike by two runs.
#include "datafiles/prefixlookup.h"
#include "tests/tools/prefixgen_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A small country file with every kind of entry the generator meets.
const char* const SmallDat = "Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:\n"
                             "    DA,DL,DR(15)[29],=DL1ABC(16)[30],=DL2AB,=DL3LONGCALL{AS};\n"
                             "European Russia:          16:  29:  EU:   53.65:   -41.37:    -4.0:  UA:\n"
                             "    R,U,=UA1AB<60.00/-30.00>;\n"
                             "Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:\n"
                             "    IT9;\n"
                             "Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:\n"
                             "    I;\n"
                             "St. Barthelemy:           08:  11:  NA:   17.90:    62.83:     4.0:  FJ:\n"
                             "    FJ;\n"
                             "St. Martin:               08:  11:  NA:   18.08:    63.03:     4.0:  FS:\n"
                             "    FS;\n";
// The numbers come from here, matched to the country file by prefix: DL gives 230. Sicily carries
// Italy's 248, since it is no entity of its own for DXCC.
const char* const SmallCsv = "DL,Fed. Rep. of Germany,230,EU,14,28,51.00,-10.00,-1.0,DA DL;\n"
                             "UA,European Russia,54,EU,16,29,53.65,-41.37,-4.0,R U;\n"
                             "*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IT9;\n"
                             "I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I;\n"
                             "FJ,St. Barthelemy,516,NA,8,11,17.90,62.83,4.0,FJ;\n"
                             "FS,St. Martin,213,NA,8,11,18.08,63.03,4.0,FS;\n";

// Returns a pointer into the vector, good only as long as the vector is not changed, and nullptr
// when no record has exactly this prefix.
const TPrefixRecord* FindIn(const std::vector<TPrefixRecord>& records, const std::string& prefix) {
    for (const TPrefixRecord& r : records)
        if (Text(r.Prefix) == prefix) return &r;
    return nullptr;
}

TEST(CountryFile, ReadsEntitiesPrefixesAndTheirOverrides) {
    TCtyTable cty;
    std::string error;
    ASSERT_TRUE(cty.LoadText(SmallDat, SmallCsv, error)) << error;
    ASSERT_EQ(cty.Entities.size(), 6u);
    const TCtyEntity& dl = cty.Entities[0];
    EXPECT_EQ(dl.AdifNumber, 230);
    EXPECT_NEAR(dl.Longitude, 10.0, 1e-9); // the file counts west positive
    // Prefixes and whole calls share one list in file order: DA, DL, DR, then the three calls
    // marked with "=". So index 2 is DR, 3 is DL1ABC and 5 is DL3LONGCALL with its {AS}.
    ASSERT_EQ(dl.Prefixes.size(), 6u);
    EXPECT_EQ(dl.Prefixes[2].Text, "DR");
    EXPECT_EQ(dl.Prefixes[2].CqZone, 15);
    EXPECT_EQ(dl.Prefixes[2].ItuZone, 29);
    EXPECT_TRUE(dl.Prefixes[3].WholeCall);
    EXPECT_EQ(dl.Prefixes[5].Continent, "AS");
    EXPECT_TRUE(cty.Entities[2].WaeOnly);
    EXPECT_EQ(cty.Entities[2].AdifNumber, 248);
    // UA1AB's <60.00/-30.00> replaces the position of its entity, and its longitude changes sign
    // like the entity's own: -30.00 in the file is 30 degrees east.
    EXPECT_NEAR(cty.Entities[1].Prefixes[2].Longitude, 30.0, 1e-9);

    // Whole call first, then the longest prefix of the part that decides the country.
    struct Case {
        const char* Call;
        const char* Entity;
        int Cq;
    } cases[] = {{"DL1ABC", "Fed. Rep. of Germany", 16},   {"DL1ABD", "Fed. Rep. of Germany", 14},
                 {"DR5X", "Fed. Rep. of Germany", 15},     {"IT9XYZ", "Sicily", 15},
                 {"DL1ABC/P", "Fed. Rep. of Germany", 16}, {"IT9/DL1XX", "Sicily", 15},
                 {"FS/DL1XX/P", "St. Martin", 8}};
    // DL1ABC gets zone 16 from its own listing, while DL1ABD falls back to DL and 14. A trailing
    // /P changes nothing, but a prefix before the slash decides: IT9/DL1XX is Sicily, not Germany.
    for (const Case& c : cases) {
        const TCtyAnswer a = cty.Resolve(c.Call);
        ASSERT_GE(a.Entity, 0) << c.Call;
        EXPECT_EQ(cty.Entities[size_t(a.Entity)].Name, c.Entity) << c.Call;
        EXPECT_EQ(a.Match->CqZone, c.Cq) << c.Call;
    }
    // No entry fits a call beginning with Q, and the answer is then -1, so Entity has to be
    // checked before it is used as an index.
    EXPECT_EQ(cty.Resolve("Q1AA").Entity, -1);

    TCtyTable bad;
    EXPECT_FALSE(bad.Load("/nonexistent/cty.dat", "/nonexistent/cty.csv", error));
    EXPECT_EQ(error, "cannot read /nonexistent/cty.dat");
    // QQ has no row in the CSV and therefore no entity number. Loading fails as a whole, and the
    // message names the prefix.
    EXPECT_FALSE(bad.LoadText("Nowhere: 1: 2: EU: 0: 0: 0: QQ:\n    QQ;\n", SmallCsv, error));
    EXPECT_NE(error.find("QQ"), std::string::npos);
    // Here the prefix is in the CSV, but the zone override in parentheses holds no number.
    EXPECT_FALSE(bad.LoadText("Germany: 14: 28: EU: 51: -10: -1: DL:\n    DL(x);\n", SmallCsv, error));
}

TEST(CountryFile, BuildsEntriesMainEntriesAndWholeCalls) {
    TCtyTable cty;
    std::string error;
    ASSERT_TRUE(cty.LoadText(SmallDat, SmallCsv, error)) << error;
    TPrefixTables t;
    BuildPrefixTables(cty, t);

    // DR takes its zones 15 and 29 from its own overrides and the rest from Germany. The locator
    // comes from 51 north, 10 east: longitude (10 + 180) / 20 gives field J with 10 degrees left,
    // square 5; latitude (51 + 90) / 10 gives field O with 1 degree left, square 1; hence JO51AA.
    const TPrefixRecord* dr = FindIn(t.Table, "DR");
    ASSERT_NE(dr, nullptr);
    EXPECT_EQ(Text(dr->DxccPrefix), "DL");
    EXPECT_EQ(Text(dr->CqZone), "15");
    EXPECT_EQ(Text(dr->ItuZone), "29");
    EXPECT_EQ(Text(dr->Continent), "EU");
    EXPECT_EQ(Text(dr->WaePrefix), "DL");
    EXPECT_EQ(Text(dr->CountryName), "Fed. Rep. of Germany");
    EXPECT_EQ(Text(dr->Locator), "JO51AA");
    EXPECT_EQ(int(dr->EntityNumber), 230);
    EXPECT_EQ(dr->ClassMark, 0);
    // 'H' marks the main entry of an entity. DR belongs to the same entity and stays at 0.
    EXPECT_EQ(FindIn(t.Table, "DL")->ClassMark, 'H');

    // European Russia is "RA-EU" here: its main entry is a record of its own.
    const TPrefixRecord* ra = FindIn(t.Table, "RA-EU");
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->ClassMark, 'H');
    EXPECT_EQ(int(ra->EntityNumber), 54);
    // Ordinary prefixes point to the main entry through DxccPrefix, so U must carry the table's
    // "RA-EU" and not the country file's "UA".
    EXPECT_EQ(Text(FindIn(t.Table, "U")->DxccPrefix), "RA-EU");

    // Sicily counts as Italy with a WAE prefix of its own and no main entry.
    const TPrefixRecord* it9 = FindIn(t.Table, "IT9");
    ASSERT_NE(it9, nullptr);
    EXPECT_EQ(Text(it9->DxccPrefix), "I");
    EXPECT_EQ(Text(it9->WaePrefix), "IT9");
    EXPECT_EQ(it9->ClassMark, 0);

    // St. Martin keeps the table's "FJ"; St. Barthelemy, whose prefix that is, gets its number.
    EXPECT_EQ(Text(FindIn(t.Table, "FS")->DxccPrefix), "FJ");
    EXPECT_EQ(FindIn(t.Table, "FS")->ClassMark, 'H');
    // The number from the CSV is appended to make the name unique: FJ with 516 becomes "FJ/516".
    // The plain FJ record remains as an ordinary prefix that points to it.
    EXPECT_EQ(Text(FindIn(t.Table, "FJ")->DxccPrefix), "FJ/516");
    EXPECT_EQ(FindIn(t.Table, "FJ/516")->ClassMark, 'H');
    EXPECT_EQ(Text(FindIn(t.Table, "FJ")->WaePrefix), "");
    int mains = 0;
    for (const TPrefixRecord& r : t.Table)
        mains += r.ClassMark == 'H';
    // Six entities less Sicily, which is counted under Italy.
    EXPECT_EQ(mains, 5);

    // Whole calls: only those that resolve differently from their prefix, and only those that fit.
    ASSERT_EQ(t.Specials.size(), 2u);
    // Of the four whole calls in the text, DL1ABC stays for its zones 16 and 30. DL2AB says the
    // same as DL and counts as redundant; DL3LONGCALL has 11 characters where the key holds 6 and
    // counts as too long.
    EXPECT_EQ(Text(t.Specials[0].Prefix), "DL1ABC");
    EXPECT_EQ(Text(t.Specials[0].CqZone), "16");
    EXPECT_EQ(t.Specials[0].PrefixFlag, 0);
    // UA1AB has the zones of its entity; the position alone makes it differ. 60 north, 30 east
    // gives KP50AA: 210 / 20 is field K with 10 degrees left, square 5, and 150 / 10 is field P
    // with nothing left, square 0.
    EXPECT_EQ(Text(t.Specials[1].Prefix), "UA1AB");
    EXPECT_EQ(Text(t.Specials[1].Locator), "KP50AA");
    EXPECT_EQ(t.RedundantCallsDropped, 1);
    EXPECT_EQ(t.LongCallsDropped, 1);
}

// A whole call with a "/" is split by the program before its prefix is looked up: it stays listed
// even where the text's own prefix names the same entity.
TEST(CountryFile, WholeCallsWithASlashStayListed) {
    // U is a prefix of European Russia in this text, so splitting LA1K/U at the slash could lead
    // to 54 instead of Norway's 266. With its six characters the call just fits the key.
    const char* const dat = "Norway:                   14:  18:  EU:   61.00:    -9.00:    -1.0:  LA:\n"
                            "    LA,=LA1K/U,=LA2AB;\n"
                            "European Russia:          16:  29:  EU:   53.65:   -41.37:    -4.0:  UA:\n"
                            "    R,U;\n";
    const char* const csv = "LA,Norway,266,EU,14,18,61.00,-9.00,-1.0,LA;\n"
                            "UA,European Russia,54,EU,16,29,53.65,-41.37,-4.0,R U;\n";
    TCtyTable cty;
    std::string error;
    ASSERT_TRUE(cty.LoadText(dat, csv, error)) << error;
    TPrefixTables t;
    BuildPrefixTables(cty, t);
    ASSERT_EQ(t.Specials.size(), 1u);
    EXPECT_EQ(Text(t.Specials[0].Prefix), "LA1K/U");
    EXPECT_EQ(int(t.Specials[0].EntityNumber), 266);
    EXPECT_EQ(t.RedundantCallsDropped, 1); // LA2AB: its prefix says the same
}

// Covers the cases where the table departs from a plain copy: zones are written with two digits (K
// has "05"), UA9 counts under RA-AS, and the WAE-only GM/S keeps its own WAE prefix but has
// Scotland's number 279 and no mark.
TEST_F(GeneratedPrefixTable, KnownPrefixesGiveTheirEntityZoneAndContinent) {
    struct Case {
        const char* Prefix;
        const char* Dxcc;
        int Number;
        const char* Cq;
        const char* Continent;
        const char* Wae;
        uint8_t Mark;
    } cases[] = {
        {"DL", "DL", 230, "14", "EU", "DL", 'H'},
        {"DA", "DL", 230, "14", "EU", "DL", 0},
        {"K", "K", 291, "05", "NA", "", 'H'},
        {"VK", "VK", 150, "30", "OC", "", 'H'},
        {"JA", "JA", 339, "25", "AS", "", 'H'},
        {"ZS", "ZS", 462, "38", "AF", "", 'H'},
        {"LU", "LU", 100, "13", "SA", "", 'H'},
        {"UA9", "RA-AS", 15, "17", "AS", "", 0},
        {"RA-EU", "RA-EU", 54, "16", "EU", "RA-EU", 'H'},
        {"IT9", "I", 248, "15", "EU", "IT9", 0},
        {"GM/S", "GM", 279, "14", "EU", "GM/S", 0},
        {"3D2/C", "3D2/C", 489, "32", "OC", "", 'H'},
    };
    for (const Case& c : cases) {
        // Key 1 is the prefix filled up to six characters. On status 0 the record found is in
        // PrefixBuffer, which the checks below read; the next find replaces it.
        PrefixFile->ReadFind(1, Pad(c.Prefix, 6));
        ASSERT_EQ(DbShellStatus, 0) << c.Prefix;
        EXPECT_EQ(Text(PrefixBuffer->DxccPrefix), c.Dxcc) << c.Prefix;
        EXPECT_EQ(int(PrefixBuffer->EntityNumber), c.Number) << c.Prefix;
        EXPECT_EQ(Text(PrefixBuffer->CqZone), c.Cq) << c.Prefix;
        EXPECT_EQ(Text(PrefixBuffer->Continent), c.Continent) << c.Prefix;
        EXPECT_EQ(Text(PrefixBuffer->WaePrefix), c.Wae) << c.Prefix;
        EXPECT_EQ(PrefixBuffer->ClassMark, c.Mark) << c.Prefix;
        EXPECT_EQ(Text(PrefixBuffer->Locator).size(), 6u) << c.Prefix;
    }
    // The lookup function returns 0 when it finds the entry and leaves the record in the same
    // shared buffer.
    EXPECT_EQ(FindPrefixEntry("RA-AS"), 0);
    EXPECT_EQ(int(PrefixBuffer->EntityNumber), 15);
}

TEST_F(GeneratedPrefixTable, EveryDxccEntityHasOneMainEntry) {
    // The expected numbers come from the country file itself. WAE-only entities are left out
    // because they have no main entry.
    std::set<int> numbers;
    for (const TCtyEntity& e : Cty.Entities)
        if (!e.WaeOnly) numbers.insert(e.AdifNumber);
    std::set<std::string> dxcc;
    std::set<int> marked;
    // Key 14 is ordered by ClassMark, so the main entries stand together. The loop ends at the
    // first record with another mark or when the reads run out.
    PrefixFile->ReadSearch(14, "H");
    while (DbShellStatus == 0 && PrefixBuffer->ClassMark == 'H') {
        // insert reports false for a value already in the set, so a second main entry with the
        // same prefix, or below with the same number, fails here. The comparison after the loop
        // then finds numbers missing or in excess.
        EXPECT_TRUE(dxcc.insert(Text(PrefixBuffer->DxccPrefix)).second) << Text(PrefixBuffer->DxccPrefix);
        EXPECT_TRUE(marked.insert(int(PrefixBuffer->EntityNumber)).second) << int(PrefixBuffer->EntityNumber);
        PrefixFile->ReadNext(14);
    }
    EXPECT_EQ(marked, numbers);
}

TEST_F(GeneratedPrefixTable, WholeCallsStandInTheSpecialList) {
    // The listing decides here: by its prefix 3D2 the call would count for another entity than
    // 489.
    SpecialPrefixFile->ReadFind(1, Pad("3D2C", 6));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(int(SpecialPrefixBuffer->EntityNumber), 489);
    EXPECT_EQ(SpecialPrefixBuffer->PrefixFlag, 0);
}

TEST_F(GeneratedPrefixTable, TwoRunsWriteIdenticalFiles) {
    TTempDir other;
    std::string error;
    // Both files stay closed while the second run writes and while the bytes are compared. They
    // are opened again at the end for TearDown.
    CloseSpecialPrefixFile();
    ClosePrefixFile();
    ASSERT_TRUE(GeneratePrefixTables(CtyDir + "cty.dat", CtyDir + "cty.csv", other.Path(), error)) << error;
    for (const char* name : {"QVPREFIX.DAT", "QVPREFIX.IX", "QVPREFES.DAT", "QVPREFES.IX"}) {
        const std::string a = ReadAll(Dir->File(name)), b = ReadAll(other.File(name));
        // Two files that could not be read would compare equal, hence the check for content first.
        EXPECT_FALSE(a.empty()) << name;
        // A plain comparison keeps a failure message short; EXPECT_EQ would print both binary
        // files.
        EXPECT_TRUE(a == b) << name << " differs";
    }
    ASSERT_TRUE(OpenPrefixFile());
    ASSERT_TRUE(OpenSpecialPrefixFile());
}

} // namespace
