// Fuzzy matching of names, places and descriptions whose spellings differ: the score is the weighted
// share, in percent, of the search text's letter groups (3-grams and a longer gram size) that occur in
// the candidate. Texts are Windows-1252 bytes, at most 255 characters.
#pragma once

#include <cstdint>
#include <string>

// Copies text (cut to capacity) into normalized: a..z to capitals; characters 0..47, 58..63, '[' and
// ']' to blanks; the capital umlauts (Windows and DOS code) to small ones; everything else unchanged.
// Returns the length of the copy + 1.
int FuzzyNormalize(const std::string& text, std::string& normalized, int capacity = 255);

// Counts the n-grams (n >= 2) of text[0 .. lengthPlusOne - 2] that occur in haystack; returns
// count * n and sets weight to n times the grams looked at. A gram whose last-but-one character is a
// blank while its first is not straddles a word end: it and the n - 3 grams after it are skipped.
int FuzzyCountGrams(const std::string& haystack, const std::string& text, int lengthPlusOne, int n,
                    int& weight);

// True when candidate matches search with a score of at least 14 percent; percent is then the score
// rounded (halves to even) and scoreText that number right-aligned in three places, cut to
// scoreCapacity. Otherwise percent is 0 and scoreText empty.
bool FuzzyMatch(const std::string& search, const std::string& candidate, uint8_t& percent,
                std::string& scoreText, size_t scoreCapacity = 255);
