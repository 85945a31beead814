// Field exits, record <-> controls, presets and fonts of the entry window.
#include "entry/logeingabe.h"

void TLogEingabeZX::Post_Edit(TObject*) {}

void TLogEingabeZX::TakeFieldsIntoRecord() {}

void TLogEingabeZX::ShowRecordInFields() {}

void TLogEingabeZX::UpdateSidePanels(bool) {}

void TLogEingabeZX::SetEndTimeNow() {}

void TLogEingabeZX::ApplyLogPresets() {}

void TLogEingabeZX::ApplyEntryFonts() {}

void TLogEingabeZX::SetFieldEnabled(TkdEdit*, bool) {}

void TLogEingabeZX::GetPreviousQsoField(TQsoFieldNo, std::string& text) {
    text.clear();
}

void TLogEingabeZX::UpdateNoteButtonColour() {}
