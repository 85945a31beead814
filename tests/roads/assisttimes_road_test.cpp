// Semicolon files through the import assistant ("Logbuchimport", "anderes Logbuch"): the names taken
// from the first line, the time column under the headings other loggers give it and in every
// notation of step 3. Every time arrives as the file gives it, seconds included, or the QSO is named
// in a message and keeps no time; the line of names is no QSO.
#include "exchange/fieldassign.h"
#include "exchange/importassist3.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>

#include <fstream>
#include <iterator>
#include <map>

namespace {

// Clicks the radio button of that caption in the window, on its circle.
void ClickOption(QWidget* window, const std::string& caption) {
    ASSERT_NE(window, nullptr);
    window->show();
    QRadioButton* option = ChildWithText<QRadioButton>(window, caption);
    ASSERT_NE(option, nullptr) << caption;
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, option->height() / 2));
    QApplication::processEvents();
}

// Clicks the button of that caption in the window of that caption.
void ClickButtonIn(const std::string& window, const std::string& caption) {
    QWidget* w = WindowTitled(window);
    ASSERT_NE(w, nullptr);
    w->show();
    QPushButton* button = ChildWithText<QPushButton>(w, caption);
    ASSERT_NE(button, nullptr) << caption;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// Clicks entry `row` of a list box.
void ClickRow(TControl& list, int row) {
    auto* view = qobject_cast<QAbstractItemView*>(list.Handle());
    ASSERT_NE(view, nullptr);
    const QModelIndex item = view->model()->index(row, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(item).center());
    QApplication::processEvents();
}

// What the operator does in step 3, with the step shown.
using TStep3 = std::function<void(TImportAssi3a&)>;

// Step 3 as the operator meets every file here: the names from the first line, the date column
// (row 1, the file's second column, unless said) in its notation "01.02.1999".
void NamesAndDate(TImportAssi3a& step, int dateRow = 1) {
    QCheckBox* names = ChildWithText<QCheckBox>(step.Handle(), "Namen aus erster Zeile \xFC"
                                                               "bernehmen");
    ASSERT_NE(names, nullptr);
    QTest::mouseClick(names, Qt::LeftButton, Qt::NoModifier, QPoint(6, names->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(step.eErste.Checked());
    ClickRow(step.eNummer, dateRow);
    PickFromList(step.eFormat, 4);
}

class TAssistTimesRoadTest : public TRoadTest {
protected:
    // "Logbuchimport" of a text file through the assistant into the current logbook: step 1 and 2 as
    // they open, step 3 as `step3` does it, then "Ende". `messages` answers the messages the import
    // shows (each with "OK") before the question of a new logbook.
    void ImportThroughAssistant(const std::string& file, const TStep3& step3, int messages,
                                const std::function<void()>& windowsOfStep3 = {}, bool newLogbook = false) {
        AnswerImportWindowStart("anderes Logbuch (Importassistent)");
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File(file));
        Responder.AnswerModal(mrOk,
                              [] { ClickOption(WindowTitled("LogbuchFrage"), "anderes Logbuchprogramm"); });
        Responder.AnswerModal(mrOk, [] { ClickButtonIn("Import-Assistent (Schritt 1 von 3)", "Weiter >"); });
        Responder.AnswerModal(mrOk, [] { ClickButtonIn("Import-Assistent (Schritt 2 von 3)", "Weiter >"); });
        Responder.AnswerModal(mrOk, [step3] {
            TImportAssi3a* step = TImportAssi3a::Active;
            ASSERT_NE(step, nullptr);
            step->Show();
            QApplication::processEvents();
            step3(*step);
            Click(step->btnEnde);
        });
        if (windowsOfStep3) windowsOfStep3();
        // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerButton(newLogbook ? "&Ja" : "&Nein");
        for (int i = 0; i < messages; ++i)
            Responder.AnswerButton("OK");
        Responder.AnswerModal(mrOk);                 // the reconciliation's question
        if (newLogbook) Responder.AnswerModal(mrOk); // the choice of the logbook to work in
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(Responder.AllAnswered());
    }

    // The start time of every QSO by its call, read back after the program's end.
    std::map<std::string, std::string> TimesByCall() {
        std::map<std::string, std::string> times;
        for (const TRoadQso& q : ReadBackLogbook())
            times[q.Call] = q.Time;
        return times;
    }

    // The message shown that names QSOs taken without a time, empty when none was shown.
    std::string TimesMessage() const {
        for (const auto& shown : Responder.Shown())
            if (shown.Text.find("ohne Uhrzeit") != std::string::npos) return shown.Text;
        return std::string();
    }
};

} // namespace

// One file per heading and notation; its QSOs carry the times other loggers write.
TEST_F(TAssistTimesRoadTest, EveryTimeArrivesAsGivenOrIsNamed) {
    const int standard = 0, h23 = 17, hh23 = 18, digits = 19; // the notations of step 3
    const struct {
        const char* Heading;
        int Notation;
    } files[] = {
        {"UTC", standard}, {"UTC", hh23}, {"ZEIT", digits},  {"ZEIT", standard}, {"AZEIT", digits},
        {"UTCA", hh23},    {"VON", h23},  {"UHR", standard}, {"UHR", digits},    {"TIME_ON", hh23},
    };
    const struct {
        const char* Given;
        const char* Stored; // "" no time, and the QSO named
    } times[] = {
        {"1745", "17:45:00"},
        {"1200", "12:00:00"},
        {"18:30:59", "18:30:59"},
        {"18:30", "18:30:00"},
        {"9:05", "09:05:00"},
        {"0905", "09:05:00"},
        {"000000", "00:00:00"},
        {"235959", "23:59:59"},
        {"2560", ""},
        {"12.30", ""},
        {"abc", ""},
    };
    StartProgram();
    std::map<std::string, std::string> expected;
    int fileNumber = 0;
    for (const auto& f : files) {
        ++fileNumber;
        std::string text = std::string("Call;Datum;") + f.Heading + ";Name;\r\n";
        int unreadable = 0;
        int row = 0;
        for (const auto& t : times) {
            const std::string call = "DL" + std::to_string(fileNumber) + "A" + static_cast<char>('A' + row++);
            text += call + ";10.03.2024;" + t.Given + ";Hans;\r\n";
            expected[call] = t.Stored;
            if (*t.Stored == 0) ++unreadable;
        }
        const std::string file = "zeiten" + std::to_string(fileNumber) + ".txt";
        WriteFile(file, text);
        const size_t shownBefore = Responder.Shown().size();
        ImportThroughAssistant(
            file,
            [&f](TImportAssi3a& step) {
                NamesAndDate(step);
                ClickRow(step.eNummer, 2);
                PickFromList(step.eFormat, f.Notation);
                // A heading no logger's name: the operator says which column holds the time.
                if (std::string(f.Heading) == "UHR") PickFromList(*step.FieldLists[10], 2);
            },
            unreadable > 0 ? 1 : 0);
        std::string message;
        for (size_t i = shownBefore; i < Responder.Shown().size(); ++i)
            if (Responder.Shown()[i].Text.find("ohne Uhrzeit") != std::string::npos)
                message = Responder.Shown()[i].Text;
        for (const auto& t : times) {
            if (*t.Stored != 0) continue;
            EXPECT_NE(message.find(std::string(" ") + t.Given), std::string::npos)
                << f.Heading << " " << f.Notation << " " << t.Given << "\n"
                << message;
        }
    }
    const std::map<std::string, std::string> stored = TimesByCall();
    EXPECT_EQ(stored.count("Call"), 0u) << "the line of names became a QSO";
    for (const auto& [call, time] : expected) {
        const auto it = stored.find(call);
        ASSERT_NE(it, stored.end()) << call;
        EXPECT_EQ(it->second, time) << call << " (file " << call.substr(2, call.size() - 4) << ")";
    }
}

namespace {

// The program's export column order (its default list), by QSO field.
const int ExportOrder[] = {1,  44, 2,  16, 17, 13, 12, 19, 20, 7,  6,  10, 3,  29, 36, 30, 31, 18, 37, 59,
                           68, 38, 8,  9,  48, 4,  21, 5,  11, 69, 60, 61, 62, 63, 64, 65, 41, 35, 32, 33,
                           34, 42, 25, 24, 23, 26, 27, 51, 52, 53, 54, 55, 56, 66, 57, 67, 58, 45};

// The 0-based column of the field in the export.
int ExportColumn(int field) {
    for (size_t i = 0; i < std::size(ExportOrder); ++i)
        if (ExportOrder[i] == field) return static_cast<int>(i);
    return -1;
}

// The fields of a QSO the operator logs, as the logbook reads them.
struct TLoggedField {
    int Field;
    const char* First;
    const char* Second;
};
const TLoggedField Logged[] = {
    {1, "10.03.2024", "11.03.2024"},
    {44, "18:30:59", "07:05:09"},
    {2, "W1AW", "DL1ABC"},
    {16, "CW", "SSB"},
    {18, "14.025", "3.7"},
    {13, "J", "N"},
    {12, "J", ""},
    {19, "Hiram", "Hans"},
    {20, "Newington", "Berlin"},
    {7, "Z99", "D01"},
    {6, "FN31PR", "JO62QM"},
    {10, "NA-001", "EU-001"},
    {3, "K", "DL"},
    {29, "tnx fer QSO", "gl"},
    {36, "BURO", "DIRECT"},
    {30, "599", "59"},
    {31, "579", "57"},
    {37, "18:40", "07:15"},
    {38, "XMAS", ""},
    {8, "CT", ""},
    {48, "57", ""},
    {4, "5", "14"},
    {21, "8", "28"},
    {5, "NA", "EU"},
    {69, "AB", "CD"},
    {60, "l1", "m1"},
    {61, "l2", "m2"},
    {62, "l3", "m3"},
    {63, "l4", "m4"},
    {64, "l5", "m5"},
    {65, "l6", "m6"},
    {41, "14.026", ""},
    {35, "AO-91", ""},
    {32, "100", "5"},
    {33, "Dipol", "GP"},
    {34, "FT1000", "IC7300"},
    {42, "JO62QM", "JO62QN"},
    // Long enough to carry the line past 255 characters.
    {66,
     "a log note that runs on and on: the band was open, the signals were strong, the operator was "
     "patient and the QSO went on for a good while with many words about the weather and the rig",
     "short note"},
    {45, "DL0SWL", ""},
};

class TSemicolonRoundTripRoadTest : public TAssistTimesRoadTest {
protected:
    // The logbook the import made: the one beside the road's own.
    int32_t ImportedLogbook() {
        int32_t number = -1;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            for (ProjectFile->ReadFirst(1); DbShellStatus == 0; ProjectFile->ReadNext(1))
                if (CurrentProject->ProjectNumber != LogbookNumber) number = CurrentProject->ProjectNumber;
            DbShellStatus = 0;
            CloseProjectFile();
        });
        return number;
    }
    // Every logged field of every QSO of a logbook, read back after the program's end.
    std::vector<std::map<int, std::string>> ReadFields(int32_t number) {
        const int32_t kept = LogbookNumber;
        LogbookNumber = number;
        auto qsos = ReadBackEach<std::map<int, std::string>>([](std::map<int, std::string>& q) {
            for (const TLoggedField& f : Logged)
                GetQsoField(1, f.Field, 1, q[f.Field]);
        });
        LogbookNumber = kept;
        return qsos;
    }
};

} // namespace

