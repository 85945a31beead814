// Copy of an older installation's data files into the data directory.
#include "exchange/oldinstallcopy.h"

#include "core/messages.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "engine/dberror.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

// Copies the data files of an older installation into the data directory, giving them the names
// used here. Two public entry points, one per family of sources, hand a naming rule to
// CopyInstallation, which asks the rule for a target name per source file and passes over files
// that get an empty one. The current logbook and the other data files are closed before the first
// copy and opened again at the very end; follow-up work on the copied tables and the index rebuild
// happen in between. Files that may hold data entered here are guarded: an existing one is
// replaced only after a question, and its index is built anew. Results are collected in one tally,
// and copy errors are shown as they occur.
void (*CloseDataFilesHook)() = nullptr;
void (*OpenDataFilesHook)() = nullptr;

namespace {

constexpr uint32_t CopyBlockSize = 30000;
constexpr int CopyProgressMax = 27;

// Changes only the letters a to z, independent of the locale, so the bytes of UTF-8 characters in
// a file name pass through untouched.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The name's extension in upper case, "" without one.
std::string UpperExtension(const std::string& upperName) {
    const size_t dot = upperName.rfind('.');
    return dot == std::string::npos ? std::string() : upperName.substr(dot + 1);
}

// Cuts at the last dot, so "QVLK0012.DAT" gives "QVLK0012"; a name without a dot comes back whole.
std::string BaseName(const std::string& upperName) {
    const size_t dot = upperName.rfind('.');
    return dot == std::string::npos ? upperName : upperName.substr(0, dot);
}

// A path as the messages show it (file names are UTF-8 on this system, texts Windows-1252).
std::string ShownPath(const std::string& path) {
    return Utf8ToCp1252(path);
}

// Both hooks and the controls they return may be null; progress is then simply not shown. The
// position is the copied share of 27 steps: 30000 of 60000 bytes give 13.5, which rounds to 14 in
// the default rounding mode.
void ShowCopyProgress(const std::string& path, int64_t done, int64_t size) {
    if (GetProgressLabel != nullptr) {
        if (TProgressLabelControl* label = GetProgressLabel()) {
            label->SetCaption(ShownPath(path));
            label->Repaint();
        }
    }
    if (GetProgressBar != nullptr) {
        if (TProgressBarControl* bar = GetProgressBar()) {
            bar->SetMax(CopyProgressMax);
            const double part =
                size > 0 ? static_cast<double>(done) * CopyProgressMax / static_cast<double>(size) : 0;
            bar->SetPosition(std::min<int32_t>(CopyProgressMax, static_cast<int32_t>(std::nearbyint(part))));
        }
    }
}

// Resolves links and dot segments even if the tail of the path does not exist. If the file system
// reports an error, a purely textual clean-up has to do.
std::filesystem::path Canonical(const std::string& dir) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::path(dir), error);
    if (error) return std::filesystem::path(dir).lexically_normal();
    return path;
}

// A trailing slash survives canonicalisation, and DataDirectory carries one because file names are
// appended to it directly. Slashes are therefore stripped before the comparison, down to a single
// character so that the root "/" stays itself.
bool SameDirectory(const std::string& a, const std::string& b) {
    std::filesystem::path left = Canonical(a), right = Canonical(b);
    std::string l = left.string(), r = right.string();
    while (l.size() > 1 && l.back() == '/')
        l.pop_back();
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return l == r;
}

// Removes blanks and control characters at both ends. The cast to unsigned char matters: with a
// signed char, bytes from 0x80 up would be negative, count as blanks and be cut off a path with
// umlauts.
std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// Name feeds the naming rules, Path opens the source.
struct TSourceEntry {
    std::string Name;
    std::string Path;
};

// The regular files of the directory; an empty one is reported when its copy is tried.
std::vector<TSourceEntry> RegularFiles(const std::string& dir) {
    std::vector<TSourceEntry> files;
    // The error-code overloads keep the file system from throwing: a missing or unreadable
    // directory yields an empty list, and an entry whose type cannot be read is passed over.
    std::error_code error;
    for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError) || statError) continue;
        files.push_back({it->path().filename().string(), it->path().string()});
    }
    // Directory order is unspecified; sorting by name makes the sequence of copies and questions
    // repeatable.
    std::sort(files.begin(), files.end(),
              [](const TSourceEntry& a, const TSourceEntry& b) { return a.Name < b.Name; });
    return files;
}

