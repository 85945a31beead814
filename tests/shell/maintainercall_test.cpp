// The maintainer call of the prefix tables is the operator's own setting: empty at first (no call
// unlocks the editing), set and cleared in the settings dialog.
#include "refdata/prefixlist.h"
#include "shell/einstellung.h"
#include "tests/shell/settings_fixture.h"

#include <memory>
#include <string>

namespace {

class TMaintainerCallTest : public TSettingsTest {
protected:
    void TearDown() override {
        Dialog.reset();
        MaintainerCallsign.clear();
        OwnCall = SavedCall;
        TSettingsTest::TearDown();
    }
    std::unique_ptr<TEinstellung> Dialog;
    std::string SavedCall = OwnCall;
};

TEST_F(TMaintainerCallTest, FieldSetsTheCallThatUnlocksTheTablesAndEmptyLocksThemAgain) {
    ASSERT_TRUE(MaintainerCallsign.empty());
    OwnCall = "DL1ABC";
    EXPECT_FALSE(IsMaintainerMode());
    struct TCase {
        const char* Typed;
        const char* Stored;
        bool Maintainer;
    };
    const TCase cases[] = {
        {" dl1abc ", "DL1ABC", true},                    // cased and trimmed like the own call
        {"DL9ZZZ", "DL9ZZZ", false},                     // another call unlocks nothing for DL1ABC
        {"DL1ABC/P/ABCDEFGHI", "DL1ABC/P/ABCDE", false}, // cut to 14 characters
        {"", "", false},                                 // empty: off
    };
    for (const TCase& c : cases) {
        Dialog = std::make_unique<TEinstellung>();
        EXPECT_EQ(Dialog->edtMaintainerCall.Parent(), &Dialog->tsAllgemein);
        Dialog->edtMaintainerCall.SetText(c.Typed);
        Dialog->btnUebernehmen.Click();
        Dialog.reset();
        EXPECT_EQ(MaintainerCallsign, c.Stored) << c.Typed;
        EXPECT_EQ(IsMaintainerMode(), c.Maintainer) << c.Typed;
        // The dialog shows the setting again.
        Dialog = std::make_unique<TEinstellung>();
        EXPECT_EQ(Dialog->edtMaintainerCall.Text(), c.Stored);
        Dialog.reset();
    }
}

} // namespace
