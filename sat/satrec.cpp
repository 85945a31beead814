/*
 * Converts the stored 10-byte reals to host numbers and back, handles the length-prefixed names,
 * and keeps the slots' satellite tables in memory. A load copies the records, adds the closing
 * entry and makes entry 1 current; the select routines then move that position and report through
 * the shared DbShellStatus, and SatViewCurrent hands out the record there. Slot numbers and
 * positions count from 1, the arrays beneath from 0.
 */
#include "sat/satrec.h"

#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cmath>
#include <cstring>
#include <limits>

TSatViews SatViews;
std::string ActiveSatelliteName;

namespace {

// On x86 the host's long double is this very format: normal numbers and zeros are copied as they
// are, which gives the same value as the portable path below.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
constexpr bool HostIsExtended80 = true;
#else
constexpr bool HostIsExtended80 = false;
#endif

} // namespace

// The portable path works out significand * 2^(exponent - 16383 - 63). For 1.0 the bytes hold
// exponent 16383 and significand 2^63, so ldexp(2^63, -63) gives 1.
long double ExtendedToLongDouble(const TExtended80& value) {
    const uint8_t* b = value.Bytes;
    if constexpr (HostIsExtended80) {
        const int biased = ((b[9] & 0x7F) << 8) | b[8];
        const bool integerBit = (b[7] & 0x80) != 0;
        bool zero = biased == 0;
        for (int i = 0; zero && i < 8; ++i)
            zero = b[i] == 0;
        // Denormals, infinities, NaNs and patterns with a clear integer bit under a nonzero
        // exponent fail this test and take the portable path.
        if ((biased >= 1 && biased <= 0x7FFE && integerBit) || zero) {
            long double result = 0;
            // Ten bytes, not sizeof(long double): the host type is padded to 12 or 16 bytes, the
            // stored field is not.
            std::memcpy(&result, b, sizeof value.Bytes);
            return result;
        }
    }
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | b[i];
    const bool negative = (b[9] & 0x80) != 0;
    const int exponent = ((b[9] & 0x7F) << 8) | b[8];
    long double result;
    if (exponent == 0x7FFF) {
        result = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                                      : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // Denormals use the exponent of 1 with the integer bit clear.
        const int e = exponent == 0 ? 1 : exponent;
        result = std::ldexp(static_cast<long double>(mantissa), e - 16383 - 63);
    }
    return negative ? -result : result;
}

TExtended80 LongDoubleToExtended(long double value) {
    TExtended80 result{};
    if constexpr (HostIsExtended80) {
        if (std::isnormal(value) || value == 0) {
            std::memcpy(result.Bytes, &value, sizeof result.Bytes);
            return result;
        }
    }
    const bool negative = std::signbit(value);
    uint64_t mantissa = 0;
    int exponent = 0;
    if (std::isnan(value)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(value)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (value != 0) {
        int e = 0;
        const long double m = std::frexp(std::fabs(value), &e); // 0.5 <= m < 1
        // frexp scales to 0.5..1 but the format's significand runs from 1 to 2, hence e - 1. For
        // 1.0, m is 0.5 and e is 1: exponent 16383, significand 2^63.
        exponent = e - 1 + 16383;
        if (exponent >= 1) {
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        } else {
            // Below the normal range the significand moves right by 1 - exponent places and the
            // exponent is stored as 0, which the reader takes as 1. The cast cuts off bits that no
            // longer fit.
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64 + exponent - 1));
            exponent = 0;
        }
    }
    for (int i = 0; i < 8; ++i)
        result.Bytes[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    result.Bytes[8] = static_cast<uint8_t>(exponent & 0xFF);
    result.Bytes[9] = static_cast<uint8_t>(((exponent >> 8) & 0x7F) | (negative ? 0x80 : 0));
    return result;
}

std::string SatName(const TSatelliteRec& rec) {
    // The cap keeps a damaged length byte from reading past the 31-byte field.
    const int length = rec.Name[0] > 30 ? 30 : rec.Name[0];
    return std::string(reinterpret_cast<const char*>(rec.Name + 1), static_cast<size_t>(length));
}

