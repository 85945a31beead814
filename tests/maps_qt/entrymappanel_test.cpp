// The entry window's map panels: the lower map's layer and projection menu, the small map's menu, the
// small map button, zoom by a press on the map, and an IOTA group that names its entity.
#include "entry/mappanel.h"

#include "components/locator.h"
#include "engine/numkeys.h"
#include "maps/mapviews.h"
#include "platform/vcl/cursors.h"
#include "tests/entry_qt/entry_window_fixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

class TEntryMapPanelWindowTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        SavedSettings = EntryMapSettings;
        SavedLayers = BigMapLayers;
        EntryMapSettings = TEntryMapSettings{};
        BigMapLayers = TBigMapLayers{};
        OwnLatitude = 52.5;
        OwnLongitude = 13.4;
        InstallEntryMapPanels();
    }
    void TearDown() override {
        if (Window) FreeEntryMapPanel(*Window);
        TLogEingabeZX::MapPanelHook = nullptr;
        EntryMapSettings = SavedSettings;
        BigMapLayers = SavedLayers;
        OwnLatitude = OwnLongitude = 0;
        TEntryWindowTest::TearDown();
    }
    // The window with "Log & Karte" below: the lower map exists.
    TEntryMapPanel& OpenWithLowerMap() {
        Create();
        Show();
        Window->comboUnten.SetItemIndex(3);
        Window->ApplyLowerChoice(3);
        TEntryMapPanel* panel = EntryMapPanelOf(*Window, true);
        panel->Invalidate();
        panel->UpdateMap();
        return *panel;
    }
    static TCheckMenuItem& Item(TCheckPopupMenu& menu, const std::string& caption) {
        TCheckMenuItem* item = menu.Find(caption);
        EXPECT_NE(item, nullptr) << caption;
        return *item;
    }
    static void Press(TControl& control, Qt::MouseButton button, int x, int y) {
        const QPointF local(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, local, control.Handle()->mapToGlobal(local), button,
                          button, Qt::NoModifier);
        QCoreApplication::sendEvent(control.Handle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, control.Handle()->mapToGlobal(local), button,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(control.Handle(), &release);
    }
    TEntryMapSettings SavedSettings;
    TBigMapLayers SavedLayers;
};

TEST_F(TEntryMapPanelWindowTest, LowerMenuTogglesLayersAndChoosesTheProjection) {
    TEntryMapPanel& panel = OpenWithLowerMap();
    ASSERT_TRUE(MapViewExists(2));
    TCheckPopupMenu& menu = panel.karteuntenMenue;
    // "physisch" and "politisch" exclude each other, and both may be off.
    Item(menu, "physisch").Click();
    EXPECT_TRUE(EntryMapSettings.Physical);
    EXPECT_FALSE(EntryMapSettings.Political);
    EXPECT_TRUE(panel.btnPhysis.Checked());
    EXPECT_FALSE(panel.btnPolitisch.Checked());
    EXPECT_TRUE(Item(menu, "physisch").Checked);
    EXPECT_FALSE(Item(menu, "politisch").Checked);
    Item(menu, "physisch").Click();
    EXPECT_FALSE(EntryMapSettings.Physical);
    EXPECT_FALSE(EntryMapSettings.Political);
    Item(menu, "politisch").Click();
    EXPECT_TRUE(EntryMapSettings.Political);
    // The layer items toggle their settings; the degree grid widens the map's margins.
    const int widthWithout = MapViews[2].ViewRect.Width;
    Item(menu, "Gradnetz").Click();
    EXPECT_TRUE(EntryMapSettings.DegreeGrid);
    EXPECT_TRUE(panel.btnGradnetz.Checked());
    EXPECT_EQ(MapViews[2].ViewRect.Width, widthWithout - 20);
    for (const char* caption : {"Prefix", "Lighthouse", "Locator"})
        Item(menu, caption).Click();
    EXPECT_TRUE(EntryMapSettings.Prefixes);
    EXPECT_TRUE(EntryMapSettings.Lighthouses);
    EXPECT_TRUE(EntryMapSettings.LocatorGrid);
    // Projection: the chosen item is marked; choosing it again returns to rectangular.
    Item(menu, "Globus").Click();
    EXPECT_EQ(MapViews[2].Projection, mpGlobe);
    EXPECT_TRUE(Item(menu, "Globus").Checked);
    EXPECT_FALSE(Item(menu, "Rectangular").Checked);
    Item(menu, "Globus").Click();
    EXPECT_EQ(MapViews[2].Projection, mpRectangular);
    EXPECT_TRUE(Item(menu, "Rectangular").Checked);
    Item(menu, "Azimuthal").Click();
    EXPECT_EQ(MapViews[2].Projection, mpAzimuthal);
    EXPECT_EQ(panel.menueKarteUntenLoc->Caption, "Beam & Entfernung");
    Item(menu, "Rectangular").Click();
    EXPECT_EQ(panel.menueKarteUntenLoc->Caption, "Locator");
    EXPECT_EQ(MapViews[2].Projection, mpRectangular);
}

