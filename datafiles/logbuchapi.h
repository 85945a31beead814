// QSOs of a logbook of the earlier 32-bit format through the logbook API library: the import opens
// the logbook into ApiLogbookHandle and reads its QSOs by number in date order into ApiQsoRecord.
#pragma once

#include "logapi/zalix32api.h"

#include <cstdint>

extern TQSO ApiQsoRecord;
extern TLogbuchHandle ApiLogbookHandle;

// The n-th QSO (from 1) in date order; false for any result of the library other than 0. The long
// texts of the previous read are released first.
bool ReadApiQsoByNr(int32_t number);
// Releases the long texts of ApiQsoRecord (also at program end).
void ReleaseApiQsoTexts();
