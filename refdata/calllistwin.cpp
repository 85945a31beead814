/*
 * Shows one call-list record in a paged window and takes the edits back into it. Loading fills the
 * controls from the tagged fields of CallListBuffer and closes gaps from the background data;
 * storing runs the same field table in the other direction, and the record is written to file
 * after OK. The note, callbook, map and QSL pages fetch their content for the call in the edit
 * field when they are entered, through the page-change handler. The record buffers and
 * DbShellStatus are shared with the rest of the program, so a search here moves what others see as
 * the current record. Loading has to come before a page is chosen, because the pages look things
 * up by the call it puts into the edit field.
 */
#include "refdata/calllistwin.h"

#include "core/responder.h"
#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "components/tagfields.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/prefixdate.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "refdata/calllistentry.h"
#include "refdata/qslscans.h"

#include <QImage>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstring>

namespace {

// The index is the page number used throughout: the sheets, the menu panels and MenuCaptions
// follow the same order. A doubled ampersand shows as a single one, as a lone one would mark a
// shortcut key.
const char* const PageCaptions[8] = {"allg.", "Mitglied", "weitere ", "Op && Log",
                                     "Notiz", "Callbook", "Karte",    "QSL "};
const char* const MenuCaptions[8] = {
    "Name && Standort", "Mitgliedschaften", "Kurznotiz && Web", "Operator && Log", "Notiz",
    "Callbook",         "Standort-Karte",   "QSL-Karte"};
// The date column is wider than 63 so that the whole date fits in the platform font.
const int QsoColumnWidths[10] = {74, 35, 42, 35, 21, 21, 49, 63, 63, 700};
// The order is that of the elements of TCallQsoRow, because the grid takes column c straight from
// element c.
const char* const QsoColumnTitles[10] = {"Datum", "UTC", "Mode", "Band", "Qs",
                                         "Qr",    "Loc", "Name", "QTH",  "Log"};

// Any other kind of control, and a null pointer, gives an empty text, since both casts then yield
// null.
std::string MemoText(const TControl* control) {
    if (auto* memo = dynamic_cast<const TMemo*>(control)) return memo->Text();
    if (auto* edit = dynamic_cast<const TEdit*>(control)) return edit->Text();
    return "";
}

// A null control is passed over without effect. That covers a name in the field table without an
// entry in FFields, for which the map's index operator delivers null.
void SetControlText(TControl* control, const std::string& text) {
    if (auto* memo = dynamic_cast<TMemo*>(control)) memo->SetText(text);
    if (auto* edit = dynamic_cast<TEdit*>(control)) edit->SetText(text);
}

// A flag record: the picture's byte count at byte 8, its bytes (a BMP file) from byte 24.
constexpr int FlagLengthOffset = 8;
constexpr int FlagPictureOffset = 24;
// Leaves 32024 - 24 = 32000 bytes as the longest picture that ReadEntityFlag hands out.
constexpr int FlagRecordMax = 32024;
// The flag is scaled down to the heading row when it is higher.
constexpr int FlagMaxHeight = 28;
// The waving flag's box: higher than the heading row.
constexpr int WavingFlagHeight = 64;

} // namespace

// An empty call or a closed prefix file returns 0 before the current prefix record is touched.
// Result 1 of the lookup counts as "not found"; with every other result the number is read from
// the entry the lookup left in PrefixBuffer.
int32_t CallEntityNumber(const std::string& call) {
    const std::string text = UpperCaseDe(TrimBlanks(call));
    if (text.empty() || PrefixFile == nullptr) return 0;
    // The hook is taken out during the lookup so that an ambiguous prefix raises no question, and
    // put back straight afterwards for the other users of the lookup.
    auto* hook = AskDxccForAmbiguousPrefixHook;
    AskDxccForAmbiguousPrefixHook = nullptr;
    int answered = 0;
    const int result = ResolveCallPrefix(text, UtcTodayDayNumber(), 0, answered);
    AskDxccForAmbiguousPrefixHook = hook;
    if (result == 1) {
        // Without this an entry from an earlier call would stay current and be read as this call's
        // entity.
        PrefixFile->ClearRecord();
        return 0;
    }
    return PrefixBuffer->EntityNumber;
}

