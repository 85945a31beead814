// The backup choice window, the backup and restore window and the directory copy behind it.
#include "exchange/backupwindow.h"

#include "cluster/clustermakro.h"
#include "cluster/clustersetup.h"
#include "components/mainaccess.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "datawin/logbuchwahl.h"
#include "datawin/reparatur.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "exchange/noroom.h"
#include "exchange/oldinstallcopy.h"
#include "exchange/progresswindows.h"
#include "exchange/reconcile.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"
#include "platform/os/oswholefile.h"
#include "platform/vcl/stdctrls3.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include <unistd.h>

// Null means that the floppy engine is not there: GroupClick then shows a message and marks the
// group as failed. The group type is the row's number, 1 to 11, and a restore is asked to begin
// with disk 1.
bool (*BackupToFloppyHook)(uint8_t groupType) = nullptr;
bool (*RestoreFromFloppyHook)(uint8_t groupType, uint8_t disk, std::string& text) = nullptr;
void (*RunAutorestoreHook)() = nullptr;

namespace {

// Byte offset of the backup directory within the Setup2 record, where it lies as a short string of
// at most 255 characters. ReadBackupDirectory and StoreBackupDirectory must agree on it, and it
// belongs to the layout of data already on disk.
constexpr int BackupDirectoryOffset = 2678;

// Changes only the bytes a to z, whatever the locale is, so an umlaut byte stays as it was and two
// names differing in the case of an umlaut remain different.
std::string UpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Cuts blanks and control characters at both ends; a text of nothing else becomes empty. The cast
// matters: with a signed char an umlaut such as \xFC would be negative, count as <= ' ' and be cut
// off a folder name.
std::string Trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

// The callers join folder and file name without a separator, so a folder has to pass through here
// first. An empty text stays empty; with a slash added it would mean the root directory.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Resolves links and ".." in as much of each path as exists, so two spellings of one folder
// compare equal and a folder not there yet can be compared too. Where that fails the given text is
// compared. Slashes at the end do not count, but a lone "/" is kept.
bool SameDirectory(const std::string& a, const std::string& b) {
    std::error_code e1, e2;
    const std::filesystem::path left = std::filesystem::weakly_canonical(a, e1);
    const std::filesystem::path right = std::filesystem::weakly_canonical(b, e2);
    std::string l = e1 ? a : left.string(), r = e2 ? b : right.string();
    while (l.size() > 1 && l.back() == '/')
        l.pop_back();
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    return l == r;
}

// Every file the program writes into the data directory, by what it is to the directory copy. The
// names of the text files come from their writers; the data files are those of the catalogue, and
// the road test of the backup checks that each file the catalogue opens has its place here.
const char* const OwnDataFiles[] = {
    "QVIH", "QVIN", "QVCCL", "QV3STN", "QVCS", "QVDXCI", "QVWWVCI", "QVSAT", "QVKK", "QVKZ",
    "QV3QSL", "QVQSLG", "QVSETUP", "QVSETUP2", "QVLABELN", "QVLABELS", "QVL1EE1", "QVL1EE2", "QVFD",
    "QV3STATL", "QV3CALL", "QV3IOTA", "QV3DOK", "QV3LDK", "QVCNOTE", "QV3PRO", "QVPREFEE", "QV3CBUCH",
    "QVQSLO", "QVQSLM",
    // The log notes and the QSL routes are data of their own that a restore must bring back.
    "QVLNOTE", "QVQSLVIA",
    // The one-record settings of the log presets and of LogCheck, the net list, and the designer's
    // template settings, copies and symbols.
    "QV3LOGV", "QV3LC", "QV3RU", "QVLABENV", "QVLABELB", "QVL1004",
};
// Numbered files: logbooks (also "LBQV3" + three digits, the name of an import's logbook where
// "LB3" + five digits was taken), selected-QSO files, contest logs, award and statistics files.
const char* const OwnDataPrefixes[] = {"QVLK", "LB3", "LBQV3", "QSO", "DXCC", "QVDLD", "QVST"};
// Text files: the cluster's hosts, macros and texts, the reconciliation's protocol (which its undo
// reads), the update server's address (the program window's, UpdateServerSettingFileName).
const char* const OwnTextFiles[] = {ClusterHostFileName, ClusterMacroFileName, ClusterTextFileName,
                                    ReconciliationLogName, "qvupdate.ini"};
// Column sets of the QSO lists and export settings the operator saved.
const char* const OwnTextExtensions[] = {".LSL", ".LSE", ".LSQ", ".EXP"};

// Reference data the installation brings; a newer one must not be replaced by an older copy.
const char* const SuppliedFiles[] = {
    "QVPREFIX", "QVPREFES", "QVCTY", "QVSTATE", "QVP", "QVPC", "QVPI", "QVPP", "QVPD", "QVF", "QVFK",
    "QVO", "FNO2", "QVOD", "FNOD2", "QVPRP", "QVZIC", "QVA", "QVLH", "FNIOTAK", "QVLI", "QVLEX",
    "QVL1001", "QVL1002", "QVLABELV", "QVB", "FNQSL", "QV3DOK2",
};
const char* const SuppliedTextFiles[] = {"ORTE.TXT", "DLORTE.TXT", "DORVEL.CSV"};
// Work files of a running operation, received cluster lines, caches and logs.
const char* const ScratchFiles[] = {"QVCI", "QVLKTEMP", "QV3SPTMP", "DXAWTMP", "QVSELECT", "QV3CALLU",
                                    "QV3DOKUP", "QV3LDKUP", "QV3IOTAU", "QVIMPALT"};
// The mark names have to stay in this list. During a backup the data directory holds a pointer
// file with the same name as the mark in the backup folder; counted as own data, it would be
// copied over that mark.
const char* const ScratchTextFiles[] = {"IFDERR.DMP", "KD.ERR", "IFD.ERR", "QVF.JPG", "QUORVANTE.LCK",
                                        "ZLXSAT.TMP", "LEXIKON.TMP", "QVUPDATE.TMP", "UPDINFO.TXT",
                                        "UPDINFO.SIG", "UPDINFO.RTF", "CBUCHPROT.TXT", "DOK2.TXT",
                                        // the marks of a restore, a backup and an autobackup
                                        // under way, and the list of scratch files being written
                                        "QVRUECKL.RUN", "QVSICHER.RUN", "QVAUTOBU.RUN", "QVARBEIT.RUN"};
// Compared with the part of the name from its last dot on. ".BU$" and ".BUP" keep the autobackup's
// copies out of the directory copy when they lie in the data directory itself.
const char* const ScratchExtensions[] = {".ALT", ".DA0", ".RS$", ".BU$", ".BUP", ".ZALT"};
// An older installation's files, copied in to be converted.
const char* const ForeignFiles[] = {"QVCALL", "QVCALL2", "QVCBUCH", "QVDOK", "QVIOTA", "QVPRO", "QVSTN"};
const char* const ForeignPrefixes[] = {"ZLX", "LB99", "OLB", "LTPRQSO", "ZALIX"};

// The compare looks at no more than the prefix's length, and a text shorter than the prefix does
// not match: "QVL" does not start with "QVLK".
bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The text must already be in upper case. The list entries are raised here because some are
// written in lower case, such as "qvupdate.ini", which otherwise could not match.
template <size_t N> bool IsOneOf(const std::string& text, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return text == UpperAscii(name); });
}

// Gives -1 for a file that is missing or cannot be asked, which keeps it apart from an empty file
// with 0. CopyBackupFile refuses both with one test for <= 0.
int64_t FileSizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

// Paths are UTF-8 for the file system, while captions and messages are CP1252, as the \xFC and
// \xD6 in their literals show. A path goes through here before it joins a message text.
std::string Shown(const std::string& path) {
    return Utf8ToCp1252(path);
}

// The work that follows blocks the window's thread, so the label is repainted and the waiting
// messages are handled at once; otherwise the new text would appear only after the work. Handlers
// of other waiting events may run inside this call.
void SetStatus(TLabel& label, const std::string& text, TColor colour) {
    label.SetCaption(text);
    label.Font().SetColor(colour);
    label.Repaint();
    Application.ProcessMessages();
}

