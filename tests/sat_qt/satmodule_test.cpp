// The satellite module over a real "QVSAT": the Moon on an empty table, marks, the plain and the
// orbit-information rows, deleting, Escape, the list windows and the element import.
#include "maps/satlist.h"

#include "components/mainaccess.h"
#include "engine/globrout.h"
#include "platform/vcl/keys.h"
#include "sat/kepler.h"
#include "tests/sat_qt/sat_window_fixture.h"

namespace {

// Runs the satellite module window on a satellite table and checks the list rows it builds, its
// buttons and what ends up in the file. Records are stored first through Store, then a TBrowSat is
// built, which adds the Moon to them, so row and record counts are one higher than what was
// stored. Row texts are also tested without a window by loading the slot directly. Slot, record
// buffer, active satellite name, language and hook are shared globals, so the order of calls
// counts.
constexpr int Slot = SatelliteModuleSlot;

// Keeps empty columns: a trailing semicolon gives one more, empty, entry. For the last column end
// is npos, and substr cuts the oversized length to what is left.
std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> columns;
    size_t start = 0;
    for (;;) {
        const size_t end = row.find(';', start);
        columns.push_back(row.substr(start, end - start));
        if (end == std::string::npos) return columns;
        start = end + 1;
    }
}

class TSatModuleTest : public TSatWindowTest {
protected:
    // Hook and main window are global and would otherwise still point into the finished test.
    void TearDown() override {
        ShowSatelliteMapHook = nullptr;
        UnregisterMainWindow();
        TSatWindowTest::TearDown();
    }

    static void Store(const TSatelliteRec& rec) {
        ASSERT_TRUE(OpenSatelliteFile());
        // The record is cleared before the copy and written after it; clearing later would wipe
        // what was copied.
        SatelliteFile->ClearRecord();
        std::memcpy(SatelliteBuffer, &rec, sizeof rec);
        SatelliteFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSatelliteFile();
    }

    static TSatelliteRec Marked(TSatelliteRec rec) {
        rec.MarkFlag = 1;
        return rec;
    }

    // The grid's rows with text, columns joined by "|".
    static std::vector<std::string> Rows(TkdBrow& brow) {
        std::vector<std::string> rows;
        TStringGrid& g = brow.Grid;
        // Starts below the title rows; rows holding nothing but blanks and bars are dropped.
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) {
            std::string row;
            for (int c = 0; c < g.ColCount(); ++c)
                row += g.Cells(c, r) + "|";
            if (row.find_first_not_of("| ") != std::string::npos) rows.push_back(row);
        }
        return rows;
    }

    static std::string CurrentName(TBrowSat& w) {
        // Fetching fills SatelliteBuffer, which the next line reads as a record. EXPECT is needed
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(w.brow.FetchCurrent(), 0);
        return SatName(*reinterpret_cast<TSatelliteRec*>(SatelliteBuffer));
    }

    // The orbit-information columns of the slot's satellite of that name.
    static std::vector<std::string> InfoColumns(const TSatelliteRec& rec) {
        SatViewLoad(SatViews, Slot, {rec});
        return Split(SatModuleRow(rec, true, Slot));
    }
};

} // namespace

TEST(SatModuleTextTest, PeriodAndShiftPictures) {
    // The unit follows the length: half a day is still shown in minutes, 2/3 of a day in hours,
    // two days in days. Each text is 12 characters wide.
    struct {
        long double Period;
        const char* Text;
    } const cases[] = {
        {1 / 1.00273791L, " 23:56 h    "}, // geostationary
        {2, "    2.0000 d"},
        {27.321661L, "   27.3217 d"},
        {2 / 3.0L, " 16:00 h    "},
        {0.5L, "720.00 m    "},
        {1 / 14.2L, "101.41 m    "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SatPeriodText(c.Period), c.Text) << static_cast<double>(c.Period);
    // The earth turns 360.9856 degrees a day, so 2/3 of a day moves the track by 240.66.
    EXPECT_EQ(SatShiftText(2 / 3.0L), "240.66 ");
    EXPECT_EQ(SatShiftText(2.5L), "182.46 "); // 902.46 less twice 360
    EXPECT_EQ(SatShiftText(1 / 14.2L), " 25.42 ");
}

TEST_F(TSatModuleTest, EmptyTableGetsTheMoonAndShowsIt) {
    TBrowSat w(nullptr);
    ASSERT_TRUE(w.Opened());
    const std::vector<TSatelliteRec> stored = StoredSatellites();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(SatName(stored[0]), "Moon");
    const std::vector<std::string> rows = Rows(w.brow);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("Moon"), std::string::npos) << rows[0];
    EXPECT_EQ(CurrentName(w), "Moon");
    EXPECT_EQ(w.Caption(), "Quorvante - Satellitenmodul");
    EXPECT_EQ(SatViewCount(SatViews, Slot), 1);
}