// A successful search also leaves the flag in FlagBuffer, which the waving flag relies on. A
// failed search clears the record, but a number of 0 or less returns before any search and leaves
// the buffer as it was.
std::string ReadEntityFlag(int32_t entityNumber) {
    if (entityNumber <= 0 || FlagFile == nullptr) return {};
    FlagFile->ReadFind(1, LongToKey5(entityNumber));
    if (DbShellStatus != 0) {
        FlagFile->ClearRecord();
        return {};
    }
    int32_t length = 0;
    std::memcpy(&length, FlagBuffer + FlagLengthOffset, 4);
    // The length comes from the file and decides how many bytes are copied, so it is held to the
    // picture area: -5 becomes 0, 40000 becomes 32000.
    length = std::clamp(length, 0, FlagRecordMax - FlagPictureOffset);
    return std::string(reinterpret_cast<const char*>(FlagBuffer + FlagPictureOffset),
                       static_cast<size_t>(length));
}

// FCaptions owns the label. The returned reference stays valid when the vector grows, because only
// the pointers move. FCaptions is declared after the pages, so the labels are destroyed before
// their parents.
TLabel& TEingabeCallListe::Caption(TWinControl* parent, const std::string& text, int left, int top,
                                   int width) {
    FCaptions.push_back(std::make_unique<TLabel>(parent));
    TLabel& label = *FCaptions.back();
    label.SetCaption(text);
    label.SetBounds(left, top, width, 18);
    return label;
}

