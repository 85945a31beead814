/*
 * Turns each character of a text into the name of a wave file and plays the files in turn; a
 * character without a sound gives an empty name and is passed over.
 */
#include "components/morse.h"

#include "platform/sound/sound.h"

namespace {

std::string CharSoundFile(char c) {
    bool own = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
               c == '+' || c == ',' || c == '.' || c == '=';
    if (own) return std::string(1, c) + ".WAV";
    if (c == '/') return "STRICH.WAV";
    if (c == '?') return "FRAGEZ.WAV";
    // The empty name tells PlayCharSound to play nothing.
    return {};
}

} // namespace

void PlayWaveFile(const std::string& fileName) {
    PlaySoundFile(fileName, true);
}

void PlayCharSound(char c) {
    std::string file = CharSoundFile(c);
    if (!file.empty()) PlayWaveFile(file);
}

void PlayTextSounds(const std::string& text, bool) {
    for (char c : text)
        PlayCharSound(c);
}
