/*
 * Prints the DXCC award records as a sorted list, as a ruled table, onto a form, or as an empty
 * form, and holds the dialog that collects the choices. TDruckAward turns its controls into a
 * TAwardPrintChoices and hands it to PrintDxccAward together with the browser's key number. That
 * function walks the award file in key order, filters with DxccAwardPrintSelected, and sends the
 * lines from DxccAwardPrintEntry through a TAwardPage, which keeps the vertical position and page
 * number. Header and entry texts are built apart from each other, so their column widths must be
 * changed together.
 */
#include "stats/druckaward.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/printers.h"

#include <cmath>

namespace {

constexpr int AwardHelpTopic = 310100014;

// Every text is 7 characters wide, the width of the mode column in the table, which prints it
// without padding. Groups other than '1' to '4' appear as MIXED.
std::string ModeText(char group) {
    switch (group) {
    case '1':
        return "Phone  ";
    case '2':
        return "CW     ";
    case '3':
        return "RTTY   ";
    case '4':
        return "SAT    ";
    default:
        return "MIXED  ";
    }
}

std::string BandText(char band) {
    return BandCodeToText(band, false);
}

std::string Str(const uint8_t* field, int max) {
    return GetShortStr(field, max);
}

std::string Underscores(int n) {
    return RepeatChar('_', n);
}

std::string Blanks(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

// Converts centimetres to printer dots: at 300 dots per inch, 2 cm gives 300 * 2 / 2.54 = 236.2,
// rounded to 236.
int Dots(int resolution, double cm) {
    return static_cast<int>(std::lround(resolution * cm / 2.54));
}

} // namespace

bool DxccAwardPrintSelected(const TAwardPrintChoices& c, const TDxccAwardRecord& r, TDayNumber today) {
    // Band letters 'a' to 'l' map to the switches 0 to 11, so 'c' asks Bands[2]. A record with
    // another band code passes, because no checkbox could select it; the mode test below works the
    // same way.
    if (r.Band >= 'a' && r.Band <= 'l' && !c.Bands[static_cast<size_t>(r.Band - 'a')]) return false;
    if (r.ModeGroup >= '1' && r.ModeGroup <= '4' && !c.Modes[static_cast<size_t>(r.ModeGroup - '1')])
        return false;
    // The three states are alternatives, and one match is enough. A record with both an
    // application and an endorsement date passes with either Submitted or Endorsed. With none of
    // the three chosen nothing is printed.
    const bool state = (c.NotSubmitted && r.ApplicationDate < 1) || (c.Submitted && r.ApplicationDate > 0) ||
                       (c.Endorsed && r.EndorsementDate > 0);
    if (!state) return false;
    // A country counts as deleted from the day after its deletion date; 0 means no deletion. A
    // record whose deletion date is today is still printed without the Deleted choice.
    return c.Deleted || !(r.DeletionDate > 0 && r.DeletionDate < today);
}

// Returns the header lines without placing them. TAwardPage::Header prints all of them for kinds 0
// and 1 and just the first for kinds 2 and 3.
std::vector<std::string> DxccAwardPrintHeader(const TAwardPrintChoices& c, uint16_t keyNr, int page,
                                              const std::string& ownCall) {
    const std::string pageText = FormatLongPicture("####", page);
    switch (c.Kind) {
    case 1:
        // The column widths 21, 10, 7, 7 and 30 are those of the rules in DxccAwardPrintEntry, so
        // the vertical bars meet from row to row.
        return {PadStr("Callsign: " + ownCall, 50) + "Page " + pageText,
                " ",
                Underscores(77),
                Blanks(21) + "|" + Blanks(10) + "|" + Blanks(7) + "|" + Blanks(7) + "|" + Blanks(30),
                Blanks(5) + PadStr("    Call", 16) + "|" + " QSO Date " + "|" + " Band  " + "|" + " Mode  " +
                    "|" + PadStr(" Country ", 30),
                Underscores(21) + "|" + Underscores(10) + "|" + Underscores(7) + "|" + Underscores(7) + "|" +
                    Underscores(30)};
    case 2:
        return {Blanks(10) + PadStr(ownCall, 50) + Blanks(5) + pageText};
    case 3:
        // The empty form leaves call and page numbers open, to be filled in by hand.
        return {PadStr("Callsign: ", 50) + "Page " + Underscores(4) + " of " + Underscores(4)};
    default:
        break;
    }
    std::string title;
    // Keys 4 to 7 put the sorted columns first. The five leading blanks stand above the four-digit
    // number and its blank, and each title must keep the column order used for the same key in
    // DxccAwardPrintEntry.
    if (keyNr >= 4 && keyNr <= 7) {
        const std::string country = PadStr("Country ", 25);
        if (keyNr == 4) title = "     Band  " + country + " " + "Mode  ";
        if (keyNr == 5) title = "     Mode  " + country + " " + "Band  ";
        if (keyNr == 6) title = "     Band  Mode  " + country + " ";
        if (keyNr == 7) title = "     Mode  Band  " + country + " ";
        title += PadStr("    Call", 14) + "QSO Date ";
        if (c.WithDate) title += std::string(" Appl.   ") + "endorsed";
    } else if (c.WithDate) {
        title = "     " + PadStr("    Call", 14) + "QSO Date " + "Band  " + "Mode  " +
                PadStr("Country ", 25) + " " + " Appl.   " + "endorsed";
    } else {
        title = "     " + PadStr("    Call", 16) + " QSO Date   " + " Band  " + " Mode  " +
                PadStr(" Country ", 30);
    }
    return {PadStr("Callsign: " + ownCall, 50) + "Page " + pageText, "", title, ""};
}

// Returns one line per entry, or two for the table. n is the running number among the printed
// entries, not a record number.
std::vector<std::string> DxccAwardPrintEntry(const TAwardPrintChoices& c, uint16_t keyNr,
                                             const TDxccAwardRecord& r, int n) {
    const std::string call = Str(r.Callsign, 14), country = Str(r.CountryName, 30);
    const std::string band = BandText(r.Band), mode = ModeText(r.ModeGroup);
    int day = 0, month = 0, year = 0;
    DecodeDayNumber(r.QsoDate, day, month, year);
    if (c.Kind == 1) {
        // The date is printed as month/day/year and fills the 10 characters of its column. The
        // second line carries the entry number and closes the row with underscores: 4 digits, a
        // blank and 16 underscores make up the first column of 21.
        return {Blanks(5) + PadStr(call, 16) + "|" + FormatLongPicture("##", month) + "/" +
                    FormatLongPicture("##", day) + "/" + FormatLongPicture("####", year) + "|" +
                    PadStr(band, 7) + "|" + mode + "|" + PadStr(country, 31),
                FormatLongPicture("####", n) + " " + Underscores(16) + "|" + Underscores(10) + "|" +
                    Underscores(7) + "|" + Underscores(7) + "|" + Underscores(30)};
    }
    if (c.Kind == 2) {
        // This line has no bars or number; the blanks between call, month, day, year, band, mode
        // and country set the horizontal positions on the form.
        return {" " + Blanks(3) + PadStr(call, 22) + Blanks(2) + FormatLongPicture("##", month) + Blanks(2) +
                FormatLongPicture("##", day) + Blanks(3) + FormatLongPicture("####", year) + Blanks(2) +
                PadStr(band, 7) + " " + PadStr(mode, 11) + " " + PadStr(country, 22)};
    }
    const std::string number = FormatLongPicture("####", n);
    const std::string shortDate = FormatDatePicture("dd.mm.yy", r.QsoDate);
    // Blanks take the place of a missing application date, so that an endorsement date is not
    // printed in its column.
    auto dates = [&r](int blanks) {
        std::string text =
            r.ApplicationDate > 0 ? FormatDatePicture("dd.mm.yy", r.ApplicationDate) : Blanks(blanks);
        if (r.EndorsementDate > 0) text += " " + FormatDatePicture("dd.mm.yy", r.EndorsementDate);
        return text;
    };
    std::string line;
    if (keyNr >= 4 && keyNr <= 7) {
        const std::string b = PadStr(band, 6), m = PadStr(mode, 6), k = PadStr(country, 25);
        // For key 6 the line starts with number 4, blank 1, band 6, mode 6, country 25 and blank
        // 1, so the call begins after 43 characters, just as in the title for that key.
        if (keyNr == 4) line = number + " " + b + k + " " + m;
        if (keyNr == 5) line = number + " " + m + k + " " + b;
        if (keyNr == 6) line = number + " " + b + m + k + " ";
        if (keyNr == 7) line = number + " " + m + b + k + " ";
        line += PadStr(call, 14) + shortDate + " ";
        if (c.WithDate) line += dates(8);
    } else if (c.WithDate) {
        line = number + " " + PadStr(call, 13) + shortDate + " " + PadStr(band, 6) + PadStr(mode, 6) +
               PadStr(country, 25) + " " + dates(9);
    } else {
        line = number + " " + PadStr(call, 16) + FormatDatePicture("dd.mm.yyyy", r.QsoDate) + "  " +
               PadStr(band, 7) + PadStr(mode, 7) + PadStr(country, 30);
    }
    return {line};
}

namespace {

// Holds the position on the current page. Left and LineHeight must be set before the first Header
// call, because it already prints with them.
struct TAwardPage {
    TPrinter& Printer;
    const TAwardPrintChoices& Choices;
    uint16_t KeyNr;
    int Left = 0, LineHeight = 0, Y = 0, Page = 0;

