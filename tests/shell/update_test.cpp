/*
 * Drives the update window and the install, merge and manifest functions beneath it against a
 * loopback server. The fixture makes a key pair for each test, puts the public half into the
 * global UpdatePublicKey and signs the information it serves with the other half. A typical test
 * builds an archive, publishes it with a manifest line holding its size and hash, clicks through a
 * TUpdate window and then reads captions, data files and stored update days. Server address and
 * earlier update days must be saved before the window is constructed, and answers to message boxes
 * queued before the click that raises them.
 */
#include "shell/update.h"
#include "shell/updatecore.h"

#include "components/tagfields.h"
#include "platform/os/osfile.h"
#include "tests/platform/inet/loopback_server.h"
#include "tests/shell/shell_fixture.h"

#include <sodium.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// One DOK record as the tests see it; FillDok maps it to the record's byte offsets. Mark is 'Z' on
// a marked record and 0 otherwise, and it decides whether a merge may overwrite an existing row.
struct TDokRow {
    std::string Prefix;
    std::string Number;
    std::string Name;
    uint8_t Mark = 0;
};

// A file that cannot be opened gives an empty string and no error, so a comparison with expected
// contents fails rather than throws.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Hex(const uint8_t* bytes, size_t length) {
    // sodium_bin2hex also writes a terminating NUL, so the buffer needs one char more than the
    // digits: a 32-byte digest takes 65 chars, and pop_back leaves 64.
    std::string hex(2 * length + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, length);
    hex.pop_back();
    return hex;
}

std::string Sha256Hex(const std::string& bytes) {
    uint8_t digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return Hex(digest, sizeof digest);
}

// A zip archive's bytes; mode (Unix) marks links and folders.
std::string ZipBytes(const std::string& workFile,
                     const std::vector<std::pair<std::string, std::string>>& entries, uint32_t mode = 0) {
    int error = 0;
    zip_t* zip = zip_open(workFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, data] : entries) {
        // The last argument 0 leaves the data with the caller, and libzip reads it only in
        // zip_close. The strings in entries must therefore stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, data.data(), data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW);
        // For Unix entries the file mode sits in the upper 16 bits of the external attributes,
        // hence the shift below. The one mode applies to every entry of the archive; 0120777 makes
        // them symbolic links.
        if (mode != 0)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             mode << 16);
    }
    // The archive reaches the disk only here, so the bytes can be read back no earlier.
    EXPECT_EQ(zip_close(zip), 0);
    const std::string bytes = ReadBytes(workFile);
    std::filesystem::remove(workFile);
    return bytes;
}

// Gives each test its own key pair, a running file manager and a server whose address is already
// saved. Tests call Publish to fill the server, DokArchive to make an installable archive, Watch
// to record the order of closing and opening, and DokRow to look at the merged result.
class TUpdateTest : public TShellTest {
protected:
    void SetUp() override {
        TShellTest::SetUp();
        // sodium_init returns 0 the first time, 1 when it has already run in this process and -1
        // on failure, so anything from 0 up is success.
        ASSERT_GE(sodium_init(), 0);
        // Overwrites the global key that signatures are checked against. Without this pairing
        // nothing signed with Secret would be accepted.
        crypto_sign_keypair(UpdatePublicKey.data(), Secret.data());
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(SaveUpdateServerAddress(Server.BaseUrl()));
    }

    void TearDown() override {
        // The key outlives the fixture object, so it is reset lest a later test see the one made
        // here.
        UpdatePublicKey = {};
        TShellTest::TearDown();
    }

