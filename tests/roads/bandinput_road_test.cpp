// The frequency typed in the QSO entry window: the typing aid turns band numbers into frequencies but
// leaves a frequency of a band alone, so a 4 m QSO at 70 MHz is logged on 4 m, not on 70 cm.
#include "tests/roads/entry_road_fixture.h"

#include "datafiles/bands.h"
#include "engine/opstring.h"
#include "tests/support/prefix_records.h"

namespace {

// Types each case of one table into the entry window and checks it twice: in the frequency field
// after Return, and in the logbook read back after the program has ended. The stored frequency
// must also map to the expected band code, so "70" has to end as 't' and "0.7", turned into 430,
// as 'l'.
class TBandInputRoadTest : public TEntryRoadFixture {};

TEST_F(TBandInputRoadTest, FourMetreFrequencyStaysOnFourMetres) {
    const struct {
        const char* Call;
        const char* Typed;
        double Mhz;
        char Band;
    } cases[] = {
        {"DL7ABC", "70.000", 70, 't'}, {"DL7ABD", "70", 70, 't'}, {"DL7ABE", "70.2", 70.2, 't'},
        {"DL7ABF", "0.7", 430, 'l'},   {"DL7ABG", "2", 144, 'k'}, {"DL7ABH", "14200", 14.2, 'e'},
    };
    Prepare([] { AddEightEntityPrefixTable(); });
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Typed);
            Type(w.ecall, c.Call);
            Key(w.ecall, Qt::Key_Return);
            Click(w.efreq1);
            ASSERT_TRUE(w.efreq1.Focused());
            // Selects what the field already holds, so the typed text replaces it instead of
            // adding to it.
            Key(w.efreq1, Qt::Key_A, Qt::ControlModifier);
            Type(w.efreq1, c.Typed);
            Key(w.efreq1, Qt::Key_Return);
            EXPECT_DOUBLE_EQ(StrToReal(w.efreq1.Text()), c.Mhz);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
            QApplication::processEvents();
            // The next case starts in the call field; a failure here leaves only the lambda.
            ASSERT_TRUE(w.ecall.Focused());
        }
    });
    EndProgram();
    std::vector<std::pair<std::string, std::string>> logged;
    WithLogbook([&] {
        for (bool ok = FirstQsoByKey(1, 1, 1); ok; ok = NextQsoByKey(1, 1, 1)) {
            // The names refer to the new pair itself, so the reads below fill the list directly.
            auto& [call, frequency] = logged.emplace_back();
            GetQsoField(1, 2, 1, call);
            GetQsoField(1, 18, 1, frequency);
        }
    });
    // Fatal, because the loop indexes the case table by logged position; the calls ascend, so
    // entry order and call order agree.
    ASSERT_EQ(logged.size(), std::size(cases));
    for (size_t i = 0; i < logged.size(); ++i) {
        SCOPED_TRACE(cases[i].Typed);
        EXPECT_EQ(logged[i].first, cases[i].Call);
        const double mhz = StrToReal(logged[i].second);
        EXPECT_DOUBLE_EQ(mhz, cases[i].Mhz);
        EXPECT_EQ(LogFrequencyToBandCode(mhz), cases[i].Band);
    }
}

} // namespace
