#include "platform/vcl/picturemem.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t PngSignatureSize = 8;

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

bool IsPng(const std::string& bytes) {
    return bytes.size() >= PngSignatureSize && std::memcmp(bytes.data(), PngSignature, PngSignatureSize) == 0;
}

// The PNG with its chunks checked against the file: every chunk fits in the bytes that follow, the
// header comes first and declares at most MaxJpegPixels. Text chunks and the colour profile are left
// out. False when the file is refused.
bool CheckedPng(const std::string& bytes, std::string& out) {
    out.assign(bytes, 0, PngSignatureSize);
    size_t at = PngSignatureSize;
    bool first = true;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) return false;
        const uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        const std::string type = bytes.substr(at + 4, 4);
        const size_t whole = 12 + static_cast<size_t>(length);
        if (first) {
            if (type != "IHDR" || length != 13) return false;
            const uint64_t width = BigEndian32(bytes, at + 8);
            const uint64_t height = BigEndian32(bytes, at + 12);
            if (width == 0 || height == 0) return false;
            if (width * height > static_cast<uint64_t>(MaxJpegPixels)) {
                ShowPictureTooLarge(static_cast<long long>(width), static_cast<long long>(height));
                return false;
            }
            first = false;
        }
        if (type != "tEXt" && type != "zTXt" && type != "iTXt" && type != "iCCP")
            out.append(bytes, at, whole);
        at += whole;
        if (type == "IEND") return true;
    }
    return !first;
}

} // namespace

bool LoadPictureData(const std::string& bytes, QImage& image) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (LooksLikeJpeg(data, bytes.size())) return LoadJpegData(bytes, image);
    std::string png;
    const bool isPng = IsPng(bytes);
    if (isPng && !CheckedPng(bytes, png)) return false;
    QByteArray held = QByteArray::fromRawData(isPng ? png.data() : bytes.data(),
                                              static_cast<qsizetype>(isPng ? png.size() : bytes.size()));
    QBuffer buffer(&held);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // What the file declares, read from its header before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return false;
    if (static_cast<long long>(size.width()) * size.height() > MaxJpegPixels) {
        ShowPictureTooLarge(size.width(), size.height());
        return false;
    }
    QImage decoded;
    // Qt refuses besides images whose pixels would pass its allocation limit.
    if (!reader.read(&decoded) || decoded.isNull()) return false;
    image = decoded;
    return true;
}

bool LoadPictureFileData(const std::string& path, QImage& image, long long maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(file.gcount()));
    return LoadPictureData(bytes, image);
}
