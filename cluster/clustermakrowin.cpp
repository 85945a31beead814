/*
 * Lays out and wires the modal windows for macros, typed commands, spots and simulated lines; the
 * texts themselves come from the functions of clustermakro.h. Each Show function creates its
 * window as a local object, runs it with ShowModal and takes the result out before the window is
 * destroyed. Cancel buttons and the input line's OK button carry a modal result of their own,
 * while the other confirming buttons run a handler that does the work first and then sets mrOk.
 */
#include "cluster/clustermakrowin.h"

#include "components/lookhelpers.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datawin/logbuchwahl.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

namespace {

std::string UtcHHMM() {
    return FormatTimePicture(TimePictureHM, UtcNowSeconds());
}

void Capitals(TEdit& edit) {
    // Setting the text may raise OnChange again; the comparison with the capitals ends that round.
    // The caret is read before the text is replaced and put back afterwards, so typing in the
    // middle of a word goes on there. The handler holds the edit by reference, so the edit must
    // outlive it.
    edit.OnChange = [&edit](TObject*) {
        const std::string upper = UpperCaseDe(edit.Text());
        if (upper == edit.Text()) return;
        const int at = edit.SelStart();
        edit.SetText(upper);
        edit.SetSelStart(at);
    };
}

void HelpOnF1(TForm& form, int topic) {
    // Key preview lets the form see F1 before the focused control does. The key is set to 0 to
    // consume it, even when no help hook is installed.
    form.SetKeyPreview(true);
    form.OnKeyDown = [topic](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_F1) return;
        key = 0;
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(topic);
    };
}

} // namespace

// ---- macros ----

TClusterMacros::TClusterMacros(TClusterChannel channel) : Channel(channel) {
    SetName("ClusterMacros");
    SetCaption("Cluster (Macros)");
    SetPosition(poScreenCenter);
    SetClientSize(320, 300);
    Liste.SetName("Liste");
    Liste.SetBounds(10, 10, 300, 240);
    // The list holds just the names offered on this channel, so the operator cannot pick a macro
    // restricted to the other kind of connection.
    for (const std::string& name : ClusterMacroNamesFor(LoadClusterMacroLines(), channel))
        Liste.AddItem(name);
    Liste.OnDblClick = BindEvent(this, &TClusterMacros::BitBtn1Click);
    // Enter in the list does the same as the send button; the handler ignores its sender, so null
    // will do.
    Liste.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_RETURN) return;
        key = 0;
        BitBtn1Click(nullptr);
    };
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("Senden");
    BitBtn1.SetBounds(10, 262, 100, 27);
    BitBtn1.OnClick = BindEvent(this, &TClusterMacros::BitBtn1Click);
    BitBtn2.SetName("BitBtn2");
    BitBtn2.SetCaption("Abbruch");
    BitBtn2.SetBounds(118, 262, 100, 27);
    BitBtn2.SetModalResult(mrCancel);
    HelpOnF1(*this, ClusterMacroHelpTopic);
    ApplyColourScheme(*this);
}

// Without a selection the window simply stays open. Otherwise the commands are sent while the
// window is still up, and SendClusterMacro looks the name up in the file again, so a macro removed
// meanwhile sends nothing.
void TClusterMacros::BitBtn1Click(TObject*) {
    const int index = Liste.ItemIndex();
    if (index < 0) return;
    SendClusterMacro(Liste.Items()[static_cast<size_t>(index)], Channel);
    SetModalResult(mrOk);
}

void ShowClusterMacros(TClusterChannel channel) {
    TClusterMacros window(channel);
    window.ShowModal();
}

// ---- input line ----

