/*
 * Finds out which import format a logbook file has, for one file, for the files of a directory, or
 * for one given format across a whole drive. DetectLogbookFormat opens the format and field map
 * files, lets TDetection walk formats and entries, and hides the progress controls again. Each
 * entry is tested against the format record currently in ImportFormatBuffer, first by file name
 * for built-in formats, then by the field structure in MatchFormatStructure. Results travel back
 * through TLogbookSearch, while the engine reports the outcome of its reads in DbShellStatus,
 * which the loops check before using the buffer.
 */
#include "exchange/foreignformats.h"

#include "core/progress.h"
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/vcl/forms.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

// Entry i is the field number that belongs to BytePositions[i], so the order must match the
// record. Fields 2, 16, 17 and 18 are absent because their positions are stored separately in the
// record.
const uint8_t ImportFormatBytePositionFields[52] = {
    12, 3,  7,  10, 6,  1,  28, 4,  5,  8,  9,  11, 13, 21, 19, 20, 30, 31, 35, 36, 37, 41, 40, 59, 29, 48,
    45, 42, 34, 33, 32, 38, 60, 61, 62, 63, 64, 65, 69, 51, 52, 53, 54, 55, 56, 25, 24, 26, 23, 27, 66, 57,
};

std::vector<std::pair<uint8_t, int32_t>> ImportFormatPositions(const TImportFormatRec& format) {
    std::vector<std::pair<uint8_t, int32_t>> positions;
    const auto add = [&positions](uint8_t field, int32_t position) {
        // Positions outside 1..52 are dropped, so an unset 0 yields no pair. Two fields with the
        // same position both stay: BytePositions[0] = 5 adds the pair (12, 5) whatever else uses
        // column 5.
        if (position >= 1 && position <= 52) positions.emplace_back(field, position);
    };
    add(2, format.CallPosition);
    add(16, format.ModePosition);
    add(18, format.FrequencyPosition);
    add(17, format.BandPosition);
    for (int i = 0; i < 52; ++i)
        add(ImportFormatBytePositionFields[i], format.BytePositions[i]);
    return positions;
}

