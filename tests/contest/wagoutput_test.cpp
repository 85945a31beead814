/*
 * Checks what is written for a WAG log: the cover sheet, the e-log, STF and ADIF files, and the
 * printed lists. A test creates a log header, optionally stores band sums and QSOs, and runs the
 * writers, which take their data from the shared header record and the open QSO file. Text goes
 * into a string and is compared with a fixture file, while printed output goes to a recording
 * printer that keeps each text with its page and position. NewWagLog() has to come first, since
 * the other helpers change the records it sets up.
 */
#include "contest/contesttext.h"
#include "contest/wagoutput.h"
#include "contest/wagrules.h"
#include "engine/opstring.h"
#include "tests/contest/contestoutput_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <random>

namespace {

// Holds the WAG logs and comparisons shared by the tests. Its helpers work on the current header
// and QSO file, so their order matters.
class TWagOutputTest : public TContestOutputTest {
protected:
    void SetUp() override {
        TContestOutputTest::SetUp();
        // An ASSERT in the base class leaves that function alone and not this one, so the failure
        // has to be asked for before going on.
        if (HasFatalFailure()) return;
        ProgLanguage = 1;
    }

    // A WAG log of the entrant kind, with the score the logging window stored.
    void NewWagLog(char kind, uint8_t category = 3) {
        // NewLog() leaves the new header in the shared buffer. The fields set below change that
        // buffer and are not written to the file, so a test that reopens the log has to call
        // UpdateRecord() itself.
        NewLog('W', category);
        TContestHeaderRec& h = ContestHeaderRec();
        h.EntrantKind = kind;
        SetFieldStr(h.LogName, "WAG 2005");
    }

    // Puts the band sums directly into the header: 5 QSOs, 3 multipliers and 21 points, so a score
    // of 63. They are fixed numbers and are not worked out from the QSOs a test adds.
    void SetScore() {
        TContestHeaderRec& h = ContestHeaderRec();
        const uint16_t qsos[5] = {3, 2, 0, 0, 0};
        const uint16_t mults[5] = {2, 1, 0, 0, 0};
        const int32_t points[5] = {11, 10, 0, 0, 0};
        for (size_t k = 0; k < 5; ++k) {
            h.BandQsos[k] = qsos[k];
            h.BandMults[k] = mults[k];
            h.BandPoints[k] = points[k];
        }
    }

    // A German entrant's small log: 80 m, a QSY entry, 40 m with a QSO without multiplier and one in
    // RTTY.
    void AddGermanQsos() {
        TQso q;
        q.Call = "F5ABC";
        q.Sent = "599B01";
        q.Rcvd = "599012";
        q.DxccPrefix = "F";
        q.Mult1 = "F";
        q.Points = 5;
        q.Serial = 1;
        q.NameQth = "Jean;Paris";
        q.Frequency = 3.523f;
        q.QslSent = 'J';
        AddQso(q);
        // Starting from a fresh TQso keeps the name, frequency and QSL mark of the previous QSO
        // out of this one.
        q = TQso();
        q.Call = "DL2XYZ";
        q.Minute = 7;
        q.Mode = "SSB";
        // A two-digit report is filled up with a blank, so that the exchange still begins at the
        // fourth character.
        q.Sent = "59 B01";
        q.Rcvd = "59 A01";
        q.DxccPrefix = "DL";
        q.Mult1 = "DL";
        q.Serial = 2;
        AddQso(q);
        q = TQso();
        q.Call = "";
        q.Minute = 8;
        q.Sent = "";
        q.Rcvd = "";
        q.Points = 0;
        q.Serial = 0;
        // A band change is an ordinary record with a target band but no call, number, date or
        // time. The lists show it and the files must leave it out.
        q.QsyBand = 'c';
        q.NoDate = true;
        q.NoTime = true;
        AddQso(q);
        q = TQso();
        q.Call = "F6XYZ";
        q.Minute = 12;
        q.Band = 'c';
        q.Rcvd = "599103";
        q.DxccPrefix = "F";
        // Has points but no Mult1, which gives the ADIF file its "-" in the multiplier field.
        q.Points = 5;
        q.Serial = 3;
        q.QslRcvd = 'N';
        AddQso(q);
        q = TQso();
        q.Call = "OZ1AB";
        q.Minute = 20;
        q.Band = 'c';
        q.Mode = "RTTY";
        q.Rcvd = "599007";
        q.DxccPrefix = "OZ";
        q.Mult1 = "OZ";
        q.Points = 5;
        q.Serial = 4;
        AddQso(q);
    }

