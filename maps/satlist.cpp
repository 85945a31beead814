/*
 * Runs the satellite list window: a browser over the satellite file that shows either plain rows
 * with name and import date or live orbit rows, and opens the map, eclipse, pass and element
 * windows for the row under the cursor. The browser reads a record into the shared file buffer,
 * and the row functions turn that buffer into text with fields split by semicolons. Orbit rows
 * also need the satellite's elements in the module's view slot, which is loaded when the window is
 * created and again after an import. Marks live in the records themselves, and the grid painter
 * reads them back from the first text column.
 */
#include "maps/satlist.h"

#include "components/lookhelpers.h"
#include "components/mainaccess.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "maps/keplereing.h"
#include "maps/satlisten.h"
#include "platform/vcl/keys.h"
#include "sat/kepler.h"
#include "sat/orbit.h"
#include "sat/orbitevents.h"

#include <QPoint>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <exception>

namespace {

// This record gets special treatment: the file is made to hold it, and its row stays a plain one
// in orbit mode.
const std::string MoonName = "Moon";

// A typed view of the one file buffer, not a copy. Its content changes with each read, so take
// what you need before reading another record.
TSatelliteRec& BufferRecord() {
    return *reinterpret_cast<TSatelliteRec*>(SatelliteBuffer);
}

// The window with this name stays visible while the module is open: FormShow does not hide it, and
// FormDestroy neither moves nor shows it.
bool IsEntryWindow(const TForm* form) {
    return form != nullptr && form->Name() == "LogEingabeZX";
}

// DrawGridCell recognises a marked row by the '+' at the start of this text, so the sign has to
// stay the first character. Both forms are three characters wide to keep the column steady.
std::string MarkColumn(const TSatelliteRec& rec) {
    return rec.MarkFlag == 1 ? "+  " : "   ";
}

// A record without a date gives blanks as long as the date picture, so the column keeps its width.
std::string EpochDateText(const TSatelliteRec& rec) {
    if (rec.EpochDate <= 0) return std::string(std::strlen(DatePictureShort), ' ');
    return FormatDatePicture(DatePictureShort, rec.EpochDate);
}

// The time and height columns of an orbit event k orbits after t.
std::string OrbitEventColumns(const std::string& time, const TSatelliteRec& rec, const std::string& sep) {
    return time + sep + FormatLongPicture("#####", rec.Height);
}

// A vertical colour run from top to bottom over the whole box.
void PaintGradient(TPaintBox& box, TColor top, TColor bottom) {
    TCanvas& canvas = box.Canvas();
    // A height of at least 1 keeps the loop running once for a collapsed box.
    const int h = std::max(1, box.Height()), w = box.Width();
    const TColor from = ColorToRGB(top), to = ColorToRGB(bottom);
    const auto channel = [](TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    for (int y = 0; y < h; ++y) {
        TColor c = 0;
        for (int shift : {0, 8, 16}) {
            const int a = channel(from, shift), b = channel(to, shift);
            c |= static_cast<TColor>(a + (b - a) * y / std::max(1, h - 1)) << shift;
        }
        canvas.Pen = TPen{c, 1, psSolid};
        canvas.MoveTo(0, y);
        canvas.LineTo(w, y);
    }
}

} // namespace

// ---- row texts ----

std::string SatPeriodText(long double period) {
    // The period is in days, and its size picks the unit: from 2 up days, above 0.5 hours and
    // minutes, otherwise minutes. So 0.6875 gives 16.5 hours, split into 16 and 30, and 0.0625
    // gives 90.00 m. Picture and suffix add up to twelve characters in each form, the width of the
    // period title.
    if (period >= 2) return FormatRealPicture("#####.####", period) + " d";
    if (period > 0.5L) {
        const long double hours = period * 24;
        const int32_t whole = static_cast<int32_t>(std::trunc(hours));
        const int32_t minutes = static_cast<int32_t>(std::trunc((hours - whole) * 60));
        return FormatLongPicture("###", whole) + ":" + FormatLongPicture("@@", minutes) + " h    ";
    }
    return FormatRealPicture("###.##", period * 1440) + " m    ";
}

// The angle in degrees by which the Earth turns under the orbit during one period, reduced below
// 360. A period of 0.0625 days gives about 22.56, and one day gives 360.99 - 360 = 0.99.
std::string SatShiftText(long double period) {
    long double shift = 360.985647332099L * period;
    // Taking 360 from an infinite value leaves it infinite, so without this test the loop would
    // not end.
    if (std::isfinite(shift))
        while (shift >= 360)
            shift -= 360;
    return FormatRealPicture("###.##", shift) + " ";
}

// Builds the orbit fields from the arrow column on; SatModuleRow puts the mark in front. The
// slot's view must already stand on the wanted satellite, because the current record is both the
// source of the elements and the place where the computed values arrive. Those values are
// overwritten several times on the way, so the order of the steps matters.
std::string SatInfoRow(int slot, const std::string& separator) {
    SatSetCalcTime(slot);
    TSatSlot& s = SatSlots[slot];
    TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    // One moment for the whole row: the period, the perigee and apogee searches and the rise and
    // set searches start from the same t.
    const long double t = SatDayNumber(slot) + s.TimeOffset;
    // The period of this moment; a decaying orbit's period at another satellite's last search time
    // would be off.
    const long double period = SatPeriodAt(slot, t);
    std::string row =
        PadStr(SatName(rec), 30) + separator + SatPeriodText(period) + separator + SatShiftText(period);

    s.FixedTime = 0;
    SatComputePosition(slot);
    // Phase counts 256 steps per orbit from perigee. At Phase 64, p is 0.25, so perigee lies 0.75
    // and apogee 0.25 orbits ahead. At Phase 192, p is 0.75 and apogee is already past, so the
    // second form gives 1.5 - 0.75 = 0.75 orbits to the next one.
    const long double p = Ext(rec.Phase) / 256;
    const long double kPerigee = 1 - p;
    const long double kApogee = p <= 0.5L ? 0.5L - p : 1.5L - p;
    // The height is read from the shared record when the columns are built, so the perigee text
    // has to be finished before the apogee search runs.
    const std::string perigee = SatPerigeeText(slot, t, kPerigee);
    row += separator + OrbitEventColumns(perigee, rec, separator);
    const std::string apogee = SatApogeeText(slot, t, kApogee);
    row += separator + OrbitEventColumns(apogee, rec, separator);

    // Pins the slot to t, so that the elevation tested next belongs to the moment at which the
    // searches begin.
    s.FixedTime = t;
    SatComputePosition(slot);
    const bool up = Ext(rec.Elevation) >= 0;
    std::string events;
    long double searchFrom = t;
    int32_t seconds = 0;
    bool complete = false;
    if (up) {
        // While the satellite is up, the set of the pass in progress comes first. It is searched
        // only to get past that pass: its text is tested but not shown, and the row lists the next
        // full pass.
        const std::string setNow = SatNextSet(slot, searchFrom, seconds);
        // A '-' in the returned text counts as no event found and ends the chain, which leaves
        // complete false.
        if (setNow.find('-') == std::string::npos) {
            const std::string rise = SatNextRise(slot, searchFrom, seconds);
            if (rise.find('-') == std::string::npos) {
                // The azimuth belongs to the event just found, so it is put into the text before
                // the set search replaces it in the record.
                events = rise + separator + FormatRealPicture("###", Ext(rec.Azimuth)) + " ";
                const std::string set = SatNextSet(slot, searchFrom, seconds);
                if (set.find('-') == std::string::npos) {
                    events += separator + set + separator + FormatRealPicture("###", Ext(rec.Azimuth));
                    complete = true;
                }
            }
        }
    } else {
        const std::string rise = SatNextRise(slot, searchFrom, seconds);
        if (rise.find('-') == std::string::npos) {
            events = rise + separator + FormatRealPicture("###", Ext(rec.Azimuth)) + " ";
            const std::string set = SatNextSet(slot, searchFrom, seconds);
            if (set.find('-') == std::string::npos) {
                events += separator + set + separator + FormatRealPicture("###", Ext(rec.Azimuth));
                complete = true;
            }
        }
    }
    // No fixed time may stay behind in the slot, or later computations would remain at this row's
    // moment.
    s.FixedTime = 0;
    // A pass without both ends leaves the rise and set columns out.
    if (complete) row += separator + events;
    // The arrow marks a satellite at or above the horizon at time t, an elevation of exactly 0
    // included.
    return (up ? "-> " : "   ") + separator + row;
}

std::string SatPlainRow(const TSatelliteRec& rec) {
    return MarkColumn(rec) + "; " + PadStr(SatName(rec), 31) + ";" + EpochDateText(rec);
}

// Chooses the row form for one file record. The file record supplies name and mark, while the
// orbit values come from the record of the same name in the slot's view.
std::string SatModuleRow(const TSatelliteRec& rec, bool bahninfo, int slot) {
    const std::string name = SatName(rec);
    std::string row;
    if (name == MoonName) {
        // The extra blank field in orbit mode puts the name in the third column, where the orbit
        // rows have it too.
        row = bahninfo ? "   ;" + SatPlainRow(rec) : SatPlainRow(rec);
    } else if (!bahninfo) {
        row = SatPlainRow(rec);
    } else {
        bool found = false;
        // With an empty view there is nothing to select, so found stays false and the row falls
        // back to mark and name.
        if (SatViewCount(SatViews, slot) > 0) {
            SatViewSelectByName(SatViews, slot, 1, SatNameKey(name));
            // Without elements there is no orbit to compute: such a row shows only the name.
            found = DbShellStatus == 0 && Ext(SatViewCurrent(SatViews, slot).MeanMotion) >= MinMeanMotion;
        }
        row = MarkColumn(rec) + ";" + (found ? SatInfoRow(slot, ";") : "   ;" + name);
    }
    // The active name is empty when no satellite is chosen. Without the first test a record with a
    // blank name would then count as activated.
    if (!name.empty() && name == ActiveSatelliteName) row += ";" + LangStr("aktiviert", "activated");
    return row;
}

// The titles have to match the fields of the rows in number and order, so a change in SatInfoRow
// or SatPlainRow needs one here as well.
std::string SatModuleHeader(bool bahninfo) {
    // The browser sizes its columns by the titles: a last blank title makes room for the "aktiviert"
    // column.
    if (!bahninfo)
        return "   ;" + PadStr("      Name", 30) + "  ;" +
               PadStr(LangStr("Import-Datum", "import-date"), 12) + ";" + std::string(88, ' ');
    // Fourteen titles, as in a complete orbit row: mark, arrow, name, period, shift, time and
    // height for perigee and apogee, time and azimuth for rise and set, and the blank one for the
    // activation text.
    return "   ;    ;" + PadStr("         Name", 19) + ";" + PadStr(LangStr("Umlaufzeit", "Period"), 12) +
           ";Versatz;Perig.h;/km   ;Apog. h;/km   ;" + LangStr("Aufgang  ", "Rise     ") + ";   ;" +
           LangStr("Untergang", "Set      ") + ";   ;" + std::string(10, ' ');
}

// Decides colours only and draws nothing. If Paint stays false, the cell keeps what the grid
// itself has drawn, which happens in the plain layout for headers and unmarked rows.
TSatCellLook SatModuleCellLook(bool coloured, bool header, bool sortColumn, bool current, bool marked,
                               int col) {
    TSatCellLook look;
    if (coloured) {
        look.Paint = true;
        if (header) {
            // The text colour is derived from the background just chosen, so the title stays
            // readable on the shaded sort column too.
            look.Back = sortColumn ? ShadeColor(ListHeaderColour, 50) : ListHeaderColour;
            look.Text = ContrastTextColor(look.Back);
            return look;
        }
        if (current) {
            look.Back = ListCursorColour;
            look.Text = ContrastTextColor(look.Back);
        } else {
            look.Back = ListRowColour;
            look.Text = BrowGridTextColour;
            look.Dx = 3;
        }
    }
    // Marked satellites stand out in red, in both layouts.
    if (!header && marked && col > 0) {
        // Column 0 with the '+' keeps its normal look. In the plain layout this cell is painted
        // over the grid's own drawing, cursor bar included, so the current row needs its dark
        // background set again here.
        look.Paint = true;
        look.Back = current ? (coloured ? ListCursorColour : clNavy) : clWhite;
        look.Text = clRed;
    }
    return look;
}

// Looks the record up by name key and adds it if the search fails, so a file without it gets it
// back at the next opening. False means that it could not be added, and the list is then not
// opened.
bool EnsureMoonRecord() {
    SatelliteFile->ReadFind(1, SatNameKey(MoonName));
    if (DbShellStatus == 0) return true;
    // Clears what the last read left in the buffer; otherwise another satellite's data would be
    // stored under the new name.
    SatelliteFile->ClearRecord();
    SetSatName(BufferRecord(), MoonName);
    SatelliteFile->AddRecord();
    return DbShellStatus == 0;
}

// ---- window ----

TBrowSat* SatelliteModuleWindow = nullptr;

// Sets up controls and handlers first and calls DoCreate last, since FormCreate opens the file and
// fills the browser through the handlers bound here.
TBrowSat::TBrowSat(TForm* caller) : FCaller(caller) {
    SatelliteModuleWindow = this;
    SetName("BrowSat");
    SetCaption("Quorvante - Satellitenmodul");
    SetClientSize(1000, 640);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);

