// Layout of the label windows' drawings: the captions of the sheet editor's close-up stay apart
// whatever the measures, and the sheet, card and label previews of the manager and the assistant lie
// whole inside their panels.
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/labels/label_file_fixture.h"

#include "core/settings.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "labels/auswlabl.h"
#include "labels/etwin.h"
#include "labels/labelobjects.h"
#include "labels/lablass2.h"
#include "labels/lablproc.h"
#include "labels/labellayout.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One sheet to draw, with the measures chosen to crowd the captions: margins of zero or a
// millimetre, labels narrower or shorter than their text, a label as large as the page. Continuous
// paper is format 9 with 0 rows.
struct TCloseUpCase {
    const char* Name;
    double Top, Left, Height, Width, HorizPitch, VertPitch;
    int Columns, Rows, Paper;
};

// Sizes in centimetres.
const TCloseUpCase CloseUpCases[] = {
    {"ordinary sheet", 1.29, 0.72, 3.39, 6.35, 6.6, 3.39, 3, 8, 2},
    {"tiny margins", 0.1, 0.1, 3.39, 6.35, 6.6, 3.39, 3, 8, 2},
    {"no margins", 0, 0, 2.97, 5.25, 5.25, 2.97, 4, 10, 2},
    {"tiny top margin only", 0.05, 1.5, 4.0, 7.0, 7.0, 4.0, 2, 6, 2},
    {"large margins", 3.0, 3.0, 2.0, 4.0, 4.0, 2.0, 3, 10, 2},
    {"narrow label", 0.2, 0.2, 3.0, 1.0, 1.2, 3.0, 10, 8, 2},
    {"short label", 0.2, 0.5, 0.5, 6.0, 6.0, 0.5, 3, 40, 2},
    {"narrow and short label", 0.1, 0.1, 1.0, 1.0, 1.0, 1.0, 15, 20, 2},
    {"whole page", 0, 0, 29.7, 21.0, 21.0, 29.7, 1, 1, 2},
    {"continuous paper", 0.1, 0.5, 3.6, 8.9, 8.9, 3.8, 1, 0, 9},
};

// Strict comparisons: rectangles that only touch do not intersect. If one ends at x = 50 and the
// next starts at 50, they count as apart.
bool Intersect(const TRect& a, const TRect& b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Right and Bottom may equal the width and height, because they lie one past the last pixel.
bool Inside(const TRect& inner, int width, int height) {
    return inner.Left >= 0 && inner.Top >= 0 && inner.Right <= width && inner.Bottom <= height;
}

std::string Show(const TRect& r) {
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) +
           "," + std::to_string(r.Bottom) + ")";
}

} // namespace

// Paints the close-up for each sheet in both languages and compares the captions' rectangles pair
// by pair. Both languages are needed because a caption's length changes with its wording.
TEST(SheetCloseUp, CaptionsNeverOverlap) {
    const int savedLanguage = ProgLanguage;
    for (int language : {1, 2}) {
        ProgLanguage = language;
        for (const TCloseUpCase& c : CloseUpCases) {
            SCOPED_TRACE(std::string(c.Name) + (language == 1 ? " (deutsch)" : " (english)"));
            TSheetFields f;
            f.ObererRand = c.Top;
            f.LinkerRand = c.Left;
            f.Hoehe = c.Height;
            f.Breite = c.Width;
            f.HorizAbstand = c.HorizPitch;
            f.VertAbstand = c.VertPitch;
            // The field names run crosswise to the table: AnzZeile takes the number of columns and
            // AnzSpalte the number of rows.
            f.AnzZeile = static_cast<uint8_t>(c.Columns);
            f.AnzSpalte = static_cast<uint8_t>(c.Rows);
            f.FormatBlatt = c.Paper;
            // The editor's close-up box.
            QImage image(264, 250, QImage::Format_RGB32);
            image.fill(Qt::gray);
            TCanvas canvas(&image);
            const std::vector<TCloseUpText> texts =
                PaintSheetCloseUp(canvas, f, 264, 250, RGB(255, 255, 208));
            ASSERT_EQ(texts.size(), 4u);
            std::vector<TRect> rects;
            // The painter returns each caption's position and text but no size. The size is
            // measured on the canvas that drew it, so both use the same font metrics.
            for (const TCloseUpText& t : texts)
                rects.push_back(
                    TRect{t.X, t.Y, t.X + canvas.TextWidth(t.Text), t.Y + canvas.TextHeight(t.Text)});
            // k starts behind i, so each pair is compared once and no caption with itself: six
            // pairs for four captions.
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t k = i + 1; k < rects.size(); ++k)
                    EXPECT_FALSE(Intersect(rects[i], rects[k]))
                        << "'" << texts[i].Text << "' " << Show(rects[i]) << " overlaps '" << texts[k].Text
                        << "' " << Show(rects[k]);
        }
    }
    // The language is a program-wide setting, so it is put back for the tests that follow.
    ProgLanguage = savedLanguage;
}

