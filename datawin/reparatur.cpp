#include "datawin/reparatur.h"

#include "components/globrout.h"
#include "components/progressadapters.h"
#include "core/settings.h"

#include <QWidget>

#include <algorithm>

void (*ApplyMenuFormColoursHook)(TForm& form, TControl& picture, TLabel& makerLabel) = nullptr;

namespace {

TReparatur* ActiveRepairWindow = nullptr;

constexpr int AllGroupsTag = RepairGroupCount + 1;

} // namespace

class TReparatur::TBarAdapter final : public TProgressBarAdapter {
public:
    using TProgressBarAdapter::TProgressBarAdapter;
};

class TReparatur::TLabelAdapter final : public TProgressLabelAdapter {
public:
    using TProgressLabelAdapter::TProgressLabelAdapter;
};

TReparatur::TReparatur() {
    SetName("Reparatur");
    SetCaption("Quorvante - Datenreparatur");
    SetClientSize(780, 560);
    SetPosition(poDesktopCenter);

    panelBild.SetName("panelBild");
    panelBild.SetBounds(0, 0, 120, 500);
    panelBild.SetBevelOuter(bvNone);
    lHersteller.SetName("lHersteller");
    lHersteller.SetBounds(8, 505, 110, 16);
    lHersteller.SetCaption("Quorvante");
    lHersteller.OnClick = BindEvent(this, &TReparatur::lHerstellerClick);
    lHersteller.OnMouseEnter = BindEvent(this, &TReparatur::lHerstellerMouseEnter);
    lHersteller.OnMouseLeave = BindEvent(this, &TReparatur::lHerstellerMouseLeave);
    panelBild.OnMouseEnter = BindEvent(this, &TReparatur::lHerstellerMouseLeave);

    panelLogCheckTitel.SetName("panelLogCheckTitel");
    panelLogCheckTitel.SetBounds(120, 0, 660, 70);
    panelLogCheckTitel.SetBevelOuter(bvNone);
    lCaption1.SetName("lCaption1");
    lCaption1.SetBounds(16, 12, 300, 28);
    lCaption1.SetCaption("Datenreparatur");
    lCaption1.Font().SetSize(16);
    lCaption1.Font().SetStyle(fsBold);
    lCall.SetName("lCall");
    lCall.SetBounds(16, 44, 200, 18);
    MenueBeenden.SetName("MenueBeenden");
    MenueBeenden.SetBounds(560, 44, 90, 18);
    MenueBeenden.SetCaption("    zur\xFC"
                            "ck");
    MenueBeenden.SetColor(clBtnHighlight);
    MenueBeenden.SetTransparent(true);
    MenueBeenden.OnClick = BindEvent(this, &TReparatur::MenueBeendenClick);
    MenueBeenden.OnMouseEnter = BindEvent(this, &TReparatur::MenueBeendenMouseEnter);
    MenueBeenden.OnMouseLeave = BindEvent(this, &TReparatur::MenueBeendenMouseLeave);

    const char* const lines[4] = {
        "Sollten einige Daten nicht wie gew\xFCnscht angezeigt werden, kann man hier die",
        "Datendateien reparieren. Bet\xE4tigen Sie dazu die entsprechende Schaltfl\xE4"
        "che oder",
        "w\xE4hlen Sie die unterste Funktion, um alle wichtigen Dateien auf einmal zu reparieren.",
        "Dateien k\xF6nnen z.B. besch\xE4"
        "digt werden, wenn der Computer \"abst\xFCrzt\".",
    };
    TLabel* texts[4] = {&lText1, &lText2, &lText3, &lText4};
    for (int i = 0; i < 4; ++i) {
        texts[i]->SetName("lText" + std::to_string(i + 1));
        texts[i]->SetBounds(136, 90 + 15 * i, 620, 15);
        texts[i]->SetCaption(lines[i]);
    }

    // Classic layout: a button and a state per group, then the whole repair.
    panelauswahl.SetName("panelauswahl");
    panelauswahl.SetBounds(136, 150, 600, 340);
    for (int i = 0; i <= RepairGroupCount; ++i) {
        const bool all = i == RepairGroupCount;
        auto& button = ClassicButtons[static_cast<size_t>(i)];
        button = std::make_unique<TButton>(&panelauswahl);
        button->SetBounds(12, 10 + 28 * i + (all ? 8 : 0), 260, 25);
        button->SetCaption(all ? "alle Daten reparieren" : RepairGroup(i).Caption);
        button->SetTag(i + 1);
        button->OnClick = BindEvent(this, &TReparatur::GroupClick);
        auto& state = ClassicStates[static_cast<size_t>(i)];
        state = std::make_unique<TLabel>(&panelauswahl);
        state->SetBounds(284, 14 + 28 * i + (all ? 8 : 0), 200, 18);
    }
    btnSchliessen.SetName("btnSchliessen");
    btnSchliessen.SetBounds(410, 306, 88, 25);
    btnSchliessen.SetCaption("Schlie\xDF"
                             "en");
    btnSchliessen.OnClick = BindEvent(this, &TReparatur::SchliessenClick);
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetBounds(504, 306, 88, 25);
    btnHilfe.SetCaption("Hilfe");

    // Coloured layout: a text label and a flat button per group, the results beside them.
    panelAuswahlQv3.SetName("panelAuswahlQv3");
    panelAuswahlQv3.SetBounds(136, 150, 600, 340);
    panelAuswahlQv3.SetBevelOuter(bvNone);
    panelErgebnis.SetName("panelErgebnis");
    panelErgebnis.SetBounds(320, 0, 280, 296);
    panelErgebnis.SetBevelOuter(bvNone);
    for (int i = 0; i <= RepairGroupCount; ++i) {
        const bool all = i == RepairGroupCount;
        const int top = 6 + 28 * i + (all ? 8 : 0);
        auto& button = ColouredButtons[static_cast<size_t>(i)];
        button = std::make_unique<TSpeedButton>(&panelAuswahlQv3);
        button->SetBounds(8, top, 24, 22);
        button->SetFlat(true);
        button->SetCaption(">");
        button->SetTag(i + 1);
        button->OnClick = BindEvent(this, &TReparatur::GroupClick);
        button->OnMouseEnter = BindEvent(this, &TReparatur::GroupMouseEnter);
        button->OnMouseLeave = BindEvent(this, &TReparatur::GroupMouseLeave);
        auto& label = ColouredLabels[static_cast<size_t>(i)];
        label = std::make_unique<TLabel>(&panelAuswahlQv3);
        label->SetBounds(40, top + 3, 270, 18);
        label->SetCaption(all ? "alle Daten reparieren" : RepairGroup(i).ColouredCaption);
        label->SetTag(i + 1);
        label->OnClick = BindEvent(this, &TReparatur::GroupClick);
        label->OnMouseEnter = BindEvent(this, &TReparatur::GroupMouseEnter);
        label->OnMouseLeave = BindEvent(this, &TReparatur::GroupMouseLeave);
        auto& state = ColouredStates[static_cast<size_t>(i)];
        state = std::make_unique<TLabel>(&panelErgebnis);
        state->SetBounds(8, top + 3, 260, 18);
    }
    panelSchalter.SetName("panelSchalter");
    panelSchalter.SetBevelOuter(bvNone);
    Bevel1.SetShape(bsTopLine);
    Bevel2.SetShape(bsBottomLine);
    btnSchliessen2.SetName("btnSchliessen2");
    btnSchliessen2.SetCaption("Schlie\xDF"
                              "en");
    btnSchliessen2.OnClick = BindEvent(this, &TReparatur::SchliessenClick);
    btnHilfe2.SetName("btnHilfe2");
    btnHilfe2.SetCaption("Hilfe");
    panelSchalter.OnResize = BindEvent(this, &TReparatur::panelSchalterResize);
    panelSchalter.SetBounds(0, 296, 600, 44);

    panelStatus.SetName("panelStatus");
    panelStatus.SetBounds(120, 530, 660, 30);
    lInfo.SetName("lInfo");
    lInfo.SetBounds(8, 7, 150, 16);
    lInfo.SetCaption("www.quorvante.de");
    lInfo.OnClick = BindEvent(this, &TReparatur::lHerstellerClick);
    eFortschrittlabel.SetName("eFortschrittlabel");
    eFortschrittlabel.SetBounds(170, 7, 260, 16);
    eFortschritt.SetName("eFortschritt");
    eFortschritt.SetBounds(440, 6, 210, 18);
    eFortschritt.SetMin(0);
    eFortschritt.SetMax(100);
    eFortschritt.SetVisible(false);

    // Index rebuilds report here while the window exists.
    FBar = std::make_unique<TBarAdapter>(eFortschritt);
    FLabel = std::make_unique<TLabelAdapter>(eFortschrittlabel);
    FPreviousBar = GetProgressBar;
    FPreviousLabel = GetProgressLabel;
    ActiveRepairWindow = this;
    GetProgressBar = [] {
        return ActiveRepairWindow ? static_cast<TProgressBarControl*>(ActiveRepairWindow->FBar.get())
                                  : nullptr;
    };
    GetProgressLabel = [] {
        return ActiveRepairWindow ? static_cast<TProgressLabelControl*>(ActiveRepairWindow->FLabel.get())
                                  : nullptr;
    };

    OnCreate = BindEvent(this, &TReparatur::FormCreate);
    DoCreate();
}

