/*
 * Builds the dialog for one satellite record, fills its edits and takes them back on OK. The
 * constructor lays out the controls and ends with DoCreate, which runs FormCreate to copy the
 * record into the edits. OK runs ReadBack first and then CheckKeplerElements, because the check
 * reads the record and not the edits. Form and caller share that one record by reference, so it
 * must outlive the form.
 */
#include "maps/keplereing.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <memory>

// The range tests are written as "not inside the range", so a NaN, for which every comparison is
// false, is reported too.
std::vector<std::string> CheckKeplerElements(TSatelliteRec& rec) {
    std::vector<std::string> messages;
    if (TrimWhite(SatName(rec)).empty()) messages.push_back("Name : ?");
    const long double epoch = Ext(rec.Epoch);
    if (!(epoch >= 0 && epoch < 100000)) messages.push_back("Epoch Time (0..<100000) : ?");
    const long double eccentricity = Ext(rec.Eccentricity);
    // The upper bound is open because an orbit is closed only below 1: 0 (a circle) passes, 1.0
    // gives the message.
    if (!(eccentricity >= 0 && eccentricity < 1)) messages.push_back("Eccentricity (0..<1) : ?");
    const long double meanMotion = Ext(rec.MeanMotion);
    if (!(meanMotion > 0 && meanMotion <= 50)) messages.push_back("Mean Motion (>0..50) : ?");
    // This correction is why the record comes in non-const. A rate of exactly 1 and negative rates
    // stay as they are.
    if (Ext(rec.DecayRate) > 1) SetExt(rec.DecayRate, 0);
    if (rec.EpochRev <= 0) messages.push_back("Epoch Rev (>0..) : ?");
    return messages;
}

Tsatkepler::Tsatkepler(TSatelliteRec& rec) : FRec(rec) {
    SetName("satkepler");
    SetCaption("Kepler-Daten");
    SetClientSize(420, 470);
    SetPosition(poScreenCenter);
    // The form sees keys before the focused edit does, so Esc works from every field.
    SetKeyPreview(true);

    panelCaption1.SetName("panelCaption1");
    panelCaption1.SetBounds(0, 0, 420, 30);
    lCaption1.SetName("lCaption1");
    lCaption1.SetCaption("SAT");
    lCaption1.Font().SetStyle(fsBold);
    lCaption1.SetBounds(10, 6, 100, 18);
    panelCaption2.SetName("panelCaption2");
    panelCaption2.SetBounds(0, 30, 420, 26);
    lCaption2.SetName("lCaption2");
    lCaption2.SetCaption("\xC4ndern der Keplerdaten");
    lCaption2.SetBounds(10, 4, 300, 18);

    panelAllgemein.SetName("panelAllgemein");
    panelAllgemein.SetBounds(0, 56, 420, 364);
    // The row order fixes both the place on the panel and the index in Labels. That array has
    // twelve places, so a further row needs a larger one.
    struct {
        TkdEdit* Edit;
        const char* Name;
        const char* Label;
        kdeditdatatype Type;
        const char* Mask;
    } const fields[] = {
        {&ename, "ename", "Satellite:", dtString, ""},
        {&esatet, "esatet", "Epoch Time:", dtExtended, "######.############"},
        {&esatincl, "esatincl", "Inclination:", dtExtended, "######.########"},
        {&esatraan, "esatraan", "RA of Node:", dtExtended, "######.########"},
        {&esatecc, "esatecc", "Eccentricity:", dtExtended, "######.########"},
        {&esatargp, "esatargp", "Arg of Perigee:", dtExtended, "######.########"},
        {&esatma, "esatma", "Mean Anomaly:", dtExtended, "######.########"},
        {&esatmm, "esatmm", "Mean Motion:", dtExtended, "######.##########"},
        {&esatemm, "esatemm", "Decay Rate:", dtExtended, "######.############"},
        {&esatuml, "esatuml", "Epoch Rev:", dtLongint, "########"},
        {&esataa, "esataa", "AA:", dtExtended, "######.########"},
        {&esatda, "esatda", "DA:", dtExtended, "######.########"},
    };
    // Row i starts at 12 + 29 * i; the last one (i = 11) at 331 ends at 355, inside the panel's
    // height of 364.
    int top = 12;
    for (size_t i = 0; i < std::size(fields); ++i) {
        const auto& f = fields[i];
        auto label = std::make_unique<TLabel>(&panelAllgemein);
        label->SetCaption(f.Label);
        label->SetBounds(16, top + 4, 130, 18);
        // Labels only points at the label, FLabels owns it. The move hands over ownership without
        // moving the label, so the pointer stays valid.
        Labels[i] = label.get();
        FLabels.push_back(std::move(label));
        f.Edit->SetName(f.Name);
        f.Edit->SetDataType(f.Type);
        if (*f.Mask != 0) f.Edit->SetPictureMask(f.Mask);
        f.Edit->SetMaxLength(f.Type == dtString ? 30 : 0);
        f.Edit->SetBounds(150, top, 250, 24);
        top += 29;
    }

    panelButtons.SetName("panelButtons");
    panelButtons.SetBounds(0, 420, 420, 50);
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("OK");
    BitBtn1.SetBounds(110, 11, 95, 28);
    BitBtn1.OnClick = BindEvent(this, &Tsatkepler::BitBtn1Click);
    BitBtn2.SetName("BitBtn2");
    BitBtn2.SetCaption("Abbruch");
    BitBtn2.SetBounds(215, 11, 95, 28);
    // No ReadBack here, so what was typed since the last OK is dropped.
    BitBtn2.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    OnKeyDown = BindEvent(this, &Tsatkepler::FormKeyDown);
    OnCreate = BindEvent(this, &Tsatkepler::FormCreate);
    // Must stay last: FormCreate needs OnCreate bound and the data types of the edits set.
    DoCreate();
}

