// The maintainer callsign is kept in the second setup record: what the settings dialog takes over is
// there at the next load, and a cleared field stays cleared.
#include "datafiles/setupfiles.h"
#include "datafiles/setuprec.h"
#include "refdata/prefixlist.h"
#include "shell/einstellung.h"
#include "tests/shell/settings_fixture.h"

#include <cstddef>
#include <memory>
#include <string>

namespace {

class TMaintainerCallSaveTest : public TSettingsTest {
protected:
    void SetUp() override {
        TSettingsTest::SetUp();
        // As the program's start does.
        SetupMaintainerCallsign = &MaintainerCallsign;
    }
    void TearDown() override {
        SetupMaintainerCallsign = nullptr;
        MaintainerCallsign.clear();
        TSettingsTest::TearDown();
    }
    static void TakeOver(const std::string& typed) {
        auto dialog = std::make_unique<TEinstellung>();
        dialog->edtMaintainerCall.SetText(typed);
        dialog->btnUebernehmen.Click();
    }
};

TEST_F(TMaintainerCallSaveTest, TypedCallSurvivesSaveAndLoad) {
    const std::vector<uint8_t> before = StoredRecord(true);
    TakeOver(" dl1abc ");
    const std::vector<uint8_t> after = StoredRecord(true);
    const int offset = static_cast<int>(offsetof(TSetup2Record, MaintainerCall));
    EXPECT_EQ(StoredText(after, offset), "DL1ABC");
    // Only the call's own bytes changed in the record's former reserve.
    for (int i = 6023; i < offset; ++i)
        ASSERT_EQ(after[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;

    MaintainerCallsign = "SOMETHING";
    LoadSetup();
    EXPECT_EQ(MaintainerCallsign, "DL1ABC");
    EXPECT_EQ(TEinstellung().edtMaintainerCall.Text(), "DL1ABC");

    TakeOver("");
    MaintainerCallsign = "SOMETHING";
    LoadSetup();
    EXPECT_EQ(MaintainerCallsign, "") << "a cleared field switches maintainer mode off for good";
    EXPECT_EQ(StoredRecord(true)[static_cast<size_t>(offset)], 0);
}

TEST_F(TMaintainerCallSaveTest, LongestCallFitsItsField) {
    TakeOver("DL1ABC/P/ABCDEFGHI");
    MaintainerCallsign.clear();
    LoadSetup();
    EXPECT_EQ(MaintainerCallsign, "DL1ABC/P/ABCDE");
}

} // namespace
