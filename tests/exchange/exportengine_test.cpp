// The export engine over a real own-format logbook: the ADIF, semicolon and fixed-width files as
// written (bytes, Windows-1252), the date range, QSL marking and what a failed write leaves behind.
// The ADIF files are read back by a small ADIF reader of this test, not by the program's import.
#include "exchange/exportengine.h"

#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "datafiles/fieldtable.h"
#include "datafiles/prefixlookup.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

// One ADIF record: tags upper-cased, values as the bytes read.
using TAdifRecord = std::map<std::string, std::string>;

// Records holds what was read up to the first fault that ends the reading, so a test looks at
// Error before it trusts the number of records.
struct TAdifFile {
    std::string Header; // everything before <EOH>
    std::vector<TAdifRecord> Records;
    std::string Error; // empty when the file is well formed
};

// Reads <TAG:n>value fields by their byte lengths; records end at <EOR>.
TAdifFile ReadAdif(const std::string& text) {
    TAdifFile file;
    size_t eoh = text.find("<EOH>");
    if (eoh == std::string::npos) {
        file.Error = "no <EOH>";
        return file;
    }
    file.Header = text.substr(0, eoh);
    // Skips the five characters of "<EOH>", so the search for fields starts behind the header.
    size_t p = eoh + 5;
    TAdifRecord record;
    while (true) {
        // Whatever stands between two fields, such as the CR LF after a record, is passed over.
        // Fields after the last <EOR> are dropped without an error, and the number of records then
        // comes out short.
        size_t open = text.find('<', p);
        if (open == std::string::npos) break;
        size_t close = text.find('>', open);
        if (close == std::string::npos) {
            file.Error = "unterminated tag";
            break;
        }
        const std::string tagText = text.substr(open + 1, close - open - 1);
        std::string tag = tagText;
        for (char& c : tag)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tag == "EOR") {
            file.Records.push_back(record);
            record.clear();
            p = close + 1;
            continue;
        }
        const size_t colon = tagText.find(':');
        if (colon == std::string::npos) {
            file.Error = "tag without length: " + tagText;
            break;
        }
        tag.resize(colon);
        // stoul reads the leading digits and stops at the first other character, so "8:D" would
        // give 8. A tag with no digits after the colon makes it throw, which fails the test.
        const size_t length = std::stoul(tagText.substr(colon + 1));
        // A value may end exactly at the end of the text, hence the comparison with > and not >=.
        if (close + 1 + length > text.size()) {
            file.Error = "value runs past the end";
            break;
        }
        // Reading goes on with the later value, but the error stays set. Tests rely on this to
        // find a column that was exported twice.
        if (record.count(tag) != 0) file.Error = "tag twice in one record: " + tag;
        record[tag] = text.substr(close + 1, length);
        // Going on behind the value by its length is what lets a value contain '<' or '>': a name
        // like "O'Brien <x>" is not searched for tags.
        p = close + 1 + length;
    }
    return file;
}

std::string Get(const TAdifRecord& record, const std::string& tag) {
    const auto found = record.find(tag);
    return found == record.end() ? "<none>" : found->second;
}

// Splits at CR LF only, so a lone LF stays inside its line. A text that ends in CR LF gives no
// extra empty line, and a last line without it is marked, which makes any comparison with it fail.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t p = 0;
    while (p < text.size()) {
        size_t end = text.find("\r\n", p);
        if (end == std::string::npos) {
            lines.push_back(text.substr(p) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(p, end - p));
        p = end + 2;
    }
    return lines;
}

