/*
 * Runs the program's main window: the start page, the menu column with its unfolding sub-menus,
 * the project list and the order of start and shutdown. Mouse, key and timer handlers share
 * CurrentMenuLabel and SubMenuSlots: a click on a group fills the slots, two timers unfold and
 * fold them, and RunMenuEntry closes the sub-menu before it carries out a command. A menu label's
 * Tag holds its group and its place there, and finding, highlighting and key steps rest on it.
 * Other subsystems are reached through hooks that may be unset. The file manager starts before the
 * databases open, and at the end the lists go before the files close.
 */
#include "shell/hauptwin.h"
#include "shell/starthooks.h"

#include "components/globrout.h"
#include "components/lookhelpers.h"
#include "components/mainaccess.h"
#include "components/morse.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/blockedtables.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/logbuchapi.h"
#include "datafiles/projectdefaults.h"
#include "datafiles/setupfiles.h"
#include "datawin/logbuchwahl.h"
#include "datawin/projects.h"
#include "datawin/repair.h"
#include "datawin/reparatur.h"
#include "engine/diskroom.h"
#include "engine/filemanager.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/sound/sound.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/screen.h"
#include "refdata/dateneditor.h"
#include "shell/colourtables.h"
#include "shell/einstellung.h"
#include "shell/einstellungfarben.h"
#include "shell/formcolor.h"
#include "shell/help.h"
#include "shell/info.h"
#include "shell/loglist.h"
#include "shell/menucolours.h"
#include "shell/startfenster.h"
#include "shell/startup.h"
#include "shell/update.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <initializer_list>
#include <cstdlib>

// Set by the constructor and cleared by the destructor. Free functions and hooks without an object
// of their own reach the window through it and have to allow for null.
TqvHauptWin* qvHauptWin = nullptr;

namespace {

// FormCreate appends it to the caption after "3" and a point, so the title that the constructor
// leaves at "V " ends in "V 3.0 ".
const char* const ProgramRelease = "0";
// The product has no web pages of its own yet.
const char* const ProductAddress = "";
const char* const MakerAddress = "";

// The web links of the menus and labels; without an address the product information stands in, so
// that no click goes nowhere.
void OpenWebLink(const char* address) {
    if (*address != '\0')
        ShellOpen(address);
    else
        ShowInfoDialog();
}

// Main entries in the order of the arrow keys.
constexpr int MainOrder[] = {100, 1000, 1100, 200, 500, 900, 400, 600, 700, 800};

// Separates the groups that unfold from the main entries that run a command at once. SetMenuLabel
// picks the click handler by it, and the Return and Down keys ask it too, so a main entry that
// gains sub-entries has to be added here.
bool HasSubMenu(int tag) {
    return tag == 100 || tag == 200 || tag == 600 || tag == 700;
}

// A free function has no window of its own, so it goes through qvHauptWin and does nothing while
// there is none.
void ShowMainCurrentLogbook() {
    if (qvHauptWin != nullptr) qvHauptWin->ShowCurrentLogbook();
}

void PaintMainMenuForm() {
    if (qvHauptWin != nullptr) ApplyMenuFormColours(*qvHauptWin, qvHauptWin->Image2, qvHauptWin->lCopyright);
}

// Width in pixels in the label's own font. The text is read as Latin-1, one byte to a character,
// so an umlaut written as \xFC is measured as one letter.
int TextWidthOf(const TLabel& label, const std::string& text) {
    return QFontMetrics(label.Font().ToQFont()).horizontalAdvance(QString::fromLatin1(text.c_str()));
}

// A file that a crash left to be rebuilt cannot be opened without room for its rebuild, and the
// program would meet the same full disk at every step after: a start that met a full disk says so and
// ends before it writes anything more, and the files stay as they were for the next start.
bool StartMetFullDisk() {
    // The literal is split after \xF6 because a hex escape takes in the hex digits that follow it,
    // and the two letters f are such digits. The menu captions further down are split for the same
    // reason.
    return ReportNoRoomOnDisk(LangStr("Die Daten k\xF6nnen nicht ge\xF6" "ffnet werden. Das Programm wird beendet.",
                                      "The data cannot be opened. The program ends."));
}

} // namespace

// Sets up controls, timers and hooks in either case. With withStart it goes on to FormCreate, the
// real start with file manager and databases; without it the window gets a working menu and no
// data, and FormDestroy later has no databases to close.
TqvHauptWin::TqvHauptWin(bool withStart) {
    qvHauptWin = this;
    SetName("qvHauptWin");
    SetCaption("Belvon  Quorvante  V ");
    SetClientSize(916, 641);
    // The form sees a key before the focused control does, which lets FormKeyDown steer the menu
    // and the lists wherever the focus is.
    SetKeyPreview(true);
    OnKeyDown = BindEvent(this, &TqvHauptWin::FormKeyDown);
    OnShow = BindEvent(this, &TqvHauptWin::FormShow);
    OnClose = BindEvent(this, &TqvHauptWin::MenuClosed);
    BuildControls();
    // FormResize works on the bounds and names that BuildControls gives the controls, so it is
    // bound after that call.
    OnResize = BindEvent(this, &TqvHauptWin::FormResize);

    // The clocks show hours and minutes; a tick every 30 seconds keeps them at most about half a
    // minute behind.
    zeittimer.SetInterval(30000);
    zeittimer.OnTimer = BindEvent(this, &TqvHauptWin::zeittimerTimer);
    // Stays off until FormShow switches it by GraylineUpdateOption; it then asks for a new globe
    // once a minute.
    globustimer.SetEnabled(false);
    globustimer.SetInterval(60000);
    globustimer.OnTimer = BindEvent(this, &TqvHauptWin::globustimerTimer);
    // Armed by FormShow. Its handler switches it off again first thing, so it works as a single
    // shot unless the handler re-arms it.
    startfenstertimer.SetEnabled(false);
    startfenstertimer.OnTimer = BindEvent(this, &TqvHauptWin::startfenstertimerTimer);
    for (TTimer* timer : {&timermenupoints, &timermenupointszu}) {
        timer->SetEnabled(false);
        // One tick moves the sub-menu by one entry. The help group has seven entries, so it
        // unfolds in seven ticks, about 35 ms at best.
        timer->SetInterval(5);
    }
    timermenupoints.OnTimer = BindEvent(this, &TqvHauptWin::timermenupointsTimer);
    timermenupointszu.OnTimer = BindEvent(this, &TqvHauptWin::timermenupointszuTimer);
    InitClusterLink();

    // Hands out the addresses of this window's progress bar and labels; UnregisterMainWindow in
    // the destructor has to take them back before the members are gone.
    RegisterMainWindow({this, &eFortschritt, &eFortschrittlabel, &lCall});
    // The seven hooks set from here on lead back into this window or its dialogs. The destructor
    // resets the same seven, so a hook added here needs its counterpart there.
    ShowCurrentLogbookHook = ShowMainCurrentLogbook;
    ApplyMenuFormColoursHook = ApplyMenuFormColours;
    SetupMenuColoursHook = PaintMainMenuForm;
    TEinstellung::MainWindowHook = [] { return static_cast<TForm*>(qvHauptWin); };
    TEinstellung::SingleColoursHook = ShowSingleColoursDialog;
    TEinstellung::MapPaletteHook = ShowMapPaletteDialog;
    TEinstellung::RepaintMainWindowHook = [] {
        PaintMainMenuForm();
        if (qvHauptWin != nullptr) qvHauptWin->Invalidate();
    };

    if (withStart) {
        FormCreate(this);
    } else {
        // FormCreate does not run here, so the entry that the keys start from and the geometry of
        // the labels are set directly.
        CurrentMenuLabel = &menueQSOEingabe;
        RefreshMenuLabels();
    }
}

// FormDestroy comes first, while the hooks and qvHauptWin still work for whatever it calls; only
// then are the ways into the window taken down.
TqvHauptWin::~TqvHauptWin() {
    FormDestroy(this);
    TEinstellung::RepaintMainWindowHook = nullptr;
    TEinstellung::MainWindowHook = nullptr;
    TEinstellung::SingleColoursHook = nullptr;
    TEinstellung::MapPaletteHook = nullptr;
    SetupMenuColoursHook = nullptr;
    ApplyMenuFormColoursHook = nullptr;
    ShowCurrentLogbookHook = nullptr;
    UnregisterMainWindow();
    // A window constructed later has already put itself into qvHauptWin, and its entry has to
    // stay.
    if (qvHauptWin == this) qvHauptWin = nullptr;
}

// Gives a menu label its look, its tag and its handlers. The top of 0 is a placeholder: main
// entries are stacked by BuildControls, sub-entries are placed by MenueHauptClick when their group
// opens.
void TqvHauptWin::SetMenuLabel(TLabel& label, const std::string& name, int tag, const std::string& caption,
                               bool main) {
    label.SetName(name);
    label.SetTag(tag);
    label.SetCaption(caption);
    label.Font().SetName("Arial");
    label.Font().SetColor(clWhite);
    if (main) {
        label.Font().SetSize(11);
        label.Font().SetStyle(fsBold | fsItalic);
        label.SetBounds(10, 0, 155, 22);
        label.SetColor(clRed);
        // The red ground stays unseen while the label is transparent. SetOpaque turns the
        // transparency off, and that is how a main entry is highlighted.
        label.SetTransparent(true);
        label.OnMouseEnter = BindEvent(this, &TqvHauptWin::MenueHauptMouseMove);
        label.OnMouseLeave = [this](TObject*) { CloseSubMenuOffTheMenu(); };
        // The command handler keeps a reference to the label, so a label passed in has to live as
        // long as its handler, as the window's members do.
        label.OnClick = HasSubMenu(tag) ? BindEvent(this, &TqvHauptWin::MenueHauptClick)
                                        : TNotifyEvent([this, &label](TObject*) { RunMenuEntry(label); });
    } else {
        label.Font().SetSize(10);
        label.SetBounds(10, 0, 155, 18);
        label.SetColor(clNavy);
        // A sub-entry stays hidden until its group unfolds; visibility is also how other methods
        // tell the entries on show from the rest.
        label.Hide();
        label.OnMouseEnter = BindEvent(this, &TqvHauptWin::MenueUnterMouseMove);
        label.OnMouseLeave = [this](TObject*) { CloseSubMenuOffTheMenu(); };
        label.OnClick = [this, &label](TObject*) { RunMenuEntry(label); };
    }
}

