// The arithmetic and texts of the print run and its options: paper of sheets and continuous forms,
// zoom steps, page confirmation texts, condition lines, card placement and the label notes.
#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "labels/labelcond.h"
#include "labels/labelprint.h"
#include "labels/labelprintopt.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the calculations and texts around a print run, mostly without files: records or numbers
// go in, and geometry, zoom steps, prompts and condition lines come out. Condition lines and
// placement bytes are also read back, since the stored form must give the same choice again. The
// label notes need real files: the fixture stores one label and leaves it current, and the note
// functions work on that record, which holds the number of its note.
TLabelSheetRec Sheet(int columns, int rows, double w, double h, double pitchH, double pitchV, double margin,
                     int paper, double storedWidth = 0) {
    TLabelSheetRec s{};
    s.Breite = w;
    s.Hoehe = h;
    s.AnzZeile = static_cast<uint8_t>(columns);
    s.AnzSpalte = static_cast<uint8_t>(rows);
    s.HorizAbstand = pitchH;
    s.VertAbstand = pitchV;
    s.LinkerRand = margin;
    s.ObererRand = margin;
    s.FormatBlatt = static_cast<uint8_t>(paper);
    s.BlattBreite = storedWidth;
    return s;
}

} // namespace

TEST(LabelPrintGeometry, SheetsAndContinuousPaper) {
    TLabelPrintGeometry g;
    // Continuous: 2 columns of 8 cm at a pitch of 9 cm, margin 0.5, stored width 0.
    ASSERT_TRUE(SheetPrintGeometry(Sheet(2, 0, 8, 3.6, 9, 3.6, 0.5, 9), g));
    // The last column takes its label width, not a full pitch: 9 + 8 + 2 * 0.5 = 18.
    EXPECT_NEAR(g.PaperWidth, 18.0, 1e-9);
    EXPECT_EQ(g.Rows, 9);
    // Continuous paper has no height of its own; it is rows times pitch, 9 * 3.6. The stored row
    // count of 0 is not used.
    EXPECT_NEAR(g.PaperHeight, 32.4, 1e-9);
    EXPECT_TRUE(g.Continuous());
    struct TCase {
        const char* Name;
        TLabelSheetRec Sheet;
        double Width;
    };
    // In the third case the pitch of 5 is raised to the label width of 8, which gives 2 * 8 + 8 +
    // 2 * 0.5 = 25.
    const TCase widths[] = {
        {"one column: label and two margins", Sheet(1, 0, 8, 3, 0, 3, 0.5, 9), 9.0},
        {"no column counts as one: the label alone", Sheet(0, 0, 8, 3, 0, 3, 0.5, 9), 8.0},
        {"a pitch below the label is raised", Sheet(3, 0, 8, 3, 5, 3, 0.5, 9), 8 * 2 + 8 + 1.0},
        {"a stored width wins", Sheet(2, 0, 8, 3, 9, 3, 0.5, 9, 24.0), 24.0},
    };
    for (const TCase& c : widths) {
        ASSERT_TRUE(SheetPrintGeometry(c.Sheet, g)) << c.Name;
        EXPECT_NEAR(g.PaperWidth, c.Width, 1e-9) << c.Name;
    }
    // A label width of 0 on continuous paper with no stored width prints nothing.
    EXPECT_FALSE(SheetPrintGeometry(Sheet(2, 0, 0, 3, 9, 3, 0.5, 9), g));
    // A4 sheet: the paper of its format, pitches raised to the label.
    ASSERT_TRUE(SheetPrintGeometry(Sheet(3, 8, 7.0, 3.7, 0, 0, 0.5, 2), g));
    EXPECT_EQ(g.Columns, 3);
    EXPECT_EQ(g.Rows, 8);
    // The width is that of the paper format. Adding up labels and margins as on continuous paper
    // would give 3 * 7.0 + 1.0 = 22.
    EXPECT_NEAR(g.PaperWidth, 21.0, 1e-9);
    EXPECT_NEAR(g.PaperHeight, 29.7, 1e-9);
    EXPECT_NEAR(g.HorizPitch, 7.0, 1e-9);
    EXPECT_NEAR(g.VertPitch, 3.7, 1e-9);
    TCardFormatRec card{};
    card.Breite = 14;
    card.Hoehe = 9;
    // The geometry still holds the values of the sheet above, so the checks also show that a card
    // replaces them: one label, the card itself as paper, no pitch.
    CardPrintGeometry(card, g);
    EXPECT_EQ(g.Rows, 1);
    EXPECT_EQ(g.Columns, 1);
    EXPECT_NEAR(g.PaperWidth, 14, 1e-9);
    EXPECT_EQ(g.HorizPitch, 0);
}

