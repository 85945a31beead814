/*
 * Turns a polygon type into colours and a pen and brush. The colours come from the chosen scheme
 * of three palettes, are looked up by type in MapTypeColour and are then scaled or blended.
 * MapPolygonStyle works in numbered steps whose order matters: later steps overwrite the pen and
 * fill of earlier ones, and a return before the last step means that the polygon is not drawn.
 * Nothing is painted here, but the caller's neighbour colour may be changed.
 */
#include "maps/mapstyle.h"

#include "core/settings.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

// Scheme numbers count from 1 and out-of-range values are clamped: scheme 0 takes the first
// palette, and entry 25 becomes entry 19 instead of reading past the array.
template <size_t N> TColor Entry(const std::array<TMapPalette, N>& palettes, int32_t number, int k) {
    const size_t p = static_cast<size_t>(std::clamp<int32_t>(number, 1, static_cast<int32_t>(N)) - 1);
    return palettes[p][static_cast<size_t>(std::clamp(k, 0, 19))];
}

// The high byte can hold a palette flag, so a PaletteRGB colour and a plain RGB one with the same
// channels count as equal.
bool SameRgb(TColor a, TColor b) {
    return (a & 0xFFFFFF) == (b & 0xFFFFFF);
}

// The colour of type k equals the neighbour colour.
bool Matches(int k, TColor neighbour, bool physis) {
    // -1 means that the type has no colour; without the test below, its low 24 bits would read as
    // white and match a white neighbour.
    const TColor c = MapTypeColour(k, physis);
    return c != -1 && SameRgb(c, neighbour);
}

int WidthByZoom(double z) {
    if (z <= 0.2) return 1;
    if (z <= 0.3) return 2;
    if (z <= 0.4) return 3;
    return 4;
}

} // namespace

TColor PoliticalEntry(int k) {
    return Entry(PoliticalPalettes, PoliticalPaletteNo, k);
}
TColor PhysicalEntry(int k) {
    return Entry(PhysicalPalettes, PhysicalPaletteNo, k);
}
TColor DlEntry(int k) {
    return Entry(DlPalettes, DlPaletteNo, k);
}

TColor MapTypeColour(int type, bool physis) {
    // Indexed by type, so index 0 is unused: type 3 takes entry 8, type 14 takes entry 0, and
    // types 9 and 10 share entry 6.
    static const int physical[20] = {0, 9, 10, 8, 11, 12, 13, 14, 7, 6, 6, 15, 16, 17, 0, 1, 2, 3, 4, 5};
    if (type >= 1 && type <= 19) return PhysicalEntry(physical[type]);
    if (type == 20) return DlEntry(0);
    if (type == 21) return physis ? DlEntry(1) : -1;
    if (type == 22) return physis ? DlEntry(0) : -1;
    if (type >= 23 && type <= 30) return physis ? DlEntry(type - 21) : -1;
    if (type >= 31 && type <= 33) return DlEntry(10);
    if (type == 34) return DlEntry(12);
    if (type == 35) return DlEntry(11);
    if (type == 36) return DlEntry(16);
    if (type == 101) return PoliticalEntry(14);
    if (type == 102) return PoliticalEntry(15);
    if (type == 103) return PoliticalEntry(12);
    if (type == 104) return PoliticalEntry(13);
    if (type == 200) return clBlue;
    if (type >= 201 && type <= 208) return PoliticalEntry(type - 201);
    if (type == 209) return PoliticalEntry(9);
    // Type 0 ends here too; MapPolygonStyle replaces its black with the default fill.
    return clBlack;
}

