// The export's date range on the operator's road: "bis" comes prefilled with today, so a QSO dated
// later (a typing slip, a wrong clock) stays out of the file; the end message says how many QSOs the
// range left out instead of passing over them without a word.
#include "datafiles/projectdefaults.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <fstream>
#include <sstream>

namespace {

QAbstractButton* ButtonOf(QWidget* window, const std::string& latin1) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == QString::fromLatin1(latin1.c_str())) return button;
    return nullptr;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace

TEST_F(TRoadTest, TheExportEndMessageCountsTheQsosOutsideTheDateRange) {
    const std::string tomorrow = FormatDatePicture("dd.mm.yyyy", TodayDayNumber() + 1);
    const std::string later = FormatDatePicture("dd.mm.yyyy", TodayDayNumber() + 40);
    const std::vector<TRoadQso> logged = {{"W8ABC", "01.02.2024", "12:34:56", "Bob"},
                                          {"DL1AAA", tomorrow, "08:00:00", "Hans"},
                                          {"OK1KHL", later, "09:15:00", "Jiri"}};
    Seed(logged);
    const std::string exportFile = Dir.Path() + "bis-heute.adi";
    WithLogbook([&] { RememberAdifExport(exportFile); });
    StartProgram();
    Click(Main->MenueLogOeffnen);

    std::string until;
    Responder.AnswerModal(mrOk, [&] {
        QWidget* window = WindowTitled("Datenexport");
        ASSERT_NE(window, nullptr);
        window->show();
        // "von" empty, "bis" as the window fills it.
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (edit->text().contains('.') && edit->text().size() == 10) until = edit->text().toStdString();
        QAbstractButton* start = ButtonOf(window, "Export starten");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
    });
    Responder.AnswerButton("OK"); // the end message
    Click(Main->btnLogbuchExport);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_EQ(until, FormatDatePicture("dd.mm.yyyy", TodayDayNumber()));

    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back(),
              "Export beendet.\n2 QSOs lagen au\xDF"
              "erhalb des gew\xE4hlten Zeitraums und wurden nicht exportiert.");
    std::ifstream in(exportFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(Count(text.str(), "<EOR>"), 1u) << text.str();
    EXPECT_NE(text.str().find("W8ABC"), std::string::npos);

    EXPECT_EQ(ReadBackLogbook(), logged);
}
