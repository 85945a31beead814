// The import's text file: its lines against a plain byte-by-byte split of the same bytes, for every
// kind of line end, a Ctrl-Z, and lines that cross the read buffer's boundary; a file in UTF-16 or
// with a UTF-8 byte order mark gives the lines of the same text in UTF-8.
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// CR LF, LF and a lone CR end a line; a Ctrl-Z ends the text.
std::vector<std::string> PlainLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1a') break;
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class TImportTextFileTest : public TImportTest {
protected:
    std::vector<std::string> Lines(const std::string& bytes) {
        WriteFile("in.txt", bytes);
        TImportTextFile file;
        file.Assign(Dir.File("in.txt"));
        EXPECT_TRUE(file.Reset());
        std::vector<std::string> lines;
        std::string line;
        while (file.ReadLine(line))
            lines.push_back(line);
        EXPECT_FALSE(file.IoError);
        Utf8 = file.Utf8;
        return lines;
    }
    bool Utf8 = false;
};

// The UTF-16 bytes of a UTF-8 text, little- or big-endian, with or without a byte order mark.
std::string Utf16(const std::u16string& text, bool little, bool mark) {
    std::string bytes;
    const auto put = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    };
    if (mark) put(0xFEFF);
    for (char16_t unit : text)
        put(unit);
    return bytes;
}

TEST_F(TImportTextFileTest, LinesAreThoseOfAPlainSplit) {
    const std::string cases[] = {
        "",
        "one line without end",
        "a\r\nb\nc\rd\r\n",
        "\n\n\r\r\n",
        "before\x1a"
        "after\nmore\n",
        "ends with CR\r",
        "x\r\n\x1a",
    };
    for (const std::string& text : cases)
        EXPECT_EQ(Lines(text), PlainLines(text)) << text;
}

TEST_F(TImportTextFileTest, GeneratedLinesAcrossTheBufferBoundary) {
    std::mt19937 random(31);
    const std::string ends[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 4; ++round) {
        std::string text;
        // Beyond two read buffers of 64 KiB, with line ends falling on and around the boundaries.
        while (text.size() < 150000) {
            const size_t length = random() % (round == 0 ? 20 : 3000);
            for (size_t i = 0; i < length; ++i)
                text += static_cast<char>('A' + random() % 26);
            text += ends[random() % 3];
        }
        if (round == 3) text.insert(65535, "\r\n");
        EXPECT_EQ(Lines(text), PlainLines(text)) << "round " << round;
    }
}

TEST_F(TImportTextFileTest, Utf16AndAMarkedUtf8FileGiveTheirTextInUtf8) {
    // "Jürgen", a character beyond the first plane (a surrogate pair) and an ADIF record over two lines.
    const std::u16string text = u"<CALL:5>DL1AB<NAME:6>J\u00FCrgen\r\n<QTH:2>\U0001F4E1!<EOR>\n";
    const std::vector<std::string> expected = {"<CALL:5>DL1AB<NAME:6>J\xC3\xBCrgen",
                                               "<QTH:2>\xF0\x9F\x93\xA1!<EOR>"};
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"UTF-16LE with mark", Utf16(text, true, true)},
        {"UTF-16BE with mark", Utf16(text, false, true)},
        {"UTF-16LE without mark", Utf16(text, true, false)},
        {"UTF-16BE without mark", Utf16(text, false, false)},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF<CALL:5>DL1AB<NAME:6>J\xC3\xBCrgen\r\n<QTH:2>\xF0\x9F\x93\xA1!<EOR>\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(c.Bytes), expected) << c.Name;
        EXPECT_TRUE(Utf8) << c.Name;
    }
    // A plain file is read byte by byte, as before.
    EXPECT_EQ(Lines("<CALL:5>DL1AB<EOR>\n"), std::vector<std::string>{"<CALL:5>DL1AB<EOR>"});
    EXPECT_FALSE(Utf8);
}

TEST_F(TImportTextFileTest, Utf16LinesAcrossTheBufferBoundary) {
    std::mt19937 random(47);
    std::u16string text;
    std::string utf8;
    while (text.size() < 100000) {
        const size_t length = random() % 2000;
        for (size_t i = 0; i < length; ++i) {
            const int kind = static_cast<int>(random() % 10);
            if (kind == 0) {
                text += u"\U0001F4E1";
                utf8 += "\xF0\x9F\x93\xA1";
            } else if (kind == 1) {
                text += u"\u00E4";
                utf8 += "\xC3\xA4";
            } else {
                const char c = static_cast<char>('A' + random() % 26);
                text += static_cast<char16_t>(c);
                utf8 += c;
            }
        }
        text += u"\r\n";
        utf8 += "\r\n";
    }
    for (const bool little : {true, false})
        EXPECT_EQ(Lines(Utf16(text, little, true)), PlainLines(utf8)) << (little ? "LE" : "BE");
}

} // namespace
