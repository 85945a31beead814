// QSL card scans inside "QV3QSL": chunks, picture numbers, reassembly, deletion of whole cards,
// stepping through the fronts, fitting into a panel and JPEG bytes decoded from memory.
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/numkeys.h"
#include "platform/vcl/jpegmem.h"
#include "refdata/qslscans.h"
#include "tests/support/engine_fixture.h"

#include <QImage>

#include <fstream>
#include <tuple>
#include <vector>

namespace {

// Checks how card pictures are stored, found, read back, stepped through and deleted, and how they
// are fitted and decoded for display. A picture is cut into records of at most 64000 bytes that
// share a picture number and count their chunks from 0. The fixture opens the image file, and the
// record buffer behind QslScanBuffer serves as the common position: finding or stepping sets it,
// and ReadQslPicture starts from there, so a picture must be located before it is read. Generated
// byte patterns stand in for JPEG data except in the last test.
std::string Bytes(size_t size, char seed) {
    std::string bytes(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide 64000: the second chunk starts
    // 246 steps into it. Swapped or missing chunks therefore change the result.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + static_cast<char>(i % 251));
    return bytes;
}

// A copy of the fields the tests compare, needed because the next read overwrites the record
// buffer.
struct TChunk {
    int32_t Picture;
    int Chunk;
    int32_t Count;
    std::string Title;
    int32_t Other;
    int Front;
};

class TQslScansTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenQslImageFile());
    }
    void TearDown() override {
        while (QslImageFile != nullptr)
            CloseQslImageFile();
        TEngineTest::TearDown();
    }
    static std::vector<TChunk> All() {
        std::vector<TChunk> out;
        TQslScanRecord* r = QslScanBuffer(QslImageFile);
        // Key 2 delivers the records by picture number and then by chunk, until the status reports
        // the end. The walk moves the file's position, so a test must find its picture again
        // afterwards.
        for (QslImageFile->ReadFirst(2); DbShellStatus == 0; QslImageFile->ReadNext(2))
            out.push_back({r->PictureNumber, r->Chunk, r->ByteCount, GetShortStr(r->Title, 50), r->OtherSide,
                           r->FrontMark});
        return out;
    }
};

