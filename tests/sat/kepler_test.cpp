// Keplerian element import: the AMSAT verbose and NASA two-line readers, validation, updates by
// epoch and the closing report.
#include "platform/vcl/dialogs.h"
#include "sat/kepler.h"
#include "tests/sat/sat_fixture.h"

#include <sys/stat.h>

#include <algorithm>

namespace {

// Builds one set in the verbose layout. `extra` comes after the regular lines, so a key repeated
// there overrides the value given earlier: "ECCENTRICITY: 1\n" replaces the .0012 above it. An
// empty `revolution` leaves that line out altogether. The closing checksum line and the blank line
// let several sets be joined into one file.
std::string AmsatSet(const std::string& name, const std::string& epoch, const std::string& extra = "",
                     const std::string& meanMotion = "12.53",
                     const std::string& revolution = "EPOCH REV: 1234\n") {
    return "Satellite: " + name + "\nCatalog number: 7530\nEpoch time: " + epoch +
           "\nElement set: 123\nInclination: 101.98 deg\nRA of node: 46.21 deg\nEccentricity: .0012\n"
           "Arg of perigee: 159.46 deg\nMean anomaly: 200.69 deg\nMean motion: " +
           meanMotion + " rev/day\nDecay rate: -2.8e-07 rev/day^2\n" + revolution + extra +
           "Checksum: 300\n\n";
}

// Puts a carriage return before every line feed without looking for one already there, so the text
// passed in must have bare line feeds.
std::string Crlf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n') result += '\r';
        result += c;
    }
    return result;
}

const char* const IssLine1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
const char* const IssLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";

// Reads in binary mode so that line ends and record bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// The number text starts at the value after the label and ends before a unit, even one that
// follows without a space ("46.21DEG"). A bare leading point gets a zero, an exponent is kept, and
// a line without a number gives an empty text.
TEST(KeplerTextTest, NumberTextsAndKeys) {
    const std::pair<const char*, const char*> numbers[] = {
        {"MEAN MOTION: 14.2", "14.2"},        {"ECCENTRICITY: .0012", "0.0012"},
        {"DECAY RATE: -1.2E-04", "-1.2E-04"}, {"INCLINATION: 101.98 DEG", "101.98"},
        {"EPOCH REV: 1234", "1234"},          {"NOTHING HERE", ""},
        {"RA OF NODE:   46.21DEG", "46.21"},  {"DECAY RATE: 1.2E+04 REV", "1.2E+04"},
    };
    for (const auto& [line, text] : numbers)
        EXPECT_EQ(KeplerNumberText(line), text) << line;
    // The keys are matched on upper-case text. "EPOCH TIME" and "EPOCH REV" share their first word
    // and must still give different keys, 2 and 10; a line that carries no element gives 0.
    EXPECT_EQ(KeplerLineKey("SATELLITE: AO-7"), 1);
    EXPECT_EQ(KeplerLineKey("EPOCH TIME: 24045.2"), 2);
    EXPECT_EQ(KeplerLineKey("EPOCH REV: 12"), 10);
    EXPECT_EQ(KeplerLineKey("DA: 12"), 14);
    EXPECT_EQ(KeplerLineKey("CHECKSUM: 300"), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(KeplerTextValue("-1.2E-04")), -1.2e-4);
    // Text that is not one well-formed number counts as 0 as a whole; the valid beginning "1.2" is
    // not used.
    EXPECT_EQ(KeplerTextValue("1.2.3"), 0);
    EXPECT_EQ(KeplerTextValue("+5"), 5);
}

// An epoch is the two-digit year times 1000 plus the day of the year, with the time of day as
// fraction. 1060.5 is day 60 of 2001, the 1st of March, while 60.5 is day 60 of the leap year
// 2000, the 29th of February. Years up to 56 belong to 2000 and those from 57 on to 1900.
TEST(KeplerTextTest, EpochDatesUseOnePivot) {
    const std::pair<long double, const char*> cases[] = {
        {1060.5L, "01.03.2001"},  {60.5L, "29.02.2000"},    {56001.0L, "01.01.2056"},
        {57001.0L, "01.01.1957"}, {99365.9L, "31.12.1999"}, {24366.0L, "31.12.2024"},
    };
    // The fraction must not round the date up: 99365.9 is still the 31st of December.
    for (const auto& [epoch, date] : cases)
        EXPECT_EQ(FormatDatePicture(DatePictureLong, KeplerEpochToDayNumber(epoch)), date)
            << static_cast<double>(epoch);
    EXPECT_EQ(KeplerEpochToDayNumber(24000.5L), BadDayNumber); // day 0
    EXPECT_EQ(KeplerEpochToDayNumber(23366.0L), BadDayNumber); // 2023 has 365 days
    EXPECT_EQ(KeplerEpochYear(56001.0L), 2056);
    EXPECT_EQ(KeplerEpochYear(57001.0L), 1957);
}

