// symbolgen FLAGDIR FOLDER: writes the symbol library (QVL1004) into FOLDER, its flags drawn from the
// 16 x 11 flag pictures in FLAGDIR.
#include "tools/symbolgen/symbolgen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: symbolgen FLAGDIR FOLDER\n");
        return 2;
    }
    std::vector<std::string> notes;
    std::string error;
    const bool ok = GenerateSymbolLibrary(argv[1], argv[2], notes, error);
    for (const std::string& note : notes)
        std::fprintf(stderr, "symbolgen: %s\n", note.c_str());
    if (!ok) {
        std::fprintf(stderr, "symbolgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("symbolgen: %zu symbols\n", SuppliedSymbols().size() - notes.size());
    return 0;
}
