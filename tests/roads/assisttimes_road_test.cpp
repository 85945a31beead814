// Semicolon files through the import assistant ("Logbuchimport", "anderes Logbuch"): the names taken
// from the first line, the time column under the headings other loggers give it and in every
// notation of step 3, the date column in every notation. Every time and date arrives as the file
// gives it, seconds included, or the QSO is named in a message and keeps none; the line of names is
// no QSO.
#include "engine/opstring.h"
#include "exchange/fieldassign.h"
#include "exchange/importassist.h"
#include "exchange/importassist3.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QScrollBar>

#include <algorithm>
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

// One file per date notation of step 3, its dates written as that notation writes them (day and
// month of one digit where it allows them). Every date arrives as the day it names, or the QSO is
// named in a message and keeps no date: never another day.
TEST_F(TAssistTimesRoadTest, EveryDateNotationReadsItsDates) {
    const struct {
        int Notation;                                           // its place in the format list
        std::vector<std::pair<const char*, const char*>> Dates; // as written, as stored ("" none)
    } files[] = {
        {1,
         {{"1.2.99", "01.02.1999"},
          {"23.3.24", "23.03.2024"},
          {"05.11.2024", "05.11.2024"},
          {"23-3-24", ""}}},
        {2, {{"1.2.1999", "01.02.1999"}, {"23.3.2024", "23.03.2024"}, {"31.2.2024", ""}}},
        {3, {{"01.02.99", "01.02.1999"}, {"23.03.24", "23.03.2024"}, {"23/03/24", ""}}},
        {4, {{"01.02.1999", "01.02.1999"}, {"23.03.2024", "23.03.2024"}, {"2024-03-23", ""}}},
        {5, {{"1/2/99", "01.02.1999"}, {"23/3/24", "23.03.2024"}, {"23.3.24", ""}}},
        {6, {{"1/2/1999", "01.02.1999"}, {"23/3/2024", "23.03.2024"}, {"23/13/2024", ""}}},
        {7, {{"01/02/99", "01.02.1999"}, {"23/03/24", "23.03.2024"}, {"abc", ""}}},
        {8, {{"01/02/1999", "01.02.1999"}, {"23/03/2024", "23.03.2024"}, {"00/03/2024", ""}}},
        {9, {{"99/2/1", "01.02.1999"}, {"24/3/23", "23.03.2024"}, {"24/3/32", ""}}},
        {10, {{"1999/2/1", "01.02.1999"}, {"2024/3/23", "23.03.2024"}, {"2024/3", ""}}},
        {11, {{"99/02/01", "01.02.1999"}, {"24/03/23", "23.03.2024"}, {"24-03-23", ""}}},
        {12, {{"1999/02/01", "01.02.1999"}, {"2024/03/23", "23.03.2024"}, {"23.03.2024", ""}}},
        {13, {{"020199", "01.02.1999"}, {"032324", "23.03.2024"}, {"230324", ""}}},
        {14, {{"02011999", "01.02.1999"}, {"03232024", "23.03.2024"}, {"23032024", ""}}},
        {15, {{"990201", "01.02.1999"}, {"240323", "23.03.2024"}, {"241323", ""}}},
        {16, {{"19990201", "01.02.1999"}, {"20240323", "23.03.2024"}, {"2024032", ""}}},
    };
    StartProgram();
    std::map<std::string, std::string> expected;
    for (const auto& f : files) {
        const std::string tag = std::to_string(f.Notation);
        std::string text = "Call;Datum;UTC;Name;\r\n";
        std::vector<std::string> unreadable;
        char row = 'A';
        for (const auto& [given, stored] : f.Dates) {
            const std::string call = "DL" + tag + "D" + row++;
            text += call + ";" + given + ";1745;Hans;\r\n";
            expected[call] = stored;
            if (*stored == 0) unreadable.push_back(call + " " + given);
        }
        const std::string file = "daten" + tag + ".txt";
        WriteFile(file, text);
        const size_t shownBefore = Responder.Shown().size();
        ImportThroughAssistant(
            file,
            [&f](TImportAssi3a& step) {
                NamesAndDate(step);
                PickFromList(step.eFormat, f.Notation);
                EXPECT_EQ(step.eFormat.Text(), AssistFormatList[static_cast<size_t>(f.Notation)]);
            },
            unreadable.empty() ? 0 : 1);
        std::string message;
        for (size_t i = shownBefore; i < Responder.Shown().size(); ++i)
            if (Responder.Shown()[i].Text.find("ohne Datum") != std::string::npos)
                message = Responder.Shown()[i].Text;
        for (const std::string& qso : unreadable)
            EXPECT_NE(message.find(qso), std::string::npos)
                << "notation " << f.Notation << ": " << qso << "\n"
                << message;
    }
    std::map<std::string, std::string> stored;
    for (const TRoadQso& q : ReadBackLogbook())
        stored[q.Call] = q.Date.find_first_of("0123456789") == std::string::npos ? "" : q.Date;
    for (const auto& [call, date] : expected) {
        const auto it = stored.find(call);
        ASSERT_NE(it, stored.end()) << call;
        EXPECT_EQ(it->second, date) << call << " (notation " << call.substr(2, call.size() - 4) << ")";
    }
}

