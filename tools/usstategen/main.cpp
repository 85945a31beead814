// usstategen COUNTIES-10M.JSON FOLDER: writes the US state and county lists into FOLDER.
#include "tools/usstategen/usstategen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: usstategen COUNTIES-10M.JSON FOLDER\n");
        return 2;
    }
    std::string error;
    std::vector<std::string> notes;
    const bool ok = GenerateUsTables(argv[1], argv[2], error, &notes);
    for (const std::string& n : notes)
        std::printf("usstategen: %s\n", n.c_str());
    if (!ok) {
        std::fprintf(stderr, "usstategen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
