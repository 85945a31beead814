#include "contest/xmasedit.h"

#include "components/globrout.h"
#include "contest/contestedit.h"
#include "contest/contestframe.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int LabelLeft = 8;
constexpr int FieldLeft = 100;
constexpr int RowHeight = 28;
constexpr int FirstRow = 36;

// The band codes of the band list's rows.
constexpr char RowBands[] = {'b', 'c'};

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

float EditFrequency(TkdEdit& edit) {
    float value = 0;
    edit.GetValue(value);
    return value;
}

char SelectedBand(const TComboBox& box) {
    const int i = box.ItemIndex();
    return i >= 0 && i < 2 ? RowBands[i] : 0;
}

} // namespace

Teingabexmas2::Teingabexmas2() {
    SetName("eingabexmas2");
    SetCaption("QSO \xE4ndern");
    SetClientSize(420, 338);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);

    lnummer.SetName("lnummer");
    lnummer.SetBounds(LabelLeft, 10, 200, 16);
    lnummer.Font().SetStyle(fsBold);

    SetupLabel(lcall, "lcall", "Call", LabelLeft, 0, 88);
    SetupEdit(eCall, "eCall", 14, FieldLeft, 0, 120);
    SetupLabel(lrsts, "lrsts", "RST / DOK s", LabelLeft, 1, 88);
    SetupEdit(eRSTs1, "eRSTs1", 3, FieldLeft, 1, 40);
    SetupEdit(eRSTs2, "eRSTs2", 8, 145, 1, 100);
    SetupLabel(lrstr, "lrstr", "RST / DOK r", LabelLeft, 2, 88);
    SetupEdit(eRSTr1, "eRSTr1", 12, FieldLeft, 2, 40);
    SetupEdit(eRSTr2, "eRSTr2", 12, 145, 2, 100);

    SetupLabel(lmode, "lmode", "Mode", LabelLeft, 3, 88);
    SetupEdit(eMode, "eMode", 3, FieldLeft, 3, 50);
    SetupLabel(lband, "lband", "Band", 220, 3, 50);
    comboband.SetName("comboband");
    comboband.SetStyle(csDropDown);
    comboband.SetItems({"80 m", "40 m"});
    comboband.SetBounds(280, RowTop(3), 100, 21);

    SetupLabel(ldatum, "ldatum", "Datum", LabelLeft, 4, 88);
    SetupEdit(eDatum, "eDatum", 10, FieldLeft, 4, 100);
    SetupLabel(lzeit, "lzeit", "Zeit", 220, 4, 50);
    SetupEdit(ezeit, "ezeit", 14, 280, 4, 80);

    SetupLabel(lQSLw, "lQSLw", "&QSL s", LabelLeft, 5, 88);
    SetupEdit(eQSLw, "eQSLw", 1, FieldLeft, 5, 30);
    eQSLw.SetDataType(dtChar);
    SetupLabel(lqslr, "lqslr", "QSL r", 140, 5, 50);
    SetupEdit(eqslr, "eqslr", 1, 185, 5, 30);
    eqslr.SetDataType(dtChar);
    SetupLabel(lMulti, "lMulti",
               "Pr\xE4"
               "fix",
               220, 5, 50);
    SetupEdit(eMulti, "eMulti", 6, 280, 5, 80);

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
    BitBtn1.SetBounds(140, RowTop(9) + 8, 140, 27);

    FTabOrder = {&eCall, &eRSTs1, &eRSTs2, &eRSTr1, &eRSTr2,  &eMode, &comboband, &eDatum,
                 &ezeit, &eQSLw,  &eqslr,  &eMulti, &BitBtn1, &eName, &eQTH,      &eFreq};
    for (size_t i = 1; i < FTabOrder.size(); ++i)
        QWidget::setTabOrder(FTabOrder[i - 1]->Handle(), FTabOrder[i]->Handle());

    // Every field but name and QTH takes upper case.
    for (TkdEdit* edit :
         {&eCall, &eRSTs1, &eRSTs2, &eRSTr1, &eRSTr2, &eDatum, &ezeit, &eQSLw, &eqslr, &eMulti, &eFreq})
        edit->OnKeyPress = [](TObject*, char& Key) { Key = UpperCaseDe(std::string(1, Key))[0]; };
    eMode.OnKeyPress = BindEvent(this, &Teingabexmas2::eModeKeyPress);
    for (TControl* control : FTabOrder)
        if (control != &BitBtn1) control->OnKeyDown = BindEvent(this, &Teingabexmas2::eCallKeyDown);
    BitBtn1.OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) {
        if (Key != VK_RETURN) return;
        Key = 0;
        BitBtn1.Click();
    };
    BitBtn1.OnClick = BindEvent(this, &Teingabexmas2::BitBtn1Click);
    eQSLw.OnClick = BindEvent(this, &Teingabexmas2::eQSLwClick);
    eQSLw.OnEnter = BindEvent(this, &Teingabexmas2::eQSLwClick);
    eqslr.OnChange = BindEvent(this, &Teingabexmas2::eqslrChange);
    eFreq.OnExit = BindEvent(this, &Teingabexmas2::eFreqExit);
    comboband.OnChange = BindEvent(this, &Teingabexmas2::combobandChange);
    OnKeyDown = BindEvent(this, &Teingabexmas2::FormKeyDown);
    OnClose = BindEvent(this, &Teingabexmas2::FormCloseQuery);
    DoCreate();
}

