// The shortcuts of the text and date helpers give what the general way gives: the stored date and time
// forms against the same pictures with other separators (read the general way), trimming against the
// plain definition.
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Texts of the stored form's length from these characters at every place, seeded.
std::vector<std::string> Texts(size_t length, const std::string& alphabet, int count) {
    // The fixed seed gives the same texts on each run, so a text that fails once fails again. The
    // alphabet must not be empty, as its size is the divisor below.
    std::mt19937 random(4711);
    std::vector<std::string> texts;
    for (int n = 0; n < count; ++n) {
        std::string t(length, ' ');
        for (char& c : t)
            c = alphabet[random() % alphabet.size()];
        texts.push_back(t);
    }
    return texts;
}

TEST(StoredFormShortcuts, DatesReadAsThroughThePicture) {
    // Both sides of each limit: a leap day in a leap year and in a common one, day or month 0,
    // month 13, and texts too short, too long, signed or blank-padded.
    std::vector<std::string> texts = {"15.03.2024",
                                      "29.02.2024",
                                      "29.02.2023",
                                      "31.04.2024",
                                      "00.01.2000",
                                      "01.00.2000",
                                      "01.13.2000",
                                      "31.12.9999",
                                      "01.01.0000",
                                      "01.01.0001",
                                      "1.3.2024  ",
                                      " 1.03.2024",
                                      "01.03.2024",
                                      "01-03-2024",
                                      "01.03.24",
                                      "01.03.20245",
                                      "+1.03.2024",
                                      "01.0a.2024",
                                      ""};
    // Positions 2 and 5 are overwritten with points, so "0123456789" becomes "01.34.6789": the
    // shape is right, while day and month are often out of range.
    for (const std::string& t : Texts(10, "0123456789", 3000))
        texts.push_back(t.substr(0, 2) + "." + t.substr(3, 2) + "." + t.substr(6));
    // Each place is one of eight characters, so both points are in place in about 1 of 64 texts,
    // some 47 of the 3000. The others test how a broken shape is read.
    for (const std::string& t : Texts(10, "0123 .-x", 3000))
        texts.push_back(t);
    for (const std::string& t : texts)
        EXPECT_EQ(ParseDayNumber("dd.mm.yyyy", t), ParseDayNumber("dd/mm/yyyy", t)) << '"' << t << '"';
    // The loop only shows that both ways agree, which they would also do if both were wrong alike.
    // This ties the result to a known day.
    EXPECT_EQ(ParseDayNumber("dd.mm.yyyy", "15.03.2024"), EncodeDayNumber(15, 3, 2024));
}

TEST(StoredFormShortcuts, TimesReadAsThroughThePicture) {
    std::vector<std::string> texts = {"09:05:07", "23:59:59", "24:00:00", "12:60:00", "12:00:60",
                                      "00:00:00", "9:05:07 ", " 9:05:07", "09:05",    "09:05:070",
                                      "+9:05:07", "0a:05:07", ""};
    for (const std::string& t : Texts(8, "0123456789", 3000))
        texts.push_back(t.substr(0, 2) + ":" + t.substr(3, 2) + ":" + t.substr(6));
    for (const std::string& t : Texts(8, "0125 :-x", 3000))
        texts.push_back(t);
    for (const std::string& t : texts)
        EXPECT_EQ(ParseTimeSeconds("hh:mm:ss", t), ParseTimeSeconds("hh.mm.ss", t)) << '"' << t << '"';
    EXPECT_EQ(ParseTimeSeconds("hh:mm:ss", "09:05:07"), HMSToSeconds(9, 5, 7));
}

TEST(StoredFormShortcuts, TrimWhiteRemovesBlanksAndTabsAtBothEnds) {
    const auto plain = [](const std::string& text) {
        const size_t first = text.find_first_not_of(" \t");
        // A text of nothing but blanks and tabs must leave here, as substr throws when it starts
        // at npos.
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    std::mt19937 random(22);
    for (int n = 0; n < 5000; ++n) {
        std::string t(random() % 9, ' ');
        for (char& c : t)
            c = std::string(" \t\0a\n\xA0", 6)[random() % 6];
        EXPECT_EQ(TrimWhite(t), plain(t));
    }
}

} // namespace
