#include "contest/contestedit.h"

#include "components/globrout.h"
#include "contest/contestframe.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int LabelLeft = 8;
constexpr int FieldLeft = 100;
constexpr int RowHeight = 28;
constexpr int FirstRow = 36;

int RowTop(int row) {
    return FirstRow + row * RowHeight;
}

void SetupLabel(TLabel& label, const char* name, const std::string& caption, int left, int row, int width) {
    label.SetName(name);
    label.SetCaption(caption);
    label.SetBounds(left, RowTop(row) + 3, width, 16);
}

void SetupEdit(TkdEdit& edit, const char* name, int maxLength, int left, int row, int width) {
    edit.SetName(name);
    edit.SetMaxLength(maxLength);
    edit.SetBounds(left, RowTop(row), width, 21);
}

std::string EditText(TkdEdit& edit) {
    std::string text;
    edit.GetValue(text);
    return text;
}

void SelectRowOfText(TComboBox& box, const std::string& text) {
    const auto& items = box.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) box.SetItemIndex(static_cast<int>(i));
}

std::string SelectedText(const TComboBox& box) {
    const int i = box.ItemIndex();
    return i >= 0 && i < static_cast<int>(box.Items().size()) ? box.Items()[static_cast<size_t>(i)]
                                                              : std::string();
}

float EditFrequency(TkdEdit& edit) {
    float value = 0;
    edit.GetValue(value);
    return value;
}

} // namespace

