// The import of one field of the call background data, as the operator runs it on a club's member
// list: a generated file of 50,000 "call,number" lines into an empty "QV3CALL" (every line adds a
// record), then the same file again (every line finds its record unchanged). Prints lines per second.
//
//   callimport [line-count]
#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "refdata/callimport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "callimport: %s failed\n", what);
    std::exit(1);
}

// Calls like the real ones: prefix, digit, two or three letters; a member number beside each.
void WriteMemberList(const std::string& name, int count) {
    const char* prefixes[] = {"DL", "DK", "DJ", "DF", "DG", "DH", "DB", "DC", "OE", "HB9"};
    std::ofstream out(name, std::ios::binary);
    for (int i = 0; i < count; ++i) {
        const int letters = i / 10;
        std::string call = std::string(prefixes[i % 10]) + std::to_string(letters % 10);
        call += static_cast<char>('A' + letters / 10 % 26);
        call += static_cast<char>('A' + letters / 260 % 26);
        if (letters >= 6760) call += static_cast<char>('A' + letters / 6760 % 26);
        out << call << ',' << (i + 1) << "\r\n";
    }
}

void Run(const char* what, const std::string& file, int lines) {
    std::string error;
    const auto start = Clock::now();
    const TImportResult result = ImportCallFile(
        file, ImportFormatComma, 2, [](int, int) { return true; }, error);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!error.empty() || result.Failed) Fail("import");
    std::printf(
        "  %-12s %6d lines  %7.2f s  %9.0f lines/s  (added %d, changed %d, unchanged %d, refused %d)\n", what,
        lines, seconds, lines / seconds, result.Added, result.Changed, result.Unchanged, result.Refused);
}

} // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    std::string dir = (std::filesystem::temp_directory_path() / "qvbench-callimport-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) Fail("temp directory");
    dir += "/";
    DataDirectory = dir;
    ProgLanguage = 1;
    SetProgramTerminator([](int) { Fail("database"); });
    if (!StartFileManager()) Fail("file manager");
    if (!OpenSetup2File() || !OpenCallDataFile()) Fail("open");
    const std::string file = dir + "members.txt";
    WriteMemberList(file, lines);
    std::printf("call background import, %d lines:\n", lines);
    Run("new records", file, lines);
    Run("again", file, lines);
    // Variable records take more than one slot: the index counts the calls.
    std::printf("QV3CALL holds %d calls\n", CallDataFile->KeyCount(1));
    CloseCallDataFile();
    CloseSetup2File();
    StopFileManager();
    std::filesystem::remove_all(dir);
    return 0;
}
