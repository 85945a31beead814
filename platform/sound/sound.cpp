#include "platform/sound/sound.h"

#include "core/settings.h"
#include "platform/os/codepage.h"
#include "platform/sound/alsa_sink.h"

#include <dirent.h>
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

bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return a[i] == 0 && i == b.size();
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
    if (IsRegularFile(path)) return path;

    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (file.empty()) return {};
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (SameIgnoringAsciiCase(entry->d_name, file)) {
            std::string candidate = (slash == std::string::npos ? "" : folder) + entry->d_name;
            if (IsRegularFile(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}

bool PlaySoundFile(const std::string& name, bool wait) {
    std::string path = ResolveSoundFile(name);
    if (path.empty()) return false;
    Sink().Play(path, wait);
    return true;
}

void StopSoundFile() {
    Sink().Stop();
}

std::vector<std::string> TRecordingSoundSink::Names() const {
    std::vector<std::string> names;
    for (const TPlayed& p : Played)
        names.push_back(p.Path.substr(p.Path.rfind('/') + 1));
    return names;
}
