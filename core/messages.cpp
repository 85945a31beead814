/*
 * Builds the two boxes as responder requests; a question counts as yes only for button 0, so
 * closing the box (-1) means no.
 */
#include "core/messages.h"

#include "core/responder.h"
#include "core/settings.h"

std::string LangStr(const std::string& germanText, const std::string& englishText) {
    return ProgLanguage == 1 ? germanText : englishText;
}

void ShowInfo(const std::string& text) {
    Responder().Message({"Information", text, TMsgIcon::Information, {"OK"}, 0});
}

bool AskYesNo(const std::string& text) {
    return Responder().Message({"Best\xE4tigung", text, TMsgIcon::Question, {"&Ja", "&Nein"}, 0}) == 0;
}
