// flaggen PICTURE-FOLDER CTY.DAT CTY.CSV FOLDER [--list]: writes the flag files QVF and QVFK into
// FOLDER; --list prints which picture each entity got.
#include "engine/filemanager.h"
#include "tools/flaggen/flaggen.h"

#include <cstdio>
#include <string>

// Returns 2 for a wrong number of arguments, 1 when loading, starting the engine or writing fails,
// and 0 for success.
int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: flaggen PICTURE-FOLDER CTY.DAT CTY.CSV FOLDER\n");
        return 2;
    }
    TCtyTable cty;
    std::string error;
    if (!cty.Load(argv[2], argv[3], error)) {
        std::fprintf(stderr, "flaggen: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> notes;
    // Needs only the pictures and the country files, so it runs before the engine is started.
    const std::vector<TFlagPicture> flags = BuildFlagPictures(argv[1], cty, notes);
    if (!StartFileManager()) {
        std::fprintf(stderr, "flaggen: the database engine does not start\n");
        return 1;
    }
    // The result is kept until the engine has stopped and the notes are printed; only then does a
    // failure end the run.
    const bool ok = WriteFlagFiles(flags, argv[4], error);
    StopFileManager();
    for (const std::string& n : notes)
        std::printf("flaggen: %s\n", n.c_str());
    // Listed by ascending entity number, the order BuildFlagPictures returns.
    if (argc == 6 && std::string(argv[5]) == "--list")
        for (const TFlagPicture& f : flags)
            std::printf("%4d %-10s %s\n", f.Entity, f.Country.c_str(), f.EntityName.c_str());
    std::printf("flaggen: %zu entities with a flag\n", flags.size());
    if (!ok) {
        std::fprintf(stderr, "flaggen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
