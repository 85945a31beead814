// Choosing and opening an import source: the operator says how the file is to be found (file
// dialog, directory search, search by logger), its format is settled (detection, question, a look
// at the file, or the import assistant), and the file is opened with the layout type, columns and
// field positions the logbook definition is then built from.
#pragma once

#include "exchange/importdef.h"

#include <cstdint>
#include <string>
#include <vector>

class TOpenDialog;

// The source choice, cleared at the start of every choice.
struct TImportSourceChoice {
    std::string FileName;  // at most 255 characters
    std::string Directory; // at most 255 characters
    bool Found = false;
    std::string FormatName; // at most 30 characters; empty when not recognised
    std::vector<std::string> Candidates;
    bool NoLogbook = false;
};

// The restore windows of the two floppy backups (choices 16 and 17), installed by the backup
// subsystem; while one is missing the choice ends without reading.
extern void (*ImportFloppyRestoreHook)(int choice);

// preset 0 asks the operator; 1 re-reads the existing definition's source; above 1 is the choice.
// True when a source was chosen.
bool ChooseImportSource(bool& reread, TImportSourceChoice& choice, const std::string& currentSource,
                        uint8_t preset, uint8_t option, TOpenDialog* dialog);
// The choice of TOeffneImport (11, 12, 13, 16, 17; 2 cancel).
int AskImportSourceKind();
bool ChooseImportFile(TImportSourceChoice& choice, TOpenDialog* dialog);
bool SearchLogbookInDirectory(TImportSourceChoice& choice);
bool SearchLogbookByProgram(TImportSourceChoice& choice);

// Opens the chosen source (or, re-reading, the definition's source by its layout type) and fills
// the results; true when it is open and understood.
bool OpenImportSource(bool reread, TImportByteFile& byteFile, TImportTextFile& textFile,
                      const TLogbookDefinition& definition, TImportSourceChoice& choice,
                      TImportOpenResults& results);
// 5 older formats, 9 the own format, 4 a predefined format, 7 ADIF, 8 a 32-bit logbook set; 0 none.
uint8_t ImportKindFromFormatName(const std::string& formatName);
// True when the first 12 bytes describe a dBase file the import reads: a dBase version byte, a record
// length at most 64000, a record count not negative, a header length 64 to 1727, and the header and
// all its records inside the file of fileSize bytes.
bool IsImportDbfHeader(const TDbfHeader& header, int64_t fileSize);
bool IsDbaseVersionByte(uint8_t version);
// A dBase file, or else the import assistant; layout 1, 2 or 3, or 0 when the assistant was left.
bool AnalyseTextImportFile(const std::string& fileName, TImportOpenResults& results);
// The field descriptors of the dBase header as columns.
bool ReadDbfHeader(TImportByteFile& file, TImportOpenResults& results);
bool OpenImportTextFile(TImportTextFile& file, const std::string& fileName);
bool OpenPredefinedFormatFile(TImportByteFile& file, const std::string& formatName,
                              TImportOpenResults& results);
bool ChooseApiLogbook(const std::string& fileName, TImportOpenResults& results);
bool ReopenImportSource(const TLogbookDefinition& definition, TImportByteFile& byteFile,
                        TImportTextFile& textFile, TImportOpenResults& results);
void CloseImportSource(uint8_t layoutType, TImportByteFile& byteFile, TImportTextFile& textFile);
