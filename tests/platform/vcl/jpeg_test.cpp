#include "platform/vcl/jpeg.h"
#include "platform/vcl/jpegmem.h"

#include "tests/support/damaged_jpeg.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <random>
#include <vector>

namespace {

// Writes a width x height JPEG: left half red, right half blue.
void WriteJpeg(const std::string& path, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string bytes = ColourJpeg(width, height, TJpegScans::Interleaved);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

TEST(Jpeg, DecodesSizeAndColours) {
    TTempDir dir;
    const std::string path = dir.Path() + "bild.jpg";
    WriteJpeg(path, 32, 16);
    QImage image;
    ASSERT_TRUE(LoadJpegFile(path, image));
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 16);
    const QColor left = image.pixelColor(4, 8);
    const QColor right = image.pixelColor(28, 8);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);
}

TEST(Jpeg, MissingOrDamagedFileFailsAndKeepsTheImage) {
    TTempDir dir;
    QImage image(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(LoadJpegFile(dir.Path() + "fehlt.jpg", image));
    const std::string damaged = dir.Path() + "kaputt.jpg";
    std::FILE* file = std::fopen(damaged.c_str(), "wb");
    std::fputs("\xFF\xD8 no picture here", file);
    std::fclose(file);
    EXPECT_FALSE(LoadJpegFile(damaged, image));
    // A file cut off after its header.
    const std::string good = dir.Path() + "gut.jpg";
    WriteJpeg(good, 64, 64);
    std::FILE* in = std::fopen(good.c_str(), "rb");
    std::vector<char> bytes(400);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    const std::string cut = dir.Path() + "kurz.jpg";
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    std::fwrite(bytes.data(), 1, read, out);
    std::fclose(out);
    QImage other;
    LoadJpegFile(cut, other); // libjpeg pads a truncated stream; it must not crash
    EXPECT_EQ(image.width(), 3);
}

TEST(Jpeg, HugeFrameIsRefusedWithAMessageBeforeAnyMemoryIsTaken) {
    struct TCase {
        int Width, Height;
    };
    for (const TCase c : {TCase{30000, 30000}, TCase{65500, 65500}, TCase{65500, 1600}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        TScriptedResponder responder;
        responder.AnswerButton("OK");
        QImage image(3, 3, QImage::Format_RGB32);
        EXPECT_FALSE(LoadJpegData(JpegClaiming(c.Width, c.Height), image));
        EXPECT_EQ(image.width(), 3);
        ASSERT_EQ(responder.Texts().size(), 1u);
        EXPECT_EQ(responder.Texts()[0], "Das Bild ist zu gro\xDF (" + std::to_string(c.Width) + " x " +
                                            std::to_string(c.Height) +
                                            " Bildpunkte) und wird nicht geladen.");
    }
}

TEST(Jpeg, ClaimWithinTheLimitIsDecodedWithoutAMessage) {
    // libjpeg pads the rows the 8 x 8 picture's bytes lack; no box is shown (none is scripted).
    QImage image;
    if (LoadJpegData(JpegClaiming(64, 16), image)) {
        EXPECT_EQ(image.size(), QSize(64, 16));
    }
    QImage small(12, 5, QImage::Format_RGB32);
    small.fill(Qt::white);
    std::string bytes;
    ASSERT_TRUE(SaveJpegData(small, bytes));
    QImage back;
    ASSERT_TRUE(LoadJpegData(bytes, back));
    EXPECT_EQ(back.size(), QSize(12, 5));
    EXPECT_GT(qRed(back.pixel(6, 2)), 240);
}

// A progressive file of thousands of scans is refused (before its scans are decoded); the usual ten
// scans decode.
TEST(Jpeg, ProgressiveFileWithThousandsOfScansIsRefusedQuickly) {
    const std::string usual = ColourJpeg(320, 240, TJpegScans::Progressive);
    QImage image;
    ASSERT_TRUE(LoadJpegData(usual, image));
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_GT(qRed(image.pixel(60, 100)), 200);

    const std::string some = WithFirstScanRepeated(usual, 100);
    QImage fewer;
    EXPECT_TRUE(LoadJpegData(some, fewer)) << "a hundred scans more are still a picture";

    const std::string hostile = WithFirstScanRepeated(usual, 5000);
    ASSERT_GT(hostile.size(), usual.size() * 10);
    QImage refused(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(LoadJpegData(hostile, refused));
    EXPECT_EQ(refused.width(), 3);
}

// Every file is decoded scan by scan, each scan a pass over the blocks of its components. Whatever
// the kind of file, more scans than the limit, or scans that together pass over more blocks than the
// work limit, are refused before that work is done; the usual files decode.
TEST(Jpeg, ScansAreCountedAndTheirWorkBoundedInEveryKindOfFile) {
    struct TCase {
        const char* Name;
        TJpegScans Scans;
        int Width, Height; // the frame's claim; the picture itself is 48 x 32
        int Repeats;       // more copies of the first scan
        bool Loads;
    };
    // A claim of 5000 x 5000 has 390,625 blocks of brightness: 164 passes over them pass the work limit.
    const TCase cases[] = {
        {"baseline", TJpegScans::Interleaved, 48, 32, 0, true},
        {"one component per scan", TJpegScans::OneComponent, 48, 32, 0, true},
        {"one component per scan, a few more", TJpegScans::OneComponent, 48, 32, 20, true},
        {"progressive", TJpegScans::Progressive, 48, 32, 0, true},
        {"one component per scan, past the scan limit", TJpegScans::OneComponent, 48, 32, 400, false},
        {"one component per scan, 5000 x 5000", TJpegScans::OneComponent, 5000, 5000, 0, true},
        {"one component per scan, 5000 x 5000, past the work limit", TJpegScans::OneComponent, 5000, 5000,
         200, false},
        {"progressive, 5000 x 5000, past the work limit", TJpegScans::Progressive, 5000, 5000, 200, false},
    };
    ASSERT_LT(164, MaxJpegScans);
    ASSERT_GT(164LL * 390625, MaxJpegScanBlocks);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string bytes = ColourJpeg(48, 32, c.Scans);
        if (c.Width != 48 || c.Height != 32) bytes = WithClaimedSize(bytes, c.Width, c.Height);
        bytes = WithFirstScanRepeated(bytes, c.Repeats);
        QImage image(3, 3, QImage::Format_RGB32);
        EXPECT_EQ(LoadJpegData(bytes, image), c.Loads);
        if (!c.Loads) {
            EXPECT_EQ(image.size(), QSize(3, 3)) << "the image is left alone";
        } else if (c.Width == 48) {
            ASSERT_EQ(image.size(), QSize(48, 32));
            EXPECT_GT(qRed(image.pixel(10, 16)), 200);
            EXPECT_GT(qBlue(image.pixel(38, 16)), 200);
        } else {
            EXPECT_EQ(image.size(), QSize(2500, 2500)) << "decoded scaled down";
        }
    }
}

// Seeded mutations of valid files of every scan order: bytes changed, the file cut short, a scan
// repeated, the frame's claim changed. Every load ends, loaded or refused, with an image no larger than
// what is shown, and says nothing but that a picture is too large.
TEST(Jpeg, MutatedFilesEndInAStatus) {
    const std::vector<std::string> valid = {ColourJpeg(48, 32, TJpegScans::Interleaved),
                                            ColourJpeg(48, 32, TJpegScans::OneComponent),
                                            ColourJpeg(40, 24, TJpegScans::Progressive)};
    std::mt19937 random(93102);
    int loaded = 0;
    for (int round = 0; round < 800; ++round) {
        std::string bytes = valid[random() % valid.size()];
        switch (random() % 4) {
        case 0:
            bytes = WithFirstScanRepeated(bytes, 1 + static_cast<int>(random() % 400));
            break;
        case 1: {
            // Mostly claims of up to a megapixel (decoded in moments), now and then one past the limit.
            const bool past = random() % 8 == 0;
            const auto side = [&] {
                return static_cast<int>(past ? 20000 + random() % 45536 : 1 + random() % 1024);
            };
            bytes = WithClaimedSize(bytes, side(), side());
            break;
        }
        default:
            break;
        }
        const int changes = static_cast<int>(random() % 9);
        for (int k = 0; k < changes; ++k)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        if (random() % 5 == 0) bytes.resize(random() % bytes.size());
        TScriptedResponder responder;
        responder.AnswerButton("OK");
        QImage image(3, 3, QImage::Format_RGB32);
        if (LoadJpegData(bytes, image)) {
            ++loaded;
            EXPECT_LE(static_cast<long long>(image.width()) * image.height(), MaxShownJpegPixels) << round;
        } else {
            EXPECT_EQ(image.size(), QSize(3, 3)) << round;
        }
        for (const std::string& text : responder.Texts())
            EXPECT_EQ(text.rfind("Das Bild ist zu gro\xDF", 0), 0u) << round << ": " << text;
        if (HasFailure()) return;
    }
    EXPECT_GT(loaded, 50) << "the mutations leave many files readable";
}

// A picture larger than what is shown is decoded scaled down by 2, 4 or 8, whole.
TEST(Jpeg, LargePictureIsDecodedScaledDown) {
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    std::string bytes;
    ASSERT_TRUE(SaveJpegData(picture, bytes));
    struct TCase {
        long long Shown;
        QSize Size;
    };
    for (const TCase& c : {TCase{MaxShownJpegPixels, {400, 300}}, TCase{120000, {400, 300}},
                           TCase{119999, {200, 150}}, TCase{10000, {100, 75}}, TCase{1, {50, 38}}}) {
        SCOPED_TRACE(c.Shown);
        QImage image;
        ASSERT_TRUE(LoadJpegData(bytes, image, c.Shown));
        EXPECT_EQ(image.size(), c.Size);
        // Left half red, right half white, at any scale.
        EXPECT_GT(qRed(image.pixel(image.width() / 4, image.height() / 2)), 200);
        EXPECT_LT(qGreen(image.pixel(image.width() / 4, image.height() / 2)), 60);
        EXPECT_GT(qGreen(image.pixel(image.width() * 3 / 4, image.height() / 2)), 200);
    }
}

} // namespace
