// "Quorvante - Datenabgleich": the maintenance window of the current logbook. One run reconciles the
// QSOs with the reference data (both passes, with a graphic display of the QSOs), rebuilds the
// statistics and renumbers the QSOs, each when ticked; or it takes the last reconciliation back.
#pragma once

#include "components/progressadapters.h"
#include "exchange/importdef.h"
#include "exchange/reconcile.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "stats/statupkeep.h"

#include <array>
#include <cstdint>
#include <memory>

class QImage;

constexpr int32_t ReconcileHelpTopic = 300050005;

// The bytes of the project record's field-role table for the logbook's format, filled when the CALL
// entry (byte 2386) is 0. True when something was filled.
bool FillFieldRoleTable(uint8_t* project);

class TAktualisierenForm : public TForm, public TReconcileDisplay, public TStatisticsRebuildDisplay {
public:
    TAktualisierenForm();
    ~TAktualisierenForm() override;

    TPanel panelTitel{this};
    TLabel lTitel{&panelTitel};
    TLabel lQuorvanteFuer{&panelTitel};
    TLabel lHauptmenue{&panelTitel};
    TCheckBox cbAbgleich{this};
    TLabel lAbgleich2{this};
    TCheckBox eName{this};
    TCheckBox eQTH{this};
    TCheckBox eLocator{this};
    TCheckBox eDOK{this};
    TCheckBox eDXCC{this};
    TCheckBox eWAZ{this};
    TCheckBox eITU{this};
    TCheckBox eWAE{this};
    TCheckBox eLDK{this};
    TCheckBox eVierstellig{this};
    TCheckBox eDXCCAbfrage{this};
    TLabel lDXCCAbfrage2{this};
    TCheckBox eMenue{this};
    TCheckBox eLDOK{this};
    TCheckBox cbStatistik{this};
    TCheckBox cbNummerierung{this};
    TLabel lNummerierungBeendet{this};
    TCheckBox cbRuecknahme{this};
    TLabel lStatus{this};
    TButton btnStart{this};
    TButton btnStop{this};
    TButton btnSchliessen{this};
    TButton btnHilfe{this};
    TLabel lFortschritt{this};
    TProgressBar ProgressBar1{this};
    TPanel panelGrafik{this};
    TPaintBox imgGrafik{&panelGrafik};
    TLabel lLegendeQso{&panelGrafik};
    TLabel lLegende1{&panelGrafik};
    TLabel lLegendeGeaendert{&panelGrafik};
    TLabel lLegende2{&panelGrafik};
    TLabel lGrafikVerbergen{this};
    TPanel panelStatistik{this};
    std::array<TLabel, 9> lStatTitel{TLabel{&panelStatistik}, TLabel{&panelStatistik}, TLabel{&panelStatistik},
                                     TLabel{&panelStatistik}, TLabel{&panelStatistik}, TLabel{&panelStatistik},
                                     TLabel{&panelStatistik}, TLabel{&panelStatistik}, TLabel{&panelStatistik}};
    std::array<TLabel, 9> lStatZahl{TLabel{&panelStatistik}, TLabel{&panelStatistik}, TLabel{&panelStatistik},
                                    TLabel{&panelStatistik}, TLabel{&panelStatistik}, TLabel{&panelStatistik},
                                    TLabel{&panelStatistik}, TLabel{&panelStatistik}, TLabel{&panelStatistik}};

    TForm* MainWindow = nullptr;
    int32_t BlockSize = 5;
    int32_t QsoCountShown = 0;
    int32_t Changes = 0;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void cbAbgleichClick(TObject* Sender);
    void cbRuecknahmeClick(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void btnSchliessenClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    void lHauptmenueClick(TObject* Sender);
    void lGrafikVerbergenClick(TObject* Sender);
    void imgGrafikPaint(TObject* Sender);

    TReconcileChoices Choices() const;
    // The twelve stored options in the order of ReconcileSetupOffsets.
    std::array<TCheckBox*, 12> StoredBoxes();
    void StoreOptions();
    void PrepareDisplay();

    // TReconcileDisplay
    int32_t DisplayWidth() const override { return 1000; }
    int32_t DisplayHeight() const override { return 500; }
    void FillBlock(int32_t left, int32_t top, int32_t size, int32_t colour) override;
    void DisplayRepaint() override;
    // TStatisticsRebuildDisplay
    bool StopsOnCancel() const override { return true; }
    void Start(int32_t qsoCount) override;
    void Progress(int32_t count, const TNewEntityCounters& counters) override;
    void Finish(int32_t count, const TNewEntityCounters& counters) override;

private:
    // The display's picture: each block is drawn into it once, and a paint shows the picture.
    std::unique_ptr<QImage> Picture;
    // A repaint per QSO would cost more than the run: the display is shown at the progress's pace.
    TProgressPace DisplayPace;
    void ShowPicture();
    TProgressBarAdapter Bar{ProgressBar1};
    TProgressLabelAdapter Label{lFortschritt};
    TStatisticsRebuildDisplay* (*PreviousRebuildHook)() = nullptr;
    void ShowCounters(const TNewEntityCounters& counters);
};

// Creates the window over the main window (taking its place and state), shows it modally and hands
// its place back.
void ShowDataReconciliation(TForm* mainWindow);
