// Colours and styles of the map polygons: the colour of each polygon type from the three palettes,
// colour scaling and blending, and the pen and brush of one polygon by type, zoom and layer choice.
#pragma once

#include "platform/vcl/graphics.h"

#include <cstdint>

class QColor;

// Entry k of the current scheme of each palette.
TColor PoliticalEntry(int k);
TColor PhysicalEntry(int k);
TColor DlEntry(int k);

// -1: the polygon is not drawn.
TColor MapTypeColour(int type, bool physis);
TColor MapScaleColour(TColor colour, double factor);
TColor MapBlendColour(TColor a, TColor b);
// The RGB of a map colour (palette flag and system colours resolved).
QColor MapQColor(TColor colour);

// What a drawing knows of the slot and its layer boxes.
struct TMapPolygonContext {
    int Slot = 1;
    double Zoom = 0.05;
    uint8_t Projection = 0;
    bool Politisch = true;
    bool DL = false;
    bool Physis = false;
    double BrightnessFactor = 0;
};

enum TMapPolygonShape { mpsNone, mpsFilled, mpsPolyline };

struct TMapPolygonStyle {
    TMapPolygonShape Shape = mpsNone;
    TColor PenColour = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TColor BrushColour = clWhite;
    // Mode 2 and type 200: a red line from the corner (0,0) to the first point.
    bool LineFromCorner = false;
};

// Mode 0 normal, 1 the slot's entity (red outline), 2 the selected region (red). neighbour is the
// colour under the polygon's lower right corner; some outline rules replace it.
TMapPolygonStyle MapPolygonStyle(const TMapPolygonContext& context, int type, int mode, bool shadow,
                                 bool outlineOnly, double widthFraction, TColor& neighbour, int points);
