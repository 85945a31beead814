/*
 * Turns the open contest log into QSO and multiplier counts per contest hour and lays them out as
 * coloured rectangles and texts in pixels. CountWagRate comes first: the messages, the scale and
 * the chart are all derived from its result. Only the counting touches the log and its shared
 * record buffer, and it puts the buffer back. The drawing itself is left to the caller.
 */
#include "contest/wagrate.h"

#include "contest/contestrec.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>

namespace {

constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0xFF0000; // TColor is 0x00BBGGRR
constexpr uint32_t Red = 0x0000FF;

// A zero byte and a space both mean "no band change"; entries with a band here are not QSOs and
// are left out of the count.
bool IsQsy(const TContestQsoRec& qso) {
    return qso.QsyBand != 0 && qso.QsyBand != ' ';
}

// Times are seconds since midnight: 53999 gives hour 14, 54000 gives 15. A negative time counts as
// hour 0.
int HourOf(int32_t time) {
    return time < 0 ? 0 : time / 3600;
}

} // namespace

// First day 15:00 gives 0 + 15 - 15 + 1 = 1, next day 0:00 gives 24 + 0 - 15 + 1 = 10, next day
// 14:59 gives 24. First day 14:59 gives 0, which is before the start.
int32_t WagRateSlot(int32_t dateFrom, int32_t qsoDate, int32_t qsoTime) {
    return (qsoDate - dateFrom) * 24 + HourOf(qsoTime) - 15 + 1;
}

TWagRateCount CountWagRate(int32_t dateFrom) {
    TWagRateCount count;
    if (ContestLogFile == nullptr) return count;
    // The walk reads into the shared record buffer, so the caller's record is copied here and put
    // back at the end.
    const TContestQsoRec keep = ContestQsoRec();
    ContestLogFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const TContestQsoRec& r = ContestQsoRec();
        if (!IsQsy(r)) {
            // Leaving the loop relies on key 1 delivering date and time order: after the first
            // late QSO no contest QSO can follow. Early QSOs are therefore counted exactly, late
            // ones only flagged.
            if (r.QsoDate > dateFrom + 1) {
                count.AfterEnd = true;
                break;
            }
            const int32_t slot = WagRateSlot(dateFrom, r.QsoDate, r.QsoTime);
            if (slot < 1) {
                ++count.BeforeStart;
            } else if (slot > 24) {
                count.AfterEnd = true;
                break;
            } else {
                ++count.Qsos[slot];
                if (FieldStr(r.Mult1) != "") ++count.Mults[slot];
            }
        }
        ContestLogFile->ReadNext(1);
    }
    ContestQsoRec() = keep;
    return count;
}

std::vector<std::string> WagRateMessages(const TWagRateCount& count) {
    std::vector<std::string> messages;
    if (count.BeforeStart > 0)
        messages.push_back(
            FormatLongPicture("#####", count.BeforeStart) +
            " QSO wurden vor Beginn des Contestes gef\xFChrt und werden deshalb nicht angezeigt!");
    if (count.AfterEnd)
        messages.push_back("Ein oder mehrere QSO wurden nach Ende des Contestes gef\xFChrt und werden "
                           "deshalb nicht angezeigt!");
    return messages;
}

// Slot 0 is unused and skipped. Multipliers need no look, since a slot's count of them cannot
// exceed its QSOs. A highest value of 23 gives (23 + 9) / 10 * 10 = 30.
int32_t WagRateScale(const TWagRateCount& count) {
    const int32_t highest = *std::max_element(count.Qsos.begin() + 1, count.Qsos.end());
    if (highest <= 0) return 0;
    if (highest < 10) return 10;
    return (highest + 9) / 10 * 10;
}

TWagRateChart BuildWagRateChart(const TWagRateCount& count, int32_t dateFrom) {
    TWagRateChart chart;
    auto text = [&](int x, int y, const std::string& t, bool bold, uint32_t color) {
        chart.Texts.push_back({x, y, t, bold, color});
    };
    auto rect = [&](int l, int t, int r, int b, uint32_t color) {
        chart.Rects.push_back({l, t, r, b, color});
    };
    text(0, 0, "QSO pro Stunde", true, Blue);
    text(0, 20, "Multi pro Stunde", true, Red);
    text(300, 290, "UTC", true, Black);
    text(40, 285, FormatDatePicture(DatePictureLong, dateFrom), true, Black);
    text(495, 285, FormatDatePicture(DatePictureLong, dateFrom + 1), true, Black);
    rect(40, 50, 42, 260, Black);
    for (int n = 1; n <= 10; ++n)
        rect(30, 250 - 20 * n, 40, 253 - 20 * n, Black);
    rect(40, 250, 570, 252, Black);
    for (int i = 1; i <= 24; ++i) {
        rect(22 * i + 40, 250, 22 * i + 42, 260, Black);
        // Slots 1-9 are labelled 15-23, slots 10-24 are labelled 0-14.
        text(22 * i + 35, 265, FormatLongPicture("##", i <= 9 ? i + 14 : i - 10), false, Black);
    }
    const int32_t scale = WagRateScale(count);
    // Must return before the bars, because top() divides by the scale.
    if (scale == 0) {
        text(200, 170, WagRateNoQsoText, true, Black);
        return chart;
    }
    // Maps 0 to the base line at y 250 and the scale maximum to y 50; with scale 30 a value of 15
    // lands at 50 + 15 * 200 / 30 = 150.
    auto top = [&](int32_t value) { return 50 + static_cast<int>((int64_t{scale} - value) * 200 / scale); };
    for (int i = 1; i <= 24; ++i) {
        rect(22 * i + 34, top(count.Qsos[i]), 22 * i + 40, 250, Blue);
        rect(22 * i + 40, top(count.Mults[i]), 22 * i + 46, 250, Red);
    }
    int32_t above = -1;
    for (int n = 10; n >= 1; --n) {
        const int32_t value = n * scale / 10;
        if (above < 0 || value < above) text(0, 245 - 20 * n, FormatLongPicture("###", value), false, Black);
        above = value;
    }
    return chart;
}

TWagRateBounds& WagRateWindowBounds() {
    static TWagRateBounds bounds;
    return bounds;
}