    // The text with today's date and time, which the fixtures leave as placeholders.
    static std::string Placeholders(std::string text) {
        for (const auto& [value, mark] : {std::pair<std::string, std::string>{"14.12.2026", "<TODAY>"},
                                          std::pair<std::string, std::string>{"15:30", "<NOW>"}}) {
            // The search goes on from the place of the last replacement. It comes to an end
            // because neither mark contains the text it replaces.
            for (size_t at = text.find(value); at != std::string::npos; at = text.find(value, at))
                text.replace(at, value.size(), mark);
        }
        return text;
    }

    void ExpectFixture(const std::string& name, const std::string& actual) {
        const std::string expected = Fixture(name);
        EXPECT_EQ(Placeholders(actual), expected) << name << " written:\n" << Placeholders(actual);
    }

    // Returns a file's text without writing a file. The null printer selects text output; the
    // printed log book passes a printer and a null string instead.
    static std::string Export(uint8_t kind) {
        std::string text;
        ExportWagLog(kind, &text, nullptr, 1, 1.0L, 1);
        return text;
    }
};

// With no QSOs the outputs must still be complete: the frames, headings and zero counts appear,
// with nothing between them.
TEST_F(TWagOutputTest, EmptyLogGivesZeroCounts) {
    NewWagLog(WagGermanEntrant);
    std::string cover;
    WriteWagSummary(&cover, nullptr, 1, 1.0L, 1);
    ExpectFixture("wag_empty.SUM", cover);
    const std::string stf = Export(WagLogStf);
    ExpectFixture("wag_empty.STF", stf);
    const std::vector<std::string> lines = Lines(stf);
    ASSERT_GE(lines.size(), 2u);
    // The opening and closing lines of the QSO list are the last two lines, so there is nothing
    // between them.
    EXPECT_EQ(lines[lines.size() - 2], "QsoList");
    EXPECT_EQ(lines.back(), "EndQSOList");
    // The printed lists have their headers and empty band sections.
    TRecordingPrinter printer(100000);
    WriteWagDupList(printer, 5, 10, 254.0L);
    const std::vector<std::string> texts = printer.TextsOf(1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], PadStr("WAG Contest Duplicate Check List   DL1ABC", 65) + "Page :   1");
    EXPECT_EQ(texts[1], std::string(texts[0].size(), '_'));
    int sections = 0;
    for (const std::string& t : texts)
        if (t.find("[C - CW, S - SSB]") != std::string::npos) ++sections;
    EXPECT_EQ(sections, 5);
}

// Runs one log through the cover sheet and the three file formats, so a difference in a fixture
// points to the writer concerned.
TEST_F(TWagOutputTest, GermanEntrantFiles) {
    NewWagLog(WagGermanEntrant);
    SetScore();
    AddGermanQsos();
    std::string cover;
    WriteWagSummary(&cover, nullptr, 1, 1.0L, 1);
    ExpectFixture("wag_german.SUM", cover);
    ExpectFixture("wag_german.ALL", Export(WagLogELog));
    ExpectFixture("wag_german.STF", Export(WagLogStf));
    const std::string adif = Export(WagLogAdif);
    ExpectFixture("wag_german.ADI", adif);
    // The number in an ADIF tag is the length of the value: "40m" has three characters.
    EXPECT_NE(adif.find("<BAND:3>40m "), std::string::npos);
    EXPECT_NE(adif.find("<MULT:1>-"), std::string::npos);
    // No file gets a line for the band change.
    for (const uint8_t kind : {WagLogELog, WagLogStf, WagLogAdif})
        EXPECT_EQ(Export(kind).find("QSY"), std::string::npos) << int(kind);
}

