// The contest loggers reached the operator's way: the main window's "Contestlogs", the contest chooser,
// the module window of the contest and its configuration lead to the logging window, where QSOs are
// typed, saved and changed. The contest log is read back from its files after the program's end.
#include "contest/contestlogwin.h"
#include "contest/vhflog.h"
#include "engine/dbwrites.h"
#include "platform/vcl/printers.h"
#include "tests/roads/contest_road_fixture.h"
#include "tests/support/crash_disk.h"
#include "tests/support/fulldisk_sweep.h"
#include "tests/support/pdf_text.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QRadioButton>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string NotSaved = "Das QSO konnte nicht gespeichert werden.";

// ---- the VHF/UHF logger ----

struct TVhfTyped {
    std::string Call, RstSent, RstRcvd, NrRcvd, Locator, Dok, Mode, Date, Time;
};

// The entry line of the VHF/UHF window, typed field by field in its order with Enter between them.
void TypeVhfEntry(TContestLogVHF& w, const TVhfTyped& q) {
    const std::pair<TkdEdit*, const std::string*> fields[] = {
        {&w.eCall, &q.Call},  {&w.eRSTs, &q.RstSent}, {&w.eNrs, nullptr}, {&w.eRSTr, &q.RstRcvd},
        {&w.eNrr, &q.NrRcvd}, {&w.eLoc, &q.Locator},  {&w.eDOK, &q.Dok},  {&w.eMode, &q.Mode},
        {&w.eDatum, &q.Date}, {&w.eUTC, &q.Time}};
    for (const auto& [edit, text] : fields) {
        EXPECT_TRUE(edit->Focused()) << edit->Name();
        if (text != nullptr) {
            QTest::keyClick(edit->Handle(), Qt::Key_End);
            QTest::keyClick(edit->Handle(), Qt::Key_Home, Qt::ShiftModifier);
            if (text->empty())
                QTest::keyClick(edit->Handle(), Qt::Key_Delete);
            else
                QTest::keyClicks(edit->Handle(), QString::fromLatin1(text->c_str()));
        }
        if (edit != &w.eUTC) QTest::keyClick(edit->Handle(), Qt::Key_Return);
        QApplication::processEvents();
    }
}

class TVhfRoadTest : public TContestRoadTest {
protected:
    void SetUp() override {
        TContestRoadTest::SetUp();
        if (HasFatalFailure()) return;
        LogNumber = SeedContestLog(0, "UKW-Aktivitaet", [](TContestHeaderRec& h) {
            SetFieldStr(h.OwnLocator, "JO33PI");
            SetFieldStr(h.BandText, "2m");
            h.PointsPerKm = 1;
            h.SingleOp = 255;
        });
    }

    // The QSO file of the log is on a drive that went away: the engine closed the file to make room
    // for others, and opening it again finds no path; the operator declines each retry.
    void LoseTheDrive(int declines) {
        ContestLogFile->CloseFileBlock();
        const std::string file = ContestQsoFileName(LogNumber);
        OsSetFaultHook([file](TOsCall call, int32_t, const std::string& path) -> uint32_t {
            return call == TOsCall::Open && path.find(file) != std::string::npos ? OsErrPathNotFound : 0u;
        });
        for (int i = 0; i < declines; ++i)
            Responder.AnswerButton("&Nein");
    }

    int32_t LogNumber = 0;
};

