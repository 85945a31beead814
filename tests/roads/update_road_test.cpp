// The online update through the main window's "Updateverwaltung": information loaded, the DOK table's
// archive downloaded, unpacked and merged into the operator's table. A merge that cannot take over
// every record says which table and how much, and the row is not counted as updated.
#include "tests/roads/road_fixture.h"

#include "datafiles/catalogreference.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "shell/updatecore.h"
#include "tests/platform/inet/loopback_server.h"

#include <QPushButton>

#include <sodium.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Hex(const uint8_t* bytes, size_t length) {
    std::string hex(2 * length + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes, length);
    hex.pop_back();
    return hex;
}

std::string DokNumber(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "A%03d", i);
    return text;
}

class TUpdateRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        TRoadTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(UpdatePublicKey.data(), Secret.data());
        ASSERT_TRUE(SaveUpdateServerAddress(Server.BaseUrl()));
    }

    void TearDown() override {
        TRoadTest::TearDown();
        UpdatePublicKey = {};
    }

    // The DOK update table's data file and index with `count` rows, as the maker packs them; the
    // records named in `damaged` (by their place in key order, from 0) carry a mark no record has.
    std::string DokArchive(int count, const std::vector<int>& damaged) {
        std::string dat, ix;
        // The table the previous update put in place goes, with its backups.
        for (const char* name : {"QV3DOKUP.DAT", "QV3DOKUP.IX", "QV3DOKUP.DALT", "QV3DOKUP.IALT"})
            std::filesystem::remove(OsResolveFileName(DataDirectory + name));
        Prepare([&] {
            ASSERT_TRUE(OpenDokUpdateFile());
            for (int i = 0; i < count; ++i) {
                DokUpdateFile->ClearRecord();
                PutShortStr(DokUpdateBuffer + 4, 8, DokNumber(i));
                PutShortStr(DokUpdateBuffer + 15, 40, "Ortsverband " + std::to_string(i));
                PutShortStr(DokUpdateBuffer + 551, 6, "DL");
                DokUpdateFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseDokUpdateFile();
        });
        const std::string datPath = OsResolveFileName(DataDirectory + "QV3DOKUP.DAT");
        const std::string ixPath = OsResolveFileName(DataDirectory + "QV3DOKUP.IX");
        dat = ReadBytes(datPath);
        ix = ReadBytes(ixPath);
        std::filesystem::remove(datPath);
        std::filesystem::remove(ixPath);
        int32_t slot = 0;
        std::memcpy(&slot, dat.data() + 12, 4);
        EXPECT_GE(slot, 624);
        // Added in key order: the i-th record is in slot i + 1.
        for (int i : damaged)
            std::memcpy(dat.data() + static_cast<size_t>(i + 1) * static_cast<size_t>(slot),
                        "\x5A\x5A\x01\x00", 4);
        const std::string work = DataDirectory + "work.zip";
        int error = 0;
        zip_t* zip = zip_open(work.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        zip_file_add(zip, "QV3DOKUP.DAT", zip_source_buffer(zip, dat.data(), dat.size(), 0), ZIP_FL_ENC_RAW);
        zip_file_add(zip, "QV3DOKUP.IX", zip_source_buffer(zip, ix.data(), ix.size(), 0), ZIP_FL_ENC_RAW);
        EXPECT_EQ(zip_close(zip), 0);
        const std::string bytes = ReadBytes(work);
        std::filesystem::remove(work);
        return bytes;
    }

    // The signed information offering only the DOK table, and its archive.
    void Publish(const std::string& archive) {
        uint8_t digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(archive.data()), archive.size());
        const std::string manifest = "QV3DOKUPD;01.12.2026;12;" + std::to_string(archive.size()) + ";" +
                                     Hex(digest, sizeof digest) + "\r\n";
        uint8_t signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(manifest.data()),
                             manifest.size(), Secret.data());
        Server.Set("/download/updinfo.rtf", "DOK-Liste");
        Server.Set("/download/updinfo.txt", manifest);
        Server.Set("/download/updinfo.sig", Hex(signature, sizeof signature) + "\n");
        Server.Set("/download/qv3dokupd.zip", archive);
    }

    // The operator's DOK table after the program's end: the numbers it holds, in key order.
    std::vector<std::string> OperatorsDoks() {
        EndProgram();
        std::vector<std::string> numbers;
        Prepare([&] {
            ASSERT_TRUE(OpenDokFile());
            for (DokFile->ReadFirst(3); DbShellStatus == 0; DokFile->ReadNext(3))
                numbers.push_back(TrimWhite(GetShortStr(DokBuffer + 4, 8)));
            CloseDokFile();
        });
        return numbers;
    }

    // The operator opens "Updateverwaltung", loads the information, starts the download and closes the
    // window.
    void UpdateTheDokTable(int messages) {
        Responder.AnswerModal(mrOk, [&] {
            QWidget* window = WindowTitled("Updateverwaltung     -Aktuelle Programmversion: V3.0");
            if (window == nullptr) return;
            window->show();
            QApplication::processEvents();
            QTest::mouseClick(ChildWithText<QPushButton>(window, "Info laden"), Qt::LeftButton);
            QApplication::processEvents();
            QTest::mouseClick(ChildWithText<QPushButton>(window, "Download starten"), Qt::LeftButton);
            QApplication::processEvents();
        });
        for (int i = 0; i < messages; ++i)
            Responder.AnswerButton("OK");
        Click(Main->Label1);
    }

    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> Secret{};
    TLoopbackServer Server;
};