// Runs the export over a logbook that SetUp opens empty. A test picks the columns with SetColumns,
// adds QSOs with Store and calls Export or Adif, which return the bytes of the file written, for
// ReadAdif or Lines to take apart. The number of decimals, the sent mark and the fault hook are
// global, so they are set or put back around each test.
class TExportTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        SavedDecimals = FreqDecimals;
        SavedSentChar = EqslSentChar;
        // Fixed so that expected texts such as "14.2000" and the mark "S" do not depend on what
        // was set before.
        FreqDecimals = 4;
        EqslSentChar = 'S';
        ASSERT_TRUE(OpenLogbookQsoFile());
        // In this order the ADIF fields are date, time, call, mode, frequency, band, IOTA, QSL
        // received, QSL sent, name and comment. The expected lines of the first test follow it.
        SetColumns({1, 28, 2, 16, 18, 17, 10, 12, 13, 19, 29});
    }
    void TearDown() override {
        // An ASSERT can leave a test while its hook is still set, and the hook refers to locals of
        // that test. It goes first, before the base fixture touches files again.
        OsSetFaultHook(nullptr);
        FreqDecimals = SavedDecimals;
        EqslSentChar = SavedSentChar;
        TLogbookTest::TearDown();
    }

    // The order lies in two arrays: the first 52 fields in one, the rest from index 0 of the
    // other, so i = 52 is column 53. Both are cleared first, because a 0 means no column, and an
    // empty list leaves the choice to the default order.
    static void SetColumns(const std::vector<uint8_t>& fields) {
        TLogbookDefinition& d = CurrentProject->Logbook;
        std::memset(d.ExportColumnOrder, 0, sizeof d.ExportColumnOrder);
        std::memset(d.ExportColumnOrder53To72, 0, sizeof d.ExportColumnOrder53To72);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i < 52)
                d.ExportColumnOrder[i] = fields[i];
            else
                d.ExportColumnOrder53To72[i - 52] = fields[i];
        }
    }

    // The defaults are a complete QSO, so a test names only what it is about. Fields maps field
    // numbers to the text to store.
    struct TQso {
        std::string Call = "DL1ABC", Date = "01.02.2024", Time = "12:34:56";
        std::map<uint8_t, std::string> Fields;
    };

    // Adds a new QSO at each call, so a test can change one TQso and store it again. A failed
    // ASSERT in here leaves only Store; the test goes on with its next line.
    static void Store(const TQso& q) {
        NewQso(q.Call, q.Date, q.Time);
        for (const auto& [field, text] : q.Fields)
            SetQsoField(1, field, 1, text);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }

    // The run is taken by value, so the default name filled in here does not reach the caller's
    // copy. The OK for the closing message is queued only for an export expected to succeed; for
    // other outcomes the caller queues its own answers. A file that does not exist comes back as
    // an empty text.
    std::string Export(TExportRun run, TExportOutcome expected = TExportOutcome::Done) {
        if (run.FileName.empty()) run.FileName = Dir.Path() + "export.adi";
        if (expected == TExportOutcome::Done) Responder.AnswerButton("OK");
        EXPECT_EQ(RunExport(run, nullptr, nullptr), expected);
        std::ifstream in(run.FileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string Adif(TExportRun run = {}) { return Export(run); }

    // The QSL-sent field of every QSO in number order.
    static std::vector<std::string> QslSentMarks() {
        // The walk ends when DbShellStatus is no longer 0. An unset mark gives an empty string, so
        // the result has one entry for each QSO in the logbook.
        std::vector<std::string> marks;
        for (FirstQsoBySort(1, 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1, 1))
            marks.push_back(Field(13));
        return marks;
    }

    uint8_t SavedDecimals = 4;
    char SavedSentChar = 'S';
};

TEST_F(TExportTest, AdifFileHasItsHeaderAndOneRecordPerQso) {
    TQso q;
    // The band is not stored, yet the line below has BAND 20m, which comes from the frequency. The
    // columns without a value, such as IOTA and COMMENT, leave no tag at all.
    q.Fields = {{16, "SSB"}, {18, "14,2"}, {19, "Hans"}};
    Store(q);
    q.Call = "F5XYZ";
    Store(q);
    const std::string text = Adif();
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].rfind("ADIF-Export generated with Belvon Quorvante", 0), 0u);
    EXPECT_EQ(lines[0].find("http"), std::string::npos) << "no web address";
    EXPECT_EQ(lines[1], "<EOH>");
    EXPECT_EQ(lines[2], "<QSO_DATE:8>20240201<TIME_ON:6>123456<CALL:6>DL1ABC<MODE:3>SSB<FREQ:7>14.2000"
                        "<BAND:3>20m<NAME:4>Hans<EOR>");
    // 43 characters reach just past "<CALL:": 20 for the date field, 17 for the time field and 6
    // for the start of the call's tag. The length and the call behind it differ from the first
    // record.
    EXPECT_EQ(lines[3].substr(0, 43), "<QSO_DATE:8>20240201<TIME_ON:6>123456<CALL:");
    EXPECT_EQ(text.substr(text.size() - 7), "<EOR>\r\n");
}

TEST_F(TExportTest, AdifValuesAreConverted) {
    struct TCase {
        uint8_t Field;
        std::string Stored, Tag, Written; // Written empty: no field
    };
    // Each case becomes one QSO, and case i is compared with record i. Spellings of a mode are
    // matched without regard to case, IOTA gets its hyphen after two letters, J and Y in either
    // case become Y, a decimal comma becomes a point with four decimals, and blanks around a
    // remark go.
    const std::vector<TCase> cases = {
        {16, "psk-32", "MODE", "PSK"},    {16, "PSK32", "MODE", "PSK"}, {16, "Pactor", "MODE", "TOR"},
        {16, "AMTOR", "MODE", "TOR"},     {16, "FT8", "MODE", "FT8"},   {10, "EU005", "IOTA", "EU-005"},
        {10, "EU-005", "IOTA", "EU-005"}, {12, "j", "QSL_RCVD", "Y"},   {12, "J", "QSL_RCVD", "Y"},
        {12, "y", "QSL_RCVD", "Y"},       {12, "n", "QSL_RCVD", "N"},   {12, "N", "QSL_RCVD", "N"},
        {13, "S", "QSL_SENT", "S"},       {13, "j", "QSL_SENT", "Y"},   {18, "14,025", "FREQ", "14.0250"},
        {18, "7.05", "FREQ", "7.0500"},   {18, "", "FREQ", ""},         {29, " rechts ", "COMMENT", "rechts"},
    };
    for (const TCase& c : cases) {
        TQso q;
        q.Fields = {{c.Field, c.Stored}};
        Store(q);
    }
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const TCase& c = cases[i];
        const TAdifRecord& r = file.Records[i];
        if (c.Written.empty())
            EXPECT_EQ(r.count(c.Tag), 0u) << c.Stored;
        else
            EXPECT_EQ(r.count(c.Tag) ? r.at(c.Tag) : "<none>", c.Written) << c.Stored;
    }
}