TEST(KeplerTextTest, TwoLineChecksum) {
    EXPECT_TRUE(TleChecksumValid(IssLine1));
    EXPECT_TRUE(TleChecksumValid(IssLine2));
    std::string bad = IssLine2;
    // Index 68 is the check digit itself, so the data stays intact and only the comparison fails
    // (8 instead of 7).
    bad[68] = '8';
    EXPECT_FALSE(TleChecksumValid(bad));
    EXPECT_TRUE(TleChecksumValid(std::string(IssLine2).substr(0, 68))); // no checksum column
}

class TKeplerImportTest : public TSatTest {};

// Seven sets, each but the first with one peculiarity. Eccentricity 1, mean motion 0 or 51, a
// missing revolution line and inclination 181 refuse the whole set; a decay rate of 2 does not.
// That gives 2 added and 5 refused.
TEST_F(TKeplerImportTest, AmsatSetsAreValidatedAndCounted) {
    const std::string file = WriteFile(
        "amsat.txt",
        Crlf(AmsatSet("ao-7", "24045.25") + AmsatSet("ECC ONE", "24045.25", "ECCENTRICITY: 1\n") +
             AmsatSet("NO MOTION", "24045.25", "", "0") + AmsatSet("TOO FAST", "24045.25", "", "51") +
             AmsatSet("NO REV", "24045.25", "", "12.53", "") +
             AmsatSet("DECAY TWO", "24045.25", "DECAY RATE: 2\n") +
             AmsatSet("STEEP", "24045.25", "INCLINATION: 181\n")));
    // The answer has to be ready before the import starts, because the closing report is shown
    // from within ImportKeplerFile.
    Responder.AnswerButton("OK");
    const TKeplerImportCounts counts = ImportKeplerFile(file, false);
    EXPECT_EQ(counts.Added, 2);
    EXPECT_EQ(counts.Refused, 5);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              " Import erfolgreich\nneu: 2, aktualisiert: 0, unver\xE4ndert: 0, abgewiesen: 5");

    const std::vector<TSatelliteRec> stored = StoredSatellites();
    ASSERT_EQ(stored.size(), 2u);
    // The verbose reader stores names in upper case: the file says "ao-7".
    EXPECT_EQ(SatName(stored[0]), "AO-7");
    EXPECT_EQ(SatName(stored[1]), "DECAY TWO");
    // An implausible decay rate is replaced by 0 and the set is kept, unlike the other values out
    // of range.
    EXPECT_EQ(Ext(stored[1].DecayRate), 0);
    const TSatelliteRec& ao7 = stored[0];
    // Compared exactly, without tolerance: the stored extended value must be the same one the
    // compiler makes of the long double literal.
    EXPECT_EQ(Ext(ao7.Epoch), 24045.25L);
    EXPECT_EQ(Ext(ao7.Eccentricity), 0.0012L);
    EXPECT_EQ(Ext(ao7.MeanMotion), 12.53L);
    EXPECT_EQ(Ext(ao7.DecayRate), -2.8e-7L);
    EXPECT_EQ(+ao7.EpochRev, 1234);
    // Day 45 of the year is 31 days of January plus 14.
    EXPECT_EQ(FormatDatePicture(DatePictureLong, ao7.EpochDate), "14.02.2024");
    EXPECT_EQ(+ao7.MarkFlag, 0);
    // Nothing beyond offset 143 is written.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&ao7);
    for (size_t i = 144; i < sizeof ao7; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

// Only elements of a possible orbit are stored: a mean motion of 1e-4002 passed "> 0" and made a
// period of 1e4002 days, which no clock time can hold.
TEST_F(TKeplerImportTest, OnlyPhysicallyPossibleMeanMotionsAndEccentricitiesAreStored) {
    // The values sit on both sides of each limit: 0.005 is refused and 0.01 stored, 17 is stored
    // and 17.2 refused. Eccentricity .999 is still an ellipse and passes; 1.5 and -.1 do not.
    // Whoever moves a limit in the import has to adapt this table and the counts 4 and 5 below.
    struct TCase {
        const char* Name;
        std::string MeanMotion, Extra;
        bool Stored;
    } cases[] = {
        {"TINY", "1e-4002", "", false},
        {"SLOW", "0.005", "", false},
        {"FAR", "0.01", "", true},
        {"GEO", "1.00273791", "", true},
        {"LOW", "17", "", true},
        {"TOO LOW", "17.2", "", false},
        {"HYPER", "12.53", "ECCENTRICITY: 1.5\n", false},
        {"BACK", "12.53", "ECCENTRICITY: -.1\n", false},
        {"NEARLY OPEN", "2.0", "ECCENTRICITY: .999\n", true},
    };
    std::string sets;
    std::vector<std::string> expected;
    // File contents and expected names come from the same table, so a new case needs no change
    // here, only in the counts.
    for (const TCase& c : cases) {
        sets += AmsatSet(c.Name, "24045.25", c.Extra, c.MeanMotion);
        if (c.Stored) expected.push_back(c.Name);
    }
    Responder.AnswerButton("OK");
    const TKeplerImportCounts counts = ImportKeplerFile(WriteFile("grenzen.txt", Crlf(sets)), false);
    EXPECT_EQ(counts.Added, 4);
    EXPECT_EQ(counts.Refused, 5);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{" Import erfolgreich\nneu: 4, aktualisiert: 0, "
                                                          "unver\xE4ndert: 0, abgewiesen: 5"});
    std::vector<std::string> stored;
    for (const TSatelliteRec& rec : StoredSatellites())
        stored.push_back(SatName(rec));
    // Both lists are sorted, so the comparison does not depend on the order in which the table
    // returns its records.
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
}

