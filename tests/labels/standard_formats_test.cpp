// The standard label sheets and card formats the build supplies (tools/labelformatgen): written
// through the catalogue, found by their format keys, and every label of every sheet on its paper.
#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "labels/labelprint.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"
#include "tests/support/engine_fixture.h"
#include "tools/labelformatgen/labelformatgen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

// Generates the standard label sheets and card formats into the test directory, opens them through
// the catalogue and compares the stored records with the tables they came from. Sheets are checked
// for fit on their paper, for lookup by brand and name, and for their order under three keys. Two
// tests close the files themselves, one to generate again beside an own sheet and one to see unfit
// entries refused. Measures are in centimetres, and Eps absorbs the rounding of floating-point
// sums.
constexpr double Eps = 1e-9;

// The formats are generated before the files are opened. A test that closes the files itself must
// also clear Opened, or TearDown would close them a second time.
class StandardFormatsTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(GenerateLabelFormats(Dir.Path(), error)) << error;
        ASSERT_TRUE(OpenLabelFormatFiles());
        Opened = true;
    }
    void TearDown() override {
        if (Opened) CloseLabelFormatFiles();
        TEngineTest::TearDown();
    }

    // Copies every record in the order of the key. Each read overwrites the same buffer, so a
    // record is copied out before the next read. The loop ends at the first non-zero status,
    // whether that is the end of the file or an error, which is why callers compare the size with
    // the expected count. TRec must be a plain record that can be copied byte by byte.
    template <class TRec> static std::vector<TRec> ReadAll(TDbFile* file, const uint8_t* buffer, int key) {
        std::vector<TRec> out;
        file->ReadFirst(static_cast<uint16_t>(key));
        while (DbShellStatus == 0) {
            TRec r;
            std::memcpy(&r, buffer, sizeof r);
            out.push_back(r);
            file->ReadNext(static_cast<uint16_t>(key));
        }
        return out;
    }
    std::vector<TLabelSheetRec> Sheets(int key = 1) const {
        return ReadAll<TLabelSheetRec>(LabelSheetFile, LabelSheetBuffer, key);
    }
    std::vector<TCardFormatRec> Cards() const {
        return ReadAll<TCardFormatRec>(CardFormatFile, CardFormatBuffer, 1);
    }

    // Stays false when generating or opening fails, so TearDown closes only what was opened.
    bool Opened = false;
};

} // namespace

TEST_F(StandardFormatsTest, EverySheetIsStoredAndEveryLabelLiesOnItsPaper) {
    const std::vector<TLabelSheetRec> sheets = Sheets();
    ASSERT_EQ(sheets.size(), StandardSheets().size());
    EXPECT_EQ(LabelSheetFile->RecordCount(), static_cast<int32_t>(sheets.size()));
    for (const TLabelSheetRec& s : sheets) {
        const std::string what = s.Marke.Get() + " " + s.Name.Get();
        // The tree stops at the first empty brand; an "Eigene" brand would be looked up in the own file.
        EXPECT_FALSE(s.Marke.Get().empty()) << what;
        EXPECT_FALSE(IsOwnFormatKey(FormatKey(s.Marke.Get(), s.Name.Get()))) << what;
        // The unary plus makes a plain value of the field, because the macro takes its arguments
        // by reference and should not bind to a member of the record.
        EXPECT_GT(+s.Breite, 0) << what;
        EXPECT_GT(+s.Hoehe, 0) << what;
        EXPECT_GE(+s.AnzZeile, 1) << what;
        EXPECT_GE(+s.AnzSpalte, 1) << what;
        // Stored pitches are never below the label, as the sheet editor keeps them.
        const TLabelSheetRec raised = SheetForPainting(s);
        EXPECT_EQ(+raised.HorizAbstand, +s.HorizAbstand) << what;
        EXPECT_EQ(+raised.VertAbstand, +s.VertAbstand) << what;

        double paperWidth = 0, paperHeight = 0;
        ASSERT_TRUE(PaperSizeCm(s.FormatBlatt, paperWidth, paperHeight)) << what;
        // The print run's geometry of the sheet takes the same paper.
        TLabelPrintGeometry g;
        ASSERT_TRUE(SheetPrintGeometry(s, g)) << what;
        EXPECT_EQ(g.PaperWidth, paperWidth) << what;
        // Only the products are compared here, so this line would not notice rows and columns
        // exchanged. The key lookup test checks the two counts separately.
        EXPECT_EQ(g.Rows * g.Columns, s.AnzZeile * s.AnzSpalte) << what;
        // AnzZeile is the number of labels in one line, that is the columns, and AnzSpalte the
        // number in one column, that is the rows. Both are counted from 1.
        for (int c = 1; c <= s.AnzZeile; ++c)
            for (int r = 1; r <= s.AnzSpalte; ++r) {
                const double x = LabelColumnLeftCm(s, c), y = LabelRowTopCm(s, r);
                EXPECT_GE(x, 0) << what << " column " << c;
                EXPECT_GE(y, 0) << what << " row " << r;
                // Eps matters where labels reach the paper's edge: three columns of 7.0 on the
                // 3474 sheet end at 21.0, the full width, and a rounding error must not count as
                // an overhang.
                EXPECT_LE(x + s.Breite, paperWidth + Eps) << what << " column " << c;
                EXPECT_LE(y + s.Hoehe, paperHeight + Eps) << what << " row " << r;
            }
    }
}

