/*
 * Edits the cluster set-up in a modal dialog. On creation the stored record is copied into Rec and
 * shown in the controls; Apply and OK collect the controls into Rec again, write the host list,
 * the record and the macro text, and apply the result. Fonts and colours are not edited in Rec but
 * directly in the program-wide display settings, and are copied into the record on saving. The
 * connection values read at the start are kept, so that OK can report whether they changed and the
 * caller can offer to reconnect.
 */
#include "cluster/clustersetupdlg.h"

#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "cluster/clusterwin.h"
#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogsettings.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/keys.h"

#include <QLineEdit>

#include <algorithm>
#include <cstring>
#include <fstream>

// ---- record mapping ----

int AlarmSoundChoiceOf(const TClusterSetupRec& rec) {
    // The results are the positions in the "akustischer Alarm" group: 0 none, 1 CW, 2 voice.
    // AlarmVoice counts only while AlarmSoundOn is set.
    if (!SetupFlag(rec.AlarmSoundOn)) return 0;
    return SetupFlag(rec.AlarmVoice) ? 2 : 1;
}

void SetAlarmSoundChoice(TClusterSetupRec& rec, int choice) {
    // The inverse of AlarmSoundChoiceOf. Voice needs both flags, and a choice other than 1 or 2
    // switches both off.
    rec.AlarmSoundOn = choice == 1 || choice == 2 ? 255 : 0;
    rec.AlarmVoice = choice == 2 ? 255 : 0;
}

int TickerChoiceOf(const TClusterSetupRec& rec) {
    // The later test wins, so a record with both the alarm and the monitor flag set gives 1.
    // TickerDx is not read: 0 stands for DX spots and also for a record with none of the flags
    // set.
    int choice = 0;
    if (SetupFlag(rec.TickerAlarm)) choice = 2;
    if (SetupFlag(rec.TickerMonitor)) choice = 1;
    return choice;
}

void SetTickerChoice(TClusterSetupRec& rec, int choice) {
    // For 0 to 2 exactly one flag ends up set, which is what lets TickerChoiceOf read the same
    // choice back.
    rec.TickerDx = choice == 0 ? 255 : 0;
    rec.TickerMonitor = choice == 1 ? 255 : 0;
    rec.TickerAlarm = choice == 2 ? 255 : 0;
}

TClusterConnectionValues ClusterConnectionValuesOf(const TClusterSetupRec& rec) {
    // These six values decide whether OK reports a changed connection. A further setting that
    // should lead to the reconnect question has to be added here and to the comparison of the
    // type.
    TClusterConnectionValues v;
    v.FastPortAccess = rec.FastPortAccess;
    v.Telnet1On = rec.Telnet1On;
    v.Telnet2On = rec.Telnet2On;
    v.TncOff = rec.TncOff;
    v.Telnet1Host = ClusterSetupText(rec.Telnet1Host, 100);
    v.Telnet2Host = ClusterSetupText(rec.Telnet2Host, 100);
    return v;
}

bool AnyClusterChannelOpen() {
    for (const bool open : ClusterPortOpen)
        if (open) return true;
    return false;
}

bool OfferClusterReconnect() {
    // The result tells whether a channel was open and the question was therefore asked, not
    // whether the operator agreed. With all channels closed nothing is asked, as there is nothing
    // to reconnect.
    if (!AnyClusterChannelOpen()) return false;
    if (AskYesNo("Das Clustersetup wurde ver\xE4ndert.\r\nMit ge\xE4nderten Einstellungen neu verbinden?")) {
        ClusterDisconnect(false);
        ClusterConnect();
    }
    return true;
}

void ShowClusterSetup(int32_t& page) {
    auto dialog = std::make_unique<TClustersetup>();
    // page is a menu position from 0 to 14. It goes in as the page to open and comes back as the
    // page last shown, so the caller can open the dialog there next time.
    dialog->ShowEntryPage(page);
    const int result = dialog->ShowModal();
    // Has to be read while the dialog still exists.
    page = dialog->ShownEntryPage();
    // Destroys the dialog before reconnecting; its destructor closes the set-up file, so the new
    // connection does not start while this dialog still holds it.
    dialog.reset();
    if (result == mrOk) OfferClusterReconnect();
}

namespace {

const char* const MenuGroupCaptions[5] = {"allgemein", "Anzeige", "Alarm", "TNC", "Telnet"};
// Menu entries by Tag 1001..1015, with their group.
struct TMenuEntry {
    const char* Caption;
    int Group;
};
// The position in this table fixes the tag: entry i gets 1001 + i, and the sheet it belongs to
// carries the same number. Inserting or moving an entry therefore also means changing the tags in
// the sheet table and the range in ShowEntryPage.
const TMenuEntry MenuEntries[15] = {{"&Einstellungen", 0},     {"Macros", 0},
                                    {"&allgemein", 1},         {"&DX: Band und Mode", 1},
                                    {"S&uchbegriffe", 1},      {"Schriften && Farben", 1},
                                    {"Alarma&rt", 2},          {"&Meldungen", 2},
                                    {"D&X: Band und Mode", 2}, {"serieller &Port", 3},
                                    {"Init-&Kommandos", 3},    {"Deinit-Kommand&os", 3},
                                    {"Akti&vierung", 4},       {"&Cluster-Adressen", 4},
                                    {"Init-Kommandos", 4}};
// In the order of the band codes from 'a' on, the same order as ShowBand and AlarmBand in the
// record. The suffix only forms control names, such as "e160" for display and "ea160" for alarm.
const char* const BandBoxSuffix[ClusterSetupBands] = {"160", "80", "40", "30", "20", "17", "15", "12", "10",
                                                      "6",   "2",  "70", "23", "13", "9",  "6c", "3"};
constexpr int MenuWidth = 170;
constexpr int PagesWidth = 600;
constexpr int PagesHeight = 430;

// Captions of the side menu show "&" as the access key: a label shows the text without it.
std::string MenuText(const std::string& caption) {
    std::string text;
    // A single "&" is dropped and a double one becomes one: "Schriften && Farben" turns into
    // "Schriften & Farben", "Alarma&rt" into "Alarmart". The skip after a pair keeps its second
    // half from being read as another access key.
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                text += '&';
                ++i;
            }
            continue;
        }
        text += caption[i];
    }
    return "    " + text;
}

void MaskEdit(TEdit& edit) {
    // Works on the Qt widget beneath the edit. Only the display changes; Text() still returns what
    // was typed, which TakeControls relies on.
    if (auto* line = qobject_cast<QLineEdit*>(edit.Handle())) line->setEchoMode(QLineEdit::Password);
}

void LoadDisplayFromRecord(const TClusterSetupRec& rec) {
    // The counterpart of StoreClusterDisplay. Both must list the four fonts in the same order,
    // since the position also selects the size.
    const uint8_t* names[4] = {rec.FontMonitor, rec.FontAnn, rec.FontDx, rec.FontAlarm};
    for (size_t i = 0; i < 4; ++i) {
        ClusterDisplayFonts.Names[i] = ClusterSetupText(names[i], 20);
        ClusterDisplayFonts.Sizes[i] = rec.FontSize[i];
    }
    TClusterDisplayColours& c = ClusterDisplayColours;
    c.AlarmWindow = rec.ColourAlarmWindow;
    c.MonitorWindow = rec.ColourMonitorWindow;
    c.OtherWindows = rec.ColourOtherWindows;
    c.TextAlarm = rec.TextColourAlarm;
    c.TextAnn = rec.TextColourAnn;
    c.TextNormal = rec.TextColourNormal;
    c.TextAlarmWindow = rec.TextColourAlarmWindow;
    c.TextDx = rec.TextColourDx;
    c.TextDxWindow = rec.TextColourDxWindow;
    c.Background = rec.ColourBackground;
}

std::string DataFilePath(const char* name) {
    const std::string path = DataDirectory + name;
    const std::string resolved = OsResolveFileName(path);
    return resolved.empty() ? path : resolved;
}

