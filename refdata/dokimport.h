// Bulk work on the DOK and LDK tables: the import of an area list from a text file (dialog
// TDOKDateiEinlesen), and the maintainer's exchange of changed records with the update files
// ("QV3DOKUP", "QV3LDKUP", "QV3IOTAU") and the merge of "QV3DOK2".
//
// Also the pieces every list import of the data editor shares: loading an outside text file (read,
// never written), the ".DA0" copy of a table before it changes, and the counts shown at the end.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

class TDbFile;

// The file formats of the import dialogs (the radio group's position plus 1; 0 none chosen).
constexpr int ImportFormatComma = 1;
constexpr int ImportFormatSemicolon = 2;
constexpr int ImportFormatFixed = 3;

enum class TTextLoad {
    Ok,
    Unreadable, // missing, a directory, or a read error
    NotText,    // holds NUL bytes: a binary or foreign file
};
// The lines of a text file as bytes, without their line ends. Nothing is converted.
TTextLoad LoadImportLines(const std::string& fileName, std::vector<std::string>& lines);
// True when the lines are UTF-8 and hold some character beyond ASCII: a list written in UTF-8, which
// Windows-1252 text almost never is by chance.
bool IsUtf8Text(const std::vector<std::string>& lines);
// The lines of a list in the program's Windows-1252: converted from UTF-8 when they are UTF-8 (a
// UTF-8 byte order mark left out), else as they stand.
std::vector<std::string> TextLinesInCp1252(const std::vector<std::string>& lines);
// The operator's text for a file that was not loaded.
std::string ImportLoadMessage(TTextLoad load);

// The first column from 1 to 20 at which every line holds a blank; 0 when there is none. Blank
// lines (which the imports skip) do not count.
int FindSplitColumn(const std::vector<std::string>& lines);

// What an import did; shown to the operator at its end.
struct TImportResult {
    int Added = 0;
    int Changed = 0;
    int Unchanged = 0;
    int Refused = 0;
    std::vector<std::string> RefusedExamples; // the first few refused lines, with the reason
    bool Stopped = false;
    bool Failed = false; // the table was put back from its ".DA0" copy
};
// Notes a refused line (keeps the first five as examples).
void NoteRefused(TImportResult& result, int lineNo, const std::string& reason);
// After an add or rewrite: counts it, or notes the line as refused. False when the table failed
// otherwise than by an existing key (result.Failed is set; the caller stops and restores).
bool CountStore(TImportResult& result, int lineNo, int& counter);
std::string ImportFailedMessage(const std::string& table);
// "Hinzugefügt: n, geändert: n, unverändert: n, abgelehnt: n" and the examples.
std::string ImportResultText(const TImportResult& result);

// Called once per line with its position (from 0) and the count of lines; answering false stops the
// import after that line, keeping what was stored so far.
using TImportStep = std::function<bool(int position, int count)>;

// Closes the table and copies its data file byte for byte to table + ".DA0" in the data
// directory (an older copy is replaced). The next access opens the table again. False when the
// copy could not be made; the table is unchanged then.
bool BackupTableFile(TDbFile* file, const std::string& table);
// Puts the table back from its ".DA0" copy (after a failed or a cut import); false when it could not.
bool RestoreTableFile(TDbFile* file, const std::string& table);

// The parts of one line of an area list.
struct TAreaLine {
    std::string Number, Name, Remark;
};
TAreaLine SplitAreaLine(const std::string& line, int format, int splitColumn);
// Why the parts are no area of a list: no number, or a number that is no area code (up to 10
// letters, digits, '-' and '/', as "A01" or "NRW"). Empty when they are one.
std::string AreaLineFault(const TAreaLine& parts);

// The form of an area code: each letter "A", each digit "9", other characters as they stand
// ("A01" -> "A99", "NRW" -> "AAA").
std::string AreaCodeShape(const std::string& code);
// The forms the codes of the entity take in the table (1 DOK, 2 LDK): those of the entries the table
// holds for it, or, when it holds none, the forms at least two of the file's codes share (all of them
// when none is shared). The import takes DL's DOKs by their own form, a district letter and digits.
std::set<std::string> AreaCodeForms(int area, const std::string& dxcc,
                                    const std::vector<std::string>& fileCodes);

// Stores the lines into the area table (1 DOK, 2 LDK) under the DXCC of the choice item (its
// first six characters). Known numbers keep their number and take the new name and remark when
// the line has them; every stored record gets the change mark. The caller makes the backup.
TImportResult ImportAreaLines(int area, const std::vector<std::string>& lines, int format,
                              const std::string& dxccItem, const TImportStep& step);

// Backup, load and import in one: what "Einlesen" of the dialog runs after its checks. The
// message box at the end is the caller's.
TImportResult ImportAreaFile(int area, const std::string& fileName, int format, const std::string& dxccItem,
                             const TImportStep& step, std::string& error);

// "Export Änd.": every marked record of the table into its emptied update file.
// area 1 DOK -> "QV3DOKUP", 2 LDK -> "QV3LDKUP", 3 IOTA -> "QV3IOTAU". Returns the count.
int ExportMarkedRecords(int area);
// "DOK2 einlesen": merges "QV3DOK2" into "QV3DOK" with the protocol "DOK2.TXT".
void MergeDok2File();

// Bytes of "QVSETUP2" that remember the last choices of the two area imports.
constexpr int DokImportFileOffset = 3706;
constexpr int DokImportFormatOffset = 3962;
constexpr int DokImportDxccOffset = 3963;
constexpr int LdkImportFileOffset = 3964;
constexpr int LdkImportFormatOffset = 4220;
constexpr int LdkImportDxccOffset = 4221;

// The import dialog of both tables (kind 0 DOK, 1 LDK).
class TDOKDateiEinlesen : public TForm {
public:
    explicit TDOKDateiEinlesen(int kind);
    ~TDOKDateiEinlesen() override;

    TLabel lCaption1{this};
    TLabel lStep1{this};
    TButton btnDatei{this};
    TLabel lDatei{this};
    TRadioGroup rgFormat{this};
    TLabel lStep3{this};
    TComboBox eDXCC{this};
    TProgressBar ProgressBar1{this};
    TLabel lZaehler{this};
    TLabel lErgebnis{this};
    TButton btnEinlesen{this};
    TButton btnStop{this};
    TButton btnBeenden{this};
    TButton btnHilfe{this};
    TOpenDialog OpenDialog1;

    void btnDateiClick(TObject* Sender);
    void btnEinlesenClick(TObject* Sender);
    void btnStopClick(TObject* Sender);
    void btnBeendenClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);

    // The counts of the last run.
    TImportResult LastResult;

    static inline TDOKDateiEinlesen* Active = nullptr;

private:
    int FKind;
    bool FStop = false;
};

// Opens the import dialog for the table of the kind with the data editor's DXCC choice list; the
// last choices come from and go back to "QVSETUP2".
void ImportAreaList(const std::vector<std::string>& dxccList, int kind);
