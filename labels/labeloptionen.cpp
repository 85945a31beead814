/*
 * Edits the print conditions of one drawing object in a modal window. When the window is created,
 * the stored conditions are turned into text lines, one list box for each condition list. The row
 * editor below a list builds a new line or replaces the selected one, and applying parses the
 * lines back into conditions on the object. The pages share one set of methods and are told apart
 * by their page number. A page's Mode decides whether its row editor is active and whether
 * accepting appends or replaces.
 */
#include "labels/labeloptionen.h"

#include "core/responder.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "engine/opstring.h"
#include "labels/kdbild.h"
#include "labels/kdlabel.h"
#include "labels/labelcond.h"
#include "labels/labelcriteria.h"
#include "labels/labelselect.h"

namespace {

constexpr int HelpTopic = 300010023;

// The heading is trimmed so that one made of blanks counts as empty and padding cannot spoil the
// comparisons made with it.
std::string HeadingOf(uint8_t slot, int32_t field) {
    std::string heading;
    QsoFieldHeading(slot, field, false, true, false, false, false, heading);
    return TrimWhite(heading);
}

bool OwnFormat(uint8_t slot) {
    return LogbookDefinition(slot).LayoutType == 9;
}

} // namespace

std::vector<std::string> FillConditionFieldList(uint8_t slot) {
    std::vector<std::string> list;
    const bool own = OwnFormat(slot);
    const int last = own ? 100 : 52;
    for (int f = 1; f <= last; ++f) {
        const std::string heading = HeadingOf(slot, f);
        if (heading.empty()) {
            // Skipping a gap shifts the later items: with headings for fields 1, 2 and 5, field 5
            // becomes item 2 although its index is 4. The own format can afford this because
            // ConditionFieldIndex searches by heading; other formats use the item index directly
            // and must stop here.
            if (!own) break;
            continue;
        }
        list.push_back(heading);
    }
    return list;
}

int ConditionFieldIndex(uint8_t slot, const std::string& fieldText, int itemIndex) {
    if (!OwnFormat(slot)) return itemIndex;
    int index = -1;
    // The search runs to the end, so a heading shared by fields 3 and 7 gives index 6.
    for (int f = 1; f <= 100; ++f)
        if (HeadingOf(slot, f) == fieldText) index = f - 1;
    return index;
}

std::string ConditionHeading(uint8_t slot, const std::vector<std::string>& items, int fieldIndex) {
    if (OwnFormat(slot)) return HeadingOf(slot, fieldIndex + 1);
    // An index outside the items, such as -1 for a condition without a field, shows an empty
    // heading.
    return fieldIndex >= 0 && fieldIndex < static_cast<int>(items.size()) ? items[static_cast<size_t>(fieldIndex)]
                                                                          : std::string();
}

std::vector<std::string> ConditionLines(uint8_t slot, const std::vector<std::string>& items,
                                        const TConditionList& list) {
    std::vector<std::string> lines;
    for (const TFilterCondition& c : list) {
        // A stored field index of 255 means no field; inside the window that is -1.
        const int index = c.FieldIndex == 255 ? -1 : c.FieldIndex;
        lines.push_back(ConditionLine(ConditionHeading(slot, items, index), index, c.Operator, c.Value.Get()));
    }
    return lines;
}

void StoreConditionList(const std::vector<std::string>& lines, TConditionList& list) {
    // The lines replace the old conditions completely. ConditionOfLine must be able to read what
    // ConditionLine wrote, because the line text is the only thing carried over.
    list.clear();
    for (const std::string& line : lines)
        list.push_back(ConditionOfLine(line));
}

bool ConditionValueEnabled(int fieldItem, int op) {
    // Item 0 with operator 4 needs no value and gives false; operator 4 with no field chosen (-1)
    // still gives true.
    return !(fieldItem >= 0 && (op == 4 || op == 5));
}

void ShowPrintConditions(TForm* owner, TLabelObject* object) {
    if (object == nullptr) return;
    // The result of ShowModal is not needed, since the window writes to the object itself when
    // changes are applied.
    TOptionen window(owner, object);
    window.ShowModal();
}

