// The import window: the source choice and its program file, the stored settings, an ADIF import
// through all three phases, and the file update of the logbooks marked for it.
#include "exchange/importwindow.h"

#include "core/responder.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "datafiles/catalog.h"
#include "datawin/logbuchwahl.h"
#include "datawin/projects.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "exchange/importtransfer.h"
#include "exchange/logbuchfrage.h"
#include "exchange/reconcilequestion.h"
#include "stats/statupkeep.h"
#include "platform/os/osfile.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/prefix_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Drives the window without an operator: a test queues its answers in Responder, calls the
// window's handlers directly and then looks at labels, stored setup bytes and logbook records.
class TImportWindowTest : public TImportTest {
protected:
    void SetUp() override {
        TImportTest::SetUp();
        // An ASSERT in the base SetUp returns only from there. Without this check the next line
        // could use CurrentProject although the base had failed to set it up.
        if (HasFatalFailure()) return;
        Own = CurrentProject->ProjectNumber;
        // The statistics count by the prefix table.
        AddEightEntityPrefixTable();
        if (HasFatalFailure()) return;
        // These are globals that outlive a test. Left alone, the directory or choice of one test
        // would be the starting point of the next.
        ImportProgramDirectory.clear();
        LastImportChoice = 0;
        LastImportFileName.clear();
        Reconciled.clear();
    }
    void TearDown() override {
        // The hook goes first, so that no later test reconciles through a lambda of this one. Then
        // the files opened by the window or the helpers are closed before the base class tears
        // down its part.
        ReconcileLogbookHook = nullptr;
        CloseAll(StatisticsFile, CloseStatisticsFile);
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(Setup2File, CloseSetup2File);
        CloseAll(PrefixFile, ClosePrefixFile);
        TImportTest::TearDown();
    }

    // Patches some bytes of the one setup record and leaves the others as they are. If there is no
    // record yet, a cleared one is added with just these bytes set.
    void PutSetupBytes(size_t offset, const std::string& bytes) {
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        // Kept in a variable because the calls below set DbShellStatus anew, while the choice
        // between update and add still depends on this read.
        const bool exists = DbShellStatus == 0;
        if (!exists) Setup2File->ClearRecord();
        std::memcpy(reinterpret_cast<uint8_t*>(Setup2Buffer) + offset, bytes.data(), bytes.size());
        if (exists)
            Setup2File->UpdateRecord();
        else
            Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetup2File();
    }
    std::string SetupBytes(size_t offset, size_t length) {
        // EXPECT and not ASSERT, because ASSERT contains a plain return and cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        std::string bytes(reinterpret_cast<const char*>(Setup2Buffer) + offset, length);
        CloseSetup2File();
        return bytes;
    }
    // The stored form of a text, a length byte and the characters: "LOG" gives 3, L, O, G.
    // SetupBytes must therefore be asked for one byte more than the text has.
    static std::string Short(const std::string& text) { return std::string(1, char(text.size())) + text; }

    // A further logbook, marked for the file update or not.
    int32_t AddProject(const std::string& name, bool flagged) {
        // The record is written twice: AddRecord first settles the number, and the file name made
        // from it follows with WriteCurrentProject. At the end the own logbook's record is read
        // back, so callers find CurrentProject as before.
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, name);
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        // Byte 4877 is the mark for the file update, 255 for marked and 0 for not. It is set after
        // ResetProjectDefaults, so the defaults cannot replace it.
        reinterpret_cast<uint8_t*>(CurrentProject)[4877] = flagged ? 255 : 0;
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        const int32_t number = CurrentProject->ProjectNumber;
        char fileName[16];
        // Five digits with leading zeros: number 7 gives LB300007.DAT, which fills the 12
        // characters of the field exactly.
        std::snprintf(fileName, sizeof fileName, "LB3%05d.DAT", static_cast<int>(number));
        PutShortStr(CurrentProject->Logbook.FileName, 12, fileName);
        WriteCurrentProject();
        ProjectFile->ReadFind(1, LongToKey5(Own));
        return number;
    }
    uint8_t Flag(int32_t number) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        // Copied out before the next read, which puts the current logbook's record into the same
        // buffer.
        const uint8_t value = reinterpret_cast<const uint8_t*>(CurrentProject)[4877];
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        return value;
    }
    // Tests clear the own logbook's mark so that the file update finds only the logbooks they add
    // or import. Afterwards CurrentProject holds the own logbook.
    void MarkOwn(bool flagged) {
        ProjectFile->ReadFind(1, LongToKey5(Own));
        reinterpret_cast<uint8_t*>(CurrentProject)[4877] = flagged ? 255 : 0;
        WriteCurrentProject();
    }

    int32_t Own = 0;
    // Logbook number and pass of each hook call, in order. It is static because the hooks are
    // lambdas without captures and cannot reach the test object.
    static inline std::vector<std::pair<int32_t, int>> Reconciled;
    // The logbook for which the hook reports a failure in its second pass.
    static inline int32_t FailingLogbook = -1;
};

