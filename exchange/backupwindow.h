// The backup choice window and the backup and restore window: data groups saved to and read from
// the backup engine, and the copy of all important data files into another directory or back.
//
// The directory copy closes every data file (CloseDataFilesHook, exchange/oldinstallcopy.h), copies
// every file of the operator's data and settings and reopens them in every case. In restore mode a
// replaced file is kept under its name with the last character replaced by "~": put back when its copy
// fails, and left there after a restore that succeeded.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- the directory copy ----
// What a file of the data directory is to the directory copy, by its name (compared in upper case).
enum class TDataFileKind : uint8_t {
    OwnData,  // the operator's data and settings: every directory copy takes it
    Supplied, // reference data the installation brings
    Scratch,  // work files, received lines, caches, logs, the "~" copies
    Foreign,  // an older installation's file, copied in to be converted
    Unknown,  // no file the program writes
};
TDataFileKind DataFileKind(const std::string& name);
// Whether a file of that name belongs to the directory copy: the operator's data and settings.
bool IsBackupFileName(const std::string& name);
struct TBackupCopyResult {
    bool Refused = false; // no directory, or the program directory: nothing was closed
    int32_t Copied = 0;
    int32_t Failed = 0;
    int32_t Skipped = 0; // much smaller source, the operator said "Nein"
    bool NoRoom = false; // the target's disk took no more: the copy stopped and put the earlier files back
    std::string NoRoomFolder; // the folder whose disk is full
    bool PutBack = false; // the target folder got back the files it held before
};
// Copies the data files between the data directory and dir (backup: data directory -> dir;
// restore: dir -> data directory). A disk that takes no more stops the copy, and the target folder
// gets back the files it held before, so that it holds one whole state, never a mix of two; a backup
// does the same for any file that did not come over.
TBackupCopyResult CopyBackupDirectory(const std::string& dir, bool backupMode);
// One file of the copy with the size question, the "~" file and its restore on failure. touching is
// asked (with whether the target existed) right before the target changes; false leaves the file
// as it is and fails the copy. noRoom tells a copy the disk took no more. askWhenSmaller false
// copies a much smaller file without asking.
bool CopyBackupFile(const std::string& sourcePath, const std::string& targetPath, bool backupMode,
                    bool& skipped, const std::function<bool(bool existed)>& touching = {},
                    bool* noRoom = nullptr, bool askWhenSmaller = true);

// A restore under way leaves its mark in the data directory: the backup folder, then one line per
// file before the file changes ("+" a file that was there, "-" a new one). A mark found at a start is
// a restore a kill or a crash cut short.
extern const char* const RestoreMarkName;
// The start's look for a restore cut short, before any data file opens: names it and offers to
// finish it from the backup folder ("Ja") or to put the earlier files back ("Nein").
void CheckUnfinishedRestore();

// A backup marks its folder (BackupMarkName there) before any file in it changes and removes the mark
// only once every file is whole; the data directory notes the folder under the same name meanwhile. A
// folder with the mark, or without the project file, is no whole backup.
extern const char* const BackupMarkName;
// Why the folder is no whole backup to restore from; empty when it is one.
std::string BackupFolderProblem(const std::string& dir);
// The start's look for a backup cut short: the folder gets back its earlier files, and the operator is
// told.
void CheckUnfinishedBackup();

// The list of the scratch files being written (TWholeFile), in the data directory.
extern const char* const ScratchListName;

// ---- the backup engine of the data groups (not built yet) ----
// Group types: 1 logbook, 2 log notes, 3 call list, 4 call notes, 5 DXCC award, 6 labels, 7 DOK,
// 8 call background data, 9 IOTA, 10 QSL-via entries, 11 LDK. Until the engine is there the group
// buttons report that the function is not available.
extern bool (*BackupToFloppyHook)(uint8_t groupType);
extern bool (*RestoreFromFloppyHook)(uint8_t groupType, uint8_t disk, std::string& text);
extern void (*RunAutorestoreHook)();

// Reads and stores the directory of the last directory copy (TSetup2Record byte 2678, String[255]);
// false when the second setup record could not be read or written.
bool ReadBackupDirectory(std::string& dir);
bool StoreBackupDirectory(const std::string& dir);

// The end message of a directory copy: "Sichern der Dateien beendet." / "Einlesen der Dateien
// beendet" when every file came over, else what failed.
std::string BackupCopyEndText(const TBackupCopyResult& result, bool backupMode);

// ---- windows ----
constexpr int32_t BackupHelpTopic = 210040005;

