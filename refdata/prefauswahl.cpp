/*
 * Lets the user pick one of several DXCC entities that share a prefix, either for a QSO or for the
 * prefix itself. The constructor lays out the window and then runs the create event, which reads
 * the choices and builds the rows. Mouse and arrow keys both end in the one routine that
 * highlights a row, records it and enables the accept button. A double click or that button passes
 * the row's entry number on to be taken, and the window closes with mrOk only if that succeeds.
 * Row 0 is the header, so 0 also means that nothing is selected.
 */
#include "refdata/prefauswahl.h"

#include "core/responder.h"
#include "core/settings.h"
#include "engine/opstring.h"
#include "platform/vcl/extctrls.h"

#include <algorithm>
#include <array>

namespace {

constexpr int RowHeight = 18;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 25;

struct TColumn {
    const char* Title;
    int Position; // 1-based character column
    int Width;    // characters
};
// A column must not start before the one ahead of it ends: CQ covers characters 14 to 16 and ITU
// starts at 17. BuildRows fills the cells in this same order.
constexpr std::array<TColumn, 6> Columns = {{
    {"Nr", 2, 3},
    {"DXCC", 6, 7},
    {"CQ", 14, 3},
    {"ITU", 17, 3},
    {"Land", 21, 25},
    {"Bemerkung", 46, 20},
}};

} // namespace

TPrefAuswahl::TPrefAuswahl(const std::string& prefix, const std::string& call, const std::string& name,
                           const std::string& qth, TDayNumber qsoDate)
    : FPrefix(prefix), FDate(qsoDate == 0 ? UtcTodayDayNumber() : qsoDate) {
    SetName("PrefAuswahl");
    SetCaption("Auswahl DXCC");
    SetPosition(poDesktopCenter);
    SetKeyPreview(true);
    SetClientSize(449, 205);
    Panel1.SetBounds(0, 0, 449, 72);
    ltext1.SetBounds(10, 6, 540, 15);
    ltext1.SetCaption(
        "F\xFCr das aktuelle Rufzeichen stehen mehrere DXCC zur Auswahl. Durch Doppelklick auf");
    ltext2.SetBounds(10, 21, 540, 15);
    ltext2.SetCaption("einen der unteren Eintr\xE4ge wird dem QSO ein DXCC zugeordnet.");
    ltext3.SetBounds(10, 6, 540, 15);
    // Split because a hex escape swallows every hex digit after it, and the f of the next word is
    // one.
    ltext3.SetCaption("F\xFCr den Pr\xE4"
                      "fix stehen mehrere DXCC zur Auswahl. Durch Doppelklick auf");
    ltext4.SetBounds(10, 21, 540, 15);
    ltext4.SetCaption("einen der unteren Eintr\xE4ge wird dem Pr\xE4"
                      "fix ein DXCC zugeordnet.");
    Label2.SetBounds(10, 40, 40, 15);
    Label2.SetCaption("QSO:");
    lQSO1.SetBounds(60, 40, 480, 15);
    lQSO2.SetBounds(60, 54, 480, 15);
    ptab.SetBounds(5, 76, 439, 20);
    btnUebernahme.SetCaption("\xDC"
                             "bernehmen");
    btnUebernahme.SetEnabled(false);
    btnUebernahme.SetModalResult(mrOk);
    btnUebernahme.OnClick = BindEvent(this, &TPrefAuswahl::btnUebernahmeClick);
    btnAbbruch.SetCaption("Abbrechen");
    btnAbbruch.SetModalResult(mrCancel);
    Label1.SetCaption("Sie k\xF6nnen auch die Pfeiltasten ");
    Label3.SetCaption("<hoch> und <runter> nutzen.");
    Edit1.SetBounds(0, 0, 1, 1);
    Edit1.OnKeyDown = BindEvent(this, &TPrefAuswahl::Edit1KeyDown);
    OnCreate = BindEvent(this, &TPrefAuswahl::FormCreate);
    OnKeyDown = BindEvent(this, &TPrefAuswahl::FormKeyDown);
    OnResize = BindEvent(this, &TPrefAuswahl::FormResize);
    // The arrow keys reach the rows through the one-pixel edit.
    OnShow = [this](TObject*) { Edit1.SetFocus(); };
    // Runs FormCreate through OnCreate, so the handlers, FPrefix and FDate have to be set before
    // this call.
    DoCreate();

    // Without a call the question is about the prefix itself: it takes the place of the QSO line
    // and lQSO2 stays empty.
    if (call.empty()) {
        Label2.SetVisible(false);
        lQSO1.SetCaption(prefix);
        ltext1.SetVisible(false);
        ltext2.SetVisible(false);
    } else {
        lQSO1.SetCaption(call + "  " + FormatDatePicture("dd.mm.yyyy", FDate));
        lQSO2.SetCaption(name + "  " + qth);
        ltext3.SetVisible(false);
        ltext4.SetVisible(false);
    }
}

