// prefixgen CTY.DAT CTY.CSV FOLDER: writes the prefix table and the special entries into FOLDER.
#include "engine/filemanager.h"
#include "tools/prefixgen/prefixgen.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: prefixgen CTY.DAT CTY.CSV FOLDER\n");
        return 2;
    }
    // GeneratePrefixTables writes through the database engine, so the engine has to run first.
    // Wrong arguments return 2, failures from here on return 1.
    if (!StartFileManager()) {
        std::fprintf(stderr, "prefixgen: the database engine does not start\n");
        return 1;
    }
    std::string error;
    std::vector<std::string> notes;
    const bool ok = GeneratePrefixTables(argv[1], argv[2], argv[3], error, &notes);
    StopFileManager();
    // Printed even after a failed write, ahead of the error; empty when the country files could
    // not be loaded.
    for (const std::string& n : notes)
        std::printf("prefixgen: %s\n", n.c_str());
    if (!ok) {
        std::fprintf(stderr, "prefixgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
