// labeltemplategen FOLDER: writes the label and QSL card templates (QVLABELV) into FOLDER.
#include "tools/labeltemplategen/labeltemplategen.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: labeltemplategen FOLDER\n");
        return 2;
    }
    std::string error;
    if (!GenerateLabelTemplates(argv[1], error)) {
        std::fprintf(stderr, "labeltemplategen: %s\n", error.c_str());
        return 1;
    }
    std::printf("labeltemplategen: %zu templates\n", StandardTemplates().size());
    return 0;
}
