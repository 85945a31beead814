// The transfer into a logbook that is empty at its start adds without index work until the end. What
// it stores, counts and asks must be what the ordinary adds store, count and ask: every case runs
// once with the ordinary adds as the reference and once with the bulk adds, on a generated file with
// portable calls, QSL marks of other loggers, call-list data and duplicates inside the file.
#include "exchange/importtransfer.h"

#include "core/responder.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "exchange/logbuchfrage.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <deque>
#include <random>
#include <set>

namespace {

std::string Tag(const char* name, const std::string& value) {
    return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
}

// QSOs as other loggers write them; from QSO 150 on some repeat an earlier QSO's call (or its
// portable form), date and start time with another name.
std::string GeneratedAdif(int count) {
    static const char* const prefixes[] = {"DL", "K", "G", "OE", "JA", "F"};
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY"};
    static const char* const freqs[] = {"3.525", "7.030", "14.205", "21.074", "28.450"};
    static const char* const sent[] = {"Y", "N", "R", "", "Q", "I"};
    static const char* const received[] = {"Y", "N", "", "R", "V"};
    std::mt19937 rng(4711);
    struct TKept {
        std::string Call, Date, Time;
    };
    std::vector<TKept> kept;
    std::string text = "generated\n<EOH>\n";
    for (int i = 0; i < count; ++i) {
        std::string call, date, time;
        if (i >= 150 && i % 17 == 0) {
            const TKept& earlier = kept[rng() % kept.size()];
            call = i % 2 == 0 ? earlier.Call + "/P" : earlier.Call;
            date = earlier.Date;
            time = earlier.Time;
        } else {
            const int p = static_cast<int>(rng() % 6);
            call = std::string(prefixes[p]) + std::to_string(1 + rng() % 9) + char('A' + rng() % 26) +
                   char('A' + rng() % 26);
            char d[9], t[7];
            std::snprintf(d, sizeof d, "2023%02d%02d", 1 + static_cast<int>(rng() % 12),
                          1 + static_cast<int>(rng() % 28));
            std::snprintf(t, sizeof t, "%02d%02d%02d", static_cast<int>(rng() % 24),
                          static_cast<int>(rng() % 60), static_cast<int>(rng() % 60));
            date = d;
            time = i % 3 == 0 ? std::string(t, 4) : std::string(t);
            kept.push_back({call, date, time});
            if (rng() % 20 == 0) call += "/P";
        }
        const int b = static_cast<int>(rng() % 5);
        text += Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", time) + Tag("FREQ", freqs[b]) +
                Tag("MODE", modes[rng() % 4]) + Tag("RST_SENT", "599") +
                Tag("RST_RCVD", "57" + std::to_string(i % 10)) + Tag("NAME", "Op" + std::to_string(i)) +
                Tag("QSL_SENT", sent[rng() % 6]) + Tag("QSL_RCVD", received[rng() % 5]);
        if (i % 4 == 0) text += Tag("QTH", "Ort " + std::to_string(i % 13));
        if (i % 5 == 0) text += Tag("GRIDSQUARE", "JO" + std::to_string(40 + i % 30) + "AB");
        if (i % 7 == 0) text += Tag("COMMENT", "FN42" + std::string(1, char('A' + i % 20)) + "B");
        if (i % 11 == 0) text += Tag("COMMENT", "tnx QSO nr " + std::to_string(i));
        if (i % 9 == 0) text += Tag("DIG", std::to_string(1000 + i));
        if (i % 13 == 0) text += Tag("QSL_VIA", "DL9XX");
        if (i % 23 == 0) text += Tag("CALLNOTIZ", "note " + std::to_string(i));
        if (call[0] == 'K' && i % 2 == 0) text += Tag("STATE", "CT") + Tag("CNTY", "CT,Hartford");
        text += "<EOR>\n";
    }
    return text;
}

// What a transfer leaves: the target's QSO records as stored bytes in QSO-number order, its count, the
// QSO numbers in the order of every key, and the transfer's result and questions.
struct TOutcome {
    int32_t Count = -1;
    std::vector<std::string> Records;
    std::vector<std::vector<int32_t>> KeyOrders;
    std::vector<std::string> Asked;
    std::vector<int32_t> Tally;
    std::vector<std::string> FailedExamples;
    bool SawBulkAdds = false;
};

class TBulkTransferTest : public TImportTest {
protected:
    void SetUp() override {
        TImportTest::SetUp();
        if (HasFatalFailure()) return;
        Own = CurrentProject->ProjectNumber;
        SavedQuestion = ImportDuplicateQuestionHook;
        ImportDuplicateQuestionHook = [](const std::string& line) {
            Asked.push_back(line);
            if (Answers.empty()) return int(daStop);
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
    }
    void TearDown() override {
        ImportBulkAddsAllowed = true;
        ImportDuplicateQuestionHook = SavedQuestion;
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(CallListFile, CloseCallListFile);
        CloseAll(CallNoteFile, CloseCallNoteFile);
        TImportTest::TearDown();
    }

    // One import of text with the duplicate answers given, into a new logbook or the current one.
    TOutcome Run(const std::string& text, bool bulk, std::deque<int> answers, bool intoNew) {
        TOutcome outcome;
        ImportBulkAddsAllowed = bulk;
        Asked.clear();
        Answers = std::move(answers);
        WriteFile("log.adi", text);
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("log.adi"));
        Responder.AnswerButton("OK"); // the report names the QSOs whose card was only requested
        Responder.AnswerButton(intoNew ? "&Ja" : "&Nein");
        // At every message pass of the import: the logbook file of slot 1 while it takes bulk adds.
        std::set<std::string> keyless;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&keyless] {
            TDbFile* log = QsoFileHandle(1, 1);
            if (log != nullptr && log->KeylessAdds()) keyless.insert(log->FileName());
        });
        watch.start();
        EXPECT_TRUE(ImportLogbookIntoTarget(nullptr));
        const TTransferResult& r = LastTransferResult;
        outcome.Asked = Asked;
        outcome.Tally = {r.Tally.LogbooksMade,
                         r.Tally.LogbooksFailed,
                         r.Tally.LogbooksRemoved,
                         r.Tally.QsosRead,
                         r.Tally.QsosAdded,
                         r.Tally.QsosFailed,
                         r.Tally.OtherFailed,
                         r.Replaced,
                         r.Skipped,
                         r.Stopped ? 1 : 0};
        outcome.FailedExamples = r.FailedExamples;
        const int32_t target = intoNew ? r.TargetNumber : Own;
        EXPECT_GE(target, 0);
        ProjectFile->ReadFind(1, LongToKey5(target));
        CurrentLogbookNumber = target;
        outcome.Count = CurrentProject->Logbook.QsoCount;
        watch.stop();
        const std::string stem = GetShortStr(CurrentProject->Logbook.FileName, 12);
        for (const std::string& name : keyless)
            if (stem.size() > 4 && name.ends_with(stem.substr(0, stem.size() - 4)))
                outcome.SawBulkAdds = true;
        if (OpenQsoFile(1, 1)) {
            TDbFile* log = QsoFileHandle(1, 1);
            log->ReadFirst(1);
            while (DbShellStatus == 0) {
                outcome.Records.emplace_back(reinterpret_cast<const char*>(LogbookQso),
                                             QsoRecordLength(*LogbookQso));
                log->ReadNext(1);
            }
            for (uint16_t k = 1; k <= CurrentProject->Logbook.LogKeyCount; ++k) {
                std::vector<int32_t> order;
                log->ReadFirst(k);
                while (DbShellStatus == 0) {
                    order.push_back(LogbookQso->QsoNumber);
                    log->ReadNext(k);
                }
                outcome.KeyOrders.push_back(order);
            }
            DbShellStatus = 0;
            CloseQsoFile(1, 1);
        }
        CurrentLogbookNumber = Own;
        ProjectFile->ReadFind(1, LongToKey5(Own));
        return outcome;
    }

    // Empties the current logbook again, as before the first run.
    void EmptyOwn() {
        ASSERT_TRUE(OpenQsoFile(1, 1));
        EraseQsoFile(1, 1);
        DbShellStatus = 0;
        CloseQsoFile(1, 1);
        CurrentProject->Logbook.QsoCount = 0;
        WriteCurrentProject();
    }

    static void ExpectSame(const TOutcome& reference, const TOutcome& bulk, const std::string& what) {
        EXPECT_FALSE(reference.SawBulkAdds) << what;
        EXPECT_TRUE(bulk.SawBulkAdds) << what << ": the bulk adds were not used";
        EXPECT_EQ(bulk.Asked, reference.Asked) << what;
        EXPECT_EQ(bulk.Tally, reference.Tally) << what;
        EXPECT_EQ(bulk.FailedExamples, reference.FailedExamples) << what;
        EXPECT_EQ(bulk.Count, reference.Count) << what;
        EXPECT_EQ(bulk.Count, static_cast<int32_t>(bulk.Records.size())) << what;
        ASSERT_EQ(bulk.Records.size(), reference.Records.size()) << what;
        for (size_t i = 0; i < bulk.Records.size(); ++i)
            EXPECT_EQ(bulk.Records[i], reference.Records[i]) << what << ", QSO " << i + 1;
        EXPECT_EQ(bulk.KeyOrders, reference.KeyOrders) << what;
    }

    int32_t Own = 0;
    int (*SavedQuestion)(const std::string&) = nullptr;
    static inline std::vector<std::string> Asked;
    static inline std::deque<int> Answers;
};