// Replaces an existing guarded file after the operator agreed: the data file and its index are kept
// with ".ALT" appended. False when the operator declined or the old file could not be moved aside.
bool SetGuardedTargetAside(const std::string& targetName) {
    const std::string base = BaseName(targetName);
    const std::string dataPath = OsResolveFileName(DataDirectory + base + ".DAT");
    const std::string indexPath = OsResolveFileName(DataDirectory + base + ".IX");
    // A leftover index without its data file also leads to the question; only when neither exists
    // does the copy go ahead unasked.
    if (!OsFileExists(dataPath) && !OsFileExists(indexPath)) return true;
    if (!AskYesNo(LangStr("Die Datei " + base +
                              ".DAT ist bereits vorhanden."
                              "\r\n"
                              "Soll sie durch die Datei der "
                              "\xE4lteren Installation ersetzt werden?"
                              "\r\n"
                              "Die bisherige Datei bleibt als " +
                              base + ".DAT.ALT erhalten.",
                          "The file " + base +
                              ".DAT exists already."
                              "\r\n"
                              "Replace it with the file of the "
                              "older installation?"
                              "\r\n"
                              "The present file is kept as " +
                              base + ".DAT.ALT.")))
        return false;
    // The index moves along with the data file, as it describes the records of the old data and
    // not those about to arrive.
    for (const std::string& path : {dataPath, indexPath}) {
        if (!OsFileExists(path)) continue;
        const std::string alt = path + ".ALT";
        // Clears the way for the rename, so only the most recently replaced file is kept as
        // ".ALT".
        if (OsFileExists(alt)) OsDeleteFile(alt);
        if (!OsRenameFile(path, alt)) {
            ShowInfo(LangStr(" Fehler beim Kopieren von "
                             "\r" +
                                 ShownPath(path),
                             " Copyerror "
                             "\r" +
                                 ShownPath(path)));
            return false;
        }
    }
    return true;
}

// The data files to close around the copy: the current logbook completely, then all others.
bool CloseForCopy() {
    const bool logbookOpen = QsoFileHandle(1, 1) != nullptr;
    // The logbook can be open for several users, so closing repeats until the handle is gone; the
    // limit of 16 keeps the loop finite if it never goes.
    for (int guard = 0; guard < 16 && QsoFileHandle(1, 1) != nullptr; ++guard)
        CloseQsoFile(1, 1);
    if (CurrentProject != nullptr) CurrentLogbookNumber = CurrentProject->ProjectNumber;
    if (CloseDataFilesHook != nullptr) CloseDataFilesHook();
    return logbookOpen;
}

// Undoes CloseForCopy in reverse order: the general data files first, then the logbook, and that
// only if it was open before.
void ReopenAfterCopy(bool logbookOpen) {
    if (OpenDataFilesHook != nullptr) OpenDataFilesHook();
    if (logbookOpen) OpenQsoFile(1, 1);
}

TFileCopyTally CopyInstallation(const std::string& sourceDirIn,
                                const std::function<std::string(const std::string&)>& targetOf,
                                const std::function<void()>& afterCopy) {
    TFileCopyTally tally;
    const std::string sourceDir = Trimmed(sourceDirIn);
    // Leaves before anything is closed. Copying the data directory onto itself must not start: a
    // guarded file would be renamed to ".ALT" and then be missing as its own source.
    if (sourceDir.empty() || SameDirectory(sourceDir, DataDirectory)) return tally;
    const bool logbookOpen = CloseForCopy();
    for (const TSourceEntry& entry : RegularFiles(sourceDir)) {
        const std::string target = targetOf(entry.Name);
        if (target.empty()) continue;
        // The check needs the target name, not the source name: "ZLXDXCI.DAT" counts as guarded
        // because it becomes "QVDXCI.DAT".
        if (IsGuardedTakeOverFile(target)) {
            // Our own index is built after the copy; the other installation's may follow other key rules.
            if (UpperExtension(target) == "IX") continue;
            if (!SetGuardedTargetAside(target)) {
                // Skipped covers a declined question as well as an old file that could not be
                // moved aside.
                ++tally.Skipped;
                continue;
            }
        }
        const std::string targetPath = OsResolveFileName(DataDirectory + target);
        if (CopyDataFileBlocks(entry.Path, targetPath)) {
            ++tally.Copied;
            tally.Targets.push_back(target);
        } else {
            ++tally.Failed;
        }
    }
    // Both follow-up steps open the tables they need themselves and close them again, so they
    // belong before the general reopening. A failed index rebuild adds to Failed although its data
    // file already counts as Copied.
    if (afterCopy) afterCopy();
    tally.Failed += RebuildTakenOverIndexes(tally.Targets);
    ReopenAfterCopy(logbookOpen);
    return tally;
}

