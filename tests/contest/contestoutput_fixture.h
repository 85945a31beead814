// Tests on the contest outputs: a contest log with its QSO file open, the own station and address
// set, the clock fixed at 14.12.2026 15:30, and helpers that add QSOs and read fixture files.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestexport.h"
#include "contest/contestrec.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "platform/os/osclock.h"
#include "tests/contest/contest_fixture.h"
#include "tests/support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Prepares what a contest output reads: a fixed clock, the global station data, a setup record
// with the address and, after NewLog, a log whose header and configuration are in the buffers.
// Tests call NewLog first, then AddQso for each record, and pass DokDefinition or a variant of it
// to the writer. Text output is checked with Lines and Fixture, printed output with
// TRecordingPrinter. The records live in shared buffers, so the content behind a reference changes
// with the next read or clear.
class TContestOutputTest : public TContestFilesTest {
protected:
    void SetUp() override {
        TContestFilesTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the setup would go on after the failure.
        if (HasFatalFailure()) return;
        OsSetClockOverride([] {
            TOsLocalTime t;
            t.Year = 2026;
            t.Month = 12;
            t.Day = 14;
            t.Hour = 15;
            t.Minute = 30;
            // The weekday is not derived from the date and has to be changed with it; 14 December
            // 2026 is a Monday.
            t.DayOfWeek = 1;
            return t;
        });
        OwnCall = "DL1ABC";
        OwnName = "Hans Muster";
        SwlNumber = "DE-1234";
        OwnLocator = "JO62QM";
        ASSERT_TRUE(OpenSetupFile());
        SetupFile->ClearRecord();
        SetFieldStr(SetupBuffer->OwnStreet, "Hauptstr. 1");
        SetFieldStr(SetupBuffer->OwnTown, "12345 Musterstadt");
        SetupFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetupFile();
    }
    void TearDown() override {
        // The QSO file is closed before the base class tears down its own part. The globals below
        // are emptied, not set back to earlier values.
        if (QsoFileOpen) CloseContestQsoFile();
        OsSetClockOverride(nullptr);
        OwnCall.clear();
        OwnName.clear();
        SwlNumber.clear();
        OwnLocator.clear();
        TContestFilesTest::TearDown();
    }

    // Adds a log of the code, leaves its header and configuration in the buffers and opens its QSO file.
    void NewLog(ContestCode code, uint8_t category = 1) {
        const int32_t number = AddLog(code, "Testcontest 2005", EncodeDayNumber(19, 3, 2005));
        // AddLog has already stored the header; finding it by log number makes it the current
        // record, so the changes below go to it.
        ContestHeaderFile->ReadFind(3, LongToKey5(number));
        ASSERT_EQ(DbShellStatus, 0);
        TContestHeaderRec& h = ContestHeaderRec();
        SetFieldStr(h.OwnCallInLog, "DL1ABC");
        SetFieldStr(h.OwnDok, "B01");
        h.Category = category;
        ContestHeaderFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(EnsureContestConfigRecord(number));
        ASSERT_TRUE(OpenContestQsoFile(number));
        QsoFileOpen = true;
    }

    // The defaults form a complete 80 m CW QSO on the day of the log, so a test sets only the
    // fields it is about.
    struct TQso {
        std::string Call;
        int Day = 19, Month = 3, Year = 2005;
        int Hour = 14, Minute = 5;
        char Band = 'b';
        std::string Mode = "CW";
        std::string Sent = "599B01";
        std::string Rcvd = "599V01";
        uint16_t Points = 1;
        int32_t Serial = 1;
        std::string Dok;
        std::string Mult1, Mult2, Mult3;
        std::string DxccPrefix;
        std::string NameQth;
        std::string Locator;
        float Frequency = 0;
        char QslSent = 0;
        char QslRcvd = 0;
        char QsyBand = 0;
        bool NoDate = false;
        bool NoTime = false;
    };