TEST_F(TBulkTransferTest, BulkAddsStoreCountAndAskAsTheOrdinaryAdds) {
    const std::string text = GeneratedAdif(400);
    const struct {
        const char* What;
        std::deque<int> Answers;
    } cases[] = {
        {"skip all", {daSkipAll}},
        {"add all", {daAddAll}},
        {"replace, skip, add, then replace all", {daReplace, daSkip, daAdd, daReplaceAll}},
        {"skip, then stop", {daSkip, daStop}},
    };
    for (const auto& c : cases) {
        const TOutcome reference = Run(text, false, c.Answers, true);
        const TOutcome bulk = Run(text, true, c.Answers, true);
        ExpectSame(reference, bulk, c.What);
        EXPECT_FALSE(reference.Asked.empty()) << c.What << ": the file has duplicates";
    }
}

// Without a duplicate the bulk adds last to the end, where the indexes are built in one pass.
TEST_F(TBulkTransferTest, AFileWithoutDuplicatesIsIndexedAtTheEnd) {
    const std::string text = GeneratedAdif(149);
    const TOutcome reference = Run(text, false, {}, true);
    const TOutcome bulk = Run(text, true, {}, true);
    ExpectSame(reference, bulk, "no duplicates");
    EXPECT_TRUE(bulk.Asked.empty());
    EXPECT_EQ(bulk.Count, 149);
}

TEST_F(TBulkTransferTest, AnEmptyCurrentLogbookTakesTheBulkAddsToo) {
    const std::string text = GeneratedAdif(300);
    const TOutcome reference = Run(text, false, {daAdd, daSkipAll}, false);
    EmptyOwn();
    const TOutcome bulk = Run(text, true, {daAdd, daSkipAll}, false);
    ExpectSame(reference, bulk, "current logbook");
    EXPECT_GT(bulk.Count, 250);
}

} // namespace
