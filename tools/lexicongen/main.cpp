// lexicongen SOURCE FOLDER: writes the lexicon (QVLEX) from the article source into FOLDER.
#include "tools/lexicongen/lexicongen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lexicongen SOURCE FOLDER\n");
        return 2;
    }
    std::string error;
    if (!GenerateLexicon(argv[1], argv[2], error)) {
        std::fprintf(stderr, "lexicongen: %s\n", error.c_str());
        return 1;
    }
    std::printf("lexicongen: lexicon written\n");
    return 0;
}
