// "Clustersetup": the dialog in which the operator edits the cluster setup record "QVCS", the telnet
// host list "telnet.csv" and the macro file. The mapping between record and controls lives in plain
// functions so that it can be checked without the window.
#pragma once

#include "cluster/clustersetup.h"
#include "platform/vcl/colourctrls.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Page numbers on entry: 0 "Allg.", 1 "Macro", 2 "Anzeige", 3 "Band/Mode", 4 "Suche", 5 "Farbe",
// 6 "Alarmart", 7 "Alarmmeld.", 8 "AlarmDX", 9 "TNC", 10 "TNC-Init.", 11 "TNC-Deinit.", 12 "Telnet",
// 13 "Telnet-Adress.", 14 "Telnet-Init.". On return: the position of the last sheet shown.
void ShowClusterSetup(int32_t& page);

// The acoustic alarm choice: 0 "keiner", 1 "CW", 2 "Stimme".
int AlarmSoundChoiceOf(const TClusterSetupRec& rec);
void SetAlarmSoundChoice(TClusterSetupRec& rec, int choice);
// The ticker choice: 0 "DX-Spots", 1 "Monitor", 2 "Alarm".
int TickerChoiceOf(const TClusterSetupRec& rec);
void SetTickerChoice(TClusterSetupRec& rec, int choice);

// The connection settings whose change offers a reconnect.
struct TClusterConnectionValues {
    uint8_t FastPortAccess = 0, Telnet1On = 0, Telnet2On = 0, TncOff = 0;
    std::string Telnet1Host, Telnet2Host;
    bool operator==(const TClusterConnectionValues&) const = default;
};
TClusterConnectionValues ClusterConnectionValuesOf(const TClusterSetupRec& rec);
// Whether any cluster channel is connected.
bool AnyClusterChannelOpen();
// After "OK" with changed connection settings: asks and reconnects on yes. True when asked.
bool OfferClusterReconnect();

// ---- the window ----

constexpr int ClusterSetupHelpTopic = 500100001;
constexpr int ClusterSetupBands = 17;

class TClustersetup : public TForm {
public:
    TClustersetup();
    ~TClustersetup() override;
    // The dialog while it exists.
    static inline TClustersetup* Active = nullptr;

    TPanel panelCaption1{this};
    TLabel lCaption1{&panelCaption1};
    TPanel panelMenue{this};
    std::array<std::unique_ptr<TLabel>, 5> MenuGroups;
    std::array<std::unique_ptr<TPanel>, 15> MenuPanels; // Tag 1001..1015
    TPageControl pages{this};
    // Sheets in the order of the page control.
    TTabSheet tsAllg{&pages}, tsAnzeige{&pages}, tsBandMode{&pages}, tsSuche{&pages}, tsFarbe{&pages},
        tsAlarmart{&pages}, tsAlarmmeld{&pages}, tsAlarmDX{&pages}, tsTNC{&pages}, tsTNCInit{&pages},
        tsTNCDeinit{&pages}, tsTelnet{&pages}, tsTelnetAdress{&pages}, tsTelnetInit{&pages}, tsMacro{&pages};
    TPanel panelButtons{this};
    TButton btnuebernahme{&panelButtons};
    TButton btnok{&panelButtons};
    TButton btnabbruch{&panelButtons};
    TButton BitBtn1{&panelButtons};

