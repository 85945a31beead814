// Fixture of the data-file object tests: the engine fixture with a small record layout of three
// keys. Its tests look at the program's ends themselves.
#pragma once

#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "engine/globrout.h"
#include "platform/os/osclock.h"
#include "platform/os/osfile.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#pragma pack(push, 1)
// A test record: key 1 = group letter + number (auto-numbered), key 2 = name (duplicates),
// key 3 = call (unique).
struct TTestRec {
    int32_t Mark;
    int32_t Number;
    char Group;
    char Name[20];
    char Call[10];
    uint8_t Rest[5];
};
#pragma pack(pop)
// The fields add up to 4 + 4 + 1 + 20 + 10 + 5 bytes. OpenTestFile hands this size to the data
// file, so a changed field must be meant.
static_assert(sizeof(TTestRec) == 44);

// Builds each key from the raw record bytes. The lengths must fit the DefineKey calls in
// OpenTestFile; any other key number leaves the key as it came in.
inline void TestRecKeys(const void* record, uint16_t keyNr, std::string& key) {
    const auto* r = static_cast<const TTestRec*>(record);
    switch (keyNr) {
    case 1:
        key = std::string(1, r->Group) + LongToKey5(r->Number);
        break;
    case 2:
        // strnlen, because a name of 20 characters fills the field without a NUL. PadStr then
        // makes every key exactly 20 bytes long.
        key = PadStr(std::string(r->Name, strnlen(r->Name, sizeof r->Name)), 20);
        break;
    case 3:
        key = std::string(r->Call, strnlen(r->Call, sizeof r->Call));
        break;
    default:
        break;
    }
}

// A file that cannot be opened reads as empty, so a test that needs to tell the two apart must
// check for the file first.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadFileText(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TDbFileTest : public TEngineTest {
protected:
    // Set in the constructor, so that it already holds when any SetUp runs.
    TDbFileTest() { EndsChecked = true; }

    void TearDown() override {
        // The hooks go first, so that destroying the files below meets neither a test's injected
        // faults nor its clock.
        OsSetFaultHook(nullptr);
        OsSetClockOverride(nullptr);
        for (TDbFile* f : Files) {
            // A test may have destroyed the file already, but the object itself is still deleted
            // here.
            if (IsValidDbFile(f)) f->Destroy();
            delete f;
        }
        Files.clear();
        TEngineTest::TearDown();
    }

    // The test file: three keys (1 auto-numbered), fixed records.
    TDbFile* OpenTestFile(const std::string& name = "TESTFILE", bool autoNumber = true) {
        TDbFile* f = TDbFile::ConstructInDataDir(name, name, 0, 0, 0, 1, sizeof(TTestRec), 3, &Rec,
                                                 sizeof(TTestRec), TestRecKeys, 32);
        if (f == nullptr) return nullptr;
        Files.push_back(f);
        f->DefineKey(1, 6, false);
        f->DefineKey(2, 20, true);
        f->DefineKey(3, 10, false);
        // Without auto-numbering Fill leaves Number at 0, so two records of one group would build
        // the same key 1 unless the test sets Number itself.
        if (autoNumber) f->DefineAutoNumber(1, &Rec.Number);
        f->SetAutoFlush(false);
        return f;
    }

    void Fill(char group, const std::string& name, const std::string& call) {
        std::memset(&Rec, 0, sizeof Rec);
        Rec.Group = group;
        // strncpy fills the rest with NULs, cuts a longer text and writes no NUL after one that
        // fills the field; hence the strnlen in the readers.
        std::strncpy(Rec.Name, name.c_str(), sizeof Rec.Name);
        std::strncpy(Rec.Call, call.c_str(), sizeof Rec.Call);
    }

    // Adds a record and answers its auto-number.
    int32_t Add(TDbFile* f, char group, const std::string& name, const std::string& call) {
        f->ClearRecord();
        Fill(group, name, call);
        f->AddRecord();
        EXPECT_EQ(DbShellStatus, 0) << "adding " << call;
        return Rec.Number;
    }

    // For a test that deletes f itself: TearDown would otherwise touch and delete it again. A
    // pointer not in the list changes nothing.
    void Forget(TDbFile* f) {
        for (auto it = Files.begin(); it != Files.end(); ++it)
            if (*it == f) {
                Files.erase(it);
                return;
            }
    }

    std::string Name() const { return std::string(Rec.Name, strnlen(Rec.Name, sizeof Rec.Name)); }
    std::string Call() const { return std::string(Rec.Call, strnlen(Rec.Call, sizeof Rec.Call)); }

    std::vector<TDbFile*> Files;
    // The one record buffer of all files from OpenTestFile: with two files open, an operation on
    // one may overwrite what the other left here.
    TTestRec Rec{};
};
