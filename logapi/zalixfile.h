// Failures and the file primitives of the logbook library.
//
// Inside the library every failure is an exception carrying the result the exports return for it:
// the Windows-style code of a failed file operation, 2 for a logbook not created, -1 otherwise.
// The message stays inside the library.
#pragma once

#include <cstdint>
#include <string>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stored layouts are little-endian");

class EZalixError {
public:
    EZalixError(int32_t result, std::string message) : Result(result), Message(std::move(message)) {}
    virtual ~EZalixError() = default;
    int32_t Result;
    std::string Message;
};

// A failed file operation; Result is the Windows error number.
class EZalixIoError : public EZalixError {
public:
    using EZalixError::EZalixError;
};

inline constexpr int32_t ZalixReadPastEnd = 100;
inline constexpr int32_t ZalixSharingViolation = 32;

[[noreturn]] void ZalixFail(const std::string& message);

// One file opened read-write and locked against every other open (also inside this process).
class TZalixFile {
public:
    TZalixFile() = default;
    ~TZalixFile();
    TZalixFile(const TZalixFile&) = delete;
    TZalixFile& operator=(const TZalixFile&) = delete;

    // Opens an existing file, or creates it when `create` is set and it is missing.
    void Open(const std::string& fileName, bool create = false);
    void Close();
    bool IsOpen() const { return Fd >= 0; }
    const std::string& FileName() const { return Name; }

    int64_t Size() const;
    // Reads exactly `count` bytes; fewer fail with code 100.
    void ReadAt(int64_t pos, void* buffer, size_t count) const;
    void WriteAt(int64_t pos, const void* buffer, size_t count);
    void Truncate(int64_t size);

private:
    [[noreturn]] void IoFail(int err, const char* what) const;
    int Fd = -1;
    std::string Name;
};

// The Windows error number of an errno value, as the callers of the earlier product test them.
int32_t WindowsErrorOf(int err);

// dir + name; when that does not exist, the entry of dir whose name matches case-insensitively
// (files copied from Windows come in any case).
std::string ResolveFileName(const std::string& dir, const std::string& name);

// Little-endian helpers for byte images.
inline int32_t GetInt32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
inline uint32_t GetUInt32(const uint8_t* p) {
    return uint32_t(GetInt32(p));
}
inline uint16_t GetUInt16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline void PutInt32(uint8_t* p, int32_t v) {
    uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}
inline void PutUInt16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