void TPrefAuswahl::FormCreate(TObject*) {
    ptab.SetColor(PanelColour);
    FChoices = ReadDxccChoices(FPrefix, FDate);
    BuildRows();
}

// Appends a row and makes the table panel and the window one row taller. The header gets its top
// at 18 - 8 = 10 and the first entry at 28; with the starting height of 20 this leaves 10 pixels
// below the last row. The returned reference holds only until the next call, which may move the
// elements of FRows.
TPrefAuswahl::TRow& TPrefAuswahl::AddRow(int tag) {
    const int row = static_cast<int>(FRows.size()) + 1;
    TRow& r = FRows.emplace_back();
    r.Panel = std::make_unique<TPanel>(FRowContainer.get());
    r.Panel->SetBevelOuter(bvNone);
    r.Panel->SetBounds(10, row * RowHeight - 8, ptab.Width() - 20, RowHeight);
    r.Panel->SetTag(tag);
    for (const TColumn& column : Columns) {
        auto& label = r.Labels.emplace_back(std::make_unique<TLabel>(r.Panel.get()));
        label->SetBounds((column.Position - 1) * FCharWidth, 2, column.Width * FCharWidth, RowHeight - 3);
        label->SetTag(tag);
    }
    ptab.SetHeight(ptab.Height() + RowHeight);
    SetClientHeight(ClientHeight() + RowHeight);
    return r;
}

void TPrefAuswahl::BuildRows() {
    FSelected = 0;
    // The row panels are created on the container, so they go before it is replaced.
    FRows.clear();
    FRowContainer = std::make_unique<TPanel>(&ptab);
    FRowContainer->SetBevelOuter(bvNone);

    TPaintBuffer measure;
    TCanvas& canvas = measure.Canvas(1, 1);
    canvas.Font.Assign(Font());
    FCharWidth = std::max(canvas.TextWidth("8"), 1);
    // The columns add up to 61 characters, so a digit width of 8 gives 91 * 8 + 20 = 748 pixels.
    int width = 30 * FCharWidth + 20;
    for (const TColumn& column : Columns)
        width += column.Width * FCharWidth;
    // Window and table get their height without rows here; AddRow then adds to both.
    SetClientSize(width, ptab.Top() + ButtonHeight + 60);
    ptab.SetBounds(ptab.Left(), ptab.Top(), ClientWidth() - 10, 20);
    FRowContainer->SetBounds(0, 0, ptab.Width(), ptab.Height());

    TRow& header = AddRow(0);
    for (size_t c = 0; c < Columns.size(); ++c)
        header.Labels[c]->SetCaption(Columns[c].Title);

    for (const TDxccChoice& choice : FChoices) {
        // A skipped choice makes row index and entry number differ: without number 2, row 2
        // carries tag 3. Hence the tag, not the index, goes to TakeDxccChoice.
        if (choice.DxccPrefix.empty()) continue;
        TRow& r = AddRow(choice.Number);
        const std::array<std::string, 6> texts = {FormatLongPicture("##", choice.Number),
                                                  choice.DxccPrefix,
                                                  choice.CqZone,
                                                  choice.ItuZone,
                                                  choice.Country,
                                                  choice.Remark};
        r.Panel->OnClick = BindEvent(this, &TPrefAuswahl::RowClick);
        r.Panel->OnDblClick = BindEvent(this, &TPrefAuswahl::RowDblClick);
        for (size_t c = 0; c < texts.size(); ++c) {
            r.Labels[c]->SetCaption(texts[c]);
            r.Labels[c]->OnClick = BindEvent(this, &TPrefAuswahl::RowClick);
            r.Labels[c]->OnDblClick = BindEvent(this, &TPrefAuswahl::RowDblClick);
        }
    }
    // ptab has grown with the rows since the container was first sized, and the container has to
    // follow or it would cut them off.
    FRowContainer->SetBounds(0, 0, ptab.Width(), ptab.Height());
    FormResize(this);
}

