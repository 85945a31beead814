// The import format catalogue the build supplies (tools/importformatgen): every format the detection
// knows is in it, in the order the detection tries them, and a search finds their files.
#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "exchange/foreignformats.h"
#include "tests/support/engine_fixture.h"
#include "tools/importformatgen/importformatgen.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class ImportFormatCatalogueTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(GenerateImportFormats(Dir.Path(), error)) << error;
    }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Dir.File(name), std::ios::binary) << bytes;
    }
};

} // namespace

TEST_F(ImportFormatCatalogueTest, HoldsEveryKnownFormatByNameOnlyAndNoFieldLists) {
    ASSERT_TRUE(OpenImportFormatFiles());
    std::vector<std::string> names;
    ImportFormatFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        names.push_back(GetShortStr(ImportFormatBuffer + 8, 30));
        for (size_t i = 39; i < sizeof(TImportFormatRec); ++i)
            EXPECT_EQ(ImportFormatBuffer[i], 0) << names.back() << " byte " << i;
        ImportFormatFile->ReadNext(1);
    }
    ImportFieldMapFile->ReadFirst(1);
    EXPECT_NE(DbShellStatus, 0) << "no field lists";
    CloseImportFormatFiles();
    // The four every catalogue gets on its first opening stay first; no name twice.
    const std::vector<std::string> expected = {
        "ADIF",     "WIN-ZALIX32", "QUORVANTE", "QUORVANTE3",   "ZALIX23",      "ZALIX22",
        "ZALIX21",  "ZALIX98",     "ZALIX99",   "ZALIX2000",    "QW",           "SWISSLOG (DOS)",
        "WINHAM 3", "WINLOG 2",    "HMLOG",     "HMLOG V5 (1)", "HMLOG V5 (2)", "HMLOG V5 (3)",
        "HMLOG(2)", "HMLOG(3)",    "DXLOG 6.8", "R 25",         "CT 9.31"};
    EXPECT_EQ(names, expected);
}

TEST_F(ImportFormatCatalogueTest, ADirectorySearchFindsTheFilesOfTheSuppliedFormats) {
    Write("ZLX23002.DAT", "x");
    Write("LB000007.DAT", "x");
    Write("WERT.DA1", "x");
    Write("notiz.txt", "x");
    TLogbookSearch search;
    search.Directory = Dir.Path();
    DetectLogbookFormat(search);
    EXPECT_EQ(search.ResultCode, 1);
    EXPECT_EQ(search.HitList, (std::vector<std::string>{"ZALIX98:" + Dir.File("LB000007.DAT"),
                                                        "ZALIX98:" + Dir.File("ZLX23002.DAT"),
                                                        "DXLOG 6.8:" + Dir.File("WERT.DA1")}));
}

TEST_F(ImportFormatCatalogueTest, AGeneratedCatalogueReplacesAnEarlierOne) {
    // A second run over the same folder gives the same catalogue, not one with doubled formats.
    std::string error;
    ASSERT_TRUE(GenerateImportFormats(Dir.Path(), error)) << error;
    ASSERT_TRUE(OpenImportFormatFiles());
    EXPECT_EQ(ImportFormatFile->RecordCount(), BuiltInLogFormatCount);
    CloseImportFormatFiles();
}