TEST_F(TExportTest, BandComesFromTheFrequencyAndDateAndTimeMayBeMissing) {
    TQso q;
    // The stored band contradicts the frequency on purpose: 7,05 lies in 40 m, so "20m" in the
    // file would show that the stored text was used.
    q.Fields = {{18, "7,05"}, {17, "20 m"}};
    Store(q);
    q.Date = "";
    q.Time = "";
    // Assigning Fields replaces the whole map, so the band of the QSO before is gone and only the
    // frequency is left.
    q.Fields = {{18, "144.3"}};
    Store(q);
    q.Date = "03.03.2024";
    // Midnight and no time are different things: "00:00:00" is written as 000000, while the empty
    // time above leaves TIME_ON out.
    q.Time = "00:00:00";
    q.Fields = {{17, "80 m"}};
    Store(q);
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Records.size(), 3u);
    EXPECT_EQ(Get(file.Records[0], "BAND"), "40m") << "the stored band is not what counts";
    EXPECT_EQ(Get(file.Records[1], "BAND"), "2m");
    EXPECT_EQ(file.Records[1].count("QSO_DATE"), 0u);
    EXPECT_EQ(file.Records[1].count("TIME_ON"), 0u);
    EXPECT_EQ(Get(file.Records[2], "BAND"), "<none>") << "no frequency, no band";
    EXPECT_EQ(Get(file.Records[2], "TIME_ON"), "000000") << "a QSO at midnight keeps its time";
    EXPECT_EQ(Get(file.Records[2], "QSO_DATE"), "20240303");
}

TEST_F(TExportTest, WithoutStoredColumnsEveryFieldIsWrittenOnce) {
    // No columns at all selects the default order.
    SetColumns({});
    TQso q;
    // Fields with high numbers are filled too. If the default order named one of the filled fields
    // twice, ReadAdif would report a doubled tag, and the check of Error below would fail.
    q.Fields = {{16, "CW"}, {18, "7,01"}, {60, "L1"}, {68, "512"}, {69, "LDK"}};
    Store(q);
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), 1u);
    EXPECT_EQ(Get(file.Records[0], "CALL"), "DL1ABC");
    EXPECT_EQ(Get(file.Records[0], "MODE"), "CW");
    EXPECT_NE(QsoListColumnField(1, 59, ColumnOrderExport), 0) << "the default order's last column";
    EXPECT_EQ(QsoListColumnField(1, 60, ColumnOrderExport), 0) << "the list ends with the default order";
    EXPECT_EQ(QsoListColumnField(1, 72, ColumnOrderExport), 0);
}

TEST_F(TExportTest, AdifCountyCarriesItsState) {
    SetColumns({2, 8, 9});
    // Pairs of state and county as stored. The prefix is added only when there is a state, a
    // county, and no such prefix yet: "OH" with "WAYNE" becomes "OH,WAYNE", while "OH,WAYNE" stays
    // as it is. A state without a county writes no CNTY.
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"OH", "WAYNE"}, {"", "WAYNE"}, {"OH", "OH,WAYNE"}, {"OH", ""}};
    for (const auto& [state, county] : stored) {
        TQso q;
        q.Fields = {{8, state}, {9, county}};
        Store(q);
    }
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), 4u);
    EXPECT_EQ(Get(file.Records[0], "CNTY"), "OH,WAYNE");
    EXPECT_EQ(Get(file.Records[1], "CNTY"), "WAYNE") << "no state, no prefix";
    EXPECT_EQ(Get(file.Records[2], "CNTY"), "OH,WAYNE") << "a prefix is not doubled";
    EXPECT_EQ(Get(file.Records[3], "CNTY"), "<none>");
}

TEST_F(TExportTest, AdifBandsAreAdifBandNames) {
    // Column 17 is needed for BAND to be written, although its text comes from the frequency in
    // column 18.
    SetColumns({2, 18, 17});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0,137", "2190m"}, {"24048", "1.25cm"}, {"14,2", "20m"}, {"432,2", "70cm"}};
    for (const auto& [frequency, band] : cases) {
        TQso q;
        q.Fields = {{18, frequency}};
        Store(q);
    }
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Get(file.Records[i], "BAND"), cases[i].second) << cases[i].first;
    // The name is matched even with a blank before the unit and with a decimal comma.
    EXPECT_EQ(AdifBandName("2189 m"), "2190m");
    EXPECT_EQ(AdifBandName("1,2 cm"), "1.25cm");

    // The same QSOs through the semicolon export: 0,137 gives 2189m here and 2190m in ADIF, and
    // 24048 gives 1.2cm here and 1.25cm in ADIF. The renaming must therefore stay inside the ADIF
    // path and not move into the band table.
    TExportRun semicolon;
    semicolon.Kind = ExportSemicolon;
    semicolon.FileName = Dir.Path() + "export.csv";
    const std::string text = Export(semicolon);
    EXPECT_NE(text.find("2189m"), std::string::npos) << "other exports keep the band table's texts";
    EXPECT_NE(text.find("1.2cm"), std::string::npos) << text;
}

