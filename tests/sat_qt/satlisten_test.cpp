// The eclipse list, the pass list and their print, and the element editor of the satellite module:
// computed on the module's slot at a fixed clock.
#include "maps/keplereing.h"
#include "maps/satlisten.h"

#include "platform/vcl/printers.h"
#include "tests/sat_qt/sat_window_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

// Computes eclipse and pass lists for satellites loaded into one slot and checks the rows, then
// the windows built on them, their printed page and the element editor. A test fixes the clock,
// loads a satellite, moves the own station if the pass matters and only then asks for rows,
// because the calculation works on the shared slot, station, clock and UTC offset. Rows are
// compared as texts, often by shape alone. The print test prints to a PDF and reads word positions
// and fonts back with the command line tools pdftotext and pdffonts.
constexpr int Slot = SatelliteModuleSlot;

class TSatListTest : public TSatWindowTest {
protected:
    TSatelliteRec& Load(const TSatelliteRec& rec) { return LoadOne(Slot, rec); }

    // Whether the slot's satellite is in the earth's shadow at the clock's moment.
    static bool InShadowNow() {
        // The order matters: SatInEarthShadow is given nothing but the slot, so time, satellite
        // position and sun position must have been set there first.
        SatSetCalcTime(Slot);
        SatSlots[Slot].FixedTime = 0;
        SatComputePosition(Slot);
        SunPosition(Slot, 0);
        return SatInEarthShadow(Slot);
    }
};

// '9' a digit, '#' a digit or a blank, anything else itself.
bool Shape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A # takes a blank in any place, so "  7" and "123" both fit ###, while 9 insists on a
        // digit.
        if (shape[i] == '9' ? !digit : shape[i] == '#' ? !(digit || text[i] == ' ') : text[i] != shape[i])
            return false;
    }
    return true;
}

bool Digits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(SatListTextTest, LocalTimeOfOrbitDays) {
    // The fraction of the orbit day is the time in UTC and the offset is subtracted from it: 0.02
    // days are 28.8 minutes, 00:28, and two hours less is 22:28 of the day before.
    struct {
        long double T;
        int Offset;
        const char* Expected;
    } const cases[] = {
        {45000.5L, 0, "12:00"},  {45000.5L + 59.9L / 1440, 0, "12:59"}, // minutes are cut, not rounded
        {45000.5L, -1, "13:00"},                                        // an hour east of UTC
        {45000.02L, 2, "22:28"},                                        // back over midnight
        {45000.0L, 0, "00:00"},
    };
    for (const auto& c : cases) {
        UtcOffsetHours = c.Offset;
        EXPECT_EQ(LocalTimeText(c.T), c.Expected) << static_cast<double>(c.T) << " offset " << c.Offset;
    }
    // A plain TEST has no TearDown, so the global offset is put back by hand.
    UtcOffsetHours = 0;
}

TEST_F(TSatListTest, EclipsesOfALowSatellite) {
    Load(LowSatellite("AO-LOW"));
    const std::vector<TSatListRow> rows = ComputeEclipseRows(Slot);
    ASSERT_EQ(rows.size(), 13u);
    int previousOrbit = 0;
    for (const TSatListRow& r : rows) {
        EXPECT_TRUE(Shape(r[1], "99.99.2024")) << r[1];
        EXPECT_TRUE(Shape(r[2], "99:99")) << r[2];
        EXPECT_TRUE(Shape(r[4], "99:99")) << r[4];
        EXPECT_TRUE(Shape(r[3], "###")) << r[3];
        EXPECT_TRUE(Shape(r[5], "###")) << r[5];
        // One eclipse an orbit, numbered from the epoch revolution.
        const int orbit = std::stoi(r[0]);
        EXPECT_GE(orbit, 1000);
        if (previousOrbit != 0) {
            EXPECT_LE(orbit - previousOrbit, 1);
        }
        previousOrbit = orbit;
    }
    EXPECT_EQ(rows[0][1], "01.03.2024");
    // The search must leave the slot following the clock again; a time left in either field would
    // shift whatever is computed next.
    EXPECT_EQ(SatSlots[Slot].FixedTime, 0);
    EXPECT_EQ(SatSlots[Slot].TimeOffset, 0);
}

