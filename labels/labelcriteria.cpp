/*
 * Edits the criteria by which records are selected: four rows that must apply and four that must
 * not, each with a field, an operator and a value. TCriteriaRows is the common form between all
 * steps. Rows and SetRows exchange it with the controls, StoreCriteriaRows and LoadCriteriaRows
 * with the bytes of the second setup record, and BuildConditionLists turns it into filter
 * conditions. The dialog writes the caller's two lists only in btnOKClick; loading and saving
 * concern just the controls and the setup file.
 */
#include "labels/labelcriteria.h"

#include "components/globrout.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/fieldtable.h"
#include "datafiles/logbuch.h"
#include "datafiles/setuprec.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "labels/labelselect.h"

#include <cstring>

namespace {

// Where the saved rows lie in the second setup record.
constexpr int OnlyIfFieldsAt = 4343;
// Each block holds 4 field bytes, 4 operator bytes and 4 values of 21 bytes. The first runs from
// 4343 over 4347 and 4351 up to 4351 + 84 = 4435, where the second starts, so none of these
// numbers can change alone.
constexpr int OnlyIfOpsAt = 4347;
constexpr int OnlyIfValuesAt = 4351;
constexpr int NotIfFieldsAt = 4435;
constexpr int NotIfOpsAt = 4439;
constexpr int NotIfValuesAt = 4443;
// A value takes one length byte and up to 20 characters.
constexpr int SavedValueMax = 20;

// Writes field and operator as single bytes, so -1 for no selection is stored as 255. The third
// value of the first block goes to 4351 + 2 * 21 = 4393.
void StoreRows(uint8_t* bytes, const std::array<TCriteriaRow, 4>& rows, int fieldsAt, int opsAt,
               int valuesAt) {
    for (int i = 0; i < 4; ++i) {
        const TCriteriaRow& r = rows[static_cast<size_t>(i)];
        bytes[fieldsAt + i] = static_cast<uint8_t>(r.Field);
        bytes[opsAt + i] = static_cast<uint8_t>(r.Operator);
        uint8_t* value = bytes + valuesAt + i * (SavedValueMax + 1);
        // Zeroed first, so that a shorter value leaves no rest of the old one behind it.
        std::memset(value, 0, SavedValueMax + 1);
        // The edits accept 255 characters, but only the first 20 are saved.
        const std::string v = r.Value.substr(0, SavedValueMax);
        value[0] = static_cast<uint8_t>(v.size());
        std::memcpy(value + 1, v.data(), v.size());
    }
}

void LoadRows(const uint8_t* bytes, std::array<TCriteriaRow, 4>& rows, int fieldsAt, int opsAt,
              int valuesAt) {
    for (int i = 0; i < 4; ++i) {
        TCriteriaRow& r = rows[static_cast<size_t>(i)];
        // The signed cast turns a stored 255 back into -1.
        r.Field = static_cast<int8_t>(bytes[fieldsAt + i]);
        r.Operator = static_cast<int8_t>(bytes[opsAt + i]);
        // Only the operators 0 to 7 exist, so a larger byte counts as no selection.
        if (r.Operator > 7) r.Operator = -1;
        const uint8_t* value = bytes + valuesAt + i * (SavedValueMax + 1);
        // A length byte above 20 is limited, or the text would run into the next row.
        const int n = value[0] <= SavedValueMax ? value[0] : SavedValueMax;
        r.Value.assign(reinterpret_cast<const char*>(value + 1), static_cast<size_t>(n));
    }
}

std::string FieldHeadingOf(uint8_t slot, int32_t field) {
    std::string heading;
    QsoFieldHeading(slot, field, false, true, false, false, false, heading);
    return TrimWhite(heading);
}

} // namespace

