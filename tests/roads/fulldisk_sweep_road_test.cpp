// The disk fills at every write of the operator's everyday roads in turn, as the crash simulator cuts
// them at every step: the program lives, says that the disk has no room and names its folder, never
// says that what it did not write was done, keeps what the operator typed or chose, stores it once
// there is room again, and loses nothing stored before.
#include "engine/dbwrites.h"
#include "engine/opstring.h"
#include "shell/einstellung.h"
#include "stats/statauswertung.h"
#include "stats/statistiken.h"
#include "tests/roads/entry_road_fixture.h"
#include "platform/os/osclock.h"
#include "tests/support/crash_disk.h"
#include "tests/support/fulldisk_sweep.h"
#include "tests/support/prefix_records.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const std::vector<TRoadQso> Stored = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                      {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
                                      {"G4ABC", "03.02.2024", "12:00:00", "John"}};

class TFullDiskSweepTest : public TEntryRoadFixture {
protected:
    // The data directory as every run of the sweep starts from it.
    void KeepStart() { Start = ReadDirImage(Dir.Path()); }

    // A run starts from the kept directory with no note taken.
    void Restart() {
        WriteDirImage(Dir.Path(), Start);
        Notes.Notes.clear();
    }

    // What every run shows: the program lives; when the disk filled, a note names the data folder and
    // every refused write was told; no note claims what the run did not do.
    void ExpectSaid(bool filled, const std::vector<std::string>& claims = {}) {
        EXPECT_TRUE(Ends.empty()) << "the program would have ended: " << Notes.Joined();
        if (filled) {
            EXPECT_TRUE(Notes.Said("kein Platz mehr (" + Dir.Path() + ")"))
                << "no note names the full disk: " << Notes.Joined();
        }
        EXPECT_FALSE(DbNoRoomNoted()) << "a write the disk refused was never told: " << Notes.Joined();
        ClearDbNoRoom();
        for (const std::string& claim : claims) {
            if (filled) {
                EXPECT_FALSE(Notes.Said(claim)) << "claimed: " << claim;
            }
        }
    }

    // The sweep of one road from the data directory as it is now: each run starts the program, walks
    // the road, which answers whether the disk filled, looks at what every run shows, then check reads
    // the files back.
    void SweepRoad(const std::function<bool(int k)>& road, const std::function<void()>& check) {
        KeepStart();
        const int runs = SweepFullDisk([&](int k) {
            Restart();
            StartProgram();
            const bool filled = road(k);
            ExpectSaid(filled);
            check();
            return filled;
        });
        EXPECT_GT(runs, 0);
    }

    int RowOf(TStringGrid& grid, const std::string& call) {
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                if (grid.Cells(c, r) == call) return r;
        return 0;
    }

    static int ColumnOf(TStringGrid& grid, const std::string& title) {
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cells(c, 0) == title) return c;
        return -1;
    }

    static void Retype(TkdEdit& field, const std::string& text) {
        Click(field);
        Key(field, Qt::Key_A, Qt::ControlModifier);
        Type(field, text);
    }

    TDirImage Start;
    TNoteTaker Notes;
};

} // namespace

// A new call and Tab, a name and F10: the call list's record and the QSO find no room at some write.
TEST_F(TFullDiskSweepTest, NewCallTabAndF10) {
    Seed(Stored);
    Prepare([] { AddEightEntityPrefixTable(); });
    SweepRoad(
        [&](int k) {
            bool filled = false;
            WalkEntry([&](TLogEingabeZX& w) {
                {
                    TDiskFullFrom disk(k);
                    Type(w.ecall, "DL7ABC");
                    Key(w.ecall, Qt::Key_Tab);
                    EXPECT_EQ(w.ecall.Text(), "DL7ABC") << "the entry keeps the call";
                    Retype(w.ename, "Klaus");
                    Key(w.ename, Qt::Key_F10);
                    filled = disk.Filled();
                }
                // Room again: a QSO the disk did not take is still in the entry, and F10 stores it.
                if (w.ecall.Text() == "DL7ABC") {
                    EXPECT_EQ(w.ename.Text(), "Klaus");
                    Click(w.ename);
                    Key(w.ename, Qt::Key_F10);
                }
                EXPECT_EQ(w.ecall.Text(), "") << "stored once there is room";
            });
            return filled;
        },
        [&] {
            const std::vector<TRoadQso> logged = ReadBackLogbook();
            EXPECT_EQ(logged.size(), Stored.size() + 1);
            if (logged.size() == Stored.size() + 1) {
                EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 3), Stored);
                EXPECT_EQ(logged[3].Call, "DL7ABC");
                EXPECT_EQ(logged[3].Name, "Klaus");
            }
        });
}

