// The satellite table the build supplies (tools/satgen): the amateur satellites of gpredict's data by
// name only, named as the Kepler import names them, so that an import fills them in.
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "sat/kepler.h"
#include "sat/satrec.h"
#include "tests/support/engine_fixture.h"
#include "tools/satgen/satgen.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The tests write a small gpredict folder into Dir, generate the satellite file into the same
// directory and read it back through the catalogue's shared file and buffer.
class SatGenTest : public TEngineTest {
protected:
    // A satdata folder as the gpredict package has it, in small.
    void WriteSatdata() const {
        // The first line is the category's title, the others are catalogue numbers. Three of the
        // seven must drop out: 99999 has no section in satellites.dat, "x" is no number, and 7530
        // comes twice.
        std::ofstream(Dir.File("amateur.cat"), std::ios::binary) << "Amateur Radio\n7530\n25544\n99999\n"
                                                                    "x\n27607\n43017\n7530\n";
        // The sections differ on purpose: with and without element lines, with CRLF line ends,
        // with a name too long for the record and one in UTF-8. 40000 has a section but is not in
        // the category, so it must not appear.
        std::ofstream(Dir.File("satellites.dat"), std::ios::binary)
            << "[7530]\nVERSION=1.1\nNAME=OSCAR 7 (AO-7)\nNICKNAME=AO-7\n"
               "TLE1=1 07530U 74089B   18020.92882759 -.00000031  00000-0  83259-4 0  9990\n\n"
               "[25544]\r\nNAME=ISS (ZARYA)\r\n\r\n"
               "[27607]\nNAME=SAUDISAT 1C (SO-50) WITH A LONG TAIL\n\n"
               "[43017]\nNAME=os\xC3\xA4 (AO-7)\n\n" // no second satellite may take the first one's key
               "[40000]\nNAME=NOT AMATEUR\n";
    }

    // Needs the satellite file open. Walks key 1 from its first entry until a read fails, and
    // copies each record because the next read reuses the buffer. DbShellStatus is therefore not 0
    // afterwards.
    std::vector<TSatelliteRec> Records() const {
        std::vector<TSatelliteRec> out;
        SatelliteFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            TSatelliteRec r;
            std::memcpy(&r, SatelliteBuffer, sizeof r);
            out.push_back(r);
            SatelliteFile->ReadNext(1);
        }
        return out;
    }
};

} // namespace

TEST_F(SatGenTest, TheCategorysSatellitesAreReadByTheirTitleLineNames) {
    WriteSatdata();
    std::vector<TSupplySatellite> satellites;
    std::string error;
    ASSERT_TRUE(ReadAmateurSatellites(Dir.Path(), satellites, error)) << error;
    // The order is that of the category file. The long name is cut after 24 characters, and the
    // two UTF-8 bytes C3 A4 become the single byte E4.
    EXPECT_EQ(satellites, (std::vector<TSupplySatellite>{{7530, "OSCAR 7 (AO-7)"},
                                                         {25544, "ISS (ZARYA)"},
                                                         {27607, "SAUDISAT 1C (SO-50) WITH"},
                                                         {43017, "os\xE4 (AO-7)"}}));
    // A category whose numbers all lack a section is an error, not an empty list; so is a folder
    // that does not exist.
    std::ofstream(Dir.File("amateur.cat"), std::ios::binary | std::ios::trunc) << "Amateur Radio\n99999\n";
    EXPECT_FALSE(ReadAmateurSatellites(Dir.Path(), satellites, error));
    EXPECT_FALSE(ReadAmateurSatellites(Dir.File("fehlt/"), satellites, error));
}

TEST_F(SatGenTest, RecordsHoldNamesWithoutElementsAndTheKeplerImportFillsThem) {
    WriteSatdata();
    std::string error;
    ASSERT_TRUE(GenerateSatellites(Dir.Path(), Dir.Path(), error)) << error;
    ASSERT_TRUE(OpenSatelliteFile());
    // The records come in the order of key 1, not of the category, which is why the ISS is first
    // here although 7530 leads the list. Four records also mean that both names ending in (AO-7)
    // were stored.
    const std::vector<TSatelliteRec> records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(SatName(records[0]), "ISS (ZARYA)");
    for (const TSatelliteRec& r : records) {
        // The mean motion is stored as an extended float and has to be converted before it can be
        // compared; zero shows that no elements were taken over, not even for 7530, whose section
        // has a TLE line.
        EXPECT_EQ(ExtendedToLongDouble(r.MeanMotion), 0) << SatName(r);
        EXPECT_EQ(int32_t{r.EpochDate}, 0) << SatName(r);
        EXPECT_EQ(r.MarkFlag, 0) << SatName(r);
    }
    // A two-line set of a shipped satellite replaces its empty record instead of adding one.
    TKeplerImportCounts counts;
    ParseTleSet("ISS (ZARYA)", "1 25544U 98067A   24001.50000000  .00016717  00000-0  10270-3 0  9997",
                "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391 12345", counts);
    EXPECT_EQ(counts.Updated, 1);
    EXPECT_EQ(counts.Added, 0);
    EXPECT_EQ(Records().size(), 4u);
    // Records() has run past the last entry, so the ISS is looked up again before the buffer is
    // read.
    SatelliteFile->ReadFind(1, SatNameKey("ISS (ZARYA)"));
    ASSERT_EQ(DbShellStatus, 0);
    TSatelliteRec iss;
    std::memcpy(&iss, SatelliteBuffer, sizeof iss);
    // The second line gives the mean motion as 15.72125391, with eight decimals, and the tolerance
    // matches that.
    EXPECT_NEAR(static_cast<double>(ExtendedToLongDouble(iss.MeanMotion)), 15.72125391, 1e-8);
    CloseSatelliteFile();
}
