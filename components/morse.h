// Sounds: wave files of the data directory, and texts in Morse, one wave file per character.
// Every call waits until its sound has finished; missing files are skipped without a word.
#pragma once

#include <string>

// Plays a wave file (a name relative to the data directory, or a full path) to its end.
void PlayWaveFile(const std::string& fileName);
// Plays the Morse sound of one character: "A.WAV" for 'A', "a.WAV" for 'a' (found whatever the case of
// the file), likewise digits, blank, '+', ',', '.', '='; "STRICH.WAV" for '/', "FRAGEZ.WAV" for '?'.
// Other characters have no sound.
void PlayCharSound(char c);
// Plays each character of a text (Windows-1252) in turn. The flag changes nothing.
void PlayTextSounds(const std::string& text, bool flag = false);
