/*
 * Puts a QGroupBox and a QProgressBar behind the control classes; the bar's range and value live
 * in the Qt widget alone.
 */
#include "platform/vcl/stdctrls2.h"

#include "platform/vcl/qtext.h"

#include <QGroupBox>
#include <QProgressBar>

TGroupBox::TGroupBox(TWinControl* parent) : TWinControl(parent, new QGroupBox) {}

void TGroupBox::SetCaption(const std::string& caption) {
    // Kept apart from the title, which holds the converted text, so Caption() returns exactly what
    // was set.
    FCaption = caption;
    static_cast<QGroupBox*>(Handle())->setTitle(CaptionToQt(caption));
}

TProgressBar::TProgressBar(TWinControl* parent) : TControl(parent, new QProgressBar) {
    Bar()->setRange(0, 100);
    Bar()->setValue(0);
}

QProgressBar* TProgressBar::Bar() const {
    return static_cast<QProgressBar*>(Handle());
}
int TProgressBar::Min() const {
    return Bar()->minimum();
}
int TProgressBar::Max() const {
    return Bar()->maximum();
}
int TProgressBar::Position() const {
    return Bar()->value();
}
void TProgressBar::SetMin(int value) {
    Bar()->setMinimum(value);
}
void TProgressBar::SetMax(int value) {
    Bar()->setMaximum(value);
}
void TProgressBar::SetPosition(int value) {
    // Qt ignores a value outside the range, so widen the limits before setting a position beyond
    // them.
    Bar()->setValue(value);
}
