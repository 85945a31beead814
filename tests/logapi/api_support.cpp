/*
 * Binds the exported functions of the built library to a table of pointers and provides the
 * helpers with which the tests make, read, compare and release QSO records. The table is filled on
 * the first call of Zalix and shared by all later callers. Records start from DefaultQso, which
 * MakeQso completes with call, key, start, DOK and DXCC number. Long texts in a record passed to
 * FreeQso must come from malloc, so a record pointing at a local array must not go there.
 */
#include "tests/logapi/api_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

std::string ZalixLibraryPath() {
    return ZALIX32API_SO;
}

const TZalixApi& Zalix() {
    // If the loading throws, the static stays uninitialised and the next call tries again. The
    // library is not closed, so the pointers stay valid until the program ends.
    static const TZalixApi api = [] {
        TZalixApi a;
        void* lib = dlopen(ZALIX32API_SO, RTLD_NOW | RTLD_LOCAL);
        if (!lib) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        // The cast takes its type from the field passed in, so each pointer gets the signature
        // declared in the header.
        auto load = [&](auto& fn, const char* name) {
            void* p = dlsym(lib, name);
            if (!p) throw std::runtime_error(std::string("dlsym: ") + name);
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
        };
        load(a.OpenLogbuch, "OpenLogbuch");
        load(a.CloseLogbuch, "CloseLogbuch");
        load(a.GetLogbuchInfos, "GetLogbuchInfos");
        load(a.GetNumQSOs, "GetNumQSOs");
        load(a.GetQSOByNr, "GetQSOByNr");
        load(a.GetQSOHandleByNr, "GetQSOHandleByNr");
        load(a.GetQSOByQSOHandle, "GetQSOByQSOHandle");
        load(a.AddQSO, "AddQSO");
        load(a.UpdateQSO, "UpdateQSO");
        load(a.UpdateQSOByQSOHandle, "UpdateQSOByQSOHandle");
        return a;
    }();
    return api;
}

TQSO DefaultQso() {
    TQSO q;
    std::memset(&q, 0, sizeof q);
    q.Comment = q.Comment2 = q.CallComment = nullptr;
    // Zero would be a real time, midnight on 30 December 1899, so a missing time is marked with
    // -1.
    q.StartTime = -1;
    q.EndTime = -1;
    q.Frequency = ZalixLongDoubleToExtended(-1.0L);
    q.FrequencyRx = ZalixLongDoubleToExtended(-1.0L);
    q.QslSent = ' ';
    q.QslRcvd = ' ';
    return q;
}

void SetShort(unsigned char* field, const std::string& text) {
    // One byte holds the length and nothing checks the size of the field: the caller must pass a
    // text that fits.
    field[0] = uint8_t(text.size());
    std::memcpy(field + 1, text.data(), text.size());
}

std::string GetShort(const unsigned char* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

double DateTimeOf(int y, int m, int d, int hour, int minute, int second) {
    // Days from 1 March of year 0, then moved to 30 December 1899.
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    // Counting from March puts the leap day at the end of the year. For 1 January 1970, y is 1969,
    // era 4, yoe 369, doy 306 and doe 135080; 4 x 146097 + 135080 - 719468 is 0, which leaves
    // 25569 days.
    int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days = long(era) * 146097 + doe - 719468 + 25569;
    return double(days) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TQSO MakeQso(const std::string& call, double start, const std::string& dok, uint16_t dxcc) {
    TQSO q = DefaultQso();
    SetShort(q.Call, call);
    // The key is the first six characters of the call: "NOSTART" gives "NOSTAR".
    SetShort(q.CallKey, call.substr(0, 6));
    q.StartTime = start;
    SetShort(q.Dok, dok);
    q.DxccNumber = dxcc;
    return q;
}

void FreeQso(TQSO& qso) {
    std::free(qso.Comment);
    std::free(qso.Comment2);
    std::free(qso.CallComment);
    qso.Comment = qso.Comment2 = qso.CallComment = nullptr;
}

bool SameQso(const TQSO& a, const TQSO& b, std::string* why) {
    auto text = [](const char* p) { return std::string(p ? p : ""); };
    const size_t before = offsetof(TQSO, Comment), after = offsetof(TQSO, ExtraText1);
    const auto* pa = reinterpret_cast<const uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof(TQSO); ++i) {
        // The text pointers differ even between equal records, so their bytes are skipped here and
        // the characters compared below, where NULL equals an empty text. Elsewhere every byte
        // counts, even those behind the end of a short string.
        if (i >= before && i < after) continue;
        if (pa[i] != pb[i]) {
            if (why) *why = "byte " + std::to_string(i) + " differs";
            return false;
        }
    }
    if (text(a.Comment) != text(b.Comment) || text(a.Comment2) != text(b.Comment2) ||
        text(a.CallComment) != text(b.CallComment)) {
        if (why) *why = "long texts differ";
        return false;
    }
    return true;
}
