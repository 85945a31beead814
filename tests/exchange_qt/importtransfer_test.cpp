// The transfer of an imported file into a new or the current logbook: the temporary project, the
// field-by-field copy, the duplicate question and what is left behind.
#include "exchange/importtransfer.h"

#include "components/tagfields.h"
#include "core/responder.h"
#include "datafiles/callrec.h"
#include "datafiles/catalogreference.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/catalog.h"
#include "datafiles/real48.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "exchange/logbuchfrage.h"
#include "platform/os/osfile.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>

#include <cstring>
#include <fstream>
#include <map>

namespace {

using TQso = std::map<int, std::string>;

// Binary mode keeps line ends and control bytes as they are, so two reads can be compared byte for
// byte. A path that can't be opened yields an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Drives the real import call with answers queued in Responder beforehand, then reads the result
// back through the same global project and logbook state the import uses. The reading helpers move
// the current project record and put it back before they return, so a test can mix them with
// direct checks on CurrentProject.
class TTransferTest : public TImportTest {
protected:
    void SetUp() override {
        TImportTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // CurrentProject would be used after a failed setup.
        if (HasFatalFailure()) return;
        Own = CurrentProject->ProjectNumber;
        SavedQuestion = ImportDuplicateQuestionHook;
    }
    void TearDown() override {
        // The hook is a global pointer: left in place, a test's replacement would answer the
        // duplicate question in later tests too.
        ImportDuplicateQuestionHook = SavedQuestion;
        // An ASSERT that fails between opening and closing one of these files leaves the test
        // early with the file still open, so they are closed here before the base fixture tears
        // down.
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(CallListFile, CloseCallListFile);
        CloseAll(CallNoteFile, CloseCallNoteFile);
        TImportTest::TearDown();
    }

    // Imports an ADIF text through the source choice; intoNew answers the target question when the
    // current logbook exists.
    bool Import(const std::string& adif, bool intoNew = true) {
        // The file and all answers must be in place before the import starts, because the call
        // runs its dialogs to the end before it returns. In order they are the source choice, the
        // file and the target question.
        WriteFile("log.adi", adif);
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("log.adi"));
        Responder.AnswerButton(intoNew ? "&Ja" : "&Nein");
        return ImportLogbookIntoTarget(nullptr);
    }

    // Walks the project file by its first key until DbShellStatus reports the end. The result
    // holds temporary projects as well, so a leftover one shows up as an extra number.
    std::vector<int32_t> Projects() {
        std::vector<int32_t> numbers;
        ProjectFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            numbers.push_back(CurrentProject->ProjectNumber);
            ProjectFile->ReadNext(1);
        }
        // The loop ends on a non-zero status and away from the current logbook's record. Both are
        // reset, otherwise the next status check would see the end of this walk and CurrentProject
        // would no longer match CurrentLogbookNumber.
        DbShellStatus = 0;
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        return numbers;
    }

    // The QSOs of a logbook in QSO-number order, with the fields asked for.
    std::vector<TQso> Qsos(int32_t number,
                           std::initializer_list<int> fields = {2, 1, 44, 12, 13, 16, 18, 19, 20, 6, 29}) {
        std::vector<TQso> qsos;
        // OpenQsoFile takes no logbook number, so the project record and CurrentLogbookNumber are
        // both switched to the wanted logbook first and switched back at the end, even when the
        // open fails. A failed open gives an empty list, just like a logbook without QSOs.
        const int32_t remembered = CurrentLogbookNumber;
        ProjectFile->ReadFind(1, LongToKey5(number));
        CurrentLogbookNumber = number;
        if (OpenQsoFile(1, 1)) {
            LogbookFile->ReadFirst(1);
            while (DbShellStatus == 0) {
                TQso q;
                for (int f : fields) {
                    std::string v;
                    GetQsoField(1, static_cast<uint8_t>(f), 1, v);
                    q[f] = v;
                }
                qsos.push_back(q);
                LogbookFile->ReadNext(1);
            }
            DbShellStatus = 0;
            CloseQsoFile(1, 1);
        }
        CurrentLogbookNumber = remembered;
        ProjectFile->ReadFind(1, LongToKey5(remembered));
        return qsos;
    }

    // The ASSERTs leave only this helper, not the calling test, which runs on after a failure.
    // Date and time are given in the display form, such as "15.01.2024" and "10:00:00".
    void AddOwnQso(const std::string& call, const std::string& date, const std::string& time,
                   const std::string& name = "") {
        ASSERT_TRUE(OpenQsoFile(1, 1));
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, call);
        SetQsoField(1, 1, 1, date);
        SetQsoField(1, 44, 1, time);
        SetQsoField(1, 19, 1, name);
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        CloseQsoFile(1, 1);
    }

    uint8_t ProjectByteOf(int32_t number, size_t offset) {
        ProjectFile->ReadFind(1, LongToKey5(number));
        // The byte is copied out before the next ReadFind, which loads another record into the
        // buffer CurrentProject points to.
        const uint8_t value = reinterpret_cast<const uint8_t*>(CurrentProject)[offset];
        ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
        return value;
    }

    int32_t Own = 0;
    int (*SavedQuestion)(const std::string&) = nullptr;
    // Static because the hook is a plain function pointer: a lambda that captures the fixture
    // could not be assigned to it. The contents outlast a test, so the test using it clears it
    // first.
    static inline std::vector<std::string> Asked;
};

