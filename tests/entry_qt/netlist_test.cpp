// The net list "Runde" of the entry window: QSOs saved while "Log & Runde" is shown join the net,
// signing off gives them the end time, and the questions at "alle abmelden" and at closing.
#include "tests/entry_qt/entry_window_fixture.h"

#include "datafiles/catalogsettings.h"
#include "engine/numkeys.h"
#include "entry/netlist.h"
#include "platform/vcl/keys.h"

#include <string>
#include <vector>

namespace {

class TNetListTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenRoundFile());
        Proj()[3533] = 255; // today's date
        Proj()[3534] = 255; // the current time
    }
    void TearDown() override {
        Window.reset();
        CloseAll(RoundFile, CloseRoundFile);
        TEntryWindowTest::TearDown();
    }

    void OpenNet() {
        Create(1);
        Show();
        Window->comboUnten.SetItemIndex(6);
        Window->ApplyLowerChoice(6);
        ASSERT_TRUE(Window->NetListMode());
    }

    void Type(TkdEdit& field, const std::string& text) {
        if (!field.Focused()) field.SetFocus();
        field.SetText(text);
        uint16_t key = VK_DOWN;
        field.KeyDown(key, 0);
        QApplication::processEvents();
    }

    // A new QSO typed and saved with F10; the clock moves on a minute for each.
    void SaveQso(const std::string& call, const std::string& name, const std::string& end = "") {
        SetClock(2026, 12, 13, 19, ++Minute, 0);
        Window->LoadEntry(false, true);
        Type(Window->ecall, call);
        Type(Window->ename, name);
        Type(Window->eqth, "Berlin");
        if (!end.empty()) Type(Window->eutct, end);
        uint16_t key = VK_F10;
        Window->FormKeyDown(Window.get(), key, 0);
        QApplication::processEvents();
    }

    static std::vector<std::string> NetCalls() {
        std::vector<std::string> calls;
        RoundFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            calls.push_back(ReadNetEntry(RoundBuffer).Call);
            RoundFile->ReadNext(1);
        }
        return calls;
    }

    // The end time of the logbook QSO of that call ("" when the QSO is gone).
    static std::string EndTimeOf(const std::string& call, bool* found = nullptr) {
        if (found) *found = false;
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string c, end;
            GetQsoField(1, 2, 1, c);
            if (c != call) continue;
            if (found) *found = true;
            GetQsoField(1, 37, 1, end);
            return end;
        }
        return "";
    }

    int Minute = 0;
};

} // namespace

TEST_F(TNetListTest, NewQsoWithoutEndTimeJoinsTheNetAndWithOneDoesNot) {
    OpenNet();
    SaveQso("DL1AAA", "Hans");
    SaveQso("OK1BBB", "Petr", "19:30");
    SaveQso("DL2CCC", "Karl");
    EXPECT_EQ(QsoCount(1, 1), 3);
    EXPECT_EQ(NetCalls(), (std::vector<std::string>{"DL1AAA", "DL2CCC"}));
    EXPECT_EQ(Window->lRundeEintraege.Caption(), "2");

    // The stored entry carries what the QSO has, and the browser shows it in date and time order.
    ASSERT_TRUE(FindNetEntryOfQso(1));
    const TNetEntry e = ReadNetEntry(RoundBuffer);
    EXPECT_EQ(e.Call, "DL1AAA");
    EXPECT_EQ(e.Name, "Hans");
    EXPECT_EQ(e.Qth, "Berlin");
    EXPECT_EQ(FormatTimePicture("hh:mm", e.Start), "19:01");
    EXPECT_EQ(NetRowText(RoundBuffer), "13.12.2026;19:01;DL1AAA;Hans;Berlin;;");
    EXPECT_EQ(Window->browRunde.Grid.Cells(0, 1).substr(0, 10), "13.12.2026");

    // Outside "Log & Runde" nothing joins.
    Window->comboUnten.SetItemIndex(0);
    Window->ApplyLowerChoice(0);
    SaveQso("DL3DDD", "Otto");
    EXPECT_EQ(NetCalls().size(), 2u);
}

TEST_F(TNetListTest, SigningOffSetsTheEndTimeAndRemovesTheEntry) {
    OpenNet();
    SaveQso("DL1AAA", "Hans");
    SaveQso("DL2CCC", "Karl");
    // Typed into the entry before signing off: it stays.
    Window->LoadEntry(false, true);
    Window->ename.SetText("Fritz");
    SetClock(2026, 12, 13, 21, 7, 40);
    Window->browRunde.FirstPage(); // key 2: DL1AAA first
    Window->btnRundeAbmeldenClick(&Window->btnRundeAbmelden);
    EXPECT_EQ(EndTimeOf("DL1AAA"), "21:07");
    EXPECT_EQ(EndTimeOf("DL2CCC"), "");
    EXPECT_EQ(NetCalls(), std::vector<std::string>{"DL2CCC"});
    EXPECT_EQ(Window->lRundeEintraege.Caption(), "1");
    EXPECT_EQ(Window->ename.Text(), "Fritz");
}

