// QSO markers: positions on the three kinds of picture, their size, the text of a click, and a
// generated logbook of 10,000 QSOs whose statistics put one marker per entity on a map.
#include "maps/atlasstats.h"
#include "maps/qsomarker.h"

#include "core/settings.h"
#include "components/locator.h"
#include "engine/opdate.h"
#include "platform/vcl/forms.h"
#include "stats/statfile.h"
#include "stats/statupkeep.h"
#include "tests/stats/stat_logbook_fixture.h"
#include "tests/support/prefix_records.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace {

// The expected values follow from a picture centred on 11 degrees east with longitudes wrapped
// into plus or minus 180 degrees of that centre. At w = 720, 170 west is 181 degrees west of the
// centre, so it wraps to 179 east of it and lands at 718; 168 west stays on the left at 2.
// Latitude is linear, with the equator at half the height.
TEST(QsoMarkerPosition, DxccPictureStartsAt169West) {
    const int w = 720, h = 360;
    double x = 0, y = 0;
    QsoMarkerDxccPoint(-170, 0, w, h, x, y);
    EXPECT_DOUBLE_EQ(x, w * 179.0 / 360 + w / 2.0);
    EXPECT_DOUBLE_EQ(y, h / 2.0);
    QsoMarkerDxccPoint(-168, 0, w, h, x, y);
    EXPECT_DOUBLE_EQ(x, w / 2.0 - w * 179.0 / 360);
    QsoMarkerDxccPoint(11, 90, w, h, x, y);
    EXPECT_DOUBLE_EQ(x, w / 2.0);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(QsoMarkerPosition, WorldMapOfViewEight) {
    int32_t x = 0, y = 0;
    // The map's left edge lies at 168.75 degrees west, 90 north 35 pixels below the top.
    QsoMarkerWorldPoint(-168.75, 90, 1, 0, 0, x, y);
    // One degree is 72 pixels at zoom 1, so 72 * -168.75 + 12150 gives 0 and 6515 - 72 * 90 gives
    // 35.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 35);
    QsoMarkerWorldPoint(13, 52, 0.1, 100, 50, x, y);
    // Scroll is subtracted after the zoom is applied, so it counts in screen pixels: 13086 * 0.1 -
    // 100 = 1208.6 rounds to 1209, and 2771 * 0.1 - 50 = 227.1 rounds to 227.
    EXPECT_EQ(x, static_cast<int32_t>(std::lround((72 * 13 + 12150) * 0.1 - 100)));
    EXPECT_EQ(y, static_cast<int32_t>(std::lround((6515 - 72 * 52) * 0.1 - 50)));
}

// Both heights stay at 400, so only the width ratio varies. Size 10 shown at a quarter of the
// width is 2.5 and comes out as 3, at an eighth it is 1.25 and is held at 2, and size 6 doubled to
// 12 is cut to 5.
TEST(QsoMarkerPosition, MarkersAreTwoToFivePixelsAcross) {
    struct TCase {
        int32_t Size;
        bool Stretched;
        int HostWidth, PictureWidth;
        int Side;
    } cases[] = {
        {6, false, 800, 800, 5},  {10, false, 800, 800, 5}, {10, true, 400, 800, 5},
        {10, true, 200, 800, 3},  {10, true, 100, 800, 2},  {6, true, 1600, 800, 5},
    };
    for (const TCase& c : cases) {
        const TQsoMarkerBounds b =
            QsoMarkerPlacement(100, 60, c.Size, c.Size, c.Size, c.Stretched, c.HostWidth, 400, c.PictureWidth, 400);
        EXPECT_EQ(b.Side, c.Side) << c.Size << " " << c.HostWidth;
    }
    // The corner is set back by half the nominal size, not half the drawn side: 100 - 3 and 60 -
    // 3. The host size may be zero here because an unstretched picture is not scaled.
    const TQsoMarkerBounds plain = QsoMarkerPlacement(100, 60, 6, 6, 6, false, 0, 0, 800, 400);
    EXPECT_EQ(plain.Left, 97);
    EXPECT_EQ(plain.Top, 57);
    // Stretching scales the point but not the set-back: 100 * 400 / 800 - 5 = 45 and 60 * 200 /
    // 400 - 5 = 25.
    const TQsoMarkerBounds half = QsoMarkerPlacement(100, 60, 10, 10, 10, true, 400, 200, 800, 400);
    EXPECT_EQ(half.Left, 45);
    EXPECT_EQ(half.Top, 25);
}

TEST(QsoMarkerText, ClickListsTheFirstQso) {
    TQsoMarkerQso q;
    q.Date = EncodeDayNumber(3, 4, 2001);
    q.Call = "K1ABC";
    q.Name = "Bob";
    q.Qth = "Boston";
    q.Frequency = " 14.025 ";
    q.Mode = "CW";
    q.QslReceived = "J";
    // Two line breaks separate the caption from the QSO, the frequency is trimmed before its unit
    // is added, and the QSL line ends the text without a break.
    EXPECT_EQ(QsoMarkerClickText("K\r\nUnited States", &q),
              "K\r\nUnited States\r\n\r\n03.04.2001\r\nK1ABC\r\nBob\r\nBoston\r\n14.025 MHz\r\nCW\r\nQSL empfangen");
    q.Frequency.clear();
    q.QslReceived = "N";
    q.Name.clear();
    // An empty field drops its whole line, so no gaps appear. The two separating breaks are added
    // even when the caption already ends in one, and without a QSL line the text keeps the break
    // after the mode.
    EXPECT_EQ(QsoMarkerClickText("K\r\n", &q), "K\r\n\r\n\r\n03.04.2001\r\nK1ABC\r\nBoston\r\nCW\r\n");
    q.Call.clear();
    // The call decides whether there is a QSO to show: without it the date and mode still set in q
    // are ignored, just as for a null pointer.
    EXPECT_EQ(QsoMarkerClickText("K\r\nUSA", &q), "K\r\nUSA");
    EXPECT_EQ(QsoMarkerClickText("K\r\nUSA", nullptr), "K\r\nUSA");
}

// Member order matters: Panel is built on Host, and Markers, declared later, is destroyed before
// either of them. The picture's natural size equals the panel's, so positions can be checked
// without scaling.
class TQsoMarkerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Host.SetBounds(0, 0, 900, 700);
        Panel.SetBounds(0, 0, 900, 700);
        Picture.Control = &Panel;
        Picture.NaturalWidth = 900;
        Picture.NaturalHeight = 700;
        // The hook is global, so it is cleared before and after each test to keep one test's
        // answer out of another.
        QsoMarkerFirstQsoHook = nullptr;
    }
    void TearDown() override { QsoMarkerFirstQsoHook = nullptr; }
    TForm Host;
    TPanel Panel{&Host};
    TQsoMapPicture Picture;
    TQsoMarkerList Markers;
    TScriptedResponder Responder;
};

