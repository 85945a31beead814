/*
 * Builds and runs the modal settings dialog: a menu strip on the left, pages with hidden tabs on
 * the right, four buttons below. The constructor creates the controls, then fills them from the
 * program's global options and from the setup record, which stays loaded in SetupBuffer while the
 * dialog lives. Typed and ticked values wait in the controls and in work copies such as ModeWork
 * and ChosenPreset until ApplySettings carries them into the globals and records, saves and
 * reloads. The CAT page reaches the radio link through the function hooks of TCatInterface, which
 * are tested before each call.
 */
#include "shell/einstellung.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setupfiles.h"
#include "engine/dberror.h"
#include "engine/diskroom.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/os/osclock.h"
#include "platform/vcl/beep.h"
#include "refdata/prefixlist.h"
#include "shell/colourtables.h"
#include "shell/help.h"
#include "shell/modelist.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

// The position in this table is the group's number throughout the dialog: ModeWork, ModeSpellings,
// lModeSpellings and the Tag of each change button go by it. Moving a row would attach the
// operator's spellings to another mode. The second text holds the built-in spellings and may be
// empty.
const std::array<TModeGroup, 13> ModeGroups = {{
    {"CW", "A1A, A1"},
    {"SSB", "USB, J3E, LSB"},
    {"AM", "A3E, A3"},
    {"FM", "F3E, F3"},
    {"RTTY", "HELL, MFSK, FSK, WSJT, FSK441, MT63, RY"},
    {"AMTOR", ""},
    {"PACTOR", "TOR"},
    {"FAX", ""},
    {"ATV", ""},
    {"SSTV", ""},
    {"SAT", ""},
    {"PSK", "PSK31, PSK-31"},
    {"PACKET", "PACKET, PR"},
}};

// Each row gives a caption, the byte offset in the setup record and the number of characters. A
// field takes one length byte more than its width: the name starts at 2103 with 50 characters, so
// the next field starts at 2103 + 51 = 2154. Rows 0 and 1 must stay the SWL number and the name,
// because ApplySettings copies these two into globals by index.
const std::array<TPersonalField, 24> PersonalFields = {{
    {"SWL-Nr", 3171, 20},
    {"Name", 2103, 50},
    {"Stra\xDF"
     "e",
     2154, 50},
    {"Ort", 2205, 50},
    {"Land", 2256, 50},
    {"DOK", 2307, 10},
    {"Locator", 2318, 6},
    {"WAZ Zone", 2325, 2},
    {"ITU Zone", 2328, 2},
    {"E-Mail", 2331, 50},
    {"Internet", 2382, 100},
    {"QSL-Manager", 2483, 14},
    {"ExCall 1", 2498, 14},
    {"ExCall 2", 2513, 14},
    {"ExCall 3", 2528, 14},
    {"ExCall 4", 2543, 14},
    {"Mitglied 1", 2558, 20},
    {"Mitglied 2", 2579, 20},
    {"Mitglied 3", 2600, 20},
    {"Mitglied 4", 2621, 20},
    {"Mitglied 5", 2642, 20},
    {"Station 1", 2663, 25},
    {"Station 2", 2689, 25},
    {"Station 3", 2715, 25},
}};

namespace {

// Pixels. The client area comes to 170 + 600 = 770 wide and 500 + 44 = 544 high. Pages begin where
// the menu ends, so a wider menu moves them and widens the window.
constexpr int MenuWidth = 170;
constexpr int PageLeft = MenuWidth;
constexpr int PageWidth = 600;
constexpr int PageHeight = 500;
constexpr int ButtonsHeight = 44;

// Works byte by byte on single-byte text. The cast to unsigned char is needed because toupper is
// undefined for negative values other than EOF, and umlauts are negative where char is signed.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads a text stored as one length byte followed by its characters. The length is capped at the
// field's width, so a length byte of 9 in a field of 6 yields 6 characters and does not run into
// the next field. The width does not count the length byte.
std::string RecordText(const void* record, int offset, int width) {
    const auto* bytes = static_cast<const uint8_t*>(record) + offset;
    return std::string(reinterpret_cast<const char*>(bytes + 1), std::min<int>(bytes[0], width));
}

// Counterpart of RecordText. Text longer than the field is cut without a message. The length has
// to fit into one byte, so the width may be 255 at most.
void PutRecordText(void* record, int offset, int width, const std::string& text) {
    auto* bytes = static_cast<uint8_t*>(record) + offset;
    const size_t length = std::min<size_t>(text.size(), static_cast<size_t>(width));
    // Clears the length byte and the whole width first, so that a shorter text leaves no remains
    // of the old one behind it in the record.
    std::memset(bytes, 0, static_cast<size_t>(width) + 1);
    bytes[0] = static_cast<uint8_t>(length);
    std::memcpy(bytes + 1, text.data(), length);
}

// The array size includes the length byte, hence N - 1: an array of four bytes holds a text of
// three characters. Taking the size from the type keeps the callers from passing a wrong width.
template <size_t N> std::string GetField(const uint8_t (&field)[N]) {
    return RecordText(field, 0, static_cast<int>(N - 1));
}
template <size_t N> void PutField(uint8_t (&field)[N], const std::string& text) {
    PutRecordText(field, 0, static_cast<int>(N - 1), text);
}

// An integer edit: the number typed, or the fallback when the text is none.
int32_t EditNumber(const TEdit& edit, int32_t fallback) {
    const std::string text = edit.Text();
    char* end = nullptr;
    // strtol takes the leading number and ignores what follows, so "2h" gives 2. If it finds no
    // digits, end stays at the start of the text, which is how the next line recognises "abc" or a
    // lone minus sign.
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str()) return fallback;
    // Larger numbers are pulled to the limit instead of being rejected: 5000 becomes 999.
    return static_cast<int32_t>(std::clamp<long>(value, -999, 999));
}

// The colours a preset gives the desktop, the menu strip and the panels, for its preview.
struct TPresetLook {
    TColor Desktop, Menu, Panel, EntryCaption;
};
// Finds a preset's colours by really applying it to the global colours, reading the four of
// interest and putting the old values back. A colour that ApplyLayoutPreset changes has to be in
// the saved list and in the restoring lines, or drawing the preview would alter the running
// program.
TPresetLook PresetLook(int preset) {
    const TColor panel = PanelColour, text = TextColour, heading = HeadingColour, list = ListColour,
                 listText = ListTextColour, menu = MenuColour, desktop = DesktopColour,
                 caption = EntryCaptionColour, entryPanel = EntryPanelColour, entryText = EntryTextColour,
                 confirmed = StatConfirmedColour, worked = StatWorkedColour, button = EntryButtonColour;
    // The number of the active preset is saved with the colours; otherwise ShowPresetFrames would
    // later frame the preset that was previewed last.
    const uint8_t layout = LayoutPreset;
    ApplyLayoutPreset(preset);
    const TPresetLook look{DesktopColour, MenuColour, PanelColour, EntryCaptionColour};
    PanelColour = panel, TextColour = text, HeadingColour = heading, ListColour = list;
    ListTextColour = listText, MenuColour = menu, DesktopColour = desktop, EntryCaptionColour = caption;
    EntryPanelColour = entryPanel, EntryTextColour = entryText, StatConfirmedColour = confirmed;
    StatWorkedColour = worked, EntryButtonColour = button, LayoutPreset = layout;
    return look;
}

struct TMenuEntry {
    const char* Group; // a heading above the entry, or nullptr
    const char* Caption;
};
// The order sets the page numbers: BuildMenu hands out tags from 1001 upwards, so the sixteen
// entries get 1001 to 1016. The first fourteen match the tags of the sheets in the constructor,
// the last two open other windows. A new entry in the middle shifts the tags after it. The doubled
// ampersand shows as a single one.
const TMenuEntry MenuEntries[] = {
    {"Programm", "    allgemein"},
    {nullptr, "    Layout && Farben"},
    {nullptr, "    Animation && Leistung"},
    {nullptr, "    Weitere"},
    {"Daten", "    Zusatzfelder && Modi"},
    {nullptr, "    AutoQSL-Funktion"},
    {nullptr, "    Mitgliedschaften"},
    {nullptr, "    Call-Suffix"},
    {nullptr, "    QSL-Ausdruck"},
    {"Schnittstellen", "    Callbook"},
    {nullptr, "    CAT-Schnittstelle"},
    {nullptr, "    Lintaro"},
    {nullptr, "    Fennick"},
    {nullptr, "    Plus"},
    {"Setup", "    Karten-Setup"},
    {nullptr, "    DX-Cluster-Setup"},
};

} // namespace

// Splits the chosen path at its last separator and compares the file name, without regard to case,
// with the one the program expects. For C:\CB\callbook.exe the directory becomes C:\CB. Only the
// name is checked, the file is not opened. A bare file name passes with an empty directory.
bool CheckSiblingProgramFile(TSiblingProgram program, const std::string& fileName, std::string& directory) {
    // For Callbook a colon also ends the directory part, so a name that follows directly on a
    // drive letter is recognised; for the other two programs the colon stays part of the name.
    size_t cut = fileName.find_last_of(program == TSiblingProgram::Callbook ? "\\/:" : "\\/");
    const std::string dir = cut == std::string::npos ? std::string() : fileName.substr(0, cut);
    const std::string name = Upper(cut == std::string::npos ? fileName : fileName.substr(cut + 1));
    switch (program) {
    case TSiblingProgram::Callbook:
        if (name != "CALLBOOK.EXE" && name != "CALLBK96.EXE") {
            ShowInfo("Es mu\xDF sich um die Datei Callbook.exe handeln");
            return false;
        }
        break;
    case TSiblingProgram::Lintaro:
        if (name != "LINTARO.EXE") {
            ShowInfo("Datei LINTARO.EXE nicht gefunden!");
            return false;
        }
        break;
    case TSiblingProgram::Fennick:
        if (name != "FENNICK.EXE") {
            ShowInfo("Datei FENNICK.EXE nicht gefunden!");
            return false;
        }
        break;
    }
    // Set only after the name has passed, so on false the caller's directory keeps its value.
    directory = dir;
    return true;
}

// The operator's own spellings are only hinted at by dots, not listed. Group 0 with extra
// spellings gives "A1A, A1, ...", without them "A1A, A1". Group 5 has no built-in spellings and
// gives " ..." or an empty text. A group outside the table throws, because at() checks the index.
std::string ModeGroupLabel(int group, const std::string& extraSpellings) {
    std::string text = ModeGroups.at(group).BuiltIn;
    if (!extraSpellings.empty()) text += text.empty() ? " ..." : ", ...";
    return text;
}

