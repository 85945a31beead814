// A window's progress bar and label as the progress reports of the lower layers see them.
#pragma once

#include "core/progress.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/stdctrls2.h"

// Passes progress calls on to a TProgressBar, so that code reporting through TProgressBarControl
// needs no knowledge of the window's own control.
class TProgressBarAdapter : public TProgressBarControl {
public:
    explicit TProgressBarAdapter(TProgressBar& bar) : Bar(bar) {}
    void SetMin(int32_t value) override { Bar.SetMin(value); }
    void SetMax(int32_t value) override { Bar.SetMax(value); }
    void SetPosition(int32_t value) override { Bar.SetPosition(value); }
    void SetVisible(bool visible) override { Bar.SetVisible(visible); }

private:
    // Held by reference, not owned: the bar must outlive the adapter.
    TProgressBar& Bar;
};

// The same forwarding for a label's text and visibility; the label, too, must outlive its adapter.
class TProgressLabelAdapter : public TProgressLabelControl {
public:
    explicit TProgressLabelAdapter(TLabel& label) : Label(label) {}
    void SetCaption(const std::string& caption) override { Label.SetCaption(caption); }
    void SetVisible(bool visible) override { Label.SetVisible(visible); }
    void Repaint() override { Label.Repaint(); }

private:
    TLabel& Label;
};
