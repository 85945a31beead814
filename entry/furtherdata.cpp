/*
 * Runs a modal dialog that shows the entry window's further fields on five tabbed pages and keeps
 * both sides in step. Opening it builds the controls, pairs them with the entry window's in
 * Mirrors and fills them from there. Afterwards each change in a paired field is written straight
 * to its partner, while the memos are handed over only at certain moments through TakeMemos.
 * Saving, picking and searching run on the entry window, and picked or found values are copied
 * back. The Copying flag keeps such copies from being echoed to the entry window as if the
 * operator had typed them.
 */
#include "entry/furtherdata.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/projectdefaults.h"
#include "entry/logeingabe.h"
#include "entry/refpickers.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/screen.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

// Set once the dialog is constructed and null again when RunFurtherDataDialog ends, so it is still
// null while FormCreate runs.
TWeitereDaten* WeitereDaten = nullptr;

namespace {

// Byte offsets in the project record of two adjacent four-byte integers: left takes 11433 to
// 11436, top follows at 11437.
constexpr size_t ProjDialogLeft = 11433;
constexpr size_t ProjDialogTop = 11437;
constexpr int DialogWidth = 470;
constexpr int DialogHeight = 340;
constexpr int EditHeight = 21;

uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(&ProjectRecord());
}

void PlaceCaption(TLabel& label, const std::string& name, const std::string& text, int left, int top,
                  int width) {
    label.SetName(name);
    label.SetCaption(text);
    label.SetBounds(left, top, width, 14);
    label.SetTransparent(true);
}

void Field(TkdEdit& edit, const std::string& name, int left, int top, int width, bool upper = false,
           int maxLength = 0) {
    edit.SetName(name);
    edit.SetBounds(left, top, width, EditHeight);
    // A maxLength of 0 leaves the edit's limit untouched rather than setting it to 0.
    if (maxLength > 0) edit.SetMaxLength(maxLength);
    (void)upper;
}

// Shown only: the dialog never writes these back.
void ReadOnly(TkdEdit& edit) {
    edit.SetEnabled(false);
}

void Button(TButton& button, const std::string& name, const std::string& caption, int left, int top,
            int width, int height = 25) {
    button.SetName(name);
    button.SetCaption(caption);
    button.SetBounds(left, top, width, height);
}

} // namespace

// Shows the address rows only if at least one of the four holds text, and gives their room to the
// QTH memo otherwise. The order in the struct matters: Fields[1] must be the ZIP field, and
// Labels, Captions and Values are matched to their controls by index.
void ApplyCallbookPageRules(const TCallbookPageControls& c) {
    bool address = false;
    for (TControl* field : c.Fields)
        if (auto* edit = dynamic_cast<TEdit*>(field); edit != nullptr && !edit->Text().empty())
            address = true;
    for (int i = 0; i < 4; ++i) {
        c.Fields[i]->SetVisible(address);
        c.Labels[i]->SetVisible(address);
    }
    TControl* zip = c.Fields[1];
    // Without an address the memo grows down to the lower edge of the hidden ZIP field. With the
    // bounds set in Build that is 106 + 21 - 34 = 93 pixels instead of 41; the max keeps it from
    // becoming smaller than 41.
    c.Qth->SetHeight(address ? 41 : std::max(41, zip->Top() + zip->Height() - c.Qth->Top()));
    for (int i = 0; i < 3; ++i)
        c.Captions[i]->SetVisible(!c.Values[i]->Caption().empty());
}

// The order matters: Build creates the Mirrors list that FormCreate walks, and OnCreate has to be
// bound before DoCreate fires it. The entry window is held by reference and must outlive the
// dialog.
TWeitereDaten::TWeitereDaten(TLogEingabeZX& entry) : Entry(entry) {
    Build();
    OnKeyDown = BindEvent(this, &TWeitereDaten::FormKeyDown);
    OnCreate = BindEvent(this, &TWeitereDaten::FormCreate);
    DoCreate();
}

