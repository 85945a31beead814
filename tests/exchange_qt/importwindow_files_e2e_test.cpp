// End to end through the import window, 2000 QSOs each, for files of other programs picked through
// "anderes Logbuch (Importassistent)": the program's own semicolon list (its export writes it)
// described through the import assistant's three steps as an operator fills them in, a HAMLOG dBase
// logbook known through the import formats, and the record files of four other loggers.
#include "datafiles/real48.h"
#include "exchange/exportengine.h"
#include "exchange/fieldassign.h"
#include "exchange/foreignformats.h"
#include "exchange/importassist3.h"
#include "tests/exchange_qt/import_e2e_fixture.h"
#include "tests/support/dbf_file.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cctype>
#include <fstream>
#include <iterator>
#include <cstring>

namespace {

// The top-level window of that caption (Windows-1252).
QWidget* WindowTitled(const std::string& caption) {
    const QString title = QString::fromLatin1(caption.c_str());
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isWindow() && widget->windowTitle() == title) found = widget;
    return found;
}

void ClickButton(QWidget* window, const std::string& caption) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QString::fromLatin1(caption.c_str())) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << caption;
}

class TFilesE2eTest : public TImportE2eTest {
protected:
    static std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The QSOs stored in the own logbook, so that its export can write them.
    void StoreInOwnLogbook(const std::vector<TE2eQso>& qsos) {
        ASSERT_TRUE(OpenQsoFile(1, 1));
        for (const TE2eQso& q : qsos) {
            ClearQsoRecord(1, 1);
            const std::pair<uint8_t, std::string> fields[] = {{2, q.Call},
                                                              {1, q.Date()},
                                                              {44, q.Time()},
                                                              {16, q.Mode},
                                                              {18, E2eMhz(q.Mhz)},
                                                              {19, q.Name},
                                                              {20, q.Qth},
                                                              {30, q.RstSent},
                                                              {31, q.RstRcvd},
                                                              {6, q.Locator},
                                                              {13, std::string(1, q.QslSent)},
                                                              {12, std::string(1, q.QslRcvd)},
                                                              {3, q.Dxcc},
                                                              {4, q.Cqz},
                                                              {21, q.Ituz},
                                                              {5, q.Cont}};
            for (const auto& [field, text] : fields)
                SetQsoField(1, field, 1, text);
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0) << q.Call;
        }
        CloseQsoFile(1, 1);
    }
};

