// Copies of the QSO record buffer that a caller keeps itself, beside the access layer's own saved
// copies (logbuch.h).
#pragma once

#include "datafiles/logbuch.h"

#include <cstdint>

// The record buffer of the kind into the copy, and back (the earlier formats' records fill only the
// front of the copy). False when the kind's file is not open.
bool CopyQsoRecordOut(uint16_t kind, TQsoRecord& copy);
bool CopyQsoRecordIn(uint16_t kind, const TQsoRecord& copy);