// The records differ on purpose: the first has name, QTH and both QSL marks, the second a comment
// shaped like a locator, the third a comment of words and the last second of a day.
const char* const ThreeQsos = "<EOH>\n"
                              "<CALL:5>DL1AB<QSO_DATE:8>20240115<TIME_ON:6>100000<MODE:2>CW<FREQ:6>14.020"
                              "<NAME:4>Hans<QTH:6>Berlin<QSL_SENT:1>Y<QSL_RCVD:1>N<EOR>\n"
                              "<CALL:4>K1AB<QSO_DATE:8>20240116<TIME_ON:6>120500<MODE:3>SSB<FREQ:5>7.150"
                              "<COMMENT:6>FN42AB<EOR>\n"
                              "<CALL:6>OE1XYZ<QSO_DATE:8>20240117<TIME_ON:6>235959<MODE:3>FT8<FREQ:6>10.136"
                              "<QSL_RCVD:1>Y<COMMENT:10>nice signal<EOR>\n";

TEST_F(TTransferTest, AdifIntoANewLogbookArrivesFieldByFieldAndTheTemporaryProjectGoes) {
    ASSERT_TRUE(Import(ThreeQsos));
    const std::vector<int32_t> projects = Projects();
    // Two projects remain, the own one and the target. The target has the higher number and
    // therefore comes second in key order.
    ASSERT_EQ(projects.size(), 2u) << "the temporary project is deleted";
    const int32_t target = LastTransferResult.TargetNumber;
    EXPECT_EQ(projects[1], target);
    // The import works on other projects in between, so both the number and the loaded record must
    // be back on the own logbook.
    EXPECT_EQ(CurrentLogbookNumber, Own);
    EXPECT_EQ(CurrentProject->ProjectNumber, Own);
    EXPECT_EQ(ProjectByteOf(target, 4877), 255) << "marked for the file update";
    ProjectFile->ReadFind(1, LongToKey5(target));
    EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Log aus log.adi");
    EXPECT_EQ(LogbookFormatName(CurrentProject->Logbook), "QUORVANTE3");
    EXPECT_EQ(int32_t(CurrentProject->Logbook.QsoCount), 3);
    // Brings the own record back after the direct look at the target, so that CurrentProject and
    // CurrentLogbookNumber agree again.
    ProjectFile->ReadFind(1, LongToKey5(Own));

    const std::vector<TQso> qsos = Qsos(target);
    ASSERT_EQ(qsos.size(), 3u);
    EXPECT_EQ(qsos[0].at(2), "DL1AB");
    EXPECT_EQ(qsos[0].at(1), "15.01.2024");
    EXPECT_EQ(qsos[0].at(44), "10:00:00");
    EXPECT_EQ(qsos[0].at(16), "CW");
    EXPECT_EQ(qsos[0].at(19), "Hans");
    EXPECT_EQ(qsos[0].at(20), "Berlin");
    // ADIF "Y" is stored as "J". Sent is field 13 and received is field 12, so the first QSO reads
    // J and N.
    EXPECT_EQ(qsos[0].at(13), "J");
    EXPECT_EQ(qsos[0].at(12), "N");
    EXPECT_EQ(qsos[1].at(6), "FN42AB") << "a comment that is a locator fills the empty locator";
    EXPECT_EQ(qsos[2].at(6), "") << "a comment of words does not";
    EXPECT_EQ(qsos[2].at(12), "J");
    EXPECT_EQ(qsos[2].at(44), "23:59:59");
    EXPECT_EQ(LastTransferResult.Tally.QsosRead, 3);
    EXPECT_EQ(LastTransferResult.Tally.QsosAdded, 3);
    EXPECT_TRUE(LastTransferResult.Tally.Ok());
    EXPECT_EQ(Qsos(Own).size(), 0u);
    // The temporary project's files are gone.
    for (const char* name : {"LB300002.DAT", "LB300002.IX", "QSO00002.DAT", "QSO00002.IX"})
        EXPECT_FALSE(OsFileExists(Dir.File(name))) << name;
}

