// The "Orte" layer of the world atlas with the place lists the build supplies, laid into the data
// directory as run.sh lays them: the largest towns are labelled at the fitted zoom and more of them
// as the operator zooms in with the lens, on the world map and on the DL map, with the sibling-data
// option off (a fresh install) and on (its files missing).
#include "tests/roads/atlas_road_fixture.h"

#include "maps/kartegross.h"
#include "maps/mapstyle.h"
#include "maps/mapviews.h"
#include "engine/opstring.h"
#include "tests/maps/prefix_fixture.h"

#include <QImage>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

struct TListedPlace {
    double Lon = 0, Lat = 0, Size = 0;
};

// The places of a supplied list by name (the first of a name).
std::map<std::string, TListedPlace> ReadPlaceList(const std::string& file) {
    std::map<std::string, TListedPlace> places;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string name, lon, lat, size;
        std::getline(fields, name, ';');
        std::getline(fields, lon, ';');
        std::getline(fields, lat, ';');
        std::getline(fields, size, ';');
        places.emplace(name, TListedPlace{std::stod(lon), std::stod(lat), std::stod(size)});
    }
    return places;
}

class TMapPlacesRoadTest : public TAtlasRoadTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TAtlasRoadTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string supplied = std::string(QV_GENERATED_DATA) + "/";
        if (!std::filesystem::exists(supplied + "ORTE.TXT") ||
            !std::filesystem::exists(supplied + "DLORTE.TXT"))
            GTEST_SKIP() << "the build made no place lists (map data packages missing)";
        for (const char* file : {"ORTE.TXT", "DLORTE.TXT"})
            std::filesystem::copy_file(supplied + file, Dir.Path() + file);
        World = ReadPlaceList(supplied + "ORTE.TXT");
        Germany = ReadPlaceList(supplied + "DLORTE.TXT");
        Prepare([&] {
            ASSERT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            ASSERT_EQ(DbShellStatus, 0);
            SetupBuffer->UseFennick = GetParam() ? 255 : 0;
            SetupFile->UpdateRecord();
            CloseSetupFile();
        });
    }

    // The map as the operator sees it.
    static QImage Shot() { return MapViewImage(AtlasSlot)->Handle()->grab().toImage(); }

    // Whether a place name stands at the place: pixels of the name colours in the label's place, to
    // the right of and above its projected point ("Orte" locks itself on for "nur DL" and large zooms,
    // so the layer cannot be switched off for a comparison).
    static bool Labelled(const QImage& shot, const TListedPlace& place, bool dl) {
        int x = 0, y = 0;
        if (dl)
            MapDlLatLonToPixel(AtlasSlot, place.Lon, place.Lat, x, y);
        else
            MapLatLonToPixel(AtlasSlot, place.Lon, place.Lat, x, y);
        std::vector<QColor> names;
        for (TColor c : dl ? std::vector<TColor>{DlEntry(14), DlEntry(15)}
                           : std::vector<TColor>{PoliticalEntry(11), PhysicalEntry(11)})
            names.push_back(MapQColor(c));
        int count = 0;
        for (int py = y - 6; py < y + 10; ++py)
            for (int px = x + 8; px < x + 34; ++px) {
                if (!shot.valid(px, py)) continue;
                const QColor p = shot.pixelColor(px, py);
                for (const QColor& n : names)
                    if (std::abs(p.red() - n.red()) + std::abs(p.green() - n.green()) +
                            std::abs(p.blue() - n.blue()) < 60)
                        ++count;
            }
        return count > 4;
    }

    // The operator clicks the map with the lens at the place.
    void ZoomInAt(TKarteGrossForm& atlas, const TListedPlace& place, bool dl) {
        int x = 0, y = 0;
        if (dl)
            MapDlLatLonToPixel(AtlasSlot, place.Lon, place.Lat, x, y);
        else
            MapLatLonToPixel(AtlasSlot, place.Lon, place.Lat, x, y);
        ASSERT_TRUE(atlas.btnZoomLinse.Down() || atlas.ZoomLensMode);
        QTest::mouseClick(MapViewImage(AtlasSlot)->Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QApplication::processEvents();
    }

    const TListedPlace& Place(const std::map<std::string, TListedPlace>& list, const std::string& name) {
        const auto it = list.find(name);
        if (it == list.end()) {
            ADD_FAILURE() << name << " is not in the supplied list";
            static const TListedPlace none;
            return none;
        }
        return it->second;
    }

    std::map<std::string, TListedPlace> World, Germany;
};

