#pragma once

#include "engine/opstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Call-list records by their padded call, for a pass over a logbook of a million new calls: the
// calls lie in one open-addressed table, the records' bytes in large shared blocks, so that a call
// is found with one slot read where a node map chased pointers. Calls longer than 15 characters are
// never kept (the list's call has 14).
class TKeptCallRecords {
public:
    TKeptCallRecords() = default;
    TKeptCallRecords(TKeptCallRecords&& other) noexcept { *this = std::move(other); }
    TKeptCallRecords& operator=(TKeptCallRecords&& other) noexcept {
        Slots = std::exchange(other.Slots, {});
        Used = std::exchange(other.Used, 0);
        Live = std::exchange(other.Live, 0);
        Blocks = std::exchange(other.Blocks, {});
        BlockUsed = std::exchange(other.BlockUsed, 0);
        return *this;
    }

    bool Find(const std::string& key, std::string_view& bytes) const {
        const TSlot* s = Held(key);
        if (s == nullptr) return false;
        bytes = std::string_view(Blocks[s->Block].get() + s->Offset, s->Length);
        return true;
    }
    // False when the key is too long or the bytes too many for a record.
    bool Put(const std::string& key, std::string_view bytes) {
        char k[16];
        if (!MakeKey(key, k) || bytes.size() >= Erased) return false;
        if ((Used + 1) * 4 > Slots.size() * 3) Grow();
        TSlot& s = Slots[Index(k)];
        if (s.Key[15] == 0) {
            std::memcpy(s.Key, k, sizeof k);
            ++Used;
        }
        if (s.Length == Erased) ++Live;
        if (Blocks.empty() || BlockUsed + bytes.size() > BlockBytes) {
            Blocks.push_back(std::make_unique<char[]>(BlockBytes));
            BlockUsed = 0;
        }
        std::memcpy(Blocks.back().get() + BlockUsed, bytes.data(), bytes.size());
        s.Block = static_cast<uint32_t>(Blocks.size() - 1);
        s.Offset = static_cast<uint32_t>(BlockUsed);
        s.Length = static_cast<uint16_t>(bytes.size());
        BlockUsed += bytes.size();
        return true;
    }
    void Erase(const std::string& key) {
        if (const TSlot* held = Held(key)) {
            Slots[static_cast<size_t>(held - Slots.data())].Length = Erased;
            --Live;
        }
    }
    size_t Size() const { return Live; }
    bool Empty() const { return Live == 0; }
    void Clear() { *this = TKeptCallRecords(); }
    // The kept records in the order of their calls: f(key, bytes).
    template <typename F> void InKeyOrder(F f) const {
        std::vector<const TSlot*> order;
        order.reserve(Live);
        for (const TSlot& s : Slots)
            if (s.Key[15] != 0 && s.Length != Erased) order.push_back(&s);
        std::sort(order.begin(), order.end(),
                  [](const TSlot* a, const TSlot* b) { return std::memcmp(a->Key, b->Key, 15) < 0; });
        for (const TSlot* s : order)
            f(std::string(s->Key, static_cast<size_t>(s->Key[15] - 1)),
              std::string_view(Blocks[s->Block].get() + s->Offset, s->Length));
    }

private:
    static constexpr uint16_t Erased = 0xFFFF;
    static constexpr size_t BlockBytes = size_t{1} << 20;
    struct TSlot {
        char Key[16] = {}; // the call, zero-padded; Key[15] is its length + 1, 0 in an empty slot
        uint32_t Block = 0, Offset = 0;
        uint16_t Length = Erased;
    };
    static bool MakeKey(const std::string& key, char (&k)[16]) { return !key.empty() && SixteenByteKey(key, k); }
    // The slot of the key, or the empty one where it belongs.
    size_t Index(const char (&k)[16]) const {
        const size_t mask = Slots.size() - 1;
        size_t i = SixteenByteHash(k) & mask;
        while (Slots[i].Key[15] != 0 && std::memcmp(Slots[i].Key, k, 16) != 0)
            i = (i + 1) & mask;
        return i;
    }
    // The slot holding a live record of the key, else null.
    const TSlot* Held(const std::string& key) const {
        char k[16];
        if (Slots.empty() || !MakeKey(key, k)) return nullptr;
        const TSlot& s = Slots[Index(k)];
        return s.Key[15] == 0 || s.Length == Erased ? nullptr : &s;
    }
    void Grow() {
        std::vector<TSlot> old(std::max<size_t>(4096, 2 * Slots.size()));
        old.swap(Slots);
        for (const TSlot& s : old)
            if (s.Key[15] != 0) Slots[Index(s.Key)] = s;
    }

    std::vector<TSlot> Slots;
    size_t Used = 0, Live = 0;
    std::vector<std::unique_ptr<char[]>> Blocks;
    size_t BlockUsed = 0;
};
