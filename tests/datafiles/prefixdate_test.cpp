// The prefix-table entry of a callsign at a QSO date.
#include "datafiles/catalogreference.h"
#include "datafiles/prefixdate.h"
#include "tests/datafiles/logbuch_fixture.h"

#include "engine/opdate.h"

namespace {

// Opens the prefix table for each test. Lookups leave the entry they found in the global
// PrefixBuffer, and the tests read their results from there.
class TPrefixDateTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        ASSERT_TRUE(OpenPrefixFile());
    }
    void TearDown() override {
        // Closes until the pointer is null, because a test that stopped early may have left more
        // than one user.
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        // The hook is global too, and would otherwise still answer for the next test.
        AskDxccForAmbiguousPrefixHook = nullptr;
        TLogbookTest::TearDown();
    }

    struct TEntry {
        const char* Prefix;
        const char* Dxcc;
        // A zero limit leaves that side open: an entry with both at 0 is valid at any date.
        int32_t ValidFrom = 0;
        int32_t ValidUntil = 0;
        const char* Alias = "";
        // First digit of a range that ends with the prefix's own digit. ZZ5 with '1' covers ZZ1 to
        // ZZ5, so ZZ3AB is found and ZZ0AB isn't.
        char RangeStart = 0;
        // The entity that applied before the present one, up to PreviousUntil.
        const char* Previous = "";
        int32_t PreviousUntil = 0;
        const char* Area = "";
    };

    // Without a file the entry goes into the main prefix table. A caller that names a file must
    // pass that file's own buffer, because the record is filled through the buffer and added
    // through the file.
    static void Add(const TEntry& e, TDbFile* file = nullptr, TPrefixRecord* buffer = nullptr,
                    char flag = 0) {
        if (file == nullptr) {
            file = PrefixFile;
            buffer = PrefixBuffer;
        }
        file->ClearRecord();
        PutShortStr(buffer->Prefix, 6, e.Prefix);
        PutShortStr(buffer->DxccPrefix, 6, e.Dxcc);
        // The made-up country name carries the DXCC prefix, so a test can tell which entry a name
        // was taken from.
        PutShortStr(buffer->CountryName, 30, std::string("Land ") + e.Dxcc);
        PutShortStr(buffer->Alias, 6, e.Alias);
        PutShortStr(buffer->PreviousDxcc, 6, e.Previous);
        PutShortStr(buffer->MenuVariant, 3, e.Area);
        buffer->PreviousDxccUntil = e.PreviousUntil;
        buffer->ValidFrom = e.ValidFrom;
        buffer->ValidUntil = e.ValidUntil;
        buffer->RangeStart = static_cast<uint8_t>(e.RangeStart);
        buffer->PrefixFlag = static_cast<uint8_t>(flag);
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << e.Prefix;
    }

    // The result and the current record's prefix and DXCC prefix as "result prefix dxcc".
    static std::string Resolve(const std::string& call, int32_t date = 0) {
        int answered = 0;
        int r = ResolveCallPrefix(call, date, 3, answered);
        if (r != 0) return std::to_string(r);
        return "0 " + GetShortStr(PrefixBuffer->Prefix, 6) + " " + GetShortStr(PrefixBuffer->DxccPrefix, 6);
    }
};

// The question mark stands for one character, and the answer carries the one from the call: FT4XZ
// matches FT?X and shows FT4X, while the DXCC prefix stays FT5X as stored. With no entry for FT?Z
// the result is 1.
TEST_F(TPrefixDateTest, WildcardEntries) {
    Add({"FT?W", "FT5W"});
    Add({"FT?X", "FT5X"});
    EXPECT_EQ(Resolve("FT5WA"), "0 FT5W FT5W");
    EXPECT_EQ(Resolve("FT4XZ"), "0 FT4X FT5X");
    EXPECT_EQ(Resolve("FT5ZZ"), "1");
    EXPECT_EQ(Resolve("EA8ABC"), "1");
}

