// The mode pick list "Modi" of the entry window's mode button.
#include "tests/entry_qt/entry_window_fixture.h"

#include "entry/modepick.h"
#include "platform/vcl/keys.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Checks the mode picker on its own and then through the entry window's mode button. The picker
// fills its lines from the global ModePickList, which a test may overwrite, so the fixture puts
// the list back afterwards.
class TModePickTest : public TEntryWindowTest {
protected:
    void TearDown() override {
        ModePickList = SavedPickList;
        TEntryWindowTest::TearDown();
    }
    // Copied when the fixture is constructed, before the test body can change the list.
    std::array<std::string, 20> SavedPickList = ModePickList;
};

long EmptyLines(const Tauswahlmode& picker) {
    const auto& items = picker.ListBox1.Items();
    return std::count(items.begin(), items.end(), std::string());
}

} // namespace

TEST_F(TModePickTest, TwentyLinesWithTheUnusedOnesEmpty) {
    {
        Tauswahlmode picker;
        EXPECT_EQ(picker.Caption(), "Modi");
        ASSERT_EQ(picker.ListBox1.Items().size(), 20u);
        // 20 lines less 7 empty ones leaves 13 modes, at indexes that start from 0.
        EXPECT_EQ(EmptyLines(picker), 7);
        EXPECT_EQ(picker.ListBox1.Items()[12], "PACKET");
        EXPECT_FALSE(picker.btnUebernahme.Enabled());
        picker.ListBox1.SetItemIndex(2);
        picker.ListBox1Click(&picker.ListBox1);
        EXPECT_TRUE(picker.btnUebernahme.Enabled());
    }
    // The list must be changed before the next picker is constructed; three modes then leave 20 -
    // 3 = 17 empty lines.
    ModePickList.fill("");
    ModePickList[0] = "FT8";
    ModePickList[1] = "CW";
    ModePickList[2] = "SSB";
    Tauswahlmode picker;
    ASSERT_EQ(picker.ListBox1.Items().size(), 20u);
    EXPECT_EQ(EmptyLines(picker), 17);

    uint16_t key = VK_ESCAPE;
    picker.FormKeyDown(&picker, key, 0);
    EXPECT_EQ(picker.ModalResult(), mrCancel);
    // The same picker already holds mrCancel from Escape, and the double click replaces it.
    picker.ListBox1DblClick(&picker.ListBox1);
    EXPECT_EQ(picker.ModalResult(), mrOk);
}

TEST_F(TModePickTest, ModeButtonSetsThePickedModeEvenAnEmptyOneAndEscapeLeavesIt) {
    Create();
    Window->eMode.CompletionList = nullptr;
    Window->eMode.SetText("FM");
    struct {
        int Result;
        int Line;
        const char* Mode;
    } cases[] = {{mrOk, 4, "RTTY"}, {mrCancel, 0, "RTTY"}, {mrOk, 15, ""}};
    for (const auto& c : cases) {
        Responder.AnswerModal(c.Result, [line = c.Line, result = c.Result] {
            ASSERT_NE(Tauswahlmode::Active, nullptr);
            Tauswahlmode::Active->ListBox1.SetItemIndex(line);
            if (result == mrOk) Tauswahlmode::Active->ListBox1DblClick(&Tauswahlmode::Active->ListBox1);
        });
        Window->btnHoleModeClick(&Window->btnHoleMode);
        EXPECT_EQ(Window->GetEntryField(16), c.Mode) << c.Line;
        EXPECT_EQ(Window->eMode.Text(), c.Mode) << c.Line;
    }
    EXPECT_EQ(Tauswahlmode::Active, nullptr);
}
