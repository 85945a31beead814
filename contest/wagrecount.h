// The log-wide operations of the WAG logger (members of TWagScoreBoard, declared in wagrules.h):
// RebuildTotals, RenumberLog and StoreTotalsInHeader, and the slot of the renumbering counters.
//
// RenumberLog builds the rewritten log in a file of its own beside the log (automatic flushing off,
// one flush at the end) and swaps it in only when it is complete: a failure on the way leaves the
// log as it was.
#pragma once

#include "contest/wagrules.h"

#include <cstdint>

// The slot of the renumbering counters: 'c' 2, 'e' 3, 'g' 4, 'i' 5, every other band 1.
uint8_t WagBandSlot(char band);