// A QSO of the lower list loaded, its name changed, F10.
TEST_F(TFullDiskSweepTest, ChangeWithF10) {
    Seed(Stored);
    SweepRoad(
        [&](int k) {
            bool filled = false;
            WalkEntry([&](TLogEingabeZX& w) {
                TStringGrid& grid = w.BrowLogbuch.Grid;
                const int row = RowOf(grid, "OE1AA");
                ASSERT_GT(row, 0);
                ClickCell(grid, grid.ColCount() - 1, row);
                DoubleClickCell(grid, grid.ColCount() - 1, row);
                ASSERT_TRUE(w.State.UpdateMode);
                Retype(w.ename, "Franz");
                {
                    TDiskFullFrom disk(k);
                    Key(w.ename, Qt::Key_F10);
                    filled = disk.Filled();
                }
                if (w.State.UpdateMode) {
                    EXPECT_EQ(w.ename.Text(), "Franz") << "the entry keeps the change";
                    Click(w.ename);
                    Key(w.ename, Qt::Key_F10);
                }
                EXPECT_FALSE(w.State.UpdateMode);
            });
            return filled;
        },
        [&] {
            std::vector<TRoadQso> expected = Stored;
            expected[1].Name = "Franz";
            EXPECT_EQ(ReadBackLogbook(), expected);
        });
}

// "Löschen" of the lower list on one QSO.
TEST_F(TFullDiskSweepTest, DeleteFromTheLowerList) {
    Seed(Stored);
    SweepRoad(
        [&](int k) {
            bool filled = false;
            WalkEntry([&](TLogEingabeZX& w) {
                TStringGrid& grid = w.BrowLogbuch.Grid;
                ClickCell(grid, grid.ColCount() - 1, RowOf(grid, "OE1AA"));
                {
                    TDiskFullFrom disk(k);
                    Responder.AnswerButton("&Ja"); // "QSO OE1AA löschen?"
                    Click(w.btnLogbuchLoeschen);
                    filled = disk.Filled();
                }
                if (const int row = RowOf(grid, "OE1AA"); row > 0) {
                    EXPECT_TRUE(Notes.Said("Das QSO konnte nicht gel\xF6scht werden.")) << Notes.Joined();
                    ClickCell(grid, grid.ColCount() - 1, row);
                    Responder.AnswerButton("&Ja");
                    Click(w.btnLogbuchLoeschen);
                }
            });
            return filled;
        },
        [&] {
            EXPECT_EQ(ReadBackLogbook(), (std::vector<TRoadQso>{Stored[0], Stored[2]}));
        });
}

// The net list ("Log & Runde"): a QSO joins the net with F10, "Abmelden" signs it off with its end
// time.
TEST_F(TFullDiskSweepTest, NetSignOff) {
    Seed(Stored);
    SweepRoad(
        [&](int k) {
            bool filled = false;
            WalkEntry([&](TLogEingabeZX& w) {
                PickFromList(w.comboUnten, 6);
                ASSERT_TRUE(w.paneluntenrechtsRunde.Visible());
                Type(w.ecall, "DL1NET");
                Key(w.ecall, Qt::Key_F10);
                ASSERT_EQ(w.lRundeEintraege.Caption(), "1");
                ClickCell(w.browRunde.Grid, 0, w.browRunde.Grid.FixedRows());
                {
                    TDiskFullFrom disk(k);
                    Click(w.btnRundeAbmelden);
                    filled = disk.Filled();
                }
                if (w.lRundeEintraege.Caption() != "0") {
                    EXPECT_TRUE(filled);
                    ClickCell(w.browRunde.Grid, 0, w.browRunde.Grid.FixedRows());
                    Click(w.btnRundeAbmelden);
                }
                EXPECT_EQ(w.lRundeEintraege.Caption(), "0");
            });
            return filled;
        },
        [&] {
            const std::vector<std::string> ends = ReadBackEach<std::string>([](std::string& end) {
                std::string call;
                GetQsoField(1, 2, 1, call);
                GetQsoField(1, 37, 1, end);
                end = call + (TrimWhite(end).empty() ? "" : ":end");
            });
            EXPECT_EQ(ends, (std::vector<std::string>{"DL1AAA", "OE1AA", "G4ABC", "DL1NET:end"}));
        });
}

