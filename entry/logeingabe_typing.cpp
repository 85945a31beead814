// Typing aids and field reactions of the entry window (the QSL marks, name case, early processing
// of locator, DOK, IOTA and LDK, the counties of a state, the two power fields, the slashed zero),
// and the field options of the entry fields' popup menus.
#include "entry/logeingabe.h"

#include "components/locator.h"
#include "core/settings.h"
#include "datafiles/inputhelpers.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "entry/fieldoptions.h"
#include "entry/typingaids.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Settings are read by byte position, so the offsets used below depend on the exact layout of the
// project record.
const uint8_t* ProjectBytes() {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord());
}

// The search fields of the window's lists keep the lists' own rules.
bool InsideList(const TControl* control) {
    for (const TControl* c = control->Parent(); c != nullptr; c = c->Parent())
        if (dynamic_cast<const TkdBrow*>(c) != nullptr) return true;
    return false;
}

// The caret after the text: early processing rewrites the text.
void CaretToEnd(TkdEdit& edit) {
    edit.SetSelStart(static_cast<int>(edit.Text().size()));
}

// The QSL mark fields: a click selects the mark, a double click toggles it. The edits leave the mouse
// to the platform, so the two fields get a filter of their own.
class TQslMarkMouse final : public QObject {
public:
    // The field's widget is the QObject parent, so Qt deletes the filter together with that
    // widget. Window and Field are plain references and must live as long as the filter does.
    TQslMarkMouse(TLogEingabeZX& window, TkdEdit& field)
        : QObject(field.Handle()), Window(window), Field(field) {}

    bool eventFilter(QObject*, QEvent* event) override {
        const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        if (mouse == nullptr || mouse->button() != Qt::LeftButton || !Field.Enabled()) return false;
        // Qt delivers press, release, double click, release. The first press has already focused
        // and selected the field, and only the double click changes the mark.
        if (event->type() == QEvent::MouseButtonDblClick) {
            Window.eQSLwDblClick(&Field);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            if (!Field.Focused()) Field.SetFocus();
            Field.SelectAll();
            return true;
        }
        // The release is swallowed too, since the edit never got the press that belongs to it.
        // Mouse moves have left above, because Qt reports no button for them.
        return event->type() == QEvent::MouseButtonRelease;
    }

private:
    TLogEingabeZX& Window;
    TkdEdit& Field;
};

} // namespace

// Connects the fields with their handlers. It is to run once, after the general OnEnter and OnExit
// handlers are in place: a second run would add another mouse filter per mark field and wrap the
// wrappers again.
void TLogEingabeZX::BindTypingAids() {
    for (TkdEdit* qsl : {&eQSLw, &eqslr}) {
        qsl->OnChange = BindEvent(this, &TLogEingabeZX::eQSLwChange);
        qsl->OnDblClick = BindEvent(this, &TLogEingabeZX::eQSLwDblClick);
        if (QWidget* widget = qsl->Handle()) widget->installEventFilter(new TQslMarkMouse(*this, *qsl));
    }
    ename.OnChange = BindEvent(this, &TLogEingabeZX::enameChange);
    eqth.OnChange = BindEvent(this, &TLogEingabeZX::enameChange);
    eloc.OnChange = BindEvent(this, &TLogEingabeZX::elocChange);
    edok.OnChange = BindEvent(this, &TLogEingabeZX::edokChange);
    eiotanr.OnChange = BindEvent(this, &TLogEingabeZX::eiotanrChange);
    eLDK.OnChange = BindEvent(this, &TLogEingabeZX::eLDKChange);
    estate.OnChange = BindEvent(this, &TLogEingabeZX::estateChange);
    epwr.OnChange = BindEvent(this, &TLogEingabeZX::epwrChange);
    eMyPWR.OnChange = BindEvent(this, &TLogEingabeZX::epwrChange);
    for (TkdEdit* field : {&eDXCC, &eContinent, &eWAZ, &eITU}) {
        // The handlers set so far are copied and called from the new ones, because assigning
        // OnEnter or OnExit would drop them. The look changes first, then the earlier handler
        // runs.
        const TNotifyEvent enter = field->OnEnter;
        const TNotifyEvent exit = field->OnExit;
        field->OnEnter = [this, enter](TObject* sender) {
            eContinentEnter(sender);
            if (enter) enter(sender);
        };
        field->OnExit = [this, exit](TObject* sender) {
            eContinentExit(sender);
            if (exit) exit(sender);
        };
        field->OnMouseEnter = BindEvent(this, &TLogEingabeZX::eContinentMouseMove);
        DataFieldLook(*field, false);
    }
    panelMitteDaten.OnMouseEnter = BindEvent(this, &TLogEingabeZX::panelMitteDatenMouseMove);
    panelEditor.OnMouseEnter = BindEvent(this, &TLogEingabeZX::panelMitteDatenMouseMove);
    // The LDK field on its page is typed into like the entry fields.
    eLDK.OnKeyPress = BindEvent(this, &TLogEingabeZX::ecallKeyPress);
}