    // Detached signature over the exact bytes of the text, as hex: 64 bytes become 128 digits. The
    // length pointer may be null because the length is fixed at crypto_sign_BYTES.
    std::string Sign(const std::string& text) const {
        uint8_t signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                             text.size(), Secret.data());
        return Hex(signature, sizeof signature);
    }

    // Serves the description, the signed information file and the archives.
    void Publish(const std::string& manifest, const std::map<std::string, std::string>& archives = {}) {
        Server.Set("/download/updinfo.rtf", "Neu in diesem Update:\r\nDOK-Liste");
        Server.Set("/download/updinfo.txt", manifest);
        // The signature covers the manifest alone. Archives are tied to it through the size and
        // SHA-256 in their lines, and the description is not covered. The line end after the
        // digits has to be tolerated by the reader.
        Server.Set("/download/updinfo.sig", Sign(manifest) + "\n");
        // Archive names are given in lower case, as in qv3dokupd, while the manifest keys are
        // upper case.
        for (const auto& [name, bytes] : archives)
            Server.Set("/download/" + name + ".zip", bytes);
    }

    // Builds key;date;kb;bytes;hash. The kb text is passed in separately and need not agree with
    // the archive: for "x" with kb "12" the line reads 12;1; and then the 64 hash digits. The
    // window displays kb, while bytes and hash describe the download.
    static std::string Line(const std::string& key, const std::string& date, const std::string& kb,
                            const std::string& archive) {
        return key + ";" + date + ";" + kb + ";" + std::to_string(archive.size()) + ";" + Sha256Hex(archive) +
               "\r\n";
    }

    // Writes prefix, number, name and mark straight into the 624-byte record. DokRow reads name
    // and mark back from offsets 15 and 574, so the two must change together.
    static void FillDok(uint8_t* buffer, const TDokRow& row) {
        std::memset(buffer, 0, 624);
        PutShortStr(buffer + 4, 8, row.Number);
        PutShortStr(buffer + 15, 40, row.Name);
        PutShortStr(buffer + 551, 6, row.Prefix);
        buffer[574] = row.Mark;
    }

    static void AddDokRows(TDbFile* file, uint8_t* buffer, const std::vector<TDokRow>& rows) {
        for (const TDokRow& row : rows) {
            file->ClearRecord();
            FillDok(buffer, row);
            file->AddRecord();
            // A failing ASSERT returns from this helper only; the calling test runs on.
            ASSERT_EQ(DbShellStatus, 0);
        }
    }

    // The data file of a DOK update table with these rows, as an archive would carry it.
    std::string DokUpdateDat(const std::vector<TDokRow>& rows) {
        EXPECT_TRUE(OpenDokUpdateFile());
        AddDokRows(DokUpdateFile, DokUpdateBuffer, rows);
        // The table is closed before its file is read, so that the bytes are those of a finished
        // table.
        CloseDokUpdateFile();
        const std::string bytes = ReadBytes(OsResolveFileName(Dir.File("QV3DOKUP.DAT")));
        // Both files are removed again, which leaves the folder without an update table. A test
        // that wants an older QV3DOKUP.DAT in place must write it after building its archive.
        std::filesystem::remove(OsResolveFileName(Dir.File("QV3DOKUP.DAT")));
        std::filesystem::remove(OsResolveFileName(Dir.File("QV3DOKUP.IX")));
        return bytes;
    }

    std::string DokArchive(const std::vector<TDokRow>& rows) {
        return ZipBytes(Dir.File("work.zip"), {{"QV3DOKUP.DAT", DokUpdateDat(rows)}});
    }

    // The operator's DOK table: name and mark by prefix + number; empty when absent.
    static std::pair<std::string, int> DokRow(const std::string& prefix, const std::string& number) {
        EXPECT_TRUE(OpenDokFile());
        // Index 3 wants the prefix padded to 6 and the number to 8 characters, so "DL" and "B01"
        // become "DL    B01     ", 14 in all. An unpadded key would not have the length of the
        // stored ones.
        std::string key = prefix;
        key.resize(6, ' ');
        std::string padded = number;
        padded.resize(8, ' ');
        DokFile->ReadFind(3, key + padded);
        // A mark of -1 cannot come from the record, whose mark is an unsigned byte, so it tells an
        // absent row from an unmarked one with 0.
        std::pair<std::string, int> result{"", -1};
        if (DbShellStatus == 0) result = {GetShortStr(DokBuffer + 15, 40), DokBuffer[574]};
        CloseDokFile();
        return result;
    }

    // A window whose close and reopen of the data files are recorded, also as the server saw them.
    void Watch(TUpdate& window) {
        // The two hooks keep Closed in step with the window's own idea of the data files. Calls
        // gets the same events in order, which shows a missing or doubled close or open.
        window.CloseDatabasesHook = [this] {
            Calls.push_back("close");
            Closed = true;
        };
        window.OpenDatabasesHook = [this] {
            Calls.push_back("open");
            Closed = false;
        };
        // Runs on the server's thread. Only paths with .zip count, because the information files
        // may be fetched while the data files are still open.
        Server.OnRequest([this](const std::string& path) {
            if (path.find(".zip") != std::string::npos && !Closed) ZipWhileOpen = true;
        });
    }

    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> Secret{};
    std::vector<std::string> Calls;
    // Both flags are atomic because the test thread and the server thread share them: the hooks
    // write Closed, and the request callback reads it and writes ZipWhileOpen.
    std::atomic<bool> Closed{false};
    std::atomic<bool> ZipWhileOpen{false};
    TLoopbackServer Server; // last: its thread ends before the flags it sets go
};

