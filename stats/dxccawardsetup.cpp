/*
 * Builds three modal windows around the award: the set-up, the summary table and the summary list.
 * The set-up turns the flag bits of the project record into check boxes through two tables, and
 * back into bits on OK. The table window counts the entries into FCounts and lays the cells out as
 * labels, which its print reads again. The list window refills DXAWTMP from the award file and
 * browses it. Both summary windows do their file work in FormCreate, which the constructor starts
 * through DoCreate as its last step.
 */
#include "stats/dxccawardsetup.h"

#include "components/kdbrowprint.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/printers.h"
#include "stats/stattable.h"

#include <exception>

namespace {

constexpr int AwardHelpTopic = 310100014;
constexpr int SummaryHelpTopic = 300060001;

// Ties a check box to one flag. Offset is the byte's place in the project record, from which
// TDxccAwardSetupFlags takes 4829: "80 m" at 4832, bit 6, is Bytes[3] with mask 64.
struct TBoxBit {
    const char* Caption;
    int Offset, Bit;
};
// The order is the order on screen, and index 10, Mixed, is the constructor's default, so an entry
// put in before it shifts that default.
const TBoxBit DxccBoxes[14] = {{"160 m", 4832, 5},     {"80 m", 4832, 6},        {"40 m", 4832, 7},
                               {"10 m", 4833, 0},      {"6 m", 4833, 1},         {"2 m", 4833, 2},
                               {"Phone", 4832, 1},     {"CW", 4832, 2},          {"RTTY", 4832, 3},
                               {"SAT", 4832, 4},       {"Mixed", 4832, 0},       {"5BDXCC Phone", 4833, 6},
                               {"5BDXCC CW", 4833, 5}, {"5BDXCC Mixed", 4833, 4}};
// The 11 bands come first and the 5 mode groups after them; the constructor splits its two columns
// at index 11.
const TBoxBit SplitBoxes[16] = {
    {"160 m", 4829, 0}, {"80 m", 4829, 1}, {"40 m", 4829, 2}, {"30 m", 4829, 3},
    {"20 m", 4829, 4},  {"17 m", 4829, 5}, {"15 m", 4829, 6}, {"12 m", 4829, 7},
    {"10 m", 4830, 0},  {"6 m", 4830, 1},  {"2 m", 4830, 2},  {"Phone", 4831, 0},
    {"CW", 4831, 1},    {"RTTY", 4831, 2}, {"SAT", 4831, 3},  {"andere", 4831, 4}};

} // namespace

// ---- set-up ----

TDXCCAwardSetup::TDXCCAwardSetup() {
    SetName("DXCCAwardSetup");
    SetCaption("DXCC Award - Setup");
    SetClientSize(430, 420);
    SetPosition(poScreenCenter);
    lUeberschrift.SetCaption("DXCC-Award");
    lUeberschrift.Font().SetStyle(fsBold);
    lUeberschrift.SetBounds(12, 8, 200, 20);
    lEinstellungen.SetCaption("Einstellungen");
    lEinstellungen.SetBounds(12, 30, 200, 18);
    gbDXCC.SetName("gbDXCC");
    gbDXCC.SetCaption("DXCC");
    gbDXCC.SetBounds(12, 56, 190, 300);
    gbSplit.SetName("gbSplit");
    gbSplit.SetCaption("spezielle Aufsplittung");
    gbSplit.SetBounds(216, 56, 200, 300);

    const TDxccAwardSetupFlags stored = ReadDxccAwardSetup();
    // Six zero bytes count as not set up yet and show the defaults: Mixed and the deleted entities
    // on, no split. OK then stores 1 in byte 4832 and 2 in byte 4834. A set-up stored with every
    // box off reads the same way and shows the defaults again.
    bool allZero = true;
    for (uint8_t b : stored.Bytes)
        allZero = allZero && b == 0;
    // Bit 0 of byte 4834 has no box here; it is carried along so that Flags can store it
    // unchanged.
    FKeptBit = stored.Bytes[5] & 1;
    for (size_t i = 0; i < cbDxcc.size(); ++i) {
        cbDxcc[i] = std::make_unique<TCheckBox>(&gbDXCC);
        cbDxcc[i]->SetName("cbDxcc" + std::to_string(i));
        cbDxcc[i]->SetCaption(DxccBoxes[i].Caption);
        cbDxcc[i]->SetBounds(12, 20 + static_cast<int>(i) * 19, 160, 18);
        const bool on = allZero ? i == 10 : stored.Bit(DxccBoxes[i].Offset, DxccBoxes[i].Bit);
        cbDxcc[i]->SetChecked(on);
        // Assigned only after SetChecked, because DxccBoxClick goes through every box of both
        // arrays and the later ones do not exist yet.
        cbDxcc[i]->OnClick = BindEvent(this, &TDXCCAwardSetup::DxccBoxClick);
    }
    for (size_t i = 0; i < cbSplit.size(); ++i) {
        cbSplit[i] = std::make_unique<TCheckBox>(&gbSplit);
        cbSplit[i]->SetName("cbSplit" + std::to_string(i));
        cbSplit[i]->SetCaption(SplitBoxes[i].Caption);
        const int column = i < 11 ? 0 : 1;
        const int row = i < 11 ? static_cast<int>(i) : static_cast<int>(i) - 11;
        cbSplit[i]->SetBounds(12 + column * 95, 20 + row * 19, 85, 18);
        cbSplit[i]->SetChecked(!allZero && stored.Bit(SplitBoxes[i].Offset, SplitBoxes[i].Bit));
    }
    cbDeleted.SetName("cbDeleted");
    cbDeleted.SetCaption("auch deleted DXCC auflisten");
    cbDeleted.SetBounds(12, 362, 260, 18);
    cbDeleted.SetChecked(allZero || stored.Bit(4834, 1));
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(150, 388, 84, 27);
    btnOK.OnClick = BindEvent(this, &TDXCCAwardSetup::btnOKClick);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(240, 388, 84, 27);
    btnAbbrechen.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(330, 388, 84, 27);
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(AwardHelpTopic);
    };
    DxccBoxClick(this);
}

