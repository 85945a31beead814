#include "platform/vcl/jpeg.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

// libjpeg's default handler exits the process; a damaged file must only fail the load.
void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegError*>(info->err)->Jump, 1);
}

void NoMessage(j_common_ptr) {}

// Kept apart from anything with a destructor, since longjmp skips destructors.
bool Decode(std::FILE* file, std::vector<unsigned char>& pixels, int& width, int& height) {
    jpeg_decompress_struct info;
    TJpegError error;
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.output_message = NoMessage;
    if (setjmp(error.Jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    const size_t stride = static_cast<size_t>(width) * 3;
    // The caller owns the pixels, so a jump out of a damaged scanline leaks nothing.
    pixels.resize(stride * static_cast<size_t>(height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool LoadJpegFile(const std::string& path, QImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    const bool ok = Decode(file, pixels, width, height);
    std::fclose(file);
    if (!ok || width <= 0 || height <= 0) return false;
    QImage result(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const unsigned char* source = pixels.data() + static_cast<size_t>(y) * width * 3;
        auto* target = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) target[x] = qRgb(source[3 * x], source[3 * x + 1], source[3 * x + 2]);
    }
    image = result;
    return true;
}