TEST_F(TImportWindowTest, OpensOnTheStoredChoiceAndAFreshSetupOnTheVersion2) {
    // The stored byte and the choice the window must show for it. 200 lies beyond the nine entries
    // and has to end at version 2 instead of leaving no choice.
    const struct {
        uint8_t Stored;
        int Shown;
    } cases[] = {{0, isQuorvante2}, {5, isZalix32}, {1, isZalix99}, {8, isOtherLogbook}, {200, isQuorvante2}};
    for (const auto& c : cases) {
        PutSetupBytes(Setup2ImportChoiceOffset, std::string(1, char(c.Stored)));
        // A new window for each value, as the stored choice is taken over when the window is
        // built.
        Timportform window;
        EXPECT_EQ(window.rAuswahl.ItemIndex(), c.Shown) << int(c.Stored);
        EXPECT_EQ(window.rAuswahl.Items().size(), 9u);
    }
    Timportform window;
    EXPECT_EQ(window.Caption(), "Quorvante - Datenimport");
    EXPECT_FALSE(window.groupFortschritt.Visible());
    EXPECT_TRUE(window.cQV2Setup.Checked());
    EXPECT_FALSE(window.cQV2DOK.Checked());
}

TEST_F(TImportWindowTest, Version3GivesTheHintAndGoesBackToVersion2) {
    Timportform window;
    // Moves away from version 2 first. Otherwise the return to it below could not be told from a
    // choice that never changed.
    window.rAuswahl.SetItemIndex(isZalix32);
    // Queued before the selection, because the hint appears while SetItemIndex is still running.
    Responder.AnswerButton("OK");
    window.rAuswahl.SetItemIndex(isQuorvante3);
    EXPECT_EQ(Responder.Texts(),
              std::vector<std::string>{"Nutzen Sie bitte die Datensicherungsfunktionen f\xFCr Quorvante 3."});
    EXPECT_EQ(window.rAuswahl.ItemIndex(), isQuorvante2);
    EXPECT_TRUE(window.groupQV2.Visible());
}

TEST_F(TImportWindowTest, FilesStartAtOnceProgramsOnlyAfterAMatchingPick) {
    PutSetupBytes(Setup2ImportChoiceOffset, std::string(1, '\0'));
    Timportform window;
    // These two sources need no program directory, so the start button is free at once and the
    // search group stays hidden.
    for (int i : {isAdif, isOtherLogbook}) {
        window.rAuswahl.SetItemIndex(i);
        EXPECT_TRUE(window.btnImportstarten.Enabled()) << i;
        EXPECT_FALSE(window.groupDateisuchen.Visible()) << i;
        EXPECT_TRUE(window.groupFortschritt.Visible()) << i;
    }
    window.rAuswahl.SetItemIndex(isZalix98);
    EXPECT_FALSE(window.btnImportstarten.Enabled());
    EXPECT_TRUE(window.groupDateisuchen.Visible());
    EXPECT_TRUE(window.groupZX.Visible());

    // A wrong pick stores nothing.
    Responder.AnswerFile(Dir.File("LOG.TMP"));
    // Closes the message that the program file was not found.
    Responder.AnswerButton("OK");
    window.btnDurchsuchenClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Datei Zalix.EXE nicht gefunden!");
    EXPECT_FALSE(window.btnImportstarten.Enabled());
    EXPECT_EQ(ImportProgramDirectory, "");

    // The program file in any case.
    Responder.AnswerFile(Dir.File("zalix.exe"));
    window.btnDurchsuchenClick(nullptr);
    // Dir.Path() ends with a separator. The window shows and stores the directory without it, so
    // the last character is cut off for the comparison.
    const std::string dir = Dir.Path().substr(0, Dir.Path().size() - 1);
    EXPECT_EQ(window.Label8.Caption(), dir);
    EXPECT_TRUE(window.btnImportstarten.Enabled());
    // A matching pick is stored at once, before any import is started: first the directory,
    // further down the full path of the file.
    EXPECT_EQ(SetupBytes(Setup2ImportDirectoryOffset, dir.size() + 1), Short(dir));
    EXPECT_EQ(SetupBytes(Setup2ImportChoiceOffset, 1), std::string(1, '\0'));
    EXPECT_EQ(SetupBytes(Setup2ImportFileOffset, Dir.File("zalix.exe").size() + 1),
              Short(Dir.File("zalix.exe")));

    window.rAuswahl.SetItemIndex(isWinHam);
    // WinHAM's file may be called LOG.TMP or LOG.TXT; the second name is picked here and must be
    // accepted as well.
    Responder.AnswerFile(Dir.File("LOG.TXT"));
    window.btnDurchsuchenClick(nullptr);
    EXPECT_EQ(LastImportChoice, isWinHam);
    EXPECT_EQ(Responder.Shown().back().Caption, "Wo befindet sich die Winham-Datei LOG.TMP oder LOG.TXT?");
}