// The casts find out what kind of object is edited, and a cast that does not fit leaves a null
// pointer that the other methods test. A text object sets both FShape and FLabel, so it gets the
// two general lists as well as the optional texts.
TOptionen::TOptionen(TForm* owner, TLabelObject* object, uint8_t slot)
    : FObject(object), FShape(dynamic_cast<TKdShape*>(object)),
      FLabel(dynamic_cast<TKdLabel*>(object)), FImage(dynamic_cast<TKdImage*>(object)), FSlot(slot) {
    (void)owner;
    SetName("Optionen");
    SetCaption("erweiterte Optionen");
    SetClientSize(620, 392);
    SetPosition(poScreenCenter);
    PageControl1.SetBounds(8, 8, 604, 336);
    // The page numbers must match the enum in the class, because the handlers and the apply step
    // address pages by those constants. The suffix makes the control names differ from page to
    // page.
    BuildPage(0, "Nur", "nur drucken,wenn...", false);
    BuildPage(1, "Nicht", "nicht drucken, wenn...", false);
    BuildPage(2, "1", "1.optionaler Text", true);
    BuildPage(3, "2", "2.opt.Text", true);
    BuildPage(4, "3", "3.opt.Text", true);
    BuildPage(5, "4", "4.opt.Text", true);

    btnOK.SetBounds(260, 354, 80, 27);
    btnOK.SetCaption("OK");
    btnOK.SetEnabled(false);
    btnOK.OnClick = BindEvent(this, &TOptionen::btnOKClick);
    btnAbbruch.SetBounds(348, 354, 80, 27);
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetModalResult(mrCancel);
    btnUebernahme.SetName("btnUebernahme");
    btnUebernahme.SetBounds(436, 354, 90, 27);
    // The literal is split because a hex escape swallows every hex digit after it; the b and e of
    // the next part would otherwise be read as part of the character code.
    btnUebernahme.SetCaption("\xDC"
                             "bernehmen");
    btnUebernahme.SetEnabled(false);
    btnUebernahme.OnClick = BindEvent(this, &TOptionen::btnUebernahmeClick);
    BitBtn1.SetBounds(534, 354, 78, 27);
    BitBtn1.SetCaption("Hilfe");
    BitBtn1.OnClick = BindEvent(this, &TOptionen::BitBtn1Click);
    // The handler has to be set before DoCreate fires it, and the pages must be built by then
    // because FormCreate fills their combos and lists.
    OnCreate = BindEvent(this, &TOptionen::FormCreate);
    DoCreate();
}

TOptionen::~TOptionen() = default;

