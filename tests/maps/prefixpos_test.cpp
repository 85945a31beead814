// The prefix label file QVPRP: one label per entity from the main entries of the prefix table, sized
// and placed by the political map's outlines, each leading back to its entry through key 3, and
// labels that keep clear of each other.
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "maps/prefixpos.h"
#include "tests/maps/prefix_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tools/prefixposgen/prefixposgen.h"

#include <cmath>
#include <filesystem>
#include <map>

namespace {

std::string Text(const uint8_t* field, size_t max) {
    return std::string(reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], max));
}

bool Inside(const std::vector<std::pair<double, double>>& ring, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const auto [xi, yi] = ring[i];
        const auto [xj, yj] = ring[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// The label's box in pixels at a zoom, as the layer places it (the point's pixel at that zoom plus
// the scaled offset, the text at the scaled font size).
struct TLabelBox {
    double X1, Y1, X2, Y2;
    bool Shown;
};
TLabelBox BoxAt(const TPrefixPositionRecord& r, double zoom) {
    double t = r.Longitude + 168.75;
    if (t < 0) t += 360;
    const double f = zoom / PrefixLabelBaseZoom;
    const double x = t * 72 * zoom + r.OffsetX * f, y = ((90 - r.Latitude) * 72 + 35) * zoom + r.OffsetY * f;
    const int size = static_cast<int>(std::lround(f * std::max(8, +r.FontSize)));
    return {x, y, x + LabelTextWidth(Text(r.Text, 10), size), y + LabelTextHeight(size), size > 7};
}
bool Overlap(const TLabelBox& a, const TLabelBox& b) {
    return a.Shown && b.Shown && a.X1 < b.X2 && b.X1 < a.X2 && a.Y1 < b.Y2 && b.Y1 < a.Y2;
}

std::vector<TPrefixPositionRecord> ReadLabels() {
    std::vector<TPrefixPositionRecord> out;
    if (!OpenPrefixPositionFile()) return out;
    PrefixPositionFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        TPrefixPositionRecord r;
        std::memcpy(&r, PrefixPositionBuffer, sizeof r);
        out.push_back(r);
        PrefixPositionFile->ReadNext(1);
    }
    ClosePrefixPositionFile();
    return out;
}

class TPrefixPosTest : public TEngineTest {};

TEST(PrefixLabelPlacement, InnerPointOfAConcaveOutlineLiesInside) {
    // A U open at the top: its centroid lies in the notch.
    const std::vector<std::pair<double, double>> u = {{0, 0},  {10, 0}, {10, 20}, {20, 20},
                                                      {20, 0}, {30, 0}, {30, 30}, {0, 30}};
    double x = 0, y = 0;
    ASSERT_TRUE(InnerPoint(u, x, y));
    EXPECT_TRUE(Inside(u, x, y)) << x << ", " << y;
    const std::vector<std::pair<double, double>> square = {{0, 0}, {40, 0}, {40, 20}, {0, 20}};
    ASSERT_TRUE(InnerPoint(square, x, y));
    EXPECT_NEAR(x, 20, 0.01);
    EXPECT_NEAR(y, 10, 0.01);
    EXPECT_FALSE(InnerPoint({{0, 0}, {1, 1}}, x, y));
}

TEST_F(TPrefixPosTest, OneLabelPerEntitySizedAndPlacedByItsOutline) {
    AddSmallWorld();
    std::string error;
    std::vector<std::string> notes;
    ASSERT_TRUE(GeneratePrefixPositions(DataDirectory, error, &notes)) << error;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "7 entity labels, 4 of them on the political map's outlines");
    const std::vector<TPrefixPositionRecord> labels = ReadLabels();
    ASSERT_EQ(labels.size(), 7u);
    std::map<std::string, TPrefixPositionRecord> byText;
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(+labels[i].Number, static_cast<int32_t>(i + 1));
        byText[Text(labels[i].Text, 10)] = labels[i];
    }
    struct TCase {
        const char* Text;
        const char* Prefix;
        const char* Variant;
        int MinFont, MaxFont;
        double Lon1, Lat1, Lon2, Lat2; // where the label's point lies
    };
    const TCase cases[] = {
        {"UA9", "UA9", "", 56, 56, 60, 50, 178, 75}, // the largest part of the entity
        {"DL", "DL", "", 20, 40, 6, 47.5, 15, 55},   // larger than Italy, smaller than Siberia
        {"I", "I", "", 20, 40, 8, 38, 18, 46},
        {"VP8", "VP8", "F", 8, 12, -61.5, -52.5, -57.5, -51}, // a small outline
        {"VP8/G", "VP8", "G", 8, 8, -35.5, -55, -34.5, -54},  // no outline: on its locator
        {"HV", "HV", "", 8, 8, 12.3, 41.8, 12.6, 42},
        {"1A0", "1A", "", 8, 8, 12.3, 41.8, 12.6, 42},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        ASSERT_EQ(byText.count(c.Text), 1u);
        const TPrefixPositionRecord& r = byText[c.Text];
        EXPECT_EQ(Text(r.Prefix, 6), c.Prefix);
        EXPECT_EQ(Text(r.MenuVariant, 3), c.Variant);
        EXPECT_GE(+r.FontSize, c.MinFont);
        EXPECT_LE(+r.FontSize, c.MaxFont);
        EXPECT_GE(+r.Longitude, c.Lon1);
        EXPECT_LE(+r.Longitude, c.Lon2);
        EXPECT_GE(+r.Latitude, c.Lat1);
        EXPECT_LE(+r.Latitude, c.Lat2);
    }
    // The larger label shows from a smaller zoom on: the layer needs at least 8 points.
    EXPECT_GT(+byText["UA9"].FontSize, +byText["DL"].FontSize);
    // Labels in the open stand centred on their point.
    const TPrefixPositionRecord& ua9 = byText["UA9"];
    EXPECT_NEAR(+ua9.OffsetX, -LabelTextWidth("UA9", 56) / 2, 1);
    EXPECT_NEAR(+ua9.OffsetY, -LabelTextHeight(56) / 2, 1);

    // Every label leads to its own entry of the prefix table.
    ASSERT_TRUE(OpenPrefixFile());
    for (const TPrefixPositionRecord& r : labels) {
        ASSERT_TRUE(OpenPrefixPositionFile());
        PrefixPositionFile->ReadFind(1, LongToKey5(r.Number));
        EXPECT_EQ(DbShellStatus, 0);
        ClosePrefixPositionFile();
        PrefixFile->ReadFind(3, PadStr(Text(r.Prefix, 6), 6) + PadStr(Text(r.MenuVariant, 3), 3));
        ASSERT_EQ(DbShellStatus, 0) << Text(r.Text, 10);
        EXPECT_EQ(Text(PrefixBuffer->DxccPrefix, 6), Text(r.Text, 10));
        EXPECT_EQ(PrefixBuffer->ClassMark, 'H');
    }
    ClosePrefixFile();

    // A second run replaces the file.
    ASSERT_TRUE(GeneratePrefixPositions(DataDirectory, error)) << error;
    EXPECT_EQ(ReadLabels().size(), 7u);
}

