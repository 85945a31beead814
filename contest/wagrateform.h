// The window of the WAG rate evaluation ("Auswertung / Contest-Strategie"): the bar chart of QSOs and
// new multipliers per contest hour (wagrate.h) above an OK button. Opened from the WAG logging window.
#pragma once

#include "contest/wagrate.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

class Twagauswertungform : public TForm {
public:
    // dateFrom: the first contest day of the log in the header buffer; the log's QSO file is open.
    explicit Twagauswertungform(int32_t dateFrom);

    TPaintBox Chart{this};
    TPanel Panel1{this};
    TButton btnOK{&Panel1};

    void FormCreate(TObject* Sender);
    void ChartPaint(TObject* Sender);
    void Panel1Resize(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    const TWagRateCount& Count() const { return FCount; }
    const TWagRateChart& ChartModel() const { return FChart; }

private:
    int32_t FDateFrom;
    TWagRateCount FCount;
    TWagRateChart FChart;
};

// Opens the evaluation for the log in the header and QSO file buffers; without a first contest day
// only the message "Der Beginn des Contestes wurde nicht angegeben.". The window's bounds are kept in
// WagRateWindowBounds() between openings.
void ShowWagRateEvaluation();
