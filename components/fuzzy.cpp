/*
 * Scores how much of a search text reappears in a candidate. FuzzyMatch normalizes both texts, has
 * FuzzyCountGrams count two gram sizes and compares their pooled share with the threshold.
 */
#include "components/fuzzy.h"

#include "engine/opstring.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MatchThreshold = 14;
// The candidate gets a leading blank and must still fit a text of 255 characters with room to spare.
constexpr size_t LongestCandidate = 250;

} // namespace

int FuzzyNormalize(const std::string& text, std::string& normalized, int capacity) {
    normalized = text.substr(0, size_t(std::max(capacity, 0)));
    for (char& ch : normalized) {
        unsigned char c = ch;
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c <= 47 || (c >= 58 && c <= 63) || c == '[' || c == ']')
            c = ' ';
        else if (c == 142) // DOS code page: Ä Ö Ü
            c = 132;
        else if (c == 153)
            c = 148;
        else if (c == 154)
            c = 129;
        else if (c == 0xC4 || c == 0xD6 || c == 0xDC) // Windows: Ä Ö Ü
            c += 0x20;
        ch = char(c);
    }
    return int(normalized.size()) + 1;
}

int FuzzyCountGrams(const std::string& haystack, const std::string& text, int lengthPlusOne, int n,
                    int& weight) {
    weight = 0;
    if (n < 2) return 0;
    int length = std::min(lengthPlusOne - 1, int(text.size()));
    int count = 0;
    int i = 0; // 0-based start of the gram
    while (i + n <= length) {
        const char* gram = text.data() + i;
        // With n = 5 and "ABCD EFGH" the gram "BCD E" at 1 jumps to 4, so the next gram is "
        // EFGH". For n = 2 both tests read the same character, so this branch is not taken and i
        // still advances.
        if (gram[n - 2] == ' ' && gram[0] != ' ') {
            i += n - 2;
            continue;
        }
        weight += n;
        if (haystack.find(gram, 0, size_t(n)) != std::string::npos) ++count;
        ++i;
    }
    return count * n;
}

bool FuzzyMatch(const std::string& search, const std::string& candidate, uint8_t& percent,
                std::string& scoreText, size_t scoreCapacity) {
    percent = 0;
    scoreText.clear();
    if (candidate.size() > LongestCandidate) return false;

    std::string s, c;
    int sLength = FuzzyNormalize(search, s);
    FuzzyNormalize(candidate, c);
    // Lets a search gram that starts with a blank also match the candidate's first word.
    c.insert(c.begin(), ' ');
    // sLength is the length + 1: six characters or more use 5-grams, shorter texts 2-grams.
    int n = sLength - 1 >= 6 ? 5 : 2;

    int w3 = 0, wn = 0;
    int h3 = FuzzyCountGrams(c, s, sLength, 3, w3);
    int hn = FuzzyCountGrams(c, s, sLength, n, wn);
    // "BERLIN" weighs 4 * 3 + 2 * 5 = 22; "BERN" shares just "BER", so 300 / 22 = 13.6 is no
    // match. A search text of one character has no grams and scores 0.
    double score = w3 + wn > 0 ? double(h3 + hn) * 100 / double(w3 + wn) : 0;
    if (score < MatchThreshold) return false;

    percent = uint8_t(std::nearbyint(score));
    scoreText = FormatLongPicture("###", percent).substr(0, scoreCapacity);
    return true;
}