void TqvHauptWin::BuildControls() {
    StatusPanel.SetName("StatusPanel");
    StatusPanel.SetBounds(0, ClientHeight() - 21, ClientWidth(), 21);
    eFortschrittlabel.SetName("eFortschrittlabel");
    eFortschrittlabel.SetBounds(4, 3, 300, 15);
    eFortschrittlabel.SetCaption("");
    eFortschritt.SetName("eFortschritt");
    eFortschritt.SetBounds(310, 3, 200, 15);
    eFortschritt.SetMin(0);
    eFortschritt.SetMax(100);
    eFortschritt.Hide();
    Label2.SetName("Label2");
    Label2.SetBounds(ClientWidth() - 304, 3, 300, 15);
    Label2.SetCaption("Updates und Informationen");
    Label2.OnClick = [](TObject*) { OpenWebLink(ProductAddress); };
    for (TLabel* link : {&Label2, &lCopyright}) {
        // The underline is added and removed as one bit, so the other font styles of the link stay
        // as they are.
        link->OnMouseEnter = [link](TObject*) { link->Font().SetStyle(link->Font().Style() | fsUnderline); };
        link->OnMouseLeave = [link](TObject*) { link->Font().SetStyle(link->Font().Style() & ~fsUnderline); };
    }

    Image2.SetName("Image2");
    Image2.SetBounds(0, 0, 170, ClientHeight() - 21);
    // Image2 lies behind the menu labels. Entering it means the mouse has left the entries, and an
    // open sub-menu closes.
    Image2.OnMouseEnter = BindEvent(this, &TqvHauptWin::Image1MouseMove);
    menueGradient.SetName("menueGradient");
    menueGradient.Hide();
    panelglobus2.SetName("panelglobus2");
    // Tag 98 marks what belongs to the start page. It is below 100, so MenuLabels passes over such
    // labels, and ShowStartPage and FormResize leave out panels tagged 0, 98 or 99 when they hide
    // or size the list panels.
    panelglobus2.SetTag(98);
    panelglobus2.SetBounds(170, 60, 230, 130);
    lCall.SetName("lCall");
    lCall.SetTag(98);
    lCall.SetBounds(190, 8, 300, 24);
    lCall.SetCaption(OwnCall);
    lAktLogbuch.SetName("lAktLogbuch");
    lAktLogbuch.SetTag(98);
    lAktLogbuch.SetBounds(190, 36, 260, 18);
    lUTC.SetName("lUTC");
    lUTC.SetTag(98);
    lUTC.SetBounds(700, 8, 90, 18);
    lLocal.SetName("lLocal");
    lLocal.SetTag(98);
    lLocal.SetBounds(590, 8, 100, 18);
    imageblaurechts.SetName("imageblaurechts");
    imageblaurechts.SetTag(98);
    imageblaurechts.SetBevelOuter(bvNone);
    imageorangerechts.SetName("imageorangerechts");
    imageorangerechts.SetTag(98);
    imageorangerechts.SetBevelOuter(bvNone);
    imageblaulinks.SetName("imageblaulinks");
    imageorangelinks.SetName("imageorangelinks");
    for (TPanel* piece : {&imageblaulinks, &imageorangelinks}) {
        piece->SetTag(98);
        piece->SetBevelOuter(bvNone);
    }
    lCallmitte1.SetName("lCallmitte1");
    lCallmitte1.SetTag(98);
    lCallmitte1.Font().SetName("Arial");
    lCallmitte1.Font().SetSize(20);
    lCallmitte1.Font().SetStyle(fsBold);
    lCallmitte1.SetHeight(32);
    lCopyright.SetName("lCopyright");
    lCopyright.SetTag(98);
    lCopyright.SetBounds(10, ClientHeight() - 45, 110, 15);
    lCopyright.SetCaption(MenuFooterText);
    lCopyright.OnClick = [](TObject*) { OpenWebLink(MakerAddress); };
    imagelogo.SetName("imagelogo");
    imagelogo.SetTag(98);
    imagelogo.SetBounds(433, 65, 330, 89);
    imagelogo.OnPaint = BindEvent(this, &TqvHauptWin::PaintLogo);
    imagefotos2.SetName("imagefotos2");
    imagefotos2.SetTag(98);
    imagefotos2.OnPaint = BindEvent(this, &TqvHauptWin::PaintPhoto);
    imagefotos2.Hide();
    for (TLabel* label : {&lFotoTitel, &lFotoAutor}) {
        label->SetTag(98);
        label->SetHeight(15);
        label->SetCaption("");
        label->Hide();
    }
    lFotoTitel.SetName("lFotoTitel");
    lFotoAutor.SetName("lFotoAutor");
    btndorvel.SetName("btndorvel");
    btndorvel.SetTag(98);
    btndorvel.SetCaption("Lexikon");
    btndorvel.SetBounds(20, 300, 120, 25);
    btndorvel.OnClick = [this](TObject*) {
        if (ShowLexiconHook != nullptr) ShowLexiconHook(*this);
    };
    btndorvel.Hide();

    BuildLogbookPanel();
    BuildProjectPanel();

    SetMenuLabel(MenueLogbuch, "MenueLogbuch", 100, "    Logbuch", true);
    // A single ampersand in a caption would underline the next letter as its access key; the
    // doubled one shows as one sign.
    SetMenuLabel(menueQSOEingabe, "menueQSOEingabe", 1000, "    QSO && QSL", true);
    SetMenuLabel(menueLogCheck, "menueLogCheck", 1100, "    LogCheck", true);
    SetMenuLabel(MenueStatistik, "MenueStatistik", 200, "    Statistik", true);
    SetMenuLabel(MenueKarten, "MenueKarten", 500, "    Karten", true);
    SetMenuLabel(MenueDXCluster, "MenueDXCluster", 900, "    DX-Cluster", true);
    SetMenuLabel(menueSAT, "menueSAT", 400, "    SAT", true);
    SetMenuLabel(MenueExtras, "MenueExtras", 600, "    Extras", true);
    SetMenuLabel(MenueHilfe, "MenueHilfe", 700, "    Hilfe", true);
    SetMenuLabel(MenueBeenden, "MenueBeenden", 800, "    Beenden", true);
    // The ten entries are stacked at a step of 26, starting at 70, so MenueBeenden ends up at 70 +
    // 9 * 26 = 304.
    int top = 70;
    for (TLabel* main : {&MenueLogbuch, &menueQSOEingabe, &menueLogCheck, &MenueStatistik, &MenueKarten,
                         &MenueDXCluster, &menueSAT, &MenueExtras, &MenueHilfe, &MenueBeenden}) {
        main->SetTop(top);
        top += 26;
    }

    // A sub-entry's tag is its group's tag plus its slot. The slot becomes the index into
    // SubMenuSlots, so it has to lie between 1 and 30 and occur once in its group; MenuLabels
    // drops a label with a higher one.
    SetMenuLabel(menueLogQSOEingabe, "menueLogQSOEingabe", 101, "  QSO-Eingabe", false);
    SetMenuLabel(MenueLogOeffnen, "MenueLogOeffnen", 102, "  Logbuch als Liste", false);
    SetMenuLabel(menueLogEingang, "menueLogEingang", 103, "  QSL-Eingang", false);
    SetMenuLabel(menueLogDatenabgleich, "menueLogDatenabgleich", 104, "  Datenabgleich", false);
    SetMenuLabel(menueLogImport, "menueLogImport", 105, "  Logbuchimport", false);
    SetMenuLabel(menueLogExport, "menueLogExport", 106, "  Logbuchexport", false);
    SetMenuLabel(MenueLogListe, "MenueLogListe", 107,
                 "  Liste der Logb\xFC"
                 "cher",
                 false);
    SetMenuLabel(menueLogWechseln, "menueLogWechseln", 108, "  Logbuch wechseln", false);
    SetMenuLabel(MenueLogKopieren, "MenueLogKopieren", 109, "  Logbuch kopieren", false);
    SetMenuLabel(menuecontest, "menuecontest", 110, "  Contestlogs", false);
    SetMenuLabel(Label10, "Label10", 113, "", false);

    SetMenuLabel(MenueLabelStatAll, "MenueLabelStatAll", 201,
                 "  \xDC"
                 "bersicht",
                 false);
    SetMenuLabel(MenueLabelStatDXCC, "MenueLabelStatDXCC", 202, "  DXCC", false);
    SetMenuLabel(MenueLabelStatDOK, "MenueLabelStatDOK", 203, "  DOK", false);
    SetMenuLabel(MenueLabelStatWAE, "MenueLabelStatWAE", 204, "  WAE", false);
    SetMenuLabel(MenueLabelStatCQZ, "MenueLabelStatCQZ", 205, "  CQ-Zonen", false);
    SetMenuLabel(MenueLabelStatIOTA, "MenueLabelStatIOTA", 206, "  IOTA", false);
    SetMenuLabel(MenueLabelStatUSStaat, "MenueLabelStatUSStaat", 207, "  US-Staaten", false);
    SetMenuLabel(MenueLabelStatCounty, "MenueLabelStatCounty", 208, "  US-Counties", false);
    SetMenuLabel(MenueLabelStatKontinente, "MenueLabelStatKontinente", 209, "  Kontinente", false);
    SetMenuLabel(MenueLabelStatLocator, "MenueLabelStatLocator", 210, "  Locator", false);
    SetMenuLabel(MenueLabelStatSpecial, "MenueLabelStatSpecial", 211, "  Special-Eintrag", false);
    SetMenuLabel(MenueLabelStatLDK, "MenueLabelStatLDK", 212, "  LDK / Gebiet2", false);
    SetMenuLabel(MenueLabelStatITU, "MenueLabelStatITU", 213, "  ITU-Zonen", false);
    // The six user lists begin with tags 214 to 219. FormCreate and NumberStatisticsMenu number
    // them anew, leaving out the lists that are not in use.
    for (int i = 0; i < 6; ++i)
        SetMenuLabel(MenueLabelStatLog[i], "MenueLabelStatLog" + std::to_string(i + 1), 214 + i,
                     "  L" + std::to_string(i + 1), false);
    SetMenuLabel(MenueLabelStatWin, "MenueLabelStatWin", 220, "  Top-Status", false);
    SetMenuLabel(Label5, "Label5", 221, "", false);

    SetMenuLabel(menueExtrasOptionen, "menueExtrasOptionen", 601, "  Programm-Optionen", false);
    SetMenuLabel(menueExtrasDateneditoren, "menueExtrasDateneditoren", 602, "  Dateneditoren", false);
    SetMenuLabel(MenueExtraLocator, "MenueExtraLocator", 603, "  Locator-Berechnung", false);
    SetMenuLabel(menueExtrasBackup, "menueExtrasBackup", 604, "  Datensicherung", false);
    SetMenuLabel(menueExtrasLabel, "menueExtrasLabel", 605, "  QSL-Label", false);
    SetMenuLabel(MenueExtrasReparatur, "MenueExtrasReparatur", 606, "  Datenreparatur", false);
    SetMenuLabel(Label1, "Label1", 607, "  Updateverwaltung", false);
    SetMenuLabel(menueExtrasDownload, "menueExtrasDownload", 608, "  Quorvante im Internet", false);
    SetMenuLabel(menueExtrasLeer, "menueExtrasLeer", 609, "", false);

    SetMenuLabel(MenueHilfeInhalt, "MenueHilfeInhalt", 701, "  Inhalt", false);
    SetMenuLabel(MenueHilfeEinfuehrung, "MenueHilfeEinfuehrung", 702, "  Einf\xFChrung", false);
    SetMenuLabel(MenueHilfeSchritte, "MenueHilfeSchritte", 703, "  Erste Schritte", false);
    SetMenuLabel(MenueHilfeBestellungen, "MenueHilfeBestellungen", 705, "  Hotline, Bestellungen", false);
    SetMenuLabel(MenueHilfeInfo, "MenueHilfeInfo", 706, "  Info", false);
    SetMenuLabel(Label20, "Label20", 707, "  Belvon im Internet", false);
    SetMenuLabel(menueHilfeleer, "menueHilfeleer", 708, "", false);
}

