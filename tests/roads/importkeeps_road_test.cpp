// Imports through the main window's "Logbuchimport" keep what the operator logged: the band the file
// names where the frequency gives none (and the export writes it again), and the start time of a
// dBase column without a time picture.
#include "exchange/logbuchfrage.h"
#include "tests/roads/road_fixture.h"
#include "tests/support/dbf_file.h"

#include "datafiles/projectdefaults.h"
#include "engine/opstring.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <map>
#include <sstream>

namespace {

// A QSO read back with the fields these roads look at.
struct TKeptQso {
    std::string Call, Date, Time, Band, BandCode, Frequency;
    bool operator==(const TKeptQso&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TKeptQso& q) {
    return out << q.Call << " " << q.Date << " " << q.Time << " band \"" << q.Band << "\" code \""
               << q.BandCode << "\" freq \"" << q.Frequency << "\"";
}

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// Clicks the radio button of that caption in the window, on its circle.
void ClickOption(QWidget* window, const std::string& caption) {
    ASSERT_NE(window, nullptr);
    window->show();
    QRadioButton* option = ChildWithText<QRadioButton>(window, caption);
    ASSERT_NE(option, nullptr) << caption;
    QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, option->height() / 2));
    QApplication::processEvents();
}

class TImportKeepsRoadTest : public TRoadTest {
protected:
    // Every QSO of the logbook after the program's end, by its key.
    std::vector<TKeptQso> ReadBack() {
        return ReadBackEach<TKeptQso>([](TKeptQso& q) {
            GetQsoField(1, 2, 1, q.Call);
            GetQsoField(1, 1, 1, q.Date);
            GetQsoField(1, 44, 1, q.Time);
            GetQsoField(1, 17, 1, q.Band);
            GetQsoField(1, 15, 1, q.BandCode);
            GetQsoField(1, 18, 1, q.Frequency);
        });
    }

    // "Logbuchimport" of an ADIF file into the current logbook; report: the reader's report is shown.
    void ImportAdif(const std::string& file, bool report) {
        AnswerAdifImportStart(Dir.File(file));
        Responder.AnswerModal(mrOk); // the field assignment, as the file names its fields
        if (report) Responder.AnswerButton("OK");
        Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerModal(mrOk);     // the reconciliation's question
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(Responder.AllAnswered());
    }
    // "Logbuchimport" of a dBase file of another logger into the current logbook, its columns
    // assigned as their names say.
    void ImportDbase(const std::string& file) {
        Responder.AnswerModal(mrOk, [] {
            QWidget* window = WindowTitled("Quorvante - Datenimport");
            ClickOption(window, "anderes Logbuch (Importassistent)");
            QPushButton* start = ChildWithText<QPushButton>(window, "Import starten");
            ASSERT_NE(start, nullptr);
            QTest::mouseClick(start, Qt::LeftButton);
            QApplication::processEvents();
        });
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Dir.File(file));
        Responder.AnswerModal(mrOk,
                              [] { ClickOption(WindowTitled("LogbuchFrage"), "anderes Logbuchprogramm"); });
        Responder.AnswerModal(mrOk);     // the field assignment, as the column names give it
        Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerModal(mrOk);     // the reconciliation's question
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(Responder.AllAnswered());
    }
};

} // namespace

TEST_F(TImportKeepsRoadTest, TheFilesBandStaysWhereTheFrequencyGivesNone) {
    const std::string qsos = Tag("CALL", "K1ABC") + Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "150000") +
                             Tag("MODE", "FM") + Tag("FREQ", "146.655") + Tag("BAND", "2m") + "<EOR>\n" + //
                             Tag("CALL", "G4XYZ") + Tag("QSO_DATE", "20240311") + Tag("TIME_ON", "160000") +
                             Tag("MODE", "SSB") + Tag("BAND", "4m") + "<EOR>\n" + //
                             Tag("CALL", "DL1AB") + Tag("QSO_DATE", "20240312") + Tag("TIME_ON", "170000") +
                             Tag("MODE", "CW") + Tag("FREQ", "14.025") + Tag("BAND", "20m") + "<EOR>\n" + //
                             Tag("CALL", "OH2BH") + Tag("QSO_DATE", "20240313") + Tag("TIME_ON", "180000") +
                             Tag("MODE", "CW") + Tag("BAND", "2190m") + "<EOR>\n";
    WriteFile("bands.adi", "bands\n<EOH>\n" + qsos);
    StartProgram();
    ImportAdif("bands.adi", false);
    // Without a frequency the QSO gets the one that stands for its band.
    const std::vector<TKeptQso> expected = {
        {"K1ABC", "10.03.2024", "15:00:00", "2 m", "k", "146.65500"},
        {"G4XYZ", "11.03.2024", "16:00:00", "4 m", "t", "70.00000"},
        {"DL1AB", "12.03.2024", "17:00:00", "20 m", "e", "14.02500"},
        {"OH2BH", "13.03.2024", "18:00:00", "2189m", "r", "0.13700"},
    };
    EXPECT_EQ(ReadBack(), expected);
}

