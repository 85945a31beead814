// Pictures of any kind held in memory, decoded within fixed bounds: JPEG through LoadJpegData, every
// other kind through Qt after the sizes the file declares have been checked.
#pragma once

#include "platform/vcl/jpegmem.h"

#include <string>

class QImage;

// Decodes the bytes. False (and the image left alone) when they are no picture Qt or libjpeg reads,
// when the picture declares more than MaxJpegPixels pixels, or when a PNG declares a chunk longer than
// the bytes that follow it. A PNG's text chunks and colour profile are left out before decoding: a
// picture shows without them, and their declared or unpacked size is no concern then.
bool LoadPictureData(const std::string& bytes, QImage& image);
// The same for a regular file of at most maxBytes.
bool LoadPictureFileData(const std::string& path, QImage& image, long long maxBytes);