// One ticked DXCC box is enough to disable the split boxes. Their ticks stay, so unticking the
// last DXCC box brings the earlier split back.
void TDXCCAwardSetup::DxccBoxClick(TObject*) {
    bool any = false;
    for (const auto& box : cbDxcc)
        any = any || box->Checked();
    for (const auto& box : cbSplit)
        box->SetEnabled(!any);
}

// Builds the bytes up from zero, so a bit that neither a box nor FKeptBit covers, such as bit 3 of
// byte 4833, is stored as 0.
TDxccAwardSetupFlags TDXCCAwardSetup::Flags() const {
    TDxccAwardSetupFlags f;
    for (size_t i = 0; i < cbDxcc.size(); ++i)
        f.SetBit(DxccBoxes[i].Offset, DxccBoxes[i].Bit, cbDxcc[i]->Checked());
    // Disabled split boxes keep and store their state.
    for (size_t i = 0; i < cbSplit.size(); ++i)
        f.SetBit(SplitBoxes[i].Offset, SplitBoxes[i].Bit, cbSplit[i]->Checked());
    f.SetBit(4834, 1, cbDeleted.Checked());
    f.SetBit(4834, 0, FKeptBit != 0);
    return f;
}

void TDXCCAwardSetup::btnOKClick(TObject*) {
    WriteDxccAwardSetup(Flags());
    SetModalResult(mrOk);
}

void ShowDxccAwardSetup() {
    TDXCCAwardSetup window;
    window.ShowModal();
}

// ---- summary table ----

TDXCCAwardBox::TDXCCAwardBox() {
    SetName("DXCCAwardBox");
    SetCaption("DXCC Award Zusammenfassung");
    SetPosition(poScreenCenter);
    lTitel.SetName("lTitel");
    lTitel.Font().SetStyle(fsBold);
    panelDruck.SetName("panelDruck");
    panelDruck.SetBevelOuter(bvNone);
    btnDrucken.SetName("btnDrucken");
    btnDrucken.SetCaption("Drucken");
    btnDrucken.SetBounds(8, 6, 88, 27);
    btnDrucken.OnClick = BindEvent(this, &TDXCCAwardBox::btnDruckenClick);
    btnEnde.SetName("btnEnde");
    btnEnde.SetCaption("Schlie\xDF"
                       "en");
    btnEnde.SetBounds(104, 6, 88, 27);
    btnEnde.OnClick = [this](TObject*) { SetModalResult(mrOk); };
    OnCreate = BindEvent(this, &TDXCCAwardBox::FormCreate);
    DoCreate();
}

