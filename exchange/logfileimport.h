// Reading one foreign logbook file into the logbook of the current project: the operator says how
// the file is to be found, the project's logbook definition is built from what the source choice
// found, the field assignment opens for a dBase file of no known format, and the reader stores the
// file's rows into the project's logbook file. The transfer into the own QSO format comes after.
#pragma once

#include <cstdint>

// sourceKind 0 asks the operator, 1 re-reads the existing definition's source, above 1 is taken as
// the kind. notCancelled is false when the choice was cancelled or found no source. True once the
// source was opened, also when reading it failed afterwards.
bool ImportLogbookFile(uint8_t sourceKind, uint8_t option, bool& notCancelled);
