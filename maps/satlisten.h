// The eclipse list "Eklipsen" and the pass list "Überflüge" of the satellite module: the next 13
// entries into the earth's shadow and the next 13 passes over the own station of the satellite on
// which the module's list stands, computed once on the module's slot, with their print.
//
// Both compute on slot SatelliteModuleSlot, whose table the module keeps loaded, and leave the
// slot's FixedTime and TimeOffset at 0. Times are local clock times.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"

#include <array>
#include <string>
#include <vector>

constexpr int SatListRows = 13;
constexpr int SatListHelpTopic = 200040010;
// The eclipse search gives up after this many orbits without filling its rows (a satellite out of
// its eclipse season never enters the shadow).
constexpr int EclipseSearchMaxOrbits = 40;

using TSatListRow = std::array<std::string, 6>;

// "hh:mm" of an OrbitDayNumber in local clock time.
std::string LocalTimeText(long double t);

// Selects the satellite of that name in the slot; false when it is missing or the Moon.
bool SelectListSatellite(int slot, const std::string& name);

std::string EclipseListCaption(const std::string& name);
std::string PassListCaption(const std::string& name);
TSatListRow EclipseListHeader();
TSatListRow PassListHeader();

// The eclipses from now on the slot's current satellite (at most maxRows; fewer when the bounded
// search ends first).
std::vector<TSatListRow> ComputeEclipseRows(int slot, int maxRows = SatListRows);
// The passes from now (13 tries; a try that finds no set leaves its row empty).
std::vector<TSatListRow> ComputePassRows(int slot);

// Prints caption and grid cells (rows 0..13, columns 0..5) on the printer: Arial 12, header bold.
void PrintSatList(const std::string& caption, const TStringGrid& grid);

// The grid and bottom panel both lists share.
class TSatListForm : public TForm {
public:
    TSatListForm();
    TStringGrid grid{this};
    TPanel Panel1{this};
    TButton Button1{&Panel1};
    TButton Button2{&Panel1};
    void Button1Click(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

protected:
    void Fill(const TSatListRow& header, const std::vector<TSatListRow>& rows);
};

class Tsateklipsen : public TSatListForm {
public:
    // name: the satellite of the module's current record.
    explicit Tsateklipsen(const std::string& name);
    void FormCreate(TObject* Sender);

private:
    std::string FName;
};

class Tsatueberflug : public TSatListForm {
public:
    explicit Tsatueberflug(const std::string& name);
    void FormCreate(TObject* Sender);

private:
    std::string FName;
};
