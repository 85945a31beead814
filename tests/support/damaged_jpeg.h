// A small JPEG whose frame header (SOF0) claims another size: the few bytes of a damaged file that ask
// a decoder for gigabytes.
#pragma once

#include "platform/vcl/jpegmem.h"

#include <QImage>
#include <gtest/gtest.h>

#include <string>

inline std::string JpegClaiming(int width, int height) {
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    std::string bytes;
    EXPECT_TRUE(SaveJpegData(small, bytes));
    const size_t sof = bytes.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    if (sof == std::string::npos) return bytes;
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}
