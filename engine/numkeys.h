// The 5-character sortable key of a 32-bit number (QSO numbers, logbook numbers, auto-numbers).
//
// Byte 1: the top four bits of the value with the sign bit inverted, in the high half; 1 in the low
// half. Bytes 2..5: value bits 27..21, 20..14, 13..7 and 6..0 in the low seven bits, bit 7 set.
// Compared as unsigned bytes, the keys sort like the numbers, negatives first; no byte is ever 0.
#pragma once

#include <cstdint>
#include <string>

std::string LongToKey5(int32_t value);
// The value of the first five characters of a key made by LongToKey5 (missing characters count as 0).
int32_t Key5ToLong(const std::string& key);