TEST_F(TKeplerImportTest, ReimportChangesNothingAndANewerEpochOfTheSameDayReplacesAndUnmarks) {
    const std::string file =
        WriteFile("a.txt", Crlf(AmsatSet("AO-7", "24045.25") + AmsatSet("FO-29", "24045.5")));
    Responder.AnswerButton("OK");
    ImportKeplerFile(file, false);
    // Mark AO-7.
    ASSERT_TRUE(OpenSatelliteFile());
    // Finds the record by its name key, which loads it into SatelliteBuffer. UpdateRecord then
    // writes back that record, so the status must be 0 before the buffer is changed.
    SatelliteFile->ReadFind(1, SatNameKey("AO-7"));
    ASSERT_EQ(DbShellStatus, 0);
    SatelliteBuffer[143] = 1;
    SatelliteFile->UpdateRecord();
    CloseSatelliteFile();
    // Taken after the table is closed and with the mark set, so the comparison below also shows
    // that a repeated import leaves the mark alone.
    const std::string before = FileBytes(Dir.File("QVSAT.DAT"));

    Responder.AnswerButton("OK");
    const TKeplerImportCounts again = ImportKeplerFile(file, false);
    // An equal epoch counts as unchanged, not as updated.
    EXPECT_EQ(again.Unchanged, 2);
    EXPECT_EQ(again.Added + again.Updated + again.Refused, 0);
    EXPECT_EQ(FileBytes(Dir.File("QVSAT.DAT")), before);

    // Later the same day: the full epoch counts, not the day.
    const std::string newer = WriteFile("b.txt", Crlf(AmsatSet("AO-7", "24045.75", "MEAN MOTION: 12.54\n")));
    Responder.AnswerButton("OK");
    // 24045.75 and 24045.25 both fall on day 45, half a day apart. Comparing only the stored
    // EpochDate would miss this update.
    const TKeplerImportCounts update = ImportKeplerFile(newer, false);
    EXPECT_EQ(update.Updated, 1);
    EXPECT_EQ(Responder.Texts().back(),
              " Import erfolgreich\nneu: 0, aktualisiert: 1, unver\xE4ndert: 0, abgewiesen: 0");
    const std::vector<TSatelliteRec> stored = StoredSatellites();
    // The newer set replaces the old record under the same name; a second AO-7 would make this 3.
    // The replacement also clears the mark set above.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(Ext(stored[0].Epoch), 24045.75L);
    EXPECT_EQ(Ext(stored[0].MeanMotion), 12.54L);
    EXPECT_EQ(+stored[0].MarkFlag, 0);

    // An older set never replaces a newer one, across the century pivot as well (57 is 1957).
    const std::string older =
        WriteFile("c.txt", Crlf(AmsatSet("AO-7", "57001.0") + AmsatSet("AO-7", "24045.5")));
    Responder.AnswerButton("OK");
    // As plain numbers 57001.0 is larger than the stored 24045.75, so the comparison has to go
    // through the full year: 1957 is before 2024. The second set, 24045.5, is merely six hours
    // older. Both count as unchanged.
    EXPECT_EQ(ImportKeplerFile(older, false).Unchanged, 2);
}

