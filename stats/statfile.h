// The statistics file of a logbook ("QVST" + four-digit logbook number, TStatRecord, its keys and
// catalogue pair in datafiles/) and its categories. A category goes by a bit of a 32-bit mask (menus,
// windows, captions) and by the letter stored in the record.
#pragma once

#include <cstdint>
#include <string>

using TStatCategory = uint32_t;

constexpr TStatCategory StatDxcc = 0x1;          // X
constexpr TStatCategory StatDok = 0x2;           // O, first area field
constexpr TStatCategory StatUsCounty = 0x4;      // Y
constexpr TStatCategory StatUsState = 0x8;       // S
constexpr TStatCategory StatIota = 0x10;         // I
constexpr TStatCategory StatLocatorField = 0x20; // G, 2 characters
constexpr TStatCategory StatLocator = 0x40;      // M, 4 characters
constexpr TStatCategory StatLocatorSub = 0x80;   // K, 6 characters
constexpr TStatCategory StatCqZone = 0x100;      // W
constexpr TStatCategory StatWae = 0x200;         // E
constexpr TStatCategory StatContinent = 0x400;   // C
constexpr TStatCategory StatSpecial = 0x800;     // Z
constexpr TStatCategory StatLdk = 0x1000;        // L, second area field
constexpr TStatCategory StatItuZone = 0x2000;    // U
constexpr TStatCategory StatUserLog1 = 0x4000;   // A; the user logs 2..6 follow: B, D, F, H, J
constexpr TStatCategory StatOverview = 0x400000; // no category, only a caption

// The letter of the category; with several bits the highest letter wins (Z before Y ... before A).
// A mask without a category bit gives the character 0.
char StatCategoryLetter(TStatCategory mask);

// The caption of the category: form 0 singular, 1 the current entity, 2 all entities, 3 plural.
// Names come from the area captions ("DOK/Gebiet1", "LDK/Gebiet2") and the user log names of the settings.
std::string StatCategoryCaption(TStatCategory mask, uint8_t form);

// Installs what lower layers ask of the statistics (the category letter of the AutoQSL rules).
void InstallStatisticsHooks();
