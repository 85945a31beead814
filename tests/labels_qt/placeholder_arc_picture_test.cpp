// Placeholders filled from a QSO of the label logbook's work logbook, the text's box fitting and
// character width, the arc text's characters, pictures (metafiles, bitmaps) and symbols, painted at
// printer resolution onto fixed-DPI images, and a design with every kind of object printed to PDF.
#include "tests/labels/label_object_util.h"
#include "datafiles/bands.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "labels/kdlabel.h"
#include "labels/kdmetafile.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "labels/labelobjects.h"
#include "platform/vcl/gdicanvas.h"
#include "tests/support/engine_fixture.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Fills placeholders from a QSO, fits and paints label texts, arc texts and pictures, and prints a
// whole design to PDF. For the paint checks an object is built in a paint container, rendered by
// Printed at 10 pixels per millimetre, and the extent of one colour is compared with bounds worked
// out from millimetres. The fill tests first open a project, a label file and its work logbook; a
// placeholder stored on a sheet and read back on a print page then takes its text from the global
// SelectedQso. Replies to questions are queued and must be in place before the fill that asks.
constexpr long double Pi = 3.14159265358979323846264338327950288L;

// The bounding box of the pixels of a colour; Right < 0 when there is none.
TRect Extent(const QImage& image, TColor colour) {
    // Starts inverted, with the minimums past the image and the maximums at -1, so the first match
    // sets all four sides. Right and Bottom are the last matching pixels, not one past them: a 30
    // mm wide area starting at 0 gives Right 299.
    TRect r{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (At(image, x, y) == colour) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x);
                r.Bottom = std::max(r.Bottom, y);
            }
    return r;
}

// Paints at the printer scale onto an image of the given size in millimetres, 900 x 600 pixels by
// default. The object's position counts from the image's corner, so 5 mm is pixel 50.
QImage Printed(TLabelObject& object, int widthMm = 90, int heightMm = 60) {
    QImage image = MakeDeviceImage(widthMm * PrinterPerMm, heightMm * PrinterPerMm, 254);
    TGdiCanvas canvas(&image);
    object.PaintTo(canvas, 1, 0, 0);
    return image;
}

// Corners run clockwise from the top left. The order matters, since the direction from corner 0 to
// corner 1 is the direction in which the text is written.
void Box(TKdLabel& text, long double l, long double t, long double r, long double b) {
    text.Corners[0] = {l, t};
    text.Corners[1] = {r, t};
    text.Corners[2] = {r, b};
    text.Corners[3] = {l, b};
}

// ---- the QSO fill ----

// An own-format logbook as the label logbook, its work logbook open with one QSO in the buffer.
class PlaceholderFillTest : public TEngineTest {
protected:
    // The steps build on each other: the project record has to exist before its number can be made
    // current, and the label record needs the logbook definition before the work logbook is opened
    // from it. The QSO lives only in the SelectedQso buffer, which the tests change freely with
    // Put.
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        RegisterDrawingObjectClasses();
        ASSERT_TRUE(OpenProjectFile());
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, "Label-Log");
        PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
        ASSERT_TRUE(OpenLabelFile());
        // Gives the label file the logbook's definition, so that it refers to the project's
        // logbook just added.
        std::memcpy(CurrentLabelRecord + LabelLogbookDefinitionOffset, &CurrentProject->Logbook,
                    sizeof(TLogbookDefinition));
        ASSERT_TRUE(OpenSelectedQsoFile());
        // Clears the buffer so that fields not set below read as empty; the band test relies on
        // there being no frequency.
        std::memset(static_cast<void*>(SelectedQso), 0, sizeof(TQsoRecord));
        SelectedQso->QsoNumber = 42;
        // Holds two things the fill has to correct: a comment after "#", which is dropped, and a
        // trailing "/P", which becomes "/p".
        Put(2, "DL1ABC/P#Kommentar");
        Put(1, "14.12.2026");
        Put(44, "13:45:10");
    }
    void TearDown() override {
        // The files are closed in the reverse order of opening. The loops repeat the close until
        // the global pointer is null, so a file opened more than once is released completely.
        while (SelectedQsoFile != nullptr)
            CloseSelectedQsoFile();
        CloseLabelFile();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        TEngineTest::TearDown();
    }

    // ASSERT_TRUE needs a function returning void and leaves only this one: after a failed Put the
    // calling test is marked as failed but carries on.
    static void Put(uint8_t field, const std::string& text) {
        ASSERT_TRUE(PutQsoEntry(*SelectedQso, field, text));
    }

    // A placeholder of the field stored on the sheet and read on a print page.
    std::unique_ptr<TKdPlatzhalter> Filled(int32_t field, const std::string& format = "",
                                           int32_t qsoRow = 0) {
        // The design text "Feld" is only a marker; reading the object on the print page replaces
        // it. A new object is read on each call, so the result follows whatever SelectedQso holds
        // at that moment.
        TKdPlatzhalter designed(&Sheet);
        Box(designed, 10, 10, 40, 16);
        designed.Text = "Feld";
        designed.FieldIndex = field;
        designed.FieldFormat = format;
        designed.QsoRow = qsoRow;
        auto onPage = std::make_unique<TKdPlatzhalter>(&Page);
        EXPECT_TRUE(Read(*onPage, Store(designed)));
        return onPage;
    }

    TPaintContainer Sheet{TLabelContainerKind::Sheet};
    TPaintContainer Page{TLabelContainerKind::PrintPage};
};

} // namespace

