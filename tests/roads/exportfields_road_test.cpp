// The export field choice on the operator's road: entries dragged from the left list onto the right
// one and within it; "OK" stores their order as the logbook's export columns.
#include "exchange/exportdialog.h"
#include "exchange/exportfields.h"
#include "tests/roads/road_fixture.h"

#include <QPushButton>

namespace {

class TExportFieldsRoadTest : public TRoadTest {};

// The field number of a list entry "(nn)  heading".
int FieldOf(const std::string& entry) {
    return std::stoi(entry.substr(1, 2));
}

} // namespace

TEST_F(TExportFieldsRoadTest, DraggedEntriesBecomeTheExportColumnsInTheirOrder) {
    StartProgram();
    int first = 0, second = 0;
    std::vector<std::string> shown;
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = WindowTitled("Datenexport");
        ASSERT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        Responder.AnswerModal(mrOk, [&] {
            TDatenauswahl* choice = TDatenauswahl::Active;
            ASSERT_NE(choice, nullptr);
            choice->Show();
            QApplication::processEvents();
            Click(choice->btnAlleLoeschen);
            TDragListBox& left = choice->ListeLinks;
            TDragListBox& right = choice->ListeRechtsLB;
            ASSERT_GE(left.Items().size(), 2u);
            first = FieldOf(left.Items()[0]);
            second = FieldOf(left.Items()[1]);
            // Both entries dragged over, the first one below the (empty) list's end each time.
            for (int entry : {0, 1}) {
                left.SetItemIndex(entry);
                ASSERT_TRUE(right.OnDragOver(left));
                right.OnDragDrop(left, 5, right.Height() - 4);
            }
            ASSERT_EQ(right.Items().size(), 2u);
            // The second one dragged onto the first.
            right.SetItemIndex(1);
            int x = 0, y = 0;
            right.ItemCentre(0, x, y);
            ASSERT_TRUE(right.OnDragOver(right));
            right.OnDragDrop(right, x, y);
            shown = right.Items();
            Click(choice->btnOK);
        });
        QPushButton* fields = ChildWithText<QPushButton>(window, "Auswahl der zu exportierenden Felder");
        ASSERT_NE(fields, nullptr);
        QTest::mouseClick(fields, Qt::LeftButton);
        QApplication::processEvents();
    });
    Click(Main->btnLogbuchExport);
    EXPECT_TRUE(Responder.AllAnswered());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(FieldOf(shown[0]), second);
    EXPECT_EQ(FieldOf(shown[1]), first);
    EndProgram();
    std::array<uint8_t, 72> columns{};
    WithLogbook([&] { columns = ExportColumnBytes(); });
    EXPECT_EQ(columns[0], second);
    EXPECT_EQ(columns[1], first);
    EXPECT_EQ(columns[2], 0);
}
