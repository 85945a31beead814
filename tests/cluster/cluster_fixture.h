// Base of the cluster engine tests: a fresh data directory with the three cluster stores, the
// setup file and the prefix tables open, a fixed local clock that the tests move, a recording sound
// sink, and every program-wide cluster state back at its start values.
#pragma once

#include "cluster/clusteralarm.h"
#include "cluster/clusterlink.h"
#include "cluster/clusterparse.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "platform/os/osclock.h"
#include "platform/serial/serialport.h"
#include "platform/sound/sound.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Runs at both ends of a test, so a test neither inherits settings, links or hooks nor leaves any
// behind. A new program-wide cluster variable or hook that tests can change belongs in this list
// too.
inline void ResetClusterState() {
    ClusterSettings = TClusterParserSettings{};
    ClusterDisplayFonts = TClusterDisplayFonts{};
    ClusterDisplayColours = TClusterDisplayColours{};
    TncChannelChar = '0';
    TncTxChannel = 0;
    TncConnected = false;
    TncTxPageMode = false;
    ClusterSpyWords.reset();
    ClusterDxLocator.clear();
    ClusterSpotRing.fill(ClusterSpotRingEntry{});
    ClusterTickerLines.fill(std::string());
    ClusterTickerColours.fill(0);
    ClusterPaused = false;
    // Links left by a test are dropped before the flags and text buffers that describe their
    // channels are cleared.
    ClusterSerial.reset();
    ClusterVaComm.reset();
    ClusterTelnet1.reset();
    ClusterTelnet2.reset();
    ClusterPortOpen.fill(false);
    ClusterChannelStarted.fill(false);
    for (auto* texts : {&ClusterReceived, &ClusterPending, &ClusterPromptLine})
        texts->fill(std::string());
    ClusterResetNewFlags();
    ClusterPollLock = false;
    ClusterEventHandlers = TClusterEventHandlers{};
    ClusterPollTimerHook = nullptr;
    ClusterDisplayTimerHook = nullptr;
    ClusterLampHook = nullptr;
    ClusterChannelSeenHook = nullptr;
    ClusterWindowExistsHook = nullptr;
    ClusterMapPointHook = nullptr;
    ClusterDrawSpotMarkersHook = nullptr;
    ClusterShowTickerHook = nullptr;
    ClusterRefreshBrowsersHook = nullptr;
    ClusterCurrentPageHook = nullptr;
    ClusterBrowsersFirstPageHook = nullptr;
    ClusterForgetRepeats();
}

