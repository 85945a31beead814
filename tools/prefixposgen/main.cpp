// prefixposgen FOLDER: writes the prefix labels of the maps (QVPRP) from the prefix table and the
// political map in FOLDER.
#include "tools/prefixposgen/prefixposgen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: prefixposgen FOLDER\n");
        return 2;
    }
    std::string error;
    std::vector<std::string> notes;
    const bool ok = GeneratePrefixPositions(argv[1], error, &notes);
    for (const std::string& n : notes)
        std::printf("prefixposgen: %s\n", n.c_str());
    if (!ok) {
        std::fprintf(stderr, "prefixposgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
