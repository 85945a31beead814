// LogCheck's result list on the operator's roads: the actions on all listed entries.
#include "datafiles/logbuch.h"
#include "tests/roads/logcheck_road.h"

#include <QPushButton>

namespace {

const std::vector<TRoadQso> Logged = {{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
                                      {"JA1XYZ", "02.02.2024", "11:00:00", "Taro"},
                                      {"OE1AA", "03.02.2024", "12:00:00", "Fritz"},
                                      {"JA2ABC", "04.02.2024", "13:00:00", "Jiro"}};

class TLogCheckActionsRoadTest : public TLogCheckRoadTest {};

} // namespace

// "Aktion für alle Einträge", then "alle Einträge der Liste aus dem Log löschen": the question in its
// own words, and on yes the listed QSOs are gone from the logbook and the list is empty.
TEST_F(TLogCheckActionsRoadTest, DeleteAllListedAsksAndRemovesThemFromTheLogbook) {
    Seed(Logged);
    StartProgram();
    std::string count;
    OnLogCheckResultOfJa([&](TLogCheckForm& window) {
        Responder.AnswerModal(mrOk, [&] {
            QWidget* dialog = WindowTitled("alle Eintr\xE4ge \xE4ndern");
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            QApplication::processEvents();
            QPushButton* remove =
                ChildWithText<QPushButton>(dialog, "alle Eintr\xE4ge der Liste aus dem Log l\xF6schen");
            ASSERT_NE(remove, nullptr);
            Responder.AnswerButton("&Ja");
            QTest::mouseClick(remove, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(window.btnAlle);
        count = window.lLogbucheintraege.Caption();
    });
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"alle QSO der Liste aus dem Logbuch l\xF6schen?"});
    EXPECT_EQ(count, "0");
    EXPECT_TRUE(Ends.empty()) << "the program would have ended";
    EXPECT_EQ(ReadBackLogbook(), (std::vector<TRoadQso>{Logged[0], Logged[2]}));
}