TEST_F(TPrefixDateTest, RangesAreaDigitsAndAliases) {
    Add({"ZZ5", "ZZ", 0, 0, "", '1'});
    Add({"DL", "DL"});
    Add({"VK", "VK"});
    // An alias sends the search on to another entry: AX2ABC keeps its own prefix AX2 but gets the
    // DXCC prefix of VK.
    Add({"AX", "AX", 0, 0, "VK"});
    struct TCase {
        const char* Call;
        const char* Expected;
    };
    // The shown prefix includes the call's area digit even if the entry has none, as with DL1.
    // DA1ABC gives 1 because DL has no range that would cover it.
    for (TCase c : {TCase{"ZZ3AB", "0 ZZ3 ZZ"}, TCase{"ZZ5AB", "0 ZZ5 ZZ"}, TCase{"ZZ0AB", "1"},
                    TCase{"DL1ABC", "0 DL1 DL"}, TCase{"DA1ABC", "1"}, TCase{"AX2ABC", "0 AX2 VK"}}) {
        EXPECT_EQ(Resolve(c.Call), c.Expected) << c.Call;
    }
}

// Tells two failures apart: 1 means that no entry was found, 2 that an entry exists but isn't
// valid at the date.
TEST_F(TPrefixDateTest, ValidityAndPreviousEntities) {
    const int32_t unification = EncodeDayNumber(3, 10, 1990);
    // Up to the limit of 3 October 1990 the previous entity counts, so Y21ABC gives DM in 1985 and
    // DL in 1995.
    Add({"Y2", "DL", 0, 0, "", 0, "DM", unification});
    Add({"DM", "DM", 0, unification});
    Add({"YU", "YU", EncodeDayNumber(1, 1, 1950), EncodeDayNumber(27, 4, 1992)});
    struct TCase {
        const char* Call;
        int32_t Date;
        const char* Expected;
    };
    for (TCase c : {TCase{"Y21ABC", EncodeDayNumber(1, 5, 1985), "0 Y2 DM"},
                    TCase{"Y21ABC", EncodeDayNumber(1, 5, 1995), "0 Y2 DL"},
                    TCase{"YU1AA", EncodeDayNumber(1, 5, 1985), "0 YU1 YU"},
                    TCase{"YU1AA", EncodeDayNumber(1, 5, 1995), "2"},
                    TCase{"YU1AA", EncodeDayNumber(1, 5, 1940), "2"}}) {
        EXPECT_EQ(Resolve(c.Call, c.Date), c.Expected) << c.Call << " " << c.Date;
    }
}

