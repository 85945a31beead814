// A group box and a progress bar.
#pragma once

#include "platform/vcl/controls.h"

class QGroupBox;
class QProgressBar;

// A frame with a caption around a group of controls; the controls are created with it as parent.
class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TWinControl* parent);
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);

private:
    std::string FCaption;
};

class TProgressBar : public TControl {
public:
    explicit TProgressBar(TWinControl* parent);
    int Min() const;
    int Max() const;
    int Position() const;
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);

private:
    QProgressBar* Bar() const;
};
