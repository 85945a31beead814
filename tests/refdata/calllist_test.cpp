// The call list's own logic: birth dates, mail and web addresses, the note, the browser rows with
// their markers, the sort list and its keys.
#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "refdata/calllistbrowser.h"
#include "refdata/calllistentry.h"
#include "refdata/qslscans.h"
#include "tests/support/engine_fixture.h"

#include <cstring>
#include <map>

namespace {

// Checks the call list's helpers in two ways: text functions run through tables of cases, and the
// row, header and sort functions run against a real list file. The fixture opens that file and
// puts the membership settings back afterwards. AddCall stores a record with its tagged texts; a
// test then finds it with ReadFind, because CallListRowText works on the record last read. The
// sort key ties the rest together: one number picks the row's column order, its header and its
// footer.
TEST(CallListBirth, FieldTextFromDateAndYear) {
    struct TCase {
        const char* Date;
        const char* Year;
        const char* Background;
        const char* Shown;
    };
    // A year of one or two digits gets its century: "65" becomes 1965, "5" becomes 2005; three
    // digits give nothing. The year field wins over the year in the date, so 12.03.2019 with "65"
    // shows 12.03.1965. Without a year field, 2045 falls back to 1945. A date text that is no date
    // leaves the field to the background date.
    const TCase cases[] = {
        {"", "65", "", "1965"},
        {"", "05", "", "2005"},
        {"", "5", "", "2005"},
        {"", "19", "", "2019"},
        {"", "1965", "", "1965"},
        {"", "123", "", ""},
        {"12.03.2019", "65", "", "12.03.1965"},
        {"12.03.2020", "05", "", "12.03.2005"},
        {"01.02.2045", "", "", "01.02.1945"},
        {"01.02.1950", "", "", "01.02.1950"},
        {"kein Datum", "", "03.04.1971", "03.04.1971"},
        {"", "", "", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BirthFieldText(c.Date, c.Year, c.Background), c.Shown) << c.Date << "/" << c.Year;
    std::string date, year;
    SplitBirthField("65", date, year);
    EXPECT_EQ(year, "65");
    EXPECT_EQ(date, "");
    // Both strings still hold the first split, so this also checks that the unused one is cleared
    // and "65" does not stay in the year.
    SplitBirthField("12.03.1965", date, year);
    EXPECT_EQ(date, "12.03.1965");
    EXPECT_EQ(year, "");
}

TEST(CallListLinks, MailAndWebFromTheMemo) {
    struct TCase {
        const char* Memo;
        const char* Mail;
        const char* Web;
    };
    const TCase cases[] = {
        {"text name@host.de, www.x.de", "name@host.de", "www.x.de"},
        {"@nur so", "", ""},
        {"siehe http://a.de/x;y\r\nmail:a@b.c", "mail:a@b.c", "http://a.de/x"},
        {"a/b@c.de/d", "b@c.de", ""},
        {"", "", ""},
    };
    for (const TCase& c : cases) {
        std::string mail, web;
        ExtractMailAndWeb(c.Memo, mail, web);
        EXPECT_EQ(mail, c.Mail) << c.Memo;
        EXPECT_EQ(web, c.Web) << c.Memo;
    }
    // A scheme is added only where the address lacks one, and an empty web address stays empty
    // instead of becoming a bare scheme.
    EXPECT_EQ(MailLinkTarget("name@host.de"), "mailto:name@host.de");
    EXPECT_EQ(WebLinkTarget("www.x.de"), "http://www.x.de");
    EXPECT_EQ(WebLinkTarget("https://x.de"), "https://x.de");
    EXPECT_EQ(WebLinkTarget(""), "");
}

class TCallListFilesTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenCallListFile());
        SavedVisible = MemberFieldVisible;
        SavedNames = MemberFieldNames;
        // The sort list shows Area1Caption but the column header shows Area1Name, while the second
        // area uses its caption in both.
        Area1Caption = "DOK/Gebiet1";
        Area2Caption = "LDK/Gebiet2";
        Area1Name = "DOK";
    }
    void TearDown() override {
        MemberFieldVisible = SavedVisible;
        MemberFieldNames = SavedNames;
        while (CallListFile != nullptr)
            CloseCallListFile();
        while (QslImageFile != nullptr)
            CloseQslImageFile();
        TEngineTest::TearDown();
    }
    static void AddCall(const std::string& call, const std::vector<std::pair<uint8_t, std::string>>& tags) {
        CallListFile->ClearRecord();
        PutShortStr(CallListBuffer->Callsign, 14, call);
        for (const auto& [tag, text] : tags)
            ListExtraFieldPut(tag, text);
        // The length is computed from the tags in the buffer, so it must be set after the last tag
        // and before the record is added.
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    std::array<bool, 6> SavedVisible{};
    std::array<std::string, 6> SavedNames;
};

