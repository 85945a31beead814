// Conversion of an older installation's logbooks: old logbooks of the 2000 format and of the previous
// version become own-format logbooks with their QSOs, log notes and award files; QSOs of one call
// at the same second end up one second apart; nothing is lost without being counted.
#include "components/tagfields.h"
#include "datafiles/catalog.h"
#include "datafiles/keybuild.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/real48.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "exchange/oldconvert.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Writes logbooks, lists and call list entries in the older record layouts, runs the conversion on
// them and reads the result back through the current QSO, project and call list functions. TOldQso
// holds one QSO for MakeOldLogbook, which places its values at fixed byte offsets. After a
// conversion, Projects gives the number of the new logbook and Qsos reads its fields as text. Old
// files must be closed again before the conversion runs, as the helpers and tests do.
struct TOldQso {
    std::string Call;
    TDayNumber Day;
    TTimeOfDay Time;
    double Mhz;
    std::string Mode;
    std::string Name;
    TTimeOfDay End = 0; // the format's 0: no end time, or midnight
};

// Writes a string as a length byte followed by its characters, without a terminator. The caller
// must keep the text within its field and under 256 characters; bytes behind the text keep what
// they held.
void PutText(uint8_t* record, int offset, const std::string& text) {
    record[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(record + offset + 1, text.data(), text.size());
}

class OldConvertTest : public TImportTest {
protected:
    // A logbook of the 2000 format (also the previous version's) as the earlier product left it.
    void MakeOldLogbook(const std::string& fileName, const std::vector<TOldQso>& qsos) {
        TCatalogueFile entry = Zalix2000LogbookCatalogue();
        // The catalogue entry is changed so that opening may create the file, which does not exist
        // yet in the test folder.
        entry.OpenOnly = false;
        TDbFile* file = nullptr;
        void* buffer = nullptr;
        ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName));
        for (const TOldQso& q : qsos) {
            file->ClearRecord();
            auto* record = static_cast<uint8_t*>(buffer);
            PutText(record, 4, q.Call);
            // Day and times are copied as raw 4-byte values, so both types must stay 4 bytes wide
            // for these offsets to hold.
            std::memcpy(record + 40, &q.Day, 4);
            std::memcpy(record + 44, &q.Time, 4);
            std::memcpy(record + 48, &q.End, 4);
            // The frequency is stored as a 6-byte Real48, not as a double, and takes up offsets 52
            // to 57.
            DoubleToReal48(q.Mhz, record + 52);
            PutText(record, 71, q.Mode);
            PutText(record, 100, q.Name);
            record[168] = 'S';
            record[169] = ' ';
            file->AddRecord();
            ASSERT_EQ(DbShellStatus, 0) << q.Call;
        }
        // The size passed here is the length of the old record, 293 bytes, and belongs to the
        // buffer handed out by the open call.
        ReleaseDataFile(file, buffer, 293);
    }

    // Returns one map per QSO, from field number to text, in the order of key 1. It makes the
    // wanted logbook current for the walk and then puts both the logbook number and the project
    // record back, so a test can look into any logbook without changing where it stands.
    std::vector<std::map<int, std::string>> Qsos(int32_t logbook, std::initializer_list<int> fields) {
        std::vector<std::map<int, std::string>> result;
        const int32_t saved = CurrentLogbookNumber;
        ProjectFile->ReadFind(1, LongToKey5(logbook));
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a result.
        EXPECT_EQ(DbShellStatus, 0);
        CurrentLogbookNumber = logbook;
        EXPECT_TRUE(OpenQsoFile(1, 1));
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            result.emplace_back();
            for (int f : fields)
                GetQsoField(1, static_cast<TQsoFieldNo>(f), 1, result.back()[f]);
        }
        // The walk and the lookups may leave a nonzero status behind; it is cleared so that later
        // status checks start from 0.
        DbShellStatus = 0;
        CloseQsoFile(1, 1);
        CurrentLogbookNumber = saved;
        ProjectFile->ReadFind(1, LongToKey5(saved));
        DbShellStatus = 0;
        return result;
    }

    // Lists number and name of each project in key order. The test's own logbook 1 comes first, so
    // a converted one is found behind it. The walk moves the current project record.
    std::vector<std::pair<int32_t, std::string>> Projects() {
        std::vector<std::pair<int32_t, std::string>> projects;
        ProjectFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            projects.emplace_back(CurrentProject->ProjectNumber, GetShortStr(CurrentProject->Name, 20));
            ProjectFile->ReadNext(1);
        }
        DbShellStatus = 0;
        return projects;
    }

    void AddLogbookListEntry(const std::string& name) {
        ASSERT_TRUE(OpenZlxLogbookListFile());
        ZlxLogbookListFile->ClearRecord();
        PutText(ZlxLogbookListBuffer, 8, name);
        ZlxLogbookListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseZlxLogbookListFile();
    }

    static std::string ReadAll(const std::string& path) {
        // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty
        // string, which then fails the comparison in the test.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(OldConvertTest, QsosOfOneCallInTheSameSecondEndUpOneSecondApart) {
    ASSERT_TRUE(OpenQsoFile(1, 1));
    // The same set is passed for all three QSOs, so the function can take account of moments used
    // by the earlier ones.
    std::set<std::string> moments;
    // The portable call counts as the same station, so all three collide at 10:00:00. The second
    // moves to 10:00:01, and the third has to pass over both and ends at 10:00:02.
    for (const char* call : {"DL1ABC", "DL1ABC/P", "DL1ABC"}) {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, "01.02.2000");
        SetQsoField(1, 44, 1, "10:00:00");
        EXPECT_TRUE(AddQsoWithTimeRetry(10, &moments));
    }
    CloseQsoFile(1, 1);
    std::vector<std::string> times;
    for (auto& qso : Qsos(1, {44}))
        times.push_back(qso[44]);
    EXPECT_EQ(times, (std::vector<std::string>{"10:00:00", "10:00:01", "10:00:02"}));
}

