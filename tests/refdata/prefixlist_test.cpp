// The prefix table in a list: German country names, row texts and titles per key and mode, the key
// ranges and sort lists of the two modes, quick search and print range.
#include "components/kdbrow.h"
#include "components/kdbrowprint.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "platform/vcl/forms.h"
#include "refdata/prefixlist.h"
#include "tests/support/engine_fixture.h"

#include <algorithm>
#include <memory>

namespace {

// Checks the texts and the list behaviour of the prefix table. The plain tests pass strings or the
// record built by Germany() straight to the translation, row, header and footer functions and
// compare the results, so they need no open file. The fixture tests store six records in the
// prefix file, hang the PrefixBrow functions into a browser's callbacks, open the list under a key
// and read the grid after FirstPage. Language, own call, own locator and maintainer call are
// globals shared with the tested code, so a test that changes one has to set it again before it
// ends or in TearDown.
TEST(CountryNameGermanTest, WholeWordsInTableOrder) {
    struct TCase {
        const char* English;
        // Single-byte character codes are expected. A literal is split after an escape when the
        // next letter is also a hex digit: in "S\xFCdpolar" the d would be read as part of the
        // escape.
        const char* German;
    } cases[] = {
        {"Germany", "Deutschland"},
        {"Fed. Rep. of Germany", "Fed. Rep. of Deutschland"},
        {"Northern Ireland", "Nordirland"},
        {"Ireland", "Irland"},
        {"Antarctica", "Antarktis (S\xFC"
                       "dpolargebiet)"},
        {"Antarctic", "Antarktis (S\xFC"
                      "dpolargebiet)"},
        {"Faroe Is.", "F\xE4r\xF6"
                      "er Inseln"},
        {"Cape Verde", "Kapverdische Inseln"},
        // Two pairs, one after the other.
        {"Canary Is.", "Kanarische Inseln"},
        {"Mexico City", "Mexiko Stadt"},
        {"Heard I.", "Heard Insel"},
        {"Easter I.", "Osterinsel"},
        {"Austria", "\xD6sterreich"},
        {"Belarus", "Wei\xDFrussland"},
        {"Dominican Republic", "Dominikanische Republik:"},
        {"Rep. of Congo", "Rep. of Kongo"},
        // "Congo" comes first in the table, so its own pair never sees this name.
        {"Dem.Rep.of Congo", "Dem.Rep.of Kongo"},
        {"UN \x53pec.Station", "UN Spezialstation"},
        // Words that only contain an English name stay.
        {"Indiana", "Indiana"},
        {"Chadian", "Chadian"},
        {"DavIs. Strait", "DavIs. Strait"},
        {"Tunis", "Tunis"},
        {"", ""},
    };
    // The order of the pairs shows in the results: if the pair for Ireland acted first, "Northern
    // Ireland" would become "Northern Irland" and its own pair would find nothing left to replace.
    for (const TCase& c : cases)
        EXPECT_EQ(CountryNameGerman(c.English), c.German) << c.English;
}

TEST(CountryNameGermanTest, ReplaceWholeWordBoundaries) {
    struct TCase {
        const char* Text;
        // String ends, blanks, brackets, '-', '.' and ':' count as word edges here. A letter or a
        // slash does not, so "X/Chad" stays as it is.
        const char* Expected;
    } cases[] = {
        {"Chad", "Tschad"},
        {"Chad Rep.", "Tschad Rep."},
        {"(Chad)", "(Tschad)"},
        {"X-Chad-Y", "X-Tschad-Y"},
        {"X.Chad.", "X.Tschad."},
        {"X:Chad:", "X:Tschad:"},
        {"Chadx", "Chadx"},
        {"xChad", "xChad"},
        {"X/Chad", "X/Chad"},
        // Only the first occurrence counts, whether it is a word or not.
        {"Chad Chad", "Tschad Chad"},
        {"Chadx Chad", "Chadx Chad"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ReplaceWholeWord(c.Text, "Chad", "Tschad"), c.Expected) << c.Text;
}

// Germany as the prefix range DA to DR, valid, with a locator and an entity number.
TPrefixRecord Germany() {
    // The empty braces zero the whole record, so the entry starts with no validity dates, no alias
    // and no unofficial mark. The tests rely on this and set just the field they are about.
    TPrefixRecord e{};
    // Prefix holds the upper end of the range and RangeStart the character it begins with. From
    // "DR" and 'A' the row shows "DA" and, in the next cell, "R".
    PutShortStr(e.Prefix, 6, "DR");
    e.RangeStart = 'A';
    PutShortStr(e.DxccPrefix, 6, "DL");
    PutShortStr(e.MenuVariant, 3, "1");
    PutShortStr(e.CqZone, 2, "14");
    PutShortStr(e.ItuZone, 2, "28");
    PutShortStr(e.Continent, 2, "EU");
    PutShortStr(e.CountryName, 30, "Fed. Rep. of Germany");
    PutShortStr(e.Locator, 6, "JO31");
    PutShortStr(e.WaePrefix, 6, "DL");
    // This value differs from the DXCC prefix so that key 12 can be told apart: its first cell is
    // "DA" padded to six characters.
    PutShortStr(e.PreviousDxcc, 6, "DA");
    e.EntityNumber = 230;
    return e;
}

// These are two cells, the stored name and its German form, which stand side by side in the
// expected rows.
const std::string G = "Fed. Rep. of Germany;Fed. Rep. of Deutschland";
// A fixed day keeps the validity results independent of the computer's clock.
const TDayNumber Today = EncodeDayNumber(15, 6, 2024);

// The column a key sorts by moves to the front and leaves its usual place: key 4 starts with 14,
// and DL is then followed directly by 28. Outside maintainer mode, keys 7, 13 and 14 drop the
// prefix and range cells and end with bearing and distance, which are zero here because entry and
// reference are both JO31. Key 9 drops the locator, and key 2 in maintainer mode shows the names
// twice.
TEST(PrefixRowTest, ColumnsPerKeyAndMode) {
    struct TCase {
        int Key;
        bool Maintainer;
        std::string Row;
    } cases[] = {
        {1, false, "DA; R ;DL;14;28;EU;JO31 ;1;" + G},
        {8, true, "DA; R ;DL;14;28;EU;JO31 ;1;" + G},
        {2, false, "DL;DA; R ;14;28;EU;JO31 ;1;" + G},
        {2, true, "DL;DA; R ;" + G + ";14;28;EU;JO31 ;1;230;" + G},
        {3, false, "1;" + G + ";DA; R ;DL;14;28;EU;JO31 "},
        {4, false, "14;DA; R ;DL;28;EU;JO31 ;1;" + G},
        {5, true, "28;DA; R ;DL;14;EU;JO31 ;1;" + G},
        {6, false, "EU;" + G + ";DA; R ;DL;14;28;JO31 ;1"},
        {7, false, G + ";DL;14;28;EU;JO31 ;  0.0;    0"},
        {13, false, G + ";DL;14;28;EU;JO31 ;  0.0;    0"},
        {7, true, G + ";230;DA; R ;DL;14;28;EU;JO31 ;1"},
        {9, false, "DL;DA; R ;DL;14;28;EU;1;" + G},
        {12, false, "DA    ;DA; R ;DL;14;28;EU;JO31 ;1;" + G},
        {14, false, "DL;" + G + ";14;28;EU;JO31 ;  0.0;    0"},
        {14, true, "DL;" + G + ";14;28;EU;JO31 ;1;  0.0;    0"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PrefixRowText(Germany(), c.Key, "JO31", c.Maintainer, false, Today), c.Row)
            << c.Key << (c.Maintainer ? " maintainer" : "");
}

TEST(PrefixRowTest, RangesUnofficialEntriesAndCrossReferences) {
    TPrefixRecord e = Germany();
    // Zero means a single prefix. The range cell then holds three blanks, as wide as " R ", so the
    // columns stay aligned.
    e.RangeStart = 0;
    PutShortStr(e.Prefix, 6, "DL");
    EXPECT_EQ(PrefixRowText(e, 1, "JO31", false, false, Today), "DL;   ;DL;14;28;EU;JO31 ;1;" + G);
    e = Germany();
    // An unofficial entry gets brackets around the prefix and the DXCC prefix, while the range end
    // stays outside them.
    e.Unofficial = 255;
    EXPECT_EQ(PrefixRowText(e, 1, "JO31", false, false, Today), "(DA); R ;(DL);14;28;EU;JO31 ;1;" + G);
    // An empty DXCC prefix must give an empty cell, not a pair of empty brackets.
    PutShortStr(e.DxccPrefix, 6, "");
    EXPECT_EQ(PrefixRowText(e, 1, "JO31", false, false, Today), "(DA); R ;;14;28;EU;JO31 ;1;" + G);
    // A range start that is neither digit nor capital is no range.
    e = Germany();
    e.RangeStart = 'a';
    EXPECT_EQ(PrefixRowText(e, 1, "JO31", false, false, Today).substr(0, 7), "DR;   ;");
    // The model's prefix instead of the names; the columns behind keep their places.
    e = Germany();
    PutShortStr(e.Alias, 6, "DL");
    EXPECT_EQ(PrefixRowText(e, 6, "JO31", false, false, Today), "EU;wie DL;;DA; R ;DL;14;28;JO31 ;1");
    // Empty cells keep their places, also at the start.
    e = Germany();
    PutShortStr(e.CountryName, 30, "");
    EXPECT_EQ(PrefixRowText(e, 7, "JO31", true, false, Today), ";;230;DA; R ;DL;14;28;EU;JO31 ;1");
}

TEST(PrefixRowTest, BearingAndDistance) {
    TPrefixRecord e = Germany();
    PutShortStr(e.Locator, 6, "JO41MM");
    const std::string row = PrefixRowText(e, 14, "JO31MM", false, false, Today);
    // The row ends with five characters of bearing, a semicolon and five characters of distance,
    // so the bearing starts 11 from the end and the semicolon before it is 12 from the end.
    const std::string bearing = row.substr(row.size() - 11, 5);
    const std::string distance = row.substr(row.size() - 5);
    EXPECT_EQ(row[row.size() - 12], ';');
    // JO41MM lies two degrees of longitude east of JO31MM on the same latitude, about 139 km at
    // 51.5 degrees north. The great circle starts slightly north of due east, hence 89.2 and not
    // 90.
    EXPECT_NEAR(std::stod(bearing), 89.2, 1.0) << row;
    EXPECT_NEAR(std::stod(distance), 139, 3) << row;
    // Without a reference the own locator counts.
    const std::string saved = OwnLocator;
    OwnLocator = "JO41MM";
    // The size of the earlier row can be reused because both rows have cells of the same widths.
    EXPECT_EQ(PrefixRowText(e, 14, "", false, false, Today).substr(row.size() - 11), "  0.0;    0");
    OwnLocator = saved;
    // Without a locator: one blank each.
    PutShortStr(e.Locator, 6, "");
    EXPECT_EQ(PrefixRowText(e, 7, "JO31MM", false, false, Today), G + ";DL;14;28;EU; ; ; ");
}

TEST(PrefixRowTest, FlagColumnMarksEntriesNotValidToday) {
    struct TCase {
        // Both limits are inclusive: an entry until Today or from Today is still valid, while one
        // day past either limit puts '-' in place of the blank. Zero leaves that end open.
        int32_t From, Until;
        const char* Flag;
    } cases[] = {
        {0, 0, " 230"},         {Today - 100, Today, " 230"}, {0, Today - 1, "-230"},
        {Today + 1, 0, "-230"}, {Today, 0, " 230"},           {0, 1, " 230"}, // 1 is no date
    };
    for (const TCase& c : cases) {
        TPrefixRecord e = Germany();
        e.ValidFrom = c.From;
        e.ValidUntil = c.Until;
        EXPECT_EQ(PrefixRowText(e, 14, "JO31", false, true, Today),
                  std::string(c.Flag) + ";DL;" + G + ";14;28;EU;JO31 ;  0.0;    0")
            << c.From << " " << c.Until;
    }
}

TEST(PrefixRowTest, HeaderHasAColumnPerCell) {
    EXPECT_EQ(PrefixHeaderText(7, false, false), PadStr("Land", 30) + ";" + PadStr("Land, deutsch", 30) +
                                                     ";DXCC    ;CQ;IT;Co;Loc   ;Richtung;Entfernung");
    // With flags on, a four-character column without a caption comes first, matching the sign and
    // three digits in the rows.
    EXPECT_EQ(PrefixHeaderText(12, false, true).substr(0, 27), "    ;DXCC2 ;Prefix  ;bis;DX");
    EXPECT_EQ(PrefixHeaderText(2, true, false).substr(0, 19), "DXCC    ;Prefix  ;b");
    for (int key = 1; key <= 14; ++key)
        for (bool maintainer : {false, true})
            for (bool flags : {false, true}) {
                const std::string header = PrefixHeaderText(key, maintainer, flags);
                const std::string row = PrefixRowText(Germany(), key, "JO31", maintainer, flags, Today);
                // Equal numbers of semicolons mean equal numbers of cells. One missing caption
                // would put the headings after it over the wrong columns, so all 56 combinations
                // of key, mode and flag option are compared.
                EXPECT_EQ(std::count(header.begin(), header.end(), ';'),
                          std::count(row.begin(), row.end(), ';'))
                    << key << " " << maintainer << " " << flags;
            }
}

TEST(PrefixRowTest, SearchCaptions) {
    ProgLanguage = 1;
    struct TCase {
        int Key;
        const char* Footer;
    } cases[] = {{1, "Prefix"}, {2, "DXCC"},      {3, "Auswahl Region"}, {4, "WAZ"},
                 {5, "ITU"},    {6, "Kontinent"}, {7, "Land"},           {8, ""},
                 {9, "WAE"},    {10, "Prefix"},   {11, "Prefix"},        {12, "DXCC2"},
                 {13, "Land"},  {14, "DXCC"}};
    for (const TCase& c : cases)
        EXPECT_EQ(PrefixFooterText(c.Key), c.Footer) << c.Key;
    // Language 2 gives the English captions. It is set back to 1 afterwards because the list tests
    // compare German texts such as "Land".
    ProgLanguage = 2;
    EXPECT_EQ(PrefixFooterText(3), "Select country");
    EXPECT_EQ(PrefixFooterText(7), "Country");
    ProgLanguage = 1;
}

class TPrefixListTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp just returns from that function, so this check is what
        // keeps the rest from running without an engine.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenPrefixFile());
        SavedCall = OwnCall;
        SavedFlags = FlagsInLogListOption;
        // The tests address cells by index, and a flag column in front would shift them all by
        // one.
        FlagsInLogListOption = false;
        // The records cover the cases the lists must separate: 'H' for main entries, DR with the
        // same country but no mark, XX9 with another mark, and ZZ with neither DXCC prefix nor
        // country.
        Add("DL", "DL", "Fed. Rep. of Germany", 'H');
        Add("DR", "DL", "Fed. Rep. of Germany", 0);
        Add("F", "F", "France", 'H');
        Add("ON", "ON", "Belgium", 'H');
        Add("XX9", "XX9", "Macao", 'J');
        Add("ZZ", "", "", 0);
        Form = std::make_unique<TForm>();
        Form->SetClientSize(900, 400);
        Brow = std::make_unique<TkdBrow>(Form.get());
        Brow->SetBounds(0, 0, 900, 400);
        Brow->OnBuildRow = [this](RowRec& row) { PrefixBrowBuildRow(row, *Brow, "JO31"); };
        Brow->OnSetHeaderFooter = [this] { PrefixBrowSetHeaderFooter(*Brow); };
        Brow->OnInitSortList = [this] { PrefixBrowInitSortList(*Brow); };
        Brow->OnSortList2Key = PrefixBrowSortList2Key;
        Brow->OnSuchFeld2KeyStr = [this] { return PrefixBrowSearchKey(*Brow); };
    }
    void TearDown() override {
        // The browser was created with the form as its argument, so it goes first, while the form
        // still exists.
        Brow.reset();
        Form.reset();
        // Closing repeats until the global pointer is null, however many times a test has opened
        // the file.
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        OwnCall = SavedCall;
        MaintainerCallsign.clear();
        FlagsInLogListOption = SavedFlags;
        TEngineTest::TearDown();
    }
    static void Add(const char* prefix, const char* dxcc, const char* country, char classMark) {
        // The buffer is shared by all calls, so without clearing it a record would inherit fields
        // from the one added before.
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, prefix);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
        PutShortStr(PrefixBuffer->CountryName, 30, country);
        PrefixBuffer->ClassMark = static_cast<uint8_t>(classMark);
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << prefix;
    }
    // The first cell of each filled row.
    std::vector<std::string> FirstCells() const {
        std::vector<std::string> cells;
        // Data rows count from 1. A record whose first cell is empty is skipped like an unused
        // row, so a test about such a record has to read the grid directly.
        for (int row = 1; row <= Brow->VisibleRows; ++row)
            if (!Brow->Grid.Cells(0, row).empty()) cells.push_back(Brow->Grid.Cells(0, row));
        return cells;
    }

