// What a disk may hold after a power cut, rebuilt from a journal of the file primitives.
//
// TDiskJournal takes the files of one directory as they are, then records, through the journal
// seam of platform/os/osfile, every change the process makes to them (create, write, truncate,
// delete, rename, copy), every sync (OsFlushFile, fdatasync) and the close. CrashImages replays the
// first `cut` steps of it under one of three disks:
//
//  (a) Ordered: the disk holds exactly the steps before the cut, as a killed process leaves them.
//  (b) Strict POSIX, per file: a file holds what it held at its own last completed fdatasync before
//      the cut, plus any subset of its later writes. A close gives nothing, and the sync of one
//      file promises nothing for another.
//  (c) One disk with one cache: any completed fdatasync, of any file, makes every earlier write of
//      every file durable; of the writes after the last one, any subset survives.
//  (d) Appends last, per file (a file system with delayed allocation): a file holds what it held at
//      its own last completed fdatasync, every later write into bytes it already had (in place), and
//      none of the bytes it grew by since (appended), nor its new length.
//  (e) Torn writes: the one cache of (c), where every write since the last completed fdatasync that
//      spans more than one 4 KiB page of its file loses the part in its first page and keeps the
//      rest, every other write is kept, and the file has its latest length (a disk that wrote the
//      later pages of such writes and not the first).
//
// Writes are torn at 4 KiB boundaries of the file. The loss is page-consistent: what survives of a
// page is its state at some moment after the durable point, i.e. a lost piece of a page loses every
// later piece of the same page (a disk writes pages as the page cache holds them). A truncation or a
// length grown by a write is a change of its own: after the cut a file has the length it had at the
// durable point or at any later step; bytes inside that length that no surviving write gave are
// zero. Names (create, delete, rename, copy) take effect in order at their place in every model: the
// store changes names only while it rebuilds a file.
//
// Variant 0 of a cut loses every write the model lets it lose and keeps the durable length; every
// other variant draws its own seeded subset, so that a run is repeatable. (a), (d) and (e) give one
// image per cut.
#pragma once

#include "platform/os/osfile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

enum class TDiskModel { Ordered, StrictPosix, OneCache, AppendsLast, TornWrites };
// "(a) ordered", "(b) strict POSIX", "(c) one disk cache", "(d) appends last", "(e) torn writes".
const char* DiskModelName(TDiskModel model);

// File name (inside the directory) -> bytes.
using TDirImage = std::map<std::string, std::string>;

struct TJournalStep {
    TOsChange Change = TOsChange::Write;
    std::string Name;   // inside the directory
    std::string Target; // Rename and Copy
    int64_t Offset = 0; // Write: position; Truncate: new length
    std::string Bytes;  // Write
};

class TDiskJournal {
public:
    TDiskJournal() = default;
    ~TDiskJournal();
    TDiskJournal(const TDiskJournal&) = delete;
    TDiskJournal& operator=(const TDiskJournal&) = delete;

    // Takes the files of dir (with its trailing '/') as the start state and journals from now on;
    // changes to files elsewhere are not journaled. One journal at a time.
    void Start(const std::string& dir);
    void Stop();
    size_t Size() const { return Steps.size(); }
    const std::vector<TJournalStep>& AllSteps() const { return Steps; }
    const TDirImage& StartState() const { return Initial; }
    // One line per step, for a failure's report: "12 write LB300001.DAT @4600 +23".
    std::string Describe(size_t from, size_t to) const;

    void Take(const TOsJournalEntry& entry);

private:
    std::string Dir;
    TDirImage Initial;
    std::vector<TJournalStep> Steps;
};

// The files of a directory (regular files only).
TDirImage ReadDirImage(const std::string& dir);
// Empties dir and writes the image into it.
void WriteDirImage(const std::string& dir, const TDirImage& image);

// Calls `check` with the images of the cuts (each a step count from 0 to Size(); sorted or not)
// under the model: one image for (a), (d) and (e), `variants` images per cut for (b) and (c). The images of a
// cut are the same for the same seed, whatever other cuts are asked for.
void CrashImages(const TDiskJournal& journal, std::vector<size_t> cuts, TDiskModel model, int variants,
                 uint32_t seed, const std::function<void(size_t cut, int variant, const TDirImage&)>& check);