uint8_t TLogEingabeZX::KeyFilterOf(const TObject* field) const {
    if (field == &ecall) return KeyFilterCall;
    if (field == &edate) return KeyFilterDate;
    if (field == &eutcf || field == &eutct) return KeyFilterTime;
    if (field == &ersts) return ProjectBytes()[3855] != 0 ? KeyFilterSwlReport : KeyFilterNone;
    if (field == &eloc || field == &eiotanr || field == &edok) return KeyFilterReference;
    if (field == &efreq1) return KeyFilterFrequency;
    // In the compact layout the second frequency field holds a band text.
    if (field == &efreq2) return efreq2.DataType() == dtString ? KeyFilterNone : KeyFilterFrequency;
    return KeyFilterNone;
}

// ================= QSL marks =================

void TLogEingabeZX::eQSLwChange(TObject* Sender) {
    auto* field = dynamic_cast<TkdEdit*>(Sender);
    if (field == nullptr || State.ShowingRecord || !field->Focused()) return;
    const std::string text = field->Text();
    if (text.empty() || !QslMarkMovesOn(text[0])) return;
    // The order is eQSLw, eqslr, eremarks. If the next field is hidden or switched off, the focus
    // stays instead of skipping further.
    TkdEdit& next = field == &eQSLw ? static_cast<TkdEdit&>(eqslr) : static_cast<TkdEdit&>(eremarks);
    if (next.Visible() && next.Enabled()) next.SetFocus();
}

void TLogEingabeZX::eQSLwDblClick(TObject* Sender) {
    auto* field = dynamic_cast<TkdEdit*>(Sender);
    if (field == nullptr || !field->Enabled()) return;
    // The old value is kept and put back, not simply set to false, so that a call made while a
    // record is being shown does not end that state early.
    const bool showing = State.ShowingRecord;
    State.ShowingRecord = true; // a toggled mark does not move the focus on
    field->SetText(ToggledQslMark(TrimWhite(field->Text())));
    State.ShowingRecord = showing;
    field->SelectAll();
}

// ================= name and QTH, early processing =================

void TLogEingabeZX::enameChange(TObject* Sender) {
    auto* field = dynamic_cast<TkdEdit*>(Sender);
    if (field == nullptr || State.ShowingRecord || NameCaseBusy) return;
    // SetText raises OnChange again, and the flag stops the handler from calling itself. ename and
    // eqth share it, so it must be cleared on the way out or neither would be corrected again.
    NameCaseBusy = true;
    const int caret = field->SelStart();
    const std::string cased = ApplyNameCase(field->Text());
    if (cased != field->Text()) {
        field->SetText(cased);
        field->SetSelStart(caret);
    }
    NameCaseBusy = false;
}

void TLogEingabeZX::elocChange(TObject*) {
    if (State.ShowingRecord || !eloc.Focused()) return;
    std::string locator;
    eloc.GetValue(locator);
    locator = TrimWhite(WithoutSlashedZeros(locator));
    // Only complete lengths count: the fourth character brings the values, the fifth changes
    // nothing, the sixth computes them again. The text JO51 alone is left out, while a
    // six-character locator starting with it goes on.
    if ((locator.size() != 4 && locator.size() != 6) || locator == "JO51") return;
    // The own position is looked for in three places, the first non-empty one winning: entry field
    // 42, the project's preset of at most 6 characters, then the general OwnLocator.
    std::string own = TrimWhite(GetEntryField(42));
    if (own.empty()) own = GetShortStr(ProjectBytes() + 3418, 6);
    if (own.empty()) own = OwnLocator;
    double distance = 0, bearing = 0, third = 0;
    LocatorDistance(own, locator, distance, bearing, third);
    eBeam.SetValue(bearing);
    eEntf.SetValue(distance);
    Post_Edit(&eloc);
    CaretToEnd(eloc);
}