    std::unique_ptr<TForm> Form;
    std::unique_ptr<TkdBrow> Brow;
    std::string SavedCall;
    bool SavedFlags = false;
};

TEST_F(TPrefixListTest, DxccListShowsMainEntriesOnly) {
    ASSERT_TRUE(PrefixBrowOpen(*Brow, 14));
    Brow->FirstPage();
    // The keys of this list begin with the class mark, and its range starts at "H1". DR and ZZ
    // with mark 0 and XX9 with 'J' therefore do not appear.
    EXPECT_EQ(FirstCells(), (std::vector<std::string>{"DL", "F", "ON"}));
    EXPECT_EQ(Brow->Grid.Cells(1, 1), "Fed. Rep. of Germany");
    EXPECT_EQ(Brow->Grid.Cells(2, 1), "Fed. Rep. of Deutschland");
    EXPECT_EQ(Brow->Footer, "DXCC");

    // Typing a DXCC prefix finds its main entry.
    Brow->SearchEdit.SetText("on");
    // The typed text is changed to capitals and gets the class mark in front, because that is how
    // the key is built. Without the 'H' the search would look outside the main entries.
    EXPECT_EQ(PrefixBrowSearchKey(*Brow), "HON");
    Brow->QuickSearch();
    EXPECT_EQ(Brow->GetCurrentKey().substr(0, 3), "HON");
}