// The program's semicolon export of a well-filled logbook, read back through the assistant into a
// new logbook, every column that has a place assigned: every value arrives, times with seconds.
TEST_F(TSemicolonRoundTripRoadTest, TheSemicolonExportReadsBackWhole) {
    WithLogbook([] {
        for (const bool first : {true, false}) {
            ClearQsoRecord(1, 1);
            for (const TLoggedField& f : Logged)
                SetQsoField(1, f.Field, 1, first ? f.First : f.Second);
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        }
    });
    const std::string exportFile = Dir.File("liste.txt");
    WithLogbook([&] {
        RememberAdifExport(exportFile);
        reinterpret_cast<uint8_t*>(CurrentProject)[3114] = 1; // "Datensätze durch Semikolon getrennt"
        ASSERT_TRUE(WriteCurrentProject());
    });
    StartProgram();
    AnswerExportWindow();
    Click(Main->btnLogbuchExport);
    ASSERT_TRUE(Responder.AllAnswered());
    std::ifstream in(exportFile, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(text.substr(0, 15), "Datum;UTC;Call;") << text;

    ImportThroughAssistant(
        "liste.txt",
        [](TImportAssi3a& step) {
            NamesAndDate(step, ExportColumn(1));
            for (int i = 0; i < AssistListCount; ++i) {
                const int column = ExportColumn(AssistListFields[i].Field);
                if (AssistListFields[i].Field != 17 && column >= 0)
                    PickFromList(*step.FieldLists[static_cast<size_t>(i)], column);
            }
            Click(step.btnMehr);
        },
        0,
        [this] {
            Responder.AnswerModal(mrOk, [] {
                Tfeldzuordnung2* more = Tfeldzuordnung2::Active;
                ASSERT_NE(more, nullptr);
                more->Show();
                QApplication::processEvents();
                for (int i = 0; i < FurtherFieldAssignmentCount; ++i) {
                    const int field = FurtherAssignmentFields[i];
                    const int column = ExportColumn(field);
                    if (column < 0 || field == 40 || field == 59) continue;
                    Click(*more->Boxes[static_cast<size_t>(i)]);
                    PickFromList(more->TC, column);
                    EXPECT_EQ(more->BoxPosition(i), column + 1) << field;
                }
                Click(more->btnOk);
            });
        },
        true);

    const auto original = ReadFields(LogbookNumber);
    ASSERT_EQ(original.size(), 2u);
    EXPECT_EQ(original[0].at(44), "18:30:59");
    const int32_t importedLogbook = ImportedLogbook();
    ASSERT_GT(importedLogbook, 0);
    const auto imported = ReadFields(importedLogbook);
    ASSERT_EQ(imported.size(), 2u);
    for (size_t q = 0; q < 2; ++q)
        for (const TLoggedField& f : Logged)
            EXPECT_EQ(imported[q].at(f.Field), original[q].at(f.Field))
                << "QSO " << q + 1 << " field " << f.Field;
}
