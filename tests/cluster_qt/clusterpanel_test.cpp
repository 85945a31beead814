// The entry window's cluster panel: how a double-clicked spot line gives its frequency.
#include "entry/clusterpanel.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryClusterPanel, SpotFrequencyFollowsTheSpottersColonUpToADoubleBlank) {
    struct {
        const char* Line;
        double MHz;
    } const cases[] = {
        {"DX de DL1ABC:  14025.0  OH2XX        cq test     1234Z", 14.025},
        {"DX de DL1ABC: 14025.0  OH2XX        cq test     1234Z", 14.025},
        {"DX de DL1ABC:     7010,5  OH2XX  cq", 7.0105},
        {"dx de dl1abc:  144300.0  OH2XX", 144.3},
        // No double blank after the frequency: nothing is read.
        {"DX de DL1ABC:  14025.0 OH2XX", 0},
        {"DX de DL1ABC  14025.0  OH2XX", 0},
        {"", 0},
        {"DX de DL1ABC:  abc  OH2XX", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ClusterPanelSpotFrequency(c.Line), c.MHz) << c.Line;
}

} // namespace
