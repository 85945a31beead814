// The list routines through which every window shows the prefix table "QVPREFIX" in a TkdBrow: row
// text, column titles, sort list and keys, print range and quick search. They read the current
// prefix record (PrefixBuffer), which the browser fills for each row. Also the German country
// names.
//
// Columns per key (ordinary user / maintainer where they differ), cells joined with ";":
//   2      DXCC Prefix bis CQ ITU Kont Loc Menü Land Land-dt
//          / DXCC Prefix bis Land Land-dt CQ ITU Kont Loc Menü Nr Land Land-dt
//   3      Menü Land Land-dt Prefix bis DXCC CQ ITU Kont Loc
//   4      CQ Prefix bis DXCC ITU Kont Loc Menü Land Land-dt
//   5      ITU Prefix bis DXCC CQ Kont Loc Menü Land Land-dt
//   6      Kont Land Land-dt Prefix bis DXCC CQ ITU Loc Menü
//   7, 13  Land Land-dt DXCC CQ ITU Kont Loc Richtung Entfernung
//          / Land Land-dt Nr Prefix bis DXCC CQ ITU Kont Loc Menü
//   9      WAE Prefix bis DXCC CQ ITU Kont Menü Land Land-dt
//   12     DXCC2 Prefix bis DXCC CQ ITU Kont Loc Menü Land Land-dt
//   14     DXCC Land Land-dt CQ ITU Kont Loc Richtung Entfernung
//          / DXCC Land Land-dt CQ ITU Kont Loc Menü Richtung Entfernung
//   other  Prefix bis DXCC CQ ITU Kont Loc Menü Land Land-dt
// With FlagsInLogListOption a flag column (entity number) comes first; "-" in its first place marks
// an entry not valid today.
#pragma once

#include "components/kbrowser.h"
#include "datafiles/records.h"
#include "engine/opdate.h"

#include <cstdint>
#include <string>

class TkdBrow;
struct TListPrintRange;

// The own callsign that unlocks editing the prefix tables and the data editor's upkeep commands: a
// setting the operator sets on purpose, empty (off) by default, so no built-in value unlocks it.
extern std::string MaintainerCallsign;
// A maintainer callsign is set and OwnCall equals it; asked anew each time.
bool IsMaintainerMode();

// Replaces the first occurrence of find when it stands as a whole word: at the start or after one
// of " ()-.:" and at the end or before one of them. Otherwise the text stays as it is.
std::string ReplaceWholeWord(const std::string& text, const std::string& find,
                             const std::string& replacement);
// The German name of an English country name of the prefix table.
std::string CountryNameGerman(const std::string& country);

// The row text of a prefix record on a key, for the given mode and flag option. The bearing and
// distance are from refLocator (empty: OwnLocator); today decides the "-" mark.
std::string PrefixRowText(const TPrefixRecord& entry, int keyNr, const std::string& refLocator,
                          bool maintainer, bool flags, TDayNumber today);
// Column titles and search caption of a key.
std::string PrefixHeaderText(int keyNr, bool maintainer, bool flags);
std::string PrefixFooterText(int keyNr);

// Binds the browser to "QVPREFIX" on the key: key 7 from "A" (entries with a country), key 14 the
// main entries (class 'H') only. OpenOnFile's result (it may raise EConstructorInvalid).
bool PrefixBrowOpen(TkdBrow& brow, uint16_t keyNr);
// The browser events: row of the current prefix record, titles, sort list and sort position.
void PrefixBrowBuildRow(RowRec& row, TkdBrow& brow, const std::string& refLocator);
void PrefixBrowSetHeaderFooter(TkdBrow& brow);
void PrefixBrowInitSortList(TkdBrow& brow);
int PrefixBrowSortList2Key(int index, std::string& lowKey, std::string& highKey);
// The quick-search key: the search text in capitals, on key 14 behind "H" so that a DXCC prefix
// finds its main entry.
std::string PrefixBrowSearchKey(TkdBrow& brow);
// Fills the print range for the browser's key; false when the key has no printable range.
bool PrefixBrowPrintInfo(TListPrintRange& block, TkdBrow& brow);