TEST_F(TExportTest, AdifTimesKeepTheirSeconds) {
    SetColumns({2, 28});
    // A time stored without seconds is filled up with 00, so TIME_ON has six digits in each case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"12:34:56", "123456"}, {"12:34", "123400"}, {"00:00:00", "000000"}, {"23:59:05", "235905"}};
    for (const auto& [time, written] : cases) {
        TQso q;
        q.Time = time;
        Store(q);
    }
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Get(file.Records[i], "TIME_ON"), cases[i].second) << cases[i].first;
}

TEST_F(TExportTest, DxccNumberStandsRightBeforeTheDxccPrefix) {
    std::string number;
    // The number is asked from the program instead of being written into the test. It is trimmed
    // because the expected tag counts its characters.
    DxccPrefixToNumberText("DL", number);
    number = TrimWhite(number);
    ASSERT_FALSE(number.empty()) << "DL has a built-in entity number";
    // One column, the prefix, produces two ADIF fields. The number has no column of its own and
    // follows the prefix: without a prefix both are missing.
    SetColumns({2, 3});
    TQso q;
    q.Fields = {{3, "DL"}};
    Store(q);
    q.Fields = {};
    Store(q);
    const std::vector<std::string> lines = Lines(Adif());
    ASSERT_EQ(lines.size(), 4u);
    // The logbook's field roles name the prefix column DXCC_PREF.
    EXPECT_EQ(lines[2],
              "<CALL:6>DL1ABC<DXCC:" + std::to_string(number.size()) + ">" + number + "<DXCC_PREF:2>DL<EOR>");
    EXPECT_EQ(lines[3], "<CALL:6>DL1ABC<EOR>") << "no prefix: neither field";
}

TEST_F(TExportTest, AdifFieldPiecesFollowTheirTags) {
    std::string number;
    DxccPrefixToNumberText("DL", number);
    number = TrimWhite(number);
    std::string line;
    AppendAdifField(line, "DXCC", "DL");
    EXPECT_EQ(line, "<DXCC:" + std::to_string(number.size()) + ">" + number + "<DXCC_PFX:2>DL")
        << "a DXCC column is written as the prefix";
    line.clear();
    AppendAdifField(line, "FREQ_RX", "3,5");
    // A date or report of nothing but zeros counts as empty and writes no field. The time on the
    // next but one line is zeros as well, but its last argument says that it is a real time, so
    // midnight is kept.
    AppendAdifField(line, "QSO_DATE", "00000000");
    AppendAdifField(line, "RST_SENT", "0000");
    AppendAdifField(line, "TIME_ON", "0000", true);
    AppendAdifField(line, "IOTA", "EU");
    // FREQ_RX only has its comma turned into a point and gets no added decimals. "EU" is too short
    // for a hyphen and stays as it is.
    EXPECT_EQ(line, "<FREQ_RX:3>3.5<TIME_ON:4>0000<IOTA:2>EU");
}

TEST_F(TExportTest, CallNoteColumnsWithAndWithoutNotes) {
    SetColumns({2, 57, 58});
    TQso q;
    // The note is stored further down under DL1ABC, so finding it for DL1ABC/P needs the lookup by
    // the home call.
    q.Call = "DL1ABC/P";
    Store(q);
    q.Call = "F5XYZ";
    Store(q);
    TExportRun semicolon;
    semicolon.Kind = ExportSemicolon;
    const TAdifFile none = ReadAdif(Adif());
    ASSERT_EQ(none.Error, "");
    ASSERT_EQ(none.Records.size(), 2u);
    EXPECT_EQ(none.Records[0], (TAdifRecord{{"CALL", "DL1ABC/P"}})) << "no note file content, no note";
    EXPECT_EQ(none.Records[1], (TAdifRecord{{"CALL", "F5XYZ"}}));
    std::vector<std::string> lines = Lines(Export(semicolon));
    ASSERT_EQ(lines.size(), 3u);
    // Both note columns are empty but keep their semicolons, so later columns would not shift.
    EXPECT_EQ(lines[1], "DL1ABC/P;;;");

    ASSERT_TRUE(OpenCallNoteFile());
    CallNoteFile->ClearRecord();
    PutShortStr(CallNoteBuffer->Callsign, 10, "DL1ABC");
    // Copies 7 characters without a terminator; the record was cleared just before, so nothing of
    // an earlier text follows them.
    std::memcpy(CallNoteBuffer->NoteText, "op Hans", 7);
    CallNoteFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // Empties the shared buffer, so the note found by the export has to come from the file and not
    // from what the test left in memory.
    CallNoteFile->ClearRecord();
    CloseCallNoteFile();
    const TAdifFile some = ReadAdif(Adif());
    ASSERT_EQ(some.Error, "");
    ASSERT_EQ(some.Records.size(), 2u);
    // Compares the values without their tags. "C" is what the second note column holds for a call
    // that has a note, as the semicolon line below shows too.
    std::multiset<std::string> values;
    for (const auto& [tag, value] : some.Records[0])
        values.insert(value);
    EXPECT_EQ(values, (std::multiset<std::string>{"DL1ABC/P", "op Hans", "C"})) << "the home call's note";
    EXPECT_EQ(some.Records[1], (TAdifRecord{{"CALL", "F5XYZ"}}));
    lines = Lines(Export(semicolon));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "DL1ABC/P;op Hans;C;");
    EXPECT_EQ(lines[2], "F5XYZ;;;");
    EXPECT_FALSE(CallNoteLookupsSkipped) << "only while a run lasts";
}

