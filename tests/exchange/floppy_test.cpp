// Backup sets on disks and their restore: the files of a set, pieces across disks, the deletion of an
// earlier set, the restore's temporary file and ".ALT" copy, and the sets of the older products.
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "exchange/copyprogress.h"
#include "exchange/floppy.h"
#include "platform/vcl/beep.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads in binary mode, so the returned string holds exactly the bytes on disk. A file that cannot
// be opened gives an empty string, not an error, so a comparison with non-empty data also proves
// that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces any earlier content because of trunc. It does not create directories, so the target
// directory must exist first.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives repeatable test data. The i * 131 term alone would repeat every 256 bytes; i / 977 shifts
// the sequence every 977 bytes, so pieces joined in the wrong order or a lost block show up in a
// comparison. The seed shifts all values, which keeps two files of one test distinguishable.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed) * 7 + i / 977) & 0xff);
    return bytes;
}

// Lists one level only, with subdirectories and links included by name. The set sorts the names,
// so tests can compare the complete contents of a directory whatever order the system lists them
// in.
std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

// Removable disks of a fixed size, one directory each; the operator's change moves to the next.
class TFakeDisks : public TFloppyDrive {
public:
    TFakeDisks(std::string base, int64_t capacity) : Base(std::move(base)), Capacity(capacity) {}
    // A disk counts as inserted when its directory exists. Deleting a directory therefore plays a
    // missing disk.
    bool Ready() override { return fs::is_directory(Root()); }
    // Base is joined without a separator, so it must already end in one. The result ends in a
    // slash too, and file names are appended to it directly.
    std::string Root() override { return Base + "disk" + std::to_string(Disk) + "/"; }
    // Recomputed from the files on each call, so the free space shrinks as pieces are written.
    // Only regular files directly in the root count; a missing directory reports the full
    // capacity.
    int64_t FreeBytes() override {
        int64_t used = 0;
        if (fs::is_directory(Root()))
            for (const auto& entry : fs::directory_iterator(Root()))
                if (entry.is_regular_file()) used += static_cast<int64_t>(entry.file_size());
        return Capacity - used;
    }
    bool Removable() override { return true; }
    // Only the number moves on; no directory is made. Nothing turns it back either, so a test that
    // restores after a backup over several disks must set Disk to 1 itself.
    void DiskChanged() override { ++Disk; }
    // Unlike DiskChanged, this also creates the directory, so the disk is ready at once.
    void Insert(int disk) {
        Disk = disk;
        fs::create_directories(Root());
    }
    std::string Base;
    int64_t Capacity;
    int Disk = 1;
};

// The tests queue the button answers before they call a backup or restore, because the message
// boxes come up inside that call. Responder.Texts() keeps growing over the whole test, so indexes
// into it count the messages of earlier calls as well.
class TFloppyTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        // Silences the beep during the tests. The hook is global, so TearDown must clear it again
        // for the tests that follow.
        MessageBeepHook = [] {};
        fs::create_directories(Target.Path());
    }
    void TearDown() override {
        MessageBeepHook = nullptr;
        TLogbookTest::TearDown();
    }
    // Takes the name without extension and adds ".DAT" itself.
    void Data(const std::string& base, const std::string& bytes) const { WriteAll(Dir.File(base + ".DAT"), bytes); }
    // Stands for the backup medium and is separate from Dir, the data directory.
    TTempDir Target;
};

TEST_F(TFloppyTest, OneDiskSetHoldsMarkerNamePieceAndEnd) {
    const std::string bytes = Pattern(70000, 1);
    Data("LB300001", bytes);
    TDirectoryDrive drive(Target.Path());
    Responder.AnswerButton("OK");
    EXPECT_TRUE(BackupToFloppy(1, drive));
    EXPECT_EQ(Responder.Texts().back(), "Dateisicherung beendet");
    // Compares the whole directory, so a stray extra file fails the test as well as a missing one.
    EXPECT_EQ(Names(Target.Path()),
              (std::set<std::string>{"DISK1.ZLX", "Neues Log.NAM", "LB300001.001", "DISK.END"}));
    // The piece is a plain copy without a header; joining the pieces in order is enough to get the
    // data file back.
    EXPECT_EQ(ReadAll(Target.File("LB300001.001")), bytes);

    // Restored: the data file is the set, the index is gone, the previous file stays as ".ALT".
    const std::string older = Pattern(5000, 2);
    Data("LB300001", older);
    // Created here so that its absence after the restore proves a deletion.
    WriteAll(Dir.File("LB300001.IX"), "index");
    // A value that cannot come from the restore, so the empty name checked below shows that the
    // parameter was really written.
    std::string name = "unchanged";
    for (int i = 0; i < 2; ++i)
        Responder.AnswerButton("OK");
    EXPECT_TRUE(RestoreFromFloppy(1, true, name, 255, drive));
    EXPECT_EQ(name, "");
    EXPECT_EQ(Responder.Texts().back(), "Zur\xFC"
                                        "cklesen beendet");
    EXPECT_EQ(ReadAll(Dir.File("LB300001.DAT")), bytes);
    EXPECT_EQ(ReadAll(Dir.File("LB300001.ALT")), older);
    EXPECT_FALSE(fs::exists(Dir.File("LB300001.IX")));
    EXPECT_FALSE(fs::exists(Dir.File("LB300001.RS$")));
}

