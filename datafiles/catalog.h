// The data-file catalogue: what every Open<X>File / Close<X>File pair has in common. Each data file
// has one global file object and one global record buffer (the pair), shared by every user: the
// first open constructs the object, a further open only raises its user count, and each close
// releases one use; the last one destroys the object and frees the buffer.
//
// The per-file values (names, lengths, keys, builders) stand in the tables of catalogsettings.cpp,
// catalogreference.cpp and cataloglists.cpp; their open and close routines are declared in the
// headers of the same names.
#pragma once

#include "engine/dbfile.h"

#include <cstdint>
#include <string>
#include <vector>

struct TCatalogueKey {
    uint8_t Length;
    bool Duplicates;
};

// Files that may live in a sibling product's directory (the settings name it and switch it on).
enum class TSiblingProduct : uint8_t { None, Atlas, Label };

struct TCatalogueFile {
    const char* LogicalName; // also the stored name unless a name is given at open
    bool Variable;
    uint16_t RecordLength; // fixed records: the length; variable ones: the fixed part
    uint16_t BufferSize;   // fixed records: the length; variable ones: the largest record
    std::vector<TCatalogueKey> Keys;
    uint16_t AutoNumberKey; // 0: none; the number is the LongInt at offset 4
    bool AutoFlush;
    TDbKeyBuilder KeyBuilder;
    TSiblingProduct Sibling = TSiblingProduct::None;
    const char* SiblingFileName = nullptr;
    bool OpenOnly = false; // another product's file: never created when missing
};

// Looks the logical name up among the constructed file objects: found, the pair takes the object and
// its buffer and the user count grows; otherwise both become empty.
bool AttachOpenDataFile(TDbFile*& file, void*& buffer, const std::string& logicalName);
// bufferSize bytes (zeroed) into buffer; the key count and record length are not used.
bool AllocRecordBuffer(void*& buffer, uint16_t bufferSize, uint16_t keyCount, uint16_t recordLength);
// One use less; the last one destroys the object and frees the buffer. An empty pair: nothing.
void ReleaseDataFile(TDbFile*& file, void*& buffer, uint16_t bufferSize);
// The progress handler of every catalogue file during an index rebuild (core/progress.h).
void ShowIndexRebuildProgress(const std::string& logicalName, uint8_t stage, int32_t first, int32_t second,
                              int32_t further, const void* record, uint16_t length);

// The whole open of a catalogue file into its pair: attach, or allocate, construct and set up (keys,
// auto-number, flushing, progress). logicalName/fileName empty: the table's name. Refuses (false,
// pair unchanged) while the pair holds a file of another name.
bool OpenCatalogueFile(const TCatalogueFile& entry, TDbFile*& file, void*& buffer,
                       const std::string& logicalName = std::string(),
                       const std::string& fileName = std::string());

template <typename T>
bool OpenCataloguePair(const TCatalogueFile& entry, TDbFile*& file, T*& buffer,
                       const std::string& logicalName = std::string(),
                       const std::string& fileName = std::string()) {
    void* untyped = buffer;
    const bool ok = OpenCatalogueFile(entry, file, untyped, logicalName, fileName);
    buffer = static_cast<T*>(untyped);
    return ok;
}

template <typename T> void ReleaseCataloguePair(const TCatalogueFile& entry, TDbFile*& file, T*& buffer) {
    void* untyped = buffer;
    ReleaseDataFile(file, untyped, entry.BufferSize);
    buffer = static_cast<T*>(untyped);
}

// A numbered name: the prefix and the number in four digits with leading zeros, cut to 8 characters.
// Numbers outside 0..9999 have no four-digit name: empty.
std::string NumberedFileName(const std::string& prefix, int32_t number);

// The conversions from the previous version's files show their progress in the import window's two
// status labels while that window exists (label 1 the current record, 2 the heading); it installs
// this hook, and a cleared text clears a label.
extern void (*ImportStatusLabelHook)(int label, const std::string& text);