// Writes the state into both layouts, so that it is right whichever one ArrangeLayout shows.
// Status2 is null until the constructor has built the coloured rows and linked them; Status must
// be set.
void SetGroupStatus(const TBackupGroupRow& group, const std::string& text, TColor colour) {
    if (group.Status2 != nullptr) SetStatus(*group.Status2, text, colour);
    SetStatus(*group.Status, text, colour);
}

// The data file of a group: closed for all its users before the engine runs, reopened as often.
struct TGroupFile {
    // The address of the global pointer, not its value: GroupClick has to see it turn null once
    // the last user has closed the file.
    TDbFile** File;
    bool (*Open)();
    void (*Close)();
};

// Groups 1 and 5, the current logbook and the DXCC award, have no entry and take the default like
// an unknown number. A null File tells GroupClick that there is nothing to close, and Open and
// Close must then not be called.
TGroupFile GroupFileOf(uint8_t groupType) {
    switch (groupType) {
    case 2:
        return {&LogNoteFile, OpenLogNoteFile, CloseLogNoteFile};
    case 3:
        return {&CallListFile, OpenCallListFile, CloseCallListFile};
    case 4:
        return {&CallNoteFile, OpenCallNoteFile, CloseCallNoteFile};
    case 6:
        return {&LabelFile, OpenLabelFile, CloseLabelFile};
    case 7:
        return {&DokFile, OpenDokFile, CloseDokFile};
    case 8:
        return {&CallDataFile, OpenCallDataFile, CloseCallDataFile};
    case 9:
        return {&IotaFile, OpenIotaFile, CloseIotaFile};
    case 10:
        return {&QslViaFile, OpenQslViaFile, CloseQslViaFile};
    case 11:
        return {&LdkFile, OpenLdkFile, CloseLdkFile};
    default:
        return {nullptr, nullptr, nullptr};
    }
}

void PlaceButton(TButton& button, int left, int top, int width, const std::string& caption) {
    button.SetBounds(left, top, width, 27);
    button.SetCaption(caption);
}

// A label is 17 high and a button 27, so the callers place a label at the button's top + 5, which
// is (27 - 17) / 2, to centre it beside the button.
void PlaceLabel(TLabel& label, int left, int top, int width, const std::string& caption) {
    label.SetBounds(left, top, width, 17);
    label.SetCaption(caption);
}

void ShowTopic() {
    if (ShowHelpTopicHook != nullptr) ShowHelpTopicHook(BackupHelpTopic);
}

} // namespace

// Sorts a name by fixed lists, in any case of its ASCII letters, and the first list that matches
// decides. ".DAT" and ".IX" names are judged by their base, so "qv3pro.ix" becomes base "QV3PRO"
// and own data; other files are judged by full name or extension. A new file of the program needs
// an entry in the lists, else it is Unknown and stays out of backup and restore.
TDataFileKind DataFileKind(const std::string& name) {
    const std::string upper = UpperAscii(name);
    if (upper.empty()) return TDataFileKind::Unknown;
    // A "~" at the end marks a replaced file that CopyBackupFile kept aside. It is settled before
    // the lists, so such a copy is not carried along by the next backup.
    if (upper.back() == '~') return TDataFileKind::Scratch;
    const size_t dot = upper.rfind('.');
    const std::string base = dot == std::string::npos ? upper : upper.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : upper.substr(dot);
    if (extension == ".DAT" || extension == ".IX") {
        if (IsOneOf(base, OwnDataFiles)) return TDataFileKind::OwnData;
        // "QVSTATE" also begins with the own prefix "QVST" but is supplied data. Without this
        // exception it would count as own data, and a restore would put an older copy over it.
        if (base != "QVSTATE")
            for (const char* prefix : OwnDataPrefixes)
                if (StartsWith(base, prefix)) return TDataFileKind::OwnData;
        if (IsOneOf(base, SuppliedFiles)) return TDataFileKind::Supplied;
        if (IsOneOf(base, ScratchFiles) || StartsWith(base, "QVTEMP")) return TDataFileKind::Scratch;
        if (IsOneOf(base, ForeignFiles)) return TDataFileKind::Foreign;
        for (const char* prefix : ForeignPrefixes)
            if (StartsWith(base, prefix)) return TDataFileKind::Foreign;
        return TDataFileKind::Unknown;
    }
    if (IsOneOf(upper, OwnTextFiles) || IsOneOf(extension, OwnTextExtensions)) return TDataFileKind::OwnData;
    if (IsOneOf(upper, SuppliedTextFiles)) return TDataFileKind::Supplied;
    if (IsOneOf(upper, ScratchTextFiles) || IsOneOf(extension, ScratchExtensions)) return TDataFileKind::Scratch;
    return TDataFileKind::Unknown;
}

// BackupFilesIn asks this in both directions. A restore therefore takes nothing but own data from
// the folder too, even when supplied or unknown files lie beside it.
bool IsBackupFileName(const std::string& name) {
    return DataFileKind(name) == TDataFileKind::OwnData;
}

const char* const RestoreMarkName = "QVRUECKL.RUN";
const char* const ScratchListName = "QVARBEIT.RUN";
// Used for two files. In the backup folder it is the mark with the step lines, and while it stands
// the folder does not count as a whole backup. In the data directory it is a pointer whose first
// line names that folder for the next start.
const char* const BackupMarkName = "QVSICHER.RUN";

// Copies one file over another while keeping the earlier one aside. It returns true with skipped
// set when the operator declines the copy, and false when the source, the touching callback, the
// rename or the copy fails. The callback is told whether a target exists and runs before the
// target changes; when it returns false the target stays as it is.
bool CopyBackupFile(const std::string& sourcePath, const std::string& targetPath, bool backupMode,
                    bool& skipped, const std::function<bool(bool existed)>& touching, bool* noRoom,
                    bool askWhenSmaller) {
    skipped = false;
    if (noRoom != nullptr) *noRoom = false;
    const int64_t sourceSize = FileSizeOf(sourcePath);
    // An empty source is an error just like an unreadable one, so a file of 0 bytes cannot replace
    // one with data. At this point nothing in the target folder has been touched.
    if (sourceSize <= 0) {
        ShowInfo(LangStr(" Fehler beim \xD6"
                         "ffnen von "
                         "\r" +
                             Shown(sourcePath),
                         " Readerror "
                         "\r" +
                             Shown(sourcePath)));
        return false;
    }
    const bool targetExists = OsFileExists(targetPath);
    if (targetExists && askWhenSmaller) {
        const int64_t targetSize = FileSizeOf(targetPath);
        // Asks when the source has less than about 70 percent of the target's size: for a target
        // of 1000 bytes a source of 650 asks and one of 750 does not. A target whose size cannot
        // be read gives -1 and so no question.
        if (static_cast<double>(targetSize) * 0.7 > static_cast<double>(sourceSize) &&
            !AskYesNo("Die Datei " + Shown(sourcePath) + "\r\n" + "ist wesentlich kleiner als die Datei " +
                      Shown(targetPath) + " !" + "\r\n" + "Soll die Datei " + Shown(sourcePath) +
                      " trotzdem kopiert werden?")) {
            skipped = true;
            return true;
        }
    }
    // The replaced file is kept under its name with the last character replaced by "~" and put back
    // when the copy fails; a backup keeps the earlier backup the same way. A "~" file from before goes
    // first, so that no file but the one replaced now can be taken for it.
    std::string tilde = targetPath;
    // The length stays the same, so "QV3PRO.DAT" is kept as "QV3PRO.DA~" and "QV3PRO.IX" as
    // "QV3PRO.I~"; the data file and its index do not share one kept copy. TildeOf must build the
    // same name, since putting back looks for it.
    tilde.back() = '~';
    if (OsFileExists(tilde)) OsDeleteFile(tilde);
    // The callback writes the step into the mark. It has to come before the rename, because a kill
    // between an unmarked rename and the mark would leave a changed file that nobody puts back.
    // The error code is read straight after the failure, before another file call can replace it.
    if (touching && !touching(targetExists)) {
        if (noRoom != nullptr) *noRoom = OsLastError() == OsErrDiskFull;
        return false;
    }
    bool keptAside = false;
    if (targetExists) {
        // A rename leaves the earlier contents untouched and frees the name for the copy. If it
        // fails, the mark already names the file, but without a "~" copy PutBackEarlierFiles takes
        // it as not replaced and leaves it alone.
        if (!OsRenameFile(targetPath, tilde)) {
            ShowInfo(LangStr(" Fehler beim Kopieren von "
                             "\r" +
                                 Shown(sourcePath),
                             " Copyerror "
                             "\r" +
                                 Shown(sourcePath)));
            return false;
        }
        keptAside = true;
    }
    // On success the "~" copy stays where it is. CopyFiles may still need it when a later file of
    // the same run fails.
    if (CopyDataFileBlocks(sourcePath, targetPath, noRoom)) return true;
    if (keptAside) {
        // What the failed copy left under the name goes first, so that the kept file can take its
        // name back.
        if (OsFileExists(targetPath)) OsDeleteFile(targetPath);
        OsRenameFile(tilde, targetPath);
    }
    (void)backupMode;
    return false;
}

