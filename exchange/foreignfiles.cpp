// The byte-level readers of the detection: the field layout of a dBase header and the fields of a
// separated text file's first line. Files are opened read-only, never through a symbolic link, and
// only when they are regular files, so a device or a pipe met during a search cannot block it.
#include "exchange/foreignformats.h"
#include "platform/os/osfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

class TReadOnlyFile {
public:
    explicit TReadOnlyFile(const std::string& path) {
        Fd = OsOpenRegularForReading(path, O_NOFOLLOW | O_NONBLOCK);
    }
    ~TReadOnlyFile() {
        if (Fd >= 0) ::close(Fd);
    }
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;
    bool IsOpen() const { return Fd >= 0; }
    // Exactly count bytes from pos, or false.
    bool ReadAt(off_t pos, void* buffer, size_t count) const {
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(Fd, out + done, count - done, pos + static_cast<off_t>(done));
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Up to count bytes from pos; -1 on an error.
    ssize_t ReadSome(off_t pos, void* buffer, size_t count) const { return ::pread(Fd, buffer, count, pos); }

private:
    int Fd = -1;
};

} // namespace

bool ReadDbfFieldLengths(const std::string& path, std::vector<uint8_t>& lengths) {
    lengths.clear();
    TReadOnlyFile file(path);
    if (!file.IsOpen()) return false;
    uint8_t header[12];
    if (!file.ReadAt(0, header, sizeof header)) return false;
    const int headerLength = header[8] | (header[9] << 8);
    if (headerLength < 32) return false;
    const int fields = (headerLength - 32) / 32;
    if (fields < 1 || fields > 52) return false;
    for (int i = 0; i < fields; ++i) {
        uint8_t descriptor[32];
        if (!file.ReadAt(32 + 32 * static_cast<off_t>(i), descriptor, sizeof descriptor)) {
            lengths.clear();
            return false;
        }
        lengths.push_back(descriptor[16]);
    }
    return true;
}

bool CountTextFields(const std::string& path, char separator, int& fields) {
    fields = 0;
    TReadOnlyFile file(path);
    if (!file.IsOpen()) return false;
    // The first line as a text read takes it: up to 255 characters, the rest of the line skipped.
    std::string line;
    off_t pos = 0;
    char chunk[512];
    bool ended = false;
    while (!ended) {
        const ssize_t n = file.ReadSome(pos, chunk, sizeof chunk);
        if (n < 0) return false;
        if (n == 0) return false; // no line end: no second line follows
        for (ssize_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            if (c == '\r' || c == '\n') {
                pos += i + 1;
                if (c == '\r') {
                    char next = 0;
                    const ssize_t m = file.ReadSome(pos, &next, 1);
                    if (m < 0) return false;
                    if (m == 1 && next == '\n') ++pos;
                }
                ended = true;
                break;
            }
            if (line.size() < 255) line.push_back(c);
        }
        if (!ended) pos += n;
    }
    if (line.empty()) return false;
    char next = 0;
    const ssize_t more = file.ReadSome(pos, &next, 1);
    if (more <= 0) return false; // the file ends after its first line
    int count = 1;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != separator || i + 1 >= line.size()) continue;
        if (++count > 52) return false;
    }
    fields = count;
    return true;
}