TReparatur::~TReparatur() {
    if (ActiveRepairWindow == this) {
        ActiveRepairWindow = nullptr;
        GetProgressBar = FPreviousBar;
        GetProgressLabel = FPreviousLabel;
    }
}

void TReparatur::FormCreate(TObject*) {
    if (ApplyMenuFormColoursHook != nullptr) ApplyMenuFormColoursHook(*this, panelBild, lHersteller);
    lCall.SetCaption(OwnCall);
    panelauswahl.SetVisible(!ColouredLayoutOption);
    panelAuswahlQv3.SetVisible(ColouredLayoutOption);
    ArrangeLayout();
    OnResize = BindEvent(this, &TReparatur::FormResize);
}

void TReparatur::ArrangeLayout() {
    const int width = ClientWidth();
    const int height = ClientHeight();
    // The strip keeps its width (the menu colours may have widened it); the maker's label stands
    // under it, the status panel takes the bottom edge right of it.
    const int stripWidth = panelBild.Width();
    const int statusHeight = panelStatus.Height();
    panelBild.SetBounds(0, 0, stripWidth, std::max(0, height - 2 * statusHeight));
    lHersteller.SetBounds(8, height - 2 * statusHeight + 5, stripWidth - 10, 16);
    const int stripRight = panelBild.Left() + panelBild.Width();
    const int rightWidth = std::max(0, width - stripRight);
    panelLogCheckTitel.SetBounds(stripRight, 0, rightWidth, panelLogCheckTitel.Height());
    MenueBeenden.SetLeft(std::max(0, rightWidth - MenueBeenden.Width() - 10));
    panelStatus.SetBounds(stripRight, height - statusHeight, rightWidth, statusHeight);
    eFortschritt.SetLeft(std::max(eFortschrittlabel.Left() + eFortschrittlabel.Width() + 10,
                                  rightWidth - eFortschritt.Width() - 10));

    // The explanation and the commands are one block: centred right of the strip when there is
    // room, else close beside it.
    TPanel& commands = ColouredLayoutOption ? panelAuswahlQv3 : panelauswahl;
    const int blockLeft =
        width > 800 ? stripRight + std::max(4, (rightWidth - commands.Width()) / 2) : stripRight + 4;
    const bool small = height <= 600;
    const int tops[5] = {120, 138, 156, 174, 240};
    TLabel* texts[4] = {&lText1, &lText2, &lText3, &lText4};
    for (int i = 0; i < 4; ++i)
        texts[i]->SetBounds(blockLeft, small ? 90 + 15 * i : tops[i], std::max(0, width - blockLeft - 4),
                            texts[i]->Height());
    for (TPanel* panel : {&panelAuswahlQv3, &panelauswahl})
        panel->SetBounds(blockLeft, small ? 150 : tops[4], panel->Width(), panel->Height());
}