void TOptionen::BuildPage(int n, const std::string& suffix, const std::string& caption, bool withText) {
    TConditionPage& p = Page(n);
    // Hands a new control to FOwned and returns it with its own type, so the page record can keep
    // a plain pointer. FOwned is declared after PageControl1 and is therefore destroyed before it,
    // children before parent.
    auto own = [this](auto* control) {
        FOwned.emplace_back(control);
        return control;
    };
    p.Tab = own(new TTabSheet(&PageControl1));
    p.Tab->SetName("Tab" + suffix);
    p.Tab->SetCaption(caption);
    int top = 6;
    if (withText) {
        auto* l = own(new TLabel(p.Tab));
        l->SetBounds(8, 10, 40, 17);
        l->SetCaption("Text:");
        p.Text = own(new TEdit(p.Tab));
        p.Text->SetName("Text" + suffix);
        p.Text->SetBounds(52, 6, 536, 24);
        p.Text->SetMaxLength(255);
        // The optional text counts as a change with the first keystroke, whereas edits in the
        // condition row count only once they are accepted into the list.
        p.Text->OnChange = [this](TObject*) { MarkChanged(); };
        top = 38;
    }
    p.Liste = own(new TListBox(p.Tab));
    p.Liste->SetName("Liste" + suffix);
    // The height makes up for the text row: 184 from top 6 or 152 from top 38, so the list ends at
    // 190 in both cases, 8 pixels above the row editor.
    p.Liste->SetBounds(8, top, 580, 260 - top - 70);
    p.Liste->Font().SetName("Courier New");
    p.Liste->OnClick = [this, n](TObject*) { ListClick(n); };
    const int rowTop = 260 - 62;
    p.Feld = own(new TComboBox(p.Tab));
    p.Feld->SetName("Feld" + suffix);
    p.Feld->SetStyle(csDropDownList);
    p.Feld->SetBounds(8, rowTop, 180, 24);
    p.Op = own(new TComboBox(p.Tab));
    p.Op->SetName("Op" + suffix);
    p.Op->SetStyle(csDropDownList);
    p.Op->SetBounds(196, rowTop, 150, 24);
    if (withText) {
        const std::array<std::string, 8>& texts = CriteriaOperatorTexts();
        p.Op->SetItems(std::vector<std::string>(texts.begin(), texts.end()));
    } else {
        // The item index is used as the stored operator number, so the order is fixed; items 4 and
        // 5 have to remain the two tests that take no value.
        p.Op->SetItems({"=", "<>", "<", ">", "leer", "nicht leer", "enth\xE4lt", "enth\xE4lt nicht"});
    }
    p.Wert = own(new TEdit(p.Tab));
    p.Wert->SetName("Wert" + suffix);
    p.Wert->SetBounds(354, rowTop, 234, 24);
    p.Wert->SetMaxLength(255);
    // The row editor stays locked until a new condition is started or a line is changed.
    for (TControl* c : {static_cast<TControl*>(p.Feld), static_cast<TControl*>(p.Op)})
        c->SetEnabled(false);
    p.Wert->SetEnabled(false);
    p.Feld->OnChange = [this, n](TObject*) { RowChanged(n); };
    p.Op->OnChange = [this, n](TObject*) { RowChanged(n); };
    p.Wert->OnChange = [this, n](TObject*) { RowChanged(n); };

    const int buttonTop = rowTop + 34;
    struct TButtonSpec {
        TButton** button;
        const char* name;
        const char* caption;
        void (TOptionen::*action)(int);
    };
    const TButtonSpec buttons[] = {
        {&p.btnNeu, "btnNeu", "Neu", &TOptionen::NewCondition},
        {&p.btnAendern, "btnAendern", "\xC4ndern", &TOptionen::ChangeCondition},
        {&p.btnLoeschen, "btnLoeschen", "L\xF6schen", &TOptionen::DeleteCondition},
        {&p.btnUebernahme, "btnUebernahme", "\xDC"
                                            "bernehmen",
         &TOptionen::AcceptCondition},
        {&p.btnAbbruch, "btnAbbruch", "Abbruch", &TOptionen::CancelCondition},
    };
    int left = 8;
    for (const TButtonSpec& b : buttons) {
        TButton* button = own(new TButton(p.Tab));
        button->SetName(std::string(b.name) + suffix);
        button->SetBounds(left, buttonTop, 100, 27);
        button->SetCaption(b.caption);
        // The member pointer is copied so that the handler holds its own value; the button table
        // is gone once this method returns.
        auto action = b.action;
        button->OnClick = [this, n, action](TObject*) { (this->*action)(n); };
        *b.button = button;
        left += 108;
    }
    // Changing and deleting need a selected line, so ListClick enables these two.
    p.btnAendern->SetEnabled(false);
    p.btnLoeschen->SetEnabled(false);
    p.btnUebernahme->SetEnabled(false);
}

void TOptionen::FormCreate(TObject*) {
    const std::vector<std::string> fields = FillConditionFieldList(FSlot);
    Page(PageNur).Feld->SetItems(fields);
    Page(PageNicht).Feld->SetItems(fields);
    // Decided once when the window is created. Showing and applying both test this flag, so the
    // stored texts and their conditions stay untouched when the pages are hidden.
    FTextPages = FLabel != nullptr && !FLabel->AskAtPrint;
    for (int n = PageText1; n < PageCount; ++n) {
        if (FTextPages) {
            Page(n).Feld->SetItems(fields);
        } else {
            Page(n).Tab->SetEnabled(false);
            Page(n).Tab->SetTabVisible(false);
        }
    }
    // The combos must be filled before this, because the lines of an ordinary format take their
    // headings from the combo items.
    ShowObjectConditions();
    PageControl1.SetActivePage(Page(PageNur).Tab);
}

// Rebuilding the list drops its selection; a caller that wants to keep it must read the index
// before and set it again afterwards.
void TOptionen::SetLines(int page, const std::vector<std::string>& lines) {
    TListBox& list = *Page(page).Liste;
    list.ClearItems();
    for (const std::string& line : lines)
        list.AddItem(line);
}

