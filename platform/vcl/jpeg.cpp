#include "platform/vcl/jpeg.h"

#include "platform/vcl/jpegmem.h"

#include <fstream>
#include <iterator>

// A photograph is small: read whole, it takes the one decoding path of the pictures held in memory.
bool LoadJpegFile(const std::string& path, QImage& image) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return false;
    return LoadJpegData(bytes, image);
}

bool IsJpegFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    unsigned char head[3] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    return LooksLikeJpeg(head, static_cast<size_t>(file.gcount()));
}
