// The symbol picker (TGetSymbol, "Auswahl Symbol"): the symbol library QVL1004 as a tree of categories
// and names beside a preview box per category in which every symbol of the category is drawn into a
// square tile. Choosing a symbol (double click in the tree, a click on a tile, or "OK") leaves its
// record in the symbol file's buffer, from which the designer inserts it.
//
// The designer makes the picker once and keeps it until the program ends: the library is read once
// per run. The preview boxes (TGetSymbolBox) convert millimetres at natural size; while the library
// is read, the notice window TLoadfenster ("Symbole") shows progress.
#pragma once

#include "labels/kdshape.h"
#include "platform/vcl/comctrls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/treeview.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QScrollArea;
class TKdSymbol;

// ---- tile geometry (box pixels at natural size) ----
// Tiles per row of a box: Round(width / 60), at least one (a narrow box still gets a column).
int SymbolTileColumns(int boxWidth);
// The box's conversions: mm = i x 25.4 / ppi and Round(e x ppi / 25.4).
long double SymbolBoxPix2mm(int i, int ppi);
int SymbolBoxMm2Pix(long double e, int ppi);
struct TSymbolTilePlace {
    int Left = 0;
    int Top = 0;
    int Size = 0;
    long double SizeMm = 0;
};
// Where the n-th tile (from 0) of a box of that width lies.
TSymbolTilePlace SymbolTilePlace(int boxWidth, int n, int ppi);
// A symbol of w x h mm scaled into 80 % of a tile of m mm, keeping its proportions; an extent of 0 x 0
// counts as 1 x 1.
struct TSymbolTileScale {
    long double Width = 0;
    long double Height = 0;
    long double Factor = 1;
};
TSymbolTileScale SymbolTileScale(long double w, long double h, long double m);
// The tiles laid out again left to right from (0, 0) in a box of that width: a tile that would reach
// beyond it starts a new row, unless it is the first of its row.
std::vector<TPoint> ReflowSymbolTiles(const std::vector<TPoint>& sizes, int width);

// One tile: a white square holding one library symbol and its members.
class TGetSymbolTile : public TCustomControl, public TLabelContainer {
public:
    explicit TGetSymbolTile(TWinControl* parent);
    ~TGetSymbolTile() override;
    TKdSymbol* Symbol = nullptr;
    // The border shows the chosen symbol.
    bool Chosen = false;
    void SetChosen(bool chosen);
    // A press on a member of the symbol.
    std::function<void(TKdSymbol*)> OnSymbolMouseDown;
    // Sheet pixel (x, y) lies on a member of the symbol.
    bool HitsMember(int x, int y) const;
    void ObjectsChanged() override { Invalidate(); }

protected:
    void Paint() override;
};

class TGetSymbolBox : public TPanel {
public:
    explicit TGetSymbolBox(TWinControl* parent);
    ~TGetSymbolBox() override;
    std::string BoxCategory;
    int TileCount = 0;
    std::vector<std::unique_ptr<TGetSymbolTile>> Tiles;
    // Screen pixels per inch (the form's); the printer's come from the label printer hook.
    int Ppi = 96;
    long double BoxPix2mm(int i, bool horiz, bool forpaint, bool absolut) const;
    int BoxMm2Pix(long double e, bool horiz, bool forpaint, bool absolut) const;
    // The width tiles are laid out in (the visible part of the box).
    int BoxClientWidth() const;
    TPanel Content{this};
    void SetBounds(int left, int top, int width, int height) override;

private:
    QScrollArea* FArea = nullptr;
};

class TLoadfenster : public TForm {
public:
    TLoadfenster();
    TLabel Zeile1{this};
    TLabel Zeile2{this};
};

class TGetSymbol : public TForm {
public:
    TGetSymbol();
    ~TGetSymbol() override;

    TSpeedButton btnOK{this};
    TSpeedButton btnCancel{this};
    TSpeedButton btnUmbenennen{this};
    TSpeedButton btnLoeschen{this};
    TPageControl TabControl1{this};
    TTabSheet tsSymbole{&TabControl1};
    TTreeView Symbole{&tsSymbole};
    TPanel Panel1{&tsSymbole};
    TGetSymbolBox Vorschau{&tsSymbole};

    std::string SelectedCategory;
    std::string SelectedName;
    bool Ready = false;
    // Box 0 is Vorschau; one more per category (no fixed limit).
    std::vector<TGetSymbolBox*> Boxes;

    void FormCreate(TObject* Sender);
    void FormResize(TObject* Sender);
    void SymboleChange(TObject* Sender, TTreeNode* Node);
    void SymboleDblClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void LoadSymbols();
    void AddSymbolTile(TGetSymbolBox& box);
    void SymbolMouseDown(TKdSymbol* symbol);
    // The visible box, or nullptr.
    TGetSymbolBox* ShownBox() const;

private:
    void ShowBoxOf(const std::string& category);
    void MarkChosen(TGetSymbolBox& box);
    bool FindChosen();
    std::vector<std::unique_ptr<TGetSymbolBox>> FOwnBoxes;
    bool FFilesOpen = false;
};

// The designer's symbol tool: shows the picker (made on first use and kept); true when a symbol was
// chosen, its TSymbolRec then in the symbol file's buffer.
bool ChooseLibrarySymbol();
// The chosen symbol's whole record (fixed part and stream) from the symbol file's buffer; empty when
// the file is not open.
std::vector<uint8_t> ChosenSymbolRecord();
// Frees the kept picker (at program end).
void FreeSymbolPicker();
// The kept picker; nullptr before the first use.
TGetSymbol* SymbolPicker();