TEingabeCallListe::TEingabeCallListe() {
    Active = this;
    SetName("EingabeCallListe");
    SetCaption("Quorvante - Eintrag in der Call-Liste");
    SetPosition(poScreenCenter);
    SetClientSize(800, 520);
    lHeading.SetBounds(12, 8, 560, 24);
    lHeading.Font().SetSize(13);
    lHeading.Font().SetStyle(fsBold);
    panelFlag.SetBevelOuter(bvNone);
    panelFlag.SetBounds(772, 4, 20, FlagMaxHeight + 4);
    panelFlag.SetVisible(false);
    imgFlag.SetBounds(10, 2, 0, FlagMaxHeight);
    imgFlag.OnPaint = [this](TObject*) {
        if (FFlag != nullptr && !FFlag->isNull()) imgFlag.Canvas().DrawImage(0, 0, *FFlag);
    };
    panelMenu.SetBounds(8, 40, 160, 426);
    panelMenu.SetBevelOuter(bvNone);
    for (int i = 0; i < 8; ++i) {
        MenuPanels[static_cast<size_t>(i)] = std::make_unique<TPanel>(&panelMenu);
        TPanel& panel = *MenuPanels[static_cast<size_t>(i)];
        panel.SetCaption(MenuCaptions[i]);
        panel.SetTag(1000 + i);
        panel.SetBounds(0, i * 50, 160, 44);
        // The number is captured by value, since the loop variable no longer exists when the click
        // arrives.
        panel.OnClick = [this, i](TObject*) { ShowPage(i); };
    }
    Pages.SetBounds(176, 40, 616, 426);
    TTabSheet* sheets[8] = {&tabAllg,  &tabMitglied, &tabWeitere, &tabOpLog,
                            &tabNotiz, &tabCallbook, &tabKarte,   &tabQsl};
    for (int i = 0; i < 8; ++i) {
        sheets[i]->SetCaption(PageCaptions[i]);
        sheets[i]->SetTag(1000 + i);
    }
    // Page 0
    struct TRow {
        TEdit* Edit;
        const char* Caption;
        int Top;
    };
    const int left = 120;
    // Rows without a caption get no fixed label here: their captions come from the settings and
    // sit in lCLDOK and lCLLDK below.
    for (const TRow& row :
         {TRow{&eCLCall, "Call", 12}, TRow{&eCLName, "Name", 42}, TRow{&eCLQTH, "QTH", 72},
          TRow{&eCLBirth, "Geb.datum", 102}, TRow{&eCLLoc, "Loc", 132}, TRow{&eCLDOK, nullptr, 162},
          TRow{&eCLLDK, nullptr, 192}, TRow{&eCLExCall, "ExCall", 222}, TRow{&eCLQSLvia, "QSLvia", 252}}) {
        if (row.Caption != nullptr) Caption(&tabAllg, row.Caption, 12, row.Top + 3);
        row.Edit->SetBounds(left, row.Top, 260, 24);
    }
    // The same 14 characters as the callsign field of the record, so nothing typed is cut when it
    // is stored.
    eCLCall.SetMaxLength(14);
    lCLDOK.SetBounds(12, 165, 106, 18);
    lCLLDK.SetBounds(12, 195, 106, 18);
    lCLDOK.SetCaption(Area1Caption);
    lCLLDK.SetCaption(Area2Caption);
    // Page 1
    Caption(&tabMitglied, "DIG", 12, 15);
    eCLDIG.SetBounds(left, 12, 120, 24);
    Caption(&tabMitglied, "AGCW", 12, 45);
    eCLAGCW.SetBounds(left, 42, 120, 24);
    Caption(&tabMitglied, "MF", 12, 75);
    eCLMF.SetBounds(left, 72, 120, 24);
    // Fields that are switched off are still created and entered in FFields, so their values are
    // loaded and written back unseen instead of getting lost on OK.
    for (size_t m = 0; m < 6; ++m) {
        const int top = 102 + static_cast<int>(m) * 30;
        lCLM[m] = std::make_unique<TLabel>(&tabMitglied);
        lCLM[m]->SetBounds(12, top + 3, 106, 18);
        lCLM[m]->SetCaption(MemberFieldNames[m]);
        eCLM[m] = std::make_unique<TEdit>(&tabMitglied);
        eCLM[m]->SetBounds(left, top, 120, 24);
        lCLM[m]->SetVisible(MemberFieldVisible[m]);
        eCLM[m]->SetVisible(MemberFieldVisible[m]);
    }
    // Page 2
    Caption(&tabWeitere, "Call-Bemerkung aus der QSO-Eingabe", 12, 8, 560);
    eCLCallBem.SetBounds(12, 28, 580, 60);
    Caption(&tabWeitere, "E-Mail/Homepage ", 12, 96, 560);
    eCLEMail.SetBounds(12, 116, 580, 60);
    lCL_Mail.SetBounds(12, 180, 280, 18);
    lCL_Web.SetBounds(300, 180, 290, 18);
    for (TLabel* link : {&lCL_Mail, &lCL_Web}) {
        link->Font().SetColor(clBlue);
        link->Font().SetStyle(fsUnderline);
    }
    // The caption is read at the time of the click, so the link follows the memo. An empty label
    // gives an empty target and opens nothing.
    lCL_Mail.OnClick = [this](TObject*) {
        const std::string target = MailLinkTarget(lCL_Mail.Caption());
        if (!target.empty()) ShellOpen(target);
    };
    lCL_Web.OnClick = [this](TObject*) {
        const std::string target = WebLinkTarget(lCL_Web.Caption());
        if (!target.empty()) ShellOpen(target);
    };
    Caption(&tabWeitere, "weitere Daten aus der Call-Hintergrunddaten-Datei ", 12, 206, 560);
    eCLWeitere.SetBounds(12, 226, 580, 80);
    // The memo has no change event of its own yet: its widget's signal serves.
    QObject::connect(static_cast<QPlainTextEdit*>(eCLEMail.Handle()), &QPlainTextEdit::textChanged,
                     [this] { ExtractMailAndWebLinks(); });
    // The marks are renewed on leaving the memo and not while typing, because UpdateIcons also
    // searches the note and QSL files.
    eCLCallBem.OnExit = [this](TObject*) { UpdateIcons(); };
    eCLEMail.OnExit = [this](TObject*) { UpdateIcons(); };
    // Page 3
    for (size_t i = 0; i < 10; ++i) {
        // Two rows of five: Op7 has i = 6, so column 1 and row 1, which puts its label at 130, 54
        // and its edit at 130, 70.
        const int col = static_cast<int>(i % 5), row = static_cast<int>(i / 5);
        Caption(&tabOpLog, "Op" + std::to_string(i + 1), 12 + col * 118, 8 + row * 46, 100);
        eCLOp[i] = std::make_unique<TEdit>(&tabOpLog);
        eCLOp[i]->SetBounds(12 + col * 118, 24 + row * 46, 110, 22);
    }
    gridQSO.SetBounds(8, 104, 596, 286);
    gridQSO.SetColCount(10);
    // One heading row and one empty row, as a grid with a fixed row needs at least one more row.
    gridQSO.SetRowCount(2);
    gridQSO.SetFixedRows(1);
    for (int c = 0; c < 10; ++c) {
        gridQSO.SetColWidths(c, QsoColumnWidths[c]);
        gridQSO.SetCells(c, 0, QsoColumnTitles[c]);
    }
    // Page 4
    eNotiz.SetBounds(12, 12, 580, 320);
    // Matches the length to which SaveCallNoteText cuts the text.
    eNotiz.SetMaxLength(282);
    btnNotizSpeichern.SetCaption("Notiz\xE4nderungen speichern");
    btnNotizSpeichern.SetBounds(12, 342, 200, 27);
    btnNotizSpeichern.SetEnabled(false);
    btnNotizSpeichern.OnClick = BindEvent(this, &TEingabeCallListe::btnNotizSpeichernClick);
    QObject::connect(static_cast<QPlainTextEdit*>(eNotiz.Handle()), &QPlainTextEdit::textChanged, [this] {
        // The signal also fires when ShowNotePage sets the text; without this test a note just
        // loaded would count as changed.
        if (FLoadingNote) return;
        FNoteModified = true;
        btnNotizSpeichern.SetEnabled(true);
    });
    // Page 5
    struct TCbRow {
        TEdit* Edit;
        const char* Caption;
        int Top;
    };
    for (const TCbRow& row :
         {TCbRow{&eCBCity, "City", 12}, TCbRow{&eCBZIP, "ZIP", 42}, TCbRow{&eCBState, "State", 72},
          TCbRow{&eCBCountry, "Country", 102}, TCbRow{&eCBCounty, "County", 132}}) {
        Caption(&tabCallbook, row.Caption, 12, row.Top + 3, 80);
        row.Edit->SetBounds(100, row.Top, 220, 24);
        row.Edit->SetEnabled(false);
    }
    eCBQTH.SetBounds(340, 12, 252, 144);
    lCBInfo.SetBounds(12, 170, 580, 120);
    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // "be" of the next word would become part of it. The other captions with an escape go on with
    // a letter that is no hex digit.
    btnCBListe.SetCaption("\xDC"
                          "bernahme in Call-Liste");
    btnCBListe.SetBounds(12, 342, 190, 27);
    btnCBNotiz.SetCaption("\xDC"
                          "bernahme in Notiz");
    btnCBNotiz.SetBounds(212, 342, 190, 27);
    btnCBListe.OnClick = BindEvent(this, &TEingabeCallListe::btnCBListeClick);
    btnCBNotiz.OnClick = BindEvent(this, &TEingabeCallListe::btnCBNotizClick);
    // Page 6
    panelKarte.SetBounds(8, 8, 596, 380);
    panelKarte.SetBevelOuter(bvLowered);
    // Page 7
    panelQslVorne.SetBounds(8, 8, 294, 330);
    panelQslHinten.SetBounds(310, 8, 294, 330);
    btnScans.SetCaption("neue Scans einlesen");
    btnScans.SetBounds(8, 348, 160, 27);
    btnScansLoeschen.SetCaption("l\xF6schen");
    btnScansLoeschen.SetBounds(178, 348, 100, 27);
    btnScans.OnClick = BindEvent(this, &TEingabeCallListe::btnScansClick);
    btnScansLoeschen.OnClick = BindEvent(this, &TEingabeCallListe::btnScansLoeschenClick);
    // Buttons
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    btnOK.SetBounds(486, 480, 95, 28);
    btnAbbruch.SetCaption("Abbruch");
    btnAbbruch.SetModalResult(mrCancel);
    btnAbbruch.SetBounds(591, 480, 95, 28);
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(696, 480, 95, 28);
    // Room for the waving flag from the start, so that the window keeps its size while it is open.
    if (CountryFlagHook != nullptr) {
        // With top 4 and height 64 the panel ends at 68, so everything below moves from 40 to 72
        // and the client height grows from 520 to 552.
        panelFlag.SetBounds(panelFlag.Left(), 4, panelFlag.Width(), WavingFlagHeight);
        MakeRoomForFlag();
    }

    // The keys must equal the Control names in CallListFieldTags, which is how loading and storing
    // find the controls. The call and the birth field are left out because they are converted by
    // code of their own.
    FFields = {{"eCLName", &eCLName},      {"eCLQTH", &eCLQTH},         {"eCLLoc", &eCLLoc},
               {"eCLDOK", &eCLDOK},        {"eCLLDK", &eCLLDK},         {"eCLExCall", &eCLExCall},
               {"eCLQSLvia", &eCLQSLvia},  {"eCLDIG", &eCLDIG},         {"eCLAGCW", &eCLAGCW},
               {"eCLMF", &eCLMF},          {"eCLCallBem", &eCLCallBem}, {"eCLEMail", &eCLEMail},
               {"eCLWeitere", &eCLWeitere}};
    for (size_t m = 0; m < 6; ++m)
        FFields["eCLM" + std::to_string(m + 1)] = eCLM[m].get();
    for (size_t i = 0; i < 10; ++i)
        FFields["eCLOp" + std::to_string(i + 1)] = eCLOp[i].get();

    // The results are kept so that the destructor closes just those files for which opening
    // reported true here.
    FOpenedQsl = OpenQslImageFile();
    FOpenedFnQsl = OpenFnQslImageFile();
    FOpenedFlags = OpenFlagFile();
    FOpenedPrefix = OpenPrefixFile();
    Pages.OnChange = [this](TObject* s) { PagesChange(s); };
    eCLCall.OnExit = [this](TObject*) {
        // The buffer takes the new call on leaving the field, before OK, so that code working on
        // the record buffer meets the call now shown.
        if (CallListBuffer != nullptr) PutShortStr(CallListBuffer->Callsign, 14, CallText());
        lHeading.SetCaption(CallText());
        RefreshCallFlag();
    };
    eCLBirth.OnExit = [this](TObject*) {
        // Up to 4 characters are a year and stay as typed, the same limit as in SplitBirthField:
        // "1965" is left alone, "1.5.1965" is completed as a date.
        if (TrimWhite(eCLBirth.Text()).size() > 4)
            eCLBirth.SetText(CompleteDateText(TrimWhite(eCLBirth.Text())));
    };
    ApplyColourSchemeByTag(*this);
    Pages.SetActivePage(&tabAllg);
    FLastPage = 0;
    DoCreate();
}

