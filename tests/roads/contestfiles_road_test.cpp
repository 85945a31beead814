// The files a contester submits, written from the configuration's "Drucken / E-Log" menu, must never
// look whole when they are not: the program killed while it writes one, or just before the file takes
// its name, leaves nothing under the chosen name and an earlier file of that name as it was; a full
// disk is said, never followed by "wurde erstellt", and leaves the same.
#include "tests/roads/contest_road_fixture.h"
#include "tests/roads/killed_at_message.h"
#include "tests/support/fulldisk_sweep.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* AdifCaption = "ADIF- Exportdatei der QSO-Liste";
constexpr const char* WholeELogCaption = "E-Log Gesamtdatei";
constexpr const char* AdifQuestion = "Von der Kontrollnummer nur RS(T) exportieren?";
const std::string Choice = "Deutschland - Contest des DTC";

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the child is to write, and where it stops: at the ADIF question asked in the middle of the
// writing, or when the finished file is put on the disk before it takes its name.
struct TOutputOrder {
    std::string Caption, Path, StopAt;
};

class TContestFilesRoadTest : public TContestRoadTest {
protected:
    void SetUp() override {
        TContestRoadTest::SetUp();
        if (HasFatalFailure()) return;
        Prepare([] { WriteStationAddress(); });
        SeedContestLog('D', "DTC 2026", [](TContestHeaderRec& h) {
            h.Category = 1;
            SetFieldStr(h.OwnDok, "I05");
            h.DateFrom = EncodeDayNumber(28, 3, 2026);
        });
        InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
            TypeOver(w.eDatum, "28.03.2026");
            const char* const calls[][3] = {{"DL1AAA", "001", "I01"}, {"DK2BBB", "014", "F12"}};
            int minute = 0;
            for (const auto& q : calls) {
                TypeOver(w.eCall, q[0]);
                Key(w.eCall, Qt::Key_Return);
                TypeOver(w.eRSTr2, q[1]);
                TypeOver(w.eRSTr3, q[2]);
                TypeOver(w.ezeit, "06:0" + std::to_string(minute++) + ":10");
                Key(w.ezeit, Qt::Key_Return);
            }
        });
        EndProgram();
    }

    // The module window of the log, "Starten", in the configuration "Drucken / E-Log" and the item of
    // the menu that pops up; the save dialog gets the path (replacing the file there), the boxes that
    // follow the buttons given.
    void WriteThroughTheMenu(const std::string& caption, const std::string& path,
                             const std::vector<std::string>& buttons) {
        InModuleWindow(Choice, [&] {
            Responder.AnswerModal(mrCancel, [&] {
                QWidget* configuration = OpenConfiguration();
                ASSERT_NE(configuration, nullptr);
                QPushButton* print = ButtonIn(configuration, "Drucken / E-Log");
                ASSERT_NE(print, nullptr);
                ClickWidget(print);
                QAction* item = nullptr;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* menu = qobject_cast<QMenu*>(w); menu != nullptr && menu->isVisible())
                        for (QAction* a : menu->actions())
                            if (a->text().remove('&') == QString::fromLatin1(caption.c_str())) item = a;
                ASSERT_NE(item, nullptr) << caption;
                ASSERT_TRUE(item->isEnabled()) << caption;
                Responder.AnswerButton("OK"); // "Geben Sie im folgenden Dialog an, wohin ..."
                Responder.AnswerFile(path);
                if (fs::exists(path)) Responder.AnswerButton("&Ja"); // "... existiert bereits. Ersetzen?"
                for (const std::string& button : buttons)
                    Responder.AnswerButton(button);
                item->trigger();
                QApplication::processEvents();
                configuration->hide();
            });
            Click(ContestBrowWindow->btnStarten);
        });
    }

    static TOutputOrder ReadOrder(const std::string& dataDir) {
        std::ifstream in(dataDir + "order.txt");
        TOutputOrder order;
        std::getline(in, order.Caption);
        std::getline(in, order.Path);
        std::getline(in, order.StopAt);
        return order;
    }
};

class TContestFilesChildTest : public TKilledRoadChild<TContestFilesRoadTest> {};

} // namespace

TEST_F(TContestFilesChildTest, DISABLED_WritesUntilKilled) {
    const TOutputOrder order = ReadOrder(DataDirectory);
    const std::string folder = fs::path(order.Path).parent_path().string();
    StartProgram();
    TKillAtMessage atQuestion(AdifQuestion);
    if (order.StopAt == "rename")
        OsSetFaultHook([folder](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            if (call == TOsCall::Flush && path.rfind(folder, 0) == 0) TellRoadAndWait("before the rename");
            return 0;
        });
    // The whole exchange, where the ADIF question is not the stop; the closing message.
    WriteThroughTheMenu(order.Caption, order.Path,
                        order.Caption == AdifCaption ? std::vector<std::string>{"&Nein", "OK"}
                                                     : std::vector<std::string>{"OK"});
}

