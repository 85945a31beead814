/*
 * Holds the two progress hooks, null at start, so test each pointer before calling it.
 */
#include "core/progress.h"

TProgressBarControl* (*GetProgressBar)() = nullptr;
TProgressLabelControl* (*GetProgressLabel)() = nullptr;