TEST_F(TVhfRoadTest, EmptyEntriesAreNotStoredAndAFailedSaveKeepsTheEntry) {
    StartProgram();
    const TVhfTyped first{"DK2AB", "59", "57", "012", "JO31NK", "N05", "SSB", "03.10.2026", "14:05"};
    const TVhfTyped second{"OK1KHL", "599", "579", "044", "JN79US", "", "CW", "03.10.2026", "14:07"};
    std::vector<std::string> shownAfterFailure;
    size_t questionsBefore = 0;
    OpenContestLog("UKW- ContestLog", [&] {
        ASSERT_NE(ContestLogVHFWindow, nullptr);
        TContestLogVHF& w = *ContestLogVHFWindow;
        PutOnScreen(w, w.eCall);

        // F10 on the empty entry line, and again after Clear [F12]: nothing is stored.
        Key(w.eCall, Qt::Key_F10);
        Key(w.eCall, Qt::Key_F12);
        Key(w.eCall, Qt::Key_F10);
        EXPECT_EQ(w.lNummerWert.Caption(), "     1");

        TypeVhfEntry(w, first);
        Key(w.eUTC, Qt::Key_F10);
        EXPECT_EQ(w.eCall.Text(), "");
        EXPECT_EQ(w.lNummerWert.Caption(), "     2");

        // The second QSO's save fails: the message, and the entry is still there to save again.
        TypeVhfEntry(w, second);
        questionsBefore = Responder.Texts().size();
        LoseTheDrive(11);
        Responder.AnswerButton("OK");
        Key(w.eUTC, Qt::Key_F10);
        OsSetFaultHook(nullptr);
        shownAfterFailure = {w.eCall.Text(), w.eRSTs.Text(), w.eRSTr.Text(),  w.eNrr.Text(), w.eLoc.Text(),
                             w.eDOK.Text(),  w.eMode.Text(), w.eDatum.Text(), w.eUTC.Text()};
        // The drive is back: F10 once more stores it.
        Key(w.eCall, Qt::Key_F10);
        EXPECT_EQ(w.eCall.Text(), "");
        Key(w.eCall, Qt::Key_F10);
        Click(w.btnSchliessen);
    });
    ASSERT_GT(Responder.Texts().size(), questionsBefore);
    EXPECT_EQ(Responder.Texts().back(), NotSaved);
    const std::vector<std::string> typed = {second.Call,   second.RstSent, second.RstRcvd,
                                            second.NrRcvd, second.Locator, second.Dok,
                                            second.Mode,   second.Date,    second.Time};
    EXPECT_EQ(shownAfterFailure, typed);

    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    ASSERT_EQ(log.size(), 2u);
    const std::vector<TContestRoadQso> expected = {
        {0, "DK2AB", "03.10.2026", "14:05:00", "59 -001", "57 -012", "SSB", "JO31NK", "N05", "Germany"},
        {0, "OK1KHL", "03.10.2026", "14:07:00", "599-002", "579-044", "CW", "JN79US", "", "Czech Republic"}};
    EXPECT_EQ(RoadQsos(log), expected);
    EXPECT_EQ(+log[0].QsoNumber, 1);
    EXPECT_EQ(+log[1].QsoNumber, 2);
}

// The operator moves through the entry line with Enter and types the reports straight in: the sent
// report into its empty field, the received report over the proposed "59". The QSOs hold what was
// typed.
TEST_F(TVhfRoadTest, ReportsTypedStraightIntoTheirFieldsAreStored) {
    struct TCase {
        std::string Call, SentTyped, RcvdTyped, NrRcvd, Locator, Sent, Rcvd;
    };
    const TCase cases[] = {{"DK2AB", "57", "", "012", "JO31NK", "57 -001", "59 -012"},
                           {"OK1KHL", "599", "579", "044", "JN79US", "599-002", "579-044"},
                           {"DJ5XY", "5", "57", "3", "JO40AA", "5  -003", "57 -3"}};
    StartProgram();
    OpenContestLog("UKW- ContestLog", [&] {
        ASSERT_NE(ContestLogVHFWindow, nullptr);
        TContestLogVHF& w = *ContestLogVHFWindow;
        PutOnScreen(w, w.eCall);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Call);
            ASSERT_TRUE(w.eCall.Focused());
            const std::pair<TkdEdit*, const std::string*> typed[] = {
                {&w.eCall, &c.Call}, {&w.eRSTs, &c.SentTyped}, {&w.eNrs, nullptr},
                {&w.eRSTr, &c.RcvdTyped}, {&w.eNrr, &c.NrRcvd}, {&w.eLoc, &c.Locator}};
            for (const auto& [field, text] : typed) {
                EXPECT_TRUE(field->Focused()) << field->Name();
                if (text != nullptr) Type(*field, *text);
                Key(*field, Qt::Key_Return);
            }
            Key(w.eDOK, Qt::Key_F10);
        }
        Click(w.btnSchliessen);
    });
    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(FieldStr(log[i].Call), cases[i].Call);
        EXPECT_EQ(FieldStr(log[i].SentExchTail), cases[i].Sent) << cases[i].Call;
        EXPECT_EQ(FieldStr(log[i].RcvdExchTail), cases[i].Rcvd) << cases[i].Call;
    }
}

