// The export question, the field choice and the band pick list, built offscreen: what the export
// stores in the project record, the settings files ("*.exp") byte for byte, and the field choice's
// stored columns.
#include "exchange/exportbandpick.h"
#include "exchange/exportdialog.h"
#include "exchange/exportengine.h"
#include "exchange/exportfields.h"

#include "core/settings.h"
#include "datafiles/fieldtable.h"
#include "engine/opdate.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <QApplication>

#include <cstring>
#include <fnmatch.h>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps "\r\n" and bytes such as 0xE4 unchanged, so callers can compare byte for byte.
// A file that can't be opened gives an empty string rather than a failure of its own.
std::string FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test starts with a logbook of one QSO, DL1ABC in CW, and with fields 2 and 16 as the export
// columns. Tests that later expect 2 in the first column rely on this start.
class TExportDialogTest : public TLogbookTest {
protected:
    void SetUp() override {
        TLogbookTest::SetUp();
        ASSERT_TRUE(OpenLogbookQsoFile());
        NewQso("DL1ABC", "01.02.2024", "12:00:00");
        SetQsoField(1, 16, 1, "CW");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
        Columns({2, 16});
    }

    // The list may hold at most 72 fields, since the copy checks no bound. Slots behind the last
    // field stay 0, so a shorter list also clears what an earlier one had left there.
    static void Columns(const std::vector<uint8_t>& fields) {
        std::array<uint8_t, 72> c{};
        std::copy(fields.begin(), fields.end(), c.begin());
        StoreExportColumnBytes(c);
    }

    // A raw view of the current project record, so that a test can pin fixed byte offsets without
    // going through the member names.
    static uint8_t* Project() { return reinterpret_cast<uint8_t*>(CurrentProject); }
};

TEST_F(TExportDialogTest, ExportStoresTheAnswersAndWritesTheFile) {
    const std::string target = Dir.Path() + "log.csv";
    std::string caption;
    bool startEnabled = true;
    // The answer is queued before the export starts, because the modal window blocks the call. The
    // callback runs while the window is open, which is when Active points to it. What it sees is
    // copied to locals and checked after the export returns.
    Responder.AnswerModal(mrOk, [&] {
        TExportfrage& d = *TExportfrage::Active;
        caption = d.checkqslsent.Caption();
        // Read before the file name is entered below, so it is the state in which the window
        // opened.
        startEnabled = d.btnStart.Enabled();
        d.eArt.SetItemIndex(1);
        d.eExportdatei.SetText(target);
        d.eVon.SetText("");
        d.eBis.SetText("");
        d.btnStart.Click();
        EXPECT_EQ(d.ModalResult(), mrOk);
    });
    // This answers the closing message, the only text that the export is expected to show.
    Responder.AnswerButton("OK");
    ExportLogbook(0, nullptr, nullptr, 6);
    EXPECT_EQ(caption, "QSL sent auf \"S\" setzen?");
    EXPECT_FALSE(startEnabled) << "no file stored yet";
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Export beendet."}));
    // The record keeps the index of the chosen kind at byte 3114 and the target name at byte
    // 10942, as a length-prefixed string of up to 255 characters.
    EXPECT_EQ(Project()[3114], 1);
    EXPECT_EQ(GetShortStr(Project() + 10942, 255), target);
    EXPECT_EQ(Project()[11432], 0);
    // Each column ends with a semicolon, the last one too, and each line with CR LF. The header
    // follows the column order 2, 16.
    EXPECT_EQ(FileBytes(target), "Call;Mode;\r\nDL1ABC;CW;\r\n");
}

TEST_F(TExportDialogTest, StartWithoutFileNameExportsNothing) {
    Responder.AnswerModal(mrOk, [] {
        TExportfrage& d = *TExportfrage::Active;
        d.btnStart.Click();
        // The click itself sets mrNo when the name is missing. The single message checked below
        // shows that the export never got as far as "Export beendet.".
        EXPECT_EQ(d.ModalResult(), mrNo);
    });
    Responder.AnswerButton("OK");
    ExportLogbook(0, nullptr, nullptr, 0);
    EXPECT_EQ(Responder.Texts(), (std::vector<std::string>{"Kein Dateiname angegeben!"}));
}

