// The built library loaded as a program loads it (dlopen/dlsym), and QSO helpers of the tests.
#pragma once

#include "logapi/zalix32api.h"

#include <string>

struct TZalixApi {
    decltype(&::OpenLogbuch) OpenLogbuch = nullptr;
    decltype(&::CloseLogbuch) CloseLogbuch = nullptr;
    decltype(&::GetLogbuchInfos) GetLogbuchInfos = nullptr;
    decltype(&::GetNumQSOs) GetNumQSOs = nullptr;
    decltype(&::GetQSOByNr) GetQSOByNr = nullptr;
    decltype(&::GetQSOHandleByNr) GetQSOHandleByNr = nullptr;
    decltype(&::GetQSOByQSOHandle) GetQSOByQSOHandle = nullptr;
    decltype(&::AddQSO) AddQSO = nullptr;
    decltype(&::UpdateQSO) UpdateQSO = nullptr;
    decltype(&::UpdateQSOByQSOHandle) UpdateQSOByQSOHandle = nullptr;
};

// Loaded once per test binary; fails the test when the library or a name is missing.
const TZalixApi& Zalix();
std::string ZalixLibraryPath();

// A QSO in its documented default state (texts NULL).
TQSO DefaultQso();
void SetShort(unsigned char* field, const std::string& text);
std::string GetShort(const unsigned char* field);
// Days from 30 December 1899 with the time of day as the fraction.
double DateTimeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
TQSO MakeQso(const std::string& call, double start, const std::string& dok = "", uint16_t dxcc = 0);
// Releases the long texts of a record the library filled.
void FreeQso(TQSO& qso);
// Equal field by field, long texts by their characters.
bool SameQso(const TQSO& a, const TQSO& b, std::string* why = nullptr);

// An out record owned by a test: released when it goes.
struct TQsoOut {
    TQSO Q = DefaultQso();
    ~TQsoOut() { FreeQso(Q); }
    // The record emptied for the next call.
    TQSO* Fresh() {
        FreeQso(Q);
        return &Q;
    }
};