TEST_F(StandardFormatsTest, FormatKeysFindTheirSheets) {
    struct TCase {
        const char* Brand;
        const char* Name;
        double Width, Height;
        int Columns, Rows;
        double Left, Top, HorizPitch, VertPitch;
        int Paper;
    };
    // The US sheet is given in inches and stored in centimetres: 2.625 in x 2.54 = 6.6675 wide,
    // and a pitch of 2.75 in x 2.54 = 6.985. It is also the one row here with paper 0 instead of
    // 2.
    const TCase cases[] = {
        {"Zweckform", "3474 70x37", 7.0, 3.7, 3, 8, 0, 0.05, 7.0, 3.7, 2},
        {"Zweckform", "3422 70x35", 7.0, 3.5, 3, 8, 0, 0.85, 7.0, 3.5, 2},
        // A single label: the pitches are the label itself.
        {"Zweckform", "3478 210x297", 21.0, 29.7, 1, 1, 0, 0, 21.0, 29.7, 2},
        {"Avery A4", "L7160 63,5x38,1", 6.35, 3.81, 3, 7, 0.72, 1.51, 6.6, 3.81, 2},
        {"Avery US", "5160 2,625x1in", 6.6675, 2.54, 3, 10, 0.47625, 1.27, 6.985, 2.54, 0},
    };
    for (const TCase& c : cases) {
        TLabelSheetRec s;
        ASSERT_TRUE(FindLabelSheet(FormatKey(c.Brand, c.Name), s)) << c.Name;
        EXPECT_EQ(s.Marke.Get(), c.Brand);
        EXPECT_EQ(s.Name.Get(), c.Name);
        EXPECT_NEAR(s.Breite, c.Width, Eps) << c.Name;
        EXPECT_NEAR(s.Hoehe, c.Height, Eps) << c.Name;
        EXPECT_EQ(s.AnzZeile, c.Columns) << c.Name;
        EXPECT_EQ(s.AnzSpalte, c.Rows) << c.Name;
        EXPECT_NEAR(s.LinkerRand, c.Left, Eps) << c.Name;
        EXPECT_NEAR(s.ObererRand, c.Top, Eps) << c.Name;
        EXPECT_NEAR(s.HorizAbstand, c.HorizPitch, Eps) << c.Name;
        EXPECT_NEAR(s.VertAbstand, c.VertPitch, Eps) << c.Name;
        EXPECT_EQ(s.FormatBlatt, c.Paper) << c.Name;
    }
    TLabelSheetRec s;
    EXPECT_FALSE(FindLabelSheet(FormatKey("Zweckform", "9999"), s));
    // A standard name under the own brand is looked for among the own sheets only.
    EXPECT_FALSE(FindLabelSheet(FormatKey("Eigene", "3474 70x37"), s));
}

TEST_F(StandardFormatsTest, BrandsStayTogetherInEverySortOrder) {
    // The sheet editor starts a brand node whenever the brand changes: in key 2 ("Größe") and key 3
    // ("Format") order a brand must come as one run, and key 2 orders a brand by width, then height.
    for (int key : {1, 2, 3}) {
        const std::vector<TLabelSheetRec> sheets = Sheets(key);
        ASSERT_EQ(sheets.size(), StandardSheets().size()) << key;
        // Holds the brands whose run has begun. In an order A, A, B, A the last A differs from its
        // predecessor, so it is inserted a second time, and that fails.
        std::set<std::string> done;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const std::string brand = sheets[i].Marke.Get();
            if (i > 0 && sheets[i - 1].Marke.Get() == brand) {
                if (key == 2) {
                    const TLabelSheetRec& a = sheets[i - 1];
                    const TLabelSheetRec& b = sheets[i];
                    // Equal widths are allowed only with heights that do not fall, so 7.0 x 3.5
                    // has to come before 7.0 x 3.7.
                    EXPECT_TRUE(a.Breite < b.Breite || (a.Breite == b.Breite && a.Hoehe <= b.Hoehe))
                        << a.Name.Get() << " before " << b.Name.Get();
                }
                continue;
            }
            EXPECT_TRUE(done.insert(brand).second) << brand << " split in order " << key;
        }
    }
}

