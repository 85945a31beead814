/*
 * Completes typed text from a candidate list. KeyDown records the key, the following Change calls
 * Run, and Run works on the control only through the callbacks it is given, so it needs no
 * knowledge of the control's class.
 */
#include "components/kdeditauto.h"

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

void TAutoCompletion::Run(TObject* sender, const std::vector<std::string>* candidates,
                          const std::function<std::string()>& getText,
                          const std::function<void(const std::string&)>& setText,
                          const std::function<void(int start, int length)>& select) const {
    // Leaving here after a deletion also skips the case change; otherwise the removed rest would
    // come straight back.
    if (!Complete || LastKey == 8 || LastKey == 46 || !candidates || candidates->empty()) return;
    std::string typed = getText();
    if (typed.size() < MinLengthComplete) return;
    if (UpCaseText == 1 && !typed.empty()) {
        typed[0] = UpperAscii(typed[0]);
        setText(typed);
    } else if (UpCaseText == 2) {
        for (char& c : typed)
            c = UpperAscii(c);
        setText(typed);
    }
    typed = typed.substr(0, 255);
    for (const std::string& candidate : *candidates) {
        // The comparison is case-sensitive and runs after the case change.
        if (candidate.compare(0, typed.size(), typed) != 0 || candidate.size() < typed.size()) continue;
        std::string completeWith = candidate.substr(typed.size());
        bool doComplete = true;
        if (OnComplete) OnComplete(sender, LastKey, completeWith, doComplete);
        if (doComplete) {
            setText(typed + completeWith);
            // For "AB" and the candidate "ABCD" the selection starts at 2 with length 2.
            select(static_cast<int>(typed.size()), static_cast<int>(completeWith.size()));
        }
        // The first match ends the search even when the handler refuses it.
        return;
    }
}

TkdEditAuto::TkdEditAuto(TWinControl* parent) : TkdEdit(parent) {}

void TkdEditAuto::KeyDown(uint16_t& Key, TShiftState Shift) {
    TkdEdit::KeyDown(Key, Shift);
    // Stored after the inherited call, which may alter Key.
    FAuto.LastKey = Key;
}

void TkdEditAuto::Change() {
    TkdEdit::Change();
    if (FCompleting) return;
    // SetText inside Run can trigger Change again; the flag stops that recursion.
    FCompleting = true;
    FAuto.Run(
        this, CompletionList, [this] { return Text(); }, [this](const std::string& text) { SetText(text); },
        [this](int start, int length) {
            SetSelStart(start);
            SetSelLength(length);
        });
    FCompleting = false;
}
