/*
 * Builds the US state and county lists from a small topology and checks them first in memory, then
 * in the database files. Build() parses the JSON text and turns it into tables; the file tests
 * write these with WriteUsTables and read them back by key through the catalogue. The records are
 * read from shared buffers, so each check depends on the find just before it. When the build
 * supplies generated lists, a last test opens copies of them and checks their size.
 */
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "tests/tools/datadir_fixture.h"
#include "tools/usstategen/usstategen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Names and ids as us-atlas has them (the geometries do not matter here): two states, DC, a
// territory, and counties among them two that agree in their first 9 characters and one of the
// territory.
const char* Topology = R"({
  "type": "Topology",
  "objects": {
    "states": {"type": "GeometryCollection", "geometries": [
      {"type": "MultiPolygon", "arcs": [[[0]]], "id": "35", "properties": {"name": "New Mexico"}},
      {"type": "MultiPolygon", "arcs": [[[0]]], "id": "11", "properties": {"name": "District of Columbia"}},
      {"type": "MultiPolygon", "arcs": [[[0]]], "id": "51", "properties": {"name": "Virginia"}},
      {"type": "MultiPolygon", "arcs": [[[0]]], "id": "72", "properties": {"name": "Puerto Rico"}}
    ]},
    "counties": {"type": "GeometryCollection", "geometries": [
      {"type": "Polygon", "arcs": [[0]], "id": "51760", "properties": {"name": "Richmond"}},
      {"type": "Polygon", "arcs": [[0]], "id": "35013", "properties": {"name": "Do\u00f1a Ana"}},
      {"type": "Polygon", "arcs": [[0]], "id": "51159", "properties": {"name": "Richmond"}},
      {"type": "Polygon", "arcs": [[0]], "id": "11001", "properties": {"name": "District of Columbia"}},
      {"type": "Polygon", "arcs": [[0]], "id": "72001", "properties": {"name": "Adjuntas"}},
      {"type": "Polygon", "arcs": [[0]], "id": "51059", "properties": {"name": "Fairfax"}}
    ]}
  },
  "arcs": [[[0, 0], [1, 0], [0, 1], [0, 0]]]
})";

