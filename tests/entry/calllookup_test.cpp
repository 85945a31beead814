// The call lookup of the QSO entry over a real logbook and reference tables.
#include "entry/calllookup.h"

#include "tests/entry/fake_entry_host.h"

#include <gtest/gtest.h>

namespace {

TEST(TFakeEntryHostTest, RecordsTheWindowCalls) {
    TFakeEntryHost host;
    host.UpdateSidePanels(true);
    host.RestrictLowerList("DL1ABC");
    EXPECT_EQ(host.LowerListLowKey(), "DL1ABC");
    EXPECT_EQ(host.SidePanelUpdates.size(), 1u);
}

} // namespace
