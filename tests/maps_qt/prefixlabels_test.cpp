// The maps' prefix layer ("Präfix (nach Zoom)") over a generated QVPRP: the large entities' labels
// come first, the small ones as the map is zoomed in, each where its record puts it, red for the
// entity on show; a click on a label in the atlas selects its entity, addition included.
#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "maps/kartegross.h"
#include "maps/mapdraw.h"
#include "maps/mapstyle.h"
#include "maps/mapviews.h"
#include "maps/prefixpos.h"
#include "platform/vcl/controls.h"
#include "tests/maps/prefix_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tools/prefixposgen/prefixposgen.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <map>

namespace {

constexpr TColor Sea = RGB(10, 20, 200);

std::string Text(const uint8_t* field, size_t max) {
    return std::string(reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], max));
}

// Press and release on the label, then what the click left to do.
void ClickLabel(TLabel& label) {
    QWidget* w = label.Handle();
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
    QCoreApplication::processEvents();
}

class TPrefixLabelLayerTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        for (auto& p : PoliticalPalettes)
            p.fill(RGB(200, 200, 200));
        PoliticalPaletteNo = 1;
        PoliticalPalettes[0][9] = Sea;
        MapShadingOption = false;
        SavedLon = OwnLongitude;
        SavedLat = OwnLatitude;
        OwnLongitude = OwnLatitude = 0;
        AddSmallWorld();
        std::string error;
        ASSERT_TRUE(GeneratePrefixPositions(DataDirectory, error)) << error;
        // The layer reads the file once per set of map sources.
        static const uint8_t other = 0;
        TMapSources changed;
        changed.WorldPlaces = &other;
        MapSetSources(changed);
        MapSetSources({});
        ASSERT_TRUE(OpenPrefixPositionFile());
        PrefixPositionFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            TPrefixPositionRecord r;
            std::memcpy(&r, PrefixPositionBuffer, sizeof r);
            Records[Text(r.Text, 10)] = r;
            PrefixPositionFile->ReadNext(1);
        }
        ClosePrefixPositionFile();
        MapViews[1].EntityRecord = TPrefixRecord{};
        MapViews[1].Projection = mpRectangular;
        MapViews[1].ViewMode = 0;
        MapViews[1].MarkOn = false;
    }
    void TearDown() override {
        FreeMapView(1);
        MapViews[1].EntityRecord = TPrefixRecord{};
        MapViews[1].ScrollX = MapViews[1].ScrollY = 0;
        MapSetSources({});
        OwnLongitude = SavedLon;
        OwnLatitude = SavedLat;
        TEngineTest::TearDown();
    }
    // Slot 1 at a zoom with the point (lon, lat) in the middle of a 900 x 600 view.
    void View(double zoom, double lon, double lat) {
        TMapViewSlot& s = MapViews[1];
        s.Zoom = zoom;
        s.ScrollX = s.ScrollY = 0;
        int x = 0, y = 0;
        MapLatLonToPixel(1, lon, lat, x, y);
        s.ScrollX = x - 450;
        s.ScrollY = y - 300;
    }
    std::map<std::string, TLabel*> Labels() const {
        std::map<std::string, TLabel*> out;
        for (const auto& l : MapViews[1].TempLabels)
            if (l->Visible()) out[l->Caption()] = l.get();
        return out;
    }
    std::map<std::string, TPrefixPositionRecord> Records;
    double SavedLon = 0, SavedLat = 0;
};