TEingabeCallListe::~TEingabeCallListe() {
    // Removing the pages switches the page: nothing may react while the controls go.
    Pages.OnChange = nullptr;
    if (FOpenedQsl) CloseQslImageFile();
    if (FOpenedFnQsl) CloseFnQslImageFile();
    if (FOpenedFlags) CloseFlagFile();
    if (FOpenedPrefix) ClosePrefixFile();
    // A window opened later may have registered itself meanwhile; its entry must stay.
    if (Active == this) Active = nullptr;
}

// Gives null for an unknown name and also for the memos, such as "eCLEMail", which are in the map
// but are no TEdit. Searching with find keeps unknown names from being added to the map.
TEdit* TEingabeCallListe::FieldEdit(const std::string& name) {
    if (name == "eCLCall") return &eCLCall;
    if (name == "eCLBirth") return &eCLBirth;
    const auto it = FFields.find(name);
    return it == FFields.end() ? nullptr : dynamic_cast<TEdit*>(it->second);
}

// The one form of the call used for the note, flag and QSL lookups and for the record, so that
// lower case or stray blanks in the field make no difference.
std::string TEingabeCallListe::CallText() const {
    return UpperCaseDe(TrimBlanks(eCLCall.Text()));
}

// Needs the wanted record in CallListBuffer; without a buffer the controls stay as built. The call
// is put into its field early because the flag, callbook and note steps at the end read it from
// there, and the icons come last because they look at the filled memos.
void TEingabeCallListe::LoadCallListEntry() {
    if (CallListBuffer == nullptr) return;
    const std::string call = TrimBlanks(GetShortStr(CallListBuffer->Callsign, 14));
    bool background = false;
    if (CallDataFile != nullptr && !call.empty()) {
        CallDataFile->ReadFind(1, PadStr(call, 10));
        // Kept in a variable at once, since the next file access sets DbShellStatus anew.
        background = DbShellStatus == 0;
    }
    // Keeps the background record of an earlier call from being taken for this one's.
    if (!background && CallDataFile != nullptr) CallDataFile->ClearRecord();
    eCLCall.SetText(call);
    lHeading.SetCaption(call);
    // The list's own text has priority and the background value is used just where it is empty.
    // Such a value then stands in the control like typed text, so OK stores it in the call list.
    for (const TCallListFieldTag& field : CallListFieldTags()) {
        std::string text = ListExtraFieldGet(static_cast<uint8_t>(field.ListTag));
        if (text.empty() && field.BackgroundTag != 0 && background)
            text = field.BackgroundTag == 7 ? TrimBlanks(ExtraField(7))
                                            : ExtraFieldGet(static_cast<uint8_t>(field.BackgroundTag));
        SetControlText(FFields[field.Control], text);
    }
    eCLBirth.SetText(BirthFieldText(ListExtraFieldGet(18), ListExtraFieldGet(21),
                                    background ? ExtraFieldGet(11) : std::string()));
    // The QSOs of the call in every logbook.
    const std::vector<TCallQsoRow> rows = CollectCallQsos(call);
    // The heading plus one row for each QSO, but at least 2: no QSO and one QSO both give 2 rows,
    // five give 6. The first data row is blanked because it remains visible when there are no
    // QSOs.
    gridQSO.SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (int c = 0; c < 10; ++c)
        gridQSO.SetCells(c, 1, "");
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 10; ++c)
            gridQSO.SetCells(c, static_cast<int>(r) + 1, rows[r][static_cast<size_t>(c)]);
    RefreshCallFlag();
    ShowCallbookPage();
    ShowNotePage();
    ExtractMailAndWebLinks();
    UpdateIcons();
}