    Image2.SetName("Image2");
    // The strip starts with no width. FormResize places the rest of the window to the right of
    // whatever width it has by then.
    Image2.SetBounds(0, 0, 0, 600);
    lHersteller.SetName("lHersteller");
    lHersteller.SetCaption("www.quorvante.de");
    lHersteller.SetVisible(false);
    panelTitel.SetName("panelTitel");
    panelTitel.SetTag(98);
    panelTitel.SetBevelOuter(bvNone);
    gradientoben.SetName("gradientoben");
    // The colours are looked up at each painting, so after a colour change it is enough to
    // invalidate the boxes.
    gradientoben.OnPaint = [this](TObject*) {
        PaintGradient(gradientoben, ShadeColor(FormColour, 50), FormColour);
    };
    gradientunten.SetName("gradientunten");
    gradientunten.OnPaint = [this](TObject*) {
        PaintGradient(gradientunten, FormColour, ShadeColor(FormColour, 50));
    };
    gradientbuttons.SetName("gradientbuttons");
    gradientbuttons.OnPaint = [this](TObject*) {
        PaintGradient(gradientbuttons, ShadeColor(FormColour, 50), FormColour);
    };
    lTitel.SetName("lTitel");
    lTitel.SetCaption("Satelliten");
    lTitel.Font().SetStyle(fsBold);
    lTitel.Font().SetSize(12);
    MenueBeenden.SetName("MenueBeenden");
    MenueBeenden.SetCaption("    zur\xFC"
                            "ck");
    // A tag that is a nonzero multiple of 100 makes the label take part in the hover colouring of
    // MenueBeendenMouseMove.
    MenueBeenden.SetTag(100);
    MenueBeenden.Font().SetStyle(fsBold | fsItalic);
    MenueBeenden.SetBounds(10, 12, 110, 18);
    MenueBeenden.OnClick = BindEvent(this, &TBrowSat::MenueBeendenClick);
    MenueBeenden.OnMouseEnter = BindEvent(this, &TBrowSat::MenueBeendenMouseMove);
    lCallCaption.SetName("lCallCaption");
    lCallCaption.SetCaption("Call:");
    lCall.SetName("lCall");
    lCall.Font().SetStyle(fsBold);
    lKeplerHinweis.SetName("lKeplerHinweis");
    lKeplerHinweis.Font().SetStyle(fsBold);
    lKeplerHinweis.Font().SetColor(clRed);