// "Datensicherung": backup, restore or autorestore.
class Tbackrestauswahl : public TForm {
public:
    Tbackrestauswahl();
    TPanel Panel1{this};
    TLabel lUeberschrift{&Panel1};
    TButton SpeedButton1{&Panel1};
    TLabel Label1{&Panel1};
    TButton BitBtn2{&Panel1};
    TLabel Label2{&Panel1};
    TButton BitBtn3{&Panel1};
    TLabel Label3{&Panel1};
    TButton BitBtn1{this}; // the same as SpeedButton1
    TButton btnHilfe{this};
    TButton BitBtn4{this};
    TForm* MainWindow = nullptr;
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void btnHilfeClick(TObject* Sender);
    // The label under the pointer bold and underlined, the other two plain; nullptr: all plain.
    void HighlightLabel(TLabel* label);
};

// One data group of TBackupRestore: its button, status label and engine group type; Status2 is the
// group's state in the coloured layout.
struct TBackupGroupRow {
    TButton* Button;
    TLabel* Status;
    uint8_t GroupType;
    TLabel* Status2 = nullptr;
};

// A row of the coloured layout: the icon button, the clickable caption and the state beside it.
struct TBackupColouredRow {
    std::unique_ptr<TSpeedButton> Icon;
    std::unique_ptr<TLabel> Caption;
    std::unique_ptr<TLabel> State;
};

// "Quorvante - Datensicherung" in backup (true) or restore mode.
class TBackupRestore : public TForm {
public:
    explicit TBackupRestore(bool backupMode);
    const bool BackupMode;
    TForm* MainWindow = nullptr;
    TPanel panelKlassisch{this};
    TLabel lLogCheckTitel{&panelKlassisch};
    TLabel lCall{&panelKlassisch};
    TLabel Label8{&panelKlassisch};
    TLabel Label9{&panelKlassisch};
    TLabel Label10{&panelKlassisch};
    TLabel Label11{&panelKlassisch};
    TButton SpeedButton7{&panelKlassisch};
    TLabel llogbuch{&panelKlassisch};
    TButton SpeedButton5{&panelKlassisch};
    TLabel llognote{&panelKlassisch};
    TButton SpeedButton6{&panelKlassisch};
    TLabel lcalllist{&panelKlassisch};
    TButton SpeedButton4{&panelKlassisch};
    TLabel lcallnote{&panelKlassisch};
    TButton SpeedButton8{&panelKlassisch};
    TLabel lDXCCAward{&panelKlassisch};
    TButton SpeedButton3{&panelKlassisch};
    TLabel llabel{&panelKlassisch};
    TButton SpeedButton1{&panelKlassisch};
    TLabel ldok{&panelKlassisch};
    TButton SpeedButton2{&panelKlassisch};
    TLabel lhintergrund{&panelKlassisch};
    TButton SpeedButton9{&panelKlassisch};
    TLabel lIOTA{&panelKlassisch};
    TButton SpeedButton11{&panelKlassisch};
    TLabel lqslvia{&panelKlassisch};
    TButton SpeedButton12{&panelKlassisch};
    TLabel lldk{&panelKlassisch};
    TButton SpeedButton10{&panelKlassisch};
    TButton btnProjectHilfe{this};
    TButton btnProjectEnde{this};
    // Coloured layout (with the coloured-layout option): the menu windows' picture strip and maker's
    // label, a caption with an icon button per group (the restore set's names end in 2) and its state,
    // the directory copy as the last row, and a switch bar with help and back.
    TPanel panelBild{this};
    TLabel lHersteller{this};
    TPanel panelFarbig{this};
    TLabel lTitel{&panelFarbig};
    TLabel lCall2{&panelFarbig};
    std::vector<std::unique_ptr<TLabel>> ColouredTexts;
    std::vector<TBackupColouredRow> ColouredRows; // the groups in the order of Groups, then the copy
    TPanel panelSchalter{&panelFarbig};
    TBevel Bevel1{&panelSchalter};
    TButton SpeedButton21{&panelSchalter}; // help
    TButton SpeedButton20{&panelSchalter}; // back
    std::vector<TBackupGroupRow> Groups;
    // A group button: closes the group's data file, runs the engine, reopens it; the status label
    // shows " gestartet" and then " beendet" or, when the engine failed or is missing, " Fehler".
    void GroupClick(const TBackupGroupRow& group);
    void SpeedButton10Click(TObject* Sender);
    void btnProjectHilfeClick(TObject* Sender);
    void btnProjectEndeClick(TObject* Sender);
    void FormCreate(TObject* Sender);
    // Shows the layout the option chooses and places it: the classic panel centred in the window, the
    // coloured one right of the picture strip (centred there in a wide window).
    void ArrangeLayout();
    // The coloured layout's caption of the row (index into ColouredRows; -1: none) bold and underlined.
    void HighlightRow(int row);

private:
    template <typename TRowList> void BuildColouredLayout(const TRowList& rows, bool backupMode);
};

// Shows the choice window modally.
void ShowBackupChoice(TForm* mainWindow);
// Creates TBackupRestore with the main window's position and size (or maximised), shows it modally
// with the main window hidden, and frees it.
void ShowBackupRestore(TForm* mainWindow, bool backupMode);