uint8_t Flag(bool on) {
    return on ? 255 : 0;
}

uint8_t ComboValue(const TComboBox& combo) {
    // List positions count from 0 and the record's codes from 1, so position 3 is stored as 4. No
    // selection (-1) is stored as 1, the first entry.
    return static_cast<uint8_t>(combo.ItemIndex() < 0 ? 1 : combo.ItemIndex() + 1);
}

void SetComboValue(TComboBox& combo, uint8_t value) {
    // A code outside the list shows the first entry, and the next save then stores 1. With eight
    // baud rates, code 8 selects position 7 and code 9 position 0.
    combo.SetItemIndex(value >= 1 && static_cast<size_t>(value) <= combo.Items().size() ? value - 1 : 0);
}

} // namespace

TClustersetup::TClustersetup() {
    // The controls have to exist before DoCreate, because FormCreate fills them from the record.
    BuildControls();
    OnCreate = BindEvent(this, &TClustersetup::FormCreate);
    DoCreate();
    Active = this;
}

TClustersetup::~TClustersetup() {
    // Clears the pointer only if it still refers to this dialog, so that a dialog created later is
    // not forgotten when this one goes.
    if (Active == this) Active = nullptr;
    // FormDestroy: the record file goes with the dialog.
    if (FileOpen) CloseClusterSetupFile();
}