TEST_F(TQsoMarkerWindowTest, UsStatesSitAtTheirTablePositions) {
    TKarteShape* last = nullptr;
    AddQsoMapMarker(QsoMarkerUsState, "TX", &Panel, &Picture, true, 'e', 'b', Markers, last);
    ASSERT_EQ(Markers.size(), 1u);
    ASSERT_EQ(last, Markers[0].get());
    EXPECT_EQ(last->MapX, 506);
    EXPECT_EQ(last->MapY, 565);
    EXPECT_EQ(last->Size, 10);
    EXPECT_EQ(last->Width(), 5);
    EXPECT_EQ(last->Height(), 5);
    EXPECT_EQ(last->Brush().Color, StatConfirmedColour);
    EXPECT_EQ(last->Shape(), stCircle);
    EXPECT_TRUE(last->Visible());
    TKarteShape* kept = last;
    // A key without a table position adds no marker and leaves last pointing at the previous one,
    // so callers cannot use last alone to tell whether a marker was added.
    AddQsoMapMarker(QsoMarkerUsState, "XX", &Panel, &Picture, false, 'e', 'b', Markers, last);
    EXPECT_EQ(Markers.size(), 1u);
    EXPECT_EQ(last, kept);
    // No host or no picture: nothing.
    AddQsoMapMarker(QsoMarkerUsState, "TX", nullptr, &Picture, false, 'e', 'b', Markers, last);
    AddQsoMapMarker(QsoMarkerUsState, "TX", &Panel, nullptr, false, 'e', 'b', Markers, last);
    EXPECT_EQ(Markers.size(), 1u);
}