TEST_F(TQslScansTest, AFrontIsCutIntoChunksAndCardsAreNumberedInPairs) {
    // 150000 bytes make chunks of 64000, 64000 and 22000, and the back adds one of 1000. The
    // result is the picture number of the front. The call stands in the title of the front's first
    // chunk alone, while both sides name each other in OtherSide.
    EXPECT_EQ(StoreQslScanData(QslImageFile, Bytes(150000, 'a'), Bytes(1000, 'b'), "DL1ABC", "rare one"), 1);
    const std::vector<TChunk> chunks = All();
    // This has to be an ASSERT, because the loop below indexes the chunks by the expected count.
    ASSERT_EQ(chunks.size(), 4u);
    const std::vector<std::tuple<int32_t, int, int32_t, std::string, int32_t, int>> expected = {
        {1, 0, 64000, "DL1ABC", 2, 255},
        {1, 1, 64000, "", 2, 255},
        {1, 2, 22000, "", 2, 255},
        {2, 0, 1000, "", 1, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [picture, chunk, count, title, other, front] = expected[i];
        EXPECT_EQ(chunks[i].Picture, picture) << i;
        EXPECT_EQ(chunks[i].Chunk, chunk) << i;
        EXPECT_EQ(chunks[i].Count, count) << i;
        EXPECT_EQ(chunks[i].Title, title) << i;
        EXPECT_EQ(chunks[i].Other, other) << i;
        EXPECT_EQ(chunks[i].Front, front) << i;
    }
    // The next card gets 3 and 4; one without a back names no other side.
    EXPECT_EQ(StoreQslScanData(QslImageFile, Bytes(10, 'c'), Bytes(10, 'd'), "OK1XY", ""), 3);
    EXPECT_EQ(StoreQslScanData(QslImageFile, Bytes(10, 'e'), "", "F5AB", ""), 5);
    EXPECT_EQ(All().back().Other, 0);
    // No front: nothing stored.
    EXPECT_EQ(StoreQslScanData(QslImageFile, "", Bytes(10, 'f'), "G3X", ""), 0);
    // Four records from the first card, two from the second and one from the third; the refused
    // card added none.
    EXPECT_EQ(All().size(), 7u);
}

TEST_F(TQslScansTest, StoringFromFilesNeedsTheFrontFile) {
    const std::string front = Dir.Path() + "front.jpg";
    // The stream is a temporary object, so the file is written and closed at the end of this
    // statement, before it is read below.
    std::ofstream(front, std::ios::binary) << Bytes(70000, 'x');
    EXPECT_EQ(StoreQslScans(Dir.Path() + "missing.jpg", front, "DL1ABC", ""), 0);
    // A missing back is accepted and the front is stored alone: 70000 bytes give the two chunks
    // counted next.
    EXPECT_EQ(StoreQslScans(front, Dir.Path() + "missing.jpg", "DL1ABC", ""), 1);
    EXPECT_EQ(All().size(), 2u);
}

TEST_F(TQslScansTest, APictureIsReassembledWithoutTheNextOne) {
    // The first picture fills three chunks and the second follows directly behind it, so reading
    // has to stop when the picture number changes, not at the end of the file.
    const std::string first = Bytes(130000, 'a'), second = Bytes(500, 'z');
    StoreQslScanData(QslImageFile, first, "", "DL1ABC", "");
    StoreQslScanData(QslImageFile, second, "", "DL2XYZ", "");
    ASSERT_TRUE(FindQslPictureOfCall(QslImageFile, "dl1abc"));
    EXPECT_EQ(ReadQslPicture(QslImageFile), first);
    // The file is back on the picture's first chunk.
    EXPECT_EQ(QslScanBuffer(QslImageFile)->PictureNumber, 1);
    EXPECT_EQ(QslScanBuffer(QslImageFile)->Chunk, 0);
    ASSERT_TRUE(FindQslPictureOfCall(QslImageFile, "DL2XYZ"));
    EXPECT_EQ(ReadQslPicture(QslImageFile), second);
    EXPECT_FALSE(FindQslPictureOfCall(QslImageFile, "DL3QQ"));
}

TEST_F(TQslScansTest, DeletingACallsCardsRemovesEveryChunkOfBothSides) {
    StoreQslScanData(QslImageFile, Bytes(150000, 'a'), Bytes(70000, 'b'), "DL1ABC", "");
    StoreQslScanData(QslImageFile, Bytes(100, 'c'), Bytes(100, 'd'), "DL2XYZ", "");
    StoreQslScanData(QslImageFile, Bytes(65000, 'e'), "", "DL1ABC", "");
    // The result counts records, not cards: three chunks of the first front, two of its back and
    // two of the later front. The call is found in small letters as well.
    EXPECT_EQ(DeleteQslScansOfCall(QslImageFile, "dl1abc"), 3 + 2 + 2);
    const std::vector<TChunk> left = All();
    ASSERT_EQ(left.size(), 2u);
    // The remaining card keeps its numbers 3 and 4; deleting does not renumber.
    EXPECT_EQ(left[0].Picture, 3);
    EXPECT_EQ(left[1].Picture, 4);
    EXPECT_EQ(DeleteQslScansOfCall(QslImageFile, "DL1ABC"), 0);
}

TEST_F(TQslScansTest, SteppingVisitsFrontsOnlyAndStopsAtTheEnds) {
    StoreQslScanData(QslImageFile, Bytes(100, 'a'), Bytes(100, 'b'), "A1", ""); // 1, back 2
    StoreQslScanData(QslImageFile, Bytes(70000, 'c'), "", "B2", "");            // 3 (two chunks)
    StoreQslScanData(QslImageFile, Bytes(100, 'e'), Bytes(100, 'f'), "C3", ""); // 4, back 5
    ASSERT_TRUE(ReadQslPictureStart(QslImageFile, 1));
    std::vector<int32_t> visited;
    // Each step starts from the number in the buffer. Passing from 1 to 3 skips the back 2, and
    // from 3 to 4 the second chunk of picture 3. The back 5 is no target, so the loop ends at 4.
    for (int32_t at = 1; QslStepFront(QslImageFile, at, true);
         at = QslScanBuffer(QslImageFile)->PictureNumber)
        visited.push_back(QslScanBuffer(QslImageFile)->PictureNumber);
    EXPECT_EQ(visited, (std::vector<int32_t>{3, 4}));
    // ">>" on the last front changes nothing.
    EXPECT_EQ(QslScanBuffer(QslImageFile)->PictureNumber, 4);
    EXPECT_EQ(QslScanBuffer(QslImageFile)->Chunk, 0);
    // The record before picture 4 is the second chunk of picture 3, yet stepping back must land on
    // chunk 0, where reading has to begin.
    ASSERT_TRUE(QslStepFront(QslImageFile, 4, false));
    EXPECT_EQ(QslScanBuffer(QslImageFile)->PictureNumber, 3);
    EXPECT_EQ(QslScanBuffer(QslImageFile)->Chunk, 0);
    ASSERT_TRUE(QslStepFront(QslImageFile, 3, false));
    EXPECT_EQ(QslScanBuffer(QslImageFile)->PictureNumber, 1);
    EXPECT_FALSE(QslStepFront(QslImageFile, 1, false));
    EXPECT_EQ(QslScanBuffer(QslImageFile)->PictureNumber, 1);
}

TEST(QslPictureFit, FitsIntoThePanel) {
    struct TCase {
        int Pw, Ph, W, H;
        // The order is left, top, width, height. A picture of 600x300 in a panel of 150x150
        // becomes 150x75, and half of the remaining 75 rows, rounded down, gives a top of 37.
        TPictureFit Want;
    };
    const TCase cases[] = {
        {100, 50, 400, 300, {150, 125, 100, 50}}, // smaller: own size, centred
        {800, 300, 400, 300, {0, 75, 400, 150}},  // wider: panel width
        {300, 600, 400, 300, {125, 0, 150, 300}}, // higher: panel height
        {600, 300, 150, 150, {0, 37, 150, 75}},   // square panel, landscape
        {100, 200, 150, 150, {37, 0, 75, 150}},   // square panel, portrait, enlarged
    };
    for (const TCase& c : cases) {
        const TPictureFit fit = FitQslPicture(c.Pw, c.Ph, c.W, c.H);
        EXPECT_EQ(std::tie(fit.Left, fit.Top, fit.Width, fit.Height),
                  std::tie(c.Want.Left, c.Want.Top, c.Want.Width, c.Want.Height))
            << c.Pw << "x" << c.Ph << " in " << c.W << "x" << c.H;
    }
}

TEST_F(TQslScansTest, AJpegScanRoundTripsThroughTheStore) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(qRgb(200, 30, 30));
    std::string jpeg;
    ASSERT_TRUE(SaveJpegData(image, jpeg));
    StoreQslScanData(QslImageFile, jpeg, "", "DL1ABC", "");
    ASSERT_TRUE(FindQslPictureOfCall(QslImageFile, "DL1ABC"));
    QImage back;
    ASSERT_TRUE(LoadJpegData(ReadQslPicture(QslImageFile), back));
    EXPECT_EQ(back.width(), 300);
    EXPECT_EQ(back.height(), 200);
    // JPEG is lossy, so the colour is compared with a tolerance, in the middle of an evenly filled
    // picture.
    EXPECT_NEAR(qRed(back.pixel(150, 100)), 200, 8);
    // Damaged bytes fail the load instead of ending the program.
    QImage damaged;
    // The first 20 bytes are kept so that the data still begins like a JPEG and the decoder fails
    // on what follows.
    EXPECT_FALSE(LoadJpegData(jpeg.substr(0, 20) + std::string(50, '\x7f'), damaged));
    EXPECT_FALSE(LoadJpegData("", damaged));
}

} // namespace