    panelSAT.SetName("panelSAT");
    panelSAT.SetTag(1);
    panelSAT.SetBevelOuter(bvNone);
    brow.SetName("brow");
    brow.OnBuildRow = BindEvent(this, &TBrowSat::browBuildRow);
    brow.OnSetHeaderFooter = [this] { browSetHeaderFooter(); };
    brow.OnInit_brDats = [this] { return browInit_brDats(); };
    brow.OnEntf_brDats = [this] { browEntf_brDats(); };
    brow.OnInitSortList = [this] { browInitSortList(); };
    brow.OnSortList2Key = [](int, std::string&, std::string&) { return 1; };
    brow.OnSuchFeld2KeyStr = [this] { return UpperCaseDe(brow.SearchEdit.Text()); };
    brow.OnBrowDoppelKlick = [this] { browBrowDoppelKlick(); };
    brow.OnBrowEnter = [this] { browBrowEnter(); };
    brow.OnBefore_Loesch = [this] { return browBefore_Loesch(); };
    brow.OnDatensatz_Loeschen = [this] { return browDatensatz_Loeschen(); };
    brow.OnLoesch_Feld = [] { return std::string("Satellit"); };
    brow.OnAddSelectRow = [this](int mode) { browAddSelectRow(mode); };
    brow.OnGetSelectRow = [this] { return browGetSelectRow(); };
    brow.OnFindeSelectRow = [this](int ref) { return browFindeSelectRow(ref); };