TWeitereDaten::~TWeitereDaten() {
    // Clears the global pointer also when the dialog is left by an exception, but only if it still
    // points at this instance.
    if (WeitereDaten == this) WeitereDaten = nullptr;
}

// Sets names, places and fixed limits only; values, configured captions and event handlers follow
// in FormCreate. The row loops keep a pitch of 26 pixels for edits 21 high.
void TWeitereDaten::Build() {
    SetName("WeitereDaten");
    SetCaption("weitere Daten");
    SetKeyPreview(true);
    SetClientSize(DialogWidth, DialogHeight);
    PageControl1.SetName("PageControl1");
    PageControl1.SetBounds(4, 4, DialogWidth - 8, DialogHeight - 44);
    tabWeitere.SetName("tabWeitere");
    tabWeitere.SetCaption("Weitere-F4");
    tabCall.SetName("tabCall");
    tabCall.SetCaption("Call-F5");
    tabNotiz.SetName("tabNotiz");
    tabNotiz.SetCaption("Notiz-F6");
    tabStn.SetName("tabStn");
    tabStn.SetCaption("Stn-F7");
    tabCallbook.SetName("tabCallbook");
    tabCallbook.SetCaption("Callbook-F8");
    Button(Button1, "Button1", "OK", DialogWidth - 94, DialogHeight - 34, 88, 27);
    Button1.SetModalResult(mrOk);

    // "Weitere-F4": the area and the user log fields at the left, the fields the smaller layouts
    // leave out of the entry area at the right.
    PlaceCaption(leLDK, "leLDK", "LDK", 8, 11, 80);
    Field(eLDK, "eLDK", 90, 8, 90, true);
    Button(btnHoleLDK, "btnHoleLDK", "...", 181, 8, 17, EditHeight);
    Field(eLDKName, "eLDKName", 8, 32, 172);
    ReadOnly(eLDKName);
    PlaceCaption(lldkneu, "lldkneu", "", 184, 35, 40);
    lldkneu.Font().SetColor(clRed);
    TLabel* logLabels[] = {&leL1, &leL2, &leL3, &leL4, &leL5, &leL6};
    TkdEdit* logs[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    // The captions L1 to L6, like M1 to M6 on the call page, are placeholders that FormCreate
    // replaces with the names from LogFieldNames and MemberFieldNames.
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        PlaceCaption(*logLabels[i], "leL" + n, "L" + n, 8, 63 + i * 26, 80);
        Field(*logs[i], "eL" + n, 90, 60 + i * 26, 118, true);
    }
    panelLogZusatz.SetName("panelLogZusatz");
    panelLogZusatz.SetBevelOuter(bvNone);
    panelLogZusatz.SetBounds(220, 0, 236, 270);
    struct TExtra {
        TLabel* Label;
        TkdEdit* Edit;
        const char* LabelName;
        const char* EditName;
        const char* Text;
        int Width;
        int MaxLength;
        TButton* Pick;
        const char* PickName;
    };
    // One row per extra field; a null Pick means no "..." button, and MaxLength 0 means no limit
    // set here. The ten rows start at 8 and end with County at 8 + 9 * 26 = 242, whose lower edge
    // of 263 still fits the panel's height of 270. A further row would need a higher panel.
    const TExtra extras[] = {
        {&lfreq2, &efreq2, "lfreq2", "efreq2", "Freq 2", 80, 0, nullptr, ""},
        {&lsat, &esat, "lsat", "esat", "SAT", 80, 6, nullptr, ""},
        {&ldig2, &edig2, "ldig2", "edig2", "DIG", 80, 6, nullptr, ""},
        {&lagcw2, &eagcw2, "lagcw2", "eagcw2", "AGCW", 80, 6, nullptr, ""},
        {&lmf2, &emf2, "lmf2", "emf2", "MF", 80, 4, nullptr, ""},
        {&liotanr, &eiotanr, "liotanr", "eiotanr", "&IOTA", 80, 0, &btnHoleIOTA, "btnHoleIOTA"},
        {&lqslvia, &eqslvia, "lqslvia", "eqslvia", "QSL &via", 100, 0, &btnHoleQSLvia, "btnHoleQSLvia"},
        {&lspecial, &especial, "lspecial", "especial", "S&pecial", 100, 0, nullptr, ""},
        {&lstate, &estate, "lstate", "estate", "US State", 33, 2, &btnHolestate, "btnHolestate"},
        {&lcounty, &ecounty, "lcounty", "ecounty", "County", 100, 6, &btnHoleCounty, "btnHoleCounty"},
    };
    int top = 8;
    for (const TExtra& e : extras) {
        PlaceCaption(*e.Label, e.LabelName, e.Text, 4, top + 3, 76);
        Field(*e.Edit, e.EditName, 82, top, e.Width, true, e.MaxLength);
        if (e.Pick != nullptr) Button(*e.Pick, e.PickName, "...", 82 + e.Width, top, 17, EditHeight);
        top += 26;
    }

    // "Call-F5"
    TLabel* memberLabels[] = {&lM1, &lM2, &lM3, &lM4, &lM5, &lM6};
    TkdEdit* members[] = {&eM1, &eM2, &eM3, &eM4, &eM5, &eM6};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        PlaceCaption(*memberLabels[i], "lM" + n, "M" + n, 8, 11 + i * 26, 90);
        Field(*members[i], "eM" + n, 100, 8 + i * 26, 110, true);
    }
    PlaceCaption(lBirth, "lBirth", "Geburtsdatum", 224, 11, 100);
    Field(eBirth, "eBirth", 330, 8, 120);
    PlaceCaption(lExCall2, "lExCall2", "ExCall", 224, 37, 100);
    Field(eExCall2, "eExCall2", 330, 34, 120);
    Field(eExCall3, "eExCall3", 330, 60, 120);
    PlaceCaption(lEMail, "lEMail", "E-Mail/Homepage", 224, 88, 226);
    Field(eEMail, "eEMail", 224, 104, 226);
    PlaceCaption(lWeitere, "lWeitere", "weitere Daten", 224, 130, 226);
    Field(eWeitere, "eWeitere", 224, 146, 226);
    for (TkdEdit* e : {&eBirth, &eExCall2, &eExCall3, &eEMail, &eWeitere})
        ReadOnly(*e);
    Button(btnSaveCalldaten, "btnSaveCalldaten", "Mitgliedschaften speichern", 8, 170, 202);
    Button(btnCallListe, "btnCallListe", "[A+F5] Call-Liste >>", 8, 200, 202);

    // "Notiz-F6"
    PlaceCaption(lLogNotiz, "lLogNotiz", "Log-Notiz", 8, 4, 200);
    memoLogNotiz.SetName("memoLogNotiz");
    memoLogNotiz.SetBounds(8, 20, 440, 90);
    PlaceCaption(lCallNotiz, "lCallNotiz", "Call-Notiz", 8, 114, 200);
    memoCallNotiz.SetName("memoCallNotiz");
    memoCallNotiz.SetBounds(8, 130, 440, 90);
    memoCallNotiz.SetMaxLength(282);
    Button(btnSaveNotizen, "btnSaveNotizen", "Notizen speichern", 8, 226, 206);

    // "Stn-F7"
    struct TOwn {
        TLabel* Label;
        TkdEdit* Edit;
        const char* LabelName;
        const char* EditName;
        const char* Text;
    };
    const TOwn own[] = {{&lEigLoc, &eEigLoc, "lEigLoc", "eEigLoc", "Eig.Loc:"},
                        {&lMyAnt, &eMyAnt, "lMyAnt", "eMyAnt", "Eig.Ant.:"},
                        {&lMyTRX, &eMyTRX, "lMyTRX", "eMyTRX", "Eig.TRX:"},
                        {&lMyPWR, &eMyPWR, "lMyPWR", "eMyPWR", "Power:"}};
    top = 8;
    for (const TOwn& o : own) {
        PlaceCaption(*o.Label, o.LabelName, o.Text, 8, top + 3, 80);
        Field(*o.Edit, o.EditName, 90, top, 160);
        top += 26;
    }
    eEigLoc.SetMaxLength(6);
    // After the four rows top is 8 + 4 * 26 = 112, so the remark's label lands at 114, its memo at
    // 130 and the save button at 216. Adding a row to the table moves all three down.
    PlaceCaption(lMyStnBem, "lMyStnBem", "Bemerkung", 8, top + 2, 200);
    eMyStnBem.SetName("eMyStnBem");
    eMyStnBem.SetBounds(8, top + 18, 440, 80);
    Button(btnSaveEigDaten, "btnSaveEigDaten", "Eigene Daten speichern", 8, top + 104, 206);

    // "Callbook-F8"
    Field(eCBCall, "eCBCall", 8, 8, 110, true);
    Button(btnCallbooksuche, "btnCallbooksuche", "Call suchen", 124, 6, 100);
    eCBQTH.SetName("eCBQTH");
    eCBQTH.SetBounds(8, 34, 216, 41);
    struct TCb {
        TLabel* Label;
        TkdEdit* Edit;
        const char* LabelName;
        const char* EditName;
        const char* Text;
        int Top;
    };
    // The first row starts at 80, just below the QTH memo's normal lower edge of 34 + 41 = 75.
    // ApplyCallbookPageRules lets the memo grow over the rows from City to ZIP once they are
    // hidden.
    const TCb cb[] = {{&lCBCity, &eCBCity, "lCBCity", "eCBCity", "City", 80},
                      {&lCBZIP, &eCBZIP, "lCBZIP", "eCBZIP", "ZIP", 106},
                      {&lCBState, &eCBState, "lCBState", "eCBState", "State", 132},
                      {&lCBCounty, &eCBCounty, "lCBCounty", "eCBCounty", "County", 158},
                      {&lCBCountry, &eCBCountry, "lCBCountry", "eCBCountry", "Country", 184}};
    for (const TCb& c : cb) {
        PlaceCaption(*c.Label, c.LabelName, c.Text, 8, c.Top + 3, 60);
        Field(*c.Edit, c.EditName, 70, c.Top, 154);
        ReadOnly(*c.Edit);
    }
    PlaceCaption(lCBBirth, "lCBBirth", "Birth:", 240, 37, 70);
    // The three values are labels, not edits, so they are read and written through Caption; an
    // empty one makes ApplyCallbookPageRules hide the label in front of it.
    PlaceCaption(eCBBirth, "eCBBirth", "", 312, 37, 140);
    PlaceCaption(lCBLong, "lCBLong", "Longitude:", 240, 57, 70);
    PlaceCaption(eCBLong, "eCBLong", "", 312, 57, 140);
    PlaceCaption(lCBLat, "lCBLat", "Latitude:", 240, 77, 70);
    PlaceCaption(eCBLat, "eCBLat", "", 312, 77, 140);
    Button(btnSaveCallbook, "btnSaveCallbook", "Name/QTH in Log einsetzen", 8, 214, 216);

    // Mirrored fields: the dialog's field and the entry window's.
    TLogEingabeZX& w = Entry;
    // The dialog's control comes first in each pair: FormCreate copies from second to first,
    // Mirror from first to second. Names differ in places, as with edig2 and edig or ecounty and
    // eCounty. Fields that are only shown, such as eBirth or eLDKName, are left out because a pair
    // here would be written back. The pointers go straight to the entry window's controls.
    Mirrors = {
        {&eEigLoc, &w.eEigLoc},   {&eMyAnt, &w.eMyAnt}, {&eMyTRX, &w.eMyTRX},   {&eMyPWR, &w.eMyPWR},
        {&edig2, &w.edig},        {&eagcw2, &w.eagcw},  {&emf2, &w.emf},        {&eM1, &w.eM1},
        {&eM2, &w.eM2},           {&eM3, &w.eM3},       {&eM4, &w.eM4},         {&eM5, &w.eM5},
        {&eM6, &w.eM6},           {&eL1, &w.eL1},       {&eL2, &w.eL2},         {&eL3, &w.eL3},
        {&eL4, &w.eL4},           {&eL5, &w.eL5},       {&eL6, &w.eL6},         {&eLDK, &w.eLDK},
        {&efreq2, &w.efreq2},     {&esat, &w.esat},     {&eiotanr, &w.eiotanr}, {&eqslvia, &w.eqslvia},
        {&especial, &w.especial}, {&estate, &w.estate}, {&ecounty, &w.eCounty}, {&eCBCall, &w.eCBCall}};
}