// Frequencies the band table's ranges (region 1) leave out, each with the band ADIF names for it: the
// QSO keeps the file's band, which the statistics read as its band letter, and the export writes it.
TEST_F(TImportKeepsRoadTest, AFrequencyOutsideTheTablesRangesKeepsTheFilesBand) {
    const struct {
        const char* Call;
        const char* Freq;
        const char* AdifBand;
        const char* Band; // as the logbook reads it
        const char* Code;
        const char* Exported;
    } cases[] = {
        {"W1AW", "445.000", "70cm", "70 cm", "l", "70cm"},
        {"G4ABC", "70.800", "4m", "4 m", "t", "4m"},
        {"K1ABC", "1.805", "160m", "160 m", "a", "160m"},
        {"JA1XYZ", "2305.000", "13cm", "13 cm", "n", "13cm"},
        {"VK2AB", "3300.000", "9cm", "9 cm", "o", "9cm"},
        {"W5XYZ", "5900.000", "6cm", "6 cm", "p", "6cm"},
        {"DL1AB", "14.025", "20m", "20 m", "e", "20m"},
        // Where the frequency lies in a band of the table, that band counts.
        {"F5AB", "432.200", "2m", "70 cm", "l", "70cm"},
    };
    std::string qsos;
    int day = 10;
    for (const auto& c : cases)
        qsos += Tag("CALL", c.Call) + Tag("QSO_DATE", "202403" + std::to_string(day++)) +
                Tag("TIME_ON", "1500") + Tag("MODE", "CW") + Tag("FREQ", c.Freq) + Tag("BAND", c.AdifBand) +
                "<EOR>\n";
    WriteFile("bands.adi", "<ADIF_VER:5>3.1.4<EOH>\n" + qsos);
    const std::string exportFile = Dir.Path() + "bands-export.adi";
    WithLogbook([&] { RememberAdifExport(exportFile); });
    StartProgram();
    // The report names the one QSO whose band its frequency overrules.
    ImportAdif("bands.adi", true);
    bool named = false;
    for (const auto& shown : Responder.Shown())
        named = named || shown.Text.find("F5AB 17.03.2024 2m 432.200") != std::string::npos;
    EXPECT_TRUE(named);

    // "Export" and in the export window "Export starten".
    AnswerExportWindow();
    Click(Main->btnLogbuchExport);
    EXPECT_TRUE(Responder.AllAnswered());

    std::map<std::string, TKeptQso> stored;
    for (const TKeptQso& q : ReadBack())
        stored[q.Call] = q;
    std::ifstream in(exportFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::map<std::string, std::string> exportedBands; // call -> BAND
    for (size_t at = 0; (at = text.str().find("<CALL:", at)) != std::string::npos; ++at) {
        const std::string record = text.str().substr(at, text.str().find("<EOR>", at) - at);
        const size_t call = record.find('>') + 1;
        const size_t band = UpperCaseDe(record).find("<BAND:");
        const std::string name = record.substr(call, std::stoul(record.substr(6)));
        if (band == std::string::npos) {
            exportedBands[name] = "<none>";
            continue;
        }
        const size_t value = record.find('>', band) + 1;
        exportedBands[name] = record.substr(value, std::stoul(record.substr(band + 6)));
    }
    ASSERT_EQ(stored.size(), std::size(cases));
    for (const auto& c : cases) {
        EXPECT_EQ(stored[c.Call].Band, c.Band) << c.Call << " " << c.Freq;
        EXPECT_EQ(stored[c.Call].BandCode, c.Code) << c.Call << " " << c.Freq;
        EXPECT_EQ(StrToReal(stored[c.Call].Frequency), StrToReal(c.Freq)) << c.Call;
        EXPECT_EQ(exportedBands[c.Call], c.Exported) << c.Call << "\n" << text.str();
    }
}

TEST_F(TImportKeepsRoadTest, ABandTheTableLacksIsNamedInTheReport) {
    const std::string qsos = Tag("CALL", "W1AW") + Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "150000") +
                             Tag("MODE", "USB") + Tag("FREQ", "5.3515") + Tag("BAND", "60m") + "<EOR>\n" + //
                             Tag("CALL", "VE3XYZ") + Tag("QSO_DATE", "20240311") + Tag("TIME_ON", "160000") +
                             Tag("MODE", "CW") + Tag("BAND", "630m") + "<EOR>\n" + //
                             Tag("CALL", "N1XX") + Tag("QSO_DATE", "20240312") + Tag("TIME_ON", "170000") +
                             Tag("MODE", "CW") + Tag("BAND", "60m") + "<EOR>\n";
    WriteFile("bands.adi", "bands\n<EOH>\n" + qsos);
    StartProgram();
    ImportAdif("bands.adi", true);
    const std::vector<std::string> texts = Responder.Texts();
    const auto report = std::find_if(texts.begin(), texts.end(),
                                     [](const std::string& t) { return t.find("60m") != std::string::npos; });
    ASSERT_NE(report, texts.end()) << "no report names the bands";
    EXPECT_NE(report->find("60m, 630m"), std::string::npos) << *report;
    const std::vector<TKeptQso> got = ReadBack();
    ASSERT_EQ(got.size(), 3u) << "every QSO arrives";
    EXPECT_EQ(got[0].Call, "W1AW");
    EXPECT_EQ(got[0].Frequency, "5.35150");
    EXPECT_EQ(got[1].Call, "VE3XYZ");
    EXPECT_EQ(got[2].Call, "N1XX");
}

