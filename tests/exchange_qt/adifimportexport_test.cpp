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

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>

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
    EXPECT_EQ(Get(exported.at("OH2AB"), "NOTES"), note);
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

namespace {

// The reader's report among the texts shown, empty when none was shown.
std::string ReportShown(const TScriptedResponder& responder) {
    for (const auto& shown : responder.Shown())
        if (shown.Text.find("Datens\xE4tze wurden eingelesen") != std::string::npos) return shown.Text;
    return {};
}

} // namespace

// ADIF names the own station's locator, rig and antenna MY_GRIDSQUARE, MY_RIG and MY_ANTENNA; the
// program's own names stay read too. Where a file holds both, a value wins over an empty one and
// the program's own name comes first. The export writes them under their ADIF names.
TEST_F(TAdifImportExportTest, OwnStationFieldsArriveUnderEitherName) {
    const auto own = [](const std::string& grid, const std::string& trx, const std::string& ant) {
        return Tag("OWN_GRIDSQUARE", grid) + Tag("OWN_TRX", trx) + Tag("OWN_ANT", ant);
    };
    const auto my = [](const std::string& grid, const std::string& rig, const std::string& ant) {
        return Tag("MY_GRIDSQUARE", grid) + Tag("MY_RIG", rig) + Tag("MY_ANTENNA", ant);
    };
    struct TCase {
        const char* File;
        std::string Records;
        std::map<std::string, std::array<std::string, 3>> Expected; // call -> locator, TRX, antenna
    };
    const TCase cases[] = {
        {"my.adi",
         Qso("DL1MY", my("JO62QM", "IC-7300", "Dipol")) + Qso("DL2MY", my("JN58TD", "", "GP")),
         {{"DL1MY", {"JO62QM", "IC-7300", "Dipol"}}, {"DL2MY", {"JN58TD", "", "GP"}}}},
        {"both.adi",
         Qso("DL1BO", my("JO62QM", "IC-7300", "Dipol") + own("", "", "")) +
             Qso("DL2BO", own("JN58TD", "FT-991", "GP") + my("", "", "")) +
             Qso("DL3BO", own("JO40AA", "K3", "") + my("JO31BB", "IC-705", "Yagi")),
         {{"DL1BO", {"JO62QM", "IC-7300", "Dipol"}},
          {"DL2BO", {"JN58TD", "FT-991", "GP"}},
          {"DL3BO", {"JO40AA", "K3", "Yagi"}}}},
    };
    for (const TCase& c : cases) {
        Write(c.File, "<ADIF_VER:5>3.1.4<EOH>\r\n" + c.Records);
        const int32_t number = ImportIntoNewLogbook(c.File);
        ASSERT_GT(number, 0) << c.File;
        const auto stored = Stored(number, {42, 34, 33});
        const auto exported = ExportByCall(number, {2, 1, 28, 42, 34, 33});
        for (const auto& [call, want] : c.Expected) {
            ASSERT_EQ(stored.count(call), 1u) << c.File << " " << call;
            EXPECT_EQ(stored.at(call).at(42), want[0]) << c.File << " " << call;
            EXPECT_EQ(stored.at(call).at(34), want[1]) << c.File << " " << call;
            EXPECT_EQ(stored.at(call).at(33), want[2]) << c.File << " " << call;
            ASSERT_EQ(exported.count(call), 1u) << c.File << " " << call;
            // An empty field is left out of the record.
            const auto written = [](const std::string& value) { return value.empty() ? "<none>" : value; };
            EXPECT_EQ(Get(exported.at(call), "MY_GRIDSQUARE"), written(want[0])) << call;
            EXPECT_EQ(Get(exported.at(call), "MY_RIG"), written(want[1])) << call;
            EXPECT_EQ(Get(exported.at(call), "MY_ANTENNA"), written(want[2])) << call;
        }
        // Both names have their field: no report names them (none is shown).
        EXPECT_EQ(ReportShown(Responder), "") << c.File;
    }
}

