/*
 * Reads a RIFF wave file into a TWaveData. ReadWaveFile loads the whole file, and ParseWave walks
 * its chunks up to the data chunk, then checks the format and copies the sample bytes. The wave is
 * usable only when true comes back; after false, some of its format fields may already be set.
 */
#include "platform/sound/wave.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatFloat = 3;
constexpr uint16_t FormatExtensible = 0xFFFE;
// Sound files of this program last seconds; anything far larger is not one of ours.
constexpr size_t MaxFileSize = 256u << 20;

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool ParseWave(const uint8_t* bytes, size_t size, TWaveData& wave) {
    wave = TWaveData{};
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    uint16_t format = 0;
    size_t pos = 12;
    // pos never passes size, so the unsigned subtraction cannot wrap; the 8 bytes are the chunk's
    // tag and length.
    while (size - pos >= 8) {
        const uint8_t* chunk = bytes + pos;
        size_t length = Le32(chunk + 4);
        size_t available = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > available) return false;
            format = Le16(chunk + 8);
            wave.Channels = Le16(chunk + 10);
            wave.SampleRate = Le32(chunk + 12);
            wave.BitsPerSample = Le16(chunk + 22);
            if (format == FormatExtensible) {
                if (length < 40) return false;
                // Offset 32 is 8 bytes of chunk header plus 24 in the body, which the minimum
                // length of 40 covers.
                format = Le16(chunk + 32); // first bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return false;
            // Leaves pos at the data chunk. Its length is not tested here, because it is cut to
            // what the file holds below.
            break;
        }
        // Tested before pos moves, so the sum below stays within reach of size; a 5-byte chunk
        // advances pos by 8 + 5 + 1 = 14.
        if (length > available) return false;
        // A pad byte missing at the very end of the file ends the chunk list.
        pos += 8 + length + (length & 1);
        if (pos > size) return false;
    }
    if (!haveFormat || size - pos < 8 || std::memcmp(bytes + pos, "data", 4) != 0) return false;

    bool integer = format == FormatPcm && (wave.BitsPerSample == 8 || wave.BitsPerSample == 16 ||
                                           wave.BitsPerSample == 24 || wave.BitsPerSample == 32);
    bool real = format == FormatFloat && wave.BitsPerSample == 32;
    if (!(integer || real) || wave.Channels < 1 || wave.Channels > 8 || wave.SampleRate < 1000 ||
        wave.SampleRate > 384000)
        return false;
    wave.Float = real;

    size_t length = Le32(bytes + pos + 4);
    size_t available = size - pos - 8;
    if (length > available) length = available;
    // Drops a partial last frame: with 4-byte frames, 10 bytes become 8.
    length -= length % wave.FrameBytes();
    wave.Frames.assign(bytes + pos + 8, bytes + pos + 8 + length);
    return true;
}

bool ReadWaveFile(const std::string& path, TWaveData& wave) {
    wave = TWaveData{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // Checked before the buffer is allocated; tellg gives -1 on failure.
    if (size < 0 || size_t(size) > MaxFileSize) return false;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
    return ParseWave(bytes.data(), bytes.size(), wave);
}
