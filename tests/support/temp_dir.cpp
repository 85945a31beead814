/*
 * Creates a uniquely named directory that lives as long as its object, and builds the paths of
 * test data files.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TTempDir::TTempDir() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/qvtest.XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    Dir = pattern + "/";
}

TTempDir::~TTempDir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
}

std::string FixturePath(const std::string& name) {
    const char* env = std::getenv("QV_FIXTURES");
    std::string dir = env ? env : QV_FIXTURE_DIR;
    return dir + "/" + name;
}