// NOTES and the program's LOGNOTIZ both feed the log note, whichever column the file names first: a
// note that only one of them holds arrives, and two different notes arrive joined by a line break.
TEST_F(TAdifImportExportTest, NotesAndLogNotesBothReachTheLogNote) {
    Write("notes2.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" + Qso("OH1NO", Tag("NOTES", "only notes")) +
                            Qso("OH2NO", Tag("LOGNOTIZ", "only lognotiz") + Tag("NOTES", "")) +
                            Qso("OH3NO", Tag("NOTES", "from notes") + Tag("LOGNOTIZ", "from lognotiz")) +
                            Qso("OH4NO", Tag("LOGNOTIZ", "same") + Tag("NOTES", "same")) +
                            Qso("OH5NO", Tag("LOGNOTIZ", "") + Tag("NOTES", "")));
    const int32_t number = ImportIntoNewLogbook("notes2.adi");
    ASSERT_GT(number, 0);
    const auto stored = Stored(number, {66});
    for (const auto& [call, note] : {std::pair{"OH1NO", "only notes"}, std::pair{"OH2NO", "only lognotiz"},
                                     std::pair{"OH3NO", "from lognotiz\r\nfrom notes"},
                                     std::pair{"OH4NO", "same"}, std::pair{"OH5NO", ""}}) {
        ASSERT_EQ(stored.count(call), 1u) << call;
        EXPECT_EQ(stored.at(call).at(66), note) << call;
    }
}

// The report names every field of the file that no QSO field takes, once, with the number of QSOs
// that gave it a value, and every QSO whose band the logbook could not keep beside its frequency.
TEST_F(TAdifImportExportTest, TheReportNamesFieldsNotTakenAndBandsNotKept) {
    const std::string unplaced = Tag("STATION_CALLSIGN", "DL0XYZ") + Tag("OPERATOR", "DL1ABC") +
                                 Tag("CONTEST_ID", "CQ-WW-CW") + Tag("STX", "12") + Tag("SRX", "345") +
                                 Tag("QSO_DATE_OFF", "20240310") + Tag("LOTW_QSL_RCVD", "Y") +
                                 Tag("QSLRDATE", "20240401") + Tag("COUNTRY", "Germany");
    struct TBandCase {
        const char* Call;
        const char* Band;
        const char* Frequency;
        bool Kept;
    };
    const TBandCase bands[] = {
        {"DL1BA", "20m", "14.5", false},     {"DL2BA", "40m", "7.5", false},
        {"DL3BA", "10m", "29.8", false},     {"DL4BA", "160m", "2.05", false},
        {"DL5BA", "6m", "54.000001", false}, {"DL6BA", "40m", "14.200", false},
        {"DL7BA", "20m", "14.2", true},      {"DL8BA", "2m", "145.5", true},
    };
    std::string file = "<ADIF_VER:5>3.1.4<EOH>\r\n" + Qso("DL9UN", unplaced) + Qso("DL9UP", unplaced);
    for (const TBandCase& b : bands)
        file += Qso(b.Call, Tag("BAND", b.Band) + Tag("FREQ", b.Frequency));
    Write("report.adi", file);
    const int32_t number = ImportIntoNewLogbook("report.adi", true);
    ASSERT_GT(number, 0);
    const std::string report = ReportShown(Responder);
    for (const char* name : {"STATION_CALLSIGN", "OPERATOR", "CONTEST_ID", "STX", "SRX", "QSO_DATE_OFF",
                             "LOTW_QSL_RCVD", "QSLRDATE", "COUNTRY"}) {
        const std::string named = std::string(name) + " (2)";
        const size_t at = report.find(named);
        EXPECT_NE(at, std::string::npos) << name << "\n" << report;
        EXPECT_EQ(report.find(named, at + 1), std::string::npos) << "once: " << name << "\n" << report;
    }
    for (const char* taken : {"CALL (", "QSO_DATE (", "BAND (", "FREQ ("})
        EXPECT_EQ(report.find(taken), std::string::npos) << taken << "\n" << report;
    for (const TBandCase& b : bands) {
        const std::string named =
            std::string(b.Call) + " 10.03.2024 " + b.Band + " " + b.Frequency;
        EXPECT_EQ(report.find(named) == std::string::npos, b.Kept) << named << "\n" << report;
    }
    // The frequency arrives all the same.
    const auto stored = Stored(number, {18});
    ASSERT_EQ(stored.count("DL1BA"), 1u);
    EXPECT_EQ(StrToReal(stored.at("DL1BA").at(18)), 14.5);
}