// Fills everything before the change handlers are attached and holds Copying up until the end, so
// that loading the values does not write them back to the entry window.
void TWeitereDaten::FormCreate(TObject*) {
    TLogEingabeZX& w = Entry;
    Copying = true;
    // 1
    leLDK.SetCaption(Area2Caption);
    lMyStnBem.SetVisible(true);
    eMyStnBem.SetVisible(true);
    eMyStnBem.SetText(w.eMyStnBem.Text());
    // 2
    TLabel* memberLabels[] = {&lM1, &lM2, &lM3, &lM4, &lM5, &lM6};
    TkdEdit* members[] = {&eM1, &eM2, &eM3, &eM4, &eM5, &eM6};
    TLabel* logLabels[] = {&leL1, &leL2, &leL3, &leL4, &leL5, &leL6};
    TkdEdit* logs[] = {&eL1, &eL2, &eL3, &eL4, &eL5, &eL6};
    for (int i = 0; i < 6; ++i) {
        memberLabels[i]->SetCaption(MemberFieldNames[i]);
        memberLabels[i]->SetVisible(MemberFieldVisible[i]);
        members[i]->SetVisible(MemberFieldVisible[i]);
        logLabels[i]->SetCaption(LogFieldNames[i]);
        logLabels[i]->SetVisible(LogFieldVisible[i]);
        logs[i]->SetVisible(LogFieldVisible[i]);
    }
    // 3: the entry window's values; the slashed-zero typing follows the entry's fields.
    for (auto& [mine, theirs] : Mirrors) {
        mine->SlashedZero = theirs->SlashedZero;
        // A positive limit in the entry window wins; otherwise the one from Build stays. If the
        // entry's county field has no limit, for instance, ecounty keeps its 6 characters.
        mine->SetMaxLength(theirs->MaxLength() > 0 ? theirs->MaxLength() : mine->MaxLength());
        mine->SetText(theirs->Text());
    }
    for (auto [mine, theirs] : {std::pair<TkdEdit*, TkdEdit*>{&eBirth, &w.eBirth},
                                {&eExCall2, &w.eExCall2},
                                {&eExCall3, &w.eExCall3},
                                {&eEMail, &w.eEMail},
                                {&eWeitere, &w.eWeitere},
                                {&eLDKName, &w.eLDKName}})
        mine->SetText(theirs->Text());
    lldkneu.SetCaption(w.eLDKNeu.Text());
    memoLogNotiz.SetText(w.memoLogNotiz.Text());
    memoCallNotiz.SetText(w.memoCallNotiz.Text());
    CopyCallbookFields();
    // 4
    panelLogZusatz.SetVisible(w.State.LayoutVariant == 1 || w.State.LayoutVariant == 2);
    // 5: the entry window's buttons do the work
    btnSaveEigDaten.OnClick = [this](TObject* s) {
        TakeMemos();
        Entry.btnSaveEigDatenClick(s);
    };
    btnSaveNotizen.OnClick = [this](TObject* s) {
        TakeMemos();
        Entry.btnSaveNotizenClick(s);
    };
    // Needs no TakeMemos, since the membership fields eM1 to eM6 are paired in Mirrors and have
    // already been passed on with each change.
    btnSaveCalldaten.OnClick = [this](TObject* s) { Entry.btnSaveCalldatenClick(s); };
    btnSaveCallbook.OnClick = [this](TObject* s) { Entry.btnSaveCallbookClick(s); };
    btnCallListe.OnClick = [this](TObject* s) { Entry.btnLECallClick(s); };
    btnCallbooksuche.OnClick = BindEvent(this, &TWeitereDaten::btnCallbooksucheClick);
    btnHoleLDK.OnClick = BindEvent(this, &TWeitereDaten::btnHoleLDKClick);
    btnHoleIOTA.OnClick = BindEvent(this, &TWeitereDaten::btnHoleIOTAClick);
    btnHoleQSLvia.OnClick = BindEvent(this, &TWeitereDaten::btnHoleQSLviaClick);
    btnHolestate.OnClick = BindEvent(this, &TWeitereDaten::btnHolestateClick);
    btnHoleCounty.OnClick = BindEvent(this, &TWeitereDaten::btnHoleCountyClick);
    // 6
    tabCallbook.SetTabVisible(!CallbookPath.empty());

    for (auto& [mine, theirs] : Mirrors)
        mine->OnChange = BindEvent(this, &TWeitereDaten::Mirror);
    // Must come after the loop, because it replaces the plain Mirror handler the loop has just
    // given eLDK; eLDKChange calls Mirror itself.
    eLDK.OnChange = BindEvent(this, &TWeitereDaten::eLDKChange);
    eLDK.OnExit = BindEvent(this, &TWeitereDaten::eLDKExit);
    eEigLoc.OnExit = BindEvent(this, &TWeitereDaten::eEigLocExit);
    for (TMemo* memo : {&memoLogNotiz, &memoCallNotiz, &eMyStnBem})
        memo->OnExit = [this](TObject*) { TakeMemos(); };
    Copying = false;
}

