/*
 * Moves values between the edit's text and program variables. SetValue drops a value whose kind
 * does not suit the DataType, and otherwise passes it to WriteText, WriteInteger or WriteReal,
 * which format it and set the text. GetValue goes the other way through ReadText or ReadReal, and
 * ReadReal leaves integer types to ReadInteger. Number texts are checked by strict scanners that
 * return a position code, and the readers turn a nonzero code into 0. For dtDouble and dtExtended
 * the last value is remembered by both directions, so that writing it back leaves the text alone.
 */
#include "components/kdedit.h"

#include "engine/opstring.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr char SlashedZeroChar = '\xD8';

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The standard decimal conversion of a whole text: leading blanks, a sign, digits, an optional
// decimal point with digits and an exponent; nothing may follow. Code 0 when valid, else the
// 1-based position of the first character that does not fit.
int ValStandardReal(const std::string& text, long double& value) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on one side of the point are enough, so "5." and ".5" pass, while a lone "-" or "."
    // fails just past itself.
    if (digits == 0) return static_cast<int>(i) + 1;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const size_t first = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        // An exponent mark needs digits of its own: "1e" gives code 3.
        if (i == first) return static_cast<int>(i) + 1;
    }
    if (i < text.size()) return static_cast<int>(i) + 1;
    // The scan above has already settled the form, so no end pointer is needed here. Forms that
    // strtold would take by itself, such as "inf" or "0x10", have been refused before this point.
    const long double v = std::strtold(text.c_str() + start, nullptr);
    // A number too large for the type converts to infinity and counts as invalid, with the text
    // length as its code.
    if (!std::isfinite(v)) return static_cast<int>(text.size());
    value = v;
    return 0;
}

// A whole number of the standard conversion (leading blanks, a sign, digits) within lo..hi.
int ValStandardInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& value) {
    value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t first = i;
    int64_t v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // Stopping at 2^40 keeps the multiplication by ten far from overflowing 64 bits, however
        // many digits follow, and still lies well above each limit the reader passes in.
        if (v > int64_t{1} << 40) return static_cast<int>(i) + 1;
    }
    if (i == first || i < text.size()) return static_cast<int>(i) + 1;
    if (negative) v = -v;
    // Out of range is reported like a wrong character. The code cannot be 0 here because at least
    // one digit was read.
    if (v < lo || v > hi) return static_cast<int>(text.size());
    value = v;
    return 0;
}

} // namespace

std::string FormatRealByMask(const std::string& mask, long double value) {
    return FormatRealPicture(mask, value);
}

void ValRealComma(const std::string& text, double& value, int& code) {
    value = 0;
    std::string t = text;
    // A trailing comma is dropped, so "12," reads as 12. A lone "," becomes an empty text, which
    // fails with code 1.
    if (!t.empty() && t.back() == ',') t.pop_back();
    const size_t comma = t.find(',');
    if (comma == std::string::npos) {
        long double v = 0;
        code = ValStandardReal(t, v);
        if (code == 0) value = static_cast<double>(v);
        return;
    }
    const std::string whole = t.substr(0, comma);
    const std::string fraction = t.substr(comma + 1);
    long double wholeValue = 0;
    long double fractionValue = 0;
    // An empty whole part counts as 0, which makes ",5" valid.
    code = whole.empty() ? 0 : ValStandardReal(whole, wholeValue);
    if (code != 0) return;
    code = fraction.empty() ? 0 : ValStandardReal(fraction, fractionValue);
    if (code != 0) {
        // The fraction's position is shifted to count from the start of the full text: in "1,x"
        // the fraction fails at 1, the comma index is 1, and the code becomes 3.
        code += static_cast<int>(comma) + 1;
        return;
    }
    // One division per character keeps leading zeros significant: "05" is 5, divided twice, so
    // "1,05" gives 1.05.
    for (size_t i = 0; i < fraction.size(); ++i)
        fractionValue /= 10;
    // The sign of the whole part counts for both parts: "-0,5" is -0.5. Leading blanks are skipped
    // like the conversion skips them, so " -3,5" is -3.5 too.
    const size_t firstChar = whole.find_first_not_of(' ');
    // The sign is taken from the text because the number cannot show it by comparison: "-0"
    // converts to a zero that is not less than 0.
    if (firstChar != std::string::npos && whole[firstChar] == '-')
        value = static_cast<double>(-(std::fabs(wholeValue) + fractionValue));
    else
        value = static_cast<double>(wholeValue + fractionValue);
}

