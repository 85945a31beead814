// Roads over damaged files: a data file with bytes no program of ours wrote must cost the operator a
// message at most, never the program or a QSO.
#include "tests/roads/entry_road_fixture.h"

#include "datawin/repair.h"
#include "engine/numkeys.h"
#include "tests/roads/click_text.h"
#include "tests/support/crash_disk.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/keyparts.h"
#include "datafiles/setuprec.h"
#include "engine/opstring.h"
#include "exchange/importassist.h"
#include "platform/os/osfile.h"
#include "tests/support/damaged_jpeg.h"
#include "tests/support/damaged_png.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/fulldisk_sweep.h"
#include "tests/support/prefix_records.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

const std::vector<TRoadQso> Logged = {{"DL1ABC", "01.02.2024", "10:00:00", "Hans"},
                                      {"OE3XYZ", "01.02.2024", "10:05:00", "Eva"}};

class TDamagedFilesRoad : public TRoadTest {};

class TDamagedJournalRoad : public TEntryRoadFixture {
protected:
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string ReadFileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

std::vector<TRoadQso> FiveHundredQsos() {
    std::vector<TRoadQso> qsos;
    for (int i = 0; i < 500; ++i)
        qsos.push_back({"DL" + std::to_string(i % 10) + "A" + std::string(1, char('A' + i / 26 % 26)) +
                            std::string(1, char('A' + i % 26)),
                        "01.02.2024", "10:" + std::string(i / 10 % 60 < 10 ? "0" : "") + std::to_string(i / 10 % 60) + ":00",
                        "Op" + std::to_string(i)});
    return qsos;
}

} // namespace

// Journals no program of ours wrote for these files: 38 zero bytes (a power cut between a file's
// growth and its data) beside the logbook, a record of length 0 at position 1 beside the project file.
// The start sets both aside by name, rebuilds the files from their records and goes on; F10 saves.
TEST_F(TDamagedJournalRoad, StartWithForeignJournalsBesideLogbookAndProjectFileKeepsEveryQso) {
    const std::vector<TRoadQso> qsos = FiveHundredQsos();
    Seed(qsos);
    Prepare([] { AddEightEntityPrefixTable(); });
    WriteFile(DataDirectory + "LB300001.DIA", std::string(38, '\0'));
    std::string cut = "D";
    const uint16_t head[2] = {3000, 0};
    const int64_t position = 1;
    cut.append(reinterpret_cast<const char*>(head), 4);
    cut.append(reinterpret_cast<const char*>(&position), 8);
    cut += std::string("\xD0\x07", 2);
    WriteFile(DataDirectory + "QV3PRO.DIA", cut);
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    StartProgram();
    ASSERT_NE(Main, nullptr);
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_NE(Responder.Texts()[0].find(DataDirectory + "QV3PRO.DIA.bad"), std::string::npos) << Responder.Texts()[0];
    EXPECT_NE(Responder.Texts()[1].find(DataDirectory + "LB300001.DIA.bad"), std::string::npos)
        << Responder.Texts()[1];
    EXPECT_TRUE(OsFileExists(DataDirectory + "QV3PRO.DIA.bad"));
    EXPECT_TRUE(OsFileExists(DataDirectory + "LB300001.DIA.bad"));
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL7NEW");
        Key(w.ecall, Qt::Key_F10);
        EXPECT_EQ(w.ecall.Text(), "") << "a new entry after the save";
    });
    EXPECT_TRUE(Ends.empty());
    const std::vector<TRoadQso> logged = ReadBackLogbook();
    ASSERT_EQ(logged.size(), qsos.size() + 1);
    EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 500), qsos);
    EXPECT_EQ(logged[500].Call, "DL7NEW");
}

