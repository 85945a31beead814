// The statistics matrix of the QSO entry window as the operator sees it while logging: the QSO's band
// and mode class framed in red, the cells raised, the table's font fitted to the room it has; a window
// that changes a stored QSO shows no statistics. And the country information's "Portal:" address, which
// reads as a link under the mouse.
#include "tests/roads/entry_road_fixture.h"

#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/records.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "platform/vcl/graphics.h"
#include "stats/statfile.h"
#include "tests/support/prefix_records.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <string>

namespace {

constexpr size_t LayoutVariantByte = 4226;

class TEntryStatisticsRoadTest : public TEntryRoadFixture {
protected:
    void SetUp() override {
        TEntryRoadFixture::SetUp();
        if (HasFatalFailure()) return;
        Prepare([] { AddEightEntityPrefixTable(); });
    }

    // DXCC "DL": 20 m CW confirmed, 20 m SSB worked, and the entity's total.
    void SeedDlStatistics() {
        Prepare([&] {
            CurrentLogbookNumber = LogbookNumber;
            ASSERT_TRUE(OpenStatisticsFile());
            struct TLine {
                char Mode, Band;
                int32_t Worked, Confirmed;
            };
            for (const TLine& l : {TLine{'a', 'e', 1, 1}, TLine{'b', 'e', 1, 0}, TLine{'z', 'z', 2, 1}}) {
                StatisticsFile->ClearRecord();
                TStatRecord& r = *StatisticsBuffer;
                r.Category = StatCategoryLetter(StatDxcc);
                PutShortStr(r.Entity, 8, "DL");
                r.ModeClass = static_cast<uint8_t>(l.Mode);
                r.Band = static_cast<uint8_t>(l.Band);
                r.Worked = l.Worked;
                r.Confirmed = l.Confirmed;
                StatisticsFile->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            CloseStatisticsFile();
            CurrentLogbookNumber = -1;
        });
    }

    // The matrix as it is on screen.
    static QImage Matrix(TLogEingabeZX& w) {
        QApplication::processEvents();
        return w.StatPanel.LEStatBox.Handle()->grab().toImage();
    }

    // The smallest rectangle holding every pixel of that colour (empty when there is none).
    static QRect PixelsOf(const QImage& image, const QColor& colour) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == colour.rgb()) box |= QRect(x, y, 1, 1);
        return box;
    }
};

// "Log & Statistik", a DL call on 20 m SSB: the SSB heading and the 20 m heading are framed in red, the
// cell where they meet too; the confirmed 20 m CW cell stands raised (white top and left, grey bottom
// and right). The table takes "MS Sans Serif" 10 point where it has room, and shrinks down to
// "Small Fonts" 7 point in a low window.
TEST_F(TEntryStatisticsRoadTest, MatrixFramesTheQsoAndFitsItsFont) {
    SeedDlStatistics();
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        w.SetBounds(0, 0, 1200, 1000);
        QApplication::processEvents();
        PickFromList(w.comboUnten, 1);
        ASSERT_TRUE(w.StatPanel.LEStatBox.Showing()) << "\"Log & Statistik\" shows the matrix";
        Type(w.ecall, "DL1ABC");
        TypeOver(w.efreq1, "14.200");
        TypeOver(w.eMode, "SSB");
        Key(w.eMode, Qt::Key_Tab);
        ASSERT_EQ(w.StatPanel.LastValue(), "DL");
        ASSERT_EQ(w.StatPanel.HighlightBand(), 'e');
        ASSERT_EQ(w.StatPanel.HighlightMode(), 'b');

        const QImage tall = Matrix(w);
        EXPECT_EQ(w.StatPanel.TableFontName(), "MS Sans Serif") << w.StatPanel.LEStatBox.Height();
        EXPECT_EQ(w.StatPanel.TableFontSize(), 10);
        // The mode headings stand at the left edge, the band columns far to the right of them: red at
        // the left edge is the SSB heading's frame.
        const QRect red = PixelsOf(tall.copy(0, 0, 6, tall.height()), QColor(Qt::red));
        EXPECT_FALSE(red.isEmpty()) << "the QSO's mode class heading has no red frame";
        const QRect confirmed = PixelsOf(tall, ColorToQColor(StatConfirmedColour));
        ASSERT_FALSE(confirmed.isEmpty()) << "no confirmed cell drawn";
        const int middle = confirmed.center().y();
        EXPECT_EQ(tall.pixelColor(confirmed.left() - 1, middle).rgb(), QColor(Qt::white).rgb())
            << "the raised cell's left edge";
        EXPECT_EQ(tall.pixelColor(confirmed.right() + 1, middle).rgb(), ColorToQColor(clGray).rgb())
            << "the raised cell's right edge";
        EXPECT_EQ(tall.pixelColor(confirmed.center().x(), confirmed.bottom() + 1).rgb(),
                  ColorToQColor(clGray).rgb())
            << "the raised cell's bottom edge";
        EXPECT_NE(tall.pixelColor(confirmed.right() + 1, confirmed.top() - 2).rgb(),
                  ColorToQColor(clGray).rgb())
            << "the edge stays inside the cell";

        // The operator makes the window low: the matrix keeps its rows in a smaller font.
        w.SetBounds(0, 0, 1200, 560);
        QApplication::processEvents();
        Matrix(w);
        EXPECT_EQ(w.StatPanel.TableFontName(), "Small Fonts") << w.StatPanel.LEStatBox.Height();
        EXPECT_EQ(w.StatPanel.TableFontSize(), 7);
        PickFromList(w.comboUnten, 0);
    });
}

