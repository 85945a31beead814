// Natural Earth countries (by their name in the world-atlas topology) mapped to DXCC entity numbers.
// A country that holds several entities (islands, overseas parts) is told apart by the box in which
// the polygon's centre lies; where one outline spans two entities it is cut on a line first.
#pragma once

#include <cstdint>
#include <string>

// The entity of one polygon of a country, whose points average at (lon, lat); 0 when none.
int32_t EntityOfCountry(const std::string& countryName, double lon, double lat);

// When a country's outlines are to be cut before the entities are told apart: the axis (0: a
// meridian, 1: a parallel) and the value in degrees.
bool EntityCutLine(const std::string& countryName, int& axis, double& value);