// A listener's log names two stations per entry, the one heard and the one it was working.
TEST_F(TWagOutputTest, ListenerFiles) {
    SwlNumber = "DE-1234";
    NewWagLog(WagListener, 7);
    TQso q;
    q.Call = "DL2XYZ";
    q.Sent = "59 A01";
    q.Rcvd = "";
    q.Mode = "SSB";
    // Mult3 carries the call of the station being worked, which the ADIF file gives as CALL_WKD.
    q.Mult3 = "F5ABC";
    q.Mult1 = "A";
    q.Points = 1;
    AddQso(q);
    // The same TQso is used again, so report, mode and points carry over. The station worked is
    // cleared to cover an entry without one.
    q.Call = "DK3AA";
    q.Mult3 = "";
    q.Mult1 = "";
    q.Minute = 9;
    q.Serial = 2;
    AddQso(q);
    std::string cover;
    WriteWagSummary(&cover, nullptr, 1, 1.0L, 1);
    ExpectFixture("wag_listener.SUM", cover);
    ExpectFixture("wag_listener.ALL", Export(WagLogELog));
    ExpectFixture("wag_listener.STF", Export(WagLogStf));
    EXPECT_NE(Export(WagLogAdif).find("<CALL_WKD:5>F5ABC "), std::string::npos);
}

// The language follows the entrant kind: ProgLanguage is still 1, as in the tests with German
// texts, but the cover comes out in English.
TEST_F(TWagOutputTest, ForeignEntrantCoverIsEnglish) {
    OwnCall = "F5ABC";
    NewWagLog(WagForeignEntrant, 1);
    SetScore();
    std::string cover;
    WriteWagSummary(&cover, nullptr, 1, 1.0L, 1);
    ExpectFixture("wag_foreign.SUM", cover);
    // The stored sums give 2 + 1 = 3 multipliers and 11 + 10 = 21 points, and 3 x 21 = 63.
    EXPECT_NE(cover.find("Final Score:  3 Multi x 21  Points = 63  Points"), std::string::npos);
    // The STF category of item a.
    EXPECT_NE(Export(WagLogStf).find("\r\nCategory     Single operator - allbands - CW bis 100 Watt\r\n"),
              std::string::npos);
}

TEST_F(TWagOutputTest, PrintedCoverCarriesTheSignatureLine) {
    NewWagLog(WagGermanEntrant);
    TRecordingPrinter printer(100000);
    // Left margin 57, 254 dots per inch and a line height of 20. One centimetre is 254 / 2.54 =
    // 100 dots, which is where the first line is expected.
    WriteWagSummary(nullptr, &printer, 57, 254.0L, 20);
    const std::vector<std::string> texts = printer.TextsOf(1);
    bool signature = false;
    for (const std::string& t : texts)
        if (t.find("Unterschrift _______________") != std::string::npos) signature = true;
    EXPECT_TRUE(signature);
    // One centimetre from the top, at the left margin.
    ASSERT_FALSE(printer.Texts.empty());
    EXPECT_EQ(printer.Texts[0].Y, 100);
    EXPECT_EQ(printer.Texts[0].X, 57);
}

