// The 6-byte real of the earlier product's records: byte 0 the exponent with bias 129 (0 means the
// value zero), bytes 1..5 the 39-bit mantissa below an implicit leading 1 (byte 1 lowest), the top
// bit of byte 5 the sign.
#pragma once

#include <cstdint>

double Real48ToDouble(const uint8_t* bytes);
// Rounds to the nearest 39-bit mantissa; values too small for the format become zero, values too
// large (and infinities, NaN) the largest value of their sign.
void DoubleToReal48(double value, uint8_t* bytes);
