// The label print preview under the operator's mouse: the zoom buttons arm a click that zooms, the
// pictures of a design scale with its texts and frames, and a click on a page brings it to the front.
#include "tests/roads/label_road_fixture.h"

#include "labels/kdbild.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelpreview.h"
#include "labels/labelprintwin.h"
#include "tests/labels/label_test_objects.h"
#include "tests/support/watchdog.h"

#include <QHelpEvent>
#include <QImage>
#include <QToolTip>

#include <algorithm>
#include <chrono>

namespace {

// The pixel size of the first picture and of the first cell outline on a page.
struct TPageSizes {
    QSize Picture, Outline;
};

TPageSizes SizesOn(const TLabelPrintRun& run, const TKdDEtik& page) {
    TPageSizes sizes;
    for (const auto& object : page.Objects()) {
        if (dynamic_cast<const TKdImage*>(object.get()) != nullptr && sizes.Picture.isEmpty())
            sizes.Picture = QSize(object->Width, object->Height);
        if (run.IsOutline(object.get()) && sizes.Outline.isEmpty())
            sizes.Outline = QSize(object->Width, object->Height);
    }
    return sizes;
}

class TLabelPreviewRoadTest : public TLabelRoadTest {
protected:
    const std::vector<TRoadQso> Logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"}};

    // The logbook's QSO and the design "QSL"/"Test" on the 2 x 4 sheet: a picture file of the data
    // directory and the QSO's call; then the program starts.
    void StartWithPictureDesign() {
        Seed(Logged);
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(QString::fromStdString(Dir.Path() + "logo.bmp"), "BMP"));
        Prepare([&] {
            WriteTestLabelDesign(LogbookNumber, [] {
                LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
                ASSERT_EQ(DbShellStatus, 0);
                TTestContainer design(TLabelContainerKind::Sheet);
                auto picture = std::make_unique<TKdImage>(&design);
                picture->FileName = "logo.bmp";
                picture->SetLeftMm(5);
                picture->SetTopMm(5);
                picture->SetRightMm(45);
                picture->SetBottomMm(25);
                design.AddObject(std::move(picture));
                AddCallPlaceholder(design, {50, 10}, {85, 20});
                ASSERT_TRUE(SaveLabelLayout(design));
            });
        });
        StartProgram();
    }

