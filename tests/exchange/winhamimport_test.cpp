// WinHAM export import: the quoted fields, the completion from the call file by the whole call, the
// new or current logbook, and the open messages of missing files.
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/opdate.h"
#include "exchange/winhamimport.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// Each call cuts one field off the front of `rest`, so the order of the calls is the order of the
// fields. An empty quoted field and an exhausted string both give "". With no closing quote the
// result is "" too, but the opening quote is already consumed and the text behind it stays in
// `rest`.
TEST(WinHamFields, QuotedFieldsAreTrimmedAndUpperCased) {
    std::string rest = "\" dl1abc \",\"Hans\" , \"\"";
    EXPECT_EQ(TakeWinHamField(rest), "DL1ABC");
    EXPECT_EQ(TakeWinHamField(rest), "HANS");
    EXPECT_EQ(TakeWinHamField(rest), "");
    EXPECT_EQ(TakeWinHamField(rest), "");
    rest = "\"open";
    EXPECT_EQ(TakeWinHamField(rest), "");
    EXPECT_EQ(rest, "open");
}

TEST(WinHamFields, RstDatesAndCallLines) {
    EXPECT_EQ(WinHamRst("5.9.9+"), "599");
    EXPECT_EQ(WinHamRst("59+"), "59");
    EXPECT_EQ(WinHamRst("5.9.9.9"), "599.9");
    // Two-digit years are spread over two centuries: 99 gives 1999 and 03 gives 2003. A day the
    // month doesn't have yields BadDayNumber instead of rolling over into March.
    EXPECT_EQ(WinHamDate("05.09.99"), EncodeDayNumber(5, 9, 1999));
    EXPECT_EQ(WinHamDate("05.09.03"), EncodeDayNumber(5, 9, 2003));
    EXPECT_EQ(WinHamDate("05.09.1999"), EncodeDayNumber(5, 9, 1999));
    EXPECT_EQ(WinHamDate("31.02.99"), BadDayNumber);
    EXPECT_TRUE(WinHamCallLineMatches("\"DL1AB\",\"Karl\"", "DL1AB"));
    // The quotes belong to the comparison: a longer call that merely starts or ends with the
    // wanted one must not match.
    EXPECT_FALSE(WinHamCallLineMatches("\"DL1ABC\",\"Karl\"", "DL1AB"));
    EXPECT_FALSE(WinHamCallLineMatches("\"XDL1AB\",\"Karl\"", "DL1AB"));
}

class WinHamImportTest : public TImportTest {
protected:
    // Field values of every QSO of the current logbook by call.
    std::map<std::string, std::map<int, std::string>> Qsos(std::initializer_list<int> fields) {
        // Keyed by call, so two QSOs with the same call would share one entry and the later values
        // would win. An entry arises only when a field is stored; an empty field list therefore
        // gives an empty map.
        std::map<std::string, std::map<int, std::string>> result;
        EXPECT_TRUE(OpenQsoFile(1, 1));
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string call;
            GetQsoField(1, 2, 1, call);
            for (int f : fields)
                GetQsoField(1, static_cast<TQsoFieldNo>(f), 1, result[call][f]);
        }
        // The loop runs until a read fails; the status is cleared so that this expected end isn't
        // carried into later database calls.
        DbShellStatus = 0;
        CloseQsoFile(1, 1);
        return result;
    }

    // The quotes make `line` non-empty even after an empty first field, so the comma is never
    // lost: {"", "a"} gives "","a".
    std::string Line(std::initializer_list<const char*> fields) {
        std::string line;
        for (const char* f : fields)
            line += std::string(line.empty() ? "" : ",") + "\"" + f + "\"";
        return line;
    }
};