TEST_F(TEntryMapPanelWindowTest, SmallMapButtonAndMenu) {
    Create();
    Show();
    TEntryMapPanel& panel = *EntryMapPanelOf(*Window, true);
    panel.UpdateMap();
    Window->btnKleinKarte.Click();
    ASSERT_TRUE(Window->btnKleinKarte.Down());
    EXPECT_TRUE(Window->panelKleinKarte.Visible());
    EXPECT_FALSE(Window->panelKleinFlagge.Visible());
    ASSERT_TRUE(MapViewExists(3));
    // Without the lower map the small map still marks the entry's locator (here the own one).
    EXPECT_EQ(MapViews[3].Locator, "JO62MM");
    EXPECT_TRUE(MapViews[3].MarkOn);

    TCheckPopupMenu& menu = panel.kartemenue;
    Item(menu, "Globus").Click();
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&ProjectRecord())[3854], 255);
    EXPECT_EQ(MapViews[3].Projection, mpGlobe);
    EXPECT_TRUE(Item(menu, "Globus").Checked);
    EXPECT_FALSE(Item(menu, "Karte").Checked);
    // Kept in the logbook's project record on disk.
    const int32_t number = CurrentProject->ProjectNumber;
    ProjectFile->ReadFind(1, LongToKey5(number));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(CurrentProject)[3854], 255);
    Item(menu, "Karte").Click();
    EXPECT_EQ(MapViews[3].Projection, mpRectangular);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&ProjectRecord())[3854], 0);

    Item(menu, "physisch").Click();
    EXPECT_TRUE(EntryMapSettings.SmallPhysical);
    EXPECT_FALSE(EntryMapSettings.SmallPolitical);
    EXPECT_TRUE(panel.btnPhysisklein.Checked());
    EXPECT_FALSE(panel.btnpolitischklein.Checked());
    Item(menu, "politisch").Click();
    EXPECT_TRUE(EntryMapSettings.SmallPolitical);
    EXPECT_FALSE(EntryMapSettings.SmallPhysical);
    const bool grayline = EntryMapSettings.SmallGrayline;
    Item(menu, "Grayline").Click();
    EXPECT_EQ(EntryMapSettings.SmallGrayline, !grayline);
    EXPECT_EQ(panel.btngraylineklein.Checked(), !grayline);

    // The button again: back to the flag.
    Window->btnKleinKarte.Click();
    EXPECT_FALSE(Window->panelKleinKarte.Visible());
    EXPECT_TRUE(Window->panelKleinFlagge.Visible());
}

TEST_F(TEntryMapPanelWindowTest, APressOnTheMapZoomsInThereWhileTheZoomToolIsDown) {
    TEntryMapPanel& panel = OpenWithLowerMap();
    TMapViewSlot& s = MapViews[2];
    ASSERT_TRUE(s.ViewImage);
    EXPECT_TRUE(panel.btnZoomLinse.Down());
    EXPECT_EQ(ControlCursor(*s.ViewImage), crFnCursorZoom);
    MapZoomToFit(2, false, &panel.lzoomecht);
    s.ScrollX = s.ScrollY = 0;
    const double fitted = s.Zoom;
    // The pressed point comes to the middle of the view.
    const int x = s.ViewRect.Width / 4, y = s.ViewRect.Height / 3;
    double lon = 0, lat = 0;
    ASSERT_TRUE(MapPixelToLatLon(2, x, y, false, lon, lat));
    Press(*s.ViewImage, Qt::LeftButton, x, y);
    EXPECT_DOUBLE_EQ(s.Zoom, fitted * 2);
    EXPECT_EQ(panel.lzoomecht.Caption(), MapZoomText(fitted * 2));
    int px = 0, py = 0;
    MapLatLonToPixel(2, lon, -lat, px, py);
    EXPECT_NEAR(px, s.ViewRect.Width / 2, 1);
    EXPECT_NEAR(py, s.ViewRect.Height / 2, 1);
    // A right press opens the menu and does not zoom.
    Press(*s.ViewImage, Qt::RightButton, x, y);
    EXPECT_DOUBLE_EQ(s.Zoom, fitted * 2);
    // With the zoom tool up a press does nothing.
    panel.btnZoomLinse.Click();
    EXPECT_FALSE(panel.btnZoomLinse.Down());
    EXPECT_EQ(ControlCursor(*s.ViewImage), crDefault);
    Press(*s.ViewImage, Qt::LeftButton, x, y);
    EXPECT_DOUBLE_EQ(s.Zoom, fitted * 2);
}

TEST_F(TEntryMapPanelWindowTest, AnIotaGroupNamesItsEntityByTheBeginningOfItsName) {
    IotaFile->ClearRecord();
    PutShortStr(IotaBuffer + 4, 20, "EU005");
    PutShortStr(IotaBuffer + 25, 255, "OK-Insel im Test");
    IotaFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    TEntryMapPanel& panel = OpenWithLowerMap();
    Window->eiotanr.SetValue("EU-005");
    panel.Invalidate();
    panel.UpdateMap();
    // No region data: the group's entity "OK-" becomes the current one; without its outline the map
    // marks the entity's locator.
    EXPECT_EQ(GetShortStr(Window->CurrentEntity.DxccPrefix, 6), "OK");
    TMapViewSlot& s = MapViews[2];
    EXPECT_EQ(s.Locator, "JO70");
    EXPECT_TRUE(s.MarkOn);
    EXPECT_EQ(s.ViewMode, 0);
    EXPECT_NEAR(s.MarkLon, 15, 1.01);
    EXPECT_NEAR(s.MarkLat, 50.5, 0.51);
    // A group whose name has no "-" names no entity.
    IotaFile->ClearRecord();
    PutShortStr(IotaBuffer + 4, 20, "EU006");
    PutShortStr(IotaBuffer + 25, 255, "Namenlos");
    IotaFile->AddRecord();
    Window->SetMainPrefixRecord(TPrefixRecord{});
    Window->eiotanr.SetValue("EU006");
    panel.Invalidate();
    panel.UpdateMap();
    EXPECT_EQ(+Window->CurrentEntity.EntityNumber, 0);
    EXPECT_EQ(GetShortStr(Window->CurrentEntity.DxccPrefix, 6), "");
}

} // namespace
