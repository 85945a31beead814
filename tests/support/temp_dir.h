// A fresh temporary data directory for one test, removed with everything in it afterwards.
#pragma once

#include <string>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The directory with a trailing '/', as the data directory is kept.
    const std::string& Path() const { return Dir; }
    std::string File(const std::string& name) const { return Dir + name; }

private:
    std::string Dir;
};

// The directory of the small test data files (tests/fixtures/), with a trailing '/'.
std::string FixturePath(const std::string& name = "");
