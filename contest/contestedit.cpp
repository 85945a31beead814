/*
 * Builds the dialog for changing a logged QSO and carries a TContestQsoEdit into its fields and
 * out again. EditContestQso drives the path: construct, fill, show modally, read back. The change
 * handlers work during filling as well as typing, and they share the flag SyncingBand, which marks
 * a band selection made by code rather than by the operator. Filling therefore has a fixed order,
 * lists before fields, since selecting a row can fire those handlers.
 */
#include "contest/contestedit.h"

#include "components/globrout.h"
#include "contest/contestframe.h"
#include "core/responder.h"
#include "datafiles/bands.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>

namespace {

constexpr int LabelLeft = 8;
constexpr int FieldLeft = 100;

// Compares whole texts exactly and leaves the selection as it is when none matches, so callers
// that want no selection in that case set the index to -1 first. With duplicate texts the last one
// wins.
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

} // namespace

Teingabecontstd2::Teingabecontstd2() {
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the f of "fix" is one. The 3 is the row of mode and band, which leaves rows 1 and 2 for
    // the reports. The button then starts at 36 + 9 * 28 + 8 = 296 and ends at 323, within the
    // height of 338.
    SetUpSharedControls({"eingabecontstd2", 470, 338, LabelLeft, 88, FieldLeft, 240, 50, 300, 150, 200, 3,
                         "Datum",
                         "Pr\xE4"
                         "fix",
                         165});
    SetUpLabel(lcall2, "lcall2", "Call2", 240, 0, 50);
    SetUpEdit(eCall2, "eCall2", 14, 300, 0, 120);

    SetUpLabel(lrsts, "lrsts", "RST s", LabelLeft, 1, 88);
    SetUpEdit(eRSTs1, "eRSTs1", 3, FieldLeft, 1, 40);
    SetUpEdit(eRSTs2, "eRSTs2", 21, 145, 1, 100);
    SetUpEdit(eRSTs3, "eRSTs3", 21, 250, 1, 100);
    SetUpEdit(eRSTs4, "eRSTs4", 21, 355, 1, 100);
    SetUpLabel(lrstr, "lrstr", "RST r", LabelLeft, 2, 88);
    SetUpEdit(eRSTr1, "eRSTr1", 12, FieldLeft, 2, 40);
    SetUpEdit(eRSTr2, "eRSTr2", 21, 145, 2, 100);
    SetUpEdit(eRSTr3, "eRSTr3", 21, 250, 2, 100);
    SetUpEdit(eRSTr4, "eRSTr4", 21, 355, 2, 100);

    combomode.SetName("combomode");
    combomode.SetStyle(csDropDownList);
    // Row 3 has to match the mode row given to SetUpSharedControls, which places the caption there
    // but no field.
    combomode.SetBounds(FieldLeft, RowTop(3), 100, 21);
    comboband.SetStyle(csDropDownList);

    // Every field but name and QTH takes upper case.
    TakeUpperCase({&eCall, &eCall2, &eRSTs1, &eRSTs2, &eRSTs3, &eRSTs4, &eRSTr1, &eRSTr2, &eRSTr3, &eRSTr4,
                   &eDatum, &ezeit, &eQSLw, &eqslr, &eMulti, &eFreq});
    // The fourth report columns come last, after the button.
    BindSharedHandlers({&eCall,  &eCall2,    &eRSTs1,    &eRSTs2, &eRSTs3,  &eRSTr1, &eRSTr2,
                        &eRSTr3, &combomode, &comboband, &eDatum, &ezeit,   &eQSLw,  &eqslr,
                        &eMulti, &eName,     &eQTH,      &eFreq,  &BitBtn1, &eRSTs4, &eRSTr4});
    comboband.OnChange = BindEvent(this, &Teingabecontstd2::combobandChange);
    combomode.OnChange = BindEvent(this, &Teingabecontstd2::combomodeChange);
    DoCreate();
}

