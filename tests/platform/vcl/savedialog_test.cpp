// The save dialog's question before it replaces a file, answered from a script.
#include "platform/vcl/dialogs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Answers file dialogs and questions from a script and records every request.
class TSaveScript final : public TResponder {
public:
    // Installed for the object's lifetime; objects must end in the reverse order of their creation
    // for the right responder to come back.
    TSaveScript() { Previous = InstallResponder(this); }
    ~TSaveScript() override { InstallResponder(Previous); }
    // A copy would put Previous back a second time when it is destroyed.
    TSaveScript(const TSaveScript&) = delete;
    TSaveScript& operator=(const TSaveScript&) = delete;

    std::deque<std::string> Files;   // "" cancels
    std::deque<std::string> Answers; // button captions
    std::vector<TFileDialogRequest> Dialogs;
    std::vector<TMessageRequest> Questions;

    // The request is recorded before anything else, so unanswered questions count too. An answer
    // is turned into the index of the button with that caption; -1 stands for an empty script or a
    // caption the box does not have.
    int Message(const TMessageRequest& request) override {
        Questions.push_back(request);
        if (Answers.empty()) return -1;
        const std::string answer = Answers.front();
        Answers.pop_front();
        for (size_t i = 0; i < request.Buttons.size(); ++i)
            if (request.Buttons[i] == answer) return static_cast<int>(i);
        return -1;
    }
    int Modal(const TModalRequest&) override { return mrCancel; }
    // An empty entry is used up and cancels once, so the next dialog gets the next entry. On
    // cancelling fileName is left untouched.
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        Dialogs.push_back(request);
        if (Files.empty() || Files.front().empty()) {
            if (!Files.empty()) Files.pop_front();
            return false;
        }
        fileName = Files.front();
        Files.pop_front();
        return true;
    }

private:
    TResponder* Previous = nullptr;
};

TEST(SaveDialog, AsksBeforeReplacingAnExistingFile) {
    TTempDir dir;
    const std::string existing = dir.File("DL1ABC.STF");
    const std::string fresh = dir.File("DL1ABC_WAG.STF");
    // The content is the mark read back at the end of the test.
    std::ofstream(existing) << "DTC";
    const std::string folder = dir.File("busy.STF");
    std::filesystem::create_directory(folder);

    struct TCase {
        const char* What;
        std::vector<std::string> Files, Answers;
        bool Chosen;
        std::string Result;
        // The numbers of dialogs and questions expected: a refused replacement followed by another
        // name takes 2 dialogs and 1 question.
        size_t Dialogs, Questions;
    };
    const TCase cases[] = {
        {"new file", {fresh}, {}, true, fresh, 1, 0},
        {"cancelled", {""}, {}, false, "", 1, 0},
        {"replace", {existing}, {"&Ja"}, true, existing, 1, 1},
        {"not replaced, cancelled", {existing, ""}, {"&Nein"}, false, "", 2, 1},
        {"not replaced, other name", {existing, fresh}, {"&Nein"}, true, fresh, 2, 1},
        {"question closed", {existing, ""}, {}, false, "", 2, 1},
        // A folder is no file to replace; its writer reports that it cannot create the file.
        {"folder", {folder}, {}, true, folder, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new script for each case starts with empty records and restores the earlier responder
        // when the case ends.
        TSaveScript script;
        script.Files.assign(c.Files.begin(), c.Files.end());
        script.Answers.assign(c.Answers.begin(), c.Answers.end());
        // Save is not set here, yet each dialog shown must have it, so ExecuteSaveDialog has to
        // set it.
        TFileDialogRequest request;
        request.Filter = "STF-Datei (*.STF)|DL1ABC.STF";
        request.FileName = "DL1ABC.STF";
        std::string fileName;
        EXPECT_EQ(ExecuteSaveDialog(request, fileName), c.Chosen);
        EXPECT_EQ(fileName, c.Result);
        // Stops the test if a dialog is missing, since the second one is read by index below.
        ASSERT_EQ(script.Dialogs.size(), c.Dialogs);
        EXPECT_EQ(script.Questions.size(), c.Questions);
        for (const TFileDialogRequest& shown : script.Dialogs)
            EXPECT_TRUE(shown.Save);
        // After "Nein" the dialog opens again on the name that was refused.
        if (c.Dialogs > 1 && c.Questions > 0) {
            EXPECT_EQ(script.Dialogs[1].FileName, existing);
        }
        if (c.Questions > 0) {
            const TMessageRequest& q = script.Questions[0];
            EXPECT_EQ(q.Text, "DL1ABC.STF existiert bereits. Ersetzen?");
            EXPECT_EQ(q.Buttons, (std::vector<std::string>{"&Ja", "&Nein"}));
            // Index 1 is "&Nein", so confirming the default does not replace the file.
            EXPECT_EQ(q.DefaultButton, 1);
        }
    }
    // Even the case answered with "&Ja" leaves the content alone: the dialog only yields a name,
    // and writing is up to the caller.
    std::ifstream in(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "DTC");
}

} // namespace
