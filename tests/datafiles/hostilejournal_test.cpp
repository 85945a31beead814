// Journals of in-place changes that were not written for the file beside them, as a power cut, an
// older program or files put back leave them beside a closed logbook of 500 QSOs or its project file:
// the start never ends on one, never applies one, names where it went and opens every QSO, and the
// next add works.
#include "engine/isamint.h"
#include "engine/numkeys.h"
#include "tests/datafiles/crashsim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <filesystem>
#include <optional>

namespace {

constexpr int64_t SixtyFourMegabytes = int64_t(64) << 20;

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// A record of the journal of in-place changes as the engine wrote it before a journal named its file:
// 'D', then kind 3000, length, position and the bytes, then the end mark 2000.
std::string EarlierInPlaceJournal(int64_t position, const std::string& bytes) {
    std::string j = "D";
    const uint16_t head[2] = {JournalDataKind, static_cast<uint16_t>(bytes.size())};
    j.append(reinterpret_cast<const char*>(head), 4);
    j.append(reinterpret_cast<const char*>(&position), 8);
    j += bytes;
    j.append(reinterpret_cast<const char*>(&JournalEndKind), 2);
    return j;
}

// The earlier engine's journal of headers: the data header's image with the free chain's head far
// behind the file's end.
std::string EarlierHeaderJournal(const std::string& dat) {
    TJournalHeaderImage h{};
    h.Kind = JournalHeaderKind;
    h.KeyNr = 0;
    std::memcpy(h.Image, dat.data(), sizeof(TDataHeader));
    const int32_t far = 1000000;
    std::memcpy(h.Image, &far, 4);
    h.SavedLink = -2;
    std::string j(1, '\0');
    j.append(reinterpret_cast<const char*>(&h), sizeof h);
    j.append(reinterpret_cast<const char*>(&JournalEndKind), 2);
    return j;
}

struct TTie {
    uint16_t Generation = 0;
    int32_t Slot = 0;
    int64_t Size = 0;
};

TTie TieOf(const std::string& dat) {
    TTie t;
    std::memcpy(&t.Slot, dat.data() + 12, 4);
    std::memcpy(&t.Generation, dat.data() + DataStampOffset, 2);
    t.Size = static_cast<int64_t>(dat.size());
    return t;
}

// A journal as this engine writes it, for a file of that tie: one record at position.
std::string JournalFor(const TTie& tie, int64_t position, const std::string& bytes) {
    return Bytes(ComposeJournal(tie.Generation, tie.Slot, tie.Size,
                                {{position, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  static_cast<uint16_t>(bytes.size())}}));
}

class THostileJournals : public testing::Test {
protected:
    // One writer run for the whole suite: the closed logbook, then updates with the journal on.
    static void SetUpTestSuite() {
        Run = new TCrashRun;
        TSimDir work;
        RunCrashWriter(work.Path(), TCrashWorkload::Updates, 9100, 500, 12, *Run);
        // The first moment a whole journal of in-place changes is durable beside the logbook.
        const std::vector<TJournalStep>& steps = Run->Journal.AllSteps();
        for (size_t i = Run->Opened; i < steps.size() && LaterJournal.empty(); ++i) {
            if (steps[i].Change != TOsChange::Flush || steps[i].Name != LogbookName + ".DIA") continue;
            CrashImages(Run->Journal, {i + 1}, TDiskModel::Ordered, 1, 1,
                        [](size_t, int, const TDirImage& image) {
                            const auto it = image.find(LogbookName + ".DIA");
                            if (it != image.end() && it->second.size() > 1) LaterJournal = it->second;
                        });
            if (!LaterJournal.empty()) LaterCut = i + 1;
        }
    }
    static void TearDownTestSuite() {
        delete Run;
        Run = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(Run->Problem.empty()) << Run->Problem;
        ASSERT_EQ(Run->Before.size(), 500u);
        ASSERT_FALSE(LaterJournal.empty()) << "no update went through the journal";
    }

    const std::string& Closed(const std::string& name) const { return Run->Journal.StartState().at(name); }

