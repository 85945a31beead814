// The responder: the one door through which the program shows a message box, asks a question,
// runs a modal window or asks for a file name.
//
// Every caller in every layer goes through `Responder()`; the GUI programs install the Qt
// implementation (platform/vcl), which shows real dialogs. Tests install a scripted responder
// that answers in order and records what was shown, so no test can block on a dialog.
// Texts are Windows-1252 bytes, as everywhere in the program; the implementation converts them.
// Single-threaded: called from the GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class TMsgIcon { None, Information, Warning, Error, Question };

// One message box: caption, text, icon and the button captions in order ("&Ja", "&Nein").
struct TMessageRequest {
    std::string Caption;
    std::string Text;
    TMsgIcon Icon = TMsgIcon::None;
    std::vector<std::string> Buttons;
    int DefaultButton = 0; // index into Buttons
};

// A modal window: its name (the form's class name, e.g. "TLogbuchwahl") and the routine that runs it
// for real and returns its modal result.
struct TModalRequest {
    std::string FormName;
    std::string Caption;
    std::function<int()> Execute;
};

// A file dialog. Filter is the VCL form "Text|*.ext|Text|*.ext".
struct TFileDialogRequest {
    bool Save = false;
    std::string Title;
    std::string Filter;
    // 1-based, as in the VCL: the filter the dialog opens on.
    int FilterIndex = 1;
    std::string InitialDir;
    std::string FileName;
    std::string DefaultExt;
};

class TResponder {
public:
    virtual ~TResponder() = default;
    // Returns the index of the chosen button, or -1 when the box was closed without a choice.
    virtual int Message(const TMessageRequest& request) = 0;
    // Returns the modal result of the window.
    virtual int Modal(const TModalRequest& request) = 0;
    // Returns true and sets fileName when the operator chose a file.
    virtual bool FileDialog(const TFileDialogRequest& request, std::string& fileName) = 0;
    // An open dialog in which several files may be chosen; returns true and sets fileNames (at least
    // one) when the operator chose. A responder without such a dialog asks for one file.
    virtual bool FileDialogFiles(const TFileDialogRequest& request, std::vector<std::string>& fileNames) {
        std::string fileName;
        if (!FileDialog(request, fileName)) return false;
        fileNames = {fileName};
        return true;
    }
};

// The installed responder. Before anything is installed, a plain responder answers: it writes
// the message to stderr and takes the default button, runs modal windows directly and chooses no file.
TResponder& Responder();
// Installs a responder (not owned) and returns the previous one; nullptr restores the plain one.
TResponder* InstallResponder(TResponder* responder);

// Windows-style modal results and button ids.
enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};
