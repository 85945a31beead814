// The import's question windows: how a logbook file is to be found, which program wrote it, which
// of several found files to take, which logbook of a set to import, and the search for logbook files
// of one program below a directory the operator chooses.
#pragma once

#include "exchange/foreignformats.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/stdctrls2.h"
#include "platform/vcl/stdctrls3.h"

#include <string>
#include <vector>

// Modal results of TOeffneImport: the ways of finding a logbook file.
enum TImportWay {
    iwFileKnown = 11,
    iwDirectoryKnown = 12,
    iwProgramKnown = 13,
    iwZalixFloppy = 16,
    iwQuorvante2Floppy = 17,
};

// A hit entry "format:path" split at its first ":" (the format cut to 30 characters).
void SplitHitEntry(const std::string& entry, std::string& formatName, std::string& fileName);

class TOeffneImport : public TForm {
public:
    TOeffneImport();
    TGroupBox gbNeu{this};
    TButton btnDateiBekannt{&gbNeu};
    TLabel lDatei1{&gbNeu};
    TLabel lDatei2{&gbNeu};
    TButton btnVerzeichnisBekannt{&gbNeu};
    TLabel lVerz1{&gbNeu};
    TLabel lVerz2{&gbNeu};
    TButton btnProgrammBekannt{&gbNeu};
    TLabel lProg1{&gbNeu};
    TLabel lProg2{&gbNeu};
    TButton btnQ2Backup{&gbNeu};
    TLabel lQ2Backup{&gbNeu};
    TButton btnZalixBackup{&gbNeu};
    TLabel lZalixBackup{&gbNeu};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};
    void btnHilfeClick(TObject* Sender);
};

// The eleven programs of TLogbuchFrage: captions and format names ("" for "anderes
// Logbuchprogramm").
struct TLogbuchFrageOption {
    const char* Caption;
    const char* FormatName;
};
extern const TLogbuchFrageOption LogbuchFrageOptions[11];

class TLogbuchFrage : public TForm {
public:
    TLogbuchFrage();
    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lText3{this};
    TGroupBox gbProgramm{this};
    std::vector<TRadioButton*> Options;
    TCheckBox cbKeinProgramm{this};
    TButton btnOk{this};
    TButton btnAbbruch{this};
    ~TLogbuchFrage() override;
    void cbKeinProgrammClick(TObject* Sender);
    // After OK: the no-logbook-program flag or the format of the first chosen option.
    void TakeAnswer(TLogbookSearch& search) const;
};

class TLogbuchFrage2 : public TForm {
public:
    TLogbuchFrage2();
    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lText3{this};
    TRadioButton rbZalix99{this};
    TRadioButton rbZalix2000{this};
    TRadioButton rbQuorvante2{this};
    TButton btnOk{this};
    TButton btnAbbruch{this};
    // After OK: "ZALIX99", "QUORVANTE", else "ZALIX2000".
    std::string ChosenFormat() const;
};

class TLogbuchauswahl : public TForm {
public:
    TLogbuchauswahl();
    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lText3{this};
    TLabel lText4{this};
    TListBox lbDateien{this};
    TButton btnOk{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};
    void lbDateienDblClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
};

class TLogbuchfrageZX32 : public TForm {
public:
    TLogbuchfrageZX32();
    TLabel lText{this};
    TComboBox cbLogbuch{this};
    TButton btnOk{this};
    TButton btnAbbrechen{this};
};

class TSucheFilterLB : public TForm {
public:
    TSucheFilterLB();
    TLabel lText1{this};
    TLabel lText2{this};
    TLabel lText3{this};
    TLabel lText4{this};
    TLabel lText5{this};
    TListBox Liste{this};
    TLabel lLaufwerk1{this};
    TLabel lLaufwerk2{this};
    // The directory searched; "..." lets the operator choose it.
    TEdit Drives{this};
    TButton btnDrives{this};
    TButton btnSuchen{this};
    TButton btnAnhalten{this};
    TButton btnAbbrechen{this};
    TButton btnHilfe{this};
    TLabel DateiLabel{this};
    TLabel lErgebnis1{this};
    TLabel lErgebnis2{this};
    TListBox DatListe{this};
    // The import's request, copied in before showing.
    TLogbookSearch Search;

    void btnSuchenClick(TObject* Sender);
    void btnAnhaltenClick(TObject* Sender);
    void btnDrivesClick(TObject* Sender);
    void ListeDblClick(TObject* Sender);
    void DatListeDblClick(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
};

// Entry functions for the import window. Each returns the modal result (1 OK, 2 cancel, or the
// TImportWay of TOeffneImport) and, after OK, puts the answer into the request.
int AskImportWay();
int AskLogbookProgram(TLogbookSearch& search);
int AskZalixVariant(TLogbookSearch& search);
// Lets the operator choose among the request's hits; after OK format name and file name are set
// from the first selected entry (unchanged when none is selected).
int ChooseFoundLogbook(TLogbookSearch& search);
// The names of the logbooks of a 32-bit logbook set; after OK `chosen` is the name picked.
int ChooseZx32Logbook(const std::vector<std::string>& names, std::string& chosen);
// The search window: fills the program list from QVIH (name order), runs with the request and,
// unless cancelled, takes format name and file name from the first selected result.
int SearchLogbookOnDrive(TLogbookSearch& search);
