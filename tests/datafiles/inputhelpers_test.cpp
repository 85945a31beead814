/*
 * Checks helpers for typed input and QSO lookup: the letter case of names, frequencies, filter
 * conditions and the QSL route of a call. The filter runs against a fake QSO that answers by field
 * number and logs what was asked for, so both the result and the order of reading can be checked.
 * The route tests add records to catalogue files, close them and leave it to the lookup to open
 * them again. Tests that change a global option or hook put it back afterwards.
 */
#include "datafiles/inputhelpers.h"

#include "components/tagfields.h"
#include "core/settings.h"
#include "tests/datafiles/catalog_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

class NameCase : public ::testing::Test {
protected:
    void TearDown() override { NameCaseOption = Saved; }
    // Taken when the fixture object is built, before the test body sets an option; each test gets
    // a new object.
    uint8_t Saved = NameCaseOption;
};

TEST_F(NameCase, Options) {
    struct TCase {
        uint8_t Option;
        const char* Text;
        const char* Expected;
    };
    // Option 1 gives capitals, 2 small letters, 3 a capital only at the start of the text, and 4
    // capitals at word starts, also after a hyphen or full stop; 0 and 9 change nothing. Under 4,
    // words such as der and am stay small inside a name. Literals are split after \xFC and \xDF
    // because the letters that follow, b and e, are hex digits and would join the escape.
    const TCase cases[] = {
        {4, "rothenburg ob der tauber", "Rothenburg Ob der Tauber"},
        {4, "saint-denis", "Saint-Denis"},
        {4, "st.gallen", "St.Gallen"},
        {4,
         "\xFC"
         "berlingen am see",
         "\xDC"
         "berlingen am See"},
        {4, "haus VON der heide", "Haus vON der Heide"}, // only the first letter changes
        {4, "frankfurt an der oder", "Frankfurt an der Oder"},
        {4, "ober der", "Ober Der"},   // the last word is compared as typed
        {4, "MaCDonald", "MaCDonald"}, // the rest keeps its case
        {4, "\xE4rzte", "\xC4rzte"},
        {3, "\xF6STERREICH", "\xD6sterreich"},
        {3, "NEW YORK", "New york"},
        {1,
         "m\xFCller stra\xDF"
         "e",
         "M\xDCLLER STRA\xDF"
         "E"},
        {2, "M\xDCLLER", "m\xFCller"},
        {0, "mIxEd", "mIxEd"},
        {9, "mIxEd", "mIxEd"},
        {4, "", ""},
        {4, " x", " x"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " / " + std::to_string(c.Option));
        NameCaseOption = c.Option;
        EXPECT_EQ(ApplyNameCase(c.Text), c.Expected);
    }
}

// Small numbers can name a band: 2 gives 144 MHz, and 10 gives 28 MHz, or 10.1 MHz with the flag
// set. 7050 and 14200 are taken as kHz and divided by 1000, while 24100 stays as MHz. A comma
// counts as the decimal point, and a text that is no number comes back unchanged.
TEST(FrequencyInput, NormalisesTypedValues) {
    EXPECT_EQ(FormatFrequencyInput("7050", false), "7.05000");
    EXPECT_EQ(FormatFrequencyInput("2", false), "144.00000");
    EXPECT_EQ(FormatFrequencyInput("14200", false), "14.20000");
    EXPECT_EQ(FormatFrequencyInput("10", false), "28.00000");
    EXPECT_EQ(FormatFrequencyInput("10", true), "10.10000");
    EXPECT_EQ(FormatFrequencyInput("14,025", false), "14.02500");
    EXPECT_EQ(FormatFrequencyInput("24100", false), "24100.00000");
    EXPECT_EQ(FormatFrequencyInput("abc", false), "abc");
    EXPECT_EQ(FormatFrequencyInput("", false), "");
}

// A QSO as the filter sees it: fields by number, one of them a date.
class TFakeQso : public TQsoFilterSource {
public:
    std::map<int32_t, std::string> Fields;
    std::map<int32_t, std::string> Headings;
    int32_t DateField = 0;
    TDayNumber Date = BadDayNumber;
    bool Own = true;
    std::vector<int32_t> Read;