// The received report proposed as "59" is typed over however the operator enters its field: by Tab,
// by Enter or by a click. The QSOs hold what was typed, never the proposal with the typed digits
// behind it.
TEST_F(TVhfRoadTest, TheProposedReceivedReportIsTypedOverHoweverItsFieldIsEntered) {
    enum class TWayIn { Tab, Enter, Click };
    struct TCase {
        const char* Way;
        TWayIn In;
        std::string Call, Typed, Stored;
    };
    const TCase cases[] = {{"Tab", TWayIn::Tab, "DK2AB", "579", "579-012"},
                           {"Enter", TWayIn::Enter, "OK1KHL", "579", "579-012"},
                           {"click", TWayIn::Click, "DJ5XY", "579", "579-012"},
                           {"click, two digits", TWayIn::Click, "DL1AA", "57", "57 -012"}};
    StartProgram();
    OpenContestLog("UKW- ContestLog", [&] {
        ASSERT_NE(ContestLogVHFWindow, nullptr);
        TContestLogVHF& w = *ContestLogVHFWindow;
        PutOnScreen(w, w.eCall);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Way);
            ASSERT_TRUE(w.eCall.Focused());
            Type(w.eCall, c.Call);
            Key(w.eCall, Qt::Key_Return);
            Type(w.eRSTs, "59");
            Key(w.eRSTs, Qt::Key_Return);
            ASSERT_TRUE(w.eNrs.Focused());
            switch (c.In) {
            case TWayIn::Tab:
                Key(w.eNrs, Qt::Key_Tab);
                break;
            case TWayIn::Enter:
                Key(w.eNrs, Qt::Key_Return);
                break;
            case TWayIn::Click:
                Click(w.eRSTr);
                break;
            }
            ASSERT_TRUE(w.eRSTr.Focused());
            EXPECT_EQ(w.eRSTr.Text(), "59");
            Type(w.eRSTr, c.Typed);
            EXPECT_EQ(w.eRSTr.Text(), c.Typed);
            Key(w.eRSTr, Qt::Key_Return);
            Type(w.eNrr, "012");
            Key(w.eNrr, Qt::Key_F10);
        }
        Click(w.btnSchliessen);
    });
    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(FieldStr(log[i].RcvdExchTail), cases[i].Stored) << cases[i].Way;
}

// The log is printed from the configuration after logging: each QSO's row shows the reports the
// logger stored, beside its call, as the list on screen does.
TEST_F(TVhfRoadTest, PrintedLogShowsTheStoredReports) {
    const TVhfTyped qsos[] = {{"DK2AB", "59", "57", "012", "JO31NK", "N05", "SSB", "03.10.2026", "14:05"},
                              {"OK1KHL", "599", "579", "044", "JN79US", "", "CW", "03.10.2026", "14:07"}};
    const std::string pdf = Dir.Path() + "ukw.pdf";
    StartProgram();
    InModuleWindow("UKW- ContestLog", [&] {
        Responder.AnswerModal(mrOk, [] { PressInConfiguration("Contest starten"); });
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(ContestLogVHFWindow, nullptr);
            TContestLogVHF& w = *ContestLogVHFWindow;
            PutOnScreen(w, w.eCall);
            for (const TVhfTyped& q : qsos) {
                TypeVhfEntry(w, q);
                Key(w.eUTC, Qt::Key_F10);
            }
            // The configuration shown again prints the log.
            Responder.AnswerModal(mrCancel, [&] {
                Printer().SetOutputFileName(pdf);
                Responder.AnswerModal(mrOk); // the printer chosen
                PressInConfiguration("Drucken");
            });
            Click(w.btnSchliessen);
        });
        Click(ContestBrowWindow->btnStarten);
    });
    Printer().SetOutputFileName("");
    const std::string printed = PdfText(pdf);
    const std::pair<const char*, const char*> reports[] = {{"59 -001", "57 -012"}, {"599-002", "579-044"}};
    for (size_t i = 0; i < std::size(qsos); ++i) {
        const std::vector<std::string> rows = LinesWith(printed, qsos[i].Call);
        ASSERT_EQ(rows.size(), 1u) << qsos[i].Call << "\n" << printed;
        EXPECT_NE(rows[0].find(std::string(reports[i].first) + " " + reports[i].second), std::string::npos)
            << rows[0];
    }
    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(FieldStr(log[1].SentExchTail), "599-002");
}