// The order matters: the controls must exist before LoadControls and LoadCatPage fill them,
// because both index the lists that BuildPages and BuildCatPage create. From here until the
// destructor the static pointer Active leads to this dialog.
TEinstellung::TEinstellung() {
    Active = this;
    SetCaption("Programm-Einstellungen");
    SetClientSize(PageLeft + PageWidth, PageHeight + ButtonsHeight);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TEinstellung::FormKeyDown);

    // A label of one pixel in the top left corner. A click on it runs the CAT answer parser
    // through lPunktClick.
    lPunkt.SetBounds(0, 0, 1, 1);
    lPunkt.SetCaption(".");
    lPunkt.OnClick = BindEvent(this, &TEinstellung::lPunktClick);

    BuildMenu();
    PageControl1.SetBounds(PageLeft, 0, PageWidth, PageHeight);
    // The tabs themselves are hidden because the menu strip on the left chooses the page. ShowPage
    // then switches by the sheet's Tag, not by its position.
    for (int i = 0; i < PageControl1.PageCount(); ++i)
        PageControl1.Pages(i)->SetTabVisible(false);
    // The tags are the link between menu and pages: each must equal the tag BuildMenu gives to the
    // matching entry. A sheet with another number could not be reached from the menu.
    const std::pair<TTabSheet*, int> sheets[] = {
        {&tsAllgemein, 1001},    {&tsFarben, 1002},   {&tsAnimationen, 1003}, {&tsWeitere, 1004},
        {&tsZusatzfelder, 1005}, {&tsAutoQsl, 1006},  {&tsMitglied, 1007},    {&tsCallSuffix, 1008},
        {&tsPersoenlich, 1009},  {&tsCallbook, 1010}, {&tsCat, 1011},         {&tsLintaro, 1012},
        {&tsFennick, 1013},      {&tsPlus, 1014}};
    // Runs parallel to the sheets above and is read with the same index, so both lists need the
    // same order and the same length.
    const char* const captions[] = {"allg.",
                                    "Farben",
                                    "Animationen",
                                    "weitere",
                                    "Zusatzfelder",
                                    "AutoQSL",
                                    "Mitgliedschaften",
                                    "Call-Suffix",
                                    "pers\xF6nliche Daten",
                                    "Callbook",
                                    "CAT",
                                    "Lintaro",
                                    "Fennick",
                                    "Plus"};
    for (size_t i = 0; i < std::size(sheets); ++i) {
        sheets[i].first->SetTag(sheets[i].second);
        sheets[i].first->SetCaption(captions[i]);
    }
    BuildPages();
    BuildCatPage();

    panelButtons.SetBounds(0, PageHeight, PageLeft + PageWidth, ButtonsHeight);
    panelButtons.SetBevelOuter(bvNone);
    panelButtons.SetName("panelButtons");
    const std::pair<TButton*, const char*> buttons[] = {{&btnOK, "OK"},
                                                        {&btnAbbruch, "Abbruch"},
                                                        {&btnUebernehmen, "\xDC"
                                                                          "bernehmen"},
                                                        {&btnHilfe, "Hilfe"}};
    // Places the row from the right edge: 770 - 400 - 10 = 360, so the buttons start at 360, 460,
    // 560 and 660 and the last one ends at 752. The 4 is the number of buttons and has to follow
    // the list.
    int x = PageLeft + PageWidth - 4 * 100 - 10;
    for (const auto& [button, caption] : buttons) {
        button->SetBounds(x, 10, 92, 25);
        button->SetCaption(caption);
        x += 100;
    }
    btnOK.OnClick = BindEvent(this, &TEinstellung::btnOKClick);
    btnAbbruch.OnClick = BindEvent(this, &TEinstellung::btnAbbruchClick);
    btnUebernehmen.OnClick = BindEvent(this, &TEinstellung::btnUebernehmenClick);
    btnHilfe.OnClick = BindEvent(this, &TEinstellung::btnHilfeClick);

    // Opening: the colours, the record, the controls.
    SetColor(PanelColour);
    rgSchreibweise.SetCaption("Schreibweise von Name , QTH, " + Area1Name + ", " + Area2Caption +
                              " und IOTA");
    // Opens the setup file and leaves it open; the destructor closes it. The calls after it work
    // on the state it loads, for instance ShowPresetFrames on the layout choice.
    LoadControls();
    ShowPage(1001);
    ShowPresetFrames();
    LoadCatPage();
    // From here on the spellings are edited in a copy. It must be filled before the labels are
    // refreshed, since they show the copy and not the global.
    ModeWork = ModeSpellings;
    RefreshModeLabels();
    // Comes last so that the controls created above, including the generated menu entries and
    // labels, already exist when the colours are handed out by tag.
    ApplyColourSchemeByTag(*this);
}

TEinstellung::~TEinstellung() {
    // Stopped before anything is closed, so that no further tick asks for a reading while the port
    // goes down.
    timerRead.SetEnabled(false);
    // An open test connection never outlives the dialog.
    if (TCatInterface::CatPortOpen && TCatInterface::CatPortOpen()) btnDiscClick(this);
    // Pairs with the OpenSetupFile in LoadControls. When opening failed there, there is nothing to
    // close.
    if (FSetupOpen) CloseSetupFile();
    // The CAT log writes into this dialog's memo: it must not outlive it.
    TCatInterface::LogLine = nullptr;
    // Cleared only if it still points here; if another dialog has entered itself in the meantime,
    // its entry stays.
    if (Active == this) Active = nullptr;
}