    PanelUnten.SetName("PanelUnten");
    PanelUnten.SetTag(99);
    PanelUnten.SetBevelOuter(bvNone);
    struct {
        TButton* Button;
        const char* Name;
        const char* Caption;
        void (TBrowSat::*Handler)(TObject*);
    } const buttons[] = {
        {&btnKarte, "btnKarte", "Karte", &TBrowSat::btnKarteClick},
        {&btnImport, "btnImport", "Import", &TBrowSat::btnImportClick},
        {&btneklipsen, "btneklipsen", "Eklipsen", &TBrowSat::btneklipsenClick},
        {&btnUeberflug, "btnUeberflug",
         "\xDC"
         "berfl\xFC"
         "ge",
         &TBrowSat::btnUeberflugClick},
        {&btnKepler, "btnKepler", "Kepler", &TBrowSat::btnKeplerClick},
        {&btnSelect, "btnSelect", "Auswahl", &TBrowSat::btnSelectClick},
        {&btnBahninfo, "btnBahninfo", "Bahninfo", &TBrowSat::btnBahninfoClick},
    };
    // The table order is the order on screen: buttons 76 wide at 10, 90, 170 and so on, with a gap
    // of 4.
    int left = 10;
    for (const auto& b : buttons) {
        b.Button->SetName(b.Name);
        b.Button->SetCaption(b.Caption);
        b.Button->SetBounds(left, 10, 76, 27);
        b.Button->OnClick = BindEvent(this, b.Handler);
        left += 80;
    }
    btnHilfe.SetName("btnHilfe");
    btnHilfe.SetCaption("Hilfe");
    // The left edge is only a start value; PanelUntenResize aligns this button and the close
    // button to the right.
    btnHilfe.SetBounds(0, 10, 76, 27);
    btnHilfe.OnClick = BindEvent(this, &TBrowSat::btnHilfeClick);
    btnende.SetName("btnende");
    btnende.SetCaption("Schlie\xDF"
                       "en");
    btnende.SetBounds(0, 10, 76, 27);
    btnende.OnClick = BindEvent(this, &TBrowSat::btnendeClick);
    PanelUnten.OnResize = BindEvent(this, &TBrowSat::PanelUntenResize);