// Field 59 shows the QSO number 42 right-aligned to six characters. The other expectations change
// the buffer between fills, so their order matters.
TEST_F(PlaceholderFillTest, OwnFormatFieldsAreCorrected) {
    EXPECT_EQ(Filled(2)->Text, "DL1ABC/p");
    EXPECT_EQ(Filled(59)->Text, "    42");
    // The time hh:mm is read from the time with seconds.
    EXPECT_EQ(Filled(28, "hh:mm")->Text, "13:45");
    // Band without a frequency: nothing; with one: its band.
    EXPECT_EQ(Filled(15)->Text, "");
    // The frequency is stored with a decimal comma; the expected band is worked out from the same
    // value as a number, 14.025.
    Put(18, "14,025");
    EXPECT_EQ(Filled(15)->Text, BandMetresToText(false, FrequencyToBandMetres(14.025)));
    EXPECT_EQ(Filled(17)->Text, Filled(15)->Text);
    EXPECT_FALSE(Filled(15)->Text.empty());
    // A "/P" inside the call is kept.
    Put(2, "DL/P/X");
    EXPECT_EQ(Filled(2)->Text, "DL/P/X");
    // Not on a print page the text stays the design's.
    TKdPlatzhalter designed(&Sheet);
    // The same field on a sheet instead of a print page: reading must leave the designer's text
    // alone even though a QSO is loaded.
    Box(designed, 10, 10, 40, 16);
    designed.Text = "Rufzeichen";
    designed.FieldIndex = 2;
    TKdPlatzhalter onSheet(&Sheet);
    ASSERT_TRUE(Read(onSheet, Store(designed)));
    EXPECT_EQ(onSheet.Text, "Rufzeichen");
}

// A placeholder with a QsoRow above 0 stays empty when read. It is filled only when the row asked
// for equals its own, and the fill then sets QsoRow to 0, so a later call for the same row no
// longer matches.
TEST_F(PlaceholderFillTest, LaterRowsWaitForTheirQso) {
    auto second = Filled(2, "", 2);
    EXPECT_EQ(second->Text, "");
    EXPECT_EQ(Printed(*second).pixelColor(0, 0), QColor(Qt::white));
    // On a label of one QSO nothing fills it: it prints nothing.
    QImage image = Printed(*second);
    EXPECT_LT(Extent(image, clBlack).Right, 0);
    // The print run fills it for its QSO, once.
    second->FillFromQso(1);
    EXPECT_EQ(second->Text, "");
    // The buffer now stands for the second QSO of the label; row 2 matches, and the text is taken.
    Put(2, "OE2XYZ");
    FillPlaceholderFromQso(second.get(), 2);
    EXPECT_EQ(second->Text, "OE2XYZ");
    EXPECT_EQ(second->QsoRow, 0);
    // A different call makes a second fill visible: had row 2 still matched, the text would have
    // become K1ABC.
    Put(2, "K1ABC");
    second->FillFromQso(2);
    EXPECT_EQ(second->Text, "OE2XYZ");
    // Filled on a print page only.
    auto third = Filled(2, "", 3);
    ResetPlaceholderQsoRow(third.get());
    EXPECT_EQ(third->QsoRow, 0);
}