// DL1AB/P meets the stored DL1AB at the same date and time and raises the question; the answer
// daSkipAll also covers K1AB, which is skipped unasked. OE1XYZ matches nothing and is added, so
// two own QSOs plus one make three.
TEST_F(TTransferTest, DuplicatesAskOnceWithSkipAllAndPortableCallsMatchTheirHomeCall) {
    AddOwnQso("DL1AB", "15.01.2024", "10:00:00", "Fritz");
    AddOwnQso("K1AB", "16.01.2024", "12:05:00");
    Responder.AnswerModal(iwFileKnown);
    WriteFile("log.adi", std::string("<EOH>") +
                             "<CALL:7>DL1AB/P<QSO_DATE:8>20240115<TIME_ON:6>100000<NAME:4>Hans<EOR>"
                             "<CALL:4>K1AB<QSO_DATE:8>20240116<TIME_ON:6>120500<EOR>"
                             "<CALL:6>OE1XYZ<QSO_DATE:8>20240117<TIME_ON:6>235959<EOR>");
    Responder.AnswerFile(Dir.File("log.adi"));
    Responder.AnswerButton("&Nein");
    // This second modal answer is for the duplicate question; the first one went to the source
    // choice. The hook is left alone here so that the real dialog appears and can be counted.
    Responder.AnswerModal(daSkipAll);
    ASSERT_TRUE(ImportLogbookIntoTarget(nullptr));
    int questions = 0;
    for (const auto& shown : Responder.Shown())
        if (shown.Kind == "modal" && shown.Caption == "TEinfuegefrage") {
            ++questions;
            EXPECT_EQ(shown.Text, "Einf\xFCgen von QSOs");
        }
    // The literal is split after \xFC because a hex escape takes in all hex digits that follow,
    // and the "be" of the next word would be read as part of it.
    EXPECT_EQ(questions, 1) << "alle \xFC"
                            << "berspringen stops further questions";
    const std::vector<TQso> qsos = Qsos(Own);
    ASSERT_EQ(qsos.size(), 3u);
    // "Fritz" rather than "Hans" shows that a skipped record changes nothing in the stored QSO.
    EXPECT_EQ(qsos[0].at(19), "Fritz");
    EXPECT_EQ(qsos[2].at(2), "OE1XYZ");
    EXPECT_EQ(LastTransferResult.Skipped, 2);
    EXPECT_EQ(ProjectByteOf(Own, 4877), 255);
    EXPECT_EQ(Projects(), std::vector<int32_t>{Own});
}