// A length-prefixed text of a record.
std::string Field(const uint8_t* record, int offset) {
    // The offset is that of the length byte. In a county record the state at 4 takes three bytes,
    // a length of 2 and two letters, so the name begins at 7; the county code is at 33.
    return std::string(reinterpret_cast<const char*>(record + offset + 1), record[offset]);
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
// caller still gets the tables, filled as far as they were, and the reason in error.
TUsTables Build(std::string& error) {
    TJsonValue topology;
    TUsTables tables;
    EXPECT_TRUE(ParseJson(Topology, topology, error)) << error;
    EXPECT_TRUE(BuildUsTables(topology, tables, error)) << error;
    return tables;
}

TEST(UsStateGen, AbbreviationsAreTheFiftyStatesAndDc) {
    const std::vector<TUsStateCode>& codes = UsStateCodes();
    ASSERT_EQ(codes.size(), 51u);
    std::set<std::string> fips, letters;
    for (const TUsStateCode& c : codes) {
        EXPECT_EQ(std::string(c.Fips).size(), 2u);
        EXPECT_EQ(std::string(c.Code).size(), 2u);
        fips.insert(c.Fips);
        letters.insert(c.Code);
    }
    // Sets drop repeated values, so 51 entries with 51 different ids and 51 different letter pairs
    // rule out duplicates in both columns.
    EXPECT_EQ(fips.size(), 51u);
    EXPECT_EQ(letters.size(), 51u);
    for (const char* code : {"DC", "AK", "HI", "TX", "WY"})
        EXPECT_EQ(letters.count(code), 1u) << code;
}

TEST(UsStateGen, StatesAndCountiesWithoutTerritoriesOrDuplicateKeys) {
    std::string error;
    const TUsTables t = Build(error);
    // Four states go in and three come out: Puerto Rico, id 72, is not in the code list. The rest
    // is sorted by letter code, not by input order or id, and the names are in capitals.
    ASSERT_EQ(t.States.size(), 3u);
    EXPECT_EQ(t.States[0].Code, "DC");
    EXPECT_EQ(t.States[0].Name, "DISTRICT OF COLUMBIA");
    EXPECT_EQ(t.States[1].Code, "NM");
    EXPECT_EQ(t.States[2].Name, "VIRGINIA");

    // Six counties go in and four come out, by state and then name: 72001 belongs to the
    // territory, and 51760 would repeat the key of 51159. Input order does not decide between
    // those two, since 51760 comes first in the text. The n with tilde is stored as the single
    // byte D1; the literal is split after it because the following A would be read as another hex
    // digit.
    struct Row {
        const char* State;
        const char* Name;
        const char* Code;
    } expected[] = {
        {"DC", "DISTRICT OF COLUMBIA", "11001"},
        {"NM",
         "DO\xD1"
         "A ANA",
         "35013"},
        {"VA", "FAIRFAX", "51059"},
        {"VA", "RICHMOND", "51159"}, // the county; the city of the same name is left out
    };
    ASSERT_EQ(t.Counties.size(), std::size(expected));
    for (size_t i = 0; i < t.Counties.size(); ++i) {
        EXPECT_EQ(t.Counties[i].State, expected[i].State) << i;
        EXPECT_EQ(t.Counties[i].Name, expected[i].Name) << i;
        EXPECT_EQ(t.Counties[i].Code, expected[i].Code) << i;
    }
    // The build log names the county left out and that the topology lacks states.
    ASSERT_EQ(t.Notes.size(), 2u);
    // The code list has 51 entries and the topology supplies 3 of them, which leaves 48.
    EXPECT_NE(t.Notes[0].find("48 states"), std::string::npos);
    EXPECT_NE(t.Notes[1].find("51760"), std::string::npos);

    // A topology without the counties group is refused, and the message names the group.
    TJsonValue noCounties;
    TUsTables none;
    ASSERT_TRUE(ParseJson(R"({"objects": {"states": {"geometries": []}}})", noCounties, error));
    EXPECT_FALSE(BuildUsTables(noCounties, none, error));
    EXPECT_NE(error.find("counties"), std::string::npos);
}

using UsStateFiles = TGeneratorFiles;

TEST_F(UsStateFiles, ListsReadBackByTheirKeysAndAreReplacedOnTheNextRun) {
    std::string error;
    const TUsTables t = Build(error);
    ASSERT_TRUE(WriteUsTables(t, error)) << error;
    ASSERT_TRUE(WriteUsTables(t, error)) << error; // again: replaced, not refused on the keys

    ASSERT_TRUE(OpenUsStateFile());
    ASSERT_TRUE(OpenUsCountyFile());
    // Three records after two runs, not six: the second run replaced the first.
    EXPECT_EQ(UsStateFile->RecordCount(), 3);
    UsStateFile->ReadFind(1, "NM");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Field(UsStateBuffer, 7), "NEW MEXICO");

    EXPECT_EQ(UsCountyFile->RecordCount(), 4);
    // Key 3 is the county code filled up to six characters, so the five digits of 35013 need one
    // blank.
    UsCountyFile->ReadFind(3, PadStr("35013", 6));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Field(UsCountyBuffer, 4), "NM");
    EXPECT_EQ(Field(UsCountyBuffer, 7), "DO\xD1"
                                        "A ANA");
    // Key 1 is the state followed by the first nine characters of the name, here "VA" and
    // "RICHMOND" with one blank. Both Richmonds would have this key; the code shows which one was
    // kept.
    UsCountyFile->ReadFind(1, "VA" + PadStr("RICHMOND", 9));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Field(UsCountyBuffer, 33), "51159");
    CloseUsCountyFile();
    CloseUsStateFile();
}

#ifdef QV_GENERATED_DATA
TEST_F(UsStateFiles, GeneratedListsHoldEveryStateAndItsCounties) {
    const std::string data = QV_GENERATED_DATA "/";
    if (!std::filesystem::exists(data + "QVSTATE.DAT")) GTEST_SKIP() << "no generated US lists in the build";
    // Data and index files are copied into the test's own directory, so the test opens copies and
    // not the files of the build.
    for (const char* f : {"QVSTATE.DAT", "QVSTATE.IX", "QVCTY.DAT", "QVCTY.IX"})
        std::filesystem::copy_file(data + f, Dir.File(f));
    ASSERT_TRUE(OpenUsStateFile());
    ASSERT_TRUE(OpenUsCountyFile());
    EXPECT_EQ(UsStateFile->RecordCount(), 51);
    UsStateFile->ReadFind(1, "TX");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(Field(UsStateBuffer, 7), "TEXAS");
    // Texas alone has 254 counties.
    int texas = 0;
    // The search starts at the first key that begins with TX. The loop ends at the first county of
    // another state, or with a status other than 0 at the end of the file.
    for (UsCountyFile->ReadSearch(1, "TX"); DbShellStatus == 0 && Field(UsCountyBuffer, 4) == "TX";
         UsCountyFile->ReadNext(1))
        ++texas;
    EXPECT_EQ(texas, 254);
    EXPECT_GT(UsCountyFile->RecordCount(), 3100);
    CloseUsCountyFile();
    CloseUsStateFile();
}
#endif

} // namespace
