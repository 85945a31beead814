// The short system sound the program gives for something noteworthy (a new entity in the QSO
// entry), where the original asked the desktop for its default sound.
#pragma once

// Sounds the desktop's beep; without a running application nothing is heard. A hook, when set,
// is called instead (tests count the beeps).
void MessageBeep();
extern void (*MessageBeepHook)();