// Names, places and wires the controls but loads no settings. As the click handlers are already
// attached when LoadControls sets the boxes, they can run while it is loading, and its order of
// steps allows for that.
void TClustersetup::BuildControls() {
    SetName("Clustersetup");
    SetCaption("Clustersetup");
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(MenuWidth + PagesWidth, 40 + PagesHeight + 44);
    OnKeyDown = BindEvent(this, &TClustersetup::FormKeyDown);

    panelCaption1.SetName("panelCaption1");
    panelCaption1.SetTag(10001);
    panelCaption1.SetBevelOuter(bvNone);
    panelCaption1.SetBounds(0, 0, MenuWidth + PagesWidth, 40);
    lCaption1.SetName("lCaption1");
    lCaption1.SetTag(10003);
    lCaption1.SetCaption("DX-Cluster: Einstellungen");
    lCaption1.Font().SetSize(12);
    lCaption1.Font().SetStyle(fsBold);
    lCaption1.SetTransparent(true);
    lCaption1.SetBounds(12, 8, 500, 24);

    panelMenue.SetName("panelMenue");
    panelMenue.SetTag(10006);
    panelMenue.SetBevelOuter(bvNone);
    panelMenue.SetBounds(0, 40, MenuWidth, PagesHeight);
    int top = 4;
    // The menu is laid out group by group while the tags come from the table position. The first
    // heading stands at 4, its two entries at 21 and 39, and the next heading at 61, after the 4
    // pixel gap.
    for (int g = 0; g < 5; ++g) {
        auto& group = MenuGroups[static_cast<size_t>(g)];
        group = std::make_unique<TLabel>(&panelMenue);
        group->SetName(std::string("lMenue") + MenuGroupCaptions[g]);
        group->SetCaption(MenuGroupCaptions[g]);
        group->Font().SetStyle(fsBold);
        group->SetTransparent(true);
        group->SetBounds(6, top, MenuWidth - 12, 16);
        top += 17;
        for (int i = 0; i < 15; ++i) {
            if (MenuEntries[i].Group != g) continue;
            auto& panel = MenuPanels[static_cast<size_t>(i)];
            panel = std::make_unique<TPanel>(&panelMenue);
            panel->SetName("menue" + std::to_string(1001 + i));
            panel->SetTag(1001 + i);
            panel->SetBevelOuter(bvNone);
            panel->SetBounds(4, top, MenuWidth - 8, 17);
            panel->SetCaption(MenuText(MenuEntries[i].Caption));
            panel->OnClick = BindEvent(this, &TClustersetup::MenuPanelClick);
            panel->OnMouseEnter = BindEvent(this, &TClustersetup::MenuPanelEnter);
            top += 18;
        }
        top += 4;
    }

    pages.SetName("pages");
    pages.SetBounds(MenuWidth, 40, PagesWidth, PagesHeight);
    pages.OnChange = BindEvent(this, &TClustersetup::pagesChange);
    struct TSheet {
        TTabSheet* Sheet;
        const char* Name;
        const char* Caption;
        int Tag;
    };
    // Sheets and menu entries belong together by tag, not by position: the macro sheet stands last
    // here, yet has the tag 1002 of the second menu entry.
    const TSheet sheets[15] = {{&tsAllg, "tsAllg", "Allg.", 1001},
                               {&tsAnzeige, "tsAnzeige", "Anzeige", 1003},
                               {&tsBandMode, "tsBandMode", "Band/Mode", 1004},
                               {&tsSuche, "tsSuche", "Suche", 1005},
                               {&tsFarbe, "tsFarbe", "Farbe", 1006},
                               {&tsAlarmart, "tsAlarmart", "Alarmart", 1007},
                               {&tsAlarmmeld, "tsAlarmmeld", "Alarmmeld.", 1008},
                               {&tsAlarmDX, "tsAlarmDX", "AlarmDX", 1009},
                               {&tsTNC, "tsTNC", "TNC", 1010},
                               {&tsTNCInit, "tsTNCInit", "TNC-Init.", 1011},
                               {&tsTNCDeinit, "tsTNCDeinit", "TNC-Deinit.", 1012},
                               {&tsTelnet, "tsTelnet", "Telnet", 1013},
                               {&tsTelnetAdress, "tsTelnetAdress", "Telnet-Adress.", 1014},
                               {&tsTelnetInit, "tsTelnetInit", "Telnet-Init.", 1015},
                               {&tsMacro, "tsMacro", "Macro", 1002}};
    for (const TSheet& s : sheets) {
        s.Sheet->SetName(s.Name);
        s.Sheet->SetCaption(s.Caption);
        s.Sheet->SetTag(s.Tag);
        // The tabs stay hidden, so sheets are changed through the side menu or, in the coloured
        // layout, with the arrow keys.
        s.Sheet->SetTabVisible(false);
    }

    const auto box = [](TCheckBox& b, const char* name, const char* caption, int left, int t, int width) {
        b.SetName(name);
        b.SetCaption(caption);
        b.SetBounds(left, t, width, 20);
    };
    const auto label = [](TLabel& l, const char* name, const char* caption, int left, int t, int width) {
        l.SetName(name);
        l.SetCaption(caption);
        l.SetBounds(left, t, width, 18);
    };

    // "Allg."
    box(eTNC_2, "eTNC_2", "TNC", 16, 16, 200);
    box(eTelnet1_2, "eTelnet1_2", "Telnet 1", 16, 40, 200);
    box(eTelnet2_2, "eTelnet2_2", "Telnet 2", 16, 64, 200);
    box(eeuropa, "eeuropa", "nur europ\xE4ische Absender", 16, 100, 300);
    rAbsender.SetName("rAbsender");
    rAbsender.SetCaption("Absender im Umkreis");
    // The position is stored directly as DistanceFilter, so the order must stay as it is.
    rAbsender.SetItems({"alle", "bis 3000 km", "bis 1000 km", "bis 500 km"});
    rAbsender.SetBounds(16, 128, 260, 110);
    box(estartauto, "estartauto", "automatisch starten", 16, 252, 300);
    box(ehintergrund, "ehintergrund", "im Hintergrund laufen lassen", 16, 276, 300);
    // These three boxes repeat the activation boxes of the TNC and Telnet sheets. Only the boxes
    // on those sheets are read when saving; the handlers keep each pair equal.
    eTNC_2.OnClick = BindEvent(this, &TClustersetup::eTNC_2Click);
    eTelnet1_2.OnClick = BindEvent(this, &TClustersetup::eTelnet1_2Click);
    eTelnet2_2.OnClick = BindEvent(this, &TClustersetup::eTelnet2_2Click);

    // "Anzeige"
    label(lWiederholung, "lWiederholung",
          "Wiederholung gleicher Spots unterdr\xFC"
          "cken (Minuten)",
          16, 18, 330);
    eWiederholung.SetName("eWiederholung");
    // Two digits at most, matching the limit that TakeControls puts on the text.
    eWiederholung.SetMaxLength(2);
    eWiederholung.SetBounds(350, 16, 40, 22);
    label(lZeichneZeit, "lZeichneZeit", "Spots auf der Karte zeigen (Minuten)", 16, 46, 330);
    eZeichneZeit.SetName("eZeichneZeit");
    eZeichneZeit.SetMaxLength(2);
    eZeichneZeit.SetBounds(350, 44, 40, 22);
    box(eTNCecho, "eTNCecho", "TNC-Echo bei TX anzeigen", 16, 76, 300);
    box(eAnzeigeTNCTelnet, "eAnzeigeTNCTelnet", "Quelle (TNC/Telnet) anzeigen", 16, 100, 300);
    eklein.SetName("eklein");
    eklein.SetCaption("Meldungen");
    // The order is that of TickerChoiceOf: 0 DX spots, 1 monitor, 2 alarm.
    eklein.SetItems({"DX-Spots", "Monitor", "Alarm"});
    eklein.SetBounds(16, 132, 200, 96);
    rKleinReihenfolge.SetName("rKleinReihenfolge");
    rKleinReihenfolge.SetCaption("Reihenfolge");
    // Here too the position is the stored value, TickerOrder.
    rKleinReihenfolge.SetItems(
        {"Call - Frequenz - DXCC", "Call - Frequenz - Zeit", "Call - Frequenz - IOTA"});
    rKleinReihenfolge.SetBounds(230, 132, 250, 96);

    // "Band/Mode" and "AlarmDX"
    box(ecw, "ecw", "CW", 16, 16, 100);
    box(essb, "essb", "SSB", 16, 40, 100);
    box(ertty, "ertty", "RTTY", 16, 64, 100);
    box(eacw, "eacw", "CW", 16, 16, 100);
    box(eassb, "eassb", "SSB", 16, 40, 100);
    box(eartty, "eartty", "RTTY", 16, 64, 100);
    // DisplayBoxClick numbers the boxes 0 to 2 for the modes and from 3 on for the bands.
    ecw.OnClick = [this](TObject*) { DisplayBoxClick(0); };
    essb.OnClick = [this](TObject*) { DisplayBoxClick(1); };
    ertty.OnClick = [this](TObject*) { DisplayBoxClick(2); };
    for (int i = 0; i < ClusterSetupBands; ++i) {
        const size_t k = static_cast<size_t>(i);
        const std::string caption = TrimWhite(BandCodeToText(static_cast<TBandCode>('a' + i), false));
        // Nine boxes to a column: the first band of the second column, i = 9, stands at left 280,
        // top 16.
        const int left = 140 + (i / 9) * 140;
        const int t = 16 + (i % 9) * 24;
        eBand[k] = std::make_unique<TCheckBox>(&tsBandMode);
        eBand[k]->SetName(std::string("e") + BandBoxSuffix[i]);
        eBand[k]->SetCaption(caption);
        eBand[k]->SetBounds(left, t, 120, 20);
        // i is captured by value, as the click comes long after the loop has ended. The alarm
        // boxes get no handler, because nothing depends on them.
        eBand[k]->OnClick = [this, i](TObject*) { DisplayBoxClick(3 + i); };
        eaBand[k] = std::make_unique<TCheckBox>(&tsAlarmDX);
        eaBand[k]->SetName(std::string("ea") + BandBoxSuffix[i]);
        eaBand[k]->SetCaption(caption);
        eaBand[k]->SetBounds(left, t, 120, 20);
    }

    // "Suche"
    for (int i = 0; i < 20; ++i) {
        // Two columns of ten. For i = 12 the edit is "kdEdits13" at left 306, top 72. The limit of
        // 60 characters is that of the record's spy words.
        auto& e = kdEdits[static_cast<size_t>(i)];
        e = std::make_unique<TEdit>(&tsSuche);
        e->SetName("kdEdits" + std::to_string(i + 1));
        e->SetMaxLength(60);
        e->SetBounds(16 + (i / 10) * 290, 16 + (i % 10) * 28, 270, 22);
    }

    // "Farbe"
    TButton* fontButtons[4] = {&btnSchriftMonitor, &btnSchriftANN, &btnSchriftDX, &btnSchriftAlarm};
    TLabel* fontSamples[4] = {&lschriftMonitor, &lschriftann, &lschriftdx, &lschriftAlarm};
    const char* fontNames[4] = {"btnSchriftMonitor", "btnSchriftANN", "btnSchriftDX", "btnSchriftAlarm"};
    const char* fontCaptions[4] = {"Schrift Monitor", "Schrift ANN, WWV", "Schrift DX", "Schrift Alarm"};
    const char* sampleNames[4] = {"lschriftMonitor", "lschriftann", "lschriftdx", "lschriftAlarm"};
    for (int i = 0; i < 4; ++i) {
        fontButtons[i]->SetName(fontNames[i]);
        fontButtons[i]->SetCaption(fontCaptions[i]);
        fontButtons[i]->SetBounds(16, 16 + i * 30, 140, 26);
        fontButtons[i]->OnClick = [this, i](TObject*) { FontButtonClick(i); };
        fontSamples[i]->SetName(sampleNames[i]);
        fontSamples[i]->SetBounds(166, 20 + i * 30, 200, 20);
    }
    struct TColourPanel {
        TPanel* Panel;
        const char* Name;
        const char* Caption;
        // A pointer to member names the colour instead of holding its address or value, so one
        // table serves all panels and the field is looked up in the global settings at the moment
        // of the click.
        uint32_t TClusterDisplayColours::*Colour;
        int Top, Height;
    };
    const TColourPanel colourPanels[4] = {
        {&pFarbeMonitor, "pFarbeMonitor", "", &TClusterDisplayColours::MonitorWindow, 140, 90},
        {&pFarbeAlarm, "pFarbeAlarm", "", &TClusterDisplayColours::AlarmWindow, 236, 30},
        {&pFarbeSonst, "pFarbeSonst", "", &TClusterDisplayColours::OtherWindows, 272, 30},
        {&pFarbeUntergrund, "pFarbeUntergrund", "Hintergrund", &TClusterDisplayColours::Background, 308, 30}};
    for (const TColourPanel& c : colourPanels) {
        c.Panel->SetName(c.Name);
        c.Panel->SetCaption(c.Caption);
        c.Panel->SetParentColor(false);
        c.Panel->SetBounds(16, c.Top, 300, c.Height);
        // The handler captures this copy, because the table itself is gone once BuildControls
        // returns.
        auto member = c.Colour;
        c.Panel->OnClick = [this, member](TObject*) { ColourClick(ClusterDisplayColours.*member); };
    }
    struct TColourLabel {
        TLabel* Label;
        const char* Name;
        const char* Caption;
        uint32_t TClusterDisplayColours::*Colour;
        int Left, Top;
    };
    const TColourLabel colourLabels[6] = {
        {&lSchriftFNormal, "lSchriftFNormal", "normal", &TClusterDisplayColours::TextNormal, 8, 6},
        {&lSchriftFAlarm, "lSchriftFAlarm", "Alarm", &TClusterDisplayColours::TextAlarm, 8, 26},
        {&lSchriftFDX, "lSchriftFDX", "DX", &TClusterDisplayColours::TextDx, 8, 46},
        {&lSchriftFANN, "lSchriftFANN", "ANN, WWV, Suchbegriffe", &TClusterDisplayColours::TextAnn, 8, 66},
        {&lSchriftFAAlarm, "lSchriftFAAlarm", "Alarm im Alarmfenster",
         &TClusterDisplayColours::TextAlarmWindow, 8, 6},
        {&lSchriftFDDX, "lSchriftFDDX", "DX im DX-Fenster", &TClusterDisplayColours::TextDxWindow, 8, 6}};
    for (const TColourLabel& c : colourLabels) {
        c.Label->SetName(c.Name);
        c.Label->SetCaption(c.Caption);
        c.Label->SetBounds(c.Left, c.Top, 250, 18);
        auto member = c.Colour;
        c.Label->OnClick = [this, member](TObject*) { ColourClick(ClusterDisplayColours.*member); };
    }
    btnFarbenStandard.SetName("btnFarbenStandard");
    btnFarbenStandard.SetCaption("Standardeinstellungen f\xFCr Schriften und Farben ");
    btnFarbenStandard.SetBounds(16, 344, 300, 26);
    btnFarbenStandard.OnClick = BindEvent(this, &TClustersetup::btnFarbenStandardClick);
    box(eLinienMonitor, "eLinienMonitor", "Linien im Monitor", 340, 180, 240);
    box(eLinienAlle, "eLinienAlle", "Linien in den anderen Listen", 340, 204, 240);

    // "Alarmart"
    eakustisch.SetName("eakustisch");
    eakustisch.SetCaption("akustischer Alarm");
    // The order is that of AlarmSoundChoiceOf and SetAlarmSoundChoice.
    eakustisch.SetItems({"keiner", "CW", "Stimme"});
    eakustisch.SetBounds(16, 16, 220, 100);

    // "Alarmmeld."
    gAlarmDx.SetName("gAlarmDx");
    gAlarmDx.SetCaption("DX-Spots");
    gAlarmDx.SetBounds(16, 8, 380, 170);
    struct TRadio {
        TRadioButton* Button;
        const char* Name;
        const char* Caption;
    };
    const TRadio radios[6] = {{&rdxjeder, "rdxjeder", "jeder DX-Spot"},
                              {&rdxnichtgearbeitet, "rdxnichtgearbeitet", "DXCC nicht gearbeitet"},
                              {&rdxnichtbandg, "rdxnichtbandg", "Band nicht gearbeitet"},
                              {&rdxnichtbandb, "rdxnichtbandb", "Band nicht best\xE4tigt"},
                              {&rdxnichtbandmodeg, "rdxnichtbandmodeg", "Band/Mode nicht gearbeitet"},
                              {&rdxnichtbandmodeb, "rdxnichtbandmodeb", "Band/Mode nicht best\xE4tigt"}};
    for (int i = 0; i < 6; ++i) {
        radios[i].Button->SetName(radios[i].Name);
        radios[i].Button->SetCaption(radios[i].Caption);
        radios[i].Button->SetBounds(12, 22 + i * 24, 340, 20);
    }
    box(ealarmiota, "ealarmiota", "IOTA", 16, 190, 260);
    box(ealarmsuche, "ealarmsuche", "Suchbegriffe", 16, 214, 260);
    box(ealarmtalk, "ealarmtalk", "Talk an mich", 16, 238, 260);
    box(ealarmlocal, "ealarmlocal", "ANN an LOCAL", 16, 262, 260);
    box(ealarmall, "ealarmall", "ANN an ALL", 16, 286, 260);
    box(ealarmwwv, "ealarmwwv", "WWV", 16, 310, 260);

    // "TNC"
    box(eTNCnutzen, "eTNCnutzen", "TNC - Schnittstelle aktivieren", 16, 16, 320);
    eTNCnutzen.OnClick = BindEvent(this, &TClustersetup::eTNCnutzenClick);
    struct TCombo {
        TLabel* Label;
        const char* LabelName;
        const char* Caption;
        TComboBox* Combo;
        const char* Name;
        std::vector<std::string> Items;
    };
    std::vector<std::string> ports;
    for (int i = 1; i <= 15; ++i)
        ports.push_back("COM " + std::to_string(i));
    // ComboValue stores the position plus 1, so the order of each list is part of the record
    // format: "9600" at position 3 is baud code 4, "COM 2" at position 1 is port 2.
    const TCombo combos[6] = {
        {&lPort, "lPort", "Port", &comboPort, "comboPort", ports},
        {&lBaud,
         "lBaud",
         "Baud",
         &comboBaud,
         "comboBaud",
         {"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}},
        {&lParity, "lParity", "Parit\xE4t", &comboParity, "comboParity", {"keine", "ungerade", "gerade"}},
        {&lHandshake,
         "lHandshake",
         "Handshake",
         &comboHandshake,
         "comboHandshake",
         {"keiner", "XON/XOFF", "CTS/RTS"}},
        {&lDatenbit, "lDatenbit", "Datenbits", &comboDatenbit, "comboDatenbit", {"7", "8"}},
        {&lStopbit, "lStopbit", "Stopbits", &comboStopbit, "comboStopbit", {"1", "2"}}};
    for (int i = 0; i < 6; ++i) {
        label(*combos[i].Label, combos[i].LabelName, combos[i].Caption, 16, 54 + i * 30, 100);
        combos[i].Combo->SetName(combos[i].Name);
        combos[i].Combo->SetStyle(csDropDownList);
        combos[i].Combo->SetItems(combos[i].Items);
        combos[i].Combo->SetBounds(120, 50 + i * 30, 130, 24);
    }
    gZugriff.SetName("gZugriff");
    gZugriff.SetCaption("Portzugriff");
    gZugriff.SetBounds(290, 50, 240, 80);
    rcommfast.SetName("rcommfast");
    rcommfast.SetCaption("schnell (empfohlen)");
    rcommfast.SetBounds(12, 22, 200, 20);
    rcommslow.SetName("rcommslow");
    rcommslow.SetCaption("Standard");
    rcommslow.SetBounds(12, 46, 200, 20);

    // "TNC-Init." / "TNC-Deinit."
    for (int i = 0; i < 18; ++i) {
        // The sheets show 18 lines each, in two columns of nine, while the record has room for 20.
        // The last two have no edit and keep what the record holds.
        const size_t k = static_cast<size_t>(i);
        const int left = 16 + (i / 9) * 290, t = 16 + (i % 9) * 28;
        kdEditi[k] = std::make_unique<TEdit>(&tsTNCInit);
        kdEditi[k]->SetName("kdEditi" + std::to_string(i + 1));
        kdEditi[k]->SetMaxLength(60);
        kdEditi[k]->SetBounds(left, t, 270, 22);
        kdEditd[k] = std::make_unique<TEdit>(&tsTNCDeinit);
        kdEditd[k]->SetName("kdEditd" + std::to_string(i + 1));
        kdEditd[k]->SetMaxLength(60);
        kdEditd[k]->SetBounds(left, t, 270, 22);
    }

    // "Telnet"
    box(eTelnet1, "eTelnet1", "Telnet 1 aktivieren", 16, 16, 300);
    eTelnetHost1.SetName("eTelnetHost1");
    eTelnetHost1.SetBounds(36, 42, 520, 24);
    box(eTelnet2, "eTelnet2", "Telnet 2 aktivieren", 16, 90, 300);
    eTelnetHost2.SetName("eTelnetHost2");
    eTelnetHost2.SetBounds(36, 116, 520, 24);
    eTelnet1.OnClick = BindEvent(this, &TClustersetup::eTelnet1Click);
    eTelnet2.OnClick = BindEvent(this, &TClustersetup::eTelnet2Click);

    // "Telnet-Adress."
    eTelnetList.SetName("eTelnetList");
    eTelnetList.SetBounds(16, 16, 560, 220);
    eTelnetList.OnDblClick = BindEvent(this, &TClustersetup::btnTelnetAendernClick);
    // Enter does the same as a double click. Setting the key to 0 marks it as handled.
    eTelnetList.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            btnTelnetAendernClick(&eTelnetList);
        }
    };
    label(lTelnetCall, "lTelnetCall", "Call", 16, 248, 170);
    label(lTelnetAdresse, "lTelnetAdresse", "Adresse:Port", 196, 248, 190);
    label(lTelnetBem, "lTelnetBem", "Bemerkung", 396, 248, 180);
    eTelnetCall.SetName("eTelnetCall");
    eTelnetCall.SetBounds(16, 268, 170, 22);
    // An entry needs at least a call before it can be saved; address and note may stay empty.
    eTelnetCall.OnChange = [this](TObject*) { btnTelnetSpeichern.SetEnabled(!eTelnetCall.Text().empty()); };
    eTelnetAdresse.SetName("eTelnetAdresse");
    eTelnetAdresse.SetBounds(196, 268, 190, 22);
    eTelnetBem.SetName("eTelnetBem");
    eTelnetBem.SetBounds(396, 268, 180, 22);
    struct TListButton {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TClustersetup::*Handler)(TObject*);
    };
    const TListButton listButtons[4] = {
        {&btnTelnetNeu, "btnTelnetNeu", "Neu", &TClustersetup::btnTelnetNeuClick},
        {&btnTelnetAendern, "btnTelnetAendern", "\xC4ndern", &TClustersetup::btnTelnetAendernClick},
        {&btnTelnetLoeschen, "btnTelnetLoeschen", "L\xF6schen", &TClustersetup::btnTelnetLoeschenClick},
        {&btnTelnetSpeichern, "btnTelnetSpeichern", "Speichern", &TClustersetup::btnTelnetSpeichernClick}};
    for (int i = 0; i < 4; ++i) {
        listButtons[i].Button->SetName(listButtons[i].Name);
        listButtons[i].Button->SetCaption(listButtons[i].Caption);
        listButtons[i].Button->SetBounds(16 + i * 110, 304, 100, 26);
        listButtons[i].Button->OnClick = BindEvent(this, listButtons[i].Handler);
    }
    // The call field starts out empty, and its change handler switches the button on with the
    // first character.
    btnTelnetSpeichern.SetEnabled(false);

    // "Telnet-Init.": the login lines may hold a password, so they are shown masked.
    label(lTelnetInit1, "lTelnetInit1", "Telnet 1", 16, 4, 200);
    label(lTelnetInit2, "lTelnetInit2", "Telnet 2", 306, 4, 200);
    for (int i = 0; i < 20; ++i) {
        // The first ten edits belong to Telnet 1, the next ten to Telnet 2. LoadControls and
        // TakeControls rely on this offset of 10. The 20 characters are the size of the record's
        // login lines.
        auto& e = kdEditt[static_cast<size_t>(i)];
        e = std::make_unique<TEdit>(&tsTelnetInit);
        e->SetName("kdEditt" + std::to_string(i + 1));
        e->SetMaxLength(20);
        e->SetBounds(16 + (i / 10) * 290, 24 + (i % 10) * 28, 270, 22);
        MaskEdit(*e);
    }

    // "Macro"
    memo.SetName("memo");
    memo.SetScrollBars(ssBoth);
    memo.SetBounds(8, 8, PagesWidth - 24, PagesHeight - 48);

    panelButtons.SetName("panelButtons");
    panelButtons.SetBevelOuter(bvNone);
    panelButtons.SetBounds(0, 40 + PagesHeight, MenuWidth + PagesWidth, 44);
    // The first caption is split after \xDC because the "b" that follows is a hex digit and would
    // be read as part of the escape. Apply and OK share one handler, which tells them apart by its
    // sender.
    const TListButton buttons[4] = {{&btnuebernahme, "btnuebernahme",
                                     "\xDC"
                                     "bernehmen",
                                     &TClustersetup::btnuebernahmeClick},
                                    {&btnok, "btnok", "OK", &TClustersetup::btnuebernahmeClick},
                                    {&btnabbruch, "btnabbruch", "Abbruch", &TClustersetup::btnabbruchClick},
                                    {&BitBtn1, "BitBtn1", "Hilfe", &TClustersetup::BitBtn1Click}};
    for (int i = 0; i < 4; ++i) {
        buttons[i].Button->SetName(buttons[i].Name);
        buttons[i].Button->SetCaption(buttons[i].Caption);
        // Aligned to the right edge: the total width is 770, so the four buttons start at 330,
        // 440, 550 and 660.
        buttons[i].Button->SetBounds(MenuWidth + PagesWidth - 4 * 110 + i * 110, 9, 100, 27);
        buttons[i].Button->OnClick = BindEvent(this, buttons[i].Handler);
    }
}

