// What the output menu of a general contest log offers and the file work behind its file items: the
// menu's items with their output codes and the Outputs elements that enable them, the base name of
// the output files, the texts of each file output, and writing one output file.
//
// Output codes: printer 1 cover sheet, 3 multiplier check list, 4 band list, 5 QSO list; files
// 7 cover (".SUM"), 8 E-Log list (".ALL"), 9 STF, 10 ADIF, 11 Cabrillo, 12 band list (".BND"),
// 13 E-Log whole file (".TXT", cover and E-Log list).
#pragma once

#include "contest/contestdef.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TContestOutputItem {
    const char* Caption; // empty: a separator
    uint8_t Code;
    int Element; // element of Outputs that enables the item; -1 always enabled
};

// The menu in its order, separators included.
const std::vector<TContestOutputItem>& ContestOutputItems();
bool ContestOutputEnabled(const TContestOutputItem& item, const TContestDefinition& definition);

// The base name of every output file: the own call with "/" as "_"; only letters, digits, "_" and
// "-" are kept, so the name can never leave the chosen folder. "Contest" when nothing is left.
std::string OutputBaseName();

// A count, points or score through a picture of '#'s ("#######"); a number with more digits than the
// picture has places is shown whole, wider than its column, rather than as stars: stored points of
// a damaged log, or sums of them, pass what seven places hold.
std::string ContestNumberPicture(const std::string& picture, int64_t value);

bool IsContestPrinterOutput(uint8_t code);
bool IsContestFileOutput(uint8_t code);

// The texts of a file output (codes 7-13).
struct TContestFileOutput {
    const char* Description; // "E-Log - Deckblattdatei "
    const char* FilterText;  // "E-Log Deckblatt (*.SUM)|"
    const char* Extension;   // ".SUM"
    bool SuccessMessage;     // "Datei ... wurde erstellt." after a complete output
    bool Viewer;             // shown in the text viewer afterwards
};
// nullptr for a code that is not a file output.
const TContestFileOutput* ContestFileOutput(uint8_t code);

// "Geben Sie im folgenden Dialog an, wohin die " + description + file name + " gespeichert werden soll."
std::string ContestOutputQuestion(uint8_t code);
std::string ContestOutputFileName(uint8_t code); // base name + extension
std::string ContestOutputCreatedText(uint8_t code);
std::string ContestCannotCreateText(const std::string& fileName);
std::string ContestCannotWriteText(const std::string& fileName);

enum class TContestFileResult {
    NotCreated, // the file could not be created; nothing written
    Complete,   // every writer finished
    Incomplete, // the file exists but a writer did not finish (no QSO file)
    WriteFailed // the text could not be written completely
};

// Writes the text that produce makes (true when its writers finished) under the path, the name taking
// the file only once it is whole: a cut or failed write leaves nothing new there and a file of that
// name from before as it was. The scratch file is made before produce runs, so that a folder that
// takes no file is told before any work.
TContestFileResult WriteWholeContestFile(const std::string& path,
                                         const std::function<bool(std::string& text)>& produce);

// Opens the log's QSO file (header in ContestHeaderFile's
// buffer, configuration in ContestConfigFile's), runs the writer(s) of the file output code and writes
// the text whole under the path; closes the QSO file again.
TContestFileResult WriteContestOutputFile(uint8_t code, const std::string& path,
                                          const TContestDefinition& definition);