TkdEdit::TkdEdit(TWinControl* parent) : TEdit(parent) {}

void TkdEdit::SetPictureMask(const std::string& mask) {
    FPictureMask = mask.substr(0, 255);
    for (char& c : FPictureMask)
        if (c == '9') c = '#';
}

bool TkdEdit::IsInteger() const {
    return FDataType == dtInteger || FDataType == dtLongint || FDataType == dtWord || FDataType == dtByte;
}

void TkdEdit::WriteText(const std::string& value) {
    if (FDataType == dtChar) {
        // The zero character is shown as an empty field, and GetValue(char&) turns an empty field
        // back into it.
        SetText(value.empty() || value[0] == '\0' ? std::string() : std::string(1, value[0]));
        return;
    }
    std::string text = value.substr(0, 255);
    if (SlashedZero)
        for (char& c : text)
            if (c == '0') c = SlashedZeroChar;
    SetText(text);
}

void TkdEdit::WriteInteger(int64_t value) {
    // WriteInteger and WriteReal hand values to each other, but each passes on only types it does
    // not handle itself, so the calls cannot circle. A new data type must keep to this.
    if (!IsInteger()) {
        WriteReal(static_cast<long double>(value));
        return;
    }
    // Each type holds its own range; the caller's variable is of it.
    switch (FDataType) {
    case dtWord:
        // The value wraps into the type instead of being limited: 70000 becomes 4464 for dtWord,
        // and 300 becomes 44 for dtByte.
        value = static_cast<uint16_t>(value);
        break;
    case dtByte:
        value = static_cast<uint8_t>(value);
        break;
    default:
        value = static_cast<int32_t>(value);
        break;
    }
    SetText(TrimWhite(FormatLongPicture(FPictureMask, static_cast<int32_t>(value))));
}

void TkdEdit::WriteReal(long double value) {
    switch (FDataType) {
    case dtReal:
        SetText(TrimWhite(FormatRealByMask(FPictureMask, static_cast<double>(value))));
        break;
    case dtSingle:
        // Narrowing to float before formatting makes the text show the value the variable can
        // really hold.
        SetText(TrimWhite(FormatRealByMask(FPictureMask, static_cast<float>(value))));
        break;
    case dtDouble: {
        const double v = static_cast<double>(value);
        // Skipping an equal value keeps the text as typed. After a first write, if the operator
        // enters "4,25" and the program reads 4.25 and sets it again, the text is not reformatted
        // through the mask.
        if (ValueWritten && v == LastDouble) return;
        SetText(TrimWhite(FormatRealByMask(FPictureMask, v)));
        LastDouble = v;
        ValueWritten = true;
        break;
    }
    case dtExtended:
        if (ValueWritten && value == LastExtended) return;
        SetText(TrimWhite(FormatRealByMask(FPictureMask, value)));
        LastExtended = value;
        ValueWritten = true;
        break;
    default:
        if (IsInteger()) {
            // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5
            // gives 4. Anything outside 32 bits becomes 0, since casting it could not give a
            // meaningful number; narrower types are then wrapped by WriteInteger.
            const long double rounded = std::nearbyint(value);
            WriteInteger(rounded >= -2147483648.0L && rounded <= 2147483647.0L ? static_cast<int64_t>(rounded)
                                                                               : 0);
        }
        break;
    }
}

