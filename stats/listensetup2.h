// The column set-up of a QSO list ("Listensetup"): which QSO fields the list shows and in which
// order. It edits the kind's stored column order (52 field numbers, 0 ends the list, a first 0 means
// the format's default order) in the current project record, and carries an order to and from a
// small column-set file (".lsl", ".lse", ".lsq": exactly the 52 stored bytes).
//
// Use (through QsoListColumnSetupHook, installed by InstallColumnSetup):
//   TListensetup2 w(QsoListLogbook);
//   w.ShowModal();
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"
#include "stats/qsolistbrow.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ColumnOrderLength = 52;
using TColumnOrder = std::array<uint8_t, ColumnOrderLength>;

// The kind's 52 stored bytes in CurrentProject (logbook 2403, QSL inbox 2654, selected 2455), or
// nullptr without a project or for another kind.
uint8_t* StoredColumnOrder(TQsoListKind kind);
// "(" + field with two digits + ")  " + heading; empty when the field has no heading.
std::string ColumnSetupEntry(int32_t field, TQsoListKind kind);
// The entries of the fields 1..100 that have a heading.
std::vector<std::string> ColumnSetupAllEntries(TQsoListKind kind);
// The entries of the list as it shows now, up to the first position without a heading.
std::vector<std::string> ColumnSetupShownEntries(TQsoListKind kind);
// The order the entries give: the number in characters 2 and 3 of each (at most 52 entries); an
// entry that does not read as a number leaves its position 0.
TColumnOrder ColumnOrderFromEntries(const std::vector<std::string>& entries);
// The column-set file's extension ("lsl", "lse", "lsq") and its dialog filter.
std::string ColumnSetExtension(TQsoListKind kind);
std::string ColumnSetFilter(TQsoListKind kind);
// Writes the kind's stored order (as last confirmed) to the file; false when it cannot be written.
bool SaveColumnSetFile(TQsoListKind kind, const std::string& fileName);
// Reads up to 52 bytes of the file into the kind's stored order (a shorter file replaces only the
// positions it holds) and writes the project record back; false when the file cannot be read.
bool LoadColumnSetFile(TQsoListKind kind, const std::string& fileName);

class TListensetup2 : public TForm {
public:
    explicit TListensetup2(TQsoListKind kind);

    TLabel lHinweis1{this};
    TLabel lHinweis2{this};
    TLabel lLinks{this};
    TLabel lRechts{this};
    TListBox ListeLinks{this};
    TListBox ListeRechtsLB{this};
    TButton btnLinksRechts{this};
    TButton BitBtn1{this}; // "Löschen"
    TButton BitBtn2{this}; // "alle löschen"
    TButton BitBtn3{this}; // "Standardeinstellung"
    TButton SAPBtn2{this}; // "aus Datei holen ..."
    TButton SAPBtn1{this}; // "in Datei speichern ..."
    TButton btnEnde{this}; // OK
    TButton btnAbbruch{this};

    TQsoListKind Kind() const { return FKind; }
    // The right list's entries (the order being edited).
    const std::vector<std::string>& RightEntries() const { return ListeRechtsLB.Items(); }

    void FormCreate(TObject* Sender);
    // A drop on the right list: from the left list it appends; within the right list the dragged
    // entry moves to the entry at targetIndex, or to the end when targetIndex is past the last.
    void ListeRechtsLBDragDrop(TObject* Source, int targetIndex);
    bool ListeRechtsLBDragOver(TObject* Source) const;
    void btnLinksRechtsClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void SAPBtn2Click(TObject* Sender);
    void SAPBtn1Click(TObject* Sender);

private:
    void SetRight(const std::vector<std::string>& entries);
    TQsoListKind FKind;
};

// Installs the window as the QSO lists' column set-up (QsoListColumnSetupHook).
void InstallColumnSetup();