TEST_F(TCallListFilesTest, ACallWithEverythingShowsAllFourMarkers) {
    // DL1ABC gets a note, a scan, a text in tag 17 and a mail address in tag 19, which together
    // fill the four marker places. DL2XYZ has none of them and shows four blanks, so the columns
    // stay in place.
    ASSERT_TRUE(SaveCallNoteText("DL1ABC", "Treffen 2025"));
    ASSERT_TRUE(OpenQslImageFile());
    StoreQslScanData(QslImageFile, "jpegbytes", "", "DL1ABC", "");
    CloseQslImageFile();
    AddCall("DL1ABC", {{4, "Hans"}, {15, "Berlin"}, {17, "netter OM"}, {19, "h@x.de"}});
    AddCall("DL2XYZ", {{4, "Eva"}});
    MemberFieldVisible = {};
    CallListFile->ReadFind(1, "DL1ABC    ");
    EXPECT_EQ(CallListRowText(1), "NQB@;DL1ABC;Hans;Berlin;;;;;;;;");
    CallListFile->ReadFind(1, "DL2XYZ    ");
    // Sorted by name, the row starts with Name and QTH, and the call moves behind them.
    EXPECT_EQ(CallListRowText(5), "    ;Eva;;DL2XYZ;;;;;;;;");
}

TEST_F(TCallListFilesTest, VisibleMembershipsEndTheRowAndTheSortList) {
    MemberFieldVisible = {false, true, false, true, false, false};
    MemberFieldNames = {"M1", "DARC", "M3", "VFDB", "M5", "M6"};
    AddCall("DL1ABC", {{9, "D-9"}, {11, "V-11"}, {6, "B01"}, {14, "NW"}});
    CallListFile->ReadFind(1, "DL1ABC    ");
    const std::string row = CallListRowText(1);
    EXPECT_TRUE(row.ends_with(";D-9;V-11")) << row;
    EXPECT_TRUE(CallListRowText(9).starts_with("    ;D-9;DL1ABC;")) << CallListRowText(9);
    const std::vector<std::string> list = CallListSortList();
    EXPECT_EQ(list, (std::vector<std::string>{"Call", "DIG", "AGCW", "ExCall", "Name", "MF", "DOK/Gebiet1",
                                              "LDK/Gebiet2", "DARC", "VFDB"}));
    // The second area has key 14 because 8 to 13 belong to the six memberships, slot i having key
    // 8 + i. The visible slots 1 and 3 therefore give 9 and 11.
    const std::vector<int> keys = {1, 2, 3, 4, 5, 6, 7, 14, 9, 11};
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        EXPECT_EQ(CallListSortEntryKey(list, i), keys[static_cast<size_t>(i)]) << i;
    // The argument counts only visible memberships, from 1; past the last one the answer is 0.
    EXPECT_EQ(CallListMemberKey(1), 9);
    EXPECT_EQ(CallListMemberKey(2), 11);
    EXPECT_EQ(CallListMemberKey(3), 0);
    EXPECT_TRUE(CallListHeaderText(1).ends_with(";DARC;VFDB"));
    EXPECT_EQ(CallListFooterText(2), "DIG-Nr");
    EXPECT_EQ(CallListFooterText(6), "MFNr");
    EXPECT_EQ(CallListFooterText(14), "");
    EXPECT_EQ(CallListFooterText(9), "DARC");
}