// Prints the four lists from the same small log, each on a recorder of its own, so that the texts
// of one list do not mix with those of another.
TEST_F(TWagOutputTest, PrintedLists) {
    NewWagLog(WagGermanEntrant);
    AddGermanQsos();
    {
        TRecordingPrinter printer(100000);
        // The list writers take the line height before the resolution, while the cover and the log
        // book take them the other way round.
        WriteWagDupList(printer, 5, 10, 254.0L);
        const std::vector<std::string> texts = printer.TextsOf(1);
        const auto has = [&](const std::string& text) {
            return std::find(texts.begin(), texts.end(), text) != texts.end();
        };
        // Calls are listed in alphabetical order within a band: DL2XYZ comes before F5ABC although
        // it was logged later. Each entry is the mode letter, a dash and the call in 15 columns.
        EXPECT_TRUE(has("S-" + PadStr("DL2XYZ", 15) + "C-" + PadStr("F5ABC", 15)))
            << ::testing::PrintToString(texts);
        EXPECT_TRUE(has("C-" + PadStr("F6XYZ", 15) + "??" + PadStr("OZ1AB", 15)));
    }
    {
        TRecordingPrinter printer(100000);
        WriteWagMultList(printer, 5, 10, 254.0L);
        const std::vector<std::string> texts = printer.TextsOf(1);
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts[1], "Multi   80 m         40 m         20 m         15 m         10 m         ");
        // Rows in prefix order, the first holding the first QSO's call.
        EXPECT_EQ(texts[3], PadStr("DL", 8) + PadStr("DL2XYZ", 13) + std::string(52, ' '));
        // F6XYZ has no Mult1 but still fills the 40 m column, so the list goes by the QSO's
        // prefix. A row is 8 + 5 x 13 = 73 characters wide.
        EXPECT_EQ(texts[4],
                  PadStr("F", 8) + PadStr("F5ABC", 13) + PadStr("F6XYZ", 13) + std::string(39, ' '));
        EXPECT_EQ(texts[5],
                  PadStr("OZ", 8) + std::string(13, ' ') + PadStr("OZ1AB", 13) + std::string(39, ' '));
        EXPECT_EQ(texts.size(), 6u);
    }
    {
        TRecordingPrinter printer(100000);
        WriteWagBandList(printer, 5, 10, 254.0L);
        const std::vector<std::string> texts = printer.TextsOf(1);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "         *** QSY 40 m -Band ***"), texts.end())
            << ::testing::PrintToString(texts);
        EXPECT_NE(std::find(texts.begin(), texts.end(),
                            "     1 CW  19.03.05 14:05 F5ABC          599B01    599012    F        5"),
                  texts.end())
            << ::testing::PrintToString(texts);
    }
    {
        TRecordingPrinter printer(100000);
        ExportWagLog(WagLogPrinted, nullptr, &printer, 5, 254.0L, 10);
        const std::vector<std::string> texts = printer.TextsOf(1);
        EXPECT_EQ(texts[0], PadStr("WAG Contest Logbook   DL1ABC", 65) + "Page :   1");
        EXPECT_NE(
            std::find(texts.begin(), texts.end(), "             " + std::string("        *** QSY 40 m***")),
            texts.end())
            << ::testing::PrintToString(texts);
    }
}

// Uses a page so short that the log book has to break several times, and checks the header and the
// lower limit on each page.
TEST_F(TWagOutputTest, PrintedLogBookRepeatsItsHeaderOnEveryPage) {
    NewWagLog(WagGermanEntrant);
    for (int i = 0; i < 30; ++i) {
        TQso q;
        q.Call = "F5A" + std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i);
        q.Minute = i;
        q.Serial = i + 1;
        AddQso(q);
    }
    // Room for 12 lines below the one-centimetre top.
    TRecordingPrinter printer(100 + 12 * 10);
    ExportWagLog(WagLogPrinted, nullptr, &printer, 5, 254.0L, 10);
    // The 30 QSOs alone would fill three pages of 12 lines. The header repeated on each page takes
    // lines away from them, so at least four are needed.
    EXPECT_GE(printer.Page, 4);
    for (int page = 1; page <= printer.Page; ++page) {
        const std::vector<std::string> texts = printer.TextsOf(page);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0],
                  PadStr("WAG Contest Logbook   DL1ABC", 65) + "Page :" + FormatLongPicture("####", page));
        // A text may start no lower than 220, the height given to the printer, so with its line
        // height of 10 it may reach 230.
        for (const TRecordingPrinter::TText& t : printer.Texts)
            EXPECT_LE(t.Y + 10, 100 + 12 * 10 + 10);
    }
}

TEST_F(TWagOutputTest, DuplicateListHoldsFiveCallsPerLine) {
    NewWagLog(WagGermanEntrant);
    const char* const calls[] = {"DL1AA", "DL2BB", "DL3CC", "DL4DD", "DL5EE", "DL6FF", "DL7GGG/P"};
    int minute = 0;
    for (const char* call : calls) {
        TQso q;
        q.Call = call;
        q.Minute = ++minute;
        // One call in SSB among the CW ones shows that the mode letter belongs to the single call
        // and not to the line.
        q.Mode = minute == 2 ? "SSB" : "CW";
        AddQso(q);
    }
    TRecordingPrinter printer(100000);
    WriteWagDupList(printer, 5, 10, 254.0L);
    const std::vector<std::string> texts = printer.TextsOf(1);
    std::string first = "C-" + PadStr("DL1AA", 15) + "S-" + PadStr("DL2BB", 15);
    for (const char* call : {"DL3CC", "DL4DD", "DL5EE"})
        first += "C-" + PadStr(call, 15);
    // Five entries of 17 characters make 85, but a line ends after 80. The cut removes five blanks
    // behind the last call and none of its letters.
    const auto at = std::find(texts.begin(), texts.end(), first.substr(0, 80));
    ASSERT_NE(at, texts.end()) << ::testing::PrintToString(texts);
    ASSERT_NE(at + 1, texts.end());
    // The remaining two calls go on the next line, and the longer DL7GGG/P still fits its 15
    // columns.
    EXPECT_EQ(*(at + 1), "C-" + PadStr("DL6FF", 15) + "C-" + PadStr("DL7GGG/P", 15));
}

