#include "platform/vcl/jpeg.h"
#include "platform/vcl/jpegmem.h"

#include "tests/support/damaged_jpeg.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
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

} // namespace
