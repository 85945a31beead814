// The windows of the macros, the input line, the spot to send and the simulation (clustermakro.h).
#pragma once

#include "cluster/clustermakro.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <string>

constexpr int ClusterMacroHelpTopic = 500100001;
constexpr int ClusterInputHelpTopic = 200040008;

class TClusterMacros : public TForm {
public:
    explicit TClusterMacros(TClusterChannel channel);
    TListBox Liste{this};
    TButton BitBtn1{this}; // "Senden"
    TButton BitBtn2{this}; // "Abbruch"
    TClusterChannel Channel;
    void BitBtn1Click(TObject* Sender);
};

class TEingabeZeileListe : public TForm {
public:
    TEingabeZeileListe();
    ~TEingabeZeileListe() override;
    TComboBox eZeile{this};
    TLabel lbemerk{this};
    TSpeedButton btnHoleMacro{this};
    TButton BitBtn2{this}; // "OK"
    TButton BitBtn1{this}; // "Abbruch"
    // Input typed while the node asks for a password stays out of the history.
    bool Secret = false;
};

// Tdxsendung and Tsimulation share their controls.
class TClusterSpotForm : public TForm {
public:
    explicit TClusterSpotForm(bool simulation);
    TPanel panelKopf{this};
    TLabel lKopf1{&panelKopf};
    TLabel lKopf2{&panelKopf};
    TLabel lfreq{this}, lDXCall{this}, lDXDE{this}, lUTC{this}, lAllgemein{this};
    TEdit efreq{this};
    TEdit eDXCall{this};
    TEdit eDXDE{this};
    TEdit eUTCvon{this};
    TEdit eAllgemein{this};
    TButton BitBtn1{this};    // "OK"
    TButton btnAbbruch{this}; // "Abbrechen"
    bool Simulation;
};

class Tdxsendung : public TClusterSpotForm {
public:
    Tdxsendung();
    std::string SpotText;
    void BitBtn1Click(TObject* Sender);
};

class Tsimulation : public TClusterSpotForm {
public:
    Tsimulation();
    void BitBtn1Click(TObject* Sender);
};
