/*
 * Hands typing in an editable combo box to the shared completion, which reads and writes the text
 * and selection through callbacks.
 */
#include "components/combobox.h"

TComboBox98::TComboBox98(TWinControl* parent) : TComboBox(parent) {}

void TComboBox98::KeyDown(uint16_t& Key, TShiftState Shift) {
    TComboBox::KeyDown(Key, Shift);
    FAuto.LastKey = Key;
}

void TComboBox98::Change() {
    TComboBox::Change();
    if (FCompleting || Style() == csDropDownList) return;
    // The callbacks change the text, which may lead back into Change; the flag ends that
    // recursion.
    FCompleting = true;
    FAuto.Run(
        this, &Items(), [this] { return Text(); }, [this](const std::string& text) { SetText(text); },
        [this](int start, int length) {
            SetSelStart(start);
            SetSelLength(length);
        });
    FCompleting = false;
}
