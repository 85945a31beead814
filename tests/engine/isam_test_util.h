// Helpers of the engine tests: raw file bytes and a structural check of an index file.
#pragma once

#include "engine/isam.h"
#include "engine/isamformat.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int32_t LongAt(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

inline uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    uint16_t v = 0;
    if (offset + 2 <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, 2);
    return v;
}

inline void PutLong(std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

inline void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    std::memcpy(bytes.data() + offset, &value, 2);
}

inline bool FileThere(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct TIndexEntry {
    std::string Key;
    int32_t Ref = 0;
};

// Reads every index of a closed (or flushed) fileblock's .IX and checks the tree invariants: entries
// in order, page fill between m div 2 and m (the root from 1), all leaves at one depth, the header's
// entry count, and every page either in the tree or on the free chain. Returns "" when sound, else
// what is wrong; the entries of key keyNr come back in order.
std::string CheckIndex(const std::string& dataPath, const std::string& ixPath, int keyNr,
                       std::vector<TIndexEntry>* entries = nullptr);

// Starts the engine for one test and stops it afterwards, whatever the test left open.
struct TEngineSession {
    explicit TEngineSession(int32_t buffers = 16);
    ~TEngineSession();
};