// One reply is used up per question: the first asks whether to print everything, and only a "Nein"
// leads to the second, which offers one part. A "Nein" to that one prints the other part.
TEST_F(PlaceholderFillTest, CallFieldsOfSeveralCallsAsk) {
    // Both parts of at least 4 characters: the 2-call question.
    Put(2, "DL1ABC/OE2XYZ");
    Responder.AnswerButton("&Ja");
    EXPECT_EQ(Filled(2)->Text, "DL1ABC/OE2XYZ");
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("&Ja");
    EXPECT_EQ(Filled(2)->Text, "DL1ABC");
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(Filled(2)->Text, "OE2XYZ");
    const std::vector<std::string> texts = Responder.Texts();
    // One question for the first fill and two for each of the next two make five. So texts[2] is
    // the second question of the second fill.
    ASSERT_EQ(texts.size(), 5u);
    // The texts are in a single-byte encoding, where \xE4 is the letter ä, and \r is the line
    // break within the message.
    EXPECT_EQ(texts[0], "Das Rufzeichenfeld DL1ABC/OE2XYZ enth\xE4lt 2 Rufzeichen.\r"
                        "Sollen beide Rufzeichen ausgedruckt werden?");
    EXPECT_EQ(texts[2], "Soll der erste Teil des Rufzeichenfeldes\rDL1ABC/OE2XYZ ausgedruckt werden?");

    // Short portable suffixes and short prefixes ask nothing.
    for (const char* call : {"DL1ABC/P", "DL1ABC/3", "EA8/DL1ABC"}) {
        // No replies are queued here, since one of the two parts is always shorter than four
        // characters, such as "P", "3" or "EA8".
        Put(2, call);
        EXPECT_EQ(Filled(2)->Text, PlaceholderCallText(call));
    }
    // Still five, which shows that the loop above asked nothing.
    EXPECT_EQ(Responder.Texts().size(), 5u);

    // Three parts: the first pair of long parts is offered.
    Put(2, "DL1ABC/OE2XYZ/HB9ZZZ");
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("&Ja");
    EXPECT_EQ(Filled(2)->Text, "DL1ABC");
    EXPECT_EQ(Responder.Texts()[5], "Das Rufzeichenfeld DL1ABC/OE2XYZ/HB9ZZZ enth\xE4lt mehrere Rufzeichen.\r"
                                    "Sollen alle Rufzeichen ausgedruckt werden?");
    EXPECT_EQ(Responder.Texts()[6],
              "Soll der Teil DL1ABC des Rufzeichenfeldes\rDL1ABC/OE2XYZ/HB9ZZZ ausgedruckt werden?");
    // "EA8" is too short, so the long pair is OE2XYZ and HB9ZZZ. In this case the second of the
    // two is the one offered.
    Put(2, "EA8/OE2XYZ/HB9ZZZ");
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(Filled(2)->Text, "OE2XYZ"); // offered: HB9ZZZ (yes) or OE2XYZ (no)
    EXPECT_EQ(Responder.Texts()[8],
              "Soll der Teil HB9ZZZ des Rufzeichenfeldes\rEA8/OE2XYZ/HB9ZZZ ausgedruckt werden?");
}

TEST_F(PlaceholderFillTest, SlashedZerosAndTheBoxFollowTheText) {
    Put(2, "DL0XX");
    auto p = Filled(2);
    p->PlaceholderSlashedZero = true;
    // Only the text used for painting has the zero replaced by character 0xD8; the stored Text
    // keeps its "0", so nothing is lost when the option is turned off again.
    EXPECT_EQ(p->WorkText(), "DL\xD8XX");
    EXPECT_EQ(p->Text, "DL0XX");
    // The box grew to the text's size (it only grows without FillBox).
    int w = 0, h = 0;
    // The size comes back in screen pixels and is divided by ScreenPerMm to compare with the box;
    // half a millimetre is allowed for rounding.
    p->MeasureText(w, h);
    EXPECT_GE(p->GetRightMm() - p->GetLeftMm(), static_cast<long double>(w) / ScreenPerMm - 0.5L);
    EXPECT_GE(p->GetRightMm(), 40);
}

namespace {

class TextPaintTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDrawingObjectClasses(); }
    TPaintContainer Container;
};

} // namespace

// The box covers pixels 100 to 800 by 100 to 300. The low hex digit of Alignment is horizontal and
// the high digit vertical. Centred text 50 pixels high must lie around y = 200, hence 170 to 230
// with some room on both sides.
TEST_F(TextPaintTest, PlaceholderAlignsItsTextInTheBox) {
    TKdPlatzhalter p(&Container);
    Box(p, 10, 10, 80, 30);
    p.Text = "IIII";
    p.FontHeight = 5;
    p.FontColor = clBlue;
    p.BrushStyle = 1;
    const struct {
        int32_t alignment;
        int left, right, top, bottom; // pixel bounds the text must lie in
    } cases[] = {
        {0x00, 100, 300, 100, 160}, // left, top
        {0x22, 600, 800, 240, 300}, // right, bottom
        {0x11, 350, 550, 170, 230}, // centred
    };
    for (const auto& c : cases) {
        p.Alignment = c.alignment;
        const TRect text = Extent(Printed(p), clBlue);
        // Without this check a text that was not painted at all would meet the upper bounds,
        // because Extent then returns -1 for Right and Bottom.
        ASSERT_GE(text.Right, 0) << c.alignment;
        EXPECT_GE(text.Left, c.left) << c.alignment;
        EXPECT_LE(text.Right, c.right) << c.alignment;
        EXPECT_GE(text.Top, c.top) << c.alignment;
        EXPECT_LE(text.Bottom, c.bottom) << c.alignment;
    }
    // With FillBox the alignment is ignored: top-left.
    p.FillBox = true;
    // Alignment is still 0x11 from the last case, which kept the text right of 350 and below 170;
    // smaller values therefore prove that it is ignored.
    const TRect filled = Extent(Printed(p), clBlue);
    EXPECT_LT(filled.Left, 300);
    EXPECT_LT(filled.Top, 160);
    // On the sheet the box is outlined in blue, not in a template's sample view.
    TPaintContainer sheet(TLabelContainerKind::Sheet);
    TKdPlatzhalter onSheet(&sheet);
    Box(onSheet, 10, 10, 30, 20);
    onSheet.Text = "X";
    onSheet.FontColor = clRed;
    // At 4 pixels per millimetre the 20 x 10 mm box is 80 x 40 pixels from the object's corner, so
    // (50, 0) probes its top edge and (80, 20) its right edge.
    onSheet.SetBounds(40, 40, 100, 60);
    for (bool sample : {false, true}) {
        onSheet.SampleMode = sample;
        QImage screen = MakeDeviceImage(100, 60, 96);
        {
            TGdiCanvas canvas(&screen);
            onSheet.PaintTo(canvas, 0, 0, 0);
        }
        // Compares two truth values, so it checks both that the outline is there normally and that
        // it is missing in the sample view.
        EXPECT_EQ(At(screen, 50, 0) == clBlue, !sample);
        EXPECT_EQ(At(screen, 80, 20) == clBlue, !sample);
        EXPECT_GE(Extent(screen, clRed).Right, 0);
    }
    // A placeholder of blanks prints nothing on a print page.
    TPaintContainer page(TLabelContainerKind::PrintPage);
    TKdPlatzhalter blank(&page);
    Box(blank, 10, 10, 80, 30);
    blank.Text = "   ";
    // Red is the brush colour, so the check would also catch a filled box without any letters.
    blank.BrushColor = clRed;
    EXPECT_LT(Extent(Printed(blank), clRed).Right, 0);
}