    bool OwnFormat() override { return Own; }
    std::string FieldHeading(int32_t field) override { return Headings.count(field) ? Headings[field] : ""; }
    std::string ReadFieldText(int32_t position, bool& dateFlag, TDayNumber& dayNumber) override {
        Read.push_back(position);
        // For other fields the flag and the day number stay as the caller set them.
        if (position == DateField) {
            dateFlag = true;
            dayNumber = Date;
        }
        return FieldValue(position);
    }
    std::string FieldValue(int32_t field) override { return Fields.count(field) ? Fields[field] : ""; }
};

bool Matches(TFakeQso& qso, std::vector<TQsoFilterCondition> conditions, bool byHeading = false) {
    return QsoConditionsMatch(conditions, byHeading, qso);
}

TEST(QsoFilter, TextConditions) {
    TFakeQso qso;
    qso.Fields = {{1, "DL1ABC"}, {8, "  Hans"}, {10, ""}};
    // An empty list matches nothing, while a list matches once all its conditions hold.
    EXPECT_FALSE(Matches(qso, {}));
    struct TCase {
        uint8_t Op;
        const char* Value;
        uint8_t Column;
        bool Expected;
    };
    // Columns count from 0 and fields from 1, so column 7 is field 8. Operators 0 to 7 are equal,
    // not equal, less, greater, empty, not empty, contains and does not contain; unknown ones such
    // as 8 pass. Leading blanks are stripped from the field but not from the value, so "hans"
    // matches and " hans" does not.
    const TCase cases[] = {
        {0, "dl1abc", 0, true}, {0, "DL1AB", 0, false}, {1, "DL1AB", 0, true},     {2, "DL2", 0, true},
        {2, "DL1", 0, false},   {3, "DL1", 0, true},    {3, "DL2", 0, false},      {4, "", 9, true},
        {4, "", 0, false},      {5, "", 0, true},       {5, "", 9, false},         {6, "1ab", 0, true},
        {6, "xyz", 0, false},   {7, "xyz", 0, true},    {0, "hans", 7, true},      {0, " hans", 7, false},
        {6, "AN", 7, true},     {8, "", 0, true},       {255, "X", 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Op) + " " + c.Value);
        EXPECT_EQ(Matches(qso, {MakeQsoFilterCondition(c.Op, c.Value, c.Column)}), c.Expected);
    }
    // The first condition that fails ends the walk.
    qso.Read.clear();
    EXPECT_FALSE(Matches(qso, {MakeQsoFilterCondition(0, "X", 0), MakeQsoFilterCondition(0, "HANS", 7)}));
    EXPECT_EQ(qso.Read, std::vector<int32_t>{1});
    EXPECT_TRUE(Matches(qso, {MakeQsoFilterCondition(5, "", 0), MakeQsoFilterCondition(0, "HANS", 7)}));
}

TEST(QsoFilter, DateConditions) {
    TFakeQso qso;
    qso.DateField = 2;
    qso.Date = EncodeDayNumber(15, 6, 2005);
    struct TCase {
        uint8_t Op;
        const char* Value;
        bool Expected;
    };
    // Dates compare by day number; the fake holds no text for field 2 at all. Operators 6 and 7
    // let a date pass whatever the value is.
    const TCase cases[] = {
        {0, "15.06.2005", true},  {0, "16.06.2005", false}, {1, "16.06.2005", true},
        {2, "16.06.2005", true},  {2, "15.06.2005", false}, {3, "14.06.2005", true},
        {3, "15.06.2005", false}, {4, "", false},           {5, "", true},
        {6, "nonsense", true},    {7, "15.06.2005", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Op) + " " + c.Value);
        EXPECT_EQ(Matches(qso, {MakeQsoFilterCondition(c.Op, c.Value, 1)}), c.Expected);
    }
    // A bad day number counts as an empty date, so operators 4 and 5 swap their results.
    qso.Date = BadDayNumber;
    EXPECT_TRUE(Matches(qso, {MakeQsoFilterCondition(4, "", 1)}));
    EXPECT_FALSE(Matches(qso, {MakeQsoFilterCondition(5, "", 1)}));
}

