// Text set along an ellipse (the rim of a round stamp). Angles in radians, 0 to the right of the
// centre, growing counter-clockwise on the label.
//
// Stream part, followed by the base part of TKdShape (which carries the box as its four edges):
//   tag 'O', FontColor int32, FontSize double (mm), FontName string, FontStyle byte, Text string,
//   StartAngle double, Spacing double, EndAngle double, Upright flag, version int32 (7).
#pragma once

#include "labels/kdboxshapes.h"

class TKdRotLab : public TKdBoxShape {
public:
    using TKdBoxShape::TKdBoxShape;

    TColor FontColor = clBlack;
    long double FontSize = 5;
    std::string FontName = "Arial";
    TFontStyles FontStyle = 0;
    std::string Text;
    long double StartAngle = 0;
    // Where the last character is to stand; 0 while not yet set.
    long double EndAngle = 0;
    bool Grown = false;
    bool Shrunk = false;
    long double Spacing = 0;
    // "Zeichen aufrecht": upright on the upper arc; otherwise hanging from the lower arc.
    bool Upright = false;
    // The ellipse's pixel size at the previous paint; after a read the first paint fits the text.
    int32_t LastPixelWidth = 0;
    int32_t LastPixelHeight = 0;
    static constexpr int32_t UnknownPixelSize = 100000;

    // The text keeps no rotation of its own: the angle moves where it starts (and where it ends).
    void SetAngle(long double a) override;
    // After the text, its font, the spacing or the direction changed: the next paint at the present
    // size fixes EndAngle anew, and a kept fit no longer applies.
    void TextChanged();
    void SetSelected(bool value) override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    // The ellipse and the characters along it.
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    // A new font ends the text elsewhere on the arc.
    void SetFontSize(long double h) override {
        FontSize = h;
        TextChanged();
    }
    void SetFontName(const std::string& name) override {
        FontName = name.substr(0, 255);
        TextChanged();
    }
    void SetFontStyle(TFontStyles style) override {
        FontStyle = style;
        TextChanged();
    }
    void SetFontColor(TColor color) override { FontColor = color; }

private:
    void DrawCharacters(TGdiCanvas& canvas, bool screen, int ox, int oy, long double a, long double b, int W,
                        int H);
    // The cell that the last fitting paint found, for the ellipse's pixel size it was found for, so
    // that later paints at that size draw the fitted text rather than FontSize again. Not stored.
    bool FitKept = false;
    bool FitForScreen = true;
    int FitPixelWidth = 0;
    int FitPixelHeight = 0;
    int FitCellHeight = 0;
    int FitCellWidth = 0;
};
