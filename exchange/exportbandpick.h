// The band pick list ("Band") from which the LogCheck window and the QSO entry window take a band.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <string>
#include <vector>

// The band items of the pick list, the last a single blank (no band).
const std::vector<std::string>& BandPickItems();
// The band of an item: the text before "(", trimmed and cut to 10 characters.
std::string BandPickText(const std::string& item);

class Tauswahlband : public TForm {
public:
    Tauswahlband();
    TListBox ListBox1{this};
    TButton btnUebernehmen{this};
    void ListBox1Click(TObject* Sender);
    void ListBox1DblClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // The chosen band after OK.
    std::string Band() const;
};

// Runs the band pick list; true and the band when the operator chose one.
bool PickBand(std::string& band);
