// JPEG pictures held in memory (the QSL card scans stored inside a data file), through libjpeg.
#pragma once

#include <string>

class QImage;

// Decodes the bytes into a 32-bit RGB image. False (and the image left alone) when they are not a
// readable JPEG.
bool LoadJpegData(const std::string& bytes, QImage& image);
// Encodes the image as a JPEG of that quality (1..100). False when it is empty.
bool SaveJpegData(const QImage& image, std::string& bytes, int quality = 85);