TEST_F(TKeplerImportTest, LineFeedOnlyFileGivesTheSameTableThroughTheTemporaryCopy) {
    const std::string sets = AmsatSet("AO-7", "24045.25") + AmsatSet("FO-29", "24045.5");
    const std::string lf = WriteFile("lf.txt", sets);
    Responder.AnswerButton("OK");
    ImportKeplerFile(lf, false);
    const std::vector<TSatelliteRec> fromLf = StoredSatellites();
    // The temporary copy is the input with its line ends completed, and otherwise the same byte
    // for byte.
    EXPECT_EQ(FileBytes(Dir.File("ZLXSAT.TMP")), Crlf(sets));

    // Table and index go together so that the second import starts from nothing. With the old
    // records in place both sets would count as unchanged, and the comparison would only see the
    // first import again.
    for (const char* name : {"QVSAT.DAT", "QVSAT.IX"})
        std::remove(Dir.File(name).c_str());
    const std::string crlf = WriteFile("crlf.txt", Crlf(sets));
    Responder.AnswerButton("OK");
    ImportKeplerFile(crlf, false);
    const std::vector<TSatelliteRec> fromCrlf = StoredSatellites();
    ASSERT_EQ(fromLf.size(), 2u);
    ASSERT_EQ(fromCrlf.size(), 2u);
    // Whole records are compared, including the bytes that no element occupies.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&fromLf[i], &fromCrlf[i], sizeof(TSatelliteRec)), 0);
}

TEST_F(TKeplerImportTest, TwoLineSetsKeepNameCaseRefuseBadChecksumsAndAcceptRevolutionZero) {
    std::string badChecksum = IssLine2;
    badChecksum[68] = '0';
    // A new launch: revolution 0 (checksum recomputed by hand: 2 5 5 4 5 ...).
    const std::string newLine1 = "1 99999U 24001A   24045.50000000  .00010000  00000-0  10000-3 0  9990";
    // Exactly 68 characters, with the revolution number 0 right-aligned at the end; the check
    // digit is appended below.
    std::string newLine2 = "2 99999  51.6000 100.0000 0001000  90.0000 270.0000 15.50000000    0";
    int sum = 0;
    for (char c : newLine2.substr(0, 68))
        sum += (c >= '0' && c <= '9') ? c - '0' : (c == '-' ? 1 : 0);
    newLine2 = newLine2.substr(0, 68) + static_cast<char>('0' + sum % 10);
    std::string newLine1c = newLine1.substr(0, 68);
    sum = 0;
    for (char c : newLine1c)
        sum += (c >= '0' && c <= '9') ? c - '0' : (c == '-' ? 1 : 0);
    newLine1c += static_cast<char>('0' + sum % 10);

    const std::string file =
        WriteFile("tle.txt", std::string("ISS (ZARYA)\r\n") + IssLine1 + "\r\n" + IssLine2 + "\r\n" +
                                 "Broken\r\n" + IssLine1 + "\r\n" + badChecksum + "\r\n" +
                                 "STARLINK-31001 LONG NM A\r\n" + newLine1c + "\r\n" + newLine2 + "\r\n" +
                                 "STARLINK-31001 LONG NM B\r\n" + newLine1c + "\r\n" + newLine2 + "\r\n");
    Responder.AnswerButton("OK");
    const TKeplerImportCounts counts = ImportKeplerFile(file, true);
    // The ISS and both STARLINK sets. The reader must find its place again after the refused set,
    // since both of them follow it.
    EXPECT_EQ(counts.Added, 3);
    EXPECT_EQ(counts.Refused, 1);
    EXPECT_EQ(counts.ChecksumFailures, (std::vector<std::string>{"Broken"}));
    EXPECT_EQ(Responder.Texts().back(), " Import erfolgreich\nneu: 3, aktualisiert: 0, unver\xE4ndert: 0, "
                                        "abgewiesen: 1\nPr\xFC"
                                        "fsumme falsch: Broken");

    const std::vector<TSatelliteRec> stored = StoredSatellites();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(SatName(stored[0]), "ISS (ZARYA)");
    EXPECT_EQ(SatName(stored[1]), "STARLINK-31001 LONG NM A");
    EXPECT_EQ(SatName(stored[2]), "STARLINK-31001 LONG NM B");
    const TSatelliteRec& iss = stored[0];
    // The epoch loses its leading zero as a number: 08264 becomes 8264, day 264 of 2008.
    EXPECT_EQ(Ext(iss.Epoch), 8264.51782528L);
    EXPECT_EQ(Ext(iss.Inclination), 51.6416L);
    EXPECT_EQ(Ext(iss.RaNode), 247.4627L);
    // The field reads 0006703 and has no decimal point; the point belongs before its first digit.
    EXPECT_EQ(Ext(iss.Eccentricity), 0.0006703L);
    EXPECT_EQ(Ext(iss.ArgPerigee), 130.536L);
    EXPECT_EQ(Ext(iss.MeanAnomaly), 325.0288L);
    EXPECT_EQ(Ext(iss.MeanMotion), 15.72125391L);
    EXPECT_EQ(Ext(iss.DecayRate), -0.00002182L);
    // The line ends in 15.72125391563537 without a gap: mean motion 15.72125391, revolution 56353
    // and check digit 7. The fields must be cut by column, not at spaces.
    EXPECT_EQ(+iss.EpochRev, 56353);
    EXPECT_EQ(FormatDatePicture(DatePictureLong, iss.EpochDate), "20.09.2008");
    // A revolution number of 0 is a valid value here, whereas a verbose set without its revolution
    // line is refused.
    EXPECT_EQ(+stored[1].EpochRev, 0);
}