void TEinstellung::BuildMenu() {
    panelMenue.SetBounds(0, 0, MenuWidth, PageHeight);
    panelMenue.SetBevelOuter(bvNone);
    panelMenue.SetTag(10006);
    const std::string call = SlashedZeroOption ? SlashZeros(OwnCall) : OwnCall;
    const TColor shades[] = {0x00FFFFFF, 0x02F4C4AC, 0x02EA8655};
    // The call sign is drawn three times, each label one pixel further right and in another shade.
    // Being transparent, they let the lower ones show at the edges, which gives the text a raised
    // look.
    TLabel* titles[] = {&lTitel1, &lTitel2, &lTitel3};
    for (int i = 0; i < 3; ++i) {
        titles[i]->SetBounds(i, 8, MenuWidth, 30);
        titles[i]->SetCaption(call);
        titles[i]->SetTransparent(true);
        titles[i]->Font().SetSize(16);
        titles[i]->Font().SetStyle(fsBold);
        titles[i]->Font().SetColor(shades[i]);
        // The cast is unchecked and relies on the label's handle being a QLabel. It is needed
        // because the centring is set on the Qt widget directly.
        static_cast<QLabel*>(titles[i]->Handle())->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // A heading takes 21 pixels and an entry 22. With four headings and sixteen entries the strip
    // ends at 44 + 84 + 352 = 480 of its 500 pixels; a seventeenth entry would reach to 501 and no
    // longer fit.
    int y = 44;
    int tag = 1001;
    for (const TMenuEntry& entry : MenuEntries) {
        if (entry.Group) {
            auto label = std::make_unique<TLabel>(&panelMenue);
            label->SetBounds(8, y + 3, MenuWidth - 16, 16);
            label->SetCaption(entry.Group);
            label->SetTag(99);
            label->Font().SetStyle(fsBold);
            MenuGroupLabels.push_back(std::move(label));
            y += 21;
        }
        auto panel = std::make_unique<TPanel>(&panelMenue);
        panel->SetBounds(4, y, MenuWidth - 8, 21);
        panel->SetBevelOuter(bvNone);
        panel->SetTag(tag++);
        auto* caption = new TLabel(panel.get());
        caption->SetBounds(0, 2, MenuWidth - 8, 17);
        caption->SetCaption(entry.Caption);
        caption->SetTransparent(true);
        // The caption covers nearly the whole panel and receives the mouse events itself, so it
        // passes them on. It hands over the panel as sender, because MenuPanelClick ignores a
        // sender that is no TPanel and reads the page number from its Tag. The pointer stays valid
        // when the unique_ptr is moved into MenuPanels below.
        caption->OnClick = [this, p = panel.get()](TObject*) { MenuPanelClick(p); };
        caption->OnMouseEnter = [this, p = panel.get()](TObject*) { MenuPanelMouseEnter(p); };
        MenuCaptions.emplace_back(caption);
        panel->OnClick = BindEvent(this, &TEinstellung::MenuPanelClick);
        panel->OnMouseEnter = BindEvent(this, &TEinstellung::MenuPanelMouseEnter);
        MenuPanels.push_back(std::move(panel));
        y += 22;
    }
}

namespace {

// Works for any control type with SetBounds and SetCaption and spares the page builders two lines
// per control. It creates nothing and takes no ownership.
template <class T>
T* Place(T& control, int left, int top, int width, int height, const std::string& caption) {
    control.SetBounds(left, top, width, height);
    control.SetCaption(caption);
    return &control;
}

// The store owns the label. Since it holds pointers, the returned address stays valid when the
// vector grows; it ends with the store, here FLabels, a member of the dialog.
TLabel* AddLabel(std::vector<std::unique_ptr<TLabel>>& store, TWinControl* parent, int left, int top,
                 int width, const std::string& caption) {
    store.push_back(std::make_unique<TLabel>(parent));
    store.back()->SetBounds(left, top, width, 17);
    store.back()->SetCaption(caption);
    return store.back().get();
}

} // namespace

// Creates the contents of the pages except the CAT page. It may run only once per dialog, because
// it appends to lists such as edtLogFeld and edtPersoenlich, and the loading and saving code finds
// a field by its position there. Maximum lengths of the edits follow the lengths ApplySettings
// cuts to, so the operator sees the limit while typing.
void TEinstellung::BuildPages() {
    std::vector<std::unique_ptr<TLabel>>& labels = FLabels;
    // "allg."
    AddLabel(labels, &tsAllgemein, 20, 24, 300, "eigenes Rufzeichen:");
    edtCall.SetBounds(340, 20, 120, 21);
    edtCall.SetMaxLength(14);
    AddLabel(labels, &tsAllgemein, 20, 54, 300, "Standort-Locator:");
    edtLocator.SetBounds(340, 50, 80, 21);
    edtLocator.SetMaxLength(6);
    AddLabel(labels, &tsAllgemein, 20, 84, 310, "Differenz UTC - Computerzeit (in Stunden):");
    edtUtc.SetBounds(340, 80, 50, 21);
    edtUtc.SetMaxLength(3);
    AddLabel(labels, &tsAllgemein, 20, 114, 310, "Differenz Local - Computerzeit (in Stunden):");
    edtLocal.SetBounds(340, 110, 50, 21);
    edtLocal.SetMaxLength(3);
    Place(cbAutobackup, 20, 160, 400, 20, "Autobackup-Funktion aktivieren");
    cbAutobackup.OnClick = BindEvent(this, &TEinstellung::cbAutobackupClick);
    Place(lAutobackupCaption, 40, 188, 300, 17, "Pfad f\xFCr Autobackup-Dateien:");
    Place(lAutobackupPfad, 40, 208, 420, 17, "keine Angabe");
    Place(btnAutobackupPfad, 470, 204, 100, 25, "Durchsuchen...");
    btnAutobackupPfad.OnClick = BindEvent(this, &TEinstellung::btnAutobackupPfadClick);
    Place(cbAbfrageEnde, 40, 238, 400, 20, "Abfrage beim Programmende");
    // Maintainer mode of the prefix tables: off until the operator names its call here.
    AddLabel(labels, &tsAllgemein, 20, 280, 310, "Rufzeichen f\xFCr die Pflege der Prefixtabellen:");
    edtMaintainerCall.SetBounds(340, 276, 120, 21);
    edtMaintainerCall.SetMaxLength(14);

    // "Farben"
    rgLayout.SetBounds(20, 16, 560, 70);
    rgLayout.SetCaption("Layout");
    // The item's position is the setting: 0 is the coloured layout and 1 the classic one.
    // LoadControls, ApplySettings, ShowPresetFrames and the click handlers test for 0.
    rgLayout.SetItems({"farbiges Layout", "klassisches Layout (grau)"});
    rgLayout.OnClick = BindEvent(this, &TEinstellung::rgLayoutClick);
    Place(cbGrosseMonitore, 20, 96, 560, 20,
          "Anpassung des Erscheinungsbildes an gro\xDF"
          "e Monitore (gr\xF6\xDF"
          "er 1024x768)");
    Place(cbUntermenues, 20, 122, 560, 20,
          "Untermen\xFC"
          "s farbig hervorheben");
    AddLabel(labels, &tsFarben, 20, 156, 560, "Farbschema (Vorschau anklicken):");
    for (int i = 0; i < 3; ++i) {
        // Changes the global colours for a moment and restores them before it returns, so the
        // dialog under construction is not affected.
        const TPresetLook look = PresetLook(i);
        pPresetRahmen[i].SetBounds(20 + i * 186, 180, 176, 126);
        pPresetRahmen[i].SetBevelOuter(bvNone);
        pPresetRahmen[i].SetTag(i);
        // Lies one pixel inside the frame panel, 174 by 124 in 176 by 126. When it is visible,
        // only a thin line of the frame's colour remains, which is the look of the classic layout.
        // It is lowered so that it does not cover the preview.
        FPresetFill[i] = std::make_unique<TPanel>(&pPresetRahmen[i]);
        FPresetFill[i]->SetBounds(1, 1, 174, 124);
        FPresetFill[i]->SetBevelOuter(bvNone);
        FPresetFill[i]->Handle()->lower();
        // Four pixels smaller than the frame on each side: 4 + 168 + 4 = 176 and 4 + 118 + 4 =
        // 126. That border is what turns red for the chosen preset.
        pPreset[i].SetBounds(4, 4, 168, 118);
        pPreset[i].SetBevelOuter(bvNone);
        pPreset[i].SetColor(look.Desktop);
        pPreset[i].SetTag(i);
        auto strip = std::make_unique<TPanel>(&pPreset[i]);
        strip->SetBounds(10, 10, 40, 98);
        strip->SetBevelOuter(bvNone);
        strip->SetColor(look.Menu);
        auto body = std::make_unique<TPanel>(&pPreset[i]);
        body->SetBounds(60, 10, 98, 98);
        body->SetBevelOuter(bvLowered);
        body->SetColor(look.Panel);
        auto caption = std::make_unique<TPanel>(body.get());
        caption->SetBounds(4, 4, 90, 16);
        caption->SetBevelOuter(bvNone);
        caption->SetColor(look.EntryCaption);
        // The coloured parts lie on top of the preview and carry no preset number themselves, so a
        // click on one is reported as a click on the preview panel, whose Tag holds it.
        for (TPanel* part : {strip.get(), body.get(), caption.get()})
            part->OnClick = [this, i](TObject*) { PresetClick(&pPreset[i]); };
        FPreviewParts.push_back(std::move(caption));
        FPreviewParts.push_back(std::move(strip));
        FPreviewParts.push_back(std::move(body));
        pPreset[i].OnClick = BindEvent(this, &TEinstellung::PresetClick);
        pPresetRahmen[i].OnClick = BindEvent(this, &TEinstellung::PresetClick);
    }
    Place(btnEinzelneFarben, 20, 324, 200, 25, "einzelne Farben \xE4ndern");
    btnEinzelneFarben.OnClick = BindEvent(this, &TEinstellung::btnEinzelneFarbenClick);

    // "Animationen"
    const std::pair<TCheckBox*, const char*> animations[] = {
        {&cbFlagge, "Flagge in der QSO-Eingabe animieren"},
        {&cbPosition, "Position auf der Karte mit gr\xF6\xDF"
                      "er werdenden Kreisen animieren"},
        {&cbCwTon, "CW Ton einschalten"},
        {&cbSchattierung, "Festland mit Untergrund-Schattierung"},
        {&cbFlaggenListe, "Flaggen in der Logbuchliste anzeigen"},
        {&cbHauptmenue, "Hauptmen\xFC animieren"},
        {&cbFensterMerken, "letzte Einstellungen speichern f\xFCr Karten und QSO-Eingabefenster"},
        {&cbKleineOrte, "in DL-Karte auch kleine Orte anzeigen"},
        {&cbStartSound, "Start und Ende mit Sound (Programmstart.wav und Programmende.wav)"},
        {&cbStartCw, "Start und Ende mit CW (Call und 73)"}};
    int y = 20;
    for (const auto& [box, caption] : animations) {
        Place(*box, 20, y, 560, 20, caption);
        y += 28;
    }

    // "weitere"
    AddLabel(labels, &tsWeitere, 20, 14, 400, "Anzahl Frequenz-Nachkommastellen bei QSO-Eingabe:");
    edtNachkomma.SetBounds(440, 10, 30, 21);
    edtNachkomma.SetMaxLength(1);
    AddLabel(labels, &tsWeitere, 20, 40, 410,
             "Zeichen f\xFCr QSLsent=\"QSL gesendet\" bei eQSL (Exportfunktion):");
    edtEqslZeichen.SetBounds(440, 36, 30, 21);
    edtEqslZeichen.SetMaxLength(1);
    const std::pair<TCheckBox*, const char*> further[] = {
        {&cbLogbuchName, "Name des aktivierten Logbuches auf der Startseite anzeigen"},
        {&cbLexikon, "Brenlo - Schalter auf der Startseite"},
        {&cbGrayline, "Grayline im Globus im 10 min-Abstand aktualisieren"},
        {&cbStartEingabe, "nach dem Start sofort in QSO-Eingabe wechseln"},
        {&cbRechtsbuendig, "Zahlen in den QSO-Listen rechtsb\xFCndig"},
        {&cbCallDaten, "alle Call-Daten direkt im QSO speichern"},
        {&cbNullStrich, "Null mit Querstrich"}};
    y = 66;
    for (const auto& [box, caption] : further) {
        Place(*box, 20, y, 560, 20, caption);
        y += 24;
    }
    Place(cbEigenesBild, 20, y, 110, 20, "eigenes Bild:");
    Place(lBildPfad, 134, y + 2, 330, 17, "Pfad+Name");
    Place(btnBild, 470, y - 2, 100, 25, "Durchsuchen...");
    btnBild.OnClick = BindEvent(this, &TEinstellung::btnBildClick);
    rgSchreibweise.SetBounds(20, y + 32, 560, 130);
    // The position of an item is the value stored as NameCaseMode, in the global and in the
    // record. Reordering the items would change the meaning of settings already saved.
    rgSchreibweise.SetItems({"gemischt (keine \xC4nderung)",
                             "gro\xDF"
                             "e Buchstaben",
                             "kleine Buchstaben", "1.Buchstabe gro\xDF,Rest klein",
                             "1.Buchst.gro\xDF, Rest gemischt"});

    // "Zusatzfelder"
    AddLabel(labels, &tsZusatzfelder, 20, 8, 300, "Zusatzfelder L1 bis L6:");
    // Index 0 in the lists and in the globals is the field shown as L1; the text adds 1 only for
    // display. The M fields further down follow the same pattern.
    for (int k = 0; k < 6; ++k) {
        const int top = 28 + k * 24;
        edtLogFeld.push_back(std::make_unique<TEdit>(&tsZusatzfelder));
        edtLogFeld.back()->SetBounds(20, top, 100, 21);
        edtLogFeld.back()->SetMaxLength(10);
        cbLogFeld.push_back(std::make_unique<TCheckBox>(&tsZusatzfelder));
        Place(*cbLogFeld.back(), 130, top, 250, 20, "L" + std::to_string(k + 1) + "-Feld in Listen anzeigen");
    }
    AddLabel(labels, &tsZusatzfelder, 20, 178, 300, "Modi und ihre Schreibweisen:");
    for (int g = 0; g < 13; ++g) {
        const int top = 198 + g * 20;
        AddLabel(labels, &tsZusatzfelder, 20, top + 2, 70, ModeGroups[g].Name);
        lModeSpellings.push_back(std::make_unique<TLabel>(&tsZusatzfelder));
        lModeSpellings.back()->SetBounds(90, top + 2, 380, 17);
        btnModeAendern.push_back(std::make_unique<TButton>(&tsZusatzfelder));
        Place(*btnModeAendern.back(), 480, top, 80, 19, "\xE4ndern");
        // The Tag carries the group number to ModeAendernClick, which serves the thirteen buttons.
        btnModeAendern.back()->SetTag(g);
        btnModeAendern.back()->OnClick = BindEvent(this, &TEinstellung::ModeAendernClick);
    }
    Place(btnTabelle, 380, 150, 180, 25, "Tabelle bei QSO-Eingabe...");
    btnTabelle.OnClick = BindEvent(this, &TEinstellung::btnTabelleClick);

    // "AutoQSL"
    Place(lAutoQslTitel, 20, 8, 560, 17, "");
    Place(cbAutoQslImport, 20, 30, 560, 20, "bei Logbuch-Import immer durchf\xFChren");
    Place(cbAutoQslNeuesCall, 20, 54, 560, 20, "bei jedem neuen Rufzeichen");
    gbAutoQslBedingung.SetBounds(20, 80, 560, 136);
    gbAutoQslBedingung.SetCaption("QSLsent setzen, wenn");
    // The order fixes the storage: text i belongs to AutoQslConditions[4 + i], so the five choices
    // occupy the entries 4 to 8 there.
    const char* const conditions[] = {"erstmalig gearbeitet", "im aktuellen Band erstmalig gearbeitet",
                                      "es liegt im aktuellen Band noch keine Best\xE4tigung vor",
                                      "im aktuellen Band/Mode noch nicht gearbeitet",
                                      "es liegt im aktuellen Band/Mode noch keine Best\xE4tigung vor"};
    for (int i = 0; i < 5; ++i)
        Place(rbAutoQsl[i], 12, 22 + i * 22, 530, 20, conditions[i]);
    AddLabel(labels, &tsAutoQsl, 20, 224, 180, "Felder:");
    clbAutoQslFelder.SetBounds(20, 244, 180, 170);
    // In the three check lists the position is the index into AutoQslFields, AutoQslModes and
    // AutoQslBands. New or moved items need the same change in those arrays and in the loops to
    // 11, 6 and 17 that load and save them.
    clbAutoQslFelder.SetItems({"DXCC", "DOK / Gebiet 1", "LDK / Gebiet 2", "IOTA", "Log 1", "Log 2", "Log 3",
                               "Log 4", "Log 5", "Log 6", "Call"});
    AddLabel(labels, &tsAutoQsl, 210, 224, 120, "Modi:");
    clbAutoQslModi.SetBounds(210, 244, 120, 170);
    clbAutoQslModi.SetItems({"CW", "SSB", "FM", "RTTY", "PACKET", "SAT"});
    AddLabel(labels, &tsAutoQsl, 340, 224, 120, "B\xE4nder:");
    clbAutoQslBaender.SetBounds(340, 244, 120, 170);
    clbAutoQslBaender.SetItems({"160 m", "80 m", "40 m", "30 m", "20 m", "17 m", "15 m", "12 m", "10 m",
                                "6 m", "2 m", "70 cm", "23 cm", "13 cm", "9 cm", "6 cm", "3 cm"});
    AddLabel(labels, &tsAutoQsl, 20, 428, 400, "Zeichen f\xFCr QSLsent=\"QSL senden\" bei Auto-QSL:");
    edtAutoQslZeichen.SetBounds(420, 424, 30, 21);
    edtAutoQslZeichen.SetMaxLength(1);
    edtAutoQslZeichen.OnChange = BindEvent(this, &TEinstellung::edtAutoQslZeichenChange);

    // "Mitgliedschaften"
    AddLabel(labels, &tsMitglied, 20, 8, 400, "Mitgliedsfelder M1 bis M6:");
    for (int k = 0; k < 6; ++k) {
        const int top = 30 + k * 26;
        edtMitglied.push_back(std::make_unique<TEdit>(&tsMitglied));
        edtMitglied.back()->SetBounds(20, top, 100, 21);
        edtMitglied.back()->SetMaxLength(10);
        cbMitglied.push_back(std::make_unique<TCheckBox>(&tsMitglied));
        Place(*cbMitglied.back(), 130, top, 250, 20,
              "M" + std::to_string(k + 1) + "-Feld in Listen anzeigen");
    }

    // "Call-Suffix"
    const char* const columns[][2] = {{"DXCC", ""},   {"DOK/", "Gebiet 1"}, {"CQZ", ""},
                                      {"Kont.", ""},  {"Loc.", ""},         {"WAE", ""},
                                      {"US-", "WAS"}, {"County", ""},       {"LDK/", "Gebiet 2"}};
    AddLabel(labels, &tsCallSuffix, 20, 14, 60, "Suffix");
    for (int c = 0; c < 9; ++c) {
        AddLabel(labels, &tsCallSuffix, 90 + c * 54, 8, 54, columns[c][0]);
        AddLabel(labels, &tsCallSuffix, 90 + c * 54, 24, 54, columns[c][1]);
    }
    for (int r = 0; r < 9; ++r) {
        const int top = 46 + r * 26;
        edtSuffix.push_back(std::make_unique<TEdit>(&tsCallSuffix));
        edtSuffix.back()->SetBounds(20, top, 50, 21);
        edtSuffix.back()->SetMaxLength(3);
        // Adds an empty row of box pointers first; the inner loop then fills it through back().
        cbSuffix.emplace_back();
        for (int c = 0; c < 9; ++c) {
            cbSuffix.back()[c] = std::make_unique<TCheckBox>(&tsCallSuffix);
            cbSuffix.back()[c]->SetBounds(100 + c * 54, top, 20, 20);
        }
    }
    Place(btnSuffixStandard, 20, 290, 200, 25,
          "auf Standard zur\xFC"
          "cksetzen");
    btnSuffixStandard.OnClick = BindEvent(this, &TEinstellung::btnSuffixStandardClick);

    // "persönliche Daten", in two columns.
    for (size_t i = 0; i < PersonalFields.size(); ++i) {
        // Twelve fields per column. Field 13, for example, goes to column 1 and row 1, which puts
        // its label at left 10 + 295 = 305 and its edit at top 12 + 30 = 42.
        const int column = i < 12 ? 0 : 1;
        const int row = static_cast<int>(i % 12);
        const int left = 10 + column * 295;
        const int top = 12 + row * 30;
        AddLabel(labels, &tsPersoenlich, left, top + 3, 85, PersonalFields[i].Caption);
        edtPersoenlich.push_back(std::make_unique<TEdit>(&tsPersoenlich));
        edtPersoenlich.back()->SetBounds(left + 90, top, 190, 21);
        // The limit is the field's width in the record, so what can be typed also fits when
        // PutRecordText stores it.
        edtPersoenlich.back()->SetMaxLength(PersonalFields[i].Width);
    }

    // "Callbook" and the sibling programs.
    AddLabel(labels, &tsCallbook, 20, 20, 560, "Pfad Callbook.exe:");
    Place(lCallbookPfad, 20, 44, 440, 17, "keine Angabe");
    Place(btnCallbook, 470, 40, 100, 25, "Durchsuchen...");
    btnCallbook.OnClick = BindEvent(this, &TEinstellung::btnCallbookClick);
    AddLabel(labels, &tsCallbook, 20, 84, 560, "W\xE4hlen Sie die Datei Callbook.exe (oder Callbk96.exe) im");
    AddLabel(labels, &tsCallbook, 20, 102, 560,
             "Verzeichnis der Callbook-Daten; das Programm selbst wird nicht gestartet.");
    AddLabel(labels, &tsLintaro, 20, 20, 560, "Verzeichnis des Etikettenprogramms Lintaro:");
    Place(lLintaroPfad, 20, 44, 440, 17, "keine Angabe");
    Place(btnLintaro, 470, 40, 100, 25, "Durchsuchen...");
    btnLintaro.OnClick = BindEvent(this, &TEinstellung::btnLintaroClick);
    Place(cbLintaro, 20, 76, 400, 20, "Lintaro - Daten nutzen");
    AddLabel(labels, &tsLintaro, 20, 110, 560,
             "Lintaro druckt QSL-Etiketten; hier wird nur sein Datenverzeichnis genutzt.");
    AddLabel(labels, &tsFennick, 20, 20, 560, "Verzeichnis des Atlasprogramms Fennick:");
    Place(lFennickPfad, 20, 44, 440, 17, "keine Angabe");
    Place(btnFennick, 470, 40, 100, 25, "Durchsuchen...");
    btnFennick.OnClick = BindEvent(this, &TEinstellung::btnFennickClick);
    Place(cbFennick, 20, 76, 400, 20, "Fennick - Daten nutzen");
    cbFennick.OnClick = BindEvent(this, &TEinstellung::cbFennickClick);
    AddLabel(labels, &tsFennick, 20, 110, 560, "Mit den Fennick-Daten zeigt die DL-Karte auch kleine Orte.");
    AddLabel(labels, &tsPlus, 20, 20, 560, "Zusatzprogramme:");
    AddLabel(labels, &tsPlus, 20, 44, 560,
             "Lintaro (QSL-Etiketten) und Fennick (Ortsatlas) erg\xE4nzen das Programm;");
    AddLabel(labels, &tsPlus, 20, 62, 560, "ihre Verzeichnisse werden auf den eigenen Seiten eingestellt.");
}

// Creates the CAT page with its test area. The lists for rig type and baud rate stay empty here:
// they depend on the maker and are filled by cbHerstellerChange and cbTypChange, which LoadCatPage
// calls.
void TEinstellung::BuildCatPage() {
    std::vector<std::unique_ptr<TLabel>>& labels = FLabels;
    AddLabel(labels, &tsCat, 20, 14, 120, "TRX-Hersteller");
    cbHersteller.SetBounds(150, 10, 140, 21);
    cbHersteller.SetStyle(csDropDownList);
    cbHersteller.SetItems({CatMakerNames.begin(), CatMakerNames.end()});
    cbHersteller.OnChange = BindEvent(this, &TEinstellung::cbHerstellerChange);
    Place(lTyp, 20, 42, 120, 17, "TRX-Typ");
    cbTyp.SetBounds(150, 38, 140, 21);
    cbTyp.SetStyle(csDropDownList);
    cbTyp.OnChange = BindEvent(this, &TEinstellung::cbTypChange);
    Place(lPort, 20, 70, 120, 17, "COM-Port");
    cbPort.SetBounds(150, 66, 140, 21);
    cbPort.SetStyle(csDropDownList);
    cbPort.SetItems(CatPortItems());
    Place(lBaud, 20, 98, 120, 17, "Baudrate");
    cbBaud.SetBounds(150, 94, 140, 21);
    cbBaud.SetStyle(csDropDownList);
    Place(lCiv, 20, 126, 130, 17, "CIV-Adresse (HEX)");
    edtCiv.SetBounds(150, 122, 40, 21);
    edtCiv.SetMaxLength(2);
    edtCiv.SetText("58");
    edtCiv.OnKeyPress = BindEvent(this, &TEinstellung::edtCivKeyPress);
    edtCiv.OnExit = BindEvent(this, &TEinstellung::edtCivExit);
    Place(cbCatAutoStart, 320, 10, 260, 20, "automatisch starten");
    Place(cbStrom, 320, 34, 260, 20, "Stromversorgung aus der RS232");
    cbStrom.OnClick = BindEvent(this, &TEinstellung::cbStromClick);
    rgAbfrage.SetBounds(320, 62, 260, 64);
    rgAbfrage.SetCaption("Abfrage von Freq. und Mode");
    // Item 0 means polling at the interval; LoadCatPage and SaveCatPage translate it to and from
    // QueryAtInterval.
    rgAbfrage.SetItems({"Intervall", "nach Calleingabe"});
    rgAbfrage.SetItemIndex(1);
    Place(lIntervall, 20, 158, 300, 17, "Abfrageintervall: 1000 ms");
    tbIntervall.SetBounds(20, 178, 560, 30);
    tbIntervall.SetMin(100);
    tbIntervall.SetMax(2000);
    tbIntervall.SetLineSize(100);
    tbIntervall.SetPageSize(100);
    tbIntervall.SetFrequency(100);
    tbIntervall.SetPosition(1000);
    // Rounds to the nearest hundred: 1149 becomes 1100 and 1150 becomes 1200. The comparison
    // matters because setting the position may raise this event again; on the second pass the
    // value is already rounded and nothing more is set.
    tbIntervall.OnChange = [this](TObject*) {
        // Steps of 100 ms.
        const int snapped = (tbIntervall.Position() + 50) / 100 * 100;
        if (snapped != tbIntervall.Position()) tbIntervall.SetPosition(snapped);
        lIntervall.SetCaption("Abfrageintervall: " + std::to_string(tbIntervall.Position()) + " ms");
    };

    gbTest.SetBounds(20, 218, 560, 240);
    gbTest.SetCaption("Test");
    Place(btnCon, 10, 22, 100, 25, "RS232-CON");
    Place(btnDisc, 116, 22, 100, 25, "RS232-DISC");
    btnDisc.SetEnabled(false);
    Place(btnCatOn, 222, 22, 80, 25, "CAT on");
    Place(btnCatOff, 308, 22, 80, 25, "CAT off");
    Place(cbLogen, 400, 20, 150, 20, "Logen");
    Place(cbTimerRead, 400, 42, 150, 20, "TimerRead");
    Place(lRig, 10, 56, 380, 17, "");
    Place(lFreq, 10, 76, 180, 17, "");
    Place(lMode, 200, 76, 100, 17, "");
    Place(lZeit, 310, 76, 100, 17, "");
    memoCatLog.SetBounds(10, 98, 540, 132);
    memoCatLog.SetScrollBars(ssVertical);
    Place(btnReadCat, 10, 200, 80, 25, "Read CAT");
    // Hidden but in use: the timer and btnConClick trigger a reading through this button's Click,
    // so it must keep its handler.
    btnReadCat.Hide();
    Place(btnSimulation, 100, 200, 80, 25, "Simulation");
    btnSimulation.Hide();
    btnCon.OnClick = BindEvent(this, &TEinstellung::btnConClick);
    btnDisc.OnClick = BindEvent(this, &TEinstellung::btnDiscClick);
    // The hooks are function objects that may be unset, and calling an empty one would throw.
    // Hence the test here and before the other hook calls.
    btnCatOn.OnClick = [](TObject*) {
        if (TCatInterface::CatStart) TCatInterface::CatStart();
    };
    btnCatOff.OnClick = [](TObject*) {
        if (TCatInterface::CatStop) TCatInterface::CatStop();
    };
    btnReadCat.OnClick = BindEvent(this, &TEinstellung::btnReadCatClick);
    btnSimulation.OnClick = BindEvent(this, &TEinstellung::btnSimulationClick);
    cbTimerRead.OnClick = BindEvent(this, &TEinstellung::cbTimerReadClick);
    // The log hook holds a pointer to this dialog, so it is set only while the box is ticked, and
    // the destructor clears it as well.
    cbLogen.OnClick = [this](TObject*) {
        if (cbLogen.Checked())
            TCatInterface::LogLine = [this](const std::string& line) { AppendCatLog(line); };
        else
            TCatInterface::LogLine = nullptr;
    };
    timerRead.SetInterval(100);
    timerRead.SetEnabled(false);
    // A tick every 100 ms is only a request. When a reading is still running or no port is open,
    // btnReadCatClick returns without doing anything.
    timerRead.OnTimer = [this](TObject*) { btnReadCat.Click(); };
}

// ---- Loading ----

void TEinstellung::LoadControls() {
    // Two sources are read: first the globals, then, if a record could be read, the values in the
    // record, which replace some of the controls set before. Without a record the dialog still
    // works on the globals alone.
    FSetupOpen = OpenSetupFile();
    if (FSetupOpen) {
        SetupFile->ReadFirst(1);
        // DbShellStatus reports the last file operation, so it has to be read directly after it.
        // HaveRecord guards the places that use SetupBuffer.
        HaveRecord = DbShellStatus == 0;
    }
    edtCall.SetText(OwnCall);
    edtLocator.SetText(OwnLocator);
    edtMaintainerCall.SetText(MaintainerCallsign);
    edtUtc.SetText(std::to_string(UtcOffsetHours));
    edtLocal.SetText(std::to_string(SecondOffsetHours));
    cbAutobackup.SetChecked(AutobackupOption);
    if (!AutobackupPath.empty()) lAutobackupPfad.SetCaption(AutobackupPath);
    // The option is stored the other way round: it says that no question is asked, while the box
    // says that one is.
    cbAbfrageEnde.SetChecked(!AutobackupNoQuestionOption);
    // Called by hand so that the path controls are greyed out or enabled to match, even if setting
    // the box caused no click event.
    cbAutobackupClick(&cbAutobackup);

    rgLayout.SetItemIndex(ColouredLayoutOption ? 0 : 1);
    cbGrosseMonitore.SetChecked(ScreenScalingOption);
    cbUntermenues.SetChecked(ColouredSubmenuOption);

    cbFlagge.SetChecked(AnimateFlagOption);
    cbPosition.SetChecked(AnimatePositionOption);
    cbCwTon.SetChecked(CwToneOption);
    cbSchattierung.SetChecked(MapShadingOption);
    cbFlaggenListe.SetChecked(FlagsInLogListOption);
    // Another inverted value: 0 means the animation runs. ApplySettings writes 0 or 255.
    cbHauptmenue.SetChecked(MenuAnimationOff == 0);
    cbFensterMerken.SetChecked(RememberWindowSettingsOption);
    cbKleineOrte.SetChecked(SmallPlacesOption);
    cbStartSound.SetChecked(StartSoundOption);
    cbStartCw.SetChecked(StartCwOption);

    edtEqslZeichen.SetText(std::string(1, EqslSentChar));
    cbLogbuchName.SetChecked(ShowLogbookNameOption);
    cbLexikon.SetChecked(LexiconButtonOption);
    cbGrayline.SetChecked(GraylineUpdateOption);
    cbStartEingabe.SetChecked(StartWithEntryOption);
    cbEigenesBild.SetChecked(OwnPictureOption);
    if (!OwnPicturePath.empty()) lBildPfad.SetCaption(OwnPicturePath);
    cbRechtsbuendig.SetChecked(NumbersRightOption);
    cbCallDaten.SetChecked(CallDataInQsoOption);
    cbNullStrich.SetChecked(SlashedZeroOption);
    rgSchreibweise.SetItemIndex(NameCaseMode);
    edtNachkomma.SetText(std::to_string(FreqDecimals));

    for (int k = 0; k < 6; ++k) {
        edtLogFeld[k]->SetText(LogFieldNames[k]);
        cbLogFeld[k]->SetChecked(LogFieldVisible[k]);
        edtMitglied[k]->SetText(MemberFieldNames[k]);
        cbMitglied[k]->SetChecked(MemberFieldVisible[k]);
    }

    // Entries 1 and 3 are independent check boxes, entries 4 to 8 the five radio buttons.
    // ApplySettings writes back the same positions.
    cbAutoQslImport.SetChecked(AutoQslConditions[1]);
    cbAutoQslNeuesCall.SetChecked(AutoQslConditions[3]);
    for (int i = 0; i < 5; ++i)
        if (AutoQslConditions[4 + i]) rbAutoQsl[i].SetChecked(true);
    for (int i = 0; i < 11; ++i)
        clbAutoQslFelder.SetChecked(i, AutoQslFields[i]);
    for (int i = 0; i < 6; ++i)
        clbAutoQslModi.SetChecked(i, AutoQslModes[i]);
    for (int i = 0; i < 17; ++i)
        clbAutoQslBaender.SetChecked(i, AutoQslBands[i]);
    edtAutoQslZeichen.SetText(std::string(1, AutoQslSentChar));
    edtAutoQslZeichenChange(&edtAutoQslZeichen);

    if (!CallbookPath.empty()) lCallbookPfad.SetCaption(CallbookPath);
    if (!LintaroPath.empty()) lLintaroPfad.SetCaption(LintaroPath);
    cbLintaro.SetChecked(UseLintaroOption);
    if (!FennickPath.empty()) lFennickPfad.SetCaption(FennickPath);
    cbFennick.SetChecked(UseFennickOption);
    // The small places on the map come from the Fennick data, so without them the box is unticked
    // and locked. This has to follow the line that loads SmallPlacesOption, or the stored value
    // would tick it again.
    if (!cbFennick.Checked()) {
        cbKleineOrte.SetChecked(false);
        cbKleineOrte.SetEnabled(false);
    }

    if (HaveRecord) {
        TSetupRecord& r = *SetupBuffer;
        // An empty first suffix is taken as a table never filled in, and the record gets the rows
        // of CallSuffixTable. This changes only the buffer; the file follows when ApplySettings
        // updates the record.
        if (r.SuffixRows[0].Suffix[0] == 0)
            for (int i = 0; i < 9; ++i) {
                PutField(r.SuffixRows[i].Suffix, CallSuffixTable[i].Suffix);
                r.SuffixRows[i].Flag = CallSuffixTable[i].Flag;
            }
        ShowSuffixRows();
        rgSchreibweise.SetItemIndex(r.NameCaseMode);
        // A stored 0 stands for no choice made and becomes 4 decimals. ApplySettings treats 0 the
        // same way for the global.
        if (r.FreqDecimals == 0) r.FreqDecimals = 4;
        edtNachkomma.SetText(std::to_string(r.FreqDecimals));
        for (size_t i = 0; i < PersonalFields.size(); ++i)
            edtPersoenlich[i]->SetText(RecordText(&r, PersonalFields[i].Offset, PersonalFields[i].Width));
        // The bytes do not share one direction: for the flag, the position and the lexicon button
        // 0 means on, for the logbook name 0 means off. ApplySettings writes them with the same
        // directions.
        cbFlagge.SetChecked(r.AnimateFlag == 0);
        cbPosition.SetChecked(r.AnimatePosition == 0);
        cbLogbuchName.SetChecked(r.ShowLogbookName != 0);
        cbLexikon.SetChecked(r.LexiconButton == 0);
    }
    // Remembers what the dialog shows after the corrections above, not the raw options.
    // ApplySettings compares with these two to decide whether a notice is due.
    FSmallPlacesBefore = cbKleineOrte.Checked();
    FCallDataBefore = cbCallDaten.Checked();
}

// Spreads each row's flag byte over its boxes, highest bit first: 0xA0 is 1010 0000 and ticks box
// 0 and box 2. ApplySettings packs the byte in the same order.
void TEinstellung::ShowSuffixRows() {
    if (!HaveRecord) return;
    for (int r = 0; r < 9; ++r) {
        edtSuffix[r]->SetText(GetField(SetupBuffer->SuffixRows[r].Suffix));
        const uint8_t flag = SetupBuffer->SuffixRows[r].Flag;
        for (int bit = 0; bit < 8; ++bit)
            cbSuffix[r][bit]->SetChecked((flag >> (7 - bit)) & 1);
    }
}

// The coloured layout shows the previews, the chosen one in a red frame; the classic layout only
// thin black frames.
void TEinstellung::ShowPresetFrames() {
    const bool coloured = rgLayout.ItemIndex() == 0;
    // ChosenPreset is below zero as long as no preview has been clicked; then the preset in force
    // is framed.
    const int framed = ChosenPreset >= 0 ? ChosenPreset : LayoutPreset;
    for (int i = 0; i < 3; ++i) {
        pPreset[i].SetVisible(coloured);
        FPresetFill[i]->SetVisible(!coloured);
        FPresetFill[i]->SetColor(tsFarben.Color());
        // The previews not chosen take the colour of their page, which makes their frame disappear
        // without hiding the panel.
        if (coloured && i != framed)
            pPresetRahmen[i].SetParentColor(true);
        else
            pPresetRahmen[i].SetColor(coloured ? clRed : clBlack);
    }
}

void TEinstellung::RefreshModeLabels() {
    for (int g = 0; g < 13; ++g)
        lModeSpellings[g]->SetCaption(ModeGroupLabel(g, ModeWork[g]));
}

// Fills the CAT page from its own record, which is opened only for the reading. If it cannot be
// read, the page starts from the defaults of TCatSettings. Cat must be complete before the
// handlers run, because cbTypChange takes the stored baud rate from it.
void TEinstellung::LoadCatPage() {
    Cat = TCatSettings{};
    if (OpenSetup2File()) {
        Setup2File->ReadFirst(1);
        if (DbShellStatus == 0) Cat = ReadCatSettings(*Setup2Buffer);
        CloseSetup2File();
    }
    // Keeps the settings as read, before missing values are filled in, so that the address further
    // down can be told apart from a default.
    const TCatSettings stored = Cat;
    CompleteCatSettings(Cat);
    cbHersteller.SetItemIndex(Cat.Maker);
    // Fills the list of rig types, so it must run before the model is selected. It selects the
    // first type, which is then replaced by the stored one.
    cbHerstellerChange(&cbHersteller);
    if (Cat.Model >= 0) {
        cbTyp.SetItemIndex(Cat.Model);
        cbTypChange(&cbTyp);
    }
    // Must come after the handlers: for an Icom rig cbTypChange writes the model's own address
    // into the edit and would overwrite the stored one.
    if (!stored.CivAddress.empty()) edtCiv.SetText(stored.CivAddress);
    cbPort.SetItemIndex(Cat.PortIndex);
    tbIntervall.SetPosition(Cat.QueryInterval);
    rgAbfrage.SetItemIndex(Cat.QueryAtInterval ? 0 : 1);
    cbCatAutoStart.SetChecked(Cat.AutoStart);
    cbStrom.SetChecked(Cat.PowerFromPort);
    cbStromClick(&cbStrom);
}

// ---- Menu and keys ----

void TEinstellung::ShowPage(int tag) {
    for (int i = 0; i < PageControl1.PageCount(); ++i)
        if (PageControl1.Pages(i)->Tag() == tag) {
            PageControl1.SetActivePage(PageControl1.Pages(i));
            SelectMenuPanelForSheet(*this, *PageControl1.Pages(i));
        }
}

void TEinstellung::MenuPanelClick(TObject* Sender) {
    auto* panel = dynamic_cast<TPanel*>(Sender);
    if (!panel) return;
    // The last two menu entries have no sheet. They call a hook, so the current page and its mark
    // in the menu stay as they are.
    if (panel->Tag() == 1015) {
        if (MapPaletteHook) MapPaletteHook(*this);
        return;
    }
    if (panel->Tag() == 1016) {
        if (ClusterSetupHook) ClusterSetupHook(*this);
        return;
    }
    ShowPage(panel->Tag());
}

void TEinstellung::MenuPanelMouseEnter(TObject* Sender) {
    HighlightMenuPanel(*this, Sender);
}

void TEinstellung::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Escape leads through the same buttons as the mouse. With Yes the dialog therefore closes
    // only if saving succeeds. The key is cleared so that no other control handles it too.
    if (Key == VK_ESCAPE) {
        Key = 0;
        if (AskYesNo("Setup speichern?"))
            btnOK.Click();
        else
            btnAbbruch.Click();
        return;
    }
    // Depends on the option in force, not on the radio button just clicked, which counts only
    // after ApplySettings. The menu mark is set afterwards because stepping changes only the
    // sheet.
    if (ColouredLayoutOption && (Key == VK_UP || Key == VK_DOWN)) {
        StepSheetByKey(*this, PageControl1, Key);
        if (const TTabSheet* sheet = PageControl1.ActivePage()) SelectMenuPanelForSheet(*this, *sheet);
        Key = 0;
    }
}

