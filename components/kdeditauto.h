// The typed edit that completes what the operator types from a list of candidate texts. The first
// candidate that begins with the typed text fills in the rest, selected, so that typing on replaces
// it; Backspace and Delete never complete.
#pragma once

#include "components/kdedit.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Asked before a completion: the handler may change the text to add or refuse it.
using TOnComplete =
    std::function<void(TObject* Sender, uint16_t Key, std::string& CompleteWith, bool& DoComplete)>;

// The completion rules shared by the edit and the combo box.
struct TAutoCompletion {
    bool Complete = true;
    // 0 keep, 1 first letter upper case, 2 all upper case (a..z only).
    uint8_t UpCaseText = 2;
    uint16_t MinLengthComplete = 0;
    TOnComplete OnComplete;
    // The virtual key of the last key-down, 0 before the first.
    uint16_t LastKey = 0;

    // Runs after a change of the text: reads it, may write it (case, completion) and select the
    // completed rest. Writes made here come back as changes; the caller ignores those.
    void Run(TObject* sender, const std::vector<std::string>* candidates,
             const std::function<std::string()>& getText,
             const std::function<void(const std::string&)>& setText,
             const std::function<void(int start, int length)>& select) const;
};

class TkdEditAuto : public TkdEdit {
public:
    explicit TkdEditAuto(TWinControl* parent);

    bool Complete() const { return FAuto.Complete; }
    void SetComplete(bool complete) { FAuto.Complete = complete; }
    uint8_t UpCaseText() const { return FAuto.UpCaseText; }
    void SetUpCaseText(uint8_t upCase) { FAuto.UpCaseText = upCase; }
    uint16_t MinLengthComplete() const { return FAuto.MinLengthComplete; }
    void SetMinLengthComplete(uint16_t length) { FAuto.MinLengthComplete = length; }
    TOnComplete& OnComplete() { return FAuto.OnComplete; }
    uint16_t LastKey() const { return FAuto.LastKey; }

    // The candidates, owned by the window; nullptr = no completion.
    const std::vector<std::string>* CompletionList = nullptr;

    void KeyDown(uint16_t& Key, TShiftState Shift) override;

protected:
    void Change() override;

private:
    TAutoCompletion FAuto;
    bool FCompleting = false;
};
