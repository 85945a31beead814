// Bulk work on the call background data "QV3CALL": the import of one field from a list of callsigns
// with values (dialog TCallDateiEinlesen) and the maintainer's commands: the AGCW member list
// "agcw.txt", the fixed-column station list "KQXVB.TXT", the transfer from the call list, the export
// of changed records into "QV3CALLU" and the conversion into the previous version's "QVCALL".
//
// Every record an import creates or changes gets the change mark "Z" in tag 4 (the call-list
// transfer's new records excepted); the maintainer list imports leave marked records alone.
#pragma once

#include "refdata/dokimport.h"

#include <cstdint>
#include <string>
#include <vector>

// The entries of the field list and the tag each fills (the settings' area and membership names).
std::vector<std::string> CallImportFieldList();
// The tag of a list entry, by its text (the first equal entry decides); 0 when none.
uint8_t CallImportFieldTag(const std::string& entry);

// Callsign and value of one line of the field import.
void SplitCallLine(const std::string& line, int format, int splitColumn, std::string& call,
                   std::string& value);

// Stores the value of every line into the tag of the callsign's record (added when missing); an
// empty value removes the tag. The caller makes the backup.
TImportResult ImportCallLines(const std::vector<std::string>& lines, int format, uint8_t tag,
                              const TImportStep& step);
// Backup of "QV3CALL", load and import: what "Einlesen" of the dialog runs after its checks.
TImportResult ImportCallFile(const std::string& fileName, int format, uint8_t tag, const TImportStep& step,
                             std::string& error);

// "agcw einl.": "agcw.txt" with the protocol "AGCWPROT.TXT". False when a file could not be used
// (the operator has been told).
bool ImportAgcwList(TImportResult& result);
// "KQXVB": "KQXVB.TXT" with the protocol "KQXVBPROT.TXT"; ends with "KQXVB beendet".
bool ImportKqxvbList(TImportResult& result);
// "CallListe": the call list's names, DOKs, LDKs and locators with the protocol "CBuchPROT.TXT".
bool TransferFromCallList(TImportResult& result);
// "Exp.Änd.": every marked record into the emptied "QV3CALLU"; the count.
int ExportCallChanges();
// "3zu2": the records of calls beginning with 'D' into the emptied "QVCALL"; the count.
int ConvertCallDataToOld();

// Bytes of "QVSETUP2" that remember the last choices of the field import.
constexpr int CallImportFileOffset = 3448;
constexpr int CallImportFormatOffset = 3704;
constexpr int CallImportFieldOffset = 3705;

class TCallDateiEinlesen : public TForm {
public:
    TCallDateiEinlesen();
    ~TCallDateiEinlesen() override;

    TLabel lCaption1{this};
    TLabel lStep1{this};
    TLabel lStep1b{this};
    TComboBox eFeld{this};
    TLabel lStep2{this};
    TButton btnDatei{this};
    TLabel lDatei{this};
    TRadioGroup rgFormat{this};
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

    TImportResult LastResult;
    static inline TCallDateiEinlesen* Active = nullptr;

private:
    bool FStop = false;
};

// Opens the field-import dialog; its last choices come from and go back to "QVSETUP2".
void ImportCallDataFile();