// The disk fills at every write of a QSO's save in turn: the save says so and names the data folder,
// the entry keeps what was typed, F10 stores it once there is room, and the QSO stored before stays.
TEST_F(TVhfRoadTest, AFullDiskAtAnyWriteOfTheSaveKeepsTheEntry) {
    const TVhfTyped first{"DK2AB", "59", "57", "012", "JO31NK", "N05", "SSB", "03.10.2026", "14:05"};
    const TVhfTyped second{"OK1KHL", "599", "579", "044", "JN79US", "", "CW", "03.10.2026", "14:07"};
    const TDirImage start = ReadDirImage(Dir.Path());
    const int runs = SweepFullDisk([&](int k) {
        WriteDirImage(Dir.Path(), start);
        TNoteTaker notes;
        bool filled = false;
        StartProgram();
        OpenContestLog("UKW- ContestLog", [&] {
            ASSERT_NE(ContestLogVHFWindow, nullptr);
            TContestLogVHF& w = *ContestLogVHFWindow;
            PutOnScreen(w, w.eCall);
            TypeVhfEntry(w, first);
            Key(w.eUTC, Qt::Key_F10);
            TypeVhfEntry(w, second);
            {
                TDiskFullFrom disk(k);
                Key(w.eUTC, Qt::Key_F10);
                filled = disk.Filled();
            }
            if (w.eCall.Text() == second.Call) {
                EXPECT_TRUE(notes.Said(NotSaved)) << notes.Joined();
                EXPECT_EQ(w.eLoc.Text(), second.Locator) << "the entry keeps what was typed";
                Key(w.eCall, Qt::Key_F10);
            }
            EXPECT_EQ(w.eCall.Text(), "");
            Click(w.btnSchliessen);
        });
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        if (filled) {
            EXPECT_TRUE(notes.Said("kein Platz mehr (" + Dir.Path() + ")")) << notes.Joined();
        }
        EXPECT_FALSE(DbNoRoomNoted()) << "a write the disk refused was never told: " << notes.Joined();
        ClearDbNoRoom();
        const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
        std::vector<std::string> calls;
        for (const TContestRoadQso& q : RoadQsos(log))
            calls.push_back(q.Call);
        EXPECT_EQ(calls, (std::vector<std::string>{first.Call, second.Call}));
        return filled;
    });
    EXPECT_GT(runs, 0);
}