TEST_F(TExportTest, SpecialCharactersAreWrittenAsTheirBytesAndCountedAsBytes) {
    // Windows-1252: ä ö ü ß, š Ž á (bytes a DOS umlaut conversion would change), é ñ, and a remark
    // over two lines.
    const std::string name = "J\xFCrgen \x9A\x8E\xE1 \xE9\xF1 \xE4\xF6\xDF";
    // The remark contains a CR LF, so this test cannot use Lines, which would cut the record in
    // two. ReadAdif goes by the length and gets the remark whole.
    const std::string remark = "erste Zeile\r\nzweite Zeile";
    TQso q;
    q.Fields = {{19, name}, {29, remark}};
    Store(q);
    const std::string text = Adif();
    EXPECT_NE(text.find("<NAME:" + std::to_string(name.size()) + ">" + name + "<"), std::string::npos)
        << text;
    const TAdifFile file = ReadAdif(text);
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), 1u);
    EXPECT_EQ(file.Records[0].at("NAME"), name);
    EXPECT_EQ(file.Records[0].at("COMMENT"), remark);
}

TEST_F(TExportTest, SemicolonListHasHeadingsAndOneLinePerQso) {
    SetColumns({2, 18, 17, 29, 1});
    TQso q;
    q.Fields = {{18, "14,025"}, {29, "a;b\r\nzweite Zeile"}};
    q.Date = "01.01.2020"; // outside the range: its line is dropped, the headings stay
    Store(q);
    q.Date = "01.02.2024";
    q.Call = "OE1XYZ";
    Store(q);
    TExportRun run;
    run.Kind = ExportSemicolon;
    run.From = ParseDayNumber(DatePictureLong, "01.01.2024");
    run.FileName = Dir.Path() + "liste.csv";
    const std::vector<std::string> lines = Lines(Export(run));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_FALSE(lines[0].empty());
    EXPECT_EQ(lines[0].back(), ';');
    // Each of the five columns ends in a semicolon, the last one included.
    EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ';'), 5);
    // A semicolon inside a value becomes a comma, and CR and LF become a blank each, hence the two
    // blanks before "zweite". Otherwise one remark could add a column or a line to the list.
    EXPECT_EQ(lines[1], "OE1XYZ;14.0250;20m;a,b  zweite Zeile;01.02.2024;");
}

TEST_F(TExportTest, FixedWidthColumnsAreAsWideAsTheirHeadings) {
    SetColumns({2, 18, 16});
    TQso q;
    q.Fields = {{18, "14,025"}, {16, "CW"}};
    Store(q);
    TExportRun run;
    run.Kind = ExportFixedWidth;
    run.FileName = Dir.Path() + "liste.txt";
    const std::vector<std::string> lines = Lines(Export(run));
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), lines[1].size()) << lines[0] << "|" << lines[1];
    // Call 16, frequency 12 (the picture 9999999.9999), mode 6, each with one blank after it.
    EXPECT_EQ(lines[1], "DL1ABC           " + std::string("     14.0250 ") + "CW     ");
    // Of the 16 characters only leading blanks are given up to reach 12, so no digit is lost. A
    // text without leading blanks, as on the next line, is cut at its end.
    EXPECT_EQ(FixedWidthValue("         14.0250", 12), "     14.0250") << "blanks go before digits";
    EXPECT_EQ(FixedWidthValue("abcdefgh", 4), "abcd");
}

TEST_F(TExportTest, DateRangeSelectsByDay) {
    SetColumns({2});
    // The days lie on and right beside both limits, 01.01. and 15.01., so a limit that is off by
    // one day shows. D4 has no date.
    const std::vector<std::pair<std::string, std::string>> qsos = {
        {"A1", "31.12.2023"}, {"B2", "01.01.2024"}, {"C3", "15.01.2024"}, {"D4", ""}, {"E5", "16.01.2024"}};
    for (const auto& [call, date] : qsos) {
        TQso q;
        q.Call = call;
        q.Date = date;
        Store(q);
    }
    auto calls = [&](const std::string& from, const std::string& to) {
        TExportRun run;
        // BadDayNumber stands for no limit on that side.
        run.From = from.empty() ? BadDayNumber : ParseDayNumber(DatePictureLong, from);
        run.To = to.empty() ? BadDayNumber : ParseDayNumber(DatePictureLong, to);
        std::string result;
        for (const TAdifRecord& r : ReadAdif(Adif(run)).Records)
            result += r.at("CALL") + " ";
        return result;
    };
    EXPECT_EQ(calls("", ""), "A1 B2 C3 D4 E5 ");
    // D4 is exported although it has no date: an end day alone does not leave out undated QSOs, a
    // start day does.
    EXPECT_EQ(calls("", "15.01.2024"), "A1 B2 C3 D4 ") << "up to and including the end day";
    EXPECT_EQ(calls("01.01.2024", ""), "B2 C3 E5 ") << "no date: skipped once a start is given";
    EXPECT_EQ(calls("01.01.2024", "15.01.2024"), "B2 C3 ");
}

