/*
 * Opens, reads, measures and deletes files with POSIX calls on the path that DataFilePath makes of
 * a name. A TUntypedFile goes through ResetUntyped, BlockReadAll and CloseUntyped; its Handle is
 * -1 while it is closed. The struct has no destructor, so its user has to close it.
 */
#include "components/untypedfiles.h"

#include "core/settings.h"
#include "platform/os/osfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string DataFilePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || DataDirectory.empty()) return name;
    // Joined without a separator, so DataDirectory has to end in a slash.
    return DataDirectory + name;
}

bool ResetUntyped(TUntypedFile& file, const std::string& name) {
    if (!name.empty()) file.Name = name;
    // Keeps a file that is opened again from losing its old descriptor.
    CloseUntyped(file);
    if (file.Name.empty()) return false;
    file.Handle = OsOpenRegularForReading(DataFilePath(file.Name));
    return file.Handle >= 0;
}

bool BlockReadAll(TUntypedFile& file, void* buffer, uint16_t count) {
    if (file.Handle < 0) return false;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(file.Handle, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // End of file before count bytes also fails; the buffer may then be partly filled.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void CloseUntyped(TUntypedFile& file) {
    if (file.Handle >= 0) ::close(file.Handle);
    file.Handle = -1;
}

int32_t FileSize128(const std::string& name) {
    const int fd = OsOpenRegularForReading(DataFilePath(name));
    if (fd < 0) return 0;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!ok) return 0;
    // An incomplete last record is dropped: 1000 bytes give 7.
    const long long records = static_cast<long long>(st.st_size) / 128;
    return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

bool EraseFileName(const std::string& name) {
    if (name.empty()) return false;
    return ::unlink(DataFilePath(name).c_str()) == 0;
}