TColor MapScaleColour(TColor colour, double factor) {
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    if (factor == 0.5) {
        struct TFixed {
            int R, G, B, ToR, ToG, ToB;
        };
        // Hand-tuned halves of the political palette's colours.
        static const TFixed fixed[] = {{237, 216, 153, 180, 140, 32}, {2, 208, 162, 2, 138, 108},
                                       {153, 237, 153, 27, 151, 27},  {254, 185, 180, 204, 87, 84},
                                       {189, 237, 153, 82, 142, 24},  {189, 171, 201, 117, 90, 138},
                                       {236, 237, 153, 128, 129, 23}, {183, 204, 230, 61, 114, 173}};
        // Reached only with a factor of exactly 0.5; a colour that is not listed falls through to
        // plain scaling.
        for (const TFixed& f : fixed)
            if (f.R == r && f.G == g && f.B == b) return PaletteRGB(f.ToR, f.ToG, f.ToB);
    }
    // Channels are capped one by one: 220 at factor 1.2 gives 255, not 264, so bright colours can
    // shift in hue.
    auto scale = [factor](int v) { return std::min(255, static_cast<int>(std::lround(v * factor))); };
    return (colour & static_cast<TColor>(0xFF000000)) | RGB(scale(r), scale(g), scale(b));
}

TColor MapBlendColour(TColor a, TColor b) {
    return PaletteRGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
                      (GetBValue(a) + GetBValue(b)) / 2);
}

