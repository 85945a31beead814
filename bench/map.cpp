// Redraws of the world map at 1600 x 900 (physical and political, first at a zoom and again with the
// kept projection, and scrolled) and the night shading of the drawn map. Run by hand:
// map [folder with qvp.dat, qvpp.dat and qvpd.dat], default build/release/data (the `mapdata`
// target writes them there). Prints each time and its ratio to the goal (redraw 200 ms, shading 1 s).
#include "bench_util.h"

#include "core/settings.h"
#include "engine/filemanager.h"
#include "maps/mapdraw.h"
#include "maps/mapmarks.h"
#include "maps/mapviews.h"
#include "shell/colourtables.h"
#include "shell/mapdata.h"

#include <QApplication>
#include <QImage>

#include <filesystem>

namespace {

// Both times come in seconds and are printed in milliseconds: 0.1 s against a goal of 0.2 s shows
// 100.0 ms and 0.50, so a ratio below 1 meets the goal.
void Report(const char* what, double seconds, double goal) {
    std::printf("%-44s %8.1f ms   %5.2f of the goal (%.0f ms)\n", what, seconds * 1000, seconds / goal,
                goal * 1000);
}

// Keeps the shortest run, which filters out disturbance by other processes and any slower first
// call. With one run it gives the full cost of that first call. Side effects of f add up over the
// runs.
template <class F> double Best(int runs, F f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // The 0 keeps a platform already set in the environment. This must precede QApplication, which
    // reads the variable when it is created.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string source = argc > 1 ? argv[1] : "build/release/data";
    const std::string dir = std::filesystem::temp_directory_path().string() + "/qvmapbench/";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The run works on copies in its own temporary folder. The names are in capitals, which
    // matters on a case-sensitive file system.
    for (const char* name : {"QVP", "QVPP", "QVPD"})
        for (const char* ext : {".DAT", ".IX"}) {
            std::error_code ec;
            std::filesystem::copy_file(source + "/" + name + ext, dir + name + ext, ec);
            if (ec) {
                std::fprintf(stderr, "%s%s not found in %s (build the mapdata target)\n", name, ext,
                             source.c_str());
                return 1;
            }
        }
    DataDirectory = dir;
    StartFileManager();
    LoadDefaultPalettes();
    TMapData data;
    const auto loadStart = std::chrono::steady_clock::now();
    LoadMapData(data);
    std::printf("map data loaded (converted) in %.0f ms: %zu + %zu + %zu bytes\n", Seconds(loadStart) * 1000,
                data.Streams[0].Data.size(), data.Streams[1].Data.size(), data.Streams[2].Data.size());
    // The sources hold bare pointers into the buffers of data, so data must stay alive and its
    // streams unchanged while the map code uses them.
    TMapSources src;
    for (size_t i = 0; i < 3; ++i) {
        src.Data[i] = data.Streams[i].Data.data();
        src.DataSize[i] = data.Streams[i].Data.size();
        src.Index[i] = data.Streams[i].Index.data();
        src.IndexSize[i] = data.Streams[i].Index.size();
    }
    MapSetSources(src);

    // A reference to slot 1, the number passed to the map calls below, so changes made through s
    // alter what they draw.
    TMapViewSlot& s = MapViews[1];
    s.ViewRect = {0, 0, 1600, 900};
    s.Projection = mpRectangular;
    MapZoomToFit(1, false, nullptr);
    QImage map;
    TMapLayers physical;
    physical.Physis = true;
    physical.Politisch = false;
    TMapLayers political;
    // The single run must directly follow the new zoom, since any render before it would already
    // have built the projection that the next five reuse.
    const double firstPhysical = Best(1, [&] { MapRender(1, physical, map); });
    const double physicalAgain = Best(5, [&] { MapRender(1, physical, map); });
    const double firstPolitical = Best(1, [&] { MapRender(1, political, map); });
    const double politicalAgain = Best(5, [&] { MapRender(1, political, map); });
    Report("physical world map, first at this zoom", firstPhysical, 0.2);
    Report("physical world map, redraw", physicalAgain, 0.2);
    Report("political world map, first at this zoom", firstPolitical, 0.2);
    Report("political world map, redraw", politicalAgain, 0.2);
    s.Zoom = 0.2;
    s.ScrollX = 2000;
    s.ScrollY = 600;
    // An untimed render takes the cost of the new zoom, leaving only scrolling to the timed runs.
    MapRender(1, physical, map);
    const double zoomed = Best(5, [&] {
        // Each run moves on, from 2040 to 2200 over the five, so none redraws the same view.
        s.ScrollX += 40;
        MapRender(1, physical, map);
    });
    Report("physical map at zoom 0.2, scrolled redraw", zoomed, 0.2);
    s.Projection = mpGlobe;
    s.ViewRect = {0, 0, 1600, 900};
    MapZoomToFit(1, false, nullptr);
    // The first globe render is among these three, but the minimum hides its extra cost if a later
    // one is faster.
    const double globe = Best(3, [&] { MapRender(1, physical, map); });
    Report("physical globe, redraw", globe, 0.2);

    // Night shading of the drawn world map.
    s.Projection = mpRectangular;
    MapZoomToFit(1, false, nullptr);
    MapRender(1, physical, map);
    // The slot gets two images of its own. QImage copies share their pixels until one is written
    // to, so the first write to either also pays for the copying.
    s.CleanMap = std::make_unique<QImage>(map);
    s.ViewPicture = std::make_unique<QImage>(map);
    const double shading = Best(2, [&] { MapShadeNightAt(1, false, false, 172, 12 * 3600); });
    Report("night shading of the world map", shading, 1.0);
    // MapViews outlives main, so its images are released here while the QApplication still exists.
    s.CleanMap.reset();
    s.ViewPicture.reset();
    // Replaces the pointers into data before data is destroyed at the end of main.
    MapSetSources({});
    StopFileManager();
    std::filesystem::remove_all(dir);
    return 0;
}
