/*
 * Turns values of other logbook layouts into display text according to a field format.
 * ApplyFieldSpec works on texts and tries the forms of the format in a fixed order, where the
 * first match mostly decides and a plain cut to the format's length comes last. FormatFieldNumber
 * does the same for numeric columns by way of number pictures. Both share the band conversion and
 * the small parsing helpers.
 */
#include "datafiles/fieldpos.h"

#include "core/settings.h"
#include "datafiles/bands.h"
#include "datafiles/logbuch.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <climits>
#include <cmath>

namespace {

// The decimal integer at the start of a text (after blanks and a sign); 0 without digits. Large
// values are held at a bound, which no caller's range check lets through.
long TextValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    // Digits stop counting once the value reaches 1000000, so it never exceeds 9999999 and cannot
    // overflow a 32-bit long.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000000) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

bool InByteRange(long n) {
    return n >= 1 && n <= 255;
}

std::string BandTextOfValue(double mhz) {
    return BandMetresToText(false, LogFrequencyToBandMetres(mhz));
}

double ValueOf(const std::string& text) {
    double value = 0;
    int code = 0;
    ValReal(text, value, code);
    // A text that ValReal reports as faulty counts as 0.
    return code == 0 ? value : 0;
}

bool IsNumberSpec(const std::string& fieldSpec) {
    if (fieldSpec.empty()) return false;
    for (char c : fieldSpec)
        if (c != '9' && c != ',' && c != '.') return false;
    return true;
}

int32_t RoundedLong(long double value) {
    const long double r = std::nearbyint(value);
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // instead of reaching the cast.
    if (!(r >= static_cast<long double>(INT32_MIN))) return INT32_MIN;
    if (r > static_cast<long double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(r);
}

bool HasSeparator(const std::string& mask) {
    return mask.find_first_of(",.") != std::string::npos;
}

} // namespace

std::string ApplyFieldSpec(const std::string& value, const std::string& fieldSpec) {
    std::string result = TrimWhite(value);
    if (fieldSpec.empty()) return result;
    if (fieldSpec == "BAND") return BandTextOfValue(ValueOf(result));

    const size_t qrb = fieldSpec.find("QRB");
    if (qrb != std::string::npos) {
        const std::string locator = fieldSpec.substr(qrb + 3, 6);
        double km = 0;
        if (LogbookLocatorDistanceHook != nullptr && TrimWhite(locator).size() == 6 && result.size() == 6 &&
            LogbookLocatorDistanceHook(locator, result, km))
            return FormatRealPicture("######", km);
        return {};
    }

    // No return here: such a format holds no dash, blank or letters, so only the final cut to its
    // length still applies.
    if (IsNumberSpec(fieldSpec)) {
        std::string picture = fieldSpec;
        for (char& c : picture)
            c = c == '9' ? '#' : ',';
        result = TrimWhite(FormatRealPicture(picture, StrToReal(result)));
    }

    // "-3" turns "DL1ABC" into "1ABC". A second dash, as in "-3-", is left to the next block.
    if (fieldSpec[0] == '-') {
        const std::string rest = fieldSpec.substr(1);
        const long n = TextValue(rest);
        if (rest.find('-') == std::string::npos && InByteRange(n))
            return n <= static_cast<long>(result.size()) ? result.substr(n - 1) : std::string();
    }

    // With "DL1ABC", "-3-" gives the third character "1" and "a-3" gives "DL1". A number outside 1
    // to 255 falls through to the later forms.
    const size_t dash = fieldSpec.find('-');
    if (dash != std::string::npos) {
        const std::string rest = fieldSpec.substr(dash + 1);
        const size_t second = rest.find('-');
        if (second != std::string::npos) {
            const long n = TextValue(rest.substr(0, second));
            if (InByteRange(n))
                return n <= static_cast<long>(result.size()) ? result.substr(n - 1, 1) : std::string();
        }
        const long n = TextValue(rest);
        if (InByteRange(n)) return result.substr(0, n);
    }

    if (fieldSpec.find(' ') != std::string::npos) {
        std::string masked;
        size_t taken = 0;
        for (char c : fieldSpec) {
            // Stops when the value is used up, so "xx xx" makes "12 34" of "1234" but "12" of
            // "12", without a trailing blank.
            if (taken >= result.size()) break;
            masked += c == ' ' ? ' ' : result[taken++];
        }
        return masked;
    }

    if (fieldSpec == "hhmm") {
        const size_t colon = result.find(':');
        if (colon != std::string::npos) result.erase(colon, 1);
    }
    return result.substr(0, fieldSpec.size());
}

std::string FormatFieldNumber(const std::string& mask, long double value, std::string& fieldSpec, int position,
                              const std::string& formatName) {
    // A separator in the mask selects real formatting; otherwise the value is rounded to a whole
    // number first.
    if (fieldSpec.empty())
        return HasSeparator(mask) ? FormatRealPicture(mask, value)
                                  : FormatLongPicture(mask, RoundedLong(value));
    if (fieldSpec == "BAND") return BandTextOfValue(static_cast<double>(value));
    for (char& c : fieldSpec)
        if (c == '9') c = '#';
    std::string picture = fieldSpec;
    // Compares with '#' because the nines were replaced just above. Only the local picture changes
    // here, not the caller's format.
    if (picture == "#######.####" && position == 4 &&
        (formatName == "QUORVANTE" || formatName == "QUORVANTE3") && FrequencyDecimals != 4)
        picture = "#####." + RepeatChar('#', FrequencyDecimals);
    return TrimWhite(HasSeparator(picture) ? FormatRealPicture(picture, value)
                                           : FormatLongPicture(picture, RoundedLong(value)));
}