TEST_F(TFloppyTest, GroupNamesFollowTheCurrentLogbook) {
    CurrentLogbookNumber = 7;
    TFloppyGroup group;
    ASSERT_TRUE(FloppyGroupOf(5, group));
    // The logbook number is padded to four digits, 7 becoming "0007". Base names the data file and
    // the pieces, while Display names the ".NAM" file.
    EXPECT_EQ(group.Base, "DXCC0007");
    EXPECT_EQ(group.Display, "DXCC Award");
    Data("DXCC0007", Pattern(100, 3));
    TDirectoryDrive drive(Target.Path());
    Responder.AnswerButton("OK");
    EXPECT_TRUE(BackupToFloppy(5, drive));
    EXPECT_TRUE(fs::exists(Target.File("DXCC0007.001")));
    EXPECT_TRUE(fs::exists(Target.File("DXCC Award.NAM")));
    EXPECT_FALSE(FloppyGroupOf(12, group));
    // An unknown group fails without a message box, so no answer is queued for it.
    EXPECT_FALSE(BackupToFloppy(12, drive));
    // A missing data file says so.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(BackupToFloppy(3, drive));
    EXPECT_EQ(Responder.Texts().back(), "Datei QV3CBUCH.DAT nicht gefunden!");
}

TEST_F(TFloppyTest, PiecesGrowInBlocksWhileTheDiskHasRoomAndComeBackWhole) {
    const std::string bytes = Pattern(250000, 4);
    Data("QV3CBUCH", bytes);
    TFakeDisks disks(Target.Path(), 100000);
    // The directories must exist beforehand, since the operator's change only raises the disk
    // number and Ready() would otherwise be false.
    for (int k = 1; k <= 4; ++k)
        fs::create_directories(Target.File("disk" + std::to_string(k)));
    // Disks 2 and 3: "insert another disk"; then "Dateisicherung beendet".
    for (int i = 0; i < 3; ++i)
        Responder.AnswerButton("OK");
    ASSERT_TRUE(BackupToFloppy(3, disks));
    std::string joined;
    for (int k = 1; k <= 3; ++k) {
        const std::string disk = Target.File("disk" + std::to_string(k)) + "/";
        const std::string piece = ReadAll(disk + "QV3CBUCH.00" + std::to_string(k));
        // A block is written only while more than 30256 bytes are free.
        if (k < 3) {
            // With 100000 bytes free, blocks of 30000 leave about 70000, 40000 and 10000. The
            // third block still fits the rule at 40000, a fourth does not at 10000, which makes
            // 90000. The last disk takes the remaining 70000.
            EXPECT_EQ(piece.size(), 90000u) << k;
        }
        EXPECT_TRUE(fs::exists(disk + "DISK" + std::to_string(k) + ".ZLX"));
        // The end marker belongs on the last disk alone.
        EXPECT_EQ(fs::exists(disk + "DISK.END"), k == 3);
        joined += piece;
    }
    EXPECT_EQ(joined, bytes);

    // Overwrites the source, so the comparison after the restore cannot succeed on the data left
    // from before the backup.
    Data("QV3CBUCH", "old");
    // The backup left the drive at disk 3; the restore has to begin with the first.
    disks.Disk = 1;
    for (int i = 0; i < 2; ++i)
        Responder.AnswerButton("OK");
    std::string name;
    ASSERT_TRUE(RestoreFromFloppy(3, true, name, 255, disks));
    EXPECT_EQ(ReadAll(Dir.File("QV3CBUCH.DAT")), bytes);
}

