// A test-only writer of the earlier 32-bit logbook sets, which the library itself never creates.
// It is written from the stored layouts independently of the library's code, and checked byte by
// byte against them, so that writer and library cannot agree on a wrong layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TWriterLogbook {
    uint16_t Nr = 1;
    uint8_t Status = 2;
    std::string Name = "Hauptlog";
};

struct TWriterOptions {
    uint32_t Magic = 0x4254430A;
    uint32_t ChangeStamp = 7;
    int32_t FirstBlockOffset = 20000;
    int32_t IndexN = 2;     // minimum items per index page
    uint8_t KeyLength = 14; // key length of the three indexes
    std::vector<TWriterLogbook> Logbooks = {TWriterLogbook{}};
    bool WithDxccStats = true;
    int DxccStatEntities = 0; // entities 1, 2, ... already counted in "dxccstats.dat"
};

// Little-endian helpers of the tests (not the library's).
void PutLe32(std::vector<uint8_t>& b, size_t pos, uint32_t v);
void PutLe16(std::vector<uint8_t>& b, size_t pos, uint16_t v);
uint32_t GetLe32(const std::vector<uint8_t>& b, size_t pos);
uint16_t GetLe16(const std::vector<uint8_t>& b, size_t pos);

std::vector<uint8_t> ReadWholeFile(const std::string& name);
void WriteWholeFile(const std::string& name, const std::vector<uint8_t>& bytes);

// An empty index (data stream with the 26-byte index header, no pages).
std::vector<uint8_t> EmptyIndexImage(uint8_t keyLength, int32_t n, bool duplicates);
// An order list with the given stamp and handles.
std::vector<uint8_t> OrderListImage(uint32_t stamp, const std::vector<int32_t>& handles = {});
std::vector<uint8_t> LogqsosImage(const TWriterOptions& options);
std::vector<uint8_t> DxccListeImage();
std::vector<uint8_t> DxccStatsImage(int entities);

// Writes the whole set below base (which ends with '/'): base + "data/" and every file in it.
void WriteLogbookSet(const std::string& base, const TWriterOptions& options = {});

// "log" + three digits of the logbook number.
std::string LogFilePrefix(uint16_t nr);