void TqvHauptWin::BuildProjectPanel() {
    panelProject.SetName("panelProject");
    // Any tag other than 0, 98 and 99 makes this a panel that covers the start page: FormResize
    // sizes it and ShowStartPage hides it.
    panelProject.SetTag(1);
    panelProject.SetBounds(170, 0, ClientWidth() - 170, ClientHeight() - 21);
    panelProject.Hide();
    panelProjectOben.SetName("panelProjectOben");
    panelProjectOben.SetBounds(0, 0, panelProject.Width(), 30);
    gradientobenProject.SetName("gradientobenProject");
    gradientobenProject.SetBounds(0, 0, panelProject.Width(), 15);
    gradientobenProject.OnPaint = [this](TObject*) { PaintGradient(gradientobenProject, true); };
    gradientuntenProject.SetName("gradientuntenProject");
    gradientuntenProject.SetBounds(0, 15, panelProject.Width(), 15);
    gradientuntenProject.OnPaint = [this](TObject*) { PaintGradient(gradientuntenProject, false); };
    lProjectCaption.SetName("lProjectCaption");
    lProjectCaption.SetTransparent(true);
    lProjectCaption.SetBounds(8, 6, 300, 18);
    lProjectCaption.Font().SetSize(11);
    lProjectCaption.Font().SetStyle(fsBold);
    // In the coloured layout the buttons reach from 20 to 45, between the bevels at 15 and 78, and
    // the strip needs 80. In the plain layout they sit at the upper edge and 55 is enough.
    const int bottom = ColouredLayoutOption ? 80 : 55;
    panelProjectUnten.SetName("panelProjectUnten");
    panelProjectUnten.SetTag(99);
    panelProjectUnten.SetBounds(0, panelProject.Height() - bottom, panelProject.Width(), bottom);
    panelProjectUnten.OnResize = BindEvent(this, &TqvHauptWin::PanelProjectuntenResize);
    // The browser takes what is left between the 30 high heading and the button strip. FormDestroy
    // releases it before the databases close.
    BrowProject = std::make_unique<TkdBrow>(&panelProject);
    BrowProject->SetBounds(0, 30, panelProject.Width(), panelProject.Height() - 30 - bottom);
    panelProject.OnResize = [this](TObject*) { LayoutListPanels(); };

    struct TButtonDef {
        TButton* Button;
        const char* Name;
        const char* Caption;
    };
    const TButtonDef buttons[] = {
        {&btnProjectNeu, "btnProjectNeu", "Neu"},
        {&btnProjectAendern, "btnProjectAendern", "\xC4ndern"},
        {&btnProjectLoeschen, "btnProjectLoeschen", "L\xF6schen"},
        {&btnProjectAktivieren, "btnProjectAktivieren", "Aktivieren"},
        {&btnProjectOeffnen, "btnProjectOeffnen",
         "\xD6"
         "ffnen"},
        {&btnProjectAktualisieren, "btnProjectAktualisieren", "Datenabgleich"},
        {&btnProjectEnde, "btnProjectEnde",
         "Schlie\xDF"
         "en"},
        {&btnProjectHilfe, "btnProjectHilfe", "Hilfe"},
    };
    int left = 10;
    const int top = ColouredLayoutOption ? 20 : 0;
    for (const TButtonDef& def : buttons) {
        def.Button->SetName(def.Name);
        def.Button->SetCaption(def.Caption);
        const int width = def.Button == &btnProjectAktualisieren ? 100 : 82;
        def.Button->SetBounds(left, top, width, 25);
        // With the gap of 2 the buttons start at 10, 94, 178, 262, 346, 430, 532 and 616; the step
        // to 532 is larger because "Datenabgleich" is 100 wide. PanelProjectuntenResize then moves
        // the last two to the right edge.
        left += width + 2;
    }
    btnProjectNeu.OnClick = [this](TObject*) { NewProject(*BrowProject); };
    btnProjectAendern.OnClick = [this](TObject*) { EditProject(*BrowProject); };
    btnProjectLoeschen.OnClick = [this](TObject*) { DeleteProject(*BrowProject); };
    btnProjectAktivieren.OnClick = [this](TObject*) { ActivateProject(*BrowProject); };
    btnProjectOeffnen.OnClick = [this](TObject*) {
        // Activation comes first, so that the list opened next meets the chosen project as the
        // current one. The reconciliation below keeps the same order.
        ActivateProject(*BrowProject);
        MenueLogOeffnenClick(this);
    };
    btnProjectAktualisieren.OnClick = [this](TObject*) {
        ActivateProject(*BrowProject);
        if (DataReconciliationHook != nullptr) DataReconciliationHook(*this);
    };
    btnProjectEnde.OnClick = BindEvent(this, &TqvHauptWin::btnProjectEndeClick);
    PopupProject.SetName("PopupProject");
    // The popup takes over the buttons' handlers as they are at this point, so it has to be filled
    // after they have been assigned. The help button has no handler yet here and no entry in the
    // popup.
    PopupProject.Add("Neu", btnProjectNeu.OnClick);
    PopupProject.Add("Andern", btnProjectAendern.OnClick);
    PopupProject.Add("L\xF6schen", btnProjectLoeschen.OnClick);
    PopupProject.Add("Aktivieren", btnProjectAktivieren.OnClick);
    PopupProject.Add("\xD6"
                     "ffnen",
                     btnProjectOeffnen.OnClick);
    PopupProject.Add("Datenabgleich", btnProjectAktualisieren.OnClick);
    PopupProject.Add("Schlie\xDF"
                     "en",
                     btnProjectEnde.OnClick);
    btnProjectHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook) ShowHelpTopicHook(310090005);
    };
}

// Keeps the bevels as wide as the strip and the last two buttons at its right edge. At a width of
// 746 the help button goes to 746 - 10 - 82 = 654 and the close button to 654 - 10 - 82 = 562.
void TqvHauptWin::PanelProjectuntenResize(TObject*) {
    const int width = panelProjectUnten.Width();
    bevelprojectunten.SetBounds(0, 15, width, 2);
    bevelprojectunten2.SetBounds(0, 78, width, 2);
    btnProjectHilfe.SetLeft(width - 10 - btnProjectHilfe.Width());
    btnProjectEnde.SetLeft(btnProjectHilfe.Left() - 10 - btnProjectEnde.Width());
}

// Brings the project list into line with the layout options. It runs when the list opens and again
// after the settings dialog, so it must bear being repeated on a list that is already styled.
void TqvHauptWin::StyleProjectList() {
    if (!ColouredLayoutOption) {
        TkdBrow& brow = *BrowProject;
        for (TControl* inner : std::initializer_list<TControl*>{&brow.TitlePanel, &brow.BottomPanel,
                                                                &panelProjectUnten, &panelProject})
            inner->SetColor(PanelColour);
    } else {
        panelProject.SetColor(DesktopColour);
        panelProjectUnten.SetColor(DesktopColour);
        panelProjectOben.SetColor(DesktopColour);
    }
    lProjectCaption.Font().SetColor(HeadingColour);
    // With default drawing off the grid leaves painting the cells to its draw handler, which the
    // coloured layout needs.
    BrowProject->Grid.SetDefaultDrawing(!ColouredLayoutOption);
    StylePopupMenu(PopupProject);
    SetPopupMenu(BrowProject->Grid, &PopupProject);
}

// FormKeyDown asks this to decide whether a key belongs to a list or to the menu.
bool TqvHauptWin::ListShown() const {
    return panelProject.Visible() || panelLogbuch.Visible();
}

void TqvHauptWin::MenueLogListeClick(TObject*) {
    // The start page comes up first because that hides another open list and stores its layout;
    // its elements are then cleared away to make room for the panel.
    ShowStartPage();
    HideStartPageElements();
    StyleProjectList();
    panelProject.Show();
    try {
        InitProjectBrowser(*BrowProject);
    } catch (const std::exception&) {
        // The browser has told the operator; the panel stays empty.
    }
    lProjectCaption.SetCaption("Logbuch-Liste");
    ShowCurrentLogbook();
    RefreshMenuLabels();
}

void TqvHauptWin::btnProjectEndeClick(TObject*) {
    panelProject.Hide();
    ShowStartPage();
}

// Collects the labels that take part in the menu now: a tag from 100 up whose last two digits are
// at most 30. So 219 and 1000 count, 98 and 0 do not. The list is built anew at each call, and a
// change of tags takes effect at once.
std::vector<TLabel*> TqvHauptWin::MenuLabels() const {
    std::vector<TLabel*> labels;
    for (TControl* control : Components()) {
        auto* label = dynamic_cast<TLabel*>(control);
        if (label == nullptr) continue;
        const int tag = label->Tag();
        if (tag >= 100 && tag % 100 <= 30) labels.push_back(label);
    }
    return labels;
}

// Gives the first label with the tag, or null. Tags change with the statistics switches, so a
// caller has to reckon with null.
TLabel* TqvHauptWin::LabelWithTag(int tag) const {
    for (TLabel* label : MenuLabels())
        if (label->Tag() == tag) return label;
    return nullptr;
}

// The lower bound is needed because 0 is a multiple of 100 as well, and 0 is the tag of a
// statistics entry that has been taken out of the menu.
bool TqvHauptWin::IsMainEntry(const TLabel* label) const {
    return label != nullptr && label->Tag() >= 100 && label->Tag() % 100 == 0;
}

bool TqvHauptWin::Opaque(const TLabel* label) const {
    return label != nullptr && !label->Transparent();
}

// Opaque and transparent are opposites, so equal values mean that the label is in the wrong state.
// A label that is already right is not set again, which matters as the mouse handlers run over the
// whole menu.
void TqvHauptWin::SetOpaque(TLabel& label, bool opaque) {
    if (label.Transparent() == opaque) label.SetTransparent(!opaque);
}

// Both options have to be on. The answer selects the sub-menu's colours, its narrower rows, the
// frame behind it and whether blank entries take a row.
bool TqvHauptWin::ColouredHighlight() const {
    return ColouredLayoutOption && ColouredSubmenuOption;
}

// SetMenuLabel gives sub-entries one common height, so any of them can stand for the row; this one
// does.
int TqvHauptWin::RowHeight() const {
    return menueHilfeleer.Height();
}

// Highest filled slot, or 0 while no sub-menu is open, in which case the loops from 1 to the last
// slot do nothing.
int TqvHauptWin::LastSlot() const {
    for (int slot = 30; slot >= 1; --slot)
        if (SubMenuSlots[slot] != nullptr) return slot;
    return 0;
}

// A filled slot 1 is the sign that a sub-menu is open, tested by the click, key and mouse
// handlers. Whoever empties the slots has to see to it that the labels are hidden too.
void TqvHauptWin::ClearSlots() {
    SubMenuSlots.fill(nullptr);
}

