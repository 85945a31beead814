// The plain ADIF reader the fast one is compared with (tests only).
#pragma once

#include "datafiles/records.h"
#include "exchange/importdef.h"

bool ReferenceReadAdifFile(bool reread, TLogbookDefinition& definition, TImportTextFile& file,
                           TImportProgress& progress);