// When LogFrequencyToBandMetres finds no band for the input (0), the frequency of the selected
// band replaces it. Otherwise the band box moves to the row with the same band code; if the list
// has no such row, the selection stays where it was.
void Teingabecontstd2::eFreqExit(TObject*) {
    const char band = BandTextToBandCode(SelectedText(comboband));
    double mhz = FrequencyOfInput(false, QsoEditFrequency(eFreq));
    if (LogFrequencyToBandMetres(mhz) == 0) {
        mhz = FrequencyOfBandText(BandCodeToText(band, false));
    } else {
        const char frequencyBand = LogFrequencyToBandCode(mhz);
        if (frequencyBand != band) {
            // While this is set combobandChange returns at once, so it does not judge the raw
            // input still standing in eFreq. The converted value is written at the end.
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
    // With no row selected (-1) there is no band to follow and the frequency stays.
    if (comboband.ItemIndex() >= 0) {
        const char band = BandTextToBandCode(SelectedText(comboband));
        // A frequency that already lies in the chosen band stays.
        if (LogFrequencyToBandCode(QsoEditFrequency(eFreq)) != band)
            eFreq.SetValue(static_cast<float>(FrequencyOfBandText(BandCodeToText(band, false))));
    }
    SyncingBand = false;
}

// Adapts the first column of both sides, sent and received; the other columns are not touched.
void Teingabecontstd2::combomodeChange(TObject*) {
    const std::string mode = SelectedText(combomode);
    for (TkdEdit* edit : {&eRSTs1, &eRSTr1}) {
        const std::string report = QsoEditText(*edit);
        const std::string changed = ReportForEditedMode(report, mode);
        if (changed != report) edit->SetValue(changed);
    }
}

// Changes the third character alone, so whatever follows keeps its place: "599 12" becomes "59
// 12" for SSB and "599 12" again for CW. Phone leaves a blank instead of shortening the text, so
// the way back finds three characters. Another digit in third place survives: "597" stays "597" in
// every mode.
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

// Expects a freshly constructed dialog, as EditContestQso passes it: the colours of closed fields
// and the caption "RST2" are set where needed but not reset for a later QSO.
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
    // Start from no selection, because SelectRowOfText changes nothing when the QSO has an empty
    // mode. SelectedText then gives the empty mode back.
    d.combomode.SetItemIndex(-1);
    SelectRowOfText(d.combomode, edit.Mode);
    // Holds one band code per character. Code 0 means no band: it is not appended, gets no row,
    // and such a QSO opens with nothing selected.
    std::string bands = definition.Bands;
    if (edit.Band != 0 && bands.find(edit.Band) == std::string::npos) bands += edit.Band;
    std::vector<std::string> bandTexts;
    for (char band : bands)
        if (band != 0) bandTexts.push_back(BandCodeToText(band, false));
    // Keeps combobandChange from acting on a frequency not filled in yet. The mode list above
    // manages without a flag, since its handler touches just the two report fields that get their
    // stored texts further down.
    d.SyncingBand = true;
    d.comboband.SetItems(bandTexts);
    d.comboband.SetItemIndex(-1);
    if (edit.Band != 0) SelectRowOfText(d.comboband, BandCodeToText(edit.Band, false));
    d.SyncingBand = false;

    TkdEdit* sent[4] = {&d.eRSTs1, &d.eRSTs2, &d.eRSTs3, &d.eRSTs4};
    TkdEdit* rcvd[4] = {&d.eRSTr1, &d.eRSTr2, &d.eRSTr3, &d.eRSTr4};
    // A closed column is disabled, not emptied: it still gets the stored text, and
    // ReadContestQsoEdit reads all four columns, so closing a field does not drop its value.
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
    // Hidden when the contest has no second call, yet still filled below, because
    // ReadContestQsoEdit takes this field back in either case.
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
    edit.Call = ContestPlainCall(QsoEditText(d.eCall));
    edit.Call2 = ContestPlainCall(QsoEditText(d.eCall2));
    TkdEdit* sent[4] = {&d.eRSTs1, &d.eRSTs2, &d.eRSTs3, &d.eRSTs4};
    TkdEdit* rcvd[4] = {&d.eRSTr1, &d.eRSTr2, &d.eRSTr3, &d.eRSTr4};
    for (size_t i = 0; i < 4; ++i) {
        edit.SentRow[i] = QsoEditText(*sent[i]);
        edit.RcvdRow[i] = QsoEditText(*rcvd[i]);
    }
    edit.Frequency = QsoEditFrequency(d.eFreq);
    edit.Mode = SelectedText(d.combomode);
    edit.Band = BandTextToBandCode(SelectedText(d.comboband));
    // The completion works on the fields themselves, so it has to come before their texts are
    // read.
    CompleteDateEdit(d.eDatum);
    CompleteTimeEdit(d.ezeit);
    edit.Date = QsoEditText(d.eDatum);
    edit.Time = QsoEditText(d.ezeit);
    d.eQSLw.GetValue(edit.QslSent);
    d.eqslr.GetValue(edit.QslRcvd);
    edit.MultField = QsoEditText(d.eMulti);
    edit.Name = QsoEditText(d.eName);
    edit.Qth = QsoEditText(d.eQTH);
    return edit;
}

void EditContestQso(TForm*, const TContestDefinition& definition, const TContestLayout& layout,
                    int32_t serial, TContestQsoEdit& edit) {
    Teingabecontstd2 dialog;
    FillContestQsoEdit(dialog, definition, layout, serial, edit);
    // The result needs no test, since FormCloseQuery sets mrOk on each close. The edit is
    // overwritten every time, so a caller that wants to know whether something changed has to
    // compare with its own copy.
    dialog.ShowModal();
    edit = ReadContestQsoEdit(dialog);
}