// A list a spreadsheet saved as "Unicode text": UTF-16 with its byte order mark, its heading line
// starting "CALL;". Its first twelve bytes look like a dBase header of some kind; it is read as the
// text it is, through the assistant, one QSO a line, the umlauts as they stand.
TEST_F(TAssistTimesRoadTest, AUnicodeTextListIsReadAsText) {
    constexpr int Count = 201;
    std::string text = "CALL;QSO_DATE;TIME_ON;NAME;\r\n";
    std::vector<TRoadQso> expected;
    for (int i = 0; i < Count; ++i) {
        const std::string call = "DL" + std::to_string(i % 10) + "U" + static_cast<char>('A' + i / 26 % 26) +
                                 static_cast<char>('A' + i % 26);
        text += call + ";10.03.2024;1745;J\xFCrgen;\r\n";
        expected.push_back({call, "10.03.2024", "17:45:00", "J\xFCrgen"});
    }
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(c)); // Latin-1 as it stands
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    WriteFile("unicode.txt", utf16);
    StartProgram();
    ImportThroughAssistant(
        "unicode.txt", [](TImportAssi3a& step) { NamesAndDate(step); }, 0);
    std::vector<TRoadQso> stored = ReadBackLogbook();
    ASSERT_EQ(stored.size(), expected.size());
    std::sort(stored.begin(), stored.end(),
              [](const TRoadQso& a, const TRoadQso& b) { return a.Call < b.Call; });
    std::sort(expected.begin(), expected.end(),
              [](const TRoadQso& a, const TRoadQso& b) { return a.Call < b.Call; });
    EXPECT_EQ(stored, expected);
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
    // Two QSOs with every field of the table logged.
    void LogWellFilled() {
        WithLogbook([] {
            for (const bool first : {true, false}) {
                ClearQsoRecord(1, 1);
                for (const TLoggedField& f : Logged)
                    SetQsoField(1, f.Field, 1, first ? f.First : f.Second);
                AddQso(1, 1);
                ASSERT_EQ(DbShellStatus, 0);
            }
        });
    }
    // The program's export of the logbook into that file, of that kind (1 semicolon, 2 fixed width),
    // as the operator starts it; the file's text.
    std::string Export(const std::string& file, uint8_t kind) {
        WithLogbook([&] {
            RememberAdifExport(Dir.File(file));
            reinterpret_cast<uint8_t*>(CurrentProject)[3114] = kind;
            ASSERT_TRUE(WriteCurrentProject());
        });
        StartProgram();
        AnswerExportWindow();
        Click(Main->btnLogbuchExport);
        EXPECT_TRUE(Responder.AllAnswered());
        std::ifstream in(Dir.File(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Tfeldzuordnung2 as the operator fills it: each further field that the export writes, and that
    // is not derived, from the column that holds it.
    void AnswerFurtherFields(const std::function<int(int field)>& columnOf) {
        Responder.AnswerModal(mrOk, [columnOf] {
            Tfeldzuordnung2* more = Tfeldzuordnung2::Active;
            ASSERT_NE(more, nullptr);
            more->Show();
            QApplication::processEvents();
            for (int i = 0; i < FurtherFieldAssignmentCount; ++i) {
                const int field = FurtherAssignmentFields[i];
                const int column = columnOf(field);
                if (column < 0 || field == 40 || field == 59) continue;
                Click(*more->Boxes[static_cast<size_t>(i)]);
                PickFromList(more->TC, column);
                EXPECT_EQ(more->BoxPosition(i), column + 1) << field;
            }
            Click(more->btnOk);
        });
    }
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
    LogWellFilled();
    const std::string text = Export("liste.txt", 1); // "Datensätze durch Semikolon getrennt"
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
        0, [this] { AnswerFurtherFields(ExportColumn); }, true);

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

namespace {

class TFixedWidthRoundTripRoadTest : public TSemicolonRoundTripRoadTest {
protected:
    // Clicks character `position` (1 = the first) of the preview's first line, moving the preview's
    // scroll bar towards it while it lies out of sight.
    static void ClickCharacter(TKdTextFileViewer& view, int position) {
        auto* bar = view.Handle()->findChild<QScrollBar*>();
        for (int pages = 0; pages < 400; ++pages) {
            const TRect r = view.CellRect(position, 0);
            if (r.Right > r.Left && r.Right < view.ClientWidth()) {
                ClickCell(view, position, 0);
                return;
            }
            ASSERT_TRUE(bar != nullptr && bar->isVisible()) << "character " << position << " is out of sight";
            // A page towards it, or the arrow where it stands half in sight at the right edge.
            int x = bar->width() - 24;
            if (position < view.LeftCol())
                x = 24;
            else if (position < view.LeftCol() + bar->pageStep())
                x = bar->width() - 4;
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, bar->height() / 2));
            QApplication::processEvents();
        }
        FAIL() << "character " << position << " never came into sight";
    }

    // "Logbuchimport" of a text file through the assistant with fixed widths into a new logbook: step
    // 1 on "feste Breite", a click in step 2 on the first character of every column but the first,
    // step 3 as `step3` does it, then "Ende".
    void ImportFixedThroughAssistant(const std::string& file, const std::vector<int>& breaks,
                                     const TStep3& step3, const std::function<void()>& windowsOfStep3) {
        AnswerImportWindowStart("anderes Logbuch (Importassistent)");
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File(file));
        Responder.AnswerModal(mrOk,
                              [] { ClickOption(WindowTitled("LogbuchFrage"), "anderes Logbuchprogramm"); });
        Responder.AnswerModal(mrOk, [] {
            ClickOption(WindowTitled("Import-Assistent (Schritt 1 von 3)"), "feste Breite");
            ClickButtonIn("Import-Assistent (Schritt 1 von 3)", "Weiter >");
        });
        Responder.AnswerModal(mrOk, [breaks] {
            TImportAssi2b* step = TImportAssi2b::Active;
            ASSERT_NE(step, nullptr);
            step->Show();
            QApplication::processEvents();
            for (const int b : breaks)
                ClickCharacter(step->eDatei, b);
            EXPECT_EQ(SortedBreaks(step->Breaks), std::vector<int32_t>(breaks.begin(), breaks.end()));
            ClickButtonIn("Import-Assistent  (Schritt 2 von 3)", "Weiter >");
        });
        Responder.AnswerModal(mrOk, [step3] {
            TImportAssi3a* step = TImportAssi3a::Active;
            ASSERT_NE(step, nullptr);
            step->Show();
            QApplication::processEvents();
            step3(*step);
            Click(step->btnEnde);
        });
        windowsOfStep3();
        Responder.AnswerButton("&Ja"); // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerModal(mrOk);   // the reconciliation's question
        Responder.AnswerModal(mrOk);   // the choice of the logbook to work in
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(Responder.AllAnswered());
    }
};

} // namespace

