/*
 * Lets the operator pick an amateur radio band from a fixed list and hands it back as short text.
 * PickBand runs the dialog modally and reads Band() only after mrOk, which comes from the button
 * or from a double-click on a selected row. Band() reduces that row to the part before its
 * bracket, so the frequency ranges are for display only.
 */
#include "exchange/exportbandpick.h"

#include "components/lookhelpers.h"
#include "core/responder.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

const std::vector<std::string>& BandPickItems() {
    static const std::vector<std::string> items = {"2189 m (0.1357 - 0.1378 MHz)",
                                                   " 160 m (1.81 -  2 MHz)",
                                                   "  80 m (3.5 - 3.8 MHz)",
                                                   "  40 m (7 - 7.1 MHz)",
                                                   "  30 m (10.1 - 10.15 MHz)",
                                                   "  20 m (14 - 14.35 MHz)",
                                                   "  17 m (18.068 - 18.168 MHz)",
                                                   "  15 m (21 - 21.45 MHz)",
                                                   "  12 m (24.89 - 24.99 MHz)",
                                                   "  10 m (28 - 29.70 MHz)",
                                                   "   6 m (50 - 54 MHz)",
                                                   "   2 m (144 - 146 MHz)",
                                                   "  70cm (423 - 440 MHz)",
                                                   "  23cm (1234 - 1300 MHz)",
                                                   "  13cm (2314 - 2450 MHz)",
                                                   "   9cm (3400 - 3475 MHz)",
                                                   "   6cm (5650 - 5850 MHz)",
                                                   "   3cm (10000 - 10500 MHz)",
                                                   " "};
    return items;
}

// An item without a bracket is taken whole, because find then returns npos. " 160 m (1.81 -  2
// MHz)" becomes "160 m", and the blank last item becomes an empty text.
std::string BandPickText(const std::string& item) {
    const size_t bracket = item.find('(');
    return TrimWhite(item.substr(0, bracket)).substr(0, 10);
}

Tauswahlband::Tauswahlband() {
    SetName("auswahlband");
    SetCaption("Band");
    SetPosition(poDesktopCenter);
    SetClientSize(230, 380);
    // The form gets the keys before the list box does, so Escape works while the list has the
    // focus.
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &Tauswahlband::FormKeyDown);
    ListBox1.SetBounds(8, 8, 214, 324);
    for (const std::string& item : BandPickItems())
        ListBox1.AddItem(item);
    ListBox1.OnClick = BindEvent(this, &Tauswahlband::ListBox1Click);
    ListBox1.OnDblClick = BindEvent(this, &Tauswahlband::ListBox1DblClick);
    btnUebernehmen.SetBounds(8, 342, 214, 28);
    // The literal is split because b and e are hex digits and would otherwise be read as part of
    // the \xDC escape.
    btnUebernehmen.SetCaption("\xDC"
                              "bernehmen");
    // Nothing is selected at first; ListBox1Click enables the button once a row is.
    btnUebernehmen.SetEnabled(false);
    btnUebernehmen.SetModalResult(mrOk);
    ApplyColourScheme(*this);
    DoCreate();
}

void Tauswahlband::ListBox1Click(TObject*) {
    btnUebernehmen.SetEnabled(ListBox1.ItemIndex() >= 0);
}

void Tauswahlband::ListBox1DblClick(TObject*) {
    if (ListBox1.ItemIndex() >= 0) SetModalResult(mrOk);
}

void Tauswahlband::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

std::string Tauswahlband::Band() const {
    const int i = ListBox1.ItemIndex();
    if (i < 0 || i >= static_cast<int>(ListBox1.Items().size())) return {};
    return BandPickText(ListBox1.Items()[static_cast<size_t>(i)]);
}

// After a cancel, band keeps its old value. Choosing the blank row returns true with an empty
// band, so a caller can tell "no band" from a cancelled dialog.
bool PickBand(std::string& band) {
    Tauswahlband dialog;
    if (dialog.ShowModal() != mrOk) return false;
    band = dialog.Band();
    return true;
}
