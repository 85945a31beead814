// A label design as a damaged or hostile one comes: a coil as wide as it is high (20 m) with a hundred
// thousand windings and a thick pen, a picture whose JPEG repeats a scan over and over (once under a
// name of another kind), and a picture that is a plain baseline JPEG of one component per scan. The
// designer opens it: the coil is painted where the sheet shows it, the hostile picture is refused and
// the plain one shows. The hostile picture under a PNG name, inserted through "Bild einfügen", is
// refused with a word.
#include "tests/roads/label_road_fixture.h"

#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "labels/kddesigner.h"
#include "labels/labellayout.h"
#include "tests/support/damaged_jpeg.h"
#include "tests/support/damaged_png.h"
#include "tests/support/largest_allocation.h"

#include <QImage>

#include <fstream>

namespace {

class TLabelHostileRoadTest : public TLabelRoadTest {
protected:
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

    // The design "QSL"/"Test" with the coil and the two pictures.
    // The sequential JPEG with its first scan repeated 200 times, claiming 5000 x 5000 pixels.
    static std::string ManyScans() {
        return WithFirstScanRepeated(WithClaimedSize(ColourJpeg(48, 32, TJpegScans::OneComponent), 5000, 5000),
                                     200);
    }

    void SeedDesign() {
        WriteFile(Dir.Path() + "vielescans.jpg", ManyScans());
        WriteFile(Dir.Path() + "vielescans.bmp", ManyScans());
        WriteFile(Dir.Path() + "einzeln.jpg", ColourJpeg(48, 32, TJpegScans::OneComponent));
        Prepare([&] {
            WriteTestLabelDesign(LogbookNumber, [&] {
                LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
                ASSERT_EQ(DbShellStatus, 0);
                TTestContainer design(TLabelContainerKind::Sheet);
                auto coil = std::make_unique<TKdSpule>(&design);
                coil->SetBoundsMm(5, 5, 20005, 20005);
                coil->Windings = 100000;
                coil->PenWidth = 40;
                coil->PenColor = clRed;
                design.AddObject(std::move(coil));
                for (const char* file : {"vielescans.jpg", "vielescans.bmp", "einzeln.jpg"}) {
                    auto picture = std::make_unique<TKdImage>(&design);
                    picture->FileName = Dir.Path() + file;
                    picture->SetLeftMm(20);
                    picture->SetTopMm(20);
                    picture->SetRightMm(40);
                    picture->SetBottomMm(35);
                    design.AddObject(std::move(picture));
                }
                ASSERT_TRUE(SaveLabelLayout(design));
            });
        });
    }
};

} // namespace

TEST_F(TLabelHostileRoadTest, TheDesignerPaintsTheCoilAndRefusesTheHostilePicture) {
    SeedDesign();
    StartProgram();
    bool reached = false;
    int redShown = 0;
    std::vector<std::pair<std::string, QSize>> pictures;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& designer = *MaskenEditor;
            designer.Show();
            QApplication::processEvents();
            reached = true;
            // What the sheet shows: the coil's pixels in its visible part.
            const QImage shot = designer.Blatt.Handle()->grab().toImage();
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixelColor(x, y) == QColor(Qt::red)) ++redShown;
            for (const auto& object : designer.Blatt.Objects())
                if (const auto* picture = dynamic_cast<const TKdImage*>(object.get()))
                    pictures.emplace_back(picture->FileName.substr(Dir.Path().size()),
                                          picture->Picture ? picture->Picture->size() : QSize());
        });
        Click(w.lMaskeneditor);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_GT(redShown, 1000) << "the coil fills the part of the sheet it covers";
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0].first, "vielescans.jpg");
    EXPECT_FALSE(pictures[0].second.isValid()) << "a picture whose scans pass the work limit is refused";
    EXPECT_EQ(pictures[1].first, "vielescans.bmp");
    EXPECT_FALSE(pictures[1].second.isValid()) << "under another name as well";
    EXPECT_EQ(pictures[2].first, "einzeln.jpg");
    EXPECT_EQ(pictures[2].second, QSize(48, 32)) << "a baseline picture of one component per scan shows";
    EXPECT_TRUE(Main->Visible());
}

// "Bild einfügen" from the sheet's menu, the hostile JPEG chosen under a PNG name, a click on the label:
// the picture is refused with a word, and nothing is left on the sheet.
TEST_F(TLabelHostileRoadTest, TheHostilePictureUnderAnotherNameIsRefusedWhenInserted) {
    const std::string path = Dir.Path() + "vielescans.png";
    WriteFile(path, ManyScans());
    Prepare([&] { WriteCallLabelDesign(LogbookNumber, {5, 30}, {60, 38}); });
    StartProgram();
    bool reached = false;
    size_t objectsBefore = 0, objectsAfter = 0;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& designer) {
            reached = true;
            objectsBefore = designer.Blatt.Objects().size();
            const TKdEtik& outline = designer.Blatt.LabelOutline;
            const QPoint at(outline.Left + 10, outline.Top + 6);
            Responder.AnswerFile(path);
            ASSERT_TRUE(ChooseFromSheetMenu(designer, at, "Bild einf\xFCgen"));
            Responder.AnswerButton("OK"); // cannot be read
            ClickOnSheet(designer, at);
            objectsAfter = designer.Blatt.Objects().size();
        });
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Das Bild " + path + " kann nicht gelesen werden.");
    EXPECT_EQ(objectsAfter, objectsBefore);
    EXPECT_TRUE(Main->Visible());
}

