// The ADIF reader judged by a reading straight from the format: whatever a file holds, every record
// before the first place the format does not allow is stored as the format reads it, in the rows the
// reader stores first; a well-formed file is stored whole and reported clean. Ordinary files, the
// shapes other loggers write, UTF-8, values over lines, whole files on one line and seeded damage.
#include "exchange/adifimport.h"

#include "datafiles/callparts.h"
#include "datafiles/fieldpos.h"
#include "engine/opstring.h"
#include "platform/os/codepage.h"
#include "tests/exchange/adifreference.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

namespace {

// Whether the reader takes the file for UTF-8: a byte order mark, or multibyte sequences that all fit.
bool ReadsAsUtf8(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return true;
    bool multibyte = false;
    int follow = 0;
    for (const unsigned char c : text) {
        if (follow > 0) {
            if ((c & 0xC0) != 0x80) return false;
            --follow;
        } else if (c >= 0xC2 && c <= 0xF4) {
            follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            multibyte = true;
        } else if (c >= 0x80) {
            return false;
        }
    }
    return multibyte && follow == 0;
}

// A value as the logbook keeps it: without blanks around, in Windows-1252, at most 255 bytes, ";"
// (the row separator) as ",", an entity number as its prefix, an open QSL state as none.
std::string Kept(const TAdifField& field, bool utf8) {
    std::string value = field.Value;
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
    if (utf8) value = Utf8ToCp1252(value);
    if (value.size() > 255) value.resize(255);
    std::replace(value.begin(), value.end(), ';', ',');
    if (field.Name == "DXCC" && !value.empty() &&
        value.find_first_not_of("0123456789") == std::string::npos) {
        std::string prefix;
        AdifDxccCodeToPrefix(value, prefix);
        value = TrimWhite(prefix);
    }
    if (field.Name == "QSL_RCVD" &&
        (value == "R" || value == "Q" || value == "I" || value == "r" || value == "q" || value == "i"))
        value.clear();
    return value;
}

// A column name: the field name as the column keeps it (eleven letters at most).
std::string ColumnKey(std::string name) {
    std::replace(name.begin(), name.end(), ';', ',');
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name.substr(0, 11);
}

class TAdifReferenceTest : public TImportTest {
protected:
    bool Read(const std::string& text, bool reread = false) {
        WriteFile("in.adi", text);
        if (!reread)
            BuildImportDefinition(Definition(), 7, Dir.File("in.adi"), "ADIF", TImportOpenResults{}, 0);
        TImportTextFile file;
        file.Assign(Dir.File("in.adi"));
        EXPECT_TRUE(file.Reset());
        TImportProgress progress;
        return ReadAdifFile(reread, Definition(), file, progress);
    }

    // The name the synonyms give a column of that name.
    std::string Renamed(const std::string& name, size_t column) {
        TLogbookDefinition scratch = Definition();
        SetImportColumnName(scratch.FieldTable[column], name);
        ApplyColumnNameSynonyms(scratch);
        return ColumnKey(ImportColumnName(scratch.FieldTable[column]));
    }

    // The field names the reader's columns stand for. Columns made anew take the names of the records
    // in the order they first appear, while all fit (the synonyms may have renamed them since); other
    // columns keep their own names.
    std::vector<std::string> ColumnKeys(const std::vector<std::vector<TAdifField>>& records, bool anew) {
        std::vector<std::string> keys;
        for (const std::string& name : ColumnNames())
            keys.push_back(ColumnKey(name));
        if (!anew) return keys;
        std::vector<std::string> names;
        for (const auto& record : records)
            for (const TAdifField& field : record)
                if (std::find(names.begin(), names.end(), ColumnKey(field.Name)) == names.end())
                    names.push_back(ColumnKey(field.Name));
        if (names.size() > static_cast<size_t>(ImportColumnCount)) return keys;
        EXPECT_GE(keys.size(), names.size());
        for (size_t i = 0; i < names.size() && i < keys.size(); ++i) {
            EXPECT_EQ(keys[i], Renamed(names[i], i)) << "column " << i + 1;
            keys[i] = names[i];
        }
        return keys;
    }

