// The pick window of a small reference table: a list browser over the table and a bottom panel with
// "Übernehmen" and "Abbrechen" at the right. The table's operations come in a set of routines, the
// same ones the data editor's page of that table binds. Escape cancels; other keys pressed inside the
// list go to the list. A table that cannot be opened closes the window at once.
#pragma once

#include "components/kbrowser.h"
#include "components/kdbrow.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

#include <cstdint>
#include <string>

class TDbFile;
struct TListPrintRange;

struct TRefTableOps {
    // Opens and closes the table; nullptr for tables that stay open for the whole run.
    bool (*Open)() = nullptr;
    void (*Close)() = nullptr;
    bool (*BrowOpen)(TkdBrow& brow) = nullptr;
    void (*BuildRow)(RowRec& row) = nullptr;
    void (*SetHeaderFooter)(TkdBrow& brow) = nullptr;
    void (*InitSortList)(TkdBrow& brow) = nullptr;
    int (*SortList2Key)(int index, std::string& lowKey, std::string& highKey) = nullptr;
    // The value "Übernehmen" takes from the record in the buffer.
    std::string (*PickValue)() = nullptr;
    bool (*NewRecord)(TkdBrow& brow) = nullptr;
    bool (*EditRecord)(TkdBrow& brow) = nullptr;
    bool (*DeleteRecord)(TkdBrow& brow) = nullptr;
    bool (*PrintRange)(TListPrintRange& block, TkdBrow& brow) = nullptr; // nullptr: no print
    void (*ExtendedSearch)(TkdBrow& brow) = nullptr;                     // nullptr: no search button
};

class TRefEditor : public TForm {
public:
    TRefEditor(const std::string& name, const std::string& caption, const TRefTableOps& ops);
    ~TRefEditor() override;

    TkdBrow Brow{this};
    TPanel Panel1{this};
    TButton btnSuche{&Panel1};
    TButton btnEnde{&Panel1};
    TButton btnAbbruch{&Panel1};

    // The value taken over with "Übernehmen".
    std::string Picked;
    bool TableOpen() const { return FOpen; }

    void FormCreate(TObject* Sender);
    void FormDestroy();
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    virtual void btnEndeClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    void btnNeuClick(TObject* Sender);
    void btnAendernClick(TObject* Sender);
    void btnLoeschenClick(TObject* Sender);
    void BrowBrowDoppelKlick();
    void BrowBrowEnter();
    bool PrintList();

protected:
    // The panel's buttons from the right: the last one 10 pixels from the edge.
    virtual void PlaceButtons();
    TRefTableOps FOps;
    bool FOpen = false;
};