void TkdEdit::SetValue(const std::string& value) {
    if (IsText()) WriteText(value);
}
void TkdEdit::SetValue(char value) {
    if (IsText()) WriteText(std::string(1, value));
}
void TkdEdit::SetValue(int32_t value) {
    if (!IsText()) WriteInteger(value);
}
void TkdEdit::SetValue(uint16_t value) {
    if (!IsText()) WriteInteger(value);
}
void TkdEdit::SetValue(uint8_t value) {
    if (!IsText()) WriteInteger(value);
}
void TkdEdit::SetValue(float value) {
    if (!IsText()) WriteReal(value);
}
void TkdEdit::SetValue(double value) {
    if (!IsText()) WriteReal(value);
}
void TkdEdit::SetValue(long double value) {
    if (!IsText()) WriteReal(value);
}

std::string TkdEdit::ReadText() const {
    // Blanks go first, so " A" reads as "A" and a field of blanks reads as empty.
    if (FDataType == dtChar) return TrimBlanks(Text()).substr(0, 1);
    std::string text = Text().substr(0, 255);
    if (SlashedZero)
        for (char& c : text)
            if (c == SlashedZeroChar) c = '0';
    return text;
}

// A text that is no whole number of the type's range reads as 0.
int64_t TkdEdit::ReadInteger() const {
    int64_t lo = std::numeric_limits<int32_t>::min();
    int64_t hi = std::numeric_limits<int32_t>::max();
    if (FDataType == dtWord) lo = 0, hi = 65535;
    if (FDataType == dtByte) lo = 0, hi = 255;
    int64_t value = 0;
    // Unlike the real types, an integer field takes no decimal part: "3,5" reads as 0, neither 3
    // nor 4.
    if (ValStandardInteger(Text(), lo, hi, value) != 0) return 0;
    return value;
}

// Reading also updates the remembered value, which is why this method is not const. An invalid
// text is remembered as 0.
long double TkdEdit::ReadReal() {
    if (IsInteger()) return static_cast<long double>(ReadInteger());
    double value = 0;
    int code = 0;
    ValRealComma(Text(), value, code);
    if (code != 0) value = 0;
    switch (FDataType) {
    case dtSingle:
        return static_cast<float>(value);
    case dtDouble:
        LastDouble = value;
        return value;
    case dtExtended:
        LastExtended = value;
        return value;
    default:
        return value;
    }
}

void TkdEdit::GetValue(std::string& value) {
    value = IsText() ? ReadText() : std::string();
}
void TkdEdit::GetValue(char& value) {
    const std::string text = IsText() ? ReadText() : std::string();
    value = text.empty() ? '\0' : text[0];
}

namespace {

// The variable may be narrower than the field's DataType, so its own range is checked again. A
// field holding 300 read into a uint8_t gives 0, where WriteInteger would wrap.
template <class T> T ToIntegerVariable(long double value) {
    const long double rounded = std::nearbyint(value);
    if (rounded < static_cast<long double>(std::numeric_limits<T>::min()) ||
        rounded > static_cast<long double>(std::numeric_limits<T>::max()))
        return 0;
    return static_cast<T>(rounded);
}

} // namespace

// The numeric overloads all read through ReadReal, even for integer fields; a 32-bit whole number
// passes through long double unchanged.
void TkdEdit::GetValue(int32_t& value) {
    value = IsText() ? 0 : ToIntegerVariable<int32_t>(ReadReal());
}
void TkdEdit::GetValue(uint16_t& value) {
    value = IsText() ? 0 : ToIntegerVariable<uint16_t>(ReadReal());
}
void TkdEdit::GetValue(uint8_t& value) {
    value = IsText() ? 0 : ToIntegerVariable<uint8_t>(ReadReal());
}
void TkdEdit::GetValue(float& value) {
    value = IsText() ? 0 : static_cast<float>(ReadReal());
}
void TkdEdit::GetValue(double& value) {
    value = IsText() ? 0 : static_cast<double>(ReadReal());
}
void TkdEdit::GetValue(long double& value) {
    value = IsText() ? 0 : ReadReal();
}
