// The entity flags "QVF" and the small flags "QVFK" built from the famfamfam flag pictures (16 x 11
// PNG files named by ISO 3166 country code, plus "england", "scotland" and "wales"). Each picture is
// given to the DXCC entities that a sample call of the country resolves to in the country files, so
// the entity numbers are the prefix table's own. A record holds the picture as a complete BMP file.
#pragma once

#include "tools/prefixgen/ctyfile.h"

#include <cstdint>
#include <string>
#include <vector>

struct TFlagPicture {
    int32_t Entity = 0;
    std::string Country;    // the picture's file name without ".png"
    std::string Bmp;        // QVF: the picture enlarged five times
    std::string SmallBmp;   // QVFK: the picture as it is
    std::string EntityName; // as the country files name it
};

// The sample calls of each picture, in the order in which they claim entities (the first claim wins).
struct TFlagCountry {
    const char* Picture;
    const char* Calls; // blank-separated
};
const std::vector<TFlagCountry>& FlagCountries();

// The pictures of the folder assigned to entities; notes list what found no entity or no picture.
std::vector<TFlagPicture> BuildFlagPictures(const std::string& pictureDir, const TCtyTable& cty,
                                            std::vector<std::string>& notes);

// Writes QVF and QVFK into the directory through the catalogue, replacing earlier ones. The database
// engine must be running. False with a message on a failure.
bool WriteFlagFiles(const std::vector<TFlagPicture>& flags, const std::string& directory, std::string& error);