// Takes back the highlight of MenueUnterMouseMove. In the plain look only yellow turns white
// again, so an entry in another colour, such as the silver that does not react to the mouse, keeps
// it.
void TqvHauptWin::NormalSubLook(TLabel& label) {
    TFontStyles style = label.Font().Style() & ~fsUnderline;
    if (ColouredHighlight()) {
        const TColor back = ShadeColor(MenuColour, 90);
        label.SetColor(back);
        label.Font().SetColor(ContrastTextColor(back));
    } else {
        label.SetColor(clNavy);
        if (label.Font().Color() == clYellow) label.Font().SetColor(clWhite);
    }
    label.Font().SetStyle(style);
}

// Undoes the narrowing to left 14 and width 146 that an open coloured sub-menu brings.
// MenueBeenden has no sub-menu and serves as the measure: with its 10 and 155 the label goes back
// to left 10 and width 155.
void TqvHauptWin::RestoreMainGeometry(TLabel& label) {
    const int width = std::max(label.Width(), MenueBeenden.Width());
    const int left = std::min(label.Left(), MenueBeenden.Left());
    label.SetBounds(left, label.Top(), width, label.Height());
}

// The whole-number division drops the slot: 214 / 100 * 100 is 200. A label with tag 0 finds
// nothing and yields null.
TLabel* TqvHauptWin::GroupMain(const TLabel& label) const {
    return LabelWithTag(label.Tag() / 100 * 100);
}

// The keys' way of doing what the mouse does. MenueHauptMouseMove sets CurrentMenuLabel itself,
// MenueUnterMouseMove does not, so it is set here for a sub-entry.
void TqvHauptWin::MakeCurrent(TLabel& label) {
    if (IsMainEntry(&label)) {
        MenueHauptMouseMove(&label);
    } else {
        CurrentMenuLabel = &label;
        MenueUnterMouseMove(&label);
    }
}

// ---- Mouse and clicks ----

void TqvHauptWin::MenueHauptMouseMove(TObject* Sender) {
    // Moves the highlight to the entered main entry: it becomes opaque and current, the other main
    // entries turn transparent again, and sub-entries of other groups disappear. Its own group's
    // sub-entries stay, so moving back up from an open sub-menu does not close it.
    auto* entry = dynamic_cast<TLabel*>(Sender);
    if (entry == nullptr) return;
    // Kept because CurrentMenuLabel changes next; the entry left behind may still be narrowed
    // beside its sub-menu and gets its full geometry back in the loop.
    TLabel* previous = CurrentMenuLabel;
    if (entry->Tag() != 98) {
        SetOpaque(*entry, true);
        CurrentMenuLabel = entry;
    }
    const int group = entry->Tag() / 100;
    for (TLabel* label : MenuLabels()) {
        if (label == entry) continue;
        if (!IsMainEntry(label)) {
            if (label->Visible() && label->Tag() / 100 != group) label->Hide();
        } else if (label == previous) {
            RestoreMainGeometry(*label);
            if (label != CurrentMenuLabel) SetOpaque(*label, false);
        } else {
            SetOpaque(*label, false);
        }
    }
    menueGradient.Hide();
}

void TqvHauptWin::MenueUnterMouseMove(TObject* Sender) {
    auto* entry = dynamic_cast<TLabel*>(Sender);
    // A silver entry does not take the highlight, and the one that has it keeps it.
    if (entry == nullptr || entry->Font().Color() == clSilver) return;
    if (ColouredHighlight()) {
        entry->SetColor(EntryCaptionColour);
        entry->Font().SetColor(ContrastTextColor(EntryCaptionColour));
    } else {
        entry->Font().SetColor(clYellow);
        entry->Font().SetStyle(entry->Font().Style() | fsUnderline);
    }
    // The group's main entry stays opaque while the mouse is among its sub-entries, so the way to
    // the highlighted entry can be seen. The other visible sub-entries lose their highlight.
    const int group = entry->Tag() / 100;
    for (TLabel* label : MenuLabels()) {
        if (label == entry) continue;
        if (IsMainEntry(label))
            SetOpaque(*label, label->Tag() / 100 == group);
        else if (label->Visible())
            NormalSubLook(*label);
    }
}

// Opens or closes a group. To open it, the group's labels go into SubMenuSlots, hidden and stacked
// on one spot below the clicked entry, and the opening timer pulls them apart.
void TqvHauptWin::MenueHauptClick(TObject* Sender) {
    // A sub-menu is open, so this click closes it, whichever main entry it came from. Folding
    // starts at slot 1, and the opening timer has to stop first or the two would move the same
    // labels against each other.
    if (SubMenuSlots[1] != nullptr) {
        timermenupoints.SetEnabled(false);
        timermenupointszu.SetTag(1);
        timermenupointszu.SetEnabled(true);
        return;
    }
    auto* clicked = dynamic_cast<TLabel*>(Sender);
    if (clicked == nullptr) return;
    if (clicked->Tag() != 98) SetOpaque(*clicked, true);
    const int group = clicked->Tag() / 100;
    for (TLabel* label : MenuLabels()) {
        if (label == clicked) continue;
        if (IsMainEntry(label)) {
            SetOpaque(*label, false);
            continue;
        }
        if (label->Tag() / 100 != group) {
            if (label->Visible()) label->Hide();
            continue;
        }
        NormalSubLook(*label);
        if (label->Visible()) continue;
        if (ColouredHighlight()) {
            label->SetLeft(14);
            // Narrowed only while it still has the full geometry, so the entry lines up with the
            // rows that begin at 14.
            if (clicked->Width() == MenueBeenden.Width() && clicked->Left() == MenueBeenden.Left())
                clicked->SetBounds(14, clicked->Top(), 146, clicked->Height());
            // In the coloured look a blank closing entry gets no slot and so takes up no row.
            if (TrimBlanks(label->Caption()).empty()) continue;
        } else {
            label->SetLeft(clicked->Left());
        }
        // The labels of the group share the row right under the main entry; timermenupointsTimer
        // shifts them down from there.
        label->SetTop(clicked->Top() + clicked->Height());
        const int slot = label->Tag() % 100;
        SubMenuSlots[slot] = label;
        // The timer's tag counts down from the highest slot, so it is raised to the largest one
        // met in the loop.
        if (timermenupoints.Tag() < slot) timermenupoints.SetTag(slot);
    }
    if (SubMenuSlots[1] != nullptr) timermenupoints.SetEnabled(true);
}

// One step of unfolding per tick. The timer's tag is the slot to bring out next, and 0 means that
// the sub-menu is complete.
void TqvHauptWin::timermenupointsTimer(TObject*) {
    // A tick that arrives while another is still at work is dropped; it would shift the rows a
    // second time.
    if (FOpening) return;
    FOpening = true;
    if (timermenupoints.Tag() == 0) {
        timermenupoints.SetEnabled(false);
        FOpening = false;
        return;
    }
    const int last = LastSlot();
    const int row = RowHeight();
    // Without animation one tick does the whole work: the first entry keeps its place and the
    // others go one row below the entry before, so a missing slot leaves no gap.
    if (MenuAnimationOff != 0) {
        TLabel* previous = nullptr;
        for (int slot = 1; slot <= last; ++slot) {
            TLabel* label = SubMenuSlots[slot];
            if (label == nullptr) continue;
            if (previous != nullptr) label->SetTop(previous->Top() + row);
            label->Show();
            previous = label;
        }
        timermenupoints.SetTag(0);
    } else {
        int tag = timermenupoints.Tag();
        // Entries already out move down a row and the slot of the tag appears at the top. With
        // slots 1 to 3 starting at 92 and rows of 18, the first tick shows slot 3 at 92, the
        // second moves it to 110 and shows slot 2, the third leaves the three at 92, 110 and 128.
        for (int slot = last; slot >= tag && slot >= 1; --slot) {
            TLabel* label = SubMenuSlots[slot];
            if (label == nullptr) continue;
            if (slot != tag) label->SetTop(label->Top() + row);
            label->Show();
        }
        --tag;
        // Empty slots are passed over here, so they cost no tick.
        while (tag > 0 && SubMenuSlots[tag] == nullptr)
            --tag;
        timermenupoints.SetTag(tag);
    }
    if (timermenupoints.Tag() == 0) {
        timermenupoints.SetEnabled(false);
        if (ColouredHighlight() && SubMenuSlots[1] != nullptr) {
            int count = 0;
            for (int slot = 1; slot <= 30; ++slot)
                if (SubMenuSlots[slot] != nullptr) ++count;
            const TLabel& first = *SubMenuSlots[1];
            // The frame starts 4 above the row before the first entry and so also lies behind the
            // main entry. Its height is the entries, one more row and 8 for the margins: 3 entries
            // of 18 make 3 * 18 + 18 + 8 = 80.
            menueGradient.SetBounds(first.Left() - 4, first.Top() - row - 4, menueHilfeleer.Width() + 9,
                                    count * row + row + 8);
            menueGradient.SetColor(ShadeColor(MenuColour, 70));
            if (CurrentMenuLabel != nullptr && IsMainEntry(CurrentMenuLabel))
                CurrentMenuLabel->SetBounds(14, CurrentMenuLabel->Top(), 146, CurrentMenuLabel->Height());
            menueGradient.Show();
        }
    }
    FOpening = false;
}

// One step of folding per tick, the reverse of timermenupointsTimer: the slot of the tag vanishes
// and the ones after it move up a row.
void TqvHauptWin::timermenupointszuTimer(TObject*) {
    if (FClosing) return;
    FClosing = true;
    const int last = LastSlot();
    const int row = RowHeight();
    bool done = false;
    // No filled slot is treated like switched-off animation: there is nothing to move, and the
    // timer has to be stopped all the same.
    if (MenuAnimationOff != 0 || last == 0) {
        for (int slot = 1; slot <= last; ++slot)
            if (SubMenuSlots[slot] != nullptr) SubMenuSlots[slot]->Hide();
        timermenupoints.SetTag(last);
        done = true;
        menueGradient.Hide();
    } else {
        menueGradient.Hide();
        // Slot 0 holds no entry, so a tag of 0 is taken as slot 1.
        const int tag = std::max(timermenupointszu.Tag(), 1);
        // From 92, 110 and 128 the first tick hides slot 1 and moves the others to 92 and 110, the
        // second hides slot 2 and moves slot 3 to 92, and the third hides slot 3 and ends the
        // folding.
        for (int slot = tag; slot <= last; ++slot) {
            TLabel* label = SubMenuSlots[slot];
            if (label == nullptr) continue;
            if (slot == tag)
                label->Hide();
            else
                label->SetTop(label->Top() - row);
        }
        if (tag < last)
            timermenupointszu.SetTag(tag + 1);
        else
            done = true;
    }
    if (done) {
        timermenupointszu.SetEnabled(false);
        // Empties the slots once the last entry is gone; from here on a click on a group opens it
        // again.
        ClearSlots();
    }
    if (CurrentMenuLabel != nullptr && IsMainEntry(CurrentMenuLabel)) RestoreMainGeometry(*CurrentMenuLabel);
    FClosing = false;
}

// Besides closing the sub-menu this removes the hover underline of the two links, so neither stays
// marked while the mouse is on the menu strip.
void TqvHauptWin::Image1MouseMove(TObject*) {
    lCopyright.Font().SetStyle(lCopyright.Font().Style() & ~fsUnderline);
    Label2.Font().SetStyle(Label2.Font().Style() & ~fsUnderline);
    CloseSubMenu();
}

