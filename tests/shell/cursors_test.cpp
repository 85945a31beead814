/*
 * Checks the program's own mouse pointers: their registration, their bitmaps, and how a control
 * and the whole screen take a pointer. The registry is global, so each test clears it, registers
 * the pointers, and clears it again at the end.
 */
#include "platform/vcl/controls.h"
#include "platform/vcl/cursors.h"
#include "platform/vcl/forms.h"
#include "shell/cursors.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <vector>

namespace {

TEST(ProgramCursors, AllSeventeenRegisteredInTheirOrderWithDistinctShapes) {
    ClearRegisteredCursors();
    RegisterProgramCursors();
    // Registration order is not numeric: 7 comes first and 1 only fifth.
    const std::vector<TCursor> order{7, 8, 11, 12, 1, 2, 3, 4, 5, 6, 9, 10, 13, 14, 15, 16, 17};
    ASSERT_EQ(RegisteredCursorCount(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(RegisteredCursorAt(i), order[i]) << i;
    std::vector<QImage> images;
    for (const TProgramCursor& entry : ProgramCursors) {
        ASSERT_TRUE(CursorRegistered(entry.Index)) << entry.Name;
        const QCursor cursor = CursorShape(entry.Index);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << entry.Name;
        const QImage image = cursor.pixmap().toImage();
        EXPECT_EQ(image.size(), QSize(32, 32)) << entry.Name;
        const QPoint hot = cursor.hotSpot();
        EXPECT_TRUE(hot.x() >= 0 && hot.x() < 32 && hot.y() >= 0 && hot.y() < 32) << entry.Name;
        // Compares with the images gathered so far, so each pair is compared once.
        for (const QImage& other : images)
            EXPECT_NE(image, other) << entry.Name << " looks like another pointer";
        images.push_back(image);
    }
    // The std::string makes this compare characters, not addresses.
    EXPECT_EQ(ProgramCursors[16].Name, std::string("FNCURCORZOOMREC"));
    QCursor cursor;
    EXPECT_FALSE(LoadProgramCursor("ZOOM", cursor));
    ClearRegisteredCursors();
}

TEST(ProgramCursors, ControlAndScreenPointers) {
    ClearRegisteredCursors();
    RegisterProgramCursors();
    TForm form;
    TLabel label(&form);
    SetControlCursor(label, crHandPoint);
    EXPECT_EQ(label.Handle()->cursor().shape(), Qt::PointingHandCursor);
    SetControlCursor(label, crKreuz);
    EXPECT_EQ(ControlCursor(label), crKreuz);
    EXPECT_EQ(label.Handle()->cursor().hotSpot(), QPoint(15, 15));
    // crDefault takes the label's own pointer away, after which Qt shows the parent's.
    SetControlCursor(label, crDefault);
    EXPECT_FALSE(label.Handle()->testAttribute(Qt::WA_SetCursor));
    // An unknown number shows the arrow rather than nothing.
    EXPECT_EQ(CursorShape(99).shape(), Qt::ArrowCursor);

    SetScreenCursor(crAppStart);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // Qt stacks override cursors. The hourglass has to replace the busy pointer instead of piling
    // on it, since the single crDefault below must leave no override at all.
    SetScreenCursor(crHourGlass);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetScreenCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ScreenCursor(), crDefault);
    ClearRegisteredCursors();
}

} // namespace
