// Whether a text file is UTF-8: the readers take a file for UTF-8 only when every byte beyond ASCII
// stands in a well-formed sequence, and read it as Windows-1252 otherwise.
#pragma once

#include <string_view>

// Checks a piece of text, line by line as it is read: sawMultibyte once it holds a sequence, invalid
// once a byte stands in none (overlong forms, surrogates and code points past Unicode's end included).
void CheckUtf8(std::string_view text, bool& sawMultibyte, bool& invalid);