TEST_F(TExportDialogTest, SettingsFileRoundTripsAndEmptyDatesStayEmpty) {
    Columns({2, 16, 18});
    const std::string exp = Dir.Path() + "meine.exp";
    const std::string exportName = "/tmp/x\xE4.adi"; // a Windows-1252 name
    {
        TExportfrage d;
        d.eVon.SetText("");
        d.eBis.SetText("");
        d.eExportdatei.SetText(exportName);
        d.eArt.SetItemIndex(2);
        d.checkqslsent.SetChecked(true);
        Responder.AnswerFile(exp);
        d.btnSpeichernClick(nullptr);
        // An emptied date becomes BadDayNumber, which the file holds as four bytes of 0xFF.
        EXPECT_EQ(d.StartDay, BadDayNumber);
    }
    const std::string bytes = FileBytes(exp);
    // The layout is 72 column bytes, two days of 4 bytes, a length byte, the name, the kind and
    // the QSL flag: 72 + 8 + 1 + 1 + 1 = 83 plus the name. With the 11 characters here the file
    // has 94 bytes, the kind at 92 and the flag at 93.
    ASSERT_EQ(bytes.size(), 83 + exportName.size());
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x02\x10\x12", 3));
    EXPECT_EQ(bytes.substr(72, 8), std::string(8, '\xFF')) << "both days -1";
    EXPECT_EQ(static_cast<uint8_t>(bytes[80]), exportName.size());
    EXPECT_EQ(bytes.substr(81, exportName.size()), exportName);
    EXPECT_EQ(bytes[81 + exportName.size()], 2);
    EXPECT_EQ(bytes[82 + exportName.size()], 1);

    // Other columns are stored first, so that finding 2 and 18 again proves that they came from
    // the file.
    Columns({19});
    TExportfrage d;
    ASSERT_FALSE(d.eBis.Text().empty()) << "today at the start";
    Responder.AnswerFile(exp);
    d.btnHolenClick(nullptr);
    EXPECT_EQ(d.eVon.Text(), "");
    EXPECT_EQ(d.eBis.Text(), "");
    EXPECT_EQ(d.eExportdatei.Text(), exportName);
    EXPECT_EQ(d.eArt.ItemIndex(), 2);
    EXPECT_TRUE(d.checkqslsent.Checked());
    EXPECT_EQ(ExportColumnBytes()[0], 2) << "the columns are the logbook's at once";
    EXPECT_EQ(ExportColumnBytes()[2], 18);
}

TEST_F(TExportDialogTest, ShorterSettingsFileAndCancelledOpenChangeOnlyWhatTheyReach) {
    TExportSettings s;
    s.Columns[0] = 29;
    s.StartDay = EncodeDayNumber(1, 1, 2024);
    s.EndDay = EncodeDayNumber(31, 1, 2024);
    s.FileName = "a.adi";
    s.Kind = 1;
    const std::string full = EncodeExportSettings(s);
    ASSERT_EQ(full.size(), 88u);
    TExportSettings partial;
    partial.FileName = "alt.txt";
    partial.Kind = 2;
    // The first 80 bytes end right behind the two days. Columns and days are therefore replaced,
    // while name and kind keep what the caller had put in before decoding.
    DecodeExportSettings(full.substr(0, 80), partial);
    EXPECT_EQ(partial.Columns[0], 29);
    EXPECT_EQ(partial.EndDay, s.EndDay);
    EXPECT_EQ(partial.FileName, "alt.txt");
    EXPECT_EQ(partial.Kind, 2);

    TExportfrage d;
    d.eExportdatei.SetText("bleibt.adi");
    // An empty file name stands for a cancelled file dialog, after which the window and the stored
    // columns must be unchanged.
    Responder.AnswerFile("");
    d.btnHolenClick(nullptr);
    EXPECT_EQ(d.eExportdatei.Text(), "bleibt.adi");
    EXPECT_EQ(ExportColumnBytes()[0], 2);
}

