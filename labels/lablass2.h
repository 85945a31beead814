// The label assistant, step 2 (TLabelAssi2): label sheet or single card, the sheet or card assigned,
// and the new design bound to the current logbook.
#pragma once

#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls3.h"

#include <string>

class TLabelAssi2 : public TForm {
public:
    // The design created by step 1.
    TLabelAssi2(const std::string& group, const std::string& name);
    ~TLabelAssi2() override;

    TSpeedButton btnAbbrechen{this};
    TSpeedButton btnZurueck{this};
    TSpeedButton btnWeiter{this};
    TSpeedButton btnEnde{this};
    TPanel Label{this};
    TLabel lText1{&Label};
    TLabel lText2{&Label};
    TRadioButton btnRadioEtikette{&Label};
    TRadioButton btnRadioKarte{&Label};
    TLabel lText3{&Label};
    TLabel lText4{&Label};
    TLabel lText5{&Label};
    TButton btnZuordnen{&Label};
    TLabel lEtikette{&Label};
    TLabel lKarte{&Label};
    TPanel BlattUntergrund{&Label};
    TPanel Blatt{&BlattUntergrund};
    TPaintBox BlattBox{&Blatt};
    TPanel Karteuntergrund{&Label};
    TPanel Karte{&Karteuntergrund};

    void btnWeiterClick(TObject* Sender);
    void btnZurueckClick(TObject* Sender);
    void btnAbbrechenClick(TObject* Sender);
    void btnRadioEtiketteClick(TObject* Sender);
    void btnRadioKarteClick(TObject* Sender);
    void btnZuordnenClick(TObject* Sender);
    void BlattBoxPaint(TObject* Sender);

    static TLabelAssi2* Active;

private:
    std::string FGroup;
    std::string FName;
};
