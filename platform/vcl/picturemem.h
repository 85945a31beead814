// Pictures of any kind held in memory, decoded within fixed bounds: JPEG through LoadJpegData, the
// other kinds Qt reads itself (PNG, BMP, GIF, icons and cursors, the plain portable and X bitmaps)
// through Qt after the sizes the file declares have been checked.
#pragma once

#include "platform/vcl/jpegmem.h"

#include <string>

class QImage;

// Decodes the bytes. False (and the image left alone) when they are no picture of those kinds, when
// the picture declares more than MaxJpegPixels pixels, or when a PNG (also one inside an icon)
// declares a chunk longer than the bytes that follow it, or an icon a picture past its end. Of a PNG
// only the chunks it is drawn from are decoded: texts, colour profile, Exif data and the like are
// left out, so that neither their declared size nor their reading is a concern.
bool LoadPictureData(const std::string& bytes, QImage& image);
// The same for a regular file of at most maxBytes.
bool LoadPictureFileData(const std::string& path, QImage& image, long long maxBytes);
