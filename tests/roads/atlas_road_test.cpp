// The world atlas from the main menu: "nur DL" with the entity list open shows Germany, as a double
// click on its row would, and stays ticked.
#include "tests/roads/road_fixture.h"

#include "maps/kartegross.h"
#include "maps/mapviews.h"
#include "tests/maps/prefix_fixture.h"

namespace {

class TAtlasRoadTest : public TRoadTest {};

TEST_F(TAtlasRoadTest, NurDlWithTheEntityListOpenShowsGermany) {
    // More entities than a page holds, Germany among the first.
    Prepare([] {
        AddPrefixEntry("DL", "DL", 230, "JO50VI");
        AddPrefixEntry("DA", "DL", 230, "JO50VI", ' ');
        for (int i = 0; i < 60; ++i) {
            const std::string p =
                std::string(1, static_cast<char>('E' + i / 26)) + static_cast<char>('A' + i % 26);
            AddPrefixEntry(p, p, static_cast<int16_t>(300 + i), "JN61FV");
        }
    });
    StartProgram();

    bool reached = false;
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(KarteGrossForm, nullptr);
        TKarteGrossForm& atlas = *KarteGrossForm;
        atlas.Show();
        QApplication::processEvents();
        ASSERT_TRUE(atlas.PanelPrefix.Visible()) << "the atlas opens with its entity list";
        reached = true;
        Click(atlas.btnDL);
        EXPECT_TRUE(atlas.btnDL.Checked());
        EXPECT_EQ(GetShortStr(MapViews[AtlasSlot].EntityRecord.DxccPrefix, 6), "DL");
        ASSERT_EQ(atlas.BrowPrefix.FetchCurrent(), 0);
        EXPECT_EQ(GetShortStr(PrefixBuffer->DxccPrefix, 6), "DL") << "the list stands on Germany";
        // Unticked again, the world layers come back.
        Click(atlas.btnDL);
        EXPECT_FALSE(atlas.btnDL.Checked());
        EXPECT_TRUE(atlas.btnCQ.Enabled());
        atlas.Close();
    });
    Click(Main->MenueKarten);
    QApplication::processEvents();
    EXPECT_TRUE(reached);
}

} // namespace