// What stands in a journal's place beside the logbook or the project file and is no journal of ours:
// a folder, a link to the data file itself, or a foreign journal beside 999 journals set aside before.
// Each start sets it aside under a free name, says so, rebuilds the file and goes on; F10 saves.
TEST_F(TDamagedJournalRoad, AFolderOrALinkInAJournalsPlaceIsSetAsideAndTheStartGoesOn) {
    namespace fs = std::filesystem;
    const struct {
        const char* Journal; // in the data directory
        std::function<void(const std::string& dir)> Place;
    } cases[] = {
        {"LB300001.DIA",
         [](const std::string& dir) {
             WriteFile(dir + "LB300001.DIA.bad", "old");
             for (int n = 2; n <= 999; ++n)
                 WriteFile(dir + "LB300001.DIA.bad" + std::to_string(n), "old");
             WriteFile(dir + "LB300001.DIA", std::string(38, '\0'));
         }},
        {"LB300001.DIA",
         [](const std::string& dir) {
             fs::create_directories(dir + "LB300001.DIA/inside");
             WriteFile(dir + "LB300001.DIA/inside/note.txt", "kept");
         }},
        {"QV3PRO.DIA", [](const std::string& dir) { fs::create_directories(dir + "QV3PRO.DIA"); }},
        {"QV3PRO.DIA",
         [](const std::string& dir) {
             fs::create_symlink(OsResolveFileName(dir + "QV3PRO.DAT"), dir + "QV3PRO.DIA");
         }},
        {"LB300001.DIA",
         [](const std::string& dir) {
             fs::create_symlink(OsResolveFileName(dir + "LB300001.DAT"), dir + "LB300001.DIA");
         }},
    };
    // The first name of ".bad", ".bad2", ... that nothing has taken.
    const auto freeName = [](const std::string& journal) {
        for (int n = 1;; ++n) {
            const std::string name = journal + ".bad" + (n == 1 ? std::string() : std::to_string(n));
            if (!fs::exists(fs::symlink_status(name))) return name;
        }
    };
    const std::vector<TRoadQso> qsos = FiveHundredQsos();
    Seed(qsos);
    Prepare([] { AddEightEntityPrefixTable(); });
    size_t added = 0;
    for (const auto& c : cases) {
        const std::string journal = DataDirectory + c.Journal;
        c.Place(DataDirectory);
        const std::string aside = freeName(journal);
        SCOPED_TRACE(journal + " -> " + aside);
        const bool folder = fs::is_directory(fs::symlink_status(journal));
        {
            TNoteTaker notes;
            StartProgram();
            ASSERT_NE(Main, nullptr);
            EXPECT_TRUE(Ends.empty()) << "the program would have ended";
            EXPECT_TRUE(notes.Said(aside)) << notes.Joined();
            const std::string call = "DL7N" + std::string(1, static_cast<char>('A' + added));
            WalkEntry([&](TLogEingabeZX& w) {
                Type(w.ecall, call);
                Key(w.ecall, Qt::Key_F10);
                EXPECT_EQ(w.ecall.Text(), "") << "a new entry after the save";
            });
            ++added;
            EXPECT_TRUE(Ends.empty());
            EndProgram();
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(journal)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        if (folder) {
            EXPECT_TRUE(fs::is_directory(aside));
        }
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        ASSERT_EQ(logged.size(), qsos.size() + added);
        EXPECT_EQ(std::vector<TRoadQso>(logged.begin(), logged.begin() + 500), qsos);
    }
    EXPECT_EQ(ReadFileText(DataDirectory + "LB300001.DIA.bad1001/inside/note.txt"), "kept");
}

// A folder in the place of a table: a reference table stays closed and the start goes on, the
// setup table ends the start; either way the folder is named and nothing ends the program
// abruptly.
TEST_F(TDamagedJournalRoad, AFolderInATablesPlaceIsNamedAndOnlyTheSetupTableStopsTheStart) {
    namespace fs = std::filesystem;
    Seed(Logged);
    const struct {
        const char* Folder;
        bool Starts;
    } cases[] = {{"QV3DOK.DAT", true}, {"QVPREFIX.IX", true}, {"QVSETUP.DAT", false}};
    std::vector<std::string> calls;
    for (const TRoadQso& q : Logged)
        calls.push_back(q.Call);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        const std::string folder = OsResolveFileName(DataDirectory + c.Folder);
        const std::string aside = folder + ".aside";
        if (fs::exists(folder)) fs::rename(folder, aside);
        fs::create_directories(folder);
        {
            TNoteTaker notes;
            Main = std::make_unique<TqvHauptWin>();
            EXPECT_TRUE(Ends.empty()) << "the program would have ended";
            EXPECT_EQ(Main->StartSucceeded, c.Starts);
            EXPECT_TRUE(notes.Said(folder + " ist keine Datei, sondern ein Ordner.")) << notes.Joined();
            if (c.Starts) {
                Main->Show();
                QApplication::processEvents();
                OwnLocator = "JO62MM";
                OwnCall = "DL1XYZ";
                RememberAskedOption = true;
                const std::string call = "DL7N" + std::string(1, static_cast<char>('A' + calls.size()));
                WalkEntry([&](TLogEingabeZX& w) {
                    Type(w.ecall, call);
                    Key(w.ecall, Qt::Key_F10);
                    EXPECT_EQ(w.ecall.Text(), "") << "a new entry after the save";
                });
                calls.push_back(call);
                EXPECT_TRUE(Ends.empty());
                EXPECT_EQ(std::count_if(notes.Notes.begin(), notes.Notes.end(),
                                        [&](const std::string& note) {
                                            return note.find(folder) != std::string::npos;
                                        }),
                          1)
                    << "named once: " << notes.Joined();
            }
            EndProgram();
        }
        fs::remove(folder);
        if (fs::exists(aside)) fs::rename(aside, folder);
        const std::vector<std::string> back =
            ReadBackEach<std::string>([](std::string& call) { GetQsoField(1, 2, 1, call); });
        EXPECT_EQ(back, calls);
    }
}

