// Small polygon sets in the layout of the loaded map streams, for the map tests.
#pragma once

#include "maps/mapviews.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

struct TTestPolygon {
    int32_t Region = 0;
    int32_t Entity = 0;
    std::vector<std::pair<float, float>> Points; // fractions
    uint8_t Type = 2;
};

struct TTestStream {
    std::vector<uint8_t> Data;
    std::vector<uint8_t> Index;

    template <class T> static void Put(std::vector<uint8_t>& v, T value) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        v.insert(v.end(), b, b + sizeof(T));
    }
    // political: with the entity number after the region.
    void Add(const TTestPolygon& p, bool political) {
        float x1 = 2, x2 = -1, y1 = 2, y2 = -1;
        for (auto [x, y] : p.Points) {
            x1 = std::min(x1, x);
            x2 = std::max(x2, x);
            y1 = std::min(y1, y);
            y2 = std::max(y2, y);
        }
        const uint32_t at = static_cast<uint32_t>(Data.size());
        Put(Data, p.Region);
        if (political) Put(Data, p.Entity);
        for (float v : {x1, x2, y1, y2})
            Put(Data, v);
        Put(Data, static_cast<int32_t>(p.Points.size()));
        for (auto [x, y] : p.Points) {
            Put(Data, x);
            Put(Data, y);
        }
        Put(Data, p.Type);
        for (float v : {x1, x2, y1, y2})
            Put(Index, v);
        Put(Index, at);
    }
    // The zero padding the load's pre-set sizes leave behind the entries.
    void Pad(size_t bytes) {
        Data.resize(Data.size() + bytes, 0);
        Index.resize(Index.size() + 200, 0);
    }
};

// A box polygon in fractions.
inline TTestPolygon TestBox(float x1, float y1, float x2, float y2, uint8_t type, int32_t entity = 0) {
    TTestPolygon p;
    p.Entity = entity;
    p.Type = type;
    p.Points = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    return p;
}

// Installs the streams as the loaded map data (set: 0 physical, 1 political, 2 DL).
inline void InstallTestStreams(TTestStream* physical, TTestStream* political, TTestStream* dl) {
    TMapSources src;
    TTestStream* sets[3] = {physical, political, dl};
    for (size_t i = 0; i < 3; ++i) {
        if (sets[i] == nullptr) continue;
        src.Data[i] = sets[i]->Data.data();
        src.DataSize[i] = sets[i]->Data.size();
        src.Index[i] = sets[i]->Index.data();
        src.IndexSize[i] = sets[i]->Index.size();
    }
    MapSetSources(src);
}
