// The text object of the label designer: one line of text in a box of four corners that may be
// rotated, with up to four optional texts chosen by conditions, a text asked at print time and a QSO
// row from which on it shows.
//
// Stream part (encodings of labelstream.h), followed by the base part of TKdShape:
//   tag ('T'), FontColor int32, FontHeight double, FontName string, FontStyle byte, Text string,
//   AskAtPrint flag, P1..P4 as 8 doubles, TextConditions 1..4 (condition lists), OptionalTexts 1..4
//   (strings), version int32 (7); version >= 2: FontWidth double; >= 3: SlashedZero flag;
//   >= 7: TextRow int32.
// A text object with an empty text writes nothing, not even its tag.
#pragma once

#include "labels/kdrect.h"

#include <array>

// The question for a text asked at print time (the print run's text dialog). Returns true and sets
// text when the operator confirmed. nullptr while that dialog does not exist: nothing is asked.
extern bool (*AskLabelTextHook)(TLabelObject* object, std::string& text);

// The font of a text at an escapement (tenths of a degree, counter-clockwise), with a cell height
// and an average character width in pixels (0: the font's own width).
TGdiFont CreateRotatedFont(const std::string& name, TFontStyles style, TColor color, int escapement,
                           int cellHeight, int width);
// Pixel width and height of a text's cell in a font, unrotated, at screen resolution; 0 x 0 while no
// GUI application runs (nothing can be measured then).
TPoint MeasureFontText(const TGdiFont& font, const std::string& text);

class TKdLabel : public TKdShape {
public:
    explicit TKdLabel(TLabelContainer* owner);

    bool SlashedZero = false;
    long double FittedWidth = 0;
    TFontStyles FontStyle = 0;
    TColor FontColor = clBlack;
    std::string FontName = "Arial";
    long double FontHeight = 5;
    long double FontWidth = 0;
    TMmPoint Corners[4];
    std::string Text = "|";
    bool AskAtPrint = false;
    std::array<TConditionList, 4> TextConditions;
    std::array<std::string, 4> OptionalTexts;
    int32_t TextRow = 0;
    bool RowHidden = false;

    virtual char StreamTag() const { return 'T'; }

    long double GetLeftMm() const override;
    long double GetTopMm() const override;
    long double GetRightMm() const override;
    long double GetBottomMm() const override;
    void SetLeftMm(long double v) override;
    void SetTopMm(long double v) override;
    void SetRightMm(long double v) override;
    void SetBottomMm(long double v) override;
    void SetAngle(long double a) override;
    void SetSelected(bool value) override;
    void DragCreateTo(int x, int y) override { (void)x, (void)y; }
    void RecalcPixelsH() override;
    void RecalcPixelsV() override;
    std::unique_ptr<TKdShape> CreateCopy(int x, int y, bool atPosition) const override;
    void PaintTo(TGdiCanvas& canvas, int mode, int dx, int dy) override;
    bool WriteToStream(uint8_t* buffer, int32_t& pos, bool measureOnly) override;
    bool ReadFromStream(const uint8_t* buffer, int32_t& pos, int32_t length) override;
    bool AsksTextAtPrint() const override { return AskAtPrint && !PrintDecided; }
    void AskText() override { AskTextNow(); }
    // Each of the first three fits the box to the text again.
    void SetFontSize(long double h) override;
    void SetFontName(const std::string& name) override;
    void SetFontStyle(TFontStyles style) override;
    void SetFontColor(TColor color) override { FontColor = color; }
    // After a change of text or font: the box takes the text's size in the font.
    virtual void FitBoxToText();
    // After the box was resized: the character height and width fill the box.
    void FitTextToBox() override;
    // Pixel width and height of Text in the object's font at escapement 0 (screen).
    void MeasureText(int& width, int& height) const;
    // FontWidth in pixels; a set width never rounds to 0, which would mean the natural width.
    int CharWidthPixels(bool screen) const;

    void MoveLeftEdge(long double d);
    void MoveTopEdge(long double d);
    void MoveRightEdge(long double d);
    void MoveBottomEdge(long double d);
    void RotateCorners();
    // The escapement of the text from the direction of P1 to P2, 0 to 3599.
    int Escapement() const;
    // On a print page: the first optional text whose conditions hold; true when one was taken (or
    // the object had decided before).
    bool ChooseOptionalText();
    bool AskTextNow();
    void UpdateRowVisibility(int32_t row);
    // What is drawn: "0" as the slashed zero when asked for, a last "|" as a blank unless selected.
    std::string PaintedText() const;

protected:
    void CopyTextFrom(const TKdLabel& source);
};
