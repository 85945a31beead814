// The small right-hand panel of the entry window's data panel: the flag of the worked entity.
#include "entry/entrylayout.h"
#include "entry/logeingabe.h"

#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"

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
