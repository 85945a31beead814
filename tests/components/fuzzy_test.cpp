#include "components/fuzzy.h"

#include <gtest/gtest.h>

TEST(FuzzyNormalize, FoldsCaseUmlautsAndPunctuation) {
    struct {
        std::string Text, Expected;
    } cases[] = {
        {"M\xFCller", "M\xFCLLER"},
        {"M\xDCLLER", "M\xFCLLER"},
        {"\xC4\xD6\xDC\xE4\xF6\xFC\xDF", "\xE4\xF6\xFC\xE4\xF6\xFC\xDF"}, // Windows umlauts; sharp s stays
        {"\x8E\x99\x9A", "\x84\x94\x81"},                                 // DOS umlauts
        {"Dr. (Berlin)", "DR   BERLIN "},
        {"a:b;c<d=e>f?g@h", "A B C D E F G@H"},
        {"[x]^_\\{}", " X ^_\\{}"},
        {"0123456789", "0123456789"},
        {std::string("\t\n\0/", 4), "    "},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        EXPECT_EQ(FuzzyNormalize(c.Text, out), int(c.Expected.size()) + 1) << c.Text;
        EXPECT_EQ(out, c.Expected) << c.Text;
    }
    std::string out;
    EXPECT_EQ(FuzzyNormalize("abcdef", out, 3), 4);
    EXPECT_EQ(out, "ABC");
}

TEST(FuzzyCountGrams, CountsGramsFoundAndSkipsThoseAcrossAWordEnd) {
    int weight = -1;
    EXPECT_EQ(FuzzyCountGrams(" ABC", "ABCD", 5, 3, weight), 3); // ABC found, BCD not
    EXPECT_EQ(weight, 6);
    // "B C" ends a word: skipped. "AB " and " CD" count.
    EXPECT_EQ(FuzzyCountGrams("AB  CD", "AB CD", 6, 3, weight), 6);
    EXPECT_EQ(weight, 6);
    // For 5-grams "ABC D" and the two grams after it are skipped, even when the haystack has them.
    EXPECT_EQ(FuzzyCountGrams("BC DE+C DEF+DEFGH", "ABC DEFGH", 10, 5, weight), 5);
    EXPECT_EQ(weight, 10);
    // Only the first lengthPlusOne - 1 characters take part; a text too short gives nothing.
    EXPECT_EQ(FuzzyCountGrams("XYZ", "ABXYZ", 4, 3, weight), 0);
    EXPECT_EQ(weight, 3);
    EXPECT_EQ(FuzzyCountGrams("AB", "AB", 3, 3, weight), 0);
    EXPECT_EQ(weight, 0);
    // Two-letter grams never hit the skip rule.
    EXPECT_EQ(FuzzyCountGrams("A ", "A B", 4, 2, weight), 2);
    EXPECT_EQ(weight, 4);
}

TEST(FuzzyMatch, ScoresAndThreshold) {
    struct {
        std::string Search, Candidate;
        bool Match;
        int Percent;
        std::string Text;
    } cases[] = {
        {"M\xFCller", "M\xDCLLER", true, 100, "100"},
        {"MUELLER", "M\xFCller", true, 20, " 20"},
        {"Schmidt", "SCHMITT", true, 47, " 47"}, // 46.67
        {"meier", "Meyer", true, 24, " 24"},     // 23.53
        {"Dr. Meier", "DR MEIER", true, 89, " 89"},
        {"(Berlin)", "Berlin", true, 79, " 79"},
        {"DL", "ADLER", true, 100, "100"}, // two letters: the pair alone decides
        {"DL", "DK", false, 0, ""},
        {"D", "D", false, 0, ""},
        {"", "ABC", false, 0, ""},
        {"Meier", "", false, 0, ""},
        // 22 letters, 7 of their 20 3-grams and none of the 5-grams: 21 / 150 = 14.0 exactly.
        {"ABCDEFGHIJKLMNOPQRSTUV", "ABC DEF GHI JKL MNO PQR STU", true, 14, " 14"},
        // 14 letters, 4 of 12 3-grams: 12 / 86 = 13.95, which would round to 14 but is no match.
        {"ABCDEFGHIJKLMN", "ABC DEF GHI JKL", false, 0, ""},
    };
    for (const auto& c : cases) {
        uint8_t percent = 77;
        std::string text = "old";
        EXPECT_EQ(FuzzyMatch(c.Search, c.Candidate, percent, text), c.Match)
            << c.Search << " / " << c.Candidate;
        EXPECT_EQ(percent, c.Percent) << c.Search << " / " << c.Candidate;
        EXPECT_EQ(text, c.Text) << c.Search << " / " << c.Candidate;
    }
}

TEST(FuzzyMatch, LongCandidatesNeverMatchAndTheScoreTextIsCut) {
    uint8_t percent = 0;
    std::string text;
    std::string candidate = "Meier" + std::string(245, 'x');
    EXPECT_TRUE(FuzzyMatch("Meier", candidate, percent, text));
    EXPECT_FALSE(FuzzyMatch("Meier", candidate + "x", percent, text));
    EXPECT_EQ(text, "");

    EXPECT_TRUE(FuzzyMatch("Meier", "MEIER", percent, text, 2));
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(text, "10");
}