// What the progress window is told, one line per call.
std::vector<std::string> ProgressLog;

// Writes to a global log because the window object is destroyed by the code under test, while the
// log must still be readable afterwards. The destructor's "close" entry records when that happens.
class TRecordedProgress : public TCopyProgress {
public:
    explicit TRecordedProgress(const TCopyProgressTexts& t) {
        // No blank follows "open"; the one in the expected "open Backup |" comes from the caption
        // itself.
        ProgressLog.push_back("open" + t.Caption + "|" + t.Label1 + "|" + t.Label2 + "|" + t.Label3);
    }
    ~TRecordedProgress() override { ProgressLog.push_back("close"); }
    void SetFileText(const std::string& text) override { ProgressLog.push_back("file " + text); }
    void Step() override { ProgressLog.push_back("step"); }
    void SetPercent(int percent) override { ProgressLog.push_back(std::to_string(percent) + "%"); }
};

TEST_F(TFloppyTest, TheWindowShowsEachBlockAndEachPiece) {
    ProgressLog.clear();
    // Stays installed for the restore further down as well, so both directions are recorded by the
    // same class.
    OpenCopyProgressHook = [](const TCopyProgressTexts& t) -> std::unique_ptr<TCopyProgress> {
        return std::make_unique<TRecordedProgress>(t);
    };
    Data("QV3CBUCH", Pattern(250000, 5));
    TFakeDisks disks(Target.Path(), 100000);
    for (int k = 1; k <= 3; ++k)
        fs::create_directories(Target.File("disk" + std::to_string(k)));
    for (int i = 0; i < 3; ++i)
        Responder.AnswerButton("OK");
    ASSERT_TRUE(BackupToFloppy(3, disks));
    ASSERT_FALSE(ProgressLog.empty());
    // rfind with position 0 tests for a prefix. The text after the opening bracket is left out of
    // the comparison.
    EXPECT_EQ(ProgressLog.front().rfind("open Backup |Sichern der Datei|QV3CBUCH (", 0), 0u) << ProgressLog.front();
    // Nine blocks of at most 30000 bytes, then the window closes.
    EXPECT_EQ(std::count(ProgressLog.begin(), ProgressLog.end(), "step"), 9);
    EXPECT_EQ(ProgressLog.back(), "close");

    ProgressLog.clear();
    disks.Disk = 1;
    for (int i = 0; i < 2; ++i)
        Responder.AnswerButton("OK");
    std::string name;
    ASSERT_TRUE(RestoreFromFloppy(3, true, name, 255, disks));
    OpenCopyProgressHook = nullptr;
    std::vector<std::string> files;
    for (const std::string& line : ProgressLog)
        if (line.rfind("file ", 0) == 0) files.push_back(line);
    EXPECT_EQ(ProgressLog.front().rfind("open Restore |Zur\xFC" "cklesen der Datei|QV3CBUCH (", 0), 0u);
    // Checks order as well as content: each piece is announced once, in disk order.
    EXPECT_EQ(files, (std::vector<std::string>{"file QV3CBUCH.001", "file QV3CBUCH.002", "file QV3CBUCH.003"}));
    EXPECT_EQ(std::count(ProgressLog.begin(), ProgressLog.end(), "step"), 9);
    EXPECT_EQ(ProgressLog.back(), "close");
}

TEST_F(TFloppyTest, AMissingDiskFailsTheRestoreAndKeepsTheDataFile) {
    const std::string bytes = Pattern(250000, 5);
    Data("QV3CBUCH", bytes);
    TFakeDisks disks(Target.Path(), 100000);
    for (int k = 1; k <= 3; ++k)
        fs::create_directories(Target.File("disk" + std::to_string(k)));
    for (int i = 0; i < 3; ++i)
        Responder.AnswerButton("OK");
    ASSERT_TRUE(BackupToFloppy(3, disks));
    // Makes Ready() false for disk 2, so the restore fails after piece 1 was available, not at the
    // start.
    fs::remove_all(Target.File("disk2"));
    const std::string current = Pattern(2000000, 6);
    Data("QV3CBUCH", current);
    disks.Disk = 1;
    Responder.AnswerButton("OK");   // "Legen Sie Datenträger   2 in das Laufwerk!"
    Responder.AnswerButton("&Ja");  // "... Abbrechen?"
    Responder.AnswerButton("OK");   // "Restore gescheitert!"
    std::string name;
    EXPECT_FALSE(RestoreFromFloppy(3, true, name, 255, disks));
    const std::vector<std::string> texts = Responder.Texts();
    // Three messages come from the backup and three from the restore, so the restore's own texts
    // begin at index 3.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[3], "Legen Sie Datentr\xE4ger   2 in das \rLaufwerk!");
    EXPECT_EQ(texts[4], "Datentr\xE4ger ist nicht g\xFCltig. Legen Sie den\rDatentr\xE4ger   2 ein oder brechen Sie "
                        "Restore\rab!  Abbrechen?");
    EXPECT_EQ(texts[5], "Restore gescheitert!");
    // A restore broken off part way must leave the data file as it was and remove its temporary
    // file.
    EXPECT_EQ(ReadAll(Dir.File("QV3CBUCH.DAT")), current);
    EXPECT_FALSE(fs::exists(Dir.File("QV3CBUCH.RS$")));
}

