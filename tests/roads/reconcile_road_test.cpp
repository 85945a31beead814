// The reconciliation after an ADIF import through the main window's "Logbuchimport" changes only what
// its boxes ask: frequencies keep their value, a UTF-8 name keeps its letters, and a comment gives a
// QSL manager only through a marker at a word start. Esc on its question, answered "Nein", stays in it;
// its closing button leaves it.
#include "datafiles/projectdefaults.h"
#include "exchange/logbuchfrage.h"
#include "tests/roads/road_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// The project record's mark for the import's reconciliation and statistics rebuild.
constexpr size_t FileUpdatePendingOffset = 4877;

struct TStoredQso {
    std::string Call, Name, Freq, Via;
    bool operator==(const TStoredQso&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TStoredQso& q) {
    return out << q.Call << " " << q.Name << " " << q.Freq << " " << q.Via;
}

class TReconcileRoadTest : public TRoadTest {
protected:
    void SetUp() override {
        TRoadTest::SetUp();
        if (HasFatalFailure()) return;
        WithLogbook([&] {
            reinterpret_cast<uint8_t*>(CurrentProject)[FileUpdatePendingOffset] = 0;
            WriteCurrentProject();
        });
    }

    std::vector<TStoredQso> ReadBackStored() {
        return ReadBackEach<TStoredQso>([](TStoredQso& q) {
            GetQsoField(1, 2, 1, q.Call);
            GetQsoField(1, 19, 1, q.Name);
            GetQsoField(1, 18, 1, q.Freq);
            GetQsoField(1, 36, 1, q.Via);
        });
    }
};

} // namespace

TEST_F(TReconcileRoadTest, ImportedFrequencyNameAndCommentStayAsTheFileGivesThem) {
    // A Windows-1252 file: "Tom\xE1\x9A" is five bytes.
    WriteFile("urlaub.adi", "ADIF export\n<EOH>\n"
                            "<CALL:5>OK1AB<QSO_DATE:8>20240310<TIME_ON:6>081500<MODE:2>CW<FREQ:2>10"
                            "<NAME:5>Tom\xE1\x9A<COMMENT:7>CQ: Ken<EOR>\n"
                            "<CALL:6>SP9ABC<QSO_DATE:8>20240311<TIME_ON:6>193000<MODE:3>SSB<FREQ:1>2"
                            "<NAME:5>Jerzy<COMMENT:8>Q: DL1ZZ<EOR>\n");
    StartProgram();
    AnswerAdifImportStart(Dir.File("urlaub.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    // The reconciliation's question: the Name box ticked.
    Responder.AnswerModal(mrOk, [&] {
        QWidget* window = WindowTitled("Datenabgleich");
        ASSERT_NE(window, nullptr);
        window->show();
        QCheckBox* name = ChildWithText<QCheckBox>(window, "Name");
        ASSERT_NE(name, nullptr);
        if (!name->isChecked())
            QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, QPoint(6, name->height() / 2));
        QApplication::processEvents();
        EXPECT_TRUE(name->isChecked());
    });
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());

    const std::vector<TStoredQso> expected = {{"OK1AB", "Tom\xE1\x9A", "10.00000", ""},
                                              {"SP9ABC", "Jerzy", "2.00000", "DL1ZZ"}};
    EXPECT_EQ(ReadBackStored(), expected);
}

// Esc on the question asks "Datenabgleich starten?"; "Nein" leaves the window open, and its closing
// button then leaves it without the reconciliation: the imported QSOs stay as the file gives them.
TEST_F(TReconcileRoadTest, EscAnsweredNoStaysInTheQuestionAndItsCloseButtonLeavesWithoutReconciling) {
    WriteFile("kurz.adi", "ADIF export\n<EOH>\n"
                          "<CALL:5>OK1AB<QSO_DATE:8>20240310<TIME_ON:6>081500<MODE:2>CW<FREQ:2>10<EOR>\n");
    StartProgram();
    AnswerAdifImportStart(Dir.File("kurz.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    bool openAfterNo = false, closed = false;
    Responder.RunModal();
    // The question runs its own loop; the operator's keys come once it is shown. The next look after
    // the answer finds it still open and closes it with its closing button; the look after that finds
    // it gone.
    QTimer watch;
    int looks = 0;
    int step = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Datenabgleich") window = w;
        if (step == 2) {
            watch.stop();
            closed = window == nullptr;
            if (window != nullptr) window->hide();
            return;
        }
        if (step == 1) {
            openAfterNo = window != nullptr;
            step = 2;
            Responder.AnswerButton("OK"); // the reconciliation was skipped
            if (window != nullptr) window->close();
            return;
        }
        if (window == nullptr) {
            if (++looks > 2000) watch.stop();
            return;
        }
        Responder.AnswerButton("&Nein"); // "Datenabgleich starten?"
        QTest::keyClick(window, Qt::Key_Escape);
        step = 1;
    });
    watch.start(5);
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(openAfterNo) << "\"Nein\" closed the window";
    EXPECT_TRUE(closed) << "the closing button did not leave the window";
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Datenabgleich starten?"), texts.end());
    EXPECT_TRUE(Responder.AllAnswered());
    const std::vector<TStoredQso> expected = {{"OK1AB", "", "10.00000", ""}};
    EXPECT_EQ(ReadBackStored(), expected);
}
