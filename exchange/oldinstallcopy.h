// Copy of an older installation's data files into the data directory: the earlier product's files
// under the system's names, the previous version's under their own. The conversion of what was
// copied lives in exchange/oldconvert.h.
//
// Files that this system keeps itself (QVDXCI, QVIH, QVIN, QVKK and the contest logs QVLK*) are
// not overwritten silently: the operator is asked first, the present file is kept with ".ALT"
// appended to its name, and after the walk the copied files' indexes are rebuilt, since the key
// rules of the other installation (band edges, umlauts) may differ from ours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a copy walk did; every file that could not be read or written counts as failed and has had
// its message shown.
struct TFileCopyTally {
    int32_t Copied = 0;
    int32_t Failed = 0;
    int32_t Skipped = 0; // left out on the operator's answer
    // Target names (upper case, in the data directory) that were written.
    std::vector<std::string> Targets;
};

// Closing and reopening every data file around a copy (the main window's CloseDatabases and
// OpenDatabases); installed by the program. While missing, nothing is closed or reopened.
extern void (*CloseDataFilesHook)();
extern void (*OpenDataFilesHook)();

// The target name of a file of the earlier product's installation, in upper case; empty when the
// file is not taken over with these switches. Only "DAT" and "IX" files qualify.
std::string ZalixTargetName(const std::string& sourceName, bool cZXIOTA, bool cZXDOK, bool cZXMitglied);
// The same for a file of the previous version (the target name is the upper-case source name).
std::string Version2TargetName(const std::string& sourceName, bool cQV2Contest, bool cQV2Setup,
                               bool cQV2Label, bool cQV2IOTA, bool cQV2DOK, bool cQV2Mitglied);
// Whether a target is one of the files this system keeps itself, which are only replaced after a
// question, with an ".ALT" copy, and get their index rebuilt.
bool IsGuardedTakeOverFile(const std::string& targetName);

// Copies one file in blocks of 30000 bytes, reporting the part copied on the current progress bar
// (maximum 27). The target must not exist (it is created exclusively). A source that cannot be
// opened or is empty shows " Fehler beim Öffnen von " + CR + source; a failed or short write
// deletes the partial target and shows " Fehler beim Kopieren von " + CR + source. True when the
// whole file was copied.
// noRoom, when given, tells a copy that failed because the disk took no more; the caller then says so
// and no copy error is shown.
bool CopyDataFileBlocks(const std::string& sourcePath, const std::string& targetPath, bool* noRoom = nullptr);

// The copy phase of the import for the sources "Zalix98", "Zalix99" and "Zalix2000". sourceDir is
// the directory of the picked program file. Nothing happens when it is empty or is the data
// directory. Progress goes to the current progress label and bar (core/progress.h).
TFileCopyTally CopyZalixFiles(const std::string& sourceDir, bool cZXIOTA, bool cZXDOK, bool cZXMitglied);
// The same for "Quorvante Version 2"; afterwards clears the list-column settings the old setup
// brought along in "QVSETUP2".
TFileCopyTally CopyVersion2Files(const std::string& sourceDir, bool cQV2Contest, bool cQV2Setup,
                                 bool cQV2Label, bool cQV2IOTA, bool cQV2DOK, bool cQV2Mitglied);
// Rebuilds the indexes of the guarded files among the targets (data files must be closed by the
// caller's reopen order: the routine opens and closes each file itself). Returns the number of
// files whose index could not be rebuilt.
int32_t RebuildTakenOverIndexes(const std::vector<std::string>& targets);