// The first two names differ only in their 24th character, so a shorter name field or key would
// merge them. The third, cut after 24 characters, equals the second and has the same epoch.
TEST_F(TKeplerImportTest, NamesOfTwentyFourCharactersStayApart) {
    const std::string line1 = IssLine1, line2 = IssLine2;
    const std::string file =
        WriteFile("tle.txt", "OBJECT WITH NAME OF 24 A\n" + line1 + "\n" + line2 +
                                 "\nOBJECT WITH NAME OF 24 B\n" + line1 + "\n" + line2 +
                                 "\nOBJECT WITH NAME OF 24 BUT LONGER\n" + line1 + "\n" + line2 + "\n");
    Responder.AnswerButton("OK");
    const TKeplerImportCounts counts = ImportKeplerFile(file, true);
    EXPECT_EQ(counts.Added, 2);
    // Characters past the standard's 24 are not part of the name.
    EXPECT_EQ(counts.Unchanged, 1);
}

// Four lines and no name line: the first set has nothing before it to take as a name, so only the
// second one is stored.
TEST_F(TKeplerImportTest, BareTwoLineSetsTakeThePrecedingLineAsName) {
    const std::string file = WriteFile("bare.txt", std::string(IssLine1) + "\n" + IssLine2 + "\n" + IssLine1 +
                                                       "\n" + IssLine2 + "\n");
    Responder.AnswerButton("OK");
    const TKeplerImportCounts counts = ImportKeplerFile(file, true);
    EXPECT_EQ(counts.Added, 1);
    const std::vector<TSatelliteRec> stored = StoredSatellites();
    ASSERT_EQ(stored.size(), 1u);
    // The line before the second set is the first set's line 2.
    EXPECT_EQ(SatName(stored[0]), std::string(IssLine2).substr(0, 24));
}

TEST_F(TKeplerImportTest, MissingFileIsReportedAndNothingIsStored) {
    Responder.AnswerButton("OK");
    const TKeplerImportCounts counts = ImportKeplerFile(Dir.File("missing.txt"), false);
    EXPECT_EQ(counts.Added + counts.Refused, 0);
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Datei nicht gefunden!"}));
    struct stat info {};
    // stat must fail: the temporary copy is not even created when the source is missing.
    EXPECT_NE(stat(Dir.File("ZLXSAT.TMP").c_str(), &info), 0);
}

TEST_F(TKeplerImportTest, AttitudeFromAlonAlat) {
    // ALAT 90 is the orbit's pole, which for an equatorial orbit is the celestial pole.
    long double aa = 0, da = 0;
    AttitudeToCelestial(0, 90, 0.0001L, 0, 0, aa, da);
    EXPECT_NEAR(static_cast<double>(da), 90.0, 0.01);
    const std::string file =
        WriteFile("att.txt", Crlf(AmsatSet("AO-40", "24045.25", "ALON: 180\nALAT: 0\n")));
    Responder.AnswerButton("OK");
    ImportKeplerFile(file, false);
    const std::vector<TSatelliteRec> stored = StoredSatellites();
    ASSERT_EQ(stored.size(), 1u);
    // The file gives the attitude relative to the orbit; the record holds the celestial direction
    // derived from it. Both values being 0 would mean that the conversion did not take place.
    EXPECT_FALSE(Ext(stored[0].AttitudeRa) == 0 && Ext(stored[0].AttitudeDec) == 0);
}