namespace {

TEST_F(TDamagedFilesRoad, StartPagePhotoClaimingGigabytesIsRefusedWithAMessage) {
    Seed(Logged);
    Prepare([&] {
        // The picture of the day, one record of the photo file, its JPEG claiming 30000 x 30000.
        ASSERT_TRUE(OpenMainPhotoFile());
        const std::string jpeg = JpegClaiming(30000, 30000);
        MainPhotoFile->ClearRecord();
        uint8_t* record = MainPhotoBuffer;
        const int32_t dxcc = 230;
        std::memcpy(record + 4, &dxcc, 4);
        record[8] = 0;
        const auto length = static_cast<int32_t>(jpeg.size());
        std::memcpy(record + 9, &length, 4);
        PutShortStr(record + 17, 60, "Kaputt");
        std::memcpy(record + 78, jpeg.data(), jpeg.size());
        MainPhotoFile->SetVarRecLength(30078);
        MainPhotoFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseMainPhotoFile();
    });
    Responder.AnswerButton("OK");
    StartProgram();
    ASSERT_NE(Main, nullptr);
    EXPECT_EQ(Main->Photo(), nullptr);
    EXPECT_FALSE(Main->imagefotos2.Visible());
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              "Das Bild ist zu gro\xDF (30000 x 30000 Bildpunkte) und wird nicht geladen.");
    EXPECT_EQ(ReadBackLogbook(), Logged);
}