TControl* Teingabexmas2::NextTabStop(const TControl* from) const {
    return NextFocusableInOrder(FTabOrder, from);
}

void Teingabexmas2::eCallKeyDown(TObject* Sender, uint16_t& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    if (TControl* next = NextTabStop(dynamic_cast<TControl*>(Sender))) next->SetFocus();
}

void Teingabexmas2::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    // Its exit event would not run when the dialog closes.
    if (eFreq.Focused()) eFreqExit(&eFreq);
    Key = 0;
    Close();
}

void Teingabexmas2::FormCloseQuery(TObject*, TCloseAction&) {
    // The caller takes the fields back however the dialog was closed.
    SetModalResult(mrOk);
}

void Teingabexmas2::BitBtn1Click(TObject*) {
    Close();
}

void Teingabexmas2::eQSLwClick(TObject*) {
    eQSLw.SetSelStart(0);
    eQSLw.SetSelLength(10);
}

void Teingabexmas2::eqslrChange(TObject*) {
    eqslr.SetSelStart(0);
    eqslr.SetSelLength(10);
}

void Teingabexmas2::eFreqExit(TObject*) {
    const char band = SelectedBand(comboband);
    double mhz = FrequencyOfInput(false, EditFrequency(eFreq));
    if (LogFrequencyToBandMetres(mhz) == 0) {
        if (band != 0) mhz = FrequencyOfBandText(BandCodeToText(band, false));
    } else {
        const char frequencyBand = LogFrequencyToBandCode(mhz);
        if (frequencyBand != band) {
            SyncingBand = true;
            for (int i = 0; i < 2; ++i)
                if (RowBands[i] == frequencyBand) comboband.SetItemIndex(i);
            SyncingBand = false;
        }
    }
    eFreq.SetValue(static_cast<float>(mhz));
}

void Teingabexmas2::combobandChange(TObject*) {
    if (SyncingBand) return;
    SyncingBand = true;
    // A typed text picks its row by the first character.
    const std::string text = comboband.Text();
    const int index = comboband.ItemIndex();
    const bool asSelected = index >= 0 && index < 2 && text == comboband.Items()[static_cast<size_t>(index)];
    char band = SelectedBand(comboband);
    if (!text.empty() && !asSelected) {
        if (text[0] == '8') band = 'b';
        if (text[0] == '4') band = 'c';
        if (band != 0) comboband.SetItemIndex(band == 'b' ? 0 : 1);
    }
    // A frequency that already lies in the chosen band stays.
    if (band != 0 && LogFrequencyToBandCode(EditFrequency(eFreq)) != band)
        eFreq.SetValue(static_cast<float>(FrequencyOfBandText(BandCodeToText(band, false))));
    SyncingBand = false;
}