// Collects the headings a row can choose from, looking at 100 fields for layout type 9 and at 52
// otherwise. A row keeps the position in this list, counted from 0, as its Field.
std::vector<std::string> SelectionFieldList(uint8_t slot) {
    std::vector<std::string> list;
    const int last = LogbookDefinition(slot).LayoutType == 9 ? 100 : 52;
    for (int f = 1; f <= last; ++f) {
        const std::string heading = FieldHeadingOf(slot, f);
        if (!heading.empty()) list.push_back(heading);
    }
    return list;
}

// The position of a text is the operator code that is stored and passed to the filter, so the
// order must not change. CriteriaValueEnabled relies on 4 and 5 being the two tests for empty.
const std::array<std::string, 8>& CriteriaOperatorTexts() {
    static const std::array<std::string, 8> texts = {
        "gleich        [=]",
        "ungleich    [<>]",
        "kleiner als  [<]",
        "gr\xF6\xDF"
        "er als  [>]",
        "leer",
        "nicht leer",
        "enth\xE4lt",
        "enth\xE4lt nicht",
    };
    return texts;
}

void StoreCriteriaRows(TSetup2Record& record, const TCriteriaRows& rows) {
    auto* bytes = reinterpret_cast<uint8_t*>(&record);
    StoreRows(bytes, rows.OnlyIf, OnlyIfFieldsAt, OnlyIfOpsAt, OnlyIfValuesAt);
    StoreRows(bytes, rows.NotIf, NotIfFieldsAt, NotIfOpsAt, NotIfValuesAt);
}

TCriteriaRows LoadCriteriaRows(const TSetup2Record& record) {
    TCriteriaRows rows;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    LoadRows(bytes, rows.OnlyIf, OnlyIfFieldsAt, OnlyIfOpsAt, OnlyIfValuesAt);
    LoadRows(bytes, rows.NotIf, NotIfFieldsAt, NotIfOpsAt, NotIfValuesAt);
    return rows;
}

