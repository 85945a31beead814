// The entity of a prefix that several entities share: a DXCC prefix the QSO already carries, the
// default record while asking is off, or the operator's pick from the list window. The result is
// left in the current prefix record (PrefixBuffer).
#pragma once

#include "engine/opdate.h"

#include <string>
#include <vector>

// One line of the pick list: the entity data of the prefix's record number Number (1-based, among
// the records from variant "1" on) valid at the QSO date.
struct TDxccChoice {
    int Number = 0;
    std::string DxccPrefix, Country, CqZone, ItuZone, Remark;
};

// The list window shows this many entries.
constexpr int MaxDxccChoices = 29;

// True with the record current when the QSO's DXCC prefix is one of the prefix's entities (directly
// or as the entity valid at the date).
bool AcceptQsoDxccPrefix(const std::string& prefix, const std::string& dxccPrefix, TDayNumber qsoDate);
// Positions the current prefix record on variant "-", else "1", else the prefix's first record.
void TakeDefaultPrefixRecord(const std::string& prefix);
// The entries of the pick list, at most MaxDxccChoices.
std::vector<TDxccChoice> ReadDxccChoices(const std::string& prefix, TDayNumber qsoDate);
// Makes entry number of the prefix, as valid at the date, the current prefix record.
bool TakeDxccChoice(const std::string& prefix, int number, TDayNumber qsoDate);
// Remembers the current prefix record as the own exception of a call of 4 to 6 characters.
void StoreDxccException(const std::string& call);

class TPrefAuswahl;
// The pick list's place per logbook: at the position kept in the current project record (when one
// is kept, left above 0); after it closes its position goes back there and into the project file.
void PlaceDxccChoiceForm(TPrefAuswahl& form);
void StoreDxccChoiceFormPosition(const TPrefAuswahl& form);

// The whole question; true when a record was accepted or chosen. With the window cancelled the
// prefix record buffer is empty, with asking off it holds the default record (both false).
bool AskDxccForAmbiguousPrefix(const std::string& prefix, const std::string& call, const std::string& name,
                               const std::string& qth, const std::string& dxccPrefix, TDayNumber qsoDate);

// Lets the prefix resolution ask through AskDxccForAmbiguousPrefix.
void InstallDxccChoice();