TEST_F(TUpdateTest, InfoLadenFillsTheRowsFromTheSignedInformation) {
    const TDayNumber dokDay = EncodeDayNumber(1, 12, 2026);
    // Zero stands for a component never updated and shows as an empty date, as row 1 does below.
    // The days are written before the window is built, because the captions are checked before any
    // click.
    std::array<TDayNumber, UpdateComponentCount> days{};
    days[4] = dokDay;                       // DOK: updated on the date of its line
    days[5] = EncodeDayNumber(1, 11, 2026); // LDK: earlier than its line
    days[6] = EncodeDayNumber(2, 12, 2026); // SAT: later than its line
    WriteLastUpdateDays(days);
    // An unknown key comes first, to show that such a line does not disturb the known ones after
    // it.
    std::string manifest = "UNBEKANNT;01.12.2026;5;5;00\r\n";
    for (const TUpdateComponent& c : UpdateComponents)
        manifest += Line(c.Key, "01.12.2026", std::string(c.Key) == "QV3QSLO" ? "0" : "12", "x");
    Publish(manifest);

    TUpdate window;
    EXPECT_EQ(window.lLetztes[4]->Caption(), "01.12.2026");
    EXPECT_EQ(window.lLetztes[1]->Caption(), "");
    EXPECT_FALSE(window.btnDownload.Enabled());
    window.btnInfoLaden.Click();
    EXPECT_EQ(window.btnInfoLaden.Caption(), "Info laden");
    // Expected state of each row's check box. A row is ticked when its last update lies before the
    // day of its line: row 5 (01.11.) is ticked, rows 4 (01.12.) and 6 (02.12.) are not. Those two
    // stay enabled, so the user can still fetch them again.
    const struct {
        int Row;
        bool Checked;
        bool Enabled;
    } rows[] = {
        {0, false, false},                                    // program updates come from the package
        {1, true, true},                                      // never updated
        {2, true, true},   {3, true, true}, {4, false, true}, // updated on the date of the line
        {5, true, true},                                      // updated before it
        {6, false, true},                                     // updated after it
        {7, false, false},                                    // size "0"
        {8, true, true},
    };
    for (const auto& r : rows) {
        const auto row = static_cast<size_t>(r.Row);
        EXPECT_EQ(window.cbDownload[row]->Checked(), r.Checked) << r.Row;
        EXPECT_EQ(window.cbDownload[row]->Enabled(), r.Enabled) << r.Row;
        // Row 0 has no date or size to compare; its status text is checked after the loop instead.
        if (r.Row > 0) {
            EXPECT_EQ(window.lAktuell[row]->Caption(), "01.12.2026") << r.Row;
            EXPECT_EQ(window.lGroesse[row]->Caption(), r.Row == 7 ? "0" : "12") << r.Row;
        }
    }
    EXPECT_EQ(window.lStatus[0]->Caption(), UpdateProgramRowText);
    EXPECT_EQ(window.reInfo.Text(), "Neu in diesem Update:\r\nDOK-Liste");
    EXPECT_TRUE(window.btnDownload.Enabled());
    EXPECT_TRUE(window.btnInfoGross.Enabled());
}

