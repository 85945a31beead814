// Reading .wav files (RIFF/WAVE with uncompressed PCM or 32-bit float samples).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TWaveData {
    bool Float = false; // IEEE float samples instead of integers
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint16_t BitsPerSample = 0;  // 8, 16, 24 or 32
    std::vector<uint8_t> Frames; // interleaved samples, whole frames only

    size_t FrameBytes() const { return size_t(Channels) * (BitsPerSample / 8); }
    size_t FrameCount() const { return FrameBytes() ? Frames.size() / FrameBytes() : 0; }
};

// Parses a whole wave file held in memory. False for anything that is not a playable wave;
// a data chunk cut short by the end of the file is taken as far as it goes.
bool ParseWave(const uint8_t* bytes, size_t size, TWaveData& wave);
// Reads and parses a file (path in the file system's UTF-8).
bool ReadWaveFile(const std::string& path, TWaveData& wave);
