// The help of the program. There is no help viewer on this system: every help call tells the operator
// so in an information box.
#pragma once

#include <cstdint>

extern const char* const HelpNotAvailableText;

// A help topic by its number.
void ShowHelpTopic(int32_t topic);
// The help's topic dialog.
void ShowHelpContents();