TEST_F(TSatModuleTest, OpensOnTheFirstMarkedSatelliteAndTogglesMarks) {
    Store(LowSatellite("AO-7"));
    Store(Marked(LowSatellite("FO-29")));
    Store(Marked(LowSatellite("SO-50")));
    {
        TBrowSat w(nullptr);
        EXPECT_EQ(CurrentName(w), "FO-29");
        const std::vector<std::string> rows = Rows(w.brow);
        ASSERT_EQ(rows.size(), 4u); // with the Moon
        EXPECT_EQ(rows[0].substr(0, 4), "   |") << rows[0];
        EXPECT_EQ(rows[1].substr(0, 4), "+  |") << rows[1];
        EXPECT_NE(rows[1].find("01.03.24"), std::string::npos) << rows[1];
        // 0 means that the record is marked and 1, as further down, that it is not.
        EXPECT_EQ(w.browFindeSelectRow(w.brow.GetCurrentRef()), 0);
        EXPECT_TRUE(w.browGetSelectRow());
        w.btnSelectClick(&w.btnSelect);
        EXPECT_EQ(Rows(w.brow)[1].substr(0, 4), "   |");
        // The argument is an action, not a row: 3 marks, and a second 3 changes nothing, while 4
        // takes the mark away.
        w.browAddSelectRow(3);
        w.browAddSelectRow(3);
        EXPECT_EQ(Rows(w.brow)[1].substr(0, 4), "+  |");
        w.browAddSelectRow(4);
        EXPECT_EQ(w.browFindeSelectRow(w.brow.GetCurrentRef()), 1);
    }
    // The file keeps the marks; FO-29 is no longer marked, so SO-50 is first.
    TBrowSat again(nullptr);
    EXPECT_EQ(CurrentName(again), "SO-50");
}

TEST_F(TSatModuleTest, Phase03PutsPerigee07AndApogee02OrbitsAheadPerigeeFirst) {
    // Mean anomaly 108 degrees at the clock's moment: phase 0.3 of an orbit of 16 hours.
    const TSatelliteRec rec = MakeSatellite("ELLIPSE", Epoch, 63.4L, 10, 0.1L, 270, 108, 1.5L, 500);
    const std::vector<std::string> c = InfoColumns(rec);
    ASSERT_GE(c.size(), 9u);
    EXPECT_EQ(c[2], PadStr("ELLIPSE", 30));
    EXPECT_EQ(c[3], " 16:00 h    ");
    EXPECT_EQ(c[4], "240.66 ");
    EXPECT_EQ(c[5], "23:12"); // 12:00 + 0.7 x 16 h
    EXPECT_EQ(c[7], "15:12"); // 12:00 + 0.2 x 16 h
    // Columns 5 and 6 are time and height of the perigee, 7 and 8 those of the apogee, in this
    // order although the apogee comes first in time.
    EXPECT_LT(std::stoi(c[6]), std::stoi(c[8])) << "perigee below apogee";
    EXPECT_EQ(c[6].size(), 5u);
    EXPECT_EQ(SatSlots[Slot].FixedTime, 0);
}

