// Dragging entries in the mode pick list editor: from the left list onto the right one appends, within
// the right list an entry moves to the place it is dropped on, or to the end below the last entry.
#include "core/settings.h"
#include "shell/modelist.h"

#include <QApplication>
#include <QListWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

class TModeListDragTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // A fresh editor on the pick list CW, SSB, AM, FM.
    void Open() {
        Editor.reset();
        ModePickList.fill("");
        const std::vector<std::string> start = {"CW", "SSB", "AM", "FM"};
        for (size_t i = 0; i < start.size(); ++i)
            ModePickList[i] = start[i];
        Editor = std::make_unique<TListensetupModi>();
        Editor->Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        Editor.reset();
        ModeSpellings = SavedSpellings;
        ModePickList = SavedPickList;
    }

    // Drops the right list's selected entry onto entry `onto` (-1: below the last entry).
    void DropWithinRightList(int selected, int onto) {
        TDragListBox& right = Editor->ListBoxAngezeigt;
        right.SetItemIndex(selected);
        int x = 5, y = right.Height() - 4;
        if (onto >= 0) right.ItemCentre(onto, x, y);
        ASSERT_EQ(right.ItemAtPos(x, y), onto);
        ASSERT_TRUE(right.OnDragOver(right));
        right.OnDragDrop(right, x, y);
    }

    std::array<std::string, 13> SavedSpellings = ModeSpellings;
    std::array<std::string, 20> SavedPickList = ModePickList;
    std::unique_ptr<TListensetupModi> Editor;
};

TEST_F(TModeListDragTest, DraggedEntryTakesThePlaceDroppedOnOrGoesToTheEnd) {
    struct TCase {
        int Selected, Onto;
        std::vector<std::string> Expected;
        int SelectedAfter;
    };
    const TCase cases[] = {
        {3, 1, {"CW", "FM", "SSB", "AM"}, 1},  // upwards onto an entry
        {0, 2, {"SSB", "AM", "CW", "FM"}, 2},  // downwards onto an entry
        {1, -1, {"CW", "AM", "FM", "SSB"}, 3}, // below the last entry
        {2, 2, {"CW", "SSB", "AM", "FM"}, 2},  // onto itself
    };
    for (const TCase& c : cases) {
        Open();
        DropWithinRightList(c.Selected, c.Onto);
        EXPECT_EQ(Editor->Shown, c.Expected) << c.Selected << " onto " << c.Onto;
        EXPECT_EQ(Editor->ListBoxAngezeigt.Items(), c.Expected);
        EXPECT_EQ(Editor->ListBoxAngezeigt.ItemIndex(), c.SelectedAfter);
    }
}

TEST_F(TModeListDragTest, EntryDraggedFromTheLeftListIsAppendedAndOkStoresTheOrder) {
    TDragListBox& left = Editor->ListBoxAlle;
    TDragListBox& right = Editor->ListBoxAngezeigt;
    const auto& all = left.Items();
    const auto rtty = std::find(all.begin(), all.end(), "RTTY");
    ASSERT_NE(rtty, all.end());
    left.SetItemIndex(static_cast<int>(rtty - all.begin()));
    ASSERT_TRUE(right.OnDragOver(left));
    int x = 0, y = 0;
    right.ItemCentre(0, x, y);
    right.OnDragDrop(left, x, y);
    EXPECT_EQ(Editor->Shown, (std::vector<std::string>{"CW", "SSB", "AM", "FM", "RTTY"}));
    // Then moved to the front and stored.
    DropWithinRightList(4, 0);
    Editor->btnOKClick(nullptr);
    EXPECT_EQ(ModePickList[0], "RTTY");
    EXPECT_EQ(ModePickList[1], "CW");
    EXPECT_EQ(ModePickList[5], "");
    // The left list takes no drops.
    EXPECT_FALSE(left.OnDragOver);
}

} // namespace
