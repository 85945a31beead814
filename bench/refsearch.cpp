// The extended search of the reference tables, as the operator waits for it: fuzzy search over the
// whole prefix table and over a DOK table of 2,000 entries, a handful of search texts each. A search
// must feel instant (under 100 ms). Prints the time per search and the substring search beside it.
//
//   refsearch [prefix-table-directory]
// The prefix table (QVPREFIX) is taken from the build tree's data/ by default.
#include "core/fatal.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "refdata/dokedit.h"
#include "refdata/prefixedit.h"

#include <QApplication>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "refsearch: %s failed\n", what);
    std::exit(1);
}

std::string DefaultPrefixSource() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "data").string() + "/";
}

// A DOK table like the real one: codes A01.. Z99 with town names.
void FillDokTable(int count) {
    const char* towns[] = {"Aachen",    "Bonn",      "Dortmund",      "Essen",
                           "Frankfurt", "Hamburg",   "Kiel",          "Mainz",
                           "Rheinbach", "Wuppertal", "Bad Godesberg", "Neustadt an der Weinstrasse"};
    for (int i = 0; i < count; ++i) {
        DokFile->ClearRecord();
        char number[8];
        std::snprintf(number, sizeof number, "%c%02d", 'A' + i / 100 % 26, i % 100);
        PutShortStr(DokBuffer + AreaNumberOffset, 10, number);
        PutShortStr(DokBuffer + AreaNameOffset, 255, std::string(towns[i % 12]) + " " + std::to_string(i));
        PutShortStr(DokBuffer + AreaRemarkOffset, 255, "Ortsverband");
        PutShortStr(DokBuffer + AreaDxccOffset, 6, i < count - 50 ? "DL" : "OE");
        DokFile->AddRecord();
    }
}

template <typename TForm> void Measure(TForm& form, const char* table, const char* text, bool fuzzy) {
    form.efuzzy.SetChecked(fuzzy);
    form.eName.SetText(text);
    const auto start = Clock::now();
    form.btnstartClick(&form.btnstart);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("  %-8s %-14s %-6s %5d hits  %8.1f ms%s\n", table, text, fuzzy ? "fuzzy" : "plain",
                form.HitCount(), ms, ms < 100 ? "" : "   (slow)");
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::string source = argc > 1 ? argv[1] : DefaultPrefixSource();
    if (!source.empty() && source.back() != '/') source += '/';
    if (!std::filesystem::exists(source + "QVPREFIX.DAT")) {
        std::fprintf(stderr, "no prefix table in %s (build the prefixtable target)\n", source.c_str());
        return 1;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "qvbench-refsearch-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) Fail("temp directory");
    dir += "/";
    for (const char* name : {"QVPREFIX.DAT", "QVPREFIX.IX"})
        std::filesystem::copy_file(source + name, dir + name);
    DataDirectory = dir;
    ProgLanguage = 1;
    SetProgramTerminator([](int) { Fail("database"); });
    if (!StartFileManager()) Fail("file manager");
    if (!OpenSetup2File() || !OpenPrefixFile() || !OpenDokFile()) Fail("open");
    Setup2File->ClearRecord();
    Setup2File->AddRecord();
    FillDokTable(2000);
    std::printf("prefix table: %d entries, DOK table: %d entries\n", PrefixFile->RecordCount(),
                DokFile->RecordCount());
    {
        TPrefixSucheForm prefixes;
        for (const char* text : {"GERMANY", "DEUTSCHLAND", "KAPVERDE", "SPAIN", "DL"}) {
            Measure(prefixes, "prefix", text, false);
            Measure(prefixes, "prefix", text, true);
        }
        TLDKSucheForm doks(1);
        for (const char* text : {"RHEINBACH", "WUPERTAL", "A01", "NEUSTADT"}) {
            Measure(doks, "DOK", text, false);
            Measure(doks, "DOK", text, true);
        }
    }
    CloseDokFile();
    ClosePrefixFile();
    CloseSetup2File();
    StopFileManager();
    std::filesystem::remove_all(dir);
    return 0;
}
