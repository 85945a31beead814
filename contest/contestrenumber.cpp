/*
 * Supplies what a contest log rebuild needs: the layout of the new file, a temporary exchange of
 * the global log pair, and the final replacement of the log's files. While a TContestLogPairSwap
 * lives, code that reads ContestLogFile and ContestLogBuffer works on the other file.
 * SwapInBuiltContestLog comes last, once the built file is complete.
 */
#include "contest/contestrenumber.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/keybuild.h"
#include "platform/os/osfile.h"

#include <utility>

const TCatalogueFile& RenumberedContestLogEntry() {
    // The pairs stand in key order and must fit ContestQsoKeyBuilder and the 216 bytes of
    // TContestQsoRec, because the built file later takes the log's place. The fourth is the
    // auto-number key on QsoNumber.
    static const TCatalogueFile entry{"QVLKNEW",
                                      false,
                                      216,
                                      216,
                                      {{8, true}, {22, true}, {14, true}, {5, false}, {6, true}, {14, true},
                                       {1, true}, {6, true},  {21, true}, {7, true},  {6, true}, {6, true},
                                       {5, true}, {2, true},  {2, true},  {2, true},  {2, true}, {8, true},
                                       {6, true}, {6, true},  {9, true},  {7, true},  {7, true}, {6, true},
                                       {3, true}, {2, true}},
                                      4,
                                      true,
                                      ContestQsoKeyBuilder};
    return entry;
}

// Holds references, so the caller's two variables receive the log's pair meanwhile and must
// outlive this object.
TContestLogPairSwap::TContestLogPairSwap(TDbFile*& file, uint8_t*& buffer) : File(file), Buffer(buffer) {
    Swap();
}

TContestLogPairSwap::~TContestLogPairSwap() {
    Swap();
}

// Swapping twice restores the start, which is why constructor and destructor share it; nested
// objects must end in reverse order.
void TContestLogPairSwap::Swap() {
    std::swap(ContestLogFile, File);
    std::swap(ContestLogBuffer, Buffer);
}

bool SwapInBuiltContestLog(TDbFile& log, const std::string& builtPath) {
    const std::string base = log.FileName();
    log.CloseFileBlock();
    // Frees the name for the rename below; a copy left from an earlier run would otherwise be in
    // the way.
    OsDeleteFile(base + ".ALT");
    bool ok = OsRenameFile(base + ".DAT", base + ".ALT");
    if (ok) {
        OsDeleteFile(base + ".IX");
        ok = OsRenameFile(builtPath + ".DAT", base + ".DAT") && OsRenameFile(builtPath + ".IX", base + ".IX");
        if (!ok) {
            // When only the index rename failed, the new data already bears the log's name and
            // must go before the old data can return.
            OsDeleteFile(base + ".DAT");
            OsDeleteFile(base + ".IX");
            OsRenameFile(base + ".ALT", base + ".DAT");
        } else {
            OsDeleteFile(base + ".ALT");
        }
    }
    // Reopened after success and failure alike; the result tells only whether the renames worked.
    log.EnsureOpen();
    return ok;
}