    PopupMenu1.SetName("PopupMenu1");
    PopupMenu1.Add("AMSAT - Format", BindEvent(this, &TBrowSat::AMSATFormat1Click));
    PopupMenu1.Add("NASA 2-line - Format", BindEvent(this, &TBrowSat::NASAFormat1Click));
    PopupSat.SetName("PopupSat");
    PopupSat.Add("Karte", BindEvent(this, &TBrowSat::btnKarteClick));
    PopupSat.Add("Markierung", BindEvent(this, &TBrowSat::btnSelectClick));
    PopupSat.Add("Eklipsen", BindEvent(this, &TBrowSat::btneklipsenClick));
    PopupSat.Add("\xDC"
                 "berfl\xFC"
                 "ge",
                 BindEvent(this, &TBrowSat::btnUeberflugClick));
    PopupSat.Add("Keplerdaten", BindEvent(this, &TBrowSat::btnKeplerClick));
    PopupSat.Add("Bahninfos", BindEvent(this, &TBrowSat::btnBahninfoClick));
    PopupSat.Add("Import Keplerdaten", BindEvent(this, &TBrowSat::btnImportClick));
    PopupSat.Add("Schlie\xDF"
                 "en",
                 BindEvent(this, &TBrowSat::btnendeClick));

    opensat.Title = "Keplerdaten";
    opensat.Filter = "Keplerdaten|*.txt;*.tle;*.amsat|Alle Dateien|*.*";
    // Ten seconds between ticks; the handler redraws only in orbit mode.
    bahninfotimer.SetInterval(10000);
    bahninfotimer.OnTimer = BindEvent(this, &TBrowSat::bahninfotimerTimer);
    bahninfotimer.SetEnabled(true);

    OnKeyDown = BindEvent(this, &TBrowSat::FormKeyDown);
    OnResize = BindEvent(this, &TBrowSat::FormResize);
    OnShow = BindEvent(this, &TBrowSat::FormShow);
    OnCreate = BindEvent(this, &TBrowSat::FormCreate);
    FormResize(this);
    DoCreate();
}

TBrowSat::~TBrowSat() {
    // Clears the global pointer only if it still refers to this window, so a window opened later
    // keeps its entry.
    if (SatelliteModuleWindow == this) SatelliteModuleWindow = nullptr;
    FormDestroy(this);
}

// Opens the file, positions the list, loads the view slot and applies the layout, with the refresh
// at the end so that the rows see all of it. If opening fails the window still appears, and
// FOpened keeps the record actions from touching the file.
void TBrowSat::FormCreate(TObject*) {
    SetColor(FormColour);
    lCall.SetCaption(OwnCall);
    for (TLabel* label : {&lTitel, &lCallCaption, &lCall})
        label->Font().SetColor(TextColour);
    MenueBeenden.Font().SetColor(clWhite);
    if (OpenSatelliteFile()) {
        if (EnsureMoonRecord()) {
            try {
                // OpenOnFile can throw. The message is shown and FOpened stays false, so the file
                // is closed again just below.
                FOpened = brow.OpenOnFile(SatelliteFile, 1, 0, 0, "", "");
            } catch (const std::exception& e) {
                ShowInfo(e.what());
                FOpened = false;
            }
        }
        if (!FOpened) {
            CloseSatelliteFile();
        } else {
            // Opens on the first marked satellite, else on the Moon.
            SatelliteFile->ReadFind(2, std::string(1, '\x01'));
            // EnsureMoonRecord has succeeded by now, so this second search has a record to find.
            if (DbShellStatus != 0) SatelliteFile->ReadFind(1, SatNameKey(MoonName));
            std::string key;
            SatelliteFile->BuildKey(1, key);
            brow.GotoKey(key, SatelliteFile->CurrentRef());
        }
    }
    // The browser's own painter is kept before it is replaced, because DrawGridCell still calls it
    // in the plain layout.
    FBaseDrawCell = brow.Grid.OnDrawCell;
    brow.Grid.OnDrawCell = BindEvent(this, &TBrowSat::DrawGridCell);
    brow.Grid.OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        if (button != mbRight || brow.Grid.Handle() == nullptr) return;
        const QPoint at = brow.Grid.Handle()->mapToGlobal(QPoint(x, y));
        PopupSat.Popup(at.x(), at.y());
    };
    LoadModuleSlot();
    ApplyLayout();
    if (ApplyMenuFormColoursHook != nullptr) {
        ApplyMenuFormColoursHook(*this, Image2, lHersteller);
        lHersteller.SetVisible(true);
        // The hook may have changed the menu strip, and the positions of the other panels depend
        // on its width.
        FormResize(this);
    }
    if (FOpened) brow.Refresh();
}

