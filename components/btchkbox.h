// A check box drawn with pictures, whose tick colour can be chosen: red, the standard green or blue.
#pragma once

#include "platform/vcl/extctrls.h"

#include <memory>
#include <string>

class QShortcut;

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// taRightJustify: the box at the left, the caption right of it.
enum TLeftRight { taLeftJustify, taRightJustify };

class TBitCheckBox : public TCustomControl {
public:
    explicit TBitCheckBox(TWinControl* parent);
    ~TBitCheckBox() override;

    TLeftRight Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRight alignment);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool allow) { FAllowGrayed = allow; }
    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState state);
    TColor ColorHaken() const { return FColorHaken; }
    void SetColorHaken(TColor colour);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool on);

    // Unchecked -> grayed (with AllowGrayed) or checked; checked -> unchecked; grayed -> checked.
    virtual void Toggle();
    // Toggle, OnClick, then the focus.
    void Click() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

    // The name of the picture the box shows in its state and tick colour.
    std::string BitmapName() const;

protected:
    void Paint() override;

private:
    TLeftRight FAlignment = taRightJustify;
    bool FAllowGrayed = false;
    std::string FCaption;
    TCheckBoxState FState = cbUnchecked;
    TColor FColorHaken = clBlue;
    bool FCtl3D = true;
    std::unique_ptr<QShortcut> FAccelerator;
};
