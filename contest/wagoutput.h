// The outputs of a WAG contest log: the cover sheet (printed, or the E-Log cover file ".SUM"), the
// printed duplicate check list, multiplier check list and band list over the five WAG bands, and the
// log book as printed list, E-Log QSO list (".ALL"), STF and ADIF; and the file work behind the WAG
// configuration dialog's file outputs.
//
// The writers read the open contest QSO file (ContestLogFile), the header in ContestHeaderRec() and
// the settings globals; they change no stored data. Text outputs are collected in a std::string of
// Windows-1252 lines ending in CR LF, every line starting in column 1; the caller writes the file.
//
// Output numbers of the dialog: printer 1 cover sheet, 2 duplicate check list, 3 multiplier check
// list, 4 band list, 5 log book, 6 all five in one job; files 7 ".SUM", 8 ".ALL", 9 ".STF", 10 ".ADI".
#pragma once

#include "contest/contestexport.h"
#include "contest/contestoutput.h"

#include <cstdint>
#include <string>

// The log book kinds of ExportWagLog.
enum : uint8_t {
    WagLogPrinted = 0,
    WagLogELog = 1,
    WagLogStf = 2,
    WagLogAdif = 3,
};

// One output line: drawn at (left margin, y) on the printer, or written from column 1 into the file;
// y advances by the line height.
void WagOutLine(ContestOutputContext& context, const std::string& text);

// The cover sheet into the file (printer nullptr) or onto the printer.
void WriteWagSummary(std::string* file, TContestPrintTarget* printer, int leftMargin, long double resolution,
                     int lineHeight);
void WriteWagDupList(TContestPrintTarget& printer, int leftMargin, int lineHeight, long double resolution);
void WriteWagMultList(TContestPrintTarget& printer, int leftMargin, int lineHeight, long double resolution);
void WriteWagBandList(TContestPrintTarget& printer, int leftMargin, int lineHeight, long double resolution);
// Kind 0 onto the printer, kinds 1-3 into the file.
void ExportWagLog(uint8_t kind, std::string* file, TContestPrintTarget* printer, int leftMargin,
                  long double resolution, int lineHeight);

// ---- file outputs 7-10 ----

bool IsWagFileOutput(uint8_t number);
// The default file name: the own call made safe for a file name (OutputBaseName) + the extension.
std::string WagOutputFileName(uint8_t number);
// "Geben Sie im folgenden Dialog an, wohin die ... gespeichert werden soll."
std::string WagOutputQuestion(uint8_t number);
// The save dialog's filter of one entry.
std::string WagOutputFilter(uint8_t number);
// "Datei " + the name of the file actually written + " wurde erstellt."
std::string WagOutputCreatedText(const std::string& path);
// Creates (or truncates) the file at path, opens the QSO file of the log in the header buffer, writes
// the output and closes the QSO file again.
TContestFileResult WriteWagOutputFile(uint8_t number, const std::string& path);
