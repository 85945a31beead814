// A logbook set in a fresh directory, opened through the loaded library.
#pragma once

#include "tests/logapi/api_support.h"
#include "tests/logapi/zalix_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A test calls Build before Open, and the other helpers work on the open handle H. The void
// helpers use ASSERT, which ends only the helper and not the test.
class ZalixApiTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the logbook is closed before
    // Dir goes.
    ~ZalixApiTest() override {
        if (H) Api.CloseLogbuch(H);
    }

    void Build(const TWriterOptions& options = {}) { WriteLogbookSet(Base, options); }
    void Open(uint16_t nr = 1) { ASSERT_EQ(Api.OpenLogbuch(Base.c_str(), nr, &H), 0); }
    void Close() {
        ASSERT_EQ(Api.CloseLogbuch(H), 0);
        H = nullptr;
    }
    // Opens logbook 1 again, whichever number was open before.
    void Reopen() {
        Close();
        Open();
    }
    int32_t Count() {
        // The -99 shows up in a failed comparison if the call wrote nothing; in Calls it makes the
        // loop run zero times.
        int32_t n = -99;
        EXPECT_EQ(Api.GetNumQSOs(H, &n), 0);
        return n;
    }
    void Add(const TQSO& q) { ASSERT_EQ(Api.AddQSO(H, &q), 0); }
    TQSOHandle HandleAt(uint8_t type, int32_t nr) {
        TQSOHandle h = -99;
        EXPECT_EQ(Api.GetQSOHandleByNr(H, type, nr, &h), 0);
        return h;
    }
    // The calls of all QSOs in one order.
    std::vector<std::string> Calls(uint8_t type) {
        std::vector<std::string> calls;
        int32_t n = Count();
        for (int32_t i = 1; i <= n; ++i) {
            TQsoOut out;
            EXPECT_EQ(Api.GetQSOByNr(H, type, i, out.Fresh()), 0) << "Nr " << i;
            calls.push_back(GetShort(out.Q.Call));
        }
        return calls;
    }
    std::vector<uint8_t> DataFile(const std::string& name) { return ReadWholeFile(Data + name); }

    // The order of declaration matters: Base is built from Dir, and Data from Base.
    TTempDir Dir;
    std::string Base = Dir.Path();
    std::string Data = Base + "data/";
    const TZalixApi& Api = Zalix();
    TLogbuchHandle H = nullptr;
};
