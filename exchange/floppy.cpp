/*
 * Backs up a data file in numbered pieces over one or more disks and puts such a set together
 * again. A backup gives each disk a marker "DISK<k>.ZLX", a name file and a piece "<base>.<kkk>",
 * and the last one "DISK.END"; a restore relies on these marks to check each disk and to know when
 * to stop. Restored pieces are appended in order to a temporary file, which replaces the data file
 * once it is complete. The entry functions at the end get the drive from FloppyDriveHook and
 * return false without one.
 */
#include "exchange/floppy.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"
#include "exchange/copyprogress.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/vcl/beep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

// The drive stays the property of whoever installs the hook; the entry functions use it and do not
// free it.
TFloppyDrive* (*FloppyDriveHook)() = nullptr;

namespace {

constexpr int MaxDiskTries = 20; // a drive that never gets ready ends the run instead of asking forever

// The cast to unsigned char is required: toupper is undefined for negative values, which umlauts
// have where char is signed.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Pads on the left and does not cut: Digits(7, 3) is "007", Digits(1234, 3) stays "1234".
std::string Digits(int32_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
    return text;
}

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Gives the resolved path with a slash at its end, so that two results can be compared as text;
// empty when the path can't be resolved. realpath allocates its result, hence the free.
std::string RealDir(const std::string& dir) {
    char* real = realpath(dir.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string out = WithSlash(real);
    std::free(real);
    return out;
}

// lstat does not follow symbolic links, so a link is not regular even when it points to a file. On
// false, size is left as it was.
bool IsRegular(const std::string& path, int64_t* size = nullptr) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (size != nullptr) *size = info.st_size;
    return true;
}

// The regular files of a directory, names as stored.
std::vector<std::string> FilesOf(const std::string& dir) {
    // The directory must end in a slash, as names are appended directly. A directory that can't be
    // opened counts as empty.
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (IsRegular(dir + name)) names.push_back(name);
    }
    closedir(d);
    // readdir has no fixed order; sorting makes "the first match" in Find and FirstWithExtension
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// A name of the directory in any case; the exact spelling when there is none.
std::string Find(const std::string& dir, const std::string& name) {
    const std::string wanted = Upper(name);
    for (const std::string& each : FilesOf(dir))
        if (Upper(each) == wanted) return dir + each;
    return dir + name;
}

bool Exists(const std::string& dir, const std::string& name) {
    return IsRegular(Find(dir, name));
}

// Empties an existing file but refuses a symbolic link as the last path component. A failed fsync
// counts as failure, though the file then exists.
bool CreateEmpty(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// write may accept fewer bytes than asked, so the rest is offered again until everything is
// written.
bool WriteAll(int fd, const char* data, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, length - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creating, removing and renaming change the directory, which needs its own fsync to survive a
// crash. Errors are ignored here.
void SyncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    ::close(fd);
}

std::string DataFile(const std::string& base, const char* ext) {
    return OsResolveFileName(DataDirectory + base + ext);
}

// Keeps the number at four digits so that base names keep their length: 42 gives "0042", 12345
// gives "9999", a negative number "0000".
std::string Current4(int32_t number) {
    return Digits(std::clamp<int32_t>(number, 0, 9999), 4);
}

// Directories in which set files must not be deleted: one that can't be resolved, the file system
// root, the data directory and the home directory. Resolved paths are compared, so a link to one
// of them is recognised too.
bool RefusedDirectory(const std::string& root) {
    const std::string real = RealDir(root);
    if (real.empty() || real == "/") return true;
    if (!DataDirectory.empty() && real == RealDir(DataDirectory)) return true;
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != 0 && real == RealDir(home);
}

// ---- preparing a disk for a backup ----
bool SetFilesOn(TFloppyDrive& drive, const std::string& base) {
    for (const std::string& name : FilesOf(drive.Root()))
        if (IsFloppySetFile(name, base)) return true;
    return false;
}

// False when the operator gives up.
bool PrepareDisk(TFloppyDrive& drive, const std::string& base, int64_t dataSize) {
    // Returns true when the drive is ready and holds no file of a set. Apart from a refusal by the
    // operator, a lack of space on a fixed drive or the end of the tries gives false.
    bool askedEmpty = false;
    for (int attempt = 0; attempt < MaxDiskTries; ++attempt) {
        int waits = 0;
        while (!drive.Ready()) {
            // The first wait just asks for a disk; from the second on the operator can cancel.
            // After 20 prompts the next check gives up.
            if (++waits > MaxDiskTries) return false;
            MessageBeep();
            ShowInfo(LangStr("Legen Sie eine Diskette ein und\rbet\xE4tigen Sie dann <ENTER>",
                             "Please insert a new disk\rand press <ENTER>"));
            if (waits >= 2 && AskYesNo(LangStr("Backup abbrechen?", "Cancel Backup?"))) return false;
            drive.DiskChanged();
        }
        // A removable drive skips this test because its file may continue on further disks.
        if (!drive.Removable()) {
            // A directory holds the whole file or nothing of it.
            if (dataSize >= drive.FreeBytes()) {
                ShowInfo(LangStr("Datentr\xE4ger voll!", "Not enough disk space!"));
                return false;
            }
        }
        if (SetFilesOn(drive, base) &&
            AskYesNo(LangStr("Dateien auf Datentr\xE4ger l\xF6schen?", "Remove files from disk?")))
            DeleteFloppySetFiles(drive, base);
        // Looks again instead of relying on the deletion, which may have been declined, refused
        // for this directory or have failed for some file.
        if (!SetFilesOn(drive, base)) return true;
        // The first time the operator is just told to change the disk; later rounds ask whether to
        // quit.
        if (!askedEmpty) {
            askedEmpty = true;
            MessageBeep();
            ShowInfo(LangStr("Legen Sie einen leeren Datentr\xE4ger in das \rLaufwerk!", "Please insert a new disk!"));
        } else if (AskYesNo(LangStr("Datentr\xE4ger ist nicht leer. Wechseln Sie \rden Datentr\xE4ger oder brechen "
                                    "Sie das Backup\rab!  Abbrechen?",
                                    "Drive is not empty. Change the disk or \rquit the Backup! Quit?"))) {
            return false;
        }
        drive.DiskChanged();
    }
    return false;
}

void ShowWriteError() {
    ShowInfo(LangStr("Kann auf Datentr\xE4ger nicht schreiben!", "Disk write error!"));
}

std::string NotFoundText(const std::string& base) {
    return LangStr("Datei " + base + ".DAT nicht gefunden!", "File not found : " + base + ".DAT");
}

// The first name of the drive's root with that extension ("001", "NAM"), or empty.
std::string FirstWithExtension(TFloppyDrive& drive, const std::string& ext) {
    // ext must be given in upper case, since only the file's side is converted. The part after the
    // last dot counts.
    for (const std::string& name : FilesOf(drive.Root())) {
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && Upper(name.substr(dot + 1)) == ext) return name;
    }
    return std::string();
}

} // namespace