// ---- Buttons ----

void TEinstellung::btnOKClick(TObject*) {
    // If the settings could not be saved the dialog stays open, with the operator's entries still
    // in the controls.
    if (ApplySettings()) SetModalResult(mrOk);
}

void TEinstellung::btnAbbruchClick(TObject*) {
    SetModalResult(mrCancel);
}

void TEinstellung::btnUebernehmenClick(TObject*) {
    // The result can be ignored: ApplySettings reports a failure itself, and the dialog stays open
    // in either case.
    ApplySettings();
}

void TEinstellung::btnHilfeClick(TObject*) {
    ShowHelpTopic(500300001);
}

// Takes the whole dialog over in ten steps and returns whether it was saved. The record buffer is
// filled completely before step 8 writes it, and the globals are set before SaveSetup stores them;
// a new setting belongs before these points. The dialog may call it repeatedly, since it stays
// usable afterwards.
bool TEinstellung::ApplySettings() {
    // 1. The layout preset clicked.
    if (ChosenPreset >= 0) {
        ApplyLayoutPreset(ChosenPreset);
        ApplyColourSchemeByTag(*this);
    }
    // A null pointer stands for no record. The parts that live only in the record are then
    // skipped, while the globals are still set and saved.
    TSetupRecord* r = HaveRecord ? SetupBuffer : nullptr;
    // 2. Call-suffix rows.
    if (r)
        for (int row = 0; row < 9; ++row) {
            PutField(r->SuffixRows[row].Suffix, edtSuffix[row]->Text().substr(0, 3));
            uint8_t flag = 0;
            // Box 0 becomes the highest bit: ticks in box 0 and box 2 give 0x80 + 0x20 = 0xA0,
            // which ShowSuffixRows unpacks again.
            for (int bit = 0; bit < 8; ++bit)
                if (cbSuffix[row][bit]->Checked()) flag |= static_cast<uint8_t>(0x80 >> bit);
            r->SuffixRows[row].Flag = flag;
        }
    // 3. Text case, own station, clock offsets.
    NameCaseMode = static_cast<uint8_t>(std::max(rgSchreibweise.ItemIndex(), 0));
    if (r) r->NameCaseMode = NameCaseMode;
    OwnCall = Upper(edtCall.Text()).substr(0, 14);
    MaintainerCallsign = Upper(TrimWhite(edtMaintainerCall.Text())).substr(0, 14);
    OwnLocator = Upper(edtLocator.Text()).substr(0, 6);
    // The present offset serves as fallback, so an empty or unreadable entry leaves it unchanged.
    UtcOffsetHours = EditNumber(edtUtc, UtcOffsetHours);
    SecondOffsetHours = EditNumber(edtLocal, SecondOffsetHours);
    // 4. Options.
    AutobackupOption = cbAutobackup.Checked();
    AutobackupNoQuestionOption = !cbAbfrageEnde.Checked();
    ScreenScalingOption = cbGrosseMonitore.Checked();
    ColouredSubmenuOption = cbUntermenues.Checked();
    AnimateFlagOption = cbFlagge.Checked();
    AnimatePositionOption = cbPosition.Checked();
    CwToneOption = cbCwTon.Checked();
    MapShadingOption = cbSchattierung.Checked();
    FlagsInLogListOption = cbFlaggenListe.Checked();
    MenuAnimationOff = cbHauptmenue.Checked() ? 0 : 255;
    RememberWindowSettingsOption = cbFensterMerken.Checked();
    SmallPlacesOption = cbKleineOrte.Checked();
    StartSoundOption = cbStartSound.Checked();
    StartCwOption = cbStartCw.Checked();
    ShowLogbookNameOption = cbLogbuchName.Checked();
    LexiconButtonOption = cbLexikon.Checked();
    GraylineUpdateOption = cbGrayline.Checked();
    StartWithEntryOption = cbStartEingabe.Checked();
    OwnPictureOption = cbEigenesBild.Checked();
    // The label shows this text as long as no picture has been chosen, and it must not be saved as
    // a path. The same words stand in BuildPages and btnBildClick and have to stay identical.
    if (lBildPfad.Caption() != "Pfad+Name") OwnPicturePath = lBildPfad.Caption();
    NumbersRightOption = cbRechtsbuendig.Checked();
    CallDataInQsoOption = cbCallDaten.Checked();
    SlashedZeroOption = cbNullStrich.Checked();
    UseLintaroOption = cbLintaro.Checked();
    UseFennickOption = cbFennick.Checked();
    // Shown only when the option goes from off to on, while the notice after it appears for a
    // change in either direction.
    if (CallDataInQsoOption && !FCallDataBefore)
        ShowInfo("F\xFChren Sie bitte einmalig <Logbuch-Datenabgleich> durch, um die Call-Daten direkt in "
                 "den QSOs "
                 "zu speichern");
    if (SmallPlacesOption != FSmallPlacesBefore)
        ShowInfo(
            "Um die Funktion \"alle Orte auf DL-Karte\" zu aktivieren, mu\xDF das Programm beendet und neu "
            "gestartet werden.");
    // Brought up to date so that a second click on the apply button does not repeat the notices.
    FCallDataBefore = CallDataInQsoOption;
    FSmallPlacesBefore = SmallPlacesOption;
    // 5. The option bytes that only the record holds, the QSL characters, the decimals.
    const int decimals = EditNumber(edtNachkomma, 4);
    // The record and the global can differ: "0" is stored as 0 in the record, but the program runs
    // with 4 decimals. An empty edit gives 4 in both.
    const uint8_t decimalsByte = static_cast<uint8_t>(std::clamp(decimals, 0, 9));
    if (r) {
        r->AnimatePosition = AnimatePositionOption ? 0 : 255;
        r->AnimateFlag = AnimateFlagOption ? 0 : 255;
        r->ShowLogbookName = ShowLogbookNameOption ? 255 : 0;
        r->LexiconButton = LexiconButtonOption ? 0 : 255;
        r->FreqDecimals = decimalsByte;
    }
    const std::string eqsl = edtEqslZeichen.Text();
    // These are single characters and must not be blank: an empty edit or a space falls back to S
    // here and to A for AutoQSL.
    EqslSentChar = eqsl.empty() || eqsl[0] == ' ' ? 'S' : eqsl[0];
    const std::string autoQsl = edtAutoQslZeichen.Text();
    AutoQslSentChar = autoQsl.empty() || autoQsl[0] == ' ' ? 'A' : autoQsl[0];
    FreqDecimals = decimalsByte == 0 ? 4 : decimalsByte;
    ColouredLayoutOption = rgLayout.ItemIndex() == 0;
    // 6. Personal data, field names.
    if (r)
        for (size_t i = 0; i < PersonalFields.size(); ++i)
            PutRecordText(r, PersonalFields[i].Offset, PersonalFields[i].Width, edtPersoenlich[i]->Text());
    // SaveSetup writes these two from their globals.
    SwlNumber = edtPersoenlich[0]->Text().substr(0, 20);
    OwnName = edtPersoenlich[1]->Text().substr(0, 50);
    for (int k = 0; k < 6; ++k) {
        MemberFieldNames[k] = edtMitglied[k]->Text().substr(0, 10);
        MemberFieldVisible[k] = cbMitglied[k]->Checked();
        LogFieldNames[k] = edtLogFeld[k]->Text().substr(0, 10);
        LogFieldVisible[k] = cbLogFeld[k]->Checked();
    }
    // 7. AutoQSL.
    AutoQslConditions[1] = cbAutoQslImport.Checked();
    AutoQslConditions[3] = cbAutoQslNeuesCall.Checked();
    for (int i = 0; i < 5; ++i)
        AutoQslConditions[4 + i] = rbAutoQsl[i].Checked();
    for (int i = 0; i < 11; ++i)
        AutoQslFields[i] = clbAutoQslFelder.Checked(i);
    for (int i = 0; i < 6; ++i)
        AutoQslModes[i] = clbAutoQslModi.Checked(i);
    for (int i = 0; i < 17; ++i)
        AutoQslBands[i] = clbAutoQslBaender.Checked(i);
    // 8. The record, the mode spellings.
    bool written = true;
    if (r) {
        // Writes the whole buffer filled in the steps above. The result is fetched at once,
        // because the CAT page and SaveSetup use the database again and would replace
        // DbShellStatus.
        SetupFile->UpdateRecord();
        written = DbShellStatus == 0;
    }
    for (int g = 0; g < 13; ++g)
        ModeSpellings[g] = ModeWork[g].substr(0, 100);
    // 9. The CAT page.
    SaveCatPage();
    // 10. Save, reload, and repaint the main window when its colour changed.
    TForm* main = MainWindowHook ? MainWindowHook() : Application.MainForm();
    // The colour the main window has now, taken before saving and reloading. Compared afterwards,
    // it shows whether a repaint is needed. Without a main window DesktopColour itself is used.
    const TColor before = main ? main->Color() : DesktopColour;
    // SaveSetup stands on the left so that it runs even if the record could not be written; the
    // other way round the && would skip it.
    written = SaveSetup(false) && written;
    // What the files hold is what the program runs with, also when they did not take the change.
    LoadSetup();
    if (FSetupOpen) {
        // The dialog keeps the record loaded for its whole life.
        SetupFile->ReadFirst(1);
        HaveRecord = DbShellStatus == 0;
    }
    // Compared after LoadSetup, so the window follows the colour that the files really hold. The
    // hook comes first; only without one is the plain window colour set.
    if (before != DesktopColour) {
        if (RepaintMainWindowHook)
            RepaintMainWindowHook();
        else if (main)
            main->SetColor(DesktopColour);
    }
    // On this path ChosenPreset keeps its value, so the clicked preset stays framed and is applied
    // again at the next attempt.
    if (!written) {
        ReportNotWritten(
            LangStr("Die Einstellungen konnten nicht gespeichert werden.", "The settings could not be saved."));
        return false;
    }
    // The chosen preset has been taken over; from now on the frame follows LayoutPreset again.
    ChosenPreset = -1;
    ShowPresetFrames();
    return true;
}