// "Optionen" of the statistics panel, eight mode classes switched off and "OK": in a low window the
// table that had to take "Small Fonts" takes "MS Sans Serif" 10 point again for the five rows left.
TEST_F(TEntryStatisticsRoadTest, OptionsWithFewerModesFitTheFontAgain) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        w.SetBounds(0, 0, 1200, 560);
        QApplication::processEvents();
        PickFromList(w.comboUnten, 1);
        Matrix(w);
        ASSERT_EQ(w.StatPanel.TableFontName(), "Small Fonts") << w.StatPanel.LEStatBox.Height();
        Responder.AnswerModal(mrOk, [] {
            QWidget* dialog = WindowTitled("Einstellungen Statistik-Tabelle");
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            QApplication::processEvents();
            for (const char* mode : {"AM", "FM", "AMTOR", "PACTOR", "FAX", "ATV", "SSTV", "PACKET"}) {
                QCheckBox* box = ChildWithText<QCheckBox>(dialog, mode);
                ASSERT_NE(box, nullptr) << mode;
                ASSERT_TRUE(box->isChecked()) << mode;
                QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
            }
            QPushButton* ok = ChildWithText<QPushButton>(dialog, "OK");
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
            QApplication::processEvents();
        });
        Click(w.StatPanel.btnStatSetup);
        ASSERT_TRUE(Responder.AllAnswered()) << "\"Optionen\" opened no settings";
        Matrix(w);
        EXPECT_EQ(w.StatPanel.TableFontName(), "MS Sans Serif");
        EXPECT_EQ(w.StatPanel.TableFontSize(), 10);
        PickFromList(w.comboUnten, 0);
    });
}

// The operator leaves the entry window on the tab "LDK/Geb.2": the next opening shows that tab again.
// A tab the logbook's settings hide meanwhile gives way to DXCC.
TEST_F(TEntryStatisticsRoadTest, WindowOpensOnTheStatisticsTabItWasLeftOn) {
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        PickFromList(w.comboUnten, 1);
        auto* bar = w.StatPanel.pcStat.Handle()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        int ldk = -1;
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == "LDK/Geb.2") ldk = i;
        ASSERT_GE(ldk, 0);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(ldk).center());
        QApplication::processEvents();
        ASSERT_EQ(w.StatPanel.pcStat.ActivePage(), w.StatPanel.Tabs[7].get());
    });
    WalkEntry([&](TLogEingabeZX& w) {
        EXPECT_EQ(w.StatPanel.pcStat.ActivePage(), w.StatPanel.Tabs[7].get()) << "LDK again";
        // The logbook's settings hide the LDK tab.
        reinterpret_cast<uint8_t*>(CurrentProject)[10881] = 255;
    });
    WalkEntry([&](TLogEingabeZX& w) {
        EXPECT_EQ(w.StatPanel.pcStat.ActivePage(), w.StatPanel.Tabs[0].get()) << "DXCC for the hidden tab";
    });
}