namespace {

// The program's export of a well-filled logbook in both kinds, and where its fixed-width columns begin.
class TFixedWidthExportRoadTest : public TFixedWidthRoundTripRoadTest {
protected:
    // Exports the logbook as a semicolon list (for the headings) and with fixed widths; fills Lines and
    // Starts: where each column begins (1 = the first character), the first character after the
    // heading before, as far as the heading column shows it, that is no blank. A heading wider than its
    // column shows only its first characters.
    void ExportBothKinds() {
        LogWellFilled();
        const std::string list = Export("liste.txt", 1);
        EndProgram();
        const std::string text = Export("spalten.txt", 2); // "Datensätze mit fester Feldbreite"
        for (size_t from = 0; from < text.size();) {
            const size_t end = text.find("\r\n", from);
            ASSERT_NE(end, std::string::npos);
            Lines.push_back(text.substr(from, end - from));
            from = end + 2;
        }
        ASSERT_EQ(Lines.size(), 3u) << text;
        ASSERT_GT(Lines[1].size(), 600u) << "a well-filled logbook writes long lines";
        size_t from = 0;
        for (size_t at = 0, next = 0; (next = list.find(';', at)) < list.find("\r\n"); at = next + 1) {
            const std::string heading = list.substr(at, next - at);
            const size_t found = Lines[0].find_first_not_of(' ', from);
            ASSERT_NE(found, std::string::npos) << heading << "\n" << Lines[0];
            ASSERT_EQ(Lines[0][found], heading[0]) << heading << "\n" << Lines[0];
            for (const std::string& line : Lines) {
                ASSERT_GT(line.size(), found) << heading;
                if (found > 0) {
                    ASSERT_EQ(line[found - 1], ' ') << heading << "\n" << line;
                }
            }
            Starts.push_back(static_cast<int>(found) + 1);
            size_t shown = 0;
            while (shown < heading.size() && Lines[0].compare(found + shown, 1, heading, shown, 1) == 0)
                ++shown;
            from = found + shown;
        }
        ASSERT_EQ(Starts.size(), std::size(ExportOrder));
    }