// ---- "allg." ----

void TEinstellung::cbAutobackupClick(TObject*) {
    const bool on = cbAutobackup.Checked();
    lAutobackupPfad.SetEnabled(on);
    lAutobackupCaption.SetEnabled(on);
    btnAutobackupPfad.SetEnabled(on);
    cbAbfrageEnde.SetEnabled(on);
}

void TEinstellung::btnAutobackupPfadClick(TObject*) {
    TSelectDirectoryDialog dialog;
    dialog.Caption = "Pfad f\xFCr Autobackup-Dateien";
    // The search starts at the present path, or in the data directory when none has been set.
    dialog.Directory = AutobackupPath.empty() ? DataDirectory : AutobackupPath;
    if (!dialog.Execute()) return;
    // Goes straight into the global after the choice, which is why ApplySettings has no line for
    // it. The three sibling program paths are handled the same way.
    AutobackupPath = dialog.Directory.substr(0, 200);
    lAutobackupPfad.SetCaption(AutobackupPath);
}

// ---- "Farben" ----

void TEinstellung::rgLayoutClick(TObject*) {
    const bool coloured = rgLayout.ItemIndex() == 0;
    // Coloured submenus belong to the coloured layout, so the classic one unticks and locks the
    // box. Going back unlocks it but does not tick it again.
    if (!coloured) cbUntermenues.SetChecked(false);
    cbUntermenues.SetEnabled(coloured);
    ShowPresetFrames();
}