TEST_P(TMapPlacesRoadTest, TownsAreLabelledByTheirSizeAsTheOperatorZoomsIn) {
    StartProgram();
    Main->SetBounds(0, 0, 1300, 900);
    QApplication::processEvents();

    const TListedPlace& berlin = Place(World, "Berlin");
    const TListedPlace& hamburg = Place(World, "Hamburg");
    const TListedPlace& dlBerlin = Place(Germany, "Berlin");
    const TListedPlace& muenchen = Place(Germany, "M\xFCnchen");
    const TListedPlace& flensburg = Place(Germany, "Flensburg");
    ASSERT_GT(hamburg.Size, 1.0) << "a city of more than a million";
    ASSERT_LT(hamburg.Size, 2.0) << "a city of less than two million";
    ASSERT_LT(flensburg.Size, 0.2) << "a town of less than 200,000";
    std::vector<std::string> zooms;
    EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
        if (!atlas.btnOrte.Checked()) Click(atlas.btnOrte);
        // The fitted world map: no town of Europe yet.
        QImage shot = Shot();
        zooms.push_back(atlas.lZoomecht.Caption());
        EXPECT_FALSE(Labelled(shot, berlin, false)) << "Berlin at " << zooms.back();
        ASSERT_FALSE(atlas.btnDL.Checked());
        // The world map: Berlin from the first lens click on, Hamburg from the second.
        ZoomInAt(atlas, berlin, false);
        zooms.push_back(atlas.lZoomecht.Caption());
        shot = Shot();
        EXPECT_TRUE(Labelled(shot, berlin, false)) << "Berlin at " << zooms.back();
        ZoomInAt(atlas, berlin, false);
        zooms.push_back(atlas.lZoomecht.Caption());
        shot = Shot();
        EXPECT_TRUE(Labelled(shot, berlin, false)) << "Berlin at " << zooms.back();
        EXPECT_TRUE(Labelled(shot, hamburg, false)) << "Hamburg at " << zooms.back();

        // "nur DL" at the fitted zoom: the largest towns; a town of 90,000 only when zoomed in.
        Click(atlas.btnDL);
        ASSERT_TRUE(atlas.btnDL.Checked());
        zooms.push_back(atlas.lZoomecht.Caption());
        shot = Shot();
        EXPECT_TRUE(Labelled(shot, dlBerlin, true)) << "Berlin at " << zooms.back();
        EXPECT_TRUE(Labelled(shot, muenchen, true)) << "M\xFCnchen at " << zooms.back();
        EXPECT_FALSE(Labelled(shot, flensburg, true)) << "Flensburg at " << zooms.back();
        for (int click = 0; click < 4; ++click)
            ZoomInAt(atlas, flensburg, true);
        zooms.push_back(atlas.lZoomecht.Caption());
        EXPECT_GT(MapViews[AtlasSlot].Zoom, 0.6);
        shot = Shot();
        EXPECT_TRUE(Labelled(shot, flensburg, true)) << "Flensburg at " << zooms.back();
        // Above 0.6 every town: the smallest listed one in view among them.
        const TListedPlace* smallest = nullptr;
        const int w = MapViewImage(AtlasSlot)->Width(), h = MapViewImage(AtlasSlot)->Height();
        for (const auto& [name, place] : Germany) {
            int x = 0, y = 0;
            MapDlLatLonToPixel(AtlasSlot, place.Lon, place.Lat, x, y);
            if (x < 10 || y < 10 || x > w - 60 || y > h - 20) continue;
            if (smallest == nullptr || place.Size < smallest->Size) smallest = &place;
        }
        ASSERT_NE(smallest, nullptr);
        EXPECT_TRUE(Labelled(shot, *smallest, true))
            << "a town of " << smallest->Size * 1e6 << " at " << zooms.back();
    }));
}

// The DL map reached two ways, at the same zoom: "nur DL" ticked on the fitted world map, and Germany
// double-clicked in the entity list after a lens click into the world map. The same view labels the
// same towns, whatever picture the map showed before.
TEST_P(TMapPlacesRoadTest, TheGermanyViewLabelsTheSameTownsWhateverTheWayThere) {
    Prepare([] {
        AddPrefixEntry("DL", "DL", 230, "JO50VI");
        AddPrefixEntry("F", "F", 227, "JN18EU");
        AddPrefixEntry("I", "I", 248, "JN61FV");
    });
    StartProgram();
    Main->SetBounds(0, 0, 1300, 900);
    QApplication::processEvents();
    // The names of the supplied DL list labelled in the view (those with room for a label in it).
    const auto labelled = [&](const QImage& shot) {
        std::set<std::string> names;
        const int w = MapViewImage(AtlasSlot)->Width(), h = MapViewImage(AtlasSlot)->Height();
        for (const auto& [name, place] : Germany) {
            int x = 0, y = 0;
            MapDlLatLonToPixel(AtlasSlot, place.Lon, place.Lat, x, y);
            if (x < 10 || y < 10 || x > w - 60 || y > h - 20) continue;
            if (Labelled(shot, place, true)) names.insert(name);
        }
        return names;
    };
    struct TView {
        std::string Zoom;
        std::set<std::string> Names;
    };
    const auto inAtlas = [&](const std::function<void(TKarteGrossForm&)>& toGermany) {
        TView view;
        EXPECT_TRUE(InAtlas([&](TKarteGrossForm& atlas) {
            if (!atlas.btnOrte.Checked()) Click(atlas.btnOrte);
            toGermany(atlas);
            EXPECT_TRUE(atlas.btnDL.Checked()) << "the DL map";
            view.Zoom = atlas.lZoomecht.Caption();
            view.Names = labelled(Shot());
        }));
        return view;
    };
    const TView ticked = inAtlas([&](TKarteGrossForm& atlas) { Click(atlas.btnDL); });
    const TView fromList = inAtlas([&](TKarteGrossForm& atlas) {
        ZoomInAt(atlas, Place(World, "Berlin"), false);
        ASSERT_TRUE(atlas.PanelPrefix.Visible()) << "the atlas opens with its entity list";
        TStringGrid& grid = atlas.BrowPrefix.Grid;
        int row = -1;
        for (int r = grid.FixedRows(); r < grid.RowCount() && row < 0; ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                if (TrimWhite(grid.Cells(c, r)) == "DL") row = r;
        ASSERT_GE(row, 0) << "Germany in the list";
        DoubleClickCell(grid, 1, row);
    });
    EXPECT_EQ(ticked.Zoom, fromList.Zoom);
    EXPECT_FALSE(ticked.Names.empty());
    EXPECT_EQ(ticked.Names, fromList.Names);
}

INSTANTIATE_TEST_SUITE_P(SiblingData, TMapPlacesRoadTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("On") : std::string("Off");
                         });

} // namespace
