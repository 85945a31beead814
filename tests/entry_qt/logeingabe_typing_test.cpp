// QSOs typed through the real entry window: fields filled and left one after the other, saved with
// F10 (or Enter where the logbook says so), and what ends up in the logbook, the call list and the
// statistics.
#include "tests/entry_qt/entry_window_fixture.h"

#include "engine/globrout.h"
#include "stats/statupkeep.h"

#include <cstdio>

#include <map>
#include <set>
#include <vector>

namespace {

struct TTypedQso {
    std::string Call, Name, Locator, Frequency, Mode, RstSent, RstReceived;
};

// Every record of the statistics file in key order, as bytes.
std::vector<std::string> StatisticsRecords() {
    std::vector<std::string> records;
    if (!OpenStatisticsFile()) return records;
    StatisticsFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        records.emplace_back(reinterpret_cast<const char*>(StatisticsBuffer), sizeof(TStatRecord));
        StatisticsFile->ReadNext(1);
    }
    CloseStatisticsFile();
    return records;
}

} // namespace

class TEntryTypingTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        if (HasFatalFailure()) return;
        Proj()[3533] = 255; // today's date
        Proj()[3534] = 255; // the current time
    }

    // Puts the focus into the field, types the text and moves on with Down.
    void Type(TkdEdit& field, const std::string& text) {
        if (!field.Focused()) field.SetFocus();
        field.SetText(text);
        uint16_t key = VK_DOWN;
        field.KeyDown(key, 0);
        QApplication::processEvents();
    }

    void TypeQso(const TTypedQso& q) {
        Type(Window->ecall, q.Call);
        Type(Window->ersts, q.RstSent);
        Type(Window->erstr, q.RstReceived);
        Type(Window->ename, q.Name);
        Type(Window->eloc, q.Locator);
        Type(Window->efreq1, q.Frequency);
        Type(Window->eMode, q.Mode);
    }

    void Press(uint16_t key) {
        Window->FormKeyDown(Window.get(), key, 0);
        QApplication::processEvents();
    }
};

TEST_F(TEntryTypingTest, TwoHundredTypedQsosAreStoredWithTheirFieldsAndStatistics) {
    Create(1);
    Show();
    const char* names[] = {"Hans", "Petr", "Anna", "Jiri", "Karl"};
    std::vector<TTypedQso> typed;
    for (int i = 0; i < 200; ++i) {
        const int station = i % 50;
        TTypedQso q;
        q.Call = (station % 2 == 0 ? "DL" : "OK") + std::to_string(station % 9 + 1) + "A" +
                 std::string(1, static_cast<char>('A' + station / 9)) +
                 std::string(1, static_cast<char>('A' + station % 7));
        q.Name = names[station % 5];
        q.Locator = station % 2 == 0 ? "JO31AB" : "JO70CD";
        q.Frequency = i % 3 == 0 ? "14.025" : "7.010";
        q.Mode = "CW";
        q.RstSent = "599";
        q.RstReceived = std::to_string(500 + 70 + (i % 10));
        typed.push_back(q);
        // One QSO every seven minutes, across midnight into the next day.
        const int minute = 20 * 60 + 3 + 7 * i;
        SetClock(2026, 12, 13 + minute / 1440, minute % 1440 / 60, minute % 60, 0);
        Window->LoadEntry(false, false);
        TypeQso(q);
        Press(VK_F10);
        ASSERT_EQ(QsoCount(1, 1), i + 1) << q.Call << " " << Responder.Texts().size();
    }

    // Every QSO with the fields as typed, found by call, date and time.
    std::map<std::string, const TTypedQso*> byTime;
    for (int i = 0; i < 200; ++i) {
        const int minute = 20 * 60 + 3 + 7 * i;
        char when[32];
        std::snprintf(when, sizeof when, "%02d.12.2026 %02d:%02d:00", 13 + minute / 1440, minute % 1440 / 60,
                      minute % 60);
        byTime[when] = &typed[i];
    }
    int seen = 0;
    for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
        std::string date, time, call, name, locator, freq, mode, rsts, rstr;
        GetQsoField(1, 1, 1, date);
        GetQsoField(1, 44, 1, time);
        const auto it = byTime.find(date + " " + time);
        ASSERT_NE(it, byTime.end()) << date << " " << time;
        const TTypedQso& q = *it->second;
        GetQsoField(1, 2, 1, call);
        GetQsoField(1, 19, 1, name);
        GetQsoField(1, 6, 1, locator);
        GetQsoField(1, 18, 1, freq);
        GetQsoField(1, 16, 1, mode);
        GetQsoField(1, 30, 1, rsts);
        GetQsoField(1, 31, 1, rstr);
        EXPECT_EQ(call, q.Call);
        EXPECT_EQ(name, q.Name);
        EXPECT_EQ(locator, q.Locator);
        EXPECT_DOUBLE_EQ(StrToReal(freq), StrToReal(q.Frequency));
        EXPECT_EQ(mode, q.Mode);
        EXPECT_EQ(rsts, q.RstSent);
        EXPECT_EQ(rstr, q.RstReceived);
        ++seen;
    }
    EXPECT_EQ(seen, 200);

    // The call list holds each call once.
    std::set<std::string> calls;
    for (const TTypedQso& q : typed)
        calls.insert(q.Call);
    int listed = 0;
    CallListFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        ++listed;
        CallListFile->ReadNext(1);
    }
    EXPECT_EQ(listed, static_cast<int>(calls.size()));

    // The statistics kept in step match a full rebuild.
    const std::vector<std::string> kept = StatisticsRecords();
    EXPECT_FALSE(kept.empty());
    RebuildStatistics();
    EXPECT_EQ(StatisticsRecords(), kept);
}

TEST_F(TEntryTypingTest, EnterSavesWhenTheLogbookSaysSo) {
    Proj()[4233] = 255;
    Create(1);
    Show();
    TypeQso({"DL1ABC", "Hans", "JO31AB", "14.025", "CW", "599", "579"});
    Window->ecall.SetFocus();
    uint16_t key = VK_RETURN;
    Window->ecall.KeyDown(key, 0);
    QApplication::processEvents();
    EXPECT_EQ(QsoCount(1, 1), 1);
    EXPECT_EQ(Window->ecall.Text(), "") << "the next entry is empty";
}