// The operator's own picture on the start page, a PNG whose claim would take gigabytes: a 41-byte file
// whose text chunk declares 2^31 - 1 bytes, and one whose header declares 60000 x 60000 pixels. The
// program starts without the photo and without taking the claim; the pixel claim is told.
TEST_F(TDamagedFilesRoad, StartPageOwnPngClaimingGigabytesIsRefused) {
    Seed(Logged);
    const std::string png = PlainPng(8, 6);
    struct TCase {
        std::string Bytes;
        std::vector<std::string> Words;
    };
    const TCase cases[] = {
        {PngTextClaim(png), {}},
        {PngClaimingSize(png, 60000, 60000),
         {"Das Bild ist zu gro\xDF (60000 x 60000 Bildpunkte) und wird nicht geladen."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Words.empty() ? "text chunk" : "pixels");
        {
            std::ofstream out(Dir.File("eigen.png"), std::ios::binary | std::ios::trunc);
            out << c.Bytes;
        }
        Prepare([&] {
            ASSERT_TRUE(OpenSetupFile());
            SetupFile->ReadFirst(1);
            ASSERT_EQ(DbShellStatus, 0);
            PutSetupStr(SetupBuffer->OwnPicturePath, Dir.File("eigen.png"));
            SetupBuffer->OwnPicture = 1;
            SetupFile->UpdateRecord();
            CloseSetupFile();
        });
        const size_t shownBefore = Responder.Texts().size();
        for (size_t k = 0; k < c.Words.size(); ++k)
            Responder.AnswerButton("OK");
        {
            TLargestAllocation largest;
            StartProgram();
            EXPECT_LT(largest.Bytes(), 256u << 20) << "the claim was allocated";
        }
        ASSERT_NE(Main, nullptr);
        EXPECT_EQ(Main->Photo(), nullptr);
        EXPECT_FALSE(Main->imagefotos2.Visible());
        const std::vector<std::string> texts = Responder.Texts();
        EXPECT_EQ(
            std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(shownBefore), texts.end()),
            c.Words);
        EndProgram();
    }
    EXPECT_EQ(ReadBackLogbook(), Logged);
}

TEST_F(TDamagedFilesRoad, MembershipRecordWithADamagedDokLengthDoesNotEndTheStart) {
    Seed(Logged);
    Prepare([&] {
        ASSERT_TRUE(OpenOldCallDataFile());
        OldCallDataFile->ClearRecord();
        PutRecordText(OldCallDataBuffer, 71, 4, 10, "DL1ABC");
        PutRecordText(OldCallDataBuffer, 71, 59, 5, "7");
        OldCallDataFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseOldCallDataFile();
    });
    // The stored DOK's length byte says 11 where its field holds 5.
    std::fstream file(OsResolveFileName(DataDirectory + "QVCALL.DAT"),
                      std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open());
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const size_t call = bytes.find("\x06"
                                   "DL1ABC");
    ASSERT_NE(call, std::string::npos);
    ASSERT_EQ(bytes.substr(call + 55, 2), "\x01"
                                          "7");
    file.seekp(static_cast<std::streamoff>(call + 55));
    file.write("\x0B"
               "ABCDEFGHIJK",
               12);
    file.close();

    StartProgram(); // converts the memberships into the new call data file
    ASSERT_NE(CallDataFile, nullptr);
    CallDataFile->ReadFind(1, "DL1ABC    ");
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_TRUE(Responder.Texts().empty());
    EXPECT_EQ(ReadBackLogbook(), Logged);
}

TEST_F(TDamagedFilesRoad, FixedWidthAssistantOnASingle64KbLineAnswersEveryClickAtOnce) {
    // One line of 65536 characters, as a file without line ends is read.
    const std::string file = DataDirectory + "einezeile.txt";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 65536 / 16; ++i)
            out << "DL1ABC  CW  599 ";
    }
    TImportAssistResult start;
    start.FileName = file;
    TImportAssi2b step(start, 8);
    step.Show();
    QApplication::processEvents();
    for (const int col : {9, 13, 17, 4, 30, 44})
        ClickCell(step.eDatei, col, 2);
    QTest::mouseClick(step.eDatei.Handle(), Qt::RightButton, Qt::NoModifier, CellCentre(step.eDatei, 13, 2));
    QApplication::processEvents();
    EXPECT_EQ(SortedBreaks(step.Breaks), (std::vector<int32_t>{4, 9, 17, 30, 44}));
    // Never a grid column per character of the line (that took minutes per click).
    EXPECT_EQ(step.eDatei.ColCount(), static_cast<int>(MaxSplitCharacters) + 1);
    EXPECT_EQ(step.eDatei.Cells(9, 0), "|C");
}

} // namespace