TEST_F(TSatListTest, SatelliteInTheShadowAtTheStartStartsItsFirstEclipseNow) {
    int found = -1;
    // Tries up to 72 starting points round the orbit, 5 degrees apart, and stops at the first one
    // in the shadow; found stays -1 if there is none.
    for (int ma = 0; ma < 360 && found < 0; ma += 5) {
        Load(LowSatellite("AO-LOW", 98.6L, 30, 0, ma));
        if (InShadowNow()) found = ma;
    }
    ASSERT_GE(found, 0) << "no mean anomaly puts the satellite into the shadow";
    Load(LowSatellite("AO-LOW", 98.6L, 30, 0, found));
    const std::vector<TSatListRow> rows = ComputeEclipseRows(Slot, 1);
    ASSERT_EQ(rows.size(), 1u);
    // The true entry lies before the clock's moment, so the list begins with the clock's time
    // instead.
    EXPECT_EQ(rows[0][2], "12:00");
    EXPECT_NE(rows[0][4], "12:00");
}

TEST_F(TSatListTest, EclipseEndingRightAfterPerigeeShowsPhase255) {
    // Turning the perigee round the orbit moves the end of the eclipse through every phase.
    std::set<std::string> ends;
    // A phase unit is 360 / 256 = 1.41 degrees, so steps of one degree are fine enough not to jump
    // over the unit that is wanted.
    for (int argp = 0; argp < 360; ++argp) {
        Load(LowSatellite("AO-LOW", 98.6L, 30, argp, 0));
        const std::vector<TSatListRow> rows = ComputeEclipseRows(Slot, 1);
        ASSERT_EQ(rows.size(), 1u) << argp;
        const int end = std::stoi(rows[0][5]);
        EXPECT_GE(end, 0) << argp;
        EXPECT_LE(end, 255) << argp;
        ends.insert(rows[0][5]);
    }
    EXPECT_TRUE(ends.count("255")) << "no eclipse ended in the first phase unit after perigee";
}

TEST_F(TSatListTest, EclipseSearchOfASatelliteAlwaysInSunlightEnds) {
    // A polar orbit whose plane faces the Sun (dawn-dusk) never enters the shadow.
    Load(LowSatellite("DAWN", 90, 252));
    ASSERT_FALSE(InShadowNow());
    EXPECT_TRUE(ComputeEclipseRows(Slot).empty());
    EXPECT_EQ(SatSlots[Slot].FixedTime, 0);
}

TEST_F(TSatListTest, PassesOfASatelliteAlreadyUpAndOfOneBelow) {
    Load(LowSatellite("AO-LOW"));
    // With the station directly below, the satellite is already up at the start, so the first pass
    // has no rise to report.
    PutStationUnder(Slot, Now());
    std::vector<TSatListRow> rows = ComputePassRows(Slot);
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0][2], "--:--");
    EXPECT_EQ(rows[0][3], "---");
    EXPECT_TRUE(Shape(rows[0][4], "99:99")) << rows[0][4];
    // Passes write the day with a leading blank, the eclipse list with a zero, as in 01.03.2024.
    EXPECT_EQ(rows[0][1], " 1.03.2024");
    // The later passes rise and set; the station sees a few passes a day.
    int passes = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][0].empty()) continue;
        ++passes;
        EXPECT_TRUE(Shape(rows[i][2], "99:99")) << rows[i][2];
        EXPECT_TRUE(Digits(rows[i][3])) << rows[i][3];
        EXPECT_TRUE(Shape(rows[i][4], "99:99")) << rows[i][4];
        EXPECT_TRUE(Digits(rows[i][5])) << rows[i][5];
        EXPECT_TRUE(Shape(rows[i][1], "#9.99.9999")) << rows[i][1];
    }
    EXPECT_EQ(passes, 12);
    EXPECT_EQ(SatSlots[Slot].FixedTime, 0);
}

