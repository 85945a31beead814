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
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000000) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

bool InByteRange(long n) {
    return n >= 1 && n <= 255;
}

std::string BandTextOfValue(double mhz) {
    return BandMetresToText(false, FrequencyToBandMetres(mhz));
}

double ValueOf(const std::string& text) {
    double value = 0;
    int code = 0;
    ValReal(text, value, code);
    return code == 0 ? value : 0;
}

bool IsNumberSpec(const std::string& spec) {
    if (spec.empty()) return false;
    for (char c : spec)
        if (c != '9' && c != ',' && c != '.') return false;
    return true;
}

int32_t RoundedLong(long double value) {
    const long double r = std::nearbyint(value);
    if (!(r >= static_cast<long double>(INT32_MIN))) return INT32_MIN;
    if (r > static_cast<long double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(r);
}

bool HasSeparator(const std::string& mask) {
    return mask.find_first_of(",.") != std::string::npos;
}

} // namespace

std::string ApplyFieldSpec(const std::string& value, const std::string& spec) {
    std::string result = TrimWhite(value);
    if (spec.empty()) return result;
    if (spec == "BAND") return BandTextOfValue(ValueOf(result));

    const size_t qrb = spec.find("QRB");
    if (qrb != std::string::npos) {
        const std::string locator = spec.substr(qrb + 3, 6);
        double km = 0;
        if (LogbookLocatorDistanceHook != nullptr && TrimWhite(locator).size() == 6 && result.size() == 6 &&
            LogbookLocatorDistanceHook(locator, result, km))
            return FormatRealPicture("######", km);
        return {};
    }

    if (IsNumberSpec(spec)) {
        std::string picture = spec;
        for (char& c : picture)
            c = c == '9' ? '#' : ',';
        result = TrimWhite(FormatRealPicture(picture, StrToReal(result)));
    }

    if (spec[0] == '-') {
        const std::string rest = spec.substr(1);
        const long n = TextValue(rest);
        if (rest.find('-') == std::string::npos && InByteRange(n))
            return n <= static_cast<long>(result.size()) ? result.substr(n - 1) : std::string();
    }

    const size_t dash = spec.find('-');
    if (dash != std::string::npos) {
        const std::string rest = spec.substr(dash + 1);
        const size_t second = rest.find('-');
        if (second != std::string::npos) {
            const long n = TextValue(rest.substr(0, second));
            if (InByteRange(n))
                return n <= static_cast<long>(result.size()) ? result.substr(n - 1, 1) : std::string();
        }
        const long n = TextValue(rest);
        if (InByteRange(n)) return result.substr(0, n);
    }

    if (spec.find(' ') != std::string::npos) {
        std::string masked;
        size_t taken = 0;
        for (char c : spec) {
            if (taken >= result.size()) break;
            masked += c == ' ' ? ' ' : result[taken++];
        }
        return masked;
    }

    if (spec == "hhmm") {
        const size_t colon = result.find(':');
        if (colon != std::string::npos) result.erase(colon, 1);
    }
    return result.substr(0, spec.size());
}

std::string FormatFieldNumber(const std::string& mask, long double value, std::string& spec, int position,
                              const std::string& formatName) {
    if (spec.empty())
        return HasSeparator(mask) ? FormatRealPicture(mask, value)
                                  : FormatLongPicture(mask, RoundedLong(value));
    if (spec == "BAND") return BandTextOfValue(static_cast<double>(value));
    for (char& c : spec)
        if (c == '9') c = '#';
    std::string picture = spec;
    if (picture == "#######.####" && position == 4 &&
        (formatName == "QUORVANTE" || formatName == "QUORVANTE3") && FrequencyDecimals != 4)
        picture = "#####." + RepeatChar('#', FrequencyDecimals);
    return TrimWhite(HasSeparator(picture) ? FormatRealPicture(picture, value)
                                           : FormatLongPicture(picture, RoundedLong(value)));
}
