/*
 * Shows the same message for every topic number; the contents call just passes 0.
 */
#include "shell/help.h"

#include "core/messages.h"

const char* const HelpNotAvailableText = "Die Hilfe ist auf diesem System nicht verf\xFCgbar.";

void ShowHelpTopic(int32_t) {
    ShowInfo(LangStr(HelpNotAvailableText, "Help is not available on this system."));
}

void ShowHelpContents() {
    ShowHelpTopic(0);
}