// Switches between the coloured and the plain layout. The grid's DefaultDrawing setting also
// serves as the sign by which DrawGridCell tells the two apart.
void TBrowSat::ApplyLayout() {
    const bool coloured = ColouredLayoutOption;
    for (TPaintBox* gradient : {&gradientoben, &gradientunten, &gradientbuttons}) {
        gradient->SetVisible(coloured);
        gradient->Invalidate();
    }
    for (TButton* button : {&btnKarte, &btnImport, &btneklipsen, &btnUeberflug, &btnKepler, &btnSelect,
                            &btnBahninfo, &btnHilfe, &btnende})
        button->SetTop(coloured ? 20 : 10);
    TStringGrid& grid = brow.Grid;
    if (coloured) {
        for (TPanel* panel : {&panelTitel, &panelSAT, &PanelUnten}) {
            panel->SetBevelOuter(bvNone);
            panel->SetColor(FormColour);
        }
        brow.SetBevelOuter(bvNone);
        for (TPanel* inner : {&brow.TitlePanel, &brow.CaptionBar, &brow.BottomPanel, &brow.ToolBar})
            inner->SetColor(FormColour);
        const TColor text = ContrastTextColor(FormColour);
        for (TLabel* label : {&lTitel, &lCallCaption, &lCall}) {
            label->SetTransparent(true);
            label->Font().SetColor(text);
        }
        brow.SortLabel.Font().SetColor(text);
        for (TControl* control : {static_cast<TControl*>(&grid), static_cast<TControl*>(&brow.SortLabel)}) {
            control->Font().SetName("Arial");
            control->Font().SetSize(9);
        }
        // The canvas needs the new font before the text is measured, or the row height would
        // follow the old one. A text height of 15 gives rows of 18.
        grid.Canvas().Font.Assign(grid.Font());
        grid.SetDefaultRowHeight(static_cast<int>(std::nearbyint(1.2 * grid.Canvas().TextHeight("X"))));
        // Every cell is ours to paint.
        grid.SetDefaultDrawing(false);
    } else {
        for (TPanel* panel : {&panelTitel, &panelSAT, &PanelUnten})
            panel->SetParentColor(true);
        grid.SetDefaultDrawing(true);
    }
    // The title bar height and the frame around it differ between the layouts, so the positions
    // are worked out again.
    FormResize(this);
}

void TBrowSat::LoadModuleSlot() {
    SatViewLoadFromFile(SatViews, SatelliteModuleSlot);
    // Slots are numbered from 1 but stored from index 0, hence the - 1. The hint describes the
    // table just loaded, so it has to come after the load.
    lKeplerHinweis.SetCaption(
        KeplerTableHint(SatViews.Slots[SatelliteModuleSlot - 1].Table, UtcTodayDayNumber()));
}

// Hides the caller for as long as the module is open; FormDestroy shows it again under the same
// condition, so the two tests must stay alike.
void TBrowSat::FormShow(TObject*) {
    if (FCaller != nullptr && !IsEntryWindow(FCaller)) FCaller->Hide();
}

void TBrowSat::FormDestroy(TObject*) {
    // Makes a second call harmless, since the destructor runs this method in any case and the slot
    // and the file must be released only once.
    if (FDestroyed) return;
    FDestroyed = true;
    bahninfotimer.SetEnabled(false);
    if (FCaller != nullptr && !IsEntryWindow(FCaller)) {
        if (WindowState() == wsMaximized) {
            // The caller takes over this window's place, so the user finds it where the module
            // was. A maximized window passes on the state rather than its bounds.
            FCaller->SetBounds(0, 0, FCaller->Width(), FCaller->Height());
            FCaller->SetWindowState(wsMaximized);
        } else {
            FCaller->SetBounds(Left(), Top(), Width(), Height());
        }
        FCaller->Show();
    }
    SatViewFree(SatViews, SatelliteModuleSlot);
    // Only an open list still holds the file; FormCreate has already closed it after a failed
    // start.
    if (FOpened) CloseSatelliteFile();
    FOpened = false;
}

void TBrowSat::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Setting Key to 0 uses the key up, so the focused control does not act on it as well.
        Key = 0;
        // The question comes only when the module was opened from the main window. The menu label
        // and the close button leave without asking.
        if (FCaller != nullptr && FCaller == GetMainWindow() && !AskYesNo("Sat-Modul verlassen?")) return;
        SetModalResult(mrCancel);
    } else if (Key == VK_F1) {
        Key = 0;
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(SatModuleKeyHelpTopic);
    }
}

