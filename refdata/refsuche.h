// The extended search window of the reference tables ("erweiterte Suche"): a search text, optionally
// limited to one DXCC and widened by fuzzy matching, is looked for in every record of one table; the
// hits go into a grid, best first, from which the operator takes one over or deletes them all. The
// tables (DOK and LDK, IOTA, prefixes) derive from it and supply the scan and the grid layout.
//
// States: idle (start enabled when the search text is not empty) -> searching (only "an&halten"
// works; pending messages are let through between two records) -> results -> "&Neue Suche" -> idle.
// A new start begins with an empty hit list and grid.
#pragma once

#include "components/combobox.h"
#include "components/kdedit.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"
#include "refdata/reftable.h"

#include <set>
#include <string>
#include <vector>

class TRefSucheForm : public TForm {
public:
    struct TColumn {
        const char* Title;
        int Width;
        TCellRange Range; // where the cell stands in a hit line
    };
    // fuzzyOffset: the byte of "QVSETUP2" that remembers the fuzzy box.
    TRefSucheForm(const std::string& heading, const std::string& explanation, bool withDxcc, int fuzzyOffset,
                  const std::vector<TColumn>& columns);
    ~TRefSucheForm() override;

    TLabel lCaption1{this};
    TLabel lCaption2{this};
    TLabel lSuchbegriff{this};
    TkdEdit eName{this};
    TLabel Label2{this};
    TLabel lDXCC{this};
    TComboBox98 eDXCC{this};
    TCheckBox ealle{this};
    TCheckBox efuzzy{this};
    TButton btnstart{this};
    TButton btnanhalten{this};
    TButton btnneu{this};
    TLabel lergebnis{this};
    TLabel lSuchergebnis{this};
    TStringGrid egrid{this};
    TButton btnloesch{this};
    TLabel Animate{this}; // shows that a search runs
    TButton btnok{this};
    TButton btnabbruch{this};

    void eNameChange(TObject* Sender);
    void ealleClick(TObject* Sender);
    void btnstartClick(TObject* Sender);
    void btnanhaltenClick(TObject* Sender);
    void btnneuClick(TObject* Sender);
    void elistClick(TObject* Sender);
    void egridDblClick(TObject* Sender);
    void btnloeschClick(TObject* Sender);
    void FormDestroy();

    // The search text as the scan uses it (upper case, blanks kept).
    std::string SearchText() const;
    bool Fuzzy() const { return efuzzy.Checked(); }
    // The selected DXCC item's first 10 characters; empty while "alle DXCC" is ticked.
    std::string DxccFilter() const;
    // The cells of a data row (from 1).
    std::vector<std::string> RowCells(int row) const;
    // Data rows that hold a hit.
    int HitRows() const { return FPlaced; }
    int HitCount() const { return FHitCount; }
    const std::set<std::string>& Hits() const { return FHits; }
    bool Stopped() const { return FStopFlag; }

protected:
    // Reads the whole table and calls AddHit for each hit; calls KeepGoing before every record.
    virtual void ScanTable() = 0;
    // Deletes the record of a grid row when it is there.
    virtual void DeleteRowRecord(const std::vector<std::string>& cells) = 0;
    // After the scan, before the grid is filled (the prefix search adds its direct hit there).
    virtual void AfterScan() {}
    void AddHit(const std::string& line) { FHits.insert(line); }
    // A line placed after the sorted hits.
    void AppendHit(const std::string& line) { FAppended.push_back(line); }
    // Lets pending messages through; false (and the stop flag cleared) once "an&halten" was pressed.
    bool KeepGoing();
    // Places a hit line into the next free data row.
    void PlaceLine(const std::string& line);
    void ClearResults();

    std::vector<TColumn> FColumns;

private:
    void SetSearching(bool searching);
    int FFuzzyOffset;
    bool FWithDxcc;
    std::set<std::string> FHits;
    std::vector<std::string> FAppended;
    bool FStopFlag = false;
    int FHitCount = 0;
    int FPlaced = 0;
};
