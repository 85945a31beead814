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
