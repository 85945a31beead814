// The readers of the import sources other than ADIF: dBase files (layout 1), text files with a
// separator or with fixed columns (2, 3), record files of other loggers (4) and logbooks of the
// earlier 32-bit product through the logbook API library (8). Each stores the source's records
// unconverted as rows of the current logbook's QSO file, which it empties first, and the number of
// rows stored in the definition; LastImportReport says what it could not take.
#pragma once

#include "datafiles/records.h"
#include "exchange/importdef.h"

#include <cstdint>
#include <string>

// Records of the header's record length from the header length on, at most the header's count;
// records marked deleted ('*') are skipped.
bool ReadDbfRecords(TLogbookDefinition& definition, TImportByteFile& file, const TDbfHeader& header,
                    TImportProgress& progress);
// Lines from the definition's first line on, each stored as a length-prefixed text (at most 255
// characters); empty lines are skipped. Layout 2 cleans each line (collapse, qualifier) and, unless
// re-reading, measures the widths of the first 52 fields.
bool ReadTextLines(bool reread, TLogbookDefinition& definition, TImportTextFile& file,
                   TImportProgress& progress);
// Records of the format's length from the file's current position.
bool ReadForeignLogRecords(bool reread, TLogbookDefinition& definition, TImportByteFile& file,
                           const TDbfHeader& header, TImportProgress& progress);
// The QSOs of the logbook set's logbook (definition's API logbook number) in date order, each as 45
// length-prefixed texts.
bool ReadApiLogbook(TLogbookDefinition& definition, TImportProgress& progress);

// The record length of a foreign logger's format, 0 when the format has no fixed length.
int32_t ForeignRecordLength(const std::string& formatName);
// The band text of the API library's band index (1 "160 m" .. 17 "3cm"), empty for any other.
std::string ApiBandText(int index);
// The 45 column names of a layout-8 row.
extern const char* const ApiColumnNames[45];
// The directory of the logbook set from a file chosen inside it: the part up to its last
// separator, cut before a "data" directory.
std::string ApiLibraryPath(const std::string& chosenFile);
