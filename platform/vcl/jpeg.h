// Reads JPEG files (the start page's photographs) through libjpeg.
#pragma once

#include <string>

class QImage;

// Decodes the file into a 32-bit RGB image. False (and the image left alone) when the file is
// missing or not a readable JPEG.
bool LoadJpegFile(const std::string& path, QImage& image);
// Whether the file begins as a JPEG does (LooksLikeJpeg), whatever its name.
bool IsJpegFile(const std::string& path);
