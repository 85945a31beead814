// The operator's standard boxes and the choice between a German and an English text. Both boxes go
// through the responder (core/responder.h), so tests see their exact texts.
#pragma once

#include <string>

// The German text when ProgLanguage is 1, else the English one.
std::string LangStr(const std::string& germanText, const std::string& englishText);
// Information box: caption "Information", one button "OK". Also used for warnings and errors.
void ShowInfo(const std::string& text);
// Question box: caption "Bestätigung", buttons "&Ja" and "&Nein"; true for "&Ja".
bool AskYesNo(const std::string& text);