TEST_F(OldConvertTest, EveryLogbookOfTheEarlierProductBecomesAnOwnLogbook) {
    AddLogbookListEntry("Hauptlog");
    AddLogbookListEntry("Ohne Datei");
    const TDayNumber day = EncodeDayNumber(1, 2, 2000);
    std::vector<TOldQso> qsos;
    // Gives 2000 different calls, 100 per day over 20 days. The largest time is 1999 * 37 = 73963
    // seconds, below 86400, so the remainder changes nothing for this count.
    for (int i = 0; i < 2000; ++i)
        qsos.push_back({"DL" + std::to_string(i) + "X", day + i / 100,
                        static_cast<TTimeOfDay>(i * 37 % 86400), 14.0 + i / 1000.0, "SSB", "Hans"});
    // Only the first list entry gets a file; "Ohne Datei" stays without one on purpose.
    MakeOldLogbook("LB990001.DAT", qsos);

    TTakeOverOptions options;
    options.SourceIndex = 2;
    const TImportTally tally = TakeOverZalixData(options);
    EXPECT_EQ(tally.QsosRead, 2000);
    EXPECT_EQ(tally.QsosAdded, 2000);
    EXPECT_EQ(tally.QsosFailed, 0);
    // The logbook whose file is missing is counted and leaves no empty logbook behind.
    EXPECT_EQ(tally.LogbooksFailed, 1);
    EXPECT_EQ(tally.LogbooksRemoved, 1);
    // One failed logbook is enough to make the tally not Ok, even though all 2000 QSOs arrived.
    // The failure text checked at the end must then say something.
    EXPECT_FALSE(tally.Ok());
    const auto projects = Projects();
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].second, "Hauptlog");

    std::map<std::string, std::map<int, std::string>> byCall;
    for (auto& qso : Qsos(projects[1].first, {2, 1, 44, 18, 16, 19, 13}))
        byCall[qso[2]] = qso;
    // Keyed by call, so a lost, doubled or altered call would make the map smaller than 2000.
    ASSERT_EQ(byCall.size(), 2000u);
    // First, middle and last QSO. For 999 the expected values are 10.02.2000, 10:16:03 and 14.999;
    // for 1999 they are 20.02.2000, 20:32:43 and 15.999.
    for (int i : {0, 999, 1999}) {
        const auto& qso = byCall["DL" + std::to_string(i) + "X"];
        EXPECT_EQ(qso.at(1), FormatDatePicture("dd.mm.yyyy", day + i / 100));
        EXPECT_EQ(qso.at(44), FormatTimePicture("hh:mm:ss", i * 37 % 86400));
        // Compared with a tolerance because the value passes through Real48 and text, neither of
        // which holds every double exactly.
        EXPECT_NEAR(StrToReal(qso.at(18)), 14.0 + i / 1000.0, 1e-6);
        EXPECT_EQ(qso.at(16), "SSB");
        EXPECT_EQ(qso.at(19), "Hans");
        EXPECT_EQ(qso.at(13), "S");
    }
    EXPECT_NE(ImportFailureText(tally), "");
}

