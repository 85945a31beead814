/*
 * Follows a sound from its name to the device: the name is looked up in the data directory, the
 * wave file is parsed, and a sink plays it. The fixture points the global DataDirectory at a
 * temporary folder and installs a recording sink, so PlaySoundFile leaves an entry to check and
 * makes no noise. The parser tests need no fixture and build their wave files in memory. The last
 * two tests install a null sink, which brings the device sink back, and go through ALSA.
 */
#include "platform/sound/sound.h"
#include "platform/sound/alsa_sink.h"
#include "platform/sound/wave.h"

#include "core/settings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace {

// Wave files store the low byte first, whatever the machine does: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}
// Copies exactly four characters, without the terminating zero, so tag must not be shorter.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A wave file of the given samples; extra is a chunk placed between "fmt " and "data".
std::vector<uint8_t> MakeWave(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                              const std::vector<uint8_t>& samples, const std::string& extra = "") {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // The size is not known yet; the loop at the end writes it over these four bytes.
    Put32(b, 0);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // Length of the fields that follow: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    Put32(b, 16);
    Put16(b, format);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, for example 22050 * 1 * 16 / 8 = 44100; the next field is the bytes of one
    // frame, here 2.
    Put32(b, rate * channels * bits / 8);
    Put16(b, uint16_t(channels * bits / 8));
    Put16(b, bits);
    if (!extra.empty()) {
        PutTag(b, "LIST");
        Put32(b, uint32_t(extra.size()));
        b.insert(b.end(), extra.begin(), extra.end());
        // RIFF chunks start at even offsets. The padding byte is not counted in the chunk's size:
        // "INFOabc" is stored with size 7 and takes up 8 bytes.
        if (extra.size() & 1) b.push_back(0);
    }
    PutTag(b, "data");
    Put32(b, uint32_t(samples.size()));
    b.insert(b.end(), samples.begin(), samples.end());
    // The RIFF size leaves out its own tag and size field. With 20 bytes of samples and no extra
    // chunk the file has 64 bytes and the field says 56.
    uint32_t riff = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + i] = uint8_t(riff >> (8 * i));
    return b;
}

// A sawtooth of 16-bit samples that climbs from -10000 to 9000 in 20 steps. The subtraction wraps
// in size_t, and the cast to int16_t brings the negative value back. Each value is one sample, so
// in stereo Tone(100) gives 50 frames.
std::vector<uint8_t> Tone(size_t frames) {
    std::vector<uint8_t> s;
    for (size_t i = 0; i < frames; ++i)
        Put16(s, uint16_t(int16_t((i % 20) * 1000 - 10000)));
    return s;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class SoundFiles : public testing::Test {
protected:
    // Both the directory and the sink are global, so their earlier values are kept and put back
    // after each test.
    void SetUp() override {
        SavedDir = DataDirectory;
        DataDirectory = Dir.Path();
        Before = InstallSoundSink(&Sink);
    }
    void TearDown() override {
        // The sink is taken out before the fixture's Sink is destroyed, or the global pointer
        // would refer to an object that is gone. This also ends the null sink that the device
        // tests install.
        InstallSoundSink(Before);
        DataDirectory = SavedDir;
    }
    TTempDir Dir;
    TRecordingSoundSink Sink;
    TSoundSink* Before = nullptr;
    std::string SavedDir;
};

} // namespace

