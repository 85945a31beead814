/*
 * Works out field visibility, captions and tab order from a contest definition and a log header,
 * and builds the text of the log list. ContestLayoutOf fills a plain value; ApplyLayoutToEntry
 * then carries part of it into the entry line, so it has to run after it. BuildLogHeader and
 * BuildLogRow are a pair: both branch on TwoCallMode and on which multiplier names are set, and a
 * column added to one must be added to the other at the same place. Nothing is remembered between
 * calls, but the window caption reads OwnCall.
 */
#include "contest/contestlayout.h"

#include "contest/contestmult.h"
#include "contest/contestscore.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/bands.h"
#include "engine/globrout.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>

namespace {

std::string Cut(const std::string& text, size_t n) {
    return text.size() > n ? text.substr(0, n) : text;
}

// Sets the first three characters apart: "599001" becomes "599 001". Text of three characters or
// fewer just gets a trailing blank.
std::string ExchangeColumn(const std::string& exchange) {
    return Cut(exchange, 3) + " " + (exchange.size() > 3 ? exchange.substr(3) : std::string());
}

// Empty columns keep their separators, so later columns don't shift.
std::string Join(const std::vector<std::string>& columns, const std::string& separator) {
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
        text += (i == 0 ? "" : separator) + columns[i];
    return text;
}

} // namespace

// An unlisted kind gives an empty caption, which ContestLayoutOf takes as "field without caption",
// not as "field hidden".
std::string ExchangePartCaption(int32_t kind) {
    switch (kind) {
    case ExchSerial:
    case ExchSerialPerMode:
    case ExchSerialPerBand:
        return "lfd.Nr.";
    case ExchDok:
        return "DOK";
    case ExchArea:
        return "Area";
    case ExchLocator:
    case ExchLocator6:
        return "LOC";
    case ExchUsState:
        return "US-State";
    case ExchPostcode:
        return "PLZ";
    default:
        return std::string();
    }
}

// Compares exactly, so case and blanks count.
bool IsContestMode(const TContestDefinition& definition, const std::string& mode) {
    return std::find(definition.ModeNames.begin(), definition.ModeNames.end(), mode) !=
           definition.ModeNames.end();
}

// Looks at no more than the first ten windows, in their stored order; where windows overlap, the
// earlier one wins.
char AutoBandOf(const TContestDefinition& definition, char current, int32_t utcDay, int32_t utcSeconds) {
    for (size_t i = 0; i < definition.Windows.size() && i < 10; ++i) {
        const TContestWindow& w = definition.Windows[i];
        const TTimeOfDay start = ParseTimeSeconds("hh:mm:ss", w.Start);
        const TTimeOfDay end = ParseTimeSeconds("hh:mm:ss", w.End);
        const bool today = ParseDayNumber("dd.mm.yyyy", w.Date) == utcDay;
        const bool active =
            (utcSeconds >= start && utcSeconds < end && today) || (!w.Date2.empty() && w.Date2 != w.Date);
        // An active window without bands is passed over and the search goes on; this also keeps
        // bands[0] below valid.
        if (!active || w.WindowBands.empty()) continue;
        // Only the first ten band letters count. With "ABC", current 'B' stays 'B', while 'X'
        // gives 'A'.
        const std::string bands = Cut(w.WindowBands, 10);
        return bands.find(current) != std::string::npos ? current : bands[0];
    }
    return 0;
}

TContestLayout ContestLayoutOf(const TContestDefinition& d, const TContestHeaderRec& h) {
    using F = TContestField;
    TContestLayout l;
    l.TwoCall = d.TwoCallMode != 0;
    l.Call2Visible = l.TwoCall;
    // Index 0 is the RST and follows the log header; indexes 1 to 3 follow the definition's kinds
    // 0 to 2, hence the i + 1 in the loop.
    l.RcvdVisible[0] = h.RstRcvdEditable != 0;
    l.SentVisible[0] = h.RstSentEditable != 0;
    for (size_t i = 0; i < 3; ++i) {
        l.RcvdVisible[i + 1] = d.RcvdKinds[i] != 0;
        l.SentVisible[i + 1] = l.TwoCall && d.SentKinds[i] != 0;
        const std::string caption = ExchangePartCaption(d.RcvdKinds[i]);
        if (l.RcvdVisible[i + 1] && !caption.empty())
            l.PartCaptions[i] = "&" + std::to_string(i + 1) + " : " + caption;
    }
    if (l.TwoCall) {
        l.SentRowCaption = "RSTs";
        l.RcvdRowCaption = "RSTs2";
        l.TabOrder = {F::Call,  F::Rsts1, F::Rsts2, F::Rsts3, F::Rsts4,
                      F::Call2, F::Rstr1, F::Rstr2, F::Rstr3, F::Rstr4};
    } else {
        // The order lists fields whether or not they are visible. The optional ones are appended
        // below, date and time last.
        l.TabOrder = {F::Call, F::Rsts1, F::Rstr1, F::Rstr2, F::Rstr3, F::Rstr4};
    }
    // Depends on parts 2 and 3 alone; part 4 plays no role.
    l.Part2Wide = l.RcvdVisible[1] && !l.RcvdVisible[2];
    l.DateEditable = h.AutoDate == 0;
    l.TimeEditable = h.AutoTime == 0;
    l.FreqNameQthVisible = h.ContestCode == 'I' && !l.TwoCall;
    if (l.FreqNameQthVisible) l.TabOrder.insert(l.TabOrder.end(), {F::Freq, F::Name, F::Qth});
    if (l.DateEditable) l.TabOrder.push_back(F::Date);
    if (l.TimeEditable) l.TabOrder.push_back(F::Time);
    // With one call, a visible fourth received field displaces the save hint, and the number then
    // goes to the frequency line. The two flags are always opposite.
    l.SaveHintVisible = !(l.RcvdVisible[3] && !l.TwoCall);
    l.NumberOnFreqLine = !l.SaveHintVisible;
    l.BandButtonVisible = d.Bands.size() > 1;
    l.ModeButtonVisible = d.ModeNames.size() > 1;
    l.NameQthButtonVisible = !l.TwoCall;
    l.MultPanelVisible = ContestHasMultipliers(d);
    // The cut comes after the two blanks are added: a six-character call takes eight characters,
    // while one of 19 or more loses both blanks.
    l.WindowCaption =
        Cut(OwnCall + "  ", 19) + LangStr("Logbuch", "Logbook") + " (Contest : " + FieldStr(h.LogName) + " )";
    l.SaveHint = LangStr("<ET> = speichern", "<CR> = save as");
    return l;
}