TEST_F(TPrefixPosTest, LabelsOnOnePointMoveApartAndStayApartWhenZoomed) {
    AddSmallWorld();
    std::string error;
    ASSERT_TRUE(GeneratePrefixPositions(DataDirectory, error)) << error;
    const std::vector<TPrefixPositionRecord> labels = ReadLabels();
    // The Vatican and the Order of Malta sit in Rome, inside Italy's label area.
    for (double zoom : {0.35, 0.2, 0.5, 0.65})
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(Overlap(BoxAt(labels[i], zoom), BoxAt(labels[j], zoom)))
                    << Text(labels[i].Text, 10) << " / " << Text(labels[j].Text, 10) << " at " << zoom;
}

TEST_F(TPrefixPosTest, WithoutTheMapTheLabelsStandOnTheirLocators) {
    AddPrefixEntry("DL", "DL", 230, "JO50VI");
    AddPrefixEntry("K", "K", 291, "EM79");
    std::string error;
    ASSERT_TRUE(GeneratePrefixPositions(DataDirectory, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(DataDirectory + "QVP.DAT")); // not made up on the way
    const std::vector<TPrefixPositionRecord> labels = ReadLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(Text(labels[0].Text, 10), "DL");
    EXPECT_NEAR(+labels[0].Longitude, 11.79, 0.05); // JO50VI's centre
    EXPECT_NEAR(+labels[0].Latitude, 50.35, 0.05);
    EXPECT_EQ(+labels[0].FontSize, 8);
    EXPECT_NEAR(+labels[1].Longitude, -85, 0.05); // EM79 completed to EM79MM
    EXPECT_NEAR(+labels[1].Latitude, 39.5, 0.05);
}

TEST_F(TPrefixPosTest, NoPrefixTableNoFile) {
    std::string error;
    EXPECT_FALSE(GeneratePrefixPositions(DataDirectory, error));
    EXPECT_NE(error.find("QVPREFIX"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(DataDirectory + "QVPRP.DAT"));
    EXPECT_FALSE(std::filesystem::exists(DataDirectory + "QVPREFIX.DAT"));
}

#ifdef QV_GENERATED_DATA
// The file this build made for a station: every entity of the generated prefix table has its label,
// each resolves, the big ones show first, and hardly any overlap.
TEST_F(TPrefixPosTest, GeneratedFileOfThisBuild) {
    const std::string folder = std::string(QV_GENERATED_DATA) + "/";
    if (!std::filesystem::exists(folder + "QVPRP.DAT")) GTEST_SKIP() << "no generated prefix labels";
    DataDirectory = folder;
    size_t mains = 0;
    ASSERT_TRUE(OpenPrefixFile());
    PrefixFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        mains += PrefixBuffer->ClassMark == 'H';
        PrefixFile->ReadNext(1);
    }
    const std::vector<TPrefixPositionRecord> labels = ReadLabels();
    EXPECT_GT(labels.size(), 300u);
    EXPECT_EQ(labels.size(), mains);
    std::map<std::string, TPrefixPositionRecord> byText;
    for (const TPrefixPositionRecord& r : labels) {
        byText[Text(r.Text, 10)] = r;
        PrefixFile->ReadFind(3, PadStr(Text(r.Prefix, 6), 6) + PadStr(Text(r.MenuVariant, 3), 3));
        EXPECT_EQ(DbShellStatus, 0) << Text(r.Text, 10);
        EXPECT_EQ(Text(PrefixBuffer->DxccPrefix, 6), Text(r.Text, 10));
    }
    ClosePrefixFile();
    DataDirectory = Dir.Path();
    ASSERT_EQ(byText.count("DL"), 1u);
    EXPECT_GT(+byText["DL"].Longitude, 6);
    EXPECT_LT(+byText["DL"].Longitude, 15);
    EXPECT_GT(+byText["DL"].Latitude, 47);
    EXPECT_LT(+byText["DL"].Latitude, 55);
    for (const char* big : {"RA-AS", "K", "VE", "PY", "VK"}) {
        if (byText.count(big) == 0) continue;
        EXPECT_GE(+byText[big].FontSize, 40) << big;
    }
    int overlaps = 0;
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            overlaps += Overlap(BoxAt(labels[i], 0.35), BoxAt(labels[j], 0.35));
    EXPECT_LT(overlaps, static_cast<int>(labels.size() / 20));
}
#endif

} // namespace