TEST_F(TKeplerImportTest, ImportThroughTheOpenDialog) {
    const std::string file = WriteFile("dialog.txt", Crlf(AmsatSet("AO-7", "24045.25")));
    TOpenDialog opensat;
    // Cancelled, or a name that does not exist: nothing happens and nothing is said.
    Responder.AnswerFile("");
    EXPECT_FALSE(ImportKeplerWithDialog(opensat, false));
    Responder.AnswerFile(Dir.File("gone.txt"));
    EXPECT_FALSE(ImportKeplerWithDialog(opensat, false));
    // Called directly, ImportKeplerFile reports a missing file; through the dialog the same case
    // stays silent and returns false.
    EXPECT_TRUE(Responder.Texts().empty());
    Responder.AnswerFile(file);
    Responder.AnswerButton("OK");
    EXPECT_TRUE(ImportKeplerWithDialog(opensat, false));
    EXPECT_EQ(StoredSatellites().size(), 1u);
}

TEST(KeplerAgeTest, MissingAndOldElementsAreNamedOverTheTableAndPerSatellite) {
    const TDayNumber today = EncodeDayNumber(15, 12, 2026);
    // Fills just the name, mean motion and epoch date; the rest of the record stays zero.
    const auto satellite = [](const std::string& name, long double meanMotion, TDayNumber epochDate) {
        TSatelliteRec rec{};
        SetSatName(rec, name);
        rec.MeanMotion = LongDoubleToExtended(meanMotion);
        rec.EpochDate = epochDate;
        return rec;
    };
    // The Moon needs no elements and is current even with mean motion 0, while any other name with
    // 0 is missing. Exactly 30 days is still current and 31 is old; an epoch date of -1 counts as
    // old too.
    struct TCase {
        TSatelliteRec Rec;
        TKeplerAge Age;
    } const cases[] = {
        {satellite("Moon", 0, 0), TKeplerAge::Current},
        {satellite("AO-7", 0, 0), TKeplerAge::Missing},
        {satellite("AO-7", 12.5, today), TKeplerAge::Current},
        {satellite("AO-7", 12.5, today - 30), TKeplerAge::Current},
        {satellite("AO-7", 12.5, today - 31), TKeplerAge::Old},
        {satellite("AO-7", 12.5, -1), TKeplerAge::Old},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SatKeplerAge(c.Rec, today), c.Age) << SatName(c.Rec) << " " << c.Rec.EpochDate + 0;

    // Picked by position, so the order of the cases above must not change: index 4 is the set that
    // is 31 days old.
    const TSatelliteRec moon = cases[0].Rec, missing = cases[1].Rec, fresh = cases[2].Rec, old = cases[4].Rec;
    // An empty record is no satellite and is not counted as missing.
    EXPECT_EQ(KeplerTableHint({moon, fresh, TSatelliteRec{}}, today), "");
    // Counts records, not distinct names: the same record given twice makes 2.
    EXPECT_EQ(KeplerTableHint({moon, missing, missing, fresh}, today),
              "Keplerdaten fehlen f\xFCr 2 Satelliten - bitte neue Keplerdaten importieren!");
    EXPECT_EQ(KeplerTableHint({old, fresh}, today),
              "Keplerdaten sind bei 1 Satelliten \xE4lter als 30 Tage - bitte neue Keplerdaten importieren!");
    EXPECT_EQ(
        KeplerTableHint({missing, old, old}, today),
        "Keplerdaten fehlen f\xFCr 1 Satelliten und sind bei 2 Satelliten \xE4lter als 30 Tage - bitte neue "
        "Keplerdaten importieren!");
    // For a single satellite the text carries no count, and current elements give an empty one.
    EXPECT_EQ(KeplerSatelliteHint(missing, today),
              "Keine Keplerdaten - bitte im Satellitenmodul importieren!");
    EXPECT_EQ(KeplerSatelliteHint(old, today), "Keplerdaten \xE4lter als 30 Tage - bitte neue importieren!");
    EXPECT_EQ(KeplerSatelliteHint(fresh, today), "");
}