// A time that can't be edited counts as not visible for the entry line, and SentShown starts out
// equal to SentVisible.
void ApplyLayoutToEntry(const TContestLayout& layout, TContestEntryLine& entry) {
    entry.RcvdVisible = layout.RcvdVisible;
    entry.SentVisible = layout.SentVisible;
    entry.SentShown = layout.SentVisible;
    entry.TimeVisible = layout.TimeEditable;
    entry.QthVisible = layout.FreqNameQthVisible;
}

std::string BuildLogHeader(const TContestDefinition& d) {
    const bool twoCall = d.TwoCallMode != 0;
    std::vector<std::string> c = {LangStr("Nr ", "No "),
                                  PadStr(LangStr(" Datum", "  Date"), 7),
                                  PadStr(" UTC", 5),
                                  " Call    ",
                                  "Band ",
                                  "Mod",
                                  " RSTsent      "};
    if (twoCall) {
        c.push_back("Call2  ");
        c.push_back("RSTsent2 ");
    } else {
        c.push_back(" RSTrcvd      ");
    }
    // A multiplier without a name gets no column; BuildLogRow tests the same names.
    for (const std::string* name : {&d.Mult1Name, &d.Mult2Name, &d.Mult3Name})
        if (!name->empty()) c.push_back(PadRight(*name, 6));
    c.push_back("Pkt");
    c.push_back("sQr");
    if (!twoCall) {
        c.push_back(PadStr("Name", 10));
        c.push_back(PadStr("QTH", 10));
        c.push_back("Freq.");
    }
    c.back() += std::string(100, ' ');
    return Join(c, ";");
}

std::string BuildLogRow(const TContestDefinition& d, const TContestQsoRec& q) {
    const bool twoCall = d.TwoCallMode != 0;
    // A date or time of zero or less becomes blanks as wide as its picture, eight and five
    // characters.
    const std::string date = q.QsoDate > 0 ? FormatDatePicture("dd.mm.yy", q.QsoDate) : std::string(8, ' ');
    const std::string time = q.QsoTime > 0 ? FormatTimePicture("hh:mm", q.QsoTime) : std::string(5, ' ');
    // Zero and blank both mean an ordinary QSO. A QSY marker has no number, shows its text in the
    // call column and returns before the mark prefix is considered.
    if (q.QsyBand != 0 && q.QsyBand != ' ') {
        std::vector<std::string> c = {"", date, time, "*** QSY " + BandCodeToText(q.QsyBand, false) + " ***"};
        c.resize(c.size() + 7);
        return Join(c, "; ");
    }
    std::vector<std::string> c = {FormatLongPicture("######", q.Serial),
                                  date,
                                  time,
                                  FieldStr(q.Call),
                                  BandCodeToText(q.Band, false),
                                  FieldStr(q.Mode)};
    if (twoCall) {
        c.push_back(GetRcvdExchange(q));
        // One entry fills two header columns, Call2 and RSTsent2, because the text holds its own
        // separator.
        c.push_back(FieldStr(q.Mult3) + "; " + GetSentExchange(q));
    } else {
        c.push_back(ExchangeColumn(GetSentExchange(q)));
        c.push_back(ExchangeColumn(GetRcvdExchange(q)));
    }
    std::string mults;
    const std::string names[] = {d.Mult1Name, d.Mult2Name, d.Mult3Name};
    const std::string values[] = {FieldStr(q.Mult1), FieldStr(q.Mult2), FieldStr(q.Mult3)};
    // The name decides, not the value: a named multiplier with an empty value still adds its ";",
    // which keeps the points under their title.
    for (size_t i = 0; i < 3; ++i)
        if (!names[i].empty()) mults += values[i] + ";";
    c.push_back(mults + TrimWhite(FormatLongPicture("######", q.Points)));
    // A zero flag is replaced by a blank so that no null character gets into the row. Both flags
    // share one column of three characters: sent, blank, received.
    const std::string qslSent = q.QslSent == 0 ? std::string(" ") : std::string(1, q.QslSent);
    c.push_back(qslSent + (q.QslRcvd == 0 ? std::string("  ") : " " + std::string(1, q.QslRcvd)));
    if (!twoCall) {
        const std::string nameQth = FieldStr(q.NameQth);
        // Name and QTH share one field, split at the first ";": "Hans;Bonn" gives "Hans" and
        // "Bonn". Without a ";" the whole text is the name and the QTH stays empty.
        const size_t semi = nameQth.find(';');
        c.push_back(nameQth.substr(0, semi));
        c.push_back(semi == std::string::npos ? std::string() : nameQth.substr(semi + 1));
        c.push_back(FormatRealPicture("#####,###", q.Frequency));
    }
    const std::string row = Join(c, "; ");
    // The mark goes in front of the first column without a separator, so the number of columns is
    // unchanged.
    return q.MarkFlag == 1 ? "\x01" + row : row;
}