TEST(LabelPrintPreview, ZoomSteps) {
    std::vector<int> in;
    // Each result is the input of the next step, so a single wrong step would shift the rest of
    // the list.
    for (int zoom = 100, k = 0; k < 4; ++k)
        in.push_back(zoom = NextZoomStep(zoom, true));
    EXPECT_EQ(in, (std::vector<int>{150, 200, 400, 800}));
    std::vector<int> out;
    // Ten steps for nine lower values: the last one stays at 10, the lower end.
    for (int zoom = 800, k = 0; k < 10; ++k)
        out.push_back(zoom = NextZoomStep(zoom, false));
    EXPECT_EQ(out, (std::vector<int>{400, 200, 150, 100, 50, 40, 30, 20, 10, 10}));
}

TEST(LabelPrintPreview, PageConfirmTexts) {
    // Before the last page the question names the following page; on the last page, or on a single
    // one, it offers to repeat that page.
    EXPECT_EQ(PageConfirmText(1, 3), "Druck mit Seite 2 von 3 fortsetzen?");
    EXPECT_EQ(PageConfirmText(3, 3), "Druck Seite 3 von 3 wiederholen?");
    EXPECT_EQ(PageConfirmText(1, 1), "Druck Seite 1 von 1 wiederholen?");
}

TEST(LabelConditionLines, BuildAndReadBack) {
    // The heading with its field index is padded to 20 characters, and operator text and value
    // follow without a separator. Reading a line back depends on these positions.
    EXPECT_EQ(ConditionLine("Call", 2, 0, "DL1ABC"), "Call ( 2)           " + OperatorText(0) + "DL1ABC");
    EXPECT_EQ(OperatorText(0), "       =       ");
    // The two operators that test for emptiness take no value, and their texts are shorter than
    // the 15 characters of the others checked here.
    EXPECT_EQ(OperatorText(4), "     leer");
    EXPECT_EQ(OperatorText(5), "  nicht leer");
    // The umlaut is one byte, written as an escape, so that bytes and character positions agree.
    EXPECT_EQ(OperatorText(7), " enth\xE4lt nicht ");
    struct TCase {
        std::string Heading;
        int Field;
        int Op;
        std::string Value;
    };
    // Covers operators 0 to 7 and values whose double and trailing blanks must survive. The long
    // heading is split into two literals because the b and e after \xDC are hex digits and would
    // be drawn into the escape.
    const TCase cases[] = {
        {"Call", 2, 0, "DL1ABC"},
        {"DXCC", 3, 1, "dl"},
        {"Datum", 0, 2, "01.01.2020"},
        {"Band", 12, 3, "20"},
        {"QSL sent", 13, 4, ""},
        {"QSL rcvd", 14, 5, ""},
        {"Bemerkung", 41, 6, "mit  zwei  Blanks "},
        {"F\xFCnfzehn Zeich.", 99, 7, "x"},
        {"Eine viel zu lange \xDC"
         "berschrift",
         57, 0, "v"},
    };
    for (const TCase& c : cases) {
        const std::string line = ConditionLine(c.Heading, c.Field, c.Op, c.Value);
        // Field, operator and value must come back unchanged. The heading is not compared, since a
        // long one does not fit into its 20 characters.
        const TFilterCondition read = ConditionOfLine(line);
        EXPECT_EQ(read.FieldIndex, c.Field) << line;
        EXPECT_EQ(read.Operator, c.Op) << line;
        EXPECT_EQ(read.Value.Get(), c.Value) << line;
    }
    // A 15-character heading keeps its blank, parentheses and index within the 20 characters.
    EXPECT_EQ(ConditionLineHeading(ConditionLine("F\xFCnfzehn Zeich.", 7, 0, "")), "F\xFCnfzehn Zeich. ( 7)");
}