TEST_F(TextPaintTest, PlaceholderSlashedZeroPaintsCharacter216) {
    TKdPlatzhalter zero(&Container);
    Box(zero, 10, 10, 60, 20);
    zero.Text = "10";
    zero.PlaceholderSlashedZero = true;
    TKdPlatzhalter slashed(&Container);
    Box(slashed, 10, 10, 60, 20);
    slashed.Text = "1\xD8";
    // Comparing whole images shows that the option gives exactly what typing character 0xD8 gives,
    // including its position and width.
    EXPECT_EQ(Printed(zero), Printed(slashed));
    EXPECT_EQ(zero.Text, "10");
    zero.PlaceholderSlashedZero = false;
    EXPECT_NE(Printed(zero), Printed(slashed));
}

TEST_F(TextPaintTest, FontWidthStretchesAndCondensesTheCharacters) {
    // The last argument is the character width, 0 meaning the font's natural one, and the one
    // before it the height in pixels.
    const TGdiFont natural = CreateRotatedFont("Arial", 0, clBlack, 0, 40, 0);
    const int w0 = MeasureFontText(natural, "MMMMMMMMMM").X;
    ASSERT_GT(w0, 0);
    // The width of "x" serves as the font's average character width; twice and half of it should
    // roughly double and halve the text. The limits of 3/2 and 3/4 leave room for differences
    // between fonts.
    const int average = MeasureFontText(natural, "x").X;
    const int wide =
        MeasureFontText(CreateRotatedFont("Arial", 0, clBlack, 0, 40, 2 * average), "MMMMMMMMMM").X;
    const int narrow =
        MeasureFontText(CreateRotatedFont("Arial", 0, clBlack, 0, 40, average / 2), "MMMMMMMMMM").X;
    EXPECT_GT(wide, w0 * 3 / 2);
    EXPECT_LT(narrow, w0 * 3 / 4);
    // The rotated font never strikes out.
    EXPECT_EQ(CreateRotatedFont("Arial", fsBold | fsStrikeOut, clBlack, 0, 40, 0).Style, TFontStyles(fsBold));
    // The height stays.
    EXPECT_EQ(MeasureFontText(CreateRotatedFont("Arial", 0, clBlack, 0, 40, 2 * average), "M").Y,
              MeasureFontText(natural, "M").Y);
}