TEST_F(TExportTest, QslMarkingMarksOnlyExportedQsosAndExportsTheOldMark) {
    SetColumns({2, 13});
    for (const auto& [call, date, sent] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"A1", "01.01.2023", "N"}, {"B2", "01.01.2024", "N"}, {"C3", "02.01.2024", ""}}) {
        TQso q;
        q.Call = call;
        q.Date = date;
        q.Fields = {{13, sent}};
        Store(q);
    }
    TExportRun run;
    run.From = ParseDayNumber(DatePictureLong, "01.01.2024");
    run.MarkQslSent = true;
    const TAdifFile file = ReadAdif(Adif(run));
    ASSERT_EQ(file.Records.size(), 2u);
    EXPECT_EQ(file.Records[0].at("QSL_SENT"), "N") << "the line shows the mark before the export";
    EXPECT_EQ(file.Records[1].count("QSL_SENT"), 0u);
    // A1 lies before the start and keeps its N. B2 went out as N and is S afterwards, so the line
    // is built before the mark is set, and C3 gets a mark although it had none.
    EXPECT_EQ(QslSentMarks(), (std::vector<std::string>{"N", "S", "S"}));
}

TEST_F(TExportTest, WorkLogbookExportMarksTheOriginalQsosToo) {
    SetColumns({2, 13});
    for (const char* call : {"A1", "B2"}) {
        TQso q;
        q.Call = call;
        Store(q);
    }
    ASSERT_TRUE(OpenSelectedQsoFile());
    // Copies both QSOs of the logbook into the work logbook while both still exist there, so that
    // each copy belongs to an original.
    for (FirstQsoBySort(1, 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1, 1))
        ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
    // B2 leaves the logbook: its work copy has no original any more.
    FirstQsoBySort(1, 1, 1);
    NextQsoBySort(1, 1, 1);
    // Makes sure the walk stands on B2 before the delete, which takes the current QSO.
    ASSERT_EQ(Field(2), "B2");
    DeleteQso(1, 1, false);
    ASSERT_EQ(DbShellStatus, 0);

    TExportRun run;
    // Source 1 exports the work logbook instead of the logbook itself.
    run.Source = 1;
    run.MarkQslSent = true;
    run.FileName = Dir.Path() + "auswahl.adi";
    // Two messages are expected, so two answers: one for the original that is not found and one
    // for the end of the export. The missing original does not stop the run.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    EXPECT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::Done);
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{"Originaleintrag nicht gefunden", "Export beendet."}));
    EXPECT_EQ(QslSentMarks(), (std::vector<std::string>{"S"})) << "the logbook QSO of A1";
    std::vector<std::string> work;
    // The third argument picks the file to walk: 1 is the logbook, 2 the work logbook. Both work
    // copies are marked, also the one of B2 that has no original.
    for (FirstQsoBySort(1, 1, 2); DbShellStatus == 0; NextQsoBySort(1, 1, 2))
        work.push_back(Field(13, 2));
    EXPECT_EQ(work, (std::vector<std::string>{"S", "S"}));
    CloseSelectedQsoFile();
}

// A disk without room: the export says so with the folder, marks no QSO, and leaves no cut file; a
// file it was to replace stays as it was. With room again the same export is whole and marks all.
TEST_F(TExportTest, FailedWriteIsReportedMarksNothingAndLeavesNoCutFile) {
    SetColumns({2});
    for (int i = 0; i < 5; ++i) {
        TQso q;
        q.Call = "DL" + std::to_string(i) + "AA";
        Store(q);
    }
    const auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing a file" : "a new file");
        const std::string target = Dir.Path() + (replacing ? "alt.adi" : "voll.adi");
        const std::string earlier = "ADIF von gestern\r\n";
        if (replacing) {
            std::FILE* f = std::fopen(target.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs(earlier.c_str(), f);
            std::fclose(f);
        }
        // Compares the start of the path, so writes to the target itself and to a name made by
        // adding to it, such as the one with "~", all fail.
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            return call == TOsCall::Write && path.rfind(target, 0) == 0 ? OsErrDiskFull : 0;
        });
        TExportRun run;
        run.FileName = target;
        run.MarkQslSent = true;
        Responder.AnswerButton("OK");
        EXPECT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::WriteFailed);
        OsSetFaultHook(nullptr);
        ASSERT_FALSE(Responder.Texts().empty());
        const std::string told = Responder.Texts().back();
        EXPECT_EQ(told.rfind("Auf dem Datentr\xE4ger ist kein Platz mehr (" + Dir.Path() + ").\r\n", 0), 0u) << told;
        EXPECT_NE(told.find("Fehler beim Schreiben der Exportdatei"), std::string::npos);
        // The marks must wait until the file is whole. A QSO marked earlier would count as sent
        // although nobody received it.
        EXPECT_EQ(QslSentMarks(), (std::vector<std::string>{"", "", "", "", ""}))
            << "no QSO is marked for an export that did not come whole";
        EXPECT_FALSE(OsFileExists(target + "~"));
        if (replacing)
            EXPECT_EQ(text(target), earlier);
        else
            EXPECT_FALSE(OsFileExists(target)) << "a cut file was left";
        Responder.AnswerButton("OK");
        // The same run once more, now without the fault. It shows that the failure left nothing
        // behind that hinders the next attempt, neither a file nor a mark.
        EXPECT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::Done);
        EXPECT_EQ(ReadAdif(text(target)).Records.size(), 5u);
        EXPECT_EQ(QslSentMarks(), (std::vector<std::string>{"S", "S", "S", "S", "S"}));
        // The marks go again for the next case.
        for (FirstQsoBySort(1, 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1, 1)) {
            // Without this the second case would begin with five "S" and fail the check that
            // nothing is marked.
            SetQsoField(1, 13, 1, "");
            UpdateQso(1, 1);
        }
    }
}