namespace {

// A file the copy changed: its name in the target folder, and whether one was there before.
struct TCopyStep {
    std::string Name;
    // Written to the mark as "+" for true and "-" for false. It decides the way back: a file that
    // existed returns from its "~" copy, a new one is deleted.
    bool Existed = false;
};

// The path must not be empty, as its last character is replaced.
std::string TildeOf(const std::string& path) {
    std::string tilde = path;
    tilde.back() = '~';
    return tilde;
}

std::string RestoreMarkPath() {
    return DataDirectory + RestoreMarkName;
}

// The mark, appended line by line and synced, so that a line is there before its file changes.
class TRestoreMark {
public:
    // Only remembers the path; the file is made by Begin. An object that is never begun leaves
    // nothing on the disk.
    explicit TRestoreMark(std::string path = RestoreMarkPath()) : Path(std::move(path)) {}
    // The file is written from position 0, so a mark already at this path must have been read
    // before. The directory is synced as well, because flushing the file alone need not make its
    // new name last. After a failure End is still to be called: it closes the handle and removes
    // what was created.
    bool Begin(const std::string& firstLine) {
        if (!OsCreateFile(Path, Handle)) return false;
        if (!Append(firstLine)) return false;
        (void)OsSyncDirectoryOf(Path);
        return true;
    }
    // True means that the whole line has been written and flushed. Position moves on only then, so
    // after a failed or partial write the next line starts at the same place and overwrites the
    // remains.
    bool Append(const std::string& line) {
        if (Handle == OsInvalidHandle) return false;
        const std::string text = line + "\n";
        uint32_t done = 0;
        if (!OsWriteAt(Handle, Position, text.data(), static_cast<uint32_t>(text.size()), done) ||
            done != text.size() || !OsFlushFile(Handle))
            return false;
        Position += done;
        return true;
    }
    // The copy is whole, or was put back: the mark goes.
    void End() {
        // Closed before it is deleted. The test for an invalid handle lets End also be called when
        // Begin could not create the file.
        if (Handle != OsInvalidHandle) OsCloseFile(Handle);
        Handle = OsInvalidHandle;
        if (OsFileExists(Path)) OsDeleteFile(Path);
        (void)OsSyncDirectoryOf(Path);
    }
    // Closes the file but leaves it on the disk; only End removes it. BeginBackup relies on this
    // for its pointer, whose object is gone on return while the file has to last until EndBackup.
    ~TRestoreMark() {
        if (Handle != OsInvalidHandle) OsCloseFile(Handle);
    }

private:
    std::string Path;
    int32_t Handle = OsInvalidHandle;
    int64_t Position = 0;
};

// A mark's first line and the files it names; false when there is no mark.
bool ReadMark(const std::string& path, std::string& firstLine, std::vector<TCopyStep>& steps) {
    // A mark with the lines "/media/stick/", "+QV3PRO.DAT" and "-QVSAT.IX" gives that folder and
    // the steps QV3PRO.DAT with Existed true and QVSAT.IX with Existed false. The steps are added
    // to the vector, so it should come in empty. A mark without any line still returns true and
    // leaves firstLine unchanged.
    std::vector<std::string> lines;
    if (!OsReadEndedLines(path, lines)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i == 0)
            firstLine = line;
        else if (line.size() > 1 && (line[0] == '+' || line[0] == '-'))
            steps.push_back({line.substr(1), line[0] == '+'});
    }
    return true;
}

bool ReadRestoreMark(std::string& folder, std::vector<TCopyStep>& steps) {
    return ReadMark(RestoreMarkPath(), folder, steps);
}

// Gives the target folder back the files it held before the copy: a replaced file from its "~"
// copy, a new file removed.
void PutBackEarlierFiles(const std::string& targetDir, const std::vector<TCopyStep>& steps) {
    // Takes the last change back first. The whole run can be repeated from the same mark: a file
    // already put back has no "~" copy any more and is skipped, and a new file already deleted is
    // not found. A crash in the middle therefore costs only another run.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const std::string target = targetDir + it->Name;
        const std::string tilde = TildeOf(target);
        if (it->Existed) {
            // Without its "~" copy the file was not replaced yet: it is the earlier one.
            if (!OsFileExists(tilde)) continue;
            if (OsFileExists(target)) OsDeleteFile(target);
            OsRenameFile(tilde, target);
        } else if (OsFileExists(target)) {
            OsDeleteFile(target);
        }
    }
}

// A backup into the folder that a kill or a crash cut short: the folder gets back the files it held
// before it, and its mark goes. False when no backup into it was cut short.
bool SettleCutBackup(const std::string& folder) {
    // The folder must end with '/', because the names are simply appended. CheckUnfinishedBackup
    // adds the slash itself, since the text read from the pointer is used here.
    const std::string mark = folder + BackupMarkName;
    std::string first;
    std::vector<TCopyStep> steps;
    if (!ReadMark(mark, first, steps)) return false;
    PutBackEarlierFiles(folder, steps);
    (void)OsSyncDirectoryOf(mark);
    // The mark goes last, after the directory with the files put back has been synced. The other
    // way round, a crash in between could leave a folder of mixed files with nothing to say so.
    OsDeleteFile(mark);
    (void)OsSyncDirectoryOf(mark);
    return true;
}

std::string BackupPointerPath() {
    return DataDirectory + BackupMarkName;
}

// A backup marks the folder before any file there changes, and the data directory notes the folder
// for the next start. The folder's mark goes only once every file is whole on its disk.
bool BeginBackup(const std::string& folder, TRestoreMark& mark) {
    // A pointer that finds no room only costs the start's note; the folder's own mark is what counts.
    TRestoreMark pointer(BackupPointerPath());
    (void)pointer.Begin(folder);
    // This line is meant for a person who opens the file. The program reads it and drops it: what
    // counts is that the mark exists, and the step lines that follow.
    return mark.Begin(LangStr("Datensicherung nicht beendet", "Backup not finished"));
}

void EndBackup(TRestoreMark& mark, const std::string& folder, bool whole) {
    // The copies' names are on the disk before the mark that keeps them from counting goes.
    if (whole) (void)OsSyncDirectoryOf(folder + BackupMarkName);
    // The folder's mark goes before the pointer. As long as the folder is still marked as
    // unfinished, the pointer is there to lead the next start to it.
    mark.End();
    if (OsFileExists(BackupPointerPath())) OsDeleteFile(BackupPointerPath());
}

