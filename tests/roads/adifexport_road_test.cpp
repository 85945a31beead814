// The ADIF export on the operator's road: a logbook without a chosen field list exported through the
// export window writes every field once, the county with its state, ADIF band names and start times
// with their seconds; the window's file choice lists lowercase .adi files; its settings, saved under
// a name typed into the real file dialog, get their extension and come back. A large logbook entered
// out of date order comes out whole and in date order, twice in one session with QSL marks between.
#include "datafiles/projectdefaults.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/vcl/qtresponder.h"
#include "tests/roads/road_fixture.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <fnmatch.h>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

// The top-level window of that caption; nullptr when there is none.
QWidget* ExportWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == QStringLiteral("Datenexport")) return widget;
    return nullptr;
}

QAbstractButton* ButtonOf(QWidget* window, const std::string& latin1) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == QString::fromLatin1(latin1.c_str())) return button;
    return nullptr;
}

struct TAdifRecords {
    std::vector<std::map<std::string, std::string>> Records;
    std::string Error;
};

// Fields <TAG:n> followed by n bytes; records end at <EOR>; everything before <EOH> is the header.
TAdifRecords ReadRecords(const std::string& text) {
    TAdifRecords out;
    size_t p = text.find("<EOH>");
    if (p == std::string::npos) return {{}, "no <EOH>"};
    p += 5;
    std::map<std::string, std::string> record;
    for (size_t open; (open = text.find('<', p)) != std::string::npos;) {
        const size_t close = text.find('>', open);
        if (close == std::string::npos) return {out.Records, "unterminated tag"};
        const std::string tag = UpperCaseDe(text.substr(open + 1, close - open - 1));
        p = close + 1;
        if (tag == "EOR") {
            out.Records.push_back(record);
            record.clear();
            continue;
        }
        const size_t colon = tag.find(':');
        if (colon == std::string::npos) return {out.Records, "no length: " + tag};
        const size_t length = std::stoul(tag.substr(colon + 1));
        const std::string name = tag.substr(0, colon);
        if (record.count(name) != 0) out.Error = "twice in one record: " + name;
        record[name] = text.substr(p, length);
        p += length;
    }
    return out;
}

// Goes to the folder in the next real file dialog, types the name and clicks its Save or Open, as the
// operator does. A dialog that does not open within two seconds, or anything modal still open after
// the click, fails the test and is closed.
void TypeIntoNextFileDialog(const std::string& folder, const std::string& name, int tries = 200) {
    QTimer::singleShot(10, [folder, name, tries] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) continue;
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
            if (edit == nullptr || buttons == nullptr) {
                ADD_FAILURE() << "no name field or buttons";
                dialog->reject();
                return;
            }
            dialog->setDirectory(QString::fromStdString(folder));
            edit->setFocus();
            edit->clear();
            QTest::keyClicks(edit, QString::fromStdString(name));
            for (QAbstractButton* button : buttons->buttons())
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    QTest::mouseClick(button, Qt::LeftButton);
            // A dialog that refused the name, or a message after it, must not block the test.
            QTimer::singleShot(1500, [] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    ADD_FAILURE() << "left open: " << modal->windowTitle().toStdString();
                    modal->close();
                }
            });
            return;
        }
        if (tries > 0) return TypeIntoNextFileDialog(folder, name, tries - 1);
        ADD_FAILURE() << "no file dialog opened";
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
}

} // namespace