Teingabecontstd2::Teingabecontstd2() {
    SetName("eingabecontstd2");
    SetCaption("QSO \xE4ndern");
    SetClientSize(470, 338);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);

    lnummer.SetName("lnummer");
    lnummer.SetBounds(LabelLeft, 10, 200, 16);
    lnummer.Font().SetStyle(fsBold);

    SetupLabel(lcall, "lcall", "Call", LabelLeft, 0, 88);
    SetupEdit(eCall, "eCall", 14, FieldLeft, 0, 120);
    SetupLabel(lcall2, "lcall2", "Call2", 240, 0, 50);
    SetupEdit(eCall2, "eCall2", 14, 300, 0, 120);

    SetupLabel(lrsts, "lrsts", "RST s", LabelLeft, 1, 88);
    SetupEdit(eRSTs1, "eRSTs1", 3, FieldLeft, 1, 40);
    SetupEdit(eRSTs2, "eRSTs2", 21, 145, 1, 100);
    SetupEdit(eRSTs3, "eRSTs3", 21, 250, 1, 100);
    SetupEdit(eRSTs4, "eRSTs4", 21, 355, 1, 100);
    SetupLabel(lrstr, "lrstr", "RST r", LabelLeft, 2, 88);
    SetupEdit(eRSTr1, "eRSTr1", 12, FieldLeft, 2, 40);
    SetupEdit(eRSTr2, "eRSTr2", 21, 145, 2, 100);
    SetupEdit(eRSTr3, "eRSTr3", 21, 250, 2, 100);
    SetupEdit(eRSTr4, "eRSTr4", 21, 355, 2, 100);

    SetupLabel(lmode, "lmode", "Mode", LabelLeft, 3, 88);
    combomode.SetName("combomode");
    combomode.SetStyle(csDropDownList);
    combomode.SetBounds(FieldLeft, RowTop(3), 100, 21);
    SetupLabel(lband, "lband", "Band", 240, 3, 50);
    comboband.SetName("comboband");
    comboband.SetStyle(csDropDownList);
    comboband.SetBounds(300, RowTop(3), 100, 21);

    SetupLabel(ldatum, "ldatum", "Datum", LabelLeft, 4, 88);
    SetupEdit(eDatum, "eDatum", 10, FieldLeft, 4, 100);
    SetupLabel(lzeit, "lzeit", "Zeit", 240, 4, 50);
    SetupEdit(ezeit, "ezeit", 14, 300, 4, 80);

    SetupLabel(lQSLw, "lQSLw", "&QSL s", LabelLeft, 5, 88);
    SetupEdit(eQSLw, "eQSLw", 1, FieldLeft, 5, 30);
    eQSLw.SetDataType(dtChar);
    SetupLabel(lqslr, "lqslr", "QSL r", 150, 5, 50);
    SetupEdit(eqslr, "eqslr", 1, 200, 5, 30);
    eqslr.SetDataType(dtChar);
    SetupLabel(lMulti, "lMulti",
               "Pr\xE4"
               "fix",
               240, 5, 50);
    SetupEdit(eMulti, "eMulti", 6, 300, 5, 80);

    SetupLabel(lname, "lname", "Name", LabelLeft, 6, 88);
    SetupEdit(eName, "eName", 25, FieldLeft, 6, 220);
    SetupLabel(lqth, "lqth", "QTH", LabelLeft, 7, 88);
    SetupEdit(eQTH, "eQTH", 25, FieldLeft, 7, 220);
    SetupLabel(lfreq, "lfreq", "Frequenz", LabelLeft, 8, 88);
    eFreq.SetName("eFreq");
    eFreq.SetDataType(dtSingle);
    eFreq.SetPictureMask("#####,####");
    eFreq.SetBounds(FieldLeft, RowTop(8), 100, 21);

    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("Beenden [ESC]");
    BitBtn1.SetBounds(165, RowTop(9) + 8, 140, 27);

    FTabOrder = {&eCall,  &eCall2,    &eRSTs1,    &eRSTs2, &eRSTs3,  &eRSTr1, &eRSTr2,
                 &eRSTr3, &combomode, &comboband, &eDatum, &ezeit,   &eQSLw,  &eqslr,
                 &eMulti, &eName,     &eQTH,      &eFreq,  &BitBtn1, &eRSTs4, &eRSTr4};
    for (size_t i = 1; i < FTabOrder.size(); ++i)
        QWidget::setTabOrder(FTabOrder[i - 1]->Handle(), FTabOrder[i]->Handle());

    // Every field but name and QTH takes upper case.
    for (TkdEdit* edit : {&eCall, &eCall2, &eRSTs1, &eRSTs2, &eRSTs3, &eRSTs4, &eRSTr1, &eRSTr2, &eRSTr3,
                          &eRSTr4, &eDatum, &ezeit, &eQSLw, &eqslr, &eMulti, &eFreq})
        edit->OnKeyPress = [](TObject*, char& Key) { Key = UpperCaseDe(std::string(1, Key))[0]; };
    for (TControl* control : FTabOrder)
        if (control != &BitBtn1) control->OnKeyDown = BindEvent(this, &Teingabecontstd2::eCallKeyDown);
    BitBtn1.OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
        if (Key != VK_RETURN) return;
        Key = 0;
        BitBtn1.Click();
    };
    BitBtn1.OnClick = BindEvent(this, &Teingabecontstd2::BitBtn1Click);
    eQSLw.OnClick = BindEvent(this, &Teingabecontstd2::eQSLwClick);
    eQSLw.OnEnter = BindEvent(this, &Teingabecontstd2::eQSLwClick);
    eqslr.OnChange = BindEvent(this, &Teingabecontstd2::eqslrChange);
    eFreq.OnExit = BindEvent(this, &Teingabecontstd2::eFreqExit);
    comboband.OnChange = BindEvent(this, &Teingabecontstd2::combobandChange);
    combomode.OnChange = BindEvent(this, &Teingabecontstd2::combomodeChange);
    OnKeyDown = BindEvent(this, &Teingabecontstd2::FormKeyDown);
    OnClose = BindEvent(this, &Teingabecontstd2::FormCloseQuery);
    DoCreate();
}

TControl* NextFocusableInOrder(const std::vector<TControl*>& order, const TControl* from) {
    const auto canFocus = [](const TControl* c) { return c->Enabled() && c->Visible(); };
    const auto at = std::find(order.begin(), order.end(), from);
    if (at != order.end())
        for (auto it = at + 1; it != order.end(); ++it)
            if (canFocus(*it)) return *it;
    for (TControl* c : order)
        if (canFocus(c)) return c;
    return nullptr;
}