    TCanvas& Canvas() { return Printer.Canvas(); }
    int R() const { return Printer.XResolution(); }
    void Line(const std::string& text) {
        Canvas().TextOut(Left, Y, text);
        Y += LineHeight;
    }
    void Rule(int y) {
        // The rule is as long as 84 underscores in the current font, so it depends on the font set
        // in PrintDxccAward.
        Canvas().MoveTo(Left, y);
        Canvas().LineTo(Left + Canvas().TextWidth(Underscores(84)), y);
    }
    void Header() {
        // Page starts at 0, so the first header shows page 1.
        ++Page;
        const auto lines = DxccAwardPrintHeader(Choices, KeyNr, Page, OwnCall);
        if (Choices.Kind <= 1) {
            Y = Dots(R(), 2);
            for (const std::string& l : lines)
                Line(l);
            return;
        }
        // The form kinds use fixed distances from the top edge instead of following on from the
        // header lines. Y is then set for the first row, relative to the 6.8 cm mark.
        Y = Dots(R(), 2.5) - Canvas().TextHeight("$");
        Canvas().TextOut(Left, Y, lines[0]);
        if (Choices.Kind == 2) {
            Y = Dots(R(), 6.8) - 2 * LineHeight;
            return;
        }
        Canvas().TextOut(Left, Dots(R(), 6.3),
                         Blanks(5) + PadStr("    Call", 20) + "|" + "   QSO Date    " + "|" + " Band  " +
                             "|" + " Mode      " + "|" + " Country ");
        Rule(Dots(R(), 6));
        Rule(Dots(R(), 6.8));
        Y = Dots(R(), 6.8) - LineHeight;
    }
    void NewPage() {
        // The header must follow directly, since it also resets Y; without it the next line would
        // continue at the old height.
        Printer.NewPage();
        Header();
    }
};

} // namespace

// Returns the number of records printed, 0 for the empty form. Every path that began a document
// also ends it. brow may be null; then the walk runs without showing its progress.
int PrintDxccAward(const TAwardPrintChoices& c, uint16_t keyNr, TkdBrow* brow) {
    TPrinter& printer = Printer();
    printer.Title = "DXCC Award";
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    // The columns are aligned by counting characters, which needs a font of fixed width such as
    // the one set here.
    canvas.Font.SetSize(c.Kind == 0 ? 11 : 10);
    // Text is drawn without a background, so it does not wipe out rules it touches.
    canvas.Brush.Style = bsClear;
    TAwardPage page{printer, c, keyNr};
    const int r = printer.XResolution();
    page.Left = Dots(r, 1.5);
    const int textHeight = canvas.TextHeight("XygW");
    // The list gets 1.2 times the text height. The table uses the plain height so that its
    // vertical bars join up. The forms use a fixed pitch: 0.66 / 5.08 inch is 0.33 cm, so two
    // lines make 0.66 cm, or 39 dots per line at 300 dots per inch.
    page.LineHeight = c.Kind == 0   ? static_cast<int>(std::lround(1.2 * textHeight))
                      : c.Kind == 1 ? textHeight
                                    : static_cast<int>(std::lround(r * 0.66 / 5.08));
    page.Header();
    int printed = 0;
    // The empty form needs no records, so it is finished before the award file is touched. It has
    // 25 rows, or fewer when the page is too short for two more lines.
    if (c.Kind == 3) {
        for (int row = 1; row <= 25; ++row) {
            if (printer.PageHeight() < page.Y + 2 * page.LineHeight) break;
            page.Line(Blanks(25) + "|" + Blanks(15) + "|" + Blanks(7) + "|" + Blanks(11) + "|");
            page.Line(FormatLongPicture("##", row) + " " + Blanks(22) + "|" + Blanks(4) + "|" + Blanks(3) +
                      "|" + Blanks(6) + "|" + Blanks(7) + "|" + Blanks(11) + "|");
            page.Rule(page.Y);
        }
        printer.EndDoc();
        return 0;
    }
    // Taken once, so a print that runs past midnight applies the same deletion limit to all
    // records.
    const TDayNumber today = TodayDayNumber();
    // Without an open award file the result is a page with just the header.
    if (DxccAwardFile != nullptr) {
        DxccAwardFile->ReadFirst(keyNr);
        while (DbShellStatus == 0) {
            if (brow != nullptr) {
                // The browser reads the same file object: its page moves the index away from this
                // walk, so the walk finds its entry again by key before it goes on.
                TDbFilePosition position;
                // Saved before the browser moves and before ProcessMessages, because handlers
                // running there can also use this file.
                DxccAwardFile->SavePosition(keyNr, position);
                std::string key;
                DxccAwardFile->BuildKey(keyNr, key);
                brow->GotoKey(key, position.Ref);
                Application.ProcessMessages();
                DxccAwardFile->RestorePosition(position, DmStay);
                // If the entry cannot be found again the walk stops, since going on from an
                // unknown place could repeat or miss records. What was printed so far is kept.
                if (DbShellStatus != 0) break;
            }
            // A copy, so the filter and the text work on the same data whatever happens to the
            // shared buffer.
            const TDxccAwardRecord entry = *DxccAwardBuffer;
            if (DxccAwardPrintSelected(c, entry, today)) {
                ++printed;
                // Room for two lines is required because a table entry takes two: with a page
                // height of 3300 and a line height of 50, Y may be 3200 at most. Printing onto the
                // form also starts a new page after 25 entries, so at numbers 26, 51 and so on;
                // printed was already raised for the current entry.
                if (printer.PageHeight() < page.Y + 2 * page.LineHeight ||
                    (c.Kind == 2 && printed > 1 && (printed - 1) % 25 == 0))
                    page.NewPage();
                for (const std::string& line : DxccAwardPrintEntry(c, keyNr, entry, printed)) {
                    if (c.Kind == 2) canvas.TextOut(page.Left, page.Y, " ");
                    page.Line(line);
                }
            }
            // Rejected records reach this step too; the walk advances by key, independently of
            // what was printed.
            DxccAwardFile->ReadNext(keyNr);
        }
    }
    printer.EndDoc();
    return printed;
}

// ---- the dialog ----

TDruckAward::TDruckAward(TkdBrow* brow) : FBrow(brow) {
    SetName("DruckAward");
    SetCaption("Druck folgender Daten:");
    SetClientSize(460, 400);
    SetPosition(poScreenCenter);
    lUeberschrift.SetCaption("DXCC-Award");
    lUeberschrift.Font().SetStyle(fsBold);
    lUeberschrift.SetBounds(12, 8, 200, 20);
    lEinstellungen.SetCaption("Druckeinstellungen");
    lEinstellungen.SetBounds(12, 30, 200, 18);
    // The item order defines TAwardPrintChoices::Kind: 0 list, 1 table, 2 onto the form, 3 empty
    // form. A new item has to go at the end, or the tests on Kind and the stored preset change
    // their meaning.
    eDruckart.SetName("eDruckart");
    for (const char* item : {"Liste (aktuelle Sortierung)", "Tabelle", "auf Vordruck", "Vordruck"})
        eDruckart.AddItem(item);
    eDruckart.SetBounds(12, 54, 250, 24);
    const uint8_t stored = CurrentProject != nullptr
                               ? reinterpret_cast<const uint8_t*>(CurrentProject)[DxccAwardPrintKindOffset]
                               : 0;
    // The preset is a raw byte from the project record, so a value beyond the last item falls back
    // to the list.
    eDruckart.SetItemIndex(stored <= 3 ? stored : 0);
    gbBaender.SetCaption("B\xE4nder");
    gbBaender.SetBounds(12, 86, 210, 150);
    static const char* const bandCaptions[12] = {"160 m", "80 m", "40 m", "30 m", "20 m", "17 m",
                                                 "15 m",  "12 m", "10 m", "6 m",  "2 m",  "70 cm"};
    static const char* const bandNames[12] = {"e160", "e80", "e40", "e30", "e20", "e17",
                                              "e15",  "e12", "e10", "e6",  "e2",  "e70c"};
    // The box order must follow the band letters, since Choices() copies the boxes by index and
    // the filter subtracts 'a' from the letter.
    for (size_t i = 0; i < eBand.size(); ++i) {
        eBand[i] = std::make_unique<TCheckBox>(&gbBaender);
        eBand[i]->SetName(bandNames[i]);
        eBand[i]->SetCaption(bandCaptions[i]);
        // Two columns of six: box 7 is in column 1, row 1, which gives x 110 and y 40.
        eBand[i]->SetBounds(10 + static_cast<int>(i / 6) * 100, 20 + static_cast<int>(i % 6) * 20, 90, 18);
        eBand[i]->SetChecked(true);
    }
    gbModi.SetCaption("Modi");
    gbModi.SetBounds(234, 86, 210, 110);
    int y = 20;
    for (auto [box, name, caption] :
         {std::tuple{&ePhone, "ePhone", "Phone"}, std::tuple{&eCW, "eCW", "CW"},
          std::tuple{&eRTTY, "eRTTY", "RTTY"}, std::tuple{&eSAT, "eSAT", "SAT"}}) {
        box->SetName(name);
        box->SetCaption(caption);
        box->SetBounds(10, y, 150, 18);
        box->SetChecked(true);
        y += 20;
    }
    y = 244;
    // As preset, just the records not yet submitted are selected, and deleted countries are left
    // out.
    for (auto [box, name, caption, on] : {std::tuple{&eDatum, "eDatum", "mit Datum (Liste)", false},
                                          std::tuple{&eNicht, "eNicht", "noch nicht eingereichte", true},
                                          std::tuple{&eEing, "eEing", "eingereichte", false},
                                          std::tuple{&eBest, "eBest", "von ARRL best\xE4tigte", false},
                                          std::tuple{&eDeleted, "eDeleted", "auch deleted DXCC", false}}) {
        box->SetName(name);
        box->SetCaption(caption);
        box->SetBounds(12, y, 250, 18);
        box->SetChecked(on);
        y += 20;
    }
    btnOK.SetName("btnOK");
    btnOK.SetCaption("OK");
    btnOK.SetBounds(176, 360, 84, 27);
    btnOK.OnClick = BindEvent(this, &TDruckAward::btnOKClick);
    btnAbbrechen.SetName("btnAbbrechen");
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetBounds(268, 360, 84, 27);
    btnAbbrechen.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    btnHilfe.SetBounds(360, 360, 84, 27);
    btnHilfe.OnClick = [](TObject*) {
        // Without an installed help hook the button does nothing.
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(AwardHelpTopic);
    };
}

TAwardPrintChoices TDruckAward::Choices() const {
    TAwardPrintChoices c;
    // An empty selection reports -1, which becomes 0, the list.
    c.Kind = std::max(eDruckart.ItemIndex(), 0);
    for (size_t i = 0; i < eBand.size(); ++i)
        c.Bands[i] = eBand[i]->Checked();
    // The order is that of the mode groups '1' to '4', which the filter turns into indexes 0 to 3.
    c.Modes = {ePhone.Checked(), eCW.Checked(), eRTTY.Checked(), eSAT.Checked()};
    c.WithDate = eDatum.Checked();
    c.NotSubmitted = eNicht.Checked();
    c.Submitted = eEing.Checked();
    c.Endorsed = eBest.Checked();
    c.Deleted = eDeleted.Checked();
    return c;
}

void TDruckAward::btnOKClick(TObject*) {
    const TAwardPrintChoices c = Choices();
    TPrintDialog dialog;
    // Cancelling the printer dialog leaves this window open with its choices, and no document is
    // begun.
    if (!dialog.Execute()) return;
    // The browser's key makes the printout follow the order shown on screen; without a browser key
    // 1 is used. The call returns when the document is finished, and the window closes after that.
    PrintDxccAward(c, FBrow != nullptr ? FBrow->GetKeyNr() : 1, FBrow);
    SetModalResult(mrOk);
}
