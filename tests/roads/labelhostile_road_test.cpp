// A label design as a damaged or hostile one comes: a coil as wide as it is high (20 m) with a hundred
// thousand windings and a thick pen, a picture whose JPEG repeats a scan over and over, and a picture
// that is a plain baseline JPEG of one component per scan. The designer opens it: the coil is painted
// where the sheet shows it, the hostile picture is refused and the plain one shows.
#include "tests/roads/label_road_fixture.h"

#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "labels/kddesigner.h"
#include "labels/labellayout.h"
#include "tests/support/damaged_jpeg.h"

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
    void SeedDesign() {
        WriteFile(Dir.Path() + "vielescans.jpg",
                  WithFirstScanRepeated(
                      WithClaimedSize(ColourJpeg(48, 32, TJpegScans::OneComponent), 5000, 5000), 200));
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
                for (const char* file : {"vielescans.jpg", "einzeln.jpg"}) {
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
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].first, "vielescans.jpg");
    EXPECT_FALSE(pictures[0].second.isValid()) << "a picture whose scans pass the work limit is refused";
    EXPECT_EQ(pictures[1].first, "einzeln.jpg");
    EXPECT_EQ(pictures[1].second, QSize(48, 32)) << "a baseline picture of one component per scan shows";
    EXPECT_TRUE(Main->Visible());
}
