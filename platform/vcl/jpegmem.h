// JPEG pictures held in memory (the QSL card scans stored inside a data file), through libjpeg.
#pragma once

#include <string>

class QImage;

// The most pixels a picture may have (100 megapixels, about 400 MB decoded).
constexpr long long MaxJpegPixels = 100'000'000;
// Larger pictures are decoded scaled down (by 2, 4 or 8) to at most this many pixels: more than any
// window or printed card shows of them.
constexpr long long MaxShownJpegPixels = 16'000'000;
// A progressive picture is a series of scans, each a pass over the whole picture; the usual ones have
// about ten. A file with more is refused rather than decoded for minutes.
constexpr int MaxJpegScans = 300;
// What libjpeg may hold while decoding (a progressive picture keeps all its coefficients).
constexpr long MaxJpegDecoderMemory = 512L * 1024 * 1024;

// Decodes the bytes into a 32-bit RGB image, scaled down when the picture has more than
// shownPixels pixels. False (and the image left alone) when they are not a readable JPEG, have more
// than MaxJpegScans scans or need more than MaxJpegDecoderMemory, or when the picture is larger than
// MaxJpegPixels or its memory cannot be had (then with a message).
bool LoadJpegData(const std::string& bytes, QImage& image, long long shownPixels = MaxShownJpegPixels);
// Encodes the image as a JPEG of that quality (1..100). False when it is empty.
bool SaveJpegData(const QImage& image, std::string& bytes, int quality = 85);
