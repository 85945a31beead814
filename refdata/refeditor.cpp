#include "refdata/refeditor.h"

#include "core/messages.h"
#include "core/responder.h"
#include "platform/vcl/keys.h"
#include "refdata/reftable.h"

#include <algorithm>

TRefEditor::TRefEditor(const std::string& name, const std::string& caption, const TRefTableOps& ops)
    : FOps(ops) {
    SetName(name);
    SetCaption(caption);
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    SetClientSize(600, 420);
    Brow.SetName("Brow");
    Panel1.SetName("Panel1");
    Panel1.SetBevelOuter(bvNone);
    btnSuche.SetCaption("erweiterte Suche");
    btnSuche.SetBounds(10, 8, 130, 27);
    btnSuche.SetVisible(ops.ExtendedSearch != nullptr);
    btnSuche.OnClick = BindEvent(this, &TRefEditor::btnSucheClick);
    btnEnde.SetCaption("\xDC"
                       "bernehmen");
    btnEnde.SetModalResult(mrOk);
    btnEnde.SetBounds(0, 8, 100, 27);
    btnEnde.OnClick = [this](TObject* sender) { btnEndeClick(sender); };
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetModalResult(mrCancel);
    btnAbbruch.SetBounds(0, 8, 100, 27);
    Brow.OnBuildRow = [this](RowRec& row) {
        if (FOps.BuildRow) FOps.BuildRow(row);
    };
    Brow.OnSetHeaderFooter = [this] {
        if (FOps.SetHeaderFooter) FOps.SetHeaderFooter(Brow);
    };
    Brow.OnInitSortList = [this] {
        if (FOps.InitSortList) FOps.InitSortList(Brow);
    };
    Brow.OnSortList2Key = [this](int i, std::string& low, std::string& high) {
        return FOps.SortList2Key ? FOps.SortList2Key(i, low, high) : 0;
    };
    OnCreate = BindEvent(this, &TRefEditor::FormCreate);
    OnKeyDown = BindEvent(this, &TRefEditor::FormKeyDown);
    OnResize = BindEvent(this, &TRefEditor::FormResize);
    OnShow = [this](TObject*) {
        if (!FOpen)
            SetModalResult(mrCancel);
        else
            Brow.SearchEdit.SetFocus();
    };
    FormResize(this);
    DoCreate();
}

TRefEditor::~TRefEditor() {
    FormDestroy();
}

void TRefEditor::FormCreate(TObject*) {
    if (FOps.Open != nullptr && !FOps.Open()) return;
    FOpen = true;
    try {
        if (FOps.BrowOpen) FOps.BrowOpen(Brow);
        Brow.FirstPage();
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
}

void TRefEditor::FormDestroy() {
    if (!FOpen) return;
    FOpen = false;
    if (FOps.Close != nullptr) FOps.Close();
}

void TRefEditor::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Key = 0;
        return;
    }
    if (FocusInside(*this, Brow)) Brow.PanelKeyDown(Key, Shift);
}

void TRefEditor::PlaceButtons() {
    const int width = ClientWidth();
    int right = width - 10;
    for (TButton* b : {&btnAbbruch, &btnEnde}) {
        if (!b->Visible()) continue;
        b->SetBounds(right - b->Width(), 8, b->Width(), b->Height());
        right = b->Left() - 10;
    }
}

void TRefEditor::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int PanelHeight = 44;
    Brow.SetBounds(0, 0, width, std::max(height - PanelHeight, 0));
    Panel1.SetBounds(0, std::max(height - PanelHeight, 0), width, PanelHeight);
    PlaceButtons();
}

void TRefEditor::btnEndeClick(TObject*) {
    Picked.clear();
    if (FOpen && Brow.ReadCurrent() && FOps.PickValue) Picked = FOps.PickValue();
    SetModalResult(mrOk);
}

void TRefEditor::BrowBrowDoppelKlick() {
    btnEndeClick(&btnEnde);
}

void TRefEditor::BrowBrowEnter() {
    btnEndeClick(&btnEnde);
}

void TRefEditor::btnSucheClick(TObject*) {
    if (FOpen && FOps.ExtendedSearch) FOps.ExtendedSearch(Brow);
}

void TRefEditor::btnNeuClick(TObject*) {
    if (FOpen && FOps.NewRecord) FOps.NewRecord(Brow);
}

void TRefEditor::btnAendernClick(TObject*) {
    if (FOpen && FOps.EditRecord) FOps.EditRecord(Brow);
}

void TRefEditor::btnLoeschenClick(TObject*) {
    if (FOpen && FOps.DeleteRecord) FOps.DeleteRecord(Brow);
}

bool TRefEditor::PrintList() {
    return FOpen && PrintBrowList(Brow, FOps.PrintRange);
}