// "Bild einfügen" with PNGs whose claims would take gigabytes: a 41-byte file whose text chunk declares
// 2^31 - 1 bytes and one whose header declares 60000 x 60000 pixels. Each is refused with the
// program's word before its claim is allocated, nothing is left on the sheet, and a plain PNG is placed.
TEST_F(TLabelHostileRoadTest, PngsClaimingGigabytesAreRefusedWithAWordWhenInserted) {
    const std::string png = PlainPng(8, 6);
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    struct TCase {
        std::string File, Bytes;
        std::vector<std::string> Words;
        bool Placed;
    };
    const std::string dir = Dir.Path();
    const std::vector<TCase> cases = {
        {"text.png", PngTextClaim(png), {"Das Bild " + dir + "text.png kann nicht gelesen werden."}, false},
        {"gross.png",
         PngClaimingSize(png, 60000, 60000),
         {"Das Bild ist zu gro\xDF (60000 x 60000 Bildpunkte) und wird nicht geladen.",
          "Das Bild " + dir + "gross.png kann nicht gelesen werden."},
         false},
        {"klein.png", png, {}, true},
    };
    for (const TCase& c : cases)
        WriteFile(dir + c.File, c.Bytes);
    Prepare([&] { WriteCallLabelDesign(LogbookNumber, {5, 30}, {60, 38}); });
    StartProgram();
    bool reached = false;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& designer) {
            reached = true;
            const TKdEtik& outline = designer.Blatt.LabelOutline;
            const QPoint at(outline.Left + 10, outline.Top + 6);
            for (const TCase& c : cases) {
                SCOPED_TRACE(c.File);
                const size_t objectsBefore = designer.Blatt.Objects().size();
                const size_t shownBefore = Responder.Texts().size();
                Responder.AnswerFile(dir + c.File);
                ASSERT_TRUE(ChooseFromSheetMenu(designer, at, "Bild einf\xFCgen"));
                for (size_t k = 0; k < c.Words.size(); ++k)
                    Responder.AnswerButton("OK");
                TLargestAllocation largest;
                ClickOnSheet(designer, at);
                EXPECT_LT(largest.Bytes(), 256u << 20) << "the claim was allocated";
                const std::vector<std::string> texts = Responder.Texts();
                EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                                   texts.end()),
                          c.Words);
                EXPECT_EQ(designer.Blatt.Objects().size(), objectsBefore + (c.Placed ? 1 : 0));
            }
        });
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_TRUE(Main->Visible());
}

// "Bild einfügen" with a 63-byte icon wrapping the PNG whose text chunk declares 2^31 - 1 bytes: it is
// refused with the program's word before the claim is allocated. A 16 x 16 PNG carrying a suggested
// palette of 30 MB is placed and shows, without anything larger than the file being held for it.
TEST_F(TLabelHostileRoadTest, AHostileIconIsRefusedAndAPictureWithAHugePaletteShowsWhenInserted) {
    const std::string dir = Dir.Path();
    struct TCase {
        std::string File, Bytes;
        std::vector<std::string> Words;
        bool Placed;
        size_t MostHeld; // the largest allocation allowed while it is inserted
    };
    const std::string palette = PngWithChunk(PlainPng(16, 16), PngPaletteChunk(30u << 20));
    const std::vector<TCase> cases = {
        {"text.ico",
         IconWrapping(PngTextClaim(PlainPng(8, 6))),
         {"Das Bild " + dir + "text.ico kann nicht gelesen werden."},
         false,
         64u << 20},
        {"palette.png", palette, {}, true, palette.size() + 4096},
    };
    ASSERT_EQ(cases[0].Bytes.size(), 63u);
    for (const TCase& c : cases)
        WriteFile(dir + c.File, c.Bytes);
    Prepare([&] { WriteCallLabelDesign(LogbookNumber, {5, 30}, {60, 38}); });
    StartProgram();
    bool reached = false;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& designer) {
            reached = true;
            const TKdEtik& outline = designer.Blatt.LabelOutline;
            const QPoint at(outline.Left + 10, outline.Top + 6);
            for (const TCase& c : cases) {
                SCOPED_TRACE(c.File);
                const size_t objectsBefore = designer.Blatt.Objects().size();
                const size_t shownBefore = Responder.Texts().size();
                Responder.AnswerFile(dir + c.File);
                ASSERT_TRUE(ChooseFromSheetMenu(designer, at, "Bild einf\xFCgen"));
                for (size_t k = 0; k < c.Words.size(); ++k)
                    Responder.AnswerButton("OK");
                TLargestAllocation largest;
                ClickOnSheet(designer, at);
                EXPECT_LE(largest.Bytes(), c.MostHeld) << "the claim was held";
                const std::vector<std::string> texts = Responder.Texts();
                EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(shownBefore),
                                                   texts.end()),
                          c.Words);
                ASSERT_EQ(designer.Blatt.Objects().size(), objectsBefore + (c.Placed ? 1 : 0));
                if (!c.Placed) continue;
                const auto* picture = dynamic_cast<const TKdImage*>(designer.Blatt.Objects().back().get());
                ASSERT_NE(picture, nullptr);
                ASSERT_TRUE(picture->Picture);
                EXPECT_EQ(picture->Picture->size(), QSize(16, 16));
            }
        });
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_TRUE(Main->Visible());
}