TControl* Teingabecontstd2::NextTabStop(const TControl* from) const {
    return NextFocusableInOrder(FTabOrder, from);
}

void Teingabecontstd2::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    if (TControl* next = NextTabStop(dynamic_cast<TControl*>(Sender))) next->SetFocus();
}

void Teingabecontstd2::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Its exit event would not run when the dialog closes.
    if (eFreq.Focused()) eFreqExit(&eFreq);
    Key = 0;
    Close();
}

void Teingabecontstd2::FormCloseQuery(TObject*, TCloseAction&) {
    // The caller takes the fields back however the dialog was closed.
    SetModalResult(mrOk);
}

void Teingabecontstd2::BitBtn1Click(TObject*) {
    Close();
}

void Teingabecontstd2::eQSLwClick(TObject*) {
    eQSLw.SetSelStart(0);
    eQSLw.SetSelLength(10);
}

void Teingabecontstd2::eqslrChange(TObject*) {
    eqslr.SetSelStart(0);
    eqslr.SetSelLength(10);
}

void Teingabecontstd2::eFreqExit(TObject*) {
    const char band = BandTextToBandCode(SelectedText(comboband));
    double mhz = FrequencyOfInput(false, EditFrequency(eFreq));
    if (LogFrequencyToBandMetres(mhz) == 0) {
        mhz = FrequencyOfBandText(BandCodeToText(band, false));
    } else {
        const char frequencyBand = LogFrequencyToBandCode(mhz);
        if (frequencyBand != band) {
            SyncingBand = true;
            const auto& items = comboband.Items();
            for (size_t i = 0; i < items.size(); ++i)
                if (BandTextToBandCode(items[i]) == frequencyBand)
                    comboband.SetItemIndex(static_cast<int>(i));
            SyncingBand = false;
        }
    }
    eFreq.SetValue(static_cast<float>(mhz));
}

void Teingabecontstd2::combobandChange(TObject*) {
    if (SyncingBand) return;
    SyncingBand = true;
    if (comboband.ItemIndex() >= 0) {
        const char band = BandTextToBandCode(SelectedText(comboband));
        // A frequency that already lies in the chosen band stays.
        if (LogFrequencyToBandCode(EditFrequency(eFreq)) != band)
            eFreq.SetValue(static_cast<float>(FrequencyOfBandText(BandCodeToText(band, false))));
    }
    SyncingBand = false;
}

void Teingabecontstd2::combomodeChange(TObject*) {
    const std::string mode = SelectedText(combomode);
    for (TkdEdit* edit : {&eRSTs1, &eRSTr1}) {
        const std::string report = EditText(*edit);
        const std::string changed = ReportForEditedMode(report, mode);
        if (changed != report) edit->SetValue(changed);
    }
}

std::string ReportForEditedMode(const std::string& report, const std::string& mode) {
    std::string text = report;
    if (mode == "CW") {
        if (text.size() >= 3 && text[2] == ' ')
            text[2] = '9';
        else if (text.size() == 2)
            text += '9';
    } else if (mode == "SSB" || mode == "FM") {
        if (text.size() >= 3 && text[2] == '9') text[2] = ' ';
    }
    return text;
}