// "alle Daten reparieren" in the repair window: every entry of the data directory becomes writable,
// an empty data file of any name gives way to its save copy and loses its index, and the logbook
// keeps every QSO.
TEST_F(TDamagedFilesRoad, RepairOfAllDataPreparesEveryFileOfTheDirectory) {
    Seed(Logged);
    WriteFile("KONTEST1.DAT", "");
    WriteFile("KONTEST1.ALT", "gesicherte Kopie");
    WriteFile("KONTEST1.IX", "index");
    WriteFile("NOTIZEN.TXT", "Notizen");
    ASSERT_EQ(chmod(Dir.File("NOTIZEN.TXT").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(Dir.File("ARCHIV").c_str(), 0555), 0);
    StartProgram();
    bool shown = false;
    Responder.AnswerModal(mrOk, [&] {
        QWidget* window = WindowTitled("Quorvante - Datenreparatur");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        shown = true;
        Responder.AnswerButton("OK"); // "Reparatur der Dateien beendet"
        ClickText(window, "alle Daten reparieren");
        window->hide();
    });
    Click(Main->MenueExtras);
    Click(Main->MenueExtrasReparatur);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_TRUE(Ends.empty());
    struct stat info {};
    ASSERT_EQ(stat(Dir.File("NOTIZEN.TXT").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
    ASSERT_EQ(stat(Dir.File("ARCHIV").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
    std::ifstream in(Dir.File("KONTEST1.DAT"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "gesicherte Kopie");
    EXPECT_FALSE(Exists("KONTEST1.ALT"));
    EXPECT_FALSE(Exists("KONTEST1.IX"));
    EXPECT_EQ(ReadBackLogbook(), Logged);
}

namespace {

// The index file's key headers: offset of each key's area in a row, and the row's width.
struct TIndexLayout {
    std::vector<int64_t> Offsets; // [k - 1]
    int64_t Row = 0;
};

TIndexLayout ReadIndexLayout(const std::string& bytes, int keys) {
    TIndexLayout layout;
    for (int k = 0; k < keys; ++k) {
        layout.Offsets.push_back(layout.Row);
        int32_t pageSize = 0;
        std::memcpy(&pageSize, bytes.data() + layout.Row + 12, 4);
        layout.Row += pageSize;
    }
    return layout;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace

// A logbook index whose headers took damage, as a few flipped bits leave them: the second key's root on
// one of its leaves, the third key's count off by 64. The start rebuilds the index from the data file,
// the log list runs to its end, and a walk by the second key finds every QSO.
TEST_F(TDamagedFilesRoad, LogbookIndexWithFlippedHeaderBitsIsRebuiltAtTheStart) {
    const std::vector<TRoadQso> qsos = FiveHundredQsos();
    Seed(qsos);
    const std::string path = Dir.File("LB300001.IX");
    std::string index = ReadWhole(path);
    const TIndexLayout layout = ReadIndexLayout(index, 4);
    int32_t root = 0, pages = 0, count = 0;
    std::memcpy(&root, index.data() + layout.Offsets[1] + 16, 4);
    std::memcpy(&pages, index.data() + layout.Offsets[1] + 8, 4);
    ASSERT_GT(pages, 2);
    // A page of the key that is not its root: a leaf of a tree of two levels.
    const int32_t leaf = root == 1 ? 2 : 1;
    std::memcpy(index.data() + layout.Offsets[1] + 16, &leaf, 4);
    std::memcpy(&count, index.data() + layout.Offsets[2] + 22, 4);
    count ^= 64;
    std::memcpy(index.data() + layout.Offsets[2] + 22, &count, 4);
    WriteWhole(path, index);

    StartProgram();
    Click(Main->menueLogEingang);
    TStringGrid& grid = Main->BrowLogbuch->Grid;
    ClickCell(grid, 1, grid.FixedRows());
    Key(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(Ends.empty());
    EndProgram();
    size_t walked = 0;
    WithLogbook([&] {
        for (bool ok = FirstQsoByKey(1, 2, 1); ok; ok = NextQsoByKey(1, 2, 1))
            ++walked;
    });
    EXPECT_EQ(walked, qsos.size());
    EXPECT_EQ(ReadBackLogbook(), qsos);
}

// A power cut while QSOs are added with auto-flush off (the import, the contest copy) into a logbook
// that had a QSO deleted: the disk kept the later page of the write of an add's main section, which
// lies across a page boundary at the end of the file, and not its first, where the QSO number stands.
// The start rebuilds the logbook and keeps no QSO made of that torn main section.
TEST_F(TDamagedFilesRoad, StartAfterAPowerCutThatToreAnAddKeepsNoQsoNobodySaved) {
    const std::vector<TRoadQso> qsos = FiveHundredQsos();
    Seed(qsos);
    TDiskJournal journal;
    size_t cut = 0;
    std::vector<TRoadQso> expected(qsos.begin() + 1, qsos.end());
    WithLogbook([&] {
        // A QSO of exactly that many continuation sections: 17 bytes in the main section, 16 in each
        // other.
        auto addLong = [](const std::string& call, int64_t continuations) {
            ClearQsoRecord(1, 1);
            SetQsoField(1, 2, 1, call);
            SetQsoField(1, 1, 1, "03.02.2024");
            SetQsoField(1, 44, 1, "12:00:00");
            int rest = static_cast<int>(17 + 16 * continuations) - 23 - LogbookQso->UsedLength;
            for (uint8_t field = 60; rest > 2; ++field) {
                const int text = std::min(rest - 2, 250);
                const int at = LogbookQso->UsedLength;
                LogbookQso->Tagged[at] = static_cast<uint8_t>(text + 2);
                LogbookQso->Tagged[at + 1] = field;
                std::memset(LogbookQso->Tagged + at + 2, 'n', static_cast<size_t>(text));
                LogbookQso->UsedLength += text + 2;
                rest -= text + 2;
            }
            AddQso(1, 1);
        };
        auto nextSlot = [&] {
            return static_cast<int64_t>(std::filesystem::file_size(Dir.File("LB300001.DAT"))) / 23;
        };
        // The first slot from `from` on that a page boundary crosses behind the QSO number.
        auto torn = [](int64_t from) {
            while ((4096 - from * 23 % 4096) % 4096 < 8 || (4096 - from * 23 % 4096) % 4096 >= 23)
                ++from;
            return from;
        };
        LogbookFile->SetAutoFlush(true);
        ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(1)));
        const int64_t freed = 1 + (LogbookQso->UsedLength + 23 - 17 + 15) / 16;
        // Long QSOs first, at the end of the file, until such a slot is a few slots ahead: the new
        // sections of the add then lie in the page before it and are written whole.
        std::vector<TRoadQso> longOnes;
        for (int64_t ahead = torn(nextSlot()) - nextSlot(); ahead > 60;
             ahead = torn(nextSlot()) - nextSlot()) {
            longOnes.push_back(
                {"DL" + std::to_string(longOnes.size()) + "LONG", "03.02.2024", "12:00:00", ""});
            addLong(longOnes.back().Call, std::clamp<int64_t>(ahead - 30, 4, 150));
            ASSERT_EQ(DbShellStatus, 0);
        }
        // The first QSO goes, durably: its slots are free.
        ASSERT_TRUE(FindQsoByRefKey(1, 1, LongToKey5(1)));
        DeleteQso(1, 1, false);
        ASSERT_EQ(DbShellStatus, 0);
        const int64_t next = nextSlot();
        const int64_t free = next - 1 - LogbookFile->RecordCount();
        ASSERT_EQ(free, freed);
        // With c continuations (at least the free slots) the main section takes slot next + c - free.
        const int64_t main = torn(next);
        journal.Start(Dir.Path());
        LogbookFile->SetAutoFlush(false);
        addLong("DL9NEW", main - next + free);
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_EQ(LogbookFile->CurrentRef(), main);
        cut = journal.Size();
        LogbookFile->SetAutoFlush(true);
        expected.insert(expected.end(), longOnes.begin(), longOnes.end());
    });
    journal.Stop();
    ASSERT_GT(cut, 0u);
    CrashImages(journal, {cut}, TDiskModel::TornWrites, 1, 0,
                [&](size_t, int, const TDirImage& image) { WriteDirImage(Dir.Path(), image); });

    StartProgram();
    Click(Main->menueLogEingang);
    EXPECT_TRUE(Ends.empty());
    EXPECT_EQ(ReadBackLogbook(), expected);
}