TEST_F(TPrefixListTest, CountryListStartsAtA) {
    ASSERT_TRUE(PrefixBrowOpen(*Brow, 7));
    Brow->FirstPage();
    // The range starts at "A", so ZZ with its empty country name sorts before it and is left out.
    // DR does appear, since this list does not select by class mark.
    EXPECT_EQ(FirstCells(), (std::vector<std::string>{"Belgium", "Fed. Rep. of Germany",
                                                      "Fed. Rep. of Germany", "France", "Macao"}));
    EXPECT_EQ(Brow->Grid.Cells(1, 5), "Macau");
    EXPECT_EQ(Brow->Footer, "Land");
}

TEST_F(TPrefixListTest, SortListsOfTheTwoModes) {
    OwnCall = "DL1ABC";
    ASSERT_FALSE(IsMaintainerMode());
    ASSERT_TRUE(PrefixBrowOpen(*Brow, 7));
    EXPECT_EQ(Brow->SortCombo.Items(), (std::vector<std::string>{"Land", "DXCC"}));
    std::string low, high;
    EXPECT_EQ(PrefixBrowSortList2Key(0, low, high), 7);
    EXPECT_EQ(low, "A");
    EXPECT_EQ(high, "");
    EXPECT_EQ(PrefixBrowSortList2Key(1, low, high), 14);
    // Just the lower limit is checked: "H1" sorts before the main entries stored here, such as
    // "HDL".
    EXPECT_EQ(low, "H1");
    Brow->SortCombo.SetItemIndex(1);
    ApplyBrowSort(*Brow);
    EXPECT_EQ(Brow->GetKeyNr(), 14);
    Brow->FirstPage();
    EXPECT_EQ(FirstCells(), (std::vector<std::string>{"DL", "F", "ON"}));
    // Index -1 stands for no selection in the combo box and gives key 0.
    EXPECT_EQ(PrefixBrowSortList2Key(-1, low, high), 0);

    MaintainerCallsign = "Q0QVMNT";
    OwnCall = MaintainerCallsign;
    ASSERT_TRUE(IsMaintainerMode());
    // The items depend on the mode, so the list must be filled again after the own call changes.
    // PrefixBrowSortList2Key gets an index alone, and index 1 now means key 2 instead of 14.
    PrefixBrowInitSortList(*Brow);
    EXPECT_EQ(Brow->SortCombo.Items(), (std::vector<std::string>{"Prefix", "DXCC", "Men\xFC", "CQZ", "ITU",
                                                                 "Kontinent", "Land", "WAE"}));
    const int keys[] = {1, 2, 3, 4, 5, 6, 7, 9};
    for (int i = 0; i < 8; ++i) {
        // Both limits are filled beforehand to show that the function empties them and does not
        // merely leave them untouched.
        low = high = "x";
        EXPECT_EQ(PrefixBrowSortList2Key(i, low, high), keys[i]);
        EXPECT_EQ(low, "");
        EXPECT_EQ(high, "");
    }
    // The maintainer's country list has no range: the entry without a country comes first.
    Brow->SortCombo.SetItemIndex(6);
    ApplyBrowSort(*Brow);
    Brow->FirstPage();
    EXPECT_EQ(Brow->Grid.Cells(0, 1), "");
    // In maintainer mode the third cell is the entity number, three characters wide, and the
    // fixture's records have none. The prefix follows in the fourth.
    EXPECT_EQ(Brow->Grid.Cells(2, 1), "  0");
    EXPECT_EQ(Brow->Grid.Cells(3, 1), "ZZ");
    EXPECT_EQ(Brow->Grid.Cells(3, 2), "ON");
}

