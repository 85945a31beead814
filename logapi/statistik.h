// Worked and confirmed counts per DOK and per DXCC entity, shared by all logbooks of a data
// directory.
//
// Statistics block, 144 bytes: 18 pairs (worked, confirmed) of 32-bit counts, pair c for column c.
//
// "DOKindex.dat":  0 magic 0x42544306, 4 version 1, 8 number of DOKs C, then at 12 + 23 * i:
//                  4 bytes offset of the record in "DOKdata.dat", the DOK as a short text with room
//                  for 16 (17 bytes), 1 byte DOK length, 1 byte text length.
// "DOKdata.dat":   0 magic 0x42544307, 4 version 1, then records: the 144-byte block, the DOK's
//                  characters, the text's characters.
// "dxccliste.dat": 0 magic 0x42544308, 4 version 3, 8 kept, 9 two flags, 10 entity block (32-bit
//                  length, a 32-bit count, per entity a nested block), then the prefix block
//                  (32-bit length, a count of 19-byte prefix entries and those, a count of
//                  multi-prefix entries and those: a count and that many 16-bit entity numbers).
// "dxccstats.dat": 0 magic 0x42544309, 4 version 2, 8 reset mark, 9 number of entities C (at most
//                  3000), at 13 + 6 * (i - 1) entry i: 16-bit DXCC number, 32-bit offset of its
//                  block; the blocks are appended from 18013.
#pragma once

#include "logapi/zalixfile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int StatColumns = 18;
inline constexpr int32_t MaxDxccEntities = 3000;
inline constexpr int64_t DxccStatsHeaderSize = 18013;

using TStatBlock = std::array<int32_t, 2 * StatColumns>;

// Adds delta to a count; a decrease below 0 stops at 0.
int32_t SaturatingChange(int32_t count, int32_t delta);
// Applies delta to worked (and, when confirmed, to confirmed) of one column.
void ChangeStatBlock(TStatBlock& block, int column, int32_t delta, bool confirmed);

// Reads and checks magic and version at 0: "Ungültig: " or "Ungültige Version: " + name.
void CheckFileHeader(const TZalixFile& file, const std::string& name, uint32_t magic, uint32_t version);

struct TDOKVerweis {
    int32_t Offset = 0;
    std::string Dok;
    uint8_t DokLength = 0;
    uint8_t TextLength = 0;
};

class TDOKListe {
public:
    // Opens both files of the data directory (which ends with '/').
    void Open(const std::string& dataDir);
    void Close();

    void Count(const std::string& dok, int column, int32_t delta, bool confirmed);
    int32_t AddDOK(const std::string& dok, const std::string& text);
    bool FindDOK(const std::string& dok, int32_t& index) const;
    const std::vector<TDOKVerweis>& Entries() const { return Verweise; }
    TStatBlock ReadBlock(int32_t index) const;

    // At most the first 16 characters, without blanks, in upper case.
    static std::string NormalizeDok(const std::string& dok);

private:
    TZalixFile IndexFile, DataFile;
    std::vector<TDOKVerweis> Verweise;
};

// One entity of "dxccliste.dat" as stored; the library checks it and changes nothing.
struct TDXCCInfo {
    uint16_t Number1 = 0;
    std::string Text1;
    std::string LongText;
    uint16_t Number2 = 0;
    std::string Text6;
    uint16_t Number3 = 0;
    std::string Text2;
    std::string Text3;
    std::string Text4;
    uint8_t Byte1 = 0;
    double Double1 = 0;
    double Double2 = 0;
    std::string Text5;
};

struct TDXCCStatEntry {
    uint16_t Number = 0;
    int32_t Offset = 0;
};

class TDXCCListe {
public:
    void Open(const std::string& dataDir);
    void Close();

    void Count(uint16_t number, int column, int32_t delta, bool confirmed);
    // Whether counting this entity would need a new entry (so that a full list can be refused
    // before anything is written).
    bool NeedsNewEntry(uint16_t number) const;
    int32_t FreeEntries() const { return MaxDxccEntities - EntityCount; }

    int32_t EntityCount = 0;
    uint8_t ResetMark = 0;
    uint8_t Flags = 0;
    std::vector<TDXCCInfo> Entities;
    std::vector<std::array<uint8_t, 19>> Prefixes;
    std::vector<std::vector<uint16_t>> MultiPrefixes;
    TStatBlock ReadBlock(uint16_t number) const;

private:
    void LoadList(const std::string& fileName);
    // Header and entries of the open "dxccstats.dat"; false when the file is damaged (cut short, too
    // many entities, a block outside the file). Real read errors are thrown.
    bool LoadStats(const std::string& fileName);
    void RecreateStats(const std::string& fileName);
    int32_t FindEntry(uint16_t number) const;
    TZalixFile ListFile, StatsFile;
    std::vector<TDXCCStatEntry> StatEntries; // the 3000 entries
};
