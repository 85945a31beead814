// PNG files for the checks of the picture loaders: a plain one as Qt writes it, and the same with
// claims that would take gigabytes (a chunk of 2^31 - 1 bytes, a header of 60000 x 60000 pixels).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <string>

// A big-endian 32-bit number as PNG chunks hold it.
inline std::string PngNumber(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A one-coloured PNG of width x height; its header chunk ends at byte 33.
inline std::string PlainPng(int width, int height, Qt::GlobalColor colour = Qt::blue) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// 41 bytes: the signature and header of the PNG, then a text chunk declaring 2^31 - 1 bytes.
inline std::string PngTextClaim(const std::string& png) {
    return png.substr(0, 33) + PngNumber(0x7fffffff) + "tEXt";
}

// The PNG whose header claims width x height pixels.
inline std::string PngClaimingSize(std::string png, uint32_t width, uint32_t height) {
    png.replace(16, 8, PngNumber(width) + PngNumber(height));
    return png;
}

// The CRC-32 of a chunk's type and data, as PNG chunks end.
inline uint32_t PngCrc(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// A whole chunk with its check sum.
inline std::string PngChunk(const std::string& type, const std::string& data) {
    return PngNumber(static_cast<uint32_t>(data.size())) + type + data + PngNumber(PngCrc(type + data));
}

// The PNG with the chunk put in after its header chunk.
inline std::string PngWithChunk(const std::string& png, const std::string& chunk) {
    return png.substr(0, 33) + chunk + png.substr(33);
}

// An Exif chunk of about `bytes` bytes in big-endian order ("MM"), which the decoder reads byte by byte.
inline std::string PngExifChunk(size_t bytes) {
    std::string data = "MM";
    data.append(std::string("\x00\x2a\x00\x00\x00\x08", 6));
    data.resize(bytes, '\0');
    return PngChunk("eXIf", data);
}

// A suggested palette of about `bytes` bytes: six-byte entries of eight-bit samples, which the decoder
// unpacks into ten-byte ones.
inline std::string PngPaletteChunk(size_t bytes) {
    std::string data("Palette\0\x08", 9);
    data.resize(9 + (bytes / 6) * 6, '\x40');
    return PngChunk("sPLT", data);
}

// An icon file of one picture holding these bytes (a PNG, or a bitmap without its file header),
// said to be width x height (0 for 256) and `declared` bytes long (0: as long as it is).
inline std::string IconWrapping(const std::string& picture, int width = 0, int height = 0,
                                uint32_t declared = 0) {
    auto le16 = [](unsigned v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
    };
    auto le32 = [&](uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); };
    const uint32_t size = declared != 0 ? declared : static_cast<uint32_t>(picture.size());
    return le16(0) + le16(1) + le16(1) +
           std::string{static_cast<char>(width), static_cast<char>(height), 0, 0} + le16(1) + le16(32) +
           le32(size) + le32(22) + picture;
}