TEST_F(TUpdateTest, WithoutServerOrValidSignatureNothingIsOffered) {
    Publish(Line("QV3DOKUPD", "01.12.2026", "12", "x"));
    // Replaces the valid signature that Publish has just set. The 128 digits have the right
    // length, so the refusal cannot come from the length alone.
    Server.Set("/download/updinfo.sig", std::string(128, '0'));
    {
        // Every stage gets a window of its own, so no state from the stage before can carry over.
        TUpdate window;
        window.btnInfoLaden.Click();
        EXPECT_FALSE(window.cbDownload[4]->Enabled());
        EXPECT_FALSE(window.btnDownload.Enabled());
        EXPECT_EQ(window.lHinweis.Caption(), "Die Update-Information ist nicht g\xFCltig signiert.");
    }
    Server.Remove("/download/updinfo.sig");
    {
        TUpdate window;
        window.btnInfoLaden.Click();
        EXPECT_FALSE(window.cbDownload[4]->Enabled());
    }
    ASSERT_TRUE(SaveUpdateServerAddress(""));
    // Counted before the window is built, so a request made by its constructor would show up as
    // well.
    const size_t requests = Server.Requests().size();
    TUpdate window;
    EXPECT_EQ(window.lHinweis.Caption(), UpdateNoServerText);
    EXPECT_FALSE(window.btnInfoLaden.Enabled());
    // The button is disabled here, so the handler is called directly to prove that it sends no
    // request by itself either.
    window.btnInfoLadenClick(nullptr);
    EXPECT_EQ(Server.Requests().size(), requests);
}

// Follows one update from click to merged table. Four records cover the rules: B01 is marked and
// keeps its text, B02 is unmarked and takes the new one, C03 is new and comes in, and B09 is
// missing from the update and stays.
TEST_F(TUpdateTest, TheDokUpdateKeepsTheOperatorsMarkedRecords) {
    ASSERT_TRUE(OpenDokFile());
    AddDokRows(
        DokFile, DokBuffer,
        {{"DL", "B01", "Meine Korrektur", 'Z'}, {"DL", "B02", "alt", 0}, {"DL", "B09", "nur meins", 0}});
    CloseDokFile();
    const std::string archive =
        DokArchive({{"DL", "B01", "Vorgabe 1", 0}, {"DL", "B02", "Vorgabe 2", 0}, {"DL", "C03", "Neu", 'Z'}});
    // A previous update table is kept as the backup.
    std::ofstream(Dir.File("QV3DOKUP.DAT"), std::ios::binary) << "previous";
    Publish(Line("QV3DOKUPD", "01.12.2026", "12", archive), {{"qv3dokupd", archive}});

    TUpdate window;
    Watch(window);
    window.btnInfoLaden.Click();
    ASSERT_TRUE(window.cbDownload[4]->Checked());
    // The click on btnDownload returns only after the closing message, so its answer has to be
    // waiting beforehand.
    Responder.AnswerButton("OK");
    window.btnDownload.Click();

    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{UpdateFinishedText});
    EXPECT_EQ(Calls, (std::vector<std::string>{"close", "open"}));
    EXPECT_FALSE(ZipWhileOpen);
    EXPECT_EQ(window.lStatus[4]->Caption(), "fertig");
    EXPECT_EQ(window.btnDownload.Caption(), "Download starten");
    EXPECT_EQ(DokRow("DL", "B01"), (std::pair<std::string, int>{"Meine Korrektur", 'Z'}));
    EXPECT_EQ(DokRow("DL", "B02"), (std::pair<std::string, int>{"Vorgabe 2", 0}));
    // The update carried C03 with 'Z', but the mark arrives as 0. Otherwise the row would count as
    // marked by the operator and later updates would pass it by.
    EXPECT_EQ(DokRow("DL", "C03"), (std::pair<std::string, int>{"Neu", 0}));
    EXPECT_EQ(DokRow("DL", "B09"), (std::pair<std::string, int>{"nur meins", 0}));
    EXPECT_EQ(ReadBytes(OsResolveFileName(Dir.File("QV3DOKUP.DALT"))), "previous");
    // Today's day is stored, not the date of the manifest line, and only for the component that
    // was installed.
    EXPECT_EQ(ReadLastUpdateDays()[4], TodayDayNumber());
    EXPECT_EQ(ReadLastUpdateDays()[1], 0);
}

