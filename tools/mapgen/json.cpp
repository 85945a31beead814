/*
 * Reads JSON text into a TJsonValue tree by recursive descent, with one parser method for each
 * kind of value. They share the position FPos: each starts on the first character of its construct
 * and on success leaves FPos just behind it. Value picks the method by that first character, and
 * Object and Array call Value again for what they contain. The first failure stores its message,
 * and false travels up to Parse, which adds the byte offset.
 */
#include "tools/mapgen/json.h"

#include "platform/os/codepage.h"

#include <cstdlib>

const TJsonValue* TJsonValue::Find(std::string_view name) const {
    if (Kind != TKind::Object) return nullptr;
    // A linear search, so of several members with the same name the first in the text wins. The
    // pointer leads into Members and holds only while that vector is unchanged.
    for (const auto& m : Members)
        if (m.first == name) return &m.second;
    return nullptr;
}

namespace {

// Deep nesting only happens in hostile input; the map sources nest five levels.
constexpr int MaxDepth = 200;

class TParser {
public:
    explicit TParser(std::string_view text) : FText(text) {}

    bool Parse(TJsonValue& result, std::string& error) {
        SkipBlanks();
        if (!Value(result, 0)) {
            // FPos still stands where parsing stopped, counted from 0: "[1,]" gives "value
            // expected at byte 3".
            error = FError + " at byte " + std::to_string(FPos);
            return false;
        }
        SkipBlanks();
        if (FPos != FText.size()) {
            error = "text after the value at byte " + std::to_string(FPos);
            return false;
        }
        return true;
    }

private:
    std::string_view FText;
    size_t FPos = 0;
    std::string FError;

    bool Fail(const char* message) {
        FError = message;
        return false;
    }
    void SkipBlanks() {
        while (FPos < FText.size() &&
               (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\n' || FText[FPos] == '\r'))
            ++FPos;
    }
    bool Literal(std::string_view word) {
        // Near the end of the text substr returns fewer characters, which compare unequal, so "tr"
        // fails without reading past the end.
        if (FText.substr(FPos, word.size()) != word) return Fail("unknown literal");
        FPos += word.size();
        return true;
    }

    bool Value(TJsonValue& v, int depth) {
        // The outermost value has depth 0, so 201 levels pass and the next one fails before the
        // recursion can exhaust the stack.
        if (depth > MaxDepth) return Fail("nested too deeply");
        if (FPos >= FText.size()) return Fail("unexpected end");
        const char c = FText[FPos];
        switch (c) {
        case '{':
            return Object(v, depth);
        case '[':
            return Array(v, depth);
        case '"':
            v.Kind = TJsonValue::TKind::String;
            return String(v.Text);
        case 't':
            v.Kind = TJsonValue::TKind::Bool;
            v.Bool = true;
            return Literal("true");
        case 'f':
            v.Kind = TJsonValue::TKind::Bool;
            return Literal("false");
        case 'n':
            v.Kind = TJsonValue::TKind::Null;
            return Literal("null");
        default:
            return Number(v);
        }
    }

    bool Object(TJsonValue& v, int depth) {
        v.Kind = TJsonValue::TKind::Object;
        ++FPos;
        SkipBlanks();
        // The empty object is settled before the loop, because the loop insists on a member name;
        // that is also what refuses a comma before '}'.
        if (FPos < FText.size() && FText[FPos] == '}') {
            ++FPos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if (FPos >= FText.size() || FText[FPos] != '"') return Fail("member name expected");
            std::string name;
            if (!String(name)) return false;
            SkipBlanks();
            if (FPos >= FText.size() || FText[FPos] != ':') return Fail("':' expected");
            ++FPos;
            SkipBlanks();
            // The value is parsed in place. The reference from back() stays valid during the
            // recursion, as nested calls add only to the vectors of the new value, not to
            // v.Members.
            v.Members.emplace_back(std::move(name), TJsonValue());
            if (!Value(v.Members.back().second, depth + 1)) return false;
            SkipBlanks();
            if (FPos >= FText.size()) return Fail("unexpected end");
            if (FText[FPos] == ',') {
                ++FPos;
                continue;
            }
            if (FText[FPos] == '}') {
                ++FPos;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    bool Array(TJsonValue& v, int depth) {
        v.Kind = TJsonValue::TKind::Array;
        ++FPos;
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == ']') {
            ++FPos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            // A comma before ']' leads back here and fails in Value, which finds no value at the
            // bracket.
            v.Items.emplace_back();
            if (!Value(v.Items.back(), depth + 1)) return false;
            SkipBlanks();
            if (FPos >= FText.size()) return Fail("unexpected end");
            if (FText[FPos] == ',') {
                ++FPos;
                continue;
            }
            if (FText[FPos] == ']') {
                ++FPos;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    bool Hex4(unsigned long& cp) {
        if (FPos + 4 > FText.size()) return Fail("short \\u escape");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = FText[FPos++];
            // Each digit shifts the earlier ones up four bits: 00e9 gives 0, 0, 0xe, then 0xe9.
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= static_cast<unsigned long>(h - '0');
            else if (h >= 'a' && h <= 'f')
                cp |= static_cast<unsigned long>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                cp |= static_cast<unsigned long>(h - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    // Appends to out without clearing it, so callers pass an empty string. Bytes outside escapes
    // are copied as they are, which carries UTF-8 through unchanged.
    bool String(std::string& out) {
        ++FPos; // opening quote
        for (;;) {
            if (FPos >= FText.size()) return Fail("unterminated string");
            const char c = FText[FPos++];
            if (c == '"') return true;
            // The cast matters where char is signed: the bytes of UTF-8 sequences, 0x80 and up,
            // would be negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (FPos >= FText.size()) return Fail("unterminated string");
            const char e = FText[FPos++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long cp = 0;
                if (!Hex4(cp)) return false;
                // Characters above 0xFFFF come as two escapes, a high and a low half, which have
                // to be joined before the UTF-8 conversion: d83d and de00 give 0x10000 + (0x3d <<
                // 10) + 0x200 = 0x1f600.
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned long low = 0;
                    if (FText.substr(FPos, 2) != "\\u") return Fail("lone surrogate");
                    FPos += 2;
                    if (!Hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return Fail("lone surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return Fail("lone surrogate");
                }
                AppendUtf8(out, static_cast<char32_t>(cp));
                break;
            }
            default:
                return Fail("bad escape");
            }
        }
    }

    bool Number(TJsonValue& v) {
        // The syntax is checked here first, as strtod alone would also take forms that JSON lacks,
        // such as hexadecimal, "inf" or leading blanks.
        const size_t start = FPos;
        if (FPos < FText.size() && FText[FPos] == '-') ++FPos;
        auto digits = [&] {
            const size_t s = FPos;
            while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9')
                ++FPos;
            return FPos > s;
        };
        if (!digits()) return Fail("value expected");
        if (FPos < FText.size() && FText[FPos] == '.') {
            ++FPos;
            if (!digits()) return Fail("digits expected after '.'");
        }
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            ++FPos;
            if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
            if (!digits()) return Fail("digits expected in exponent");
        }
        // strtod needs a terminated copy; numbers are short.
        const std::string copy(FText.substr(start, FPos - start));
        v.Kind = TJsonValue::TKind::Number;
        v.Number = std::strtod(copy.c_str(), nullptr);
        return true;
    }
};

} // namespace

bool ParseJson(std::string_view text, TJsonValue& result, std::string& error) {
    // Clears what an earlier call left, since the parser appends to the vectors and strings. After
    // a failure result holds the part read so far.
    result = TJsonValue();
    return TParser(text).Parse(result, error);
}
