/*
 * Edits one QSO of a Christmas contest log in a modal dialog. EditXmasQso fills the controls from
 * a TXmasQsoEdit, shows the dialog and reads the controls back into the same struct. Meanwhile the
 * band list and the frequency field keep each other in step through their change and exit
 * handlers; SyncingBand is set while code moves the list, so that its change event does nothing.
 */
#include "contest/xmasedit.h"

#include "components/globrout.h"
#include "contest/contestedit.h"
#include "contest/contestframe.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "engine/opstring.h"

#include <algorithm>

namespace {

constexpr int LabelLeft = 8;
constexpr int FieldLeft = 100;

// The band codes of the band list's rows.
constexpr char RowBands[] = {'b', 'c'};

// Gives 0 when no row is selected. RowBands must keep the order of the items the constructor puts
// in the list.
char SelectedBand(const TComboBox& box) {
    const int i = box.ItemIndex();
    return i >= 0 && i < 2 ? RowBands[i] : 0;
}

} // namespace

Teingabexmas2::Teingabexmas2() {
    // The caption literal is split after \xE4 because a hex escape takes in all hex digits that
    // follow, and the "f" of "fix" is one.
    SetUpSharedControls({"eingabexmas2", 420, 338, LabelLeft, 88, FieldLeft, 220, 50, 280, 140, 185, 3,
                         "Datum",
                         "Pr\xE4"
                         "fix",
                         140});
    SetUpLabel(lrsts, "lrsts", "RST / DOK s", LabelLeft, 1, 88);
    SetUpEdit(eRSTs1, "eRSTs1", 3, FieldLeft, 1, 40);
    SetUpEdit(eRSTs2, "eRSTs2", 8, 145, 1, 100);
    SetUpLabel(lrstr, "lrstr", "RST / DOK r", LabelLeft, 2, 88);
    SetUpEdit(eRSTr1, "eRSTr1", 12, FieldLeft, 2, 40);
    SetUpEdit(eRSTr2, "eRSTr2", 12, 145, 2, 100);

    SetUpEdit(eMode, "eMode", 3, FieldLeft, 3, 50);
    comboband.SetStyle(csDropDown);
    comboband.SetItems({"80 m", "40 m"});

    // Every field but mode, name and QTH takes upper case; the mode field takes its own keys.
    TakeUpperCase(
        {&eCall, &eRSTs1, &eRSTs2, &eRSTr1, &eRSTr2, &eDatum, &ezeit, &eQSLw, &eqslr, &eMulti, &eFreq});
    eMode.OnKeyPress = BindEvent(this, &Teingabexmas2::eModeKeyPress);
    // Name, QTH and frequency come last, after the button.
    BindSharedHandlers({&eCall, &eRSTs1, &eRSTs2, &eRSTr1, &eRSTr2, &eMode, &comboband, &eDatum, &ezeit,
                        &eQSLw, &eqslr, &eMulti, &BitBtn1, &eName, &eQTH, &eFreq});
    comboband.OnChange = BindEvent(this, &Teingabexmas2::combobandChange);
    DoCreate();
}

// A frequency outside the known bands is replaced by that of the selected band, if there is one.
// Otherwise the frequency decides: 7.03 entered with 80 m selected moves the list to 40 m.
void Teingabexmas2::eFreqExit(TObject*) {
    const char band = SelectedBand(comboband);
    double mhz = FrequencyOfInput(false, QsoEditFrequency(eFreq));
    if (LogFrequencyToBandMetres(mhz) == 0) {
        if (band != 0) mhz = FrequencyOfBandText(BandCodeToText(band, false));
    } else {
        const char frequencyBand = LogFrequencyToBandCode(mhz);
        if (frequencyBand != band) {
            // eFreq holds the raw input until the last line, so the list's change handler must not
            // work with it here.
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
    // Tells a picked row from typed text. Typing "40" differs from "40 m", so its first character
    // selects row 1; text starting with neither 8 nor 4 leaves the band as the list has it.
    const bool asSelected = index >= 0 && index < 2 && text == comboband.Items()[static_cast<size_t>(index)];
    char band = SelectedBand(comboband);
    if (!text.empty() && !asSelected) {
        if (text[0] == '8') band = 'b';
        if (text[0] == '4') band = 'c';
        if (band != 0) comboband.SetItemIndex(band == 'b' ? 0 : 1);
    }
    // A frequency that already lies in the chosen band stays.
    if (band != 0 && LogFrequencyToBandCode(QsoEditFrequency(eFreq)) != band)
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
    // Clearing the key keeps the typed letter from also landing in the field. Other keys returned
    // above and are handled as usual.
    Key = 0;
    eMode.SetValue(mode);
    for (TkdEdit* edit : {&eRSTs1, &eRSTr1}) {
        const std::string report = QsoEditText(*edit);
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
    // This order defines the indexes of open: sent report, sent DOK, received report, received
    // DOK. Only closed fields are coloured, which relies on a newly built dialog.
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
    edit.Call = ContestPlainCall(QsoEditText(d.eCall));
    edit.SentRst = QsoEditText(d.eRSTs1);
    edit.SentDok = QsoEditText(d.eRSTs2);
    edit.RcvdRst = QsoEditText(d.eRSTr1);
    edit.RcvdDok = QsoEditText(d.eRSTr2);
    edit.Mode = QsoEditText(d.eMode);
    // Completion changes the fields themselves, so it has to come before their texts are read.
    CompleteDateEdit(d.eDatum);
    CompleteTimeEdit(d.ezeit);
    edit.Date = QsoEditText(d.eDatum);
    // The record keeps hours and minutes; seconds typed in are dropped.
    edit.Time = QsoEditText(d.ezeit).substr(0, 5);
    d.eQSLw.GetValue(edit.QslSent);
    d.eqslr.GetValue(edit.QslRcvd);
    edit.Prefix = QsoEditText(d.eMulti);
    edit.Frequency = QsoEditFrequency(d.eFreq);
    // Index and text are both handed back, so that a typed band without a row is not lost.
    edit.BandIndex = d.comboband.ItemIndex();
    edit.BandText = d.comboband.Text();
    edit.Name = QsoEditText(d.eName);
    edit.Qth = QsoEditText(d.eQTH);
    return edit;
}

// edit is input and result at once; it is overwritten from the fields however the dialog was
// closed.
void EditXmasQso(TXmasQsoEdit& edit, const TXmasEditOpenFields& open) {
    Teingabexmas2 dialog;
    FillXmasQsoEdit(dialog, edit, open);
    dialog.ShowModal();
    edit = ReadXmasQsoEdit(dialog);
}