TEST_F(TCallListFilesTest, EveryTitleStandsOverItsFieldAndSortsByItInEveryKey) {
    MemberFieldVisible = {false, true, false, true, false, false};
    MemberFieldNames = {"M1", "DARC", "M3", "VFDB", "M5", "M6"};
    const std::vector<std::pair<uint8_t, std::string>> tags = {
        {4, "Hans"}, {15, "Berlin"}, {1, "4711"},   {2, "1234"},  {16, "DL9QSL"}, {5, "321"},
        {6, "D01"},  {14, "BE"},     {7, "JO62QM"}, {3, "DA1XY"}, {8, "m1"},      {9, "m2"},
        {10, "m3"},  {11, "m4"},     {12, "m5"},    {13, "m6"}};
    AddCall("DL1ABC", tags);
    CallListFile->ReadFind(1, "DL1ABC    ");
    ASSERT_EQ(DbShellStatus, 0);
    struct TField {
        std::string Text;
        int Key;
    };
    // Key 0 marks the columns that no key sorts by.
    const std::map<std::string, TField> fieldOfTitle = {
        {"CALL", {"DL1ABC", 1}}, {"Name", {"Hans", 5}},    {"QTH", {"Berlin", 0}},
        {"DIG", {"4711", 2}},    {"AGCW", {"1234", 3}},    {"QSLvia", {"DL9QSL", 0}},
        {"MF", {"321", 6}},      {"DOK", {"D01", 7}},      {"LDK/Gebiet2", {"BE", 14}},
        {"Loc", {"JO62QM", 0}},  {"EXCALL", {"DA1XY", 4}}, {"M1", {"m1", 8}},
        {"DARC", {"m2", 9}},     {"M3", {"m3", 10}},       {"VFDB", {"m4", 11}},
        {"M5", {"m5", 12}},      {"M6", {"m6", 13}}};
    auto split = [](const std::string& text) {
        // Starting with one empty part, n separators give n + 1 parts, and empty cells keep their
        // position.
        std::vector<std::string> parts(1);
        for (char c : text)
            if (c == ';')
                parts.emplace_back();
            else
                parts.back() += c;
        return parts;
    };
    // Keys 8, 10, 12 and 13 belong to hidden memberships; header and row must still show such a
    // field while the list is sorted by it.
    for (uint16_t key = 1; key <= 14; ++key) {
        const auto titles = split(CallListHeaderText(key)), cells = split(CallListRowText(key));
        const auto keys = CallListColumnKeys(key);
        ASSERT_EQ(titles.size(), cells.size()) << "key " << key;
        for (size_t i = 1; i < titles.size(); ++i) {
            const std::string title = TrimBlanks(titles[i]);
            ASSERT_TRUE(fieldOfTitle.contains(title)) << "key " << key << ": " << title;
            EXPECT_EQ(cells[i], fieldOfTitle.at(title).Text) << "key " << key << " under " << title;
            EXPECT_EQ(keys[i], fieldOfTitle.at(title).Key) << "key " << key << " sorting by " << title;
        }
        EXPECT_EQ(keys[0], 0) << "the marker column sorts by nothing";
        // The list sorted by a key shows that key's field first.
        EXPECT_EQ(keys[1], key) << "key " << key;
    }
}

TEST_F(TCallListFilesTest, TheNoteIsWrittenCutAndDeletedWhenCleared) {
    // Starts as true so that the check below proves the function writes it.
    bool found = true;
    EXPECT_EQ(ReadCallNoteText("DL1ABC", found), "");
    EXPECT_FALSE(found);
    // An empty note for a call without one stores nothing.
    ASSERT_TRUE(SaveCallNoteText("DL1ABC", ""));
    EXPECT_FALSE(CallNoteExists("DL1ABC"));
    // A note holds 282 characters; the other 18 of these 300 are dropped, and saving still reports
    // success.
    ASSERT_TRUE(SaveCallNoteText("DL1ABC", std::string(300, 'x')));
    EXPECT_EQ(ReadCallNoteText("DL1ABC", found), std::string(282, 'x'));
    ASSERT_TRUE(SaveCallNoteText("DL1ABC", "kurz"));
    EXPECT_EQ(ReadCallNoteText("DL1ABC", found), "kurz");
    ASSERT_TRUE(SaveCallNoteText("DL1ABC", ""));
    EXPECT_FALSE(CallNoteExists("DL1ABC"));
}

} // namespace