// The old formats keep 0 for an end time never logged as well as for midnight: it becomes no end
// time, which the converted logbook can tell from a midnight logged later. A start at 0 is midnight.
TEST_F(OldConvertTest, AnOldEndTimeOfZeroBecomesNoEndTime) {
    AddLogbookListEntry("Hauptlog");
    const TDayNumber day = EncodeDayNumber(1, 2, 2000);
    // The three cases are a start at midnight with end 0, a QSO running over midnight (86340 is
    // 23:59:00, end 60 is 00:01) and an ordinary one from 01:00 to 01:05. An end earlier than the
    // start is kept as it is.
    MakeOldLogbook("LB990001.DAT", {{"DL1ABC", day, 0, 14.0, "SSB", "Hans", 0},
                                    {"F5XYZ", day, 86340, 14.0, "SSB", "Pierre", 60},
                                    {"G4ABC", day, 3600, 14.0, "SSB", "John", 3900}});
    TTakeOverOptions options;
    options.SourceIndex = 2;
    EXPECT_EQ(TakeOverZalixData(options).QsosAdded, 3);
    const auto projects = Projects();
    ASSERT_EQ(projects.size(), 2u);
    std::map<std::string, std::vector<std::string>> times;
    // Field 44 is the start with seconds, 28 the start in hours and minutes, and 37 the end time,
    // which is empty when there is none.
    for (auto& qso : Qsos(projects[1].first, {2, 44, 28, 37}))
        times[qso[2]] = {qso[44], qso[28], qso[37]};
    const std::map<std::string, std::vector<std::string>> expected = {
        {"DL1ABC", {"00:00:00", "00:00", ""}},
        {"F5XYZ", {"23:59:00", "23:59", "00:01"}},
        {"G4ABC", {"01:00:00", "01:00", "01:05"}}};
    EXPECT_EQ(times, expected);
}

