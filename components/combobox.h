// The combo box that completes what the operator types from its own items, by the rules of the
// completing edit. A csDropDownList box takes no typing and never completes.
#pragma once

#include "components/kdeditauto.h"
#include "platform/vcl/controls.h"

class TComboBox98 : public TComboBox {
public:
    explicit TComboBox98(TWinControl* parent);

    bool Complete() const { return FAuto.Complete; }
    void SetComplete(bool complete) { FAuto.Complete = complete; }
    uint8_t UpCaseText() const { return FAuto.UpCaseText; }
    void SetUpCaseText(uint8_t upCase) { FAuto.UpCaseText = upCase; }
    uint16_t MinLengthComplete() const { return FAuto.MinLengthComplete; }
    void SetMinLengthComplete(uint16_t length) { FAuto.MinLengthComplete = length; }
    TOnComplete& OnComplete() { return FAuto.OnComplete; }
    uint16_t LastKey() const { return FAuto.LastKey; }

    void KeyDown(uint16_t& Key, TShiftState Shift) override;

protected:
    void Change() override;

private:
    TAutoCompletion FAuto;
    bool FCompleting = false;
};
