#include "refdata/refsuche.h"

#include "components/lookhelpers.h"
#include "core/messages.h"
#include "core/responder.h"
#include "engine/globrout.h"

#include <algorithm>
#include <initializer_list>
#include "engine/opstring.h"

TRefSucheForm::TRefSucheForm(const std::string& heading, const std::string& explanation, bool withDxcc,
                             int fuzzyOffset, const std::vector<TColumn>& columns)
    : FColumns(columns), FFuzzyOffset(fuzzyOffset), FWithDxcc(withDxcc) {
    SetName("SucheForm");
    SetCaption("erweiterte Suche");
    SetPosition(poDesktopCenter);
    int gridWidth = 4;
    for (const TColumn& c : columns)
        gridWidth += c.Width + 1;
    const int width = std::max(gridWidth + 20, 560);
    SetClientSize(width, 470);

    lCaption1.SetBounds(10, 8, width - 20, 18);
    lCaption1.SetCaption(heading);
    lCaption1.Font().SetStyle(fsBold);
    lCaption2.SetBounds(10, 28, 200, 16);
    lCaption2.SetCaption("erweiterte Suche");
    lSuchbegriff.SetBounds(10, 56, 90, 16);
    lSuchbegriff.SetCaption("Suchbegriff");
    eName.SetBounds(100, 53, 280, 22);
    eName.SetMaxLength(255);
    eName.OnChange = BindEvent(this, &TRefSucheForm::eNameChange);
    Label2.SetBounds(10, 80, width - 20, 16);
    Label2.SetCaption(explanation);
    lDXCC.SetBounds(10, 106, 90, 16);
    lDXCC.SetCaption("DXCC");
    eDXCC.SetBounds(100, 103, 280, 22);
    eDXCC.SetEnabled(false);
    ealle.SetBounds(390, 104, 150, 20);
    ealle.SetCaption("alle DXCC");
    ealle.SetChecked(true);
    ealle.OnClick = BindEvent(this, &TRefSucheForm::ealleClick);
    for (TControl* c : std::initializer_list<TControl*>{&lDXCC, &eDXCC, &ealle})
        c->SetVisible(withDxcc);
    const int fuzzyTop = withDxcc ? 130 : 104;
    efuzzy.SetBounds(100, fuzzyTop, 280, 20);
    efuzzy.SetCaption("auch \xE4hnliche Begriffe suchen");
    efuzzy.SetChecked(ReadFuzzySetting(fuzzyOffset));

    const int buttonTop = fuzzyTop + 28;
    btnstart.SetBounds(100, buttonTop, 120, 25);
    btnstart.SetCaption("&Suche starten");
    btnstart.SetEnabled(false);
    btnstart.OnClick = BindEvent(this, &TRefSucheForm::btnstartClick);
    btnanhalten.SetBounds(226, buttonTop, 100, 25);
    btnanhalten.SetCaption("an&halten");
    btnanhalten.SetEnabled(false);
    btnanhalten.OnClick = BindEvent(this, &TRefSucheForm::btnanhaltenClick);
    btnneu.SetBounds(332, buttonTop, 110, 25);
    btnneu.SetCaption("&Neue Suche");
    btnneu.OnClick = BindEvent(this, &TRefSucheForm::btnneuClick);
    Animate.SetBounds(450, buttonTop + 4, 100, 16);
    Animate.SetCaption("suche ...");
    Animate.SetVisible(false);

    const int gridTop = buttonTop + 52;
    lSuchergebnis.SetBounds(10, gridTop - 20, 120, 16);
    lSuchergebnis.SetCaption("Suchergebnis");
    lergebnis.SetBounds(140, gridTop - 20, 200, 16);
    egrid.SetBounds(10, gridTop, width - 20, 470 - gridTop - 80);
    egrid.SetColCount(static_cast<int>(columns.size()));
    egrid.SetRowCount(2);
    egrid.SetFixedRows(1);
    egrid.SetFixedCols(0);
    for (size_t i = 0; i < columns.size(); ++i) {
        egrid.SetColWidths(static_cast<int>(i), columns[i].Width);
        egrid.SetCells(static_cast<int>(i), 0, columns[i].Title);
    }
    egrid.SetEnabled(false);
    egrid.OnMouseDown = [this](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        int col = -1, row = -1;
        egrid.MouseToCell(x, y, col, row);
        if (row >= 1) egrid.SetRow(row);
        elistClick(sender);
    };
    egrid.OnDblClick = BindEvent(this, &TRefSucheForm::egridDblClick);

    const int bottom = 470 - 70;
    btnloesch.SetBounds(10, bottom + 6, 330, 25);
    btnloesch.SetCaption("gefundene Eintr\xE4ge aus der Datenbank l\xF6schen");
    btnloesch.SetEnabled(false);
    btnloesch.OnClick = BindEvent(this, &TRefSucheForm::btnloeschClick);
    btnabbruch.SetBounds(width - 110, bottom + 40, 100, 25);
    btnabbruch.SetCaption("Abbrechen");
    btnabbruch.SetModalResult(mrCancel);
    btnok.SetBounds(width - 216, bottom + 40, 100, 25);
    btnok.SetCaption("\xDC"
                     "bernehmen");
    btnok.SetEnabled(false);
    btnok.SetModalResult(mrOk);
    ApplyColourScheme(*this);
    DoCreate();
}

