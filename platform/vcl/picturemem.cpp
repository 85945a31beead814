#include "platform/vcl/picturemem.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr size_t PngSignatureSize = 8;

uint32_t BigEndian32(std::string_view bytes, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
}

uint32_t LittleEndian32(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

void PutLittleEndian32(std::string& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

bool IsPng(std::string_view bytes) {
    return bytes.size() >= PngSignatureSize && std::memcmp(bytes.data(), PngSignature, PngSignatureSize) == 0;
}

// The chunks a picture is drawn from. The others (texts, colour profile, Exif data, suggested
// palettes, animation) change nothing shown, and the decoder would read some of them byte by byte
// or allocate what they declare.
bool DrawnPngChunk(std::string_view type) {
    static const char* const drawn[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA",
                                        "cHRM", "sRGB", "sBIT", "pHYs", "bKGD"};
    for (const char* kept : drawn)
        if (type == kept) return true;
    return false;
}

// The PNG with its chunks checked against the file: every chunk fits in the bytes that follow, the
// header comes first and declares at most MaxJpegPixels. Only the drawn chunks are kept. False when
// the file is refused.
bool CheckedPng(std::string_view bytes, std::string& out) {
    out.assign(bytes.substr(0, PngSignatureSize));
    size_t at = PngSignatureSize;
    bool first = true;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) return false;
        const uint32_t length = BigEndian32(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        const std::string_view type = bytes.substr(at + 4, 4);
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
        if (DrawnPngChunk(type)) out.append(bytes.substr(at, whole));
        at += whole;
        if (type == "IEND") return true;
    }
    return !first;
}

constexpr size_t IcoHeaderSize = 6;
constexpr size_t IcoEntrySize = 16;

// An icon or cursor file, a directory of pictures each of which is a PNG or a bitmap without its file
// header. The file comes back with every picture checked: it lies inside the file, all of them take
// no more room than the file has, a PNG passes CheckedPng (and keeps only its drawn chunks), a bitmap
// declares at most MaxJpegPixels. False when the file is refused.
bool CheckedIco(std::string_view bytes, std::string& out) {
    if (bytes.size() < IcoHeaderSize) return false;
    const size_t count =
        static_cast<uint8_t>(bytes[4]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[5])) << 8);
    const size_t directory = IcoHeaderSize + count * IcoEntrySize;
    if (count == 0 || directory > bytes.size()) return false;
    // Each picture as it goes into the file: a checked PNG, or the bitmap's bytes as they stand.
    std::vector<std::string> pngs(count);
    std::vector<std::string_view> pictures(count);
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = IcoHeaderSize + i * IcoEntrySize;
        const uint64_t size = LittleEndian32(bytes, entry + 8);
        const uint64_t offset = LittleEndian32(bytes, entry + 12);
        if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) return false;
        total += size;
        if (total > bytes.size()) return false;
        pictures[i] = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
        if (IsPng(pictures[i])) {
            if (!CheckedPng(pictures[i], pngs[i])) return false;
            pictures[i] = pngs[i];
            continue;
        }
        // The bitmap's height counts its mask as well.
        if (pictures[i].size() < 12) return false;
        const long long width = std::llabs(static_cast<int32_t>(LittleEndian32(pictures[i], 4)));
        const long long height = std::llabs(static_cast<int32_t>(LittleEndian32(pictures[i], 8))) / 2;
        if (width * height > MaxJpegPixels) {
            ShowPictureTooLarge(width, height);
            return false;
        }
    }
    out.assign(bytes.substr(0, directory));
    size_t at = directory;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = IcoHeaderSize + i * IcoEntrySize;
        PutLittleEndian32(out, entry + 8, static_cast<uint32_t>(pictures[i].size()));
        PutLittleEndian32(out, entry + 12, static_cast<uint32_t>(at));
        at += pictures[i].size();
    }
    for (std::string_view picture : pictures)
        out.append(picture);
    return true;
}

// The kinds Qt is given, each checked before or bounded by the sizes it declares. JPEG goes to
// LoadJpegData; a kind Qt may read through a plug-in of another library is not given to it.
bool QtKindWithinBounds(const QByteArray& format) {
    static const char* const kinds[] = {"bmp", "gif", "pbm", "pgm", "ppm", "xbm", "xpm"};
    for (const char* kind : kinds)
        if (format == kind) return true;
    return false;
}

// What Qt may allocate for one picture, in megabytes (a picture of MaxJpegPixels takes about 400).
constexpr int MaxQtPictureMegabytes = 256;

} // namespace

bool LoadPictureData(const std::string& bytes, QImage& image) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (LooksLikeJpeg(data, bytes.size())) return LoadJpegData(bytes, image);
    QByteArray format;
    {
        QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        QBuffer probe(&raw);
        probe.open(QIODevice::ReadOnly);
        format = QImageReader::imageFormat(&probe).toLower();
    }
    std::string checked;
    const std::string* given = &bytes;
    if (format == "png") {
        if (!CheckedPng(bytes, checked)) return false;
        given = &checked;
    } else if (format == "ico" || format == "cur") {
        if (!CheckedIco(bytes, checked)) return false;
        given = &checked;
    } else if (!QtKindWithinBounds(format)) {
        return false;
    }
    QByteArray held = QByteArray::fromRawData(given->data(), static_cast<qsizetype>(given->size()));
    QBuffer buffer(&held);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(MaxQtPictureMegabytes);
    QImageReader reader(&buffer, format);
    // The kind checked above, and no other.
    reader.setAutoDetectImageFormat(false);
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
