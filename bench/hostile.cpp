// The hostile pictures and coils the checks keep, each loaded or painted once on this build: the
// seconds each takes, beside a plain picture and a plain coil for reference. Every one is to be done
// (loaded, refused or painted) within 3 s on the optimised build.
#include "bench/bench_util.h"
#include "core/settings.h"
#include "labels/kdbild.h"
#include "labels/kdboxshapes.h"
#include "platform/vcl/gdicanvas.h"
#include "tests/labels/label_object_util.h"
#include "tests/support/damaged_jpeg.h"
#include "tests/support/damaged_png.h"

#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// One row of the table. The work sits in a function so that it runs only when its turn comes and
// its time can be taken alone.
struct TCase {
    std::string Name;
    std::function<std::string()> Run; // what came of it
};

// Binary mode keeps the bytes as they are, and the stream closes on return, so the whole file is
// written out before it is read back.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The picture under that name, loaded as a label picture is.
std::string LoadAs(const std::string& path, const std::string& bytes) {
    WriteFile(path, bytes);
    QImage image;
    long double w = 0, h = 0;
    // The path's ending is the caller's choice and need not fit the bytes, which lets one picture
    // be tried under several names. A refusal is a normal result here, not an error; the sizes
    // returned in w and h are not used.
    const bool loaded = LoadPictureFile(path, image, w, h);
    return loaded ? "loaded " + std::to_string(image.width()) + "x" + std::to_string(image.height()) : "refused";
}

