// The band diagram of the statistics window as the operator watches it being drawn: the bars of each
// band rise from the baseline in ten steps to their height.
#include "tests/roads/road_fixture.h"

#include "datafiles/catalogreference.h"
#include "datafiles/records.h"
#include "engine/opstring.h"
#include "stats/statauswertung.h"
#include "stats/statfile.h"
#include "stats/statistiken.h"
#include "stats/statlist.h"
#include "tests/support/prefix_records.h"

#include <QResizeEvent>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The heights a widget takes on screen, one per resize.
class THeightRecorder : public QObject {
public:
    std::vector<int> Heights;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            Heights.push_back(static_cast<QResizeEvent*>(event)->size().height());
        return false;
    }
};

class TStatDiagramRoadTest : public TRoadTest {
protected:
    // Four DXCC entities worked on 20 m, each with its total.
    void SeedDxccStatistics() {
        Prepare([&] {
            AddEightEntityPrefixTable();
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenStatisticsFile());
            for (const char* dxcc : {"DL", "G", "JA", "OE"})
                for (const char slot : {'a', 'z'}) {
                    StatisticsFile->ClearRecord();
                    TStatRecord& r = *StatisticsBuffer;
                    r.Category = StatCategoryLetter(StatDxcc);
                    PutShortStr(r.Entity, 8, dxcc);
                    r.ModeClass = static_cast<uint8_t>(slot);
                    r.Band = static_cast<uint8_t>(slot == 'z' ? 'z' : 'e');
                    r.Worked = 1;
                    StatisticsFile->AddRecord();
                    ASSERT_EQ(DbShellStatus, 0);
                }
            CloseStatisticsFile();
            CurrentLogbookNumber = -1;
        });
    }
};

// "Diagramm" of the DXCC statistics: the all-bands bar and the 20 m bar each rise in ten steps, each
// step higher than the one before, and end at their full height above the baseline.
TEST_F(TStatDiagramRoadTest, BarsRiseInTenSteps) {
    SeedDxccStatistics();
    StartProgram();
    bool shown = false;
    Responder.AnswerModal(mrOk, [&] {
        auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
        ASSERT_NE(window, nullptr);
        window->Show();
        QApplication::processEvents();
        THeightRecorder all, twenty;
        window->DiagramPair(0).Worked->Handle()->installEventFilter(&all);
        window->DiagramPair(14).Worked->Handle()->installEventFilter(&twenty); // 20 m
        Click(window->btnStatDiagramm);
        for (THeightRecorder* bar : {&all, &twenty}) {
            window->DiagramPair(bar == &all ? 0 : 14).Worked->Handle()->removeEventFilter(bar);
            // From the baseline up: the heights after the bar last stood at 0.
            const auto start = std::find(bar->Heights.rbegin(), bar->Heights.rend(), 0).base();
            const std::vector<int> rising(start, bar->Heights.end());
            EXPECT_GE(rising.size(), 10u) << "the bar jumps to its height";
            EXPECT_TRUE(std::adjacent_find(rising.begin(), rising.end(), std::greater_equal<int>()) ==
                        rising.end())
                << "each step higher than the one before";
            ASSERT_FALSE(bar->Heights.empty());
            EXPECT_EQ(bar->Heights.back(), window->DiagramPanelHeight() - 80) << "the full height";
        }
        const TBandDiagramPair pair = window->DiagramPair(0);
        EXPECT_EQ(pair.Worked->Top() + pair.Worked->Height(), window->DiagramPanelHeight() - 40)
            << "the bar stands on the baseline";
        EXPECT_EQ(pair.WorkedLabel->Top() + pair.WorkedLabel->Height(), pair.Worked->Top())
            << "the count sits on its bar";
        shown = true;
        Click(window->btnStatZurueck);
        Click(window->MenueBeenden);
    });
    Click(Main->MenueLabelStatDXCC);
    EXPECT_TRUE(shown);
}

} // namespace
