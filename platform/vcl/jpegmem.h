// JPEG pictures held in memory (the QSL card scans stored inside a data file), through libjpeg.
#pragma once

#include <cstddef>
#include <string>

class QImage;

// The most pixels a picture may have (100 megapixels, about 400 MB decoded).
constexpr long long MaxJpegPixels = 100'000'000;
// Larger pictures are decoded scaled down (by 2, 4 or 8) to at most this many pixels: more than any
// window or printed card shows of them.
constexpr long long MaxShownJpegPixels = 16'000'000;
// A picture is decoded scan by scan, each scan a pass over the blocks of the components it carries:
// a baseline file has one scan, or one per component; a progressive one about ten. A file with more
// scans is refused rather than decoded for minutes, and so is one whose scans together pass over
// more blocks than twenty passes over the brightness of a 100-megapixel picture (the usual
// progressive one of that size needs about ten).
constexpr int MaxJpegScans = 300;
constexpr long long MaxJpegScanBlocks = 32'000'000;
// What libjpeg may hold while decoding (a progressive picture keeps all its coefficients).
constexpr long MaxJpegDecoderMemory = 512L * 1024 * 1024;

// Decodes the bytes into a 32-bit RGB image, scaled down when the picture has more than
// shownPixels pixels. False (and the image left alone) when they are not a readable JPEG, have more
// than MaxJpegScans scans or MaxJpegScanBlocks blocks to decode or need more than
// MaxJpegDecoderMemory, or when the picture is larger than MaxJpegPixels or its memory cannot be had
// (then with a message).
bool LoadJpegData(const std::string& bytes, QImage& image, long long shownPixels = MaxShownJpegPixels);
// Whether the bytes begin as a JPEG file does (start of image and a marker), whatever the file's name:
// such a file is decoded only through LoadJpegData, never by another reader without its limits.
bool LooksLikeJpeg(const unsigned char* data, size_t size);
// "Das Bild ist zu groß (w x h Bildpunkte) und wird nicht geladen."
void ShowPictureTooLarge(long long width, long long height);
// Encodes the image as a JPEG of that quality (1..100). False when it is empty.
bool SaveJpegData(const QImage& image, std::string& bytes, int quality = 85);