TEST_F(TSatListTest, PassOverMidnightIsDatedByItsRiseOrInProgressByItsSet) {
    Load(LowSatellite("AO-LOW"));
    // Now() is noon, so 11 hours 59.5 minutes later the satellite stands over the station and the
    // pass straddles midnight.
    const long double lateEvening = Now() + (11 * 60 + 59.5L) / 1440; // 23:59:30
    PutStationUnder(Slot, lateEvening);

    // Nine and a half minutes before the highest point the satellite has not risen yet, so the
    // pass has both times and takes the date of its rise.
    SetClock(2024, 3, 1, 23, 50, 0);
    std::vector<TSatListRow> rows = ComputePassRows(Slot);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][2].substr(0, 3), "23:") << rows[0][2];
    EXPECT_EQ(rows[0][4].substr(0, 3), "00:") << rows[0][4];
    EXPECT_EQ(rows[0][1], " 1.03.2024");

    // Only the clock moves on; station and satellite stay. Now the pass is under way, the rise is
    // unknown and the date comes from the set, already 2 March.
    SetClock(2024, 3, 1, 23, 59, 30);
    rows = ComputePassRows(Slot);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][2], "--:--");
    EXPECT_EQ(rows[0][4].substr(0, 3), "00:") << rows[0][4];
    EXPECT_EQ(rows[0][1], " 2.03.2024");
}

TEST_F(TSatListTest, ListsOfTheMoonOrOfAMissingSatelliteStayEmpty) {
    TSatelliteRec moon{};
    SetSatName(moon, "Moon");
    SatViewLoad(SatViews, Slot, {LowSatellite("AO-LOW"), moon});
    for (const char* name : {"Moon", "NOT-THERE"}) {
        Tsateklipsen eclipses(name);
        Tsatueberflug passes(name);
        EXPECT_EQ(eclipses.Caption(), "Eklipsen");
        EXPECT_EQ(eclipses.grid.Cells(0, 0), "");
        EXPECT_EQ(passes.grid.Cells(2, 1), "");
    }
    Tsatueberflug passes("AO-LOW");
    // The literal is broken after \xDC because b is a hex digit and would be taken into the
    // escape.
    EXPECT_EQ(passes.Caption(), "\xDC"
                                "berfl\xFC"
                                "ge AO-LOW  (Zeiten in Ortszeit)");
    EXPECT_EQ(passes.grid.Cells(2, 0), "Aufgang");
    EXPECT_EQ(passes.grid.Cells(4, 0), "Untergang");
    EXPECT_FALSE(passes.grid.Cells(0, 1).empty());
    // The language takes effect while the window is built, so it is switched before the
    // constructor and put back afterwards for the other tests.
    ProgLanguage = 0;
    Tsateklipsen english("AO-LOW");
    EXPECT_EQ(english.Caption(), "Eclipses AO-LOW");
    EXPECT_EQ(english.grid.Cells(2, 0), "fr. time");
    EXPECT_EQ(english.grid.Cells(4, 0), "to time");
    ProgLanguage = 1;
}