TEST_F(TUpdateTest, AnArchiveThatDoesNotMatchTheSignedInformationIsNotUnpacked) {
    const std::string good = DokArchive({{"DL", "C03", "Neu", 0}});
    const std::string work = Dir.File("work.zip");
    // Each case makes the download fail at another check. The first two break size or hash: one
    // byte altered at equal length, then a manifest listing 4 bytes more than are sent. The third
    // changes the signature between the two clicks. The rest have unacceptable contents: a name
    // leading out of the folder, a link, no DAT file, or a file that does not belong to the
    // component.
    const struct {
        const char* Case;
        std::string Listed; // the archive the information file describes
        std::string Served; // the archive the server sends
        bool ResignAfterInfo = false;
    } cases[] = {
        {"other bytes", good, good.substr(0, good.size() - 1) + "x"},
        {"short", good + "more", good},
        {"signature changed", good, good, true},
        {"path in the archive", ZipBytes(work, {{"../QV3DOKUP.DAT", "x"}}),
         ZipBytes(work, {{"../QV3DOKUP.DAT", "x"}})},
        {"a link", ZipBytes(work, {{"QV3DOKUP.DAT", "/etc/passwd"}}, 0120777),
         ZipBytes(work, {{"QV3DOKUP.DAT", "/etc/passwd"}}, 0120777)},
        {"no data file", ZipBytes(work, {{"QV3DOKUP.IX", "x"}}), ZipBytes(work, {{"QV3DOKUP.IX", "x"}})},
        {"foreign file", ZipBytes(work, {{"QV3DOKUP.DAT", "x"}, {"qv3.exe", "x"}}),
         ZipBytes(work, {{"QV3DOKUP.DAT", "x"}, {"qv3.exe", "x"}})},
    };
    for (const auto& c : cases) {
        // Written anew for every case, so the checks below show that this very case left data and
        // index alone.
        std::ofstream(Dir.File("QV3DOKUP.DAT"), std::ios::binary) << "old data";
        std::ofstream(Dir.File("QV3DOKUP.IX"), std::ios::binary) << "old index";
        const std::string manifest = Line("QV3DOKUPD", "01.12.2026", "12", c.Listed);
        Publish(manifest, {{"qv3dokupd", c.Served}});
        TUpdate window;
        window.btnInfoLaden.Click();
        // The information was valid when loaded; this shows that the signature is checked again
        // when the download starts.
        if (c.ResignAfterInfo) Server.Set("/download/updinfo.sig", std::string(128, 'a'));
        Responder.AnswerButton("OK");
        window.btnDownload.Click();
        EXPECT_EQ(window.lStatus[4]->Caption(), "nicht geladen") << c.Case;
        EXPECT_EQ(ReadBytes(Dir.File("QV3DOKUP.DAT")), "old data") << c.Case;
        EXPECT_EQ(ReadBytes(Dir.File("QV3DOKUP.IX")), "old index") << c.Case;
        EXPECT_FALSE(std::filesystem::exists(Dir.File("qv3.exe"))) << c.Case;
        EXPECT_FALSE(std::filesystem::exists(Dir.File("qvupdate.tmp"))) << c.Case;
        // With the day still 0 the component counts as never updated and is offered again.
        EXPECT_EQ(window.LastUpdateDays()[4], 0) << c.Case;
    }
    EXPECT_EQ(DokRow("DL", "C03").second, -1);
}