void TLogEingabeZX::edokChange(TObject*) {
    // Acts at exactly three characters, so a longer text is not processed here. Unlike in
    // elocChange the focus is not required.
    if (State.ShowingRecord || edok.Text().size() != 3) return;
    Post_Edit(&edok);
    CaretToEnd(edok);
}

void TLogEingabeZX::eiotanrChange(TObject*) {
    if (State.ShowingRecord || eiotanr.Text().size() < 5) return;
    Post_Edit(&eiotanr);
    CaretToEnd(eiotanr);
}

void TLogEingabeZX::eLDKChange(TObject*) {
    if (State.ShowingRecord) return;
    Post_Edit(&eLDK);
    CaretToEnd(eLDK);
}

void TLogEingabeZX::estateChange(TObject*) {
    // There is no test for ShowingRecord, so the county list also follows the state of a record
    // being displayed.
    std::string state;
    estate.GetValue(state);
    CountyList = CountiesOfState(TrimWhite(state));
}

void TLogEingabeZX::epwrChange(TObject* Sender) {
    // The two power fields mirror each other. Setting the other one raises its OnChange with the
    // roles swapped; the texts are then equal and the exchange ends. Sender must be one of the
    // two.
    TkdEdit& other = Sender == &epwr ? eMyPWR : epwr;
    const std::string text = dynamic_cast<TkdEdit*>(Sender)->Text();
    if (other.Text() != text) other.SetText(text);
}

// ================= data-panel fields =================

void TLogEingabeZX::DataFieldLook(TkdEdit& field, bool box) {
    // Switches a data field between a boxed input look and a flat one that blends into the panel.
    // Only a QLineEdit has a frame to switch.
    if (auto* line = qobject_cast<QLineEdit*>(field.Handle())) line->setFrame(box);
    TFont& font = field.Font();
    if (box) {
        field.SetColor(clWindow);
        // 3757 is the colour of the preset font for edits: its block starts at 3702 and holds the
        // colour at +55. The flat look uses 3697, which is 3642 + 55, the label font's colour.
        font.SetColor(static_cast<TColor>(GetStoredLong(ProjectBytes() + 3757)));
        // A size above 8 is remembered before it is reduced. At 12, for example, 12 is stored and
        // 8 set; a second call finds 8 and leaves the 12 alone. One member serves all four fields,
        // so they need a common size.
        if (font.Size() > 8) DataFieldLargerSize = font.Size();
        font.SetSize(8);
    } else {
        field.SetParentColor(true);
        font.SetColor(static_cast<TColor>(GetStoredLong(ProjectBytes() + 3697)));
        if (DataFieldLargerSize > 0) font.SetSize(DataFieldLargerSize);
    }
}

void TLogEingabeZX::eContinentEnter(TObject* Sender) {
    if (auto* field = dynamic_cast<TkdEdit*>(Sender)) DataFieldLook(*field, true);
}

void TLogEingabeZX::eContinentExit(TObject* Sender) {
    if (auto* field = dynamic_cast<TkdEdit*>(Sender)) DataFieldLook(*field, false);
}

void TLogEingabeZX::eContinentMouseMove(TObject* Sender) {
    // The box also appears without focus. It is taken back when the mouse enters one of the two
    // panels, in panelMitteDatenMouseMove.
    if (auto* field = dynamic_cast<TkdEdit*>(Sender)) DataFieldLook(*field, true);
}

void TLogEingabeZX::panelMitteDatenMouseMove(TObject*) {
    for (TkdEdit* field : {&eDXCC, &eContinent, &eWAZ, &eITU})
        if (!field->Focused()) DataFieldLook(*field, false);
}

// ================= slashed zero =================