// Compares the kept answers with a fresh lookup instead of fixed texts, so the two must agree
// whatever the rules of the lookup are.
TEST_F(TPrefixDateTest, KeptAnswersAreTheAnswersOfTheLookupAtEveryDate) {
    const int32_t unification = EncodeDayNumber(3, 10, 1990);
    Add({"Y2", "DL", 0, 0, "", 0, "DM", unification});
    Add({"DM", "DM", 0, unification});
    Add({"YU", "YU", EncodeDayNumber(1, 1, 1950), EncodeDayNumber(27, 4, 1992)});
    Add({"VK", "VK"});
    Add({"AX", "AX", 0, 0, "VK"});
    Add({"DL", "DL"});
    ASSERT_TRUE(OpenOwnPrefixFile());
    Add({"DL0XYZ", "4U1I"}, OwnPrefixFile, OwnPrefixBuffer);
    Add({"DL9", "DL9X"}, OwnPrefixFile, OwnPrefixBuffer);
    Add({"DL8", "DL8X"}, OwnPrefixFile, OwnPrefixBuffer, 'J');
    CloseOwnPrefixFile();
    ASSERT_TRUE(OpenSpecialPrefixFile());
    Add({"VK9X", "VK9X"}, SpecialPrefixFile, SpecialPrefixBuffer, 'J');
    Add({"AX0A", "3Y"}, SpecialPrefixFile, SpecialPrefixBuffer);
    CloseSpecialPrefixFile();
    // Reads the global PrefixBuffer, so it has to run right after its lookup. It also requires
    // that a kept answer puts the entry back into that buffer and doesn't just return the same
    // number.
    const auto shown = [](int result) {
        if (result != 0) return std::to_string(result);
        return "0 " + GetShortStr(PrefixBuffer->Prefix, 6) + " " + GetShortStr(PrefixBuffer->DxccPrefix, 6);
    };
    struct TCase {
        const char* Call;
        int32_t Date;
    };
    // The same call at dates on both sides of each limit, so that an answer kept for one date would
    // be wrong at the next.
    const TCase cases[] = {{"Y21ABC", EncodeDayNumber(1, 5, 1995)},
                           {"Y21ABC", EncodeDayNumber(1, 5, 1985)},
                           {"Y21ABC", unification},
                           {"Y21ABC", unification + 1},
                           {"YU1AA", EncodeDayNumber(1, 5, 1985)},
                           {"YU1AA", EncodeDayNumber(1, 5, 1995)},
                           {"YU1AA", EncodeDayNumber(1, 5, 1940)},
                           {"YU1AA", EncodeDayNumber(1, 1, 1950)},
                           {"YU1AA", 0},
                           {"AX2ABC", EncodeDayNumber(1, 5, 1985)},
                           {"AX2ABC", 0},
                           {"DL0XYZ", EncodeDayNumber(1, 5, 1985)},
                           {"DL0XYZA", EncodeDayNumber(1, 5, 1985)},
                           {"DL9ABC", EncodeDayNumber(1, 5, 1985)},
                           {"DL8ABC", EncodeDayNumber(1, 5, 1985)},
                           {"VK9XY", EncodeDayNumber(1, 5, 1985)},
                           {"AX0A", EncodeDayNumber(1, 5, 1985)},
                           {"AX0AB", EncodeDayNumber(1, 5, 1985)},
                           {"QQ1ABC", EncodeDayNumber(1, 5, 1985)}};
    // One object serves both loops below, so the later calls meet a table that already holds
    // answers.
    TPrefixAnswers answers;
    // The first round fills the table and the second is answered from it, at the same dates.
    for (int round = 0; round < 2; ++round) {
        for (const TCase& c : cases) {
            int answered = 0;
            // The fresh result is turned into text before the second lookup, which writes to the
            // same buffer.
            const std::string looked = shown(ResolveCallPrefix(c.Call, c.Date, -1, answered));
            EXPECT_EQ(shown(answers.Resolve(c.Call, c.Date)), looked)
                << c.Call << " " << c.Date << " round " << round;
        }
    }
    // More calls than the kept answers' table first has room for, some too long for its slots.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) {
            // Number, prefix, length and date vary independently. For i = 7 the call is
            // YU7ABCDEFGHIJKLMN, 17 characters, at the 1995 date, outside the validity of YU.
            const std::string call = std::string(i % 3 == 0 ? "Y2" : i % 3 == 1 ? "YU" : "DL") + std::to_string(i) +
                                     (i % 7 == 0 ? "ABCDEFGHIJKLMN" : "");
            const int32_t date = EncodeDayNumber(1, 5, i % 2 == 0 ? 1985 : 1995);
            int answered = 0;
            const std::string looked = shown(ResolveCallPrefix(call, date, -1, answered));
            // An assertion rather than an expectation, so that a broken table reports its first
            // difference and not thousands.
            ASSERT_EQ(shown(answers.Resolve(call, date)), looked) << call << " round " << round;
        }
    }
}

// The two entries name each other as alias. Without a limit on the searches the lookup would go
// round forever; here it gives up with 1, as for an unknown prefix.
TEST_F(TPrefixDateTest, AliasLoopsEndAfterFiveSearches) {
    Add({"QA", "QA", 0, 0, "QB"});
    Add({"QB", "QB", 0, 0, "QA"});
    EXPECT_EQ(Resolve("QA1X"), "1");
}