TEST_F(OldConvertTest, ThePreviousVersionsLogbooksKeepTheirNamesAndAwardFiles) {
    // Logbooks 2 to 6 exist, so the converted one becomes number 7.
    for (int i = 2; i <= 6; ++i)
        ASSERT_TRUE(AddImportProject("Vorhanden " + std::to_string(i)));
    ASSERT_TRUE(OpenPreviousLogbookListFile());
    for (int i = 1; i <= 3; ++i) {
        PreviousLogbookListFile->ClearRecord();
        PutText(PreviousLogbookListBuffer->Name, 0, "Altlog " + std::to_string(i));
        PutText(PreviousLogbookListBuffer->Logbook.FileName, 0, "LBQV000" + std::to_string(i) + ".DAT");
        // The list has records of variable length, so the length is set for each record before it
        // is added.
        PreviousLogbookListFile->SetVarRecLength(ProjectFixedLength);
        PreviousLogbookListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Only the third old logbook is left in the list.
    for (int i = 0; i < 2; ++i) {
        // Reads the first record anew each time, because after a delete the next entry has become
        // the first. "Altlog 1" and "Altlog 2" go and "Altlog 3" remains.
        PreviousLogbookListFile->ReadFirst(1);
        PreviousLogbookListFile->DeleteRecord(DmStay);
    }
    ClosePreviousLogbookListFile();
    // The remaining entry is now first in the list but its file carries number 3, so a conversion
    // that went by list position would look for the wrong logbook and award files.
    MakeOldLogbook("LBQV0003.DAT", {{"DL1ABC", EncodeDayNumber(3, 4, 2005), 3600, 7.05, "CW", "Karl"}});
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the conversion needs it.
    std::ofstream(Dir.File("DXCC0003.DAT"), std::ios::binary) << "award of 3";
    std::ofstream(Dir.File("DXCC0003.IX"), std::ios::binary) << "index of 3";

    TTakeOverOptions options;
    options.SourceIndex = 3;
    const TImportTally tally = TakeOverVersion2Data(options);
    EXPECT_TRUE(tally.Ok()) << ImportFailureText(tally);
    EXPECT_EQ(tally.LogbooksMade, 1);
    const auto projects = Projects();
    ASSERT_EQ(projects.back().first, 7);
    EXPECT_EQ(projects.back().second, "Altlog 3");
    // The award file follows its logbook from the old number 3 to the new number 7. Its contents
    // show that it was carried over and not created afresh, and the old names are gone afterwards.
    EXPECT_EQ(ReadAll(Dir.File("DXCC0007.DAT")), "award of 3");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("DXCC0003.DAT")));
    EXPECT_FALSE(std::filesystem::exists(Dir.File("DXCC0003.IX")));
    const auto qsos = Qsos(7, {2, 19, 44});
    ASSERT_EQ(qsos.size(), 1u);
    EXPECT_EQ(qsos[0].at(2), "DL1ABC");
    EXPECT_EQ(qsos[0].at(19), "Karl");
    EXPECT_EQ(qsos[0].at(44), "01:00:00");
}

TEST_F(OldConvertTest, TheOldCallListOnlyFillsWhatTheNewOneLacks) {
    ASSERT_TRUE(OpenCallListFile());
    CallListFile->ClearRecord();
    PutText(CallListBuffer->Callsign, 0, "DL1ABC");
    ListExtraFieldPut(1, "NEU");
    // The length comes from the tagged fields, so it must be computed after the extra field has
    // been put in; otherwise "NEU" would not be covered by the stored record.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    CloseCallListFile();
    ASSERT_TRUE(OpenOldCallListFile());
    struct TOld {
        const char* Call;
        std::vector<std::pair<int, std::string>> Texts;
    } olds[] = {{"DL1ABC", {{29, "ALT1"}, {22, "ALT2"}}}, {"DL2XYZ", {{85, "W1VIA"}, {299, "Lang"}}}};
    for (const TOld& old : olds) {
        OldCallListFile->ClearRecord();
        PutText(OldCallListBuffer, 4, old.Call);
        for (const auto& [offset, text] : old.Texts)
            PutText(OldCallListBuffer, offset, text);
        OldCallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseOldCallListFile();

    EXPECT_EQ(ConvertOldCallList(true), 0);
    // The old call list file is gone after the conversion, so it cannot be taken over a second
    // time.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QVCBUCH.DAT")));
    ASSERT_TRUE(OpenCallListFile());
    CallListFile->ReadFind(1, PadStr("DL1ABC", 10));
    ASSERT_EQ(DbShellStatus, 0);
    // Field 1 was already filled and keeps "NEU" against "ALT1", while the empty field 2 takes
    // "ALT2": the merge is decided field by field, not by record.
    EXPECT_EQ(ListExtraFieldGet(1), "NEU");
    EXPECT_EQ(ListExtraFieldGet(2), "ALT2");
    CallListFile->ReadFind(1, PadStr("DL2XYZ", 10));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ListExtraFieldGet(16), "W1VIA");
    EXPECT_EQ(ListExtraFieldGet(6), "Lang");
    CloseCallListFile();
}