// The road: a QSO saved with F10 while date and UTC are empty, one whose date and then time
// are typed as no date and no time, the log copied "in Haupt-Log kopieren". The contest log and the
// station log hold every copied QSO with its date and time; a QSO an older version stored without a
// date stays in the contest log and is named instead of copied. The list draws in a fixed-width font.
TEST_F(TVhfRoadTest, EmptyDateAndTimeAreTheSavesAndTheCopyWritesNoQsoWithoutDate) {
    Prepare([&] {
        // What an older version stored: a QSO without date and time.
        ASSERT_TRUE(OpenContestQsoFile(LogNumber));
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, "DF3OLD");
        SetFieldStr(q.Mode, "SSB");
        SetFieldStr(q.SentExchTail, "59 -001");
        SetFieldStr(q.RcvdExchTail, "59 -007");
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseContestQsoFile();
    });
    StartProgram();
    TDayNumber today = BadDayNumber;
    TTimeOfDay before = -1, after = -1;
    std::vector<std::string> refusedShown;
    bool fixedPitch = false;
    size_t textsBeforeCopy = 0;
    InModuleWindow("UKW- ContestLog", [&] {
        Responder.AnswerModal(mrOk, [] { PressInConfiguration("Contest starten"); });
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(ContestLogVHFWindow, nullptr);
            TContestLogVHF& w = *ContestLogVHFWindow;
            PutOnScreen(w, w.eCall);
            EXPECT_EQ(w.lNummerWert.Caption(), "     2");
            fixedPitch = QFontInfo(w.Brow.Grid.Font().ToQFont()).fixedPitch();

            // DL1AAA, Tab, 59, F10: date and UTC left empty.
            Type(w.eCall, "DL1AAA");
            Key(w.eCall, Qt::Key_Tab);
            EXPECT_TRUE(w.eRSTs.Focused());
            Type(w.eRSTs, "59");
            today = UtcTodayDayNumber();
            before = UtcNowSeconds();
            Key(w.eRSTs, Qt::Key_F10);
            after = UtcNowSeconds();
            EXPECT_EQ(w.eCall.Text(), "");
            EXPECT_EQ(w.lNummerWert.Caption(), "     3");

            // OK1KHL: a date that is none, F10 in the field; then a time that is none.
            Type(w.eCall, "OK1KHL");
            Key(w.eCall, Qt::Key_Tab);
            Type(w.eRSTs, "59");
            TypeOver(w.eDatum, "31022025");
            Responder.AnswerButton("OK");
            Key(w.eDatum, Qt::Key_F10);
            refusedShown.push_back(w.eCall.Text() + " " + w.eDatum.Text() + (w.eDatum.Focused() ? " focused" : ""));
            TypeOver(w.eDatum, "03.10.2026");
            TypeOver(w.eUTC, "2561");
            Responder.AnswerButton("OK");
            Key(w.eUTC, Qt::Key_F10);
            refusedShown.push_back(w.eCall.Text() + " " + w.eUTC.Text() + (w.eUTC.Focused() ? " focused" : ""));
            TypeOver(w.eUTC, "1407");
            Key(w.eUTC, Qt::Key_F10);
            EXPECT_EQ(w.eCall.Text(), "");
            Responder.AnswerModal(mrCancel, [] { PressInConfiguration("Beenden"); });
            Click(w.btnSchliessen);
        });
        Click(ContestBrowWindow->btnStarten);

        // "in Haupt-Log kopieren": all QSOs, the whole reports; the reconciliation skipped.
        textsBeforeCopy = Responder.Texts().size();
        Responder.AnswerButton("&Ja");
        Responder.AnswerButton("&Nein");
        Responder.AnswerButton("OK");
        Responder.AnswerModal(mrCancel);
        Click(ContestBrowWindow->btnKopie);
    });
    EXPECT_TRUE(fixedPitch) << "the list's columns are lined up with blanks";
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_GE(texts.size(), textsBeforeCopy + 3);
    EXPECT_EQ(texts[textsBeforeCopy - 2], "Ung\xFCltiges Datum: 31022025");
    EXPECT_EQ(texts[textsBeforeCopy - 1], "Ung\xFCltige Zeit: 2561");
    EXPECT_EQ(refusedShown, (std::vector<std::string>{"OK1KHL 31022025 focused", "OK1KHL 2561 focused"}));
    EXPECT_EQ(texts[textsBeforeCopy + 2],
              "     2 QSOs kopiert\n     1 QSOs ohne Datum wurden nicht kopiert; bitte im Contest-Log das "
              "Datum eintragen.");

    // The contest log: the saved QSO dated and timed by its save, the old one as it was.
    const std::vector<TContestQsoRec> log = ReadBackContestLog(LogNumber);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(FieldStr(log[0].Call), "DF3OLD");
    EXPECT_EQ(+log[0].QsoDate, 0);
    EXPECT_EQ(FieldStr(log[1].Call), "DL1AAA");
    EXPECT_EQ(+log[1].QsoDate, today);
    EXPECT_GE(+log[1].QsoTime, before);
    if (after >= before) {
        EXPECT_LE(+log[1].QsoTime, after); // no midnight in between
    }
    EXPECT_EQ(FieldStr(log[1].SentExchTail), "59 -002");
    EXPECT_EQ(RoadQso(log[2]).Date, "03.10.2026");
    EXPECT_EQ(RoadQso(log[2]).Time, "14:07:00");

    // The station log: both copied with their date and time, nothing without a date.
    const std::vector<TRoadQso> expected = {
        {"DL1AAA", FormatDatePicture("dd.mm.yyyy", today), FormatTimePicture("hh:mm:ss", log[1].QsoTime), ""},
        {"OK1KHL", "03.10.2026", "14:07:00", ""}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// ---- a new log on a full disk ----

// The disk fills at every write of a new VHF/UHF, WAG, Christmas or general log's first save in turn:
// "Neu" in the module window, the configuration filled in, "Beenden". The program lives and says that the
// disk is full and where, never that the log might be there already; "Beenden" once there is room stores the
// log once, and the log stored before stays.
TEST_F(TContestRoadTest, ANewLogOnAFullDiskSaysSoAndIsStoredOnceThereIsRoom) {
    struct TCase {
        std::string Choice;
        ContestCode Code;
        std::vector<std::pair<std::string, std::string>> Typed; // caption of the field, text
        bool ChooseCategory;                                    // the first "Teilnahmeart" clicked
    };
    const TCase cases[] = {
        {"UKW- ContestLog", 0, {{"Contestname:", "UKW Test"}}, false},
        {"WAG-ContestLog", 'W', {{"Contestname:", "WAG Test"}, {"DOK", "I05"}}, false},
        {"DARC-Weihnachtswettbewerb", 'X', {{"Contestname:", "XMAS Test"}}, false},
        {"Nordsee - Kurzwellenaktivit\xE4tstag", 'I', {{"Contestname:", "Nordsee Test"}}, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Choice);
        const std::string name = c.Typed[0].second;
        SeedContestLog(c.Code, "Vorher", [](TContestHeaderRec&) {});
        const TDirImage start = ReadDirImage(Dir.Path());
        const int runs = SweepFullDisk([&](int k) {
            WriteDirImage(Dir.Path(), start);
            TNoteTaker notes;
            bool filled = false;
            StartProgram();
            InModuleWindow(c.Choice, [&] {
                Responder.AnswerModal(mrCancel, [&] {
                    QWidget* configuration = OpenConfiguration();
                    ASSERT_NE(configuration, nullptr);
                    for (const auto& [caption, text] : c.Typed) {
                        QLineEdit* field = FieldBeside(configuration, caption);
                        ASSERT_NE(field, nullptr);
                        ClickWidget(field);
                        QTest::keyClicks(field, QString::fromLatin1(text.c_str()));
                    }
                    if (c.ChooseCategory) {
                        QRadioButton* first = nullptr;
                        for (QGroupBox* group : configuration->findChildren<QGroupBox*>())
                            if (group->title().startsWith("Teilnahmeart") && first == nullptr)
                                first = group->findChild<QRadioButton*>();
                        ASSERT_NE(first, nullptr);
                        // On its round button: the wide item takes no click beyond its text.
                        QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier,
                                          QPoint(6, first->height() / 2));
                        QApplication::processEvents();
                    }
                    QPushButton* ok = ButtonIn(configuration, "Beenden");
                    ASSERT_NE(ok, nullptr);
                    {
                        TDiskFullFrom disk(k);
                        ClickWidget(ok);
                        filled = disk.Filled();
                    }
                    // Room again: the form is still open and its "Beenden" stores the log.
                    if (filled) ClickWidget(ok);
                    configuration->hide();
                });
                Click(ContestBrowWindow->btnNeu);
            });
            EXPECT_TRUE(Ends.empty()) << "the program would have ended";
            if (filled) {
                EXPECT_TRUE(notes.Said("kein Platz mehr (" + Dir.Path() + ")")) << notes.Joined();
                EXPECT_FALSE(notes.Said("Datensatz evtl. schon vorhanden")) << notes.Joined();
            }
            EXPECT_FALSE(DbNoRoomNoted()) << "a write the disk refused was never told: " << notes.Joined();
            ClearDbNoRoom();
            EndProgram();
            std::vector<std::string> logs;
            Prepare([&] {
                ASSERT_TRUE(OpenContestHeaderFile());
                for (ContestHeaderFile->ReadFirst(3); DbShellStatus == 0; ContestHeaderFile->ReadNext(3))
                    if (ContestHeaderRec().ContestCode == c.Code)
                        logs.push_back(FieldStr(ContestHeaderRec().LogName));
                CloseContestHeaderFile();
            });
            EXPECT_EQ(logs, (std::vector<std::string>{"Vorher", name})) << notes.Joined();
            return filled;
        });
        EXPECT_GT(runs, 0);
    }
}