void Teingabexmas2::eModeKeyPress(TObject*, char& Key) {
    std::string mode;
    if (Key == 'C' || Key == 'c')
        mode = "CW";
    else if (Key == 'S' || Key == 's')
        mode = "SSB";
    else
        return;
    Key = 0;
    eMode.SetValue(mode);
    for (TkdEdit* edit : {&eRSTs1, &eRSTr1}) {
        const std::string report = EditText(*edit);
        const std::string changed = ReportForEditedMode(report, mode);
        if (changed != report) edit->SetValue(changed);
    }
}

void FillXmasQsoEdit(Teingabexmas2& d, const TXmasQsoEdit& edit, const TXmasEditOpenFields& open) {
    // The band first: positioning the list runs its change event, which must not rewrite the stored
    // frequency.
    d.SyncingBand = true;
    d.comboband.SetItemIndex(edit.BandIndex);
    d.SyncingBand = false;
    TkdEdit* fields[4] = {&d.eRSTs1, &d.eRSTs2, &d.eRSTr1, &d.eRSTr2};
    for (size_t i = 0; i < 4; ++i) {
        fields[i]->SetEnabled(open[i]);
        if (!open[i]) fields[i]->SetColor(clBtnFace);
    }
    d.lnummer.SetCaption(edit.Number);
    d.eCall.SetValue(edit.Call);
    d.eRSTs1.SetValue(edit.SentRst);
    d.eRSTs2.SetValue(edit.SentDok);
    d.eRSTr1.SetValue(edit.RcvdRst);
    d.eRSTr2.SetValue(edit.RcvdDok);
    d.eMode.SetValue(edit.Mode);
    d.eDatum.SetValue(edit.Date);
    d.ezeit.SetValue(edit.Time);
    d.eQSLw.SetValue(edit.QslSent);
    d.eqslr.SetValue(edit.QslRcvd);
    d.eMulti.SetValue(edit.Prefix);
    d.eFreq.SetValue(static_cast<float>(edit.Frequency));
    d.eName.SetValue(edit.Name);
    d.eQTH.SetValue(edit.Qth);
}

TXmasQsoEdit ReadXmasQsoEdit(Teingabexmas2& d) {
    TXmasQsoEdit edit;
    edit.Number = d.lnummer.Caption();
    edit.Call = ContestPlainCall(EditText(d.eCall));
    edit.SentRst = EditText(d.eRSTs1);
    edit.SentDok = EditText(d.eRSTs2);
    edit.RcvdRst = EditText(d.eRSTr1);
    edit.RcvdDok = EditText(d.eRSTr2);
    edit.Mode = EditText(d.eMode);
    CompleteDateEdit(d.eDatum);
    CompleteTimeEdit(d.ezeit);
    edit.Date = EditText(d.eDatum);
    // The record keeps hours and minutes; seconds typed in are dropped.
    edit.Time = EditText(d.ezeit).substr(0, 5);
    d.eQSLw.GetValue(edit.QslSent);
    d.eqslr.GetValue(edit.QslRcvd);
    edit.Prefix = EditText(d.eMulti);
    edit.Frequency = EditFrequency(d.eFreq);
    edit.BandIndex = d.comboband.ItemIndex();
    edit.BandText = d.comboband.Text();
    edit.Name = EditText(d.eName);
    edit.Qth = EditText(d.eQTH);
    return edit;
}

void EditXmasQso(TXmasQsoEdit& edit, const TXmasEditOpenFields& open) {
    Teingabexmas2 dialog;
    FillXmasQsoEdit(dialog, edit, open);
    dialog.ShowModal();
    edit = ReadXmasQsoEdit(dialog);
}