TEST_F(TQsoMarkerWindowTest, LocatorMarkersFollowViewEight) {
    TMapViewSlot& s = MapViews[QsoMarkerMapSlot];
    s.Zoom = 0.05;
    s.ScrollX = 20;
    s.ScrollY = 10;
    TKarteShape* last = nullptr;
    AddQsoMapMarker(QsoMarkerLocator, "JO62", &Panel, &Picture, false, 'e', 'b', Markers, last);
    // Locator fields run from A to R, so XX99 is invalid and must not produce a marker; the count
    // below covers both calls.
    AddQsoMapMarker(QsoMarkerLocator, "XX99", &Panel, &Picture, false, 'e', 'b', Markers, last);
    ASSERT_EQ(Markers.size(), 1u);
    // JO62 starts at 12 east, 52 north. M is the thirteenth letter, so the subsquare adds 12 * 5
    // minutes = 1 degree of longitude and 12 * 2.5 minutes of latitude, and half a subsquare more
    // reaches the centre: 13 + 1/24 and 52 + 12.5/24.
    int32_t x = 0, y = 0;
    // JO62 completes to JO62MM, the centre of its subsquare.
    QsoMarkerWorldPoint(13.0 + 1.0 / 24, 52.0 + 12.5 / 24, 0.05, 20, 10, x, y);
    EXPECT_EQ(last->MapX, x);
    EXPECT_EQ(last->MapY, y);
    EXPECT_EQ(last->Brush().Color, StatWorkedColour);
    EXPECT_EQ(last->Left(), x - 3);
    EXPECT_EQ(last->Hint, "JO62\r\n");
}

TEST_F(TQsoMarkerWindowTest, AClickAsksForTheFirstQsoOnceAndShowsIt) {
    TKarteShape* last = nullptr;
    AddQsoMapMarker(QsoMarkerUsState, "TX", &Panel, &Picture, true, 'e', 'b', Markers, last);
    ASSERT_NE(last, nullptr);
    // Static, so the hook's lambda can reach it without a capture; it is cleared because it would
    // outlive a single run of the test.
    static std::vector<std::string> asked;
    asked.clear();
    QsoMarkerFirstQsoHook = [](int32_t categories, char band, char mode, const std::string& key, bool confirmed,
                               TQsoMarkerQso& q) {
        asked.push_back(std::to_string(categories) + band + mode + key + (confirmed ? "+" : "-"));
        q.Call = "W5XYZ";
        q.QslReceived = "y";
        return true;
    };
    // The answer has to be queued before the click, which brings up the message.
    Responder.AnswerButton("OK");
    last->Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "8ebTX+");
    ASSERT_EQ(Responder.Texts().size(), 1u);
    // The hook fills only the call and the QSL flag, so the unset date and other fields leave no
    // lines, and a lower-case y counts as received.
    EXPECT_EQ(Responder.Texts()[0], "TX\r\n\r\n\r\nW5XYZ\r\nQSL empfangen");
}

// A logbook of 10,000 QSOs with 40 entities; even entities are confirmed.
class TQsoMarkerLogbookTest : public TStatLogbookTest {
protected:
    static constexpr int Entities = 40;
    static std::string Dxcc(int e) { return "P" + std::to_string(e); }
    // The pair of letters is unique for each entity and stays within A to R: 2 gives CE55, 20
    // gives CH55, 39 gives DK55. Distinct squares let each marker's position be checked against
    // its own entity.
    static std::string Locator(int e) {
        return std::string{static_cast<char>('A' + e % 18), static_cast<char>('E' + e / 18 * 3), '5', '5'};
    }
    // Days stop at 28 so that every month is valid, and a year holds 28 * 12 = 336 QSOs. Dates
    // therefore rise with k: 2 gives 03.01.2000, 28 gives 01.02.2000 and 9999 falls in 2029.
    static std::string Date(int k) {
        char text[32];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", k % 28 + 1, k / 28 % 12 + 1, 2000 + k / 336);
        return text;
    }
};

