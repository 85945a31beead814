// The call lookup of the QSO entry: what leaving the callsign field finds out about the call (call
// list, background data, entity for the QSO date, earlier QSOs, new entities, QSL route, distance),
// and the checks that other fields reuse. Everything works through the entry host.
#pragma once

#include "entry/entryhost.h"

#include <string>

// LookUpCallData kinds.
enum TLookupKind : int {
    LookupLoading = 0,
    LookupCallChanged = 1,
    LookupIotaLeft = 2,
    LookupDokLeft = 3,
    LookupDateChanged = 4,
};

// Whether leaving the callsign field has anything to do: false while the call (field 2) is exactly
// the one looked up last. Then the field exit ends at once, without its closing steps.
bool CallNeedsLookup(const TEntryHost& host);
// The call branch of the field exit (after the window's common steps, before its closing steps).
// Does nothing when CallNeedsLookup is false.
void CallFieldLeft(TEntryHost& host);
void LookUpCallData(TEntryHost& host, int kind, bool overwrite, bool baseChanged);
// Counts the logbook's QSOs with the base call and remembers name, QTH, IOTA, county and state of the
// last of them (in call order) in host.State.
void CountPreviousQsos(TEntryHost& host, const std::string& baseCall);

// New-entity checks: each sets or clears its mark in host.State (beeping when new).
void CheckNewDxcc(TEntryHost& host);
void CheckNewDok(TEntryHost& host);
void CheckNewLdk(TEntryHost& host);
void CheckNewIota(TEntryHost& host);
void CheckNewLocator(TEntryHost& host);
void CheckNewState(TEntryHost& host);
void CheckNewCounty(TEntryHost& host);

// DxDistance/DxBearing/DxThird from the own locator to field 6 (else field 49).
void ComputeDistanceAndBearing(TEntryHost& host);
void FillQslVia(TEntryHost& host);
void ShowPrefixProblem(TEntryHost& host, int problem, const std::string& call);
void CheckBirthdayQso(TEntryHost& host);
// The call's leading characters up to the end of its first run of digits ("DL1ABC" -> "DL1").
std::string AreaPrefixOf(const std::string& call);
