/*
 * Saves the data files of the current logbook into a backup folder and brings them back, one base
 * name at a time. Both directions go through CopyWhole into a ".BU$" scratch file beside the
 * target, which is then renamed over it, so a broken copy does not touch the file already there. A
 * backup run keeps a mark file while it works; if the program dies meanwhile,
 * CheckUnfinishedAutobackup finds the mark, removes the scratch files named in it and tells the
 * user. The ClosingFiles entries wrap both runs so that the data files are closed during the
 * copying and opened again afterwards.
 */
#include "exchange/autobackup.h"

#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "engine/dbfile.h"
#include "exchange/copyprogress.h"
#include "exchange/noroom.h"
#include "exchange/oldinstallcopy.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/os/oswholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t CopyBlock = 30000;
// Counted in 128-byte units: 8024 * 128 = 1027072 bytes. From this size on, an unforced run does
// not replace a backup with a smaller data file.
constexpr int64_t ProtectedUnits = 8024;

// Rounds down, so a file of 127 bytes gives 0, the same as a missing one. Callers that must tell
// these apart look at st_size themselves.
int64_t Units128(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size / 128;
}

// Joined without a separator: DataDirectory has to end in a slash.
std::string DataFile(const std::string& base, const char* ext) {
    return OsResolveFileName(DataDirectory + base + ext);
}

// A rename or unlink is only sure to outlast a power cut once the directory itself is synced. This
// is best effort: failures are ignored.
void SyncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}

// Copies the whole file; the target is created anew. False on any failure, and then the target is
// gone again: a copy that did not come whole leaves no scratch file. noRoom tells a full disk.
bool CopyWhole(const std::string& from, const std::string& to, bool& createFailed, bool restore,
               bool& noRoom) {
    createFailed = false;
    noRoom = false;
    // The data file is read past the program's own hold on it, as it may still be open.
    const int in = OsOpenRegularForReading(from);
    if (in < 0) return false;
    struct stat source {};
    // Serves the percentage only; with 0 the copy still runs, just without progress steps.
    const int64_t size = fstat(in, &source) == 0 ? source.st_size : 0;
    int32_t out = OsInvalidHandle;
    if (!OsCreateFile(to, out)) {
        noRoom = OsLastError() == OsErrDiskFull;
        ::close(in);
        // Set only when the source could be opened but the target not made; an unreadable source
        // returns false with createFailed still false.
        createFailed = true;
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[CopyBlock]);
    std::unique_ptr<TCopyProgress> progress = OpenCopyProgress(
        {false, " Backup ",
         restore ? LangStr("Restore der Logbuch-Datei", "Restore logbook file")
                 : LangStr("Sichern der Logbuch-Datei", "Save logbook file")});
    bool ok = true;
    int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.get(), CopyBlock);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        uint32_t done = 0;
        // A short write counts as a failure too, as the offset of the next block relies on all n
        // bytes being there.
        if (!OsWriteAt(out, total, buffer.get(), static_cast<uint32_t>(n), done) || done != static_cast<uint32_t>(n)) {
            noRoom = OsLastError() == OsErrDiskFull;
            ok = false;
            break;
        }
        total += n;
        // Capped because the source may grow while it is read, which would take the value past
        // 100.
        if (progress && size > 0) progress->SetPercent(static_cast<int>(std::min<int64_t>(100, total * 100 / size)));
    }
    // Flushed before the caller renames the copy over the good file; otherwise the new name could
    // reach the disk before its contents.
    if (ok && total > 0 && !OsFlushFile(out)) {
        noRoom = OsLastError() == OsErrDiskFull;
        ok = false;
    }
    // An empty source gives no copy, so nothing is ever replaced by an empty file.
    ok = ok && total > 0;
    OsCloseFile(out);
    ::close(in);
    if (!ok) OsDeleteFile(to);
    return ok;
}

} // namespace

