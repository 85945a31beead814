// satgen SATDATA FOLDER: writes the satellite table (QVSAT) from gpredict's satellite data folder
// into FOLDER.
#include "tools/satgen/satgen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: satgen SATDATA FOLDER\n");
        return 2;
    }
    std::string error;
    if (!GenerateSatellites(argv[1], argv[2], error)) {
        std::fprintf(stderr, "satgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("satgen: satellite table written\n");
    return 0;
}