// Output names are built from the station's call, which may contain characters that have a meaning
// in a path.
TEST_F(TWagOutputTest, FileNamesStayInTheChosenFolder) {
    NewWagLog(WagGermanEntrant);
    OwnCall = "DL1ABC/P";
    EXPECT_EQ(WagOutputFileName(8), "DL1ABC_P.ALL");
    EXPECT_EQ(WagOutputFilter(9), "STF-Liste (*.STF)|DL1ABC_P.STF");
    EXPECT_EQ(
        WagOutputQuestion(7),
        "Geben Sie im folgenden Dialog an, wohin die E-Log - Deckblattdatei DL1ABC_P.SUM gespeichert werden "
        "soll.");
    // Dots are dropped and slashes become underscores, so "../../etc/x" turns into "__etc_x", a
    // plain name without any folder part.
    OwnCall = "../../etc/x";
    EXPECT_EQ(WagOutputFileName(10), "__etc_x.ADI");
    // Output number 3 is not written to a file, so it has no file name.
    EXPECT_EQ(WagOutputFileName(3), "");
    EXPECT_FALSE(IsWagFileOutput(6));
    // The message names the file written, not the default name.
    EXPECT_EQ(WagOutputCreatedText("/tmp/a/Mein Log.ALL"), "Datei Mein Log.ALL wurde erstellt.");
}

TEST_F(TWagOutputTest, WritesTheChosenFile) {
    NewWagLog(WagGermanEntrant);
    SetScore();
    AddGermanQsos();
    // SetScore() changed the header in memory only. The log is closed below and written out
    // afresh, so the sums must be in the file by then.
    ContestHeaderFile->UpdateRecord();
    ASSERT_EQ(DbShellStatus, 0);
    const std::string expected = Export(WagLogAdif);
    // The expected text was taken while the log was open. Closing it now shows that
    // WriteWagOutputFile() opens the log it needs; the flag is set to match the closed file.
    CloseContestQsoFile();
    QsoFileOpen = false;
    const std::string path = DataDirectory + "other name.ADI";
    EXPECT_EQ(WriteWagOutputFile(10, path), TContestFileResult::Complete);
    std::string written;
    ASSERT_TRUE(ReadTextFile(path, written));
    EXPECT_EQ(written, expected);
    // A folder that does not exist must be reported as a file that was not created.
    EXPECT_EQ(WriteWagOutputFile(10, DataDirectory + "missing/x.ADI"), TContestFileResult::NotCreated);
}