TEST_F(TRoadTest, ExportSettingsSavedUnderATypedNameGetTheirExtensionAndComeBack) {
    const std::vector<TRoadQso> logged = {{"W8ABC", "01.02.2024", "12:34:56", "Bob"}};
    Seed(logged);
    StartProgram();
    Click(Main->MenueLogOeffnen);
    const std::string exportFile = Dir.Path() + "funklog.adi";
    std::string loaded;
    Responder.AnswerModal(mrCancel, [&] {
        QWidget* window = ExportWindow();
        ASSERT_NE(window, nullptr);
        window->show();
        QLineEdit* exportName = nullptr;
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            if (edit->text() == QStringLiteral("bitte ausw\u00e4hlen")) exportName = edit;
        ASSERT_NE(exportName, nullptr);
        exportName->setText(QString::fromStdString(exportFile));
        QAbstractButton* save = ButtonOf(window, "in Datei speichern ...");
        QAbstractButton* load = ButtonOf(window, "aus Datei holen ...");
        ASSERT_NE(save, nullptr);
        ASSERT_NE(load, nullptr);
        // The file dialogs are Qt's own, as in the program.
        TQtResponder qt;
        TResponder* scripted = InstallResponder(&qt);
        TypeIntoNextFileDialog(Dir.Path(), "meine");
        QTest::mouseClick(save, Qt::LeftButton);
        exportName->setText(QString());
        TypeIntoNextFileDialog(Dir.Path(), "meine.exp");
        QTest::mouseClick(load, Qt::LeftButton);
        InstallResponder(scripted);
        loaded = exportName->text().toStdString();
    });
    Click(Main->btnLogbuchExport);
    EXPECT_TRUE(std::ifstream(Dir.Path() + "meine.exp").good()) << "saved as meine.exp";
    EXPECT_FALSE(std::ifstream(Dir.Path() + "meine.*.exp").good());
    EXPECT_EQ(loaded, exportFile);
    EXPECT_EQ(ReadBackLogbook(), logged);
}