void FillContestQsoEdit(Teingabecontstd2& d, const TContestDefinition& definition,
                        const TContestLayout& layout, int32_t serial, const TContestQsoEdit& edit) {
    const bool twoCall = definition.TwoCallMode != 0;
    // The lists first: positioning them runs their change events, which must not rewrite the stored
    // reports and frequency. A mode or band the definition does not list stays choosable, so taking
    // the fields back never loses it.
    std::vector<std::string> modes = definition.ModeNames;
    if (!edit.Mode.empty() && std::find(modes.begin(), modes.end(), edit.Mode) == modes.end())
        modes.push_back(edit.Mode);
    d.combomode.SetItems(modes);
    d.combomode.SetItemIndex(-1);
    SelectRowOfText(d.combomode, edit.Mode);
    std::string bands = definition.Bands;
    if (edit.Band != 0 && bands.find(edit.Band) == std::string::npos) bands += edit.Band;
    std::vector<std::string> bandTexts;
    for (char band : bands)
        if (band != 0) bandTexts.push_back(BandCodeToText(band, false));
    d.SyncingBand = true;
    d.comboband.SetItems(bandTexts);
    d.comboband.SetItemIndex(-1);
    if (edit.Band != 0) SelectRowOfText(d.comboband, BandCodeToText(edit.Band, false));
    d.SyncingBand = false;

    TkdEdit* sent[4] = {&d.eRSTs1, &d.eRSTs2, &d.eRSTs3, &d.eRSTs4};
    TkdEdit* rcvd[4] = {&d.eRSTr1, &d.eRSTr2, &d.eRSTr3, &d.eRSTr4};
    for (size_t i = 0; i < 4; ++i) {
        for (auto [field, open] :
             {std::pair{sent[i], layout.SentVisible[i]}, std::pair{rcvd[i], layout.RcvdVisible[i]}}) {
            field->SetEnabled(open);
            if (!open) {
                field->SetColor(clBtnFace);
                field->Font().SetColor(d.eCall.Font().Color());
            }
        }
        sent[i]->SetValue(edit.SentRow[i]);
        rcvd[i]->SetValue(edit.RcvdRow[i]);
    }
    d.lnummer.SetCaption("Nummer:   " + TrimWhite(FormatLongPicture("######", serial)));
    d.eCall.SetValue(edit.Call);
    d.eCall2.SetVisible(twoCall);
    d.lcall2.SetVisible(twoCall);
    d.eCall2.SetValue(edit.Call2);
    if (twoCall) d.lrstr.SetCaption("RST2");
    d.eFreq.SetValue(static_cast<float>(edit.Frequency));
    d.eDatum.SetValue(edit.Date);
    d.ezeit.SetValue(edit.Time);
    d.eQSLw.SetValue(edit.QslSent);
    d.eqslr.SetValue(edit.QslRcvd);
    d.lMulti.SetCaption(definition.MultFlags.test(MfPrefix) ? "Pr\xE4"
                                                              "fix"
                                                            : "DXCC");
    d.eMulti.SetValue(edit.MultField);
    d.eName.SetValue(edit.Name);
    d.eQTH.SetValue(edit.Qth);
}

TContestQsoEdit ReadContestQsoEdit(Teingabecontstd2& d) {
    TContestQsoEdit edit;
    edit.Call = ContestPlainCall(EditText(d.eCall));
    edit.Call2 = ContestPlainCall(EditText(d.eCall2));
    TkdEdit* sent[4] = {&d.eRSTs1, &d.eRSTs2, &d.eRSTs3, &d.eRSTs4};
    TkdEdit* rcvd[4] = {&d.eRSTr1, &d.eRSTr2, &d.eRSTr3, &d.eRSTr4};
    for (size_t i = 0; i < 4; ++i) {
        edit.SentRow[i] = EditText(*sent[i]);
        edit.RcvdRow[i] = EditText(*rcvd[i]);
    }
    edit.Frequency = EditFrequency(d.eFreq);
    edit.Mode = SelectedText(d.combomode);
    edit.Band = BandTextToBandCode(SelectedText(d.comboband));
    CompleteDateEdit(d.eDatum);
    CompleteTimeEdit(d.ezeit);
    edit.Date = EditText(d.eDatum);
    edit.Time = EditText(d.ezeit);
    d.eQSLw.GetValue(edit.QslSent);
    d.eqslr.GetValue(edit.QslRcvd);
    edit.MultField = EditText(d.eMulti);
    edit.Name = EditText(d.eName);
    edit.Qth = EditText(d.eQTH);
    return edit;
}

void EditContestQso(TForm*, const TContestDefinition& definition, const TContestLayout& layout,
                    int32_t serial, TContestQsoEdit& edit) {
    Teingabecontstd2 dialog;
    FillContestQsoEdit(dialog, definition, layout, serial, edit);
    dialog.ShowModal();
    edit = ReadContestQsoEdit(dialog);
}