    static TCrashRun* Run;
    static std::string LaterJournal;
    static size_t LaterCut;
};

TCrashRun* THostileJournals::Run = nullptr;
std::string THostileJournals::LaterJournal;
size_t THostileJournals::LaterCut = 0;

struct THostileCase {
    std::string What;
    std::string File; // the data file it lies beside
    std::string Journal;
};

TEST_F(THostileJournals, EachIsSetAsideNamedAndTheLogbookOpensWhole) {
    const std::string& lb = Closed(LogbookName + ".DAT");
    const std::string& pro = Closed("QV3PRO.DAT");
    const TTie lbTie = TieOf(lb);
    const TTie proTie = TieOf(pro);
    const int64_t lbSlot = lbTie.Slot;
    const std::string section(static_cast<size_t>(lbSlot), 'N');
    std::string badCheck = JournalFor(lbTie, 250 * lbSlot, section);
    badCheck[1 + sizeof(TJournalTie) + sizeof(TJournalRecordHead) + 7] ^= 0x01;
    const std::string whole = JournalFor(lbTie, 250 * lbSlot, section);
    const std::string cut = whole.substr(0, whole.size() - 10);

    std::vector<THostileCase> cases;
    for (const std::string& file : {LogbookName, std::string("QV3PRO")}) {
        const int64_t slot = file == LogbookName ? lbSlot : proTie.Slot;
        const int64_t size = file == LogbookName ? lbTie.Size : proTie.Size;
        const std::string& dat = file == LogbookName ? lb : pro;
        cases.push_back({"4096 zero bytes", file, std::string(4096, '\0')});
        cases.push_back({"38 zero bytes", file, std::string(38, '\0')});
        cases.push_back({"three bytes of garbage", file, "\x9C\x01\xFE"});
        cases.push_back({"the earlier kind with an unknown record kind", file, std::string("\0\x39\x05", 3)});
        cases.push_back({"length 0 at a middle slot", file,
                         EarlierInPlaceJournal(size / slot / 2 * slot, std::string())});
        cases.push_back({"length 0 at position 1", file, EarlierInPlaceJournal(1, std::string())});
        cases.push_back({"a position past what a file system holds", file,
                         EarlierInPlaceJournal(int64_t(1) << 62, "xxxx")});
        cases.push_back({"a position 1 GB past the end", file,
                         EarlierInPlaceJournal(size + (int64_t(1) << 30), std::string(static_cast<size_t>(slot), 'g'))});
        cases.push_back({"the earlier kind naming a far free slot", file, EarlierHeaderJournal(dat)});
    }
    cases.push_back({"a whole journal of a later moment of this logbook", LogbookName, LaterJournal});
    cases.push_back({"a bad check", LogbookName, badCheck});
    cases.push_back({"a record cut short", LogbookName, cut});
    cases.push_back({"a journal of the project file", LogbookName, JournalFor(proTie, proTie.Slot, "x")});
    cases.push_back({"a journal of the logbook beside the project file", "QV3PRO", LaterJournal});

    for (const THostileCase& c : cases) {
        SCOPED_TRACE(c.What + " beside " + c.File);
        TSimDir dir;
        WriteDirImage(dir.Path(), Run->Journal.StartState());
        {
            std::ofstream out(dir.Path() + c.File + ".DIA", std::ios::binary);
            out << c.Journal;
        }
        std::vector<std::string> texts;
        {
            TProgramFrame program(dir.Path());
            ASSERT_TRUE(program.Open()) << "the logbook does not open (status " << DbShellStatus << ")";
            TQsoLog read;
            for (const TKeyEntry& entry : WalkKey(1, 1000)) {
                LogbookFile->ReadByRef(entry.Ref);
                TQsoFields fields;
                if (DbShellStatus == 0 && ParseRecord(*LogbookQso, fields)) read[LogbookQso->QsoNumber] = fields;
                DbShellStatus = 0;
            }
            EXPECT_EQ(read, Run->Before);
            TQsoFields added{{2, "DL0NEXT"}, {19, "Erika"}};
            int32_t number = 0;
            EXPECT_TRUE(SaveAdd(added, number)) << "status " << DbShellStatus;
            TQsoFields back;
            EXPECT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(number)) && ParseRecord(*LogbookQso, back) &&
                        back == added);
            program.Close();
            EXPECT_TRUE(program.Ends.empty());
            texts = program.Responder.Texts;
        }
        const std::string aside = dir.Path() + c.File + ".DIA.bad";
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(aside), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].find("Fehlercode"), std::string::npos);
        const TDirImage after = ReadDirImage(dir.Path());
        EXPECT_EQ(after.count(c.File + ".DIA"), 0u);
        ASSERT_EQ(after.count(c.File + ".DIA.bad"), 1u);
        EXPECT_EQ(after.at(c.File + ".DIA.bad"), c.Journal);
        ASSERT_EQ(after.count(c.File + ".MSG"), 1u);
        const std::string& log = after.at(c.File + ".MSG");
        const size_t named = log.find("set aside as " + aside);
        EXPECT_NE(named, std::string::npos) << log;
        EXPECT_EQ(log.find("set aside as", named + 1), std::string::npos) << "named once: " << log;
        for (const auto& [name, bytes] : after)
            EXPECT_LE(static_cast<int64_t>(bytes.size()), SixtyFourMegabytes) << name;
    }
}

// The journal of a cut during a rewrite, beside the files the cut left, is still applied.
TEST_F(THostileJournals, TheJournalOfTheCutItselfIsApplied) {
    std::optional<TDirImage> image;
    CrashImages(Run->Journal, {LaterCut}, TDiskModel::Ordered, 1, 1,
                [&](size_t, int, const TDirImage& i) { image = i; });
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->at(LogbookName + ".DIA"), LaterJournal);
    TSimDir dir;
    WriteDirImage(dir.Path(), *image);
    TProgramFrame program(dir.Path());
    ASSERT_TRUE(program.Open());
    EXPECT_EQ(WalkKey(1, 1000).size(), 500u);
    program.Close();
    EXPECT_TRUE(program.Responder.Texts.empty());
    EXPECT_EQ(ReadDirImage(dir.Path()).count(LogbookName + ".DIA.bad"), 0u);
}

} // namespace
