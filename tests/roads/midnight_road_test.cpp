// A QSO that ends or starts at midnight keeps its 00:00 on the operator's roads: imported from ADIF
// it is stored and read back with it, the export writes it again, and the entry window opened on it
// from the list shows it and saves it as it is.
#include "engine/opstring.h"
#include "exchange/exportengine.h"
#include "exchange/logbuchfrage.h"
#include "tests/roads/entry_road_fixture.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// The times of a QSO as the logbook gives them: start with seconds, start and end as hh:mm.
struct TQsoTimes {
    std::string Call, Start, StartHM, End;
    bool operator==(const TQsoTimes&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TQsoTimes& q) {
    return out << q.Call << " start \"" << q.Start << "\" \"" << q.StartHM << "\" end \"" << q.End << "\"";
}

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// The value of that tag in each record of an ADIF text, by the record's call; "<none>" when the
// record has no such tag.
std::map<std::string, std::string> AdifValuesByCall(const std::string& adif, const std::string& tag) {
    std::map<std::string, std::string> values;
    std::string call, value = "<none>";
    const std::string upper = UpperCaseDe(adif);
    size_t p = upper.find("<EOH>");
    if (p == std::string::npos) return values;
    p += 5;
    for (size_t open; (open = upper.find('<', p)) != std::string::npos;) {
        const size_t close = upper.find('>', open);
        if (close == std::string::npos) break;
        const std::string name = upper.substr(open + 1, close - open - 1);
        p = close + 1;
        if (name == "EOR") {
            values[call] = value;
            call.clear();
            value = "<none>";
            continue;
        }
        const size_t colon = name.find(':');
        if (colon == std::string::npos) break;
        const size_t length = std::stoul(name.substr(colon + 1));
        if (name.substr(0, colon) == "CALL") call = adif.substr(p, length);
        if (name.substr(0, colon) == tag) value = adif.substr(p, length);
        p += length;
    }
    return values;
}

// The trimmed texts of the grid row that shows this call; empty when no row does.
std::vector<std::string> RowShowing(const TStringGrid& grid, const std::string& call) {
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
        std::vector<std::string> cells;
        for (int col = 0; col < grid.ColCount(); ++col)
            cells.push_back(TrimWhite(grid.Cells(col, row)));
        if (std::find(cells.begin(), cells.end(), call) != cells.end()) return cells;
    }
    return {};
}

size_t TimesShown(const std::vector<std::string>& cells, const std::string& time) {
    return static_cast<size_t>(std::count(cells.begin(), cells.end(), time));
}

class TMidnightRoadTest : public TEntryRoadFixture {
protected:
    // Every QSO's times after the program's end, in the order of their numbers.
    std::vector<TQsoTimes> ReadBackTimes() {
        return ReadBackEach<TQsoTimes>([](TQsoTimes& q) {
            GetQsoField(1, 2, 1, q.Call);
            GetQsoField(1, 44, 1, q.Start);
            GetQsoField(1, 28, 1, q.StartHM);
            GetQsoField(1, 37, 1, q.End);
        });
    }

    // The logbook exported to ADIF by the export engine, as the export window runs it.
    std::string ExportAdif() {
        const std::string file = Dir.Path() + "mitternacht.adi";
        WithLogbook([&] {
            Responder.AnswerButton("OK"); // "Export beendet."
            EXPECT_EQ(RunExport(TExportRun{.FileName = file}, nullptr, nullptr), TExportOutcome::Done);
        });
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

} // namespace

TEST_F(TMidnightRoadTest, AdifQsoEndingOrStartingAtMidnightKeepsItsTimeThroughImportAndExport) {
    const struct {
        const char* Call;
        const char* On;
        const char* Off; // nullptr: no end time given
    } given[] = {
        {"DL1ABC", "235800", "000000"}, {"F5XYZ", "0000", "0005"},    {"G4ABC", "2359", "0000"},
        {"OE1AA", "1000", nullptr},     {"SP9AB", "000000", nullptr},
    };
    std::string adif = "ADIF\n<EOH>\n";
    for (const auto& q : given) {
        adif += Tag("CALL", q.Call) + Tag("QSO_DATE", "20240310") + Tag("TIME_ON", q.On);
        if (q.Off != nullptr) adif += Tag("TIME_OFF", q.Off);
        adif += "<EOR>\n";
    }
    WriteFile("mitternacht.adi", adif);
    StartProgram();
    AnswerAdifImportStart(Dir.File("mitternacht.adi"));
    Responder.AnswerModal(mrOk);     // the field assignment, as the file names its fields
    Responder.AnswerButton("&Nein"); // "Daten in eine neue Logbuchdatei importieren?"
    Responder.AnswerModal(mrOk);     // the reconciliation's question
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());

