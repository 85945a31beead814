// The entry window's share of the callbook CD lookup: the page "CB-F8" and the lookup of the entry.
#include "entry/callbook.h"
#include "entry/furtherdata.h"
#include "entry/logeingabe.h"

#include "engine/opstring.h"
#include "stats/qsolistbrow.h"

#include <initializer_list>

namespace {

// Builds the callbook page of the entry window, fills it from lookup answers and carries data
// between the entry and the lookup. The page is laid out once, registers a hook for displaying
// answers and starts out cleared. An answer reaches the page through the shared CallbookAnswer,
// which the display code reads by index. Both button handlers first take the fields into the
// record, then run the shared callbook routine, then show the record again.
void PageLabel(TLabel& label, const std::string& name, const std::string& caption, int left, int top,
               int width) {
    label.SetName(name);
    label.SetCaption(caption);
    label.SetBounds(left, top, width, 14);
    label.SetTransparent(true);
    label.SetTag(NoHighlightTag);
}

} // namespace

bool TLogEingabeZX::BuildCallbookPage() {
    PageLabel(lCBCall, "lCBCall", "Call", 8, 11, 30);
    eCBCall.SetName("eCBCall");
    eCBCall.SetBounds(40, 8, 90, 21);
    eCBCall.SetMaxLength(16);
    btnCallbooksuche.SetName("btnCallbooksuche");
    btnCallbooksuche.SetCaption("Call suchen");
    btnCallbooksuche.SetBounds(134, 6, 84, 25);
    eCBQTH.SetName("eCBQTH");
    eCBQTH.SetBounds(8, 36, 210, 41);
    struct TField {
        TLabel* Label;
        TkdEdit* Edit;
        const char* LabelName;
        const char* EditName;
        const char* Caption;
    };
    const TField fields[] = {{&lCBCity, &eCBCity, "lCBCity", "eCBCity", "City"},
                             {&lCBZIP, &eCBZIP, "lCBZIP", "eCBZIP", "ZIP"},
                             {&lCBState, &eCBState, "lCBState", "eCBState", "State"},
                             {&lCBCounty, &eCBCounty, "lCBCounty", "eCBCounty", "County"},
                             {&lCBCountry, &eCBCountry, "lCBCountry", "eCBCountry", "Country"}};
    // Running top edge for the rest of the page. Five rows of 24 take it from 82 to 202, three
    // value rows of 18 take it to 256, and the save button lands at 262. An added row therefore
    // pushes down everything below it.
    int top = 82;
    for (const TField& f : fields) {
        PageLabel(*f.Label, f.LabelName, f.Caption, 8, top + 3, 52);
        f.Edit->SetName(f.EditName);
        f.Edit->SetBounds(62, top, 156, 21);
        f.Edit->SetEnabled(false);
        top += 24;
    }
    // Here both halves are labels: eCBBirth, eCBLong and eCBLat are filled through SetCaption,
    // unlike the edits above, which take SetText.
    struct TValue {
        TLabel* Caption;
        TLabel* Value;
        const char* CaptionName;
        const char* ValueName;
        const char* Text;
    };
    const TValue values[] = {{&lCBBirth, &eCBBirth, "lCBBirth", "eCBBirth", "Birth:"},
                             {&lCBLong, &eCBLong, "lCBLong", "eCBLong", "Longitude:"},
                             {&lCBLat, &eCBLat, "lCBLat", "eCBLat", "Latitude:"}};
    for (const TValue& v : values) {
        PageLabel(*v.Caption, v.CaptionName, v.Text, 8, top + 2, 70);
        PageLabel(*v.Value, v.ValueName, "", 80, top + 2, 138);
        top += 18;
    }
    btnSaveCallbook.SetName("btnSaveCallbook");
    btnSaveCallbook.SetCaption("Name/QTH in Log einsetzen");
    btnSaveCallbook.SetBounds(8, top + 6, 210, 25);
    btnCallbooksuche.OnClick = BindEvent(this, &TLogEingabeZX::btnCallbooksucheClick);
    btnSaveCallbook.OnClick = BindEvent(this, &TLogEingabeZX::btnSaveCallbookClick);
    // The lambda captures nothing and looks up the global window at call time, so an answer
    // arriving while that pointer is null is dropped.
    CallbookShowHook = [](const std::string& call) {
        if (LogEingabeZX != nullptr) LogEingabeZX->ShowCallbookAnswer(call);
    };
    ClearCallbookPage();
    return true;
}