TEST_F(TImportWindowTest, AnAdifFileGoesThroughAllThreePhases) {
    // With the own logbook unmarked, the new one is the only logbook the file update can find.
    MarkOwn(false);
    // The number in each ADIF tag is the length of its value, as in CALL:5 for DL1AB. Whoever
    // changes a value here must change its number too.
    WriteFile("log.adi",
              "<EOH><CALL:5>DL1AB<QSO_DATE:8>20240115<TIME_ON:6>100000<MODE:2>CW<FREQ:6>14.020<EOR>"
              "<CALL:4>K1AB<QSO_DATE:8>20240116<TIME_ON:6>120500<MODE:3>SSB<FREQ:5>7.150<EOR>");
    Timportform window;
    window.rAuswahl.SetItemIndex(isAdif);
    // The answers in the order of the questions: the file is known, its path, yes to a new
    // logbook, and finally the logbook choice.
    Responder.AnswerModal(iwFileKnown);
    Responder.AnswerFile(Dir.File("log.adi"));
    Responder.AnswerButton("&Ja");
    Responder.AnswerModal(mrOk); // the logbook choice
    window.btnImportstartenClick(nullptr);
    EXPECT_EQ(window.lkopieren.Caption(), "beendet");
    EXPECT_EQ(window.lindexaufbau.Caption(), "beendet");
    EXPECT_EQ(window.ldateiaktualisierung.Caption(), "beendet");
    EXPECT_EQ(window.lbeendet.Caption(), "beendet");
    EXPECT_EQ(window.btnBeenden.Caption(), "Beenden");
    EXPECT_EQ(window.ModalResult(), mrOk);
    EXPECT_EQ(SetupBytes(Setup2ImportChoiceOffset, 1), std::string(1, char(isAdif)));
    const int32_t target = LastTransferResult.TargetNumber;
    // A number above the own one shows that the QSOs went into a newly made logbook.
    ASSERT_GT(target, Own);
    EXPECT_EQ(Flag(target), 255) << "without a reconciliation the logbook keeps its mark";
}

TEST_F(TImportWindowTest, TheLogbookWorkedInStaysCurrentAndIsOfferedByTheChoiceAtTheEnd) {
    MarkOwn(false);
    const int32_t worked = AddProject("Zweites", false);
    // The logbook worked in must be another than the own one, or the checks below could not tell
    // "kept" from "fell back to the first".
    ASSERT_TRUE(MakeCurrentLogbook(worked));
    // Into a new logbook and into the one worked in.
    for (const char* newLogbook : {"&Ja", "&Nein"}) {
        WriteFile("log.adi", "<EOH><CALL:5>DL1AB<QSO_DATE:8>20240115<TIME_ON:6>100000<EOR>");
        Timportform window;
        window.rAuswahl.SetItemIndex(isAdif);
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("log.adi"));
        Responder.AnswerButton(newLogbook);
        // Stays -1 if the choice never opens or has no row selected, so the comparison with worked
        // fails in either case.
        int32_t offered = -1;
        // Runs while the logbook choice is open and reads which row the window preselected.
        // Numbers runs parallel to the rows, so the index leads to the logbook number. The click
        // on OK then closes the choice.
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(TLogbuchwahl::Active, nullptr);
            TLogbuchwahl& choice = *TLogbuchwahl::Active;
            const int index = choice.ListBox1.ItemIndex();
            if (index >= 0) offered = choice.Numbers[static_cast<size_t>(index)];
            choice.btnok.Click();
        });
        window.btnImportstartenClick(nullptr);
        // The QSO counts as added in both rounds: the first puts it into a new logbook, so the one
        // worked in does not have it yet when the second comes.
        EXPECT_EQ(LastTransferResult.Tally.QsosAdded, 1) << newLogbook;
        EXPECT_EQ(offered, worked) << newLogbook;
        EXPECT_EQ(CurrentLogbookNumber, worked) << newLogbook;
    }
}