TEST_F(TQsoMarkerLogbookTest, TenThousandQsosShowOneMarkerPerEntity) {
    ASSERT_TRUE(OpenPrefixFile());
    for (int e = 0; e < Entities; ++e)
        AddPrefixRecord(Dxcc(e), Dxcc(e), "Land " + std::to_string(e), "14", "28", "EU", Locator(e));
    ClosePrefixFile();
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (int k = 0; k < 10000; ++k) {
        // Entities take turns, so each gets 250 QSOs and the first one with entity e is QSO e.
        const int e = k % Entities;
        NewQso("T" + std::to_string(k) + "X", Date(k), "12:00:00");
        SetQsoField(1, 3, 1, Dxcc(e));
        SetQsoField(1, 16, 1, "SSB");
        SetQsoField(1, 18, 1, "14.200");
        if (e % 2 == 0) SetQsoField(1, 12, 1, "J");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0) << k;
    }
    CloseLogbookQsoFile();
    RebuildStatistics();

    TForm host;
    host.SetBounds(0, 0, 720, 360);
    TPanel map{&host};
    map.SetBounds(0, 0, 720, 360);
    TQsoMapPicture picture{&map, 720, 360, false};
    TQsoMarkerList markers;
    // The evaluation creates its markers through this hook, so it must be set beforehand; it is
    // cleared right after. The first-QSO hook stays until the click below has used it.
    AddQsoMapMarkerHook = AtlasAddStatisticsMarker;
    QsoMarkerFirstQsoHook = AtlasFirstEntityQso;
    const TStatEvaluation result = EvaluateStatistics(StatDxcc, "", nullptr, &picture, &map, false, {}, {},
                                                      nullptr, &markers);
    AddQsoMapMarkerHook = nullptr;
    EXPECT_EQ(result.Worked, Entities);
    EXPECT_EQ(result.Confirmed, Entities / 2);
    ASSERT_EQ(markers.size(), static_cast<size_t>(Entities));
    std::set<std::string> keys;
    TKarteShape* first = nullptr;
    for (const auto& m : markers) {
        keys.insert(m->Key);
        const int e = std::stoi(m->Key.substr(1));
        EXPECT_EQ(m->Brush().Color, e % 2 == 0 ? StatConfirmedColour : StatWorkedColour) << m->Key;
        TLocatorCoords c;
        ASSERT_TRUE(LocatorToCoords(Locator(e), c, false));
        double x = 0, y = 0;
        // The locator conversion returns an unsigned longitude with a separate letter, so west has
        // to be made negative again.
        QsoMarkerDxccPoint(c.EastWest == 'W' ? -c.Longitude : c.Longitude, c.Latitude, 720, 360, x, y);
        EXPECT_EQ(m->MapX, std::lround(x)) << m->Key;
        EXPECT_EQ(m->MapY, std::lround(y)) << m->Key;
        EXPECT_EQ(m->Width(), 5);
        if (m->Key == "P2") first = m.get();
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(Entities));
    // The earliest QSO with P2 is QSO 2 of the generated log, confirmed.
    ASSERT_NE(first, nullptr);
    Responder.AnswerButton("OK");
    first->Click();
    ASSERT_EQ(Responder.Texts().size(), 1u);
    const std::string text = Responder.Texts()[0];
    // Sixteen characters cover the key, the name, their line breaks and the two-digit day: 4 + 6 +
    // 4 + 2.
    EXPECT_EQ(text.substr(0, 16), "P2\r\nLand 2\r\n\r\n" + Date(2).substr(0, 2)) << text;
    EXPECT_NE(text.find(Date(2) + "\r\nT2X\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("14.200 MHz\r\nSSB\r\nQSL empfangen"), std::string::npos) << text;
    QsoMarkerFirstQsoHook = nullptr;
}

} // namespace