void TClustersetup::FormCreate(TObject*) {
    ApplyColourScheme(*this);
    // Host list.
    const std::vector<std::string> hosts = LoadClusterHostLines();
    // The host lists are filled before LoadControls puts the stored host texts into the two combo
    // boxes.
    for (const std::string& line : hosts) {
        eTelnetHost1.AddItem(line);
        eTelnetHost2.AddItem(line);
        eTelnetList.AddItem(line);
    }
    // The record, created with its defaults when the file holds none.
    FileOpen = OpenClusterSetupFile();
    if (FileOpen) {
        // A reference to the file's own record buffer: what is written through it is what
        // AddRecord stores, and a read replaces its contents.
        auto& buffer = *reinterpret_cast<TClusterSetupRec*>(ClusterSetupBuffer);
        ClusterSetupFile->ReadFirst(1);
        // A non-zero status after reading the first record is taken as an empty file. It is set
        // back to 0 here and again after the add, because the status is a shared variable that
        // other database code looks at as well.
        if (DbShellStatus != 0) {
            DbShellStatus = 0;
            ClusterSetupFile->ClearRecord();
            InitClusterSetupDefaults(buffer, OwnCall);
            ClusterSetupFile->AddRecord();
            DbShellStatus = 0;
        }
        // Copied after the add, so Rec also holds whatever AddRecord left in the buffer. From here
        // on the dialog works on Rec and touches the buffer again only when saving.
        Rec = buffer;
    } else {
        // Without the file the dialog still opens with the defaults. Apply and OK then skip the
        // record but still write both text files and apply the settings.
        InitClusterSetupDefaults(Rec, OwnCall);
    }
    // Neither switch has a control in this dialog, so both are turned off here and are stored that
    // way with the next save.
    Rec.AlarmUseAwardFile = 0;
    Rec.PauseOnAlarm = 0;
    LoadControls();
    // Must be taken before the operator can change anything: OK compares against these values.
    ReadValues = ClusterConnectionValuesOf(Rec);
    // DisplayStored is set only by a save. Until then the display settings now in use stay,
    // instead of being replaced by fields that may never have been filled.
    if (SetupFlag(Rec.DisplayStored)) LoadDisplayFromRecord(Rec);
    std::ifstream in(DataFilePath(ClusterMacroFileName), std::ios::binary);
    if (in) {
        // The macro file is shown as raw text and is not parsed here. If it cannot be opened, the
        // memo stays empty.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        memo.SetText(text);
    }
    ApplyColourSchemeByTag(*this);
    // Comes after the loading of the display settings, which it shows, and after the colour
    // scheme, so the samples end up in the colours chosen for the cluster windows.
    ShowFontsAndColours();
    pages.SetActivePage(&tsAllg);
    // Marks the menu entry of the first sheet directly; ShowEntryPage may switch to another one
    // afterwards.
    SelectMenuPanelForSheet(*this, tsAllg);
}

