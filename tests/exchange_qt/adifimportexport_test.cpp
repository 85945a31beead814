// A standard ADIF file (byte-counted values, a value over several lines, seconds, CNTY, rare bands)
// imported through the import window and exported again by the ADIF export: every field the logbook
// stores comes back as the file gave it.
// A second file in UTF-8 arrives in the logbook's Windows-1252 without a value taking the next one.
// Values written as ADIF allows them reach the logbook and the export whole: counties with their
// state, frequencies with every decimal, notes and end seconds, the entity numbers of entities that
// share a prefix, and files in UTF-16.
#include "exchange/exportengine.h"

#include "core/settings.h"
#include "datafiles/keyparts.h"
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

    // The file into a new logbook through the import window; the new logbook's number. report: the
    // reader's report is shown (and answered).
    int32_t ImportIntoNewLogbook(const std::string& name, bool report = false) {
        const std::vector<int32_t> before = NewLogbooks();
        RunImportWindow(isAdif, std::string(), [&] {
            Responder.AnswerModal(iwFileKnown);
            Responder.AnswerFile(Dir.File(name));
            if (report) Responder.AnswerButton("OK");
            Responder.AnswerButton("&Ja"); // into a new logbook
        });
        std::vector<int32_t> made = NewLogbooks();
        made.erase(std::remove_if(
                       made.begin(), made.end(),
                       [&](int32_t n) { return std::find(before.begin(), before.end(), n) != before.end(); }),
                   made.end());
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

    // The exported records by call.
    std::map<std::string, TAdifRecord> ExportByCall(int32_t number, const std::vector<uint8_t>& fields) {
        std::map<std::string, TAdifRecord> byCall;
        for (const TAdifRecord& record : AdifRecords(Export(number, fields)))
            byCall[record.count("CALL") != 0 ? record.at("CALL") : std::string()] = record;
        return byCall;
    }

    // Fields of every QSO of the logbook as stored, by call.
    std::map<std::string, std::map<int, std::string>> Stored(int32_t number, const std::vector<int>& fields) {
        std::map<std::string, std::map<int, std::string>> byCall;
        const int32_t remembered = CurrentLogbookNumber;
        ProjectFile->ReadFind(1, LongToKey5(number));
        CurrentLogbookNumber = number;
        EXPECT_TRUE(OpenQsoFile(1, 1));
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string call;
            GetQsoField(1, 2, 1, call);
            for (int f : fields)
                GetQsoField(1, static_cast<uint8_t>(f), 1, byCall[call][f]);
        }
        DbShellStatus = 0;
        CloseQsoFile(1, 1);
        CurrentLogbookNumber = remembered;
        ProjectFile->ReadFind(1, LongToKey5(remembered));
        DbShellStatus = 0;
        return byCall;
    }

    uint8_t SavedDecimals = FreqDecimals;
};

std::string Get(const TAdifRecord& record, const std::string& tag) {
    const auto found = record.find(tag);
    return found == record.end() ? "<none>" : found->second;
}

// One QSO of the tests below: call, date and time, then the further tags.
std::string Qso(const std::string& call, const std::string& more) {
    return Tag("CALL", call) + Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1200") + Tag("MODE", "CW") +
           more + "<EOR>\r\n";
}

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

