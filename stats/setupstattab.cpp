/*
 * Drives a dialog whose check boxes stand for single bytes of the current project record. The
 * constructor builds the boxes in code and then runs FormCreate through DoCreate, which loads
 * their states. OK writes each box back as 0 or 255 and saves the record, while Cancel leaves the
 * bytes alone. Apart from the first band box the bytes are hide flags, so a ticked box means 0.
 */
#include "stats/setupstattab.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"

// The position in this table is the index of the box in cbArt and the number EnableCategories
// takes, and FormCreate treats positions from 11 on as log fields. The byte numbers jump (4828,
// 4878, 10881), so a byte has to be looked up here and cannot be computed from the index.
const std::array<TStatTabCategory, StatTabCategories> StatTabCategoryTable = {{
    {"DXCC", 4822},
    {"WAE", 4823},
    {"DOK", 4824},
    {"IOTA", 4825},
    {"WAZ (CQ)", 4826},
    {"US-Staaten", 4827},
    {"Locator", 4828},
    {"Special-Eintrag", 4878},
    {"LDK/Gebiet2", 10881},
    {"ITU", 10882},
    {"US-Counties", 10883},
    {"Log1", 10884},
    {"Log2", 10885},
    {"Log3", 10886},
    {"Log4", 10887},
    {"Log5", 10888},
    {"Log6", 10889},
}};

namespace {

constexpr int StatTabHelpTopic = 300100005;
const char* const BandBoxCaptions[StatTableBands] = {
    "1.2 cm", "3 cm", "6 cm", "9 cm", "13 cm", "23 cm", "70 cm", "2 m",   "6m",    "10 m",
    "12m",    "15 m", "17 m", "20 m", "30 m",  "40 m",  "80 m",  "160 m", "2189 m"};

// Box 0 has a byte of its own, so the run of hide bytes starts with box 1: the 3 cm box (i = 1)
// uses StatTableBandHideFirst, the 2 m box (i = 7) that plus 6. BandBoxCaptions must keep this
// order.
int BandByte(int i) {
    return i == 0 ? StatTableShowMicroByte : StatTableBandHideFirst + i - 1;
}

} // namespace

TSetupStatTab::TSetupStatTab() {
    SetName("SetupStatTab");
    SetCaption("Einstellungen Statistik-Tabelle");
    SetClientSize(560, 470);
    SetPosition(poScreenCenter);
    lUeberschrift.SetCaption("Statistik");
    lUeberschrift.Font().SetStyle(fsBold);
    lUeberschrift.SetBounds(12, 8, 300, 20);
    lText.SetCaption("Einstellungen f\xFCr die Statistik-Tabellen");
    lText.SetBounds(12, 30, 400, 18);
    gbBaender.SetCaption("Wahl der B\xE4nder");
    gbBaender.SetBounds(12, 56, 190, 360);
    gbModi.SetCaption("Auswahl Modi");
    gbModi.SetBounds(210, 56, 140, 290);
    gbArt.SetCaption("Auswahl der Statistikart");
    gbArt.SetBounds(358, 56, 190, 380);
    for (int i = 0; i < StatTableBands; ++i) {
        auto& box = cbBand[static_cast<size_t>(i)];
        box = std::make_unique<TCheckBox>(&gbBaender);
        box->SetName("cbBand" + std::to_string(i));
        box->SetCaption(BandBoxCaptions[i]);
        // Ten boxes to a column: i = 12 lands at x = 10 + 88 = 98 and y = 20 + 2 * 19 = 58.
        box->SetBounds(10 + (i / 10) * 88, 20 + (i % 10) * 19, 84, 18);
    }
    for (int i = 0; i < StatTableModes; ++i) {
        auto& box = cbMode[static_cast<size_t>(i)];
        box = std::make_unique<TCheckBox>(&gbModi);
        box->SetName("cbMode" + std::to_string(i));
        box->SetCaption(StatTableModeTexts[i]);
        box->SetBounds(10, 20 + i * 19, 120, 18);
    }
    for (int i = 0; i < StatTabCategories; ++i) {
        auto& box = cbArt[static_cast<size_t>(i)];
        box = std::make_unique<TCheckBox>(&gbArt);
        box->SetName("cbArt" + std::to_string(i));
        box->SetCaption(StatTabCategoryTable[static_cast<size_t>(i)].Caption);
        box->SetBounds(10, 20 + i * 19, 170, 18);
    }
    BitBtn1.SetName("BitBtn1");
    BitBtn1.SetCaption("OK");
    BitBtn1.SetBounds(12, 432, 88, 27);
    BitBtn1.OnClick = BindEvent(this, &TSetupStatTab::BitBtn1Click);
    BitBtn2.SetName("BitBtn2");
    BitBtn2.SetCaption("Abbrechen");
    BitBtn2.SetBounds(108, 432, 88, 27);
    BitBtn2.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    BitBtn3.SetName("BitBtn3");
    BitBtn3.SetCaption("Hilfe");
    BitBtn3.SetBounds(204, 432, 88, 27);
    BitBtn3.OnClick = BindEvent(this, &TSetupStatTab::BitBtn3Click);
    OnCreate = BindEvent(this, &TSetupStatTab::FormCreate);
    DoCreate();
}