// ---- the general contest logger ----

// "in Haupt-Log kopieren" twice: the first run copies the QSO and runs the reconciliation; the second
// finds nothing left to copy, says so and does not open the reconciliation. The logbook holds the QSO
// once.
TEST_F(TVhfRoadTest, CopyingAgainWithNothingLeftSaysSoAndOpensNoReconciliation) {
    Prepare([&] {
        ASSERT_TRUE(OpenContestQsoFile(LogNumber));
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, "DK2AB");
        SetFieldStr(q.Mode, "SSB");
        q.QsoDate = EncodeDayNumber(3, 10, 2026);
        q.QsoTime = 14 * 3600 + 5 * 60;
        SetFieldStr(q.SentExchTail, "59 -001");
        SetFieldStr(q.RcvdExchTail, "57 -012");
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseContestQsoFile();
    });
    StartProgram();
    size_t before = 0;
    InModuleWindow("UKW- ContestLog", [&] {
        Responder.AnswerButton("&Ja");
        Responder.AnswerButton("&Nein");
        Responder.AnswerButton("OK");
        Responder.AnswerModal(mrCancel); // the reconciliation of the first copy
        Click(ContestBrowWindow->btnKopie);
        before = Responder.Texts().size();
        Responder.AnswerButton("&Ja");
        Responder.AnswerButton("&Nein");
        Responder.AnswerButton("OK");
        // No reconciliation is scripted: one that opens fails the road as an unexpected window.
        Click(ContestBrowWindow->btnKopie);
    });
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_EQ(texts.size(), before + 3);
    EXPECT_EQ(texts[before - 1], "     1 QSOs kopiert");
    EXPECT_EQ(texts.back(),
              "     0 QSOs kopiert\n     1 QSOs standen schon im Logbuch und wurden nicht noch einmal "
              "kopiert.\nEs wurde nichts kopiert; der Datenabgleich wird nicht gestartet.");
    const std::vector<TRoadQso> logbook = ReadBackLogbook();
    ASSERT_EQ(logbook.size(), 1u);
    EXPECT_EQ(logbook[0].Call, "DK2AB");
}