    // The rows the records give in those columns; a record without any value gives none.
    static std::vector<std::string> RowsOf(const std::vector<std::vector<TAdifField>>& records,
                                           const std::vector<std::string>& keys, bool utf8) {
        std::vector<std::string> rows;
        for (const auto& record : records) {
            std::vector<std::string> values(keys.size());
            for (const TAdifField& field : record) {
                const auto at = std::find(keys.begin(), keys.end(), ColumnKey(field.Name));
                if (at != keys.end()) values[static_cast<size_t>(at - keys.begin())] = Kept(field, utf8);
            }
            if (std::all_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); }))
                continue;
            // The columns of one field hold the first value the record gives any of them.
            for (size_t i = 0; i < keys.size(); ++i) {
                const int field = AdifNameField(keys[i]);
                if (field == 0 || field == 1 || field == 28 || field == 37 || field == 44 || field == 59)
                    continue;
                for (size_t k = 0; k < keys.size(); ++k)
                    if (AdifNameField(keys[k]) == field && !values[k].empty()) {
                        values[i] = values[k];
                        break;
                    }
            }
            std::string row;
            for (size_t i = 0; i < values.size(); ++i)
                row += (i > 0 ? ";" : "") + values[i];
            rows.push_back(row.substr(0, ImportedRowMax));
        }
        return rows;
    }

    // Reads the file and holds the rows to the format's reading: all of them for a well-formed file,
    // else the records before the first fault as the first rows.
    void ExpectAsTheFormatReads(const std::string& file, bool reread = false) {
        // A text file ends at its first Ctrl-Z, as DOS wrote them.
        const std::string text = file.substr(0, file.find('\x1a'));
        TAdifDocument doc = ParseAdifByTheFormat(text);
        ASSERT_TRUE(Read(file, reread));
        const std::vector<std::string> rows = Rows();
        if (doc.Faults.empty()) {
            EXPECT_EQ(rows, RowsOf(doc.Records, ColumnKeys(doc.Records, !reread), ReadsAsUtf8(text)));
            EXPECT_EQ(LastImportReport.MalformedTags, 0);
            EXPECT_EQ(LastImportReport.LengthsPastEnd, 0);
            return;
        }
        const auto untouched =
            std::upper_bound(doc.RecordEnds.begin(), doc.RecordEnds.end(), doc.Faults.front().At) -
            doc.RecordEnds.begin();
        doc.Records.resize(static_cast<size_t>(untouched));
        const std::vector<std::string> expected =
            RowsOf(doc.Records, ColumnKeys(doc.Records, !reread), ReadsAsUtf8(text));
        ASSERT_GE(rows.size(), expected.size()) << doc.Faults.front().What;
        EXPECT_EQ(std::vector<std::string>(rows.begin(),
                                           rows.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected)
            << doc.Faults.front().What;
    }
};

// A file as loggers write it: varied tag case, UTF-8 or Windows-1252 names, DXCC numbers, QSL
// states, values with separators and trailing blanks, notes over lines and application fields.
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
            text += tag("COMMENT", "free text  ");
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