// The coil painted on screen (a 1000 x 700 sheet) and printed (a 60 x 40 mm label at 254 dpi).
std::string PaintCoil(long double right, long double bottom, int windings, long double pen) {
    TPaintContainer container;
    TKdSpule coil(&container);
    coil.PenColor = clRed;
    // The arguments are edges, not sizes: with left and top at 5, a right of 35 and a bottom of 25
    // make a coil of 30 x 20 mm. The large cases reach far beyond both images.
    coil.SetBoundsMm(5, 5, right, bottom);
    coil.Windings = windings;
    coil.PenWidth = pen;
    QImage screen = MakeDeviceImage(1000, 700, 96);
    {
        TGdiCanvas canvas(&screen);
        coil.PaintTo(canvas, 0, 0, 0);
    }
    // At 254 dpi a millimetre is 10 dots, so the label is 600 x 400 dots.
    QImage printed = MakeDeviceImage(60 * PrinterPerMm, 40 * PrinterPerMm, 254);
    {
        TGdiCanvas canvas(&printed);
        coil.PaintTo(canvas, 1, 0, 0);
    }
    // Painting reports no outcome, so for coils only the time tells the cases apart.
    return "painted";
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is made, since Qt picks its platform there. It
    // replaces any value from outside, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A writable array, because mkdtemp puts the final name over the six X characters in place.
    char dir[] = "/tmp/qvhostileXXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    // The slash is needed, as file names are appended directly.
    DataDirectory = std::string(dir) + "/";
    // The pictures built here are ready before the clock starts; those built inside a case add
    // their making to its time.
    const std::string plain = ColourJpeg(48, 32, TJpegScans::OneComponent);
    // A small file asking for much work: 5000 x 5000 is 25 million pixels, so a decoder that
    // covered the claimed area on each of 200 scans would visit 5 billion.
    const std::string design = WithFirstScanRepeated(WithClaimedSize(plain, 5000, 5000), 200);
    const std::string big = ColourJpeg(1600, 1200, TJpegScans::OneComponent);
    const std::string huge = ColourJpeg(5000, 5000, TJpegScans::OneComponent);
    // PNGs whose claims would take gigabytes.
    const std::string png = PlainPng(64, 48);
    // The first 33 bytes of a PNG are the 8-byte signature and the 25-byte header chunk. The text
    // chunk goes in right behind them and claims 2147483647 bytes, far more than the file holds,
    // so the picture data lies inside its claimed length.
    const std::string textBeforePicture = png.substr(0, 33) + PngNumber(0x7fffffff) + "tEXtComment" + png.substr(33);
    // The functions hold references to the strings above, which must therefore outlive this list.
    // Each picture case has its own file name, so none overwrites another's input.
    const std::vector<TCase> cases = {
        {"plain 64x48 PNG (reference)", [&] { return LoadAs(DataDirectory + "p.png", png); }},
        {"41-byte PNG, text chunk of 2^31-1 bytes", [&] { return LoadAs(DataDirectory + "t.png", PngTextClaim(png)); }},
        {"PNG, text chunk of 2^31-1 bytes before the picture",
         [&] { return LoadAs(DataDirectory + "u.png", textBeforePicture); }},
        {"PNG claiming 60000x60000", [&] { return LoadAs(DataDirectory + "v.png", PngClaimingSize(png, 60000, 60000)); }},
        {"63-byte icon of the 41-byte PNG", [&] { return LoadAs(DataDirectory + "t.ico", IconWrapping(PngTextClaim(png))); }},
        {"16x16 PNG, 30 MB of Exif data",
         [&] { return LoadAs(DataDirectory + "x.png", PngWithChunk(PlainPng(16, 16), PngExifChunk(30u << 20))); }},
        {"16x16 PNG, suggested palette of 30 MB",
         [&] { return LoadAs(DataDirectory + "s.png", PngWithChunk(PlainPng(16, 16), PngPaletteChunk(30u << 20))); }},
        {"icon of a 16x16 PNG with 30 MB of Exif data", [&] {
             // 30u << 20 is 31457280 bytes. Chunk, PNG and icon are all put together inside the
             // timed run.
             return LoadAs(DataDirectory + "x.ico", IconWrapping(PngWithChunk(PlainPng(16, 16), PngExifChunk(30u << 20)), 16, 16));
         }},
        {"plain 48x32 JPEG, one component per scan (reference)", [&] { return LoadAs(DataDirectory + "a.jpg", plain); }},
        {"1600x1200 JPEG, one component per scan (reference)", [&] { return LoadAs(DataDirectory + "b.jpg", big); }},
        {"5000x5000 claimed, first scan 200 times", [&] { return LoadAs(DataDirectory + "c.jpg", design); }},
        {"the same under a .png name", [&] { return LoadAs(DataDirectory + "c.png", design); }},
        {"the same under a .bmp name", [&] { return LoadAs(DataDirectory + "c.bmp", design); }},
        {"1600x1200, first scan 400 times", [&] { return LoadAs(DataDirectory + "d.jpg", WithFirstScanRepeated(big, 400)); }},
        {"1600x1200, first scan 30 times", [&] { return LoadAs(DataDirectory + "f.jpg", WithFirstScanRepeated(big, 30)); }},
        {"5000x5000 JPEG, one component per scan", [&] {
             return LoadAs(DataDirectory + "g.jpg", huge);
         }},
        {"5000x5000 claimed, first scan 2000 times", [&] {
             // Ten times the repeats of the 200-scan case, to show whether the time grows with the
             // number of scans or stops at a limit.
             return LoadAs(DataDirectory + "e.jpg", WithFirstScanRepeated(WithClaimedSize(plain, 5000, 5000), 2000));
         }},
        {"coil 30 x 20 mm, 10 windings (reference)", [] { return PaintCoil(35, 25, 10, 0.3L); }},
        {"coil 20 m x 20 m, 100000 windings, 40 mm pen", [] { return PaintCoil(20005, 20005, 100000, 40); }},
        {"coil 40 mm x 8 m, 10 mm pen", [] { return PaintCoil(45, 8005, 10, 10); }},
        {"coil 20 mm x 300 mm, 0.3 mm pen", [] { return PaintCoil(25, 305, 10, 0.3L); }},
        {"coil 20 m wide, 1 mm high, 100000 windings", [] { return PaintCoil(20005, 6, 100000, 1); }},
    };
    std::printf("%-55s %10s  %s\n", "input", "seconds", "result");
    for (const TCase& c : cases) {
        // The time covers the whole function: building input where the case does so, writing the
        // file, and loading or painting.
        const auto start = TBenchClock::now();
        const std::string result = c.Run();
        std::printf("%-55s %10.3f  %s\n", c.Name.c_str(), Seconds(start), result.c_str());
    }
    // Removes the directory with all the pictures written; the quotes keep the path one word for
    // the shell.
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
    // The status is 0 however long a case took: the 3 s limit is not checked here and has to be
    // read from the table.
    return 0;
}
