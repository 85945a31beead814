// A standard ADIF file (byte-counted values, a value over several lines, seconds, CNTY, rare bands)
// imported through the import window and exported again by the ADIF export: every field the logbook
// stores comes back as the file gave it.
// A second file in UTF-8 arrives in the logbook's Windows-1252 without a value taking the next one.
#include "exchange/exportengine.h"

#include "core/settings.h"
#include "tests/exchange_qt/import_e2e_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using TAdifRecord = std::map<std::string, std::string>; // upper-case tag -> value

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The records after <EOH>, each value taken by its byte count.
std::vector<TAdifRecord> AdifRecords(const std::string& text) {
    std::vector<TAdifRecord> records(1);
    size_t at = Upper(text).find("<EOH>");
    EXPECT_NE(at, std::string::npos);
    while (at != std::string::npos && (at = text.find('<', at + 1)) != std::string::npos) {
        const size_t close = text.find('>', at);
        if (close == std::string::npos) break;
        const std::string tag = Upper(text.substr(at + 1, close - at - 1));
        if (tag == "EOR") {
            records.emplace_back();
            continue;
        }
        const size_t colon = tag.find(':');
        if (colon == std::string::npos) continue;
        const size_t length = std::stoul(tag.substr(colon + 1));
        records.back()[tag.substr(0, colon)] = text.substr(close + 1, length);
        at = close + length;
    }
    records.pop_back();
    return records;
}

class TAdifImportExportTest : public TImportE2eTest {
protected:
    void TearDown() override {
        FreqDecimals = SavedDecimals;
        TImportE2eTest::TearDown();
    }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream out(Dir.File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    // The file into a new logbook through the import window; the new logbook's number.
    int32_t ImportIntoNewLogbook(const std::string& name) {
        RunImportWindow(isAdif, std::string(), [&] {
            Responder.AnswerModal(iwFileKnown);
            Responder.AnswerFile(Dir.File(name));
            Responder.AnswerButton("&Ja"); // into a new logbook
        });
        const std::vector<int32_t> made = NewLogbooks();
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? -1 : made[0];
    }

    // The ADIF export of that logbook with these columns, as written.
    std::string Export(int32_t number, const std::vector<uint8_t>& fields) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        EXPECT_EQ(DbShellStatus, 0);
        const int32_t remembered = CurrentLogbookNumber;
        CurrentLogbookNumber = number;
        SetExportColumns(fields);
        TExportRun run;
        run.Kind = ExportAdif;
        run.FileName = Dir.File("export.adi");
        Responder.AnswerButton("OK"); // "Export beendet."
        EXPECT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::Done);
        CurrentLogbookNumber = remembered;
        ProjectFile->ReadFind(1, LongToKey5(remembered));
        DbShellStatus = 0;
        std::ifstream in(run.FileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    uint8_t SavedDecimals = FreqDecimals;
};

} // namespace