TEST_F(TImportKeepsRoadTest, ADbaseStartTimeWithoutATimePictureArrivesAsItReads) {
    const std::vector<TDbfColumn> columns = {
        {"CALL", 'C', 12}, {"QSO_DATE", 'D', 8}, {"TIME_ON", 'C', 8}, {"MODE", 'C', 6}, {"NAME", 'C', 10}};
    WriteFile("fremd.dbf", DbfFileBytes(columns, {{"DL1ABC", "20240310", "1234", "CW", "Hans"},
                                                  {"F5XYZ", "20240311", "0905", "SSB", "Pierre"},
                                                  {"G4ABC", "20240312", "13:45", "CW", "John"},
                                                  {"OE1AA", "20240313", "214530", "CW", "Fritz"},
                                                  {"SP9AB", "20240314", "07:08:09", "CW", "Jerzy"}}));
    StartProgram();
    ImportDbase("fremd.dbf");
    const std::vector<TRoadQso> expected = {{"DL1ABC", "10.03.2024", "12:34:00", "Hans"},
                                            {"F5XYZ", "11.03.2024", "09:05:00", "Pierre"},
                                            {"G4ABC", "12.03.2024", "13:45:00", "John"},
                                            {"OE1AA", "13.03.2024", "21:45:30", "Fritz"},
                                            {"SP9AB", "14.03.2024", "07:08:09", "Jerzy"}};
    EXPECT_EQ(ReadBackLogbook(), expected);
}

// The end time of a dBase column without a time picture arrives as the time its digits say, 0000 as
// midnight; never as the digits themselves.
TEST_F(TImportKeepsRoadTest, ADbaseEndTimeArrivesAsItsDigitsSay) {
    const std::vector<TDbfColumn> columns = {
        {"CALL", 'C', 12}, {"QSO_DATE", 'D', 8}, {"TIME_ON", 'C', 8}, {"TIME_OFF", 'C', 8}};
    const struct {
        const char* Call;
        const char* Start;
        const char* End;
        const char* Read;
    } cases[] = {
        {"DL1ABC", "1230", "1240", "12:40"},     {"F5XYZ", "2355", "0000", "00:00"},
        {"G4ABC", "23:50", "00:00", "00:00"},    {"OE1AA", "2350", "000030", "00:00"},
        {"SP9AB", "0000", "0005", "00:05"},      {"I2ABC", "1000", "", ""},
        {"OK1AB", "10:00", "10:05:30", "10:05"}, {"LA9XY", "1000", "101530", "10:15"},
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : cases)
        rows.push_back({c.Call, "20240310", c.Start, c.End});
    WriteFile("fremd.dbf", DbfFileBytes(columns, rows));
    StartProgram();
    ImportDbase("fremd.dbf");
    EndProgram();
    std::map<std::string, std::string> ends;
    WithLogbook([&] {
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string call;
            GetQsoField(1, 2, 1, call);
            GetQsoField(1, 37, 1, ends[call]);
        }
    });
    ASSERT_EQ(ends.size(), std::size(cases));
    for (const auto& c : cases)
        EXPECT_EQ(ends[c.Call], c.Read) << c.Call << " end " << c.End;
}