TEST_F(TFilesE2eTest, ASemicolonListDescribedThroughTheAssistantArrivesWhole) {
    // The columns of the list, and the QSO field each one is assigned to in step 3.
    const std::vector<uint8_t> columns = {2, 1, 28, 16, 18, 19, 20, 30, 31, 6, 13, 12, 3, 4, 21, 5};
    const std::vector<TE2eQso> qsos = MakeE2eQsos();
    SetExportColumns(columns);
    StoreInOwnLogbook(qsos);
    if (HasFatalFailure()) return;
    TExportRun run;
    run.Kind = ExportSemicolon;
    run.FileName = Dir.File("liste.csv");
    Responder.AnswerButton("OK"); // "Export beendet."
    ASSERT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::Done);

    RunImportWindow(isOtherLogbook, std::string(), [&] {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(run.FileName);
        Responder.AnswerModal(mrOk, ChooseProgram("anderes Logbuchprogramm"));
        // Step 1: separated, the headings line left out.
        Responder.AnswerModal(mrOk, [] {
            QWidget* step = WindowTitled("Import-Assistent (Schritt 1 von 3)");
            ASSERT_NE(step, nullptr);
            for (QLineEdit* edit : step->findChildren<QLineEdit*>())
                if (edit->text() == "1") edit->setText("2");
            ClickButton(step, "Weiter >");
        });
        // Step 2: the separator the assistant guessed.
        Responder.AnswerModal(mrOk, [] {
            QWidget* step = WindowTitled("Import-Assistent (Schritt 2 von 3)");
            ASSERT_NE(step, nullptr);
            ClickButton(step, "Weiter >");
        });
        // Step 3: which column holds which field, and how the date is written.
        Responder.AnswerModal(mrOk, [&columns] {
            QWidget* step = WindowTitled("Import-Assistent (Schritt 3 von 3)");
            ASSERT_NE(step, nullptr);
            QGroupBox* group = nullptr;
            for (QGroupBox* box : step->findChildren<QGroupBox*>())
                if (box->title() == QString::fromLatin1("Welches Feld enth\xE4lt... ?")) group = box;
            ASSERT_NE(group, nullptr);
            std::vector<QComboBox*> lists, others;
            for (QComboBox* box : step->findChildren<QComboBox*>())
                (box->parentWidget() == group ? lists : others).push_back(box);
            ASSERT_EQ(lists.size(), static_cast<size_t>(AssistListCount));
            ASSERT_GE(others.size(), 2u); // the name list, then "Format:"
            for (size_t column = 0; column < columns.size(); ++column)
                for (int i = 0; i < AssistListCount; ++i)
                    if (AssistListFields[i].Field == columns[column])
                        lists[static_cast<size_t>(i)]->setCurrentIndex(static_cast<int>(column));
            QListWidget* numbers = step->findChild<QListWidget*>();
            ASSERT_NE(numbers, nullptr);
            // The operator clicks the date column's number.
            QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier,
                              numbers->visualItemRect(numbers->item(1)).center());
            QComboBox* format = others[1];
            const int longDate = format->findText("01.02.1999");
            ASSERT_GE(longDate, 0);
            format->setCurrentIndex(longDate);
            emit format->activated(longDate);
            ClickButton(step, "Ende");
        });
        Responder.AnswerButton("&Ja"); // into a new logbook
    });
    if (HasFatalFailure()) return;

    TE2eExpected expected;
    for (const TE2eQso& q : qsos)
        expected[q.Key()] = {{16, q.Mode},
                             {18, E2eMhz(q.Mhz)},
                             {19, q.Name},
                             {20, q.Qth},
                             {30, q.RstSent},
                             {31, q.RstRcvd},
                             {6, q.Locator},
                             {13, std::string(1, q.QslSent)},
                             {12, std::string(1, q.QslRcvd)},
                             {3, q.Dxcc},
                             {4, q.Cqz},
                             {21, q.Ituz},
                             {5, q.Cont}};
    ExpectOneNewLogbook(expected);
}

// A dBase file of the QSOs: the columns' values in the order call, date, time, mode, frequency,
// name, QTH, locator, QSL sent, QSL received, DXCC, CQ zone; the QSL marks "S" and "J" written as
// the program writing the file writes them.
std::string DbfOf(const std::vector<TDbfColumn>& columns, const std::vector<TE2eQso>& qsos,
                  const std::string& sentMark, const std::string& receivedMark) {
    std::vector<std::vector<std::string>> rows;
    for (const TE2eQso& q : qsos) {
        char date[16], time[8];
        std::snprintf(date, sizeof date, "%04d%02d%02d", q.Year, q.Month, q.Day);
        std::snprintf(time, sizeof time, "%02d:%02d", q.Hour, q.Minute);
        const std::string sent = q.QslSent == 'S' ? sentMark : std::string(1, q.QslSent);
        const std::string rcvd = q.QslRcvd == 'J' ? receivedMark : "N";
        rows.push_back(
            {q.Call, date, time, q.Mode, E2eMhz(q.Mhz), q.Name, q.Qth, q.Locator, sent, rcvd, q.Dxcc, q.Cqz});
    }
    return DbfFileBytes(columns, rows);
}