// The files of the copy in the source folder, in name order.
std::vector<std::string> BackupFilesIn(const std::string& sourceDir) {
    std::vector<std::string> names;
    std::error_code error;
    // The forms with an error code are used throughout, so an unreadable folder ends the loop
    // instead of throwing. Subfolders are not entered.
    for (std::filesystem::directory_iterator it(sourceDir, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code statError;
        // Empty files are left out here; CopyBackupFile would refuse each of them as a read error,
        // and one such failure makes a backup put everything back.
        if (!it->is_regular_file(statError) || statError || it->file_size(statError) == 0 || statError)
            continue;
        const std::string name = it->path().filename().string();
        if (IsBackupFileName(name)) names.push_back(name);
    }
    // A directory lists its entries in no set order. Sorted, each run takes the same files in the
    // same order, with "QV3PRO.DAT" ahead of "QV3PRO.IX".
    std::sort(names.begin(), names.end());
    return names;
}

// The copy itself, with every data file closed. A restore marks its steps; resumed holds the steps
// of a restore cut short, which this one finishes: the operator's one answer at the start takes every
// file of the backup, so that no question file by file can leave a mix of the two states.
TBackupCopyResult CopyFiles(const std::string& sourceDir, const std::string& targetDir, bool backupMode,
                            const std::vector<TCopyStep>* resumed = nullptr) {
    // Runs in fixed stages: settle an earlier cut backup, write the mark, copy file by file with a
    // step line ahead of each change, put everything back if the run may not stand, and remove the
    // mark at the end. Both folders must end with '/'. A kill at any stage after the mark leaves
    // enough on the disk for the next start to settle it.
    TBackupCopyResult result;
    // The mark lies in the folder being changed in both directions: the backup folder for a
    // backup, the data directory for a restore.
    TRestoreMark mark(backupMode ? targetDir + BackupMarkName : RestoreMarkPath());
    // A copy of the steps, since the new mark starts empty and has to name again what the cut run
    // had changed.
    std::vector<TCopyStep> steps = resumed != nullptr ? *resumed : std::vector<TCopyStep>{};
    // A backup cut short before gives the folder its earlier files back first: they are what this
    // backup keeps aside.
    if (backupMode) (void)SettleCutBackup(targetDir);
    // Begin writes to the same path as the mark of an earlier cut backup, so SettleCutBackup had
    // to read and use its step lines first. A restore stores its source folder as the first line,
    // which CheckUnfinishedRestore reads back.
    bool marked = backupMode ? BeginBackup(targetDir, mark) : mark.Begin(sourceDir);
    // The earlier steps are written before any file changes. If this run is cut short as well, the
    // next start still knows every file to put back. The first line that fails ends the writing.
    for (const TCopyStep& step : steps)
        if (marked) marked = mark.Append((step.Existed ? "+" : "-") + step.Name);
    if (!marked) {
        // Without its mark no file may change; a restore cut short before gets its files back.
        result.NoRoom = OsLastError() == OsErrDiskFull;
        // Set whether or not the disk was full; BackupCopyEndText reads it only together with
        // NoRoom. The error code was taken before the files are put back, since those calls may
        // change it.
        result.NoRoomFolder = targetDir;
        // Counts the missing mark as one failure, so the end text does not report success though
        // no file was copied.
        ++result.Failed;
        PutBackEarlierFiles(targetDir, steps);
        if (backupMode)
            EndBackup(mark, targetDir, false);
        else
            mark.End();
        return result;
    }
    for (const std::string& name : BackupFilesIn(sourceDir)) {
        // A file restored over one written in another case replaces it instead of standing beside it.
        const std::string target = OsResolveFileName(targetDir + name);
        // The name as it stands in the target folder, which may differ in case from the source's.
        // The mark must hold this one, because putting back appends it to the folder as it is.
        // This relies on the resolved path still beginning with targetDir.
        const std::string shortName = target.substr(targetDir.size());
        const auto earlier = std::find_if(steps.begin(), steps.end(),
                                          [&](const TCopyStep& s) { return s.Name == shortName; });
        bool skipped = false, noRoom = false, ok = false;
        // CopyBackupFile must not be used for these files: it would delete the old "~" copy and
        // keep the half-restored file in its place, and the state before the restore would be
        // lost. A file marked "+" without a "~" copy was not replaced yet and takes the normal way
        // below.
        if (earlier != steps.end() && (!earlier->Existed || OsFileExists(TildeOf(target)))) {
            // The restore cut short had begun this file: the earlier one is its "~" copy (or there was
            // none), and the file is copied again.
            if (OsFileExists(target)) OsDeleteFile(target);
            ok = CopyDataFileBlocks(sourceDir + name, target, &noRoom);
        } else {
            ok = CopyBackupFile(
                sourceDir + name, target, backupMode, skipped,
                [&](bool existed) {
                    // The mark's line first: a file changes only once a kill would find it named.
                    if (!mark.Append((existed ? "+" : "-") + shortName)) return false;
                    // A resumed "+" file that takes this way is already in steps and gets just a
                    // second line in the mark, which putting back bears: after the first pass no
                    // "~" copy is left, so the second does nothing. The push may invalidate the
                    // iterator earlier, which is not used again in this pass.
                    if (earlier == steps.end()) steps.push_back({shortName, existed});
                    return true;
                },
                &noRoom, resumed == nullptr);
        }
        if (noRoom) {
            // Nothing more goes onto that disk: the folder gets back what it held.
            result.NoRoom = true;
            // Names the disk for the end text. The loop stops here, so files later in name order
            // are not tried and not counted.
            result.NoRoomFolder = targetDir;
            ++result.Failed;
            break;
        }
        // Any other failure lets the loop go on, so Failed counts all files that could not be
        // copied. A restore keeps the files that did come over; a backup is put back as a whole
        // below.
        if (!ok) {
            ++result.Failed;
        } else if (skipped) {
            ++result.Skipped;
        } else {
            ++result.Copied;
        }
    }
    // A backup is one whole state of the data or none: any file that did not come over gives the folder
    // back the files of the earlier backup.
    result.PutBack = result.NoRoom || (backupMode && result.Failed > 0);
    // Copied drops to 0 because none of the new files stays. If 12 files were copied and one
    // failed in a backup, the result is Copied 0, Failed 1 and PutBack true, from which the end
    // text says that the folder holds the files of before.
    if (result.PutBack) {
        PutBackEarlierFiles(targetDir, steps);
        result.Copied = 0;
    }
    // The replaced files stay as their "~" copies: restoring the wrong folder has a way back.
    if (backupMode)
        EndBackup(mark, targetDir, !result.PutBack);
    else
        mark.End();
    return result;
}

} // namespace

// The folder is the target of a backup and the source of a restore; the data directory is the
// other side. Refused means that the reason has already been shown, so the caller adds no end
// text. The folder is expected in UTF-8.
TBackupCopyResult CopyBackupDirectory(const std::string& dirIn, bool backupMode) {
    TBackupCopyResult result;
    const std::string dir = Trimmed(dirIn);
    if (dir.empty()) {
        ShowInfo("Kein Backup-Verzeichnis angegeben.");
        result.Refused = true;
        return result;
    }
    // With both sides the same, each file would be its own target: it would be renamed to its "~"
    // copy before being read, and the copy would find no source.
    if (SameDirectory(dir, DataDirectory)) {
        ShowInfo("Sicherung in Programmverzeichnis nicht erlaubt.");
        result.Refused = true;
        return result;
    }
    // Remembered so that the logbook is opened afterwards only if it was open before. One close
    // may not be enough when there are several users, so closing repeats until the handle is null;
    // the limit of 64 ends the loop if it does not get there.
    const bool logbookOpen = QsoFileHandle(1, 1) != nullptr;
    for (int guard = 0; guard < 64 && QsoFileHandle(1, 1) != nullptr; ++guard)
        CloseQsoFile(1, 1);
    // The files must be closed before CopyFiles renames and replaces them; an open handle would go
    // on working with the replaced file.
    if (CloseDataFilesHook != nullptr) CloseDataFilesHook();
    const std::string sourceDir = backupMode ? DataDirectory : WithSlash(dir);
    const std::string targetDir = backupMode ? WithSlash(dir) : DataDirectory;
    result = CopyFiles(sourceDir, targetDir, backupMode);
    // Opened in the reverse order of closing, whatever the result was: after a failure too, the
    // data directory holds files to go on with.
    if (OpenDataFilesHook != nullptr) OpenDataFilesHook();
    if (logbookOpen) OpenQsoFile(1, 1);
    return result;
}

