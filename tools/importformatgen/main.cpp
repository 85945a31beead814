// importformatgen FOLDER: writes the import format catalogue (QVIH, QVIN) into FOLDER.
#include "tools/importformatgen/importformatgen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: importformatgen FOLDER\n");
        return 2;
    }
    std::string error;
    if (!GenerateImportFormats(argv[1], error)) {
        std::fprintf(stderr, "importformatgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("importformatgen: import format catalogue written\n");
    return 0;
}