TEingabeZeileListe::TEingabeZeileListe() {
    SetName("EingabeZeileListe");
    SetCaption("Eingabe ");
    SetPosition(poScreenCenter);
    SetClientSize(460, 120);
    SetKeyPreview(true);
    eZeile.SetName("eZeile");
    eZeile.SetStyle(csDropDown);
    eZeile.SetBounds(10, 12, 440, 24);
    eZeile.SetItems(LoadClusterTextHistory());
    // Selects the whole text on entry, so that typing replaces the proposed command at once.
    eZeile.OnEnter = [this](TObject*) {
        eZeile.SetSelStart(0);
        eZeile.SetSelLength(static_cast<int>(eZeile.Text().size()));
    };
    lbemerk.SetName("lbemerk");
    lbemerk.SetBounds(10, 44, 440, 18);
    btnHoleMacro.SetName("btnHoleMacro");
    btnHoleMacro.SetCaption("F12:");
    btnHoleMacro.SetBounds(10, 78, 50, 27);
    btnHoleMacro.SetVisible(false);
    // mrYes is this window's sign for "go to the macros"; ShowClusterInputLine turns it into
    // TClusterInputResult::Macro.
    btnHoleMacro.OnClick = [this](TObject*) { SetModalResult(mrYes); };
    BitBtn2.SetName("BitBtn2");
    BitBtn2.SetCaption("OK");
    BitBtn2.SetBounds(240, 78, 100, 27);
    BitBtn2.SetModalResult(mrOk);
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("Abbruch");
    BitBtn1.SetBounds(350, 78, 100, 27);
    BitBtn1.SetModalResult(mrCancel);
    // Runs before the combo box gets the key, thanks to the key preview. Each handled key is set
    // to 0 so that the box does not act on it as well.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_F12) {
            key = 0;
            SetModalResult(mrYes);
        } else if (key == VK_RETURN) {
            key = 0;
            SetModalResult(mrOk);
        } else if (key == VK_F1) {
            key = 0;
            if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(ClusterInputHelpTopic);
        }
    };
    ApplyColourScheme(*this);
}

// Storing in the destructor covers every way of leaving the window, cancel included. Secret must
// therefore be set before the window goes, or the typed text reaches the history file.
TEingabeZeileListe::~TEingabeZeileListe() {
    if (!Secret) RememberClusterText(eZeile.Text());
}

TClusterInputResult ShowClusterInputLine(const std::string& caption, const std::string& example,
                                         std::string& text, bool showMacroButton, bool secret) {
    // The inner block ends the window's life before the result is judged: the text is copied out
    // first, then the destructor writes the history, so a caller that opens the input line again
    // finds the new entry.
    int result = mrCancel;
    {
        TEingabeZeileListe window;
        window.SetCaption(caption);
        window.lbemerk.SetCaption(example);
        window.eZeile.SetText(text);
        window.btnHoleMacro.SetVisible(showMacroButton);
        window.Secret = secret;
        result = window.ShowModal();
        text = window.eZeile.Text();
    }
    if (result == mrYes) return TClusterInputResult::Macro;
    // Whatever is neither mrYes nor mrOk, such as closing the window, counts as cancel.
    return result == mrOk ? TClusterInputResult::Ok : TClusterInputResult::Cancel;
}

// ---- spot and simulation ----