// "alle abmelden" in the net list, the QSOs kept: the disk fills at some write of the first click; the
// operator closes the program, starts it again and, with room, clicks "alle abmelden" once more. An
// end time the first click stored stays as it was, and a participant left in the net with its end
// time stored was said to be so.
TEST_F(TFullDiskSweepTest, NetSignOffAll) {
    Seed(Stored);
    const auto clockAt = [](uint16_t hour) {
        OsSetClockOverride([hour] {
            TOsLocalTime t;
            t.Year = 2026;
            t.Month = 12;
            t.Day = 17;
            t.Hour = hour;
            t.Minute = 30;
            t.DayOfWeek = 4;
            return t;
        });
    };
    // Each QSO as its call and its end time.
    const auto ends = [&] {
        return ReadBackEach<std::pair<std::string, std::string>>([](std::pair<std::string, std::string>& q) {
            GetQsoField(1, 2, 1, q.first);
            GetQsoField(1, 37, 1, q.second);
            q.second = TrimWhite(q.second);
        });
    };
    const auto signOffAll = [&](TLogEingabeZX& w) {
        PickFromList(w.comboUnten, 6); // "Log & Runde"
        Responder.AnswerButton("&Ja"); // "Einträge im Log speichern?"
        Click(w.btnRundeAlleAbmelden);
    };
    KeepStart();
    const int runs = SweepFullDisk([&](int k) {
        Restart();
        clockAt(10);
        StartProgram();
        WalkEntry([&](TLogEingabeZX& w) {
            PickFromList(w.comboUnten, 6);
            ASSERT_TRUE(w.paneluntenrechtsRunde.Visible());
            for (const char* call : {"DL1NET", "DL2NET", "DL3NET"}) {
                Type(w.ecall, call);
                Key(w.ecall, Qt::Key_F10);
            }
            ASSERT_EQ(w.lRundeEintraege.Caption(), "3");
            Responder.AnswerButton("&Nein"); // "Runde abmelden?" at the close: the net stays
        });
        EndProgram();
        clockAt(11);
        bool filled = false;
        std::string left;
        StartProgram();
        WalkEntry([&](TLogEingabeZX& w) {
            TDiskFullFrom disk(k);
            signOffAll(w);
            filled = disk.Filled();
            left = w.lRundeEintraege.Caption();
            if (left != "0") Responder.AnswerButton("&Nein");
        });
        ExpectSaid(filled);
        const auto first = ends();
        if (left != "0") {
            EXPECT_TRUE(filled);
            int storedButLeft = 0;
            for (const auto& [call, end] : first)
                storedButLeft += call.find("NET") != std::string::npos && !end.empty();
            // The entries go in call order: the ones before the failure are out of the net. One with its
            // end time on disk but still in the net is told as such, or as a QSO whose saving failed.
            if (storedButLeft + std::stoi(left) > 3) {
                EXPECT_TRUE(Notes.Said("steht aber noch in der Runde") ||
                            Notes.Said("Das QSO konnte nicht gespeichert werden."))
                    << Notes.Joined();
            }
            clockAt(12);
            StartProgram();
            WalkEntry([&](TLogEingabeZX& w) {
                signOffAll(w);
                EXPECT_EQ(w.lRundeEintraege.Caption(), "0");
            });
        }
        const auto second = ends();
        EXPECT_EQ(second.size(), first.size());
        for (size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
            EXPECT_EQ(second[i].first, first[i].first);
            if (i < Stored.size()) {
                EXPECT_EQ(second[i].second, "") << second[i].first;
            } else if (!first[i].second.empty()) {
                EXPECT_EQ(second[i].second, first[i].second) << "signed off twice: " << second[i].first;
            } else {
                EXPECT_FALSE(second[i].second.empty()) << second[i].first;
            }
        }
        return filled;
    });
    OsSetClockOverride({});
    EXPECT_GT(runs, 0);
}