TEST(QsoFilter, ColumnsByHeading) {
    TFakeQso qso;
    // By heading, column 2 is the third field that has one, field 5 with CW. By plain number it is
    // field 3 with SSB.
    qso.Headings = {{1, "CALL"}, {2, "DATUM"}, {5, "MODE"}};
    qso.Fields = {{5, "CW"}, {3, "SSB"}};
    EXPECT_TRUE(Matches(qso, {MakeQsoFilterCondition(0, "cw", 2)}, true));
    EXPECT_FALSE(Matches(qso, {MakeQsoFilterCondition(0, "cw", 2)}, false));
    EXPECT_TRUE(Matches(qso, {MakeQsoFilterCondition(0, "ssb", 2)}, false));
    // A column beyond the headed fields keeps its number; other formats never count headings.
    qso.Read.clear();
    Matches(qso, {MakeQsoFilterCondition(5, "", 9)}, true);
    EXPECT_EQ(qso.Read, std::vector<int32_t>{10});
    qso.Own = false;
    EXPECT_TRUE(Matches(qso, {MakeQsoFilterCondition(0, "ssb", 2)}, true));
}

} // namespace

namespace {

// The text has to fit its field, as nothing is cut here.
void PutShort(uint8_t* stored, const std::string& text) {
    stored[0] = static_cast<uint8_t>(text.size());
    std::memcpy(stored + 1, text.data(), text.size());
}

std::string TestCallListField(uint8_t tag) {
    return ListExtraField(tag);
}

class QslVia : public TCatalogueTest {
protected:
    void SetUp() override {
        TCatalogueTest::SetUp();
        // Set once the base has prepared the catalogue and cleared before the base tears it down.
        CallListExtraFieldHook = TestCallListField;
    }
    void TearDown() override {
        CallListExtraFieldHook = nullptr;
        TCatalogueTest::TearDown();
    }

    void AddRoute(const std::string& call, TDayNumber date, TTimeOfDay time, const std::string& route) {
        ASSERT_TRUE(OpenQslViaFile());
        QslViaFile->ClearRecord();
        // The call lies at 4, the date at 19, the time at 23 and the route at 27. Date and time
        // are copied bytewise because their offsets are not aligned for four-byte values.
        PutShort(QslViaBuffer + 4, call);
        std::memcpy(QslViaBuffer + 19, &date, 4);
        std::memcpy(QslViaBuffer + 23, &time, 4);
        PutShort(QslViaBuffer + 27, route);
        QslViaFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseQslViaFile();
    }

    void AddCallListRoute(const std::string& homeCall, const std::string& route) {
        ASSERT_TRUE(OpenCallListFile());
        CallListFile->ClearRecord();
        PutShort(CallListBuffer->Callsign, homeCall);
        ASSERT_EQ(TaggedFieldPut(*CallListBuffer, 16, route), TExtraFieldStatus::Done);
        // The length depends on the tagged fields, so it is measured after the route is put in and
        // set before the record is added.
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseCallListFile();
    }

    const TDayNumber Date = EncodeDayNumber(3, 4, 2005);
    const TTimeOfDay Time = HMSToSeconds(12, 30, 0);
};

TEST_F(QslVia, ListEntryThenCallList) {
    AddRoute("EA8XX", Date, Time, "DL1ABC");
    AddRoute("EA8XX", Date, Time + 60, "W1AW");
    AddCallListRoute("EA8XX", "EA8YY");

    // A list entry counts only if call, date and time all match. The last argument admits the call
    // list as a second source, used when the list has no entry, as at Time + 120.
    EXPECT_EQ(QslViaOfQso("EA8XX", Date, Time, false), "DL1ABC");
    EXPECT_EQ(QslViaOfQso("EA8XX", Date, Time + 60, true), "W1AW");
    EXPECT_EQ(QslViaOfQso("EA8XX", Date, Time, true), "DL1ABC"); // from the buffer again
    EXPECT_EQ(QslViaOfQso("EA8XX", Date, Time + 120, false), "");
    EXPECT_EQ(QslViaOfQso("EA8XX", Date, Time + 120, true), "EA8YY");
    EXPECT_EQ(QslViaOfQso("EA8XX/P", Date + 1, Time, true), "EA8YY"); // the home call's record
    EXPECT_EQ(QslViaOfQso("DL2XYZ", Date, Time, true), "");

    CallListExtraFieldHook = nullptr;
    EXPECT_EQ(QslViaOfQso("EA8XX", Date, Time + 120, true), "");
    // The lookups must leave both files closed.
    EXPECT_EQ(FindOpenDbFile("QVQSLVIA"), nullptr);
    EXPECT_EQ(FindOpenDbFile("QV3CBUCH"), nullptr);
}

} // namespace