void TSetupStatTab::FormCreate(TObject*) {
    if (CurrentProject == nullptr) return;
    for (int i = 0; i < StatTableBands; ++i) {
        const uint8_t b = StatProjectByte(BandByte(i));
        cbBand[static_cast<size_t>(i)]->SetChecked(i == 0 ? b != 0 : b == 0);
    }
    for (int i = 0; i < StatTableModes; ++i)
        cbMode[static_cast<size_t>(i)]->SetChecked(StatProjectByte(StatTableModeHideFirst + i) == 0);
    for (int i = 0; i < StatTabCategories; ++i) {
        auto& box = cbArt[static_cast<size_t>(i)];
        box->SetChecked(StatProjectByte(StatTabCategoryTable[static_cast<size_t>(i)].Byte) == 0);
        // Positions 11 to 16 are log fields 0 to 5, so i = 13 takes the label of field 2. An empty
        // label keeps the table's caption. A hidden box is loaded all the same, because OK writes
        // it back too.
        if (i >= 11) {
            const size_t log = static_cast<size_t>(i - 11);
            if (!LogFieldLabel[log].empty()) box->SetCaption(LogFieldLabel[log]);
            box->SetVisible(LogFieldVisible[log]);
        }
    }
}

// Each call replaces the earlier choice, and an empty list disables all boxes. Indexes outside the
// table are ignored. A disabled box keeps its tick and is still stored on OK.
void TSetupStatTab::EnableCategories(std::initializer_list<int> boxes) {
    gbArt.SetEnabled(true);
    for (auto& box : cbArt)
        box->SetEnabled(false);
    for (int i : boxes)
        if (i >= 0 && i < StatTabCategories) cbArt[static_cast<size_t>(i)]->SetEnabled(true);
}

void TSetupStatTab::BitBtn1Click(TObject*) {
    if (CurrentProject != nullptr) {
        for (int i = 0; i < StatTableBands; ++i) {
            const bool on = cbBand[static_cast<size_t>(i)]->Checked();
            // Must stay the inverse of the test in FormCreate: a ticked box 0 stores 255, a ticked
            // box 1 stores 0.
            StatProjectByte(BandByte(i)) = i == 0 ? (on ? 255 : 0) : (on ? 0 : 255);
        }
        for (int i = 0; i < StatTableModes; ++i)
            StatProjectByte(StatTableModeHideFirst + i) = cbMode[static_cast<size_t>(i)]->Checked() ? 0 : 255;
        for (int i = 0; i < StatTabCategories; ++i)
            StatProjectByte(StatTabCategoryTable[static_cast<size_t>(i)].Byte) =
                cbArt[static_cast<size_t>(i)]->Checked() ? 0 : 255;
        WriteCurrentProject();
    }
    SetModalResult(mrOk);
}

void TSetupStatTab::BitBtn3Click(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(StatTabHelpTopic);
}

bool ShowSetupStatTab() {
    TSetupStatTab dialog;
    return dialog.ShowModal() == mrOk;
}
