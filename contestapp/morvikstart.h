// The stand-alone contest program's start and end without its window: the database engine, the
// setup record, the previous version's project list, the settings, and the files held open for the
// whole run. The module window opens the contest files itself.
#pragma once

#include <cstdint>
#include <string>

// The edition's fixed names.
inline const char* const MorvikApplicationTitle = "Selvane";
inline const char* const MorvikHelpFile = "morvcont.hlp";
inline const char* const MorvikWindowCaption = "Belvon Morvik Version 2005-1.0";

// The build's data directory (with its trailing "/"), from which the start copies the prefix table
// "QVPREFIX" with "QVPREFES" into a data directory that lacks it; empty: nothing is copied.
extern std::string MorvikSuppliedData;

// Shown when the prefix table "QVPREFIX" is missing or empty.
extern const char* const MorvikPrefixMissingText;

struct TMorvikStart {
    bool EngineStarted = false;
    bool SetupRecordAdded = false;  // "QVSETUP" had no record
    bool ProjectListOpen = false;   // false: the window closes once the start is complete
    bool ProjectListFailed = false; // its file cannot be opened: the message was shown
    bool PrefixFileEmpty = false;   // the message was shown
};

// Shown when a file of the project list "QVPRO" (path in UTF-8) exists but cannot be opened; osError
// is the Windows error number of the failed open.
std::string MorvikProjectListText(const std::string& path, uint32_t osError);

// Engine, setup record, current logbook number, settings, "QVSETUP2", prefix files; in this order.
// With DataDirectory set. EngineStarted false: nothing else was done, the program ends with 1.
// ProjectListFailed: the rest of the start ran, the program ends with 1 once it is complete.
TMorvikStart MorvikStartUp();
// After the module window was destroyed: closes the prefix files and "QVSETUP2", saves the settings,
// closes the project list and stops the engine.
void MorvikShutDown(const TMorvikStart& start);

// True when the contest header file "QVKK" (open) holds no contest log at all.
bool MorvikContestListEmpty();