// Killed in the middle of the ADIF file (at its question) and just before the E-Log whole file takes
// its name, once onto a new name and once onto the file of an earlier submission.
TEST_F(TContestFilesRoadTest, AKilledOutputLeavesNothingUnderItsName) {
    TTempDir stickDir;
    const std::string earlier = "Die Einsendung vom letzten Mal\r\n";
    const TOutputOrder orders[] = {
        {AdifCaption, stickDir.File("DL1ROAD.ADI"), "question"},
        {WholeELogCaption, stickDir.File("DL1ROAD.TXT"), "rename"},
    };
    for (const TOutputOrder& order : orders)
        for (const bool replacing : {false, true}) {
            for (const fs::directory_entry& f : fs::directory_iterator(stickDir.Path()))
                fs::remove(f.path());
            if (replacing) std::ofstream(order.Path, std::ios::binary) << earlier;
            WriteFile("order.txt", order.Caption + "\n" + order.Path + "\n" + order.StopAt + "\n");
            const std::string reached =
                RunChildToClosingMessage(Dir.Path(), "TContestFilesChildTest.DISABLED_WritesUntilKilled");
            ASSERT_NE(reached, "") << order.Caption << ": the output ended before it could be killed";
            if (replacing)
                EXPECT_EQ(Contents(order.Path), earlier) << order.Caption << ": the earlier file was cut";
            else
                EXPECT_FALSE(fs::exists(order.Path)) << order.Caption << ": a cut file lies under the name";
        }
}

// The disk full from the output's first write on: the failure is said with the file's name, no success
// follows, the name holds nothing new and no scratch file is left; with room again the file is whole.
TEST_F(TContestFilesRoadTest, AnOutputOntoAFullDiskIsSaidAndLeavesTheEarlierFile) {
    TTempDir stickDir;
    const std::string earlier = "Die Einsendung vom letzten Mal\r\n";
    struct TCase {
        std::string Caption, Path;
        bool Replacing;
    } cases[] = {
        {WholeELogCaption, stickDir.File("DL1ROAD.TXT"), false},
        {WholeELogCaption, stickDir.File("DL1ROAD.TXT"), true},
        {AdifCaption, stickDir.File("DL1ROAD.ADI"), true},
    };
    StartProgram();
    for (const TCase& c : cases) {
        for (const fs::directory_entry& f : fs::directory_iterator(stickDir.Path()))
            fs::remove(f.path());
        if (c.Replacing) std::ofstream(c.Path, std::ios::binary) << earlier;
        const size_t before = Responder.Texts().size();
        {
            TDiskFullFrom disk(0, stickDir.Path());
            WriteThroughTheMenu(c.Caption, c.Path,
                                c.Caption == AdifCaption ? std::vector<std::string>{"&Nein", "OK"}
                                                         : std::vector<std::string>{"OK"});
            EXPECT_TRUE(disk.Filled()) << c.Caption;
        }
        const std::vector<std::string> texts = Responder.Texts();
        const std::vector<std::string> said(texts.begin() + static_cast<long>(before), texts.end());
        ASSERT_FALSE(said.empty()) << c.Caption;
        EXPECT_EQ(said.back(), "Die Datei " + c.Path + " konnte nicht vollst\xE4ndig geschrieben werden.")
            << c.Caption << ": " << ::testing::PrintToString(said);
        EXPECT_TRUE(Responder.AllAnswered()) << c.Caption;
        if (c.Replacing)
            EXPECT_EQ(Contents(c.Path), earlier) << c.Caption;
        else
            EXPECT_FALSE(fs::exists(c.Path)) << c.Caption;
        for (const fs::directory_entry& f : fs::directory_iterator(stickDir.Path()))
            EXPECT_EQ(f.path().string(), c.Path) << c.Caption << " left a scratch file";
    }
    // Room again: the file is written whole and said so.
    WriteThroughTheMenu(WholeELogCaption, stickDir.File("DL1ROAD.TXT"), {"OK"});
    EXPECT_TRUE(Responder.AllAnswered());
    const std::string said = Responder.Texts().back();
    EXPECT_TRUE(said.starts_with("Datei ") && said.ends_with(".TXT wurde erstellt.")) << said;
    const std::string whole = Contents(stickDir.File("DL1ROAD.TXT"));
    EXPECT_NE(whole.find("DL1AAA"), std::string::npos) << whole;
    EXPECT_NE(whole.find("DK2BBB"), std::string::npos) << whole;
}