void TEinstellung::PresetClick(TObject* Sender) {
    auto* control = dynamic_cast<TControl*>(Sender);
    // Does nothing in the classic layout, where the frames are still visible and can be clicked.
    if (!control || rgLayout.ItemIndex() != 0) return;
    // Only remembers the choice and moves the red frame; the colours change when ApplySettings
    // applies the preset. The frame and the preview inside it carry the same Tag, so either may be
    // the sender.
    ChosenPreset = std::clamp(control->Tag(), 0, 2);
    ShowPresetFrames();
}

void TEinstellung::btnEinzelneFarbenClick(TObject*) {
    if (SingleColoursHook) SingleColoursHook(*this);
}

// ---- "weitere" ----

void TEinstellung::btnBildClick(TObject*) {
    TFileDialogRequest request;
    request.Title = "eigenes Bild";
    request.Filter =
        "Alle Dateien (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf|"
        "JPEG Bilddatei (*.jpg)|*.jpg|JPEG Bilddatei (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
        "Symbole (*.ico)|*.ico|Erweiterte Metadatei (*.emf)|*.emf|Metadatei (*.wmf)|*.wmf";
    // The label doubles as storage for the path, and its placeholder text counts as no file.
    const std::string current = lBildPfad.Caption() == "Pfad+Name" ? std::string() : lBildPfad.Caption();
    request.FileName = current;
    std::string chosen;
    // A cancelled dialog leaves the label alone. The global path follows only when ApplySettings
    // reads the label.
    if (Responder().FileDialog(request, chosen)) lBildPfad.SetCaption(chosen.substr(0, 255));
}

