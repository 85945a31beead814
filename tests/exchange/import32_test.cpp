// Import of the earlier product's 32-bit logbooks: a set made by the test-only writer of the API
// tests and filled through the library itself, imported into new own-format logbooks.
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "exchange/import32.h"
#include "logapi/zalix32api.h"
#include "tests/exchange/import_fixture.h"
#include "tests/logapi/zalix_writer.h"

// The writer's sources belong to the API tests' binary; this binary takes them in here.
#include "tests/logapi/zalix_writer.cpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

// Writes a length byte followed by the characters, without a terminator. The field must have room
// for the text plus one byte, as its size is not known here.
void SetShort(unsigned char* field, const std::string& text) {
    field[0] = static_cast<uint8_t>(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

// Allocated with malloc, because AddQsos releases the comments with free.
char* LongText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Days since 30 December 1899 plus the time as the fraction.
double DateTimeOf(int y, int m, int d, int hour, int minute) {
    // EncodeDayNumber takes day, month, year, the reverse of this function's own order. The time
    // 10:15 becomes 36900 / 86400, about 0.427 of a day.
    return static_cast<double>(EncodeDayNumber(d, m, y) - EncodeDayNumber(30, 12, 1899)) +
           (hour * 3600 + minute * 60) / 86400.0;
}

TQSO ApiQso(const std::string& call, double start) {
    TQSO q;
    // Clears the comment pointers too, so AddQsos can free those that were not set.
    std::memset(&q, 0, sizeof q);
    q.StartTime = start;
    q.EndTime = -1;
    // -1 stands for no frequency; the import turns it into "0", as the second QSO of the first
    // test shows.
    q.Frequency = ZalixLongDoubleToExtended(-1.0L);
    q.FrequencyRx = ZalixLongDoubleToExtended(-1.0L);
    q.QslSent = ' ';
    q.QslRcvd = ' ';
    SetShort(q.Call, call);
    SetShort(q.CallKey, call.substr(0, 6));
    return q;
}

class Import32Test : public TImportTest {
protected:
    TTempDir Set;

    void AddQsos(uint16_t logbook, std::vector<TQSO>& qsos) {
        TLogbuchHandle handle = nullptr;
        ASSERT_EQ(OpenLogbuch(Set.Path().c_str(), logbook, &handle), 0);
        for (TQSO& q : qsos) {
            EXPECT_EQ(AddQSO(handle, &q), 0);
            // The texts are released once the QSO has been added, but the pointers in the caller's
            // vector stay as they were. The same vector must therefore not be passed in a second
            // time.
            std::free(q.Comment);
            std::free(q.Comment2);
            std::free(q.CallComment);
        }
        EXPECT_EQ(CloseLogbuch(handle), 0);
    }

    // Field values of every QSO of the current logbook, in the order stored.
    std::vector<std::map<int, std::string>> Qsos(std::initializer_list<int> fields) {
        std::vector<std::map<int, std::string>> result;
        EXPECT_TRUE(OpenQsoFile(1, 1));
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            result.emplace_back();
            // The index creates the entry for this field number and the call fills it in place, so
            // callers look values up by number and the order of the list does not matter.
            for (int f : fields)
                GetQsoField(1, static_cast<TQsoFieldNo>(f), 1, result.back()[f]);
        }
        DbShellStatus = 0;
        CloseQsoFile(1, 1);
        return result;
    }

    std::vector<std::string> ProjectNames() {
        std::vector<std::string> names;
        ProjectFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            names.push_back(GetShortStr(CurrentProject->Name, 20));
            ProjectFile->ReadNext(1);
        }
        // The loop ends only on a status other than 0, which is reset so that it is not taken for
        // an error later.
        DbShellStatus = 0;
        return names;
    }

    // On success the project's record stays loaded and its number becomes the current one, which
    // Qsos relies on. If the name is not found, CurrentLogbookNumber keeps its value.
    bool MakeCurrent(const std::string& name) {
        ProjectFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            if (GetShortStr(CurrentProject->Name, 20) == name) {
                CurrentLogbookNumber = CurrentProject->ProjectNumber;
                return true;
            }
            ProjectFile->ReadNext(1);
        }
        DbShellStatus = 0;
        return false;
    }
};

TEST(Import32Comments, JoinsTheTwoLongTexts) {
    // The separator appears only when both texts are present.
    EXPECT_EQ(JoinApiComments("A", "B"), "A, B");
    EXPECT_EQ(JoinApiComments("", "B"), "B");
    EXPECT_EQ(JoinApiComments("A", ""), "A");
    EXPECT_EQ(JoinApiComments("", ""), "");
}

