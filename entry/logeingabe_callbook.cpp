// The entry window's share of the callbook CD lookup.
#include "entry/callbook.h"
#include "entry/logeingabe.h"

// After the callsign field and on loading an entry: silent, and only when the logbook asks for it.
void TLogEingabeZX::CallbookLookupForEntry() {
    ::CallbookLookupForEntry(true, "", false);
}