// ---- "Zusatzfelder" ----

void TEinstellung::ModeAendernClick(TObject* Sender) {
    auto* button = dynamic_cast<TButton*>(Sender);
    if (!button) return;
    const int group = button->Tag();
    TInputQuery query;
    query.Caption = "Modi editieren (mit Semikolon trennen)";
    query.Prompt =
        std::string("weitere ") + ModeGroups[group].Name + "-Modi oder -Schreibweisen hinzuf\xFCgen:";
    query.Value = ModeWork[group];
    if (!query.Execute()) return;
    // Only the work copy changes. The label afterwards shows dots for the additions, or none if
    // the text was emptied.
    ModeWork[group] = query.Value.substr(0, 255);
    RefreshModeLabels();
}

void TEinstellung::btnTabelleClick(TObject*) {
    for (int g = 0; g < 13; ++g)
        ModeSpellings[g] = ModeWork[g].substr(0, 100);
    // Kept so that the pick list can be put back unless the editor is closed with mrOk.
    const std::array<std::string, 20> kept = ModePickList;
    TListensetupModi editor;
    if (editor.ShowModal() != mrOk) ModePickList = kept;
}

// ---- "AutoQSL" ----

void TEinstellung::edtAutoQslZeichenChange(TObject*) {
    // Repeats the character typed, so the title on the page always shows what would be set.
    // LoadControls calls this once to fill it at the start.
    lAutoQslTitel.SetCaption("( automatisches Setzen von QSLsent auf \"" + edtAutoQslZeichen.Text() + "\" )");
}

// ---- "Call-Suffix" ----

void TEinstellung::btnSuffixStandardClick(TObject*) {
    // The standard rows go into the record buffer and from there into the controls, so nothing can
    // be reset without a record. The file is written only by ApplySettings, which reads the rows
    // back from the controls.
    if (!HaveRecord) return;
    for (int i = 0; i < 9; ++i) {
        PutField(SetupBuffer->SuffixRows[i].Suffix, StandardCallSuffixTable[i].Suffix);
        SetupBuffer->SuffixRows[i].Flag = StandardCallSuffixTable[i].Flag;
    }
    ShowSuffixRows();
}

// ---- Sibling programs ----