// While a download runs, btnDownload acts as the cancel button. The file in progress is received
// to its end but not installed, and the next one is not requested.
TEST_F(TUpdateTest, CancelFinishesOnlyTheCurrentFile) {
    const std::string dok = DokArchive({{"DL", "C03", "Neu", 0}});
    const std::string ldk = ZipBytes(Dir.File("work.zip"), {{"QV3LDKUP.DAT", "x"}});
    Publish(Line("QV3DOKUPD", "01.12.2026", "12", dok) + Line("QV3LDKUPD", "01.12.2026", "1", ldk),
            {{"qv3dokupd", dok}, {"qv3ldkupd", ldk}});
    TUpdate window;
    Watch(window);
    window.btnInfoLaden.Click();
    ASSERT_TRUE(window.cbDownload[4]->Checked());
    ASSERT_TRUE(window.cbDownload[5]->Checked());
    // Cancelled while the first archive comes in (not while the information file does).
    window.OnDownloadBlock = [&window] {
        if (!window.Cancelled() && window.lDateiname.Caption() == "qv3dokupd.zip") window.btnDownload.Click();
    };
    Responder.AnswerButton("OK");
    window.btnDownload.Click();

    EXPECT_TRUE(window.Cancelled());
    EXPECT_EQ(ReadBytes(Dir.File("qv3dokupd.zip")), dok); // the current file was finished
    EXPECT_EQ(window.lStatus[4]->Caption(), "abgebrochen");
    EXPECT_EQ(window.lStatus[5]->Caption(), "");
    EXPECT_EQ(DokRow("DL", "C03").second, -1); // and not unpacked
    const auto requests = Server.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/download/qv3ldkupd.zip"), 0);
    // Cancelling must still reopen the data files, exactly once.
    EXPECT_EQ(Calls, (std::vector<std::string>{"close", "open"}));
    EXPECT_EQ(window.btnDownload.Caption(), "Download starten");
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{UpdateFinishedText});
    EXPECT_EQ(window.LastUpdateDays()[4], 0);
    EXPECT_EQ(window.LastUpdateDays()[5], 0);
}

// Calls InstallUpdateArchive directly, without window or server, to reach a failure halfway
// through: the data file can be moved, the index cannot.
TEST_F(TUpdateTest, AFailedMoveRestoresTheDataFileAndItsIndex) {
    std::ofstream(Dir.File("QV3DOKUP.DAT"), std::ios::binary) << "old data";
    std::ofstream(Dir.File("QV3DOKUP.IX"), std::ios::binary) << "old index";
    // The new index cannot take its place: a folder of that name stands in the way.
    std::ofstream(Dir.File("qv3dokupd.zip"), std::ios::binary)
        << ZipBytes(Dir.File("work.zip"), {{"QV3DOKUP.DAT", "new data"}, {"QV3DOKUP.IX", "new index"}});
    std::filesystem::remove(Dir.File("QV3DOKUP.IX"));
    // The subfolder keeps the obstacle from being empty, since an empty folder could simply be
    // removed to make room.
    std::filesystem::create_directories(Dir.File("QV3DOKUP.IX") + "/keep");
    // Restored means that the old data file was put back from its backup, which is why no DALT
    // file remains.
    EXPECT_EQ(InstallUpdateArchive(UpdateComponents[4]), TInstallOutcome::Restored);
    EXPECT_EQ(ReadBytes(Dir.File("QV3DOKUP.DAT")), "old data");
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QV3DOKUP.DALT")));

    std::filesystem::remove_all(Dir.File("QV3DOKUP.IX"));
    std::ofstream(Dir.File("QV3DOKUP.IX"), std::ios::binary) << "old index";
    // The second run uses the same qv3dokupd.zip, so a failed install must leave the archive in
    // place.
    EXPECT_EQ(InstallUpdateArchive(UpdateComponents[4]), TInstallOutcome::Done);
    EXPECT_EQ(ReadBytes(Dir.File("QV3DOKUP.DAT")), "new data");
    EXPECT_EQ(ReadBytes(Dir.File("QV3DOKUP.IX")), "new index");
    EXPECT_EQ(ReadBytes(Dir.File("QV3DOKUP.DALT")), "old data");
    // After success only the old data file stays as a backup; the old index does not.
    EXPECT_FALSE(std::filesystem::exists(Dir.File("QV3DOKUP.IALT")));
}

