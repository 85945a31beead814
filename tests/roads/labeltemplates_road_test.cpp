// The templates the build supplies, in a data directory laid out as run.sh lays it: the designer
// opened on an empty design offers them, and the QSL card back taken over brings its QSO table into
// the design.
#include "tests/roads/label_road_fixture.h"

#include "labels/kddesigner.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelprintwin.h"

#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <QTreeWidget>

#include <map>
#include <set>

namespace {

class TLabelTemplatesRoadTest : public TLabelRoadTest {};

TEST_F(TLabelTemplatesRoadTest, AnEmptyDesignIsOfferedTheSuppliedTemplatesAndTakesOverTheQsoTable) {
    Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    CopySuppliedTemplates();
    StartProgram();

    std::map<std::string, std::vector<std::string>> offered;
    std::map<int32_t, std::set<int32_t>> fieldsByRow;
    bool reached = false;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        // The template picker: the operator reads the list, clicks the card back and takes it over.
        AnswerTemplatePicker("R\xFC"
                             "ckseite Tabelle",
                             &offered);
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            reached = true;
            for (const auto& object : MaskenEditor->Blatt.Objects())
                if (const auto* p = dynamic_cast<const TKdPlatzhalter*>(object.get()); p && p->FieldIndex > 0)
                    fieldsByRow[std::max(p->QsoRow, 1)].insert(p->FieldIndex);
        });
        Click(w.lMaskeneditor);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";

    EXPECT_EQ(offered,
              (std::map<std::string, std::vector<std::string>>{{"Etikett", {"1 QSO 70x37", "3 QSOs 105x48"}},
                                                               {"QSL-Karte",
                                                                {"R\xFC"
                                                                 "ckseite Tabelle"}}}));
    // The logbook's own numbering: 2 call, 1 date, 28 time, 18 frequency, 16 mode, 30 RST sent.
    EXPECT_EQ(fieldsByRow[1], (std::set<int32_t>{1, 2, 16, 18, 28, 30}));
    EXPECT_EQ(fieldsByRow[2], (std::set<int32_t>{1, 16, 18, 28, 30}));
    EXPECT_EQ(fieldsByRow[3], (std::set<int32_t>{1, 16, 18, 28, 30}));
}

// "Neues Label", the assistant gone through, the templates offered and none taken: the designer opens
// on the new design and its screen shows the white label outline at once, before any object is placed.
TEST_F(TLabelTemplatesRoadTest, ANewLabelMadeWithoutATemplateShowsItsOutlineAtOnce) {
    Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    CopySuppliedTemplates();
    StartProgram();

    bool reached = false;
    size_t objects = 1;
    QRect outline;
    QImage shown;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        AnswerAssistant("QSL", "Leer");
        Responder.AnswerModal(mrCancel); // the template picker: none taken
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            TMaskenEditor& designer = *MaskenEditor;
            designer.Show();
            QApplication::processEvents();
            reached = true;
            objects = designer.Blatt.Objects().size();
            const TKdEtik& label = designer.Blatt.LabelOutline;
            outline = QRect(label.Left, label.Top, label.Width, label.Height);
            // What the window's screen holds, as painted: the sheet's part of it.
            QWidget* top = designer.Handle()->window();
            const QPoint at = designer.Blatt.Handle()->mapTo(top, QPoint(0, 0));
            shown = top->windowHandle()->screen()->grabWindow(top->winId(), at.x(), at.y(),
                                                              designer.Blatt.Width(), designer.Blatt.Height())
                        .toImage();
        });
        Click(w.lNeuesLabel);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_EQ(objects, 0u) << "nothing placed yet";
    ASSERT_FALSE(shown.isNull());
    ASSERT_GT(outline.width(), 20);
    ASSERT_GT(outline.height(), 20);
    // The outline's inside (its rounded corners aside) is white; the sheet beside it is not.
    int white = 0, inside = 0;
    for (int y = outline.top() + 4; y < outline.bottom() - 4; ++y)
        for (int x = outline.left() + 4; x < outline.right() - 4; ++x) {
            if (!shown.rect().contains(x, y)) continue;
            ++inside;
            if (shown.pixelColor(x, y) == QColor(Qt::white)) ++white;
        }
    ASSERT_GT(inside, 400);
    EXPECT_GT(white, inside * 9 / 10) << white << " of " << inside << " pixels white";
    const QPoint beside(outline.left() - 3, outline.center().y());
    ASSERT_TRUE(shown.rect().contains(beside));
    EXPECT_NE(shown.pixelColor(beside), QColor(Qt::white)) << "the sheet around the outline";
}

} // namespace