// Settles a restore that was cut short, going by the mark in the data directory; without a mark
// nothing happens. Nothing is closed here, while CopyFiles replaces data files, so it has to run
// before the program opens them.
void CheckUnfinishedRestore() {
    std::string folder;
    std::vector<TCopyStep> steps;
    if (!ReadRestoreMark(folder, steps)) return;
    const std::string shown = Shown(folder);
    const bool finish = AskYesNo(LangStr(
        "Das Zur\xFC"
        "ckladen gesicherter Daten aus " + shown +
            " wurde nicht beendet.\r\n"
            "Ein Teil der Dateien stammt aus der Sicherung, die \xFC"
            "brigen sind noch die bisherigen.\r\n\r\n"
            "Ja: das Zur\xFC"
            "ckladen jetzt beenden.\r\n"
            "Nein: die bisherigen Dateien zur\xFC"
            "cklegen.",
        "Restoring the saved data from " + shown +
            " did not finish.\r\n"
            "Some files come from the backup, the others are still the earlier ones.\r\n\r\n"
            "Yes: finish the restore now.\r\n"
            "No: put the earlier files back."));
    std::error_code error;
    // The backup may have been on a medium that is gone by now. Finishing is then impossible, and
    // the code goes on below to put the earlier files back, as if the answer had been No.
    if (finish && !std::filesystem::is_directory(folder, error)) {
        ShowInfo(LangStr("bisheriges Backupverzeichnis " + shown +
                             " nicht gefunden.\r\nDie bisherigen Dateien werden zur\xFC"
                             "ckgelegt.",
                         "Backup folder " + shown + " not found.\r\nThe earlier files are put back."));
    } else if (finish) {
        // A disk that takes no more puts the earlier files back, and the end text says so.
        ShowInfo(BackupCopyEndText(CopyFiles(folder, DataDirectory, false, &steps), false));
        // Must not go on to the lines below: the restore is finished and CopyFiles has removed the
        // mark, while the steps would put the earlier files over the restored ones.
        return;
    }
    // The files first, then the mark. A kill in between leaves the mark, and the next start can
    // put back again without harm to what is already there.
    PutBackEarlierFiles(DataDirectory, steps);
    OsDeleteFile(RestoreMarkPath());
    ShowInfo(LangStr("Die bisherigen Dateien sind zur\xFC"
                     "ckgelegt.",
                     "The earlier files are back."));
}

// Returns an empty text when the folder can be restored from, otherwise the reason for the
// operator. An empty folder name would test the names in the current directory, so the caller must
// rule that out itself.
std::string BackupFolderProblem(const std::string& dirIn) {
    const std::string dir = WithSlash(dirIn);
    const std::string shown = Shown(dir);
    if (OsFileExists(dir + BackupMarkName))
        return LangStr("Das Verzeichnis " + shown +
                           " enth\xE4lt keine vollst\xE4ndige Datensicherung: die Datensicherung dorthin "
                           "wurde nicht beendet.",
                       "The folder " + shown + " holds no whole backup: the backup into it did not finish.");
    // The project file stands for the whole backup: a folder without it is refused even when other
    // data files are there. The name is resolved first, so that a file written in another case is
    // found as well.
    if (!OsFileExists(OsResolveFileName(dir + "QV3PRO.DAT")))
        return LangStr("Das Verzeichnis " + shown +
                           " enth\xE4lt keine vollst\xE4ndige Datensicherung: die Projektdatei QV3PRO.DAT "
                           "fehlt.",
                       "The folder " + shown + " holds no whole backup: the project file QV3PRO.DAT is missing.");
    return std::string();
}

// Follows the pointer in the data directory to the backup folder, gives that folder its earlier
// files back and tells the operator what it holds now. The pointer is removed in each case, so the
// message comes once.
void CheckUnfinishedBackup() {
    std::string folder;
    std::vector<TCopyStep> none;
    if (!ReadMark(BackupPointerPath(), folder, none)) return;
    const std::string shown = Shown(folder);
    std::error_code error;
    std::string german, english;
    // The pointer was created but holds no folder. There is nothing to settle or to name, so it is
    // deleted below without a message.
    if (folder.empty()) {
        german = english = std::string();
    } else if (!std::filesystem::is_directory(folder, error)) {
        // Nothing can be put back while the folder is out of reach. Its own mark stays there, so
        // BackupFolderProblem still refuses it later, and the next backup into it settles it
        // first.
        german = "Das Verzeichnis ist nicht erreichbar; es enth\xE4lt keine vollst\xE4ndige Sicherung.";
        english = "The folder cannot be reached; it holds no whole backup.";
    } else {
        (void)SettleCutBackup(WithSlash(folder));
        // The mark has just been settled, so the project file decides. After a first backup into
        // an empty folder every step was "-", all copies are deleted again and QV3PRO.DAT is
        // missing: no whole backup. With an earlier backup there, its files are back.
        if (BackupFolderProblem(folder).empty()) {
            german = "Im Backup-Verzeichnis liegen wieder die Dateien der vorigen Sicherung.";
            english = "The backup folder holds the files of the earlier backup again.";
        } else {
            german = "Das Backup-Verzeichnis enth\xE4lt keine vollst\xE4ndige Sicherung.";
            english = "The backup folder holds no whole backup.";
        }
    }
    OsDeleteFile(BackupPointerPath());
    (void)OsSyncDirectoryOf(BackupPointerPath());
    if (folder.empty()) return;
    ShowInfo(LangStr("Die Datensicherung nach " + shown + " wurde nicht beendet.\r\n" + german +
                         "\r\nBitte sichern Sie die Daten erneut.",
                     "The backup into " + shown + " did not finish.\r\n" + english +
                         "\r\nPlease back up the data again."));
}

// Leaves dir empty and returns false when the setup file or its first record cannot be read. The
// text comes in CP1252, so callers convert it before they use it as a path.
bool ReadBackupDirectory(std::string& dir) {
    dir.clear();
    if (!OpenSetup2File()) return false;
    Setup2File->ReadFirst(1);
    const bool ok = DbShellStatus == 0;
    if (ok) dir = GetShortStr(reinterpret_cast<const uint8_t*>(Setup2Buffer) + BackupDirectoryOffset, 255);
    // The status is shared by all file calls; it is cleared so that later code does not take this
    // failure for its own.
    DbShellStatus = 0;
    CloseSetup2File();
    return ok;
}

bool StoreBackupDirectory(const std::string& dir) {
    if (!OpenSetup2File()) return false;
    // The record is read first because UpdateRecord writes the whole of it back: the other
    // settings in the buffer have to be the current ones when the directory is put in.
    Setup2File->ReadFirst(1);
    bool ok = DbShellStatus == 0;
    if (ok) {
        PutShortStr(reinterpret_cast<uint8_t*>(Setup2Buffer) + BackupDirectoryOffset, 255, dir);
        Setup2File->UpdateRecord();
        ok = DbShellStatus == 0;
    }
    DbShellStatus = 0;
    CloseSetup2File();
    return ok;
}

std::string BackupCopyEndText(const TBackupCopyResult& result, bool backupMode) {
    // Asked first, because a full disk also counts in Failed and would otherwise be reported as a
    // plain copy error.
    if (result.NoRoom)
        return NoRoomOnDiskText(result.NoRoomFolder) + "\r\n" +
               (backupMode ? LangStr("Das Sichern der Dateien wurde abgebrochen; im Backup-Verzeichnis "
                                     "liegen wieder die Dateien von vorher.",
                                     "The backup was stopped; the backup folder holds the files of before "
                                     "again.")
                           : LangStr("Das Einlesen der Dateien wurde abgebrochen; die bisherigen Dateien "
                                     "sind wieder da.",
                                     "The restore was stopped; the earlier files are back."));
    // Files the operator chose to skip do not count as failures, so a run with skipped files still
    // ends with the plain text.
    if (result.Failed == 0)
        return backupMode ? "Sichern der Dateien beendet." : "Einlesen der Dateien beendet";
    const std::string count = std::to_string(result.Failed);
    if (backupMode && result.PutBack)
        return LangStr("Sichern der Dateien abgebrochen: " + count +
                           " Dateien konnten nicht kopiert werden.\r\n"
                           "Im Backup-Verzeichnis liegen wieder die Dateien von vorher.",
                       "Backup stopped: " + count +
                           " files could not be copied.\r\nThe backup folder holds the files of before again.");
    // For a restore this text also means that the files which could be copied have replaced the
    // earlier ones; only a full disk puts a restore back as a whole.
    return backupMode ? LangStr("Sichern der Dateien mit Fehlern beendet: " + count +
                                    " Dateien konnten nicht kopiert werden.",
                                "Backup finished with errors: " + count + " files could not be copied.")
                      : LangStr("Einlesen der Dateien mit Fehlern beendet: " + count +
                                    " Dateien konnten nicht kopiert werden.",
                                "Restore finished with errors: " + count + " files could not be copied.");
}