void TLogEingabeZX::ClearCallbookPage() {
    eCBQTH.SetText("");
    eCBCall.SetText("");
    for (TkdEdit* e : {&eCBCity, &eCBZIP, &eCBState, &eCBCountry, &eCBCounty})
        e->SetText("");
    for (TLabel* l : {&eCBBirth, &eCBLong, &eCBLat})
        l->SetCaption("");
    // The rules run after the fields are emptied, so they see the blank page. The country pair is
    // not handed over, although its field is cleared and filled like the others.
    ApplyCallbookPageRules({&eCBQTH,
                            {&eCBCity, &eCBZIP, &eCBState, &eCBCounty},
                            {&lCBCity, &lCBZIP, &lCBState, &lCBCounty},
                            {&eCBBirth, &eCBLong, &eCBLat},
                            {&lCBBirth, &lCBLong, &lCBLat}});
}

void TLogEingabeZX::ShowCallbookAnswer(const std::string& call) {
    // Only the call comes in as an argument; the rest is read from the global answer, which must
    // be filled beforehand and reach at least index 17. The slots do not follow the page order:
    // longitude is 10 and latitude 11.
    const TCallbookAnswer& a = CallbookAnswer;
    eCBCall.SetText(call);
    eCBQTH.SetText(a[2]);
    eCBCity.SetText(a[4]);
    eCBZIP.SetText(a[5]);
    eCBState.SetText(a[6]);
    eCBCounty.SetText(a[13]);
    eCBCountry.SetText(a[17]);
    eCBLat.SetCaption(a[11]);
    eCBLong.SetCaption(a[10]);
    eCBBirth.SetCaption(a[15]);
    ApplyCallbookPageRules({&eCBQTH,
                            {&eCBCity, &eCBZIP, &eCBState, &eCBCounty},
                            {&lCBCity, &lCBZIP, &lCBState, &lCBCounty},
                            {&eCBBirth, &eCBLong, &eCBLat},
                            {&lCBBirth, &lCBLong, &lCBLat}});
    // The compacted page has no room for birth, longitude and latitude.
    if (PagesCompacted)
        for (TControl* c :
             std::initializer_list<TControl*>{&lCBBirth, &eCBBirth, &lCBLong, &eCBLong, &lCBLat, &eCBLat})
            c->SetVisible(false);
    // Comes last, once the page fields hold the new answer; the other window may not exist.
    if (WeitereDaten != nullptr) WeitereDaten->CopyCallbookFields();
}

// After the callsign field and on loading an entry: silent, and only when the logbook asks for it.
void TLogEingabeZX::CallbookLookupForEntry() {
    ::CallbookLookupForEntry(true, "", false);
}

// "Call suchen": the typed call, or the entry's call when the field is empty.
void TLogEingabeZX::btnCallbooksucheClick(TObject*) {
    // Puts what is typed into the record first, because the closing ShowRecordInFields rewrites
    // the fields from it.
    TakeFieldsIntoRecord();
    ::CallbookLookupForEntry(false, TrimWhite(eCBCall.Text()), true);
    ShowRecordInFields();
}

// "Name/QTH in Log einsetzen": the last answer into the QSO (on the selected-QSO list into the call's
// record only), overwriting what the entry holds.
void TLogEingabeZX::btnSaveCallbookClick(TObject*) {
    TakeFieldsIntoRecord();
    // The first argument is true just for the selected-QSO list, which limits the change to the
    // call's record.
    ApplyCallbookData(State.ListKind == QsoListSelected, true, true);
    ShowRecordInFields();
}