// Finds the row whose tag the clicked panel or label carries. The search leaves out the header;
// the result 0 is refused by SelectRow and ChooseRow.
int TPrefAuswahl::RowOfSender(TObject* Sender) const {
    const auto* control = dynamic_cast<const TControl*>(Sender);
    if (control == nullptr) return 0;
    for (size_t row = 1; row < FRows.size(); ++row)
        if (FRows[row].Panel->Tag() == control->Tag()) return static_cast<int>(row);
    return 0;
}

// Recolours all entry rows, so exactly one is highlighted afterwards. An index outside the entries
// leaves the earlier selection as it is.
void TPrefAuswahl::SelectRow(int row) {
    if (row < 1 || row >= RowCount()) return;
    for (int i = 1; i < RowCount(); ++i) {
        const bool chosen = i == row;
        TRow& r = FRows[static_cast<size_t>(i)];
        if (chosen)
            r.Panel->SetColor(clNavy);
        else
            r.Panel->SetParentColor(true);
        for (auto& label : r.Labels)
            label->Font().SetColor(chosen ? clWhite : clBlack);
    }
    FSelected = row;
    btnUebernahme.SetEnabled(true);
}

void TPrefAuswahl::ChooseRow(int row) {
    if (row < 1 || row >= RowCount()) return;
    SelectRow(row);
    if (TakeDxccChoice(FPrefix, RowPanel(row).Tag(), FDate)) SetModalResult(mrOk);
}

void TPrefAuswahl::RowClick(TObject* Sender) {
    SelectRow(RowOfSender(Sender));
}

void TPrefAuswahl::RowDblClick(TObject* Sender) {
    ChooseRow(RowOfSender(Sender));
}

void TPrefAuswahl::btnUebernahmeClick(TObject*) {
    // A VCL button sets its modal result on the form before its click handler runs. Taking mrOk
    // back to mrNone keeps the window open when no row is selected or the choice could not be
    // taken.
    if (FSelected == 0 || !TakeDxccChoice(FPrefix, RowPanel(FSelected).Tag(), FDate)) SetModalResult(mrNone);
}

// Key preview brings keys here before the focused control sees them. Setting Key to 0 ends their
// way; the arrow keys are left alone and go on to Edit1KeyDown.
void TPrefAuswahl::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Key = 0;
    } else if (Key == VK_RETURN && btnAbbruch.Focused()) {
        // A focused button answers Enter itself.
        btnAbbruch.Click();
        Key = 0;
    } else if (Key == VK_RETURN && btnUebernahme.Enabled()) {
        // Übernehmen is the default button once a row is highlighted.
        btnUebernahme.Click();
        Key = 0;
    }
}

// The selection wraps around: with three entries, down leads from 3 or from no selection to 1, and
// up from 1 or from no selection to 3.
void TPrefAuswahl::Edit1KeyDown(TObject*, uint16_t& Key, TShiftState) {
    const int last = RowCount() - 1;
    if (last < 1 || (Key != VK_DOWN && Key != VK_UP)) return;
    if (Key == VK_DOWN)
        SelectRow(FSelected == 0 || FSelected >= last ? 1 : FSelected + 1);
    else
        SelectRow(FSelected <= 1 ? last : FSelected - 1);
    Key = 0;
}

void TPrefAuswahl::FormResize(TObject*) {
    Panel1.SetWidth(ClientWidth());
    const int top = ClientHeight() - 10 - ButtonHeight;
    btnUebernahme.SetBounds(ClientWidth() - 10 - ButtonWidth, top, ButtonWidth, ButtonHeight);
    btnAbbruch.SetBounds(btnUebernahme.Left() - 10 - ButtonWidth, top, ButtonWidth, ButtonHeight);
    Label1.SetBounds(10, top, 250, 15);
    Label3.SetBounds(10, Label1.Top() + Label1.Height(), 250, 15);
}
