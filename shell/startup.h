// The start and the end of the main program without its window: the checks of the program
// directory, the opening of all data files in their fixed order with the current logbook, the
// upkeep of the own prefix list and of the QSO counter, and the closing in nearly the reverse order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Shown when the map data "qvpp.dat" is not in the program's directory.
extern const char* const WrongDirectoryText;
// Shown for a project of a foreign format at the stored logbook number.
extern const char* const ForeignLogbookText;

// The unpacking library is part of the program here, so its check only asks whether archive
// support was built in.
bool ArchiveSupportPresent();
// The start checks of the program entry, in their order; false (after the message) ends the program.
bool CheckProgramDirectory(const std::string& directory);

// Takes the data directory's lock for the whole run; the program start does it before any data file
// is opened or created. False (after the message) ends the program: another running program uses the
// directory, or the lock file cannot be made there.
bool LockDataDirectoryForRun(const std::string& directory);

// The working directory with a trailing '/'.
std::string WorkingDirectoryWithSlash();

// Installs what the lower layers call back into (colours, own coordinates, tagged fields, ...).
void InstallLowerLayerHooks();

// The setup file's one record; a missing one (a first start) is created with the first-start defaults.
// False when the file cannot be opened.
bool CheckSetupRecord();
// The settings of a first start: own locator, UTC offset and the layout colours of a new station.
// Hours to add to the computer's clock to get UTC, from the machine's time zone now.
int32_t ComputerUtcOffsetHours();
void ApplyFirstStartDefaults();

struct TOpenResult {
    bool SetupOpen = false;
    bool ProjectOpen = false; // false: the main window closes after start-up
};

// Opens the setup files and every catalogue file, finds the current logbook (creating the default
// project in an empty project file), cleans the own prefix list and loads the settings.
TOpenResult OpenAllDatabases();
// Finds the current logbook in the open project file from CurrentLogbookNumber.
void FindCurrentLogbook();
// The default project of an empty project file: "Neues Log", "LB300001.DAT", layout 9; CurrentProject
// holds it afterwards.
void CreateDefaultProject();
// Removes the own prefix list's records whose DXCC prefix and country are both empty.
void CleanOwnPrefixFile();

// Counts the QSOs of the current logbook into the project record and rewrites it, which also repairs
// a counter left behind by a crash. progress gets (count, maximum) at the start, now and then while
// the QSOs are walked (logbooks of the earlier formats) and at the end. -1 when the logbook did not
// open.
int32_t CountCurrentLogbookQsos(const std::function<void(int32_t, int32_t)>& progress);

// The main-prefix marks and trimmed locators of the prefix table.
void UpdateMainPrefixMarks();

// Closes every file that OpenAllDatabases opened, for good, writes the settings and closes the
// project file last.
void CloseAllDatabases();

// The file of received cluster lines is emptied at every end.
void EraseClusterLineFile();
