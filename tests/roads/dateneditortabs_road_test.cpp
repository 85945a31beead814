// The page tabs of the data editors as the operator sees them: the active tab in the entry caption
// colour, the others white, also after a click on another tab.
#include "tests/roads/road_fixture.h"

#include "components/lookhelpers.h"
#include "core/settings.h"
#include "refdata/dateneditor.h"

#include <QImage>
#include <QPixmap>
#include <QTabBar>

namespace {

class TDateneditorTabsRoadTest : public TRoadTest {
protected:
    // The fill of tab i, read beside its caption.
    static QColor TabFill(QTabBar& bar, int i) {
        const QImage image = bar.grab().toImage();
        const QRect r = bar.tabRect(i);
        return image.pixelColor(r.left() + 4, r.center().y());
    }
};

TEST_F(TDateneditorTabsRoadTest, ActiveTabIsFilledWithTheEntryCaptionColour) {
    StartProgram();
    ASSERT_TRUE(ColouredLayoutOption) << "a fresh installation shows the page tabs";
    const QRgb active = ColorToQColor(EntryCaptionColour).rgb();
    const QRgb other = QColor(Qt::white).rgb();
    ASSERT_NE(active, other);

    bool reached = false;
    Click(Main->MenueExtras);
    Responder.AnswerModal(mrOk, [&] {
        TDateneditor* editor = TDateneditor::Active;
        ASSERT_NE(editor, nullptr);
        editor->Show();
        QApplication::processEvents();
        auto* bar = editor->PageControl1.Handle()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        reached = true;
        EXPECT_EQ(TabFill(*bar, DePageCallList).rgb(), active) << "the call list opens first";
        EXPECT_EQ(TabFill(*bar, DePageDok).rgb(), other);

        // The operator clicks the DOK tab: the colours follow the active page.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(DePageDok).center());
        QApplication::processEvents();
        ASSERT_EQ(editor->ActivePage(), DePageDok);
        EXPECT_EQ(TabFill(*bar, DePageDok).rgb(), active);
        EXPECT_EQ(TabFill(*bar, DePageCallList).rgb(), other);
        EXPECT_EQ(TabFill(*bar, DePageIota).rgb(), other);
        Click(editor->lHauptmenue);
    });
    Click(Main->menueExtrasDateneditoren);
    ASSERT_TRUE(reached) << "the data editors were not opened";
    // The program lives on after the window closed.
    ASSERT_NE(Main, nullptr);
    EXPECT_TRUE(Main->Handle()->isVisible());
}

} // namespace
