// The rate evaluation of a WAG log: QSOs and new multipliers per hour over the 24 hours of the
// contest, from 15:00 UTC of the first contest day to 14:59 UTC of the next, and the bar chart that
// shows them. Reads the open ContestLogFile in date and time order; changes nothing.
//
// A QSO's hour slot follows from its distance to the start of the contest (slot 1 is 15:00 of the
// first day, slot 10 is 0:00 of the next, slot 24 is 14:00), so QSOs of different days never share a
// slot.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TWagRateCount {
    std::array<int32_t, 25> Qsos{};  // slots 1-24
    std::array<int32_t, 25> Mults{}; // QSOs with a new multiplier (Mult1 set)
    int32_t BeforeStart = 0;
    bool AfterEnd = false;
};

// Counts the QSOs of the open log against the first contest day.
TWagRateCount CountWagRate(int32_t dateFrom);
// The slot of a QSO (1-24), below 1 before the start, above 24 after the end.
int32_t WagRateSlot(int32_t dateFrom, int32_t qsoDate, int32_t qsoTime);
// The messages of the count: QSOs before the start, QSOs after the end.
std::vector<std::string> WagRateMessages(const TWagRateCount& count);
// The scale maximum: 0 without QSOs, at least 10, a multiple of 10.
int32_t WagRateScale(const TWagRateCount& count);

// The chart as drawn on the chart panel: filled rectangles and texts, in pixels. Colours are TColor.
struct TWagRateRect {
    int Left, Top, Right, Bottom;
    uint32_t Color;
};
struct TWagRateText {
    int X, Y;
    std::string Text;
    bool Bold;
    uint32_t Color;
};
struct TWagRateChart {
    std::vector<TWagRateRect> Rects;
    std::vector<TWagRateText> Texts;
};
TWagRateChart BuildWagRateChart(const TWagRateCount& count, int32_t dateFrom);

// The bounds of the window as the WAG logging window remembers them (width 0: not yet shown).
struct TWagRateBounds {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};
TWagRateBounds& WagRateWindowBounds();

inline const char* const WagRateNoStartText = "Der Beginn des Contestes wurde nicht angegeben.";
inline const char* const WagRateNoQsoText = "keine QSO im Contestzeitraum";