// The first record replaces Fritz by Hans, the second finds that same QSO again and is answered
// with stop, so Otto is not written and K1AB is not reached. One QSO remains.
TEST_F(TTransferTest, ReplaceKeepsTheQsoNumberAndStopEndsTheTransfer) {
    AddOwnQso("DL1AB", "15.01.2024", "10:00:00", "Fritz");
    Asked.clear();
    ImportDuplicateQuestionHook = [](const std::string& line) {
        Asked.push_back(line);
        return Asked.size() == 1 ? int(daReplace) : int(daStop);
    };
    // A stop still counts as a completed call: the result is true, and Stopped tells the
    // difference. A cancelled source choice returns false instead.
    ASSERT_TRUE(Import(std::string("<EOH>") +
                           "<CALL:5>DL1AB<QSO_DATE:8>20240115<TIME_ON:6>100000<NAME:4>Hans<EOR>" +
                           "<CALL:5>DL1AB<QSO_DATE:8>20240115<TIME_ON:6>100000<NAME:4>Otto<EOR>" +
                           "<CALL:4>K1AB<QSO_DATE:8>20240116<TIME_ON:6>120500<EOR>",
                       false));
    ASSERT_EQ(Asked.size(), 2u);
    EXPECT_EQ(Asked[0], "DL1AB    15.01.2024    10:00:00");
    const std::vector<TQso> qsos = Qsos(Own, {2, 19, 59});
    ASSERT_EQ(qsos.size(), 1u) << "the stop came before K1AB";
    EXPECT_EQ(qsos[0].at(19), "Hans");
    EXPECT_TRUE(LastTransferResult.Stopped);
    EXPECT_EQ(LastTransferResult.Replaced, 1);
    EXPECT_EQ(Projects(), std::vector<int32_t>{Own});
    EXPECT_FALSE(OsFileExists(Dir.File("QSO00002.DAT"))) << "the selected-QSO file is erased after a stop";
}

TEST_F(TTransferTest, ACancelledChoiceLeavesNothingBehind) {
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(ImportLogbookIntoTarget(nullptr));
    EXPECT_TRUE(LastTransferResult.Cancelled);
    EXPECT_EQ(Projects(), std::vector<int32_t>{Own});
    EXPECT_EQ(CurrentLogbookNumber, Own);
}

TEST_F(TTransferTest, AFileWithoutQsosLeavesNoEmptyLogbook) {
    // An import without QSOs also returns true. The target created for it is removed again, which
    // shows as LogbooksRemoved 1 and TargetNumber -1.
    ASSERT_TRUE(Import("<EOH>\n"));
    EXPECT_EQ(Projects(), std::vector<int32_t>{Own});
    EXPECT_EQ(LastTransferResult.Tally.LogbooksRemoved, 1);
    EXPECT_EQ(LastTransferResult.TargetNumber, -1);
    // Number 2 goes to the temporary project, so 3 is the one the removed target would have had.
    EXPECT_FALSE(OsFileExists(Dir.File("LB300003.DAT")));
}

TEST_F(TTransferTest, CallListDataAndNotesAreKeptPerHomeCall) {
    ASSERT_TRUE(Import(std::string("<EOH>") +
                       "<CALL:7>DL1AB/P<QSO_DATE:8>20240115<TIME_ON:6>100000<DIG:4>1234<QSL_VIA:5>DL9XX"
                       "<CALLNOTIZ:10>old friend<EOR>"
                       "<CALL:4>K1AB<QSO_DATE:8>20240116<TIME_ON:6>120500<EOR>"));
    ASSERT_TRUE(OpenCallListFile());
    std::string calls;
    CallListFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        // The calls are joined with a separator so that one comparison checks both which entries
        // exist and how many.
        calls += GetShortStr(CallListBuffer->Callsign, 14) + "|";
        CallListFile->ReadNext(1);
    }
    EXPECT_EQ(calls, "DL1AB|") << "K1AB brought no call-list data";
    // Data that came in with DL1AB/P is looked up under DL1AB. The key is padded to its fixed
    // width of 10.
    CallListFile->ReadFind(1, PadStr("DL1AB", 10));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ListExtraFieldGet(1), "1234");
    EXPECT_EQ(ListExtraFieldGet(16), "DL9XX");
    CloseCallListFile();
    ASSERT_TRUE(OpenCallNoteFile());
    EXPECT_EQ(CallNoteFile->RecordCount(), 1);
    CallNoteFile->ReadFind(1, PadStr("DL1AB", 10));
    ASSERT_EQ(DbShellStatus, 0);
    // Eleven bytes are compared: the ten characters of the note and the \x1A that ends the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(CallNoteBuffer->NoteText), 11), "old friend\x1A");
    CloseCallNoteFile();
}