TRefSucheForm::~TRefSucheForm() {
    FormDestroy();
}

void TRefSucheForm::FormDestroy() {
    if (FFuzzyOffset > 0) WriteFuzzySetting(FFuzzyOffset, efuzzy.Checked());
    FFuzzyOffset = 0;
}

std::string TRefSucheForm::SearchText() const {
    return UpperCaseDe(eName.Text());
}

std::string TRefSucheForm::DxccFilter() const {
    if (!FWithDxcc || ealle.Checked()) return "";
    const int index = eDXCC.ItemIndex();
    // No DXCC chosen: nothing to compare with, so the search is not limited.
    if (index < 0) return "";
    return PadStr(eDXCC.Items()[static_cast<size_t>(index)], 10);
}

std::vector<std::string> TRefSucheForm::RowCells(int row) const {
    std::vector<std::string> cells;
    for (size_t c = 0; c < FColumns.size(); ++c)
        cells.push_back(egrid.Cells(static_cast<int>(c), row));
    return cells;
}

void TRefSucheForm::eNameChange(TObject*) {
    btnstart.SetEnabled(!TrimBlanks(eName.Text()).empty());
}

void TRefSucheForm::ealleClick(TObject*) {
    eDXCC.SetEnabled(!ealle.Checked());
    if (ealle.Checked()) {
        eDXCC.SetItemIndex(-1);
        eDXCC.SetText("");
    }
}

bool TRefSucheForm::KeepGoing() {
    Application.ProcessMessages();
    if (!FStopFlag) return true;
    FStopFlag = false;
    return false;
}

void TRefSucheForm::SetSearching(bool searching) {
    Animate.SetVisible(searching);
    btnabbruch.SetEnabled(!searching);
    btnstart.SetEnabled(!searching);
    btnneu.SetEnabled(!searching);
    btnanhalten.SetEnabled(searching);
}

void TRefSucheForm::ClearResults() {
    FHits.clear();
    FAppended.clear();
    FHitCount = 0;
    FPlaced = 0;
    egrid.SetRowCount(2);
    for (size_t c = 0; c < FColumns.size(); ++c)
        egrid.SetCells(static_cast<int>(c), 1, "");
    egrid.SetRow(1);
    lergebnis.SetCaption("");
}

void TRefSucheForm::PlaceLine(const std::string& line) {
    ++FHitCount;
    lergebnis.SetCaption(HitCountText(FHitCount));
    const int row = FPlaced + 1;
    if (row >= egrid.RowCount()) egrid.SetRowCount(row + 1);
    std::vector<TCellRange> ranges;
    for (const TColumn& c : FColumns)
        ranges.push_back(c.Range);
    const std::vector<std::string> cells = CutHitLine(line, ranges);
    for (size_t c = 0; c < cells.size(); ++c)
        egrid.SetCells(static_cast<int>(c), row, cells[c]);
    ++FPlaced;
}

void TRefSucheForm::btnstartClick(TObject*) {
    if (TrimBlanks(eName.Text()).empty()) return;
    ClearResults();
    SetSearching(true);
    FStopFlag = false;
    ScanTable();
    AfterScan();
    // The sorted list goes in backwards: with fuzzy search the best scores come first.
    for (auto it = FHits.rbegin(); it != FHits.rend(); ++it)
        PlaceLine(*it);
    for (const std::string& line : FAppended)
        PlaceLine(line);
    SetSearching(false);
    const bool any = FPlaced > 0;
    egrid.SetEnabled(any);
    btnloesch.SetEnabled(any);
}

void TRefSucheForm::btnanhaltenClick(TObject*) {
    FStopFlag = true;
}

void TRefSucheForm::btnneuClick(TObject*) {
    ClearResults();
    egrid.SetEnabled(false);
    btnok.SetEnabled(false);
    btnloesch.SetEnabled(false);
    eName.SetFocus();
}

void TRefSucheForm::elistClick(TObject*) {
    if (FPlaced == 0) return;
    btnok.SetEnabled(true);
}

void TRefSucheForm::egridDblClick(TObject* Sender) {
    elistClick(Sender);
    if (btnok.Enabled()) btnok.Click();
}

void TRefSucheForm::btnloeschClick(TObject*) {
    if (!AskYesNo("Gefundene Datens\xE4tze aus der Datenbank l\xF6schen?")) return;
    for (int row = 1; row <= FPlaced; ++row)
        DeleteRowRecord(RowCells(row));
    ClearResults();
    btnok.SetEnabled(false);
    btnloesch.SetEnabled(false);
}