    // The logbook list shows each 00:00 logged, start or end, and no 00:00 where no time was logged.
    Click(Main->MenueLogOeffnen);
    const TStringGrid& list = Main->BrowLogbuch->Grid;
    const struct {
        const char* Call;
        size_t Midnights;
    } rows[] = {{"DL1ABC", 1}, {"F5XYZ", 1}, {"G4ABC", 1}, {"OE1AA", 0}, {"SP9AB", 1}};
    for (const auto& r : rows) {
        const std::vector<std::string> cells = RowShowing(list, r.Call);
        ASSERT_FALSE(cells.empty()) << r.Call;
        EXPECT_EQ(TimesShown(cells, "00:00"), r.Midnights) << r.Call;
    }
    Click(Main->btnLogbuchEnde);

    const std::vector<TQsoTimes> expected = {{"DL1ABC", "23:58:00", "23:58", "00:00"},
                                             {"F5XYZ", "00:00:00", "00:00", "00:05"},
                                             {"G4ABC", "23:59:00", "23:59", "00:00"},
                                             {"OE1AA", "10:00:00", "10:00", ""},
                                             {"SP9AB", "00:00:00", "00:00", ""}};
    EXPECT_EQ(ReadBackTimes(), expected);

    const std::string exported = ExportAdif();
    const std::map<std::string, std::string> on = AdifValuesByCall(exported, "TIME_ON");
    const std::map<std::string, std::string> off = AdifValuesByCall(exported, "TIME_OFF");
    const std::map<std::string, std::string> expectedOn = {{"DL1ABC", "235800"},
                                                           {"F5XYZ", "000000"},
                                                           {"G4ABC", "235900"},
                                                           {"OE1AA", "100000"},
                                                           {"SP9AB", "000000"}};
    const std::map<std::string, std::string> expectedOff = {
        {"DL1ABC", "0000"}, {"F5XYZ", "0005"}, {"G4ABC", "0000"}, {"OE1AA", "<none>"}, {"SP9AB", "<none>"}};
    EXPECT_EQ(on, expectedOn) << exported;
    EXPECT_EQ(off, expectedOff) << exported;
}

// Opened from the entry window's list, the QSO shows its midnight times; saved with F10 it keeps them.
TEST_F(TMidnightRoadTest, EntryWindowShowsAndKeepsMidnightTimesOfAQsoOpenedFromTheList) {
    Seed({{"DL1AAA", "01.03.2024", "23:58:00", "Hans"},
          {"OE1AA", "02.03.2024", "00:00:00", "Fritz"},
          {"G4ABC", "03.03.2024", "12:00:00", "John"}});
    WithLogbook([&] {
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            std::string call;
            GetQsoField(1, 2, 1, call);
            SetQsoField(1, 37, 1, call == "G4ABC" ? "12:05" : "00:00");
            UpdateQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        }
    });
    StartProgram();
    const struct {
        const char* Call;
        const char* Start;
        const char* End;
    } shown[] = {{"DL1AAA", "23:58", "00:00"}, {"OE1AA", "00:00", "00:00"}, {"G4ABC", "12:00", "12:05"}};
    WalkEntry([&](TLogEingabeZX& w) {
        for (const auto& q : shown) {
            SCOPED_TRACE(q.Call);
            TStringGrid& grid = w.BrowLogbuch.Grid;
            int row = 0;
            for (int r = grid.FixedRows(); r < grid.RowCount() && row == 0; ++r)
                for (int c = 0; c < grid.ColCount(); ++c)
                    if (grid.Cells(c, r) == q.Call) row = r;
            ASSERT_GT(row, 0);
            ClickCell(grid, grid.ColCount() - 1, row);
            DoubleClickCell(grid, grid.ColCount() - 1, row);
            ASSERT_TRUE(w.State.UpdateMode);
            ASSERT_EQ(w.ecall.Text(), q.Call);
            EXPECT_EQ(w.eutcf.Text(), q.Start);
            EXPECT_EQ(w.eutct.Text(), q.End);
            Key(w.ename, Qt::Key_F10);
            EXPECT_FALSE(w.State.UpdateMode);
        }
    });
    const std::vector<TQsoTimes> expected = {{"DL1AAA", "23:58:00", "23:58", "00:00"},
                                             {"OE1AA", "00:00:00", "00:00", "00:00"},
                                             {"G4ABC", "12:00:00", "12:00", "12:05"}};
    EXPECT_EQ(ReadBackTimes(), expected);
}
