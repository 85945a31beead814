// The lexicon from the main window's start page: the terms of a search stand in the tree as the
// operator reads them, padded but never cut with "...".
#include "tests/roads/installation.h"
#include "tests/roads/road_fixture.h"

#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Lays the installation into the test's directory, searches the lexicon through its own window and
// judges the result by the painted pixels, since an ellipsis exists only in the drawing and not in
// the item's text.
class TLexiconTreeRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        // Comes before the base set-up, so that the files are already in place when it runs.
        LayOutInstallation(Dir.Path());
        TRoadTest::SetUp();
    }
};

TEST_F(TLexiconTreeRoadTest, SearchResultsShowTheirTermsWithoutEllipsis) {
#if !defined(QV_GENERATES_lexicon)
    GTEST_SKIP() << "the lexicon source is not installed";
#endif
    StartProgram();
    bool reached = false;
    // Registered before the click that opens the window. A failed ASSERT in here leaves only this
    // lambda, so "reached" tells the test body how far it got.
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = WindowTitled("Quorvante: kleines Dorvelikon");
        ASSERT_NE(window, nullptr);
        auto* tree = window->findChild<QTreeWidget*>();
        auto* search = window->findChild<QLineEdit*>();
        QPushButton* start = ChildWithText<QPushButton>(window, "Suche starten");
        ASSERT_TRUE(tree && search && start);
        QTest::keyClicks(search, "QSL");
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();

        QTreeWidgetItem* results = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == "- Suchergebnis") results = tree->topLevelItem(i);
        ASSERT_NE(results, nullptr);
        // Two terms at least, so that one row is still measured when the current one is skipped
        // below.
        ASSERT_GT(results->childCount(), 1);
        reached = true;
        // Beside each short term only the row's own background, up to the right edge.
        const QImage picture = tree->viewport()->grab().toImage();
        for (int c = 0; c < results->childCount() && c < 5; ++c) {
            QTreeWidgetItem* term = results->child(c);
            // The current row may be painted with a highlight, which would count as marks.
            if (term == tree->currentItem()) continue;
            const QRect row = tree->visualItemRect(term);
            ASSERT_TRUE(row.isValid());
            const int right = tree->viewport()->width() - 2;
            const QRgb background = picture.pixel(right, row.center().y());
            int marks = 0;
            // With a viewport 300 wide, right is 298 and columns 268 to 298 are compared, leaving
            // out the row's top and bottom pixel lines.
            for (int x = right - 30; x <= right; ++x)
                for (int y = row.top() + 1; y < row.bottom(); ++y)
                    if (picture.pixel(x, y) != background) ++marks;
            EXPECT_EQ(marks, 0) << term->text(0).trimmed().toStdString() << " is cut with a mark";
        }
        QTest::keyClick(window, Qt::Key_Escape);
    });
    Click(Main->btndorvel);
    ASSERT_TRUE(reached) << "the lexicon was not opened";
    ASSERT_NE(Main, nullptr);
}

} // namespace