// Update tables of 500 DOKs with damaged record marks: at the first record in key order, amid them,
// and none. Every readable record reaches the operator's table; the operator is told which table
// lacks how many, and the row is not counted as updated.
TEST_F(TUpdateRoadTest, DamagedRecordsOfTheDokUpdateAreSkippedAndNamed) {
    const struct {
        std::vector<int> Damaged;
        const char* Told; // empty: no message beyond the end of the update
    } cases[] = {
        {{0},
         "Die Tabelle DOK (QV3DOK) wurde nicht vollst\xE4ndig aktualisiert: 499 von 500 Eintr\xE4gen "
         "\xFC"
         "bernommen.\r\n1 Eintrag der Update-Datei ist besch\xE4"
         "digt und wurde \xFC"
         "bersprungen."},
        {{17, 18, 250},
         "Die Tabelle DOK (QV3DOK) wurde nicht vollst\xE4ndig aktualisiert: 497 von 500 "
         "Eintr\xE4gen \xFC"
         "bernommen.\r\n3 Eintr\xE4ge der Update-Datei sind besch\xE4"
         "digt und wurden \xFC"
         "bersprungen."},
        {{}, ""},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Damaged.size());
        if (!first) EndProgram();
        first = false;
        for (const char* name : {"QV3DOK.DAT", "QV3DOK.IX"})
            std::filesystem::remove(OsResolveFileName(DataDirectory + name));
        Prepare([] { WriteLastUpdateDays({}); });
        Publish(DokArchive(500, c.Damaged));
        StartProgram();
        const size_t before = Responder.Texts().size();
        UpdateTheDokTable(*c.Told != 0 ? 2 : 1);
        EXPECT_TRUE(Ends.empty()) << "the program would have ended";
        const std::vector<std::string> all = Responder.Texts();
        const std::vector<std::string> told(all.begin() + static_cast<long>(before), all.end());
        if (*c.Told != 0) {
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(told[0], c.Told);
        } else {
            EXPECT_EQ(told.size(), 1u);
        }
        std::vector<std::string> expected;
        for (int i = 0; i < 500; ++i)
            if (std::find(c.Damaged.begin(), c.Damaged.end(), i) == c.Damaged.end())
                expected.push_back(DokNumber(i));
        EXPECT_EQ(OperatorsDoks(), expected);
        Prepare([&] { EXPECT_EQ(ReadLastUpdateDays()[4] > 0, c.Damaged.empty()); });
    }
}

} // namespace
