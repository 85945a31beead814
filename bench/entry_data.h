// Made-up but realistic stations and QSOs for the entry benchmark: base calls over many entities
// with a few stations worked often and most only now and then, dates over ten years.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct TBenchStation {
    std::string Call; // the base (home) call
    std::string Name, Qth, Locator, Dok;
    bool German = false;
};

// `count` distinct stations; the same seed gives the same stations.
std::vector<TBenchStation> MakeStations(int count, uint32_t seed);

// The fields of one logbook QSO (field number, text), for a station that the prefix table resolved
// into DXCC prefix, CQ zone, ITU zone, continent and WAE prefix.
struct TResolvedEntity {
    std::string Dxcc, CqZone, ItuZone, Continent, Wae;
};
using TQsoFields = std::vector<std::pair<uint8_t, std::string>>;
TQsoFields MakeQso(const TBenchStation& station, const TResolvedEntity& entity, std::mt19937& rng);

// Index of the station of the next QSO: skewed, so the first stations are worked far more often.
int PickStation(int count, std::mt19937& rng);