// A prefix that a later entity took over stood for the entity it was split from before that entity
// began: the export writes the entity of the QSO's date.
TEST_F(TAdifImportExportTest, TheExportWritesTheEntityOfTheQsosDate) {
    ASSERT_TRUE(OpenPrefixFile());
    for (const auto& [prefix, country, entity] :
         {std::tuple{"PJ2", "Curacao", 517}, std::tuple{"PJ7", "Sint Maarten", 518}}) {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, prefix);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, prefix);
        PutShortStr(PrefixBuffer->CountryName, 30, country);
        PutShortStr(PrefixBuffer->Continent, 2, "SA");
        PrefixBuffer->EntityNumber = static_cast<int16_t>(entity);
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << prefix;
    }
    ClosePrefixFile();
    const auto qso = [](const std::string& call, const std::string& date, const std::string& dxcc) {
        return Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", "1200") + Tag("MODE", "CW") +
               Tag("DXCC", dxcc) + "<EOR>\r\n";
    };
    Write("antilles.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" + qso("PJ2AA", "20090501", "85") +
                              qso("PJ2BB", "20101009", "85") + qso("PJ2CC", "20101010", "517") +
                              qso("PJ2DD", "20240501", "517") + qso("PJ7AA", "20090501", "255") +
                              qso("PJ7BB", "20120501", "518"));
    const int32_t number = ImportIntoNewLogbook("antilles.adi");
    ASSERT_GT(number, 0);
    const auto exported = ExportByCall(number, {2, 1, 28, 3});
    for (const auto& [call, entity] :
         {std::pair{"PJ2AA", "85"}, std::pair{"PJ2BB", "85"}, std::pair{"PJ2CC", "517"},
          std::pair{"PJ2DD", "517"}, std::pair{"PJ7AA", "255"}, std::pair{"PJ7BB", "518"}}) {
        ASSERT_EQ(exported.count(call), 1u) << call;
        EXPECT_EQ(Get(exported.at(call), "DXCC"), entity) << call;
    }
}

namespace {

// The first tag that a record of the export holds twice, empty when none does.
std::string TagWrittenTwice(const std::string& text) {
    std::vector<std::string> names;
    for (size_t at = Upper(text).find("<EOH>"); (at = text.find('<', at + 1)) != std::string::npos;) {
        const size_t close = text.find('>', at);
        if (close == std::string::npos) break;
        const std::string tag = Upper(text.substr(at + 1, close - at - 1));
        const size_t colon = tag.find(':');
        if (colon == std::string::npos) {
            names.clear(); // <EOR>
            continue;
        }
        const std::string name = tag.substr(0, colon);
        if (std::find(names.begin(), names.end(), name) != names.end()) return name;
        names.push_back(name);
        at = close + std::stoul(tag.substr(colon + 1));
    }
    return {};
}

// The free logbook fields L1 .. L6 in use under their standard names, for the length of a test.
class TLogFieldsInUse {
public:
    TLogFieldsInUse() : Names(LogFieldNames), Visible(LogFieldVisible) {
        for (size_t i = 0; i < 6; ++i) {
            LogFieldNames[i] = "L" + std::to_string(i + 1);
            LogFieldVisible[i] = true;
        }
    }
    ~TLogFieldsInUse() {
        LogFieldNames = Names;
        LogFieldVisible = Visible;
    }

private:
    std::array<std::string, 6> Names;
    std::array<bool, 6> Visible;
};

} // namespace

