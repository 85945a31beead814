/*
 * Turns a sound name of the program into a real file and passes it to the current sink.
 * PlaySoundFile resolves the name first, so it hands on only paths of regular files. Installed is
 * a borrowed pointer: whoever installs a sink must keep it alive until another takes its place.
 */
#include "platform/sound/sound.h"

#include "core/settings.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/sound/alsa_sink.h"

#include <sys/stat.h>

namespace {

TSoundSink* Installed = nullptr;

TSoundSink& Sink() {
    if (Installed) return *Installed;
    return DeviceSoundSink();
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

TSoundSink* InstallSoundSink(TSoundSink* sink) {
    TSoundSink* before = Installed;
    Installed = sink;
    return before;
}

std::string ResolveSoundFile(const std::string& name) {
    if (name.empty()) return {};
    std::string path = Cp1252ToUtf8(name);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path[0] != '/') path = DataDirectory + path;
    path = OsResolveFileName(path);
    return IsRegularFile(path) ? path : std::string();
}

bool PlaySoundFile(const std::string& name, bool wait) {
    std::string path = ResolveSoundFile(name);
    if (path.empty()) return false;
    Sink().Play(path, wait);
    return true;
}

void StopSoundFile() { Sink().Stop(); }

std::vector<std::string> TRecordingSoundSink::Names() const {
    std::vector<std::string> names;
    for (const TPlayed& p : Played)
        names.push_back(p.Path.substr(p.Path.rfind('/') + 1));
    return names;
}
