// The atlas's layout with the entity list of mode 2: the list lies on the picture strip, which widens
// to it, so the map area begins right of the list; without the list the strip keeps its width.
#include "maps/kartegross.h"
#include "maps/mapviews.h"

#include <gtest/gtest.h>

namespace {

TEST(AtlasLayout, MapAreaBeginsRightOfTheEntityList) {
    TKarteGrossForm atlas(2);
    atlas.SetClientSize(1200, 800);
    atlas.FormResize(nullptr);
    const int plainStrip = atlas.Image2.Width();
    EXPECT_EQ(MapViews[AtlasSlot].ViewRect.Left, plainStrip + 5);

    atlas.PanelPrefix.SetVisible(true);
    atlas.FormResize(nullptr);
    const int listRight = atlas.PanelPrefix.Left() + atlas.PanelPrefix.Width();
    EXPECT_GE(atlas.Image2.Width(), listRight);
    EXPECT_GT(MapViews[AtlasSlot].ViewRect.Left, listRight) << "no overlap of list and map";
    EXPECT_EQ(atlas.panelUnten.Left(), atlas.Image2.Width());
    EXPECT_LE(atlas.panelUnten.Left() + atlas.panelUnten.Width(), atlas.ClientWidth());

    atlas.PanelPrefix.SetVisible(false);
    atlas.FormResize(nullptr);
    EXPECT_EQ(atlas.Image2.Width(), plainStrip);
}

} // namespace