TEST_F(Import32Test, EveryLogbookOfTheSetBecomesAnOwnLogbook) {
    TWriterOptions options;
    // Only entries 1 and 4 are expected as logbooks. Entry 2 has 0 as its second value and entry 3
    // has a name of blanks.
    options.Logbooks = {{1, 2, "Hauptlog"}, {2, 0, "Nie angelegt"}, {3, 2, "  "}, {4, 2, "Contest"}};
    WriteLogbookSet(Set.Path(), options);
    std::vector<TQSO> main;
    // The blanks around this call, the report and the state must be gone after the import. The
    // state is also put in capitals, while the call keeps its small letters.
    TQSO first = ApiQso("dl1abc ", DateTimeOf(2021, 3, 1, 10, 15));
    first.Frequency = ZalixLongDoubleToExtended(14074.0L);
    first.Comment = LongText("A");
    first.Comment2 = LongText("B");
    SetShort(first.RstSent, "59 ");
    SetShort(first.State, " ny");
    SetShort(first.QslVia, "W1VIA");
    first.QslSent = 'S';
    first.CqZone = 14;
    first.ItuZone = 28;
    main.push_back(first);
    TQSO second = ApiQso("DL2XYZ", DateTimeOf(2021, 3, 2, 23, 59));
    second.Comment2 = LongText("B");
    main.push_back(second);
    AddQsos(1, main);
    std::vector<TQSO> contest{ApiQso("OH2AB", DateTimeOf(2022, 1, 1, 0, 0))};
    AddQsos(4, contest);

    const TImportTally tally = ImportZalix32Logbooks(Set.Path());
    EXPECT_TRUE(tally.Ok()) << ImportFailureText(tally);
    EXPECT_EQ(tally.LogbooksMade, 2);
    EXPECT_EQ(tally.QsosAdded, 3);
    // "Import" is the project the fixture made; the new ones follow in the order of the set.
    EXPECT_EQ(ProjectNames(), (std::vector<std::string>{"Import", "Hauptlog", "Contest"}));
    // The first project is the current logbook afterwards.
    EXPECT_EQ(CurrentLogbookNumber, 1);

    ASSERT_TRUE(MakeCurrent("Hauptlog"));
    auto qsos = Qsos({2, 1, 44, 18, 41, 29, 30, 8, 36, 13, 4, 21});
    ASSERT_EQ(qsos.size(), 2u);
    EXPECT_EQ(qsos[0][2], "dl1abc");
    EXPECT_EQ(qsos[0][1], "01.03.2021");
    EXPECT_EQ(qsos[0][44], "10:15:00");
    // The stored value is the API's divided by 1000, so 14074 becomes 14.074. It is compared with
    // a tolerance because it is converted from text.
    EXPECT_NEAR(StrToReal(qsos[0][18]), 14.074, 1e-9);
    EXPECT_EQ(qsos[0][41], "0");
    EXPECT_EQ(qsos[0][29], "A, B");
    EXPECT_EQ(qsos[0][30], "59");
    EXPECT_EQ(qsos[0][8], "NY");
    EXPECT_EQ(qsos[0][36], "W1VIA");
    EXPECT_EQ(qsos[0][13], "S");
    EXPECT_EQ(qsos[0][4], "14");
    EXPECT_EQ(qsos[0][21], "28");
    EXPECT_EQ(qsos[1][2], "DL2XYZ");
    EXPECT_EQ(qsos[1][44], "23:59:00");
    EXPECT_EQ(qsos[1][18], "0");
    EXPECT_EQ(qsos[1][29], "B");
}

TEST_F(Import32Test, ALogbookThatCannotBeOpenedLeavesNoEmptyLogbook) {
    TWriterOptions options;
    options.Logbooks = {{1, 2, "Hauptlog"}, {2, 2, "Kaputt"}};
    WriteLogbookSet(Set.Path(), options);
    std::vector<TQSO> main{ApiQso("DL1ABC", DateTimeOf(2021, 3, 1, 10, 15))};
    AddQsos(1, main);
    // Logbook 2's files are gone: the library cannot open it.
    for (const auto& entry : std::filesystem::directory_iterator(Set.Path() + "data"))
        if (entry.path().filename().string().rfind(LogFilePrefix(2), 0) == 0)
            std::filesystem::remove(entry.path());

    const TImportTally tally = ImportZalix32Logbooks(Set.Path());
    EXPECT_FALSE(tally.Ok());
    EXPECT_EQ(tally.LogbooksFailed, 1);
    // The project made for logbook 2 is taken back when its files cannot be opened, so only the
    // fixture's project and Hauptlog remain.
    EXPECT_EQ(tally.LogbooksRemoved, 1);
    EXPECT_EQ(ProjectNames(), (std::vector<std::string>{"Import", "Hauptlog"}));
    // The literal is split after \xFC because a hexadecimal escape takes in all hex digits that
    // follow, and the c of "cher" would become part of it.
    EXPECT_NE(ImportFailureText(tally).find("1 Logb\xFC"
                                            "cher konnten nicht gelesen"),
              std::string::npos);
}

TEST_F(Import32Test, AMissingSetIsReportedAsAFailure) {
    const TImportTally tally = ImportZalix32Logbooks(Set.Path() + "nothing");
    EXPECT_FALSE(tally.Ok());
    EXPECT_EQ(ProjectNames(), (std::vector<std::string>{"Import"}));
}

TEST_F(Import32Test, TwoThousandQsosArriveOnceEach) {
    // Without options the writer's set has a logbook 1 named Hauptlog, which the lines below use.
    WriteLogbookSet(Set.Path());
    std::vector<TQSO> qsos;
    for (int i = 0; i < 2000; ++i) {
        // Days stay within 1 to 28 so that they exist in each month. Start times repeat every 840
        // QSOs, so numbers 0 and 840 differ only in call and frequency and both must still arrive.
        TQSO q =
            ApiQso("DL" + std::to_string(i) + "AA", DateTimeOf(2020, 1 + i % 12, 1 + i % 28, i % 24, i % 60));
        q.Frequency = ZalixLongDoubleToExtended(7000.0L + i);
        qsos.push_back(q);
    }
    AddQsos(1, qsos);
    const TImportTally tally = ImportZalix32Logbooks(Set.Path());
    EXPECT_TRUE(tally.Ok());
    EXPECT_EQ(tally.QsosAdded, 2000);
    ASSERT_TRUE(MakeCurrent("Hauptlog"));
    std::map<std::string, int> calls;
    for (auto& qso : Qsos({2, 18}))
        ++calls[qso[2]];
    // A lost QSO would make this number smaller, and one stored twice would show as a count of 2
    // below.
    EXPECT_EQ(calls.size(), 2000u);
    for (const auto& [call, count] : calls)
        EXPECT_EQ(count, 1) << call;
}

} // namespace