// Works in one of two ways. With CountryFlagHook set, the hook draws on the panel from the flag
// record buffer; otherwise the picture is decoded here and drawn by imgFlag.
void TEingabeCallListe::RefreshCallFlag() {
    // The map page reads the prefix entry resolved here as its reference entity.
    FFlagNumber = CallEntityNumber(CallText());
    QImage picture;
    const std::string bytes = ReadEntityFlag(FFlagNumber);
    if (CountryFlagHook != nullptr) {
        if (FlagFile == nullptr) {
            panelFlag.SetVisible(false);
            return;
        }
        // ReadEntityFlag does not touch the buffer when the entity number is 0, so the flag of an
        // earlier call could still be in it and would be shown by the hook.
        if (bytes.empty()) FlagFile->ClearRecord();
        FFlag.reset();
        imgFlag.SetVisible(false);
        panelFlag.SetBounds(ClientWidth() - 8 - panelFlag.Width(), 4, panelFlag.Width(), panelFlag.Height());
        panelFlag.SetVisible(true);
        CountryFlagHook(*this, panelFlag);
        // The waving flag is higher than the heading row.
        MakeRoomForFlag();
        return;
    }
    if (!bytes.empty())
        picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                             "BMP");
    // Reached both when the entity has no flag and when its bytes cannot be read as a BMP.
    if (picture.isNull()) {
        FFlag.reset();
        panelFlag.SetVisible(false);
        return;
    }
    // Lower flags keep their size. A flag of 60 x 40 becomes 42 x 28, its panel is 62 wide and
    // starts at 800 - 8 - 62 = 730.
    if (picture.height() > FlagMaxHeight)
        picture = picture.scaledToHeight(FlagMaxHeight, Qt::SmoothTransformation);
    FFlag = std::make_unique<QImage>(picture);
    const int width = FFlag->width() + 20;
    panelFlag.SetBounds(ClientWidth() - 8 - width, 4, width, FlagMaxHeight + 4);
    // Centres a lower flag in the row: at height 20 the top is 2 + (28 - 20) / 2 = 6.
    imgFlag.SetBounds(10, 2 + (FlagMaxHeight - FFlag->height()) / 2, FFlag->width(), FFlag->height());
    panelFlag.SetVisible(true);
    imgFlag.Invalidate();
}

