// The project record a new own-format logbook gets, for tests and benches that lay out a logbook of
// their own.
#pragma once

#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"

// Cleared record, name, file name LB300001.DAT, own format, defaults, field map; not yet added.
inline void NewOwnProjectRecord() {
    ProjectFile->ClearRecord();
    PutShortStr(CurrentProject->Name, 20, "Neues Log");
    PutShortStr(CurrentProject->Logbook.FileName, 12, "LB300001.DAT");
    PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
    CurrentProject->Logbook.LayoutType = 9;
    ResetProjectDefaults();
    SetLogFormatFieldMap(CurrentProject->Logbook);
}
