// The window-side helpers of GlobRout that need no window: typed dates and times, the decimal comma
// of typed numbers and what the desktop may open.
#include "components/globrout.h"
#include "components/kdedit.h"
#include "core/settings.h"
#include "platform/os/osclock.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Pins the clock to 12 December 2026, because the missing parts of a typed date come from today's
// date and the expected texts would otherwise change from day to day.
class TypedDate : public testing::Test {
protected:
    void SetUp() override {
        OsSetClockOverride([] {
            TOsLocalTime t;
            t.Year = 2026;
            t.Month = 12;
            t.Day = 12;
            t.Hour = 10;
            t.DayOfWeek = 6;
            return t;
        });
    }
    // The override outlives the fixture object, so it is taken back here; otherwise later tests in
    // the same process would still see 2026.
    void TearDown() override { OsSetClockOverride(nullptr); }
};

// The number of digits decides how a text is split. One or two digits are a day of the current
// month if such a day exists; 45 is none, so it becomes 4 May. Three digits give a two-digit day
// and a one-digit month (125 is 12 May), and five digits add a two-digit year. Of those years 04
// becomes 2004, while 72 and 95 become 1972 and 1995. Seven digits fit no pattern and come back
// unchanged.
TEST_F(TypedDate, CompletesEachLengthWithTodaysParts) {
    const struct {
        const char* Typed;
        const char* Result;
    } cases[] = {
        {"0", "12.12.2026"},
        {"00", "12.12.2026"},
        {"5", "05.12.2026"},
        {"05", "05.12.2026"},
        {"31", "31.12.2026"},
        {"45", "04.05.2026"},
        {"4.5", "04.05.2026"},
        {"125", "12.05.2026"},
        {"1.12", "01.12.2026"},
        {"12.5", "12.05.2026"},
        {"1205", "12.05.2026"},
        {"12.05", "12.05.2026"},
        {"12504", "12.05.2004"},
        {"12595", "12.05.1995"},
        {"12.05.", "12.05.2026"},
        {"1.5.04", "01.05.2004"},
        {"120504", "12.05.2004"},
        {"120595", "12.05.1995"},
        {"12.5.04", "12.05.2004"},
        {"1.05.04", "01.05.2004"},
        {"12052004", "12.05.2004"},
        {"12.05.04", "12.05.2004"},
        {"12.05.72", "12.05.1972"},
        {"12.05.2004", "12.05.2004"},
        // A full year needs only the missing zeros.
        {"5.3.2024", "05.03.2024"},
        {"15.3.2024", "15.03.2024"},
        {"5.12.2024", "05.12.2024"},
        {"", ""},
        {"1205202", "1205202"},
        {"12.05.20041", "12.05.20041"},
        // Not validated: an impossible day is written as typed.
        {"3505", "35.05.2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompleteDateText(c.Typed), c.Result) << c.Typed;
}

// 930 is read as a one-digit hour with two-digit minutes and gains its zero, while a bare 12 or 1
// is not expanded to a full hour.
TEST(TypedTime, CompletesToHoursAndMinutes) {
    const struct {
        const char* Typed;
        const char* Result;
    } cases[] = {
        {"9:30", "09:30"},
        {"9.30", "09:30"},
        {"0930", "09:30"},
        {"930", "09:30"},
        {"12:30", "12:30"},
        {"12", "12"},
        {"1", "1"},
        {"", ""},
        // A separator after two digits or in three characters makes no clear time: left as typed.
        {"12:3", "12:3"},
        {"9.3", "9.3"},
        {"9:3", "9:3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompleteTimeText(c.Typed), c.Result) << c.Typed;
}

TEST(DecimalComma, ReadsEitherSeparator) {
    const struct {
        const char* Text;
        double Value;
    } valid[] = {{"-3,5", -3.5}, {",5", 0.5},     {"1,05", 1.05}, {"12,", 12},  {"3.5", 3.5},
                 {"-0,5", -0.5}, {" -3,5", -3.5}, {"7", 7},       {"1e3", 1000}};
    for (const auto& c : valid) {
        // Both start at -1, which no case expects, so a call that leaves either one untouched
        // fails.
        double value = -1;
        int code = -1;
        ValRealComma(c.Text, value, code);
        EXPECT_EQ(code, 0) << c.Text;
        EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
    }
    // A leading blank is accepted above, but a trailing one is an error, as are a second separator
    // and an empty text. Here code starts at 0, so the call has to set the error itself and also
    // reset value from -1 to 0.
    for (const char* text : {"a,5", "1,5x", "abc", "", "3.5 ", "1.2.3"}) {
        double value = -1;
        int code = 0;
        ValRealComma(text, value, code);
        EXPECT_NE(code, 0) << text;
        EXPECT_EQ(value, 0) << text;
    }
}

// Makes a temporary directory the data directory. Its subdirectory serves both as a step inside a
// path and as a target that exists but is no regular file.
class OpenTarget : public testing::Test {
protected:
    void SetUp() override {
        // DataDirectory is global, so the old value must be kept before it is replaced; TearDown
        // puts it back.
        Saved = DataDirectory;
        DataDirectory = Dir.Path();
        // The unnamed stream is closed at the end of this statement, so the file is on disk before
        // a test looks for it.
        std::ofstream(Dir.File("karte.jpg")) << "x";
        std::filesystem::create_directory(Dir.File("bilder"));
    }
    void TearDown() override { DataDirectory = Saved; }
    TTempDir Dir;
    std::string Saved;
};

TEST_F(OpenTarget, OpensWebAndMailAddresses) {
    EXPECT_EQ(ShellOpenTarget("http://www.darc.de/").toString(), "http://www.darc.de/");
    // Blanks around the text are dropped and the scheme comes back in lower case.
    EXPECT_EQ(ShellOpenTarget(" HTTPS://example.org/a?b=c ").scheme(), "https");
    EXPECT_EQ(ShellOpenTarget("mailto:dl1abc@example.org").toString(), "mailto:dl1abc@example.org");
}

TEST_F(OpenTarget, OpensExistingRegularFiles) {
    EXPECT_EQ(ShellOpenTarget(Dir.File("karte.jpg")).toLocalFile().toStdString(), Dir.File("karte.jpg"));
    // Relative and Windows-style names are taken in the data directory, in any case.
    EXPECT_EQ(ShellOpenTarget("KARTE.JPG").toLocalFile().toStdString(), Dir.File("karte.jpg"));
    EXPECT_EQ(ShellOpenTarget("bilder\\..\\karte.jpg").isValid(), true);
}

// A refusal shows as an invalid URL. A permitted scheme with nothing behind it is refused too, a
// web name without a scheme is not completed to an address, and an existing directory does not
// count as a file.
TEST_F(OpenTarget, RefusesEverythingElse) {
    for (const char* text : {"", "ftp://example.org/", "file:///etc/passwd", "javascript:alert(1)",
                             "smb://server/share", "http://", "mailto:", "www.darc.de", "fehlt.txt", "bilder",
                             "C:\\karte.jpg", "; rm -rf /", "karte.jpg; ls"})
        EXPECT_FALSE(ShellOpenTarget(text).isValid()) << text;
    EXPECT_FALSE(ShellOpenTarget(Dir.Path()).isValid());
}

} // namespace
