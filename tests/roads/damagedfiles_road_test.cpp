// Roads over damaged files: a data file with bytes no program of ours wrote must cost the operator a
// message at most, never the program or a QSO.
#include "tests/roads/entry_road_fixture.h"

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