QColor MapQColor(TColor colour) {
    // A system colour holds an index, not channels, so it has to be resolved before the bytes are
    // split.
    if ((colour & SystemColorFlag) != 0) colour = ColorToRGB(colour);
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

TMapPolygonStyle MapPolygonStyle(const TMapPolygonContext& c, int type, int mode, bool shadow,
                                 bool outlineOnly, double wf, TColor& neighbour, int points) {
    // Shape stays mpsNone until the last step, so each early return below hides the polygon.
    TMapPolygonStyle st;
    if (c.Slot > 13) return st;
    const double z = c.Zoom;
    // 2: default fill and outline.
    TColor u = PhysicalEntry(10);
    if (c.Projection == 2 && !c.DL) u = MapScaleColour(u, 1.2);
    TColor o = MapScaleColour(PhysicalEntry(10), 0.8);
    if (c.DL && !c.Physis && !shadow) o = MapScaleColour(DlEntry(0), 0.85);
    // 3
    const bool allOff = !c.Physis && !c.Politisch && !c.DL;
    // With no base layer chosen, polygons become type 0 and share the default fill, even those
    // whose own type would have no colour.
    if (allOff && !shadow) type = 0;
    // 4
    TColor t = MapTypeColour(type, c.Physis);
    if (t == -1) return st;
    TColor fill = u;
    TColor pen = o;
    if (type > 0) fill = t;
    st.PenWidth = 1;
    st.PenStyle = psSolid;
    // 5: rivers
    if (type == 8) {
        // Rivers are hidden below 0.15, dotted up to 0.3 and solid from there.
        if (z < 0.15) return st;
        if (z < 0.3) st.PenStyle = psDot;
    }
    // 6
    const bool keepsOutline = type == 0 || type == 4 || type == 8 || type == 20 ||
                              (type >= 31 && type <= 33) || (type >= 101 && type <= 104) ||
                              (type >= 200 && type <= 208);
    // Step 10 can switch the outline back on, as it does for type 19 at any zoom.
    if (z < 0.3 && !keepsOutline) st.PenStyle = psClear;
    // 7
    if (!outlineOnly) {
        if (c.Physis) pen = u;
        if (type > 0 && !(type == 20 && c.DL && !c.Physis)) pen = t;
        // Comes last so that types above 200 get the shared border colour instead of their own
        // fill colour.
        if (type > 200) pen = PoliticalEntry(8);
    }
    // 8
    if (type == 0) {
        // From here on type 0 counts as type 2 and reaches case 2 below; the outline test above
        // still saw it as 0.
        type = 2;
        t = fill = u;
        if (allOff) pen = o;
    }
    // 9
    if (outlineOnly) {
        st.PenWidth = (type == 101 || type == 102) && z > 0.2 ? 2 : 1;
        pen = t;
    }
    // 10: outlines that blend into the terrain around them.
    auto blend = [&](int width) {
        // Uses neighbour as it stands at the call, so a case that replaces it must do so first.
        // The replacement also reaches the caller.
        pen = MapBlendColour(fill, neighbour);
        st.PenStyle = psSolid;
        st.PenWidth = width;
    };
    const bool ph = c.Physis;
    // A match means that the polygon borders on a related terrain: type 5 beside type 6 gets an
    // outline halfway between the two colours instead of a hard edge.
    switch (type) {
    case 2:
        if (z > 0.3 && wf < 0.2 && Matches(14, neighbour, ph)) blend(1);
        break;
    case 3:
        if (z > 0.3) {
            neighbour = MapTypeColour(2, ph);
            blend(2);
        }
        break;
    case 4:
        if (z > 0.3 && wf < 0.2) {
            if (Matches(5, neighbour, ph) || Matches(6, neighbour, ph)) {
                blend(1);
            } else if (wf < 0.01) {
                // Very small areas without a matching neighbour are treated as lying in type 2.
                neighbour = MapTypeColour(2, ph);
                blend(2);
            }
        }
        break;
    case 5:
        if (z > 0.3 && (Matches(2, neighbour, ph) || Matches(4, neighbour, ph) || Matches(6, neighbour, ph)))
            blend(1);
        break;
    case 6:
        if (z > 0.3 && wf < 0.15) {
            // An unrelated neighbour is replaced by type 4's colour, so small areas of this type
            // are blended in either case.
            if (!Matches(4, neighbour, ph) && !Matches(5, neighbour, ph) && !Matches(7, neighbour, ph))
                neighbour = MapTypeColour(4, ph);
            blend(1);
        }
        break;
    case 7:
    case 11:
    case 12: {
        // The related types follow the order 6, 7, 11, 12, 13, so type 7 looks at 6 and 11.
        const int a = type == 7 ? 6 : type == 11 ? 7 : 11;
        const int b = type == 7 ? 11 : type == 11 ? 12 : 13;
        if (z > 0.3 && wf < 0.15 && (Matches(a, neighbour, ph) || Matches(b, neighbour, ph))) blend(1);
        break;
    }
    case 9:
    case 13:
        if (z > 0.3) {
            pen = MapScaleColour(fill, 0.92);
            st.PenStyle = psSolid;
        }
        break;
    case 14:
        if (wf < 0.15) {
            neighbour = MapTypeColour(15, ph);
            blend(WidthByZoom(z));
        }
        break;
    case 15:
    case 16:
    case 17:
    case 18:
        if (Matches(type - 1, neighbour, ph) || Matches(type + 1, neighbour, ph)) blend(WidthByZoom(z));
        break;
    case 19:
        neighbour = MapTypeColour(18, ph);
        blend(WidthByZoom(z));
        break;
    case 31:
        st.PenWidth = z < 0.06 ? 1 : z < 0.3 ? 2 : 3;
        st.PenStyle = psSolid;
        break;
    case 32:
        st.PenWidth = z < 0.3 ? 1 : 2;
        st.PenStyle = psSolid;
        break;
    case 33:
        if (z < 0.06) return st;
        st.PenWidth = 1;
        st.PenStyle = psSolid;
        break;
    default:
        if (type >= 21 && type <= 30 && wf < 0.1 &&
            (Matches(type - 1, neighbour, ph) || Matches(type + 1, neighbour, ph)))
            blend(WidthByZoom(z));
        break;
    }
    // 11
    if (shadow) fill = pen = MapScaleColour(fill, 0.85);
    // 12
    if (c.BrightnessFactor > 0.1) {
        fill = MapScaleColour(fill, c.BrightnessFactor);
        pen = MapScaleColour(pen, c.BrightnessFactor);
    }
    // 13
    if (mode == 1) {
        // Set after shadow and brightness, so the marking stays pure red.
        pen = clRed;
        st.PenWidth = 1;
        st.PenStyle = psSolid;
    } else if (mode == 2) {
        fill = pen = clRed;
        st.PenWidth = 1;
        st.PenStyle = psSolid;
        st.LineFromCorner = true;
    }
    if (type == 200) st.LineFromCorner = true;
    st.PenColour = pen;
    st.BrushColour = fill;
    // Fewer than three points leave the shape at mpsNone.
    if (points >= 3)
        st.Shape =
            outlineOnly || type == 8 || (type >= 31 && type <= 33) || mode != 0 ? mpsPolyline : mpsFilled;
    return st;
}