// CNTY holds state and county; a record without STATE takes the state from there. A county the county
// table knows only by its first nine letters (another county's) keeps the file's text, and the report
// names it.
TEST_F(TAdifImportExportTest, CountiesKeepTheirStateAndTheirWholeName) {
    ASSERT_TRUE(OpenUsCountyFile());
    for (const auto& [state, name, code] :
         {std::tuple{"AK", "ALEUTIANS EAST", "AKALE"}, std::tuple{"VA", "CHARLOTTE", "VACHA"},
          std::tuple{"PR", "TRUJILLO ALTO", "PRTRU"}}) {
        UsCountyFile->ClearRecord();
        PutShortStr(UsCountyBuffer + 4, 2, state);
        PutShortStr(UsCountyBuffer + 7, 25, name);
        PutShortStr(UsCountyBuffer + 33, 6, code);
        UsCountyFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseUsCountyFile();
    Write("cnty.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" + Qso("KL7AB", Tag("CNTY", "AK,Aleutians East")) +
                          Qso("KP4AB", Tag("CNTY", "PR,Trujillo Alto")) +
                          Qso("W4AB", Tag("STATE", "VA") + Tag("CNTY", "VA,Charlottesville City")) +
                          Qso("W4CD", Tag("STATE", "VA") + Tag("CNTY", "VA,Charlotte")) +
                          Qso("KP2AB", Tag("CNTY", "VI,Saint Croix")));
    const int32_t number = ImportIntoNewLogbook("cnty.adi", true);
    ASSERT_GT(number, 0);
    const std::vector<std::string> texts = Responder.Texts();
    const auto report = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("County") != std::string::npos;
    });
    ASSERT_NE(report, texts.end()) << "no report names the counties";
    EXPECT_NE(report->find("VA,Charlottesville City, VI,Saint Croix"), std::string::npos) << *report;

    const struct {
        const char* Call;
        const char* State;
        const char* County; // as the logbook reads it
        const char* Cnty;   // as the export writes it
    } cases[] = {
        {"KL7AB", "AK", "ALEUTIANS EAST", "AK,ALEUTIANS EAST"},
        {"KP4AB", "PR", "TRUJILLO ALTO", "PR,TRUJILLO ALTO"},
        {"W4AB", "VA", "Charlottesville City", "VA,Charlottesville City"},
        {"W4CD", "VA", "CHARLOTTE", "VA,CHARLOTTE"},
        {"KP2AB", "VI", "Saint Croix", "VI,Saint Croix"},
    };
    const auto stored = Stored(number, {8, 9});
    const auto exported = ExportByCall(number, {2, 1, 28, 8, 9});
    for (const auto& c : cases) {
        ASSERT_EQ(stored.count(c.Call), 1u) << c.Call;
        EXPECT_EQ(stored.at(c.Call).at(8), c.State) << c.Call;
        EXPECT_EQ(stored.at(c.Call).at(9), c.County) << c.Call;
        ASSERT_EQ(exported.count(c.Call), 1u) << c.Call;
        EXPECT_EQ(Get(exported.at(c.Call), "STATE"), c.State) << c.Call;
        EXPECT_EQ(Get(exported.at(c.Call), "CNTY"), c.Cnty) << c.Call;
    }
}

// Every decimal of FREQ is stored and exported, below 1 MHz as well; ADIF lets the number begin at
// its point.
TEST_F(TAdifImportExportTest, FrequenciesKeepEveryDecimal) {
    FreqDecimals = 4;
    const struct {
        const char* Call;
        const char* Freq;
        const char* Stored;
        const char* Exported;
    } cases[] = {
        {"G3AAA", ".1357", "0.1357", "0.1357"},  {"G3BBB", "0.137745", "0.137745", "0.137745"},
        {"G3CCC", "0.4755", "0.4755", "0.4755"}, {"G3DDD", "14.0251234", "14.0251234", "14.0251234"},
        {"G3EEE", "7.0250", "7.0250", "7.0250"}, {"G3FFF", "144.30012", "144.30012", "144.30012"},
    };
    std::string file = "<ADIF_VER:5>3.1.4<EOH>\r\n";
    for (const auto& c : cases)
        file += Qso(c.Call, Tag("FREQ", c.Freq));
    Write("freq.adi", file);
    const int32_t number = ImportIntoNewLogbook("freq.adi");
    ASSERT_GT(number, 0);
    const auto stored = Stored(number, {18});
    const auto exported = ExportByCall(number, {2, 1, 28, 18});
    for (const auto& c : cases) {
        ASSERT_EQ(stored.count(c.Call), 1u) << c.Call;
        // Without the reconciliation the text stays as the file wrote it, with a zero before its point.
        EXPECT_EQ(stored.at(c.Call).at(18), c.Stored) << c.Call;
        ASSERT_EQ(exported.count(c.Call), 1u) << c.Call;
        EXPECT_EQ(Get(exported.at(c.Call), "FREQ"), c.Exported) << c.Call;
    }
}