// Entries of the own list come before the main table, but one without a flag matches only a call
// equal to it. DL9ABC therefore passes by DL9 and falls back to DL.
TEST_F(TPrefixDateTest, ExceptionListsComeFirst) {
    Add({"DL", "DL"});
    ASSERT_TRUE(OpenOwnPrefixFile());
    Add({"DL0XYZ", "4U1I"}, OwnPrefixFile, OwnPrefixBuffer);
    Add({"DL9", "DL9X"}, OwnPrefixFile, OwnPrefixBuffer);
    CloseOwnPrefixFile();
    EXPECT_EQ(Resolve("DL0XYZ"), "0 DL0XYZ 4U1I") << "a whole call";
    EXPECT_EQ(Resolve("DL9ABC"), "0 DL9 DL") << "a prefix entry without its flag is a whole call";
    EXPECT_EQ(Resolve("DL0XYZA"), "0 DL0 DL") << "a longer call is not the whole call it begins with";
    ASSERT_TRUE(OpenOwnPrefixFile());
    // The flag 'J' turns the entry into a true prefix, so DL8ABC now takes DL8X from the own list.
    Add({"DL8", "DL8X"}, OwnPrefixFile, OwnPrefixBuffer, 'J');
    CloseOwnPrefixFile();
    EXPECT_EQ(Resolve("DL8ABC"), "0 DL8 DL8X");
}

TEST_F(TPrefixDateTest, AmbiguousPrefixAsksWithTheQso) {
    // The value "1" in the last member marks the prefix as ambiguous, which is what makes the
    // lookup ask.
    Add({"KG4", "KG4", 0, 0, "", 0, "", 0, "1"});
    // Being static, the string can be used in the lambda without a capture.
    static std::string asked;
    AskDxccForAmbiguousPrefixHook = [](int kind, const std::string& call, const std::string&,
                                       const std::string&, const std::string&, int32_t) {
        asked = std::to_string(kind) + call;
        return 1;
    };
    // The lookup of kind 1 asks with the QSO at hand, so the logbook is opened and its record
    // given the same call first.
    ASSERT_TRUE(OpenLogbookQsoFile());
    ClearQsoRecord(1, 1);
    SetQsoField(1, 2, 1, "KG4AB");
    int answered = 0;
    EXPECT_EQ(ResolveCallPrefix("KG4AB", 0, 1, answered), 0);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(asked, "1KG4AB");
    asked.clear();
    // The variable still holds 1 from the call before, so the 0 below shows that the lookup resets
    // it.
    EXPECT_EQ(ResolveCallPrefix("KG4AB", 0, 3, answered), 0);
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(asked, "") << "kind 3 never asks";
}

TEST_F(TPrefixDateTest, EntryAtADate) {
    const int32_t unification = EncodeDayNumber(3, 10, 1990);
    Add({"Y2", "DL", EncodeDayNumber(1, 1, 1950), 0, "", 0, "DM", unification});
    Add({"DM", "DM", 0, unification});
    // The key is padded with blanks to the six characters of the prefix field. This read makes Y2
    // the current entry, which the two functions below start from.
    PrefixFile->ReadFind(1, "Y2    ");
    std::string dxcc;
    DxccPrefixForDate(EncodeDayNumber(1, 1, 1980), dxcc);
    EXPECT_EQ(dxcc, "DM");
    // Finding DM for 1980 may move to another entry, so the function has to return to Y2. The next
    // call, for 2000, relies on that.
    EXPECT_EQ(GetShortStr(PrefixBuffer->Prefix, 6), "Y2") << "the entry is read again";
    DxccPrefixForDate(EncodeDayNumber(1, 1, 2000), dxcc);
    EXPECT_EQ(dxcc, "DL");
    TPrefixRecord entry{};
    // 1940 lies before the entry's start in 1950, so the name is replaced by a fixed text.
    DxccEntryForDate(entry, EncodeDayNumber(1, 1, 1940));
    EXPECT_EQ(GetShortStr(entry.CountryName, 30), "not current");
    // The name Land DM is stored only in the DM entry, as Y2 holds Land DL. The earlier entity's
    // own entry must therefore have been fetched.
    DxccEntryForDate(entry, EncodeDayNumber(1, 1, 1980));
    EXPECT_EQ(GetShortStr(entry.CountryName, 30), "Land DM");
}

} // namespace