TEST_F(TStdRoadTest, ChangingOnlyTheNameKeepsEveryOtherFieldAndThePlace) {
    const std::vector<TStdTyped> typed = {
        {"DK1AA", "I01", "Anna", "Leer", "03.10.2026", "08:00:05"},
        {"DL2BB", "I02", "Bernd", "Aurich", "03.10.2026", "08:00:41"},
        {"DJ3CC", "I03", "Carl", "Norden", "03.10.2026", "08:01:12"},
        {"DK4DD", "I04", "Dirk", "Leer", "03.10.2026", "08:01:30"},
        {"DK5EE", "I06", "Eva", "Wittmund", "03.10.2026", "08:02:02"},
        {"DL6FF", "I07", "Frank", "Jever", "03.10.2026", "08:02:20"},
        {"DJ7GG", "I08", "Gerd", "Esens", "03.10.2026", "08:03:10"},
        {"DK8HH", "I09", "Heike", "Weener", "03.10.2026", "08:03:25"},
        {"DL9II", "I10", "Ingo", "Papenburg", "03.10.2026", "08:03:55"},
        {"DJ0JJ", "I11", "Jan", "Emden", "03.10.2026", "08:04:30"},
    };
    const std::vector<TContestQsoRec> logged = LogStdQsos(typed);
    ASSERT_EQ(logged.size(), typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        EXPECT_EQ(+logged[i].Serial, static_cast<int32_t>(i + 1));
        EXPECT_EQ(FieldStr(logged[i].Call), typed[i].Call);
        EXPECT_EQ(RoadQso(logged[i]).Time, typed[i].Time);
    }

    // The next day's session: QSO 9 opened from the list, only its name changed.
    InLoggingWindow(Choice, ContestLogStdWindow, [&](TContestLogStd& w) {
        const int row = RowOfCall(w.Brow.Grid, "DL9II");
        ASSERT_GE(row, 0);
        Responder.AnswerModal(mrOk, [] { ChangeNameInDialog("Ingo", "Ingolf"); });
        ClickCell(w.Brow.Grid, 1, row);
        DoubleClickCell(w.Brow.Grid, 1, row);
    });
    ExpectOnlyTheNameChanged(logged, ReadBackContestLog(LogNumber), 8, "Ingolf;Papenburg");
}

} // namespace