// The zero-delay shot runs from the event loop after the leave event. It is tied to Handle(), so
// Qt drops it if that widget is destroyed first, and this is not used after the window.
void TqvHauptWin::CloseSubMenuOffTheMenu() {
    // Where the mouse went is known once the leave is done: the background under it closes an open
    // sub-menu at once, as the menu strip does; another entry or another window does not.
    QTimer::singleShot(0, Handle(), [this] {
        // The sub-menu may have been closed between the leave event and this call.
        if (SubMenuSlots[1] == nullptr) return;
        const QWidget* under = QApplication::widgetAt(QCursor::pos());
        // The frame behind the sub-menu counts as part of the menu: crossing the gap between two
        // entries must not close it.
        if (under == nullptr || under->window() != Handle() || under == menueGradient.Handle()) return;
        for (TLabel* label : MenuLabels())
            if (label->Handle() == under) return;
        Image1MouseMove(this);
    });
}

// Closes at once, without animation, and leaves CurrentMenuLabel on a main entry where it can. It
// may be called with nothing open, as RunMenuEntry, ShowStartPage and RefreshMenuLabels do.
void TqvHauptWin::CloseSubMenu() {
    menueGradient.Hide();
    // Both timers stop before labels and slots are touched, since a later tick would go on moving
    // entries that are being put away.
    timermenupoints.SetEnabled(false);
    timermenupointszu.SetEnabled(false);
    // The current sub-entry is about to be hidden, so the keys go on from its group's main entry.
    if (CurrentMenuLabel != nullptr && !IsMainEntry(CurrentMenuLabel)) {
        if (TLabel* main = GroupMain(*CurrentMenuLabel)) CurrentMenuLabel = main;
    }
    for (TLabel* label : MenuLabels()) {
        if (IsMainEntry(label)) {
            if (label != CurrentMenuLabel) SetOpaque(*label, false);
        } else if (label->Visible()) {
            label->Hide();
        }
    }
    if (CurrentMenuLabel != nullptr) RestoreMainGeometry(*CurrentMenuLabel);
    ClearSlots();
}

// Closes the sub-menu and fits the labels to the present layout options, which is why it follows
// the settings dialog, a resize and many commands. The width of the plain look comes from
// MenueBeenden.
void TqvHauptWin::RefreshMenuLabels() {
    CloseSubMenu();
    menueGradient.Hide();
    menueGradient.SetColor(MenuColour);
    for (TLabel* label : MenuLabels()) {
        if (IsMainEntry(label)) {
            RestoreMainGeometry(*label);
        } else if (ColouredHighlight()) {
            label->SetBounds(14, label->Top(), 146, label->Height());
            label->Font().SetStyle(0);
            SetControlCursor(*label, crHandPoint);
        } else {
            label->SetBounds(MenueBeenden.Left(), label->Top(), MenueBeenden.Width(), label->Height());
            label->SetColor(clNavy);
            SetControlCursor(*label, crDefault);
        }
    }
    // Comes after the loop: it may give labels the tag 0, and MenuLabels would then no longer find
    // them.
    NumberStatisticsMenu();
}

// Numbers the statistics entries in use without gaps from 202 on, since the sub-menu's rows and
// the arrow keys go by the tags. The captions of the two areas and the six user lists are renewed
// as well.
void TqvHauptWin::NumberStatisticsMenu() {
    const TProjectRecord& project = ProjectRecord();
    // The switches are written here with numbers that start at 10881, so 10923 reads
    // StatSwitches[42].
    auto flag = [&](int byte) { return project.StatSwitches[byte - 10881] != 0; };
    // 10924 is not among the numbers tested. With none of the tested switches set, the tags stay
    // as they were and the menu does not shrink to nothing.
    bool any = flag(10923);
    for (int byte = 10925; byte <= 10941; ++byte)
        any = any || flag(byte);
    if (any) {
        struct TEntry {
            TLabel* Label;
            int Byte;
            int UserList; // 0: none, else 1..6
        };
        const TEntry entries[] = {
            {&MenueLabelStatDXCC, 10923, 0},    {&MenueLabelStatDOK, 10925, 0},
            {&MenueLabelStatWAE, 10933, 0},     {&MenueLabelStatCQZ, 10926, 0},
            {&MenueLabelStatIOTA, 10927, 0},    {&MenueLabelStatUSStaat, 10934, 0},
            {&MenueLabelStatCounty, 10935, 0},  {&MenueLabelStatKontinente, 10928, 0},
            {&MenueLabelStatLocator, 10932, 0}, {&MenueLabelStatSpecial, 10931, 0},
            {&MenueLabelStatLDK, 10929, 0},     {&MenueLabelStatITU, 10930, 0},
            {&MenueLabelStatLog[0], 10936, 1},  {&MenueLabelStatLog[1], 10937, 2},
            {&MenueLabelStatLog[2], 10938, 3},  {&MenueLabelStatLog[3], 10939, 4},
            {&MenueLabelStatLog[4], 10940, 5},  {&MenueLabelStatLog[5], 10941, 6},
        };
        MenueLabelStatAll.SetTag(201);
        int tag = 201;
        for (const TEntry& entry : entries) {
            // A user list needs both its statistics switch and its visible log field; the other
            // entries go by their switch alone.
            const bool shown =
                flag(entry.Byte) && (entry.UserList == 0 || LogFieldVisible[entry.UserList - 1]);
            // With only DXCC and WAE switched on they get 202 and 203, and the closing entry
            // MenueLabelStatWin gets 204. The rest get 0, which takes them out of the menu.
            entry.Label->SetTag(shown ? ++tag : 0);
            // Has to be hidden here: with tag 0 it is no longer in MenuLabels, and CloseSubMenu
            // would pass it over.
            if (!shown) entry.Label->Hide();
        }
        MenueLabelStatWin.SetTag(++tag);
    }
    MenueLabelStatDOK.SetCaption("  " + Area1Caption);
    MenueLabelStatLDK.SetCaption("  " + Area2Caption);
    // Twelve characters include the two leading blanks, so a longer field name shows its first
    // ten.
    for (int i = 0; i < 6; ++i)
        MenueLabelStatLog[i].SetCaption(("  " + LogFieldNames[i]).substr(0, 12));
}

// ---- Keys ----

void TqvHauptWin::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // The QSL-sent keys act on the logbook list's QSO in either of its views; never on a list that
    // is only kept bound behind the start page.
    if ((Shift & ssAlt) != 0 && (Key == 'J' || Key == 'S')) {
        // With Alt the method ends here in either case: the key is consumed while the logbook list
        // is shown and otherwise goes on unchanged.
        if (panelLogbuch.Visible()) {
            if (Key == 'J')
                btnSetQSLsJClick(this);
            else
                btnSetQSLsSClick(this);
            Key = 0;
        }
        return;
    }
    if (ListShown()) {
        // No menu key while a list is shown.
        const bool logbook = panelLogbuch.Visible();
        // Keys that are not taken keep their value, so the list's own controls still receive the
        // arrows and letters.
        switch (Key) {
        case VK_F2:
            if (logbook) {
                Key = 0;
                btnLogbuchSucheClick(this);
            }
            break;
        case VK_F4:
            if (logbook) {
                Key = 0;
                btnLogbuchAendernClick(this);
            }
            break;
        case VK_ESCAPE:
            Key = 0;
            if (AskYesNo("Liste schlie\xDF"
                         "en?")) {
                if (logbook)
                    btnLogbuchEndeClick(this);
                else
                    btnProjectEndeClick(this);
            }
            break;
        case VK_RETURN:
            // Return enters a QSL only in the inbox view; in the ordinary logbook list it is left
            // to the grid.
            if (logbook && LogbookListKind == QsoListQslInbox) {
                Key = 0;
                btnLogbuchEingangClick(this);
            }
            break;
        default:
            break;
        }
        return;
    }
    TLabel* current = CurrentMenuLabel;
    if (current == nullptr) return;
    const int tag = current->Tag();
    const bool main = IsMainEntry(current);
    // Position in the order of the arrow keys; an unknown tag counts as the first entry.
    auto mainIndex = [&](int t) {
        for (int i = 0; i < 10; ++i)
            if (MainOrder[i] == t) return i;
        return 0;
    };
    switch (Key) {
    case VK_RETURN: {
        if (HasSubMenu(tag) && main)
            MenueHauptClick(current);
        else
            RunMenuEntry(*current);
        // The command may have run dialogs or ended the program, and CloseSubMenu may have changed
        // the current label. So the label is read anew, and nothing is touched after FormDestroy.
        if (CurrentMenuLabel == nullptr || FDestroyed) return;
        current = CurrentMenuLabel;
        MenueHauptMouseMove(current);
        // Return on 100 has merely started the unfolding, so 101 is still hidden and becomes the
        // current entry ahead of the animation. If the same key started the folding instead, 101
        // is still visible and the main entry stays current.
        TLabel* next = LabelWithTag(current->Tag() + 1);
        if (next != nullptr && !next->Visible()) {
            CurrentMenuLabel = next;
            MenueUnterMouseMove(next);
        }
        break;
    }
    case VK_RIGHT:
    case VK_DOWN:
        if (main) {
            // Down steps into a sub-menu that is open; otherwise it goes to the next main entry.
            // The remainder closes the circle: from 800 at index 9, (9 + 1) % 10 leads to index 0,
            // which is 100.
            TLabel* sub = HasSubMenu(tag) ? LabelWithTag(tag + 1) : nullptr;
            if (sub != nullptr && sub->Visible())
                MakeCurrent(*sub);
            else if (TLabel* next = LabelWithTag(MainOrder[(mainIndex(tag) + 1) % 10]))
                MakeCurrent(*next);
        } else {
            TLabel* next = nullptr;
            // The next sub-entry has to carry the following tag and be in a slot, that is, belong
            // to the open sub-menu. When there is none, the sub-menu closes and the group's main
            // entry takes over.
            for (int slot = tag % 100 + 1; slot <= 20 && next == nullptr; ++slot)
                if (SubMenuSlots[slot] != nullptr && SubMenuSlots[slot]->Tag() == tag + 1)
                    next = SubMenuSlots[slot];
            if (next != nullptr) {
                MakeCurrent(*next);
            } else if (TLabel* group = GroupMain(*current)) {
                CurrentMenuLabel = group;
                CloseSubMenu();
                MakeCurrent(*group);
            }
        }
        break;
    case VK_LEFT:
    case VK_UP:
        if (main) {
            // Adding 9 is one step back without a negative index: from 100 at index 0 it leads to
            // index 9, which is 800.
            if (TLabel* previous = LabelWithTag(MainOrder[(mainIndex(tag) + 9) % 10])) MakeCurrent(*previous);
        } else {
            TLabel* previous = nullptr;
            for (int slot = tag % 100 - 1; slot >= 1 && previous == nullptr; --slot)
                if (SubMenuSlots[slot] != nullptr && SubMenuSlots[slot]->Tag() == tag - 1)
                    previous = SubMenuSlots[slot];
            if (previous != nullptr) {
                MakeCurrent(*previous);
            } else if (TLabel* group = GroupMain(*current)) {
                CurrentMenuLabel = group;
                CloseSubMenu();
                MakeCurrent(*group);
            }
        }
        break;
    case VK_ESCAPE:
        // Escape on a main entry just moves to MenueBeenden; leaving the program takes a Return
        // there as well. From a sub-entry it goes back to the group.
        if (main) {
            MakeCurrent(MenueBeenden);
        } else if (TLabel* group = GroupMain(*current)) {
            CurrentMenuLabel = group;
            CloseSubMenu();
            MakeCurrent(*group);
        }
        // After Escape on a main entry the slots of an open sub-menu are still filled.
        // MenueHauptClick then takes its closing branch, which folds the sub-menu and empties
        // them.
        if (SubMenuSlots[1] != nullptr) MenueHauptClick(CurrentMenuLabel);
        break;
    default:
        break;
    }
}