void TDXCCAwardBox::FormCreate(TObject*) {
    lTitel.SetCaption("DXCC-Award Zusammenfassung  " + OwnCall + " " + FormatToday("dd.mm.yyyy"));
    lTitel.SetBounds(20, 4, 500, 20);
    const bool coloured = ColouredLayoutOption;
    const int spacing = coloured ? 2 : 0;
    TFont cellFont;
    cellFont.SetName("Courier New");
    cellFont.SetSize(coloured ? 10 : 12);
    if (!coloured) cellFont.SetStyle(fsBold);
    // Courier New gives each character the width of "8", so one cell size fits the whole grid.
    // With a measured width of 8 and a spacing of 2, w is 10 and column 5 starts at 5 * 10 + 20 =
    // 70.
    const int w = FontTextWidth(cellFont, "8") + spacing, h = FontTextHeight(cellFont, "8") + spacing;
    if (!OpenDxccAwardFile()) return;
    // An empty award file is only reported: the file is still closed and the table still laid out
    // from FCounts.
    if (!CountDxccAward(TodayDayNumber(), FCounts)) ShowInfo(LangStr("Liste ist leer", "empty list"));
    CloseDxccAwardFile();
    int right = lTitel.Left() + lTitel.Width(), bottom = lTitel.Top() + lTitel.Height();
    for (const TDxccAwardBoxCell& cell : DxccAwardBoxCells(FCounts)) {
        auto label = std::make_unique<TLabel>(this);
        label->Font().Assign(cellFont);
        if (cell.Total) label->Font().SetStyle(fsBold | fsUnderline);
        if (coloured) {
            // Picks the labels to set in bold. The cast lets characters such as umlauts, negative
            // where char is signed, compare as 0xC0 and up; the search for m catches band labels
            // like "160 m", which start with a digit.
            const char c = cell.Text.empty() ? ' ' : cell.Text[0];
            const bool letter =
                (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<uint8_t>(c) >= 0xC0;
            if (letter || cell.Text.find('m') != std::string::npos) label->Font().SetStyle(fsBold);
        }
        label->SetCaption(cell.Text);
        // Measured with the label's own font, so the style has to be final by now: bold text may
        // be wider.
        label->SetBounds(cell.Column * w + 20, cell.Row * h + 20, FontTextWidth(label->Font(), cell.Text) + 4,
                         h);
        right = std::max(right, label->Left() + label->Width());
        bottom = std::max(bottom, label->Top() + label->Height());
        Cells.push_back(std::move(label));
    }
    // 220 leaves room for the two buttons, which end at 104 + 88 = 192. Without the coloured
    // layout the panel is hidden and its 40 pixels are left out of the height.
    panelDruck.SetBounds(0, bottom + 10, std::max(right + 20, 220), 40);
    panelDruck.SetVisible(coloured);
    SetClientSize(std::max(right + 20, 220), bottom + 10 + (coloured ? 40 : 0));
}

void TDXCCAwardBox::btnDruckenClick(TObject*) {
    TPrintDialog dialog;
    if (!dialog.Execute()) return;
    TPrinter& printer = Printer();
    printer.Title = "DXCC Award";
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    const int dpi = printer.XResolution();
    // Scales screen pixels to printer dots, multiplying first so that the integer division loses
    // less: at 600 dpi and 96 pixels per inch a Left of 50 gives 30000 / 96 = 312, where 50 * (600
    // / 96) would give 300. The table labels are then moved another 50 dots to the right.
    auto print = [&](const TLabel& label, int x) {
        canvas.Font.SetName("Arial");
        canvas.Font.SetStyle(label.Font().Style());
        canvas.Font.SetSize(label.Font().Size());
        canvas.TextOut(x, dpi * label.Top() / ScreenPixelsPerInch, label.Caption());
    };
    print(lTitel, 200);
    for (const auto& label : Cells)
        print(*label, dpi * label->Left() / ScreenPixelsPerInch + 50);
    printer.EndDoc();
}

void ShowDxccAwardBox() {
    TDXCCAwardBox window;
    window.ShowModal();
}

// ---- summary list ----

TDXCCAwardBrowTemp::TDXCCAwardBrowTemp() {
    SetName("DXCCAwardBrowTemp");
    SetCaption("DXCC Award Summary");
    SetClientSize(860, 520);
    SetPosition(poScreenCenter);
    Brow.SetName("Brow");
    Brow.OnBuildRow = [](RowRec& RR) { RR.Strings[0] = DxccAwardSummaryRow(*DxccAwardTempBuffer); };
    Brow.OnSetHeaderFooter = [this] { Brow.SetHeaderFooter(DxccAwardSummaryHeader(), "", {}, {}); };
    Brow.OnInitSortList = [this] { Brow.SortCombo.AddItem("DXCC"); };
    // The list runs on key 1 whatever the combo holds; FormCreate hides the combo because there is
    // nothing to choose.
    Brow.OnSortList2Key = [](int, std::string&, std::string&) { return 1; };
    // Current entities only: their key begins with the character 0.
    Brow.OnSuchFeld2KeyStr = [this] { return std::string(1, '\0') + UpperCaseDe(Brow.SearchEdit.Text()); };
    panelUnten.SetName("panelUnten");
    panelUnten.SetBevelOuter(bvNone);
    lLegende.SetName("lLegende");
    lLegende.SetCaption("P: Phone   C: CW   R: RTTY   S: SAT   M: Mixed");
    lLegende.SetBounds(8, 14, 330, 18);
    btnDruck.SetName("btnDruck");
    btnDruck.SetCaption("Druck");
    btnDruck.SetBounds(0, 8, 80, 27);
    btnDruck.OnClick = BindEvent(this, &TDXCCAwardBrowTemp::btnDruckClick);
    btnZusammenfassung.SetName("btnZusammenfassung");
    btnZusammenfassung.SetCaption("Zusammenfassung");
    btnZusammenfassung.SetBounds(0, 8, 130, 27);
    btnZusammenfassung.OnClick = [](TObject*) { ShowDxccAwardBox(); };
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(0, 8, 80, 27);
    btnHilfe.OnClick = [](TObject*) {
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(SummaryHelpTopic);
    };
    btnBeenden.SetName("btnBeenden");
    btnBeenden.SetCaption("Beenden");
    btnBeenden.SetBounds(0, 8, 80, 27);
    btnBeenden.OnClick = [this](TObject*) { SetModalResult(mrOk); };
    OnResize = BindEvent(this, &TDXCCAwardBrowTemp::FormResize);
    OnShow = BindEvent(this, &TDXCCAwardBrowTemp::FormShow);
    OnCreate = BindEvent(this, &TDXCCAwardBrowTemp::FormCreate);
    FormResize(this);
    DoCreate();
}

TDXCCAwardBrowTemp::~TDXCCAwardBrowTemp() {
    if (FOpened) CloseDxccAwardTempFile();
}

void TDXCCAwardBrowTemp::FormCreate(TObject*) {
    if (!OpenDxccAwardTempFile()) return;
    // Set before the list is opened, so that the destructor closes DXAWTMP even if OpenOnFile
    // throws below.
    FOpened = true;
    // The award file is needed only while the summary is built. If it does not open, DXAWTMP is
    // not refilled and the list shows it as it stands.
    if (OpenDxccAwardFile()) {
        BuildDxccAwardSummary(TodayDayNumber());
        CloseDxccAwardFile();
    }
    try {
        Brow.OpenOnFile(DxccAwardTempFile, 1, 0, 0, "", "");
        Brow.SortCombo.Hide();
        Brow.SortLabel.Hide();
        Brow.FirstPage();
    } catch (const std::exception& e) {
        ShowInfo(e.what());
    }
}

void TDXCCAwardBrowTemp::FormShow(TObject*) {
    if (!FOpened) Close();
}

// Each button is placed from the left edge of the one set before it, so the order of the calls
// matters. At a width of 860 they start at 770, 684, 548 and 462, clear of the legend that ends at
// 338.
void TDXCCAwardBrowTemp::FormResize(TObject*) {
    const int width = ClientWidth(), height = ClientHeight();
    constexpr int bottom = 44;
    Brow.SetBounds(0, 0, width, std::max(height - bottom, 0));
    panelUnten.SetBounds(0, std::max(height - bottom, 0), width, bottom);
    btnBeenden.SetLeft(width - btnBeenden.Width() - 10);
    btnHilfe.SetLeft(btnBeenden.Left() - btnHilfe.Width() - 6);
    btnZusammenfassung.SetLeft(btnHilfe.Left() - btnZusammenfassung.Width() - 6);
    btnDruck.SetLeft(btnZusammenfassung.Left() - btnDruck.Width() - 6);
}

void TDXCCAwardBrowTemp::btnDruckClick(TObject*) {
    if (!FOpened) return;
    TListPrintRange range;
    range.ListName = "DXAWTMP";
    // A pointer into the shared record buffer, not a copy, so the buffer has to stay in place
    // until the print window has closed.
    range.ValuePtr = DxccAwardTempBuffer->DxccPrefix;
    range.PadLength = 6;
    range.Caption = "DXCC";
    range.Kind = 1;
    TListendruck print(this, "DXCC-Award-Summery", Brow, range);
    print.ShowModal();
}

void ShowDxccAwardSummary() {
    TDXCCAwardBrowTemp window;
    if (!window.Opened()) return;
    window.ShowModal();
}
