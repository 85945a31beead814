// QSOs of a logbook of the earlier 32-bit format, read through the logbook API library for the
// import.
#include "datafiles/logbuchapi.h"

#include <cstdlib>

TQSO ApiQsoRecord{};
TLogbuchHandle ApiLogbookHandle = nullptr;

void ReleaseApiQsoTexts() {
    // The library allocates the long texts with malloc; their owner frees them the same way.
    std::free(ApiQsoRecord.Comment);
    std::free(ApiQsoRecord.Comment2);
    std::free(ApiQsoRecord.CallComment);
    ApiQsoRecord.Comment = nullptr;
    ApiQsoRecord.Comment2 = nullptr;
    ApiQsoRecord.CallComment = nullptr;
}

bool ReadApiQsoByNr(int32_t number) {
    ReleaseApiQsoTexts();
    return GetQSOByNr(ApiLogbookHandle, 2, number, &ApiQsoRecord) == 0;
}