// ---- Commands ----

void TqvHauptWin::ShowStartPage() {
    // The column widths and the sort key have to be stored before the panel is hidden below. They
    // are kept for the two list kinds named here, and only while the project file and record that
    // go with them are there.
    if (panelLogbuch.Visible() && FLogbookListOpen && ProjectFile != nullptr && CurrentProject != nullptr &&
        (LogbookListKind == QsoListLogbook || LogbookListKind == QsoListQslInbox))
        StoreLogbookListLayout(LogbookListKind, BrowLogbuch->GetKeyNr(), LogbookColumnWidths(),
                               FlagsInLogListOption);
    CloseSubMenu();
    // The project list's browser stays bound; only its panel goes.
    for (TControl* control : Components()) {
        auto* panel = dynamic_cast<TPanel*>(control);
        if (panel == nullptr || panel->Parent() != this) continue;
        const int tag = panel->Tag();
        // Hides the list panels. Tag 0 and the tags 98 and 99 belong to helper panels and to the
        // start page itself.
        if (tag != 0 && tag != 98 && tag != 99 && panel->Visible()) panel->Hide();
    }
    // Another window may have changed the current logbook.
    if (ProjectFile != nullptr && CurrentProject != nullptr &&
        CurrentProject->ProjectNumber != CurrentLogbookNumber) {
        // Looks the current logbook up by its number. If that record is gone, the first project
        // becomes the current logbook; if that fails too, the number stays as it is.
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        if (DbShellStatus != 0) ProjectFile->ReadFirst(1);
        if (DbShellStatus == 0) CurrentLogbookNumber = CurrentProject->ProjectNumber;
        ShowCurrentLogbook();
    }
    FormResize(this);
    for (TControl* shown :
         std::initializer_list<TControl*>{&lCallmitte1, &imagelogo, &imageblaurechts, &imageorangerechts,
                                          &imageblaulinks, &imageorangelinks, &lUTC, &lLocal})
        shown->Show();
    lAktLogbuch.SetVisible(ShowLogbookNameOption);
    const bool photo = Photo() != nullptr;
    imagefotos2.SetVisible(photo);
    lFotoTitel.SetVisible(photo && !lFotoTitel.Caption().empty());
    lFotoAutor.SetVisible(photo && !lFotoAutor.Caption().empty());
    panelglobus2.SetVisible(GlobeFits);
    // A globe forgotten while a list covered it is drawn when it shows again.
    if (ShownOnce) RedrawGlobe();
}

void TqvHauptWin::FormResize(TObject*) {
    // Before the window is first shown the page is laid out once, for as long as FLayoutWidth is
    // 0. After that a new layout needs a changed size, so ShowStartPage can call this at little
    // cost.
    if (ShownOnce || FLayoutWidth == 0) {
        if (Width() != FLayoutWidth || Height() != FLayoutHeight) {
            FLayoutWidth = Width();
            FLayoutHeight = Height();
            LayoutStartPage();
        }
    }
    ScaleFormToScreen(*this, FScaled, FScaleFactor);
    // The status bar, the menu column's picture and the lower menu entries follow the client size.
    StatusPanel.SetBounds(0, ClientHeight() - StatusPanel.Height(), ClientWidth(), StatusPanel.Height());
    Label2.SetLeft(ClientWidth() - 304);
    Image2.SetHeight(std::max(ClientHeight() - StatusPanel.Height(), 0));
    PlaceMenuColumn();
    for (TPanel* band : {&imageblaurechts, &imageorangerechts})
        band->SetWidth(std::max(ClientWidth() - band->Left(), 0));
    const int left = Image2.Width();
    for (TControl* control : Components()) {
        auto* panel = dynamic_cast<TPanel*>(control);
        if (panel == nullptr || panel->Parent() != this) continue;
        const int tag = panel->Tag();
        if (tag == 0 || tag == 98 || tag == 99) continue;
        // List panels fill the space beside the menu with 15 free on the right: a client area 1000
        // wide and a menu picture of 170 leave 815. The lower limit of 0 further down covers a
        // window that has become smaller than these margins.
        const int width = std::min(ClientWidth() - left - 15, Width() - left - 15);
        const int height = std::min(ClientHeight() - 40 - 30, Height() - 40 - 30);
        panel->SetBounds(left, 40, std::max(width, 0), std::max(height, 0));
    }
    RefreshMenuLabels();
}

// Places the start page in steps by the window's outer size. Positions build on one another, bands
// first, then call and logbook name, clocks, logo and photo, so the order of the blocks matters.
void TqvHauptWin::LayoutStartPage() {
    const int wide = Width();
    const int high = Height();
    const int logoLeft = wide >= 1100 ? 660 : wide >= 900 ? 533 : 433;
    // The two height steps add up: from 700 on the band is at 415 and 125 high, from 900 on at 365
    // + 50 + 230 = 645 and 195 high.
    int bandTop = 365, bandHeight = 75;
    if (high >= 700) {
        bandTop += 50;
        bandHeight += 50;
    }
    if (high >= 900) {
        bandTop += 230;
        bandHeight += 70;
    }
    const int bandWidth = std::max(ClientWidth() - 157, 0);
    imageblaurechts.SetBounds(157, bandTop, bandWidth, bandHeight);
    // The lower band has to hold two lines of photo text. With labels 15 high, a low window gets
    // 30 instead of 28.
    const int lowerHeight = std::max(high >= 700 ? 36 : 28, 2 * lFotoAutor.Height());
    imageorangerechts.SetBounds(157, bandTop + bandHeight, bandWidth, lowerHeight);
    imageblaulinks.SetBounds(0, bandTop, 16, bandHeight);
    imageorangelinks.SetBounds(0, bandTop + bandHeight, 16, lowerHeight);
    panelglobus2.SetBounds(Image2.Width(), high >= 900 ? 115 : 60, 230, 130);
    ColourStartPage();
    lCallmitte1.SetCaption(OwnCall);
    // The call may reach up to the logo, less 100 in wide windows: at a width of 1000 that is 533
    // - 157 - 100 = 276.
    const int labelWidth = std::max(logoLeft - 157 - (wide >= 900 ? 100 : 0), 0);
    const int callHeight = lCallmitte1.Height();
    if (ShowLogbookNameOption) {
        // Call and logbook name are centred in the band as one block. With heights 32 and 18 in a
        // band of 125 at 415, the call starts at 415 + (125 - 50) / 2 = 452.
        const int both = callHeight + lAktLogbuch.Height();
        lCallmitte1.SetBounds(157, bandTop + (bandHeight - both) / 2, labelWidth, callHeight);
        lAktLogbuch.SetBounds(157, lCallmitte1.Top() + callHeight, labelWidth, lAktLogbuch.Height());
    } else {
        lCallmitte1.SetBounds(157, bandTop + (bandHeight - callHeight) / 2, labelWidth, callHeight);
        lAktLogbuch.SetBounds(157, lCallmitte1.Top() + callHeight, labelWidth, lAktLogbuch.Height());
    }
    // The text is chosen to fit the label's width, so it is set again after the width has changed.
    ShowCurrentLogbook();

    const int clockTop = imageorangerechts.Top() + (lowerHeight - lUTC.Height()) / 2;
    const int utcRight = logoLeft - 10 - (wide >= 900 ? 100 : 0);
    lUTC.SetBounds(utcRight - lUTC.Width(), clockTop, lUTC.Width(), lUTC.Height());
    lLocal.SetBounds(Image2.Width(), clockTop, lLocal.Width(), lLocal.Height());
    // Fills in the times and then keeps the two clocks apart, for which both have to be in place.
    zeittimerTimer(this);
    imagelogo.SetBounds(logoLeft, high >= 900 ? 120 : 65, imagelogo.Width(), imagelogo.Height());

    ShowStartPagePhoto();
    // A photo takes space from the texts. The UTC clock moves left of it, the call and logbook
    // name end at its edge, and the shorter name label needs its text fitted once more.
    if (imagefotos2.Visible()) {
        const int photoLeft = imagefotos2.Left();
        if (lUTC.Left() + lUTC.Width() + 10 > photoLeft) lUTC.SetLeft(photoLeft - 10 - lUTC.Width());
        // Being clear of the local clock ranks above being clear of the photo, so this test comes
        // second.
        if (lUTC.Left() < lLocal.Left() + lLocal.Width() + 10)
            lUTC.SetLeft(lLocal.Left() + lLocal.Width() + 10);
        if (lCallmitte1.Left() + lCallmitte1.Width() > photoLeft) {
            const int width = std::max(photoLeft - lCallmitte1.Left(), 0);
            lCallmitte1.SetWidth(width);
            lAktLogbuch.SetWidth(width);
            ShowCurrentLogbook();
        }
    }
    panelglobus2.SetVisible(GlobeFits);
}

// The bands and the call on them in the colours of the settings.
void TqvHauptWin::ColourStartPage() {
    imageblaurechts.SetColor(ColouredLayoutOption && LayoutPreset != 0 ? ShadeColor(MenuColour, 40)
                                                                       : MenuColour);
    imageorangerechts.SetColor(0x0040A0FF);
    imageblaulinks.SetColor(imageblaurechts.Color());
    imageorangelinks.SetColor(imageorangerechts.Color());
    const TColor textColour = ColouredLayoutOption && (LayoutPreset == 1 || LayoutPreset == 2)
                                  ? ShadeColor(DesktopColour, 60)
                                  : DesktopColour;
    lCallmitte1.Font().SetColor(textColour);
    lAktLogbuch.Font().SetColor(textColour);
}

