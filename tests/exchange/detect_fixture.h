// Fixture of the detection tests: a fresh data directory with the format catalogue, and small
// hand-made foreign files (text, dBase headers) beside it.
#pragma once

#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "exchange/foreignformats.h"
#include "tests/support/engine_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Gives the detection tests a data directory with open format files, which they fill through
// AddFormat and AddField. WriteFile, DbfBytes and MakeDir lay out the foreign files, and
// DetectFile or DetectDirectory then runs the detection and hands back the request with its
// result. The records are built in the shared file buffers, so each one is cleared, filled and
// added before the next is begun.
class TDetectTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT leaves SetUp, and the test framework then skips the test body but still
        // calls TearDown.
        ASSERT_TRUE(OpenImportFormatFiles());
    }
    void TearDown() override {
        CloseImportFormatFiles();
        TEngineTest::TearDown();
    }

    // Adds a format record; returns its record number.
    int32_t AddFormat(const std::string& name, bool dbf = false, char separator = ';') {
        ImportFormatFile->ClearRecord();
        TImportFormatRec& r = *reinterpret_cast<TImportFormatRec*>(ImportFormatBuffer);
        PutShortStr(r.Name, 30, name);
        r.DbfFlag = dbf ? 1 : 0;
        r.Separator = separator;
        ImportFormatFile->AddRecord();
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_EQ(DbShellStatus, 0) << name;
        // The number is read from the buffer after AddRecord, since the record was cleared before
        // and gets its number when it is added.
        return r.RecordNumber;
    }
    void DeleteFormat(const std::string& name) {
        // The name is padded to 30 characters, the same length AddFormat stores it with. The
        // status is checked before the delete, so that a name not found does not delete some other
        // record.
        ImportFormatFile->ReadFind(2, PadStr(name, 30));
        ASSERT_EQ(DbShellStatus, 0);
        ImportFormatFile->DeleteRecord(0);
        ASSERT_EQ(DbShellStatus, 0);
    }
    void AddField(int32_t format, const std::string& name, uint8_t length = 0) {
        ImportFieldMapFile->ClearRecord();
        TImportFieldRec& r = *reinterpret_cast<TImportFieldRec*>(ImportFieldMapBuffer);
        r.FormatNumber = format;
        PutShortStr(r.FieldName, 20, name);
        r.FieldLength = length;
        ImportFieldMapFile->AddRecord();
        EXPECT_EQ(DbShellStatus, 0);
    }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        ::unlink(path.c_str()); // a fresh file: truncating one in place is slow on some file systems
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A dBase header with these field lengths (and the terminator byte).
    static std::string DbfBytes(const std::vector<uint8_t>& lengths) {
        // 32 bytes of header, 32 for each field and 1 for the terminator. The 20 lengths of
        // HmlogLengths give 673, or 0x2A1, stored low byte first as A1 02 at offsets 8 and 9.
        const int headerLength = 32 + 32 * static_cast<int>(lengths.size()) + 1;
        std::string bytes(static_cast<size_t>(headerLength), '\0');
        bytes[0] = 3;
        bytes[8] = static_cast<char>(headerLength & 0xFF);
        bytes[9] = static_cast<char>(headerLength >> 8);
        // Field i has its descriptor at 32 + 32 * i, with the name at its start, the type at 11
        // and the length at 16. All fields share the name "F" and the type 'C', so only number and
        // lengths tell two headers apart.
        for (size_t i = 0; i < lengths.size(); ++i) {
            const size_t at = 32 + 32 * i;
            std::memcpy(&bytes[at], "F", 1);
            bytes[at + 11] = 'C';
            bytes[at + 16] = static_cast<char>(lengths[i]);
        }
        bytes.back() = 0x0D;
        return bytes;
    }
    std::string MakeDir(const std::string& name) {
        const std::string path = Dir.File(name);
        ::mkdir(path.c_str(), 0755);
        // Ends in a slash, so a file name can be appended directly.
        return path + "/";
    }

    static const std::vector<uint8_t>& HmlogLengths() {
        static const std::vector<uint8_t> lengths = {14, 14, 1, 8, 4, 4, 7, 7, 4, 3,
                                                     3,  4,  4, 1, 1, 4, 4, 1, 6, 5};
        return lengths;
    }
    static const std::vector<uint8_t>& R25Lengths() {
        static const std::vector<uint8_t> lengths = {2, 11, 8, 5, 5, 3, 3, 7, 4, 2, 1, 1, 7, 6, 1, 1};
        return lengths;
    }

    // Single-file detection of a path; the request after it.
    static TLogbookSearch DetectFile(const std::string& path) {
        // The detection writes its result into the request it is given. Setting FileName asks
        // about one file; DetectDirectory sets Directory instead.
        TLogbookSearch search;
        search.FileName = path;
        DetectLogbookFormat(search);
        return search;
    }
    static TLogbookSearch DetectDirectory(const std::string& path) {
        TLogbookSearch search;
        search.Directory = path;
        DetectLogbookFormat(search);
        return search;
    }
};