TEST_F(TSatModuleTest, GeostationarySatelliteHasNoRiseAndSetColumns) {
    const TSatelliteRec geo = MakeSatellite("GEO", Epoch, 0.05L, 100, 0.0002L, 0, 0, 1.00273791L, 3000);
    // The slot has to be loaded first, since PutStationUnder takes the satellite from it.
    SatViewLoad(SatViews, Slot, {geo});
    PutStationUnder(Slot, Now());
    std::vector<std::string> up = InfoColumns(geo);
    EXPECT_EQ(up.size(), 9u);
    EXPECT_EQ(up[1], "-> ");
    EXPECT_EQ(up[3], " 23:56 h    ");
    // Puts the station on the far side of the earth and keeps the longitude within 180 degrees:
    // 100 becomes -80, -60 becomes 120.
    OwnLongitude = OwnLongitude > 0 ? OwnLongitude - 180 : OwnLongitude + 180;
    std::vector<std::string> down = InfoColumns(geo);
    EXPECT_EQ(down.size(), 9u);
    EXPECT_EQ(down[1], "   ");
}

TEST_F(TSatModuleTest, LowSatelliteRowShowsTheNextRiseAndSet) {
    const TSatelliteRec low = LowSatellite("AO-LOW");
    std::vector<std::string> c = InfoColumns(low);
    // Nine columns as for the geostationary satellite, plus two pairs for rise and set.
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[1], "   ");
    EXPECT_EQ(c[9].size(), 5u);
    EXPECT_EQ(c[9][2], ':');
    EXPECT_EQ(c[10].size(), 4u); // "###" and a blank
    EXPECT_EQ(c[11][2], ':');
    EXPECT_EQ(c[12].size(), 3u);
    // Straight overhead it is up now: the next rise and set after this pass.
    SatViewLoad(SatViews, Slot, {low});
    PutStationUnder(Slot, Now());
    c = InfoColumns(low);
    ASSERT_EQ(c.size(), 13u);
    EXPECT_EQ(c[1], "-> ");
    // Texts of the form 99:99 with leading zeros sort like the times themselves, within one day.
    EXPECT_GT(c[9], "12:00");
}

TEST_F(TSatModuleTest, MoonActivatedAndMissingSatelliteRows) {
    TSatelliteRec moon{};
    SetSatName(moon, "Moon");
    const TSatelliteRec low = LowSatellite("AO-LOW");
    SatViewLoad(SatViews, Slot, {moon});
    EXPECT_EQ(SatModuleRow(moon, false, Slot), "   ; " + PadStr("Moon", 31) + ";        ");
    EXPECT_EQ(SatModuleRow(moon, true, Slot), "   ;   ; " + PadStr("Moon", 31) + ";        ");
    // Not in the slot's table: only the name.
    EXPECT_EQ(SatModuleRow(low, true, Slot), "   ;   ;AO-LOW");
    ActiveSatelliteName = "AO-LOW";
    // The active name is compared with the record's name, and the word goes into the last column.
    EXPECT_EQ(Split(SatModuleRow(low, false, Slot)).back(), "aktiviert");
    ProgLanguage = 0;
    EXPECT_EQ(Split(SatModuleRow(low, false, Slot)).back(), "activated");
    ProgLanguage = 1;
    // The titles and a blank one for "aktiviert".
    EXPECT_EQ(Split(SatModuleHeader(true)).size(), 14u);
    EXPECT_EQ(Split(SatModuleHeader(false)).size(), 4u);
}

TEST_F(TSatModuleTest, DeletingIsRefusedInBahninfoModeAndClearsTheActiveName) {
    // The mark makes the window open on this satellite, so the buttons and the deletion below act
    // on it.
    Store(Marked(LowSatellite("AO-LOW")));
    ActiveSatelliteName = "AO-LOW";
    TBrowSat w(nullptr);
    ASSERT_EQ(CurrentName(w), "AO-LOW");
    w.btnBahninfoClick(&w.btnBahninfo);
    EXPECT_TRUE(w.BahninfoMode);
    EXPECT_NE(w.brow.Header.find("Umlaufzeit"), std::string::npos);
    const std::vector<std::string> rows = Rows(w.brow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("aktiviert"), std::string::npos) << rows[0];
    // No answer is queued, and the empty Shown() proves that the refusal comes without a question.
    EXPECT_FALSE(w.brow.DeleteCurrent());
    EXPECT_TRUE(Responder.Shown().empty());
    EXPECT_EQ(StoredSatellites().size(), 2u);

    w.btnBahninfoClick(&w.btnBahninfo);
    EXPECT_FALSE(w.BahninfoMode);
    Responder.AnswerButton("&Ja");
    EXPECT_TRUE(w.brow.DeleteCurrent());
    EXPECT_EQ(StoredSatellites().size(), 1u);
    EXPECT_TRUE(ActiveSatelliteName.empty());
}