// A null Target means the file keeps its own name in upper case.
struct TPrefixRule {
    const char* Prefix;
    int Switch; // 0 always, 1 IOTA, 2 DOK, 3 member data
    const char* Target;
};

// No prefix in this table is the beginning of another, so at most one row fits a file and the
// order of rows does not matter. A new row that breaks this must stand before the shorter prefix.
const TPrefixRule ZalixRules[] = {
    {"ZLX23002", 0, nullptr},   {"LB", 0, nullptr},         {"ZLXLOGBL", 0, nullptr},
    {"ZLX30016", 0, "QVKK"},    {"ZLXK", 0, "QVLK"},        {"ZLXCBUCH", 0, "QVCBUCH"},
    {"ZLX23015", 3, "QVCALL"},  {"ZLXCALL2", 3, "QVCALL2"}, {"ZLXCNOTE", 0, "QVCNOTE"},
    {"ZLXLNOTE", 0, "QVLNOTE"}, {"ZLXCCL", 0, "QVCCL"},     {"ZLX98EE3", 0, "QVPREFEE"},
    {"ZLXSTN", 0, "QVSTN"},     {"ZLXQSLM", 0, "QVQSLM"},   {"ZLXQSLON", 0, "QVQSLO"},
    {"ZLXSTATL", 0, "QVSTATL"}, {"ZLXDXCI", 0, "QVDXCI"},   {"ZLXDOK", 2, "QVDOK"},
    {"ZLXIOTA", 1, "QVIOTA"},   {"ZLXIH", 0, "QVIH"},       {"ZLXIN", 0, "QVIN"},
};

} // namespace

// Ignores case and extension, so a data file and its index get the same answer. The first four
// names must match exactly, while "QVLK" is a prefix because the contest log's number follows it.
bool IsGuardedTakeOverFile(const std::string& targetName) {
    const std::string upper = UpperAscii(targetName);
    const std::string base = BaseName(upper);
    return base == "QVDXCI" || base == "QVIH" || base == "QVIN" || base == "QVKK" || StartsWith(base, "QVLK");
}

// Returns the name in the data directory, or an empty string if the file is not to be copied.
std::string ZalixTargetName(const std::string& sourceName, bool cZXIOTA, bool cZXDOK, bool cZXMitglied) {
    const std::string upper = UpperAscii(sourceName);
    const std::string extension = UpperExtension(upper);
    if (extension != "DAT" && extension != "IX") return {};
    const std::string base = BaseName(upper);
    for (const TPrefixRule& rule : ZalixRules) {
        if (!StartsWith(upper, rule.Prefix)) continue;
        // With its switch off the row is passed over, and as no other row fits, the file ends up
        // with an empty name.
        if ((rule.Switch == 1 && !cZXIOTA) || (rule.Switch == 2 && !cZXDOK) ||
            (rule.Switch == 3 && !cZXMitglied))
            continue;
        if (rule.Target == nullptr) return upper;
        // "ZLXK0012.DAT" becomes "QVLK0012.DAT"; a bare "ZLXK.DAT" has no number and is not
        // copied.
        if (std::strcmp(rule.Prefix, "ZLXK") == 0) {
            // The contest log's number: characters 5 to 8 of the name.
            if (base.size() <= 4) return {};
            return "QVLK" + base.substr(4, 4) + "." + extension;
        }
        // Only an exact base name is translated: "ZLXSTN.DAT" becomes "QVSTN.DAT", but a longer
        // name such as "ZLXSTN1.DAT" keeps its own, so that two sources do not fall onto one
        // target.
        if (base == rule.Prefix) return std::string(rule.Target) + "." + extension;
        return upper;
    }
    return {};
}