// Finds the partner by comparing the sender's address with the first control of each pair, so a
// control missing from Mirrors is silently not passed on. Does nothing while Copying is set.
void TWeitereDaten::Mirror(TObject* Sender) {
    if (Copying) return;
    for (auto& [mine, theirs] : Mirrors) {
        if (mine != Sender) continue;
        theirs->SetText(mine->Text());
        // The station page's power is the QSO's power too.
        if (mine == &eMyPWR) Entry.epwr.SetText(mine->Text());
    }
}

// Writes a memo only where the text differs. It can therefore be called repeatedly, on leaving a
// memo, before a save, on Escape and after closing, without setting the same text in the entry
// window again.
void TWeitereDaten::TakeMemos() {
    if (Entry.memoLogNotiz.Text() != memoLogNotiz.Text()) Entry.memoLogNotiz.SetText(memoLogNotiz.Text());
    if (Entry.memoCallNotiz.Text() != memoCallNotiz.Text()) Entry.memoCallNotiz.SetText(memoCallNotiz.Text());
    if (Entry.eMyStnBem.Text() != eMyStnBem.Text()) Entry.eMyStnBem.SetText(eMyStnBem.Text());
}

// Mirror comes first so that the entry window has the new text; its name and mark are read back
// afterwards and show what it holds by then.
void TWeitereDaten::eLDKChange(TObject* Sender) {
    Mirror(Sender);
    eLDKName.SetText(Entry.eLDKName.Text());
    lldkneu.SetCaption(Entry.eLDKNeu.Text());
}