std::map<int, std::string> DbfExpected(const TE2eQso& q) {
    return {{16, q.Mode},
            {18, E2eMhz(q.Mhz)},
            {19, q.Name},
            {20, q.Qth},
            {6, q.Locator},
            {13, std::string(1, q.QslSent)},
            {12, std::string(1, q.QslRcvd)},
            {3, q.Dxcc},
            {4, q.Cqz}};
}

// A dBase logbook of HAMLOG, known to the program through its entry in the import formats (the
// shipped "QVIH" and "QVIN" files: the format and its column names and widths), found by its
// structure; the operator accepts HAMLOG's QSL replacement.
TEST_F(TFilesE2eTest, AHamlogDbaseLogbookArrivesWhole) {
    struct TColumn {
        const char* FormatName; // the name in "QVIN"
        const char* DbfName;
        char Type;
        uint8_t Width;
    };
    const TColumn columns[] = {{"CALL", "CALL", 'C', 12},    {"DATE DD.MM.YYYY", "DATUM", 'D', 8},
                               {"UTC HH:MM", "UTC", 'C', 5}, {"MODE", "MODE", 'C', 6},
                               {"QRG", "QRG", 'C', 10},      {"NAME", "NAME", 'C', 20},
                               {"QTH", "QTH", 'C', 20},      {"LOCATOR", "LOC", 'C', 6},
                               {"QSLS", "QSLS", 'C', 1},     {"QSLR", "QSLR", 'C', 1},
                               {"DXCC", "DXCC", 'C', 6},     {"WAZ", "WAZ", 'C', 2}};
    ASSERT_TRUE(OpenImportFormatFiles());
    ImportFormatFile->ClearRecord();
    auto& format = *reinterpret_cast<TImportFormatRec*>(ImportFormatBuffer);
    PutShortStr(format.Name, 30, "HAMLOG");
    format.DbfFlag = 1;
    format.Separator = ';';
    // The DXCC column by the format's own position; the others by their column names.
    ASSERT_EQ(ImportFormatBytePositionFields[1], 3);
    format.BytePositions[1] = 11;
    ImportFormatFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    const int32_t formatNumber = format.RecordNumber;
    for (const TColumn& c : columns) {
        ImportFieldMapFile->ClearRecord();
        auto& field = *reinterpret_cast<TImportFieldRec*>(ImportFieldMapBuffer);
        field.FormatNumber = formatNumber;
        PutShortStr(field.FieldName, 20, c.FormatName);
        field.FieldLength = c.Width;
        ImportFieldMapFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseImportFormatFiles();

    const std::vector<TE2eQso> qsos = MakeE2eQsos(2000, false);
    std::vector<TDbfColumn> dbfColumns;
    for (const TColumn& c : columns)
        dbfColumns.push_back({c.DbfName, c.Type, c.Width});
    // HAMLOG's own marks: received "E", sent "A".
    const std::string dbf = DbfOf(dbfColumns, qsos, "A", "E");
    TE2eExpected expected;
    for (const TE2eQso& q : qsos)
        expected[q.Key()] = DbfExpected(q);
    WriteFile("hamlog.dbf", dbf);

    RunImportWindow(isOtherLogbook, std::string(), [this] {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("hamlog.dbf"));
        Responder.AnswerButton("&Ja"); // into a new logbook
        Responder.AnswerButton("&Ja"); // HAMLOG's QSL marks replaced
    });
    if (HasFatalFailure()) return;
    const std::vector<std::string> texts = Responder.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), HamlogQuestionText()), texts.end());
    ExpectOneNewLogbook(expected);
}