void TOptionen::ShowObjectConditions() {
    const TConditionList* onlyIf = nullptr;
    const TConditionList* notIf = nullptr;
    if (FShape != nullptr) {
        onlyIf = &FShape->PrintOnlyIf;
        notIf = &FShape->PrintNotIf;
    } else if (FImage != nullptr) {
        onlyIf = &FImage->OnlyIfConditions;
        notIf = &FImage->NotIfConditions;
    }
    if (onlyIf != nullptr) SetLines(PageNur, ConditionLines(FSlot, Page(PageNur).Feld->Items(), *onlyIf));
    if (notIf != nullptr) SetLines(PageNicht, ConditionLines(FSlot, Page(PageNicht).Feld->Items(), *notIf));
    if (FLabel != nullptr && FTextPages) {
        for (int k = 0; k < 4; ++k) {
            TConditionPage& p = Page(PageText1 + k);
            SetLines(PageText1 + k,
                     ConditionLines(FSlot, p.Feld->Items(), FLabel->TextConditions[static_cast<size_t>(k)]));
            // Setting the text can fire OnChange and mark the window as changed, which is why the
            // two buttons are disabled after this loop.
            p.Text->SetText(FLabel->OptionalTexts[static_cast<size_t>(k)]);
        }
    }
    // Showing the stored state is no change.
    btnOK.SetEnabled(false);
    btnUebernahme.SetEnabled(false);
}

void TOptionen::MarkChanged() {
    btnOK.SetEnabled(true);
    // The enabled state of this button also serves as the changed flag that btnOKClick tests.
    btnUebernahme.SetEnabled(true);
}

void TOptionen::ResetRowEditor(int page) {
    TConditionPage& p = Page(page);
    // Mode goes to 0 before the controls are cleared, so that change events fired by the clearing
    // are ignored by RowChanged.
    p.Mode = 0;
    p.Feld->SetItemIndex(-1);
    p.Op->SetItemIndex(-1);
    p.Wert->SetText("");
    p.Feld->SetEnabled(false);
    p.Op->SetEnabled(false);
    p.Wert->SetEnabled(false);
    p.btnUebernahme->SetEnabled(false);
}

void TOptionen::NewCondition(int page) {
    ResetRowEditor(page);
    TConditionPage& p = Page(page);
    // Mode 1 makes AcceptCondition append the line even if another line is selected.
    p.Mode = 1;
    p.Feld->SetEnabled(true);
    p.Op->SetEnabled(true);
    p.Wert->SetEnabled(true);
    p.btnUebernahme->SetEnabled(false);
    p.Feld->SetFocus();
}

void TOptionen::ListClick(int page) {
    TConditionPage& p = Page(page);
    if (p.Liste->ItemIndex() < 0) return;
    // Selecting a line abandons whatever was being entered in the row editor.
    ResetRowEditor(page);
    p.btnLoeschen->SetEnabled(true);
    p.btnAendern->SetEnabled(true);
}

void TOptionen::ChangeCondition(int page) {
    TConditionPage& p = Page(page);
    const int selected = p.Liste->ItemIndex();
    if (selected < 0) return;
    ResetRowEditor(page);
    const std::string line = p.Liste->Items()[static_cast<size_t>(selected)];
    const TFilterCondition c = ConditionOfLine(line);
    const int index = c.FieldIndex == 255 ? -1 : c.FieldIndex;
    const std::vector<std::string>& items = p.Feld->Items();
    int item = -1;
    // With the own format, item position and field index can differ, so the item is found by its
    // heading. In the example of fields 1, 2 and 5, index 4 leads to item 2.
    if (OwnFormat(FSlot)) {
        const std::string heading = HeadingOf(FSlot, index + 1);
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == heading) item = static_cast<int>(i);
    } else if (index >= 0 && index < static_cast<int>(items.size())) {
        item = index;
    }
    p.Feld->SetItemIndex(item);
    p.Op->SetItemIndex(c.Operator);
    // For the two tests without a value the edit keeps the empty text left by the reset.
    if (c.Operator != 4 && c.Operator != 5) p.Wert->SetText(c.Value.Get());
    // Mode is set only after the controls are filled, so half-filled states are not evaluated; the
    // call of RowChanged at the end then sets the buttons once for the complete row.
    p.Mode = 2;
    p.Feld->SetEnabled(true);
    p.Op->SetEnabled(true);
    p.Wert->SetEnabled(true);
    RowChanged(page);
}