void TLogEingabeZX::ApplySlashedZeros() {
    // The logbook's switch shows slashed zeros in every field but date, times, frequencies and QSL
    // marks; without it the fields the program's option names show them.
    const bool logbookSwitch = ProjectBytes()[3862] != 0;
    for (TControl* control : Components()) {
        auto* edit = dynamic_cast<TkdEdit*>(control);
        if (edit == nullptr || edit->DataType() != dtString) continue;
        if (InsideList(edit)) continue;
        if (edit == &edate || edit == &eutct || edit == &eutcf || edit == &efreq1 || edit == &efreq2 ||
            edit == &eQSLw || edit == &eqslr)
            continue;
        bool want = edit == &especial;
        for (TkdEdit* byOption : SlashedZeroByOption)
            if (byOption == edit) want = want || SlashedZeroOption;
        want = want || logbookSwitch;
        if (edit->SlashedZero == want) continue;
        // The text is shown again under the new rule, so that reading it gives the same value.
        std::string value;
        // The value must be read before the flag changes and written back after it, as each call
        // works by the rule then in force.
        edit->GetValue(value);
        edit->SlashedZero = want;
        edit->SetValue(value);
    }
}

// ================= field options =================

void TLogEingabeZX::BuildFieldMenus() {
    menueBehalten.SetName("menueBehalten");
    // The literals are split after a hex escape because C++ takes in all hex digits that follow:
    // the c of the next letters would be read as part of the number.
    menueBehalten.Add("zur\xFC"
                      "ck");
    menueBehalten.Add("-");
    menueBehalten.Add("Eingabefeld deaktivieren", BindEvent(this, &TLogEingabeZX::Felddeaktivieren1Click));
    menueBehalten.Add("Eintrag f\xFCr n\xE4"
                      "chste QSO behalten",
                      BindEvent(this, &TLogEingabeZX::Eintragbehalten1Click));
    menueBehalten.OnPopup = BindEvent(this, &TLogEingabeZX::menueBehaltenPopup);
    menueDeaktivieren.SetName("menueDeaktivieren");
    menueDeaktivieren.Add("zur\xFC"
                          "ck");
    menueDeaktivieren.Add("-");
    menueDeaktivieren.Add("Eingabefeld deaktivieren", BindEvent(this, &TLogEingabeZX::MenuItem3Click));
    menueHolen.SetName("menueHolen");
    menueHolen.Add("zur\xFC"
                   "ck");
    menueHolen.Add("-");
    menueHolen.Add("Eintrag aus Liste holen", BindEvent(this, &TLogEingabeZX::menueHolenListClick));
    menueHolen.Add("Eingabefeld deaktivieren", BindEvent(this, &TLogEingabeZX::MenuItem6Click));
    // Before a menu opens it takes the entry-field number of the field it was opened on.
    for (TCheckPopupMenu* menu : {&menueBehalten, &menueDeaktivieren, &menueHolen}) {
        // The menu's own handler is called after the tag is set. menueBehaltenPopup depends on
        // that order, since it reads the tag to find the keep switch.
        TNotifyEvent before = menu->OnPopup;
        menu->OnPopup = [this, menu, before](TObject* sender) {
            menu->SetTag(menu->PopupComponent != nullptr ? menu->PopupComponent->Tag() : 0);
            if (before) before(sender);
        };
    }

    const std::pair<TControl*, TCheckPopupMenu*> fields[] = {
        {&edate, &menueBehalten},     {&eutcf, &menueDeaktivieren},   {&ersts, &menueBehalten},
        {&erstr, &menueBehalten},     {&eRSTwkd, &menueBehalten},     {&ename, &menueDeaktivieren},
        {&eqth, &menueDeaktivieren},  {&eloc, &menueDeaktivieren},    {&efreq1, &menueBehalten},
        {&efreq2, &menueBehalten},    {&eMode, &menueBehalten},       {&esat, &menueBehalten},
        {&edok, &menueHolen},         {&edig, &menueDeaktivieren},    {&eagcw, &menueDeaktivieren},
        {&emf, &menueDeaktivieren},   {&eexcall, &menueDeaktivieren}, {&eiotanr, &menueHolen},
        {&eqslvia, &menueHolen},      {&especial, &menueBehalten},    {&eQSLw, &menueBehalten},
        {&eqslr, &menueDeaktivieren}, {&eremarks, &menueBehalten},    {&ecallrem, &menueDeaktivieren},
        {&estate, &menueHolen},       {&eCounty, &menueBehalten},     {&estn, &menueHolen},
        {&epwr, &menueBehalten},      {&eutct, &menueDeaktivieren},   {&eLDK, &menueHolen},
    };
    for (const auto& [field, menu] : fields)
        TCheckPopupMenu::Attach(*field, menu);

    // A switched-off field is disabled and takes no right click; the click goes on to the panel the
    // field lies on, which opens the field's menu, so that the field can be switched on again there.
    const auto menus = std::make_shared<std::vector<std::pair<TControl*, TCheckPopupMenu*>>>(
        std::begin(fields), std::end(fields));
    // Several fields share a parent widget. Remembering those already served gives each panel one
    // connection, so one click opens one menu.
    std::vector<QWidget*> panels;
    for (const auto& [field, menu] : fields) {
        QWidget* panel = field->Handle() != nullptr ? field->Handle()->parentWidget() : nullptr;
        if (panel == nullptr || std::find(panels.begin(), panels.end(), panel) != panels.end()) continue;
        panels.push_back(panel);
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        // The lambda holds its own share of the table, which therefore outlives this function, and
        // the panel as context object ends the connection when it is destroyed.
        QObject::connect(panel, &QWidget::customContextMenuRequested, panel, [panel, menus](const QPoint& at) {
            for (const auto& [field, menu] : *menus) {
                QWidget* widget = field->Handle();
                // Both geometry() and the click position are in the panel's coordinates, so they
                // compare without conversion. The menu is given screen coordinates, hence the
                // mapping below.
                if (widget->parentWidget() != panel || !field->Visible() || field->Enabled() ||
                    !widget->geometry().contains(at))
                    continue;
                const QPoint screen = panel->mapToGlobal(at);
                menu->PopupFor(*field, screen.x(), screen.y());
                return;
            }
        });
    }
}