// The entities added to the ADIF list after the program's number table arrive under the DXCC prefix
// the prefix table gives them (St. Barthelemy's "FJ/516", as St. Martin holds "FJ"), and the export
// writes the entity the prefix table gives the stored prefix: Curacao (517), not the deleted
// Netherlands Antilles (85) of the same prefix.
TEST_F(TAdifImportExportTest, TheExportWritesTheCurrentEntityOfTheStoredPrefix) {
    ASSERT_TRUE(OpenPrefixFile());
    for (const auto& [prefix, dxcc, country, entity] :
         {std::tuple{"FS", "FJ", "St. Martin", 213}, std::tuple{"FJ", "FJ/516", "St. Barthelemy", 516},
          std::tuple{"PJ2", "PJ2", "Curacao", 517}}) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, prefix);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
        PutShortStr(PrefixBuffer->CountryName, 30, country);
        PutShortStr(PrefixBuffer->CqZone, 2, "08");
        PutShortStr(PrefixBuffer->ItuZone, 2, "11");
        PutShortStr(PrefixBuffer->Continent, 2, "NA");
        PrefixBuffer->EntityNumber = static_cast<int16_t>(entity);
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << prefix;
    }
    ClosePrefixFile();
    Write("dxcc.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" + Qso("FJ5AB", Tag("DXCC", "516")) +
                          Qso("FS5AB", Tag("DXCC", "213")) + Qso("PJ2AB", Tag("DXCC", "517")) +
                          Qso("DL1AB", Tag("DXCC", "230")));
    const int32_t number = ImportIntoNewLogbook("dxcc.adi");
    ASSERT_GT(number, 0);
    const auto stored = Stored(number, {3});
    const auto exported = ExportByCall(number, {2, 1, 28, 3});
    for (const auto& [call, prefix, entity] :
         {std::tuple{"FJ5AB", "FJ/516", "516"}, std::tuple{"FS5AB", "FJ", "213"},
          std::tuple{"PJ2AB", "PJ2", "517"}, std::tuple{"DL1AB", "DL", "230"}}) {
        ASSERT_EQ(stored.count(call), 1u) << call;
        EXPECT_EQ(stored.at(call).at(3), prefix) << call;
        ASSERT_EQ(exported.count(call), 1u) << call;
        EXPECT_EQ(Get(exported.at(call), "DXCC"), entity) << call;
    }
}

// NOTES goes into the log note, and the end time keeps its seconds.
TEST_F(TAdifImportExportTest, NotesAndEndSecondsArrive) {
    const std::string note = "worked on the\r\nsecond try";
    Write("notes.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" +
                           Qso("OH2AB", Tag("NOTES", note) + Tag("TIME_OFF", "121530")) +
                           Qso("OH2CD", Tag("TIME_OFF", "1216")) + Qso("OH2EF", Tag("TIME_OFF", "121600")));
    const int32_t number = ImportIntoNewLogbook("notes.adi");
    ASSERT_GT(number, 0);
    const auto stored = Stored(number, {66, 37});
    ASSERT_EQ(stored.count("OH2AB"), 1u);
    EXPECT_EQ(stored.at("OH2AB").at(66), note);
    EXPECT_EQ(stored.at("OH2AB").at(37), "12:15");
    const auto exported = ExportByCall(number, {2, 1, 28, 37, 66});
    for (const auto& [call, end] :
         {std::pair{"OH2AB", "121530"}, std::pair{"OH2CD", "1216"}, std::pair{"OH2EF", "1216"}}) {
        ASSERT_EQ(exported.count(call), 1u) << call;
        EXPECT_EQ(Get(exported.at(call), "TIME_OFF"), end) << call;
    }
    EXPECT_EQ(Get(exported.at("OH2AB"), "LOGNOTIZ"), note);
}

// A file in UTF-16 (as some loggers write it, with its byte order mark) arrives as its text, not as
// QSOs laced with zero bytes.
TEST_F(TAdifImportExportTest, Utf16FilesArriveAsTheirText) {
    // ADIF lengths count characters: "Tomáš" is five.
    const std::u16string text =
        u"Header\r\n<ADIF_VER:5>3.1.6<EOH>\r\n"
        u"<CALL:5>OK1AB<QSO_DATE:8>20240310<TIME_ON:4>1200<MODE:2>CW<NAME:5>Tom\u00E1\u0161"
        u"<QTH:4>Brno<EOR>\r\n"
        u"<CALL:5>DL1AB<QSO_DATE:8>20240311<TIME_ON:4>1300<MODE:2>CW<NAME:6>J\u00FCrgen<EOR>\r\n";
    for (const bool little : {true, false}) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        const std::string name = little ? "le.adi" : "be.adi";
        Write(name, bytes);
        const int32_t number = ImportIntoNewLogbook(name);
        ASSERT_GT(number, 0);
        TE2eExpected expected;
        expected["OK1AB|10.03.2024|12:00:00"] = {{19, "Tom\xE1\x9A"}, {20, "Brno"}, {16, "CW"}};
        expected["DL1AB|11.03.2024|13:00:00"] = {{19, "J\xFCrgen"}, {20, ""}, {16, "CW"}};
        ExpectEveryQsoOnce(number, expected);
    }
}
