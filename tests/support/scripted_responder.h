// Test stand-in for the responder: answers message boxes, modal windows and file dialogs from a
// script, in order, and records everything shown. Anything unscripted fails the test at once
// ("unexpected modal: <text>") and answers as if the box was closed, so no test can block.
#pragma once

#include "core/responder.h"

#include <deque>
#include <string>
#include <vector>

class TScriptedResponder final : public TResponder {
public:
    struct TShown {
        std::string Kind; // "message", "modal", "file"
        std::string Caption;
        std::string Text;
        TMsgIcon Icon = TMsgIcon::None;
        std::vector<std::string> Buttons;
    };

    TScriptedResponder();
    ~TScriptedResponder() override;
    TScriptedResponder(const TScriptedResponder&) = delete;
    TScriptedResponder& operator=(const TScriptedResponder&) = delete;

    // Answers the next message box with the button of this caption (e.g. "&Ja") or index.
    void AnswerButton(const std::string& buttonCaption);
    void AnswerIndex(int index);
    // Answers the next modal window: runs `fill` (may be empty) instead of the real window's loop
    // and returns the modal result.
    void AnswerModal(int modalResult, std::function<void()> fill = {});
    // Runs the next modal window for real (its Execute routine).
    void RunModal();
    // Answers the next file dialog with this name, or cancels it when empty.
    void AnswerFile(const std::string& fileName);

    int Message(const TMessageRequest& request) override;
    int Modal(const TModalRequest& request) override;
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override;

    const std::vector<TShown>& Shown() const { return Log; }
    // The texts of all message boxes shown, in order.
    std::vector<std::string> Texts() const;
    bool AllAnswered() const { return Script.empty(); }

private:
    struct TAnswer {
        std::string Kind;
        std::string Button;
        int Index = -1;
        int ModalResult = 0;
        bool RunReal = false;
        std::function<void()> Fill;
        std::string FileName;
    };
    std::deque<TAnswer> Script;
    std::vector<TShown> Log;
    TResponder* Previous = nullptr;
};