void SetSatName(TSatelliteRec& rec, const std::string& name) {
    std::memset(rec.Name, 0, sizeof rec.Name);
    const size_t length = name.size() > 30 ? 30 : name.size();
    rec.Name[0] = static_cast<uint8_t>(length);
    std::memcpy(rec.Name + 1, name.data(), length);
}

std::string SatNameKey(const std::string& name) {
    return PadStr(UpperCaseDe(name), 30);
}

// ---- slot tables ----

namespace {

TSatViewSlot& Slot(TSatViews& views, int slot) {
    return views.Slots[slot - 1];
}

} // namespace

void SatViewLoad(TSatViews& views, int slot, const std::vector<TSatelliteRec>& records) {
    TSatViewSlot& s = Slot(views, slot);
    s.Table = records;
    TSatelliteRec empty{};
    // The zero name length of this entry is what stops SatViewSelectNext; it also gives an empty
    // list a valid current record.
    s.Table.push_back(empty);
    s.Current = 1;
}

bool SatViewLoadFromFile(TSatViews& views, int slot) {
    std::vector<TSatelliteRec> records;
    if (!OpenSatelliteFile()) {
        // A failed open still loads the closing entry, so the slot stays usable with a count of 0.
        SatViewLoad(views, slot, records);
        return false;
    }
    SatelliteFile->ReadFirst(1);
    while (DbShellStatus == 0 && records.size() < 2000) {
        TSatelliteRec rec;
        std::memcpy(&rec, SatelliteBuffer, sizeof rec);
        records.push_back(rec);
        SatelliteFile->ReadNext(1);
    }
    CloseSatelliteFile();
    SatViewLoad(views, slot, records);
    return true;
}

void SatViewFree(TSatViews& views, int slot) {
    TSatViewSlot& s = Slot(views, slot);
    s.Table.clear();
    s.Table.shrink_to_fit();
    s.Current = 0;
}

int32_t SatViewCount(const TSatViews& views, int slot) {
    const TSatViewSlot& s = views.Slots[slot - 1];
    return s.Table.empty() ? 0 : static_cast<int32_t>(s.Table.size()) - 1;
}

void SatViewSelectByName(TSatViews& views, int slot, int mode, const std::string& key) {
    TSatViewSlot& s = Slot(views, slot);
    const std::string wanted = TrimWhite(key);
    if (wanted.empty() || s.Table.empty()) {
        DbShellStatus = 1;
        return;
    }
    for (size_t i = 0; i < s.Table.size(); ++i) {
        // Current moves along with the search, so a miss leaves it on the closing entry, n + 1,
        // and the caller must check DbShellStatus before using the record.
        s.Current = static_cast<int32_t>(i) + 1;
        const TSatelliteRec& rec = s.Table[i];
        const std::string candidate = mode == 2 ? std::string(1, rec.MarkFlag) : SatNameKey(SatName(rec));
        if (TrimWhite(candidate) == wanted) {
            DbShellStatus = 0;
            return;
        }
    }
    DbShellStatus = 1;
}

void SatViewSelectFirst(TSatViews& views, int slot) {
    Slot(views, slot).Current = 1;
    DbShellStatus = 0;
}

void SatViewSelectNext(TSatViews& views, int slot) {
    TSatViewSlot& s = Slot(views, slot);
    const int32_t n1 = static_cast<int32_t>(s.Table.size());
    // Table[Current] is the entry after the current one, as the vector counts from 0. With two
    // satellites, position 1 moves to 2; from 2 the closing entry is seen and nothing changes.
    if (s.Current < n1 && s.Table[static_cast<size_t>(s.Current)].Name[0] != 0) {
        ++s.Current;
        DbShellStatus = 0;
    } else {
        DbShellStatus = 1;
    }
}

// The reference points into the slot's vector, so loading or freeing the slot invalidates it.
TSatelliteRec& SatViewCurrent(TSatViews& views, int slot) {
    TSatViewSlot& s = Slot(views, slot);
    return s.Table[static_cast<size_t>(s.Current - 1)];
}
