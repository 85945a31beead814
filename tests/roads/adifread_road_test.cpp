// An ADIF file whose QSOs carry many fields the logbook has no place for, and values over several
// lines, imported through the main window's "Logbuchimport": every QSO arrives with its call, date,
// time and name.
#include "exchange/logbuchfrage.h"
#include "tests/roads/road_fixture.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

// One record as a logger writes it: its own fields first, notes over lines, then the QSO.
std::string Record(const std::string& call, const std::string& date, const std::string& time,
                   const std::string& name, const char* lineEnd) {
    std::string text;
    for (int i = 1; i <= 60; ++i)
        text += "<APP_F" + std::to_string(i) + ":1>x";
    const std::string notes = std::string("first line") + lineEnd + "second <line>" + lineEnd + "third";
    text += std::string(lineEnd) + "<NOTES:" + std::to_string(notes.size()) + ">" + notes;
    text += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>" + date + "<TIME_ON:6>" +
            time + "<NAME:" + std::to_string(name.size()) + ">" + name + "<EOR>" + lineEnd;
    return text;
}

class TAdifReadRoadTest : public TRoadTest {};

} // namespace

TEST_F(TAdifReadRoadTest, QsosBehindManyForeignFieldsAndNotesOverLinesArriveWhole) {
    const std::vector<TRoadQso> own = {{"G4ABC", "03.02.2024", "12:00:00", "John"}};
    Seed(own);
    {
        const char* lineEnd = "\n";
        WriteFile("urlaub.adi", std::string("ADIF export") + lineEnd + "<EOH>" + lineEnd +
                                    Record("F5XYZ", "20240310", "081500", "Pierre", lineEnd) +
                                    Record("SP9ABC", "20240311", "193000", "Jerzy", lineEnd));
        StartProgram();
        AnswerAdifImportStart(Dir.File("urlaub.adi"));
        Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
        Responder.AnswerButton("OK");    // the names not taken
        Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
        Responder.AnswerModal(mrOk);     // the reconciliation's question
        Click(Main->MenueLogbuch);
        Click(Main->menueLogImport);
        EXPECT_TRUE(Responder.AllAnswered());
        const std::vector<TRoadQso> expected = {{"G4ABC", "03.02.2024", "12:00:00", "John"},
                                                {"F5XYZ", "10.03.2024", "08:15:00", "Pierre"},
                                                {"SP9ABC", "11.03.2024", "19:30:00", "Jerzy"}};
        EXPECT_EQ(ReadBackLogbook(), expected);
    }
}