void TWeitereDaten::eLDKExit(TObject*) {
    // Passes the entry window's own control, not the dialog's. Its text is already current because
    // eLDKChange has written each change there.
    Entry.Post_Edit(&Entry.eLDK);
    eLDKName.SetText(Entry.eLDKName.Text());
    lldkneu.SetCaption(Entry.eLDKNeu.Text());
}

void TWeitereDaten::eEigLocExit(TObject*) {
    Entry.Post_Edit(&Entry.eEigLoc);
}

// Reached before the focused control because Build sets KeyPreview. Keys with Shift, Alt or Ctrl
// are left alone, and a handled key is set to 0 so that the control does not see it as well.
void TWeitereDaten::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if ((Shift & (ssShift | ssAlt | ssCtrl)) != 0) return;
    if (Key == VK_ESCAPE) {
        Key = 0;
        // Escape closes with mrCancel but discards nothing: mirrored fields are already in the
        // entry window, and the memos are handed over here.
        TakeMemos();
        SetModalResult(mrCancel);
        return;
    }
    // Relies on VK_F4 to VK_F8 being consecutive codes. F8 is swallowed even without a callbook
    // path, although ShowPageOfKey then changes nothing.
    if (Key < VK_F4 || Key > VK_F8) return;
    ShowPageOfKey(Key);
    Key = 0;
}

