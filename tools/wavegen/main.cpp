// wavegen FOLDER: writes the program's sound files into FOLDER.
#include "tools/wavegen/wavegen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wavegen FOLDER\n");
        return 2;
    }
    std::string error;
    if (!WriteSounds(argv[1], error)) {
        std::fprintf(stderr, "wavegen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