TEST_F(TAdifReferenceTest, FixedShapesAreStoredAsTheFormatReadsThem) {
    const char* const texts[] = {
        "<CALL:5>DL1AB<QSO_DATE:8>20240101<TIME_ON:4>1234<EOR>\r\n<CALL:4>K1AB<TIME_OFF:4>1240<EOR>\r\n",
        "<CALL:5>DL1AB<COMMENT:3>a;b<NAME>Hans  "
        "<EOR>\n<CALL:5>DL2CD<LOGNOTIZ:13>first\nsecond<COMMENT:6>abc\n"
        "def<EOR>\n<CALL:5>DL3EF<COMMENT:4>only\ncontinuation without tag\n<EOR>\n",
        "Exported by a logger\n<ADIF_VER:5>3.1.0\n<EOH>\n<CALL:5>DL1AB<EOR>\n<CALL:5>DL2CD<EOR>\n",
        "Exported by a logger\n<ADIF_VER:5>3.1.0\n<PROGRAMID:4>TEST\n<EOH>\n<CALL:5>DL1AB<EOR>\n",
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
        "<CALL:5>DL1AB<APP_LOGGER_ID:3>abc<EOR>\n<CALL:4>K1AB<APP_LOGGER_ID:1>x<EOR>\n",
        "<CALL:5>DL1AB<APP_A;B:1>x<EOR>\n<CALL:4>K1AB<app_a;b:1>y<EOR>\n",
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
        ExpectAsTheFormatReads(text);
    }
    std::string many;
    for (int i = 1; i <= 53; ++i)
        many += "<F" + std::to_string(i) + ":1>x";
    ExpectAsTheFormatReads(many + "<EOR>\n" + many + "<EOR>\n");
    ExpectAsTheFormatReads(many + "<EOR>\n" + many + "<Rst_Sent:3>599<QSL_VIA:4>DL1X<TIME_OFF:4>1240<EOR>\n");
    ExpectAsTheFormatReads("<CALL:5>DL1AB<COMMENT:300>" + std::string(300, 'a') + "<EOR>\n");
    std::string longRow;
    for (int i = 1; i <= 40; ++i)
        longRow += "<F" + std::to_string(i) + ":250>" + std::string(250, 'x');
    ExpectAsTheFormatReads(longRow + "<EOR>\n");
}

// The oracle itself on the shapes that decide: values by their byte counts, end marks only outside
// values, names in any case, the header's fields no record.
TEST_F(TAdifReferenceTest, TheFormatsReadingOfItsHardCases) {
    const TAdifDocument doc = ParseAdifByTheFormat(
        "made by hand <X:1>y\n<adif_ver:5>3.1.6\n<eoh>\n<call:5>DL1AB<Notes:13>a<EOR>\nb<eoh><EOR>\n"
        "<CALL:4:S>K1AB<COMMENT:0><eor>");
    EXPECT_TRUE(doc.Faults.empty());
    ASSERT_EQ(doc.Records.size(), 2u);
    EXPECT_EQ(doc.Records[0][0].Name, "CALL");
    EXPECT_EQ(doc.Records[0][1].Name, "NOTES");
    EXPECT_EQ(doc.Records[0][1].Value, "a<EOR>\nb<eoh>");
    EXPECT_EQ(doc.Records[1][0].Value, "K1AB");
    EXPECT_EQ(doc.Records[1][1].Value, "");
    for (const char* damaged : {"<CALL:5>DL1AB<NAME>x<EOR>", "<CALL:5>DL1ABx<EOR>", "<CALL:9>DL1AB<EOR>",
                                "<CALL:5>DL1AB", "<CALL:x>DL1AB<EOR>", "<EOH><CALL:5>DL1AB<EOR>"})
        EXPECT_FALSE(ParseAdifByTheFormat(damaged).Faults.empty()) << damaged;
}

TEST_F(TAdifReferenceTest, RereadKeepsTheSameColumns) {
    ASSERT_TRUE(Read("<CALL:5>DL1AB<BAND:3>20m<EOR>\n"));
    ExpectAsTheFormatReads("<CALL:6>DL1ABC<MODE:2>CW<band:4>160m<EOR>\n<NEW:1>x<EOR>\n", true);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"CALL", "BAND"}));
}

TEST_F(TAdifReferenceTest, GeneratedFilesAreStoredAsTheFormatReadsThem) {
    std::mt19937 random(22);
    for (const bool utf8 : {true, false})
        for (const char* lineEnd : {"\n", "\r\n", ""}) {
            SCOPED_TRACE(std::string(utf8 ? "utf-8 " : "1252 ") + (*lineEnd == 0 ? "one line" : "lines"));
            const std::string text = GeneratedFile(random, 150, utf8, lineEnd);
            ASSERT_TRUE(ParseAdifByTheFormat(text).Faults.empty());
            ExpectAsTheFormatReads(text);
        }
}

TEST_F(TAdifReferenceTest, SeededDamageCostsNoRecordBeforeIt) {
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
        ExpectAsTheFormatReads(text);
        if (HasFailure()) break;
    }
}

} // namespace