TEST_F(TSatModuleTest, EscapeAsksOnlyWhenOpenedFromTheMainWindow) {
    TForm mainWindow;
    RegisterMainWindow({&mainWindow});
    {
        TBrowSat w(&mainWindow);
        uint16_t key = VK_ESCAPE;
        Responder.AnswerButton("&Nein");
        w.FormKeyDown(&w, key, 0);
        EXPECT_EQ(w.ModalResult(), 0);
        // Set again so that the second call does not depend on what the first left in key.
        key = VK_ESCAPE;
        Responder.AnswerButton("&Ja");
        w.FormKeyDown(&w, key, 0);
        EXPECT_EQ(w.ModalResult(), mrCancel);
        EXPECT_EQ(Responder.Texts(),
                  (std::vector<std::string>{"Sat-Modul verlassen?", "Sat-Modul verlassen?"}));
    }
    TForm entry;
    // This window is not registered as the main window, so Escape closes at once and the number of
    // questions stays at two.
    entry.SetName("LogEingabeZX");
    entry.Show();
    {
        TBrowSat w(&entry);
        w.FormShow(&w);
        EXPECT_TRUE(entry.Visible()) << "the entry window stays on screen";
        uint16_t key = VK_ESCAPE;
        w.FormKeyDown(&w, key, 0);
        EXPECT_EQ(w.ModalResult(), mrCancel);
    }
    EXPECT_EQ(Responder.Texts().size(), 2u);
}

TEST_F(TSatModuleTest, ButtonsOpenTheirWindowsForTheCurrentSatellite) {
    Store(Marked(LowSatellite("AO-LOW")));
    TBrowSat w(nullptr);
    Responder.AnswerModal(mrCancel);
    w.btneklipsenClick(&w.btneklipsen);
    Responder.AnswerModal(mrCancel);
    w.btnUeberflugClick(&w.btnUeberflug);
    Responder.AnswerModal(mrCancel);
    w.btnKeplerClick(&w.btnKepler);
    ASSERT_EQ(Responder.Shown().size(), 3u);
    EXPECT_EQ(Responder.Shown()[0].Caption, "Tsateklipsen");
    EXPECT_EQ(Responder.Shown()[1].Caption, "Tsatueberflug");
    EXPECT_EQ(Responder.Shown()[2].Caption, "Tsatkepler");

    // A static can be used in the lambda without a capture. Its initializer runs only once, so the
    // next line resets it for a repeated run.
    static TForm* mapOwner = nullptr;
    mapOwner = nullptr;
    ShowSatelliteMapHook = [](TForm* owner) { mapOwner = owner; };
    w.btnKarteClick(&w.btnKarte);
    EXPECT_EQ(mapOwner, &w);
    EXPECT_EQ(ActiveSatelliteName, "AO-LOW");
}

TEST_F(TSatModuleTest, ImportReloadsTheSlotAndTheList) {
    TBrowSat w(nullptr);
    const std::string file =
        WriteFile("tle.txt", std::string("ISS (ZARYA)\r\n") +
                                 "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927\r\n" +
                                 "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537\r\n");
    // Both answers are queued before the import starts: the file to read, then the OK for a
    // message box.
    Responder.AnswerFile(file);
    Responder.AnswerButton("OK");
    w.NASAFormat1Click(nullptr);
    EXPECT_EQ(SatViewCount(SatViews, Slot), 2);
    const std::vector<std::string> rows = Rows(w.brow);
    ASSERT_EQ(rows.size(), 2u);
    // The Moon was there first, yet the imported satellite is expected above it, so the list does
    // not follow the order of entry.
    EXPECT_NE(rows[0].find("ISS (ZARYA)"), std::string::npos) << rows[0];
}