TEST(LabelPrintOptions, CardPlacementByte) {
    EXPECT_EQ(CardPlacementByte(0, 0), 0);
    EXPECT_EQ(CardPlacementByte(1, 0), 1);
    // The horizontal choice sits in the low four bits and the vertical one is multiplied by 16, so
    // 2 and 1 give 18.
    EXPECT_EQ(CardPlacementByte(2, 1), 2 + 16);
    EXPECT_EQ(CardPlacementByte(1, 2), 1 + 32);
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 3; ++v) {
            // Starting at -1, outside the range 0 to 2, shows up an output that was not set.
            int rh = -1, rv = -1;
            CardPlacementFromByte(CardPlacementByte(h, v), rh, rv);
            EXPECT_EQ(rh, h);
            EXPECT_EQ(rv, v);
        }
}

namespace {

// Provides a stored label without a note, which stays the current record for the note functions.
class LabelNoteTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenLabelFile());
        LabelFile->ClearRecord();
        LayoutRec(CurrentLabelRecord).Category.Set("QSL");
        LayoutRec(CurrentLabelRecord).Name.Set("Notiz");
        // The record has a variable length, which must be set before AddRecord; here just the
        // fixed part is stored.
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    void TearDown() override {
        CloseLabelFile();
        TEngineTest::TearDown();
    }
    // Reads the label again by its key, so the number comes from the file and not from what a save
    // left in memory. The read also replaces the current record. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    static int32_t StoredNoteNumber() {
        LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Notiz", 0));
        EXPECT_EQ(DbShellStatus, 0);
        return LayoutRec(CurrentLabelRecord).SettingsRecord;
    }
};

} // namespace

TEST_F(LabelNoteTest, FirstNoteCreatesItsRecordAndEmptyingKeepsTheNumber) {
    std::string text;
    ASSERT_TRUE(LoadLabelNote(text));
    EXPECT_EQ(text, "");
    // An empty memo on a label without a note stores nothing.
    ASSERT_TRUE(SaveLabelNote(""));
    // Zero stands for a label without a note.
    EXPECT_EQ(StoredNoteNumber(), 0);
    ASSERT_TRUE(SaveLabelNote("Zeile 1\r\nZeile \xE4"));
    const int32_t number = StoredNoteNumber();
    EXPECT_GT(number, 0);
    ASSERT_TRUE(OpenLabelPrintSetupFile());
    // The note lies in the print setup file under the number kept in the label record.
    LabelPrintSetupFile->ReadFind(1, LongToKey5(number));
    ASSERT_EQ(DbShellStatus, 0);
    const auto& note = *reinterpret_cast<const TLabelNoteRec*>(LabelPrintSetupBuffer);
    // 7 characters, the line break of 2, then 7 more: 16 bytes, with the umlaut as one. The text
    // is read by this length, not up to a terminator.
    EXPECT_EQ(note.TextLength, 16);
    EXPECT_EQ(std::string(note.Text, 16), "Zeile 1\r\nZeile \xE4");
    CloseLabelPrintSetupFile();
    ASSERT_TRUE(LoadLabelNote(text));
    EXPECT_EQ(text, "Zeile 1\r\nZeile \xE4");
    ASSERT_TRUE(SaveLabelNote(""));
    // The emptied note keeps its record and number, so a later text goes to the same place.
    EXPECT_EQ(StoredNoteNumber(), number);
    ASSERT_TRUE(LoadLabelNote(text));
    EXPECT_EQ(text, "");
    // A long text is cut to what the record holds.
    ASSERT_TRUE(SaveLabelNote(std::string(70000, 'x')));
    ASSERT_TRUE(LoadLabelNote(text));
    EXPECT_EQ(text.size(), 60000u);
    // A note number whose record is missing is not made again.
    LayoutRec(CurrentLabelRecord).SettingsRecord = number + 5;
    // The number was changed in memory alone and points to no record. Saving reports failure
    // instead of creating one.
    EXPECT_FALSE(SaveLabelNote("neu"));
    // Loading treats the missing record as an empty note and succeeds; the long text left in the
    // variable from before must be gone.
    ASSERT_TRUE(LoadLabelNote(text));
    EXPECT_EQ(text, "");
}
