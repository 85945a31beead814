// A small data file for the list tests: records with a callsign (key 1, unique) and a number
// (key 2), made through the data-file object in a fresh data directory with the file manager
// started. Header-only, shared by the row-engine and the panel tests.
#pragma once

#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#pragma pack(push, 1)
struct TBrowTestRec {
    int32_t Mark;
    char Call[12];
    int32_t Number;
    uint8_t Rest[12];
};
#pragma pack(pop)
static_assert(sizeof(TBrowTestRec) == 32);

inline std::string BrowTestCall(const TBrowTestRec& r) {
    return std::string(r.Call, strnlen(r.Call, sizeof r.Call));
}

inline void BrowTestKeys(const void* record, uint16_t keyNr, std::string& key) {
    const auto* r = static_cast<const TBrowTestRec*>(record);
    key = keyNr == 1 ? BrowTestCall(*r) : LongToKey5(r->Number);
}

// The call of record i in a generated file: sorted like i.
inline std::string NumberedCall(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "DL%05d", i);
    return buf;
}

class TBrowFileFixture : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        File = TDbFile::ConstructInDataDir("BROWTEST", "BROWTEST", 0, 0, 0, 1, sizeof(TBrowTestRec), 2, &Rec,
                                           sizeof(TBrowTestRec), BrowTestKeys, 32);
        ASSERT_NE(File, nullptr);
        File->DefineKey(1, 12, false);
        File->DefineKey(2, 5, false);
        File->SetAutoFlush(false);
    }

    void TearDown() override {
        if (File != nullptr && IsValidDbFile(File)) File->Destroy();
        delete File;
        File = nullptr;
        TEngineTest::TearDown();
    }

    int32_t Add(const std::string& call, int32_t number) {
        File->ClearRecord();
        std::memset(&Rec, 0, sizeof Rec);
        std::strncpy(Rec.Call, call.c_str(), sizeof Rec.Call);
        Rec.Number = number;
        File->AddRecord();
        EXPECT_EQ(DbShellStatus, 0) << "adding " << call;
        return File->CurrentRef();
    }

    // Records DL00001.. with numbers 1..n.
    void AddNumbered(int n) {
        for (int i = 1; i <= n; ++i)
            Add(NumberedCall(i), i);
    }

    void Delete(const std::string& call) {
        File->ReadFind(1, call);
        ASSERT_EQ(DbShellStatus, 0) << call;
        File->DeleteRecord(DmStay);
        ASSERT_EQ(DbShellStatus, 0) << call;
    }

    // Marks the record's slot as deleted behind the index's back, so that its key stays but the
    // record can no longer be read.
    void SpoilRecord(int32_t ref) {
        File->CloseFileBlock();
        std::FILE* f = std::fopen((Dir.Path() + "BROWTEST.DAT").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const int32_t mark = -1;
        ASSERT_EQ(std::fseek(f, static_cast<long>(ref) * static_cast<long>(sizeof(TBrowTestRec)), SEEK_SET),
                  0);
        ASSERT_EQ(std::fwrite(&mark, sizeof mark, 1, f), 1u);
        std::fclose(f);
    }

    TDbFile* File = nullptr;
    TBrowTestRec Rec{};
};