// The logbook list of the main window: "QSL erhalten" on one QSO. The list shows the mark as the
// logbook holds it, also when the disk refused only what came after the record itself.
TEST_F(TFullDiskSweepTest, QslReceivedInTheLogbookList) {
    Seed(Stored);
    const std::string notSaved = "Das QSO konnte nicht gespeichert werden.";
    SweepRoad(
        [&](int k) {
            bool filled = false;
            Click(Main->MenueLogOeffnen);
            TStringGrid& grid = Main->BrowLogbuch->Grid;
            const int row = RowOf(grid, "OE1AA");
            EXPECT_GT(row, 0);
            ClickCell(grid, 1, row);
            {
                TDiskFullFrom disk(k);
                Click(Main->btnLogbuchEingang);
                filled = disk.Filled();
            }
            const int column = ColumnOf(grid, "QSLr");
            EXPECT_GE(column, 0);
            if (column >= 0) {
                EXPECT_EQ(grid.Cells(column, RowOf(grid, "OE1AA")), Notes.Said(notSaved) ? "" : "J")
                    << Notes.Joined();
            }
            if (Notes.Said(notSaved)) {
                ClickCell(grid, 1, RowOf(grid, "OE1AA"));
                Click(Main->btnLogbuchEingang);
            }
            Click(Main->btnLogbuchEnde);
            return filled;
        },
        [&] {
            const std::vector<std::string> marks = ReadBackEach<std::string>([](std::string& mark) {
                std::string call;
                GetQsoField(1, 2, 1, call);
                GetQsoField(1, 12, 1, mark);
                mark = call + ":" + mark;
            });
            EXPECT_EQ(marks, (std::vector<std::string>{"DL1AAA:", "OE1AA:J", "G4ABC:"}));
            EXPECT_EQ(ReadBackLogbook(), Stored);
        });
}

// "Programm-Optionen", a new own call, "OK": the dialog stays open with the call until the disk
// takes it.
TEST_F(TFullDiskSweepTest, SettingsOk) {
    Seed(Stored);
    SweepRoad(
        [&](int k) {
            bool filled = false;
            Responder.AnswerModal(mrOk, [&] {
                ASSERT_NE(TEinstellung::Active, nullptr);
                TEinstellung& dialog = *TEinstellung::Active;
                dialog.Show();
                QApplication::processEvents();
                dialog.edtCall.SetText("DL2NEW");
                {
                    TDiskFullFrom disk(k);
                    Click(dialog.btnOK);
                    filled = disk.Filled();
                }
                if (dialog.ModalResult() != mrOk) {
                    EXPECT_TRUE(filled);
                    EXPECT_EQ(dialog.edtCall.Text(), "DL2NEW") << "the dialog keeps the operator's choice";
                    Click(dialog.btnOK);
                }
                EXPECT_EQ(dialog.ModalResult(), mrOk);
            });
            Click(Main->menueExtrasOptionen);
            return filled;
        },
        [&] {
            EndProgram();
            std::string own;
            Prepare([&] {
                ASSERT_TRUE(OpenSetupFile());
                SetupFile->ReadFirst(1);
                own = GetShortStr(SetupBuffer->OwnCall, 14);
                CloseSetupFile();
            });
            EXPECT_EQ(own, "DL2NEW");
            EXPECT_EQ(ReadBackLogbook(), Stored);
        });
}

namespace {

// Notes what a label says at each note shown, as the operator reads both at once.
class TLabelWhileTold final : public TResponder {
public:
    explicit TLabelWhileTold(const TLabel& label) : Label(label), Previous(InstallResponder(this)) {}
    ~TLabelWhileTold() override { InstallResponder(Previous); }
    TLabelWhileTold(const TLabelWhileTold&) = delete;
    TLabelWhileTold& operator=(const TLabelWhileTold&) = delete;