// Carries out a menu entry, whether clicked or chosen by key. Entries are told apart by the
// label's address and not by its tag, because NumberStatisticsMenu moves the tags.
void TqvHauptWin::RunMenuEntry(TLabel& label) {
    TLabel* entry = &label;
    // The sub-menu closes before the entry's window opens: left open behind a dialog, it would take
    // the operator's next click on the window.
    CloseSubMenu();
    if (entry == &MenueBeenden) {
        // Closing asks the operator first, through MenuClosed. Nothing may follow in this method,
        // as the window may be on its way out.
        Close();
        return;
    }
    if (entry == &MenueLogListe) {
        MenueLogListeClick(entry);
        return;
    }
    if (entry == &menueQSOEingabe || entry == &menueLogQSOEingabe) {
        menueQSOEingabeClick(entry);
        return;
    }
    if (entry == &MenueLogOeffnen) {
        MenueLogOeffnenClick(entry);
        return;
    }
    if (entry == &menueLogEingang) {
        menueLogEingangClick(entry);
        return;
    }
    if (entry == &menueLogDatenabgleich) {
        // The usual frame of a command: back to the start page, which hides an open list and
        // stores its layout, then the other subsystem's window, then the menu fitted anew to
        // whatever has changed meanwhile.
        ShowStartPage();
        if (DataReconciliationHook != nullptr) DataReconciliationHook(*this);
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueLogExport) {
        if (LogbookExportHook != nullptr) LogbookExportHook(*this, 6);
        return;
    }
    if (entry == &menuecontest) {
        ShowStartPage();
        if (ContestLogsHook != nullptr) ContestLogsHook(*this);
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueLogCheck) {
        ShowStartPage();
        if (LogCheckHook != nullptr) LogCheckHook(*this);
        RefreshMenuLabels();
        return;
    }
    if (entry == &MenueLogKopieren) {
        ShowStartPage();
        TLogbuchwahl2 choice;
        // The choice of source logbooks is known once the dialog object exists, so an empty one is
        // reported without showing the dialog.
        if (choice.Numbers.empty()) {
            ShowInfo("Es gibt kein anderes Logbuch, aus dem QSOs in das aktuelle Logbuch kopiert werden "
                     "k\xF6nnten.");
            return;
        }
        // A cancelled dialog, a negative result or the current logbook itself ends the command; a
        // logbook is not copied into itself.
        if (choice.ShowModal() != mrOk || choice.Result < 0 || choice.Result == CurrentLogbookNumber) return;
        if (LogbookCopyHook != nullptr) LogbookCopyHook(*this, choice.Result);
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueExtrasBackup) {
        ShowStartPage();
        if (BackupHook != nullptr) BackupHook(*this);
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueLogWechseln) {
        ChooseCurrentLogbook();
        ShowCurrentLogbook();
        return;
    }
    if (entry == &menueExtrasDownload) {
        OpenWebLink(ProductAddress);
        return;
    }
    if (entry == &Label20) {
        OpenWebLink(MakerAddress);
        return;
    }
    if (entry == &MenueHilfeInhalt) {
        ShowHelpContents();
        return;
    }
    if (entry == &MenueHilfeEinfuehrung || entry == &MenueHilfeSchritte || entry == &MenueHilfeBestellungen) {
        ShowHelpTopic(entry == &MenueHilfeEinfuehrung ? 300000001
                      : entry == &MenueHilfeSchritte  ? 200010001
                                                      : 300000004);
        return;
    }
    if (entry == &MenueHilfeInfo) {
        ShowInfoDialog();
        return;
    }
    if (entry == &MenueExtrasReparatur) {
        // The repair works on the logbook's files: an open list lets go of them and is closed
        // cleanly, as by its own close button, rather than left bound behind the start page.
        if (FLogbookListOpen || panelLogbuch.Visible())
            btnLogbuchEndeClick(this);
        else
            ShowStartPage();
        OpenRepairWindow(*this);
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueExtrasDateneditoren) {
        ShowStartPage();
        ShowDataEditors(this, 0);
        RefreshMenuLabels();
        return;
    }
    // The blank closing entries of the sub-menus do nothing.
    if (entry == &Label10 || entry == &menueExtrasLeer || entry == &menueHilfeleer) return;
    // These windows open over an open list, without returning to the start page; while they are
    // missing, their entries leave the window as it is.
    if (entry == &menueExtrasOptionen) {
        ShowSettingsDialog(*this);
        // The own call may have changed.
        lCall.SetCaption(OwnCall);
        lCallmitte1.SetCaption(OwnCall);
        RefreshMenuLabels();
        // So may the colours: the start page, the globe and the lists take them at once.
        ColourStartPage();
        imagelogo.Invalidate();
        // RedrawGlobe skips a panel that has not moved. The position 0, 0 does not match the
        // panel's place beside the menu, so clearing it forces a new drawing.
        GlobeDrawnLeft = 0;
        GlobeDrawnTop = 0;
        RedrawGlobe();
        ApplyListPanelStyle();
        StyleProjectList();
        StyleLogbookList();
        BrowProject->Grid.Invalidate();
        BrowLogbuch->Grid.Invalidate();
        return;
    }
    if (entry == &Label1) {
        ShowStartPage();
        ShowOnlineUpdate(*this);
        return;
    }
    if (entry == &menueLogImport) {
        ShowStartPage();
        if (LogbookImportHook != nullptr) LogbookImportHook(*this);
        ShowCurrentLogbook();
        RefreshMenuLabels();
        return;
    }
    // The statistics entries open the statistics window on their kind.
    {
        // Ties each label to the single bit that tells StatisticsWindowHook what to open. The bits
        // do not follow the order of the menu, so a new entry needs its own pair here as well as a
        // tag.
        const std::pair<TLabel*, uint32_t> statisticsEntries[] = {
            {&MenueLabelStatAll, 0x400000},   {&MenueLabelStatDXCC, 0x1},       {&MenueLabelStatDOK, 0x2},
            {&MenueLabelStatWAE, 0x200},      {&MenueLabelStatCQZ, 0x100},      {&MenueLabelStatIOTA, 0x10},
            {&MenueLabelStatUSStaat, 0x8},    {&MenueLabelStatCounty, 0x4},     {&MenueLabelStatKontinente, 0x400},
            {&MenueLabelStatLocator, 0x40},   {&MenueLabelStatSpecial, 0x800},  {&MenueLabelStatLDK, 0x1000},
            {&MenueLabelStatITU, 0x2000},     {&MenueLabelStatLog[0], 0x4000},  {&MenueLabelStatLog[1], 0x8000},
            {&MenueLabelStatLog[2], 0x10000}, {&MenueLabelStatLog[3], 0x20000}, {&MenueLabelStatLog[4], 0x40000},
            {&MenueLabelStatLog[5], 0x80000},
            // The blank entry that closes the list is the locator statistics once more.
            {&Label5, 0x40},
        };
        for (const auto& [label, mask] : statisticsEntries) {
            if (entry != label) continue;
            ShowStartPage();
            if (StatisticsWindowHook != nullptr) StatisticsWindowHook(*this, mask);
            RefreshMenuLabels();
            return;
        }
    }
    if (entry == &MenueLabelStatWin) {
        if (TopStatusHook != nullptr) TopStatusHook(*this);
        return;
    }
    if (entry == &MenueExtraLocator) {
        if (LocatorCalculatorHook != nullptr) LocatorCalculatorHook(*this);
        return;
    }
    if (entry == &MenueDXCluster) {
        ShowStartPage();
        if (ClusterWindowHook != nullptr) ClusterWindowHook(*this);
        return;
    }
    if (entry == &MenueKarten) {
        ShowStartPage();
        if (WorldAtlasHook != nullptr) WorldAtlasHook(*this);
        Show();
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueSAT) {
        ShowStartPage();
        if (SatelliteModuleHook != nullptr) SatelliteModuleHook(*this);
        RefreshMenuLabels();
        return;
    }
    if (entry == &menueExtrasLabel) {
        ShowStartPage();
        if (LabelPrintHook != nullptr) LabelPrintHook(*this);
        return;
    }
    // The windows of the other commands are wired as their subsystems arrive; until then a command
    // only returns to the start page and refreshes the menu.
    ShowStartPage();
    RefreshMenuLabels();
}

// Null until another subsystem sets it. FormCreate calls it after the file manager has started and
// before OpenDatabases.
void (*UnfinishedRestoreHook)() = nullptr;

// ---- Start ----

void TqvHauptWin::FormCreate(TObject*) {
    // Keeps RedrawGlobe from drawing until OpenDatabases has run.
    DatabasesOpen = false;
    panelglobus2.SetBounds(Image2.Width(), 60, 230, 130);
    CurrentMenuLabel = &menueQSOEingabe;
    FOpening = FClosing = false;
    ShownOnce = false;
    SetColor(DesktopColour);
    LoadDefaultPalettes();

    StartFenster = std::make_unique<TStartFenster>();
    StartFenster->Show();
    StartFenster->Zeile2.SetCaption("");
    // The start runs without returning to the event loop, so the start window is painted only when
    // messages are handled in between.
    Application.ProcessMessages();

    if (!StartFileManager()) std::exit(1);
    // Set once the file manager runs. FormDestroy goes by it when it decides whether there are
    // databases and a file manager to shut down.
    FStarted = true;
    // Each start names again a table that a folder keeps from opening.
    ForgetToldBlockedTables();
    // A failed check does not stop the start here; it is noted in StartSucceeded for whoever
    // created the window.
    if (!CheckSetupRecord()) StartSucceeded = false;

    SetBounds(0, 0, Width(), Height());
    // A restore cut short is settled while no data file is open: its files are a mix of two states.
    if (UnfinishedRestoreHook != nullptr) UnfinishedRestoreHook();
    StartFenster->Zeile1.SetCaption("\xD6"
                                    "ffne Datenbanken...");
    StartFenster->Repaint();
    Application.ProcessMessages();
    OpenDatabases();
    if (StartMetFullDisk()) {
        StartSucceeded = false;
        return;
    }

    StartFenster->Zeile1.SetCaption("Initialisiere Hauptfenster...");
    ShowCurrentLogbook();
    SetCaption(Caption() + "3" + "." + ProgramRelease + " ");

    MapLoadReport = LoadMapData(MapData);
    UpdateMainPrefixMarks();
    ShowStartPage();

    MenueLabelStatDOK.SetCaption("  " + Area1Caption);
    MenueLabelStatLDK.SetCaption("  " + Area2Caption);
    MenueLabelStatLDK.SetTag(212);
    MenueLabelStatITU.SetTag(213);
    // The user lists follow on 213. With lists 1 and 3 visible they get 214 and 215,
    // MenueLabelStatWin gets 216 and Label5 217. RefreshMenuLabels below may number them anew by
    // the statistics switches.
    int tag = 213;
    for (int i = 0; i < 6; ++i) {
        if (LogFieldVisible[i]) {
            MenueLabelStatLog[i].SetTag(++tag);
            MenueLabelStatLog[i].SetCaption(("  " + LogFieldNames[i]).substr(0, 12));
        } else {
            MenueLabelStatLog[i].SetTag(0);
        }
    }
    MenueLabelStatWin.SetTag(++tag);
    Label5.SetTag(++tag);
    PlaceUserListButtons();

    RefreshMenuLabels();
    MenueHauptMouseMove(CurrentMenuLabel);
    CountQsos();
    // Asked a second time because counting goes to the logbook, which is another point where a
    // full disk can show.
    if (StartMetFullDisk()) {
        StartSucceeded = false;
        return;
    }

    bevelLogbuchunten.SetBounds(0, 0, panelLogbuchUnten.Width(), 2);
    bevelLogbuchunten2.SetBounds(0, 104, panelLogbuchUnten.Width(), 2);
    bevelprojectunten.SetBounds(0, 15, panelProjectUnten.Width(), 2);
    bevelprojectunten2.SetBounds(0, 78, panelProjectUnten.Width(), 2);
    bevelLogbuchunten2.SetVisible(ColouredLayoutOption);
    bevelprojectunten2.SetVisible(ColouredLayoutOption);
    ApplyListPanelStyle();
}