// Checks the same merge rules as for DOK on two other tables, calling the merges directly. The
// mark lies elsewhere in each: a fixed byte in IOTA, a tagged field in the call data.
TEST_F(TUpdateTest, TheIotaAndCallDataMergesKeepMarkedRecords) {
    // IOTA: number at 4, mark at 537.
    const auto iota = [](TDbFile* file, uint8_t* buffer, const std::string& number, const std::string& name,
                         uint8_t mark) {
        file->ClearRecord();
        PutShortStr(buffer + 4, 6, number);
        PutShortStr(buffer + 25, 30, name);
        buffer[537] = mark;
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    };
    ASSERT_TRUE(OpenIotaFile());
    iota(IotaFile, IotaBuffer, "EU-001", "meins", 'Z');
    iota(IotaFile, IotaBuffer, "EU-002", "alt", 0);
    CloseIotaFile();
    ASSERT_TRUE(OpenIotaUpdateFile());
    iota(IotaUpdateFile, IotaUpdateBuffer, "EU-001", "vorgabe 1", 0);
    iota(IotaUpdateFile, IotaUpdateBuffer, "EU-002", "vorgabe 2", 0);
    iota(IotaUpdateFile, IotaUpdateBuffer, "EU-003", "neu", 'Z');
    CloseIotaUpdateFile();
    int32_t done = 0;
    // The callback's last value is 3, the number of update records. EU-001 is counted although its
    // marked row is kept, so progress reaches the end whatever is skipped.
    ASSERT_TRUE(MergeIotaUpdate([&done](int32_t n) { done = n; }).Complete());
    EXPECT_EQ(done, 3);
    ASSERT_TRUE(OpenIotaFile());
    const struct {
        const char* Number;
        const char* Name;
        uint8_t Mark;
    } iotaRows[] = {{"EU-001", "meins", 'Z'}, {"EU-002", "vorgabe 2", 0}, {"EU-003", "neu", 0}};
    for (const auto& r : iotaRows) {
        IotaFile->ReadFind(1, r.Number);
        ASSERT_EQ(DbShellStatus, 0) << r.Number;
        EXPECT_EQ(GetShortStr(IotaBuffer + 25, 30), r.Name);
        EXPECT_EQ(IotaBuffer[537], r.Mark) << r.Number;
    }
    CloseIotaFile();

    // Call background data: the operator's mark is the tagged field 4.
    const auto call = [](TDbFile* file, TCallDataRecord* record, const std::string& callsign,
                         const std::string& name, const std::string& mark) {
        file->ClearRecord();
        PutShortStr(record->Callsign, 14, callsign);
        TaggedFieldPut(*record, 1, name);
        TaggedFieldPut(*record, 4, mark);
        // Records of this table vary in length, so the length is set after the tagged fields are
        // in and before the record is added.
        file->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*record)));
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    };
    ASSERT_TRUE(OpenCallDataFile());
    call(CallDataFile, CallDataBuffer, "DL1ABC", "meins", "Z");
    call(CallDataFile, CallDataBuffer, "DL2ABC", "alt", "");
    CloseCallDataFile();
    ASSERT_TRUE(OpenCallDataUpdateFile());
    call(CallDataUpdateFile, CallDataUpdateBuffer, "DL1ABC", "vorgabe 1", "");
    call(CallDataUpdateFile, CallDataUpdateBuffer, "DL2ABC", "vorgabe 2", "");
    call(CallDataUpdateFile, CallDataUpdateBuffer, "DL3ABC", "neu", "Z");
    CloseCallDataUpdateFile();
    ASSERT_TRUE(MergeCallDataUpdate().Complete());
    ASSERT_TRUE(OpenCallDataFile());
    const struct {
        const char* Call;
        const char* Name;
        const char* Mark;
    } callRows[] = {{"DL1ABC", "meins", "Z"}, {"DL2ABC", "vorgabe 2", ""}, {"DL3ABC", "neu", ""}};
    for (const auto& r : callRows) {
        std::string key = r.Call;
        // The call sign field holds up to 14 characters but index 1 is searched with 10, so
        // "DL1ABC" gets four blanks.
        key.resize(10, ' ');
        CallDataFile->ReadFind(1, key);
        ASSERT_EQ(DbShellStatus, 0) << r.Call;
        EXPECT_EQ(TaggedFieldGet(*CallDataBuffer, 1), r.Name);
        EXPECT_EQ(TaggedFieldGet(*CallDataBuffer, 4), r.Mark) << r.Call;
    }
    CloseCallDataFile();
}