// The counterpart of TakeControls: a new setting has to be added to both, or saving will not carry
// it over. Some boxes show the opposite of their flag; "nur europäische Absender", for example, is
// ticked when AllContinents is off.
void TClustersetup::LoadControls() {
    const TClusterSetupRec& r = Rec;
    // "Allg."
    eeuropa.SetChecked(!SetupFlag(r.AllContinents));
    // A stored value beyond the four entries is shown as 0, no distance limit.
    rAbsender.SetItemIndex(r.DistanceFilter <= 3 ? r.DistanceFilter : 0);
    estartauto.SetChecked(SetupFlag(r.StartAutomatically));
    ehintergrund.SetChecked(SetupFlag(r.RunInBackground));
    // "Anzeige"
    eWiederholung.SetText(std::to_string(r.RepeatMinutes % 100));
    // 0 means 15 minutes to the map, so 15 is what is shown, and the next save stores it as 15.
    eZeichneZeit.SetText(std::to_string(r.MapMinutes == 0 ? 15 : r.MapMinutes % 100));
    eTNCecho.SetChecked(!SetupFlag(r.HideTncEcho));
    eAnzeigeTNCTelnet.SetChecked(SetupFlag(r.ShowSource));
    eklein.SetItemIndex(TickerChoiceOf(r));
    rKleinReihenfolge.SetItemIndex(r.TickerOrder <= 2 ? r.TickerOrder : 0);
    // "Band/Mode" and "AlarmDX": the display boxes first, as their handlers set the alarm boxes;
    // then the alarm boxes as stored.
    ecw.SetChecked(SetupFlag(r.ShowCw));
    essb.SetChecked(SetupFlag(r.ShowSsb));
    ertty.SetChecked(SetupFlag(r.ShowRtty));
    for (size_t i = 0; i < ClusterSetupBands; ++i)
        eBand[i]->SetChecked(SetupFlag(r.ShowBand[i]));
    // Ticking a display box has also ticked its alarm box. With ShowCw on and AlarmCw off, the
    // handler ticks eacw and this line clears it again; in the other order the stored alarm choice
    // would be lost.
    eacw.SetChecked(SetupFlag(r.AlarmCw));
    eassb.SetChecked(SetupFlag(r.AlarmSsb));
    eartty.SetChecked(SetupFlag(r.AlarmRtty));
    for (size_t i = 0; i < ClusterSetupBands; ++i)
        eaBand[i]->SetChecked(SetupFlag(r.AlarmBand[i]));
    // Set directly from the display boxes, so the result does not depend on whether a handler ran
    // while loading.
    eacw.SetEnabled(ecw.Checked());
    eassb.SetEnabled(essb.Checked());
    eartty.SetEnabled(ertty.Checked());
    for (size_t i = 0; i < ClusterSetupBands; ++i)
        eaBand[i]->SetEnabled(eBand[i]->Checked());
    // "Suche", "TNC-Init.", "TNC-Deinit.", "Telnet-Init."
    for (size_t i = 0; i < 20; ++i)
        kdEdits[i]->SetText(ClusterSetupText(r.SpyWords[i], 60));
    for (size_t i = 0; i < 18; ++i) {
        kdEditi[i]->SetText(ClusterSetupText(r.TncInitLines[i], 60));
        kdEditd[i]->SetText(ClusterSetupText(r.TncExitLines[i], 60));
    }
    for (size_t i = 0; i < 10; ++i) {
        kdEditt[i]->SetText(ClusterSetupText(r.Telnet1InitLines[i], 20));
        kdEditt[i + 10]->SetText(ClusterSetupText(r.Telnet2InitLines[i], 20));
    }
    // "Farbe"
    eLinienMonitor.SetChecked(!SetupFlag(r.NoLinesMonitor));
    eLinienAlle.SetChecked(!SetupFlag(r.NoLinesOthers));
    // "Alarmart", "Alarmmeld."
    eakustisch.SetItemIndex(AlarmSoundChoiceOf(r));
    rdxjeder.SetChecked(SetupFlag(r.AlarmEveryDx));
    rdxnichtgearbeitet.SetChecked(SetupFlag(r.AlarmNewDxcc));
    rdxnichtbandg.SetChecked(SetupFlag(r.AlarmNewBand));
    rdxnichtbandb.SetChecked(SetupFlag(r.AlarmUnconfirmedBand));
    rdxnichtbandmodeg.SetChecked(SetupFlag(r.AlarmNewBandMode));
    rdxnichtbandmodeb.SetChecked(SetupFlag(r.AlarmUnconfirmedBandMode));
    ealarmiota.SetChecked(SetupFlag(r.AlarmIota));
    ealarmsuche.SetChecked(SetupFlag(r.AlarmSpyWord));
    ealarmtalk.SetChecked(SetupFlag(r.AlarmTalk));
    ealarmlocal.SetChecked(SetupFlag(r.AlarmAnnLocal));
    ealarmall.SetChecked(SetupFlag(r.AlarmAnnAll));
    ealarmwwv.SetChecked(SetupFlag(r.AlarmWwv));
    // "TNC"
    SetComboValue(comboPort, r.TncPort);
    SetComboValue(comboBaud, r.TncBaud);
    SetComboValue(comboParity, r.TncParity);
    SetComboValue(comboHandshake, r.TncHandshake);
    SetComboValue(comboDatenbit, r.TncDataBits);
    SetComboValue(comboStopbit, r.TncStopBits);
    // Both radio buttons are set from the one flag; saving reads only rcommfast.
    rcommfast.SetChecked(SetupFlag(r.FastPortAccess));
    rcommslow.SetChecked(!SetupFlag(r.FastPortAccess));
    eTNCnutzen.SetChecked(!SetupFlag(r.TncOff));
    // Called directly because a box that already had the stored state may raise no click; the port
    // controls must be enabled or disabled in that case too. The handler ignores its sender, so
    // null will do. The two Telnet calls below have the same reason.
    eTNCnutzenClick(nullptr);
    // "Telnet"
    eTelnetHost1.SetText(ClusterSetupText(r.Telnet1Host, 100));
    eTelnetHost2.SetText(ClusterSetupText(r.Telnet2Host, 100));
    eTelnet1.SetChecked(SetupFlag(r.Telnet1On));
    eTelnet2.SetChecked(SetupFlag(r.Telnet2On));
    eTelnet1Click(nullptr);
    eTelnet2Click(nullptr);
}