TEST_F(StandardFormatsTest, CardFormatsReadBack) {
    const std::vector<TCardFormatRec> cards = Cards();
    ASSERT_EQ(cards.size(), StandardCards().size());
    for (const TCardFormatRec& c : cards) {
        EXPECT_FALSE(c.Marke.Get().empty());
        EXPECT_GT(+c.Breite, 0) << c.Name.Get();
        EXPECT_GT(+c.Hoehe, 0) << c.Name.Get();
    }
    struct TCase {
        const char* Brand;
        const char* Name;
        double Width, Height;
    };
    // Upright and lying cards are separate entries with width and height exchanged. The inch card
    // is stored converted: 5.5 x 2.54 = 13.97 and 3.5 x 2.54 = 8.89.
    const TCase cases[] = {
        {"QSL-Karte", "140 x 90 mm", 14.0, 9.0},
        {"QSL-Karte", "90 x 140 mm", 9.0, 14.0},
        {"QSL-Karte", "5,5 x 3,5 in", 13.97, 8.89},
        {"Postkarte", "A6 148 x 105 mm", 14.8, 10.5},
    };
    for (const TCase& c : cases) {
        TCardFormatRec card;
        ASSERT_TRUE(FindCardFormat(FormatKey(c.Brand, c.Name), card)) << c.Name;
        EXPECT_NEAR(card.Breite, c.Width, Eps) << c.Name;
        EXPECT_NEAR(card.Hoehe, c.Height, Eps) << c.Name;
        // A card prints as one page of its own size.
        TLabelPrintGeometry g;
        CardPrintGeometry(card, g);
        EXPECT_NEAR(g.PaperWidth, c.Width, Eps);
        EXPECT_NEAR(g.PaperHeight, c.Height, Eps);
    }
}

TEST_F(StandardFormatsTest, ARunReplacesTheFilesAndKeepsTheOwnFormats) {
    // An own sheet the user made stays; the standard files are written anew, not doubled.
    TLabelSheetRec own = SheetRecord(StandardSheets().front());
    // The brand alone decides which file a key is looked up in, so this copy of a standard sheet
    // becomes an own one. Its name stays the same as the standard sheet's.
    own.Marke.Set("Eigene");
    // The buffer is cleared before the record is copied in; the other way round the sheet would be
    // wiped before AddRecord stores it.
    OwnLabelSheetFile->ClearRecord();
    std::memcpy(OwnLabelSheetBuffer, &own, sizeof own);
    OwnLabelSheetFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // The files are closed before they are generated again. Opened is cleared with them, so that a
    // failed ASSERT before the reopening does not lead TearDown to close them twice.
    CloseLabelFormatFiles();
    Opened = false;

    std::string error;
    ASSERT_TRUE(GenerateLabelFormats(Dir.Path(), error)) << error;
    ASSERT_TRUE(OpenLabelFormatFiles());
    Opened = true;
    // Had the second run appended to the files, the counts would be twice the size of the tables.
    EXPECT_EQ(LabelSheetFile->RecordCount(), static_cast<int32_t>(StandardSheets().size()));
    EXPECT_EQ(CardFormatFile->RecordCount(), static_cast<int32_t>(StandardCards().size()));
    TLabelSheetRec found;
    EXPECT_TRUE(FindLabelSheet(FormatKey("Eigene", own.Name.Get()), found));
}

TEST_F(StandardFormatsTest, UnfitEntriesAreRefusedNotCut) {
    CloseLabelFormatFiles();
    Opened = false;
    // The expected messages name 3474 70x37, so these cases rely on that sheet standing first in
    // the standard table.
    const TStandardSheet good = StandardSheets().front();
    const TStandardCard card = StandardCards().front();
    struct TCase {
        const char* Why;
        std::vector<TStandardSheet> Sheets;
        std::vector<TStandardCard> Cards;
        const char* Mentions;
    };
    // Each copy spoils a single field, so a refusal can have only one cause. The brand has 12
    // characters where 10 fit and the sheet name 16 where 15 fit.
    TStandardSheet longBrand = good, longName = good, own = good, noRows = good;
    longBrand.Brand = "Zweckform A4";
    longName.Name = "3474 70x37 weiss"; // the sheet editor would cut it
    own.Brand = "Eigene";
    noRows.Rows = 0;
    TStandardCard longCard = card;
    // This name has 24 characters where a card name may have 20. It is paired with a good sheet,
    // so the refusal must come from the card.
    longCard.Name = "Standard QSL 140 x 90 mm";
    const TCase cases[] = {
        {"brand over 10 characters", {longBrand}, {}, "Zweckform A4"},
        {"name over 15 characters", {longName}, {}, "weiss"},
        {"own brand", {own}, {}, "Eigene"},
        {"no rows", {noRows}, {}, "3474"},
        {"card name over 20", {good}, {longCard}, "Standard QSL"},
        {"same key twice", {good, good}, {}, "3474 70x37"},
    };
    for (const TCase& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteStandardFormats(c.Sheets, c.Cards, error)) << c.Why;
        // The message has to name the offending entry, so that it can be found in the table.
        EXPECT_NE(error.find(c.Mentions), std::string::npos) << c.Why << ": " << error;
    }
}
