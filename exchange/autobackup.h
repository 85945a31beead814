// Autobackup: one copy of each of seven important data files in the autobackup directory
// (AutobackupPath, else the data directory), written as base + ".BU$" and renamed over base + ".BUP"
// only when it is complete. Autorestore copies the ".BUP" files back the same way: into base + ".BU$"
// in the data directory, which replaces the data file only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The directory of the copies, ending with '/'.
std::string AutobackupDir();
// The base names of the seven groups in the order both directions take them.
std::vector<std::string> AutobackupBaseNames();

enum class TAutobackupOutcome { Done, Skipped, Failed, CreateFailed };
// One group; forced overrides the protection of a larger backup of at least 8024 units. A copy that
// fails leaves the previous ".BUP" as it was and no ".BU$"; noRoom tells a full disk.
TAutobackupOutcome AutobackupGroup(const std::string& base, bool forced, bool* noRoom = nullptr);
// One group back; true when the data file was replaced.
bool AutorestoreGroup(const std::string& base);

// The whole backup (noQuestion skips "Autobackup durchführen?"). A copy that failed is said, with
// the folder; false then, and the earlier copies stay as they were.
bool RunAutobackup(bool noQuestion, bool forced);
// The whole restore, with its question and its closing message; true when group 1 came back.
bool RunAutorestore();

// A run marks itself in the data directory (AutobackupMarkName): the folder, then each ".BU$" copy
// before it is begun; the mark goes when the run ends. A mark found at a start is an autobackup a kill
// or a crash cut short: CheckUnfinishedAutobackup removes its ".BU$" copies and names it.
extern const char* const AutobackupMarkName;
void CheckUnfinishedAutobackup();

// The files the program holds open are closed around a run and opened again afterwards.
bool RunAutobackupClosingFiles(bool noQuestion, int force);
void RunAutorestoreClosingFiles();
