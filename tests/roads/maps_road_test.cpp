// The maps on the operator's roads: the world atlas from the main menu ("nur DL" with the entity
// list open, its bounds handed back to the main window) and the entry window's lower map.
#include "tests/roads/atlas_road_fixture.h"
#include "tests/roads/entry_road_fixture.h"

#include "maps/flaggeeing.h"
#include "maps/kartegross.h"
#include "maps/mapviews.h"
#include "maps/satkarteqv.h"
#include "shell/formcolor.h"
#include "shell/menucolours.h"
#include "tests/maps/prefix_fixture.h"

#include <QImage>
#include <QMenu>

#include <set>
#include <string>
#include <vector>

namespace {

// Distinct colours of what the control shows on screen.
size_t ShownColours(TControl& control) {
    // The grab renders the control as it is now, so a picture that was never drawn counts as 1
    // colour; callers take more than 1 as proof of drawing.
    const QImage shot = control.Handle()->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

TEST_F(TAtlasRoadTest, NurDlWithTheEntityListOpenShowsGermany) {
    // More entities than a page holds, Germany among the first.
    Prepare([] {
        AddPrefixEntry("DL", "DL", 230, "JO50VI");
        // A second prefix of the same entity: the row DA also carries "DL" as its DXCC prefix and
        // the number 230.
        AddPrefixEntry("DA", "DL", 230, "JO50VI", ' ');
        for (int i = 0; i < 60; ++i) {
            // Two letters counted up in base 26 give 60 different prefixes: 0 is EA, 25 is EZ, 26
            // is FA and 59 is GH. Their numbers 300 to 359 stay clear of Germany's 230.
            const std::string p =
                std::string(1, static_cast<char>('E' + i / 26)) + static_cast<char>('A' + i % 26);
            AddPrefixEntry(p, p, static_cast<int16_t>(300 + i), "JN61FV");
        }
    });
    StartProgram();

    EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
        ASSERT_TRUE(atlas.PanelPrefix.Visible()) << "the atlas opens with its entity list";
        Click(atlas.btnDL);
        EXPECT_TRUE(atlas.btnDL.Checked());
        EXPECT_EQ(GetShortStr(MapViews[AtlasSlot].EntityRecord.DxccPrefix, 6), "DL");
        // The fetch has to come before the check below, which reads the list's current row out of
        // the shared PrefixBuffer.
        ASSERT_EQ(atlas.BrowPrefix.FetchCurrent(), 0);
        EXPECT_EQ(GetShortStr(PrefixBuffer->DxccPrefix, 6), "DL") << "the list stands on Germany";
        // Unticked again, the world layers come back; the zone outlines only with data to draw.
        Click(atlas.btnDL);
        EXPECT_FALSE(atlas.btnDL.Checked());
        EXPECT_TRUE(atlas.btnPolitisch.Enabled());
        EXPECT_TRUE(atlas.btnPrefix.Enabled());
        EXPECT_FALSE(atlas.btnCQ.Enabled());
    }));
}

TEST_F(TAtlasRoadTest, TheMainWindowTakesOverTheAtlasBoundsWhenItCloses) {
    StartProgram();
    // This size differs from the one set inside the atlas, so the checks at the end can tell a
    // takeover from a main window that merely kept its own bounds.
    Main->SetBounds(20, 30, 1000, 700);
    QApplication::processEvents();
    EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
        EXPECT_EQ(atlas.Width(), 1000) << "the atlas opens in the main window's place";
        EXPECT_EQ(atlas.Height(), 700);
        atlas.SetBounds(40, 50, 1100, 760);
        QApplication::processEvents();
    }));
    EXPECT_TRUE(Main->Visible());
    EXPECT_EQ(Main->Width(), 1100);
    EXPECT_EQ(Main->Height(), 760);
}

class TEntryMapRoadTest : public TEntryRoadFixture {
protected:
    void StartProgram() {
        TEntryRoadFixture::StartProgram();
        // The test opens the entry window twice and expects the second opening to know the choice
        // made in the first, which needs this option on.
        RememberWindowSettingsOption = true;
    }
    void TearDown() override {
        TEntryRoadFixture::TearDown();
        // The option is a global that outlives the fixture; left on, it would reach into the tests
        // that run afterwards.
        RememberWindowSettingsOption = false;
    }

    // Colours of the lower map as the screen shows it: one colour is an empty panel.
    static size_t LowerMapColours() {
        // A missing or hidden view gives 0 and a blank one 1, so both fail a check for more than 1
        // and the number tells them apart.
        TPaintBox* view = MapViewImage(2);
        return view != nullptr && view->Handle()->isVisible() ? ShownColours(*view) : 0;
    }
};

