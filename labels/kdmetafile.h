// Metafile pictures of label designs. Linux has no reader for Windows metafiles, so this is our own,
// for what a label picture needs:
// - the natural size: an enhanced metafile (EMF) keeps its frame in hundredths of a millimetre; a
//   placeable metafile (WMF with the 22-byte placeable header) its bounding box in units per inch;
// - the drawing of an EMF: lines, polylines, polygons and Bézier curves (16- and 32-bit points),
//   rectangles, rounded rectangles and ellipses, with pens, solid brushes, stock objects, the
//   polygon fill mode and the window/viewport mapping. Text, bitmap and clipping records are
//   skipped. The contents of a plain WMF are not drawn (the picture then stays empty).
//
// EMF layout (little-endian): records of uint32 type, uint32 size (a multiple of 4, at least 8),
// then the record's data. The first record is the header (type 1): bounds RECTL at 8 (device
// pixels), frame RECTL at 24 (0.01 mm), signature " EMF" at 40. Every value read is checked against
// the record's size and the file's end; a damaged record ends the drawing, never the program.
#pragma once

#include <cstdint>
#include <vector>

class QImage;

// The picture's natural size in millimetres; false when the bytes hold no metafile header.
bool ReadMetafileSize(const std::vector<uint8_t>& bytes, long double& widthMm, long double& heightMm);
// Draws an EMF onto a transparent image of about pixelsPerMm per millimetre of its
// frame (at most 2000 pixels a side). False, image left alone, when the bytes are no EMF.
bool RenderEnhancedMetafile(const std::vector<uint8_t>& bytes, int pixelsPerMm, QImage& image);