TEST_F(TPrefixLabelLayerTest, LabelsComeInByZoomWhereTheirRecordsPutThem) {
    TForm host;
    host.SetBounds(0, 0, 1000, 700);
    host.Show();
    CreateMapView(1, &host, nullptr, false, nullptr);
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 900, 600};
    s.RedrawLock = false;
    TCheckBox prefix(&host);
    prefix.SetChecked(true);
    TMapDrawControls c;
    c.Prefix = &prefix;

    // Below zoom 0.05 the layer is empty.
    View(0.04, 60, 55);
    DrawMapView(1, c);
    EXPECT_TRUE(Labels().empty());

    // At 0.08 only Siberia's large label reaches 8 points, at 13.
    View(0.08, 60, 55);
    DrawMapView(1, c);
    auto shown = Labels();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown.count("UA9"), 1u);
    const TLabel& ua9 = *shown["UA9"];
    const TPrefixPositionRecord& r = Records["UA9"];
    EXPECT_EQ(ua9.Tag(), 200000 + r.Number);
    EXPECT_EQ(ua9.Font().Size(), 13);
    int px = 0, py = 0;
    MapLatLonToPixel(1, r.Longitude, r.Latitude, px, py);
    EXPECT_EQ(ua9.Left(), s.ViewImage->Left() + std::lround(r.OffsetX * 0.08 / 0.35 + px));
    EXPECT_EQ(ua9.Top(), s.ViewImage->Top() + std::lround(r.OffsetY * 0.08 / 0.35 + py));
    // Centred on its point.
    EXPECT_NEAR(ua9.Left() + ua9.Width() / 2.0, s.ViewImage->Left() + px, ua9.Width() / 4.0);

    // Zoomed in on Rome: Germany, Italy, the Vatican and the Order of Malta; Germany on show in red.
    PutShortStr(s.EntityRecord.Prefix, 6, "DL");
    View(0.35, 12.5, 46);
    DrawMapView(1, c);
    shown = Labels();
    for (const char* text : {"DL", "I", "HV", "1A0"})
        EXPECT_EQ(shown.count(text), 1u) << text;
    EXPECT_EQ(shown.count("UA9"), 0u);
    ASSERT_EQ(shown.count("DL"), 1u);
    EXPECT_EQ(shown["DL"]->Font().Color(), clRed);
    EXPECT_NE(shown["I"]->Font().Color(), clRed);
    EXPECT_EQ(shown["HV"]->Font().Size(), 8);
    // The labels keep clear of each other, and each leaves its shadow in the picture.
    std::vector<QRect> boxes;
    for (auto& [text, label] : shown) {
        const QRect box(label->Left() - s.ViewImage->Left(), label->Top() - s.ViewImage->Top(),
                        label->Width(), label->Height());
        for (const QRect& other : boxes)
            EXPECT_FALSE(box.adjusted(2, 2, -2, -2).intersects(other)) << text;
        boxes.push_back(box.adjusted(2, 2, -2, -2));
        int marked = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (s.ViewPicture->valid(x, y) && s.ViewPicture->pixel(x, y) != MapQColor(Sea).rgb())
                    ++marked;
        EXPECT_GT(marked, 5) << text;
    }

    // A label that would run over the map's bottom edge is left out.
    const int bottom = s.ViewPicture->height();
    s.ScrollY += shown["HV"]->Top() - s.ViewImage->Top() - (bottom - 3);
    DrawMapView(1, c);
    shown = Labels();
    EXPECT_EQ(shown.count("HV"), 0u);
    EXPECT_EQ(shown.count("DL"), 1u);
    for (auto& [text, label] : shown)
        EXPECT_LE(label->Top() + label->Height(), s.ViewImage->Top() + bottom) << text;

    // "nur DL" has no prefix labels.
    TCheckBox dl(&host);
    dl.SetChecked(true);
    c.DL = &dl;
    DrawMapView(1, c);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(TPrefixLabelLayerTest, ClickOnALabelInTheAtlasSelectsItsEntity) {
    ASSERT_TRUE(OpenPrefixFile()); // held open by the main window
    {
        TKarteGrossForm form(0);
        KarteGrossForm = &form;
        form.SetBounds(0, 0, 1300, 900);
        form.InitMapWindow();
        form.SetWindowState(wsNormal);
        form.SetBounds(0, 0, 1300, 900);
        form.Mode = 0;
        form.FormResize(nullptr);
        form.Show();
        TMapViewSlot& s = MapViews[AtlasSlot];
        form.btnPrefix.SetChecked(true);
        // The two entities behind VP8 are told apart by their addition.
        View(0.35, -50, -53);
        form.RedrawMap();
        const auto shown = Labels();
        ASSERT_EQ(shown.count("VP8/G"), 1u);
        // A real click: the map it brings frees the label clicked.
        ClickLabel(*shown.at("VP8/G"));
        EXPECT_EQ(Text(s.EntityRecord.DxccPrefix, 6), "VP8/G");
        EXPECT_EQ(+s.EntityRecord.EntityNumber, 235);
        form.PrefixLabelClick(200000 + Records["VP8"].Number);
        EXPECT_EQ(Text(s.EntityRecord.DxccPrefix, 6), "VP8");
        EXPECT_EQ(+s.EntityRecord.EntityNumber, 141);
        // A label number the file does not have, or another mode: nothing changes.
        form.PrefixLabelClick(200000 + 999);
        EXPECT_EQ(+s.EntityRecord.EntityNumber, 141);
        form.Mode = 1;
        form.PrefixLabelClick(200000 + Records["DL"].Number);
        EXPECT_EQ(+s.EntityRecord.EntityNumber, 141);
        KarteGrossForm = nullptr;
    }
    ClosePrefixFile();
}

TEST_F(TPrefixLabelLayerTest, FromTheMainMenuAClickCountsAfterAZoomResetAndTheCallerComesBack) {
    TForm caller;
    caller.SetBounds(0, 0, 800, 600);
    caller.Show();
    {
        TKarteGrossForm form(2);
        KarteGrossForm = &form;
        form.InitMapWindow();
        form.Mode = 2;
        form.CallingForm = &caller;
        form.SetWindowState(wsNormal);
        form.SetBounds(0, 0, 1300, 900);
        form.Show(); // with the entity list; the main window steps aside
        EXPECT_FALSE(caller.Visible());
        TMapViewSlot& s = MapViews[AtlasSlot];
        s.EntityRecord = TPrefixRecord{};
        form.PrefixLabelClick(200000 + Records["DL"].Number);
        EXPECT_EQ(Text(s.EntityRecord.DxccPrefix, 6), "");
        form.btnZoomVollClick(nullptr);
        form.PrefixLabelClick(200000 + Records["I"].Number);
        EXPECT_EQ(Text(s.EntityRecord.DxccPrefix, 6), "I");
        KarteGrossForm = nullptr;
    }
    EXPECT_TRUE(caller.Visible());
}

} // namespace
