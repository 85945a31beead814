// Raw-byte file access that never throws and leaves no error behind: every failure is a false
// result (or a size of 0). Relative names are taken from the data directory.
#pragma once

#include <cstdint>
#include <string>

// The path of a file name: relative names lie in the data directory.
std::string DataFilePath(const std::string& name);

// A file opened for reading raw bytes.
struct TUntypedFile {
    std::string Name;
    int Handle = -1;
};

// Binds the file to name (unless name is empty) and opens it for reading; true when it opened.
bool ResetUntyped(TUntypedFile& file, const std::string& name);
// True only when all count bytes were read into buffer.
bool BlockReadAll(TUntypedFile& file, void* buffer, uint16_t count);
// Closes the file; closing one that is not open is no error.
void CloseUntyped(TUntypedFile& file);
// The size of the named file in whole 128-byte records; 0 when it cannot be opened.
int32_t FileSize128(const std::string& name);
// Deletes the named file; false when it is missing, locked or protected.
bool EraseFileName(const std::string& name);