TEST_F(TImportWindowTest, TwoThousandAdifQsosArriveOnceWithTheirFieldsAndStatistics) {
    MarkOwn(false);
    static const char* const modes[] = {"CW", "SSB", "FT8", "RTTY", "FM"};
    static const char* const freqs[] = {"3.525", "7.030", "14.205", "21.074", "28.450"};
    static const char* const prefixes[] = {"DL", "G", "F", "K", "JA", "OE", "SP", "VK"};
    static const char* const names[] = {"Hans", "Peter", "John", "Pierre", "Juergen"};
    // Takes the length from the value, so tag("NAME", "Hans") gives <NAME:4>Hans.
    auto tag = [](const char* name, const std::string& value) {
        return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + value;
    };
    std::map<std::string, std::vector<std::string>> expected; // call|date|time -> fields
    std::string adif = "<EOH>\n";
    // Date and time repeat after 1680 QSOs, and the call keeps such pairs apart. QSOs 0 and 1680
    // are both on 01.01.2000 at 00:00:00, but the calls are DL1AA and DL7QM. A change to these
    // formulas must keep the 2000 keys distinct.
    for (int i = 0; i < 2000; ++i) {
        // Prefix, digit and two letters, with /P on every fiftieth call. QSO 7 gives VK8HA/P.
        const std::string call = std::string(prefixes[i % 8]) + std::to_string(1 + i % 9) +
                                 std::string(1, char('A' + i % 26)) +
                                 std::string(1, char('A' + (i / 26) % 26)) + (i % 50 == 7 ? "/P" : "");
        // Date and time are needed twice: packed as ADIF wants them, and with dots and colons as
        // GetQsoField returns them.
        char date[16], dateShown[16], time[16], timeShown[16];
        // Days end at 28, so that each date exists in every month.
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12, year = 2000 + i % 20;
        std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, day);
        std::snprintf(dateShown, sizeof dateShown, "%02d.%02d.%04d", day, month, year);
        std::snprintf(time, sizeof time, "%02d%02d%02d", i % 24, (i * 7) % 60, (i * 13) % 60);
        std::snprintf(timeShown, sizeof timeShown, "%02d:%02d:%02d", i % 24, (i * 7) % 60, (i * 13) % 60);
        // Different steps for sent and received, so that swapped fields would be noticed: QSO 3 is
        // sent but not received.
        const std::string sent = i % 3 == 0 ? "Y" : "N", received = i % 4 == 0 ? "Y" : "N";
        adif += tag("CALL", call) + tag("QSO_DATE", date) + tag("TIME_ON", time) + tag("MODE", modes[i % 5]) +
                tag("FREQ", freqs[i % 5]) + tag("NAME", names[i % 5]) +
                tag("QTH", "Ort " + std::to_string(i)) + tag("RST_SENT", "599") +
                tag("RST_RCVD", "57" + std::to_string(i % 10)) + tag("QSL_SENT", sent) +
                tag("QSL_RCVD", received) + tag("GRIDSQUARE", i % 2 ? "JO62QM" : "IO91WM") +
                tag("CQZ", std::to_string(14 + i % 3)) + "<EOR>\n";
        // The order must match the list of fields read back below: 16, 19, 20, 30, 31, 13, 12.
        // ADIF's Y is expected as J in the logbook.
        expected[call + "|" + dateShown + "|" + timeShown] = {modes[i % 5],
                                                              names[i % 5],
                                                              "Ort " + std::to_string(i),
                                                              "599",
                                                              "57" + std::to_string(i % 10),
                                                              sent == "Y" ? "J" : "N",
                                                              received == "Y" ? "J" : "N"};
    }
    WriteFile("big.adi", adif);

    {
        // The block ends the window's life before the logbook is read, so the checks see what it
        // left behind.
        Timportform window;
        window.rAuswahl.SetItemIndex(isAdif);
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("big.adi"));
        Responder.AnswerButton("&Ja");
        Responder.AnswerModal(mrOk);
        window.btnImportstartenClick(nullptr);
        EXPECT_EQ(window.lbeendet.Caption(), "beendet");
    }
    const int32_t target = LastTransferResult.TargetNumber;
    ASSERT_GT(target, Own);
    EXPECT_EQ(LastTransferResult.Tally.QsosAdded, 2000);
    EXPECT_EQ(LastTransferResult.Tally.QsosFailed, 0);

    // The project record and CurrentLogbookNumber are both moved to the new logbook before its QSO
    // file is opened, and set back to the own one at the end of the test.
    ProjectFile->ReadFind(1, LongToKey5(target));
    CurrentLogbookNumber = target;
    EXPECT_EQ(int32_t(CurrentProject->Logbook.QsoCount), 2000);
    ASSERT_TRUE(OpenQsoFile(1, 1));
    std::map<std::string, int> seen;
    LogbookFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        auto field = [](int f) {
            std::string v;
            GetQsoField(1, static_cast<uint8_t>(f), 1, v);
            return v;
        };
        // Built from the call, date and time of the record in the same form as the keys of
        // expected.
        const std::string key = field(2) + "|" + field(1) + "|" + field(44);
        // Counts each key, so that a QSO imported twice shows up as 2 below; the lookup in
        // expected alone would accept it both times.
        ++seen[key];
        const auto it = expected.find(key);
        if (it == expected.end()) {
            ADD_FAILURE() << "unexpected QSO " << key;
        } else {
            EXPECT_EQ((std::vector<std::string>{field(16), field(19), field(20), field(30), field(31),
                                                field(13), field(12)}),
                      it->second)
                << key;
        }
        LogbookFile->ReadNext(1);
    }
    // The read loop ends on a status other than 0. It is cleared so that nothing later takes it
    // for an error.
    DbShellStatus = 0;
    CloseQsoFile(1, 1);
    EXPECT_EQ(seen.size(), 2000u);
    for (const auto& [key, count] : seen)
        EXPECT_EQ(count, 1) << key;

    // The statistics the import left (a new logbook, its file never written before) equal a rebuild.
    // The current logbook's statistics stay open after the window; one statistics file is open at a
    // time, so they are closed while the new logbook's are read.
    int users = 0;
    // Closes once per user and counts, so that the same number of opens can follow at the end. The
    // limit of 100 ends the loop if the file never gets closed.
    while (StatisticsFile != nullptr && users < 100) {
        CloseStatisticsFile();
        ++users;
    }
    // Taken before the rebuild, which replaces the statistics the import wrote.
    const std::vector<std::string> imported = StatisticsRecordsOf(target);
    EXPECT_FALSE(imported.empty()) << "the import left no statistics";
    ProjectFile->ReadFind(1, LongToKey5(target));
    CurrentLogbookNumber = target;
    // Works on the current logbook, which is why record and number are set to the target just
    // before. A difference afterwards means that the import counted otherwise than a full rebuild.
    RebuildStatistics();
    CurrentLogbookNumber = Own;
    EXPECT_EQ(StatisticsRecordsOf(target), imported);
    for (int i = 0; i < users; ++i)
        OpenStatisticsFile();
    const std::vector<std::string> texts = Responder.Texts();
    // The import must not have told the operator that the statistics are incomplete. \xE4 is the a
    // umlaut in the Windows code page.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Statistik nicht vollst\xE4ndig"), 0);
    CurrentLogbookNumber = Own;
    ProjectFile->ReadFind(1, LongToKey5(Own));
}

