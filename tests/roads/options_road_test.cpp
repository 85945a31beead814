// A colour scheme chosen under "Programm-Optionen" shows at once: the start page's band, the globe
// and an open logbook list look as they do after a restart with the same settings.
#include "tests/roads/road_fixture.h"

#include "tests/roads/click_text.h"

#include "core/settings.h"
#include "shell/einstellung.h"

#include <QImage>

#include <ostream>
#include <vector>

namespace {

// What the operator sees at a few fixed places of the windows that follow the colours.
struct TShownColours {
    QRgb Band = 0;
    QRgb GlobeCorner = 0;
    std::vector<QRgb> List;
    bool operator==(const TShownColours&) const = default;
};

void PrintTo(const TShownColours& shown, std::ostream* out) {
    *out << std::hex << "band " << shown.Band << ", globe " << shown.GlobeCorner << ", list";
    for (const QRgb colour : shown.List)
        *out << ' ' << colour;
}

QRgb PixelOf(TControl& control, int x, int y) {
    return control.Handle()->grab().toImage().pixel(x, y);
}

class TOptionsRoadTest : public TRoadTest {
protected:
    // The colours of the start page, then of the logbook list opened over it.
    TShownColours StartPageColours() {
        TShownColours shown;
        shown.Band = PixelOf(Main->imageblaurechts, 2, 2);
        EXPECT_TRUE(Main->panelglobus2.Visible());
        shown.GlobeCorner = PixelOf(Main->panelglobus2, 1, 1);
        return shown;
    }

    std::vector<QRgb> ListColours() {
        std::vector<QRgb> colours;
        const QImage grid = Main->BrowLogbuch->Grid.Handle()->grab().toImage();
        const QImage bar = Main->panelLogbuchUnten.Handle()->grab().toImage();
        // The right end of a data row, past its text, and an empty place of the lower bar.
        for (int row = 1; row < 3; ++row) {
            const TRect cell = Main->BrowLogbuch->Grid.CellRect(1, row);
            colours.push_back(grid.pixel(cell.Right - 3, (cell.Top + cell.Bottom) / 2));
        }
        colours.push_back(bar.pixel(bar.width() - 3, bar.height() / 2));
        return colours;
    }

    // Opens the options and clicks the preview of another colour scheme, then "OK".
    void ChooseOtherScheme() {
        Responder.AnswerModal(mrOk, [&] {
            ASSERT_NE(TEinstellung::Active, nullptr);
            TEinstellung& dialog = *TEinstellung::Active;
            dialog.Show();
            QApplication::processEvents();
            for (const std::unique_ptr<TPanel>& panel : dialog.MenuPanels)
                if (panel->Tag() == 1002) Click(*panel);
            ASSERT_EQ(dialog.PageControl1.ActivePage(), &dialog.tsFarben);
            ASSERT_EQ(dialog.rgLayout.ItemIndex(), 0) << "a fresh setup has the coloured layout";
            Click(dialog.pPreset[LayoutPreset == 2 ? 1 : 2]);
            Click(dialog.btnOK);
        });
        Click(Main->menueExtrasOptionen);
    }
};

TEST_F(TOptionsRoadTest, NewColourSchemeShowsWithoutRestart) {
    Seed({{"DL1AAA", "01.02.2024", "10:00:00", "Hans"},
          {"OE1AA", "02.02.2024", "11:00:00", "Fritz"},
          {"G4ABC", "03.02.2024", "12:00:00", "John"}});
    StartProgram();
    const uint8_t before = LayoutPreset;
    const TShownColours old = StartPageColours();

    // On the start page.
    ChooseOtherScheme();
    ASSERT_NE(LayoutPreset, before);
    QApplication::processEvents();
    TShownColours shown = StartPageColours();
    EXPECT_NE(shown.Band, old.Band);

    // Over an open logbook list, back to the first scheme.
    Click(Main->MenueLogOeffnen);
    ASSERT_TRUE(Main->panelLogbuch.Visible());
    const std::vector<QRgb> oldList = ListColours();
    ChooseOtherScheme();
    QApplication::processEvents();
    shown.List = ListColours();
    EXPECT_NE(shown.List, oldList);
    Click(Main->btnLogbuchEnde);
    const TShownColours startPage = StartPageColours();
    shown.Band = startPage.Band;
    shown.GlobeCorner = startPage.GlobeCorner;

    // A restart with the stored settings shows the same.
    const uint8_t chosen = LayoutPreset;
    EndProgram();
    StartProgram();
    ASSERT_EQ(LayoutPreset, chosen);
    TShownColours restarted = StartPageColours();
    Click(Main->MenueLogOeffnen);
    restarted.List = ListColours();
    EXPECT_EQ(shown, restarted);
    EXPECT_EQ(ReadBackLogbook().size(), 3u);
}

// The operator finds the start page's lexicon button switch by its caption on the "weitere" page.
TEST_F(TOptionsRoadTest, TheLexiconButtonSwitchIsFoundByItsCaption) {
    StartProgram();
    ASSERT_TRUE(Main->btndorvel.Visible()) << "on by default";
    Responder.AnswerModal(mrOk, [&] {
        ASSERT_NE(TEinstellung::Active, nullptr);
        TEinstellung& dialog = *TEinstellung::Active;
        dialog.Show();
        QApplication::processEvents();
        for (const std::unique_ptr<TPanel>& panel : dialog.MenuPanels)
            if (panel->Tag() == 1004) Click(*panel);
        ASSERT_EQ(dialog.PageControl1.ActivePage(), &dialog.tsWeitere);
        ClickText(dialog.Handle(), "Brenlo - Schalter auf der Startseite");
        Click(dialog.btnOK);
    });
    Click(Main->menueExtrasOptionen);
    QApplication::processEvents();
    EXPECT_FALSE(LexiconButtonOption);
    // The start page is laid out anew when the operator comes back to it.
    Click(Main->MenueLogOeffnen);
    Click(Main->btnLogbuchEnde);
    EXPECT_FALSE(Main->btndorvel.Visible());
    EndProgram();
    StartProgram();
    EXPECT_FALSE(Main->btndorvel.Visible()) << "after a restart too";
}

} // namespace