TEST_F(TRoadTest, AdifExportThroughTheExportWindowWritesWhatTheLogbookHolds) {
    const std::vector<TRoadQso> logged = {{"W8ABC", "01.02.2024", "12:34:56", "Bob"},
                                          {"DL1AAA", "02.02.2024", "00:00:00", "Hans"}};
    Seed(logged);
    const std::string exportFile = Dir.Path() + "funklog.adi";
    WithLogbook([&] {
        ASSERT_TRUE(FirstQsoByKey(1, 1, 1));
        SetQsoField(1, 8, 1, "OH");
        SetQsoField(1, 9, 1, "WAYNE");
        SetQsoField(1, 18, 1, "0,137");
        SetQsoField(1, 68, 1, "6512");
        UpdateQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        ASSERT_TRUE(NextQsoByKey(1, 1, 1));
        SetQsoField(1, 18, 1, "24048");
        UpdateQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        RememberAdifExport(exportFile);
    });
    StartProgram();
    Click(Main->MenueLogOeffnen);

    std::string filter;
    Responder.AnswerModal(mrOk, [&] {
        QWidget* window = ExportWindow();
        ASSERT_NE(window, nullptr);
        window->show();
        QAbstractButton* change = ButtonOf(window, "\xE4ndern");
        ASSERT_NE(change, nullptr);
        QTest::mouseClick(change, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(Responder.Shown().empty());
        filter = Responder.Shown().back().Text;
        QAbstractButton* start = ButtonOf(window, "Export starten");
        ASSERT_NE(start, nullptr);
        QTest::mouseClick(start, Qt::LeftButton);
        QApplication::processEvents();
    });
    Responder.AnswerFile("");     // the operator looks at the files and cancels
    Responder.AnswerButton("OK"); // "Export beendet."
    Click(Main->btnLogbuchExport);

    // A case-sensitive file dialog shows a file when one of the filter's patterns matches it.
    bool lowercaseListed = false;
    const std::string patterns = filter.substr(filter.find('|') + 1) + ";";
    for (size_t p = 0, end; (end = patterns.find(';', p)) != std::string::npos; p = end + 1)
        lowercaseListed = lowercaseListed || fnmatch(patterns.substr(p, end - p).c_str(), "log.adi", 0) == 0;
    EXPECT_TRUE(lowercaseListed) << filter;

    std::ifstream in(exportFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const TAdifRecords adif = ReadRecords(text.str());
    EXPECT_EQ(adif.Error, "") << text.str();
    ASSERT_EQ(adif.Records.size(), 2u) << text.str();
    const auto get = [](const std::map<std::string, std::string>& r, const std::string& tag) {
        const auto found = r.find(tag);
        return found == r.end() ? std::string("<none>") : found->second;
    };
    EXPECT_EQ(get(adif.Records[0], "CALL"), "W8ABC");
    EXPECT_EQ(get(adif.Records[0], "TIME_ON"), "123456");
    EXPECT_EQ(get(adif.Records[0], "CNTY"), "OH,WAYNE");
    EXPECT_EQ(get(adif.Records[0], "STATE"), "OH");
    EXPECT_EQ(get(adif.Records[0], "BAND"), "2190m");
    EXPECT_EQ(get(adif.Records[1], "CALL"), "DL1AAA");
    EXPECT_EQ(get(adif.Records[1], "TIME_ON"), "000000") << "midnight is a time";
    EXPECT_EQ(get(adif.Records[1], "BAND"), "1.25cm");

    EXPECT_EQ(ReadBackLogbook(), logged);
}

// A logbook whose QSOs were entered out of date order, exported from the menu twice in one session:
// the date order jumps all over the data file, which the export reads in runs of neighbouring records,
// and the first export marks every QSO as QSL sent while the file is open. Each export writes every
// QSO once, in date order, with what the logbook holds at that moment; the marks are in the logbook.
TEST_F(TRoadTest, ExportsOfALogbookEnteredOutOfOrderWriteEveryQsoAsItIsThen) {
    const char* const names[] = {"Hans", "J\xFCrgen", "Mary Ann", "Bob", "Tom\xE1\x9A"};
    std::vector<TRoadQso> logged;
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        const int32_t day = EncodeDayNumber(1, 1, 2001) + static_cast<int32_t>(rng() % 8000);
        const auto second = static_cast<int32_t>(rng() % 86400);
        logged.push_back({"DL" + std::to_string(i) + "QV", FormatDatePicture("dd.mm.yyyy", day),
                          FormatTimePicture("hh:mm:ss", second), names[rng() % 5]});
    }
    Seed(logged);
    const std::string exportFile = Dir.Path() + "alle.adi";
    WithLogbook([&] {
        RememberAdifExport(exportFile);
        reinterpret_cast<uint8_t*>(CurrentProject)[11432] = 255; // "QSL sent auf "S" setzen?" ticked
        ASSERT_TRUE(WriteCurrentProject());
    });
    StartProgram();

    std::map<std::string, const TRoadQso*> byCall;
    for (const TRoadQso& q : logged)
        byCall[q.Call] = &q;
    for (const std::string sentBefore : {"", "S"}) {
        SCOPED_TRACE("QSL sent before the export: \"" + sentBefore + "\"");
        AnswerExportWindow();
        Click(Main->MenueLogbuch);
        Click(Main->menueLogExport);
        EXPECT_TRUE(Responder.AllAnswered());
        std::ifstream in(exportFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const TAdifRecords adif = ReadRecords(text.str());
        EXPECT_EQ(adif.Error, "");
        ASSERT_EQ(adif.Records.size(), logged.size());
        std::set<std::string> seen;
        std::string lastDate;
        for (const auto& r : adif.Records) {
            const auto field = [&r](const char* tag) {
                return r.count(tag) != 0 ? r.at(tag) : std::string();
            };
            const std::string call = field("CALL");
            ASSERT_EQ(byCall.count(call), 1u) << call;
            EXPECT_TRUE(seen.insert(call).second) << call << " twice";
            const TRoadQso& q = *byCall[call];
            EXPECT_EQ(field("QSO_DATE"), q.Date.substr(6, 4) + q.Date.substr(3, 2) + q.Date.substr(0, 2))
                << call;
            EXPECT_EQ(field("NAME"), q.Name) << call;
            EXPECT_EQ(field("QSL_SENT"), sentBefore) << call;
            EXPECT_LE(lastDate, field("QSO_DATE")) << call;
            lastDate = field("QSO_DATE");
        }
    }

    const auto back = ReadBackEach<std::pair<TRoadQso, std::string>>([](std::pair<TRoadQso, std::string>& q) {
        GetQsoField(1, 2, 1, q.first.Call);
        GetQsoField(1, 1, 1, q.first.Date);
        GetQsoField(1, 44, 1, q.first.Time);
        GetQsoField(1, 19, 1, q.first.Name);
        GetQsoField(1, 13, 1, q.second);
    });
    ASSERT_EQ(back.size(), logged.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].first, logged[i]);
        EXPECT_EQ(back[i].second, "S") << logged[i].Call;
    }
}
