// Synthesises the program's sound files: 16-bit mono PCM waves of a 700 Hz tone at 20 words per
// minute, each element shaped with raised-cosine ramps so that it starts and ends without a click.
// The output depends on nothing but this code, so two runs give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t WaveSampleRate = 22050;

struct TGeneratedSound {
    std::string Name; // file name in the data directory
    std::vector<uint8_t> Bytes;
};

// The Morse code of a character as dots and dashes ("" for none); a blank is the word space.
std::string MorseCodeOf(char c);
// Every sound file: the Morse characters ("A.WAV".."Z.WAV", "0.WAV".."9.WAV", " .WAV", "+.WAV",
// ",.WAV", "..WAV", "=.WAV", "STRICH.WAV", "FRAGEZ.WAV"), "Programmstart.wav", "Programmende.wav",
// "73.wav", and the cluster's alarm sounds ("dx160.wav" .. "dx10.wav", "dx.wav", "IOTA.wav",
// "ann.wav", "wwv.wav", "rr.wav", "talk.wav", "ok.wav"), each also as "_voice.wav" in Morse.
std::vector<TGeneratedSound> GenerateSounds();
// Writes them into a folder (created when missing). On failure, false and a message in error.
bool WriteSounds(const std::string& folder, std::string& error);
