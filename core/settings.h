// Program-wide settings and state that every layer reads. They are declared here, at the bottom, so
// that the engine and the helpers can read them; LoadSetup/SaveSetup (with the data-file catalogue)
// fill them from the setup records and write them back.
// Texts are Windows-1252 bytes.
#pragma once

#include <cstdint>
#include <string>

// The directory of all data files, absolute, with a trailing '/'. Set once at start.
extern std::string DataDirectory;

// 1 = German, otherwise English. 1 at program start.
extern uint8_t ProgLanguage;

// Show the digit zero of callsigns as character 216.
extern bool SlashedZeroOption;

// Hours from local time to UTC, and the second offset of the second clock.
extern int32_t UtcOffsetHours;
extern int32_t SecondOffsetHours;