// A logbook with every field of a QSO set, the own station's among them, exported with the export's
// own column list and imported into a fresh logbook: every field comes back as it was.
TEST_F(TAdifImportExportTest, EveryFieldOfTheLogbookComesBackThroughItsOwnExport) {
    FreqDecimals = 4;
    const TLogFieldsInUse logFields;
    const std::vector<std::map<int, std::string>> qsos = {
        {{2, "W8XYZ"},          {1, "10.03.2024"},   {44, "12:34:56"},   {37, "12:40"},
         {16, "SSB"},           {18, "14.2055"},     {41, "14.2555"},    {19, "Bob"},
         {20, "Wooster"},       {6, "EN90XR"},       {10, "NA-001"},     {3, "K"},
         {4, "04"},             {21, "08"},          {5, "NA"},          {8, "OH"},
         {9, "WAYNE"},          {12, "J"},           {13, "N"},          {29, "tnx <fb> QSO"},
         {30, "59"},            {31, "57"},          {32, "100"},        {33, "Dipol 2x20m"},
         {34, "IC-7300"},       {35, "AO-7"},        {36, "W8ABC"},      {38, "X1"},
         {42, "JO62QM"},        {45, "DL2WKD"},      {48, "58"},         {66, "first line\r\nsecond"},
         {60, "l one"},         {61, "l two"},       {62, "l three"},    {63, "l four"},
         {64, "l five"},        {65, "l six"}},
        {{2, "DL1ABC"},         {1, "11.03.2024"},   {44, "00:00:00"},   {16, "CW"},
         {18, "3.5255"},        {19, "J\xFCrgen"},   {20, "M\xFCnchen"}, {6, "JN58TD"},
         {7, "C18"},            {69, "HH"},          {3, "DL"},          {12, "N"},
         {13, "J"},             {42, "JO62QM"},      {33, "GP"},         {34, "FT-991"}},
    };
    ASSERT_TRUE(OpenQsoFile(1, 1));
    for (const auto& q : qsos) {
        ClearQsoRecord(1, 1);
        for (const auto& [field, value] : q)
            SetQsoField(1, static_cast<uint8_t>(field), 1, value);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseQsoFile(1, 1);
    std::vector<int> fields;
    for (const auto& [field, value] : qsos.front())
        fields.push_back(field);
    fields.insert(fields.end(), {7, 69});
    const auto before = Stored(Own, fields);

    // The export's own list: no column chosen.
    const std::string exported = Export(Own, {});
    Write("whole.adi", exported);
    EXPECT_EQ(TagWrittenTwice(exported), "") << exported;
    const int32_t number = ImportIntoNewLogbook("whole.adi");
    ASSERT_GT(number, 0);
    EXPECT_EQ(ReportShown(Responder), "") << "every field is taken";
    const auto after = Stored(number, fields);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [call, values] : before) {
        ASSERT_EQ(after.count(call), 1u) << call;
        for (const auto& [field, value] : values)
            EXPECT_EQ(after.at(call).at(field), value) << call << " field " << field;
    }
}

// An ADIF file with every field the import maps, imported and exported with the export's own list:
// each value comes back under its name.
TEST_F(TAdifImportExportTest, EveryFieldTheImportMapsComesBackUnderItsName) {
    FreqDecimals = 4;
    const TLogFieldsInUse logFields;
    const std::vector<TAdifRecord> input = {
        {{"CALL", "W8XYZ"},       {"QSO_DATE", "20240310"},  {"TIME_ON", "123456"},   {"TIME_OFF", "1240"},
         {"MODE", "SSB"},         {"FREQ", "14.2055"},       {"BAND", "20m"},         {"FREQ_RX", "14.2555"},
         {"NAME", "Bob"},         {"QTH", "Wooster"},        {"GRIDSQUARE", "EN90XR"}, {"DXCC", "291"},
         {"CQZ", "4"},            {"ITUZ", "8"},             {"CONT", "NA"},          {"STATE", "OH"},
         {"CNTY", "OH,WAYNE"},    {"IOTA", "NA-001"},        {"QSL_SENT", "N"},       {"QSL_RCVD", "Y"},
         {"QSL_VIA", "W8ABC"},    {"RST_SENT", "59"},        {"RST_RCVD", "57"},      {"SAT_NAME", "AO-7"},
         {"TX_PWR", "100"},       {"COMMENT", "tnx QSO"},    {"NOTES", "line 1\r\nline 2"},
         {"MY_GRIDSQUARE", "JO62QM"}, {"MY_RIG", "IC-7300"}, {"MY_ANTENNA", "Dipol"}, {"WKD", "DL2WKD"},
         {"RSTWKD", "58"},        {"SPECIAL", "X1"},         {"L1", "l one"},         {"L6", "l six"}},
        {{"CALL", "DL1ABC"},      {"QSO_DATE", "20240311"},  {"TIME_ON", "000000"},   {"MODE", "CW"},
         {"FREQ", "3.5255"},      {"BAND", "80m"},           {"DOK", "C18"},          {"LDK", "HH"},
         {"DXCC", "230"},         {"MY_GRIDSQUARE", "JN58TD"}},
    };
    std::string file = "<ADIF_VER:5>3.1.4<EOH>\r\n";
    for (const TAdifRecord& record : input) {
        for (const auto& [tag, value] : record)
            file += Tag(tag, value);
        file += "<EOR>\r\n";
    }
    Write("mapped.adi", file);
    const int32_t number = ImportIntoNewLogbook("mapped.adi");
    ASSERT_GT(number, 0);
    EXPECT_EQ(ReportShown(Responder), "") << "every field is taken";
    const auto exported = ExportByCall(number, {});
    for (const TAdifRecord& record : input) {
        const std::string call = record.at("CALL");
        ASSERT_EQ(exported.count(call), 1u) << call;
        for (const auto& [tag, value] : record)
            EXPECT_EQ(Get(exported.at(call), tag), value) << call << " " << tag;
    }
}
