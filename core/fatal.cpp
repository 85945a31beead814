/*
 * Routes the program's end through one replaceable hook, so code after ProgramEnd still runs
 * whenever an installed terminator returns.
 */
#include "core/fatal.h"

#include <cstdlib>
#include <utility>

namespace {

TProgramTerminator Terminator;

} // namespace

void ProgramEnd(int exitCode) {
    if (Terminator) {
        Terminator(exitCode);
        return;
    }
    std::exit(exitCode);
}

TProgramTerminator SetProgramTerminator(TProgramTerminator terminator) {
    return std::exchange(Terminator, std::move(terminator));
}