namespace {

// Fills the sheet and card files with one record for each shape the previews must cope with, and
// keeps their keys so the tests can go through them.
class LabelPreviewLayoutTest : public TLabelFileFixture<TLogbookTest, true> {
protected:
    void SetUp() override {
        TLabelFileFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the files are used.
        if (HasFatalFailure()) return;
        // One sheet per paper format (continuous last) and cards upright and across.
        for (int paper = 0; paper <= 9; ++paper) {
            TLabelSheetRec s;
            // The record is written as raw bytes, so the members not set below must be zero and
            // not leftovers from the stack.
            std::memset(&s, 0, sizeof s);
            s.Marke.Set("Test");
            s.Name.Set("Papier " + std::to_string(paper));
            s.Breite = 6.35;
            s.Hoehe = 3.81;
            s.AnzZeile = 3;
            s.AnzSpalte = 7;
            s.LinkerRand = 0.72;
            s.ObererRand = 1.51;
            s.HorizAbstand = 6.6;
            s.VertAbstand = 3.81;
            s.FormatBlatt = static_cast<uint8_t>(paper);
            // AddRecord stores what is in the shared buffer, so the order is clear, fill, add.
            LabelSheetFile->ClearRecord();
            std::memcpy(LabelSheetBuffer, &s, sizeof s);
            LabelSheetFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            // The key is built from the same two fields as the record, maker and name, and the
            // previews look the sheet up by it.
            SheetKeys.push_back(FormatKey("Test", s.Name.Get()));
        }
        // "lang" and "schmal" are about four and five times as long as they are wide, so fitting
        // only one direction into the panel would fail.
        const struct {
            const char* Name;
            double Width, Height;
        } cards[] = {{"quer", 14, 9}, {"hoch", 9, 14}, {"lang", 21, 5}, {"schmal", 4, 20}};
        for (const auto& c : cards) {
            CardFormatFile->ClearRecord();
            // Unlike the sheets, the card is filled in place: the reference lies over the file's
            // buffer, so nothing has to be copied before AddRecord.
            TCardFormatRec& card = *reinterpret_cast<TCardFormatRec*>(CardFormatBuffer);
            card.Marke.Set("Test");
            card.Name.Set(c.Name);
            card.Breite = c.Width;
            card.Hoehe = c.Height;
            CardFormatFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CardKeys.push_back(FormatKey("Test", c.Name));
        }
    }
    // The control's rectangle in the coordinates of ancestor.
    static TRect RectIn(TControl& control, TControl& ancestor) {
        TRect r{control.Left(), control.Top(), control.Left() + control.Width(),
                control.Top() + control.Height()};
        for (TControl* p = control.Parent(); p != nullptr && p != &ancestor; p = p->Parent()) {
            r.Left += p->Left();
            r.Right += p->Left();
            r.Top += p->Top();
            r.Bottom += p->Top();
        }
        return r;
    }
    static void ExpectWhole(TControl& drawn, TControl& panel, const std::string& what) {
        const TRect r = RectIn(drawn, panel);
        // Size is checked first, because an empty rectangle would pass as lying inside the panel
        // although nothing can be seen.
        EXPECT_GT(r.Width(), 0) << what;
        EXPECT_GT(r.Height(), 0) << what;
        EXPECT_TRUE(Inside(r, panel.Width(), panel.Height()))
            << what << ": " << Show(r) << " in a panel of " << panel.Width() << "x" << panel.Height();
    }
    std::vector<std::string> SheetKeys;
    std::vector<std::string> CardKeys;
};

} // namespace

// Sets the manager's keys directly and refreshes, as a choice would, then checks the drawn
// controls against their panels.
TEST_F(LabelPreviewLayoutTest, ManagerPreviewsLieWholeInTheirPanels) {
    TAuswahlLabel w(nullptr);
    ASSERT_FALSE(w.FilesFailed);
    for (const std::string& key : SheetKeys) {
        w.SheetKey = key;
        // Only one of the two keys is set at a time, so the refresh draws either a sheet or a
        // card.
        w.CardKey.clear();
        w.RefreshPreviews();
        ExpectWhole(w.Blatt, w.BlattUntergrund, key + " sheet frame");
        ExpectWhole(w.BlattBox, w.BlattUntergrund, key + " sheet box");
        ExpectWhole(w.LabelBlatt, w.LabelUntergrund, key + " label");
    }
    for (const std::string& key : CardKeys) {
        w.SheetKey.clear();
        w.CardKey = key;
        w.RefreshPreviews();
        ExpectWhole(w.Karte, w.Karteuntergrund, key + " card");
        ExpectWhole(w.LabelBlatt, w.LabelUntergrund, key + " label");
    }
}

// Checks the assistant in two steps: the drawing inside its backing, and the backing inside the
// label area around it.
TEST_F(LabelPreviewLayoutTest, AssistantPreviewsLieWholeInTheirPanels) {
    TLabelAssi2 w("QSL", "Neu");
    for (const std::string& key : SheetKeys) {
        // What "Etikette/Karte zuordnen ..." does with the chosen sheet.
        SizeSheetPreview(key, &w.BlattBox, &w.Blatt, &w.BlattUntergrund);
        // The box sits one pixel inside the frame on each side: a frame 100 wide gives a box from
        // 1 to 99. The lower limit of 0 keeps a tiny frame from producing a negative size.
        w.BlattBox.SetBounds(1, 1, std::max(0, w.Blatt.Width() - 2), std::max(0, w.Blatt.Height() - 2));
        ExpectWhole(w.Blatt, w.BlattUntergrund, key + " sheet frame");
        ExpectWhole(w.BlattBox, w.BlattUntergrund, key + " sheet box");
        ExpectWhole(w.BlattUntergrund, w.Label, key + " sheet backing");
    }
    for (const std::string& key : CardKeys) {
        SizeCardPreview(key, &w.Karte, &w.Karteuntergrund);
        ExpectWhole(w.Karte, w.Karteuntergrund, key + " card");
        ExpectWhole(w.Karteuntergrund, w.Label, key + " card backing");
    }
}