TDirectoryDrive::TDirectoryDrive(std::string dir) : Dir(WithSlash(std::move(dir))) {}

// stat follows links, so a link to a directory is accepted as a drive.
bool TDirectoryDrive::Ready() {
    struct stat info {};
    return stat(Dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string TDirectoryDrive::Root() {
    return Dir;
}

int64_t TDirectoryDrive::FreeBytes() {
    struct statvfs info {};
    // A failed query reports no space, which keeps PrepareDisk from starting and ends the writing
    // loop of a backup.
    if (statvfs(Dir.c_str(), &info) != 0) return 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

// Groups 1 to 11 are known; for another number out stays unchanged and the result is false.
bool FloppyGroupOf(int group, TFloppyGroup& out) {
    const int32_t number = CurrentLogbookNumber;
    switch (group) {
    case 1:
        out.Base = LogbookQsoFileName("LB3");
        // The name "LB300000" carries no logbook number, so it is built from the current one:
        // number 12 gives "LB300012".
        if (out.Base.size() == 8 && out.Base.rfind("LB3", 0) == 0 && out.Base.substr(3) == "00000")
            out.Base = "LB30" + Current4(number);
        out.Display = CurrentProject != nullptr ? GetShortStr(CurrentProject->Name, 20) : std::string();
        return true;
    case 2:
        out = {"QVLNOTE", LangStr("LogNotiz", "LogNotes")};
        return true;
    case 3:
        out = {"QV3CBUCH", "Call Liste"};
        return true;
    case 4:
        out = {"QVCNOTE", LangStr("CallNotiz", "CallNotes")};
        return true;
    case 5:
        out = {"DXCC" + Current4(number), "DXCC Award"};
        return true;
    case 6:
        out = {"QVLABELS", "QSL-Label"};
        return true;
    case 7:
        out = {"QV3DOK", LangStr("DOK", "ZIP")};
        return true;
    case 8:
        out = {"QV3CALL", LangStr("Call-Datei", "Call-File")};
        return true;
    case 9:
        out = {"QV3IOTA", "IOTA"};
        return true;
    case 10:
        out = {"QVQSLVIA", "QSLvia"};
        return true;
    case 11:
        out = {"QV3LDK", LangStr("LDK, Gebiete 2", "ZIP")};
        return true;
    default:
        return false;
    }
}

// Names the data file of an older set. The group numbers do not match those of FloppyGroupOf, and
// group 4 has no older set.
bool OlderFloppyBaseName(int group, TFloppyDrive& drive, std::string& base) {
    switch (group) {
    case 1:
    case 2:
        // The number in the name is unknown, so "LB990001" to "LB990100" are tried until the drive
        // holds a first piece. Without a match the last name stays, and the restore then asks for
        // its disk.
        for (int n = 1; n <= 100; ++n) {
            base = "LB99" + Digits(n, 4);
            if (Exists(drive.Root(), base + ".001")) return true;
        }
        return true; // the last name tried
    case 3:
        base = "ZLX23002";
        return true;
    case 5:
        base = "QVCNOTE";
        return true;
    case 6:
        base = "QVLNOTE";
        return true;
    case 7:
        base = "QVQSLVIA";
        return true;
    case 8:
        base = "QVDOK";
        return true;
    case 9:
        base = "QVIOTA";
        return true;
    case 10:
        base = "QVCALL";
        return true;
    case 11:
        base = "QVCBUCH";
        return true;
    default:
        return false;
    }
}

// Makes a display name usable as a file name: "A/B:C" becomes "A_B_C" and ".log" becomes "log".
// Leading dots go because they would hide the file, and the result is never empty.
std::string SafeNamComponent(const std::string& displayName) {
    std::string out;
    for (char c : displayName) {
        const auto u = static_cast<unsigned char>(c);
        const bool bad = u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                         c == '<' || c == '>' || c == '|';
        out += bad ? '_' : c;
    }
    out = TrimWhite(out);
    while (!out.empty() && out.front() == '.')
        out.erase(0, 1);
    if (out.empty()) out = "_";
    return out;
}

// Decides what DeleteFloppySetFiles removes, so any widening here deletes more. Markers and name
// files match whatever their base; numbered pieces must carry the given one.
bool IsFloppySetFile(const std::string& name, const std::string& base) {
    const std::string u = Upper(name);
    if (u == "DISK.END") return true;
    // Eight characters are "DISK" plus ".ZLX", so a longer name has something in between:
    // "DISK12.ZLX" leaves "12", which must be all digits.
    if (u.size() > 8 && u.rfind("DISK", 0) == 0 && u.compare(u.size() - 4, 4, ".ZLX") == 0) {
        const std::string k = u.substr(4, u.size() - 8);
        return !k.empty() && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    if (u.size() > 4 && u.compare(u.size() - 4, 4, ".NAM") == 0) return true;
    const std::string b = Upper(base);
    // The length fixes the extension at three characters: for "LB300012" just twelve-character
    // names such as "LB300012.001" pass.
    if (!b.empty() && u.size() == b.size() + 4 && u.rfind(b + ".", 0) == 0) {
        const std::string k = u.substr(b.size() + 1);
        return std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return false;
}

// False means the directory was refused. True does not promise that every file is gone, so the
// caller has to look again.
bool DeleteFloppySetFiles(TFloppyDrive& drive, const std::string& base) {
    const std::string root = drive.Root();
    if (RefusedDirectory(root)) return false;
    for (const std::string& name : FilesOf(root))
        if (IsFloppySetFile(name, base)) (void)unlink((root + name).c_str());
    SyncDir(root);
    return true;
}

// Returns true once "DISK.END" is on the last disk. The source stays open across all disks, and
// its read position carries the backup from one piece to the next.
bool BackupToFloppy(int group, TFloppyDrive& drive) {
    TFloppyGroup names;
    if (!FloppyGroupOf(group, names)) return false;
    const std::string dataPath = DataFile(names.Base, ".DAT");
    int64_t dataSize = 0;
    if (!IsRegular(dataPath, &dataSize)) {
        ShowInfo(NotFoundText(names.Base));
        return false;
    }
    const int in = ::open(dataPath.c_str(), O_RDONLY | O_CLOEXEC);
    // An empty file is not backed up; AppendPiece would reject its empty piece on restore.
    if (in < 0 || dataSize == 0) {
        if (in >= 0) ::close(in);
        ShowInfo(LangStr("Nicht gen\xFCgend Speicher verf\xFCgbar!", "Not enough memory!"));
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[FloppyBlockSize]);
    std::unique_ptr<TCopyProgress> progress = OpenCopyProgress(
        {true, " Backup ", LangStr("Sichern der Datei", "Save file"), names.Base + " (" + names.Display + ")",
         LangStr("nach", "to"), Utf8ToCp1252(drive.Root())});
    // The display name is in code page 1252 and is converted for the file system after the
    // cleaning, which works byte by byte.
    const std::string nam = Cp1252ToUtf8(SafeNamComponent(names.Display)) + ".NAM";
    bool done = false;
    bool ok = false;
    std::string root;
    // The piece number must fit a three-digit extension, which limits a set to 999 disks.
    for (int k = 1; k <= 999 && !done; ++k) {
        if (k > 1)
            ShowInfo(LangStr("Legen Sie eine weitere Diskette\rein und bet\xE4tigen Sie dann <ENTER>",
                             "Please insert a new disk\rand press <ENTER>"));
        if (k > 1) drive.DiskChanged();
        if (!PrepareDisk(drive, names.Base, dataSize)) break;
        // Asked for again on each round, since changing the disk may change the root.
        root = drive.Root();
        // WaitForDisk looks for this marker to tell the disks of a set apart.
        if (!CreateEmpty(root + "DISK" + std::to_string(k) + ".ZLX")) {
            ShowWriteError();
            break;
        }
        (void)CreateEmpty(root + nam);
        const std::string piece = root + names.Base + "." + Digits(k, 3);
        const int out = ::open(piece.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (out < 0) break;
        bool failed = false;
        // Checked before each read, so that a block is taken from the source only when it fits
        // with room to spare. When space runs low the loop ends, and the next round goes on with a
        // new disk.
        while (drive.FreeBytes() > FloppyBlockSize + 256) {
            const ssize_t n = ::read(in, buffer.get(), FloppyBlockSize);
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0) {
                done = true;
                break;
            }
            if (!WriteAll(out, buffer.get(), static_cast<size_t>(n))) {
                failed = true;
                break;
            }
            if (progress) progress->Step();
        }
        // A piece that ended exactly with the file is the last one.
        if (!done && !failed) {
            // Covers a disk that fills up just as the last byte is written, before read could
            // report the end. Otherwise one more disk would get an empty piece, which a restore
            // rejects.
            const off_t position = lseek(in, 0, SEEK_CUR);
            if (position >= dataSize) done = true;
        }
        // The piece must be on the disk before "DISK.END" declares the set complete.
        failed = failed || fsync(out) != 0;
        ::close(out);
        if (failed) break;
        if (done) {
            if (!CreateEmpty(root + "DISK.END")) {
                ShowWriteError();
                break;
            }
            SyncDir(root);
            ok = true;
        }
    }
    ::close(in);
    progress.reset();
    if (ok) {
        MessageBeep();
        ShowInfo(LangStr("Dateisicherung beendet", "Backup successful"));
    }
    return ok;
}

namespace {

// Pads with blanks for the messages: 7 becomes two blanks and "7".
std::string DiskNumber3(int k) {
    std::string text = std::to_string(k);
    if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
    return text;
}

// False when the operator gives up.
bool WaitForDisk(TFloppyDrive& drive, const std::string& piece, int k) {
    // A disk is accepted when both its marker and its piece are there, so a wrong disk number or
    // another set is turned away. The first miss shows a request, later ones offer to quit, and 20
    // misses end the wait.
    bool shown = false;
    for (int attempt = 0; attempt < MaxDiskTries; ++attempt) {
        if (drive.Ready() && Exists(drive.Root(), "DISK" + std::to_string(k) + ".ZLX") &&
            Exists(drive.Root(), piece + "." + Digits(k, 3)))
            return true;
        if (!shown) {
            shown = true;
            ShowInfo("Legen Sie Datentr\xE4ger " + DiskNumber3(k) + " in das \rLaufwerk!");
        } else if (AskYesNo("Datentr\xE4ger ist nicht g\xFCltig. Legen Sie den\rDatentr\xE4ger " + DiskNumber3(k) +
                            " ein oder brechen Sie Restore\rab!  Abbrechen?")) {
            return false;
        }
        drive.DiskChanged();
    }
    return false;
}

// An older set is read without a window of its own: the bar of the window that asked for it shows
// the copied share of each piece in 27 steps.
class TBarCopyProgress final : public TCopyProgress {
public:
    explicit TBarCopyProgress(TProgressBarControl& bar) : Bar(bar) {
        Bar.SetMin(0);
        Bar.SetMax(27);
        Bar.SetPosition(0);
    }
    // Each new piece starts the bar at zero again.
    void SetFileText(const std::string&) override { Bar.SetPosition(0); }
    // AppendPiece falls back to single steps when the size of a piece is unknown; the bar then
    // stays where it is.
    void Step() override {}
    // Whole-number scaling: 50 percent gives 13 and 100 percent gives 27.
    void SetPercent(int percent) override { Bar.SetPosition(percent * 27 / 100); }

private:
    TProgressBarControl& Bar;
};

// share: the progress shows the copied share of the piece, else it steps once per block.
bool AppendPiece(const std::string& path, int out, char* buffer, TCopyProgress* progress, bool share) {
    // Writes at the current position of out, so calls in disk order join the pieces. The buffer
    // must hold FloppyBlockSize bytes.
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat piece {};
    // The size serves the progress alone; copying runs until read reports the end.
    const int64_t size = fstat(in, &piece) == 0 ? piece.st_size : 0;
    int64_t total = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, FloppyBlockSize);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
        total += n;
        // The cap at 100 covers a file that grows while it is read.
        if (progress != nullptr && share && size > 0)
            progress->SetPercent(static_cast<int>(std::min<int64_t>(100, total * 100 / size)));
        else if (progress != nullptr)
            progress->Step();
    }
    ::close(in);
    // A piece without content counts as a failure, so a blank file can't pass for part of the set.
    return ok && total > 0;
}

} // namespace

// base names the data file to replace and piece the files on the disks; they differ when the
// operator accepts a set from another logbook. nameOut is filled for an older set, even if the
// copying fails later, and stays empty otherwise.
bool RestoreFromFloppy(int group, bool current, std::string& nameOut, size_t maxLength, TFloppyDrive& drive) {
    nameOut.clear();
    std::string base;
    std::string piece;
    if (current) {
        TFloppyGroup names;
        if (!FloppyGroupOf(group, names)) return false;
        base = names.Base;
        piece = base;
        if (group == 1) {
            if (base.rfind("LB30", 0) != 0) {
                ShowInfo("\xDC"
                         "ber diese Funktion k\xF6nnen nur Quorvante 3-Logb\xFC"
                         "cher eingelesen werden.F\xFCr Quorvante 2 und Zalix-Disketten nutzen Sie <Logbuch - "
                         "Logbuchimport - anderes Logbuch - Disketten>.");
                return false;
            }
            const std::string first = FirstWithExtension(drive, "001");
            // With no first piece on the drive there is nothing to compare, and WaitForDisk asks
            // for the disk later.
            if (!first.empty()) {
                // Takes the part before the first dot, at most 8 characters: "LB300007.001" gives
                // "LB300007".
                const std::string setName = first.substr(0, std::min<size_t>(8, first.find('.')));
                if (Upper(setName) != Upper(base)) {
                    std::string namFile = FirstWithExtension(drive, "NAM");
                    if (namFile.size() > 4) namFile.resize(namFile.size() - 4);
                    if (!AskYesNo("Die Dateinamen der aktuellen Logbuchdatei \"" + names.Display.substr(0, 63) +
                                  "\" (" + base + ") und der Disketten-Backupdatei \"" + Utf8ToCp1252(namFile) +
                                  "\" (" + setName + ") stimmen nicht \xFC"
                                                     "berein. \r\nBackup trotzdem fortsetzen?"))
                        return false;
                    // From here the disks are read under their own name: "LB300007.001" and its
                    // successors go into "LB300012.DAT" if that is the current logbook.
                    piece = setName;
                }
            }
        }
        // A restore of a current group replaces an existing data file and does not create one; an
        // older set may create its file.
        if (!IsRegular(DataFile(base, ".DAT"))) {
            ShowInfo(NotFoundText(base));
            return false;
        }
    } else {
        if (!OlderFloppyBaseName(group, drive, base)) return false;
        piece = base;
        nameOut = base.substr(0, maxLength);
    }
    // Everything goes into a temporary file first; the data file is replaced only when it is whole.
    const std::string temp = DataDirectory + base + ".RS$";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        ShowInfo("Nicht gen\xFCgend Speicher verf\xFCgbar!");
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[FloppyBlockSize]);
    std::unique_ptr<TCopyProgress> progress;
    if (!current) {
        // Without a bar progress stays null, and the copying runs without display.
        if (TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr)
            progress = std::make_unique<TBarCopyProgress>(*bar);
    } else {
        TFloppyGroup names;
        FloppyGroupOf(group, names);
        progress = OpenCopyProgress({true, " Restore ", LangStr("Zur\xFC" "cklesen der Datei", "Restore file"),
                                     piece + " (" + names.Display + ")", LangStr("von", "from"),
                                     Utf8ToCp1252(drive.Root())});
    }
    bool ok = false;
    for (int k = 1; k <= 999; ++k) {
        // The number of disks is not known beforehand; the loop ends at the disk that holds
        // "DISK.END". Any earlier exit leaves ok false.
        if (!WaitForDisk(drive, piece, k)) break;
        const std::string pieceName = piece + "." + Digits(k, 3);
        if (progress) progress->SetFileText(pieceName);
        // Find supplies the spelling on the disk, which may differ in case from pieceName.
        if (!AppendPiece(Find(drive.Root(), pieceName), out, buffer.get(), progress.get(), !current)) break;
        if (Exists(drive.Root(), "DISK.END")) {
            ok = true;
            break;
        }
        drive.DiskChanged();
    }
    // The content must reach the disk before the rename, or a crash could leave the data file's
    // name on incomplete data.
    ok = ok && fsync(out) == 0;
    ::close(out);
    progress.reset();
    // Up to this point the data file is untouched, so removing the temporary file undoes
    // everything.
    if (!ok) {
        (void)unlink(temp.c_str());
        ShowInfo("Restore gescheitert!");
        return false;
    }
    const std::string dat = DataFile(base, ".DAT");
    const std::string alt = DataDirectory + base + ".ALT";
    if (IsRegular(dat)) {
        // The previous file stays as ".ALT" (a hard link, so the data file never goes missing).
        (void)unlink(DataFile(base, ".ALT").c_str());
        // link fails if the target exists, hence the removal of an older ".ALT" before it. Both
        // names then lead to the same content, and the rename below detaches just the ".DAT" name.
        // If no link can be made, the restore stops with the data file unchanged.
        if (::link(dat.c_str(), alt.c_str()) != 0) {
            (void)unlink(temp.c_str());
            ShowInfo("Kann " + base + ".DAT nicht sichern!");
            ShowInfo("Restore gescheitert!");
            return false;
        }
        ShowInfo("Bisherige Datei als" + base + ".ALT gesichert!");
    }
    // The index goes first: a data file without one is rebuilt whole when it opens.
    (void)unlink(DataFile(base, ".IX").c_str());
    // Makes the removal of the index durable before the rename; otherwise a crash could leave the
    // old index beside the new data.
    SyncDir(DataDirectory);
    // The temporary file was created in the data directory, so the rename swaps the file in one
    // step and no half-written state can be seen. If it fails, the old data stays and its index is
    // rebuilt.
    if (::rename(temp.c_str(), dat.c_str()) != 0) {
        (void)unlink(temp.c_str());
        ShowInfo("Restore gescheitert!");
        return false;
    }
    SyncDir(DataDirectory);
    ShowInfo("Zur\xFC"
             "cklesen beendet");
    return true;
}

// Without a hook or a drive this returns false and shows no message.
bool BackupToFloppyEntry(uint8_t group) {
    TFloppyDrive* drive = FloppyDriveHook != nullptr ? FloppyDriveHook() : nullptr;
    return drive != nullptr && BackupToFloppy(group, *drive);
}

// Any current value other than 0 selects the current data file, and nameOut is limited to 255
// characters.
bool RestoreFromFloppyEntry(uint8_t group, uint8_t current, std::string& nameOut) {
    TFloppyDrive* drive = FloppyDriveHook != nullptr ? FloppyDriveHook() : nullptr;
    return drive != nullptr && RestoreFromFloppy(group, current != 0, nameOut, 255, *drive);
}
