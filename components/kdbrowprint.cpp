/*
 * Prints the records behind a list panel, optionally limited to a range of text (Kind 1), numbers
 * (2) or days (3). The constructor lays out the dialog, and btndruckClick does the whole job: it
 * takes over the range, sets up the printer, walks the file along the panel's current key and
 * prints the matching rows. It works on the panel's own file and uses the first data row of its
 * grid to split each text into cells, so the panel is refreshed at the end. The message loop runs
 * once per record, which is how the Stop button gets through while printing.
 */
#include "components/kdbrowprint.h"

#include "components/globrout.h"
#include "core/messages.h"
#include "core/settings.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// Byte-wise, as keys compare.
int Compare(const std::string& a, const std::string& b) {
    // memcmp compares bytes as unsigned, so umlauts sort after the plain letters. If one text
    // begins with the other, the shorter comes first: "AB" before "ABC".
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

TListendruck::TListendruck(TForm*, const std::string& listTitle, TkdBrow& brow, const TListPrintRange& range)
    : Range(range), ListTitle(Cut(listTitle, 255)), FBrow(brow) {
    SetName("Listendruck");
    SetCaption("Listendruck");
    // With an unknown Kind the dialog stays without its controls' layout and handlers, and FBuilt
    // stays false.
    if (Range.Kind < 1 || Range.Kind > 3) return;
    FBuilt = true;
    const std::string caption = Cut(LangStr("Druckbereich : ", "Print range : ") + Range.Caption, 60);

    SetClientSize(330, 210);
    lDruckbereich.SetBounds(8, 8, 314, 90);
    lDruckbereich.SetCaption(caption);
    lvon.SetBounds(12, 26, 30, 16);
    lvon.SetCaption("von");
    eVon.SetBounds(48, 22, 120, 21);
    lbis.SetBounds(12, 56, 30, 16);
    lbis.SetCaption("bis");
    eBis.SetBounds(48, 52, 120, 21);
    lalle.SetBounds(12, 40, 290, 16);
    lalle.SetCaption("");
    eVon.OnExit = BindEvent(this, &TListendruck::eVonExit);
    eBis.OnExit = BindEvent(this, &TListendruck::eVonExit);
    eSenkrecht.SetBounds(8, 104, 300, 20);
    eSenkrecht.SetCaption("senkrechte Linien drucken");
    eKleinschrift.SetBounds(8, 126, 300, 20);
    eKleinschrift.SetCaption("kleine Schriftart verwenden");
    lmeldung.SetBounds(8, 150, 314, 16);
    lmeldung.SetCaption("wird gedruckt...");
    lmeldung.Hide();
    btndruck.SetBounds(8, 176, 100, 25);
    btndruck.SetCaption("Drucken");
    btndruck.OnClick = BindEvent(this, &TListendruck::btndruckClick);
    btnende.SetBounds(222, 176, 100, 25);
    btnende.SetCaption("Zur\xFC"
                       "ck");
    btnende.OnClick = BindEvent(this, &TListendruck::btnendeClick);

    // Without a value to compare there is no range: the fields are hidden and the walk begins at
    // the first record. The key prefixes in Range still apply.
    if (Range.ValuePtr == nullptr) {
        Range.StopBeyondTo = false;
        Range.SeekStart = false;
        eVon.Hide();
        eBis.Hide();
        lvon.Hide();
        lbis.Hide();
        lalle.SetCaption("Druck der gesamten Liste");
    } else {
        if (!Range.FromText.empty()) eVon.SetText(Range.FromText);
        if (!Range.ToText.empty()) eBis.SetText(Range.ToText);
    }
}

void TListendruck::btnendeClick(TObject*) {
    // One button serves two purposes: during printing it only sets the flag that the record loop
    // tests, otherwise it closes the dialog.
    if (IsPrinting)
        Stopped = true;
    else
        Close();
}

void TListendruck::eVonExit(TObject* Sender) {
    if (Range.Kind != 3) return;
    if (Sender == &eVon) CompleteDateEdit(eVon);
    if (Sender == &eBis) CompleteDateEdit(eBis);
}

void TListendruck::ShowProgress(const std::string& text, TColor colour) {
    lmeldung.Font().SetColor(colour);
    lmeldung.SetCaption(text);
    // Lets a click on Stop be handled between two records; without it Stopped could not change
    // during the loop.
    Application.ProcessMessages();
}

void TListendruck::PrintVerticalLines(TCanvas& canvas) {
    if (!eSenkrecht.Checked()) return;
    int x = FLeft;
    for (int w : FWidths) {
        // Slots beyond the grid's last column have width 0 and get no line.
        if (w <= 0) continue;
        x += w + 10;
        canvas.MoveTo(x - 5, FLine);
        canvas.LineTo(x - 5, FLine + FLineHeight);
    }
}

// Each cell clipped to its column, the columns 10 dots apart.
void TListendruck::PrintCells(TCanvas& canvas, int gridRow) {
    int x = FLeft;
    // FWidths is filled for 52 columns, so no more than that are printed.
    const int count = std::min(FBrow.Grid.ColCount(), 52);
    canvas.Brush.Style = bsClear;
    for (int c = 0; c < count; ++c) {
        const int w = FWidths[c];
        canvas.TextRect(Rect(x, FLine, x + w + 8, FLine + FLineHeight), x, FLine,
                        FBrow.Grid.Cells(c, gridRow));
        x += w + 10;
    }
    canvas.Brush.Style = bsSolid;
    PrintVerticalLines(canvas);
}

void TListendruck::PrintPageHeader(TCanvas& canvas, bool firstPage) {
    FLine = FTop;
    canvas.Brush.Style = bsClear;
    // The page number is measured before it is drawn, so that it ends at the right margin however
    // many digits it has.
    const std::string page = " Seite :" + FormatLongPicture("####", Printer().PageNumber());
    canvas.TextOut(Printer().PageWidth() - FRight - canvas.TextWidth(page), FLine, page);
    canvas.TextOut(FLeft, FLine, ListTitle + "  (" + OwnCall + ")");
    FLine += 2 * FLineHeight;
    if (firstPage) {
        canvas.TextOut(FLeft, FLine, FRangeLine);
        FLine += 2 * FLineHeight;
    }
    // Grid row 0 holds the column titles.
    PrintCells(canvas, 0);
    FLine += 2 * FLineHeight;
}

void TListendruck::btndruckClick(TObject*) {
    if (!FBuilt || !FBrow.Engine || !FBrow.Engine->FileAlive()) {
        Close();
        return;
    }
    // 1. The range as typed.
    Range.FromText = eVon.Visible() ? Cut(eVon.Text(), 40) : std::string();
    Range.ToText = eBis.Visible() ? Cut(eBis.Text(), 40) : std::string();
    if (Range.Kind == 3) {
        Range.FromDay = ParseDayNumber("dd.mm.yyyy", Range.FromText);
        Range.ToDay = ParseDayNumber("dd.mm.yyyy", Range.ToText);
    }
    // 2. The print dialog.
    if (!PrintDialog.Execute()) {
        Close();
        return;
    }
    // 3. Font and state.
    TPrinter& printer = Printer();
    printer.Title = ListTitle;
    const int fontSize = eKleinschrift.Checked() ? 8 : 10;
    const int gridFontSize = FBrow.Grid.Font().Size() > 0 ? FBrow.Grid.Font().Size() : 8;
    const double scale = static_cast<double>(fontSize) / gridFontSize;
    // ProcessMessages runs other handlers during the loop, so the print button is disabled to keep
    // a second run from starting inside the first.
    btndruck.SetEnabled(false);
    btnende.SetCaption("Stop");
    IsPrinting = true;
    Stopped = false;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(fontSize);
    canvas.Font.SetColor(clBlack);
    canvas.Pen = TPen{clBlack, 1, psSolid};

    // 4. Measures in printer dots.
    const int d = printer.XResolution();
    // Margins of 1.5 cm left, 1 cm top and 0.5 cm right, turned into dots; at 600 dots per inch
    // that gives 354, 236 and 118.
    FLeft = static_cast<int>(d * 1.5 / 2.54);
    FTop = static_cast<int>(d / 2.54);
    FRight = static_cast<int>(d * 0.5 / 2.54);
    // Has to follow the font setting above, as the height is that of the chosen font plus a tenth
    // for spacing.
    FLineHeight = static_cast<int>(canvas.TextHeight("XygW") * 1.1);
    for (int i = 0; i < 52; ++i) {
        // Screen widths are scaled by font size and resolution: 80 pixels at 96 per inch, with
        // grid font 8, print font 10 and 600 dots per inch, give 80 * 1.25 * 600 / 96 = 625 dots.
        double w = i < FBrow.Grid.ColCount() ? FBrow.Grid.ColWidths(i) * scale * d / ScreenPixelsPerInch : 0;
        if (eKleinschrift.Checked()) w /= 1.3;
        FWidths[i] = static_cast<int>(w);
    }
    // 5. The range line.
    FRangeLine.clear();
    if (!Range.FromText.empty() || !Range.ToText.empty()) {
        // The cuts add up the parts: 60 for the caption plus 2 blanks, 40 for the lower limit, 1
        // for the dash and 40 for the upper limit make 143.
        FRangeLine = Cut(Range.Caption + "  ", 62);
        FRangeLine = Cut(FRangeLine + Range.FromText, 102);
        FRangeLine = Cut(FRangeLine + "-", 103);
        FRangeLine = Cut(FRangeLine + Range.ToText, 143);
    }
    // 6. The first page's header.
    PrintPageHeader(canvas, true);

    // 7. The start.
    TDbFile* file = FBrow.Engine->DbFile;
    const uint16_t keyNr = FBrow.Engine->KeyNr;
    file->ReadFirst(keyNr);
    // Seeking only shortens the walk, as the lower limit is tested again for each record. If the
    // search finds nothing, its status ends the loop at once and only the page header is printed.
    if (Range.SeekStart) {
        switch (Range.Kind) {
        case 1:
            if (!Range.FromText.empty() || !Range.StartPrefix.empty())
                file->ReadSearch(keyNr, PadStr(Range.StartPrefix + Range.FromText, Range.PadLength));
            break;
        case 2:
            if (Range.FromNumber != 0 || !Range.StartPrefix.empty())
                file->ReadSearch(keyNr, Range.StartPrefix + LongToKey5(Range.FromNumber));
            break;
        default:
            if (Range.FromDay != 0 || !Range.StartPrefix.empty())
                file->ReadSearch(keyNr, Range.StartPrefix + DayNumberKey(Range.FromDay));
            break;
        }
    }

    // 8. The records.
    lmeldung.Show();
    while (DbShellStatus == 0 && !Stopped) {
        std::string key;
        file->BuildKey(keyNr, key);
        key = Cut(key, 50);
        // Only as many characters as the end prefix has are compared: with "B", the key "BX" goes
        // on and "C1" ends the printing.
        if (!Range.EndPrefix.empty() && Compare(key.substr(0, Range.EndPrefix.size()), Range.EndPrefix) > 0)
            break;
        bool print = Compare(key, Range.StartPrefix) >= 0;
        bool stopNow = false;
        if (Range.ValuePtr != nullptr) {
            if (Range.Kind == 1) {
                const auto* p = static_cast<const unsigned char*>(Range.ValuePtr);
                // The text is stored with its length in the first byte, so the bytes 3, A, B, C
                // give "ABC".
                const std::string value = TrimWhite(std::string(reinterpret_cast<const char*>(p + 1), p[0]));
                if (!Range.FromText.empty()) print = print && Compare(value, TrimWhite(Range.FromText)) >= 0;
                // The upper limit itself is still printed, but longer texts that begin with it are
                // not: "DL1" sorts after "DL".
                if (!Range.ToText.empty() && Compare(value, TrimWhite(Range.ToText)) > 0) {
                    print = false;
                    stopNow = Range.StopBeyondTo;
                }
            } else {
                int32_t value = 0;
                std::memcpy(&value, Range.ValuePtr, sizeof value);
                const bool numbers = Range.Kind == 2;
                const int32_t from = numbers ? Range.FromNumber : Range.FromDay;
                const int32_t to = numbers ? Range.ToNumber : Range.ToDay;
                // A number limit of 0 means none, and a day counts as a limit only when it is
                // positive.
                const bool fromSet = numbers ? from != 0 : from > 0;
                const bool toSet = numbers ? to != 0 : to > 0;
                if (fromSet) print = print && value >= from;
                if (toSet && value > to) {
                    print = false;
                    stopNow = Range.StopBeyondTo;
                }
            }
        }
        RowRec row;
        // The owner's handler writes into Strings[0], so that element must exist before the call.
        row.Strings.assign(1, std::string());
        FBrow.BuildRowStrings(row);
        const std::string text = OemToAnsiUmlauts(row.Strings[0]);
        if (print) {
            // Tested before a row is drawn, so no empty page follows the last record. With lines
            // of 100 dots on a page of 7000, a row at 6800 still fits and one at 6801 starts a new
            // page.
            if (printer.PageHeight() < 2 * FLineHeight + FLine) {
                printer.NewPage();
                PrintPageHeader(canvas, false);
            }
            ShowProgress(text, clRed);
            // The panel splits the text into its columns, and PrintCells reads them back from the
            // same row, since page row 1 is grid row FixedRows.
            FBrow.FillGridRow(text, 1);
            PrintCells(canvas, FBrow.Grid.FixedRows());
            FLine += FLineHeight;
        } else {
            // Ends the walk once a value lies beyond the upper limit, if StopBeyondTo says so.
            // Otherwise the record is merely skipped, as later ones may lie within the range
            // again.
            if (stopNow) break;
            ShowProgress(text, clBlue);
        }
        file->ReadNext(keyNr);
    }

    // 9. The end.
    printer.EndDoc();
    IsPrinting = false;
    btnende.SetCaption("Zur\xFC"
                       "ck");
    lmeldung.Hide();
    btndruck.SetEnabled(true);
    // The first grid row still shows the last printed record, so the panel has to draw its own
    // page again.
    FBrow.Refresh();
    Close();
}