// ---- Tbackrestauswahl ----

Tbackrestauswahl::Tbackrestauswahl() {
    SetCaption("Datensicherung");
    SetPosition(poScreenCenter);
    SetClientSize(460, 250);
    Panel1.SetBounds(0, 0, 460, 196);
    lUeberschrift.SetBounds(16, 12, 428, 22);
    lUeberschrift.SetCaption("W\xE4hlen Sie die Art der Datensicherung");
    lUeberschrift.Font().SetSize(12);
    lUeberschrift.Font().SetStyle(fsBold);
    struct TRow {
        TButton* Button;
        TLabel* Label;
        const char* Text;
        void (Tbackrestauswahl::*Handler)(TObject*);
    };
    const TRow rows[] = {
        {&SpeedButton1, &Label1, "Daten sichern (Disketten, CD oder Verzeichnis)",
         &Tbackrestauswahl::BitBtn1Click},
        {&BitBtn2, &Label2,
         "Gesicherte Daten zur\xFC"
         "ckladen",
         &Tbackrestauswahl::BitBtn2Click},
        {&BitBtn3, &Label3,
         "Daten aus der automatischen Sicherung zur\xFC"
         "ckladen",
         &Tbackrestauswahl::BitBtn3Click},
    };
    int top = 50;
    for (const TRow& row : rows) {
        PlaceButton(*row.Button, 16, top, 40, ">>");
        PlaceLabel(*row.Label, 68, top + 5, 376, row.Text);
        row.Button->OnClick = BindEvent(this, row.Handler);
        // The text beside a button does the same as the button, so both share one handler.
        row.Label->OnClick = row.Button->OnClick;
        TLabel* label = row.Label;
        // The label pointer is copied into the handler. The loop's row and the table are gone when
        // the mouse arrives, while the label is a member and lives as long as the window.
        row.Label->OnMouseEnter = [this, label](TObject*) { HighlightLabel(label); };
        top += 46;
    }
    // Entering the panel means that the mouse has left the labels, so the highlight is cleared
    // here; the labels have no leave handler of their own.
    Panel1.OnMouseEnter = [this](TObject*) { HighlightLabel(nullptr); };
    PlaceButton(BitBtn1, 16, 208, 100, "Sichern");
    BitBtn1.OnClick = BindEvent(this, &Tbackrestauswahl::BitBtn1Click);
    PlaceButton(btnHilfe, 250, 208, 90, "Hilfe");
    btnHilfe.OnClick = BindEvent(this, &Tbackrestauswahl::btnHilfeClick);
    PlaceButton(BitBtn4, 354, 208, 90, "Abbruch");
    BitBtn4.SetModalResult(mrCancel);
    DoCreate();
}

// Underlines the given label and resets the other ones; nullptr matches none of them and so resets
// all three.
void Tbackrestauswahl::HighlightLabel(TLabel* label) {
    for (TLabel* each : {&Label1, &Label2, &Label3}) {
        each->Font().SetStyle(each == label ? (fsBold | fsUnderline) : 0);
        each->Repaint();
    }
}

void Tbackrestauswahl::BitBtn1Click(TObject*) {
    ShowBackupRestore(MainWindow, true);
    // Reached after the backup window has been closed, since that one is shown modally; the choice
    // window then closes too.
    SetModalResult(mrOk);
}

void Tbackrestauswahl::BitBtn2Click(TObject*) {
    ShowBackupRestore(MainWindow, false);
    SetModalResult(mrOk);
}

void Tbackrestauswahl::BitBtn3Click(TObject*) {
    if (RunAutorestoreHook != nullptr)
        RunAutorestoreHook();
    else
        ShowInfo(LangStr("Die automatische Sicherung steht noch nicht zur Verf\xFCgung.",
                         "The autobackup is not available yet."));
    SetModalResult(mrOk);
}

void Tbackrestauswahl::btnHilfeClick(TObject*) {
    ShowTopic();
}

// ---- TBackupRestore ----

TBackupRestore::TBackupRestore(bool backupMode) : BackupMode(backupMode) {
    SetCaption("Quorvante - Datensicherung");
    SetPosition(poScreenCenter);
    SetClientSize(640, 600);
    panelKlassisch.SetBounds(0, 0, 640, 548);
    lLogCheckTitel.SetBounds(16, 10, 440, 26);
    lLogCheckTitel.SetCaption(backupMode ? "Datensicherung  (Backup)" : "Datensicherung  (Restore)");
    lLogCheckTitel.Font().SetSize(14);
    lLogCheckTitel.Font().SetStyle(fsBold);
    lCall.SetBounds(470, 14, 154, 22);
    lCall.SetCaption(OwnCall);
    lCall.Font().SetSize(12);
    lCall.Font().SetStyle(fsBold);
    PlaceLabel(Label8, 16, 48, 608, "Bitte legen Sie die Backup-Disketten zurecht und starten Sie dann");
    PlaceLabel(Label9, 16, 66, 608,
               backupMode ? "das Speichern der Daten durch Bet\xE4tigen der entsprechenden"
                          : "das Einlesen der Daten durch Bet\xE4tigen der entsprechenden");
    PlaceLabel(Label10, 16, 84, 608,
               "Schaltfl\xE4"
               "che oder w\xE4hlen Sie die unterste Funktion, um alle wichtigen");
    PlaceLabel(Label11, 16, 102, 608,
               backupMode ? "Daten in ein anderes Verzeichnis oder auf CD zu kopieren."
                          : "Daten aus einem anderen Verzeichnis oder CD einzulesen.");
    struct TRow {
        TButton* Button;
        TLabel* Status;
        const char* Caption;
        uint8_t GroupType;
    };
    // The order here fixes the index that Groups and ColouredRows share, and the last number
    // selects the data file in GroupFileOf and the group for the floppy hooks. A new row needs its
    // place in both respects.
    const TRow rows[] = {
        {&SpeedButton7, &llogbuch, "aktuelles Logbuch", 1},
        {&SpeedButton5, &llognote, "Log-Notizen", 2},
        {&SpeedButton6, &lcalllist, "Call-Liste", 3},
        {&SpeedButton4, &lcallnote, "Call-Notizen", 4},
        {&SpeedButton8, &lDXCCAward, "DXCC-Award", 5},
        {&SpeedButton3, &llabel, "Label", 6},
        {&SpeedButton1, &ldok, "DOK", 7},
        {&SpeedButton2, &lhintergrund, "Hintergrunddaten (DIG,AGCW,ExCall...)", 8},
        {&SpeedButton9, &lIOTA, "IOTA", 9},
        {&SpeedButton11, &lqslvia, "QSLvia-Eintr\xE4ge", 10},
        {&SpeedButton12, &lldk, "LDK, Gebiete 2", 11},
    };
    int top = 134;
    for (const TRow& row : rows) {
        PlaceButton(*row.Button, 16, top, 330, row.Caption);
        PlaceLabel(*row.Status, 360, top + 5, 200, "");
        Groups.push_back({row.Button, row.Status, row.GroupType});
        top += 32;
    }
    // Has to run before the loop below, which links each group to the coloured row with the same
    // index. ColouredRows ends up one longer than Groups, for the directory copy.
    BuildColouredLayout(rows, backupMode);
    for (size_t i = 0; i < Groups.size(); ++i) {
        // Holds the index instead of the loop's own data, and looks the group up when clicked, so
        // the Status2 set on the next line is seen.
        Groups[i].Button->OnClick = [this, i](TObject*) { GroupClick(Groups[i]); };
        Groups[i].Status2 = ColouredRows[i].State.get();
        for (TControl* control : {static_cast<TControl*>(ColouredRows[i].Icon.get()),
                                  static_cast<TControl*>(ColouredRows[i].Caption.get())})
            control->OnClick = Groups[i].Button->OnClick;
    }
    // Eleven rows of 32 from 134 on end at 486, so this button stands at 492 and ends at 519,
    // inside the panel's height of 548.
    PlaceButton(SpeedButton10, 16, top + 6, 480,
                backupMode ? "alle Daten in ein anderes Verzeichnis kopieren"
                           : "alle Daten aus einem anderen Verzeichnis kopieren");
    SpeedButton10.OnClick = BindEvent(this, &TBackupRestore::SpeedButton10Click);
    PlaceButton(btnProjectHilfe, 430, 560, 90, "Hilfe");
    btnProjectHilfe.OnClick = BindEvent(this, &TBackupRestore::btnProjectHilfeClick);
    PlaceButton(btnProjectEnde, 534, 560, 90,
                "zur\xFC"
                "ck");
    btnProjectEnde.OnClick = BindEvent(this, &TBackupRestore::btnProjectEndeClick);
    // back() is the directory row, which BuildColouredLayout adds last and without a caption; the
    // text exists only now that SpeedButton10 has its own. A row added after it would take over
    // this caption and handler.
    ColouredRows.back().Caption->SetCaption(SpeedButton10.Caption());
    for (TControl* control : {static_cast<TControl*>(ColouredRows.back().Icon.get()),
                              static_cast<TControl*>(ColouredRows.back().Caption.get())})
        control->OnClick = SpeedButton10.OnClick;
    SpeedButton21.OnClick = btnProjectHilfe.OnClick;
    SpeedButton20.OnClick = btnProjectEnde.OnClick;
    // Set before DoCreate, which fires it. FormCreate needs all controls of both layouts to be
    // built by then.
    OnCreate = BindEvent(this, &TBackupRestore::FormCreate);
    DoCreate();
}

