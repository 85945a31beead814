// The import's text file: its lines against a plain byte-by-byte split of the same bytes, for every
// kind of line end, a Ctrl-Z, and lines that cross the read buffer's boundary.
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
        return lines;
    }
};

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

} // namespace
