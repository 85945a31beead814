// What every renumbering of a contest log shares: the log is rebuilt in a file of its own beside it
// ("QVLKNEW", the layout and keys of every contest QSO file) and swapped in only when complete, so a
// failure half way leaves the log as it was.
#pragma once

#include "datafiles/catalog.h"
#include "engine/dbfile.h"

#include <cstdint>
#include <string>

const TCatalogueFile& RenumberedContestLogEntry();

// Points the global log pair at another file for a while (the multiplier searches read the global).
class TContestLogPairSwap {
public:
    TContestLogPairSwap(TDbFile*& file, uint8_t*& buffer);
    ~TContestLogPairSwap();
    TContestLogPairSwap(const TContestLogPairSwap&) = delete;
    TContestLogPairSwap& operator=(const TContestLogPairSwap&) = delete;

private:
    void Swap();
    TDbFile*& File;
    uint8_t*& Buffer;
};

// Replaces the log's data and index files by the built ones. The old data file becomes the engine's
// ".ALT" copy, which it puts back itself should we stop between the renames; removed once the new
// files are in place. False (the old files back) when a rename failed.
bool SwapInBuiltContestLog(TDbFile& log, const std::string& builtPath);