// Builds the second look of the window beside the classic one; ArrangeLayout shows one of the two.
// It is a template because the rows have a type local to the constructor. The texts are taken from
// the classic labels, so those must be set first.
template <typename TRowList> void TBackupRestore::BuildColouredLayout(const TRowList& rows, bool backupMode) {
    panelBild.SetName("panelBild");
    panelBild.SetBounds(0, 0, 120, 548);
    panelBild.SetBevelOuter(bvNone);
    lHersteller.SetName("lHersteller");
    lHersteller.SetBounds(8, 552, 110, 16);
    lHersteller.SetCaption("www.quorvante.de");
    panelFarbig.SetName("panelFarbig");
    panelFarbig.SetBevelOuter(bvNone);
    panelFarbig.SetBounds(120, 0, 600, 600);
    lTitel.SetName("lTitel");
    lTitel.SetBounds(16, 10, 420, 26);
    lTitel.SetCaption(lLogCheckTitel.Caption());
    lTitel.Font().SetSize(14);
    lTitel.Font().SetStyle(fsBold);
    lCall2.SetName("lCall2");
    lCall2.SetBounds(440, 14, 150, 22);
    lCall2.SetCaption(OwnCall);
    lCall2.Font().SetSize(12);
    lCall2.Font().SetStyle(fsBold);
    int top = 48;
    for (TLabel* line : {&Label8, &Label9, &Label10, &Label11}) {
        auto text = std::make_unique<TLabel>(&panelFarbig);
        PlaceLabel(*text, 16, top, 570, line->Caption());
        ColouredTexts.push_back(std::move(text));
        top += 18;
    }
    // The group rows, the DOK and LDK rows under the setup's area names, and the directory copy.
    top = 132;
    const auto addRow = [&](const std::string& name, const std::string& caption, bool last) {
        TBackupColouredRow row;
        // The "2" is appended for a restore, so group 7 is "sbGruppe7" in a backup window and
        // "sbGruppe72" in a restore window.
        row.Icon = std::make_unique<TSpeedButton>(&panelFarbig);
        row.Icon->SetName(name + (backupMode ? "" : "2"));
        row.Icon->SetBounds(16, top + (last ? 8 : 0), 26, 24);
        row.Icon->SetFlat(true);
        row.Icon->SetCaption(backupMode ? "\xBB" : "\xAB");
        row.Caption = std::make_unique<TLabel>(&panelFarbig);
        PlaceLabel(*row.Caption, 52, top + 4 + (last ? 8 : 0), last ? 520 : 300, caption);
        row.State = std::make_unique<TLabel>(&panelFarbig);
        PlaceLabel(*row.State, 360, top + 4, 200, "");
        // Taken before the row is added, so it is the row's own place. The handlers keep this
        // number and not a reference, since ColouredRows moves its elements as it grows.
        const int index = static_cast<int>(ColouredRows.size());
        for (TControl* control : {static_cast<TControl*>(row.Icon.get()), static_cast<TControl*>(row.Caption.get())}) {
            control->OnMouseEnter = [this, index](TObject*) { HighlightRow(index); };
            control->OnMouseLeave = [this](TObject*) { HighlightRow(-1); };
        }
        ColouredRows.push_back(std::move(row));
        top += 28;
    };
    for (const auto& row : rows) {
        std::string caption = row.Caption;
        if (row.GroupType == 7) caption = Area1Caption;
        if (row.GroupType == 11) caption = Area2Caption;
        addRow("sbGruppe" + std::to_string(row.GroupType), caption, false);
    }
    addRow("sbVerzeichnis", "", true); // its caption follows the classic button's
    panelSchalter.SetName("panelSchalter");
    panelSchalter.SetBevelOuter(bvNone);
    panelSchalter.SetBounds(0, top + 24, 600, 44);
    Bevel1.SetShape(bsTopLine);
    Bevel1.SetBounds(0, 0, 600, 2);
    PlaceButton(SpeedButton21, 398, 10, 90, "Hilfe");
    SpeedButton21.SetName("SpeedButton21");
    PlaceButton(SpeedButton20, 498, 10, 90,
                "zur\xFC"
                "ck");
    SpeedButton20.SetName("SpeedButton20");
    // Twelve rows of 28 from 132 on end at 468; the button strip begins at 492 and is 44 high,
    // which makes the panel 536 high instead of the 600 it was given at first.
    panelFarbig.SetHeight(panelSchalter.Top() + panelSchalter.Height());
}

void TBackupRestore::FormCreate(TObject*) {
    if (ApplyMenuFormColoursHook != nullptr) ApplyMenuFormColoursHook(*this, panelBild, lHersteller);
    // The window may grow here but not shrink. With the sizes as built, the width needed is 120 +
    // 600 + 8 = 728, more than the 640 set before, while the height of 536 + 40 = 576 stays below
    // 600: the result is 728 by 600.
    if (ColouredLayoutOption)
        SetClientSize(std::max(ClientWidth(), panelBild.Width() + panelFarbig.Width() + 8),
                      std::max(ClientHeight(), panelFarbig.Height() + 40));
    ArrangeLayout();
    OnResize = [this](TObject*) { ArrangeLayout(); };
}

void TBackupRestore::ArrangeLayout() {
    // Read on each call, so a changed option takes effect at the next resize.
    const bool coloured = ColouredLayoutOption;
    panelKlassisch.SetVisible(!coloured);
    btnProjectHilfe.SetVisible(!coloured);
    btnProjectEnde.SetVisible(!coloured);
    for (TControl* control : {static_cast<TControl*>(&panelBild), static_cast<TControl*>(&lHersteller),
                              static_cast<TControl*>(&panelFarbig)})
        control->SetVisible(coloured);
    const int width = ClientWidth();
    const int height = ClientHeight();
    if (!coloured) {
        // Centres the classic panel and moves the two buttons, which do not lie on it, along with
        // it. At a width of 1000 the panel starts at 180 and the buttons at 610 and 714; a window
        // narrower than the panel keeps it at 0.
        const int left = std::max(0, (width - panelKlassisch.Width()) / 2);
        panelKlassisch.SetLeft(left);
        btnProjectHilfe.SetLeft(left + 430);
        btnProjectEnde.SetLeft(left + 534);
        return;
    }
    panelBild.SetBounds(0, 0, panelBild.Width(), std::max(0, height - 30));
    lHersteller.SetBounds(8, std::max(0, height - 24), panelBild.Width() - 10, 16);
    const int stripRight = panelBild.Width();
    const int room = std::max(0, width - stripRight);
    // Centred in the room right of the picture strip with a gap of at least 4. At a width of 728
    // the room is 608, so the panel stands at 120 + 4 = 124; at 1000 it is 880 and the panel
    // stands at 260.
    panelFarbig.SetLeft(stripRight + std::max(4, (room - panelFarbig.Width()) / 2));
    // Centred vertically but kept between 0 and 40: a height of 600 gives (600 - 536) / 2 = 32, a
    // height of 900 would give 182 and stops at 40.
    panelFarbig.SetTop(std::max(0, std::min(40, (height - panelFarbig.Height()) / 2)));
}