TEST_F(TImportWindowTest, ACancelledAdifChoiceSkipsTheFileUpdate) {
    // A marked logbook makes sure there would be something to update; otherwise skipping it would
    // prove little.
    AddProject("Zweites", true);
    Timportform window;
    window.rAuswahl.SetItemIndex(isAdif);
    Responder.AnswerModal(mrCancel);
    window.btnImportstartenClick(nullptr);
    // The cancelled choice switches the update off, yet the window still ends normally with mrOk
    // and keeps the chosen source.
    EXPECT_FALSE(window.RunFileUpdate);
    EXPECT_EQ(window.ModalResult(), mrOk);
    EXPECT_EQ(window.lbeendet.Caption(), "beendet");
    EXPECT_EQ(SetupBytes(Setup2ImportChoiceOffset, 1), std::string(1, char(isAdif)));
}

TEST_F(TImportWindowTest, FileUpdateAsksOnceAndReconcilesEveryMarkedLogbook) {
    MarkOwn(false);
    const int32_t first = AddProject("Erstes", true);
    // The unmarked logbook stands between the two marked ones, so the run must pass over it and
    // still reach the one behind it.
    const int32_t unmarked = AddProject("Drittes", false);
    const int32_t second = AddProject("Zweites", true);
    FailingLogbook = second;
    // Takes the place of the real reconciliation. It notes each call before it returns, so the
    // failing pass is in the list too, and returns false only for the second pass of
    // FailingLogbook.
    ReconcileLogbookHook = [](uint8_t pass, TProgressBarControl*, TProgressLabelControl*, uint8_t, uint8_t&,
                              const TReconcileChoices&) {
        Reconciled.emplace_back(CurrentLogbookNumber, pass);
        return !(CurrentLogbookNumber == FailingLogbook && pass == 2);
    };
    Timportform window;
    Responder.AnswerModal(mrOk); // the question, for the first logbook only
    Responder.AnswerButton("OK"); // the error below
    window.RunImportFileUpdate();
    // Two passes for each marked logbook, in the order they were added. The failure at the last
    // one takes nothing from the first, whose mark is cleared.
    EXPECT_EQ(Reconciled,
              (std::vector<std::pair<int32_t, int>>{{first, 1}, {first, 2}, {second, 1}, {second, 2}}));
    EXPECT_EQ(Flag(first), 0);
    EXPECT_EQ(Flag(unmarked), 0);
    EXPECT_EQ(Flag(second), 255) << "a failed reconciliation keeps the mark";
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(),
                         "Fehler beim Aktualisieren Logbuch " + FormatLongPicture("########", second)),
              1);
    EXPECT_EQ(window.ReconcileFailures, 1);
    // The run goes through other logbooks and must come back to the one that was current before.
    EXPECT_EQ(CurrentLogbookNumber, Own);
}

