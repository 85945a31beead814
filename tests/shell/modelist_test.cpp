/*
 * Tests the mode pick list first through its free functions and then through the editor's buttons.
 * The list travels from the global ModePickList into the editor's Shown, is changed there, and
 * goes back to the global when OK is clicked. Both global arrays are put back after each test.
 */
#include "core/responder.h"
#include "core/settings.h"
#include "shell/modelist.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TModeListTest : public ::testing::Test {
protected:
    void TearDown() override {
        ModeSpellings = SavedSpellings;
        ModePickList = SavedPickList;
    }
    // Copied when the fixture object is constructed, which happens anew for each test and before
    // its body runs.
    std::array<std::string, 13> SavedSpellings = ModeSpellings;
    std::array<std::string, 20> SavedPickList = ModePickList;
};

TEST_F(TModeListTest, StoresTwentyEntriesOfEightCharacters) {
    std::vector<std::string> entries;
    for (int i = 0; i < 25; ++i)
        entries.push_back("M" + std::to_string(i));
    entries[3] = "OLIVIA-8-250";
    // Of the 25 entries the last five are dropped, since the array has 20 places. The twelve
    // characters of entry 3 are cut to the first eight.
    StoreModePickList(entries);
    EXPECT_EQ(ModePickList[0], "M0");
    EXPECT_EQ(ModePickList[3], "OLIVIA-8");
    EXPECT_EQ(ModePickList[19], "M19");
    // Storing a shorter list blanks the places behind it, so nothing of the longer one survives.
    StoreModePickList({"CW"});
    EXPECT_EQ(ModePickList[0], "CW");
    EXPECT_EQ(ModePickList[1], "");
}

TEST_F(TModeListTest, EmptyPickListOpensWithTheStandardList) {
    ModePickList.fill("");
    EXPECT_EQ(ModePickListEntries(), StandardModePickList());
    // One filled place is enough to suppress the standard list, and the blank places around it are
    // skipped.
    ModePickList[4] = "FT8";
    EXPECT_EQ(ModePickListEntries(), std::vector<std::string>{"FT8"});
    TListensetupModi editor;
    EXPECT_EQ(editor.ListBoxAngezeigt.Items(), std::vector<std::string>{"FT8"});
}

TEST_F(TModeListTest, SpellingsOfAGroupBecomeEntriesOfTheLeftList) {
    ModeSpellings.fill("");
    ModeSpellings[4] = "FT8;JT65";
    ModeSpellings[0] = "CWR;;QRSS";
    const std::vector<std::string> all = AllModeSpellingEntries();
    // 34 entries are there without any spellings, two come from group 4 and three from group 0,
    // where the doubled semicolon yields an empty entry. The eleven empty groups add nothing.
    EXPECT_EQ(all.size(), 34u + 2u + 3u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const char* entry : {"FT8", "JT65", "CWR", "QRSS", ""})
        EXPECT_EQ(std::count(all.begin(), all.end(), entry), 1) << entry;
}

TEST_F(TModeListTest, MovingAndDeletingEntries) {
    std::vector<std::string> list = {"A", "B", "C", "D"};
    // The entry is taken out at 3 and inserted at 1; a target of -1 puts it at the end.
    MoveModePickEntry(list, 3, 1);
    EXPECT_EQ(list, (std::vector<std::string>{"A", "D", "B", "C"}));
    MoveModePickEntry(list, 0, -1);
    EXPECT_EQ(list, (std::vector<std::string>{"D", "B", "C", "A"}));
    // The result is the index to select next: the same place, the new last entry if the last was
    // deleted, or -1 if the list is now empty or the index was out of range.
    EXPECT_EQ(DeleteModePickEntry(list, 1), 1);
    EXPECT_EQ(list, (std::vector<std::string>{"D", "C", "A"}));
    EXPECT_EQ(DeleteModePickEntry(list, 2), 1);
    EXPECT_EQ(DeleteModePickEntry(list, 5), -1);
    EXPECT_EQ(DeleteModePickEntry(list, 0), 0);
    EXPECT_EQ(DeleteModePickEntry(list, 0), -1);
    EXPECT_TRUE(list.empty());
}

TEST_F(TModeListTest, EditorAppendsDeletesAndStoresOnOk) {
    ModePickList.fill("");
    TListensetupModi editor;
    const auto& left = editor.ListBoxAlle.Items();
    const int ft = static_cast<int>(std::find(left.begin(), left.end(), "PSK-31") - left.begin());
    editor.ListBoxAlle.SetItemIndex(ft);
    // Taking over copies the entry and keeps it selected on the left, so a second click appends a
    // duplicate.
    editor.btnUebernehmen.Click();
    editor.btnUebernehmen.Click();
    EXPECT_EQ(editor.Shown.size(), StandardModePickList().size() + 2);
    EXPECT_EQ(editor.Shown.back(), "PSK-31");
    editor.ListBoxAngezeigt.SetItemIndex(0);
    editor.btnLoeschen.Click();
    EXPECT_EQ(editor.Shown.front(), "SSB");
    EXPECT_EQ(editor.ListBoxAngezeigt.ItemIndex(), 0);
    // The selection stayed at 0 after the deletion, so this moves SSB down and AM up.
    editor.btnAb.Click();
    EXPECT_EQ(editor.Shown[1], "SSB");
    editor.btnOK.Click();
    EXPECT_EQ(editor.ModalResult(), mrOk);
    EXPECT_EQ(ModePickList[0], "AM");
    EXPECT_EQ(ModePickList[1], "SSB");
    editor.btnAlleLoeschen.Click();
    EXPECT_TRUE(editor.Shown.empty());
    editor.btnStandard.Click();
    EXPECT_EQ(editor.Shown, StandardModePickList());
}

} // namespace