// Names do not change here, apart from upper case; the rules only decide whether a file comes
// along. Prefixes cover longer names too, so "QVCALL" also admits "QVCALL2.DAT".
std::string Version2TargetName(const std::string& sourceName, bool cQV2Contest, bool cQV2Setup,
                               bool cQV2Label, bool cQV2IOTA, bool cQV2DOK, bool cQV2Mitglied) {
    const std::string upper = UpperAscii(sourceName);
    const std::string extension = UpperExtension(upper);
    if (extension != "DAT" && extension != "IX") return {};
    struct TRule {
        const char* Prefix;
        bool On;
    };
    const TRule rules[] = {
        {"QVCALL", cQV2Mitglied}, {"QVDOK", cQV2DOK},     {"QVIOTA", cQV2IOTA},   {"QVLABELS", cQV2Label},
        {"QVLABELZ", cQV2Label},  {"QVL1EE1", cQV2Label}, {"QVL1EE2", cQV2Label}, {"QVLABELN", cQV2Label},
        {"QVSETUP", cQV2Setup},   {"QVCS", cQV2Setup},    {"QVSTATL", cQV2Setup}, {"QVKK", cQV2Contest},
        {"QVKZ", cQV2Contest},    {"QVLK", cQV2Contest},  {"QVSTN", true},        {"OLB", true},
        {"LB99", true},           {"LBQV", true},         {"QVQSLM", true},       {"QVQSLO", true},
        {"QVCBUCH", true},        {"QVQSLVIA", true},     {"QVPREFEE", true},     {"QVPRO", true},
        {"QVCNOTE", true},        {"QVLNOTE", true},      {"DXCC", true},         {"QVFD", true},
    };
    for (const TRule& rule : rules)
        if (rule.On && StartsWith(upper, rule.Prefix)) return upper;
    return {};
}

// True only when the whole source was written and flushed. With noRoom given, a full disk during
// writing or flushing is reported through it without a message, leaving the wording to the caller;
// other failures show their own message.
bool CopyDataFileBlocks(const std::string& sourcePath, const std::string& targetPath, bool* noRoom) {
    if (noRoom != nullptr) *noRoom = false;
    // The literal is split after \xD6 because a hex escape would otherwise swallow the following
    // "ff" as further digits.
    const std::string openError = LangStr(" Fehler beim \xD6"
                                          "ffnen von "
                                          "\r" +
                                              ShownPath(sourcePath),
                                          " Readerror "
                                          "\r" +
                                              ShownPath(sourcePath));
    const std::string copyError = LangStr(" Fehler beim Kopieren von "
                                          "\r" +
                                              ShownPath(sourcePath),
                                          " Copyerror "
                                          "\r" +
                                              ShownPath(sourcePath));
    int32_t source = OsInvalidHandle;
    int64_t size = 0;
    if (!OsOpenFile(sourcePath, true, source)) {
        ShowInfo(openError);
        return false;
    }
    // An empty source is refused before the target is created, so a file already at the target
    // stays as it was.
    if (!OsFileSize(source, size) || size <= 0) {
        OsCloseFile(source);
        ShowInfo(openError);
        return false;
    }
    int32_t target = OsInvalidHandle;
    if (!OsCreateFile(targetPath, target)) {
        OsCloseFile(source);
        ShowInfo(copyError);
        return false;
    }
    std::vector<uint8_t> buffer(CopyBlockSize);
    int64_t done = 0;
    bool ok = true;
    while (done < size) {
        uint32_t got = 0, written = 0;
        // The last block is cut to the remainder: 70000 bytes are read as 30000, 30000 and 10000.
        // A short read is fine, since the offset advances by what really arrived.
        const uint32_t want = static_cast<uint32_t>(std::min<int64_t>(CopyBlockSize, size - done));
        // Zero bytes before the expected end mean the source shrank; without this test the loop
        // would not end.
        if (!OsReadAt(source, done, buffer.data(), want, got) || got == 0) {
            ok = false;
            break;
        }
        if (!OsWriteAt(target, done, buffer.data(), got, written) || written != got) {
            // The error code is read at once, before closing the files can replace it.
            if (noRoom != nullptr) *noRoom = OsLastError() == OsErrDiskFull;
            ok = false;
            break;
        }
        done += got;
        ShowCopyProgress(sourcePath, done, size);
    }
    // A write error may surface only when the data is flushed, so the copy counts as good only
    // after this.
    if (ok && !OsFlushFile(target)) {
        if (noRoom != nullptr) *noRoom = OsLastError() == OsErrDiskFull;
        ok = false;
    }
    OsCloseFile(target);
    OsCloseFile(source);
    if (!ok) {
        // A truncated table must not remain under a valid name, where it would later be opened as
        // complete.
        OsDeleteFile(targetPath);
        if (noRoom == nullptr || !*noRoom) ShowInfo(copyError);
    }
    return ok;
}