namespace {

// Shared by the three sibling programs. The filter narrows the list only to programs; whether it
// is the right one is decided afterwards by CheckSiblingProgramFile. The caller must not use the
// name when the result is false.
bool ChooseProgramFile(const std::string& title, std::string& fileName) {
    TFileDialogRequest request;
    request.Title = title;
    request.Filter = "Programmdateien (*.EXE)|*.EXE";
    request.DefaultExt = "exe";
    return Responder().FileDialog(request, fileName);
}

} // namespace

void TEinstellung::btnCallbookClick(TObject*) {
    std::string file, directory;
    if (!ChooseProgramFile("Callbook", file)) return;
    if (!CheckSiblingProgramFile(TSiblingProgram::Callbook, file, directory)) return;
    // Only the directory is kept, not the program file. Cancelling or a wrong file leaves the path
    // and the label as they were.
    CallbookPath = directory.substr(0, 255);
    lCallbookPfad.SetCaption(CallbookPath);
}

void TEinstellung::btnLintaroClick(TObject*) {
    std::string file, directory;
    if (!ChooseProgramFile("Lintaro", file)) return;
    if (!CheckSiblingProgramFile(TSiblingProgram::Lintaro, file, directory)) return;
    LintaroPath = directory.substr(0, 200);
    lLintaroPfad.SetCaption(LintaroPath);
}

void TEinstellung::btnFennickClick(TObject*) {
    std::string file, directory;
    if (!ChooseProgramFile("Fennick", file)) return;
    if (!CheckSiblingProgramFile(TSiblingProgram::Fennick, file, directory)) return;
    FennickPath = directory.substr(0, 200);
    lFennickPfad.SetCaption(FennickPath);
}

void TEinstellung::cbFennickClick(TObject*) {
    // The two boxes move together: ticking Fennick also ticks the small places, which the operator
    // may then untick; unticking it clears and locks them.
    cbKleineOrte.SetChecked(cbFennick.Checked());
    cbKleineOrte.SetEnabled(cbFennick.Checked());
}

// ---- "CAT" ----

void TEinstellung::cbHerstellerChange(TObject*) {
    const int maker = cbHersteller.ItemIndex();
    std::vector<std::string> names;
    for (const TCatRigModel& model : CatRigModels(maker))
        names.push_back(model.Name);
    cbTyp.SetItems(names);
    // The first type is selected, or none at all if the maker has no models; cbTypChange copes
    // with both.
    cbTyp.SetItemIndex(names.empty() ? -1 : 0);
    const bool rig = maker > CatMakerNone;
    for (TControl* control :
         std::initializer_list<TControl*>{&lTyp, &cbTyp, &lPort, &cbPort, &lBaud, &cbBaud})
        control->SetVisible(rig);
    // Called directly so that baud rates and address match the new maker. It must run before the
    // address is passed on below, since it writes the selected Icom model's address into the edit.
    cbTypChange(&cbTyp);
    if (TCatInterface::SetCivAddress)
        TCatInterface::SetCivAddress(maker == CatMakerIcom ? edtCiv.Text() : "");
}

void TEinstellung::cbTypChange(TObject*) {
    const int maker = cbHersteller.ItemIndex();
    const int index = cbTyp.ItemIndex();
    const std::vector<TCatRigModel>& models = CatRigModels(maker);
    std::vector<std::string> rates;
    // With no type selected the index is -1. The rates then stay empty and the baud list is
    // cleared.
    if (index >= 0 && index < static_cast<int>(models.size())) {
        rates = CatBaudTexts(models[index]);
        // Choosing another model replaces an address typed by hand with the one from the model
        // table.
        if (maker == CatMakerIcom) edtCiv.SetText(models[index].CivAddress);
    }
    cbBaud.SetItems(rates);
    // Starts from the stored baud rate each time, not from the one selected for the previous
    // model.
    cbBaud.SetItemIndex(ChooseCatBaud(rates, Cat.Baud));
    if (TCatInterface::SetCatRig) TCatInterface::SetCatRig(maker, index);
    lCiv.SetVisible(maker == CatMakerIcom);
    edtCiv.SetVisible(maker == CatMakerIcom);
}

void TEinstellung::edtCivKeyPress(TObject*, char& Key) {
    const char taken = FilterCivAddressKey(Key, edtCiv.SelStart());
    // The filter decides by character and cursor position and returns 0 for a key it refuses.
    // Handing that 0 back swallows the key.
    if (taken == 0) MessageBeep();
    Key = taken;
}

void TEinstellung::edtCivExit(TObject*) {
    if (TCatInterface::SetCivAddress)
        TCatInterface::SetCivAddress(cbHersteller.ItemIndex() == CatMakerIcom ? edtCiv.Text() : "");
}

void TEinstellung::cbStromClick(TObject*) {
    if (TCatInterface::SetPowerFromPort) TCatInterface::SetPowerFromPort(cbStrom.Checked());
}

// Carries the page into Cat, then into the running CAT interface, and last into the file. The
// interface is therefore updated even if the file cannot be opened.
void TEinstellung::SaveCatPage() {
    Cat.Maker = cbHersteller.ItemIndex();
    Cat.Model = cbTyp.ItemIndex();
    Cat.PortIndex = cbPort.ItemIndex();
    Cat.Baud = cbBaud.Text();
    Cat.CivAddress = edtCiv.Text();
    Cat.QueryInterval = tbIntervall.Position();
    Cat.QueryAtInterval = rgAbfrage.ItemIndex() == 0;
    Cat.AutoStart = cbCatAutoStart.Checked();
    Cat.PowerFromPort = cbStrom.Checked();
    CatAutoStartOption = Cat.AutoStart;
    if (TCatInterface::SetCatRig) TCatInterface::SetCatRig(Cat.Maker, Cat.Model);
    if (TCatInterface::SetPowerFromPort) TCatInterface::SetPowerFromPort(Cat.PowerFromPort);
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    // No record yet: an empty one is added first. The status tested below is then that of the
    // adding, so one check covers both the record found and the record just created.
    if (DbShellStatus != 0) {
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
    }
    if (DbShellStatus == 0) {
        // Writes into the buffer that was just read or cleared, and UpdateRecord stores that
        // buffer. The reading before it is needed for this reason.
        WriteCatSettings(*Setup2Buffer, Cat);
        Setup2File->UpdateRecord();
    }
    CloseSetup2File();
}

// Locked while the test connection is open, so the page keeps showing the settings the port was
// opened with.
void TEinstellung::SetCatControlsEnabled(bool enabled) {
    for (TControl* control :
         std::initializer_list<TControl*>{&cbHersteller, &cbTyp, &cbPort, &cbBaud, &edtCiv})
        control->SetEnabled(enabled);
}

void TEinstellung::btnConClick(TObject*) {
    const int maker = cbHersteller.ItemIndex();
    if (maker <= CatMakerNone) {
        // Nothing to connect; the rig label says why.
        lRig.SetCaption(CatSystemOffText);
        return;
    }
    if (TCatInterface::CatPortOpen && TCatInterface::CatPortOpen()) return;
    if (!TCatInterface::OpenRs232) return;
    // The port number counts from 1, so the first item of the list passes 1. The baud text is
    // turned into a number; an empty one gives 0. An empty answer means that the port is open, any
    // other is the message to show.
    const std::string error = TCatInterface::OpenRs232(maker, cbPort.ItemIndex() + 1,
                                                       std::atoi(cbBaud.Text().c_str()), cbStrom.Checked());
    if (!error.empty()) {
        ShowInfo(error);
        return;
    }
    // Polling starts only after the port has been opened. If opening fails, the method has already
    // returned and the buttons are unchanged.
    if (TCatInterface::CatStart) TCatInterface::CatStart();
    btnDisc.SetEnabled(true);
    btnCon.SetEnabled(false);
    lRig.SetCaption(std::string(CatMakerNames[maker]) + " " + cbTyp.Text());
    SetCatControlsEnabled(false);
    // Takes a first reading at once, so that frequency and mode appear without waiting for the
    // timer.
    btnReadCat.Click();
}

void TEinstellung::btnDiscClick(TObject*) {
    // The reverse order of connecting: polling stops before the port is closed. The destructor
    // calls this too, so it must not rely on a sender.
    if (TCatInterface::CatStop) TCatInterface::CatStop();
    if (TCatInterface::CloseRs232) TCatInterface::CloseRs232();
    btnDisc.SetEnabled(false);
    btnCon.SetEnabled(true);
    SetCatControlsEnabled(true);
}

void TEinstellung::btnReadCatClick(TObject*) {
    // FReading keeps a second reading from starting inside the first, for instance when a timer
    // tick arrives while CatPoll is still waiting.
    if (FReading || cbHersteller.ItemIndex() <= CatMakerNone) return;
    if (!TCatInterface::CatPortOpen || !TCatInterface::CatPortOpen() || !TCatInterface::CatPoll) return;
    FReading = true;
    const uint32_t start = OsTickCount();
    TCatInterface::CatPoll();
    FReading = false;
    // The time covers the poll alone; updating the labels is not included.
    lZeit.SetCaption(std::to_string(OsTickCount() - start) + " ms");
    if (TCatInterface::CurrentFrequency) lFreq.SetCaption(TCatInterface::CurrentFrequency());
    if (TCatInterface::CurrentMode) lMode.SetCaption(TCatInterface::CurrentMode());
}

void TEinstellung::btnSimulationClick(TObject*) {
    // Runs the parser without sending a query. The input is emptied first, so bytes left over from
    // an earlier answer are not read as a new one.
    if (TCatInterface::PurgeRs232Input) TCatInterface::PurgeRs232Input();
    if (TCatInterface::CatParseAnswer) TCatInterface::CatParseAnswer();
    if (TCatInterface::CurrentFrequency) lFreq.SetCaption(TCatInterface::CurrentFrequency());
    if (TCatInterface::CurrentMode) lMode.SetCaption(TCatInterface::CurrentMode());
}

void TEinstellung::cbTimerReadClick(TObject*) {
    timerRead.SetEnabled(cbTimerRead.Checked());
}

void TEinstellung::lPunktClick(TObject*) {
    if (TCatInterface::CatParseAnswer) TCatInterface::CatParseAnswer();
}

void TEinstellung::AppendCatLog(const std::string& line) {
    const std::string text = memoCatLog.Text();
    // The line break goes between lines only, so the log neither starts nor ends with an empty
    // line. The text is rebuilt for each entry and grows as long as the dialog is open.
    memoCatLog.SetText(text.empty() ? line : text + "\r\n" + line);
}

void ShowSettingsDialog(TForm&) {
    // The dialog lives on the stack: when ShowModal returns, its destructor closes the test
    // connection and the setup file, whichever button ended it.
    TEinstellung dialog;
    dialog.ShowModal();
}