// Changes Rec only; writing it to the file is left to the caller. As Rec began as a copy of the
// whole record, fields without a control here keep their stored values.
void TClustersetup::TakeControls() {
    TClusterSetupRec& r = Rec;
    for (size_t i = 0; i < 20; ++i)
        SetClusterSetupText(r.SpyWords[i], 60, kdEdits[i]->Text());
    for (size_t i = 0; i < 18; ++i) {
        SetClusterSetupText(r.TncInitLines[i], 60, kdEditi[i]->Text());
        SetClusterSetupText(r.TncExitLines[i], 60, kdEditd[i]->Text());
    }
    for (size_t i = 0; i < 10; ++i) {
        SetClusterSetupText(r.Telnet1InitLines[i], 20, kdEditt[i]->Text());
        SetClusterSetupText(r.Telnet2InitLines[i], 20, kdEditt[i + 10]->Text());
    }
    r.TncOff = Flag(!eTNCnutzen.Checked());
    r.Telnet1On = Flag(eTelnet1.Checked());
    r.Telnet2On = Flag(eTelnet2.Checked());
    r.AllContinents = Flag(!eeuropa.Checked());
    // Without a selection the index is -1, which the cast would turn into 255; 0 is stored
    // instead. The other groups below are treated the same way.
    r.DistanceFilter = static_cast<uint8_t>(rAbsender.ItemIndex() < 0 ? 0 : rAbsender.ItemIndex());
    r.StartAutomatically = Flag(estartauto.Checked());
    r.RunInBackground = Flag(ehintergrund.Checked());
    // Takes one or two digits with blanks around them: " 7 " gives 7, while "", "x5" or "-1" keep
    // the value stored before. The checks come first, so stoi cannot throw and the result, 99 at
    // most, fits the byte.
    const auto minutes = [](const TEdit& edit, uint8_t fallback) {
        const std::string text = TrimWhite(edit.Text());
        if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
            return fallback;
        return static_cast<uint8_t>(std::stoi(text));
    };
    r.RepeatMinutes = minutes(eWiederholung, r.RepeatMinutes);
    r.MapMinutes = minutes(eZeichneZeit, r.MapMinutes);
    r.HideTncEcho = Flag(!eTNCecho.Checked());
    SetTickerChoice(r, eklein.ItemIndex() < 0 ? 0 : eklein.ItemIndex());
    r.ShowSource = Flag(eAnzeigeTNCTelnet.Checked());
    r.TickerOrder =
        static_cast<uint8_t>(rKleinReihenfolge.ItemIndex() < 0 ? 0 : rKleinReihenfolge.ItemIndex());
    r.ShowCw = Flag(ecw.Checked());
    r.ShowSsb = Flag(essb.Checked());
    r.ShowRtty = Flag(ertty.Checked());
    // A hidden mode or band is stored with its alarm off, since clearing a display box clears its
    // alarm box too.
    r.AlarmCw = Flag(eacw.Checked());
    r.AlarmSsb = Flag(eassb.Checked());
    r.AlarmRtty = Flag(eartty.Checked());
    for (size_t i = 0; i < ClusterSetupBands; ++i) {
        r.ShowBand[i] = Flag(eBand[i]->Checked());
        r.AlarmBand[i] = Flag(eaBand[i]->Checked());
    }
    r.NoLinesMonitor = Flag(!eLinienMonitor.Checked());
    r.NoLinesOthers = Flag(!eLinienAlle.Checked());
    SetAlarmSoundChoice(r, eakustisch.ItemIndex() < 0 ? 0 : eakustisch.ItemIndex());
    r.AlarmEveryDx = Flag(rdxjeder.Checked());
    r.AlarmNewDxcc = Flag(rdxnichtgearbeitet.Checked());
    r.AlarmNewBand = Flag(rdxnichtbandg.Checked());
    r.AlarmUnconfirmedBand = Flag(rdxnichtbandb.Checked());
    r.AlarmNewBandMode = Flag(rdxnichtbandmodeg.Checked());
    r.AlarmUnconfirmedBandMode = Flag(rdxnichtbandmodeb.Checked());
    r.AlarmIota = Flag(ealarmiota.Checked());
    r.AlarmSpyWord = Flag(ealarmsuche.Checked());
    r.AlarmTalk = Flag(ealarmtalk.Checked());
    r.AlarmAnnLocal = Flag(ealarmlocal.Checked());
    r.AlarmAnnAll = Flag(ealarmall.Checked());
    r.AlarmWwv = Flag(ealarmwwv.Checked());
    r.TncPort = ComboValue(comboPort);
    r.TncBaud = ComboValue(comboBaud);
    r.TncParity = ComboValue(comboParity);
    r.TncHandshake = ComboValue(comboHandshake);
    r.TncDataBits = ComboValue(comboDatenbit);
    r.TncStopBits = ComboValue(comboStopbit);
    r.FastPortAccess = Flag(rcommfast.Checked());
    SetClusterSetupText(r.Telnet1Host, 100, eTelnetHost1.Text());
    SetClusterSetupText(r.Telnet2Host, 100, eTelnetHost2.Text());
    // Fonts and colours come from the global settings, not from the controls, which only show
    // them. DisplayStored then tells the next FormCreate that the record holds usable values.
    StoreClusterDisplay(r);
    r.DisplayStored = 255;
    r.SavedMarker = 255;
    r.AlarmUseAwardFile = 0;
}