    // "Allg."
    TCheckBox eTNC_2{&tsAllg}, eTelnet1_2{&tsAllg}, eTelnet2_2{&tsAllg}, eeuropa{&tsAllg};
    TRadioGroup rAbsender{&tsAllg};
    TCheckBox estartauto{&tsAllg}, ehintergrund{&tsAllg};
    // "Anzeige"
    TLabel lWiederholung{&tsAnzeige}, lZeichneZeit{&tsAnzeige};
    TEdit eWiederholung{&tsAnzeige}, eZeichneZeit{&tsAnzeige};
    TCheckBox eTNCecho{&tsAnzeige}, eAnzeigeTNCTelnet{&tsAnzeige};
    TRadioGroup eklein{&tsAnzeige}, rKleinReihenfolge{&tsAnzeige};
    // "Band/Mode" and "AlarmDX"
    TCheckBox ecw{&tsBandMode}, essb{&tsBandMode}, ertty{&tsBandMode};
    std::array<std::unique_ptr<TCheckBox>, ClusterSetupBands> eBand;
    TCheckBox eacw{&tsAlarmDX}, eassb{&tsAlarmDX}, eartty{&tsAlarmDX};
    std::array<std::unique_ptr<TCheckBox>, ClusterSetupBands> eaBand;
    // "Suche"
    std::array<std::unique_ptr<TEdit>, 20> kdEdits;
    // "Farbe"
    TButton btnSchriftMonitor{&tsFarbe}, btnSchriftANN{&tsFarbe}, btnSchriftDX{&tsFarbe},
        btnSchriftAlarm{&tsFarbe};
    TLabel lschriftMonitor{&tsFarbe}, lschriftann{&tsFarbe}, lschriftdx{&tsFarbe}, lschriftAlarm{&tsFarbe};
    TPanel pFarbeMonitor{&tsFarbe}, pFarbeAlarm{&tsFarbe}, pFarbeSonst{&tsFarbe}, pFarbeUntergrund{&tsFarbe};
    TLabel lSchriftFNormal{&pFarbeMonitor}, lSchriftFAlarm{&pFarbeMonitor}, lSchriftFDX{&pFarbeMonitor},
        lSchriftFANN{&pFarbeMonitor}, lSchriftFAAlarm{&pFarbeAlarm}, lSchriftFDDX{&pFarbeSonst};
    TButton btnFarbenStandard{&tsFarbe};
    TCheckBox eLinienMonitor{&tsFarbe}, eLinienAlle{&tsFarbe};
    // "Alarmart"
    TRadioGroup eakustisch{&tsAlarmart};
    // "Alarmmeld."
    TGroupBox gAlarmDx{&tsAlarmmeld};
    TRadioButton rdxjeder{&gAlarmDx}, rdxnichtgearbeitet{&gAlarmDx}, rdxnichtbandg{&gAlarmDx},
        rdxnichtbandb{&gAlarmDx}, rdxnichtbandmodeg{&gAlarmDx}, rdxnichtbandmodeb{&gAlarmDx};
    TCheckBox ealarmiota{&tsAlarmmeld}, ealarmsuche{&tsAlarmmeld}, ealarmtalk{&tsAlarmmeld},
        ealarmlocal{&tsAlarmmeld}, ealarmall{&tsAlarmmeld}, ealarmwwv{&tsAlarmmeld};
    // "TNC"
    TCheckBox eTNCnutzen{&tsTNC};
    TLabel lPort{&tsTNC}, lBaud{&tsTNC}, lParity{&tsTNC}, lHandshake{&tsTNC}, lDatenbit{&tsTNC},
        lStopbit{&tsTNC};
    TComboBox comboPort{&tsTNC}, comboBaud{&tsTNC}, comboParity{&tsTNC}, comboHandshake{&tsTNC},
        comboDatenbit{&tsTNC}, comboStopbit{&tsTNC};
    TGroupBox gZugriff{&tsTNC};
    TRadioButton rcommfast{&gZugriff}, rcommslow{&gZugriff};
    // "TNC-Init." / "TNC-Deinit."
    std::array<std::unique_ptr<TEdit>, 18> kdEditi, kdEditd;
    // "Telnet"
    TCheckBox eTelnet1{&tsTelnet}, eTelnet2{&tsTelnet};
    TComboBox eTelnetHost1{&tsTelnet}, eTelnetHost2{&tsTelnet};
    // "Telnet-Adress."
    TListBox eTelnetList{&tsTelnetAdress};
    TLabel lTelnetCall{&tsTelnetAdress}, lTelnetAdresse{&tsTelnetAdress}, lTelnetBem{&tsTelnetAdress};
    TEdit eTelnetCall{&tsTelnetAdress}, eTelnetAdresse{&tsTelnetAdress}, eTelnetBem{&tsTelnetAdress};
    TButton btnTelnetNeu{&tsTelnetAdress}, btnTelnetAendern{&tsTelnetAdress},
        btnTelnetLoeschen{&tsTelnetAdress}, btnTelnetSpeichern{&tsTelnetAdress};
    // "Telnet-Init." (login lines: shown masked)
    TLabel lTelnetInit1{&tsTelnetInit}, lTelnetInit2{&tsTelnetInit};
    std::array<std::unique_ptr<TEdit>, 20> kdEditt;
    // "Macro"
    TMemo memo{&tsMacro};

    // The record as read and as it will be written.
    TClusterSetupRec Rec{};
    TClusterConnectionValues ReadValues;
    bool FileOpen = false;

    void FormCreate(TObject* Sender);
    void btnuebernahmeClick(TObject* Sender);
    void btnabbruchClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void MenuPanelClick(TObject* Sender);
    void MenuPanelEnter(TObject* Sender);
    void pagesChange(TObject* Sender);
    void DisplayBoxClick(int box); // 0 cw, 1 ssb, 2 rtty, 3.. bands
    void eTNCnutzenClick(TObject* Sender);
    void eTNC_2Click(TObject* Sender);
    void eTelnet1Click(TObject* Sender);
    void eTelnet2Click(TObject* Sender);
    void eTelnet1_2Click(TObject* Sender);
    void eTelnet2_2Click(TObject* Sender);
    void btnTelnetNeuClick(TObject* Sender);
    void btnTelnetAendernClick(TObject* Sender);
    void btnTelnetLoeschenClick(TObject* Sender);
    void btnTelnetSpeichernClick(TObject* Sender);
    // The host lists of the sheet "Telnet" offer the address list as it is now, each keeping its text.
    void RefillTelnetHostLists();
    void FontButtonClick(int which);    // 0 monitor, 1 ANN/WWV, 2 DX, 3 alarm
    void ColourClick(uint32_t& colour); // a colour of ClusterDisplayColours
    void btnFarbenStandardClick(TObject* Sender);
    // Shows the sheet of an entry page number (0..14, see ShowClusterSetup); others keep the first.
    void ShowEntryPage(int32_t page);
    // The entry page number of the sheet shown.
    int32_t ShownEntryPage() const;
    void ShowFontsAndColours();

private:
    void BuildControls();
    void LoadControls();
    void TakeControls();
    bool FSaving = false;
};
