// A fixed series of changes to a small variable-record fileblock with three keys, shaped like a
// logbook's QSO file (23-byte sections, records of 20 to 200 bytes, a unique number key and two keys
// with duplicates), and the records it leaves. The fixture in tests/fixtures/engine_compat was
// written by this series through the engine as it was before its page pool and record writes were
// tuned (tests/fixtures/engine_compat/make_fixture.cpp); the tests run it again and compare.
#pragma once

#include "engine/isam.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace compat {

constexpr int32_t SectionLength = 23;
constexpr int KeyCount = 3;
inline const TEngineKeyDef Keys[KeyCount] = {{5, 0}, {13, 1}, {8, 1}};

struct TState {
    uint32_t Seed = 12345;
    std::map<int32_t, std::vector<uint8_t>> Records; // by record number (main section)
    uint32_t Next() {
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 8) & 0xFFFFFF;
    }
};

// Delete mark, QSO number, call (13), band tag (8), then text to the record's length.
inline std::vector<uint8_t> MakeRecord(TState& st, int32_t number) {
    const int length = 30 + static_cast<int>(st.Next() % 171);
    std::vector<uint8_t> r(length, 0);
    std::memcpy(r.data() + 4, &number, 4);
    char call[16];
    std::snprintf(call, sizeof call, "DL%dX%-8u", static_cast<int>(st.Next() % 10), st.Next() % 500);
    std::memcpy(r.data() + 8, call, 13);
    char band[12];
    std::snprintf(band, sizeof band, "%4um%03u", st.Next() % 8 + 1, st.Next() % 40);
    std::memcpy(r.data() + 21, band, 8);
    for (int i = 29; i < length; ++i)
        r[i] = static_cast<uint8_t>('a' + (st.Next() + i) % 26);
    return r;
}

inline std::string KeyOf(const std::vector<uint8_t>& r, int keyNr) {
    int32_t number = 0;
    std::memcpy(&number, r.data() + 4, 4);
    char buf[8];
    switch (keyNr) {
    case 1:
        std::snprintf(buf, sizeof buf, "%05d", number % 100000);
        return buf;
    case 2:
        return std::string(reinterpret_cast<const char*>(r.data() + 8), 13);
    default:
        return std::string(reinterpret_cast<const char*>(r.data() + 21), 8);
    }
}

// false with DbError set when a step failed.
inline bool Add(TFileBlock* fb, TState& st, int32_t number) {
    std::vector<uint8_t> r = MakeRecord(st, number);
    int32_t ref = 0;
    if (!EngineAddVarRecord(fb, ref, r.data(), static_cast<uint16_t>(r.size())))
        return false;
    for (int k = 1; k <= KeyCount; ++k)
        if (!EngineAddKey(fb, k, ref, KeyOf(r, k)))
            return false;
    st.Records[ref] = r;
    return true;
}

inline bool Remove(TFileBlock* fb, TState& st, int32_t ref) {
    const std::vector<uint8_t>& r = st.Records.at(ref);
    for (int k = 1; k <= KeyCount; ++k)
        if (!EngineDeleteKey(fb, k, ref, KeyOf(r, k)))
            return false;
    if (!EngineDeleteVarRecord(fb, ref))
        return false;
    st.Records.erase(ref);
    return true;
}

// A new text of another length and another band tag; the number and call stay.
inline bool Rewrite(TFileBlock* fb, TState& st, int32_t ref) {
    std::vector<uint8_t> old = st.Records.at(ref);
    int32_t number = 0;
    std::memcpy(&number, old.data() + 4, 4);
    std::vector<uint8_t> r = MakeRecord(st, number);
    std::memcpy(r.data() + 8, old.data() + 8, 13);
    if (!EnginePutVarRecord(fb, ref, r.data(), static_cast<uint16_t>(r.size())))
        return false;
    if (KeyOf(old, 3) != KeyOf(r, 3) &&
        (!EngineDeleteKey(fb, 3, ref, KeyOf(old, 3)) || !EngineAddKey(fb, 3, ref, KeyOf(r, 3))))
        return false;
    st.Records[ref] = r;
    return true;
}

// The whole series on an open, empty fileblock; it is left open.
inline bool Run(TFileBlock* fb, TState& st) {
    int32_t number = 1;
    for (; number <= 400; ++number) {
        if (!Add(fb, st, number))
            return false;
        if (number == 200 && !EngineFlushFileBlock(fb))
            return false;
    }
    std::vector<int32_t> refs;
    for (auto& [ref, r] : st.Records)
        refs.push_back(ref);
    // Each change flushed before the next: the sections it lets go of are free then, as the untuned
    // engine freed them at once.
    for (size_t i = 0; i < refs.size(); ++i) {
        const bool ok = i % 7 == 3 ? Remove(fb, st, refs[i]) : i % 5 == 1 ? Rewrite(fb, st, refs[i]) : true;
        if (!ok || !EngineFlushFileBlock(fb))
            return false;
    }
    for (int i = 0; i < 60; ++i, ++number)
        if (!Add(fb, st, number))
            return false;
    return true;
}

} // namespace compat