void TReparatur::FormResize(TObject*) {
    ArrangeLayout();
}

void TReparatur::panelSchalterResize(TObject*) {
    const int width = panelSchalter.Width();
    Bevel1.SetBounds(0, 0, width, 2);
    Bevel2.SetBounds(0, panelSchalter.Height() - 2, width, 2);
    btnHilfe2.SetBounds(width - 88, 10, 88, 25);
    btnSchliessen2.SetBounds(btnHilfe2.Left() - 10 - 88, 10, 88, 25);
}

void TReparatur::ShowGroupState(int group, const std::string& text) {
    if (group < 0 || group > RepairGroupCount) return;
    for (auto* states : {&ClassicStates, &ColouredStates}) {
        TLabel& label = *(*states)[static_cast<size_t>(group)];
        label.SetCaption(text);
        label.Repaint();
    }
}

void TReparatur::GroupClick(TObject* Sender) {
    const auto* control = dynamic_cast<const TComponent*>(Sender);
    if (control == nullptr) return;
    const TRepairStatus status = [this](int group, const std::string& text) { ShowGroupState(group, text); };
    const int tag = control->Tag();
    if (tag >= 1 && tag <= RepairGroupCount)
        RepairDataGroup(tag - 1, status);
    else if (tag == AllGroupsTag)
        RepairAllData(status);
}