TEST_F(TEntryMapRoadTest, LogAndMapChosenBeforeIsDrawnWhenTheWindowOpensAgain) {
    StartProgram();
    size_t chosen = 0, reopened = 0;
    WalkEntry([&](TLogEingabeZX& w) {
        PickFromList(w.comboUnten, 3);
        // If the entry at index 3 is another one, this leaves the callback with chosen still 0,
        // and the check after the walks fails too.
        ASSERT_EQ(w.comboUnten.Text(), "Log & Karte");
        chosen = LowerMapColours();
    });
    // Nothing is picked in this second walk: both the text and the drawn map must come from the
    // choice made in the first.
    WalkEntry([&](TLogEingabeZX& w) {
        EXPECT_EQ(w.comboUnten.Text(), "Log & Karte");
        reopened = LowerMapColours();
    });
    EXPECT_GT(chosen, 1u) << "the map is drawn when chosen";
    EXPECT_GT(reopened, 1u) << "the map is drawn when the window opens with it";
}

// Qt's complaints while a road runs (a second painter on a picture, …).
std::vector<std::string> QtWarnings;
// Qt takes a plain function as its message handler, which cannot capture anything, hence the list
// at namespace level. Debug output is dropped; warnings and worse are kept.
void CollectQtWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg) QtWarnings.push_back(text.toStdString());
}

TEST_F(TAtlasRoadTest, TheNewFlagDialogDrawsEveryFlagShape) {
    StartProgram();
    QtWarnings.clear();
    // The handler applies to the whole process, so the previous one is kept and put back after the
    // walk.
    const QtMessageHandler previous = qInstallMessageHandler(CollectQtWarnings);
    bool reached = false;
    EXPECT_TRUE(InAtlas([&](TKarteGrossForm&) {
        TPaintBox* view = MapViewImage(AtlasSlot);
        ASSERT_NE(view, nullptr);
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(Tflaggeform::Active, nullptr);
            Tflaggeform& dialog = *Tflaggeform::Active;
            dialog.Show();
            QApplication::processEvents();
            reached = true;
            for (TPaintBox* shape : {&dialog.Image1, &dialog.Image2, &dialog.Image3, &dialog.Image4})
                EXPECT_GT(ShownColours(*shape), 1u) << shape->Name() << " shows its flag shape";
        });
        // Right click on the map, then the menu's first entry.
        QTest::mouseClick(view->Handle(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QApplication::processEvents();
        QMenu* menu = nullptr;
        // A popup menu is a top-level widget of its own and not found below the map. Menus can
        // exist while hidden, so only a visible one counts.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m != nullptr && m->isVisible()) menu = m;
        ASSERT_NE(menu, nullptr) << "the map's menu opens";
        ASSERT_FALSE(menu->actions().empty());
        EXPECT_EQ(menu->actions().front()->text(), "kleine Flagge setzen");
        // A real click in the middle of the entry, in the menu's own coordinates, takes the
        // operator's way instead of triggering the action directly.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(menu->actions().front()).center());
        QApplication::processEvents();
    }));
    // The ASSERTs above return from their callbacks only, so this line is still reached when one
    // of them fails.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(reached);
    // Only messages that name QPainter fail the test; other Qt warnings are let through.
    for (const std::string& warning : QtWarnings)
        EXPECT_EQ(warning.find("QPainter"), std::string::npos) << warning;
}

