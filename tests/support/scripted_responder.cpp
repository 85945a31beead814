/*
 * Plays back a queue of prepared answers in place of the user. The Answer... and RunModal calls
 * append to the queue, and each request logs itself, compares its kind with the front entry and
 * takes that entry off only when the kinds match. A request of another kind fails the test and
 * leaves the entry waiting, so AllAnswered() then stays false as well. The constructor puts the
 * object in front of the current responder and the destructor restores that one, so nested
 * responders have to end in reverse order.
 */
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

TScriptedResponder::TScriptedResponder() { Previous = InstallResponder(this); }

TScriptedResponder::~TScriptedResponder() { InstallResponder(Previous); }

void TScriptedResponder::AnswerButton(const std::string& buttonCaption) {
    Script.push_back({.Kind = "message", .Button = buttonCaption});
}

// An index of 0 or more takes precedence over a caption; a negative one falls through to the
// search by the empty caption.
void TScriptedResponder::AnswerIndex(int index) { Script.push_back({.Kind = "message", .Index = index}); }

void TScriptedResponder::AnswerModal(int modalResult, std::function<void()> fill) {
    Script.push_back({.Kind = "modal", .ModalResult = modalResult, .Fill = std::move(fill)});
}

void TScriptedResponder::RunModal() { Script.push_back({.Kind = "modal", .RunReal = true}); }

void TScriptedResponder::AnswerFile(const std::string& fileName) {
    Script.push_back({.Kind = "file", .FileName = fileName});
}

int TScriptedResponder::Message(const TMessageRequest& request) {
    // Logged before the script is checked, so Shown() holds unexpected boxes too.
    Log.push_back({"message", request.Caption, request.Text, request.Icon, request.Buttons});
    if (Script.empty() || Script.front().Kind != "message") {
        ADD_FAILURE() << "unexpected modal: " << request.Text;
        return -1;
    }
    // Copied before the pop, which destroys the queue's own entry.
    TAnswer answer = Script.front();
    Script.pop_front();
    if (answer.Index >= 0) return answer.Index;
    // The caption must match exactly, with its "&"; of two equal captions the first wins.
    for (size_t i = 0; i < request.Buttons.size(); ++i)
        if (request.Buttons[i] == answer.Button) return static_cast<int>(i);
    ADD_FAILURE() << "scripted button \"" << answer.Button << "\" not offered for: " << request.Text;
    return -1;
}

int TScriptedResponder::Modal(const TModalRequest& request) {
    Log.push_back({"modal", request.FormName, request.Caption, TMsgIcon::None, {}});
    if (Script.empty() || Script.front().Kind != "modal") {
        ADD_FAILURE() << "unexpected modal: " << request.FormName;
        return mrCancel;
    }
    TAnswer answer = Script.front();
    Script.pop_front();
    // The real window runs only if the request brings an Execute routine; without one the answer
    // is a cancel.
    if (answer.RunReal) return request.Execute ? request.Execute() : mrCancel;
    // The entry is already off the queue here, so a box that fill itself brings up is answered by
    // the next entry.
    if (answer.Fill) answer.Fill();
    return answer.ModalResult;
}

bool TScriptedResponder::FileDialog(const TFileDialogRequest& request, std::string& fileName) {
    Log.push_back({"file", request.Title, request.Filter, TMsgIcon::None, {}});
    if (Script.empty() || Script.front().Kind != "file") {
        ADD_FAILURE() << "unexpected modal: file dialog " << request.Title;
        return false;
    }
    TAnswer answer = Script.front();
    Script.pop_front();
    // An empty name stands for cancel and leaves the caller's fileName untouched.
    if (answer.FileName.empty()) return false;
    fileName = answer.FileName;
    return true;
}

std::vector<std::string> TScriptedResponder::Texts() const {
    std::vector<std::string> texts;
    for (const auto& s : Log)
        if (s.Kind == "message") texts.push_back(s.Text);
    return texts;
}
