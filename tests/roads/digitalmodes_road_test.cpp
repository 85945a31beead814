// An FT8 QSO logged on a fresh data directory counts in the statistics as a digital QSO: the fresh
// setup's list of further RTTY spellings holds the digital modes of today; a setup of its own keeps
// its lists.
#include "tests/roads/entry_road_fixture.h"

#include "datafiles/catalogsettings.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"
#include "tests/support/prefix_records.h"

#include <map>

namespace {

class TDigitalModesRoadTest : public TEntryRoadFixture {
protected:
    static void Retype(TkdEdit& field, const std::string& text) {
        Click(field);
        Key(field, Qt::Key_A, Qt::ControlModifier);
        Type(field, text);
    }
    // A click on the box of a check box, where the operator clicks.
    static void ClickBox(TCheckBox& box) {
        QTest::mouseClick(box.Handle(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, box.Handle()->height() / 2));
        QApplication::processEvents();
    }
    // Logs an FT8 QSO with DL in the entry window; the DXCC statistics counted for RTTY alone and for
    // CW alone: the worked entities each count shows.
    std::map<std::string, std::string> WorkedAfterAnFt8Qso() {
        WalkEntry([&](TLogEingabeZX& w) {
            Type(w.ecall, "DL7ABC");
            Key(w.ecall, Qt::Key_Return);
            Retype(w.efreq1, "14.074");
            Retype(w.eMode, "FT8");
            Key(w.eMode, Qt::Key_F10);
        });
        std::map<std::string, std::string> worked;
        Responder.AnswerModal(mrOk, [&] {
            auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
            ASSERT_NE(window, nullptr);
            window->Show();
            QApplication::processEvents();
            for (const auto& [mode, box] : {std::pair{"RTTY", 4}, {"CW", 0}}) {
                for (size_t i = 0; i < 13; ++i)
                    if (window->cbMode[i]->Checked() != (static_cast<int>(i) == box))
                        ClickBox(*window->cbMode[i]);
                ASSERT_FALSE(window->cbMode[13]->Checked());
                Click(window->btnZaehlen);
                worked[mode] = TrimWhite(window->lGearbeitet.Caption());
            }
            Click(window->MenueBeenden);
        });
        Click(Main->MenueLabelStatDXCC);
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        EXPECT_EQ(logged.size(), 1u);
        return worked;
    }
};

TEST_F(TDigitalModesRoadTest, OnAFreshSetupAnFt8QsoCountsAsRtty) {
    Prepare([] { AddEightEntityPrefixTable(); });
    StartProgram();
    EXPECT_EQ(WorkedAfterAnFt8Qso(), (std::map<std::string, std::string>{{"CW", "0"}, {"RTTY", "1"}}));
}

// A setup whose RTTY list the operator emptied keeps it so: FT8 then counts in no mode column.
TEST_F(TDigitalModesRoadTest, ASetupWithItsOwnListsKeepsThem) {
    Prepare([] {
        AddEightEntityPrefixTable();
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        CloseSetup2File();
    });
    StartProgram();
    EXPECT_EQ(ModeSpellings[4], "");
    EXPECT_EQ(WorkedAfterAnFt8Qso(), (std::map<std::string, std::string>{{"CW", "0"}, {"RTTY", "0"}}));
}

} // namespace