TClusterSpotForm::TClusterSpotForm(bool simulation) : Simulation(simulation) {
    SetCaption(simulation ? "Cluster-Simulation" : "DXCluster");
    SetPosition(poScreenCenter);
    SetClientSize(440, 250);
    panelKopf.SetName("panelKopf");
    panelKopf.SetTag(10001);
    panelKopf.SetBevelOuter(bvNone);
    panelKopf.SetBounds(0, 0, 440, 50);
    lKopf1.SetName("lKopf1");
    lKopf1.SetTag(10003);
    lKopf1.SetCaption("DXCluster");
    lKopf1.Font().SetStyle(fsBold);
    lKopf1.SetTransparent(true);
    lKopf1.SetBounds(12, 6, 400, 18);
    lKopf2.SetName("lKopf2");
    lKopf2.SetCaption(simulation ? "ankommenden DX-Spot simulieren" : "DX-Spot senden");
    lKopf2.SetTransparent(true);
    lKopf2.SetBounds(12, 26, 400, 18);
    // One row per field keeps label and edit together: the label stands 20 above its edit and is
    // 40 wider, so the edit at top 76 with width 100 has a label at top 56 with width 140.
    struct TRow {
        TLabel* Label;
        const char* LabelName;
        const char* Caption;
        TEdit* Edit;
        const char* Name;
        int Left, Top, Width;
    };
    const TRow rows[5] = {{&lfreq, "lfreq", "QRG in KHz", &efreq, "efreq", 12, 76, 100},
                          {&lDXCall, "lDXCall", "DX-Call", &eDXCall, "eDXCall", 122, 76, 110},
                          {&lDXDE, "lDXDE", "DX de - Call", &eDXDE, "eDXDE", 242, 76, 110},
                          {&lUTC, "lUTC", "UTC", &eUTCvon, "eUTCvon", 362, 76, 66},
                          {&lAllgemein, "lAllgemein", simulation ? "Bemerkung / ANN / Talk" : "Bemerkung",
                           &eAllgemein, "eAllgemein", 12, 138, 416}};
    for (const TRow& r : rows) {
        r.Label->SetName(r.LabelName);
        r.Label->SetCaption(r.Caption);
        r.Label->SetBounds(r.Left, r.Top - 20, r.Width + 40, 18);
        r.Edit->SetName(r.Name);
        r.Edit->SetBounds(r.Left, r.Top, r.Width, 22);
    }
    // Frequency and call are forced to capitals while typing; the remark keeps the case in which
    // it was typed.
    Capitals(efreq);
    Capitals(eDXCall);
    // Own call and time are for display. The handlers take OwnCall and the clock again, so a sent
    // spot carries the time of the click on OK, not the time at which the window opened.
    eDXDE.SetEnabled(false);
    eDXDE.SetText(OwnCall);
    eUTCvon.SetEnabled(false);
    eUTCvon.SetText(UtcHHMM());
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("OK");
    BitBtn1.SetBounds(12, 206, 100, 27);
    btnAbbruch.SetName("btnAbbruch");
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetBounds(120, 206, 100, 27);
    btnAbbruch.SetModalResult(mrCancel);
    HelpOnF1(*this, ClusterMacroHelpTopic);
    ApplyColourScheme(*this);
}

Tdxsendung::Tdxsendung() : TClusterSpotForm(false) {
    SetName("dxsendung");
    BitBtn1.OnClick = BindEvent(this, &Tdxsendung::BitBtn1Click);
}

void Tdxsendung::BitBtn1Click(TObject*) {
    // Nothing is sent here: the line, cut to 255 characters, waits in SpotText until
    // ShowDxSpotSend hands it to its caller.
    SpotText = ClusterSpotSendText(OwnCall, efreq.Text(), eDXCall.Text(), eAllgemein.Text(), UtcHHMM())
                   .substr(0, 255);
    SetModalResult(mrOk);
}

Tsimulation::Tsimulation() : TClusterSpotForm(true) {
    SetName("simulation");
    BitBtn1.OnClick = BindEvent(this, &Tsimulation::BitBtn1Click);
}

void Tsimulation::BitBtn1Click(TObject*) {
    // The line is parsed and the views are refreshed while this window is still open.
    RunClusterSimulation(
        ClusterSimulationLine(OwnCall, efreq.Text(), eDXCall.Text(), eAllgemein.Text(), UtcHHMM()));
    SetModalResult(mrOk);
}

bool ShowDxSpotSend(std::string& spotText) {
    Tdxsendung window;
    // On cancel the caller's text stays as it was.
    if (window.ShowModal() != mrOk) return false;
    spotText = window.SpotText;
    return true;
}

bool ShowClusterSimulation() {
    Tsimulation window;
    return window.ShowModal() == mrOk;
}