TEST_F(TSatListTest, PrintPutsCaptionAndCellsAtTheirPlacesHeaderBold) {
    Load(LowSatellite("AO-LOW"));
    Tsateklipsen window("AO-LOW");
    const std::string pdf = Dir.File("eclipses.pdf");
    Printer().SetOutputFileName(pdf);
    Responder.AnswerModal(mrOk);
    window.Button1Click(&window.Button1);
    Printer().SetOutputFileName("");
    ASSERT_EQ(Responder.Shown().size(), 1u);
    EXPECT_EQ(Responder.Shown()[0].Caption, "TPrintDialog");

    const std::string bbox = pdf + ".html";
    ASSERT_EQ(std::system(("pdftotext -bbox '" + pdf + "' '" + bbox + "'").c_str()), 0);
    const std::string html = ReadFile(bbox);
    struct TWord {
        double X, Y;
        std::string Text;
    };
    std::vector<TWord> words;
    // <word xMin="..." yMin="..." xMax="..." yMax="...">text</word>
    for (size_t p = html.find("<word "); p != std::string::npos; p = html.find("<word ", p + 1)) {
        auto attribute = [&](const std::string& name) {
            const size_t at = html.find(name + "=\"", p);
            return std::stod(html.substr(at + name.size() + 2));
        };
        const size_t open = html.find('>', p) + 1;
        words.push_back(
            {attribute("xMin"), attribute("yMin"), html.substr(open, html.find("</word>", open) - open)});
    }
    ASSERT_FALSE(words.empty());
    // Points per printer dot. At 600 dots per inch, for example, 350 dots are 42 points.
    const double pt = 72.0 / Printer().XResolution();
    auto find = [&](const std::string& text, size_t from = 0) -> const TWord* {
        for (size_t i = from; i < words.size(); ++i)
            if (words[i].Text == text) return &words[i];
        return nullptr;
    };
    // Positions relative to the caption: the printer's page starts at its printable area.
    const TWord* caption = find("Eklipsen");
    ASSERT_NE(caption, nullptr);
    // The caption is expected 200 dots in and 200 down, so going back by that much gives the
    // origin for the other positions.
    const double x0 = caption->X - 200 * pt, y0 = caption->Y - 200 * pt;
    EXPECT_GE(x0, 0);
    // Header row: columns 350 dots apart from x = 200, 400 dots down.
    const char* headers[] = {"Orbit", "Datum", "von", "bis"};
    const int columns[] = {0, 1, 2, 4};
    double headerY = -1;
    // The headers of columns 3 and 5 are left out. The last one checked, bis, belongs at 200 + 350
    // x 4 = 1600 dots.
    for (size_t i = 0; i < std::size(headers); ++i) {
        const TWord* w = find(headers[i]);
        ASSERT_NE(w, nullptr) << headers[i];
        EXPECT_NEAR(w->X - x0, (200 + 350 * columns[i]) * pt, 1) << headers[i];
        if (headerY < 0) headerY = w->Y;
        EXPECT_NEAR(w->Y, headerY, 1) << headers[i];
    }
    EXPECT_NEAR(headerY - y0, 400 * pt, 3);
    // The first and second rows' cells, one text height apart.
    const TWord* d1 = find(window.grid.Cells(1, 1));
    ASSERT_NE(d1, nullptr);
    EXPECT_NEAR(d1->X - x0, 550 * pt, 1);
    const TWord* t2 = find(window.grid.Cells(2, 2));
    ASSERT_NE(t2, nullptr);
    EXPECT_NEAR(t2->X - x0, 900 * pt, 1);
    EXPECT_GT(d1->Y, headerY);
    EXPECT_NEAR(t2->Y - d1->Y, d1->Y - headerY, 1);

    const std::string fonts = pdf + ".fonts";
    ASSERT_EQ(std::system(("pdffonts '" + pdf + "' > '" + fonts + "'").c_str()), 0);
    std::istringstream list(ReadFile(fonts));
    std::string line;
    int bold = 0, regular = 0;
    bool table = false;
    while (std::getline(list, line)) {
        // pdffonts prints titles and a dashed rule before the table, so lines count only after the
        // rule.
        if (line.rfind("----", 0) == 0) {
            table = true;
            continue;
        }
        if (!table || line.empty()) continue;
        const std::string name = line.substr(0, line.find(' '));
        (name.find("Bold") != std::string::npos ? bold : regular)++;
    }
    EXPECT_GE(bold, 1);
    EXPECT_GE(regular, 1);
}

// ---- element editor ----

namespace {

class TKeplerEditorTest : public TSatWindowTest {};

} // namespace

