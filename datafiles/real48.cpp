/*
 * Converts between the stored 6-byte real and double: decoding gathers the five mantissa bytes
 * into one integer and scales it, encoding splits the value with frexp and rounds it to 39 bits.
 */
#include "datafiles/real48.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int Bias = 129;
constexpr uint64_t MantissaBits = 39;
constexpr uint64_t MantissaMask = (uint64_t{1} << MantissaBits) - 1;

} // namespace

double Real48ToDouble(const uint8_t* bytes) {
    if (bytes[0] == 0) return 0.0;
    uint64_t mantissa = 0;
    for (int i = 5; i >= 1; --i)
        mantissa = (mantissa << 8) | bytes[i];
    // Bit 39 is the sign and must be read before the mask removes it.
    const bool negative = (mantissa >> MantissaBits) & 1;
    mantissa &= MantissaMask;
    // 1.m × 2^(e - bias)
    const double fraction = 1.0 + std::ldexp(static_cast<double>(mantissa), -static_cast<int>(MantissaBits));
    const double value = std::ldexp(fraction, bytes[0] - Bias);
    return negative ? -value : value;
}

void DoubleToReal48(double value, uint8_t* bytes) {
    std::memset(bytes, 0, 6);
    if (value == 0.0) return;
    const bool negative = std::signbit(value);
    double magnitude = std::fabs(value);
    // These two defaults form the largest magnitude; they stay for infinity, NaN and an exponent
    // above 255.
    uint64_t mantissa = MantissaMask;
    int exponent = 255;
    if (std::isfinite(magnitude)) {
        int e2 = 0;
        const double fraction = std::frexp(magnitude, &e2); // 0.5 <= fraction < 1
        // fraction × 2 = 1.m; scale m to 39 bits and round to nearest.
        double scaled =
            std::nearbyint((fraction * 2.0 - 1.0) * static_cast<double>(uint64_t{1} << MantissaBits));
        uint64_t m = static_cast<uint64_t>(scaled);
        // 10.0 is 0.625 × 2^4, so m is 0.25 × 2^39 and e is 4 - 1 + 129 = 132.
        int e = e2 - 1 + Bias;
        if (m > MantissaMask) { // rounded up to the next power of two
            m = 0;
            ++e;
        }
        // The memset above has already made all six bytes zero.
        if (e <= 0) return; // below the smallest value: zero
        if (e <= 255) {
            mantissa = m;
            exponent = e;
        }
    }
    bytes[0] = static_cast<uint8_t>(exponent);
    uint64_t bits = mantissa | (negative ? uint64_t{1} << MantissaBits : 0);
    for (int i = 1; i <= 5; ++i) {
        bytes[i] = static_cast<uint8_t>(bits & 0xFF);
        bits >>= 8;
    }
}