// Serves both the function keys and the opening of the dialog, where the entry window's page is
// first translated into a key.
void TWeitereDaten::ShowPageOfKey(uint16_t key) {
    TTabSheet* page = nullptr;
    TControl* focus = nullptr;
    switch (key) {
    case VK_F4:
        page = &tabWeitere;
        focus = &eLDK;
        break;
    case VK_F5:
        page = &tabCall;
        focus = &eM1;
        break;
    case VK_F6:
        page = &tabNotiz;
        focus = &memoLogNotiz;
        break;
    case VK_F7:
        page = &tabStn;
        focus = &eEigLoc;
        break;
    case VK_F8:
        if (CallbookPath.empty()) return;
        page = &tabCallbook;
        focus = &btnSaveCallbook;
        break;
    default:
        return;
    }
    PageControl1.SetActivePage(page);
    // The first control of a page may be hidden, for example eM1 when MemberFieldVisible[0] is
    // false. The page is then still switched, only the focus stays where it was.
    if (focus->Visible() && focus->Enabled()) focus->SetFocus();
}

void TWeitereDaten::CopyCallbookFields() {
    TLogEingabeZX& w = Entry;
    // The earlier state is restored instead of clearing the flag, because FormCreate calls this in
    // the middle of its own copying and must keep Copying set afterwards. A search calls it with
    // the flag down and gets it back down.
    const bool was = Copying;
    Copying = true;
    eCBQTH.SetText(w.eCBQTH.Text());
    eCBCall.SetText(w.eCBCall.Text());
    for (auto [mine, theirs] : {std::pair<TkdEdit*, TkdEdit*>{&eCBCity, &w.eCBCity},
                                {&eCBZIP, &w.eCBZIP},
                                {&eCBState, &w.eCBState},
                                {&eCBCountry, &w.eCBCountry},
                                {&eCBCounty, &w.eCBCounty}})
        mine->SetText(theirs->Text());
    eCBBirth.SetCaption(w.eCBBirth.Caption());
    eCBLong.SetCaption(w.eCBLong.Caption());
    eCBLat.SetCaption(w.eCBLat.Caption());
    Copying = was;
    // Country is not among the address fields, so it neither counts as an address nor gets hidden.
    // The rules run after the copy because they judge by the new texts.
    ApplyCallbookPageRules({&eCBQTH,
                            {&eCBCity, &eCBZIP, &eCBState, &eCBCounty},
                            {&lCBCity, &lCBZIP, &lCBState, &lCBCounty},
                            {&eCBBirth, &eCBLong, &eCBLat},
                            {&lCBBirth, &lCBLong, &lCBLat}});
}