TEST_F(WinHamImportTest, ImportsIntoANewLogbookCompletedFromTheCallFile) {
    TTempDir source;
    // Binary mode keeps the written "\r\n" as it is on every platform.
    std::ofstream(source.File("log.txt"), std::ios::binary)
        << Line({"dl1ab", "05.09.99", "12:34", "12:40", "ssb", "14.2", "5.9.9+", "57", "",        "",  "", "",
                 "jo40",  "dl9via",   "x",     "x",     "14",  "28",   "DL",     "EU", "eu -001", "by"})
        << "\r\n"
        << Line({"DL1ABC", "06.09.1999", "13:00", "13:05", "CW", "7.01", "599", "579",
                 "589",    "Hamburg",    "JO53",  "",      "",   "",     "-",   "-",
                 "",       "",           "",      "",      "",   ""})
        << "\r\n";
    // DL1ABC stands before dl1ab on purpose: a search by prefix would complete DL1AB with Karl
    // from Kiel.
    std::ofstream(source.File("CALL.TMP"), std::ios::binary)
        << Line({"DL1ABC", "Karl", "Kiel", "", "JO54", "M01", "", "", "", "", "", "", "33", "27", "OH", "AF"})
        << "\r\n"
        << Line({"dl1ab", "Hans", "Berlin", "", "JO62", "D01"}) << "\r\n";
    Responder.AnswerButton("&Ja");
    const TImportTally tally = ImportWinHamFiles(source.Path());
    EXPECT_TRUE(tally.Ok());
    EXPECT_EQ(tally.QsosAdded, 2);
    EXPECT_EQ(tally.LogbooksMade, 1);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Daten in eine neue Logbuchdatei importieren?"});
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Log aus Winham");
    // The import leaves the new logbook current, which is why Qsos() below reads the imported
    // records.
    EXPECT_NE(CurrentLogbookNumber, 1);

    auto qsos = Qsos({1, 44, 37, 16, 30, 31, 20, 6, 42, 36, 12, 13, 4, 21, 3, 5, 10, 8, 19, 7});
    ASSERT_EQ(qsos.size(), 2u);
    const auto& ab = qsos["DL1AB"];
    EXPECT_EQ(ab.at(1), "05.09.1999");
    EXPECT_EQ(ab.at(44), "12:34:00");
    EXPECT_EQ(ab.at(37), "12:40");
    EXPECT_EQ(ab.at(16), "SSB");
    EXPECT_EQ(ab.at(31), "599");
    // The ninth column is empty here, so the eighth, 57, is kept. For DL1ABC the ninth holds 589
    // and takes precedence over 579.
    EXPECT_EQ(ab.at(30), "57");
    EXPECT_EQ(ab.at(42), "JO40");
    EXPECT_EQ(ab.at(36), "DL9VIA");
    // An "x" in the log becomes J in field 12 but S in field 13, while "-" becomes N in both.
    EXPECT_EQ(ab.at(12), "J");
    EXPECT_EQ(ab.at(13), "S");
    // The blank and the hyphen of "eu -001" are removed.
    EXPECT_EQ(ab.at(10), "EU001");
    EXPECT_EQ(ab.at(8), "BY");
    // Completed from its own call line, not from DL1ABC's.
    EXPECT_EQ(ab.at(19), "HANS");
    EXPECT_EQ(ab.at(20), "BERLIN");
    EXPECT_EQ(ab.at(6), "JO62");
    EXPECT_EQ(ab.at(7), "D01");
    const auto& abc = qsos["DL1ABC"];
    EXPECT_EQ(abc.at(1), "06.09.1999");
    EXPECT_EQ(abc.at(30), "589");
    EXPECT_EQ(abc.at(12), "N");
    EXPECT_EQ(abc.at(13), "N");
    EXPECT_EQ(abc.at(19), "KARL");
    // The QSO's own values stay; the call file fills only what is missing.
    EXPECT_EQ(abc.at(20), "HAMBURG");
    EXPECT_EQ(abc.at(6), "JO53");
    EXPECT_EQ(abc.at(4), "33");
    EXPECT_EQ(abc.at(5), "AF");
}

TEST_F(WinHamImportTest, MissingFilesAreReportedAndNothingIsMade) {
    TTempDir source;
    // One answer for each of the two imports, as each stops at its first missing file.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    const TImportTally noLog = ImportWinHamFiles(source.Path());
    EXPECT_FALSE(noLog.Ok());
    std::ofstream(source.File("LOG.TMP")) << Line({"DL1AB", "05.09.99"}) << "\n";
    const TImportTally noCall = ImportWinHamFiles(source.Path());
    EXPECT_FALSE(noCall.Ok());
    // The texts of both runs add up, and no logbook question is among them. The literals are split
    // after \xF6 because a hex escape takes in all following hex digits, and the "ff" would become
    // part of it.
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Datei LOG.TMP oder LOG.TXT"
                                                           "\r\n"
                                                           "konnte nicht ge\xF6"
                                                           "ffnet werden",
                                                           "Datei CALL.TMP oder CALL.TXT"
                                                           "\r\n"
                                                           "konnte nicht ge\xF6"
                                                           "ffnet werden"}));
    EXPECT_EQ(CurrentLogbookNumber, 1);
}

TEST_F(WinHamImportTest, IntoTheCurrentLogbookMarksItForTheFileUpdate) {
    TTempDir source;
    std::ofstream(source.File("LOG.TMP")) << Line({"DL1AB", "05.09.99", "10:00"}) << "\n";
    // A single blank line is enough for the call file to count as present; it completes nothing.
    std::ofstream(source.File("CALL.TMP")) << "\n";
    // Cleared and stored first, so that the 255 checked below can only come from the import. The
    // index is a raw byte offset into the project record and depends on its layout.
    reinterpret_cast<uint8_t*>(CurrentProject)[4877] = 0;
    ASSERT_TRUE(WriteCurrentProject());
    Responder.AnswerButton("&Nein");
    const TImportTally tally = ImportWinHamFiles(source.Path());
    EXPECT_TRUE(tally.Ok());
    EXPECT_EQ(CurrentLogbookNumber, 1);
    EXPECT_EQ(Project()[4877], 255);
    // One field has to be requested, or the map would stay empty whatever was imported.
    EXPECT_EQ(Qsos({2}).size(), 1u);
}

} // namespace
