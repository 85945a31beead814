/*
 * Holds the two shared record-buffer pointers, which start out empty.
 */
#include "datafiles/callrec.h"

TCallDataRecord* CallDataBuffer = nullptr;
TCallListRecord* CallListBuffer = nullptr;
