/*
 * Builds each sound in memory as 16-bit samples and writes it out as a complete wave file. The Add
 * functions append tones and silence to a sample vector, so a sound is the sequence of calls made
 * on it, and WaveBytes then puts the header in front. GenerateSounds collects the named results
 * from the Morse table, the chimes and the alarm table, and WriteSounds stores them in a folder.
 * The constant tables are the only shared data, and the position of an entry in AlarmSounds also
 * selects its pitch.
 */
#include "tools/wavegen/wavegen.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

namespace {

constexpr double ToneHz = 700;
// 0.06 s, which is 1323 samples at 22050 Hz; a dash of three units is 3969.
constexpr double UnitSeconds = 1.2 / 20; // a dot at 20 words per minute
constexpr double RampSeconds = 0.005;
// Half of full scale. The largest rounded sample is 16384, well inside int16_t.
constexpr double Amplitude = 0.5 * 32767;

struct TMorse {
    char Char;
    const char* Code;
};

constexpr TMorse MorseTable[] = {
    {'A', ".-"},    {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},   {'E', "."},     {'F', "..-."},
    {'G', "--."},   {'H', "...."},   {'I', ".."},     {'J', ".---"},  {'K', "-.-"},   {'L', ".-.."},
    {'M', "--"},    {'N', "-."},     {'O', "---"},    {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},
    {'S', "..."},   {'T', "-"},      {'U', "..-"},    {'V', "...-"},  {'W', ".--"},   {'X', "-..-"},
    {'Y', "-.--"},  {'Z', "--.."},   {'0', "-----"},  {'1', ".----"}, {'2', "..---"}, {'3', "...--"},
    {'4', "....-"}, {'5', "....."},  {'6', "-...."},  {'7', "--..."}, {'8', "---.."}, {'9', "----."},
    {'+', ".-.-."}, {',', "--..--"}, {'.', ".-.-.-"}, {'=', "-...-"}, {'/', "-..-."}, {'?', "..--.."},
};

// Rounds to the nearest whole sample: the 0.005 s ramp is 110.25 samples and becomes 110.
size_t Samples(double seconds) {
    return size_t(std::lround(seconds * WaveSampleRate));
}

// A tone with raised-cosine ramps at both ends.
void AddTone(std::vector<int16_t>& out, double hz, double seconds, double ramp = RampSeconds) {
    size_t n = Samples(seconds), r = Samples(ramp);
    for (size_t i = 0; i < n; ++i) {
        double gain = 1;
        // Counts down to 0 at the last sample, so the fall mirrors the rise and both the first and
        // the last sample have gain 0. A tone should last at least two ramps: in a shorter one the
        // rising branch wins where they overlap and the gain jumps.
        size_t fromEnd = n - 1 - i;
        if (i < r)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / double(r));
        else if (fromEnd < r)
            gain = 0.5 - 0.5 * std::cos(std::numbers::pi * double(fromEnd) / double(r));
        // The phase starts from 0 in each tone because i does, so tones don't depend on what was
        // appended before them.
        double v = Amplitude * gain * std::sin(2 * std::numbers::pi * hz * double(i) / WaveSampleRate);
        out.push_back(int16_t(std::lround(v)));
    }
}

void AddSilence(std::vector<int16_t>& out, double seconds) {
    out.insert(out.end(), Samples(seconds), 0);
}

// One character: its elements a unit apart, then the gap between characters (3 units), so that files
// played one after another keep Morse spacing. The blank adds the rest of a word space (7 units).
void AddMorseChar(std::vector<int16_t>& out, char c) {
    // Must come before the lookup, since MorseCodeOf has no entry for a blank. The character
    // before it has already added 3 units, so 4 more make 7.
    if (c == ' ') {
        AddSilence(out, 4 * UnitSeconds);
        return;
    }
    // An unknown character gives an empty code and leaves only the 3 units of silence.
    std::string code = MorseCodeOf(c);
    for (size_t i = 0; i < code.size(); ++i) {
        if (i > 0) AddSilence(out, UnitSeconds);
        AddTone(out, ToneHz, (code[i] == '-' ? 3 : 1) * UnitSeconds);
    }
    AddSilence(out, 3 * UnitSeconds);
}

// Three notes of a major chord, rising for the start and falling for the end.
std::vector<int16_t> Chime(bool rising) {
    double notes[] = {523.25, 659.25, 783.99};
    std::vector<int16_t> out;
    for (int i = 0; i < 3; ++i) {
        double hz = notes[rising ? i : 2 - i];
        // The last note is held longer in either direction; only the order of the pitches changes.
        AddTone(out, hz, i == 2 ? 0.35 : 0.13, 0.012);
        if (i < 2) AddSilence(out, 0.03);
    }
    AddSilence(out, 0.05);
    return out;
}

// Short beeps of one pitch with a gap after each.
void AddBeeps(std::vector<int16_t>& out, double hz, int count, double seconds, double gap) {
    for (int i = 0; i < count; ++i) {
        AddTone(out, hz, seconds, 0.008);
        AddSilence(out, gap);
    }
}

struct TAlarmSound {
    const char* Name;
    const char* Spoken; // the Morse text of the "_voice" variant
};

