#include "contestapp/morvikvariants.h"

#include "components/globrout.h"
#include "components/kdbrow.h"
#include "core/settings.h"

std::string MorvikCompleteDateText(const std::string& typed) {
    if (typed.size() < 2 || typed == "00") return typed;
    return CompleteDateText(typed);
}

void InstallMorvikComponentVariants() {
    CompleteDateTextHook = MorvikCompleteDateText;
    TkdBrow::MinimumRowsOnOpen = MorvikMinimumListRows;
    // Calls always show the slashed zero here, whatever a shared setup file says.
    SlashedZeroOption = true;
    // The user's further mode spellings belong to the main program's settings, which this program
    // never loads: a mode gets its class from the fixed spellings only.
    ModeSpellings = {};
}