// Can be called repeatedly: once the pages have moved, the distance is 0 and nothing happens. A
// still flag's panel of height 32 ends at 36 and needs no room either, as 36 + 4 - 40 = 0.
void TEingabeCallListe::MakeRoomForFlag() {
    const int dy = panelFlag.Top() + panelFlag.Height() + 4 - Pages.Top();
    if (dy <= 0) return;
    for (TControl* c : std::initializer_list<TControl*>{&panelMenu, &Pages, &btnOK, &btnAbbruch, &btnHilfe})
        c->SetTop(c->Top() + dy);
    SetClientSize(ClientWidth(), ClientHeight() + dy);
}

// With the hook in use FFlag is empty even while a flag is showing, so the hook counts in its
// place.
bool TEingabeCallListe::FlagShown() const {
    return (FFlag != nullptr || CountryFlagHook != nullptr) && panelFlag.Visible();
}

// Changes the buffer alone. The caller must set the record length and update the record
// afterwards.
void TEingabeCallListe::StoreCallListEntry() {
    if (CallListBuffer == nullptr) return;
    for (const TCallListFieldTag& field : CallListFieldTags())
        ListExtraFieldPut(static_cast<uint8_t>(field.ListTag), MemoText(FFields[field.Control]));
    PutShortStr(CallListBuffer->Callsign, 14, CallText());
    std::string date, year;
    SplitBirthField(eCLBirth.Text(), date, year);
    // Both tags are written although one of the texts is empty; otherwise an old year would
    // survive beside a new date, or the reverse.
    ListExtraFieldPut(21, year);
    ListExtraFieldPut(18, date);
}

