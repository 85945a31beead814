// JPEG pictures held in memory (the QSL card scans stored inside a data file), through libjpeg.
#pragma once

#include <string>

class QImage;

// The most pixels a picture may have (100 megapixels, about 400 MB decoded).
constexpr long long MaxJpegPixels = 100'000'000;

// Decodes the bytes into a 32-bit RGB image. False (and the image left alone) when they are not a
// readable JPEG, or when the picture is larger than MaxJpegPixels or its memory cannot be had (then
// with a message).
bool LoadJpegData(const std::string& bytes, QImage& image);
// Encodes the image as a JPEG of that quality (1..100). False when it is empty.
bool SaveJpegData(const QImage& image, std::string& bytes, int quality = 85);
