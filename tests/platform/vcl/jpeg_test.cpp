#include "platform/vcl/jpeg.h"
#include "platform/vcl/jpegmem.h"

#include "tests/support/damaged_jpeg.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <jpeglib.h>
#include <vector>

namespace {

// Writes a width x height JPEG: left half red, right half blue.
void WriteJpeg(const std::string& path, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * x] = x < width / 2 ? 255 : 0;
        row[3 * x + 1] = 0;
        row[3 * x + 2] = x < width / 2 ? 0 : 255;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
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

// A flat width x height picture encoded progressively (libjpeg's standard scan script), in memory.
std::string ProgressiveJpeg(int width, int height) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3, 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return bytes;
}

// The file with its first scan (the SOS segment and its data) repeated, as a hostile file has it.
std::string WithFirstScanRepeated(const std::string& jpeg, int copies) {
    const size_t sos = jpeg.find("\xFF\xDA");
    if (sos == std::string::npos) return jpeg;
    const size_t header = static_cast<unsigned char>(jpeg[sos + 2]) * 256 + static_cast<unsigned char>(jpeg[sos + 3]);
    size_t end = sos + 2 + header;
    // The data runs to the next marker: 0xFF not followed by a stuffed 0 or a restart marker.
    while (end + 1 < jpeg.size()) {
        const auto next = static_cast<unsigned char>(jpeg[end + 1]);
        if (static_cast<unsigned char>(jpeg[end]) == 0xFF && next != 0 && (next < 0xD0 || next > 0xD7)) break;
        ++end;
    }
    const std::string scan = jpeg.substr(sos, end - sos);
    std::string result = jpeg.substr(0, end);
    for (int i = 0; i < copies; ++i)
        result += scan;
    return result + jpeg.substr(end);
}

// A progressive file of thousands of scans is refused in moments; the usual ten scans decode.
TEST(Jpeg, ProgressiveFileWithThousandsOfScansIsRefusedQuickly) {
    const std::string usual = ProgressiveJpeg(320, 240);
    QImage image;
    ASSERT_TRUE(LoadJpegData(usual, image));
    EXPECT_EQ(image.size(), QSize(320, 240));
    EXPECT_NEAR(qGreen(image.pixel(100, 100)), 128, 3);

    const std::string some = WithFirstScanRepeated(usual, 100);
    QImage fewer;
    EXPECT_TRUE(LoadJpegData(some, fewer)) << "a hundred scans more are still a picture";

    const std::string hostile = WithFirstScanRepeated(usual, 5000);
    ASSERT_GT(hostile.size(), usual.size() * 10);
    QElapsedTimer timer;
    timer.start();
    QImage refused(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(LoadJpegData(hostile, refused));
    EXPECT_EQ(refused.width(), 3);
    EXPECT_LT(timer.elapsed(), 5000);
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