bool SaveCriteriaToSetup2(const TCriteriaRows& rows) {
    if (!OpenSetup2File()) return false;
    // The record is read before it is changed, so the update writes back everything outside the
    // criteria as it was.
    Setup2File->ReadFirst(1);
    bool ok = DbShellStatus == 0;
    if (ok) {
        StoreCriteriaRows(*Setup2Buffer, rows);
        Setup2File->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    // Reached after a failed read or update too, so the file does not stay open; the result is
    // already held in ok.
    CloseSetup2File();
    return ok;
}

// On failure rows keeps what the caller had in it. On success it holds its own copy, so it stays
// valid after the file is closed.
bool LoadCriteriaFromSetup2(TCriteriaRows& rows) {
    if (!OpenSetup2File()) return false;
    Setup2File->ReadFirst(1);
    const bool ok = DbShellStatus == 0;
    if (ok) rows = LoadCriteriaRows(*Setup2Buffer);
    CloseSetup2File();
    return ok;
}

// Replaces the content of both lists. Rows left empty are passed on as well, so each list ends up
// with four conditions, and a Field of -1 arrives as 255.
void BuildConditionLists(const TCriteriaRows& rows, TConditionList& onlyIf, TConditionList& notIf) {
    onlyIf.clear();
    notIf.clear();
    auto make = [](const TCriteriaRow& r) {
        return MakeFilterCondition(r.Operator, r.Value, static_cast<uint8_t>(r.Field));
    };
    for (const TCriteriaRow& r : rows.OnlyIf)
        onlyIf.push_back(make(r));
    for (const TCriteriaRow& r : rows.NotIf)
        notIf.push_back(make(r));
}

// The operators 4 and 5 test for empty and need no value. While no field is chosen the edit stays
// enabled whatever the operator is.
bool CriteriaValueEnabled(const TCriteriaRow& row) {
    return !(row.Field >= 0 && (row.Operator == 4 || row.Operator == 5));
}

// While this is null, the button for the LogCheck selection does nothing.
void (*CriteriaLogCheckHook)(TForm& caller) = nullptr;

// ---- the dialog ----

TAuswOptionen::TAuswOptionen(TForm* owner, TConditionList& onlyIf, TConditionList& notIf, uint8_t slot)
    : FOnlyIf(onlyIf), FNotIf(notIf), FSlot(slot) {
    (void)owner;
    SetName("AuswOptionen");
    SetCaption("Auswahl-Optionen");
    SetPosition(poScreenCenter);
    SetClientSize(620, 330);
    SetColor(FormColour);
    PageControl1.SetBounds(8, 8, 604, 220);
    TabNur.SetCaption("nur ausw\xE4hlen,wenn...");
    TabNur.SetName("TabNur");
    TabNicht.SetCaption("nicht ausw\xE4hlen, wenn...");
    TabNicht.SetName("TabNicht");
    BuildPage(TabNur, FeldNur, OpNur, WertNur, false, true);
    BuildPage(TabNicht, FeldNicht, OpNicht, WertNicht, true, false);

    panelAuswahl.SetBounds(8, 236, 300, 86);
    auto* lAuswahl = new TLabel(&panelAuswahl);
    FOwned.emplace_back(lAuswahl);
    lAuswahl->SetBounds(8, 6, 120, 17);
    lAuswahl->SetCaption("Auswahl:");
    btnLogcheckreset.SetBounds(8, 30, 90, 27);
    btnLogcheckreset.SetCaption("Reset");
    btnLogcheckreset.OnClick = BindEvent(this, &TAuswOptionen::btnLogcheckresetClick);
    btnLadenalle.SetBounds(104, 30, 90, 27);
    btnLadenalle.SetCaption("Laden");
    btnLadenalle.OnClick = BindEvent(this, &TAuswOptionen::btnLadenalleClick);
    btnspeichernalle.SetBounds(200, 30, 90, 27);
    btnspeichernalle.SetCaption("Speichern ");
    btnspeichernalle.OnClick = BindEvent(this, &TAuswOptionen::btnspeichernalleClick);

    btnerweitert.SetBounds(320, 236, 292, 27);
    btnerweitert.SetCaption("Auswahl wie im LogCheck...");
    btnerweitert.OnClick = BindEvent(this, &TAuswOptionen::btnerweitertClick);
    btnOK.SetBounds(320, 290, 90, 27);
    btnOK.SetCaption("OK");
    btnOK.OnClick = BindEvent(this, &TAuswOptionen::btnOKClick);
    btnAbbruch.SetBounds(421, 290, 90, 27);
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetModalResult(mrCancel);
    BitBtn1.SetBounds(522, 290, 90, 27);
    BitBtn1.SetCaption("Hilfe");
    BitBtn1.OnClick = BindEvent(this, &TAuswOptionen::BitBtn1Click);
    // Has to be bound before DoCreate fires it, and after BuildPage has created the boxes that
    // FormCreate fills.
    OnCreate = BindEvent(this, &TAuswOptionen::FormCreate);
    DoCreate();
    Active = this;
}

TAuswOptionen::~TAuswOptionen() {
    // Only the dialog that Active points to may reset it.
    if (Active == this) Active = nullptr;
}

// Creates the title line and four rows of controls for one page. The controls are kept in FOwned,
// while the arrays hold plain pointers to them for access by row.
void TAuswOptionen::BuildPage(TTabSheet& page, std::array<TComboBox*, 4>& fields,
                              std::array<TComboBox*, 4>& ops, std::array<TEdit*, 4>& values, bool shortOps,
                              bool onlyIf) {
    const char* titles[3] = {"Feld", "Operator", "Wert"};
    const int lefts[3] = {8, 200, 370};
    for (int c = 0; c < 3; ++c) {
        auto* title = new TLabel(&page);
        FOwned.emplace_back(title);
        title->SetBounds(lefts[c], 6, 150, 17);
        title->SetCaption(titles[c]);
    }
    const std::string prefix = onlyIf ? "Nur" : "Nicht";
    for (int i = 0; i < 4; ++i) {
        // Rows are 40 pixels apart, at 28, 68, 108 and 148.
        const int top = 28 + i * 40;
        auto* f = new TComboBox(&page);
        auto* o = new TComboBox(&page);
        auto* v = new TEdit(&page);
        FOwned.emplace_back(f);
        FOwned.emplace_back(o);
        FOwned.emplace_back(v);
        // The names run from 1 to 4 while the arrays count from 0, so "FeldNur1" is FeldNur[0].
        f->SetName("Feld" + prefix + std::to_string(i + 1));
        o->SetName("Op" + prefix + std::to_string(i + 1));
        v->SetName("Wert" + prefix + std::to_string(i + 1));
        f->SetStyle(csDropDownList);
        o->SetStyle(csDropDownList);
        f->SetBounds(8, top, 184, 24);
        o->SetBounds(200, top, 162, 24);
        v->SetBounds(370, top, 220, 24);
        v->SetMaxLength(255);
        std::vector<std::string> opItems(CriteriaOperatorTexts().begin(), CriteriaOperatorTexts().end());
        // The first not-if row shows the short forms of the comparisons.
        if (shortOps && i == 0) {
            // Only the wording changes; the positions and with them the operator codes stay the
            // same.
            opItems[0] = "=";
            opItems[1] = "<>";
            opItems[2] = "<";
            opItems[3] = ">";
        }
        o->SetItems(opItems);
        // Field, operator and value share one handler, because whether the value is enabled
        // depends on both field and operator.
        TNotifyEvent change = onlyIf ? BindEvent(this, &TAuswOptionen::OpNur1Change)
                                     : BindEvent(this, &TAuswOptionen::OpNicht1Change);
        f->OnChange = change;
        o->OnChange = change;
        v->OnChange = change;
        // Rows of both pages use this one handler, which is why it checks all eight of them.
        v->OnExit = BindEvent(this, &TAuswOptionen::WertNur1Exit);
        fields[static_cast<size_t>(i)] = f;
        ops[static_cast<size_t>(i)] = o;
        values[static_cast<size_t>(i)] = v;
    }
}

void TAuswOptionen::FormCreate(TObject*) {
    const std::vector<std::string> list = SelectionFieldList(FSlot);
    for (int i = 0; i < 4; ++i) {
        FeldNur[static_cast<size_t>(i)]->SetItems(list);
        FeldNicht[static_cast<size_t>(i)]->SetItems(list);
    }
    PageControl1.SetActivePage(&TabNur);
}

// A box without selection reports -1. The field list has at most 100 entries, so its largest
// index, 99, fits the signed byte.
TCriteriaRows TAuswOptionen::Rows() const {
    TCriteriaRows rows;
    for (size_t i = 0; i < 4; ++i) {
        rows.OnlyIf[i] = {static_cast<int8_t>(FeldNur[i]->ItemIndex()),
                          static_cast<int8_t>(OpNur[i]->ItemIndex()), WertNur[i]->Text()};
        rows.NotIf[i] = {static_cast<int8_t>(FeldNicht[i]->ItemIndex()),
                         static_cast<int8_t>(OpNicht[i]->ItemIndex()), WertNicht[i]->Text()};
    }
    return rows;
}

void TAuswOptionen::SetRows(const TCriteriaRows& rows) {
    auto set = [](TComboBox* box, int8_t index) {
        // Saved rows may come from a logbook with a longer field list. Field 70 in a list of 52
        // entries is shown as no selection instead of an invalid index.
        box->SetItemIndex(index >= 0 && index < static_cast<int>(box->Items().size()) ? index : -1);
    };
    for (size_t i = 0; i < 4; ++i) {
        set(FeldNur[i], rows.OnlyIf[i].Field);
        set(OpNur[i], rows.OnlyIf[i].Operator);
        WertNur[i]->SetText(rows.OnlyIf[i].Value);
        set(FeldNicht[i], rows.NotIf[i].Field);
        set(OpNicht[i], rows.NotIf[i].Operator);
        WertNicht[i]->SetText(rows.NotIf[i].Value);
    }
    // Both pages are brought up to date once all rows are set, since the value edits depend on the
    // new fields and operators.
    UpdateValueEdits(true);
    UpdateValueEdits(false);
}

void TAuswOptionen::UpdateValueEdits(bool onlyIf) {
    const TCriteriaRows rows = Rows();
    for (size_t i = 0; i < 4; ++i) {
        const TCriteriaRow& r = onlyIf ? rows.OnlyIf[i] : rows.NotIf[i];
        TEdit* edit = onlyIf ? WertNur[i] : WertNicht[i];
        const bool enabled = CriteriaValueEnabled(r);
        edit->SetEnabled(enabled);
        // Clearing a disabled edit keeps a value that no longer counts out of the conditions. The
        // test for remaining text also ends the recursion when SetText raises OnChange and leads
        // back here.
        if (!enabled && !edit->Text().empty()) edit->SetText("");
    }
}

void TAuswOptionen::OpNur1Change(TObject*) {
    UpdateValueEdits(true);
}

void TAuswOptionen::OpNicht1Change(TObject*) {
    UpdateValueEdits(false);
}

// Completes partly typed dates and times. The fields are recognised by comparing the chosen
// heading with those of field 1 (date) and field 44 (time), not by list position, which shifts
// when a field has no heading.
void TAuswOptionen::WertNur1Exit(TObject*) {
    const std::string dateHeading = FieldHeadingOf(FSlot, 1);
    const std::string timeHeading = FieldHeadingOf(FSlot, 44);
    auto complete = [&](TComboBox* field, TEdit* value) {
        // Without this test an unselected box would index its items with -1.
        if (field->ItemIndex() < 0 || value->Text().empty()) return;
        const std::string heading = field->Items()[static_cast<size_t>(field->ItemIndex())];
        // A layout without a date field gives an empty heading, which must not match anything.
        if (!dateHeading.empty() && heading == dateHeading)
            value->SetText(CompleteDateText(value->Text()));
        else if (!timeHeading.empty() && heading == timeHeading)
            value->SetText(CompleteTimeText(value->Text()));
    };
    for (size_t i = 0; i < 4; ++i) {
        complete(FeldNur[i], WertNur[i]);
        complete(FeldNicht[i], WertNicht[i]);
    }
}

void TAuswOptionen::btnOKClick(TObject*) {
    // Called directly, because the edit typed in last may still have the focus and its value would
    // otherwise reach the conditions uncompleted.
    WertNur1Exit(nullptr);
    BuildConditionLists(Rows(), FOnlyIf, FNotIf);
    SetModalResult(mrOk);
}

void TAuswOptionen::btnerweitertClick(TObject*) {
    if (CriteriaLogCheckHook == nullptr) return;
    CriteriaLogCheckHook(*this);
    // mrYes lets the caller tell this way out from OK. The condition lists are not built here.
    SetModalResult(mrYes);
}

// Puts default rows into the controls; the saved rows in the setup file stay until they are saved
// over.
void TAuswOptionen::btnLogcheckresetClick(TObject*) {
    SetRows(TCriteriaRows{});
}

void TAuswOptionen::btnLadenalleClick(TObject*) {
    TCriteriaRows rows;
    // When loading fails, the criteria on screen stay as they are.
    if (LoadCriteriaFromSetup2(rows)) SetRows(rows);
}

// Saves what the controls show now, independently of whether the dialog is later closed with OK.
void TAuswOptionen::btnspeichernalleClick(TObject*) {
    SaveCriteriaToSetup2(Rows());
}

void TAuswOptionen::BitBtn1Click(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(300050006);
}