// A dBase file of no known program: its column names say what they hold, and the operator confirms
// the field assignment the import shows before reading.
TEST_F(TFilesE2eTest, ADbaseFileOfNoKnownProgramArrivesWhole) {
    const std::vector<TDbfColumn> columns = {
        {"CALL", 'C', 12},    {"QSO_DATE", 'D', 8}, {"TIME_ON", 'C', 5}, {"MODE", 'C', 6},
        {"FREQ", 'C', 10},    {"NAME", 'C', 20},    {"QTH", 'C', 20},    {"GRIDSQUARE", 'C', 6},
        {"QSL_SENT", 'C', 1}, {"QSL_RCVD", 'C', 1}, {"DXCC", 'C', 6},    {"CQZ", 'C', 2}};
    const std::vector<TE2eQso> qsos = MakeE2eQsos(2000, false);
    WriteFile("fremd.dbf", DbfOf(columns, qsos, "S", "J"));
    // "DXCC" and "CQZ" are no names the import knows: confirmed as it stands, the assignment leaves
    // them out.
    TE2eExpected expected;
    for (const TE2eQso& q : qsos) {
        expected[q.Key()] = DbfExpected(q);
        expected[q.Key()][3] = "";
        expected[q.Key()][4] = "";
    }
    ImportFieldAssignmentHook = ShowFieldAssignment;

    RunImportWindow(isOtherLogbook, std::string(), [this] {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("fremd.dbf"));
        Responder.AnswerModal(mrOk, ChooseProgram("anderes Logbuchprogramm"));
        Responder.AnswerModal(mrOk);   // the field assignment, as it stands
        Responder.AnswerButton("&Ja"); // into a new logbook
    });
    if (HasFatalFailure()) return;
    EXPECT_EQ(std::count_if(Responder.Shown().begin(), Responder.Shown().end(),
                            [](const auto& shown) { return shown.Caption == "Tfeldzuordnung"; }),
              1);
    ExpectOneNewLogbook(expected);
}

// A logbook file of this program from another installation: found by its name, and only read.
TEST_F(TFilesE2eTest, AnOwnFormatLogbookFileFromElsewhereArrivesWhole) {
    const std::vector<TE2eQso> qsos = MakeE2eQsos();
    StoreInOwnLogbook(qsos);
    if (HasFatalFailure()) return;
    TTempDir elsewhere;
    for (const char* extension : {".DAT", ".IX"}) {
        std::ifstream in(Dir.File(std::string("LB300001") + extension), std::ios::binary);
        std::ofstream out(elsewhere.File(std::string("LB300077") + extension), std::ios::binary);
        out << in.rdbuf();
    }
    const std::string before = FileText(elsewhere.File("LB300077.DAT"));
    // The own logbook is emptied again, so that only the import brings the QSOs.
    ASSERT_TRUE(OpenQsoFile(1, 1));
    EraseQsoFile(1, 1);
    CloseQsoFile(1, 1);
    DbShellStatus = 0;
    // The import formats know the own format from the start.
    ASSERT_TRUE(OpenImportFormatFiles());
    ImportFormatFile->ReadFind(2, PadStr("QUORVANTE3", 30));
    EXPECT_EQ(DbShellStatus, 0);
    DbShellStatus = 0;
    CloseImportFormatFiles();

    RunImportWindow(isOtherLogbook, std::string(), [&] {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(elsewhere.File("LB300077.DAT"));
        Responder.AnswerButton("&Ja"); // into a new logbook
    });
    if (HasFatalFailure()) return;
    TE2eExpected expected;
    for (const TE2eQso& q : qsos)
        expected[q.Key()] = {{16, q.Mode},
                             {18, E2eMhz(q.Mhz)},
                             {19, q.Name},
                             {20, q.Qth},
                             {30, q.RstSent},
                             {31, q.RstRcvd},
                             {6, q.Locator},
                             {13, std::string(1, q.QslSent)},
                             {12, std::string(1, q.QslRcvd)},
                             {3, q.Dxcc}};
    ExpectOneNewLogbook(expected);
    EXPECT_EQ(FileText(elsewhere.File("LB300077.DAT")), before)
        << "the other installation's file is only read";
}