TEST_F(TextPaintTest, TextBoxFitsTheTextAndTheTextTheBox) {
    TKdLabel text(&Container);
    // The box of 1 x 1 mm is far too small on purpose, so the size checked below can only come
    // from SetFontSize.
    Box(text, 10, 10, 11, 11);
    text.Text = "DL1ABC";
    text.SetFontSize(5);
    EXPECT_EQ(text.FontWidth, 0);
    int w = 0, h = 0;
    text.MeasureText(w, h);
    EXPECT_NEAR(static_cast<double>(text.GetRightMm() - text.GetLeftMm()), w / 4.0, 0.01);
    EXPECT_NEAR(static_cast<double>(text.GetBottomMm() - text.GetTopMm()), h / 4.0, 0.01);
    // A text turned upright gets a box as wide as the text is high.
    TKdLabel upright(&Container);
    // Corner 0 is at the bottom left and corner 1 above it, so the text runs upwards; Escapement
    // counts tenths of a degree, making this 900.
    upright.Corners[0] = {10, 40};
    upright.Corners[1] = {10, 30};
    upright.Corners[2] = {15, 30};
    upright.Corners[3] = {15, 40};
    upright.Text = "DL1ABC";
    ASSERT_EQ(upright.Escapement(), 900);
    upright.SetFontSize(5);
    // The width w measured for the level text is used again, because text and font size are the
    // same and only the direction differs.
    EXPECT_NEAR(static_cast<double>(upright.GetBottomMm() - upright.GetTopMm()), w / 4.0, 0.01);

    // A narrow box: the characters are condensed until the text fits (or a pixel wide).
    Box(text, 10, 10, 20, 15);
    text.Text = "DL1ABCDEFGHIJ";
    text.FitTextToBox();
    EXPECT_EQ(text.FontHeight, 5);
    EXPECT_GT(text.FontWidth, 0);
    // 13 characters share a width of 10 mm, so the average character may be at most 10 / 13 = 0.77
    // mm wide.
    EXPECT_LE(text.FontWidth, 10.0L / 13);
    // Rebuilds the fitted font in screen pixels: 5 mm high is 20 pixels, and the width is scaled
    // by the same 4 pixels per millimetre.
    const TGdiFont fitted =
        CreateRotatedFont(text.FontName, 0, clBlack, 0, 20,
                          static_cast<int>(std::lround(static_cast<double>(text.FontWidth) * 4)));
    // The widths are added character by character and must stay within 10 mm, which is 40 pixels,
    // plus one for rounding.
    int sum = 0;
    for (char c : text.Text)
        sum += MeasureFontText(fitted, std::string(1, c)).X;
    EXPECT_LE(sum, 40 + 1);
}

TEST_F(TextPaintTest, ArcTextCharactersFollowTheEllipse) {
    TKdRotLab arc(&Container);
    arc.SetBoundsMm(0, 0, 40, 40);
    arc.Text = "WWW";
    arc.FontSize = 4;
    arc.FontColor = clRed;
    arc.PenColor = clBlack;
    arc.BrushStyle = 1;
    // The first paint at the present size draws at FontSize and fixes where the text ends.
    arc.LastPixelWidth = 400;
    // 40 mm at 10 pixels per millimetre is 400. A remembered size equal to the painted one keeps
    // FontSize as set, where a different one would start the fitting.
    arc.LastPixelHeight = 400;
    const QImage image = Printed(arc);
    // Saves the image for viewing only when the environment variable names a file.
    if (std::getenv("QV_ARC_PNG")) image.save(std::getenv("QV_ARC_PNG"));
    const TRect red = Extent(image, clRed);
    ASSERT_GE(red.Right, 0);
    // StartAngle 0, Spacing 0: the first character stands at the right, on the horizontal through
    // the centre, and the others follow counter-clockwise (upwards); feet on the outline.
    EXPECT_GT(red.Left, 300);
    // The centre lies at (200, 200). The text must stay inside the ellipse's right edge and end
    // close to y = 200, with two pixels allowed below it.
    EXPECT_LE(red.Right, 400);
    EXPECT_LE(red.Bottom, 200 + 2);
    EXPECT_GT(red.Bottom, 200 - 15);
    EXPECT_GT(arc.EndAngle, 0);
    EXPECT_LT(arc.EndAngle, Pi / 2);
    bool nearStart = false;
    for (int y = 190; y <= 200; ++y)
        for (int x = 360; x < 400; ++x)
            nearStart = nearStart || At(image, x, y) == clRed;
    EXPECT_TRUE(nearStart);

    // Upright: the characters stand on the upper arc, the last one placed first.
    arc.Upright = true;
    // With Upright the text runs the other way, from Pi / 4 towards the right. That arc lies
    // wholly above the centre, so no red may reach y = 200.
    arc.StartAngle = Pi / 4;
    arc.EndAngle = 0;
    const TRect up = Extent(Printed(arc), clRed);
    ASSERT_GE(up.Right, 0);
    EXPECT_LT(up.Bottom, 200);

    // After a read the first paint fits: a font far too large is brought down to the ellipse.
    TKdRotLab big(&Container);
    big.SetBoundsMm(0, 0, 40, 40);
    big.Text = "QSL QSL";
    big.FontSize = 30;
    big.FontColor = clRed;
    big.BrushStyle = 1;
    big.EndAngle = Pi;
    TKdRotLab loaded(&Container);
    ASSERT_TRUE(Read(loaded, Store(big)));
    // Reading sets a remembered size that differs from the painted one, and this mismatch makes
    // the first paint fit the font. Afterwards the real size, 400, is stored and both fitting
    // flags are cleared.
    EXPECT_EQ(loaded.LastPixelWidth, 100000);
    const TRect fitted = Extent(Printed(loaded), clRed);
    ASSERT_GE(fitted.Right, 0);
    EXPECT_LE(fitted.Right, 405);
    EXPECT_FALSE(loaded.Grown || loaded.Shrunk);
    EXPECT_EQ(loaded.LastPixelWidth, 400);

    // An empty text: only the ellipse, no fitting flags.
    TKdRotLab empty(&Container);
    empty.SetBoundsMm(0, 0, 40, 40);
    empty.FontColor = clRed;
    EXPECT_LT(Extent(Printed(empty), clRed).Right, 0);
}