TEST_F(TKeplerEditorTest, ShowsTheRecordAndChecksItsLimits) {
    struct {
        const char* Field;
        long double Value;
        const char* Message; // nullptr: accepted
    } const cases[] = {
        {"esatmm", 50, nullptr},
        {"esatmm", 50.0001L, "Mean Motion (>0..50) : ?"},
        {"esatmm", 0, "Mean Motion (>0..50) : ?"},
        {"esatecc", 0, nullptr},
        {"esatecc", 1, "Eccentricity (0..<1) : ?"},
        {"esatet", 99999.99L, nullptr},
        {"esatet", 100000, "Epoch Time (0..<100000) : ?"},
        {"esatet", -1, "Epoch Time (0..<100000) : ?"},
        {"esatemm", 1, nullptr},
        {"esatemm", 2, nullptr}, // silently 0
        {"esatuml", 0, "Epoch Rev (>0..) : ?"},
        {"esatuml", 1, nullptr},
    };
    for (const auto& c : cases) {
        // Record and window are new in each round, so a refused value does not carry over into the
        // next case.
        TSatelliteRec rec = LowSatellite("AO-LOW");
        Tsatkepler window(rec);
        EXPECT_EQ(window.ename.Text(), "AO-LOW");
        auto* edit = dynamic_cast<TkdEdit*>(window.FindComponent(c.Field));
        ASSERT_NE(edit, nullptr) << c.Field;
        if (edit->DataType() == dtLongint)
            edit->SetValue(static_cast<int32_t>(c.Value));
        else
            edit->SetValue(c.Value);
        if (c.Message != nullptr) Responder.AnswerButton("OK");
        window.BitBtn1Click(&window.BitBtn1);
        if (c.Message == nullptr) {
            EXPECT_EQ(window.ModalResult(), mrOk) << c.Field << " " << static_cast<double>(c.Value);
        } else {
            EXPECT_NE(window.ModalResult(), mrOk) << c.Field << " " << static_cast<double>(c.Value);
            ASSERT_FALSE(Responder.Texts().empty());
            // Texts() keeps the messages of the earlier rounds too, so the latest is the one to
            // compare.
            EXPECT_EQ(Responder.Texts().back(), c.Message);
        }
    }
    EXPECT_TRUE(Responder.AllAnswered());
}

TEST_F(TKeplerEditorTest, WritesTheEditsIntoTheRecordAndStopsADecayAbove1) {
    TSatelliteRec rec = LowSatellite("AO-LOW");
    // BitBtn1Click writes into the rec passed here, so the record must live as long as the window.
    Tsatkepler window(rec);
    window.ename.SetValue(std::string("AO-NEW"));
    window.esatmm.SetValue(50.0L);
    window.esatincl.SetValue(51.5L);
    window.esatemm.SetValue(2.0L);
    window.esatuml.SetValue(int32_t{4711});
    window.BitBtn1Click(&window.BitBtn1);
    EXPECT_EQ(window.ModalResult(), mrOk);
    EXPECT_EQ(SatName(rec), "AO-NEW");
    EXPECT_NEAR(static_cast<double>(Ext(rec.MeanMotion)), 50.0, 1e-9);
    EXPECT_NEAR(static_cast<double>(Ext(rec.Inclination)), 51.5, 1e-9);
    EXPECT_EQ(Ext(rec.DecayRate), 0);
    const int32_t revolution = rec.EpochRev;
    EXPECT_EQ(revolution, 4711);
}

TEST_F(TKeplerEditorTest, EveryFailingCheckSpeaksInOrder) {
    // An all-zero record already fails on name, mean motion and revolution; the two values set
    // below add epoch and eccentricity, which makes five messages.
    TSatelliteRec rec{};
    Tsatkepler window(rec);
    window.esatet.SetValue(-5.0L);
    window.esatecc.SetValue(1.5L);
    for (int i = 0; i < 5; ++i)
        Responder.AnswerButton("OK");
    window.BitBtn1Click(&window.BitBtn1);
    EXPECT_NE(window.ModalResult(), mrOk);
    const std::vector<std::string> expected = {"Name : ?", "Epoch Time (0..<100000) : ?",
                                               "Eccentricity (0..<1) : ?", "Mean Motion (>0..50) : ?",
                                               "Epoch Rev (>0..) : ?"};
    EXPECT_EQ(Responder.Texts(), expected);
}
