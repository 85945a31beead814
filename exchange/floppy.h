// Backup sets of one data group on a series of disks, and their restore. A set is the files
// "DISK" + k + ".ZLX" (marker of disk k), display name + ".NAM", base + "." + k in three digits (the
// pieces of the data file, concatenated in disk order) and "DISK.END" on the last disk. The disk is a
// directory the operator chooses (TFloppyDrive); a removable medium is emptied of an earlier set's
// files and changed by the operator, any other directory must have room for the whole file.
//
// Safe forms: only the set's own files are ever deleted from the disk, never recursively, never
// through a link, and never in the data directory, "/" or the home directory; the ".NAM" name is one
// path component. A restore writes into a temporary file and replaces the data file only when every
// piece came over; the previous file stays as ".ALT".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where a set is written to and read from.
class TFloppyDrive {
public:
    virtual ~TFloppyDrive() = default;
    // The medium is there (its size is known).
    virtual bool Ready() = 0;
    // The directory of the set, ending with '/'.
    virtual std::string Root() = 0;
    virtual int64_t FreeBytes() = 0;
    // A medium the operator changes between the disks of a set.
    virtual bool Removable() = 0;
    // The operator confirmed that another medium is in.
    virtual void DiskChanged() {}
};

// A directory as the drive: not removable, the free space of its file system.
class TDirectoryDrive : public TFloppyDrive {
public:
    explicit TDirectoryDrive(std::string dir);
    bool Ready() override;
    std::string Root() override;
    int64_t FreeBytes() override;
    bool Removable() override { return false; }

private:
    std::string Dir;
};

// The drive of the next backup or restore; the program asks the operator for a directory. nullptr:
// none was chosen, nothing happens.
extern TFloppyDrive* (*FloppyDriveHook)();

constexpr int32_t FloppyBlockSize = 30000;

struct TFloppyGroup {
    std::string Base;    // data file base name in the data directory
    std::string Display; // the set's display name (".NAM")
};
// The current version's group (1..11); false for any other number.
bool FloppyGroupOf(int group, TFloppyGroup& out);
// The base name of an older set's group; group 1 and 2 take the first "LB99" + n set on the drive
// (LB990100 when there is none). False for group 4 and numbers outside the list.
bool OlderFloppyBaseName(int group, TFloppyDrive& drive, std::string& base);

// The display name reduced to one safe file name component.
std::string SafeNamComponent(const std::string& displayName);
// Whether the name belongs to a set of that base: DISK<k>.ZLX, *.NAM, base.NNN, DISK.END.
bool IsFloppySetFile(const std::string& name, const std::string& base);
// Deletes the set files of the drive's directory (regular files only); false when the directory is
// refused (the data directory, "/", the home directory).
bool DeleteFloppySetFiles(TFloppyDrive& drive, const std::string& base);

// Backs the group up onto the drive; true when the set was written whole ("Dateisicherung beendet").
bool BackupToFloppy(int group, TFloppyDrive& drive);
// Restores the group. current: the current version's sets with its checks; otherwise an older set,
// whose base name goes into nameOut (cut to maxLength). True when the data file was replaced.
bool RestoreFromFloppy(int group, bool current, std::string& nameOut, size_t maxLength, TFloppyDrive& drive);

// The backup window's entries: ask for the drive through FloppyDriveHook.
bool BackupToFloppyEntry(uint8_t group);
bool RestoreFromFloppyEntry(uint8_t group, uint8_t current, std::string& nameOut);
