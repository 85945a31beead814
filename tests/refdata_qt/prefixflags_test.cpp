// The flag column of the prefix pick window: the entity's small flag in a grey frame, a red cross for
// an entry that is not valid today, and a white cell for a number without a flag.
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/graphics.h"
#include "refdata/prefixedit.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <cstring>
#include <string>

namespace {

class TPrefixFlagsTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        SavedFlags = FlagsInLogListOption;
        FlagsInLogListOption = true;
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_TRUE(OpenSmallFlagFile());
        ASSERT_TRUE(OpenPrefixFile());
        AddFlag(230, QColor(255, 0, 0));
        AddMain("DL", "Fed. Rep. of Germany", 230, 0);
        AddMain("OE", "Austria", 206, 0); // no flag record
        AddMain("Y2", "German Dem. Rep.", 229, ParseDayNumber("dd.mm.yyyy", "02.10.1990"));
    }
    void TearDown() override {
        ClosePrefixFile();
        CloseSmallFlagFile();
        CloseSetup2File();
        FlagsInLogListOption = SavedFlags;
        TEngineTest::TearDown();
    }

    static void AddMain(const char* dxcc, const char* country, int16_t entity, int32_t until) {
        AddPrefixRecord(dxcc, dxcc, country, "14", "28", "EU", "JO31", 0, until);
        PrefixBuffer->ClassMark = 'H';
        PrefixBuffer->EntityNumber = entity;
        PrefixFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // A 12 x 8 picture of one colour as the flag of the entity number.
    static void AddFlag(int32_t number, const QColor& colour) {
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bmp;
        QBuffer out(&bmp);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&out, "BMP"));
        SmallFlagFile->ClearRecord();
        const auto length = static_cast<int32_t>(bmp.size());
        std::memcpy(SmallFlagBuffer + 4, &number, 4);
        std::memcpy(SmallFlagBuffer + 8, &length, 4);
        std::memcpy(SmallFlagBuffer + 24, bmp.constData(), bmp.size());
        SmallFlagFile->SetVarRecLength(static_cast<uint16_t>(24 + length));
        SmallFlagFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }

    // The data row whose cells contain this DXCC prefix.
    static int RowOf(TStringGrid& grid, const std::string& dxcc) {
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (TrimBlanks(grid.Cells(col, row)) == dxcc) return row;
        return -1;
    }

    bool SavedFlags = false;
};

TEST_F(TPrefixFlagsTest, FlagCrossAndWhiteCellInTheFlagColumn) {
    TPrefixEditor editor(1, "JO62MM");
    ASSERT_TRUE(editor.TableOpen());
    editor.Brow.FirstPage();
    TStringGrid& grid = editor.Brow.Grid;
    const int flagged = RowOf(grid, "DL"), without = RowOf(grid, "OE"), expired = RowOf(grid, "Y2");
    ASSERT_GT(flagged, 0);
    ASSERT_GT(without, 0);
    ASSERT_GT(expired, 0);
    EXPECT_EQ(grid.Cells(0, expired).substr(0, 1), "-");

    const QImage shot = grid.Handle()->grab().toImage();
    const QColor white(255, 255, 255), grey(128, 128, 128), red(255, 0, 0);
    // The flag 2 pixels from the left and 1 from the top, in a grey frame.
    const TRect flag = grid.CellRect(0, flagged);
    EXPECT_EQ(shot.pixelColor(flag.Left + 2 + 5, flag.Top + 1 + 4), red);
    EXPECT_EQ(shot.pixelColor(flag.Left + 1, flag.Top + 4), grey);
    EXPECT_EQ(shot.pixelColor(flag.Left + 2 + 12, flag.Top + 4), grey);
    EXPECT_EQ(shot.pixelColor(flag.Left + 2 + 14, flag.Top + 4), white);

    // Not valid today: a red cross between the corners, 2 pixels inside, no flag and no number.
    const TRect cross = grid.CellRect(0, expired);
    EXPECT_EQ(shot.pixelColor(cross.Left + 2, cross.Top + 2), red);
    EXPECT_EQ(shot.pixelColor(cross.Right - 3, cross.Top + 2), red);
    const int middleY = (cross.Top + cross.Bottom) / 2;
    EXPECT_EQ(shot.pixelColor(cross.Left + 2, middleY), white);

    // No flag record: white all through (the number is not shown either).
    const TRect none = grid.CellRect(0, without);
    for (int x = none.Left + 1; x < none.Right - 1; ++x)
        ASSERT_EQ(shot.pixelColor(x, none.Top + 5), white) << x;
}

TEST_F(TPrefixFlagsTest, WithoutTheFlagOptionTheFirstColumnIsNoFlagColumn) {
    FlagsInLogListOption = false;
    TPrefixEditor editor(1, "JO62MM");
    ASSERT_TRUE(editor.TableOpen());
    editor.Brow.FirstPage();
    TStringGrid& grid = editor.Brow.Grid;
    const int row = RowOf(grid, "DL");
    ASSERT_GT(row, 0);
    const QImage shot = grid.Handle()->grab().toImage();
    const TRect cell = grid.CellRect(0, row);
    EXPECT_NE(shot.pixelColor(cell.Left + 2 + 5, cell.Top + 1 + 4), QColor(255, 0, 0));
}

} // namespace