TEST_F(TFloppyTest, EmptyingADiskDeletesOnlyTheSetsOwnFiles) {
    Data("QVLNOTE", Pattern(1000, 7));
    TFakeDisks disks(Target.Path(), 1000000);
    disks.Insert(1);
    const std::string root = disks.Root();
    // These must all go: the markers in either case, any ".NAM" file, and pieces of this base even
    // with a number such as 017 that the new set does not reach.
    for (const char* name : {"DISK1.ZLX", "DISK2.zlx", "DISK.END", "old.NAM", "QVLNOTE.001", "QVLNOTE.017"})
        WriteAll(root + name, "x");
    // Near misses that must stay: a foreign file, the base with a ".DAT" extension, a marker
    // without a number and a piece of another base.
    for (const char* name : {"notes.txt", "QVLNOTE.DAT", "DISKX.ZLX", "OTHER.001"})
        WriteAll(root + name, "keep");
    fs::create_directories(root + "sub");
    WriteAll(root + "sub/DISK1.ZLX", "keep");
    TTempDir outside;
    WriteAll(outside.File("victim.NAM"), "keep");
    // The link's name matches the ".NAM" rule, yet neither the link nor the file it points to may
    // be touched.
    fs::create_symlink(outside.File("victim.NAM"), root + "link.NAM");
    Responder.AnswerButton("&Ja"); // "Dateien auf Datenträger löschen?"
    Responder.AnswerButton("OK");
    ASSERT_TRUE(BackupToFloppy(2, disks));
    EXPECT_EQ(Responder.Texts()[0], "Dateien auf Datentr\xE4ger l\xF6schen?");
    // DISK1.ZLX, QVLNOTE.001 and DISK.END are here again because the new backup wrote them, while
    // DISK2.zlx, old.NAM and QVLNOTE.017 are gone.
    EXPECT_EQ(Names(root), (std::set<std::string>{"notes.txt", "QVLNOTE.DAT", "DISKX.ZLX", "OTHER.001", "sub",
                                                  "link.NAM", "DISK1.ZLX", "LogNotiz.NAM", "QVLNOTE.001",
                                                  "DISK.END"}));
    EXPECT_EQ(ReadAll(root + "sub/DISK1.ZLX"), "keep");
    EXPECT_EQ(ReadAll(outside.File("victim.NAM")), "keep");

    // The data directory and "/" are refused.
    Data("QVLNOTE.001", "x");
    TDirectoryDrive data(Dir.Path());
    EXPECT_FALSE(DeleteFloppySetFiles(data, "QVLNOTE"));
    EXPECT_TRUE(fs::exists(Dir.File("QVLNOTE.001.DAT")));
    TDirectoryDrive slash("/");
    EXPECT_FALSE(DeleteFloppySetFiles(slash, "QVLNOTE"));
}

