/*
 * Writes a file under a scratch name and renames it into place, keeping an on-disk list of scratch
 * files so that a later run can remove leftovers. An object goes through Create, Append as often
 * as needed, then Commit or Discard. The list path and the two scratch vectors are shared by all
 * objects. KeepScratchListIn has to come first, then RemoveDeadScratchFiles before the first
 * Create, because it deletes what the list names and rewrites the list from DeadScratch alone.
 */
#include "platform/os/oswholefile.h"

#include "platform/os/osfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::string ScratchListPath;
// Scratch files of this run not yet gone, and those of a dead run whose folder was out of reach.
std::vector<std::string> LiveScratch;
std::vector<std::string> DeadScratch;

// One line appended and on the disk before the file it names changes.
void AppendScratchLine(char sign, const std::string& path) {
    // The list holds one path per line, so a path with a line feed in it cannot be listed.
    if (ScratchListPath.empty() || path.find('\n') != std::string::npos) return;
    const int fd = ::open(ScratchListPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string line = sign + path + "\n";
    if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) (void)::fsync(fd);
    ::close(fd);
}

// The list anew: the dead run's files still to go; no list when nothing is left.
void RewriteScratchList() {
    if (ScratchListPath.empty()) return;
    (void)::unlink(ScratchListPath.c_str());
    for (const std::string& path : DeadScratch)
        AppendScratchLine('+', path);
    (void)OsSyncDirectoryOf(ScratchListPath);
}

void Forget(std::vector<std::string>& list, const std::string& path) {
    const auto found = std::find(list.begin(), list.end(), path);
    if (found != list.end()) list.erase(found);
}

// When no scratch file is left the whole list goes; otherwise a '-' line cancels the earlier '+'
// line.
void ScratchGone(const std::string& path) {
    if (ScratchListPath.empty()) return;
    Forget(LiveScratch, path);
    if (LiveScratch.empty() && DeadScratch.empty()) {
        (void)::unlink(ScratchListPath.c_str());
        return;
    }
    AppendScratchLine('-', path);
}

// For "a.txt" both "a.txt~" and "a.txt~12" match, but "a.txt~b" does not. The size test comes
// first so that the character after the name exists.
bool IsScratchOf(const std::string& scratch, const std::string& path) {
    if (scratch.size() <= path.size() || scratch.compare(0, path.size(), path) != 0 ||
        scratch[path.size()] != '~')
        return false;
    return scratch.find_first_not_of("0123456789", path.size() + 1) == std::string::npos;
}

} // namespace

bool OsReadEndedLines(const std::string& path, std::vector<std::string>& lines) {
    const int fd = OsOpenRegularForReading(path);
    if (fd < 0) return false;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // "ab\ncd" yields only "ab". Lines are added to what the caller's vector already holds.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

void TWholeFile::KeepScratchListIn(const std::string& listPath) {
    ScratchListPath = listPath;
    LiveScratch.clear();
    DeadScratch.clear();
}

void TWholeFile::RemoveDeadScratchFiles() {
    if (ScratchListPath.empty()) return;
    std::vector<std::string> lines;
    if (!OsReadEndedLines(ScratchListPath, lines)) return;
    std::vector<std::string> pending;
    // Replays the list: "+a~", "+b~", "-a~" leaves "b~". A name listed twice is kept once, so a
    // single '-' line is enough to drop it.
    for (const std::string& line : lines) {
        if (line.size() < 2) continue;
        if (line[0] == '+' && std::find(pending.begin(), pending.end(), line.substr(1)) == pending.end())
            pending.push_back(line.substr(1));
        else if (line[0] == '-')
            Forget(pending, line.substr(1));
    }
    DeadScratch.clear();
    for (const std::string& path : pending) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        if (!std::filesystem::is_directory(folder, error)) {
            DeadScratch.push_back(path); // a stick not plugged in: later
            continue;
        }
        if (OsFileExists(path)) OsDeleteFile(path);
    }
    RewriteScratchList();
}

TWholeFile::~TWholeFile() {
    Discard();
}

std::string TWholeFile::ScratchNameFor(const std::string& path) {
    std::string work = path + "~";
    // Tries "name~", then "name~1" to "name~99". The last may be taken as well, which is why
    // Create tests the result again.
    for (int n = 1; OsFileExists(work) && n < 100; ++n)
        work = path + "~" + std::to_string(n);
    return work;
}

bool TWholeFile::Create(const std::string& path) {
    Discard();
    FFinalPath = path;
    FPosition = 0;
    FNoRoom = false;
    // A dead run's scratch file of this name goes now that the name is written again.
    for (size_t i = DeadScratch.size(); i-- > 0;)
        if (IsScratchOf(DeadScratch[i], path)) {
            if (OsFileExists(DeadScratch[i])) OsDeleteFile(DeadScratch[i]);
            const std::string gone = DeadScratch[i];
            DeadScratch.erase(DeadScratch.begin() + static_cast<long>(i));
            AppendScratchLine('-', gone);
        }
    const std::string work = ScratchNameFor(path);
    // Never another file's bytes: a name still taken after all tries is no scratch name.
    if (OsFileExists(work)) return false;
    // Listed before it is created: a kill in between leaves only a line naming no file, which the
    // next start passes over.
    if (!ScratchListPath.empty()) {
        AppendScratchLine('+', work);
        LiveScratch.push_back(work);
    }
    if (!OsCreateFile(work, FHandle)) {
        FHandle = OsInvalidHandle;
        FNoRoom = OsLastError() == OsErrDiskFull;
        ScratchGone(work);
        return false;
    }
    // Set only once the file is created, so Discard never removes a file that Create failed to
    // open.
    FWorkPath = work;
    return true;
}

bool TWholeFile::Append(std::string_view bytes) {
    if (FHandle == OsInvalidHandle) return false;
    if (bytes.empty()) return true;
    uint32_t done = 0;
    if (!OsWriteAt(FHandle, FPosition, bytes.data(), static_cast<uint32_t>(bytes.size()), done)) {
        FNoRoom = OsLastError() == OsErrDiskFull;
        return false;
    }
    // Moves on only after a full write; after a failure the next Append starts at the same
    // position.
    FPosition += done;
    return true;
}

bool TWholeFile::Commit() {
    if (FHandle == OsInvalidHandle) return false;
    // The data must be on the disk before the rename, or a power cut could leave the name on an
    // incomplete file. OsRenameFile would not do below, since it refuses an existing target.
    const bool flushed = OsFlushFile(FHandle);
    if (!flushed) FNoRoom = OsLastError() == OsErrDiskFull;
    const bool closed = OsCloseFile(FHandle);
    FHandle = OsInvalidHandle;
    // rename replaces a file of that name in one step: the name holds the earlier file or this one.
    if (!flushed || !closed || std::rename(FWorkPath.c_str(), FFinalPath.c_str()) != 0) {
        Discard();
        return false;
    }
    (void)OsSyncDirectoryOf(FFinalPath);
    ScratchGone(FWorkPath);
    FWorkPath.clear();
    return true;
}

// May be called repeatedly, as the handle and the scratch name are reset. FNoRoom stays, so the
// reason can still be asked after a failed Commit.
void TWholeFile::Discard() {
    if (FHandle != OsInvalidHandle) OsCloseFile(FHandle);
    FHandle = OsInvalidHandle;
    if (!FWorkPath.empty() && OsFileExists(FWorkPath)) OsDeleteFile(FWorkPath);
    if (!FWorkPath.empty()) ScratchGone(FWorkPath);
    FWorkPath.clear();
}
