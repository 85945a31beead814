// JPEG files as damaged or hostile ones come: a frame header (SOF) claiming another size, the few bytes
// that ask a decoder for gigabytes; scans repeated over and over, each a pass over the whole picture.
#pragma once

#include "platform/vcl/jpegmem.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

// The bytes with the frame header's size replaced (the first baseline, extended or progressive one).
inline std::string WithClaimedSize(std::string bytes, int width, int height) {
    size_t sof = std::string::npos;
    for (const char* marker : {"\xFF\xC0", "\xFF\xC1", "\xFF\xC2"})
        sof = std::min(sof, bytes.find(marker));
    EXPECT_NE(sof, std::string::npos);
    if (sof == std::string::npos || sof + 8 >= bytes.size()) return bytes;
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

inline std::string JpegClaiming(int width, int height) {
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    std::string bytes;
    EXPECT_TRUE(SaveJpegData(small, bytes));
    return WithClaimedSize(bytes, width, height);
}

// The order of a file's scans.
enum class TJpegScans {
    Interleaved,  // baseline: one scan of all three components
    OneComponent, // baseline: three scans of one component each, as libjpeg writes with a scan script
    Progressive   // libjpeg's standard progression of ten scans
};

// A width x height colour picture, left half red and right half blue, in memory.
inline std::string ColourJpeg(int width, int height, TJpegScans scans) {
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
    jpeg_set_quality(&info, 95, TRUE);
    // Sequential scans of one component each: the whole spectrum, no successive approximation.
    jpeg_scan_info script[3];
    if (scans == TJpegScans::OneComponent) {
        for (int c = 0; c < 3; ++c)
            script[c] = jpeg_scan_info{1, {c, 0, 0, 0}, 0, 63, 0, 0};
        info.scan_info = script;
        info.num_scans = 3;
    } else if (scans == TJpegScans::Progressive) {
        jpeg_simple_progression(&info);
    }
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
    std::string bytes(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    return bytes;
}

// The file with its first scan (the SOS segment and its data) repeated, as a hostile file has it.
inline std::string WithFirstScanRepeated(const std::string& jpeg, int copies) {
    const size_t sos = jpeg.find("\xFF\xDA");
    if (sos == std::string::npos || sos + 3 >= jpeg.size()) return jpeg;
    const size_t header =
        static_cast<unsigned char>(jpeg[sos + 2]) * 256 + static_cast<unsigned char>(jpeg[sos + 3]);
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