// ---- pictures ----

namespace {

// Appends the lowest byte first, the byte order of metafiles: 0x0000FF becomes FF 00 00 00, which
// as a Windows colour is red.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An EMF of 80 x 50 mm (bounds 0..799 x 0..499) holding a red-filled rectangle and a blue line.
std::vector<uint8_t> SampleEmf() {
    std::vector<uint8_t> b;
    // Header: 88 bytes.
    Put32(b, 1);
    Put32(b, 88);
    // The bounds are in device units and the frame that follows is in hundredths of a millimetre:
    // 8000 x 5000 is 80 x 50 mm, so one unit is 0.1 mm.
    for (uint32_t v : {0u, 0u, 799u, 499u})
        Put32(b, v);
    for (uint32_t v : {0u, 0u, 8000u, 5000u})
        Put32(b, v);
    Put32(b, 0x464D4520);
    Put32(b, 0x10000);
    Put32(b, 0); // total size, not checked
    Put32(b, 6);
    // Pads the header to the 88 bytes it declares; the next record is looked for at that distance,
    // so the two must agree.
    while (b.size() < 88)
        b.push_back(0);
    // Brush 1 red, selected; rectangle (100, 100)-(400, 300).
    for (uint32_t v : {39u, 24u, 1u, 0u, 0x0000FFu, 0u})
        Put32(b, v);
    // Each record starts with its type and its length in bytes, both included in the length: three
    // words are 12 bytes. A changed record needs its length changed as well, or reading goes on at
    // the wrong place.
    for (uint32_t v : {37u, 12u, 1u})
        Put32(b, v);
    for (uint32_t v : {43u, 24u, 100u, 100u, 400u, 300u})
        Put32(b, v);
    // Pen 2 blue 5 wide, a line (500, 50) to (700, 450).
    for (uint32_t v : {38u, 28u, 2u, 0u, 5u, 0u, 0xFF0000u})
        Put32(b, v);
    for (uint32_t v : {37u, 12u, 2u})
        Put32(b, v);
    for (uint32_t v : {27u, 16u, 500u, 50u})
        Put32(b, v);
    for (uint32_t v : {54u, 16u, 700u, 450u})
        Put32(b, v);
    // The end record closes the file and repeats its own length of 20 in its last word.
    for (uint32_t v : {14u, 20u, 0u, 16u, 20u})
        Put32(b, v);
    return b;
}

class PicturePaintTest : public TEngineTest {
protected:
    void SetUp() override {
        // Has to be set before the base SetUp runs, which is where the fixture is started; these
        // tests need its directory but no engine.
        StartEngine = false;
        TEngineTest::SetUp();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Binary mode keeps bytes such as 0x0A unchanged. The stream is closed on return, so the
        // file is complete before a test loads it.
        std::ofstream out(Dir.Path() + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

} // namespace

TEST_F(PicturePaintTest, MetafileTakesItsOwnSizeAndIsDrawn) {
    Write("logo.emf", SampleEmf());
    // The size in millimetres comes from the metafile's frame and must not depend on the screen
    // scale, so several scales are tried.
    for (int screenPerMm : {3, 4, 7}) {
        TPaintContainer sheet(TLabelContainerKind::Sheet, screenPerMm);
        TKdImage picture(&sheet);
        picture.FileName = "logo.emf"; // relative: in the data directory
        ASSERT_TRUE(picture.LoadFile());
        picture.PlaceInNaturalSize(20, 40);
        EXPECT_NEAR(static_cast<double>(picture.GetRightMm() - picture.GetLeftMm()), 80, 1e-9) << screenPerMm;
        EXPECT_NEAR(static_cast<double>(picture.GetBottomMm() - picture.GetTopMm()), 50, 1e-9) << screenPerMm;
    }
    TPaintContainer page;
    TKdImage picture(&page);
    picture.FileName = Dir.Path() + "logo.emf";
    ASSERT_TRUE(picture.LoadFile());
    // Placed at its natural 80 x 50 mm, so one metafile unit is exactly one printed pixel and the
    // 5 mm position adds 50 to every coordinate below.
    picture.SetLeftMm(5);
    picture.SetTopMm(5);
    picture.SetRightMm(85);
    picture.SetBottomMm(55);
    const QImage image = Printed(picture);
    // The rectangle covers 10..40 x 10..30 mm of the picture.
    EXPECT_EQ(At(image, 50 + 250, 50 + 200), clRed);
    EXPECT_EQ(At(image, 50 + 50, 50 + 50), clWhite);
    const TRect blue = Extent(image, clBlue);
    ASSERT_GE(blue.Right, 0);
    // The line runs from (500, 50) to (700, 450); the tolerance of 6 covers its pen width of 5 and
    // the rounding.
    EXPECT_NEAR(blue.Left, 50 + 500, 6);
    EXPECT_NEAR(blue.Bottom, 50 + 450, 6);
}

// Return values are ignored because a damaged file may still be readable. What counts is that both
// calls return and that a broken header cannot ask for an image wider than 2000 pixels.
TEST_F(PicturePaintTest, DamagedMetafilesEndInAStatus) {
    const std::vector<uint8_t> good = SampleEmf();
    // A fixed seed repeats the same 2000 damaged files in each run, so a failure can be
    // reproduced.
    std::mt19937 random(4242);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> bytes = good;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < changes; ++k)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        // About one file in four is also cut short, possibly to nothing. This comes after the byte
        // changes, which take a remainder by the size and so need a file that is not empty.
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        long double w = 0, h = 0;
        ReadMetafileSize(bytes, w, h);
        QImage image;
        RenderEnhancedMetafile(bytes, 1, image);
        EXPECT_LE(image.width(), 2000);
    }
}

TEST_F(PicturePaintTest, BitmapIsStretchedIntoItsRectangle) {
    QImage source(20, 10, QImage::Format_RGB32);
    source.fill(Qt::green);
    ASSERT_TRUE(source.save(QString::fromStdString(Dir.Path() + "gruen.bmp"), "BMP"));
    TPaintContainer page;
    TKdImage picture(&page);
    picture.FileName = Dir.Path() + "gruen.bmp";
    ASSERT_TRUE(picture.LoadFile());
    // A width of 0 tells a bitmap from a metafile; its natural size then follows from its pixels,
    // 20 / 4 = 5 mm.
    EXPECT_EQ(picture.MetafileWidthMm, 0);
    picture.PlaceInNaturalSize(0, 0);
    EXPECT_NEAR(static_cast<double>(picture.GetRightMm()), 5, 1e-9); // 20 screen pixels
    picture.SetRightMm(30);
    picture.SetBottomMm(20);
    // Stretched to 30 x 20 mm, the picture must cover pixels 0 to 299 by 0 to 199 without a gap at
    // the edges. Qt::green and clLime are the same colour, full green.
    const TRect green = Extent(Printed(picture), clLime);
    EXPECT_EQ(green.Left, 0);
    EXPECT_EQ(green.Top, 0);
    EXPECT_EQ(green.Right, 299);
    EXPECT_EQ(green.Bottom, 199);
    // A copy shows the same picture.
    auto copy = picture.CreateCopy(0, 0, false);
    EXPECT_EQ(copy->FileName, picture.FileName);
    EXPECT_EQ(copy->Picture, picture.Picture);
}

// ---- a whole design ----

TEST_F(PicturePaintTest, ADesignWithTheNewKindsPrintsToPdf) {
    RegisterDrawingObjectClasses();
    Write("logo.emf", SampleEmf());
    const std::string file = Dir.Path() + "design.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    // Set before the canvas starts painting, as QPrinter does not take a new resolution during a
    // print; 254 dpi keeps the 10 pixels per millimetre of the other tests.
    printer.setResolution(254);
    {
        // The canvas lives in this block so that it is destroyed, and the PDF finished, before the
        // tools below read the file.
        TGdiCanvas canvas(&printer);
        TPaintContainer page;
        auto frame = std::make_unique<TkdRect>(&page);
        frame->SetBoundsMm(5, 5, 145, 95);
        page.AddObject(std::move(frame));
        auto picture = std::make_unique<TKdImage>(&page);
        picture->FileName = "logo.emf";
        ASSERT_TRUE(picture->LoadFile());
        picture->SetLeftMm(10);
        picture->SetTopMm(10);
        picture->SetRightMm(50);
        picture->SetBottomMm(35);
        page.AddObject(std::move(picture));
        auto placeholder = std::make_unique<TKdPlatzhalter>(&page);
        Box(*placeholder, 60, 10, 140, 20);
        placeholder->Text = "DL1ABC";
        placeholder->FontHeight = 8;
        placeholder->Alignment = 0x01;
        page.AddObject(std::move(placeholder));
        auto text = std::make_unique<TKdLabel>(&page);
        Box(*text, 60, 25, 140, 31);
        text->Text = "Tnx QSO 73";
        text->FontHeight = 6;
        page.AddObject(std::move(text));
        auto arc = std::make_unique<TKdRotLab>(&page);
        arc->SetBoundsMm(10, 45, 55, 90);
        arc->Text = "QUORVANTE QSL";
        arc->FontSize = 5;
        arc->FontColor = clNavy;
        arc->StartAngle = Pi;
        // 45 mm is 450 pixels, so the arc text is painted at FontSize as it stands, without a
        // fitting pass.
        arc->LastPixelWidth = arc->LastPixelHeight = 450;
        page.AddObject(std::move(arc));
        // A symbol of a polyline and a circle.
        auto symbol = std::make_unique<TKdSymbol>(&page);
        // The page owns the symbol after the next line, so a plain pointer is kept for linking the
        // members.
        TKdSymbol* s = symbol.get();
        page.AddObject(std::move(symbol));
        auto poly = std::make_unique<TKdPolyLinie>(&page);
        poly->AddPointMm(80, 50);
        poly->AddPointMm(100, 80);
        poly->AddPointMm(120, 50);
        poly->Closed = true;
        poly->BrushColor = clLime;
        auto circle = std::make_unique<TkdCircle>(&page);
        circle->SetBoundsMm(90, 55, 110, 75);
        circle->BrushColor = clAqua;
        std::vector<std::unique_ptr<TKdShape>> members;
        members.push_back(std::move(poly));
        members.push_back(std::move(circle));
        // The page owns the members as well, while the symbol holds plain pointers to them. The
        // pointer must be taken before the move, which leaves m null.
        for (std::unique_ptr<TKdShape>& m : members) {
            m->SymbolMember = true;
            m->OwnerSymbol = s;
            s->Members.push_back(m.get());
            page.AddObject(std::move(m));
        }
        // The remaining kinds below the card: a line, a cross, a coil, a pie, a turned text and an
        // arc text standing upright.
        auto line = std::make_unique<TKdLinie>(&page);
        line->SetBoundsMm(10, 105, 50, 125);
        line->PenColor = clMaroon;
        line->PenWidth = 0.5;
        page.AddObject(std::move(line));
        auto cross = std::make_unique<TkdKKreuz>(&page);
        cross->SetBoundsMm(55, 105, 70, 120);
        cross->PenColor = clMaroon;
        page.AddObject(std::move(cross));
        auto coil = std::make_unique<TKdSpule>(&page);
        coil->SetBoundsMm(75, 105, 90, 135);
        coil->PenColor = clPurple;
        coil->PenWidth = 0.4;
        page.AddObject(std::move(coil));
        auto pie = std::make_unique<TkdCircle>(&page);
        pie->SetBoundsMm(95, 105, 125, 135);
        // Ending the arc at a right angle turns the circle into a quarter pie.
        pie->ArcAngle2 = Pi / 2;
        pie->BrushColor = clYellow;
        pie->BrushStyle = 0;
        page.AddObject(std::move(pie));
        auto turned = std::make_unique<TKdLabel>(&page);
        Box(*turned, 10, 140, 60, 146);
        turned->Text = "73 de DL1ABC";
        turned->FontHeight = 5;
        turned->SetAngle(-Pi / 6);
        page.AddObject(std::move(turned));
        auto upright = std::make_unique<TKdRotLab>(&page);
        upright->SetBoundsMm(130, 100, 170, 140);
        upright->Text = "VY 73 ES GL";
        upright->FontSize = 5;
        upright->FontColor = clNavy;
        upright->Upright = true;
        upright->StartAngle = Pi / 4;
        upright->LastPixelWidth = upright->LastPixelHeight = 400;
        page.AddObject(std::move(upright));
        page.PrintObjects(canvas);
    }
    const std::string png = Dir.Path() + "page";
    // The quotes keep a path with spaces together in the shell. With -singlefile pdftoppm adds
    // only ".png" to the name, which is why the load below appends it.
    const std::string command = "pdftoppm -r 50 -png -singlefile '" + file + "' '" + png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png + ".png")));
    // The page is reduced to 50 dpi, where edges are blended, so colours are counted by ranges
    // instead of exact values. Navy and purple share the same blue range and are told apart by
    // their red part.
    int red = 0, lime = 0, aqua = 0, navy = 0, yellow = 0, purple = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            if (c.red() < 80 && c.green() > 200 && c.blue() < 80) ++lime;
            if (c.red() < 80 && c.green() > 200 && c.blue() > 200) ++aqua;
            if (c.red() < 60 && c.green() < 60 && c.blue() > 90 && c.blue() < 170) ++navy;
            if (c.red() > 200 && c.green() > 200 && c.blue() < 80) ++yellow;
            if (c.red() > 90 && c.red() < 170 && c.green() < 60 && c.blue() > 90 && c.blue() < 170) ++purple;
        }
    // The metafile is drawn at half size, so its rectangle is 15 x 10 mm, roughly 29 x 20 pixels
    // at 50 dpi; 100 leaves a wide margin.
    EXPECT_GT(red, 100);  // the metafile's rectangle
    EXPECT_GT(lime, 100); // the symbol's members
    EXPECT_GT(aqua, 100);
    EXPECT_GT(navy, 20);   // the arc texts
    EXPECT_GT(yellow, 50); // the pie
    EXPECT_GT(purple, 5);  // the coil
    // The "-" sends the text to standard output, where the pipe reads it. Finding the words shows
    // that the texts are in the PDF as characters and not only as shapes.
    const std::string command2 = "pdftotext '" + file + "' -";
    // Using pclose as the deleter closes the pipe on every way out, including a failed check.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command2.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string printed;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe.get()))
        printed += chunk;
    EXPECT_NE(printed.find("DL1ABC"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Tnx QSO 73"), std::string::npos) << printed;
    // For a look by hand: QV_KEEP_PNG=<file> keeps the page.
    if (const char* keep = std::getenv("QV_KEEP_PNG")) {
        EXPECT_EQ(std::system(("cp '" + png + ".png' '" + keep + "'").c_str()), 0);
    }
}