    static bool IsLogged(int field) {
        return std::any_of(std::begin(Logged), std::end(Logged),
                           [field](const TLoggedField& f) { return f.Field == field; });
    }

    // The file read back with these breaks into a new logbook, each logged field from the assistant's
    // column (0-based) that columnOf gives; every logged field arrives as far as the export writes it.
    void ReadBackThrough(const std::vector<int>& breaks, const std::function<int(int field)>& columnOf) {
        ImportFixedThroughAssistant(
            "spalten.txt", breaks,
            [columnOf](TImportAssi3a& step) {
                NamesAndDate(step, columnOf(1));
                // The times in their notation "01:23": the columns' headings are no names the program
                // knows.
                for (const int field : {44, 37}) {
                    ClickRow(step.eNummer, columnOf(field));
                    PickFromList(step.eFormat, 18);
                }
                for (int i = 0; i < AssistListCount; ++i) {
                    const int column = columnOf(AssistListFields[i].Field);
                    if (column >= 0) PickFromList(*step.FieldLists[static_cast<size_t>(i)], column);
                }
                Click(step.btnMehr);
            },
            [this, columnOf] { AnswerFurtherFields(columnOf); });

        const auto original = ReadFields(LogbookNumber);
        ASSERT_EQ(original.size(), 2u);
        const int32_t importedLogbook = ImportedLogbook();
        ASSERT_GT(importedLogbook, 0);
        const auto imported = ReadFields(importedLogbook);
        ASSERT_EQ(imported.size(), 2u);
        // A value wider than its column arrives as far as the export writes it. The last heading the
        // semicolon list names ends the line's text (columns without a heading may follow).
        const auto written = [this](int field, const std::string& value) {
            const size_t i = static_cast<size_t>(ExportColumn(field));
            const size_t end = i + 1 < Starts.size() ? static_cast<size_t>(Starts[i + 1]) - 1
                                                     : Lines[0].find_last_not_of(' ') + 2;
            return TrimWhite(value.substr(0, end - static_cast<size_t>(Starts[i])));
        };
        for (size_t q = 0; q < 2; ++q)
            for (const TLoggedField& f : Logged)
                EXPECT_EQ(imported[q].at(f.Field), written(f.Field, original[q].at(f.Field)))
                    << "QSO " << q + 1 << " field " << f.Field << " (column " << ExportColumn(f.Field) + 1
                    << ")";
    }

    std::vector<std::string> Lines;
    std::vector<int> Starts;
};

} // namespace

// The program's fixed-width export of the same logbook, read back through the assistant with fixed
// widths into a new logbook: the operator marks where each column that holds a logged field begins
// and where the next one begins (the columns between stay together), takes the names from the first
// line and assigns every such column. Every value arrives, times with seconds, also the values that
// stand far past the 255th character of the line.
TEST_F(TFixedWidthExportRoadTest, TheFixedWidthExportReadsBackWhole) {
    ExportBothKinds();
    if (HasFatalFailure()) return;
    std::vector<int> breaks;
    for (size_t i = 0; i < Starts.size(); ++i) {
        if (!IsLogged(ExportOrder[i])) continue;
        if (i > 0) breaks.push_back(Starts[i]);
        if (i + 1 < Starts.size()) breaks.push_back(Starts[i + 1]);
    }
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    ASSERT_LE(breaks.size(), 52u);
    ASSERT_GT(breaks.back(), 600);
    // The assistant's column (0-based) of a logged field, -1 for a field the operator leaves out. The
    // list "UTC" takes the start time the export writes with its seconds.
    const std::vector<int> starts = Starts;
    ReadBackThrough(breaks, [starts, breaks](int field) {
        if (field == 28) field = 44;
        const int i = ExportColumn(field);
        if (i < 0 || !IsLogged(field)) return -1;
        return static_cast<int>(
            std::upper_bound(breaks.begin(), breaks.end(), starts[static_cast<size_t>(i)]) - breaks.begin());
    });
}

// The operator marks where every column of the fixed-width export begins: the assistant takes every
// column, and the log note and the fields after it, past the 52nd column, arrive as well.
TEST_F(TFixedWidthExportRoadTest, EveryColumnOfTheFixedWidthExportReadsBack) {
    ExportBothKinds();
    if (HasFatalFailure()) return;
    const std::vector<int> breaks(Starts.begin() + 1, Starts.end());
    ASSERT_GT(breaks.size(), 52u) << "the export writes more columns than the field table holds";
    ASSERT_GT(ExportColumn(66), 51) << "the log note stands past the 52nd column";
    ReadBackThrough(breaks, [](int field) {
        if (field == 28) field = 44;
        return IsLogged(field) ? ExportColumn(field) : -1;
    });
}
