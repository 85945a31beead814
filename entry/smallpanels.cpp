// The small right-hand panel of the entry window's data panel: the flag of the worked entity and, in
// the compact layout, the country information with the station's local time.
#include "entry/entrylayout.h"
#include "entry/logeingabe.h"

#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "entry/refpickers.h"
#include "components/globrout.h"
#include "platform/vcl/qtext.h"
#include "refdata/calllistentry.h"

#include <QFontMetrics>

void TLogEingabeZX::SetMainPrefixRecord(const TPrefixRecord& record) {
    CurrentEntity = record;
}

void TLogEingabeZX::UpdateFlagPanel() {
    if (!panelKleinFlagge.Visible()) return;
    int32_t number = CurrentEntity.EntityNumber;
    bool found = false;
    if (FlagFile != nullptr && number > 0) {
        FlagFile->ReadFind(1, LongToKey5(number));
        found = DbShellStatus == 0;
    }
    if (!found) {
        number = SpecialFlagNumber(GetEntryField(2));
        if (FlagFile != nullptr) {
            if (number > 0) FlagFile->ReadFind(1, LongToKey5(number));
            if (number <= 0 || DbShellStatus != 0) FlagFile->ClearRecord();
        }
    }
    ShownFlagNumber = number;
    panelKleinFlagge.SetBounds(0, 0, panelKlein.Width(), panelKlein.Height());
    if (DrawFlagHook != nullptr) DrawFlagHook(*this, number);
}

void TLogEingabeZX::btnLEFlaggeKleinClick(TObject*) {
    for (TPanel* p : {&panelKleinKarte, &panelKleinSat, &panelKleinCluster, &panelKleinLandInfo})
        p->SetVisible(false);
    for (TSpeedButton* b : {&btnKleinKarte, &btnKleinSat, &btnKleinCluster})
        b->SetDown(false);
    panelKleinFlagge.SetVisible(true);
    UpdateFlagPanel();
}

// ---- country information of the compact layout ----

namespace {
constexpr int InfoRow = 14;
constexpr int InfoFontSize = 7;

int TextWidthOf(TLabel& label, const std::string& text) {
    return QFontMetrics(label.Font().ToQFont()).horizontalAdvance(ToQt(text));
}
} // namespace

bool TLogEingabeZX::BuildCountryInfoPanel() {
    struct TRow {
        TLabel* Label;
        const char* Name;
        const char* Caption; // shown until the first entity fills it
    };
    const TRow rows[] = {{&llandinfo1, "llandinfo1", ""},        {&llandinfo6, "llandinfo6", "Einwohner:"},
                         {&llandinfo7, "llandinfo7", "OP's:"},   {&llandinfo8, "llandinfo8", "Sprache:"},
                         {&llandinfo9, "llandinfo9", "Portal:"}, {&llandinfo10, "llandinfo10", ""},
                         {&llandinfo11, "llandinfo11", ""}};
    int top = 2;
    for (const TRow& row : rows) {
        row.Label->SetName(row.Name);
        row.Label->SetCaption(row.Caption);
        row.Label->SetTag(NoHighlightTag);
        row.Label->SetTransparent(true);
        row.Label->Font().SetSize(InfoFontSize);
        row.Label->SetBounds(2, top, 100, InfoRow);
        top += InfoRow;
    }
    llandinfo1.Font().SetStyle(fsBold);
    llandinfo9.Font().SetColor(clBlue);
    llandinfo9.OnClick = BindEvent(this, &TLogEingabeZX::llandinfo9Click);
    llandinfo9.OnMouseEnter = BindEvent(this, &TLogEingabeZX::llandinfo9MouseMove);
    llandinfo9.OnMouseLeave = BindEvent(this, &TLogEingabeZX::llandinfo9MouseLeave);
    // The local time sits below its caption, between the left edge and ">>".
    llandinfo10.SetBounds(2, 2 + 5 * InfoRow + 2, 100, InfoRow);
    llandinfo11.SetBounds(2, 2 + 6 * InfoRow + 3, 60, InfoRow);
    btnLELandinfo2.SetName("btnLELandinfo2");
    btnLELandinfo2.SetCaption(">>");
    btnLELandinfo2.SetTag(NoHighlightTag);
    btnLELandinfo2.SetBounds(78, 2 + 6 * InfoRow + 1, 24, 18);
    btnLELandinfo2.SetEnabled(false);
    btnLELandinfo2.OnClick = BindEvent(this, &TLogEingabeZX::btnLELandinfo2Click);
    // The flag panel's pop-up.
    fmFlagge.Add("Eigenschaften", BindEvent(this, &TLogEingabeZX::fmEigenschaftenClick));
    SetPopupMenu(panelKleinFlagge, &fmFlagge);
    return true;
}

void TLogEingabeZX::PlaceCountryLocalTime() {
    const int captionRight = llandinfo10.Left() + TextWidthOf(llandinfo10, llandinfo10.Caption());
    const int own = TextWidthOf(llandinfo11, llandinfo11.Caption());
    // On its own row the gap runs from the panel's left edge to the button.
    const int gapLeft = llandinfo11.Top() > llandinfo10.Top() ? 2 : captionRight;
    const int gap = btnLELandinfo2.Left() - gapLeft;
    llandinfo11.SetBounds(gapLeft + (gap - own) / 2, llandinfo11.Top(), own + 2, InfoRow);
}

void TLogEingabeZX::btnLELandinfo2Click(TObject*) {
    RunCountryInfo(*this);
}

void TLogEingabeZX::llandinfo9Click(TObject*) {
    // Only a web address opens; the portal text comes from the reference data.
    const std::string target = WebLinkTarget(llandinfo9.Caption());
    if (!target.empty()) ShellOpen(target);
}

// The address reads as a link while the mouse is over it.
void TLogEingabeZX::llandinfo9MouseMove(TObject*) {
    llandinfo9.Font().SetStyle(llandinfo9.Font().Style() | fsUnderline);
}

void TLogEingabeZX::llandinfo9MouseLeave(TObject*) {
    llandinfo9.Font().SetStyle(llandinfo9.Font().Style() & ~fsUnderline);
}

void TLogEingabeZX::fmEigenschaftenClick(TObject*) {
    const int32_t entity = CurrentEntity.EntityNumber;
    if (entity <= 0 || FlagWindowHook == nullptr) return;
    const bool own = FlagDFile == nullptr;
    if (own && !OpenFlagDFile()) return;
    FlagDFile->ReadFind(1, LongToKey5(entity));
    const bool found = DbShellStatus == 0;
    if (own) CloseFlagDFile();
    if (found && FlagWindowHook(*this, entity)) UpdateFlagPanel();
}
