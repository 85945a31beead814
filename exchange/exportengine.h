// The export of the current logbook (or of its work logbook, which holds a LogCheck result) into a
// text file: ADIF, a semicolon-separated list or fixed-width columns. The columns are the logbook's
// export column list; texts are written as the Windows-1252 bytes they are stored as, so ADIF field
// lengths are byte counts of what is written.
#pragma once

#include "engine/opdate.h"

#include <cstdint>
#include <functional>
#include <string>

class TProgressBar;
class TLabel;

enum TExportKind : uint8_t {
    ExportAdif = 0,
    ExportSemicolon = 1,
    ExportFixedWidth = 2,
};

// The fixed beginning of the ADIF header line.
inline const char* const AdifHeaderStart = "ADIF-Export generated with Belvon Quorvante";
// The whole first line of an ADIF export.
std::string AdifHeaderLine();

// What one run writes; ExportLogbook fills it from the export dialog.
struct TExportRun {
    uint8_t Source = 0; // 0 the logbook file, 1 its work logbook
    uint8_t Kind = ExportAdif;
    std::string FileName; // Windows-1252
    TDayNumber From = BadDayNumber;
    TDayNumber To = BadDayNumber;
    bool MarkQslSent = false;
    int32_t KeyNr = 0; // >= 1 the key order of the QSO file, else the order of the QSO numbers
    // Called once the QSL marks are on the disk, before the end message: an open list shows them.
    std::function<void()> OnMarked;
};

enum class TExportOutcome {
    Done,        // "Export beendet." was shown
    NotOpened,   // the QSO file did not open; nothing said
    NotCreated,  // "Kann Datei nicht anlegen!"
    WriteFailed, // a write or the close failed; said, the run stopped there
};

// The run itself: opens the source's QSO file, writes the file and reports to the operator. An
// export that fails leaves no file behind, and one that replaces a file replaces it only when whole.
// With QSL marking on, the QSOs are marked once the whole file is there, so a failed export never
// leaves a QSO marked that is missing from it.
TExportOutcome RunExport(const TExportRun& run, TProgressBar* bar, TLabel* label);

// Asks the export dialog, stores its answers in the project record and runs the export. source 0
// the logbook, 1 the work logbook; bar and label may be null.
void ExportLogbook(uint8_t source, TProgressBar* bar, TLabel* label, int32_t keyNr,
                   std::function<void()> onMarked = nullptr);

// ---- pieces of a line, for the run and its tests ----

// The frequency text in nine integer places (blank-filled), '.' and FrequencyDecimals decimals, more
// where the stored text has more (up to MaxFrequencyDecimals); empty for an empty text or a frequency
// of 0 (a QSO without frequency gets no frequency, not 0).
std::string ExportFrequencyText(const std::string& value);
// The band text without blanks ("40m") of a frequency text; empty when the text is empty.
std::string ExportBandOfFrequency(const std::string& frequency);
// The ADIF band name of a band text: blanks removed, 2189m and 1.2cm as ADIF names them.
std::string AdifBandName(const std::string& band);
// The ADIF tag of a column: the role tags of the logbook definition override the field's ADIF name.
std::string AdifTagName(int32_t field, const std::string& adifName);
// Appends "<TAG:n>value" with the value conversions of the tag (modes, IOTA, QSL marks, the DXCC
// number before a DXCC prefix). Empty values and "0000"/"00000000" are left out, except that a
// time column (keepZeroTime) keeps a real 00:00.
void AppendAdifField(std::string& line, const std::string& tag, const std::string& value,
                     bool keepZeroTime = false);
// A semicolon-list value: ';' becomes ',', CR and LF become blanks.
std::string SemicolonValue(const std::string& value);
// A fixed-width value cut or filled to width; a number right-aligned with leading blanks loses
// blanks before it loses digits.
std::string FixedWidthValue(const std::string& value, int width);