// Falls back to the data directory when no path is set. The result ends in a slash, as callers
// append the file name directly.
std::string AutobackupDir() {
    std::string dir = AutobackupPath.empty() ? DataDirectory : AutobackupPath;
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The logbook must stay first: RunAutobackup and RunAutorestore treat entry 0 as the one that
// decides. The number is cut to four digits and padded: 12 gives "DXCC0012", 12345 gives
// "DXCC2345", a negative one "DXCC0000". The modulo also keeps 4 - size from going below zero.
std::vector<std::string> AutobackupBaseNames() {
    std::string logbook = LogbookQsoFileName("LB3");
    std::string number = std::to_string(std::max<int32_t>(0, CurrentLogbookNumber) % 10000);
    number.insert(0, 4 - number.size(), '0');
    return {logbook, "QV3CBUCH", "QVCNOTE", "QVLNOTE", "DXCC" + number, "QVQSLVIA", "QVLABELS"};
}

TAutobackupOutcome AutobackupGroup(const std::string& base, bool forced, bool* noRoom) {
    if (noRoom != nullptr) *noRoom = false;
    const std::string data = DataFile(base, ".DAT");
    const int64_t size = Units128(data);
    struct stat info {};
    // Missing or empty data is no failure: the group is skipped and its earlier backup stays.
    if (stat(data.c_str(), &info) != 0 || info.st_size == 0) return TAutobackupOutcome::Skipped;
    const std::string dir = AutobackupDir();
    const std::string bup = OsResolveFileName(dir + base + ".BUP");
    const int64_t backup = Units128(bup);
    // Guards a large backup against data that has shrunk. With a backup of 9000 units, data of
    // 8999 is skipped and data of 9000 is copied; a backup of 8000 units is replaced whatever the
    // data size.
    if (!forced && backup >= ProtectedUnits && size < backup) return TAutobackupOutcome::Skipped;
    const std::string temp = dir + base + ".BU$";
    bool createFailed = false, full = false;
    if (!CopyWhole(data, temp, createFailed, false, full)) {
        if (noRoom != nullptr) *noRoom = full;
        // The previous copy stays, and the partial one is gone.
        return createFailed ? TAutobackupOutcome::CreateFailed : TAutobackupOutcome::Failed;
    }
    // rename replaces the previous copy in one step: there is always a whole ".BUP".
    if (::rename(temp.c_str(), (dir + base + ".BUP").c_str()) != 0) {
        (void)unlink(temp.c_str());
        return TAutobackupOutcome::Failed;
    }
    // The old backup may have been resolved to a different path, which the rename did not replace.
    // It goes only now that the new one is in place.
    if (bup != dir + base + ".BUP") (void)unlink(bup.c_str());
    SyncDir(dir);
    return TAutobackupOutcome::Done;
}

// False when there is no backup with contents; the current data and index are then untouched.
bool AutorestoreGroup(const std::string& base) {
    const std::string bup = OsResolveFileName(AutobackupDir() + base + ".BUP");
    struct stat info {};
    if (stat(bup.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return false;
    // Made in the data directory, not beside the backup, because rename cannot cross file systems.
    const std::string temp = DataDirectory + base + ".BU$";
    bool createFailed = false, noRoom = false;
    if (!CopyWhole(bup, temp, createFailed, true, noRoom)) {
        (void)unlink(temp.c_str());
        return false;
    }
    const std::string data = DataFile(base, ".DAT");
    // The index goes first: until the data file is replaced, the old one is rebuilt whole.
    (void)unlink(DataFile(base, ".IX").c_str());
    // Puts the index removal on disk before the rename, so that a crash cannot leave restored data
    // beside the index of the old data.
    SyncDir(DataDirectory);
    if (::rename(temp.c_str(), data.c_str()) != 0) {
        (void)unlink(temp.c_str());
        return false;
    }
    SyncDir(DataDirectory);
    return true;
}

// The text is built in code page 1252, hence the converted folder name and the \x escapes. With
// createFailed the list of files is not used.
std::string AutobackupFailureText(const std::vector<std::string>& notSaved, bool createFailed, bool noRoom) {
    const std::string dir = Utf8ToCp1252(AutobackupDir());
    std::string files;
    for (const std::string& base : notSaved)
        files += (files.empty() ? "" : ", ") + base + ".DAT";
    const std::string room = noRoom ? NoRoomOnDiskText(AutobackupDir()) + "\r\n" : std::string();
    if (createFailed)
        return "Autobackup-Dateien k\xF6nnen nicht angelegt werden (" + dir + ").\r\n" + room +
               LangStr("Die bisherigen Autobackup-Dateien bleiben unver\xE4ndert.",
                       "The earlier autobackup files stay as they were.");
    return LangStr("Autobackup nicht erfolgreich!", "Autobackup not successful!") + "\r\n" + room +
           LangStr("Nicht gesichert nach " + dir + ": " + files +
                       ".\r\nDie bisherigen Autobackup-Dateien dieser Daten bleiben unver\xE4ndert.",
                   "Not saved into " + dir + ": " + files +
                       ".\r\nThe earlier autobackup files of these data stay as they were.");
}

const char* const AutobackupMarkName = "QVAUTOBU.RUN";

namespace {

std::string AutobackupMarkPath() {
    return DataDirectory + AutobackupMarkName;
}

// The mark of a run: lines appended and synced, each before what it names is begun.
class TAutobackupMark {
public:
    // O_TRUNC drops what an earlier run left. The folder becomes the first line, which
    // CheckUnfinishedAutobackup relies on; the directory sync makes the new file itself lasting.
    explicit TAutobackupMark(const std::string& folder) {
        Fd = ::open(AutobackupMarkPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        Append(folder);
        SyncDir(DataDirectory);
    }
    void Append(const std::string& line) {
        // Without a mark file the backup still runs; it just cannot be reported if it is cut off.
        if (Fd < 0) return;
        const std::string text = line + "\n";
        if (::write(Fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) (void)fsync(Fd);
    }
    // Runs on every normal return of RunAutobackup, failed ones included, so a mark left behind
    // means the process ended in the middle.
    ~TAutobackupMark() {
        if (Fd >= 0) ::close(Fd);
        (void)unlink(AutobackupMarkPath().c_str());
        SyncDir(DataDirectory);
    }
    // A copy would close the descriptor twice and remove the mark while the run goes on.
    TAutobackupMark(const TAutobackupMark&) = delete;
    TAutobackupMark& operator=(const TAutobackupMark&) = delete;

private:
    int Fd = -1;
};

} // namespace

// True also when the user declines and when groups were skipped; false means that at least one
// group could not be saved and a message was shown.
bool RunAutobackup(bool noQuestion, bool forced) {
    if (!noQuestion && !AskYesNo(LangStr("Autobackup durchf\xFChren?", "Start autobackup?"))) return true;
    const std::vector<std::string> bases = AutobackupBaseNames();
    std::vector<std::string> notSaved;
    bool noRoom = false;
    TAutobackupMark mark(AutobackupDir());
    for (size_t i = 0; i < bases.size(); ++i) {
        bool full = false;
        mark.Append(AutobackupDir() + bases[i] + ".BU$");
        const TAutobackupOutcome outcome = AutobackupGroup(bases[i], forced, &full);
        noRoom = noRoom || full;
        // If not even the first file can be created, the run stops instead of trying the rest.
        // Create failures further on are collected like other failures.
        if (outcome == TAutobackupOutcome::CreateFailed && i == 0) {
            ShowInfo(AutobackupFailureText({bases[0]}, true, noRoom));
            return false;
        }
        if (outcome == TAutobackupOutcome::Failed || outcome == TAutobackupOutcome::CreateFailed)
            notSaved.push_back(bases[i]);
    }
    if (notSaved.empty()) return true;
    ShowInfo(AutobackupFailureText(notSaved, false, noRoom));
    return false;
}

// Must not be called while a run is going on, as it would delete the scratch file being written.
// Scratch files of finished groups were already renamed, so their unlink finds nothing.
void CheckUnfinishedAutobackup() {
    std::vector<std::string> lines;
    if (!OsReadEndedLines(AutobackupMarkPath(), lines)) return;
    // The copy being written when the run was cut is no autobackup: the ".BUP" beside it is.
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() > 4 && lines[i].compare(lines[i].size() - 4, 4, ".BU$") == 0)
            (void)unlink(lines[i].c_str());
    (void)unlink(AutobackupMarkPath().c_str());
    SyncDir(DataDirectory);
    // The run was cut before the folder was written down, so there is nothing to name in a
    // message.
    if (lines.empty()) return;
    const std::string folder = Utf8ToCp1252(lines[0]);
    ShowInfo(LangStr("Das Autobackup nach " + folder +
                         " wurde nicht beendet.\r\n"
                         "Die Autobackup-Dateien dort sind vollst\xE4ndig, aber nicht alle auf dem neuesten "
                         "Stand.\r\nBitte f\xFChren Sie das Autobackup erneut durch.",
                     "The autobackup into " + folder +
                         " did not finish.\r\nThe autobackup files there are whole, but not all of them are "
                         "up to date.\r\nPlease run the autobackup again."));
}

bool RunAutorestore() {
    if (!AskYesNo(LangStr("Autorestore durchf\xFChren?", "Start autorestore?"))) return false;
    const std::vector<std::string> bases = AutobackupBaseNames();
    // The logbook alone decides success. The other groups are tried only after it, and their
    // results are dropped, as a group may have no backup.
    const bool ok = AutorestoreGroup(bases[0]);
    if (ok) {
        for (size_t i = 1; i < bases.size(); ++i)
            (void)AutorestoreGroup(bases[i]);
        ShowInfo(LangStr("Autorestore erfolgreich!", "Autorestore succesful!"));
    } else {
        ShowInfo(LangStr("Autorestore nicht erfolgreich!", "Autorestore not succesful!"));
    }
    // Done after a failed restore as well, since AutorestoreGroup may have removed the index
    // before its rename failed.
    if (OpenQsoFile(1, 1)) {
        FirstQsoBySort(1, 1, 1);
        DbShellStatus = 0;
        CloseQsoFile(1, 1);
    }
    return ok;
}

namespace {

// Closes the logbook file as often as it was opened and counts it: with three users it closes
// three times, calls run, then opens three times. The files must be closed because a handle held
// across the rename would go on using the replaced file. The limit of 256 ends the loop if
// LogbookFile does not become null.
template <typename F> void WithFilesClosed(F run) {
    int logbookUsers = 0;
    while (LogbookFile != nullptr && logbookUsers < 256) {
        CloseLogbookQsoFile();
        ++logbookUsers;
    }
    if (CloseDataFilesHook != nullptr) CloseDataFilesHook();
    run();
    if (OpenDataFilesHook != nullptr) OpenDataFilesHook();
    for (int i = 0; i < logbookUsers; ++i)
        OpenLogbookQsoFile();
}

} // namespace

bool RunAutobackupClosingFiles(bool noQuestion, int force) {
    bool whole = true;
    WithFilesClosed([&] { whole = RunAutobackup(noQuestion, force != 0); });
    return whole;
}

// The result can be dropped because RunAutorestore has already told the user.
void RunAutorestoreClosingFiles() {
    WithFilesClosed([] { (void)RunAutorestore(); });
}
