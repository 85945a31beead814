// The progress bar and its label that long operations of the lower layers report to (the index
// rebuild of a data file, for one): the window that shows them installs the two hooks, and each hook
// answers the control of the window that currently shows progress, or nullptr while there is none.
// Without a hook, or with a nullptr answer, progress is simply not shown.
#pragma once

#include <cstdint>
#include <string>

class TProgressBarControl {
public:
    virtual ~TProgressBarControl() = default;
    virtual void SetMin(int32_t value) = 0;
    virtual void SetMax(int32_t value) = 0;
    virtual void SetPosition(int32_t value) = 0;
    virtual void SetVisible(bool visible) = 0;
};

class TProgressLabelControl {
public:
    virtual ~TProgressLabelControl() = default;
    virtual void SetCaption(const std::string& caption) = 0; // Windows-1252
    virtual void SetVisible(bool visible) = 0;
    // Draws the label at once, before the operation goes on.
    virtual void Repaint() = 0;
};

extern TProgressBarControl* (*GetProgressBar)();
extern TProgressLabelControl* (*GetProgressLabel)();