void TEingabeCallListe::ShowPage(int page) {
    if (page < 0 || page > 7) return;
    Pages.SetActivePage(Pages.Pages(page));
}

int TEingabeCallListe::ActivePageNumber() const {
    return Pages.ActivePageIndex();
}

// The page control already reports the new page here, so the page being left is known from
// FLastPage alone. An edited note is dealt with first, before another page is filled.
void TEingabeCallListe::PagesChange(TObject*) {
    const int page = Pages.ActivePageIndex();
    if (FLastPage == 4 && page != 4) LeaveNotePage();
    FLastPage = page;
    for (int i = 0; i < 8; ++i)
        MenuPanels[static_cast<size_t>(i)]->SetColor(i == page ? clHighlight : clBtnFace);
    if (page == 4) ShowNotePage();
    if (page == 5) ShowCallbookPage();
    if (page == 6 && MapPageHook != nullptr) MapPageHook(*this, panelKarte);
    if (page == 7) ShowQslPage();
}

void TEingabeCallListe::ExtractMailAndWebLinks() {
    std::string mail, web;
    ExtractMailAndWeb(eCLEMail.Text(), mail, web);
    lCL_Mail.SetCaption(mail);
    lCL_Web.SetCaption(web);
}

// The captions are rebuilt from MenuCaptions each time, so marks do not pile up and vanish when
// their reason is gone. The QSL search moves the current record of the image file, which is why
// ShowQslPage searches again for itself.
void TEingabeCallListe::UpdateIcons() {
    FIcons[0] = !eCLCallBem.Text().empty();
    FIcons[1] = !eCLEMail.Text().empty();
    FIcons[2] = CallNoteExists(CallText());
    FIcons[3] =
        FindQslPictureOfCall(QslImageFile, CallText()) || FindQslPictureOfCall(FnQslImageFile, CallText());
    // The menu panel for each of the four icons. Remark and web share panel 2, so with both set it
    // reads "Kurznotiz && Web * @".
    const int panels[4] = {2, 2, 4, 7};
    for (size_t i = 0; i < 8; ++i) {
        TPanel& panel = *MenuPanels[i];
        std::string caption = MenuCaptions[i];
        for (int k = 0; k < 4; ++k)
            if (FIcons[static_cast<size_t>(k)] && panels[k] == static_cast<int>(i))
                caption += k == 1 ? " @" : " *";
        panel.SetCaption(caption);
    }
}

void TEingabeCallListe::ShowNotePage() {
    bool found = false;
    const std::string text = ReadCallNoteText(CallText(), found);
    if (found) {
        FLoadingNote = true;
        eNotiz.SetText(text);
        FLoadingNote = false;
    }
    // The text now comes from the file or has not been touched since, so there is nothing to save
    // until the next edit.
    FNoteModified = false;
    btnNotizSpeichern.SetEnabled(false);
}

void TEingabeCallListe::btnNotizSpeichernClick(TObject*) {
    SaveCallNoteText(CallText(), eNotiz.Text());
    btnNotizSpeichern.SetEnabled(false);
    FNoteModified = false;
    // Saving an empty text deletes the note, so the mark may have to go as well as appear.
    UpdateIcons();
}

void TEingabeCallListe::LeaveNotePage() {
    // The question comes only after a real edit. Answering no drops the mark of the change, so it
    // is not asked again until the note is edited anew.
    if (FNoteModified && AskYesNo("Notiz\xE4nderungen speichern?")) btnNotizSpeichernClick(this);
    FNoteModified = false;
    btnNotizSpeichern.SetEnabled(false);
}

void TEingabeCallListe::ShowCallbookPage() {
    // The hook is handed no call, so the call shown is put into the record buffer before it runs.
    // False keeps it from showing messages when the page is merely opened.
    if (CallListBuffer != nullptr) PutShortStr(CallListBuffer->Callsign, 14, CallText());
    if (CallbookFillHook != nullptr) CallbookFillHook(false);
}