TEST_F(TExportTest, FailedCloseIsReportedToo) {
    // One short record fits into the buffer, so the first write to the file happens only when it
    // is closed.
    Store(TQso{});
    const std::string target = Dir.Path() + "zu.adi";
    OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
        return call == TOsCall::Write && path.rfind(target, 0) == 0 ? OsErrDiskFull : 0;
    });
    Responder.AnswerButton("OK");
    EXPECT_EQ(RunExport(TExportRun{.FileName = target}, nullptr, nullptr), TExportOutcome::WriteFailed)
        << "the buffered lines are written at the close";
    const std::vector<std::string> texts = Responder.Texts();
    // Exactly one message: the failure must not be followed or replaced by the one that reports
    // success.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0], "Export beendet.");
}

// A kill can come at any write: while the export writes, of whatever kind, nothing lies under the
// chosen name but the file that was there before; the name gets the whole file at the end.
TEST_F(TExportTest, WhileTheExportWritesTheNameHoldsNothingNew) {
    // Enough records to fill the write buffer more than once. With a small export there would be a
    // single write at the end, and the hook could not look at the file in between; the check of
    // writes below guards this.
    for (int i = 0; i < 3000; ++i) {
        TQso q;
        q.Call = "DL" + std::to_string(i) + "AA";
        q.Fields[19] = "Name " + std::to_string(i);
        Store(q);
    }
    const auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string earlier = "Export von gestern\r\n";
    struct TCase {
        uint8_t Kind;
        bool Replacing;
    } cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}, {2, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind) + (c.Replacing ? ", replacing" : ", new"));
        // Kind and case go into the name, so no case finds the file of another one under its
        // target.
        const std::string target = Dir.Path() + "log" + std::to_string(c.Kind) + (c.Replacing ? "alt" : "neu") + ".txt";
        if (c.Replacing) {
            std::ofstream out(target, std::ios::binary);
            out << earlier;
        }
        int writes = 0;
        std::string seen;
        OsSetFaultHook([&](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            // This hook only watches: it returns 0 on both paths, so no write fails. It reacts to
            // names that start with the target, which takes in the scratch file beside it.
            if (call != TOsCall::Write || path.rfind(target, 0) != 0) return 0;
            ++writes;
            const std::string now = OsFileExists(target) ? text(target) : "(none)";
            // Keeps a short piece of whatever was wrongly found, so the failure message shows it.
            // An empty string at the end means that each look found the earlier file, or none
            // where there was none.
            if (now != (c.Replacing ? earlier : "(none)")) seen = now.substr(0, 40);
            return 0;
        });
        TExportRun run;
        run.FileName = target;
        run.Kind = c.Kind;
        Responder.AnswerButton("OK");
        EXPECT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::Done);
        OsSetFaultHook(nullptr);
        EXPECT_GT(writes, 1) << "the export came in one write";
        EXPECT_EQ(seen, "") << "the name held a part of the export while it was written";
        // DL2999AA is the last QSO stored, so the file has come through to its end.
        EXPECT_NE(text(target).find("DL2999AA"), std::string::npos) << "the whole export is under the name";
        for (const std::filesystem::directory_entry& f : std::filesystem::directory_iterator(Dir.Path()))
            EXPECT_EQ(f.path().filename().string().find('~'), std::string::npos) << f.path() << " was left";
    }
}

TEST_F(TExportTest, UncreatableFileIsReported) {
    Store(TExportTest::TQso{});
    Responder.AnswerButton("OK");
    // The folder "fehlt" does not exist and the export does not make it. The outcome differs from
    // WriteFailed, and the message names no folder.
    EXPECT_EQ(RunExport(TExportRun{.FileName = Dir.Path() + "fehlt/x.adi"}, nullptr, nullptr),
              TExportOutcome::NotCreated);
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Kann Datei nicht anlegen!"}));
}