// Serves both Apply and OK: everything is saved and applied either way, and only OK closes the
// dialog.
void TClustersetup::btnuebernahmeClick(TObject* Sender) {
    // Enter in the host list edits its entry instead.
    if (eTelnetList.Focused()) return;
    // The host list and the macro text are files of their own and are written even when the set-up
    // file could not be opened.
    SaveClusterHostLines(eTelnetList.Items());
    TakeControls();
    if (FileOpen) {
        // Replaces the whole buffer with Rec before the update.
        std::memcpy(ClusterSetupBuffer, &Rec, sizeof Rec);
        ClusterSetupFile->UpdateRecord();
        DbShellStatus = 0;
    }
    {
        // The block closes the stream, and so finishes the macro file, before the settings are
        // applied.
        std::ofstream out(DataFilePath(ClusterMacroFileName), std::ios::binary | std::ios::trunc);
        out << memo.Text();
    }
    ClusterApplySetup(Rec, false);
    // mrOk means that connection values changed, not merely that OK was pressed; mrCancel after OK
    // still leaves everything saved. ReadValues stays as it was on opening: after changing a host,
    // pressing Apply and then OK, the values still differ and the caller still offers to
    // reconnect.
    if (Sender == &btnok) SetModalResult(ClusterConnectionValuesOf(Rec) == ReadValues ? mrCancel : mrOk);
}

void TClustersetup::btnabbruchClick(TObject*) {
    SetModalResult(mrCancel);
}

void TClustersetup::BitBtn1Click(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ClusterSetupHelpTopic);
}

void TClustersetup::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // With KeyPreview on, the form sees keys before the focused control. Setting Key to 0 keeps
    // the control from handling the same key press again. Up and Down change the sheet only in the
    // coloured layout and otherwise go on to the control.
    if (Key == VK_F1) {
        Key = 0;
        BitBtn1Click(nullptr);
    } else if ((Key == VK_UP || Key == VK_DOWN) && ColouredLayoutOption) {
        StepSheetByKey(*this, pages, Key);
        Key = 0;
    }
}

void TClustersetup::MenuPanelClick(TObject* Sender) {
    ShowSheetForPanel(*this, pages, Sender);
}

void TClustersetup::MenuPanelEnter(TObject* Sender) {
    HighlightMenuPanel(*this, Sender);
}

void TClustersetup::pagesChange(TObject*) {
    TTabSheet* sheet = pages.ActivePage();
    if (sheet == nullptr) return;
    // Keeps the marked menu entry in step with the sheet.
    SelectMenuPanelForSheet(*this, *sheet);
    // Gives the host list the focus with its first entry selected, so Enter loads an entry for
    // editing at once. An empty list is passed over, as it has no position 0.
    if (sheet == &tsTelnetAdress && !eTelnetList.Items().empty()) {
        eTelnetList.SetItemIndex(0);
        eTelnetList.SetFocus();
    }
}

void TClustersetup::DisplayBoxClick(int box) {
    // Box 5, for example, is band index 2, the 40 m pair. The number must be below 3 plus the
    // number of bands, as it is used as an index without a check.
    TCheckBox* shown = box == 0   ? &ecw
                       : box == 1 ? &essb
                       : box == 2 ? &ertty
                                  : eBand[static_cast<size_t>(box - 3)].get();
    TCheckBox* alarm = box == 0   ? &eacw
                       : box == 1 ? &eassb
                       : box == 2 ? &eartty
                                  : eaBand[static_cast<size_t>(box - 3)].get();
    // An alarm is possible only for what is displayed. Hiding a mode or band clears and locks its
    // alarm box; showing it again unlocks the box and also ticks it, whatever it was before.
    alarm->SetEnabled(shown->Checked());
    alarm->SetChecked(shown->Checked());
}

void TClustersetup::eTNCnutzenClick(TObject*) {
    const bool on = eTNCnutzen.Checked();
    for (TComboBox* c :
         {&comboPort, &comboBaud, &comboParity, &comboHandshake, &comboDatenbit, &comboStopbit})
        c->SetEnabled(on);
    rcommfast.SetEnabled(on);
    rcommslow.SetEnabled(on);
    // Set only when the two boxes differ. The handlers of the pair set each other's box, and this
    // test ends the exchange as soon as both agree.
    if (eTNC_2.Checked() != on) eTNC_2.SetChecked(on);
}

void TClustersetup::eTNC_2Click(TObject*) {
    // Ticking eTNC_2 ticks eTNCnutzen, whose handler finds the pair equal and stops there. The
    // call below enables or disables the port controls even if setting the box raised no click.
    if (eTNCnutzen.Checked() != eTNC_2.Checked()) eTNCnutzen.SetChecked(eTNC_2.Checked());
    eTNCnutzenClick(nullptr);
}

void TClustersetup::eTelnet1Click(TObject*) {
    eTelnetHost1.SetEnabled(eTelnet1.Checked());
    // The same pairing as with the TNC boxes: the comparison stops the two handlers from calling
    // each other without end.
    if (eTelnet1_2.Checked() != eTelnet1.Checked()) eTelnet1_2.SetChecked(eTelnet1.Checked());
}

