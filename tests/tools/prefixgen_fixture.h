// A data directory with the prefix table generated from the package's country files, once per suite.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tests/support/temp_dir.h"
#include "tools/prefixgen/prefixgen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

inline const std::string CtyDir = "/usr/share/hamradio-files/";

// Reads a record field whose first byte is its length: the bytes 2, 'D', 'L' give "DL", and
// whatever stands behind the counted characters is ignored.
inline std::string Text(const uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// Cuts or fills with blanks to exactly n characters, as the index keys need it: Pad("DL", 6) is
// "DL" and four blanks.
inline std::string Pad(const std::string& s, size_t n) {
    std::string r = s.substr(0, n);
    r.resize(n, ' ');
    return r;
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The real country files, generated once into a data directory of the suite.
class GeneratedPrefixTable : public ::testing::Test {
protected:
    // The terminator is replaced before the engine starts, so that a fatal end shows up as a test
    // failure. Cty is loaded from the same two files the tables are generated from, which lets the
    // tests compare the two.
    static void SetUpTestSuite() {
        Dir = std::make_unique<TTempDir>();
        DataDirectory = Dir->Path();
        SetProgramTerminator([](int code) { ADD_FAILURE() << "the program would end: " << code; });
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(Cty.Load(CtyDir + "cty.dat", CtyDir + "cty.csv", Error)) << Error;
        ASSERT_TRUE(GeneratePrefixTables(CtyDir + "cty.dat", CtyDir + "cty.csv", Dir->Path(), Error))
            << Error;
    }
    static void TearDownTestSuite() {
        if (DbEngineRunning()) StopFileManager();
        SetProgramTerminator(nullptr);
        DataDirectory.clear();
        Dir.reset();
    }
    // Each test starts with both files open. A test that closes them has to open them again before
    // it ends, because TearDown closes them.
    void SetUp() override {
        ASSERT_TRUE(OpenPrefixFile());
        ASSERT_TRUE(OpenSpecialPrefixFile());
    }
    void TearDown() override {
        CloseSpecialPrefixFile();
        ClosePrefixFile();
    }

    static inline std::unique_ptr<TTempDir> Dir;
    static inline TCtyTable Cty;
    static inline std::string Error;
};