TEST_F(TPrefixListTest, PrintRangePerKey) {
    ProgLanguage = 1;
    struct TCase {
        uint16_t Key;
        // The print range must point into the shared record buffer itself, so that the value read
        // through it follows the current record. The addresses are taken before the list is
        // opened, which also requires the buffer to stay where it is.
        const void* Field;
        int Width;
        // These captions are separate from the footer texts: key 7 gives "Region" here but "Land"
        // in the footer.
        const char* Caption;
    } cases[] = {
        {1, PrefixBuffer->Prefix, 6,
         "Pr\xE4"
         "fix"},
        {10, PrefixBuffer->Prefix, 6,
         "Pr\xE4"
         "fix"},
        {2, PrefixBuffer->DxccPrefix, 6, "DXCC"},
        {14, PrefixBuffer->DxccPrefix, 6, "DXCC"},
        {4, PrefixBuffer->CqZone, 2, "WAZ"},
        {5, PrefixBuffer->ItuZone, 2, "ITU"},
        {6, PrefixBuffer->Continent, 2, "Kontinent"},
        {7, PrefixBuffer->CountryName, 30, "Region"},
        {13, PrefixBuffer->CountryName, 30, "Region"},
        {9, PrefixBuffer->WaePrefix, 6, "WAE"},
    };
    ASSERT_TRUE(PrefixBrowOpen(*Brow, 1));
    for (const TCase& c : cases) {
        Brow->SetKeyNr(c.Key);
        // A new block for each key keeps values from the previous one from hiding a field that was
        // not set.
        TListPrintRange block;
        ASSERT_TRUE(PrefixBrowPrintInfo(block, *Brow)) << c.Key;
        EXPECT_EQ(block.ListName, "PREFIX");
        EXPECT_EQ(block.ValuePtr, c.Field) << c.Key;
        EXPECT_EQ(block.PadLength, c.Width) << c.Key;
        EXPECT_EQ(block.Caption, c.Caption) << c.Key;
        EXPECT_EQ(block.Kind, 1);
        EXPECT_EQ(block.Flag1, 1);
        EXPECT_TRUE(block.StopBeyondTo);
        EXPECT_TRUE(block.SeekStart);
        EXPECT_EQ(block.Flag2, 1);
    }
    // For these keys the function reports false, meaning that there is no print range to offer.
    for (uint16_t key : {3, 8, 11, 12}) {
        Brow->SetKeyNr(key);
        TListPrintRange block;
        EXPECT_FALSE(PrefixBrowPrintInfo(block, *Brow)) << key;
    }
}

} // namespace