// Counts the current logbook's QSOs with the progress shown in the start window. Without a project
// file there is nothing to count, and without a start window the count runs unseen.
void TqvHauptWin::CountQsos() {
    if (ProjectFile == nullptr) return;
    bool shown = false;
    CountCurrentLogbookQsos([&](int32_t count, int32_t maximum) {
        if (!StartFenster) return;
        if (!shown) {
            StartFenster->Zeile1.SetCaption("Lade Logbuch...");
            // At least 1, so that an empty logbook does not give the bar an empty range. The
            // position is held to the same maximum further down.
            StartFenster->progress.SetMax(std::max(maximum, 1));
            StartFenster->progress.Show();
            shown = true;
        }
        StartFenster->progress.SetPosition(std::min(count, StartFenster->progress.Max()));
        StartFenster->Repaint();
        Application.ProcessMessages();
    });
    if (StartFenster) {
        StartFenster->progress.Hide();
        StartFenster->Zeile1.SetCaption("Initialisiere Hauptfenster...");
    }
}

// Opens the data files and then picks the window's place. DatabasesOpen is set after the attempt;
// whether the project and setup files opened is told by StartSucceeded.
void TqvHauptWin::OpenDatabases() {
    const TOpenResult result = OpenAllDatabases();
    if (!result.ProjectOpen || !result.SetupOpen) StartSucceeded = false;
    DatabasesOpen = true;
    const TMainWindowBounds& b = MainWindowBounds;
    // The stored bounds are used if the window was not maximised and sticks out by at most 50 on
    // the right and below. On a screen 1920 wide, left 1200 and width 800 make 2000, more than
    // 1970, and the window starts maximised.
    if (b.NormalState != 0 && ScreenWidth() + 50 >= b.Left + b.Width &&
        ScreenHeight() + 50 >= b.Top + b.Height) {
        FStartMaximised = false;
        SetBounds(b.Left, b.Top, b.Width, b.Height);
    } else {
        FStartMaximised = true;
        SetBounds(0, 0, Width(), Height());
    }
}

// Writes the current logbook's name to its label, or the file name when the project has no name.
// It depends on the label's present width, so it has to run again after a layout.
void TqvHauptWin::ShowCurrentLogbook() {
    const TProjectRecord& project = ProjectRecord();
    const std::string name = GetShortStr(project.Name, 20);
    std::string text = "akt.Log:" + (name.empty() ? GetShortStr(project.Logbook.FileName, 12) : name);
    // The prefix has 8 characters and a name at most 20, so 28 holds both in full.
    if (text.size() > 28) text.resize(28);
    // With 10 spare pixels missing, the prefix is dropped first; if the bare name is still too
    // wide, the label stays empty rather than cut off.
    if (lAktLogbuch.Width() < TextWidthOf(lAktLogbuch, text) + 10) {
        text = name;
        if (lAktLogbuch.Width() < TextWidthOf(lAktLogbuch, text) + 10) text.clear();
    }
    lAktLogbuch.SetCaption(text);
}

void TqvHauptWin::FormShow(TObject*) {
    zeittimerTimer(this);
    if (ShownOnce) return;
    // Set before maximising: the resize that follows lays out the start page again only when
    // ShownOnce is true.
    ShownOnce = true;
    if (FStartMaximised && Handle() != nullptr) Handle()->setWindowState(Qt::WindowMaximized);
    globustimer.SetEnabled(GraylineUpdateOption);
    startfenstertimer.SetEnabled(true);
    RedrawGlobe();
}

void TqvHauptWin::startfenstertimerTimer(TObject*) {
    // Makes the timer a single shot; the branch for an open modal window switches it on again.
    startfenstertimer.SetEnabled(false);
    // The Morse call goes before the start sound, and StartSoundPlayed keeps the second from
    // following the first and a re-armed tick from repeating either.
    if (StartCwOption && !StartSoundPlayed) {
        PlayTextSounds(OwnCall);
        StartSoundPlayed = true;
    }
    if (StartSoundOption && !StartSoundPlayed) {
        if (!ResolveSoundFile("Programmstart.wav").empty()) PlaySoundFile("Programmstart.wav", false);
        StartSoundPlayed = true;
    }
    // True on the tick that still finds the start window. A later tick of the re-armed timer sees
    // false and so does not open the settings or the QSO entry again.
    const bool starting = static_cast<bool>(StartFenster);
    StartFenster.reset();
    // A first start: the settings open on their first page, where the own call and locator go.
    if (starting && TrimBlanks(OwnCall).empty()) RunMenuEntry(menueExtrasOptionen);
    if (!UnfinishedWorkChecked && DatabasesOpen) {
        if (TForm::AnyModal()) {
            // The operator was quicker: an import or a reconciliation may be running in that window,
            // and the look for unfinished work moves the logbook it works on. It waits for the close.
            startfenstertimer.SetEnabled(true);
        } else {
            UnfinishedWorkChecked = true;
            if (UnfinishedWorkHook) UnfinishedWorkHook(*this);
        }
    }
    if (starting && StartWithEntryOption) RunMenuEntry(menueQSOEingabe);
}

// ---- Clocks ----

void TqvHauptWin::zeittimerTimer(TObject*) {
    lUTC.SetCaption("UTC: " + FormatUtcNowTime("hh:mm"));
    lLocal.SetCaption("Local: " + FormatZone2NowTime("hh:mm"));
    const int localRight = lLocal.Left() + lLocal.Width();
    // The captions can change the labels' widths, so the UTC clock is pushed to at least 10 right
    // of the local one.
    if (lUTC.Left() - localRight < 10) lUTC.SetLeft(localRight + 10);
}

// ---- Globe ----

void TqvHauptWin::globustimerTimer(TObject*) {
    // The grayline moves: draw again even where the panel has not moved.
    GlobeDrawnLeft = 0;
    GlobeDrawnTop = 0;
    if (panelglobus2.Visible() && panelglobus2.Enabled()) RedrawGlobe();
}

// Has the globe drawn if its panel is visible, the databases are open and the panel has moved
// since the last drawing. A caller that needs a new picture in the same place clears
// GlobeDrawnLeft and GlobeDrawnTop first.
void TqvHauptWin::RedrawGlobe() {
    if (!panelglobus2.Visible() || !DatabasesOpen) return;
    if (panelglobus2.Left() == GlobeDrawnLeft && panelglobus2.Top() == GlobeDrawnTop) return;
    GlobeDrawnLeft = panelglobus2.Left();
    GlobeDrawnTop = panelglobus2.Top();
    if (DrawGlobeHook) DrawGlobeHook(*this);
}

// ---- Shutdown ----

void TqvHauptWin::MenuClosed(TObject* Sender, TCloseAction& Action) {
    // The decision is left to FormCloseQuery; a refusal becomes caNone, which keeps the window
    // open.
    bool canClose = true;
    FormCloseQuery(Sender, canClose);
    if (!canClose) Action = caNone;
}

// Asks whether to end, notes the window's place, runs the backup and plays the closing sounds. The
// start page comes first, so an open list is left with its layout stored even if the operator then
// stays.
void TqvHauptWin::FormCloseQuery(TObject*, bool& CanClose) {
    ShowStartPage();
    CanClose = AskYesNo("Quorvante beenden?");
    Repaint();
    if (!CanClose) return;
    const bool maximised = Handle() != nullptr && Handle()->isMaximized();
    MainWindowBounds.Top = Top();
    MainWindowBounds.Left = Left();
    MainWindowBounds.Width = Width();
    MainWindowBounds.Height = Height();
    // OpenDatabases reads this at the next start: 0 starts the window maximised, 1 uses the four
    // bounds above.
    MainWindowBounds.NormalState = maximised ? 0 : 1;
    if (AutobackupOption) {
        // The files are closed for the backup. What was open is noted, so that a refusal to quit
        // reopens just those files.
        const bool callList = CallListFile != nullptr, callNotes = CallNoteFile != nullptr,
                   logbook = LogbookFile != nullptr;
        if (callList) CloseCallListFile();
        if (callNotes) CloseCallNoteFile();
        if (logbook) CloseQsoFile(1, 1);
        // A backup that failed has said so: the operator may stay and make room first.
        if (RunAutobackupHook && !RunAutobackupHook(AutobackupNoQuestionOption, 0) &&
            !AskYesNo("Quorvante trotzdem beenden?")) {
            CanClose = false;
            if (callList) OpenCallListFile();
            if (callNotes) OpenCallNoteFile();
            if (logbook) OpenQsoFile(1, 1);
            return;
        }
    }
    if (StartSoundOption && !ResolveSoundFile("Programmende.wav").empty())
        PlaySoundFile("Programmende.wav", true);
    // The closing greeting comes from the recorded file if there is one; otherwise the text 73 is
    // sounded.
    if (StartCwOption) {
        if (!ResolveSoundFile("73.wav").empty())
            PlaySoundFile("73.wav", true);
        else
            PlayTextSounds("73");
    }
}

// Stops the timers of other windows through their hooks, then the ones of this window, including
// the three of the cluster link. FormDestroy needs them quiet before it frees what their handlers
// use.
void TqvHauptWin::StopTimers() {
    for (void (*stop)() : StopWindowTimersHooks)
        stop();
    for (TTimer* timer : {&zeittimer, &globustimer, &startfenstertimer, &timermenupoints, &timermenupointszu})
        if (timer->Enabled()) timer->SetEnabled(false);
    for (TTimer* timer : {&ClusterTimer, &TimerClusterUeberwachung, &timerclusteranzeige})
        if (timer->Enabled()) timer->SetEnabled(false);
}

// The ordered shutdown: timers and sound, then the list browsers, then the copies in memory, and
// the files last. FDestroyed lets it run once and tells a key handler still on the stack to stop.
void TqvHauptWin::FormDestroy(TObject*) {
    if (FDestroyed) return;
    FDestroyed = true;
    // The cluster's poll and display timers stop first; its channels close while the files are open.
    DoneClusterLink();
    timermenupoints.SetEnabled(false);
    timermenupointszu.SetEnabled(false);
    StopTimers();
    StopSoundFile();
    // The browsers are bound to open files, so they go before those files are closed.
    BrowProject.reset();
    BrowLogbuch.reset();
    FFlag.Clear();
    // The list may have left its QSO file open. The handle is checked too, because the backup at
    // closing may already have closed it.
    if (FLogbookListOpen && QsoFileHandle(1, 1) != nullptr) CloseQsoFile(1, 1);
    FLogbookListOpen = false;
    MapData = TMapData{};
    FreeQsoRecordCopies();
    ReleaseApiQsoTexts();
    // Without a successful start of the file manager there are no databases to close. Below, the
    // databases close before the file manager that serves them stops.
    if (!FStarted) return;
    EraseClusterLineFile();
    CloseDatabases();
    StopFileManager();
}

void TqvHauptWin::CloseDatabases() {
    // Cleared before the files close, so a globe redraw asked for meanwhile does nothing.
    DatabasesOpen = false;
    CloseAllDatabases();
}