// A stored QSO opened with "Ändern" from the logbook list: the window that changes it shows its
// statistics page empty, whatever the statistics file holds for the QSO's entity.
TEST_F(TEntryStatisticsRoadTest, ChangeWindowLooksUpNoStatistics) {
    SeedDlStatistics();
    WithLogbook([] {
        ClearQsoRecord(1, 1);
        SetQsoField(1, 2, 1, "DL1ABC");
        SetQsoField(1, 1, 1, "02.03.2024");
        SetQsoField(1, 44, 1, "11:00:00");
        SetQsoField(1, 3, 1, "DL");
        SetQsoField(1, 18, 1, "14.200");
        SetQsoField(1, 16, 1, "SSB");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    });
    StartProgram();
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->panelLogbuch.Visible());
    bool opened = false;
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(LogEingabeZX, nullptr);
        TLogEingabeZX& w = *LogEingabeZX;
        opened = true;
        ASSERT_TRUE(w.State.ChangeWindow);
        w.Show();
        w.SetBounds(0, 0, 1200, 800);
        QApplication::processEvents();
        ASSERT_EQ(TrimWhite(w.ecall.Text()), "DL1ABC");
        ASSERT_TRUE(w.pControlWeitere.Showing()) << "a wide window shows the pages";
        w.pControlWeitere.SetActivePage(&w.tabStat);
        QApplication::processEvents();
        Click(w.btnweitereStatanzeigen);
        ASSERT_TRUE(w.StatPanel.LEStatBox.Showing()) << "the statistics stand on the page";
        Click(w.ecall);
        Key(w.ecall, Qt::Key_Tab);
        EXPECT_EQ(w.StatPanel.LastValue(), "");
        EXPECT_EQ(w.StatPanel.TitleLabels[0]->Caption(), "");
        int marked = 0;
        for (const TStatTableCells& tab : w.StatPanel.Cells())
            for (const auto& band : tab)
                marked += static_cast<int>(
                    std::count_if(band.begin(), band.end(), [](uint8_t c) { return c != 0; }));
        EXPECT_EQ(marked, 0) << "the change window looked statistics up";
        Click(w.btnweiterestatverbergen);
        Click(w.btnLEEnde);
    });
    Click(Main->btnLogbuchAendern);
    EXPECT_TRUE(opened);
    EXPECT_EQ(LogEingabeZX, nullptr);
}

// The compact layout's country information: the mouse over the "Portal:" address underlines it, the
// mouse elsewhere on the panel takes the line away again.
TEST_F(TEntryStatisticsRoadTest, PortalAddressIsUnderlinedUnderTheMouse) {
    WithLogbook([] {
        reinterpret_cast<uint8_t*>(CurrentProject)[LayoutVariantByte] = 1;
        ASSERT_TRUE(WriteCurrentProject());
    });
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        ASSERT_TRUE(w.btnKleinLandInfo.Visible());
        Click(w.btnKleinLandInfo);
        ASSERT_TRUE(w.llandinfo9.Showing());
        auto underlined = [&w] { return (w.llandinfo9.Font().Style() & fsUnderline) != 0; };
        ASSERT_FALSE(underlined());
        QWidget* panel = w.panelKleinLandInfo.Handle();
        const QPoint onLabel = w.llandinfo9.Handle()->geometry().center();
        const QPoint beside(w.llandinfo9.Left() + 20, w.btnLELandinfo2.Top() + 4);
        for (int round = 0; round < 2; ++round) {
            QTest::mouseMove(panel, beside);
            QApplication::processEvents();
            EXPECT_FALSE(underlined()) << round;
            QTest::mouseMove(panel, onLabel);
            QApplication::processEvents();
            EXPECT_TRUE(underlined()) << round;
            EXPECT_TRUE(w.llandinfo9.Handle()->font().underline()) << "the address on screen";
        }
        QTest::mouseMove(panel, beside);
        QApplication::processEvents();
        EXPECT_FALSE(underlined());
        EXPECT_FALSE(w.llandinfo9.Handle()->font().underline());
    });
}

} // namespace
