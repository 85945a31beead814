/*
 * Checks the conversion between double and a six-byte real in both directions, with fixed
 * encodings, random values there and back, and values outside the range.
 */
#include "datafiles/real48.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace {

std::array<uint8_t, 6> Encode(double value) {
    std::array<uint8_t, 6> bytes{};
    DoubleToReal48(value, bytes.data());
    return bytes;
}

TEST(Real48, KnownEncodings) {
    // The first byte is the exponent plus 129, the top bit of the last byte the sign. 10 is 1.25
    // times 2 to the power 3, hence 0x84, and the fraction 0.25 gives 0x20.
    struct TCase {
        double Value;
        std::array<uint8_t, 6> Bytes;
    } cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0}},        {1.0, {0x81, 0, 0, 0, 0, 0}},     {0.5, {0x80, 0, 0, 0, 0, 0}},
        {-2.0, {0x82, 0, 0, 0, 0, 0x80}}, {10.0, {0x84, 0, 0, 0, 0, 0x20}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(Encode(c.Value), c.Bytes) << c.Value;
        EXPECT_EQ(Real48ToDouble(c.Bytes.data()), c.Value);
    }
    // Exponent byte 0 is zero whatever the mantissa holds.
    const uint8_t zero[6] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Real48ToDouble(zero), 0.0);
}

TEST(Real48, FrequenciesRoundTripWithinTheMantissa) {
    std::mt19937 random(48);
    std::uniform_real_distribution<double> mhz(0.1, 250000.0);
    for (int i = 0; i < 2000; ++i) {
        const double value = i % 2 ? mhz(random) : -mhz(random);
        const std::array<uint8_t, 6> bytes = Encode(value);
        const double back = Real48ToDouble(bytes.data());
        // The mantissa keeps 39 bits behind the leading one, which bounds the relative error.
        EXPECT_LE(std::fabs(back - value), std::fabs(value) * std::ldexp(1.0, -39)) << value;
        EXPECT_EQ(Encode(back), bytes); // stored values are reproduced exactly
    }
}

TEST(Real48, ValuesOutsideTheRange) {
    // Too small a value becomes zero; too large a one takes the highest exponent and keeps its
    // sign.
    EXPECT_EQ(Encode(1e-60), Encode(0.0));
    const std::array<uint8_t, 6> big = Encode(1e60);
    EXPECT_EQ(big[0], 255);
    EXPECT_GT(Real48ToDouble(big.data()), 1e38);
    EXPECT_LT(Real48ToDouble(Encode(-INFINITY).data()), -1e38);
    EXPECT_EQ(Encode(NAN)[0], 255);
}

} // namespace