// Returns the number of tables that could not be opened or rebuilt. Only guarded data files are
// handled, as their source index was left behind; other files bring their index along.
int32_t RebuildTakenOverIndexes(const std::vector<std::string>& targets) {
    int32_t failed = 0;
    for (const std::string& target : targets) {
        if (!IsGuardedTakeOverFile(target) || UpperExtension(UpperAscii(target)) != "DAT") continue;
        const std::string base = BaseName(UpperAscii(target));
        // Holds the address of the table's global pointer, so that the pointer is read after the
        // open call has run.
        TDbFile** file = nullptr;
        std::function<void()> close;
        bool opened = false;
        if (base == "QVDXCI") {
            opened = OpenDxSpotFile(), file = &DxSpotFile, close = CloseDxSpotFile;
        } else if (base == "QVIH") {
            opened = OpenImportFormatFile(), file = &ImportFormatFile, close = CloseImportFormatFile;
        } else if (base == "QVIN") {
            opened = OpenImportFieldMapFile(), file = &ImportFieldMapFile, close = CloseImportFieldMapFile;
        } else if (base == "QVKK") {
            opened = OpenContestHeaderFile(), file = &ContestHeaderFile, close = CloseContestHeaderFile;
        } else if (base.size() == 8 &&
                   std::all_of(base.begin() + 4, base.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            // The length and digit checks above ensure that stoi gets exactly four digits:
            // "QVLK0012" opens contest log 12.
            opened = OpenContestQsoFile(std::stoi(base.substr(4))), file = &ContestLogFile,
            close = CloseContestQsoFile;
        } else {
            continue; // a contest file of another name: the engine repairs its index when it is opened
        }
        if (!opened || *file == nullptr) {
            ++failed;
            continue;
        }
        (*file)->Rebuild();
        if (DbShellStatus != 0) ++failed;
        // Reset so that this table's error is not counted again for the next one or taken for the
        // result of a later operation.
        DbShellStatus = 0;
        close();
    }
    return failed;
}

TFileCopyTally CopyZalixFiles(const std::string& sourceDir, bool cZXIOTA, bool cZXDOK, bool cZXMitglied) {
    // The lambda may capture the switches by reference, since CopyInstallation is done with it
    // before it returns.
    return CopyInstallation(
        sourceDir,
        [&](const std::string& name) { return ZalixTargetName(name, cZXIOTA, cZXDOK, cZXMitglied); },
        nullptr);
}

TFileCopyTally CopyVersion2Files(const std::string& sourceDir, bool cQV2Contest, bool cQV2Setup,
                                 bool cQV2Label, bool cQV2IOTA, bool cQV2DOK, bool cQV2Mitglied) {
    return CopyInstallation(
        sourceDir,
        [&](const std::string& name) {
            return Version2TargetName(name, cQV2Contest, cQV2Setup, cQV2Label, cQV2IOTA, cQV2DOK,
                                      cQV2Mitglied);
        },
        [] {
            // The previous version's list columns do not fit this system's lists.
            if (!OpenSetup2File()) return;
            Setup2File->ReadFirst(1);
            if (DbShellStatus == 0) {
                uint8_t* record = reinterpret_cast<uint8_t*>(Setup2Buffer);
                // Four adjoining areas, bytes 1734 to 2045 of the record, are zeroed in the buffer
                // and then written back; the rest of the record stays as read.
                std::memset(record + 1734, 0, 104);
                std::memset(record + 1838, 0, 104);
                std::memset(record + 1942, 0, 52);
                std::memset(record + 1994, 0, 52);
                Setup2File->UpdateRecord();
            }
            DbShellStatus = 0;
            CloseSetup2File();
        });
}