// Hands the callsign over, lets the entry window search, then fetches the result, which also
// adjusts the visible rows to the new data.
void TWeitereDaten::btnCallbooksucheClick(TObject* Sender) {
    Entry.eCBCall.SetText(eCBCall.Text());
    Entry.btnCallbooksucheClick(Sender);
    CopyCallbookFields();
}

namespace {

// After a pick on the entry window, its values come back into the dialog.
void TakeBack(TWeitereDaten& d, std::initializer_list<std::pair<TkdEdit*, TkdEdit*>> pairs, bool& copying) {
    // Unlike CopyCallbookFields this ends with the flag cleared whatever it was before, so it
    // suits only callers that are not already copying, as the pick buttons are.
    copying = true;
    for (auto [mine, theirs] : pairs)
        mine->SetText(theirs->Text());
    copying = false;
    (void)d;
}

} // namespace

void TWeitereDaten::btnHoleLDKClick(TObject*) {
    PickLdk(Entry);
    TakeBack(*this, {{&eLDK, &Entry.eLDK}, {&eLDKName, &Entry.eLDKName}}, Copying);
    // The mark is a label on this side and an edit in the entry window, so it cannot go through
    // the pairs above.
    lldkneu.SetCaption(Entry.eLDKNeu.Text());
}

void TWeitereDaten::btnHoleIOTAClick(TObject*) {
    PickIota(Entry);
    TakeBack(*this, {{&eiotanr, &Entry.eiotanr}}, Copying);
}

