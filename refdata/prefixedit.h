// The prefix table's pick window (TPrefixEditor), its entry dialog (TPrefEingabe) with the editing
// routines of every prefix-table browser, and the extended prefix search (TPrefixSucheForm).
#pragma once

#include "components/kdbrow.h"
#include "components/kdedit.h"
#include "platform/vcl/comctrls.h"
#include "refdata/prefixlist.h"
#include "refdata/refsuche.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The texts of the dialog's fields.
struct TPrefixFields {
    std::string Prefix, Von, Dxcc, Cq, Itu, Cont, Loc, Land, Wae, Notiz, Wie, ZeitSeit, ZeitBis, Dxcc2,
        Dxcc2Bis, Dxcc3, Dxcc3Bis, Menu, Inoff;
};
TPrefixFields PrefixFieldsOf(const TPrefixRecord& entry);
// Stores the fields into the record as the dialog's table says: texts cut to their fields, dates
// "dd.mm.yyyy" (else no date), "J"/"j" unofficial; a cross reference clears zones, continent, country,
// locator and the bytes that belong to them.
void StorePrefixFields(const TPrefixFields& fields, TPrefixRecord& entry);

class TPrefEingabe : public TForm {
public:
    TPrefEingabe();
    ~TPrefEingabe() override;

    TPageControl PageControl1{this};
    TTabSheet tabDaten{&PageControl1};
    TTabSheet tabKarte{&PageControl1};
    TLabel lCaption1{&tabDaten};
    TLabel lCaption2{&tabDaten};
    TkdEdit ePrefix{&tabDaten};
    TkdEdit eVon{&tabDaten};
    TkdEdit eDXCC{&tabDaten};
    TkdEdit eCQ{&tabDaten};
    TkdEdit eITU{&tabDaten};
    TkdEdit eCont{&tabDaten};
    TkdEdit eLoc{&tabDaten};
    TkdEdit eLand{&tabDaten};
    TkdEdit eWAE{&tabDaten};
    TkdEdit eNotiz{&tabDaten};
    TkdEdit eWie{&tabDaten};
    TkdEdit eZeitSeit{&tabDaten};
    TkdEdit eZeitBis{&tabDaten};
    TkdEdit eDXCC2{&tabDaten};
    TkdEdit eDXCC2bis{&tabDaten};
    TkdEdit eDXCC3{&tabDaten};
    TkdEdit eDXCC3bis{&tabDaten};
    TkdEdit eMenu{&tabDaten};
    TkdEdit einoff{&tabDaten};
    TPanel panelKarte{&tabKarte};
    TButton BitBtn1{this};
    TButton BitBtn2{this};

    void SetFields(const TPrefixFields& fields);
    TPrefixFields Fields() const;

    // The map page belongs to the map subsystem: it draws map view slot 5 on panelKarte.
    static inline void (*MapPageHook)(TPrefEingabe& dialog, const TPrefixRecord& entry) = nullptr;
    static inline TPrefEingabe* Active = nullptr;

private:
    std::vector<std::pair<TkdEdit*, TLabel*>> FFields;
    std::vector<std::unique_ptr<TLabel>> FLabels;
};

void PrefixBrowChangeEntry(TkdBrow& brow);
void PrefixBrowNewEntry(TkdBrow& brow);
void PrefixBrowDeleteEntry(TkdBrow& brow);
void PrefixBrowExtendedSearch(TkdBrow& brow);
// The direct hit of a search text: a prefix or call found in the tables (the current prefix record).
bool FindPrefixOrCall(const std::string& text);

class TPrefixSucheForm : public TRefSucheForm {
public:
    TPrefixSucheForm();
    TButton btnInfo{this};
    void btnInfoClick(TObject* Sender);
    static inline TPrefixSucheForm* Active = nullptr;

protected:
    void ScanTable() override;
    void AfterScan() override;
    void DeleteRowRecord(const std::vector<std::string>&) override {}

private:
    bool FHaveDirect = false;
    TPrefixRecord FDirect{};
};

class QImage;

// The flag picture last drawn in a prefix list, so a column of one flag reads the file only once.
struct TPrefixFlagCache {
    TPrefixFlagCache();
    ~TPrefixFlagCache();
    std::unique_ptr<QImage> Picture;
    int32_t Number = 0;
};

// The flag column of a prefix list (column 0 of the data rows while flags are on): the cell filled
// white; a row marked "-" (not valid today) crossed out in red; otherwise the small flag of the entity
// number in the cell, read from "QVFK" and decoded in memory, framed in grey. A number without a flag
// record leaves the cell white. A focused cell gets the focus frame.
void DrawPrefixFlagCell(TStringGrid& grid, int col, int row, const TRect& rect, TGridDrawState state,
                        TPrefixFlagCache& cache);

class TPrefixEditor : public TForm {
public:
    // CreateForPrefix: mode 0 by country (key 7), otherwise the "DXCC-Liste" (key 14).
    TPrefixEditor(int mode, const std::string& refLocator);
    ~TPrefixEditor() override;

    TkdBrow Brow{this};
    TPanel Panel1{this};
    TButton btnSuche{&Panel1};
    TButton btnHilfe{&Panel1};
    TButton btnEnde{&Panel1};
    TButton btnAbbruch{&Panel1};

    // After OK: the chosen row's DXCC prefix and prefix.
    std::string ResultDxcc, ResultPrefix;
    bool TableOpen() const { return FOpen; }

    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    void btnEndeClick(TObject* Sender);
    void btnSucheClick(TObject* Sender);
    bool PrintList();

private:
    std::string FRefLocator;
    bool FOpen = false;
    TPrefixFlagCache FFlagCache;
};