TEST_F(TAdifImportExportTest, EveryStoredFieldComesBackAsTheFileGaveIt) {
    FreqDecimals = 4;
    // NOTES is no field of the logbook: over its lines it must leave the fields after it whole.
    const std::string notes = "first line\r\nsecond <line>\r\nthird";
    const std::vector<TAdifRecord> input = {
        {{"CALL", "W8XYZ"},
         {"QSO_DATE", "20240310"},
         {"TIME_ON", "081530"},
         {"TIME_OFF", "0820"},
         {"MODE", "SSB"},
         {"FREQ", "14.2055"},
         {"BAND", "20m"},
         {"NAME", "Bob"},
         {"QTH", "Wooster"},
         {"RST_SENT", "59"},
         {"RST_RCVD", "57"},
         {"GRIDSQUARE", "EN90"},
         {"DXCC", "291"},
         {"CQZ", "4"},
         {"ITUZ", "8"},
         {"CONT", "NA"},
         {"STATE", "OH"},
         {"CNTY", "OH,WAYNE"},
         {"QSL_VIA", "W8ABC"},
         {"TX_PWR", "100"},
         {"COMMENT", "tnx <fb> QSO > 73"}},
        {{"CALL", "G3XYZ"},
         {"QSO_DATE", "20240311"},
         {"TIME_ON", "193005"},
         {"MODE", "CW"},
         {"FREQ", "0.1365"},
         {"BAND", "2190m"},
         {"NAME", "Tom"},
         {"DXCC", "223"}},
        {{"CALL", "GM4ABC"},
         {"QSO_DATE", "20240312"},
         {"TIME_ON", "120000"},
         {"MODE", "SSB"},
         {"FREQ", "70.2000"},
         {"BAND", "4m"},
         {"IOTA", "EU-005"}},
        {{"CALL", "Z61AB"},
         {"QSO_DATE", "20240313"},
         {"TIME_ON", "000059"},
         {"MODE", "CW"},
         {"FREQ", "7.0250"},
         {"BAND", "40m"},
         {"DXCC", "522"}},
    };
    std::string file = "Written by hand\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n";
    for (const TAdifRecord& record : input) {
        if (&record == &input.front()) file += Tag("NOTES", notes) + "\r\n";
        for (const auto& [tag, value] : record)
            file += Tag(tag, value) + " ";
        file += "<EOR>\r\n";
    }
    Write("alles.adi", file);
    const int32_t number = ImportIntoNewLogbook("alles.adi");
    ASSERT_GT(number, 0);

    const std::string exported =
        Export(number, {2, 1, 28, 37, 16, 18, 17, 19, 20, 30, 31, 6, 3, 4, 21, 5, 8, 9, 10, 36, 32, 29, 66});
    const std::vector<TAdifRecord> output = AdifRecords(exported);
    ASSERT_EQ(output.size(), input.size()) << exported;
    std::map<std::string, const TAdifRecord*> byCall;
    for (const TAdifRecord& record : output)
        byCall[record.count("CALL") != 0 ? record.at("CALL") : std::string()] = &record;
    for (const TAdifRecord& record : input) {
        const std::string call = record.at("CALL");
        ASSERT_EQ(byCall.count(call), 1u) << call << "\n" << exported;
        const TAdifRecord& back = *byCall.at(call);
        for (const auto& [tag, value] : record) {
            const auto found = back.find(tag);
            EXPECT_EQ(found == back.end() ? "<none>" : found->second, value) << call << " " << tag;
        }
    }
}

TEST_F(TAdifImportExportTest, Utf8ValuesArriveInWindows1252AndTakeOnlyTheirBytes) {
    // "Tomáš" is seven bytes in UTF-8; á and š both have a Windows-1252 code.
    Write("utf8.adi", "<ADIF_VER:5>3.1.4<EOH>\n"
                      "<CALL:5>OK1AB<QSO_DATE:8>20240310<TIME_ON:4>1200<MODE:2>CW<NAME:7>Tom\xC3\xA1\xC5\xA1"
                      "<QTH:4>Brno<EOR>\n"
                      "<CALL:5>DL1AB<QSO_DATE:8>20240311<TIME_ON:4>1300<MODE:2>CW<NAME:7>J\xC3\xBCrgen"
                      "<QTH:12>M\xC3\xBCnchen-Ost<EOR>\n");
    const int32_t number = ImportIntoNewLogbook("utf8.adi");
    ASSERT_GT(number, 0);
    TE2eExpected expected;
    expected["OK1AB|10.03.2024|12:00:00"] = {{19, "Tom\xE1\x9A"}, {20, "Brno"}, {16, "CW"}};
    expected["DL1AB|11.03.2024|13:00:00"] = {{19, "J\xFCrgen"}, {20, "M\xFCnchen-Ost"}, {16, "CW"}};
    ExpectEveryQsoOnce(number, expected);
}