    // The current QSO chosen for printing, `copies` prints asked for (each starts a page of its own),
    // and check run in the preview. messages: the buttons that answer the boxes shown while the pages
    // are laid.
    void InPreview(const std::function<void(TDruckvorschau&)>& check, const std::string& copies = "2",
                   const std::vector<std::string>& messages = {}) {
        bool reached = false;
        EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
            ChooseCurrentQsoForPrinting(w);
            ASSERT_EQ(w.QSOListe.Items().size(), 1u);
            Key(w.eAnzahl, Qt::Key_End);
            Key(w.eAnzahl, Qt::Key_Backspace);
            Type(w.eAnzahl, copies);
            for (const std::string& button : messages)
                Responder.AnswerButton(button);
            Responder.AnswerModal(mrCancel, [&] {
                ASSERT_NE(TDruckvorschau::Active, nullptr);
                TDruckvorschau& preview = *TDruckvorschau::Active;
                preview.Show();
                QApplication::processEvents();
                reached = true;
                check(preview);
            });
            Click(w.btnDruckvorschau);
        }));
        EXPECT_TRUE(reached) << "the preview was not shown";
        EXPECT_EQ(ReadBackLogbook(), Logged);
    }

    static void ClickPage(TKdDEtik& page, QPoint at) {
        QTest::mouseClick(page.Handle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
};

// "Vergrößern", then a click on the page: 150 %, the picture as much as the cell outlines;
// "Verkleinern", then a click: back to 100 %.
TEST_F(TLabelPreviewRoadTest, ZoomButtonsArmAClickAndPicturesScaleWithTheShapes) {
    StartWithPictureDesign();

    InPreview([&](TDruckvorschau& preview) {
        ASSERT_EQ(preview.Run().Pages().size(), 2u);
        TKdDEtik& page = *preview.Run().Pages()[0];
        const TPageSizes before = SizesOn(preview.Run(), page);
        ASSERT_FALSE(before.Picture.isEmpty()) << "the picture was not laid on the page";
        ASSERT_FALSE(before.Outline.isEmpty());

        Click(preview.btnVergroessern);
        EXPECT_EQ(preview.Run().ZoomPercent, 100) << "the button only arms the next click";
        ClickPage(page, QPoint(20, 20));
        EXPECT_EQ(preview.Run().ZoomPercent, 150);
        const TPageSizes zoomed = SizesOn(preview.Run(), page);
        for (const auto& [name, was, is] : {std::tuple{"picture", before.Picture, zoomed.Picture},
                                            std::tuple{"outline", before.Outline, zoomed.Outline}}) {
            EXPECT_NEAR(is.width(), was.width() * 1.5, 2) << name;
            EXPECT_NEAR(is.height(), was.height() * 1.5, 2) << name;
        }
        // The click is spent: the next one zooms no further.
        ClickPage(page, QPoint(20, 20));
        EXPECT_EQ(preview.Run().ZoomPercent, 150);

        Click(preview.btnVerkleinern);
        EXPECT_EQ(preview.Run().ZoomPercent, 150);
        ClickPage(page, QPoint(20, 20));
        EXPECT_EQ(preview.Run().ZoomPercent, 100);
        const TPageSizes back = SizesOn(preview.Run(), page);
        EXPECT_EQ(back.Picture, before.Picture);
        EXPECT_EQ(back.Outline, before.Outline);
    });
}

// The operator rests the mouse on each button of the tool bar: each names what it does.
TEST_F(TLabelPreviewRoadTest, EachToolButtonNamesWhatItDoesWhenTheMouseRestsOnIt) {
    StartWithPictureDesign();

    InPreview([&](TDruckvorschau& preview) {
        const std::pair<TSpeedButton*, const char*> buttons[] = {
            {&preview.btnVergroessern, "Ansicht vergr\xF6\xDF"
                                       "ern - klicken Sie auf den zu vergr\xF6\xDF"
                                       "ernden Bereich"},
            {&preview.btnVerkleinern, "Ansicht verkleinern - klicken Sie auf den zu verkleinernden Bereich"},
            {&preview.btnNormal, "Ansicht so gro\xDF wie der Ausdruck"},
            {&preview.btnBreite, "auf Fensterbreite einpassen"},
            {&preview.btnVorige, "Ansicht der vorigen Seite"},
            {&preview.btnNaechste, "Ansicht der n\xE4"
                                   "chsten Seite"},
        };
        for (const auto& [button, hint] : buttons) {
            SCOPED_TRACE(button->Caption());
            QWidget* widget = button->Handle();
            const QPoint centre = widget->rect().center();
            QTest::mouseMove(widget, centre);
            QHelpEvent rest(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
            QApplication::sendEvent(widget, &rest);
            QApplication::processEvents();
            EXPECT_EQ(QToolTip::text().toLatin1().toStdString(), hint);
            QToolTip::hideText();
        }
    });
}

// The pages lie cascaded, the first in front; a click on the part of the second that shows brings it
// to the front and the page caption follows.
TEST_F(TLabelPreviewRoadTest, AClickOnAPageBringsItToTheFront) {
    StartWithPictureDesign();

    InPreview([&](TDruckvorschau& preview) {
        ASSERT_EQ(preview.Run().Pages().size(), 2u);
        TKdDEtik& first = *preview.Run().Pages()[0];
        TKdDEtik& second = *preview.Run().Pages()[1];
        // A point both pages cover.
        const QPoint shared(second.Left() + 10, second.Top() + 10);
        QWidget* backing = preview.Backing.Handle();
        ASSERT_EQ(backing->childAt(shared), first.Handle());
        EXPECT_EQ(preview.lSeite.Caption(), "Seite 1 von 2");

        ClickPage(second, QPoint(second.Width() - 10, second.Height() - 10));
        EXPECT_EQ(backing->childAt(shared), second.Handle());
        EXPECT_EQ(preview.CurrentPage(), 2);
        EXPECT_EQ(preview.lSeite.Caption(), "Seite 2 von 2");

        ClickPage(first, QPoint(10, 10));
        EXPECT_EQ(backing->childAt(shared), first.Handle());
        EXPECT_EQ(preview.lSeite.Caption(), "Seite 1 von 2");
    });
}

// 99,999 prints of the label: the preview comes back with its first pages, says that it shows only
// those, and pages through them.
TEST_F(TLabelPreviewRoadTest, NinetyNineThousandCopiesOpenTheFirstPagesWithAWord) {
    StartWithPictureDesign();

    const TWatchdog guard(std::chrono::seconds(240), "the preview of 99,999 copies");
    InPreview(
        [&](TDruckvorschau& preview) {
            const auto pages = static_cast<int32_t>(preview.Run().Pages().size());
            EXPECT_EQ(pages, TLabelPrintRun::MaxPreviewPages);
            EXPECT_TRUE(preview.Run().PreviewCut());
            EXPECT_EQ(preview.lSeite.Caption(), "Seite 1 von " + std::to_string(pages));
            Click(preview.btnNaechste);
            EXPECT_EQ(preview.lSeite.Caption(), "Seite 2 von " + std::to_string(pages));
            EXPECT_FALSE(SizesOn(preview.Run(), *preview.Run().Pages().back()).Picture.isEmpty())
                << "the last page shown holds its label";
        },
        "99999", {"OK"});
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Die Druckvorschau zeigt nur die ersten 500 Etiketten auf 500 Seiten. Gedruckt werden "
                        "alle."),
              texts.end());
}

} // namespace