// The record files of four other loggers, written as their records are laid out (the bytes the
// program decodes them from), picked as a file and named in "LogbuchFrage".
struct TForeignCase {
    const char* Program; // the item of "LogbuchFrage"
    int DataStart;       // bytes before the first record
    int RecordLength;
    std::string (*Record)(const TE2eQso& q, int i);
    std::map<int, std::string> (*Fields)(const TE2eQso& q); // what arrives besides call, date and time
    bool WithDate;                                          // the format keeps date and time
    bool WithEntities;                                      // it brings what the statistics count
};

void PutWord(std::string& r, int at, uint16_t v) {
    r[static_cast<size_t>(at)] = static_cast<char>(v & 0xFF);
    r[static_cast<size_t>(at) + 1] = static_cast<char>(v >> 8);
}
void PutLongAt(std::string& r, int at, int32_t v) {
    std::memcpy(&r[static_cast<size_t>(at)], &v, 4);
}
void PutShort(std::string& r, int at, const std::string& text) {
    r[static_cast<size_t>(at)] = static_cast<char>(text.size());
    std::memcpy(&r[static_cast<size_t>(at) + 1], text.data(), text.size());
}
void PutChars(std::string& r, int at, const std::string& text) {
    std::memcpy(&r[static_cast<size_t>(at)], text.data(), text.size());
}
uint16_t PackedDate(const TE2eQso& q) {
    return static_cast<uint16_t>(q.Day | q.Month << 5 | (q.Year - 1900) << 9);
}
int ModeCode(const std::string& mode, const char* const* table, int size) {
    for (int i = 0; i < size; ++i)
        if (mode == table[i]) return i;
    return -1;
}

std::string QwRecord(const TE2eQso& q, int i) {
    static const char* const modes[] = {"", "SSB", "CW", "FM", "RTTY"};
    std::string r(58, '\0');
    PutLongAt(r, 0, i + 1);
    PutLongAt(r, 5, q.Year * 10000 + q.Month * 100 + q.Day);
    PutWord(r, 9, static_cast<uint16_t>(q.Hour * 100 + q.Minute));
    PutWord(r, 11, static_cast<uint16_t>(q.Hour * 100 + q.Minute));
    PutShort(r, 13, q.Call);
    PutWord(r, 26, 599);
    PutWord(r, 28, 579);
    r[30] = static_cast<char>(ModeCode(q.Mode, modes, 5));
    DoubleToReal48(q.Mhz, reinterpret_cast<uint8_t*>(&r[31]));
    return r;
}
std::map<int, std::string> QwFields(const TE2eQso& q) {
    return {{16, q.Mode}, {18, E2eMhz(q.Mhz)}};
}

std::string SwisslogRecord(const TE2eQso& q, int) {
    std::string r(128, '\0');
    PutShort(r, 0, q.Call);
    PutWord(r, 14, PackedDate(q));
    PutWord(r, 16, static_cast<uint16_t>(q.Hour << 8 | q.Minute));
    PutWord(r, 18, static_cast<uint16_t>(q.Hour << 8 | q.Minute));
    // Name and QTH in the name, as SWISSLOG keeps them when the QTH is empty.
    PutShort(r, 22, q.Name + ", " + q.Qth);
    PutShort(r, 48, q.RstSent);
    PutShort(r, 56, q.RstRcvd);
    PutShort(r, 70, q.Mode);
    r[76] = q.QslSent;
    r[77] = q.QslRcvd;
    PutShort(r, 78, q.Locator);
    return r;
}
std::map<int, std::string> SwisslogFields(const TE2eQso& q) {
    return {{16, q.Mode}, {6, q.Locator}, {13, std::string(1, q.QslSent)}, {12, std::string(1, q.QslRcvd)}};
}