// Stored band points near the top of their 32-bit fields (a damaged or foreign log): the cover sheet
// and the STF header add them in 64 bits and show every total whole, never as stars.
TEST_F(TWagOutputTest, HugeStoredPointsAreSummedIn64BitsAndShownWhole) {
    NewWagLog(WagGermanEntrant);
    TContestHeaderRec& h = ContestHeaderRec();
    for (size_t k = 0; k < 5; ++k) {
        h.BandQsos[k] = 65535;
        h.BandMults[k] = 65535;
        // The five bands get slightly different values, 2147483647 down to 2147483643, so a band
        // shown in the wrong row would be noticed. Their sum is 5 x 2147483647 - 10 = 10737418225.
        h.BandPoints[k] = INT32_MAX - static_cast<int32_t>(k);
    }
    std::string cover;
    WriteWagSummary(&cover, nullptr, 1, 1.0L, 1);
    EXPECT_EQ(cover.find('*'), std::string::npos) << cover;
    const std::vector<std::string> lines = Lines(cover);
    // Finds a cover line by its beginning, ignoring the indentation, and returns an empty text if
    // there is none, which then fails the comparison.
    const auto line = [&](const std::string& start) {
        for (const std::string& l : lines)
            if (TrimWhite(l).rfind(start, 0) == 0) return TrimWhite(l);
        return std::string();
    };
    EXPECT_EQ(line("80 m"), "80 m      65535  2147483647    65535");
    EXPECT_EQ(line("10 m"), "10 m      65535  2147483643    65535");
    // The multipliers add up to 5 x 65535 = 327675, and this total times the points gives the
    // 3518383516876875 of the final score.
    EXPECT_EQ(line("Total"), "Total         0  10737418225   327675");
    EXPECT_EQ(line("Endergebnis:"),
              "Endergebnis:  327675 Multi x 10737418225 Punkte = 3518383516876875 Punkte");
    const std::string stf = Export(WagLogStf);
    EXPECT_NE(stf.find("ClaimedPts   10737418225\r\n"), std::string::npos) << stf;
    EXPECT_NE(stf.find("ClaimedMult  327675\r\n"), std::string::npos);
    EXPECT_NE(stf.find("ClaimedScore 3518383516876875\r\n"), std::string::npos);
}

// Seeded logs of random bytes in every field (the header and each QSO record): every output, printed
// or written, ends and reads and writes only inside its records.
TEST_F(TWagOutputTest, RandomLogsEndEveryOutput) {
    std::mt19937 random(93121);
    for (int round = 0; round < 40; ++round) {
        // Names the round in the message of a failing check. With the fixed seed the same round
        // can be run again.
        SCOPED_TRACE(round);
        // The three entrant kinds take turns: round 0 is German, round 1 foreign and round 2 a
        // listener, so each kind meets many different random logs.
        NewWagLog(round % 3 == 0 ? WagGermanEntrant : round % 3 == 1 ? WagForeignEntrant : WagListener);
        TContestHeaderRec& h = ContestHeaderRec();
        auto* header = reinterpret_cast<uint8_t*>(&h);
        // The fields before BandQsos keep their proper values. The kind is set again afterwards,
        // since the random bytes may have replaced it.
        for (size_t i = offsetof(TContestHeaderRec, BandQsos); i < sizeof h; ++i)
            header[i] = static_cast<uint8_t>(random());
        h.EntrantKind = round % 3 == 0 ? WagGermanEntrant : round % 3 == 1 ? WagForeignEntrant : WagListener;
        for (int n = 0; n < 12; ++n) {
            ContestLogFile->ClearRecord();
            TContestQsoRec& r = ContestQsoRec();
            auto* bytes = reinterpret_cast<uint8_t*>(&r);
            for (size_t i = offsetof(TContestQsoRec, Call); i < sizeof r; ++i)
                bytes[i] = static_cast<uint8_t>(random());
            // Every fourth record gets one of five real band letters and every third is kept from
            // being a band change, so the lists also have QSOs to print and do not just skip
            // random ones.
            if (n % 4 == 0) r.Band = "bcegi"[random() % 5];
            if (n % 3 == 0) r.QsyBand = 0;
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        std::string cover;
        WriteWagSummary(&cover, nullptr, 1, 1.0L, 1);
        EXPECT_FALSE(cover.empty());
        for (const uint8_t kind : {WagLogELog, WagLogStf, WagLogAdif})
            EXPECT_FALSE(Export(kind).empty()) << int(kind);
        // A height of 1000 instead of 100000 brings page breaks into the printed outputs as well.
        TRecordingPrinter printer(1000);
        WriteWagSummary(nullptr, &printer, 5, 254.0L, 10);
        WriteWagDupList(printer, 5, 10, 254.0L);
        WriteWagMultList(printer, 5, 10, 254.0L);
        WriteWagBandList(printer, 5, 10, 254.0L);
        ExportWagLog(WagLogPrinted, nullptr, &printer, 5, 254.0L, 10);
        // The next round creates a new log, so this round's QSO file has to be closed first.
        CloseContestQsoFile();
        QsoFileOpen = false;
    }
}

} // namespace
