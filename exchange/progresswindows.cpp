/*
 * Shows the progress of a copy in one of two windows, behind the common TCopyProgress interface.
 * OpenCopyProgressWindow picks the adapter from the Floppy flag, and the adapter fills in the
 * texts and shows its form at once. Later calls set a label or the bar and repaint that control
 * directly, so progress shows even while the copy keeps the thread busy. Each adapter holds its
 * form by value, so the window lives exactly as long as the object.
 */
#include "exchange/progresswindows.h"

#include "platform/vcl/graphics.h"

namespace {

// Bar range shared by SetMax, Step and SetPercent, which must agree on it.
constexpr int FloppySteps = 27;
// Must stay above 1, since painting divides by AnimationFrames - 1.
constexpr int AnimationFrames = 12;

// A folder as the copy animation draws it.
void DrawFolder(TCanvas& canvas, int x, int y) {
    // Colours are in blue-green-red order: this is a yellow fill, the pen below a brown outline.
    canvas.Brush.Color = 0x4AC8F0;
    canvas.Pen.Color = 0x206080;
    canvas.Rectangle(x, y + 6, x + 44, y + 36);
    canvas.Rectangle(x, y, x + 18, y + 7);
}

class TFloppyProgress final : public TCopyProgress {
public:
    explicit TFloppyProgress(const TCopyProgressTexts& texts) {
        Window.SetCaption(texts.Caption);
        Window.Label1.SetCaption(texts.Label1);
        Window.Label2.SetCaption(texts.Label2);
        Window.Label3.SetCaption(texts.Label3);
        Window.Label4.SetCaption(texts.Label4);
        Window.Show();
        Window.Repaint();
    }
    void SetFileText(const std::string& text) override {
        Window.Label2.SetCaption(text);
        Window.Label2.Repaint();
    }
    void Step() override {
        // Positions run from 0 to 27, then start again at 0, so any number of steps keeps the bar
        // moving.
        Window.ProgressBar1.SetPosition((Window.ProgressBar1.Position() + 1) % (FloppySteps + 1));
        Window.Advance();
    }
    void SetPercent(int percent) override {
        // Scales percent to the bar's steps, rounding down: 50 gives 13, 100 gives 27, below 4
        // stays at 0.
        Window.ProgressBar1.SetPosition(percent * FloppySteps / 100);
        Window.Advance();
    }

private:
    TBackRestAusgabeQv3 Window;
};

class TAutobackupProgress final : public TCopyProgress {
public:
    explicit TAutobackupProgress(const TCopyProgressTexts& texts) {
        Window.SetCaption(texts.Caption);
        Window.Label1.SetCaption(texts.Label1);
        Window.Show();
        Window.Repaint();
    }
    void SetFileText(const std::string& text) override {
        Window.Label1.SetCaption(text);
        Window.Label1.Repaint();
    }
    // Single steps leave this bar alone; it moves through SetPercent only.
    void Step() override {}
    void SetPercent(int percent) override {
        Window.ProgressBar1.SetPosition(percent);
        Window.ProgressBar1.Repaint();
    }

private:
    TFortschrittAusgabe Window;
};

} // namespace

TBackRestAusgabeQv3::TBackRestAusgabeQv3() {
    SetName("BackRestAusgabeQv3");
    SetCaption("Datensicherung");
    SetPosition(poScreenCenter);
    SetClientSize(420, 190);
    Animate1.SetName("Animate1");
    Animate1.SetBounds(60, 8, 300, 50);
    Animate1.OnPaint = BindEvent(this, &TBackRestAusgabeQv3::Animate1Paint);
    Label1.SetName("Label1");
    Label1.SetBounds(12, 66, 396, 17);
    Label2.SetName("Label2");
    Label2.SetBounds(12, 86, 396, 17);
    Label2.Font().SetStyle(fsBold);
    Label3.SetName("Label3");
    Label3.SetBounds(12, 106, 396, 17);
    Label4.SetName("Label4");
    Label4.SetBounds(12, 126, 396, 17);
    Label4.Font().SetStyle(fsBold);
    ProgressBar1.SetName("ProgressBar1");
    ProgressBar1.SetBounds(12, 156, 396, 20);
    ProgressBar1.SetMax(FloppySteps);
    DoCreate();
}

void TBackRestAusgabeQv3::Advance() {
    Frame = (Frame + 1) % AnimationFrames;
    Animate1.Repaint();
    ProgressBar1.Repaint();
}

// Two folders and a sheet flying from the left one to the right one.
void TBackRestAusgabeQv3::Animate1Paint(TObject*) {
    TCanvas& canvas = Animate1.Canvas();
    canvas.Brush.Color = Color();
    canvas.FillRect(TRect{0, 0, Animate1.Width(), Animate1.Height()});
    DrawFolder(canvas, 4, 10);
    DrawFolder(canvas, Animate1.Width() - 48, 10);
    const int span = Animate1.Width() - 48 - 40;
    // Frame 0 puts the sheet at 30, over the left folder; with a width of 300, frame 11 puts it at
    // 242, reaching into the right one.
    const int x = 30 + span * Frame / (AnimationFrames - 1);
    // A parabola, zero at both ends: frames 5 and 6 give 20, so the sheet rises 10 pixels in
    // mid-flight.
    const int lift = (Frame * (AnimationFrames - 1 - Frame)) * 2 / 3;
    canvas.Brush.Color = clWhite;
    canvas.Pen.Color = clBlack;
    canvas.Rectangle(x, 14 - lift / 2, x + 16, 34 - lift / 2);
}

TFortschrittAusgabe::TFortschrittAusgabe() {
    SetName("FortschrittAusgabe");
    SetCaption("Datensicherung");
    SetPosition(poScreenCenter);
    SetClientSize(420, 90);
    Label1.SetName("Label1");
    Label1.SetBounds(12, 14, 396, 17);
    ProgressBar1.SetName("ProgressBar1");
    ProgressBar1.SetBounds(12, 44, 396, 20);
    ProgressBar1.SetMax(100);
    DoCreate();
}

std::unique_ptr<TCopyProgress> OpenCopyProgressWindow(const TCopyProgressTexts& texts) {
    if (texts.Floppy) return std::make_unique<TFloppyProgress>(texts);
    return std::make_unique<TAutobackupProgress>(texts);
}