// Stacks title, list, hint and button bar. With a client area of 1000 x 640, no strip and the
// coloured layout, the list is 970 wide and runs from 50 to 640 - 50 - 50 - 30 = 510 further down,
// at 560. The hint follows at 566 and the buttons at 590.
void TBrowSat::FormResize(TObject*) {
    ScaleFormToScreen(*this, FScaled, FScaleFactor);
    // Read after the scaling, which can change the size of the form.
    const int width = ClientWidth(), height = ClientHeight();
    const int top = ColouredLayoutOption ? 50 : 40;
    constexpr int bottom = 50;
    const int strip = Image2.Width();
    Image2.SetBounds(0, 0, strip, std::max(height - 30, 0));
    lHersteller.SetBounds(8, std::max(height - 24, 0), std::max(strip - 10, 0), 16);
    MenueBeenden.SetBounds(10, top + 20, std::max(strip - 20, 110), 18);
    const int left = strip;
    const int inner = std::max(width - left - 30, 0);
    panelTitel.SetBounds(left, 0, width - left, top);
    gradientoben.SetBounds(0, 0, panelTitel.Width(), top / 2);
    gradientunten.SetBounds(0, top / 2, panelTitel.Width(), top - top / 2);
    lTitel.SetBounds(std::max(inner / 2 - 60, 0), 10, 120, 20);
    lCall.SetBounds(std::max(panelTitel.Width() - 30 - 100, 0), 12, 100, 18);
    lCallCaption.SetBounds(std::max(lCall.Left() - 20 - 40, 0), 12, 40, 18);
    panelSAT.SetBounds(left, top, inner, std::max(height - top - bottom - 30, 0));
    lKeplerHinweis.SetBounds(left + 10, std::max(height - bottom - 24, 0), std::max(inner - 20, 0), 18);
    brow.SetBounds(0, 0, panelSAT.Width(), panelSAT.Height());
    PanelUnten.SetBounds(left, std::max(height - bottom - 30, 0) + 30, inner, bottom);
    gradientbuttons.SetBounds(0, 0, PanelUnten.Width(), 15);
}

void TBrowSat::PanelUntenResize(TObject*) {
    btnHilfe.SetLeft(PanelUnten.Width() - btnHilfe.Width() - 10);
    btnende.SetLeft(btnHilfe.Left() - btnende.Width() - 10);
}

void TBrowSat::MenueBeendenClick(TObject*) {
    SetModalResult(mrCancel);
}

void TBrowSat::MenueBeendenMouseMove(TObject* Sender) {
    // The hovered menu label lights up; the others (Tags that are multiples of 100) turn back.
    for (TControl* control : Components()) {
        auto* label = dynamic_cast<TLabel*>(control);
        // Tag 0 has to be excluded by itself, because 0 % 100 is 0 as well and untagged labels
        // would be recoloured.
        if (label == nullptr || label->Tag() == 0 || label->Tag() % 100 != 0) continue;
        label->Font().SetColor(label == Sender ? HeadingColour : clWhite);
    }
}

void TBrowSat::browBuildRow(RowRec& RR) {
    // Works on the record the browser has just read into the file buffer; no read takes place
    // here.
    RR.Strings[0] = SatModuleRow(BufferRecord(), BahninfoMode, SatelliteModuleSlot);
}

void TBrowSat::browSetHeaderFooter() {
    brow.SetHeaderFooter(SatModuleHeader(BahninfoMode), "", {}, {});
}

bool TBrowSat::browInit_brDats() {
    return SatelliteFile != nullptr;
}

void TBrowSat::browEntf_brDats() {}

void TBrowSat::browInitSortList() {
    brow.SortCombo.AddItem("Name");
}

void TBrowSat::browBrowDoppelKlick() {
    browAddSelectRow(1);
}

void TBrowSat::browBrowEnter() {
    browAddSelectRow(1);
}

bool TBrowSat::browBefore_Loesch() {
    // Records can be deleted from the plain list only, not while orbit rows are shown.
    return !BahninfoMode;
}

bool TBrowSat::browDatensatz_Loeschen() {
    // The name is compared before the delete, while the buffer still holds the record, so the
    // active name does not go on pointing to a removed satellite.
    if (SatName(BufferRecord()) == ActiveSatelliteName) ActiveSatelliteName.clear();
    SatelliteFile->DeleteRecord(0);
    return DbShellStatus == 0;
}

// Mode 1 toggles the mark, 3 sets it and 4 clears it; other values change nothing. The current row
// is fetched into the buffer first, because UpdateRecord writes the whole buffer back and would
// otherwise store a different record.
void TBrowSat::browAddSelectRow(int mode) {
    if (mode == 0 || !FOpened || brow.FetchCurrent() != 0) return;
    TSatelliteRec& rec = BufferRecord();
    switch (mode) {
    case 1:
        rec.MarkFlag = rec.MarkFlag == 1 ? 0 : 1;
        break;
    case 3:
        rec.MarkFlag = 1;
        break;
    case 4:
        rec.MarkFlag = 0;
        break;
    default:
        return;
    }
    SatelliteFile->UpdateRecord();
    brow.Refresh();
}

bool TBrowSat::browGetSelectRow() {
    // Judges the record that is in the buffer at the time of the call, without reading one.
    return FOpened && BufferRecord().MarkFlag == 1;
}

// Returns 0 for a marked record, 1 for an unmarked one and the database status if the record could
// not be read.
int TBrowSat::browFindeSelectRow(int32_t ref) {
    SatelliteFile->ReadByRef(ref);
    if (DbShellStatus != 0) return DbShellStatus;
    return BufferRecord().MarkFlag == 1 ? 0 : 1;
}

void TBrowSat::btnKarteClick(TObject*) {
    // The map receives its satellite through the active name, not as a parameter. If no row can be
    // fetched, the name chosen earlier is used.
    if (FOpened && brow.FetchCurrent() == 0) ActiveSatelliteName = SatName(BufferRecord());
    if (!ActiveSatelliteName.empty() && ShowSatelliteMapHook != nullptr) ShowSatelliteMapHook(this);
    // The activation text may now belong to another row.
    if (FOpened) brow.Refresh();
}

