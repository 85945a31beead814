// The callbook CD library. The directory of the callbook data holds the library itself
// ("raccd32a.so"); it is loaded with dlopen on the first lookup. Three calls with 16-bit results
// written through pointers; strings are null-terminated bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* CallbookLibraryFile = "raccd32a.so";
// The answer is read up to its first byte 0 or this many bytes; the buffer handed to the library is
// larger, so that a terminator written after a full answer still lands inside it.
constexpr size_t CallbookAnswerLength = 501;
constexpr size_t CallbookBufferSize = 512;

// The library's exported functions (C linkage).
using TGetVersionNr = void (*)(int16_t* version);
using TCheckDatabaseFormat = void (*)(int16_t* result, int16_t* badFormat, const char* path);
using TGetCallInfo = void (*)(int16_t* result, char* buffer, const char* call, const char* path);

class TCallbookLibrary {
public:
    TCallbookLibrary() = default;
    TCallbookLibrary(const TCallbookLibrary&) = delete;
    TCallbookLibrary& operator=(const TCallbookLibrary&) = delete;
    ~TCallbookLibrary() { Unload(); }

    // Loads the library file; false with Error() set when it cannot be loaded or lacks one of the
    // three functions. Loading the file that is already loaded does nothing.
    bool Load(const std::string& file);
    void Unload();
    bool Loaded() const { return Handle != nullptr; }
    const std::string& File() const { return LoadedFile; }
    const std::string& Error() const { return LastError; }

    int16_t GetVersionNr();
    // Result 0: callbook data found at the path; badFormat not 0: data the library cannot read.
    int16_t CheckDatabaseFormat(const std::string& path, int16_t& badFormat);
    // Result 0: the call was found; buffer holds CallbookBufferSize bytes, zeroed before the call.
    int16_t GetCallInfo(const std::string& call, const std::string& path, char* buffer);

private:
    void* Handle = nullptr;
    std::string LoadedFile;
    std::string LastError;
    TGetVersionNr FnVersion = nullptr;
    TCheckDatabaseFormat FnCheck = nullptr;
    TGetCallInfo FnCallInfo = nullptr;
};