// A row of -1 matches no index and clears all rows. Only bold and underline are changed, other
// style bits stay, and a caption whose style is already right is not set again.
void TBackupRestore::HighlightRow(int row) {
    for (size_t i = 0; i < ColouredRows.size(); ++i) {
        TLabel& caption = *ColouredRows[i].Caption;
        const TFontStyles style = caption.Font().Style();
        const TFontStyles wanted = static_cast<int>(i) == row ? style | fsBold | fsUnderline
                                                              : style & ~(fsBold | fsUnderline);
        if (wanted != style) caption.Font().SetStyle(wanted);
    }
}

void TBackupRestore::GroupClick(const TBackupGroupRow& group) {
    SetGroupStatus(group, " gestartet", clRed);
    const TGroupFile file = GroupFileOf(group.GroupType);
    // Counts how often the file had to be closed until its pointer was null. With three users it
    // is closed three times here and opened three times after the copy, so each user finds it open
    // again. The limit of 64 ends the loop if the pointer does not become null.
    int users = 0;
    if (file.File != nullptr)
        while (*file.File != nullptr && users < 64) {
            file.Close();
            ++users;
        }
    bool ok = false;
    std::string text;
    if (BackupMode && BackupToFloppyHook != nullptr)
        ok = BackupToFloppyHook(group.GroupType);
    else if (!BackupMode && RestoreFromFloppyHook != nullptr)
        ok = RestoreFromFloppyHook(group.GroupType, 1, text);
    else
        ShowInfo(LangStr("Die Sicherung auf Disketten steht noch nicht zur Verf\xFCgung."
                         "\r\n"
                         "Bitte nutzen Sie die unterste Funktion.",
                         "The floppy backup is not available yet."
                         "\r\n"
                         "Please use the last function."));
    // For a group without a data file users is 0, so the null Open is not called.
    for (int i = 0; i < users; ++i)
        file.Open();
    SetGroupStatus(group, ok ? " beendet" : " Fehler", ok ? clGreen : clRed);
}

void TBackupRestore::SpeedButton10Click(TObject*) {
    // The question is whether to cancel: Yes leaves the function, No goes on with the restore.
    if (!BackupMode &&
        AskYesNo("Achtung: Mit dieser Funktion werden alle Daten dieses Programms durch die Daten aus einem "
                 "anderen Verzeichnis \xFC"
                 "berschrieben!"
                 "\r\n"
                 "\r\n"
                 "Diese Funktion abbrechen?"))
        return;
    std::string dir;
    // The result is not needed, because a failed read leaves dir empty and the dialog then opens
    // without a suggestion.
    ReadBackupDirectory(dir);
    dir = Trimmed(dir);
    if (!dir.empty()) {
        std::error_code error;
        // The stored text is CP1252 and the file system expects UTF-8; unconverted, a folder with
        // an umlaut would not be found.
        if (!std::filesystem::is_directory(Cp1252ToUtf8(dir), error)) {
            ShowInfo("bisheriges Backupverzeichnis " + dir + " nicht gefunden");
            dir.clear();
        }
    }
    TSelectDirectoryDialog dialog;
    dialog.Caption =
        BackupMode ? "Backup-Verzeichnis w\xE4hlen" : "Verzeichnis der gesicherten Daten w\xE4hlen";
    dialog.Directory = dir;
    if (!dialog.Execute()) return;
    dir = dialog.Directory;
    // Stored before the folder is checked, so even a refused folder is suggested the next time.
    StoreBackupDirectory(dir);
    if (!BackupMode) {
        // Only a whole backup replaces the data: a cut one would leave the logbooks unreachable.
        const std::string problem = BackupFolderProblem(Cp1252ToUtf8(Trimmed(dir)));
        // An empty choice is not judged here: CopyBackupDirectory has its own message for it and
        // refuses the copy.
        if (!Trimmed(dir).empty() && !problem.empty()) {
            ShowInfo(problem + "\r\n" +
                     LangStr("Die Daten werden nicht eingelesen; die bisherigen Daten bleiben unver\xE4ndert.",
                             "Nothing is read; the present data stay as they are."));
            return;
        }
    }
    TBackRestAusgabeQv3 progress;
    progress.Label1.SetCaption(BackupMode ? "Sichern der Dateien" : "Einlesen der Dateien");
    progress.Show();
    RegisterImportProgress(&progress.ProgressBar1, &progress.Label1);
    const TBackupCopyResult result = CopyBackupDirectory(Cp1252ToUtf8(dir), BackupMode);
    // The registered pointers lead to controls of the local progress window, so they are withdrawn
    // before it goes out of scope.
    UnregisterImportProgress();
    progress.Hide();
    // The reason was already shown by CopyBackupDirectory; an end text would report a copy that
    // did not begin.
    if (result.Refused) return;
    // The copy went through, but opening the data files again found no room: never "beendet".
    if (!result.NoRoom &&
        ReportNoRoomOnDisk(BackupMode ? LangStr("Die Dateien sind gesichert; beim erneuten \xD6"
                                                "ffnen der Daten war kein Platz mehr.",
                                                "The files were saved; opening the data again found no room.")
                                      : LangStr("Die Dateien sind eingelesen; beim erneuten \xD6"
                                                "ffnen der Daten war kein Platz mehr.",
                                                "The files were read back; opening the data again found no "
                                                "room.")))
        return;
    ShowInfo(BackupCopyEndText(result, BackupMode));
}

void TBackupRestore::btnProjectHilfeClick(TObject*) {
    ShowTopic();
}

void TBackupRestore::btnProjectEndeClick(TObject*) {
    SetModalResult(mrOk);
}

void ShowBackupChoice(TForm* mainWindow) {
    Tbackrestauswahl window;
    window.MainWindow = mainWindow;
    window.ShowModal();
}

// Takes the place of the main window while it is open: it takes over that window's position and
// size, hides it, and hands its own geometry back at the end. Without a main window it appears
// centred, as its constructor set it.
void ShowBackupRestore(TForm* mainWindow, bool backupMode) {
    TBackupRestore window(backupMode);
    window.MainWindow = mainWindow;
    if (mainWindow != nullptr) {
        if (mainWindow->WindowState() == wsMaximized) {
            window.SetPosition(poDesigned);
            window.SetBounds(0, 0, window.Width(), window.Height());
            window.SetWindowState(wsMaximized);
        } else {
            // Without this the screen-centre position from the constructor would override the
            // bounds set next. The larger of both sizes is taken, so a small main window does not
            // cut off the controls.
            window.SetPosition(poDesigned);
            window.SetBounds(mainWindow->Left(), mainWindow->Top(),
                             std::max(mainWindow->Width(), window.Width()),
                             std::max(mainWindow->Height(), window.Height()));
        }
        mainWindow->Hide();
    }
    window.ShowModal();
    if (mainWindow != nullptr) {
        // If the window ends up neither maximized nor normal, the main window keeps the geometry
        // it had when hidden. The new bounds are set before Show, so it appears in its final
        // place.
        if (window.WindowState() == wsMaximized)
            mainWindow->SetWindowState(wsMaximized);
        else if (window.WindowState() == wsNormal)
            mainWindow->SetBounds(window.Left(), window.Top(), window.Width(), window.Height());
        mainWindow->Show();
    }
}
