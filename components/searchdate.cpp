/*
 * Completes a typed date by its length and by whether it holds a dot, then cuts day, month and
 * year out at fixed positions.
 */
#include "components/searchdate.h"

#include "engine/opstring.h"

std::string CompleteSearchDate(const std::string& typed, int currentYear, TSearchDateOptions options) {
    const std::string t = options.TrimAndEmptyOthers ? TrimWhite(typed) : typed;
    // The answer for a length without a case and for a short form that is switched off.
    const std::string unknown = options.TrimAndEmptyOthers ? std::string() : t;
    const std::string year = FormatLongPicture("@@@@", currentYear);
    const std::string hundreds = FormatLongPicture("@@", currentYear / 100);
    const bool dot = t.find('.') != std::string::npos;
    const bool shortForm = !(options.ShortFormsWithoutDot && dot);
    // With currentYear 2026 a first year digit '4' gives "20" and '5' gives "19".
    auto century = [&](char firstYearDigit) { return firstYearDigit < '5' ? hundreds : std::string("19"); };
    switch (t.size()) {
    case 2:
        if (shortForm) return std::string("0") + t[0] + ".0" + t[1] + "." + year;
        break;
    case 3:
        // Two digits of day, one of month: "105" becomes 10.05.
        if (shortForm) return t.substr(0, 2) + ".0" + t[2] + "." + year;
        break;
    case 4:
        if (shortForm) return t.substr(0, 2) + "." + t.substr(2, 2) + "." + year;
        break;
    case 5:
        if (dot) return t + "." + year;
        // "01549" becomes "01.05.2049" with currentYear 2026.
        return t.substr(0, 2) + ".0" + t[2] + "." + century(t[3]) + t.substr(3, 2);
    case 6:
        if (dot) return t + year;
        return t.substr(0, 2) + "." + t.substr(2, 2) + "." + century(t[4]) + t.substr(4, 2);
    case 8:
        if (dot) return t.substr(0, 6) + century(t[6]) + t.substr(6, 2);
        return t.substr(0, 2) + "." + t.substr(2, 2) + "." + t.substr(4, 4);
    case 10:
        return t;
    default:
        break;
    }
    return unknown;
}