TEST_F(TAtlasRoadTest, TheSatelliteMapPaintsItsMenuStrip) {
    StartProgram();
    bool reached = false;
    Responder.AnswerModal(mrOk, [&] {
        QWidget* module = WindowTitled("Quorvante - Satellitenmodul");
        ASSERT_NE(module, nullptr);
        module->show();
        QApplication::processEvents();
        auto* mapButton = ChildWithText<QPushButton>(module, "Karte");
        ASSERT_NE(mapButton, nullptr);
        // The answers are nested as the windows are: the map's is set up inside the module's,
        // before the click on "Karte" that opens the map.
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(satmapqv, nullptr);
            Tsatmapqv& map = *satmapqv;
            map.Show();
            QApplication::processEvents();
            reached = true;
            // The strip shows the main menu's painted strip below its entry "zurück".
            const QImage strip = map.Image2.Handle()->grab().toImage();
            ASSERT_FALSE(strip.isNull());
            // The reference picture takes the height of the strip on screen, because DrawMenuStrip
            // is given that height and rows are compared one to one.
            QImage expected(170, strip.height(), QImage::Format_RGB32);
            {
                // The inner block ends the canvas before the picture's pixels are read.
                TCanvas canvas(&expected);
                DrawMenuStrip(canvas, strip.height());
            }
            // Three samples in column 40 stand for the strip: for a height of 700 these are rows
            // 60, 350 and 695. QColor made from a pixel value ignores alpha, so only red, green
            // and blue are compared.
            for (int y : {60, strip.height() / 2, strip.height() - 5})
                EXPECT_EQ(QColor(strip.pixel(40, y)), QColor(expected.pixel(40, y))) << "row " << y;
            EXPECT_TRUE(map.MenueBeenden.Handle()->isVisible());
            Click(map.MenueBeenden);
        });
        QTest::mouseClick(mapButton, Qt::LeftButton);
        QApplication::processEvents();
        module->close();
    });
    Click(Main->menueSAT);
    EXPECT_TRUE(reached);
}

TEST_F(TAtlasRoadTest, ThePaletteDialogNamesTheGlobeBackgroundInFull) {
    StartProgram();
    bool reached = false;
    EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(TFormcolor::Active, nullptr);
            TFormcolor& dialog = *TFormcolor::Active;
            dialog.Show();
            dialog.menuePhysisch.Click();
            QApplication::processEvents();
            reached = true;
            EXPECT_EQ(dialog.lGlobus.Caption(), "Hintergundfarbe bei Globus");
            // The whole text is readable: it fits its label and ends before the colour field.
            const QWidget* label = dialog.lGlobus.Handle();
            // The text is measured in the label's own font. It is read as a Qt property because
            // the handle is held as a plain QWidget.
            const int textWidth = label->fontMetrics().horizontalAdvance(label->property("text").toString());
            EXPECT_LE(textWidth, dialog.lGlobus.Width());
            // The two share a row when their vertical spans overlap: a label from 100 to 120 and a
            // field from 110 to 130 do, while a field starting at 120 only touches and does not
            // count.
            const bool sameRow = dialog.lGlobus.Top() < dialog.pGlobus.Top() + dialog.pGlobus.Height() &&
                                 dialog.pGlobus.Top() < dialog.lGlobus.Top() + dialog.lGlobus.Height();
            if (sameRow) {
                // The end of the text counts here, not the label's right edge, so an empty part of
                // the label may reach under the field.
                EXPECT_LE(dialog.lGlobus.Left() + textWidth, dialog.pGlobus.Left());
            }
        });
        Click(atlas.menueFarbe);
        QApplication::processEvents();
    }));
    EXPECT_TRUE(reached);
}

TEST_F(TAtlasRoadTest, PlacesStayOnAndLockedWhenZoomedInOrOnTheDlMap) {
    StartProgram();
    EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
        TPaintBox* view = MapViewImage(AtlasSlot);
        ASSERT_NE(view, nullptr);
        // The start must lie below the threshold, or the loop would not run and the locking would
        // not be seen to come from zooming.
        ASSERT_LT(MapViews[AtlasSlot].Zoom, 0.25);
        EXPECT_TRUE(atlas.btnOrte.Enabled()) << "the whole world: places are a choice";
        // The zoom lens doubles the zoom at each click on the map.
        while (MapViews[AtlasSlot].Zoom < 0.25) {
            const double before = MapViews[AtlasSlot].Zoom;
            QTest::mouseClick(view->Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
            QApplication::processEvents();
            // The zoom has to grow with each click, otherwise the loop would never end. Starting
            // from 0.1, two clicks pass the threshold: 0.2, then 0.4.
            ASSERT_GT(MapViews[AtlasSlot].Zoom, before);
        }
        EXPECT_TRUE(atlas.btnOrte.Checked());
        EXPECT_FALSE(atlas.btnOrte.Enabled()) << "zoomed in, the places are always shown";
        // Back to the full view first, so that the lock seen after the next click comes from the
        // DL map and not from the zoom.
        Click(atlas.btnZoomVoll);
        EXPECT_TRUE(atlas.btnOrte.Enabled());
        Click(atlas.btnDL);
        EXPECT_TRUE(atlas.btnOrte.Checked());
        EXPECT_FALSE(atlas.btnOrte.Enabled()) << "the DL map always shows its places";
        Click(atlas.btnDL);
        EXPECT_TRUE(atlas.btnOrte.Enabled());
    }));
}

} // namespace