// Looks only at entry fields whose direct parent is panelEditor; a tag used elsewhere gives
// nullptr, so callers must test the result.
TkdEdit* TLogEingabeZX::FindEntryEditByTag(int tag) {
    if (tag == 0) return nullptr;
    for (TEntryFieldInfo& info : EntryFields)
        if (info.Edit->Tag() == tag && info.Edit->Parent() == &panelEditor) return info.Edit;
    return nullptr;
}

// Works in both directions: one call switches the field off, the next one on. The project switch
// and the edit are flipped separately, so they must agree beforehand. The switch is flipped even
// if panelEditor has no such field.
void TLogEingabeZX::DeactivateFieldOf(int tag) {
    ToggleProjectSwitch(FieldOffSwitch(tag));
    TkdEdit* edit = FindEntryEditByTag(tag);
    if (edit == nullptr) return;
    SetFieldEnabled(edit, !edit->Enabled());
    if (edit->Enabled())
        edit->SetColor(clWindow);
    else
        edit->SetParentColor(true);
}

void TLogEingabeZX::Felddeaktivieren1Click(TObject*) {
    DeactivateFieldOf(menueBehalten.Tag());
}

void TLogEingabeZX::MenuItem3Click(TObject*) {
    DeactivateFieldOf(menueDeaktivieren.Tag());
}

void TLogEingabeZX::MenuItem6Click(TObject*) {
    DeactivateFieldOf(menueHolen.Tag());
}

void TLogEingabeZX::Eintragbehalten1Click(TObject*) {
    ToggleProjectSwitch(FieldKeepSwitch(menueBehalten.Tag()));
}

void TLogEingabeZX::menueBehaltenPopup(TObject*) {
    // Find goes by the caption, so this text must stay the same as the one added in
    // BuildFieldMenus.
    if (TCheckMenuItem* keep = menueBehalten.Find("Eintrag f\xFCr n\xE4"
                                                  "chste QSO behalten"))
        keep->Checked = ProjectSwitchOn(FieldKeepSwitch(menueBehalten.Tag()));
}

void TLogEingabeZX::menueHolenListClick(TObject*) {
    // By the field the menu was opened on, its list button is pressed.
    switch (menueHolen.Tag()) {
    case 9:
    case 18:
    case 25:
    case 26:
    case 27:
    case 46:
        if (TkdEdit* field = FindEntryEditByTag(menueHolen.Tag());
            field != nullptr && FieldListHook != nullptr)
            FieldListHook(*this, *field);
        break;
    default:
        break;
    }
}