    void AddQso(const TQso& q) {
        // The buffer may still hold the previous record, and fields not set below, such as
        // Continent, would carry over from it.
        ContestLogFile->ClearRecord();
        TContestQsoRec& r = ContestQsoRec();
        SetFieldStr(r.Call, q.Call);
        r.QsoDate = q.NoDate ? 0 : EncodeDayNumber(q.Day, q.Month, q.Year);
        r.QsoTime = q.NoTime ? 0 : HMSToSeconds(q.Hour, q.Minute, 0);
        r.Band = q.Band;
        SetFieldStr(r.Mode, q.Mode);
        PutSentExchange(r, q.Sent);
        PutRcvdExchange(r, q.Rcvd);
        r.Points = q.Points;
        r.Serial = q.Serial;
        r.BandSerial = q.Serial;
        r.BandSerial2 = q.Serial;
        // The DOK is stored in two fields: "ABCDEFG" gives "ABCDEF" in Dok and "G" in DokTail,
        // while up to six characters leave DokTail cleared.
        SetFieldStr(r.Dok, q.Dok.substr(0, std::min<size_t>(q.Dok.size(), 6)));
        if (q.Dok.size() > 6) SetFieldStr(r.DokTail, q.Dok.substr(6));
        SetFieldStr(r.Mult1, q.Mult1);
        SetFieldStr(r.Mult2, q.Mult2);
        SetFieldStr(r.Mult3, q.Mult3);
        SetFieldStr(r.DxccPrefix, q.DxccPrefix);
        SetFieldStr(r.NameQth, q.NameQth);
        SetFieldStr(r.Locator, q.Locator);
        r.Frequency = q.Frequency;
        r.QslSent = q.QslSent;
        r.QslRcvd = q.QslRcvd;
        r.QsyBand = q.QsyBand;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // A definition of two bands (80 m, 40 m), modes SSB and CW, exchange part 2 a DOK both ways.
    static TContestDefinition DokDefinition() {
        TContestDefinition d;
        d.ContestName = "Testcontest 2005";
        d.ModeNames = {"SSB", "CW"};
        d.Bands = "bc";
        d.RcvdKinds = {ExchDok, 0, 0};
        d.SentKinds = {ExchDok, 0, 0};
        d.Categories = {{"1. Allgemein", 0}, {"2. QRP", 0}};
        for (int e = 1; e <= 7; ++e)
            d.Outputs.set(static_cast<size_t>(e));
        return d;
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            // Only "\r\n" ends a line. "a\r\nb\r\n" gives "a" and "b" without an empty last line,
            // because start then equals the size; an empty line in the middle is kept.
            const size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back(text.substr(start));
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    static std::string Fixture(const std::string& name) {
        // Binary mode keeps the line ends as stored. A missing file fails the test here and gives
        // an empty string.
        std::ifstream in(FixturePath("contest/" + name), std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Tells TearDown whether to close the QSO file. A test that closes the file itself must reset
    // it.
    bool QsoFileOpen = false;
};

// A printer that records what is drawn: one entry per text with its page, position and boldness.
class TRecordingPrinter : public TContestPrintTarget {
public:
    struct TText {
        int Page;
        int X, Y;
        bool Bold;
        std::string Text;
    };
    explicit TRecordingPrinter(int pageHeight) : Height(pageHeight) {}
    void DrawText(int x, int y, const std::string& text) override {
        // Page and boldness are copied at drawing time, so a later SetBold or NewPage does not
        // alter earlier entries.
        Texts.push_back({Page, x, y, Bold, text});
    }
    void SetBold(bool bold) override { Bold = bold; }
    int PageHeight() const override { return Height; }
    int PageNumber() const override { return Page; }
    // Nothing here breaks pages by itself: a text below the page height is recorded as drawn, so
    // tests can detect it.
    void NewPage() override { ++Page; }

    std::vector<std::string> TextsOf(int page) const {
        std::vector<std::string> result;
        for (const TText& t : Texts)
            if (t.Page == page) result.push_back(t.Text);
        return result;
    }

    std::vector<TText> Texts;
    int Height;
    int Page = 1;
    bool Bold = false;
};