// The cluster's alarm sounds: a spot alarm of a band (three beeps, higher for the shorter band), of
// any other band, IOTA, an announcement, WWV, a spy word, a talk line, and the plain "ok".
constexpr TAlarmSound AlarmSounds[] = {
    {"dx160", "DX 160"}, {"dx80", "DX 80"}, {"dx40", "DX 40"}, {"dx30", "DX 30"},
    {"dx20", "DX 20"},   {"dx17", "DX 17"}, {"dx15", "DX 15"}, {"dx12", "DX 12"},
    {"dx10", "DX 10"},   {"dx", "DX"},      {"IOTA", "IOTA"},  {"ann", "ANN"},
    {"wwv", "WWV"},      {"rr", "RR"},      {"talk", "TALK"},  {"ok", "OK"},
};

// The first nine entries of AlarmSounds take their pitch by index, so they must stay in the order
// of bandHz: index 0, "dx160", gets 440 Hz and index 8, "dx10", gets 1046.5 Hz. The later entries
// are told apart by name, and a name without a branch of its own, such as "ok", gets the single
// 1000 Hz beep.
std::vector<int16_t> AlarmTone(size_t index) {
    std::vector<int16_t> out;
    static const double bandHz[] = {440, 523.25, 587.33, 659.25, 698.46, 783.99, 880, 987.77, 1046.5};
    const std::string name = AlarmSounds[index].Name;
    if (index < std::size(bandHz)) {
        AddBeeps(out, bandHz[index], 3, 0.09, 0.05);
    } else if (name == "dx") {
        for (double hz : {880.0, 1046.5, 1174.66})
            AddBeeps(out, hz, 1, 0.09, 0.05);
    } else if (name == "IOTA") {
        for (int i = 0; i < 2; ++i)
            for (double hz : {659.25, 987.77})
                AddBeeps(out, hz, 1, 0.1, 0.03);
    } else if (name == "ann") {
        AddBeeps(out, 783.99, 1, 0.2, 0.02);
        AddBeeps(out, 622.25, 1, 0.3, 0.05);
    } else if (name == "wwv") {
        AddBeeps(out, 330, 1, 0.5, 0.05);
    } else if (name == "rr") {
        AddBeeps(out, 1200, 6, 0.04, 0.03);
    } else if (name == "talk") {
        AddBeeps(out, 900, 2, 0.12, 0.08);
    } else {
        AddBeeps(out, 1000, 1, 0.15, 0.05);
    }
    return out;
}

// Low byte first, as RIFF requires; bits above the lower 16 are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters without the terminating zero, so tag must have at least four.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

std::vector<uint8_t> WaveBytes(const std::vector<int16_t>& samples) {
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36.
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1); // PCM
    Put16(b, 1); // mono
    Put32(b, WaveSampleRate);
    // Bytes per second, then below it bytes per sample frame and bits per sample. All three follow
    // from 16-bit mono and must change together with the sample format.
    Put32(b, WaveSampleRate * 2);
    Put16(b, 2);
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (int16_t s : samples)
        Put16(b, uint16_t(s));
    return b;
}

// Slash and question mark can't appear in a Windows file name, so they get words instead.
std::string CharFileName(char c) {
    if (c == '/') return "STRICH.WAV";
    if (c == '?') return "FRAGEZ.WAV";
    return std::string(1, c) + ".WAV";
}

} // namespace

std::string MorseCodeOf(char c) {
    // Lower-case ASCII letters lie 32 above the capitals, the only letters in the table.
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    for (const TMorse& m : MorseTable)
        if (m.Char == c) return m.Code;
    return {};
}

std::vector<TGeneratedSound> GenerateSounds() {
    std::vector<TGeneratedSound> sounds;
    // The blank isn't in MorseTable, so it is put in front by hand to get its own file.
    std::string chars = " ";
    for (const TMorse& m : MorseTable)
        chars += m.Char;
    for (char c : chars) {
        std::vector<int16_t> samples;
        AddMorseChar(samples, c);
        sounds.push_back({CharFileName(c), WaveBytes(samples)});
    }
    sounds.push_back({"Programmstart.wav", WaveBytes(Chime(true))});
    sounds.push_back({"Programmende.wav", WaveBytes(Chime(false))});
    std::vector<int16_t> bye;
    AddMorseChar(bye, '7');
    AddMorseChar(bye, '3');
    sounds.push_back({"73.wav", WaveBytes(bye)});
    for (size_t i = 0; i < std::size(AlarmSounds); ++i) {
        const std::string name = AlarmSounds[i].Name;
        sounds.push_back({name + ".wav", WaveBytes(AlarmTone(i))});
        std::vector<int16_t> spoken;
        for (const char* c = AlarmSounds[i].Spoken; *c != 0; ++c)
            AddMorseChar(spoken, *c);
        sounds.push_back({name + "_voice.wav", WaveBytes(spoken)});
    }
    return sounds;
}

bool WriteSounds(const std::string& folder, std::string& error) {
    std::error_code ec;
    // Reports through ec instead of throwing; a folder that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = folder + ": " + ec.message();
        return false;
    }
    for (const TGeneratedSound& s : GenerateSounds()) {
        std::filesystem::path path = std::filesystem::path(folder) / s.Name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.Bytes.data()), std::streamsize(s.Bytes.size()));
        // One check covers opening, writing and flushing, because a failed stream stays failed.
        // The first failure ends the run, and files written before it remain.
        if (!out.flush()) {
            error = path.string() + ": cannot write";
            return false;
        }
    }
    return true;
}
