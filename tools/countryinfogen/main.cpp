// countryinfogen CTY.DAT CTY.CSV COUNTRIES.JSON FOLDER: writes the country information into FOLDER.
#include "tools/countryinfogen/countryinfogen.h"

#include <cstdio>

// Returns 2 for a wrong number of arguments, 1 for a failed run and 0 for success.
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: countryinfogen CTY.DAT CTY.CSV COUNTRIES.JSON FOLDER\n");
        return 2;
    }
    std::string error;
    std::vector<std::string> notes;
    const bool ok = GenerateCountryInfo(argv[1], argv[2], argv[3], argv[4], error, &notes);
    // Printed before the result is checked, so notes gathered before a failed write still appear.
    for (const std::string& n : notes)
        std::printf("countryinfogen: %s\n", n.c_str());
    if (!ok) {
        std::fprintf(stderr, "countryinfogen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