TEST_F(TExportDialogTest, FieldChoiceStoresItsListAndKeepsTheOldOneWhenEmptied) {
    {
        TDatenauswahl d;
        ASSERT_EQ(d.Chosen.size(), 2u);
        // Entries begin with the field number as two digits in brackets, which the substr(1, 2)
        // calls below rely on.
        EXPECT_EQ(d.Chosen[0].substr(0, 6), "(02)  ");
        d.btnAlleLoeschenClick(nullptr);
        d.btnOKClick(nullptr);
        EXPECT_EQ(d.ModalResult(), mrOk);
    }
    EXPECT_EQ(ExportColumnBytes()[0], 2) << "an empty list keeps the columns";
    EXPECT_EQ(ExportColumnBytes()[1], 16);

    TDatenauswahl d;
    d.btnAlleLoeschenClick(nullptr);
    // 72 entries although the caption says 50; the 73rd is ignored.
    const std::vector<std::string>& left = d.ListeLinks.Items();
    ASSERT_GE(left.size(), 2u);
    // The picks alternate between the first two fields, so even slots get the first and odd slots
    // the second. Pick 72 (i = 71) is the second field. Had the 73rd replaced it, slot 71 would
    // hold the first.
    for (int i = 0; i < 73; ++i) {
        d.ListeLinks.SetItemIndex(i % 2);
        d.btnHinzuClick(nullptr);
    }
    // The second entry dragged onto the first.
    d.Show();
    // Pending events run first, so that the shown list is laid out before ItemCentre asks for a
    // position in it.
    QApplication::processEvents();
    d.ListeRechtsLB.SetItemIndex(1);
    int x = 0, y = 0;
    d.ListeRechtsLB.ItemCentre(0, x, y);
    // The list is source and target of the drag at once. The selected entry 1 is what moves, and
    // the centre of entry 0 is where it drops.
    ASSERT_TRUE(d.ListeRechtsLB.OnDragOver(d.ListeRechtsLB));
    d.ListeRechtsLB.OnDragDrop(d.ListeRechtsLB, x, y);
    d.btnOKClick(nullptr);
    const std::array<uint8_t, 72> stored = ExportColumnBytes();
    const int first = std::stoi(left[0].substr(1, 2)), second = std::stoi(left[1].substr(1, 2));
    // The order first, second, first, second becomes second, first, first, second. Only the front
    // changes, so slot 71 still holds the second field.
    EXPECT_EQ(stored[0], second) << "moved up";
    EXPECT_EQ(stored[1], first);
    EXPECT_EQ(stored[71], second);
    // Columns are counted from 1 here, so column 72 is stored[71].
    EXPECT_EQ(QsoListColumnField(1, 72, ColumnOrderExport), second);
}

TEST_F(TExportDialogTest, FileChoiceListsExportFilesOfEitherCase) {
    // Whether a name passes the filter's patterns as a case-sensitive file dialog matches them.
    const auto listed = [](const std::string& filter, const std::string& name) {
        // The patterns follow the first '|'. The added semicolon ends the last pattern as well, so
        // the loop needs no special case for it: "*.a;*.b" is cut into "*.a" and "*.b".
        std::string patterns = filter.substr(filter.find('|') + 1) + ";";
        for (size_t p = 0, end; (end = patterns.find(';', p)) != std::string::npos; p = end + 1)
            if (fnmatch(patterns.substr(p, end - p).c_str(), name.c_str(), 0) == 0) return true;
        return false;
    };
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"log.adi", "LOG.ADI", "log.adif", "Log.ADIF"}}, {1, {"log.csv", "LOG.CSV", "log.txt"}}};
    for (const auto& [kind, names] : cases) {
        // The export question is cancelled, so nothing is exported. The empty file answer has to
        // be queued inside the callback before the click that opens the file dialog.
        Responder.AnswerModal(mrCancel, [&] {
            TExportfrage& d = *TExportfrage::Active;
            d.eArt.SetItemIndex(kind);
            Responder.AnswerFile("");
            d.btnAendern.Click();
        });
        ExportLogbook(0, nullptr, nullptr, 6);
        ASSERT_FALSE(Responder.Shown().empty());
        // The file dialog opens from within the export question, so it is the last window
        // recorded, and its text is the filter.
        const std::string filter = Responder.Shown().back().Text;
        EXPECT_EQ(Responder.Shown().back().Kind, "file");
        for (const std::string& name : names)
            EXPECT_TRUE(listed(filter, name)) << name << " in " << filter;
    }
}

TEST_F(TExportDialogTest, BandPickListGivesTheBandText) {
    EXPECT_EQ(BandPickItems().size(), 19u);
    // The band is the text before the bracket without outer blanks; the blank inside "2189 m"
    // stays.
    EXPECT_EQ(BandPickText("  70cm (423 - 440 MHz)"), "70cm");
    EXPECT_EQ(BandPickText("2189 m (0.1357 - 0.1378 MHz)"), "2189 m");
    EXPECT_EQ(BandPickText(" "), "") << "the blank item gives no band";
    Responder.AnswerModal(mrOk, [] {});
    // The start value "x" shows that an accepted window without a selection clears the caller's
    // text instead of leaving it.
    std::string band = "x";
    EXPECT_TRUE(PickBand(band));
    EXPECT_EQ(band, "") << "nothing chosen in the list";
    Tauswahlband d;
    EXPECT_FALSE(d.btnUebernehmen.Enabled());
    d.ListBox1.SetItemIndex(3);
    d.ListBox1.Click();
    EXPECT_TRUE(d.btnUebernehmen.Enabled());
    EXPECT_EQ(d.Band(), "40 m");
}

} // namespace
