/*
 * Checks the layout and contents of the start page against worked pixel values. The fixture opens
 * a project file with one logbook, and each test sets the global options before Open() builds a
 * window and lays out the page. Later size changes or calls to ShowStartPage() make the page read
 * the options and the current logbook again. Pictures are JPEGs made in memory, then written to
 * disk or stored in pieces in the picture file.
 */
#include "shell/hauptwin.h"
#include "tests/shell/shell_fixture.h"

#include <QImage>

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>

namespace {

// A width x height JPEG in one colour, as bytes.
std::string JpegBytes(int width, int height) {
    // The library allocates this buffer through jpeg_mem_dest and leaves it to the caller, so it
    // is freed after the bytes are copied into the string.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One mid-grey row serves for each scanline, as the tests look only at the picture's size.
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3, 0x80);
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

class TStartPageTest : public TShellTest {
protected:
    void SetUp() override {
        // The base SetUp leaves the file manager stopped and the current logbook at -1, so both
        // are set up again below. AddProject needs the project file open.
        TShellTest::SetUp();
        // Start-page options as the tests expect them, whatever an earlier test or the defaults left.
        OwnPictureOption = false;
        OwnPicturePath.clear();
        LexiconButtonOption = false;
        ScreenScalingOption = false;
        PictureOfDayIndex = 255;
        ASSERT_TRUE(StartFileManager());
        ASSERT_TRUE(OpenProjectFile());
        CurrentLogbookNumber = AddProject("Neues Log", "LB300001.DAT");
    }
    void TearDown() override {
        // The window goes first, while the files it may use are still open. The project file is
        // then closed until its pointer is null, because a test may leave it open more than once.
        Window.reset();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        OwnPictureOption = false;
        OwnPicturePath.clear();
        LexiconButtonOption = false;
        ScreenScalingOption = false;
        PictureOfDayIndex = 255;
        TqvHauptWin::ShowLexiconHook = nullptr;
        TShellTest::TearDown();
    }
    // The window as after its first showing, so that every size change lays the page out anew.
    void Open(int clientWidth = 784, int clientHeight = 561) {
        Window = std::make_unique<TqvHauptWin>(false);
        Window->ShownOnce = true;
        Window->SetClientSize(clientWidth, clientHeight);
        Window->ShowStartPage();
    }
    void WriteFile(const std::string& name, const std::string& bytes) {
        // The name is appended directly to the path, which therefore has to end in a separator.
        std::FILE* file = std::fopen((Dir.Path() + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    // One picture record: DXCC number, sequence byte, photographer code, title, chunk.
    static void AddPhotoRecord(int32_t dxcc, uint8_t sequence, const std::string& code,
                               const std::string& title, const std::string& chunk) {
        MainPhotoFile->ClearRecord();
        // The fixed part takes 78 bytes: the number at 4, the sequence at 8, the chunk length at
        // 9, the code at 13 and the title at 17. Each text has a length byte in front, so 13 + 1 +
        // 3 = 17 and 17 + 1 + 60 = 78, where the chunk begins.
        uint8_t* record = MainPhotoBuffer;
        std::memcpy(record + 4, &dxcc, 4);
        record[8] = sequence;
        const int32_t length = static_cast<int32_t>(chunk.size());
        std::memcpy(record + 9, &length, 4);
        PutShortStr(record + 13, 3, code);
        PutShortStr(record + 17, 60, title);
        std::memcpy(record + 78, chunk.data(), chunk.size());
        // The record is stored at full length even for a short chunk, and the length at offset 9
        // tells how much of it counts. A chunk may hold at most 30078 - 78 = 30000 bytes.
        MainPhotoFile->SetVarRecLength(30078);
        MainPhotoFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    std::unique_ptr<TqvHauptWin> Window;
};

TEST_F(TStartPageTest, MenuColumnAndCopyrightFollowTheWindowSize) {
    LexiconButtonOption = true;
    struct TCase {
        int ClientWidth, ClientHeight, UpperTop, UpperHeight, LogoLeft, LogoTop, LowerHeight;
    };
    // Outer sizes 800x600, 1000x800, 1280x1024 and 1920x1080 (the frame adds 16 x 39). The lower
    // band holds the photo's credit line twice over: 30 in a low window, not its 28.
    const TCase cases[] = {{784, 561, 365, 75, 433, 65, 30},
                           {984, 761, 415, 125, 533, 65, 36},
                           {1264, 985, 645, 195, 660, 120, 36},
                           {1904, 1041, 645, 195, 660, 120, 36},
                           {784, 561, 365, 75, 433, 65, 30}};
    Open(cases[0].ClientWidth, cases[0].ClientHeight);
    // The last case repeats the first, so the layout must depend on the present size alone and not
    // on the sizes passed through. In the first case the lower band begins at 365 + 75 = 440.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.ClientWidth) + "x" + std::to_string(c.ClientHeight));
        Window->SetClientSize(c.ClientWidth, c.ClientHeight);
        TqvHauptWin& w = *Window;
        const TPanel& upper = w.imageblaurechts;
        const TPanel& lower = w.imageorangerechts;
        EXPECT_EQ(upper.Top(), c.UpperTop);
        EXPECT_EQ(upper.Height(), c.UpperHeight);
        EXPECT_EQ(upper.Left() + upper.Width(), c.ClientWidth);
        EXPECT_EQ(lower.Top(), upper.Top() + upper.Height());
        EXPECT_EQ(lower.Height(), c.LowerHeight);
        EXPECT_EQ(w.imagelogo.Left(), c.LogoLeft);
        EXPECT_EQ(w.imagelogo.Top(), c.LogoTop);
        EXPECT_EQ(w.StatusPanel.Top() + w.StatusPanel.Height(), c.ClientHeight);
        // Outer heights of 1024 and 1080 take this branch, 600 and 800 the other. For 1024 the
        // lower band starts at 840, so the exit entry sits at 840 - 97 + 5 = 748.
        if (w.Height() > 900) {
            EXPECT_EQ(w.MenueBeenden.Top(), lower.Top() - upper.Height() / 2 + 5);
            const int line = c.ClientHeight - w.lCopyright.Height() - w.StatusPanel.Height();
            // The button is centred between the lower band's top and the given line. One pixel of
            // tolerance absorbs the integer halving.
            EXPECT_NEAR(w.btndorvel.Top() + w.btndorvel.Height() / 2, (lower.Top() + line) / 2, 1);
        } else {
            EXPECT_EQ(w.MenueBeenden.Top(), upper.Top() - 2 * w.MenueBeenden.Height());
            EXPECT_EQ(w.btndorvel.Top() + w.btndorvel.Height(), lower.Top());
        }
        EXPECT_EQ(w.MenueHilfe.Top() + w.MenueHilfe.Height() + 10, w.MenueBeenden.Top());
        EXPECT_LE(w.MenueBeenden.Top() + w.MenueBeenden.Height(), w.StatusPanel.Top());
        EXPECT_TRUE(w.btndorvel.Visible());
        EXPECT_EQ(w.lCopyright.Top() + w.lCopyright.Height(), w.StatusPanel.Top() - 10);
        EXPECT_EQ(w.lCopyright.Width(), 110);
        EXPECT_TRUE(w.lCopyright.Visible());
    }
}

TEST_F(TStartPageTest, LexiconButtonFollowsItsOptionAndOpensTheLexicon) {
    Open();
    EXPECT_FALSE(Window->btndorvel.Visible());
    LexiconButtonOption = true;
    // The option is read when the page is laid out, so a size change is needed before the button
    // appears.
    Window->SetClientSize(900, 600);
    ASSERT_TRUE(Window->btndorvel.Visible());
    // Static so that the lambda needs no capture. The separate assignment resets it if the test is
    // repeated in the same process, as the initialiser runs only once.
    static int opened = 0;
    opened = 0;
    TqvHauptWin::ShowLexiconHook = [](TqvHauptWin&) { ++opened; };
    Window->btndorvel.OnClick(&Window->btndorvel);
    EXPECT_EQ(opened, 1);
}

TEST_F(TStartPageTest, OwnPictureIsScaledIntoItsBoxAndHidesTheGlobeWhenTooWide) {
    struct TCase {
        int Width, Height, ShownWidth, ShownHeight, Left;
        bool GlobeFits;
    };
    // 800x600: the box is 500 x 260, the logo at 433.
    const TCase cases[] = {
        {800, 200, 500, 125, 346, false}, {100, 80, 100, 80, 545, true}, {300, 600, 130, 260, 530, true}};
    // A picture is shrunk to fit but never enlarged. 800 x 200 is limited by the width and becomes
    // 500 x 125, 300 x 600 is limited by the height and becomes 130 x 260, and 100 x 80 keeps its
    // size. The first starts at 346, left of the logo, and the globe gives way; the others start
    // to the right of it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        WriteFile("Eigen.JPG", JpegBytes(c.Width, c.Height));
        OwnPictureOption = true;
        OwnPicturePath = Dir.Path() + "eigen.jpg"; // found whatever the case on disk
        Open();
        const TqvHauptWin& w = *Window;
        ASSERT_NE(w.Photo(), nullptr);
        EXPECT_TRUE(w.imagefotos2.Visible());
        EXPECT_EQ(w.imagefotos2.Width(), c.ShownWidth);
        EXPECT_EQ(w.imagefotos2.Height(), c.ShownHeight);
        EXPECT_EQ(w.imagefotos2.Left(), c.Left);
        EXPECT_EQ(w.imagefotos2.Top() + w.imagefotos2.Height(), w.imageorangerechts.Top());
        EXPECT_EQ(w.GlobeFits, c.GlobeFits);
        EXPECT_EQ(w.panelglobus2.Visible(), c.GlobeFits);
        EXPECT_FALSE(w.lFotoTitel.Visible());
        EXPECT_FALSE(w.lFotoAutor.Visible());
        // The UTC clock keeps off the photo unless that would take it onto the local clock.
        const int localRight = w.lLocal.Left() + w.lLocal.Width();
        // Ten pixels after the local clock is the furthest left the UTC clock may go. When it
        // stands exactly there, the gap to the photo is not checked, because there may be no room
        // for one.
        EXPECT_GE(w.lUTC.Left(), localRight + 10);
        if (w.lUTC.Left() != localRight + 10) {
            EXPECT_LE(w.lUTC.Left() + w.lUTC.Width() + 10, w.imagefotos2.Left());
        }
        EXPECT_LE(w.lCallmitte1.Left() + w.lCallmitte1.Width(), w.imagefotos2.Left());
        // Without this, the assignment in Open() would build the next window while the old one
        // still exists.
        Window.reset();
    }
}

TEST_F(TStartPageTest, NoPictureAnywhereShowsNoPhoto) {
    // The picture file has no records here either, so neither source can supply a photo.
    OwnPictureOption = true;
    OwnPicturePath = Dir.Path() + "fehlt.jpg";
    Open();
    EXPECT_EQ(Window->Photo(), nullptr);
    EXPECT_FALSE(Window->imagefotos2.Visible());
    EXPECT_FALSE(Window->lFotoTitel.Visible());
    EXPECT_TRUE(Window->panelglobus2.Visible());
}

TEST_F(TStartPageTest, PictureOfTheDayComesFromThePictureFile) {
    const std::string antenna = JpegBytes(120, 90);
    // Splitting the file forces the reader to join the pieces in sequence order. The second piece
    // takes the rest, so an odd size loses no byte.
    const size_t half = antenna.size() / 2;
    ASSERT_TRUE(OpenMainPhotoFile());
    // Picture 0 in two records, picture 1 (entity 230) in one.
    AddPhotoRecord(0, 0, "3", "Antenne im Schnee", antenna.substr(0, half));
    AddPhotoRecord(0, 1, "", "", antenna.substr(half));
    AddPhotoRecord(230, 0, "Z", "", JpegBytes(60, 40));
    CloseMainPhotoFile();

    struct TCase {
        int Index;
        std::string Title, Credit;
        int Width;
    };
    // The width tells which picture was loaded. Index 1 has no title and shows DL for its entity,
    // and its code Z yields no credit line. Index 7 has no records and falls back to picture 0.
    const TCase cases[] = {{0, "Antenne im Schnee", "Foto von: Bildarchiv 3", 120},
                           {1, "DL", "", 60},
                           {7, "Antenne im Schnee", "Foto von: Bildarchiv 3", 120}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        PictureOfDayIndex = static_cast<uint8_t>(c.Index);
        Open();
        ASSERT_NE(Window->Photo(), nullptr);
        EXPECT_EQ(Window->Photo()->width(), c.Width);
        EXPECT_EQ(Window->lFotoTitel.Caption(), c.Title);
        EXPECT_EQ(Window->lFotoAutor.Caption(), c.Credit);
        EXPECT_TRUE(Window->lFotoTitel.Visible());
        EXPECT_EQ(Window->lFotoAutor.Visible(), !c.Credit.empty());
        EXPECT_EQ(Window->lFotoTitel.Top(), Window->imageorangerechts.Top());
        EXPECT_EQ(Window->lFotoTitel.Left(), Window->imagefotos2.Left());
        Window.reset();
    }
    // 255: a picture is chosen and kept in the settings.
    PictureOfDayIndex = 255;
    Open();
    // Only indexes 0 and 1 have records, but the fallback to picture 0 gives a photo whatever
    // index is chosen.
    EXPECT_LE(PictureOfDayIndex, 60);
    EXPECT_NE(Window->Photo(), nullptr);
}

TEST_F(TStartPageTest, AnEmptyPictureFileShowsNoPhoto) {
    // Picture 3 is missing, and so is picture 0, to which it would fall back.
    PictureOfDayIndex = 3;
    Open();
    EXPECT_EQ(Window->Photo(), nullptr);
    EXPECT_FALSE(Window->imagefotos2.Visible());
}

} // namespace

namespace {

TEST_F(TStartPageTest, ScreenScalingScalesOnceAndTheBandsStillReachTheRightEdge) {
    Open();
    // The size is taken with scaling off, as the base for the comparison. The first resize with
    // the option on enlarges the font, and the second must leave it alone, or the text would grow
    // with each change of size.
    const int size = Window->lCallmitte1.Font().Size();
    ScreenScalingOption = true;
    Window->SetClientSize(1264, 985);
    const int scaled = Window->lCallmitte1.Font().Size();
    EXPECT_GT(scaled, size);
    Window->SetClientSize(1504, 985);
    EXPECT_EQ(Window->lCallmitte1.Font().Size(), scaled);
    for (const TPanel* band : {&Window->imageblaurechts, &Window->imageorangerechts})
        EXPECT_EQ(band->Left() + band->Width(), 1504);
    EXPECT_EQ(Window->StatusPanel.Top() + Window->StatusPanel.Height(), 985);
}

} // namespace

namespace {

// Another window made a different logbook current: the start page finds it and names it.
TEST_F(TStartPageTest, ReturningAfterALogbookChangeShowsTheNewLogbook) {
    const bool shown = ShowLogbookNameOption;
    ShowLogbookNameOption = true;
    const int32_t first = CurrentLogbookNumber;
    const int32_t second = AddProject("Urlaub", "LB300002.DAT");
    // AddProject leaves the second project in the record buffer. This read brings the first one
    // back, so that record and number agree when the window opens.
    ProjectFile->ReadFind(1, LongToKey5(first));
    CurrentLogbookNumber = first;
    Open(1184, 761);
    EXPECT_EQ(Window->lAktLogbuch.Caption(), "akt.Log:Neues Log");
    // Only the number changes; the record in memory is still the first project until
    // ShowStartPage() looks up the new one.
    CurrentLogbookNumber = second;
    Window->ShowStartPage();
    EXPECT_EQ(int32_t{CurrentProject->ProjectNumber}, second);
    EXPECT_EQ(Window->lAktLogbuch.Caption(), "akt.Log:Urlaub");
    EXPECT_TRUE(Window->lAktLogbuch.Visible());
    ShowLogbookNameOption = shown;
}

} // namespace