void TWeitereDaten::btnHoleQSLviaClick(TObject*) {
    PickQslVia(Entry);
    TakeBack(*this, {{&eqslvia, &Entry.eqslvia}}, Copying);
}

void TWeitereDaten::btnHolestateClick(TObject*) {
    PickState(Entry);
    TakeBack(*this, {{&estate, &Entry.estate}}, Copying);
}

void TWeitereDaten::btnHoleCountyClick(TObject*) {
    PickCounty(Entry);
    // The state is fetched along with the county, so both fields match the entry window after the
    // pick.
    TakeBack(*this, {{&ecounty, &Entry.eCounty}, {&estate, &Entry.estate}}, Copying);
}

// Opens on the page matching the entry window's current one, waits until the dialog is closed,
// then takes over the memos and stores its position in the project record.
void RunFurtherDataDialog(TLogEingabeZX& entry, TTabSheet& entryPage) {
    TWeitereDaten dialog(entry);
    WeitereDaten = &dialog;
    // A page without a counterpart falls back to F5, the call page; the entry window's
    // tabWeitereRAC leads to the callbook page.
    const uint16_t key = &entryPage == &entry.tabWeitere      ? VK_F4
                         : &entryPage == &entry.tabCall       ? VK_F5
                         : &entryPage == &entry.tabNotiz      ? VK_F6
                         : &entryPage == &entry.tabStn        ? VK_F7
                         : &entryPage == &entry.tabWeitereRAC ? VK_F8
                                                              : VK_F5;
    dialog.ShowPageOfKey(key);
    if (key == VK_F8 && dialog.tabCallbook.TabVisible())
        dialog.PageControl1.SetActivePage(&dialog.tabCallbook);

    // A stored place is used where the dialog still fits on the screen; 0,0 keeps the designed one.
    int32_t left = 0, top = 0;
    // Copied as bytes because 11433 is not a multiple of four, so the record cannot simply be read
    // there through an int32_t pointer.
    std::memcpy(&left, ProjectBytes() + ProjDialogLeft, 4);
    std::memcpy(&top, ProjectBytes() + ProjDialogTop, 4);
    if (left > 0 || top > 0) {
        // Each coordinate is checked on its own. A stored left of -5 with a top of 100 keeps the
        // designed left and still uses the top. On a screen 1024 wide a dialog 480 wide accepts a
        // left up to 543.
        if (left >= 0 && left < ScreenWidth() - dialog.Width()) dialog.SetLeft(left);
        if (top >= 0 && top < ScreenHeight() - dialog.Height()) dialog.SetTop(top);
    }
    dialog.ShowModal();
    // Closing with OK does not pass through the Escape branch, so the memos are collected here;
    // after Escape the call finds nothing different.
    dialog.TakeMemos();
    // The position is stored however the dialog was closed. Both values have to be in the record
    // before WriteCurrentProject is called. A dialog left at exactly 0,0 opens at its designed
    // place next time.
    left = dialog.Left();
    top = dialog.Top();
    std::memcpy(ProjectBytes() + ProjDialogLeft, &left, 4);
    std::memcpy(ProjectBytes() + ProjDialogTop, &top, 4);
    WriteCurrentProject();
    WeitereDaten = nullptr;
}
