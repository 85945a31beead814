// "Logbuch -> Datenabgleich" on a logbook of a few thousand QSOs: the run with its graphic display
// takes a time that grows with the logbook, not with its square, and every QSO stays as logged.
#include "exchange/reconcilewindow.h"
#include "tests/roads/road_fixture.h"

#include <chrono>

namespace {

class TDatenabgleichRoadTest : public TRoadTest {
protected:
    static std::vector<TRoadQso> Logbook(int count) {
        std::vector<TRoadQso> qsos;
        for (int i = 0; i < count; ++i) {
            char date[32], time[32];
            std::snprintf(date, sizeof date, "%02d.%02d.%04d", 1 + i % 28, 1 + i / 28 % 12, 2000 + i / 336);
            std::snprintf(time, sizeof time, "%02d:%02d:00", i / 60 % 24, i % 60);
            qsos.push_back({"F" + std::to_string(i % 10) + "AB" + std::to_string(i), date, time,
                            i % 3 == 0 ? "Jean" : ""});
        }
        return qsos;
    }

    // Opens the window from the menu, starts a run with its own options (statistics included) and
    // closes it; the seconds between Start and the end of the run.
    double RunDatenabgleich() {
        double seconds = -1;
        Responder.AnswerModal(mrOk, [&] {
            QWidget* window = WindowTitled("Quorvante - Datenabgleich");
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            QPushButton* start = ChildWithText<QPushButton>(window, "Start");
            ASSERT_NE(start, nullptr);
            Responder.AnswerButton("OK"); // the closing message of pass 2
            const auto begin = std::chrono::steady_clock::now();
            QTest::mouseClick(start, Qt::LeftButton);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            QApplication::processEvents();
            EXPECT_TRUE(start->isVisible());
        });
        Click(Main->MenueLogbuch);
        Click(Main->menueLogDatenabgleich);
        EXPECT_TRUE(Responder.AllAnswered());
        return seconds;
    }
};

} // namespace

TEST_F(TDatenabgleichRoadTest, ARunOnThousandsOfQsosEndsSoonAndKeepsEveryQso) {
    // The same run on a logbook eight times larger takes about eight times as long, whatever the
    // machine's speed; a repaint of the display that drew every block drawn so far made it sixty.
    const std::vector<TRoadQso> logged = Logbook(8000);
    Seed({logged.begin(), logged.begin() + 1000});
    StartProgram();
    const double small = RunDatenabgleich();
    EndProgram();
    Seed({logged.begin() + 1000, logged.end()});
    StartProgram();
    const double large = RunDatenabgleich();
    EXPECT_LT(large, 24 * small) << small << " s for 1,000 QSOs, " << large << " s for 8,000";
    RunDatenabgleich(); // nothing left to change
    std::vector<TRoadQso> back = ReadBackLogbook();
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < logged.size(); ++i)
        EXPECT_EQ(back[i], logged[i]) << i;
}