// Overwrites random bytes in a valid manifest 3000 times. Nothing may crash, and whatever is still
// accepted must have a known key, a day not below 0 and, with a hash, a size not below 0.
TEST(TUpdateInformation, DamagedLinesEndInEntriesOrNothing) {
    const std::string valid = "QV3SAT;24.11.2026;37;37888;" + std::string(64, 'a') +
                              "\r\nQV3DOKUPD;01.12.2026;12;5;" + std::string(64, 'b') + "\r\n";
    // A fixed seed repeats the same damage in every run, so a reported round can be reproduced.
    // Unsigned overflow wraps by definition, and the shift drops the low bits, which repeat
    // soonest in such a generator.
    uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text = valid;
        // next() is drawn again at each test of the condition. The first change always happens,
        // since 0 is below 1 plus anything, and a sixth cannot, since the limit is at most 5.
        for (int i = 0; i < 1 + static_cast<int>(next() % 5); ++i)
            text[next() % text.size()] = static_cast<char>(next() & 0xFF);
        for (const auto& [key, entry] : ParseManifest(text)) {
            EXPECT_TRUE(key == "QV3SAT" || key == "QV3DOKUPD") << round;
            EXPECT_GE(entry.Day, 0) << round;
            if (entry.HasHash) {
                EXPECT_GE(entry.Bytes, 0) << round;
            }
        }
    }
}

TEST(TUpdateInformation, LinesAndAddresses) {
    // Five lines and a blank one give two entries: FREMD is an unknown key and kaputt has no
    // fields. Line ends may be CRLF or LF, a lower-case key is stored in upper case, and a line
    // with just key, date and size is still an entry.
    const auto manifest = ParseManifest("QV3SAT;24.11.2026;37;37888;" + std::string(64, 'a') +
                                        "\r\nqv3dokupd;1.2.2026;0\nFREMD;01.01.2026;1;1;00\n\nkaputt\n");
    ASSERT_EQ(manifest.size(), 2u);
    const TManifestEntry& sat = manifest.at("QV3SAT");
    EXPECT_EQ(sat.Date, "24.11.2026");
    EXPECT_EQ(sat.Day, EncodeDayNumber(24, 11, 2026));
    EXPECT_EQ(sat.SizeKb, "37");
    EXPECT_EQ(sat.Bytes, 37888);
    EXPECT_TRUE(sat.HasHash);
    const TManifestEntry& dok = manifest.at("QV3DOKUPD");
    EXPECT_EQ(dok.SizeKb, "0");
    EXPECT_FALSE(dok.HasHash); // a line without hash is never downloaded
    // One slash separates base and download whether or not the base ends in one, and a folder in
    // the base is kept.
    EXPECT_EQ(UpdateUrl("https://upd.example.org/", "updinfo.txt"),
              "https://upd.example.org/download/updinfo.txt");
    EXPECT_EQ(UpdateUrl("https://upd.example.org/qv", "a.zip"), "https://upd.example.org/qv/download/a.zip");
}

} // namespace
