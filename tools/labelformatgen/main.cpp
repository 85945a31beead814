// labelformatgen FOLDER: writes the standard label sheets (QVL1001) and QSL card formats (QVL1002)
// into FOLDER.
#include "tools/labelformatgen/labelformatgen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: labelformatgen FOLDER\n");
        return 2;
    }
    std::string error;
    if (!GenerateLabelFormats(argv[1], error)) {
        std::fprintf(stderr, "labelformatgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("labelformatgen: %zu label sheets, %zu card formats\n", StandardSheets().size(),
                StandardCards().size());
    return 0;
}
