// Wave playback. The program plays short .wav files of the data directory (Morse characters,
// start and end sounds, cluster alarms). A missing file or a missing audio device plays nothing
// and reports nothing. The sound goes to a sink: by default the ALSA device sink; tests install a
// recording sink and look at what would have played.
#pragma once

#include <string>
#include <vector>

class TSoundSink {
public:
    virtual ~TSoundSink() = default;
    // Plays an existing wave file (path in the file system's UTF-8). With wait the call returns when
    // the sound has finished; without, it returns at once and the sound plays on.
    virtual void Play(const std::string& path, bool wait) = 0;
    // Ends a sound still playing without wait; returns when it has stopped.
    virtual void Stop() {}
};

// Installs a sink; nullptr goes back to the device sink. Returns the sink installed before
// (nullptr for the device sink).
TSoundSink* InstallSoundSink(TSoundSink* sink);

// The file a name of the program refers to: a relative name (Windows-1252 bytes, '\' or '/' as
// separator) lies in DataDirectory; when the exact spelling does not exist, the file (and folders)
// spelt in another case are taken. Empty when there is no such regular file.
std::string ResolveSoundFile(const std::string& name);

// Plays the named file when it exists; returns whether a file was found and handed to the sink.
// Any sound still playing without wait is stopped first.
bool PlaySoundFile(const std::string& name, bool wait = true);
// Stops a sound playing without wait.
void StopSoundFile();

// A sink that plays nothing and records what would have played, in order.
class TRecordingSoundSink final : public TSoundSink {
public:
    struct TPlayed {
        std::string Path;
        bool Wait;
    };
    void Play(const std::string& path, bool wait) override { Played.push_back({path, wait}); }
    void Stop() override { ++Stops; }
    // The file names (without folder) in the order played.
    std::vector<std::string> Names() const;

    std::vector<TPlayed> Played;
    int Stops = 0;
};
