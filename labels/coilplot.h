// The point-by-point plot of the designer's coil, kept to what can be seen.
//
// A coil of h pixels height is plotted in h * k steps (k = 100, 2 while it is dragged): step i stands
// at the phase a = frac(i / (P * k)) * 2 pi of its winding (P = (h - 2) / windings pixels per winding)
// at xs = nearest(r cos a - cos aH * r sin a) + w / 2, ys = nearest(i / k + cos aV * r sin a), with the
// loop radius r = (w - (pen + 1)) / 2; each point that is not left of or above the box is a diagonal
// run of pen pixels, (xs + j, ys + j) for j = 0 .. pen - 1.
//
// The work is kept to the area: only the steps whose rows and phases can put a point near it are
// worked out, and the runs are merged before anything is drawn, so that a coil metres high or wide,
// or a pen of hundreds of pixels, costs what its visible part costs. The pixels set are exactly those
// of the plain plot.
#pragma once

#include <functional>

struct TCoilPlotShape {
    int Width = 0;                        // w, pixels
    int Height = 0;                       // h, pixels
    int Pen = 1;                          // pen width, pixels
    long double AngleH = 90, AngleV = 45; // degrees
    long double Windings = 4;
    int StepsPerPixel = 100; // k
};

// Where the plot goes: the coil's top-left at (OriginX, OriginY); only pixels with Left <= x < Right
// and Top <= y < Bottom are set.
struct TCoilPlotArea {
    long long OriginX = 0, OriginY = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Sets the coil's pixels in the area: fill(x, y, n) for each run of n pixels of row y from x on, row
// after row. Returns the number of steps worked out (the measure of the work done).
long long PlotCoil(const TCoilPlotShape& coil, const TCoilPlotArea& area,
                   const std::function<void(int x, int y, int n)>& fill);
