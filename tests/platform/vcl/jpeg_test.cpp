#include "platform/vcl/jpeg.h"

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

} // namespace
