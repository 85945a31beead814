/*
 * Checks the generated sounds from three sides: the files, the Morse code heard in them and the
 * differences between the alarms. The files of two runs must match each other and the bytes
 * GenerateSounds() returns, and their headers are checked field by field. For the Morse code,
 * ParseWave unpacks the samples and DecodeMorse turns them back into dots and dashes, which are
 * compared with written-out codes and with MorseCodeOf.
 */
#include "tools/wavegen/wavegen.h"

#include "platform/sound/wave.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// A file that cannot be opened gives an empty vector, which the size check in the test then
// reports.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the bytes together lowest first, whatever the byte order of the machine: 10 00 00 00 in hex
// is 16. The top byte is widened before the shift so that it does not run into the sign bit of an
// int. The caller makes sure that four bytes are there.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// Reads the dots and dashes back out of the samples: tone runs separated by at least 5 ms of silence.
std::string DecodeMorse(const TWaveData& w) {
    const auto* s = reinterpret_cast<const int16_t*>(w.Frames.data());
    // Both lengths are in samples: unit is 60 ms, quiet 5 ms. At 8000 samples a second that would
    // be 480 and 40.
    const size_t n = w.FrameCount(), unit = WaveSampleRate * 60 / 1000, quiet = WaveSampleRate / 200;
    std::string code;
    // Silence counts as already reached at the start, so a tone may begin with the very first
    // sample.
    size_t start = 0, silent = quiet;
    // Runs one step past the last sample. That step counts as silent and can close a tone that
    // ends just before the end of the sound.
    for (size_t i = 0; i <= n; ++i) {
        bool loud = i < n && (s[i] > 300 || s[i] < -300);
        if (loud) {
            // Only a loud sample after a full quiet stretch begins a new tone. The wave's own
            // passes through zero are shorter than that and must not split it.
            if (silent >= quiet) start = i;
            silent = 0;
        } else if (++silent == quiet && i >= quiet && start < i) {
            // i is the last sample of the quiet stretch, so the tone ended quiet samples earlier.
            // With quiet 40, a start at 100 and silence from 580 on, i is 619 and the length 620 -
            // 40 - 100 = 480.
            size_t length = i + 1 - quiet - start;
            // A dot lasts one unit and a dash three, so two units separate them with room for soft
            // edges.
            code += length > 2 * unit ? '-' : '.';
            start = n;
        }
    }
    return code;
}

} // namespace

TEST(WaveGenerator, WritesTheSameValidWavesEveryRun) {
    TTempDir first, second;
    std::string error;
    ASSERT_TRUE(WriteSounds(first.Path(), error)) << error;
    ASSERT_TRUE(WriteSounds(second.File("data"), error)) << error; // folder created on the way

    std::vector<TGeneratedSound> sounds = GenerateSounds();
    // 26 letters, 10 digits, blank, + , . = / ?, start, end, 73, and 16 cluster alarms with their voices
    ASSERT_EQ(sounds.size(), 46u + 32u);
    for (const TGeneratedSound& s : sounds) {
        SCOPED_TRACE(s.Name);
        std::vector<uint8_t> a = ReadAll(first.File(s.Name)), b = ReadAll(second.File("data/" + s.Name));
        // The header takes 44 bytes. This check guarantees sample data and also keeps the reads at
        // fixed offsets below inside the vector.
        ASSERT_GT(a.size(), 44u);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, s.Bytes);
        EXPECT_EQ(std::memcmp(a.data(), "RIFF", 4), 0);
        // The RIFF size leaves out the 8 bytes of its own tag and length; the data size further
        // down leaves out the whole header.
        EXPECT_EQ(Le32(a, 4), a.size() - 8);
        EXPECT_EQ(std::memcmp(a.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le32(a, 16), 16u);
        EXPECT_EQ(Le16(a, 20), 1);              // PCM
        EXPECT_EQ(Le16(a, 22), 1);              // mono
        EXPECT_EQ(Le32(a, 24), WaveSampleRate); // sample rate
        // Bytes per second: one channel of 16 bits makes two bytes a sample.
        EXPECT_EQ(Le32(a, 28), WaveSampleRate * 2);
        EXPECT_EQ(Le16(a, 32), 2);  // block align
        EXPECT_EQ(Le16(a, 34), 16); // bits
        EXPECT_EQ(std::memcmp(a.data() + 36, "data", 4), 0);
        EXPECT_EQ(Le32(a, 40), a.size() - 44);
        TWaveData w;
        EXPECT_TRUE(ParseWave(a.data(), a.size(), w)); // and our player takes it
        // No click: every sound starts and ends at silence.
        auto* samples = reinterpret_cast<const int16_t*>(w.Frames.data());
        EXPECT_EQ(samples[0], 0);
        EXPECT_LT(std::abs(samples[w.FrameCount() - 1]), 200);
    }
}

