// A file that appears under its name only whole: it is written beside that name under a scratch name
// and takes the name (replacing a file of that name) once every byte is on the disk. A kill, a full
// disk or a failed write never leaves a part of it under the name; a file of that name from before
// stays as it was until then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of a work mark, each ended by a line feed: a last line that a kill cut short names
// nothing yet and is left out. False when there is no such regular file.
bool OsReadEndedLines(const std::string& path, std::vector<std::string>& lines);

class TWholeFile {
public:
    TWholeFile() = default;
    ~TWholeFile();
    TWholeFile(const TWholeFile&) = delete;
    TWholeFile& operator=(const TWholeFile&) = delete;

    // Creates the scratch file for the name (a path in the file system's spelling).
    bool Create(const std::string& path);
    // Appends the bytes; false when the disk took them not all.
    bool Append(std::string_view bytes);
    // Puts the file on the disk and under its name.
    bool Commit();
    // Removes what was written; the name keeps what it had.
    void Discard();

    // A write or the commit found the disk full.
    bool NoRoom() const { return FNoRoom; }
    const std::string& Path() const { return FFinalPath; }

    // The scratch name a file of that name is written under ("name~", or "name~1" and on when that is
    // taken by another file).
    static std::string ScratchNameFor(const std::string& path);

    // The scratch files under way are listed in a file (the program's data directory), each before
    // it is created and again once it is gone, so that a run killed in the middle leaves no scratch
    // file for good: the next start removes what the list names (RemoveDeadScratchFiles), and one
    // whose folder cannot be reached then goes when the same file is written again. Only files the
    // list names are ever removed; a file that merely ends in "~" is never taken for one. Without a
    // list (an empty path) nothing is listed.
    static void KeepScratchListIn(const std::string& listPath);
    static void RemoveDeadScratchFiles();

private:
    std::string FFinalPath;
    std::string FWorkPath; // empty once the file is under its name or removed
    int32_t FHandle = -1;
    int64_t FPosition = 0;
    bool FNoRoom = false;
};