std::string DxlogRecord(const TE2eQso& q, int) {
    static const char* const modes[] = {"FM", "AM", "SSB", "RTTY", "ATV", "", "", "", "", "", "SSTV", "CW"};
    std::string r(49, '\0');
    const uint16_t date = PackedDate(q);
    PutWord(r, 1, static_cast<uint16_t>((date & 0xFF) << 8 | date >> 8));
    PutWord(r, 3, static_cast<uint16_t>(q.Minute << 8 | q.Hour));
    PutWord(r, 5, static_cast<uint16_t>(q.Minute << 8 | q.Hour));
    PutChars(r, 7, q.Call + std::string(13 - q.Call.size(), ' '));
    const int khz = static_cast<int>(q.Mhz * 1000 + 0.5);
    r[20] = static_cast<char>(khz / 10000);
    r[21] = static_cast<char>(khz / 100 % 100);
    r[22] = static_cast<char>(khz % 100);
    // The received QSL as the status of the high nibble: 1 "R", 4 "N".
    r[23] = static_cast<char>(ModeCode(q.Mode, modes, 12) | (q.QslRcvd == 'J' ? 1 : 4) << 4);
    PutWord(r, 24, 59 | 9 << 8);
    PutWord(r, 26, 57 | 9 << 8);
    PutChars(r, 28, "      ");
    PutChars(r, 34, std::string(15, ' '));
    return r;
}
std::map<int, std::string> DxlogFields(const TE2eQso& q) {
    return {{16, q.Mode}, {12, std::string(1, q.QslRcvd)}};
}

std::string WinlogRecord(const TE2eQso& q, int) {
    static const char* const modes[] = {"", "FM", "SSB", "CW", "AM", "", "RTTY"};
    std::string r(28, '\0');
    PutShort(r, 4, q.Call);
    r[17] = static_cast<char>(ModeCode(q.Mode, modes, 7));
    r[18] = static_cast<char>(static_cast<int>(q.Mhz));
    PutShort(r, 19, q.RstRcvd);
    PutShort(r, 23, q.RstSent);
    return r;
}
std::map<int, std::string> WinlogFields(const TE2eQso& q) {
    return {{16, q.Mode}, {18, E2eMhz(static_cast<int>(q.Mhz))}};
}

class TForeignE2eTest : public TImportE2eTest, public ::testing::WithParamInterface<TForeignCase> {};

TEST_P(TForeignE2eTest, ALoggersRecordFileArrivesWhole) {
    const TForeignCase c = GetParam();
    const std::vector<TE2eQso> qsos = MakeE2eQsos(2000, false);
    std::string bytes(static_cast<size_t>(c.DataStart), '\0');
    TE2eExpected expected;
    for (size_t i = 0; i < qsos.size(); ++i) {
        const std::string record = c.Record(qsos[i], static_cast<int>(i));
        ASSERT_EQ(record.size(), static_cast<size_t>(c.RecordLength));
        bytes += record;
        const std::string key = c.WithDate ? qsos[i].Key() : qsos[i].Call + "||";
        expected[key] = c.Fields(qsos[i]);
    }
    WriteFile("logger.dat", bytes);

    RunImportWindow(isOtherLogbook, std::string(), [&] {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File("logger.dat"));
        Responder.AnswerModal(mrOk, ChooseProgram(c.Program));
        Responder.AnswerButton("&Ja"); // into a new logbook
    });
    if (HasFatalFailure()) return;
    ExpectOneNewLogbook(expected, c.WithEntities);
}

std::string ForeignCaseName(const ::testing::TestParamInfo<TForeignCase>& info) {
    std::string name;
    for (const char ch : std::string(info.param.Program))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Loggers, TForeignE2eTest,
    ::testing::Values(TForeignCase{"QW", 53, 58, QwRecord, QwFields, true, false},
                      TForeignCase{"Swisslog (DOS)", 128, 128, SwisslogRecord, SwisslogFields, true, true},
                      TForeignCase{"DXLog 6.8", 49, 49, DxlogRecord, DxlogFields, true, false},
                      TForeignCase{"WinLog 2", 28, 28, WinlogRecord, WinlogFields, false, false}),
    ForeignCaseName);

} // namespace