TEST(WaveGenerator, CharacterFilesSoundTheirMorseCode) {
    // STRICH.WAV is the slash and FRAGEZ.WAV the question mark, characters that Windows does not
    // allow in file names. The blank is pure silence and decodes to nothing. The decoder ignores
    // the gaps between letters, so 73 is "--..." and "...--" run together.
    std::map<std::string, std::string> expected = {
        {"A.WAV", ".-"},          {"E.WAV", "."},          {"Q.WAV", "--.-"},        {"0.WAV", "-----"},
        {"5.WAV", "....."},       {"+.WAV", ".-.-."},      {",.WAV", "--..--"},      {"..WAV", ".-.-.-"},
        {"=.WAV", "-...-"},       {"STRICH.WAV", "-..-."}, {"FRAGEZ.WAV", "..--.."}, {" .WAV", ""},
        {"73.wav", "--......--"},
    };
    std::map<std::string, std::string> decoded;
    for (const TGeneratedSound& s : GenerateSounds()) {
        TWaveData w;
        ASSERT_TRUE(ParseWave(s.Bytes.data(), s.Bytes.size(), w));
        decoded[s.Name] = DecodeMorse(w);
    }
    for (const auto& [name, code] : expected)
        EXPECT_EQ(decoded[name], code) << name;
    // Every letter and digit has a sound of its own.
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        std::string name = std::string(1, c) + ".WAV";
        // Checked first because operator[] would add an empty entry for a missing name.
        ASSERT_TRUE(decoded.count(name)) << name;
        // MorseCodeOf belongs to the code under test, so this shows only that sound and table
        // agree; the codes written out above check the table itself.
        EXPECT_EQ(decoded[name], MorseCodeOf(c)) << name;
        EXPECT_FALSE(decoded[name].empty()) << name;
    }
}

// Every sound the cluster's alarms play is there, short, and tells its kind apart from the others.
TEST(WaveGenerator, ClusterAlarmSoundsAreShortAndDistinct) {
    std::map<std::string, std::vector<uint8_t>> byName;
    for (const TGeneratedSound& s : GenerateSounds())
        byName[s.Name] = s.Bytes;
    const char* names[] = {"dx160", "dx80", "dx40", "dx30", "dx20", "dx17", "dx15", "dx12",
                           "dx10",  "dx",   "IOTA", "ann",  "wwv",  "rr",   "talk", "ok"};
    // Keyed by the whole file content: emplace fails when another name already has the same bytes,
    // and the message then names that file.
    std::map<std::vector<uint8_t>, std::string> seen;
    for (const char* name : names) {
        for (const std::string& file : {std::string(name) + ".wav", std::string(name) + "_voice.wav"}) {
            SCOPED_TRACE(file);
            ASSERT_TRUE(byName.count(file));
            TWaveData w;
            ASSERT_TRUE(ParseWave(byName[file].data(), byName[file].size(), w));
            // Every alarm lasts longer than a tenth of a second; the plain ones stay below 2
            // seconds, the spelled ones below 6.
            EXPECT_GT(w.FrameCount(), WaveSampleRate / 10);
            const bool voice = file.find("_voice") != std::string::npos;
            EXPECT_LT(w.FrameCount(), WaveSampleRate * (voice ? 6 : 2));
            EXPECT_TRUE(seen.emplace(byName[file], file).second) << "same as " << seen[byName[file]];
        }
    }
    // The voice variants spell their kind in Morse.
    TWaveData w;
    // The decoded text has no letter gaps, so the expected value is the five codes joined: D and X
    // alone give "-..-..-".
    ASSERT_TRUE(ParseWave(byName["dx160_voice.wav"].data(), byName["dx160_voice.wav"].size(), w));
    EXPECT_EQ(DecodeMorse(w),
              MorseCodeOf('D') + MorseCodeOf('X') + MorseCodeOf('1') + MorseCodeOf('6') + MorseCodeOf('0'));
}
