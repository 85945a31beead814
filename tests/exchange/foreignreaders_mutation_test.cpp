// Seeded mutations of valid foreign files: every read ends in a status and stays within its bounds.
#include "tests/exchange/detect_fixture.h"

#include "exchange/textviewer.h"

#include <random>

namespace {

// Draws one kind of damage per call and applies it one to eight times at random places: overwrite
// a byte, cut the end off, insert a run of 1 to 40 equal bytes, or flip one bit.
std::string Mutate(const std::string& valid, std::mt19937& random) {
    std::string bytes = valid;
    const int kind = static_cast<int>(random() % 4);
    const int count = 1 + static_cast<int>(random() % 8);
    // A cut at position 0 empties the string. The loop must then end, because the next position is
    // taken modulo the size.
    for (int i = 0; i < count && !bytes.empty(); ++i) {
        const size_t at = random() % bytes.size();
        switch (kind) {
        case 0:
            bytes[at] = static_cast<char>(random() & 0xFF);
            break;
        case 1:
            bytes.resize(at);
            break;
        case 2:
            bytes.insert(at, 1 + random() % 40, static_cast<char>(random() & 0xFF));
            break;
        default:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
        }
    }
    return bytes;
}

} // namespace

TEST_F(TDetectTest, MutatedDbfHeadersEndInAStatus) {
    // The fixed seed gives the same random sequence in each run, so a failing round can be
    // repeated.
    std::mt19937 random(2101);
    const std::string path = Dir.File("m.dbf");
    // The blanks follow the header, so some mutations land behind it and leave it readable. That
    // is why at least one round must still match.
    std::string valid = DbfBytes(HmlogLengths()) + std::string(200, ' ');
    int matched = 0;
    for (int round = 0; round < 3000; ++round) {
        WriteFile(path, Mutate(valid, random));
        std::vector<uint8_t> lengths;
        if (ReadDbfFieldLengths(path, lengths)) {
            EXPECT_GE(lengths.size(), 1u);
            EXPECT_LE(lengths.size(), 52u);
            ++matched;
        } else {
            EXPECT_TRUE(lengths.empty());
        }
    }
    EXPECT_GT(matched, 0);
}

TEST_F(TDetectTest, MutatedTextFilesEndInAStatus) {
    std::mt19937 random(2102);
    const std::string path = Dir.File("m.csv");
    const std::string valid = "CALL;QSO_DATE;TIME_ON;MODE\r\nDL1ABC;20240101;1200;CW\r\nDL2XYZ;;1300;SSB\r\n";
    for (int round = 0; round < 3000; ++round) {
        const std::string bytes = Mutate(valid, random);
        WriteFile(path, bytes);
        // Starts at -1, so the 0 expected on failure must have been written by the call.
        int fields = -1;
        if (CountTextFields(path, ';', fields)) {
            EXPECT_GE(fields, 1);
            EXPECT_LE(fields, 52);
        } else {
            EXPECT_EQ(fields, 0);
        }
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextFileLines(path, lines, 50));
        EXPECT_LE(lines.size(), 50u);
        // The result is not examined; the call only has to return. Over six rounds the two
        // remainders run through each combination of the flag and the quote character.
        TextViewAlignRows(lines, ';', round % 2 == 0, round % 3 == 0 ? '"' : 0, 1);
    }
}

TEST_F(TDetectTest, MutatedFilesThroughTheWholeDetectionEndInAResult) {
    std::mt19937 random(2103);
    AddFormat("HMLOG");
    AddFormat("R 25");
    const int32_t mine = AddFormat("MEINLOG");
    for (const char* name : {"A", "B", "C"})
        AddField(mine, name);
    const int32_t dbf = AddFormat("DBLOG", true);
    AddField(dbf, "CALL", 12);
    AddField(dbf, "DATE", 8);
    const std::string dir = MakeDir("m");
    const std::string validDbf = DbfBytes(HmlogLengths());
    const std::string validText = "a;b;c\nd;e;f\n";
    for (int round = 0; round < 400; ++round) {
        // Even rounds damage a DBF file and odd ones a text file, each with the extension that
        // belongs to it.
        const bool dbfFile = round % 2 == 0;
        const std::string path = dir + (dbfFile ? "x.dbf" : "x.csv");
        WriteFile(path, Mutate(dbfFile ? validDbf : validText, random));
        const TLogbookSearch search = DetectFile(path);
        if (search.ResultCode == 1) {
            EXPECT_FALSE(search.FormatName.empty());
        } else {
            EXPECT_TRUE(search.FormatName.empty());
        }
        // The path given must come back unchanged whether or not a format was found.
        EXPECT_EQ(search.FileName, path);
        ::unlink(path.c_str());
    }
}