namespace {

// Bounds of the drive search: how deep it descends below the chosen directory.
constexpr int DriveSearchMaxDepth = 32;

// A view of the shared record buffer, not a copy: after the next read of the format file the same
// reference shows another format, and a change made through it lasts only as long as that record
// stays loaded.
TImportFormatRec& CurrentFormat() {
    return *reinterpret_cast<TImportFormatRec*>(ImportFormatBuffer);
}

std::string CurrentFormatName() {
    return GetShortStr(CurrentFormat().Name, 30);
}

// The part after the last dot, without the dot: "A.B.DAT" gives "DAT"; a name without a dot gives
// an empty string.
std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return std::string();
    return name.substr(dot + 1);
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithSlash(const std::string& directory) {
    if (directory.empty() || directory.back() == '/') return directory;
    return directory + "/";
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The path a built-in format's name tests report for a file of that upper-cased name, or "" when the
// name does not belong to the format.
std::string NameTestPath(const std::string& format, const std::string& upperName,
                         const std::string& directory, const std::string& name) {
    const std::string ext = Extension(upperName);
    if (format == "ADIF" && ext == "ADI") return directory + name;
    if (format == "DXLOG 6.8" && ext == "DA1") return directory + name;
    if (format == "WIN-ZALIX32" && upperName == "LOGQSOS.DAT") return directory;
    if (format == "ZALIX22" && upperName == "ZLX22002.DAT") return directory;
    if (format == "ZALIX21" && upperName == "ZLX21002.DAT") return directory;
    if (format == "ZALIX98") {
        if (upperName == "ZLX23002.DAT") return directory + "ZLX23002.DAT";
        if (StartsWith(upperName, "LB00") && ext == "DAT") return directory + name;
    }
    // These three formats share one name pattern, so a directory scan reports LB990100.DAT once
    // for each of them that has a record in the format file.
    if ((format == "ZALIX99" || format == "ZALIX2000" || format == "QUORVANTE") &&
        StartsWith(upperName, "LB99") && ext == "DAT")
        return directory + name;
    if (format == "QUORVANTE3" && StartsWith(upperName, "LB30") && ext == "DAT") return directory + name;
    return std::string();
}

struct TEntry {
    std::string Name;
    bool Directory = false;
};

// The entries of a directory in name order, without "." and ".."; symbolic links count as files
// (they are never followed). Directories on another file system than `device` are left out when
// device is not 0. False when the directory cannot be read.
bool ListDirectory(const std::string& directory, dev_t device, std::vector<TEntry>& entries) {
    entries.clear();
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // From here the DIR owns the descriptor and closedir closes it; only when fdopendir fails must
    // it be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // Looked up relative to the open directory and without following links. An entry that has
        // vanished since readdir is skipped.
        if (::fstatat(::dirfd(dir), e->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        TEntry entry{name, S_ISDIR(info.st_mode)};
        if (entry.Directory && device != 0 && info.st_dev != device) continue;
        entries.push_back(entry);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
    return true;
}

// One run of the detection, in exactly one of three modes: Drive, DirectoryScan or Single. Run
// sets the mode, and the other methods depend on it.
class TDetection {
public:
    explicit TDetection(TLogbookSearch& search) : Search(search) {}
    void Run();

private:
    void SingleFileNameTests();
    bool TestEntry(const std::string& directory, const std::string& name, const std::string& fullPath,
                   bool storedDbf);
    void Hit(const std::string& path);
    void SearchDirectory(const std::string& directory, int depth);
    void Step();
    void ShowProgress(bool show);

    TLogbookSearch& Search;
    bool Drive = false;
    bool DirectoryScan = false;
    bool Single = false;
    bool Found = false;
    bool SingleDone = false;
    // Kept separately because the format loop reads on after a hit, and by its end the buffer no
    // longer holds the format that matched.
    std::string LastHitFormat;
    int64_t Files = 0;
    int64_t Progress = 0;
    dev_t Device = 0;
    // The stored dBase flag of the format a drive search looks for, before any signature sets it.
    bool DriveFormatDbf = false;
};

void TDetection::ShowProgress(bool show) {
    TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
    TProgressLabelControl* label = GetProgressLabel != nullptr ? GetProgressLabel() : nullptr;
    if (show) {
        const int64_t records = ImportFormatFile->KeyCount(1);
        // One step for each format and entry: 20 formats and 10 entries make 200. The product is
        // formed in 64 bits and capped, since the bar takes 32.
        const int64_t max = std::min<int64_t>(records * Files, INT32_MAX);
        if (bar != nullptr) {
            bar->SetMin(0);
            bar->SetMax(static_cast<int32_t>(max));
            bar->SetPosition(0);
            bar->SetVisible(true);
        }
        if (label != nullptr) {
            label->SetCaption("Suche Logbuch...");
            label->SetVisible(true);
            label->Repaint();
        }
    }
}

void TDetection::Step() {
    ++Progress;
    // A drive search shows no bar, because the number of its files is not known beforehand.
    if (!Drive) {
        TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
        if (bar != nullptr) bar->SetPosition(static_cast<int32_t>(std::min<int64_t>(Progress, INT32_MAX)));
    }
    // Lets the window handle its messages, so that StopFlag can be set while the search is
    // running.
    Application.ProcessMessages();
}

void TDetection::Hit(const std::string& path) {
    Found = true;
    LastHitFormat = CurrentFormatName();
    if (Single) {
        // Ends the format loop in Run: a single file takes the first format that matches, while a
        // directory scan goes on and collects them all.
        SingleDone = true;
        return;
    }
    // Each hit overwrites the one before, so after a scan FileName holds the last hit, cut to 255
    // characters. The list entry keeps the whole path, as in "ADIF:/logs/a.adi".
    Search.FileName = path.substr(0, 255);
    const std::string entry = CurrentFormatName() + ":" + path;
    if (Drive) {
        if (Search.OnDriveHit) Search.OnDriveHit(entry);
    } else {
        Search.HitList.push_back(entry);
    }
}

// One entry against the current format; true on a hit.
bool TDetection::TestEntry(const std::string& directory, const std::string& name, const std::string& fullPath,
                           bool storedDbf) {
    const std::string upperName = UpperCaseDe(name);
    const std::string ext = Extension(upperName);
    // When a drive search looks for a format stored as dBase, only DBF files are examined;
    // otherwise every known logbook extension passes.
    if (!IsLogbookFileExtension(ext, Drive && storedDbf)) return false;
    const std::string format = CurrentFormatName();
    if (IsBuiltInLogFormat(format)) {
        std::string path = NameTestPath(format, upperName, directory, name);
        if (path.empty()) {
            SetDbfSignature(ext, Search);
            // A built-in format without a signature is not compared by structure, so it can be hit
            // only through its name test.
            if (Search.DbfSignatureCount > 0 && MatchFormatStructure(fullPath, Search)) path = fullPath;
            // Must be cleared after the test: MatchFormatStructure prefers a signature whenever
            // one is set and would otherwise ignore the field map of the next format.
            ClearDbfSignature(Search);
        }
        if (path.empty()) return false;
        Hit(Single ? Search.FileName : path);
        return true;
    }
    if (!MatchFormatStructure(fullPath, Search)) return false;
    Hit(fullPath);
    return true;
}

void TDetection::SearchDirectory(const std::string& directory, int depth) {
    if (Search.OnDriveDirectory) Search.OnDriveDirectory(directory);
    std::vector<TEntry> entries;
    if (!ListDirectory(directory, Device, entries)) return; // unreadable: skipped
    for (const TEntry& entry : entries) {
        if (Search.StopFlag) return;
        const std::string path = directory + entry.Name;
        if (entry.Directory) {
            // The root has depth 0, so directories down to 32 levels below it are still read and
            // deeper ones are passed over.
            if (depth < DriveSearchMaxDepth) {
                const std::string saved = Search.Directory;
                Search.Directory = path + "/";
                SearchDirectory(Search.Directory, depth + 1);
                // Below the root, directory refers to Search.Directory itself. The old value must
                // be back before directory is used again, or the remaining entries would get the
                // subdirectory's path.
                Search.Directory = saved;
                if (Search.OnDriveDirectory) Search.OnDriveDirectory(directory);
            }
            Application.ProcessMessages();
            continue;
        }
        TestEntry(directory, entry.Name, path, DriveFormatDbf);
        Step();
    }
}

// Settles names that point to one format without reading the format file. LB99 names are left to
// the format loop, since several formats share them.
void TDetection::SingleFileNameTests() {
    const std::string upperName = UpperCaseDe(BaseName(Search.FileName));
    const std::string ext = Extension(upperName);
    std::string format;
    if (upperName == "ZLX23002.DAT" || (StartsWith(upperName, "LB00") && ext == "DAT"))
        format = "ZALIX98";
    else if (StartsWith(upperName, "LB30") && ext == "DAT")
        format = "QUORVANTE3";
    else if (ext == "ADI")
        format = "ADIF";
    else if (upperName == "LOGQSOS.DAT")
        format = "WIN-ZALIX32";
    if (format.empty()) return;
    Search.FormatName = format;
    Search.ResultCode = 1;
    SingleDone = true;
}

void TDetection::Run() {
    // The modes have an order of precedence: a drive root wins over a directory, and a directory
    // over a file name. With all three empty nothing is changed.
    Drive = !Search.DriveRoot.empty();
    DirectoryScan = !Drive && !Search.Directory.empty();
    Single = !Drive && !DirectoryScan && !Search.FileName.empty();
    if (!Drive && !DirectoryScan && !Single) return;

    std::vector<TEntry> entries;
    if (Single) {
        struct stat info {};
        if (::stat(Search.FileName.c_str(), &info) == 0) {
            Files = 1;
            SingleFileNameTests();
            if (SingleDone) return;
        }
    } else if (DirectoryScan) {
        Search.Directory = WithSlash(Search.Directory);
        if (ListDirectory(Search.Directory, 0, entries)) Files = static_cast<int64_t>(entries.size());
    } else {
        Search.DriveRoot = WithSlash(Search.DriveRoot);
        struct stat info {};
        if (::stat(Search.DriveRoot.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            Search.ResultCode = 3;
            return;
        }
        // Keeps the drive search on the root's file system, as ListDirectory leaves out
        // directories of other devices. A directory scan passes 0 and does not filter.
        Device = info.st_dev;
    }
    if (!Drive) {
        // A missing file or an empty or unreadable directory ends here with the format name
        // cleared and ResultCode left as the caller set it.
        if (Files == 0) {
            Search.FormatName.clear();
            return;
        }
        ShowProgress(true);
    }

    if (Drive) {
        ImportFormatFile->ReadFind(2, PadStr(Search.FormatName, 30));
        if (DbShellStatus == 0) {
            // Taken before the search starts, because SetDbfSignature can set the flag in the
            // buffer during the first test and so change which extensions are accepted.
            DriveFormatDbf = CurrentFormat().DbfFlag != 0;
            Search.Directory.clear();
            SearchDirectory(Search.DriveRoot, 0);
        }
    } else {
        ImportFormatFile->ReadFirst(1);
        while (DbShellStatus == 0 && !Search.StopFlag && !SingleDone) {
            // Read once per format for the same reason: a signature test on one entry may alter
            // the flag in the buffer.
            const bool storedDbf = CurrentFormat().DbfFlag != 0;
            if (Single) {
                TestEntry(std::string(), BaseName(Search.FileName), Search.FileName, storedDbf);
                if (SingleDone) break;
                Step();
            } else {
                for (const TEntry& entry : entries) {
                    if (Search.StopFlag) break;
                    if (!entry.Directory)
                        TestEntry(Search.Directory, entry.Name, Search.Directory + entry.Name, storedDbf);
                    // Subdirectories are not tested but still count as a step, since Files
                    // includes them in the bar's maximum.
                    Step();
                }
            }
            ImportFormatFile->ReadNext(1);
        }
    }

    if (Found) {
        // A drive search keeps the format name the caller asked for; the other modes report the
        // one found last. A search that was stopped after a hit also ends with code 1.
        if (!Drive) Search.FormatName = LastHitFormat;
        Search.ResultCode = 1;
    } else {
        if (!Drive) Search.FormatName.clear();
        if (DirectoryScan) Search.FileName.clear();
        Search.ResultCode = 3;
    }
}

} // namespace

bool OpenImportFormatFiles() {
    if (!OpenImportFormatFile()) return false;
    // Either both files are open on return or neither is, so a caller that gets false has nothing
    // to close.
    if (!OpenImportFieldMapFile()) {
        CloseImportFormatFile();
        return false;
    }
    return true;
}

void CloseImportFormatFiles() {
    CloseImportFieldMapFile();
    CloseImportFormatFile();
}

// Expects the extension without its dot; upper and lower case make no difference.
bool IsLogbookFileExtension(const std::string& extension, bool dbfOnly) {
    const std::string ext = UpperCaseDe(extension);
    if (dbfOnly) return ext == "DBF";
    for (const char* known : {"DAT", "DBF", "LGF", "CSV", "DA1", "ADI", "QDT"})
        if (ext == known) return true;
    return false;
}

const char* const BuiltInLogFormatNames[BuiltInLogFormatCount] = {
    "ZALIX23",   "ZALIX22",      "ZALIX21",      "ZALIX98",        "ZALIX99",  "ZALIX2000",
    "QUORVANTE", "QUORVANTE3",   "QW",           "SWISSLOG (DOS)", "WINHAM 3", "WINLOG 2",
    "HMLOG",     "HMLOG V5 (1)", "HMLOG V5 (2)", "HMLOG V5 (3)",   "HMLOG(2)", "HMLOG(3)",
    "DXLOG 6.8", "R 25",         "ADIF",         "WIN-ZALIX32",    "CT 9.31",
};

bool IsBuiltInLogFormat(const std::string& formatName) {
    for (const char* name : BuiltInLogFormatNames)
        if (formatName == name) return true;
    return false;
}

// Loads the known dBase field lengths of the current built-in format into search. The count stays
// 0 when the format has none or the extension does not fit, and callers must check it before
// matching.
void SetDbfSignature(const std::string& extension, TLogbookSearch& search) {
    static const std::vector<uint8_t> hmlog = {14, 14, 1, 8, 4, 4, 7, 7, 4, 3, 3, 4, 4, 1, 1, 4, 4, 1, 6, 5};
    static const std::vector<uint8_t> hmlogV52 = {14, 14, 19, 8, 4, 4, 19, 19, 4, 3,
                                                  3,  19, 19, 1, 1, 4, 19, 1,  6, 19};
    static const std::vector<uint8_t> r25 = {2, 11, 8, 5, 5, 3, 3, 7, 4, 2, 1, 1, 7, 6, 1, 1};
    ClearDbfSignature(search);
    if (ImportFormatBuffer == nullptr) return;
    const std::string format = CurrentFormatName();
    const bool dbf = UpperCaseDe(extension) == "DBF";
    std::vector<uint8_t> lengths;
    // This format is compared as dBase whatever the file's extension; the HMLOG formats need DBF.
    if (format == "R 25") {
        lengths = r25;
    } else if (dbf) {
        if (format == "HMLOG" || format == "HMLOG V5 (3)") {
            lengths = hmlog;
        } else if (format == "HMLOG(2)" || format == "HMLOG(3)" || format == "HMLOG V5 (1)") {
            lengths = hmlog;
            // These variants are the 20 basic fields followed by 2, 4 or 6 more of length 4, so
            // "HMLOG(2)" expects 22 fields.
            const int extra = format == "HMLOG(2)" ? 2 : format == "HMLOG(3)" ? 4 : 6;
            lengths.insert(lengths.end(), extra, 4);
        } else if (format == "HMLOG V5 (2)") {
            lengths = hmlogV52;
        }
    }
    if (lengths.empty()) return;
    // The signature is stored from index 1, so readers must add 1 to a field's zero-based index.
    for (size_t i = 0; i < lengths.size(); ++i)
        search.DbfSignature[i + 1] = lengths[i];
    search.DbfSignatureCount = static_cast<uint8_t>(lengths.size());
    // Makes MatchFormatStructure read the file as dBase even if the stored record says text. Only
    // the loaded record in the buffer is altered here.
    CurrentFormat().DbfFlag = 1;
}

void ClearDbfSignature(TLogbookSearch& search) {
    std::memset(search.DbfSignature, 0, sizeof search.DbfSignature);
    search.DbfSignatureCount = 0;
}

// Compares the file with the signature if one is set, otherwise with the field map of the current
// format. In dBase files number and lengths of the fields must agree, in text files only the
// number.
bool MatchFormatStructure(const std::string& path, TLogbookSearch& search) {
    if (ImportFormatBuffer == nullptr) return false;
    TImportFormatRec& format = CurrentFormat();
    const bool dbf = format.DbfFlag != 0;
    std::vector<uint8_t> lengths;
    int fields = 0;
    if (dbf) {
        if (!ReadDbfFieldLengths(path, lengths)) return false;
        fields = static_cast<int>(lengths.size());
    } else {
        // A separator stored as the character 0 stands for a blank; it is replaced in the buffer,
        // so later entries tested against this record already find the blank.
        if (format.Separator == '0') format.Separator = ' ';
        if (!CountTextFields(path, format.Separator, fields)) return false;
    }
    if (search.DbfSignatureCount > 0) {
        if (fields != search.DbfSignatureCount) return false;
        for (int i = 0; i < fields; ++i)
            if (!dbf || lengths[static_cast<size_t>(i)] != search.DbfSignature[i + 1]) return false;
        return true;
    }
    if (ImportFieldMapFile == nullptr) return false;
    const int32_t owner = format.RecordNumber;
    int count = 0;
    ImportFieldMapFile->ReadSearch(2, LongToKey5(owner));
    while (DbShellStatus == 0) {
        TImportFieldRec field;
        std::memcpy(&field, ImportFieldMapBuffer, sizeof field);
        // The walk ends at the first record of another format, so the map's records must stand
        // together under index 2.
        if (field.FormatNumber != owner) break;
        ++count;
        // The count is tested first so that the index stays inside lengths: with 12 fields in the
        // file, a 13th map record fails before lengths[12] is read.
        if (dbf && (count > fields || field.FieldLength != lengths[static_cast<size_t>(count - 1)]))
            return false;
        ImportFieldMapFile->ReadNext(2);
    }
    // A format without map records matches nothing, and a file with more fields than the map fails
    // here.
    return count != 0 && count == fields;
}

void DetectLogbookFormat(TLogbookSearch& search) {
    if (!OpenImportFormatFiles()) return;
    TDetection detection(search);
    detection.Run();
    // Hidden here and not in Run, because Run has several early exits and some of them come after
    // the controls were shown or without showing them.
    TProgressBarControl* bar = GetProgressBar != nullptr ? GetProgressBar() : nullptr;
    TProgressLabelControl* label = GetProgressLabel != nullptr ? GetProgressLabel() : nullptr;
    if (label != nullptr) {
        label->SetCaption("");
        label->SetVisible(false);
    }
    if (bar != nullptr) bar->SetVisible(false);
    CloseImportFormatFiles();
}
