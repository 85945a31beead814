// A fresh data directory with the database engine running, into which a generator writes its files.
#pragma once

#include "core/fatal.h"
#include "core/settings.h"
#include "engine/dbfile.h"
#include "engine/filemanager.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

class TGeneratorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        DataDirectory = Dir.Path();
        SetProgramTerminator([](int code) { ADD_FAILURE() << "the program would end: " << code; });
        ASSERT_TRUE(StartFileManager());
    }
    void TearDown() override {
        if (DbEngineRunning()) StopFileManager();
        SetProgramTerminator(nullptr);
        DataDirectory.clear();
    }
    TTempDir Dir;
};
