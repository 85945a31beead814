// The outputs of a Christmas contest log: the cover sheet with the score summary (printed, or the
// E-Log cover file ".SUM") and the QSO list in four kinds: 0 printed, 1 E-Log list (".ALL"), 2 STF,
// 3 ADIF. They read the QSOs of the open ContestLogFile, the header buffer of ContestHeaderFile, the
// own station and the address lines of the settings record, and change no stored data.
//
// Every line of a file starts in column 1; text files are Windows-1252 with CR LF. A page header on
// the printer sets y to one centimetre and x to the left margin.
#pragma once

#include "contest/contestexport.h"
#include "contest/contestoutput.h"

#include <cstdint>
#include <string>

enum : uint8_t {
    XmasListPrinted = 0,
    XmasListELog = 1,
    XmasListStf = 2,
    XmasListAdif = 3,
};

// The cover sheet on the printer (document started, font set) or into file. Always false.
bool WriteXmasSummary(std::string* file, TContestPrintTarget* printer, int leftMargin, long double resolution,
                      int lineHeight);
// The QSO list of the kind: kind 0 on the printer, 1-3 into file. False when written completely, true
// when the QSO file is not open.
bool ExportXmasLog(uint8_t kind, std::string* file, TContestPrintTarget* printer, int leftMargin,
                   long double resolution, int lineHeight);

// True when the cover sheet is German: German program language and a category other than E and F.
bool XmasCoverIsGerman(const TContestHeaderRec& header);

// File outputs 7 (cover ".SUM"), 8 (E-Log list ".ALL"), 9 (STF), 10 (ADIF): creates (or truncates)
// the file at path, opens the log's QSO file (header in ContestHeaderFile's buffer), writes and closes
// it again. The texts and the file name of each output are those of ContestFileOutput.
TContestFileResult WriteXmasOutputFile(uint8_t code, const std::string& path);
