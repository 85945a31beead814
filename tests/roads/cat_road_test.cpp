// The rig on the operator's roads: the settings' CAT page tells why "RS232-CON" does nothing without
// a maker; the entry window switches CAT on, a spot's tune reaches the rig (scripted on a
// pseudo-terminal) at once with the right frequency and mode, and what the rig reads back is
// logged with the QSO.
#include "tests/roads/entry_road_fixture.h"

#include "datafiles/setuprec.h"
#include "rig/cat.h"
#include "rig/rs232.h"
#include "shell/einstellung.h"
#include "tests/rig_qt/rigsim.h"
#include "tests/support/prefix_records.h"

#include <chrono>
#include <cstdlib>

namespace {

constexpr int RigPort = 13;

class TCatRoadTest : public TEntryRoadFixture {
protected:
    // The rig as the settings' CAT page stores it: on COM13 at 9600 baud, asked after the call.
    void StoreRig(int maker, int model) {
        Prepare([&] {
            ASSERT_TRUE(OpenSetup2File());
            Setup2File->ReadFirst(1);
            const bool found = DbShellStatus == 0;
            if (!found) Setup2File->ClearRecord();
            TCatSettings rig;
            rig.Maker = maker;
            rig.Model = model;
            rig.PortIndex = RigPort - 1;
            rig.Baud = "9600";
            WriteCatSettings(*Setup2Buffer, rig);
            if (found)
                Setup2File->UpdateRecord();
            else
                Setup2File->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CloseSetup2File();
        });
    }

    // The frequency field of every stored QSO, in MHz.
    std::vector<double> LoggedFrequencies() {
        std::vector<double> mhz;
        WithLogbook([&] {
            for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
                std::string text;
                GetQsoField(1, 18, 1, text);
                mhz.push_back(std::strtod(text.c_str(), nullptr));
            }
        });
        return mhz;
    }

    // CAT on from the entry window, a spot's tune to 14.2501 MHz SSB, a QSO logged with what the rig
    // reads back. usbCode: the rig's code for USB.
    void TuneAndLog(TRigSimulator::TKind kind, int maker, int model, int usbCode) {
        Seed({{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}});
        Prepare([] { AddEightEntityPrefixTable(); });
        StoreRig(maker, model);
        TRigSimulator rig(kind, RigPort, static_cast<uint8_t>(model));
        rig.SetFrequencyHz(7074000);
        StartProgram();
        WalkEntry([&](TLogEingabeZX& w) {
            Click(w.btnCATan);
            ASSERT_TRUE(CatPortOpen) << "CAT is on";
            const auto start = std::chrono::steady_clock::now();
            w.SetRigFrequency("SSB", 14.2501); // what a clicked spot calls
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_LT(took, std::chrono::milliseconds(1000)) << "no wait for answers the rig never sends";
            EXPECT_EQ(rig.FrequencyHz(), 14250100);
            EXPECT_EQ(rig.ModeCode(), usbCode);
            ASSERT_TRUE(CatPortOpen) << "CAT stays on";

            Click(w.ecall);
            Type(w.ecall, "F6XYZ");
            Key(w.ecall, Qt::Key_Return); // leaving the call asks the rig
            ASSERT_TRUE(CatPortOpen) << "the rig answered the read";
            EXPECT_EQ(w.eMode.Text(), "USB");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            QApplication::processEvents();
        });
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        ASSERT_EQ(logged.size(), 2u);
        EXPECT_EQ(logged[0], (TRoadQso{"DL1AAA", "01.03.2024", "10:00:00", "Hans"}));
        EXPECT_EQ(logged[1].Call, "F6XYZ");
        const std::vector<double> mhz = LoggedFrequencies();
        ASSERT_EQ(mhz.size(), 2u);
        EXPECT_NEAR(mhz[1], 14.2501, 1e-6);
    }
};

TEST_F(TCatRoadTest, Ft817TunedFromTheEntryWindow) {
    TuneAndLog(TRigSimulator::TKind::Yaesu, CatMakerYaesu, YaesuModelFt817, 0x01);
}

TEST_F(TCatRoadTest, Ft857TunedFromTheEntryWindow) {
    TuneAndLog(TRigSimulator::TKind::Yaesu, CatMakerYaesu, YaesuModelFt857, 0x01);
}

TEST_F(TCatRoadTest, Ft897TunedFromTheEntryWindow) {
    TuneAndLog(TRigSimulator::TKind::Yaesu, CatMakerYaesu, YaesuModelFt897, 0x01);
}

TEST_F(TCatRoadTest, KenwoodTunedFromTheEntryWindow) {
    TuneAndLog(TRigSimulator::TKind::Kenwood, CatMakerKenwood, KenwoodModelTs2000, 2);
}

// "CAT-AUS" chosen on the CAT page: "RS232-CON" opens nothing and says so in the rig label.
TEST_F(TCatRoadTest, ConnectWithoutAMakerSaysCatIsOff) {
    StartProgram();
    Responder.AnswerModal(mrCancel, [&] {
        ASSERT_NE(TEinstellung::Active, nullptr);
        TEinstellung& dialog = *TEinstellung::Active;
        dialog.Show();
        QApplication::processEvents();
        for (const std::unique_ptr<TPanel>& panel : dialog.MenuPanels)
            if (panel->Tag() == 1011) Click(*panel);
        ASSERT_EQ(dialog.PageControl1.ActivePage(), &dialog.tsCat);
        Key(dialog.cbHersteller, Qt::Key_Home);
        ASSERT_EQ(dialog.cbHersteller.Text(), "CAT-AUS");
        Click(dialog.btnCon);
        EXPECT_FALSE(CatPortOpen);
        EXPECT_TRUE(dialog.btnCon.Enabled());
        EXPECT_EQ(dialog.lRig.Caption(), "CAT system off...");
    });
    Click(Main->menueExtrasOptionen);
}

} // namespace