TEST_F(SoundFiles, ResolvesNamesInTheDataDirectoryIgnoringCase) {
    // Bare samples without a wave header will do, because only the names matter here.
    WriteFile(Dir.File("A.WAV"), Tone(10));
    WriteFile(Dir.File("Programmstart.wav"), Tone(10));
    // A name of one space before the extension is a real name and must not be trimmed away.
    WriteFile(Dir.File(" .WAV"), Tone(10));
    mkdir(Dir.File("sub").c_str(), 0755);
    WriteFile(Dir.File("sub/Alarm.wav"), Tone(10));
    mkdir(Dir.File("B.WAV").c_str(), 0755); // a folder is no sound

    // An empty Expected means that nothing is found. The lookup ignores case in folders as well as
    // files and takes both slashes, but compares whole names, so "A.WAVX" does not match "A.WAV".
    // The empty name must not resolve to the directory itself.
    struct {
        std::string Name, Expected;
    } cases[] = {
        {"A.WAV", "A.WAV"},
        {"a.WAV", "A.WAV"},
        {"a.wav", "A.WAV"},
        {"PROGRAMMSTART.WAV", "Programmstart.wav"},
        {" .WAV", " .WAV"},
        {"sub\\alarm.WAV", "sub/Alarm.wav"},
        {"SUB/ALARM.WAV", "sub/Alarm.wav"},
        {"B.WAV", ""},
        {"C.WAV", ""},
        {"A.WAVX", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveSoundFile(c.Name), c.Expected.empty() ? "" : Dir.File(c.Expected)) << c.Name;
    EXPECT_EQ(ResolveSoundFile(Dir.File("a.wav")), Dir.File("A.WAV")); // absolute names stay where they are
}

TEST_F(SoundFiles, PlaysOnlyExistingFilesInOrder) {
    WriteFile(Dir.File("D.WAV"), Tone(10));
    WriteFile(Dir.File("dx160.wav"), Tone(10));
    EXPECT_TRUE(PlaySoundFile("D.WAV"));
    // A missing file is reported by the return value and never reaches the sink, so only two
    // entries are recorded.
    EXPECT_FALSE(PlaySoundFile("L.WAV"));
    EXPECT_TRUE(PlaySoundFile("DX160.wav", false));
    ASSERT_EQ(Sink.Played.size(), 2u);
    // The sink gets the name as it is on disk, not as it was asked for.
    EXPECT_EQ(Sink.Names(), (std::vector<std::string>{"D.WAV", "dx160.wav"}));
    // The call without a second argument waits for the end of the sound.
    EXPECT_TRUE(Sink.Played[0].Wait);
    EXPECT_FALSE(Sink.Played[1].Wait);
    StopSoundFile();
    EXPECT_EQ(Sink.Stops, 1);
}

TEST(Wave, ReadsPcmAndSkipsOtherChunks) {
    std::vector<uint8_t> samples = Tone(100);
    // No extra chunk, one of odd and one of even length: a reader that forgets the padding byte
    // misses the data chunk after the 7 bytes.
    for (std::string extra : {"", "INFOabc", "INFOabcd"}) {
        TWaveData w;
        std::vector<uint8_t> b = MakeWave(1, 1, 22050, 16, samples, extra);
        ASSERT_TRUE(ParseWave(b.data(), b.size(), w)) << extra;
        EXPECT_FALSE(w.Float);
        EXPECT_EQ(w.Channels, 1);
        EXPECT_EQ(w.SampleRate, 22050u);
        EXPECT_EQ(w.BitsPerSample, 16);
        EXPECT_EQ(w.Frames, samples);
        EXPECT_EQ(w.FrameCount(), 100u);
    }
}

TEST(Wave, TakesACutDataChunkAsFarAsItGoesInWholeFrames) {
    std::vector<uint8_t> b = MakeWave(1, 2, 8000, 16, Tone(100));
    // The data chunk still claims 200 bytes, so the parser has to go by the bytes really there:
    // 193 of them make 48 frames, and the odd last byte is dropped.
    b.resize(b.size() - 7);
    TWaveData w;
    ASSERT_TRUE(ParseWave(b.data(), b.size(), w));
    EXPECT_EQ(w.FrameCount(), 48u); // 193 bytes left, 4 bytes a frame
}

TEST(Wave, RejectsWhatIsNoPlayableWave) {
    std::vector<uint8_t> good = MakeWave(1, 1, 8000, 16, Tone(10));
    // The second entry ends after the RIFF header and the head of the "fmt " chunk, 12 + 8 bytes,
    // with none of its fields.
    std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 20),
        MakeWave(2, 1, 8000, 4, Tone(10)),  // ADPCM
        MakeWave(1, 1, 8000, 12, Tone(10)), // odd sample size
        MakeWave(1, 0, 8000, 16, Tone(10)), // no channel
        MakeWave(1, 1, 0, 16, Tone(10)),    // no rate
        MakeWave(3, 1, 8000, 16, Tone(10)), // float must be 32-bit
    };
    std::vector<uint8_t> notWave = good;
    // Offset 8 is the first letter of the "WAVE" tag.
    notWave[8] = 'X';
    bad.push_back(notWave);
    std::vector<uint8_t> dataFirst = good;
    // The data chunk starts at 12 + 8 + 16 = 36. It is copied over the "fmt " chunk and the file
    // shortened by those 24 bytes, so the parser meets samples whose format it has not been told.
    std::copy(good.begin() + 36, good.end(), dataFirst.begin() + 12); // data chunk before fmt
    dataFirst.resize(good.size() - 24);
    bad.push_back(dataFirst);
    for (size_t i = 0; i < bad.size(); ++i) {
        TWaveData w;
        EXPECT_FALSE(ParseWave(bad[i].data(), bad[i].size(), w)) << i;
    }
}

