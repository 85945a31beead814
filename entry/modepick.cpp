/*
 * Fills and runs a modal list of modes, and handles the entry window's button that opens it. The
 * button handler moves the typed fields into the record, waits for the list to close, and only on
 * mrOk writes the picked line to field 16 and shows the record again. Escape leaves field 16
 * alone.
 */
#include "entry/modepick.h"

#include "core/responder.h"
#include "core/settings.h"
#include "entry/logeingabe.h"
#include "platform/vcl/keys.h"

#include <memory>

Tauswahlmode::Tauswahlmode() {
    SetName("auswahlmode");
    SetCaption("Modi");
    SetClientSize(170, 370);
    SetPosition(poScreenCenter);
    // Lets FormKeyDown see Escape even while the list box has the focus.
    SetKeyPreview(true);
    Label1.SetName("Label1");
    Label1.SetBounds(8, 6, 154, 16);
    Label1.SetCaption("Mode ausw\xE4hlen:");
    ListBox1.SetName("ListBox1");
    ListBox1.SetBounds(8, 24, 154, 306);
    btnUebernahme.SetName("btnUebernahme");
    btnUebernahme.SetBounds(8, 338, 154, 25);
    btnUebernahme.SetCaption("\xDC"
                             "bernehmen");
    btnUebernahme.SetModalResult(mrOk);
    btnUebernahme.SetEnabled(false);
    ListBox1.OnClick = BindEvent(this, &Tauswahlmode::ListBox1Click);
    ListBox1.OnDblClick = BindEvent(this, &Tauswahlmode::ListBox1DblClick);
    OnKeyDown = BindEvent(this, &Tauswahlmode::FormKeyDown);
    FormCreate();
    // Set last, so a non-null Active points to a filled list.
    Active = this;
}

Tauswahlmode::~Tauswahlmode() {
    // Another instance may have replaced Active since; its pointer must survive.
    if (Active == this) Active = nullptr;
}

void Tauswahlmode::FormCreate() {
    // All 20 entries, the empty ones as empty lines: picking one of those empties the mode.
    ListBox1.ClearItems();
    for (const std::string& mode : ModePickList)
        ListBox1.AddItem(mode);
}

void Tauswahlmode::ListBox1Click(TObject*) {
    btnUebernahme.SetEnabled(true);
}

void Tauswahlmode::ListBox1DblClick(TObject*) {
    SetModalResult(mrOk);
}

void Tauswahlmode::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) SetModalResult(mrCancel);
}

// ---- the entry window's mode button ----

bool TLogEingabeZX::BindModePick() {
    btnHoleMode.OnClick = BindEvent(this, &TLogEingabeZX::btnHoleModeClick);
    return true;
}

void TLogEingabeZX::btnHoleModeClick(TObject*) {
    // Must come first: ShowRecordInFields later refills the fields from the record, which would
    // lose unsaved typing.
    TakeFieldsIntoRecord();
    auto picker = std::make_unique<Tauswahlmode>();
    if (picker->ShowModal() != mrOk) return;
    const int index = picker->ListBox1.ItemIndex();
    // Without a selection the index is -1, which the cast below would turn into a huge subscript.
    if (index < 0) return;
    SetEntryField(16, picker->ListBox1.Items()[static_cast<size_t>(index)]);
    ShowRecordInFields();
}