void TClustersetup::eTelnet2Click(TObject*) {
    eTelnetHost2.SetEnabled(eTelnet2.Checked());
    if (eTelnet2_2.Checked() != eTelnet2.Checked()) eTelnet2_2.SetChecked(eTelnet2.Checked());
}

void TClustersetup::eTelnet1_2Click(TObject*) {
    if (eTelnet1.Checked() != eTelnet1_2.Checked()) eTelnet1.SetChecked(eTelnet1_2.Checked());
    // Brings the host box into line with eTelnet1 even when the line above had nothing to change.
    eTelnet1Click(nullptr);
}

void TClustersetup::eTelnet2_2Click(TObject*) {
    if (eTelnet2.Checked() != eTelnet2_2.Checked()) eTelnet2.SetChecked(eTelnet2_2.Checked());
    eTelnet2Click(nullptr);
}

void TClustersetup::btnTelnetNeuClick(TObject*) {
    // Only empties the fields; the list changes when the entry is saved.
    eTelnetCall.SetText("");
    eTelnetAdresse.SetText("");
    eTelnetBem.SetText("");
    eTelnetCall.SetFocus();
}

void TClustersetup::btnTelnetAendernClick(TObject*) {
    // Reached from the button, a double click and Enter in the list, so there may be no selection;
    // -1 must not be used as an index.
    const int index = eTelnetList.ItemIndex();
    if (index < 0) return;
    const std::string line = eTelnetList.Items()[static_cast<size_t>(index)];
    const size_t first = line.find(';');
    // Without a ";" find returns npos, and substr then takes the whole line as the call.
    eTelnetCall.SetText(line.substr(0, first));
    eTelnetAdresse.SetText("");
    eTelnetBem.SetText("");
    if (first == std::string::npos) return;
    const size_t second = line.find(';', first + 1);
    if (second == std::string::npos) return;
    eTelnetAdresse.SetText(line.substr(first + 1, second - first - 1));
    eTelnetBem.SetText(line.substr(second + 1));
}

void TClustersetup::btnTelnetLoeschenClick(TObject*) {
    const int index = eTelnetList.ItemIndex();
    if (index < 0) return;
    // Works on a copy, because the list is emptied and then filled again from it without the
    // deleted entry.
    std::vector<std::string> items = eTelnetList.Items();
    items.erase(items.begin() + index);
    eTelnetList.ClearItems();
    for (const std::string& item : items)
        eTelnetList.AddItem(item);
    // The combo boxes on the Telnet sheet offer the same hosts and have to follow each change of
    // the list.
    RefillTelnetHostLists();
}

void TClustersetup::btnTelnetSpeichernClick(TObject*) {
    // Both semicolons are written even when fields are empty, so an entry with only a call becomes
    // "X;;" and splits into three parts again.
    const std::string line = eTelnetCall.Text() + ";" + eTelnetAdresse.Text() + ";" + eTelnetBem.Text();
    // 100 characters is what the record's host fields hold, so a line picked from the list fits
    // there uncut.
    eTelnetList.AddItem(line.substr(0, 100));
    RefillTelnetHostLists();
}

void TClustersetup::RefillTelnetHostLists() {
    for (TComboBox* hosts : {&eTelnetHost1, &eTelnetHost2}) {
        // The text is saved and put back because replacing the items may change it. The host in
        // use thus stays entered even when its line has just been deleted from the list.
        const std::string text = hosts->Text();
        hosts->SetItems(eTelnetList.Items());
        hosts->SetText(text);
    }
}

void TClustersetup::FontButtonClick(int which) {
    const size_t i = static_cast<size_t>(which);
    TFontDialog dialog;
    dialog.Font.SetName(ClusterDisplayFonts.Names[i]);
    dialog.Font.SetSize(ClusterDisplayFonts.Sizes[i]);
    if (!dialog.Execute()) return;
    // Cut to the 20 characters of the record's font fields, so the name in use is the same as the
    // one read back later. The size is stored in one byte, hence the limits: 300 becomes 255, 0 or
    // less becomes 1.
    ClusterDisplayFonts.Names[i] = dialog.Font.Name().substr(0, 20);
    ClusterDisplayFonts.Sizes[i] = static_cast<uint8_t>(std::clamp(dialog.Font.Size(), 1, 255));
    ShowFontsAndColours();
}

// colour refers to a field of the global settings, so the choice is in force at once and goes into
// the record with the next save.
void TClustersetup::ColourClick(uint32_t& colour) {
    TColorDialog dialog;
    dialog.Color = static_cast<TColor>(colour & 0x00FFFFFF);
    if (!dialog.Execute()) return;
    // Only the three colour bytes are kept: a default such as 0x02BFEBFF, confirmed unchanged,
    // becomes 0x00BFEBFF. Cancelling the colour dialog leaves the field as it was, top byte
    // included.
    colour = static_cast<uint32_t>(dialog.Color) & 0x00FFFFFF;
    ShowFontsAndColours();
}

void TClustersetup::btnFarbenStandardClick(TObject*) {
    // Assigning fresh objects brings back the default values written in the two structures.
    ClusterDisplayFonts = TClusterDisplayFonts{};
    ClusterDisplayColours = TClusterDisplayColours{};
    // The cluster window's background goes back to the window's own standard colour.
    ClusterDisplayColours.Background = 0;
    ShowFontsAndColours();
}

void TClustersetup::ShowFontsAndColours() {
    // The only place that updates the samples, so each change of a font or colour has to end with
    // a call to it. The order is again monitor, ANN, DX, alarm.
    TLabel* samples[4] = {&lschriftMonitor, &lschriftann, &lschriftdx, &lschriftAlarm};
    for (size_t i = 0; i < 4; ++i) {
        samples[i]->SetCaption(ClusterDisplayFonts.Names[i] + ", " +
                               std::to_string(ClusterDisplayFonts.Sizes[i]));
        samples[i]->Font().SetName(ClusterDisplayFonts.Names[i]);
        samples[i]->Font().SetSize(ClusterDisplayFonts.Sizes[i]);
    }
    const TClusterDisplayColours& c = ClusterDisplayColours;
    // Drops the top byte, which the stored defaults use but the samples do not need.
    const auto rgb = [](uint32_t colour) { return static_cast<TColor>(colour & 0x00FFFFFF); };
    pFarbeMonitor.SetColor(rgb(c.MonitorWindow));
    pFarbeAlarm.SetColor(rgb(c.AlarmWindow));
    pFarbeSonst.SetColor(rgb(c.OtherWindows));
    // 0 is the cluster window's own background: the scheme's colour or its built-in one.
    pFarbeUntergrund.SetColor(rgb(c.Background == 0 ? static_cast<uint32_t>(ClusterSchemeBackground())
                                                    : c.Background));
    lSchriftFNormal.Font().SetColor(rgb(c.TextNormal));
    lSchriftFAlarm.Font().SetColor(rgb(c.TextAlarm));
    lSchriftFDX.Font().SetColor(rgb(c.TextDx));
    lSchriftFANN.Font().SetColor(rgb(c.TextAnn));
    lSchriftFAAlarm.Font().SetColor(rgb(c.TextAlarmWindow));
    lSchriftFDDX.Font().SetColor(rgb(c.TextDxWindow));
}

void TClustersetup::ShowEntryPage(int32_t page) {
    // An unknown page opens the first one. Otherwise the sheet is found by its tag: page 13 looks
    // for 1014, the address sheet.
    if (page < 0 || page > 14) page = 0;
    for (int i = 0; i < pages.PageCount(); ++i)
        if (pages.Pages(i)->Tag() == 1001 + page) {
            pages.SetActivePage(pages.Pages(i));
            break;
        }
}

int32_t TClustersetup::ShownEntryPage() const {
    const TTabSheet* sheet = pages.ActivePage();
    // The inverse of ShowEntryPage. Without an active sheet the answer is 0, the first page.
    return sheet == nullptr ? 0 : sheet->Tag() - 1001;
}
