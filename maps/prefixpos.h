// The prefix position file "QVPRP": one label per entity for the maps' prefix layer, with the
// QVPREFIX entry (prefix and three-character addition, key 3) a click on the label selects.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TPrefixPositionRecord {
    int32_t DeleteMark;     // 0
    int32_t Number;         // 4: key 1
    uint8_t Text[11];       // 8: the label
    int32_t OffsetX;        // 19: pixels at zoom 0.35, from the point to the label's top-left
    int32_t OffsetY;        // 23
    int32_t FontSize;       // 27: points at zoom 0.35; below 8 counts as 8
    float Longitude;        // 31: east positive
    float Latitude;         // 35: north positive
    uint8_t Prefix[7];      // 39: the entity's QVPREFIX entry
    uint8_t MenuVariant[4]; // 46: and its three-character addition
    uint8_t Reserved50[9];  // 50
};
#pragma pack(pop)

static_assert(sizeof(TPrefixPositionRecord) == 59);
static_assert(offsetof(TPrefixPositionRecord, Text) == 8);
static_assert(offsetof(TPrefixPositionRecord, OffsetX) == 19);
static_assert(offsetof(TPrefixPositionRecord, FontSize) == 27);
static_assert(offsetof(TPrefixPositionRecord, Longitude) == 31);
static_assert(offsetof(TPrefixPositionRecord, Prefix) == 39);
static_assert(offsetof(TPrefixPositionRecord, MenuVariant) == 46);

// The label's zoom scale: offsets are pixels and font sizes points at this zoom.
constexpr double PrefixLabelBaseZoom = 0.35;
