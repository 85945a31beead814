/*
 * Turns a print condition into one line of text and back, so that a list box can hold it.
 * ConditionLine and ConditionOfLine share fixed columns of 20 and 15 characters, so a change to
 * one needs the same change in the other.
 */
#include "labels/labelcond.h"

#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cctype>

namespace {

const char* const OperatorTexts[8] = {
    "       =       ", "      <>       ", "       <       ",    "       >       ",
    "     leer",       "  nicht leer",    "    enth\xE4lt    ", " enth\xE4lt nicht ",
};

} // namespace

std::string OperatorText(int op) {
    return op >= 0 && op < 8 ? OperatorTexts[op] : std::string();
}

std::string ConditionLine(const std::string& heading, int fieldIndex, int op, const std::string& value) {
    const std::string index = " (" + FormatLongPicture("##", fieldIndex) + ")";
    return PadStr(heading.substr(0, 20 - index.size()) + index, 20) + OperatorText(op) + value;
}

std::string ConditionLineHeading(const std::string& line) {
    return TrimWhite(line.substr(0, 20));
}

TFilterCondition ConditionOfLine(const std::string& line) {
    const std::string first = ConditionLineHeading(line);
    int index = -1;
    if (first.size() >= 3 && first.back() == ')') {
        // In "Call ( 2)" the two characters before the parenthesis are " 2", which trims to 2.
        const std::string digits = TrimWhite(first.substr(first.size() - 3, 2));
        if (!digits.empty() && std::isdigit(static_cast<unsigned char>(digits.back())) &&
            (digits.size() == 1 || std::isdigit(static_cast<unsigned char>(digits[0]))))
            index = std::stoi(digits);
    }
    // Both sides are padded to 15 because the texts for the two empty tests are shorter, and
    // trailing blanks may be missing.
    const std::string opPart = PadStr(line.size() > 20 ? line.substr(20, 15) : std::string(), 15);
    int op = -1;
    for (int k = 0; k < 8; ++k)
        if (PadStr(OperatorTexts[k], 15) == opPart) op = k;
    const std::string value = line.size() > 35 ? line.substr(35) : std::string();
    return MakeFilterCondition(static_cast<int8_t>(op), value, static_cast<uint8_t>(index < 0 ? 255 : index));
}
