/*
 * Builds two tables for one satellite, its stays in the Earth's shadow and its passes above the
 * horizon, both searched forward from the present moment, and shows them in a modal window that
 * can print them. Constructing a window runs its FormCreate, which selects the satellite by name,
 * computes the rows and fills the grid. The searches step the calendar and FixedTime of the shared
 * slot and read orbit number, phase and elevation from the slot's current record. The satellite
 * must therefore be selected before either search runs, and a search leaves the slot's calendar
 * moved.
 */
#include "maps/satlisten.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datawin/logbuchwahl.h"
#include "engine/dberror.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"
#include "sat/orbitevents.h"

#include <cmath>

namespace {

// Cuts the fraction off instead of rounding, so a phase of 255.9 gives "255" and not 256.
std::string Digits(long double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// The slot's calendar shows the day of OrbitDayNumber t afterwards.
void MoveCalcTimeTo(int slot, long double t) {
    // The advance is relative, hence the subtraction of the day the slot stands at now; a t in the
    // past moves the calendar back.
    SatAdvanceCalcTime(slot, t - SatDayNumber(slot));
}

std::string EclipseDateText(const TSatSlot& s) {
    return FormatLongPicture("@@", s.CalcDay) + "." + FormatLongPicture("@@", s.CalcMonth) + "." +
           FormatLongPicture("@@@@", s.CalcYear);
}

// The day is padded with a blank and the month with a zero, as in " 7.03." for the seventh of
// March.
std::string PassDateText(const TSatSlot& s) {
    std::string day = std::to_string(s.CalcDay);
    if (day.size() < 2) day = " " + day;
    std::string month = std::to_string(s.CalcMonth);
    if (month.size() < 2) month = "0" + month;
    return day + "." + month + "." + FormatLongPicture("@@@@", s.CalcYear);
}

// The common start of both lists: the calculation time is now, without offset.
void StartListSearch(int slot) {
    SatSetCalcTime(slot);
    SatSlots[slot].TimeOffset = 0;
    SatAdvanceCalcTime(slot, 0);
}

} // namespace

// Takes the time of day from the fraction of a day number; floor keeps that fraction between 0 and
// 1 even for a negative number. With t = 100.76 and UtcOffsetHours = -1 the shifted fraction is
// 0.8017, or 19.24 hours, which gives 19:14. Minutes are cut off, not rounded.
std::string LocalTimeText(long double t) {
    long double hours = (t - UtcOffsetHours / 24.0L);
    hours = (hours - std::floor(hours)) * 24;
    const int hh = static_cast<int>(std::trunc(hours));
    const int mm = static_cast<int>(std::trunc((hours - std::trunc(hours)) * 60));
    return FormatLongPicture("@@", hh % 24) + ":" + FormatLongPicture("@@", mm % 60);
}

// Returns false for the Moon, for an empty view and when the lookup leaves DbShellStatus other
// than 0. On success the satellite is the slot's current record, which the two Compute functions
// rely on.
bool SelectListSatellite(int slot, const std::string& name) {
    if (name == "Moon" || SatViewCount(SatViews, slot) == 0) return false;
    SatViewSelectByName(SatViews, slot, 1, SatNameKey(name));
    return DbShellStatus == 0;
}

std::string EclipseListCaption(const std::string& name) {
    return LangStr("Eklipsen " + name + "  (Zeiten in Ortszeit)", "Eclipses " + name);
}

std::string PassListCaption(const std::string& name) {
    // The literal is split after \xDC because the compiler would otherwise read the following "be"
    // as more hex digits of the escape.
    return LangStr("\xDC"
                   "berfl\xFC"
                   "ge " +
                       name + "  (Zeiten in Ortszeit)",
                   " " + name);
}

TSatListRow EclipseListHeader() {
    return {"Orbit", LangStr("Datum", "Date"),       LangStr("von Zeit", "fr. time"),
            "MA",    LangStr("bis Zeit", "to time"), "MA"};
}

TSatListRow PassListHeader() {
    return {"Orbit", LangStr("Datum", "Date"),    LangStr("Aufgang", "rise"),
            "MA",    LangStr("Untergang", "set"), "MA"};
}

// Walks along the orbit in steps of 1/256 period and records each change between sunlight and
// shadow, so times are exact to one step: about 21 seconds for a period of 90 minutes. If the
// satellite is in shadow at the start, the first row begins with the present time. A shadow stay
// still open when the search ends gives no row.
std::vector<TSatListRow> ComputeEclipseRows(int slot, int maxRows) {
    std::vector<TSatListRow> rows;
    TSatSlot& s = SatSlots[slot];
    StartListSearch(slot);
    s.FixedTime = SatDayNumber(slot);
    SatComputePosition(slot);
    const long double step = SatPeriodAt(slot, s.FixedTime) / 256;
    // Each step moves the calendar from the same start, so the dates follow the satellite's times.
    const TSatSlot start = s;
    TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    // A period that is zero, negative or not a number would never move the search forward; the
    // list then stays empty.
    if (std::isfinite(step) && step > 0) {
        long double dt = 0;
        bool inside = false;
        TSatListRow row;
        // Bounds the search for an orbit that meets the shadow rarely or not at all, where maxRows
        // would never be reached.
        const int maxSteps = 256 * EclipseSearchMaxOrbits;
        for (int n = 0; n < maxSteps && static_cast<int>(rows.size()) < maxRows; ++n) {
            SunPosition(slot, 0);
            const bool shadow = SatInEarthShadow(slot);
            if (shadow && !inside) {
                row = {};
                row[0] = TrimWhite(FormatLongPicture("########", rec.OrbitNumber));
                row[1] = EclipseDateText(s);
                row[2] = LocalTimeText(s.FixedTime);
                row[3] = FormatLongPicture("###", static_cast<int32_t>(std::trunc(Ext(rec.Phase))));
                inside = true;
            }
            if (inside && !shadow) {
                // The phase of the last step in the shadow; below perigee it wraps to 255.
                long double phase = Ext(rec.Phase) - 1;
                if (phase < 0) phase = 255;
                SetExt(rec.Phase, phase);
                // This is the time of the first step outside the shadow, while the phase beside it
                // belongs to the step before.
                row[4] = LocalTimeText(s.FixedTime);
                row[5] = FormatLongPicture("###", static_cast<int32_t>(std::trunc(phase)));
                rows.push_back(row);
                inside = false;
            }
            dt += step;
            // Must be read before the slot is restored from start, which overwrites FixedTime with
            // the time of the first step.
            const long double fixed = s.FixedTime + step;
            s = start;
            SatAdvanceCalcTime(slot, dt);
            s.FixedTime = fixed;
            SatComputePosition(slot);
        }
    }
    // Also reached when the loop was skipped, so FixedTime never keeps the search time after the
    // call.
    s.FixedTime = 0;
    return rows;
}

// Gives exactly SatListRows rows, one for each round of the loop. The elevation at the search time
// t decides the round: at or above the horizon only the set is searched, below it the rise and
// then the set. A round without a set gives a blank row, even if a rise was found.
std::vector<TSatListRow> ComputePassRows(int slot) {
    std::vector<TSatListRow> rows;
    TSatSlot& s = SatSlots[slot];
    StartListSearch(slot);
    s.FixedTime = 0;
    long double t = SatDayNumber(slot);
    SatComputePosition(slot);
    TSatelliteRec& rec = SatViewCurrent(SatViews, slot);
    for (int n = 1; n <= SatListRows; ++n) {
        TSatListRow row;
        int32_t seconds = 0;
        long double eventDay = 0;
        std::string setText;
        if (Ext(rec.Elevation) >= 0) {
            // The pass began before the search time, so its rise is unknown and gets placeholders.
            row[2] = "--:--";
            row[3] = "---";
            setText = SatNextSet(slot, t, seconds, &eventDay);
            if (setText != "--:--") {
                // A pass in progress is dated by its set.
                MoveCalcTimeTo(slot, eventDay);
                row[0] = std::to_string(rec.OrbitNumber);
                row[1] = PassDateText(s);
            }
            MoveCalcTimeTo(slot, t);
        } else {
            row[2] = SatNextRise(slot, t, seconds, &eventDay);
            if (row[2] == "--:--") {
                setText = "--:--";
            } else {
                // Orbit number and phase are taken before the search for the set, which works on
                // the same record.
                row[0] = std::to_string(rec.OrbitNumber);
                row[3] = Digits(Ext(rec.Phase));
                // The date of the rise, also when the set falls on the next day.
                MoveCalcTimeTo(slot, eventDay);
                row[1] = PassDateText(s);
                MoveCalcTimeTo(slot, t);
                // Adds one minute, 1/1440 of a day, so that the search for the set starts later
                // than the one for the rise.
                t += 1.0L / 1440;
                s.FixedTime = 0;
                setText = SatNextSet(slot, t, seconds);
                MoveCalcTimeTo(slot, t);
            }
        }
        if (setText != "--:--") {
            row[4] = setText;
            row[5] = Digits(Ext(rec.Phase));
            t += 1.0L / 1440;
            rows.push_back(row);
        } else {
            rows.push_back(TSatListRow{});
        }
        // The position at the new t supplies the elevation that chooses the branch in the next
        // round.
        s.FixedTime = t;
        SatComputePosition(slot);
        s.FixedTime = 0;
    }
    return rows;
}

// Columns start 350 canvas units apart, at 200, 550 and so on up to 1950; the row distance is the
// text height, so the font must be set before it is measured.
void PrintSatList(const std::string& caption, const TStringGrid& grid) {
    TPrinter& printer = Printer();
    printer.Title = caption;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(12);
    const int h = canvas.TextHeight("X");
    canvas.Font.SetStyle(fsBold);
    canvas.TextOut(200, 200, caption);
    for (int r = 0; r <= SatListRows && r < grid.RowCount(); ++r) {
        for (int c = 0; c < 6 && c < grid.ColCount(); ++c)
            canvas.TextOut(200 + 350 * c, 400 + h * r, grid.Cells(c, r));
        // Bold covers the caption and the header row; the data rows follow in normal style.
        if (r == 0) canvas.Font.SetStyle(0);
    }
    printer.EndDoc();
}

// ---- windows ----

TSatListForm::TSatListForm() {
    // Each column takes 80 and each row 20 plus 1 for the grid line, with 4 for the border; the
    // lowest 44 hold the button panel. This gives 490 by 342.
    SetClientSize(6 * 81 + 4, 14 * 21 + 4 + 44);
    SetPosition(poScreenCenter);
    // Lets the form see Escape and F1 before the focused grid or button does.
    SetKeyPreview(true);
    grid.SetName("grid");
    grid.SetColCount(6);
    grid.SetRowCount(SatListRows + 1);
    grid.SetFixedCols(0);
    grid.SetFixedRows(1);
    grid.SetDefaultRowHeight(20);
    for (int c = 0; c < 6; ++c)
        grid.SetColWidths(c, 80);
    grid.SetBounds(0, 0, ClientWidth(), 14 * 21 + 4);
    Panel1.SetName("Panel1");
    Panel1.SetBounds(0, 14 * 21 + 4, ClientWidth(), 44);
    Button1.SetName("Button1");
    Button1.SetCaption("Drucken");
    Button1.SetBounds(10, 9, 100, 27);
    Button1.OnClick = BindEvent(this, &TSatListForm::Button1Click);
    Button2.SetName("Button2");
    Button2.SetCaption("Beenden");
    Button2.SetBounds(ClientWidth() - 110, 9, 100, 27);
    Button2.OnClick = [this](TObject*) { SetModalResult(mrCancel); };
    OnKeyDown = BindEvent(this, &TSatListForm::FormKeyDown);
}

// Row 0 of the grid is the header, so data row r goes to r + 1. Rows beyond SatListRows are
// dropped, and grid rows without data are left untouched.
void TSatListForm::Fill(const TSatListRow& header, const std::vector<TSatListRow>& rows) {
    for (int c = 0; c < 6; ++c)
        grid.SetCells(c, 0, header[static_cast<size_t>(c)]);
    for (size_t r = 0; r < rows.size() && r < SatListRows; ++r)
        for (int c = 0; c < 6; ++c)
            grid.SetCells(c, static_cast<int>(r) + 1, rows[r][static_cast<size_t>(c)]);
}

void TSatListForm::Button1Click(TObject*) {
    TPrintDialog dialog;
    if (!dialog.Execute()) return;
    PrintSatList(Caption(), grid);
}

void TSatListForm::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Clearing Key marks it as handled, so the focused control does not receive it too.
        Key = 0;
        SetModalResult(mrCancel);
    } else if (Key == VK_F1) {
        Key = 0;
        if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(SatListHelpTopic);
    }
}

Tsateklipsen::Tsateklipsen(const std::string& name) : FName(name) {
    SetName("sateklipsen");
    SetCaption("Eklipsen");
    // The handler must be bound before DoCreate, which fires it; FName is already set by then.
    OnCreate = BindEvent(this, &Tsateklipsen::FormCreate);
    DoCreate();
}

void Tsateklipsen::FormCreate(TObject*) {
    // Without a selectable satellite the window still opens, with its general caption and an empty
    // grid.
    if (!SelectListSatellite(SatelliteModuleSlot, FName)) return;
    SetCaption(EclipseListCaption(FName));
    Fill(EclipseListHeader(), ComputeEclipseRows(SatelliteModuleSlot));
}

Tsatueberflug::Tsatueberflug(const std::string& name) : FName(name) {
    SetName("satueberflug");
    SetCaption("\xDC"
               "berfl\xFC"
               "ge");
    OnCreate = BindEvent(this, &Tsatueberflug::FormCreate);
    DoCreate();
}

void Tsatueberflug::FormCreate(TObject*) {
    if (!SelectListSatellite(SatelliteModuleSlot, FName)) return;
    SetCaption(PassListCaption(FName));
    Fill(PassListHeader(), ComputePassRows(SatelliteModuleSlot));
}
