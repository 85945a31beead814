// "QSL erhalten" set in the log list on a logbook saved and closed long before, then a power cut at
// any moment of it or of the program's end: whatever the disk may hold then (every cut of a journal
// of the program's writes and syncs, tests/support/crash_disk.h) opens with every QSO, the marked one
// with its old or its new mark, the others as they were.
#include "tests/roads/road_fixture.h"
#include "tests/support/crash_disk.h"

namespace {

// Names long enough that each QSO takes a chain of sections.
std::vector<TRoadQso> LongLoggedQsos() {
    return {{"DL1AAA", "01.02.2024", "10:00:00", "Hans-Joachim von der Heide"},
            {"OE1AA", "02.02.2024", "11:00:00", "Friedrich Wilhelm Gruber"},
            {"G4ABC", "03.02.2024", "12:00:00", "John Alexander Smithson"},
            {"F5XYZ", "04.02.2024", "13:00:00", "Jean-Baptiste Lefebvre"},
            {"I2QRP", "05.02.2024", "14:00:00", "Giuseppe Alessandro Rossi"},
            {"SP9KR", "06.02.2024", "15:00:00", "Krzysztof Wojciechowski"}};
}

struct TMarkedQso {
    TRoadQso Qso;
    std::string QslReceived;
    bool operator==(const TMarkedQso&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TMarkedQso& q) {
    return out << q.Qso << " QSLr '" << q.QslReceived << "'";
}

} // namespace

TEST_F(TRoadTest, QslMarkedInTheListSurvivesAPowerCutAtAnyMoment) {
    const std::vector<TRoadQso> logged = LongLoggedQsos();
    Seed(logged);
    StartProgram();
    TDiskJournal journal;
    journal.Start(Dir.Path());
    Click(Main->menueLogEingang);
    ASSERT_TRUE(Main->btnLogbuchEingang.Visible());
    ClickCell(Main->BrowLogbuch->Grid, 1, 3);
    Click(Main->btnLogbuchEingang);
    EndProgram();
    journal.Stop();
    ASSERT_GT(journal.Size(), 0u);

    auto readBack = [&] {
        return ReadBackEach<TMarkedQso>([](TMarkedQso& q) {
            GetQsoField(1, 2, 1, q.Qso.Call);
            GetQsoField(1, 1, 1, q.Qso.Date);
            GetQsoField(1, 44, 1, q.Qso.Time);
            GetQsoField(1, 19, 1, q.Qso.Name);
            GetQsoField(1, 12, 1, q.QslReceived);
        });
    };
    std::vector<TMarkedQso> before;
    for (const TRoadQso& q : logged)
        before.push_back({q, ""});
    // The clicked QSO marked, the others as they were.
    const std::vector<TMarkedQso> after = readBack();
    ASSERT_EQ(after.size(), before.size());
    int marked = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Qso, before[i].Qso);
        marked += after[i].QslReceived == "J" ? 1 : 0;
    }
    ASSERT_EQ(marked, 1);

    std::vector<size_t> cuts;
    for (size_t cut = 0; cut <= journal.Size(); ++cut)
        cuts.push_back(cut);
    int images = 0;
    for (TDiskModel model : {TDiskModel::StrictPosix, TDiskModel::AppendsLast}) {
        CrashImages(journal, cuts, model, 2, 91, [&](size_t cut, int variant, const TDirImage& image) {
            ++images;
            WriteDirImage(Dir.Path(), image);
            const std::vector<TMarkedQso> found = readBack();
            EXPECT_TRUE(found == before || found == after)
                << DiskModelName(model) << ", cut after step " << cut << " of " << journal.Size() << ", variant "
                << variant << ": " << testing::PrintToString(found);
        });
    }
    EXPECT_GT(images, 0);
}