// Generated QSOs exported and read back: every field equal after the export's documented
// conversions.
TEST_F(TExportTest, ThousandQsosSurviveTheRoundTrip) {
    // A fixed seed gives the same QSOs at each run, so a failure can be repeated. The values come
    // straight from the generator by %, because the standard's distributions may differ between
    // libraries. Adding or moving a draw changes all QSOs after it.
    std::mt19937 random(20);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> modes = {"SSB",   "CW",  "psk-32", "PSK32", "Pactor",
                                            "AMTOR", "FT8", "RTTY",   ""};
    const std::vector<std::string> freqs = {"14,025", "7.05", "3,5",     "144.300",
                                            "28.4",   "",     "10,1234", "0,1365"};
    const std::vector<std::string> iotas = {"EU005", "EU-005", "OC123", "", "NA-001"};
    const std::vector<std::string> qsls = {"J", "j", "y", "n", "N", "Y", "S", ""};
    // The last name is split after \xFC because the 'd' that follows would be read as another hex
    // digit. The name with "<x>" checks that a reader going by lengths is not misled.
    const std::vector<std::string> names = {"J\xFCrgen",
                                            "\x8A"
                                            "imon \x9A\xE1",
                                            "Andr\xE9",
                                            "Fran\xE7ois",
                                            "",
                                            "O'Brien <x>",
                                            "Ren\xE9 M\xFCller-L\xFC"
                                            "denscheid"};
    struct TExpected {
        std::map<std::string, std::string> Fields;
    };
    std::vector<TExpected> expected;
    // Takes the band from the program's own table and then applies the two ADIF names. A wrong
    // band in the table would therefore not show here; fixed band names are compared in
    // AdifBandsAreAdifBandNames.
    auto band = [](const std::string& f) {
        std::string t = f;
        if (size_t c = t.find(','); c != std::string::npos) t[c] = '.';
        const std::string text = BandMetresToText(true, FrequencyToBandMetres(StrToReal(t)));
        return text == "2189m" ? std::string("2190m") : text == "1.2cm" ? std::string("1.25cm") : text;
    };
    for (int i = 0; i < 1000; ++i) {
        TQso q;
        q.Call = "DL" + std::to_string(i) + "X";
        // Days stop at 28, so the date is valid in each month.
        const int day = 1 + static_cast<int>(random() % 28), month = 1 + static_cast<int>(random() % 12);
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d.%02d.2024", day, month);
        const int h = static_cast<int>(random() % 24), m = static_cast<int>(random() % 60);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", h, m, static_cast<int>(random() % 60));
        q.Date = date;
        // Each fiftieth QSO is at midnight, 20 in all, so a time of zeros being dropped would be
        // noticed.
        q.Time = (i % 50 == 0) ? "00:00:00" : time;
        const std::string mode = pick(modes), freq = pick(freqs), iota = pick(iotas), rcvd = pick(qsls),
                          sent = pick(qsls), name = pick(names);
        q.Fields = {{16, mode}, {18, freq}, {10, iota}, {12, rcvd}, {13, sent}, {19, name}};
        Store(q);

        TExpected e;
        e.Fields["CALL"] = q.Call;
        char adifDate[16];
        std::snprintf(adifDate, sizeof adifDate, "2024%02d%02d", month, day);
        e.Fields["QSO_DATE"] = adifDate;
        e.Fields["TIME_ON"] = q.Time.substr(0, 2) + q.Time.substr(3, 2) + q.Time.substr(6, 2);
        std::string upper = UpperCaseDe(mode);
        if (upper == "PSK-32" || upper == "PSK32") upper = "PSK";
        if (upper == "PACTOR" || upper == "AMTOR") upper = "TOR";
        // Only the renamed modes use the upper-cased text; any other mode is expected exactly as
        // it was stored.
        if (!mode.empty()) e.Fields["MODE"] = (upper == "PSK" || upper == "TOR") ? upper : mode;
        if (!freq.empty()) {
            std::string f = freq;
            if (size_t c = f.find(','); c != std::string::npos) f[c] = '.';
            const size_t dot = f.find('.');
            std::string decimals = dot == std::string::npos ? "" : f.substr(dot + 1);
            // Fills up with zeros to four decimals: "14,025" becomes 14.0250 and "3,5" becomes
            // 3.5000. A list entry with more than four decimals would be cut here, not rounded.
            decimals.resize(4, '0');
            e.Fields["FREQ"] = f.substr(0, dot) + "." + decimals;
            e.Fields["BAND"] = band(freq);
        }
        if (!iota.empty())
            e.Fields["IOTA"] = iota[2] == '-' ? iota : iota.substr(0, 2) + "-" + iota.substr(2);
        // S, N, Y pass unchanged; an empty value does not get here, since both callers leave the
        // field out.
        auto qsl = [](const std::string& v) {
            return (v == "J" || v == "j" || v == "y") ? std::string("Y") : v == "n" ? std::string("N") : v;
        };
        if (!rcvd.empty()) e.Fields["QSL_RCVD"] = qsl(rcvd);
        if (!sent.empty()) e.Fields["QSL_SENT"] = qsl(sent);
        if (!name.empty()) e.Fields["NAME"] = name;
        expected.push_back(e);
    }
    const TAdifFile file = ReadAdif(Adif());
    ASSERT_EQ(file.Error, "");
    ASSERT_EQ(file.Records.size(), expected.size());
    int mismatches = 0;
    // Stops after five differences, so a fault that hits all QSOs does not print a thousand of
    // them.
    for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
        // Compares the whole maps, so a field too many counts as a difference just like a missing
        // or wrong one.
        if (file.Records[i] == expected[i].Fields) continue;
        ++mismatches;
        std::string got, want;
        for (const auto& [k, v] : file.Records[i])
            got += k + "=" + v + " ";
        for (const auto& [k, v] : expected[i].Fields)
            want += k + "=" + v + " ";
        ADD_FAILURE() << "QSO " << i << "\n got  " << got << "\n want " << want;
    }
}

} // namespace
