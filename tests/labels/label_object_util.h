// Helpers of the label object tests: a container with fixed pixel scales, an object's stream part
// written and read back as a layout does, and a pixel's colour.
#pragma once

#include "labels/labellayout.h"
#include "labels/labelobjects.h"
#include "platform/vcl/graphics.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

constexpr int ScreenPerMm = 4;
constexpr int PrinterPerMm = 10; // 254 dpi

// Screen pixels at screenPerMm, printer pixels at 10 per mm, the label at the origin.
class TPaintContainer : public TLabelContainer {
public:
    explicit TPaintContainer(TLabelContainerKind kind = TLabelContainerKind::Other,
                             int screenPerMm = ScreenPerMm)
        : TLabelContainer(kind) {
        OnKonvmm2Pix = [screenPerMm](long double e, bool, bool forpaint, bool) {
            return static_cast<int>(
                std::lround(static_cast<double>(e * (forpaint ? screenPerMm : PrinterPerMm))));
        };
        OnKonvPix2mm = [screenPerMm](int i, bool, bool forpaint, bool) {
            return static_cast<long double>(i) / (forpaint ? screenPerMm : PrinterPerMm);
        };
    }
};

inline std::vector<uint8_t> Store(TLabelObject& object) {
    std::vector<uint8_t> buffer(LabelStreamMax, 0);
    int32_t pos = 1;
    EXPECT_TRUE(object.WriteToStream(buffer.data(), pos, false));
    buffer.resize(static_cast<std::size_t>(pos - 1));
    return buffer;
}

// Reads after the tag, as the loader does; `end` gets the position after the part.
inline bool Read(TLabelObject& object, const std::vector<uint8_t>& stream, int32_t* end = nullptr) {
    std::vector<uint8_t> chunk(LabelStreamMax, 0);
    std::copy(stream.begin(), stream.end(), chunk.begin());
    int32_t pos = 2;
    const bool ok = object.ReadFromStream(chunk.data(), pos, static_cast<int32_t>(stream.size()));
    if (end != nullptr) *end = pos;
    return ok;
}

inline TColor At(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return RGB(c.red(), c.green(), c.blue());
}
