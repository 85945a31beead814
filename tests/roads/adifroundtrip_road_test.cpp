// An ADIF file on the operator's road through the import and the export window and back into a new
// logbook: the own station's locator under its ADIF name, NOTES beside the program's LOGNOTIZ, a band
// its frequency lies outside of, and a field the logbook has no place for. The report names what was
// not taken; the export carries the rest back, and the new logbook holds it as the first one does.
#include "datafiles/projectdefaults.h"
#include "tests/roads/road_fixture.h"

#include <fstream>
#include <iterator>

namespace {

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// The value of the tag in the record of the call, "<none>" when it has none.
std::string ValueIn(const std::string& adif, const std::string& call, const std::string& tag) {
    const size_t record = adif.find(Tag("CALL", call));
    if (record == std::string::npos) return "<no record>";
    const size_t end = adif.find("<EOR>", record);
    const size_t at = adif.find("<" + tag + ":", record);
    if (at == std::string::npos || at > end) return "<none>";
    const size_t colon = at + tag.size() + 2;
    const size_t close = adif.find('>', colon);
    return adif.substr(close + 1, std::stoul(adif.substr(colon, close - colon)));
}

struct TWalkQso {
    std::string Call, Frequency, OwnLocator, Note;
    bool operator==(const TWalkQso&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TWalkQso& q) {
    return out << q.Call << " " << q.Frequency << " " << q.OwnLocator << " [" << q.Note << "]";
}

class TAdifRoundTripRoadTest : public TRoadTest {
protected:
    // The QSOs of a logbook, read back after the program's end.
    std::vector<TWalkQso> ReadBack(int32_t number) {
        const int32_t kept = LogbookNumber;
        LogbookNumber = number;
        std::vector<TWalkQso> qsos = ReadBackEach<TWalkQso>([](TWalkQso& q) {
            GetQsoField(1, 2, 1, q.Call);
            GetQsoField(1, 18, 1, q.Frequency);
            // Compared as a number: the logbook keeps the frequency with its decimals.
            while (q.Frequency.find('.') != std::string::npos && q.Frequency.back() == '0')
                q.Frequency.pop_back();
            GetQsoField(1, 42, 1, q.OwnLocator);
            GetQsoField(1, 66, 1, q.Note);
        });
        LogbookNumber = kept;
        return qsos;
    }

    // The logbooks other than the road's own.
    std::vector<int32_t> OtherLogbooks() {
        std::vector<int32_t> numbers;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            for (ProjectFile->ReadFirst(1); DbShellStatus == 0; ProjectFile->ReadNext(1))
                if (CurrentProject->ProjectNumber != LogbookNumber) numbers.push_back(CurrentProject->ProjectNumber);
            DbShellStatus = 0;
            CloseProjectFile();
        });
        return numbers;
    }
};

} // namespace

TEST_F(TAdifRoundTripRoadTest, OwnLocatorNotesAndTheReportSurviveImportExportAndReimport) {
    const std::string record = Tag("QSO_DATE", "20240310") + Tag("TIME_ON", "1200") + Tag("MODE", "CW");
    WriteFile("walk.adi", "<ADIF_VER:5>3.1.4<EOH>\r\n" + Tag("CALL", "DL1WA") + record + Tag("FREQ", "14.025") +
                              Tag("BAND", "20m") + Tag("MY_GRIDSQUARE", "JO62QM") + Tag("NOTES", "from notes") +
                              Tag("STATION_CALLSIGN", "DL0XX") + "<EOR>\r\n" + Tag("CALL", "DL2WA") + record +
                              Tag("FREQ", "14.5") + Tag("BAND", "20m") + Tag("MY_GRIDSQUARE", "JN58TD") +
                              Tag("LOGNOTIZ", "from lognotiz") + Tag("NOTES", "and notes") + "<EOR>\r\n");
    const std::string exportFile = Dir.File("walk_export.adi");
    WithLogbook([&] { RememberAdifExport(exportFile); });
    StartProgram();

    AnswerAdifImportStart(Dir.File("walk.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("OK");    // the report
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    Responder.AnswerModal(mrOk);     // the reconciliation's question
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());
    std::string report;
    for (const auto& shown : Responder.Shown())
        if (shown.Text.find("eingelesen") != std::string::npos) report = shown.Text;
    EXPECT_NE(report.find("STATION_CALLSIGN (1)"), std::string::npos) << report;
    EXPECT_NE(report.find("DL2WA 10.03.2024 20m 14.5"), std::string::npos) << report;
    EXPECT_EQ(report.find("DL1WA"), std::string::npos) << report;

    AnswerExportWindow();
    Click(Main->btnLogbuchExport);
    EXPECT_TRUE(Responder.AllAnswered());
    std::ifstream in(exportFile, std::ios::binary);
    const std::string adif(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(ValueIn(adif, "DL1WA", "MY_GRIDSQUARE"), "JO62QM") << adif;
    EXPECT_EQ(ValueIn(adif, "DL1WA", "NOTES"), "from notes") << adif;
    EXPECT_EQ(ValueIn(adif, "DL2WA", "NOTES"), "from lognotiz\r\nand notes") << adif;
    EXPECT_EQ(ValueIn(adif, "DL2WA", "FREQ"), "14.5000") << adif;

    // The export back into a new logbook: every field taken, no report.
    AnswerAdifImportStart(exportFile);
    Responder.AnswerModal(mrOk);   // the field assignment
    Responder.AnswerButton("&Ja"); // into a new logbook
    Responder.AnswerModal(mrOk);   // the reconciliation's question
    Responder.AnswerModal(mrOk);   // the choice of the logbook to work in, now that there are two
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());

    const std::vector<TWalkQso> first = ReadBack(LogbookNumber);
    const std::vector<TWalkQso> expected = {{"DL1WA", "14.025", "JO62QM", "from notes"},
                                            {"DL2WA", "14.5", "JN58TD", "from lognotiz\r\nand notes"}};
    EXPECT_EQ(first, expected);
    const std::vector<int32_t> others = OtherLogbooks();
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(ReadBack(others[0]), expected);
}