void TReparatur::SchliessenClick(TObject*) {
    Close();
}

void TReparatur::MenueBeendenClick(TObject*) {
    Close();
}

void TReparatur::lHerstellerClick(TObject*) {
    ShellOpen(MakerWebAddress);
}

void TReparatur::HighlightGroupLabel(int tag) {
    for (const auto& label : ColouredLabels) {
        const TFontStyles style = label->Font().Style();
        const TFontStyles wanted =
            label->Tag() == tag ? style | fsBold | fsUnderline : style & ~(fsBold | fsUnderline);
        // Only a label that changes leaves its parent's font.
        if (wanted != style) label->Font().SetStyle(wanted);
    }
}

void TReparatur::GroupMouseEnter(TObject* Sender) {
    if (const auto* control = dynamic_cast<const TComponent*>(Sender)) HighlightGroupLabel(control->Tag());
}

void TReparatur::GroupMouseLeave(TObject*) {
    HighlightGroupLabel(0);
}

void TReparatur::MenueBeendenMouseEnter(TObject*) {
    if (MenueBeenden.Tag() != 98) MenueBeenden.SetTransparent(false);
    // Menu labels (Tags 100, 200, ...) that another hover left opaque.
    for (TControl* control : Components()) {
        auto* label = dynamic_cast<TLabel*>(control);
        if (label != nullptr && label != &MenueBeenden && label->Tag() != 0 && label->Tag() % 100 == 0)
            label->SetTransparent(true);
    }
}

void TReparatur::MenueBeendenMouseLeave(TObject*) {
    MenueBeenden.SetTransparent(true);
}

void TReparatur::lHerstellerMouseEnter(TObject*) {
    lHersteller.Font().SetStyle(lHersteller.Font().Style() | fsUnderline);
}

void TReparatur::lHerstellerMouseLeave(TObject*) {
    const TFontStyles style = lHersteller.Font().Style();
    if ((style & fsUnderline) != 0) lHersteller.Font().SetStyle(style & ~fsUnderline);
}

void OpenRepairWindow(TForm& mainWindow) {
    TReparatur window;
    QWidget* main = mainWindow.Handle();
    const bool maximised = main != nullptr && main->isMaximized();
    if (maximised) {
        window.SetBounds(0, 0, window.Width(), window.Height());
        window.Handle()->setWindowState(Qt::WindowMaximized);
    } else {
        window.SetBounds(mainWindow.Left(), mainWindow.Top(), mainWindow.Width(), mainWindow.Height());
    }
    mainWindow.SetVisible(false);
    window.ShowModal();
    if (window.Handle()->isMaximized()) {
        mainWindow.SetBounds(0, 0, mainWindow.Width(), mainWindow.Height());
        main->setWindowState(Qt::WindowMaximized);
    } else {
        main->setWindowState(Qt::WindowNoState);
        mainWindow.SetBounds(window.Left(), window.Top(), window.Width(), window.Height());
    }
    mainWindow.SetVisible(true);
}