// The 98 conversion in place fills the call list from each QSO: the locator and QTH only for a station
// worked under its home call, the other station data whatever the call's suffix.
TEST_F(OldConvertTest, TheNinetyEightConversionCarriesStationDataIntoTheCallList) {
    // Describes the 721-byte record of the older format with its own key builder, so the test can
    // write such a file itself.
    const TCatalogueFile entry{"", false, 721, 721,
                               {{8, true}, {22, false}, {8, true}, {8, true}, {16, true}, {4, true},
                                {4, true}, {1, true}, {1, true}, {16, true}, {4, true}, {8, true}},
                               0, false, Zalix98QsoKeyBuilder};
    TDbFile* file = nullptr;
    void* buffer = nullptr;
    // The old records go into a file with the name of logbook 1's own data file, because this
    // conversion works in place instead of making a new logbook.
    ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, "LB000001", "LB000001.DAT"));
    struct TOld98 {
        const char* Call;
        TTimeOfDay Time;
        const char* Locator;
        const char* Name;
        const char* Qth;
    } olds[] = {{"DL1ABC", 3600, "JO31", "Hans", "Essen"},
                {"DL2XYZ/P", 7200, "JO40", "Eva", "Berg"},
                {"DL1ABC/P", 9000, "JN48", "", "Alm"}};
    for (const TOld98& old : olds) {
        file->ClearRecord();
        auto* record = static_cast<uint8_t*>(buffer);
        PutText(record, 8, old.Call);
        const TDayNumber day = 36600;
        std::memcpy(record + 51, &day, 4);
        std::memcpy(record + 55, &old.Time, 4);
        PutText(record, 23, old.Locator);
        PutText(record, 111, old.Name);
        PutText(record, 132, old.Qth);
        PutText(record, 153, "DL9VIA");
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << old.Call;
    }
    ReleaseDataFile(file, buffer, 721);

    ASSERT_TRUE(OpenQsoFile(1, 1));
    const TImportTally tally = ConvertZalix98File(false);
    CloseQsoFile(1, 1);
    EXPECT_EQ(tally.QsosAdded, 3);
    EXPECT_TRUE(tally.Ok());
    // The file in the old format is kept under the extension D98, next to the converted one.
    EXPECT_TRUE(std::filesystem::exists(Dir.File("LB000001.D98")));
    EXPECT_EQ(Qsos(CurrentLogbookNumber, {2}).size(), 3u);

    ASSERT_TRUE(OpenCallListFile());
    // The call list is searched by the call without suffix, padded to 10 characters, so the QSOs
    // with DL1ABC and DL1ABC/P share one entry.
    CallListFile->ReadFind(1, PadStr("DL1ABC", 10));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ListExtraFieldGet(7), "JO31") << "the home-call QSO's locator, not the portable one's";
    EXPECT_EQ(ListExtraFieldGet(15), "Essen");
    EXPECT_EQ(ListExtraFieldGet(4), "Hans") << "an empty name leaves the stored one";
    EXPECT_EQ(ListExtraFieldGet(16), "DL9VIA");
    CallListFile->ReadFind(1, PadStr("DL2XYZ", 10));
    // An entry exists although the station was worked only as DL2XYZ/P. It has the name, but JO40
    // and "Berg" are left out since they belong to the portable location.
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ListExtraFieldGet(4), "Eva");
    EXPECT_EQ(ListExtraFieldGet(7), "") << "worked portable only";
    EXPECT_EQ(ListExtraFieldGet(15), "");
    CloseCallListFile();
}

} // namespace