TEST_F(TNetListTest, AllSignedOffAsksWhetherToKeepTheQsos) {
    OpenNet();
    SaveQso("DL1AAA", "Hans");
    SaveQso("DL2CCC", "Karl");
    SaveQso("OK1BBB", "Petr");
    ASSERT_EQ(NetCalls().size(), 3u);
    SetClock(2026, 12, 13, 22, 15, 0);
    Responder.AnswerButton("&Ja");
    Window->btnRundeAlleAbmeldenClick(&Window->btnRundeAlleAbmelden);
    EXPECT_EQ(Responder.Texts().back(), "Eintr\xE4ge im Log speichern?");
    EXPECT_TRUE(NetCalls().empty());
    for (const char* call : {"DL1AAA", "DL2CCC", "OK1BBB"})
        EXPECT_EQ(EndTimeOf(call), "22:15") << call;
    EXPECT_EQ(QsoCount(1, 1), 3);

    // No: the net's QSOs leave the logbook, the others stay.
    SaveQso("DL4EEE", "Erna");
    SaveQso("DL5FFF", "Fritz");
    Responder.AnswerButton("&Nein");
    Window->btnRundeAlleAbmeldenClick(&Window->btnRundeAlleAbmelden);
    EXPECT_TRUE(NetCalls().empty());
    EXPECT_EQ(QsoCount(1, 1), 3);
    bool found = true;
    EndTimeOf("DL4EEE", &found);
    EXPECT_FALSE(found);
}

TEST_F(TNetListTest, ClosingAsksOnlyWithEntriesAndSignsOffOnYes) {
    OpenNet();
    Window->SignOffNetOnClose(); // empty net: no question
    SaveQso("DL1AAA", "Hans");
    Responder.AnswerButton("&Nein");
    Window->SignOffNetOnClose();
    EXPECT_EQ(Responder.Texts().back(), "Runde abmelden?");
    EXPECT_EQ(NetCalls().size(), 1u);
    SetClock(2026, 12, 13, 23, 1, 0);
    Responder.AnswerButton("&Ja");
    Window->SignOffNetOnClose();
    EXPECT_TRUE(NetCalls().empty());
    EXPECT_EQ(EndTimeOf("DL1AAA"), "23:01");
    EXPECT_EQ(Responder.Texts().size(), 2u);
}

TEST_F(TNetListTest, SavedAgainTheEntryIsRewrittenOrRemovedAndDeletedQsosLeave) {
    OpenNet();
    SaveQso("DL1AAA", "Hans");
    SaveQso("DL2CCC", "Karl");
    // The QSO saved again as a new one under the same number: its entry is written again.
    ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(1)));
    SetQsoField(1, 19, 1, "Johann");
    EXPECT_TRUE(UpdateNetEntryOfQso(1));
    ASSERT_TRUE(FindNetEntryOfQso(1));
    EXPECT_EQ(ReadNetEntry(RoundBuffer).Name, "Johann");
    EXPECT_EQ(NetCalls().size(), 2u);
    // ... and with an end time it leaves the net.
    SetQsoField(1, 37, 1, "19:45");
    EXPECT_TRUE(UpdateNetEntryOfQso(1));
    EXPECT_FALSE(FindNetEntryOfQso(1));
    // A QSO deleted in the logbook list takes its entry along.
    Window->RemoveNetEntryOfDeletedQso(2);
    EXPECT_TRUE(NetCalls().empty());
    EXPECT_EQ(Window->lRundeEintraege.Caption(), "0");
}

TEST_F(TNetListTest, ASecondQsoWithACallInTheNetIsToldAndStaysOut) {
    OpenNet();
    SaveQso("DL1AAA", "Hans");
    Responder.AnswerIndex(0);
    SaveQso("DL1AAA", "Hans");
    EXPECT_EQ(Responder.Texts().back(), "Das Rufzeichen DL1AAA ist bereits in der Runde.");
    EXPECT_EQ(QsoCount(1, 1), 2);
    EXPECT_EQ(NetCalls().size(), 1u);
}

TEST_F(TNetListTest, HeaderOfTheNetBrowser) {
    const std::string header = NetHeaderText();
    EXPECT_EQ(header.substr(0, 40), " Datum     ;Zeit ;Call       ;Name      ");
    EXPECT_EQ(header.size(), 12u + 6 + 12 + 21 + 21 + 21 + 200);
}