    int Message(const TMessageRequest& request) override {
        Captions.push_back(Label.Caption());
        return Previous->Message(request);
    }
    int Modal(const TModalRequest& request) override { return Previous->Modal(request); }
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        return Previous->FileDialog(request, fileName);
    }

    std::vector<std::string> Captions;

private:
    const TLabel& Label;
    TResponder* Previous;
};

} // namespace

// "Statistik neu aufbauen" in the statistics window.
TEST_F(TFullDiskSweepTest, StatisticsRebuild) {
    Seed(Stored);
    SweepRoad(
        [&](int k) {
            bool filled = false;
            Responder.AnswerModal(mrOk, [&] {
                auto* window = dynamic_cast<TStatistiken*>(CurrentStatisticsWindow);
                ASSERT_NE(window, nullptr);
                window->Show();
                QApplication::processEvents();
                ASSERT_TRUE(window->SAPBtn1.Visible());
                {
                    TLabelWhileTold told(window->lNeuaufbau);
                    TDiskFullFrom disk(k);
                    Click(window->SAPBtn1);
                    filled = disk.Filled();
                    for (const std::string& caption : told.Captions)
                        EXPECT_EQ(caption.find("neu aufgebaut"), std::string::npos) << "beside a refusal: " << caption;
                }
                if (filled) {
                    EXPECT_EQ(window->lNeuaufbau.Caption().find("neu aufgebaut"), std::string::npos)
                        << window->lNeuaufbau.Caption();
                }
                Click(window->SAPBtn1);
                EXPECT_EQ(window->lNeuaufbau.Caption(), "Statistik neu aufgebaut: 3 QSOs gez\xE4hlt");
                Click(window->MenueBeenden);
            });
            Click(Main->MenueLabelStatAll);
            return filled;
        },
        [&] {
            EXPECT_EQ(ReadBackLogbook(), Stored);
        });
}

// A start after a crash: the project file and the logbook are marked in use, so that the start
// rebuilds them, and the disk fills during the rebuilds or after them. The start says so and ends;
// nothing is lost, and the next start with room opens everything. A whole start has some 370 writes:
// the sweep runs in four interleaved parts.
class TFullDiskStartSweepTest : public TFullDiskSweepTest, public ::testing::WithParamInterface<int> {};

constexpr int StartSweepParts = 4;

TEST_P(TFullDiskStartSweepTest, StartAfterACrash) {
    Seed(Stored);
    for (const char* name : {"QV3PRO.DAT", "LB300001.DAT"}) {
        std::string bytes = ReadDirImage(Dir.Path()).at(name);
        ASSERT_GT(bytes.size(), 20u);
        bytes[20] = 1; // the in-use flag a killed program leaves
        WriteFile(name, bytes);
    }
    KeepStart();
    const int runs = SweepFullDisk([&](int k) {
        Restart();
        bool filled = false;
        bool started = false;
        bool told = false;
        {
            TDiskFullFrom disk(k);
            Main = std::make_unique<TqvHauptWin>();
            started = Main->StartSucceeded;
            filled = disk.Filled();
            told = !DbNoRoomNoted();
            // The program ends on the full disk: what its end cannot write is told to nobody.
            if (!started) Main.reset();
        }
        ClearDbNoRoom();
        EXPECT_TRUE(Ends.empty()) << "the program would have ended: " << Notes.Joined();
        EXPECT_EQ(started, !filled) << "a start that met a full disk ends";
        EXPECT_TRUE(told) << "a write the disk refused was never told: " << Notes.Joined();
        if (filled) {
            EXPECT_TRUE(Notes.Said("kein Platz mehr (" + Dir.Path() + ")")) << Notes.Joined();
            EXPECT_TRUE(Notes.Said("Das Programm wird beendet.")) << Notes.Joined();
        }
        const TDirImage after = ReadDirImage(Dir.Path());
        for (const auto& entry : Start) {
            EXPECT_TRUE(after.count(entry.first) != 0) << entry.first << " is gone";
        }
        // With room the start rebuilds what it could not and finds every QSO and the logbook.
        if (Main == nullptr) StartProgram();
        EXPECT_EQ(ReadBackLogbook(), Stored);
        return filled;
    }, 800, GetParam(), StartSweepParts);
    EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, TFullDiskStartSweepTest, ::testing::Range(0, StartSweepParts));
