// Imports through the main window's "Logbuchimport" keep what the operator logged: the band the file
// names where the frequency gives none, and the start time of a dBase column without a time picture.
#include "exchange/logbuchfrage.h"
#include "tests/roads/road_fixture.h"

#include <cstring>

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

class TImportKeepsRoadTest : public TRoadTest {
protected:
    // Every QSO of the logbook after the program's end, by its key.
    std::vector<TKeptQso> ReadBack() {
        EndProgram();
        std::vector<TKeptQso> qsos;
        WithLogbook([&] {
            for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
                TKeptQso q;
                GetQsoField(1, 2, 1, q.Call);
                GetQsoField(1, 1, 1, q.Date);
                GetQsoField(1, 44, 1, q.Time);
                GetQsoField(1, 17, 1, q.Band);
                GetQsoField(1, 15, 1, q.BandCode);
                GetQsoField(1, 18, 1, q.Frequency);
                qsos.push_back(q);
            }
        });
        return qsos;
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