void Tsatkepler::FormCreate(TObject*) {
    ApplyColourScheme(*this);
    ename.SetValue(SatName(FRec));
    esatet.SetValue(Ext(FRec.Epoch));
    esatincl.SetValue(Ext(FRec.Inclination));
    esatraan.SetValue(Ext(FRec.RaNode));
    esatecc.SetValue(Ext(FRec.Eccentricity));
    esatargp.SetValue(Ext(FRec.ArgPerigee));
    esatma.SetValue(Ext(FRec.MeanAnomaly));
    esatmm.SetValue(Ext(FRec.MeanMotion));
    esatemm.SetValue(Ext(FRec.DecayRate));
    esatuml.SetValue(FRec.EpochRev);
    esataa.SetValue(Ext(FRec.AttitudeRa));
    esatda.SetValue(Ext(FRec.AttitudeDec));
}

void Tsatkepler::ReadBack() {
    std::string name;
    ename.GetValue(name);
    SetSatName(FRec, name);
    // Only the floating-point elements fit this table; name and revolution number have other types
    // and are read separately.
    const std::pair<TkdEdit*, TExtended80*> reals[] = {
        {&esatet, &FRec.Epoch},         {&esatincl, &FRec.Inclination}, {&esatraan, &FRec.RaNode},
        {&esatecc, &FRec.Eccentricity}, {&esatargp, &FRec.ArgPerigee},  {&esatma, &FRec.MeanAnomaly},
        {&esatmm, &FRec.MeanMotion},    {&esatemm, &FRec.DecayRate},    {&esataa, &FRec.AttitudeRa},
        {&esatda, &FRec.AttitudeDec},
    };
    for (const auto& [edit, field] : reals) {
        // Starts at 0, so a defined value is stored even if the edit supplies none.
        long double value = 0;
        edit->GetValue(value);
        SetExt(*field, value);
    }
    int32_t revolution = 0;
    esatuml.GetValue(revolution);
    FRec.EpochRev = revolution;
}

void Tsatkepler::BitBtn1Click(TObject*) {
    ReadBack();
    const std::vector<std::string> messages = CheckKeplerElements(FRec);
    // Each failing check gets its own box, and the form stays open for another try.
    for (const std::string& message : messages)
        ShowInfo(message);
    if (messages.empty()) SetModalResult(mrOk);
}

void Tsatkepler::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Clearing the key keeps the focused edit from handling Esc as well.
        Key = 0;
        SetModalResult(mrCancel);
    }
}