// Tests derive from this class and find stores, clock, own call and sound sink ready. Members that
// a test changes, such as Clock, belong to that one test, because GoogleTest builds a new fixture
// object for each.
class TClusterTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base setup has to
        // be checked for here before going on.
        if (HasFatalFailure()) return;
        ResetClusterState();
        // The function reads Clock at each call, so a test moves the time by changing the member.
        // It holds a pointer to this fixture and must be removed in TearDown() before the object
        // goes away.
        OsSetClockOverride([this] { return Clock; });
        OwnCall = "DL9XYZ";
        OwnLocator = "JO62MM";
        InstallSoundSink(&Sound);
        // The first store that fails to open ends the setup and the test body is skipped;
        // TearDown() still runs.
        ASSERT_TRUE(OpenClusterSpotFile());
        ASSERT_TRUE(OpenDxSpotFile());
        ASSERT_TRUE(OpenWwvSpotFile());
        ASSERT_TRUE(OpenPrefixFile());
        ASSERT_TRUE(OpenOwnPrefixFile());
        ASSERT_TRUE(OpenSpecialPrefixFile());
    }

    void TearDown() override {
        // Comes before the files are closed, so links and hooks are gone by the time the stores
        // close.
        ResetClusterState();
        for (int i = 1; i <= 9; ++i)
            SetComPortDevice(i, "");
        // Repeats until the pointer is null, however many opens a test has left.
        while (ClusterSetupFile != nullptr)
            CloseClusterSetupFile();
        // The stores close in the reverse order of their opening.
        CloseSpecialPrefixFile();
        CloseOwnPrefixFile();
        ClosePrefixFile();
        CloseWwvSpotFile();
        CloseDxSpotFile();
        CloseClusterSpotFile();
        // The sink is a member of this fixture, so the program must let go of it before the object
        // is destroyed.
        InstallSoundSink(nullptr);
        OsSetClockOverride(nullptr);
        OwnCall.clear();
        OwnLocator.clear();
        TEngineTest::TearDown();
    }

    // Every show switch and all continents on (the usual receiving state).
    static void ShowEverything() {
        ClusterSettings.ShowCw = ClusterSettings.ShowSsb = ClusterSettings.ShowRtty = true;
        ClusterSettings.ShowBand.fill(true);
        ClusterSettings.AllContinents = true;
    }

    void AdvanceMinutes(int minutes) {
        // Counts in minutes of the day: 23:50 plus 20 gives 1450, which becomes 0:10. The date and
        // weekday stay as they are, even past midnight.
        int total = Clock.Hour * 60 + Clock.Minute + minutes;
        Clock.Hour = static_cast<uint16_t>(total / 60 % 24);
        Clock.Minute = static_cast<uint16_t>(total % 60);
    }

    // Returns a copy of the line buffer, so a result stays valid after the next Parse(). The alarm
    // flag starts false for each line and is kept in LastAlarmSeen.
    TClusterLineRec Parse(const std::string& line, TClusterChannel channel = 1) {
        bool alarmSeen = false;
        ClusterParseLine(line, alarmSeen, channel);
        LastAlarmSeen = alarmSeen;
        return ClusterLineBuffer();
    }

    // Copies every record in the order of key 1. T must be the plain record type that belongs to
    // the file and its buffer, since the bytes are copied unchecked.
    template <typename T> static std::vector<T> All(TDbFile* file, uint8_t* buffer) {
        std::vector<T> out;
        file->ReadFirst(1);
        while (DbShellStatus == 0) {
            T rec;
            // The next read reuses the buffer, so the record is copied out first.
            std::memcpy(&rec, buffer, sizeof rec);
            out.push_back(rec);
            file->ReadNext(1);
        }
        // The loop ends on a nonzero status, which is cleared so that later checks do not take the
        // end of the file for an error.
        DbShellStatus = 0;
        return out;
    }
    std::vector<TClusterLineRec> Lines() { return All<TClusterLineRec>(ClusterSpotFile, ClusterSpotBuffer); }
    std::vector<TDxSpotRec> Spots() { return All<TDxSpotRec>(DxSpotFile, DxSpotBuffer); }
    std::vector<TWwvSpotRec> Anns() { return All<TWwvSpotRec>(WwvSpotFile, WwvSpotBuffer); }

    static std::string Str(const uint8_t* field, int max) { return GetShortStr(field, max); }

    // Writes the one setup record, filled by fill from the dialog's defaults.
    void WriteSetup(const std::function<void(TClusterSetupRec&)>& fill) {
        ASSERT_TRUE(OpenClusterSetupFile());
        ClusterSetupFile->ReadFirst(1);
        // This read only finds out whether a record exists. An existing one keeps its other fields
        // and is updated; otherwise the defaults are filled in and a record is added.
        const bool exists = DbShellStatus == 0;
        DbShellStatus = 0;
        auto& rec = *reinterpret_cast<TClusterSetupRec*>(ClusterSetupBuffer);
        if (!exists) InitClusterSetupDefaults(rec, OwnCall);
        fill(rec);
        if (exists)
            ClusterSetupFile->UpdateRecord();
        else
            ClusterSetupFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseClusterSetupFile();
    }

    // An empty wave file of that name in the data directory (the sink only gets existing files).
    void MakeSound(const std::string& name) { std::ofstream(DataDirectory + name) << "RIFF"; }

    // Runs the Qt event loop until done() or about five seconds have passed.
    static bool WaitFor(const std::function<bool()>& done) {
        // The steady clock is independent of the test clock, so moving Clock does not change the
        // time limit.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            // Timers and socket events are delivered only while the loop runs, here for up to 20
            // ms before done() is asked again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    TOsLocalTime Clock{2026, 12, 14, 12, 40, 0, 0, 1};
    TRecordingSoundSink Sound;
    bool LastAlarmSeen = false;
};

constexpr char ExampleSpot[] = "DX de DL1ABC:     14025.0  OH2XX        cq test                        1234Z";