void TOptionen::RowChanged(int page) {
    TConditionPage& p = Page(page);
    if (p.Mode == 0) return;
    const bool valueEnabled = ConditionValueEnabled(p.Feld->ItemIndex(), p.Op->ItemIndex());
    p.Wert->SetEnabled(valueEnabled);
    if (!valueEnabled) {
        // Clearing the text can call this method again through OnChange; the test for an empty
        // text ends that after one round.
        if (!p.Wert->Text().empty()) p.Wert->SetText("");
        p.btnUebernahme->SetEnabled(true);
    } else {
        // A row needs field, operator and value: field 0 with operator 2 stays blocked until
        // something is typed into the value.
        p.btnUebernahme->SetEnabled(p.Feld->ItemIndex() >= 0 && p.Op->ItemIndex() >= 0 && !p.Wert->Text().empty());
    }
    // An optional text without its text is not ready to be applied.
    if (p.Text != nullptr && p.Text->Text().empty()) btnUebernahme.SetEnabled(false);
}

void TOptionen::AcceptCondition(int page) {
    TConditionPage& p = Page(page);
    if (p.Mode == 0 || p.Feld->ItemIndex() < 0 || p.Op->ItemIndex() < 0) return;
    const std::string fieldText = p.Feld->Items()[static_cast<size_t>(p.Feld->ItemIndex())];
    // The stored index comes from the heading with the own format and from the item position
    // otherwise; -1 leaves the list and the row as they are.
    const int index = ConditionFieldIndex(FSlot, fieldText, p.Feld->ItemIndex());
    if (index < 0) return;
    const std::string value = ConditionValueEnabled(p.Feld->ItemIndex(), p.Op->ItemIndex()) ? p.Wert->Text() : "";
    const std::string line = ConditionLine(fieldText, index, p.Op->ItemIndex(), value);
    // A copy is taken because SetLines empties the list box before filling it again.
    std::vector<std::string> lines = p.Liste->Items();
    const int selected = p.Liste->ItemIndex();
    int keep = -1;
    // Replaces the line only while changing and with a valid selection; otherwise the line is
    // appended.
    if (p.Mode == 2 && selected >= 0 && selected < static_cast<int>(lines.size())) {
        lines[static_cast<size_t>(selected)] = line;
        keep = selected;
    } else {
        lines.push_back(line);
    }
    SetLines(page, lines);
    // The changed line is selected again so that it can be changed or deleted directly.
    if (keep >= 0) p.Liste->SetItemIndex(keep);
    ResetRowEditor(page);
    MarkChanged();
}

void TOptionen::CancelCondition(int page) {
    ResetRowEditor(page);
}

void TOptionen::DeleteCondition(int page) {
    TConditionPage& p = Page(page);
    const int selected = p.Liste->ItemIndex();
    if (selected < 0) return;
    std::vector<std::string> lines = p.Liste->Items();
    lines.erase(lines.begin() + selected);
    SetLines(page, lines);
    // The rebuilt list has no selected line, so these buttons have nothing to act on until the
    // next click.
    p.btnLoeschen->SetEnabled(false);
    p.btnAendern->SetEnabled(false);
    MarkChanged();
    ResetRowEditor(page);
}

// Copies the lists and texts of the window to the object and leaves the window open. A later
// "Abbruch" only closes the window and does not take back what was applied here.
void TOptionen::btnUebernahmeClick(TObject*) {
    if (FShape != nullptr) {
        StoreConditionList(Page(PageNur).Liste->Items(), FShape->PrintOnlyIf);
        StoreConditionList(Page(PageNicht).Liste->Items(), FShape->PrintNotIf);
    } else if (FImage != nullptr) {
        StoreConditionList(Page(PageNur).Liste->Items(), FImage->OnlyIfConditions);
        StoreConditionList(Page(PageNicht).Liste->Items(), FImage->NotIfConditions);
    }
    if (FLabel != nullptr && FTextPages) {
        for (int k = 0; k < 4; ++k) {
            StoreConditionList(Page(PageText1 + k).Liste->Items(), FLabel->TextConditions[static_cast<size_t>(k)]);
            // The cut matches the maximum length of 255 set on the edit.
            FLabel->OptionalTexts[static_cast<size_t>(k)] = Page(PageText1 + k).Text->Text().substr(0, 255);
        }
    }
    // OK stays enabled so that the window can still be closed with it; the disabled button tells
    // btnOKClick that nothing is pending.
    btnUebernahme.SetEnabled(false);
}

void TOptionen::btnOKClick(TObject*) {
    // Applies only pending changes, so pressing OK right after applying does not store everything
    // twice.
    if (btnUebernahme.Enabled()) btnUebernahmeClick(nullptr);
    SetModalResult(mrOk);
}

void TOptionen::BitBtn1Click(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(HelpTopic);
}