TEST(Wave, SurvivesMutatedFiles) {
    std::vector<uint8_t> good = MakeWave(1, 2, 44100, 16, Tone(64), "INFOxyz");
    // The fixed seed gives the same files in each run, so a failing round can be repeated.
    std::mt19937 rng(4711);
    for (int round = 0; round < 5000; ++round) {
        std::vector<uint8_t> b = good;
        int changes = 1 + int(rng() % 6);
        for (int i = 0; i < changes; ++i)
            b[rng() % b.size()] = uint8_t(rng());
        if (rng() % 4 == 0)
            b = std::vector<uint8_t>(b.begin(), b.begin() + rng() % b.size()); // exact size, for ASan
        TWaveData w;
        // A changed file may be accepted or refused. If accepted, the samples must not exceed the
        // file and must be whole frames, whatever sizes its header claims. A cut can leave no
        // bytes at all, so empty input is covered too.
        if (ParseWave(b.data(), b.size(), w)) {
            ASSERT_LE(w.Frames.size(), b.size());
            ASSERT_EQ(w.Frames.size() % w.FrameBytes(), 0u);
        }
    }
}

// Without an audio device (as on build machines) the device sink plays nothing and returns at once;
// with one, these 20 ms are heard. Either way nothing is reported.
TEST_F(SoundFiles, DeviceSinkWithoutDeviceReturnsQuietly) {
    WriteFile(Dir.File("beep.wav"), MakeWave(1, 1, 8000, 16, Tone(160)));
    InstallSoundSink(nullptr);
    auto start = std::chrono::steady_clock::now();
    // ALSA's library writes its complaints to stderr by default, so the capture shows whether they
    // are kept quiet.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PlaySoundFile("beep.wav", true));
    EXPECT_TRUE(PlaySoundFile("beep.wav", false));
    StopSoundFile();
    EXPECT_TRUE(PlaySoundFile("beep.wav", false));
    DeviceSoundSink().Stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// ALSA's null device takes the samples without a sound card: the whole path from file to device runs.
TEST_F(SoundFiles, DeviceSinkPlaysThroughAlsa) {
    std::ofstream(Dir.File("null.conf")) << "pcm.!default { type null }\n";
    // ALSA then reads this file in place of its usual configuration. The folder goes with the
    // fixture, so the variable is removed at the end.
    setenv("ALSA_CONFIG_PATH", Dir.File("null.conf").c_str(), 1);
    // 22050 frames at 22050 a second last one second, long enough for the later calls to meet a
    // sound still under way.
    WriteFile(Dir.File("mono.wav"), MakeWave(1, 1, 22050, 16, Tone(22050)));
    // 8-bit samples are unsigned with 0x80 as the middle, so these 8000 stereo frames are a second
    // of silence.
    std::vector<uint8_t> stereo8(2 * 8000, 0x80);
    WriteFile(Dir.File("stereo8.wav"), MakeWave(1, 2, 8000, 8, stereo8));
    InstallSoundSink(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PlaySoundFile("mono.wav", true));
    EXPECT_TRUE(PlaySoundFile("stereo8.wav", false));
    EXPECT_TRUE(PlaySoundFile("mono.wav", false)); // stops the one before
    StopSoundFile();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unsetenv("ALSA_CONFIG_PATH");
}
