// Outputs of the statistics window beside the counts: the two text files of the standard list (all
// entities and the confirmed ones) and the placing of the band diagram's bar pairs.
#pragma once

#include "stats/statfile.h"

#include <cstdint>
#include <string>
#include <vector>

// The two file names of a chosen name: split at the first "." of the file's own name (a dot of a
// folder does not count): "dxcc.txt" gives "dxcc_gearbeitet.txt" and "dxcc_bestaetigt.txt".
void StatTextFileNames(const std::string& chosen, std::string& worked, std::string& confirmed);

// Writes the rows of the statistics records whose key (of keyNr) lies between low and high, one line
// each (CR LF), trimmed; confirmedOnly writes only records with a confirmed count. False when the
// file cannot be created. The statistics file must be open.
bool WriteStatTextFile(const std::string& fileName, TStatCategory mask, uint16_t keyNr,
                       const std::string& low, const std::string& high, bool confirmedOnly);

// The whole "Textdatei" command for the list's key number and range: the locator's subsquare
// question, the save dialog, both files and "Dateien erstellt!". False when nothing was written.
bool ExportStatTextFiles(TStatCategory mask, uint16_t keyNr, std::string low, std::string high);

// The left edges of the shown bar pairs of the band diagram: u = client width div (3 n + 2), the
// first pair at u, each next one 3 u further. barWidth receives u.
std::vector<int> DiagramPairLefts(int clientWidth, int shownPairs, int& barWidth);
