// What the general contest logging window shows for a contest: which entry fields are visible, their
// captions and tab order, the window and score captions, and the header and rows of its log browser
// (also used by the correction list). Decided from the contest definition and the log's header.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestlogger.h"
#include "contest/contestrec.h"

#include <array>
#include <string>
#include <vector>

struct TContestLayout {
    bool TwoCall = false;
    bool Call2Visible = false;
    // eRSTr1..4: the RST as an edit field (else its text label), parts 2-4 when their kind is set.
    std::array<bool, 4> RcvdVisible{};
    // eRSTs1..4: the RST as an edit field; parts 2-4 only in two-call mode.
    std::array<bool, 4> SentVisible{};
    std::array<std::string, 3> PartCaptions; // "&1 : DOK" ...; empty for a part without caption
    std::string SentRowCaption;              // "RSTs" in two-call mode
    std::string RcvdRowCaption;              // "RSTs2" in two-call mode
    bool Part2Wide = false;
    bool DateEditable = true;
    bool TimeEditable = true;
    bool FreqNameQthVisible = false; // code 'I'
    bool SaveHintVisible = true;     // lenter
    bool NumberOnFreqLine = false;
    bool BandButtonVisible = false;
    bool ModeButtonVisible = false;
    bool NameQthButtonVisible = true;
    bool MultPanelVisible = true;
    std::vector<TContestField> TabOrder;
    std::string WindowCaption;
    std::string SaveHint; // "<ET> = speichern"
};

TContestLayout ContestLayoutOf(const TContestDefinition& definition, const TContestHeaderRec& header);
// Copies what the engine needs to know of the layout into the entry line.
void ApplyLayoutToEntry(const TContestLayout& layout, TContestEntryLine& entry);

// The caption of an exchange part by its received kind, without the "&n : " prefix; empty for none.
std::string ExchangePartCaption(int32_t kind);
// True when the mode is one of the definition's mode names.
bool IsContestMode(const TContestDefinition& definition, const std::string& mode);
// The band of the first active time window at the UTC day and second: current when the window has
// it, else the window's first band; 0 when no window is active.
char AutoBandOf(const TContestDefinition& definition, char current, int32_t utcDay, int32_t utcSeconds);

// The log browser's column titles (';'-separated, the last followed by 100 blanks) and the row of a
// record (columns separated by "; ").
std::string BuildLogHeader(const TContestDefinition& definition);
std::string BuildLogRow(const TContestDefinition& definition, const TContestQsoRec& qso);