// A logbook of the earlier product's 2000 format, picked as such, arrives as an own-format logbook
// with every QSO, and the old file is left as it was.
TEST_F(TTransferTest, AnOlderFormatLogbookArrivesWithEveryQso) {
    TCatalogueFile entry = Zalix2000LogbookCatalogue();
    // The file does not exist yet, so the catalogue entry must allow it to be created here.
    entry.OpenOnly = false;
    TDbFile* file = nullptr;
    void* buffer = nullptr;
    ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, "ALT2000", "ALT2000.DAT"));
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        file->ClearRecord();
        auto* record = static_cast<uint8_t*>(buffer);
        // The digit repeats after 9 and the last letter after 26, so the 40 calls are all
        // different: i = 0 gives DL1ABA, i = 39 gives DL4ABN. No two QSOs can be taken for
        // duplicates.
        const std::string call = "DL" + std::to_string(i % 9 + 1) + "AB" + std::string(1, char('A' + i % 26));
        // Text fields are a length byte followed by the characters, here the call at offset 4 and
        // the mode at 71.
        record[4] = static_cast<uint8_t>(call.size());
        std::memcpy(record + 5, call.data(), call.size());
        const int32_t day = 45000 + i;
        // Seconds since midnight: 3600 arrives as 01:00:00, and 3600 + 39 as 01:00:39.
        const int32_t seconds = 3600 + i;
        std::memcpy(record + 40, &day, 4);
        std::memcpy(record + 44, &seconds, 4);
        DoubleToReal48(14.025, record + 52);
        record[71] = 2;
        std::memcpy(record + 72, "CW", 2);
        record[168] = 'J';
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << call;
    }
    // The file is released before its bytes are taken, so that the comparison at the end starts
    // from the finished file.
    ReleaseDataFile(file, buffer, 293);
    const std::string before = ReadBytes(Dir.File("ALT2000.DAT"));

    Responder.AnswerModal(iwFileKnown);
    Responder.AnswerFile(Dir.File("ALT2000.DAT"));
    // The callback runs while the format dialog is open and selects the option by its text before
    // the dialog is closed with OK.
    Responder.AnswerModal(mrOk, [] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* option = qobject_cast<QRadioButton*>(widget); option && option->text() == "Zalix 2000")
                option->setChecked(true);
    });
    ASSERT_TRUE(ImportLogbookIntoTarget(nullptr));
    const int32_t target = LastTransferResult.TargetNumber;
    // -1 means that no target was left, so the number is checked before it is used to open a
    // logbook.
    ASSERT_GE(target, 0);
    const std::vector<TQso> qsos = Qsos(target, {2, 1, 44, 16, 13});
    ASSERT_EQ(qsos.size(), static_cast<size_t>(count));
    EXPECT_EQ(qsos[0].at(2), "DL1ABA");
    EXPECT_EQ(qsos[0].at(44), "01:00:00");
    EXPECT_EQ(qsos[39].at(44), "01:00:39");
    EXPECT_EQ(qsos[0].at(16), "CW");
    EXPECT_EQ(qsos[0].at(13), "J");
    EXPECT_EQ(LastTransferResult.Tally.QsosAdded, count);
    EXPECT_TRUE(LastTransferResult.Tally.Ok());
    EXPECT_EQ(Projects().size(), 2u) << "the temporary project is deleted";
    EXPECT_EQ(ReadBytes(Dir.File("ALT2000.DAT")), before) << "the old logbook is only read";
    EXPECT_FALSE(OsFileExists(Dir.File("QVIMPALT.DAT"))) << "the working copy is removed";
}

} // namespace
