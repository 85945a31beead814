// The ADIF reader against the plain reader it replaced: for ordinary files, the shapes other loggers
// write, UTF-8, notes over several lines, whole files on one line and seeded damage, both must store
// the same rows (the same data and index bytes), fill the definition alike and report the same.
#include "exchange/adifimport.h"

#include "tests/exchange/adifreference.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace {

struct TOutcome {
    bool Result = false;
    std::string Data;
    std::string Index;
    std::string Definition;
    std::string Report;
    int32_t MalformedTags = 0;
    int32_t LengthsPastEnd = 0;
    int32_t UnmappedCharacters = 0;
    int32_t CutValues = 0;
    int32_t DroppedColumns = 0;
    int32_t Stored = 0;
    int Assignments = 0;

    bool operator==(const TOutcome&) const = default;
};

class TAdifReferenceTest : public TImportTest {
protected:
    using TReader = bool (*)(bool, TLogbookDefinition&, TImportTextFile&, TImportProgress&);

    std::string Bytes(const std::string& name) const {
        std::ifstream in(Dir.File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Reads the text with the reader from the same definition as the other reader starts from.
    TOutcome Run(TReader reader, const std::string& text, const std::string& definitionBefore, bool reread) {
        WriteFile("in.adi", text);
        std::memcpy(&Definition(), definitionBefore.data(), sizeof(TLogbookDefinition));
        TImportTextFile file;
        file.Assign(Dir.File("in.adi"));
        EXPECT_TRUE(file.Reset());
        TImportProgress progress;
        AssignmentShown = 0;
        TOutcome o;
        o.Result = reader(reread, Definition(), file, progress);
        o.Data = Bytes("LB300001.DAT");
        o.Index = Bytes("LB300001.IX");
        o.Definition.assign(reinterpret_cast<const char*>(&Definition()), sizeof(TLogbookDefinition));
        o.Report = ImportReportText(LastImportReport);
        o.MalformedTags = LastImportReport.MalformedTags;
        o.LengthsPastEnd = LastImportReport.LengthsPastEnd;
        o.UnmappedCharacters = LastImportReport.UnmappedCharacters;
        o.CutValues = LastImportReport.CutValues;
        o.DroppedColumns = LastImportReport.DroppedColumns;
        o.Stored = LastImportReport.Stored;
        o.Assignments = AssignmentShown;
        return o;
    }

    // Both readers on the text; with reread the columns of a first read of `first` stay.
    void Compare(const std::string& text, bool reread = false, const std::string& first = {}) {
        BuildImportDefinition(Definition(), 7, Dir.File("in.adi"), "ADIF", TImportOpenResults{}, 0);
        if (reread) {
            WriteFile("in.adi", first);
            TImportTextFile file;
            file.Assign(Dir.File("in.adi"));
            ASSERT_TRUE(file.Reset());
            TImportProgress progress;
            ASSERT_TRUE(ReferenceReadAdifFile(false, Definition(), file, progress));
        }
        std::string before(reinterpret_cast<const char*>(&Definition()), sizeof(TLogbookDefinition));
        const TOutcome expected = Run(ReferenceReadAdifFile, text, before, reread);
        const TOutcome got = Run(ReadAdifFile, text, before, reread);
        EXPECT_EQ(got.Data, expected.Data) << "rows differ";
        EXPECT_EQ(got.Index, expected.Index);
        EXPECT_EQ(got.Definition, expected.Definition) << "columns differ";
        EXPECT_EQ(got.Report, expected.Report);
        EXPECT_TRUE(got == expected);
    }
};

// A file as loggers write it: varied tag case, UTF-8 or Windows-1252 names, DXCC numbers, QSL
// states, values with separators, notes over lines, unsized tags and application fields.
std::string GeneratedFile(std::mt19937& random, int records, bool utf8, const char* lineEnd) {
    static const char* const calls[] = {"DL1ABC", "K1AB", "G4XYZ/P", "VK9XX", "OH2BH", "JA1ZZ"};
    static const char* const namesUtf8[] = {"J\xC3\xBCrgen", "Hans", "Ren\xC3\xA9", "\xCE\xA9mega", "Ann;Bo"};
    static const char* const names1252[] = {"J\xFCrgen", "Hans", "Ren\xE9", "\x80uro", "Ann;Bo"};
    static const char* const dxcc[] = {"230", "291", "0", "x1", "", "150"};
    static const char* const qsl[] = {"Y", "N", "R", "q", "I", ""};
    const auto tag = [&random](std::string name, const std::string& value) {
        if (random() % 4 == 0)
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
    };
    std::string text =
        "Made for the comparison" + std::string(lineEnd) + tag("ADIF_VER", "3.1.4") + "<EOH>" + lineEnd;
    for (int i = 0; i < records; ++i) {
        text += tag("CALL", calls[random() % 6]) + tag("QSO_DATE", "20240101") + tag("TIME_ON", "1234");
        text += tag("NAME", utf8 ? namesUtf8[random() % 5] : names1252[random() % 5]);
        text += tag("DXCC", dxcc[random() % 6]) + tag("QSL_RCVD", qsl[random() % 6]);
        switch (random() % 6) {
        case 0:
            text += tag("LOGNOTIZ", std::string("first") + lineEnd + "second");
            break;
        case 1:
            text += "<COMMENT>free text  ";
            break;
        case 2:
            text += tag("APP_X_" + std::to_string(random() % 3), "v");
            break;
        case 3:
            text += lineEnd;
            break;
        default:
            break;
        }
        text += random() % 3 == 0 ? "<eor>" : "<EOR>";
        if (random() % 4 != 0) text += lineEnd;
    }
    return text;
}

TEST_F(TAdifReferenceTest, FixedShapesMatchThePlainReader) {
    const char* const texts[] = {
        "<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1234<EOR>\r\n<CALL:4>K1AB<TIME_OFF:4>1240<EOR>\r\n",
        "<CALL:5>DL1AB<COMMENT:3>a;b<NAME>Hans  "
        "<EOR>\n<CALL:5>DL2CD<LOGNOTIZ:13>first\nsecond<COMMENT:6>abc\n"
        "def<EOR>\n<CALL:5>DL3EF<COMMENT:4>only\ncontinuation without tag\n<EOR>\n",
        "Exported by a logger\n<ADIF_VER:5>3.1.0\n<EOH>\n<CALL:5>DL1AB<EOR>\n<CALL:5>DL2CD<EOR>\n",
        "<ADIF_VER:5>3.1.0<EOH><CALL:5>DL1AB<BAND:3>20m<EOR><CALL:4>K1AB<BAND:3>40m<EOR>",
        "<adif_ver:5>3.1.0<eoh>\n<call:5>DL1AB<band:3>20m<eor>\n<Call:4>K1AB<Band:3>40m<Eor>\n",
        "<CALL:5:S>DL1AB<BAND:3:E>20m<EOR>\n<CALL:5>DL1AB<><BAND:3>20m<EOR>\n<:><CALL:4>K1AB<BAND:x>40m<EOR>"
        "\n",
        "<CALL:5>DL1AB<BAND:3>20m<EOR>\n<CALL:4>K1AB<BAND:30>40m",
        "<CALL:5>DL1AB<BAND:3>20m<EOR>\n<CALL:4>K1AB<BAND:3>40m<\n<EOR>",
        "\xEF\xBB\xBF<CALL:5>DL1AB<NAME:7>J\xC3\xBCrgen<EOR>\n<CALL:5>DL2CD<NAME:6>M\xC3\xBCller<EOR>\n"
        "<CALL:5>SV1AB<NAME:5>\xCE\xA9mega<EOR>\n",
        "\xEF\xBB\xBF<EOH><CALL:5>DL1AB<EOR>",
        "<CALL:5>DL1AB<EOR><EOH><CALL:4>K1AB<EOR>\n<CALL:2>G4<EOR>  <EOH>  \n<CALL:3>F5X<EOR>",
        "<CALL:5>DL1AB<EOR>   \n<EOR>\n<EOR><EOR>x<CALL:2>G4<EOR>\n",
        "<CALL:5>DL1AB<DXCC:3>230<QSL_RCVD:1>Y<EOR>\n<CALL:4>K1AB<DXCC:3>291<QSL_RCVD:1>R<EOR>\n"
        "<CALL:5>VK9XX<DXCC:1>0<QSL_RCVD:1>I<EOR>\n<CALL:5>G4ABC<DXCC:3>223<QSL_RCVD:1>Q<EOR>\n",
        "<A;B:1>x<a,b:1>y<A;B:1>z<EOR>\n<a;b:1>u<A,B:1>v<EOR>\n",
        "<CALL:5>DL1AB<CALL:0><CALL:4>K1AB<EOR>\n< CALL :4>K2AB<VERYLONGNAME_X:1>y<EOR>\n",
        "",
        "header only\n<ADIF_VER:5>3.1.0 <EOH>\n",
        "<CALL:5>DL1AB\x1a<CALL:4>K1AB<EOR>\n",
        "<CALL:5>DL1AB<NOTES:12>line1\r\nline2<QSO_DATE:8>20240101<EOR>\r\n<ADDRESS:20>Hauptstr. 1\r\nOrt\r\n"
        "Land<CALL:4>K1AB<EOR>\r\n<CALL:2>G4<COMMENT:9>a<EOR>b>c<QSLMSG:9>tnx\na<b>c<EOR>\n",
        "<CALL:5>DL1AB<NOTES:30>line1\n<CALL:4>K1AB<EOR>\n<CALL:2>G4<NOTES:9>x\nx<EOR>x\n<EOR>\n",
        "<CALL:5>DL1AB\rx<BAND:3>20m<EOR>\r<CALL:4>K1AB<EOR>\r",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Compare(text);
    }
    std::string many;
    for (int i = 1; i <= 53; ++i)
        many += "<F" + std::to_string(i) + ":1>x";
    Compare(many + "<EOR>\n" + many + "<EOR>\n");
    Compare(many + "<EOR>\n" + many + "<Rst_Sent:3>599<QSL_VIA:4>DL1X<TIME_OFF:4>1240<EOR>\n");
    std::string longValue = "<CALL:5>DL1AB<COMMENT:300>" + std::string(300, 'a') + "<EOR>\n";
    Compare(longValue);
    std::string longRow;
    for (int i = 1; i <= 40; ++i)
        longRow += "<F" + std::to_string(i) + ":250>" + std::string(250, 'x');
    Compare(longRow + "<EOR>\n");
}

TEST_F(TAdifReferenceTest, RereadKeepsTheSameColumns) {
    Compare("<CALL:6>DL1ABC<MODE:2>CW<band:4>160m<EOR>\n<NEW:1>x<EOR>\n", true,
            "<CALL:5>DL1AB<BAND:3>20m<EOR>\n");
}

TEST_F(TAdifReferenceTest, GeneratedFilesMatchThePlainReader) {
    std::mt19937 random(22);
    for (const bool utf8 : {true, false})
        for (const char* lineEnd : {"\n", "\r\n", ""}) {
            SCOPED_TRACE(std::string(utf8 ? "utf-8 " : "1252 ") + (*lineEnd == 0 ? "one line" : "lines"));
            Compare(GeneratedFile(random, 150, utf8, lineEnd));
        }
}

TEST_F(TAdifReferenceTest, SeededDamageMatchesThePlainReader) {
    std::mt19937 random(4711);
    const std::string valid = GeneratedFile(random, 6, true, "\n") + GeneratedFile(random, 3, false, "");
    const std::string alphabet = "<>:;\r\n 0123456789EORHeohx\xC3\xBC\xFC\x1a";
    for (int round = 0; round < 400; ++round) {
        std::string text = valid;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < changes && !text.empty(); ++k) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            default:
                text.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            }
        }
        SCOPED_TRACE(round);
        Compare(text);
        if (HasFailure()) break;
    }
}

} // namespace