// The question closed without "Start": no logbook of the import is reconciled, none is reported as an
// error, and the operator learns how to reconcile later; the logbooks keep their marks for it.
TEST_F(TImportWindowTest, AQuestionClosedWithoutStartSkipsTheReconciliationAndSaysSo) {
    MarkOwn(false);
    const int32_t first = AddProject("Erstes", true);
    const int32_t second = AddProject("Zweites", true);
    Reconciled.clear();
    // This hook would succeed, so an empty list at the end can only mean that it was never called.
    ReconcileLogbookHook = [](uint8_t pass, TProgressBarControl*, TProgressLabelControl*, uint8_t, uint8_t&,
                              const TReconcileChoices&) {
        Reconciled.emplace_back(CurrentLogbookNumber, pass);
        return true;
    };
    Timportform window;
    Responder.AnswerModal(mrCancel); // the question, closed with X
    Responder.AnswerButton("OK");    // the reconciliation was skipped
    window.RunImportFileUpdate();
    EXPECT_TRUE(Reconciled.empty());
    EXPECT_EQ(Flag(first), 255);
    EXPECT_EQ(Flag(second), 255);
    EXPECT_EQ(window.ReconcileFailures, 0);
    // Exactly one message, naming both logbooks; an error text for either of them would make the
    // list longer.
    EXPECT_EQ(Responder.Texts(),
              std::vector<std::string>{SkippedReconciliationText({first, second})});
    // The literal is split behind \xFC because a hex escape takes all hex digits that follow, and
    // the b and e of the next word would count as such.
    EXPECT_EQ(SkippedReconciliationText({3}),
              "Der Datenabgleich wurde \xFC"
              "bersprungen (Logbuch 3). Die QSOs sind importiert, die Statistik ist neu aufgebaut.\r\n"
              "Den Datenabgleich k\xF6nnen Sie sp\xE4ter nachholen: das Logbuch w\xE4hlen, dann "
              "Logbuch / Datenabgleich.");
}

} // namespace