TEST_F(TFloppyTest, SetFileNamesAndTheNamComponent) {
    // The cases fix the rule: DISK needs digits before ".ZLX", a piece needs the exact base and
    // three decimal digits, and ".NAM" goes with any base. Case is ignored, and the ".DAT" file
    // itself is never part of the set.
    struct TCase {
        const char* Name;
        bool Set;
    } cases[] = {{"DISK1.ZLX", true},     {"disk12.zlx", true},    {"DISK.ZLX", false}, {"DISKA.ZLX", false},
                 {"DISK.END", true},      {"x.nam", true},         {"LB300001.001", true}, {"LB300001.01", false},
                 {"LB300002.001", false}, {"LB300001.DAT", false}, {"LB300001.0a1", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(IsFloppySetFile(c.Name, "LB300001"), c.Set) << c.Name;
    // Slashes become underscores and the leading dots disappear, while dots further inside stay. A
    // name with nothing left becomes a single underscore, so the ".NAM" file always has a base
    // name.
    EXPECT_EQ(SafeNamComponent("../../etc/passwd"), "_.._etc_passwd");
    EXPECT_EQ(SafeNamComponent(".."), "_");
    EXPECT_EQ(SafeNamComponent(""), "_");
    EXPECT_EQ(SafeNamComponent("Mein Log: 2024"), "Mein Log_ 2024");
}

// The bar of the window that restores an older set (it has no window of its own).
struct TRecordedBar final : TProgressBarControl {
    void SetMin(int32_t) override {}
    void SetMax(int32_t value) override { Max = value; }
    void SetPosition(int32_t value) override { Positions.push_back(value); }
    void SetVisible(bool) override {}
    // Starts at -1, a value that shows whether SetMax was called at all.
    int32_t Max = -1;
    std::vector<int32_t> Positions;
};
// Global so that the hook below can return its address without capturing anything.
TRecordedBar OlderSetBar;

TEST_F(TFloppyTest, OlderSetsNameTheirBaseAndGroupFourDoesNothing) {
    TDirectoryDrive drive(Target.Path());
    std::string name = "unchanged";
    // No answer is queued, since group 4 returns false before any message box appears.
    EXPECT_FALSE(RestoreFromFloppy(4, false, name, 255, drive));
    EXPECT_EQ(Responder.Texts().size(), 0u);
    // No "LB99" set: the last name tried, and its disk 1 is asked for.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    EXPECT_FALSE(RestoreFromFloppy(1, false, name, 255, drive));
    EXPECT_EQ(name, "LB990100");
    EXPECT_EQ(Responder.Texts()[0], "Legen Sie Datentr\xE4ger   1 in das \rLaufwerk!");
    // A set of LB990003 is found and restored under its name.
    WriteAll(Target.File("DISK1.ZLX"), "");
    WriteAll(Target.File("LB990003.001"), "older logbook");
    WriteAll(Target.File("DISK.END"), "");
    Responder.AnswerButton("OK");
    GetProgressBar = [] { return static_cast<TProgressBarControl*>(&OlderSetBar); };
    // The 6 limits the length of the returned name, so "LB990003" comes back as "LB9900". The
    // restored file still gets the full name.
    EXPECT_TRUE(RestoreFromFloppy(2, false, name, 6, drive));
    GetProgressBar = nullptr;
    EXPECT_EQ(name, "LB9900");
    EXPECT_EQ(ReadAll(Dir.File("LB990003.DAT")), "older logbook");
    // The asking window's bar shows the share of the piece read, in 27 steps.
    EXPECT_EQ(OlderSetBar.Max, 27);
    ASSERT_FALSE(OlderSetBar.Positions.empty());
    // The last position equals the maximum, so the bar ends full even for a piece of a few bytes.
    EXPECT_EQ(OlderSetBar.Positions.back(), 27);
}

TEST_F(TFloppyTest, ASetOfAnotherLogbookAsksBeforeItIsRestored) {
    Data("LB300001", "current");
    WriteAll(Target.File("DISK1.ZLX"), "");
    // The file is empty, so the "Anderes Log" in the question can only come from its file name.
    WriteAll(Target.File("Anderes Log.NAM"), "");
    WriteAll(Target.File("LB300005.001"), "other logbook");
    WriteAll(Target.File("DISK.END"), "");
    TDirectoryDrive drive(Target.Path());
    std::string name;
    // Declining ends the restore with false and leaves the current data file alone.
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(RestoreFromFloppy(1, true, name, 255, drive));
    EXPECT_EQ(Responder.Texts()[0], "Die Dateinamen der aktuellen Logbuchdatei \"Neues Log\" (LB300001) und der "
                                    "Disketten-Backupdatei \"Anderes Log\" (LB300005) stimmen nicht \xFC"
                                    "berein. \r\nBackup trotzdem fortsetzen?");
    EXPECT_EQ(ReadAll(Dir.File("LB300001.DAT")), "current");
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    EXPECT_TRUE(RestoreFromFloppy(1, true, name, 255, drive));
    // After consent the foreign set goes into the current logbook's file LB300001.DAT, although
    // its pieces are named LB300005.
    EXPECT_EQ(ReadAll(Dir.File("LB300001.DAT")), "other logbook");
}

} // namespace