// The edits are set even from empty elements, so nothing of an earlier answer remains. The info
// lines are built anew and skip values that are empty.
void TEingabeCallListe::ShowCallbookAnswer(const std::array<std::string, 26>& a) {
    eCBQTH.SetText(a[2]);
    eCBCity.SetText(a[4]);
    eCBZIP.SetText(a[5]);
    eCBState.SetText(a[6]);
    eCBCounty.SetText(a[13]);
    eCBCountry.SetText(a[17]);
    std::string info;
    auto line = [&info](const char* caption, const std::string& text) {
        if (!text.empty()) info += std::string(caption) + text + "\r\n";
    };
    line("Lizenzklasse: ", a[7]);
    line("Lizenz seit: ", a[8]);
    line("Lizenz bis: ", a[9]);
    line("Birth: ", a[15]);
    line("Latitude: ", a[11]);
    line("Longitude: ", a[10]);
    line("Zeitzone: ", a[14]);
    line("Vorwahl: ", a[12]);
    lCBInfo.SetCaption(info);
}

void TEingabeCallListe::btnCBListeClick(TObject*) {
    if (CallbookApplyHook == nullptr || CallListBuffer == nullptr || CallListFile == nullptr) return;
    CallbookApplyHook();
    // The tagged record varies in length and the hook may have changed it, so the length is set
    // before the update. The record is written at once, and a later cancel does not take this
    // back.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->UpdateRecord();
    // The new values must reach the edits, because OK stores the edits and would otherwise put the
    // old texts back over them. An empty field leaves its edit alone.
    for (const auto& [tag, edit] : {std::pair<uint8_t, TEdit*>{4, &eCLName}, {15, &eCLQTH}, {7, &eCLLoc}}) {
        const std::string text = ListExtraFieldGet(tag);
        if (!text.empty()) edit->SetText(text);
    }
}

void TEingabeCallListe::btnCBNotizClick(TObject*) {
    if (CallbookNoteHook == nullptr || CallListBuffer == nullptr || CallListFile == nullptr) return;
    CallbookNoteHook();
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->UpdateRecord();
    // The call may have got its first note just now. The note page itself reads the text again
    // when it is entered.
    UpdateIcons();
}

void TEingabeCallListe::ShowQslPage() {
    // Without a picture both images stay as they are, so a caller that has removed pictures clears
    // them first.
    if (!FindQslPictureOfCall(QslImageFile, CallText())) return;
    imgQslVorne.LoadBytes(ReadQslPicture(QslImageFile));
    // Both sides lie in the same file, so the front is loaded and its link read before the search
    // for the back moves the record. A link of 0 or less means no back, and the back image is then
    // emptied.
    const int32_t back = QslScanBuffer(QslImageFile)->OtherSide;
    if (back > 0 && ReadQslPictureStart(QslImageFile, back))
        imgQslHinten.LoadBytes(ReadQslPicture(QslImageFile));
    else
        imgQslHinten.Clear();
}

void TEingabeCallListe::btnScansClick(TObject*) {
    {
        Teinlesenscan dialog(CallText());
        if (dialog.ShowModal() == mrOk)
            StoreQslScans(dialog.FrontFile, dialog.BackFile, dialog.eCall.Text(), dialog.eBemerkung.Text());
    }
    ShowQslPage();
    UpdateIcons();
}

void TEingabeCallListe::btnScansLoeschenClick(TObject*) {
    DeleteQslScansOfCall(QslImageFile, CallText());
    imgQslVorne.Clear();
    imgQslHinten.Clear();
    // Brings up a picture again if one is still found for the call.
    ShowQslPage();
    UpdateIcons();
}

// The page is chosen after loading, since a page fills itself for the loaded call. On cancel the
// edits are not stored from here, yet the page number still goes back to the caller.
void ShowCallListEntry(TForm*, int& page) {
    TEingabeCallListe window;
    window.LoadCallListEntry();
    window.ShowPage(page);
    if (window.ShowModal() == mrOk && CallListBuffer != nullptr && CallListFile != nullptr) {
        window.StoreCallListEntry();
        // Taken after storing, because the edited texts change the length of the record.
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->UpdateRecord();
    }
    page = window.ActivePageNumber();
}