void TBrowSat::btneklipsenClick(TObject*) {
    if (!FOpened || brow.FetchCurrent() != 0) return;
    Tsateklipsen window(SatName(BufferRecord()));
    window.ShowModal();
}

void TBrowSat::btnUeberflugClick(TObject*) {
    if (!FOpened || brow.FetchCurrent() != 0) return;
    Tsatueberflug window(SatName(BufferRecord()));
    window.ShowModal();
}

void TBrowSat::btnKeplerClick(TObject*) {
    if (!FOpened || brow.FetchCurrent() != 0) return;
    Tsatkepler window(BufferRecord());
    // The buffer goes back to the file only after OK; any other way out writes nothing.
    if (window.ShowModal() == mrOk) SatelliteFile->UpdateRecord();
    brow.Refresh();
}

void TBrowSat::btnSelectClick(TObject*) {
    browAddSelectRow(1);
}

void TBrowSat::btnBahninfoClick(TObject*) {
    BahninfoMode = !BahninfoMode;
    // The two modes have different numbers of columns, four and fourteen, so the titles must
    // change before the rows are built again.
    browSetHeaderFooter();
    if (FOpened) brow.Refresh();
}

void TBrowSat::btnImportClick(TObject*) {
    if (btnImport.Handle() == nullptr) return;
    // The lower left corner of the button in screen coordinates, so the format menu opens directly
    // beneath it.
    const QPoint at = btnImport.Handle()->mapToGlobal(QPoint(0, btnImport.Height()));
    PopupMenu1.Popup(at.x(), at.y());
}

void TBrowSat::ImportKepler(bool nasa) {
    if (!FOpened) return;
    // The slot's table was loaded from the file that the import is about to change. It is released
    // first and loaded afresh afterwards, which also renews the hint about the elements.
    SatViewFree(SatViews, SatelliteModuleSlot);
    ImportKeplerWithDialog(opensat, nasa);
    LoadModuleSlot();
    std::string key;
    // The key comes from whatever record is in the buffer after the reload, and the list moves
    // there.
    SatelliteFile->BuildKey(1, key);
    brow.GotoKey(key, 0);
    brow.Refresh();
}

void TBrowSat::AMSATFormat1Click(TObject*) {
    ImportKepler(false);
}

void TBrowSat::NASAFormat1Click(TObject*) {
    ImportKepler(true);
}

void TBrowSat::bahninfotimerTimer(TObject*) {
    // Orbit rows depend on the current time, so they are rebuilt at each tick. Plain rows do not
    // change with time and are left alone.
    if (BahninfoMode && FOpened) brow.Refresh();
}

void TBrowSat::btnHilfeClick(TObject*) {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(SatModuleHelpTopic);
}

void TBrowSat::btnendeClick(TObject*) {
    SetModalResult(mrCancel);
}

// In the coloured layout this paints the whole cell. In the plain layout the browser's painter
// draws first, and only the cells of marked rows are painted over.
void TBrowSat::DrawGridCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State) {
    TStringGrid& grid = brow.Grid;
    const bool coloured = !grid.DefaultDrawing();
    const bool header = ARow < grid.FixedRows();
    if (!coloured && FBaseDrawCell) FBaseDrawCell(Sender, ACol, ARow, Rect, State);
    // The mark is taken from the text of the first column, so no record has to be read while
    // painting.
    const std::string first = header ? std::string() : grid.Cells(0, ARow);
    const bool marked = !first.empty() && first[0] == '+';
    const TSatCellLook look = SatModuleCellLook(coloured, header, header && brow.IsSortColumn(ACol),
                                                ARow == grid.Row(), marked, ACol);
    if (!look.Paint) return;
    TCanvas& canvas = grid.Canvas();
    canvas.Brush = TBrush{look.Back, bsSolid};
    canvas.FillRect(Rect);
    canvas.Font.Assign(grid.Font());
    canvas.Font.SetColor(look.Text);
    canvas.TextRect(Rect, Rect.Left + look.Dx, Rect.Top + 2, grid.Cells(ACol, ARow));
}

// The constructor has already opened the file when the bounds are set here. The window lives until
// ShowModal returns, and its destructor then gives place and visibility back to the caller.
void ShowSatelliteModule(TForm* caller) {
    TBrowSat window(caller);
    if (caller != nullptr) {
        // The window otherwise centres itself on the screen, which would defeat the bounds taken
        // from the caller.
        window.SetPosition(poDesigned);
        if (caller->WindowState() == wsMaximized) {
            window.SetBounds(0, 0, window.Width(), window.Height());
            window.SetWindowState(wsMaximized);
        } else {
            window.SetBounds(caller->Left(), caller->Top(), caller->Width(), caller->Height());
        }
    }
    window.ShowModal();
}
