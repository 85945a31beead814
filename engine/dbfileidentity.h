// Who keeps a pointer to a data-file object beyond its owner's use (a list bound to the file) asks
// here whether the object is still the one it was given: a closed file's object is freed, and a new
// object may take its memory.
#pragma once

#include <cstdint>

class TDbFile;

// Never the same for two objects of one run; 0 when the pointer is no live object. The pointer is
// only compared, never read.
uint64_t DbFileIdentity(const TDbFile* file);
