// The entry window in each of its field layouts, walked as the operator walks it: what a layout hides
// stays hidden while the fields are refreshed; the lower list shows the earlier QSOs of a call in every
// layout; a field switched off from its menu can be switched on again from the same menu.
#include "tests/roads/entry_road_fixture.h"

#include "datafiles/records.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "tests/support/prefix_records.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QRegion>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t LayoutVariantByte = 4226;

class TEntryLayoutRoadTest : public TEntryRoadFixture {
protected:
    void SetUp() override {
        TEntryRoadFixture::SetUp();
        if (HasFatalFailure()) return;
        Prepare([] { AddEightEntityPrefixTable(); });
    }

    // The layout the log presets chose for the logbook: 0 standard, 1 compact ("Tirn"), 2 reduced.
    void ChooseLayout(uint8_t variant) {
        WithLogbook([variant] {
            reinterpret_cast<uint8_t*>(CurrentProject)[LayoutVariantByte] = variant;
            ASSERT_TRUE(WriteCurrentProject());
        });
    }

    // The rows of the lower list that show the call.
    static int RowsWith(TStringGrid& grid, const std::string& call) {
        int rows = 0;
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                if (TrimWhite(grid.Cells(col, row)) == call) {
                    ++rows;
                    break;
                }
        return rows;
    }

    // The rows of the lower list that show the call and that the operator really sees: the call's cell
    // lies wholly in the part of the grid that is on screen, and the grid is shown with a height.
    static int ShownRowsWith(TStringGrid& grid, const std::string& call) {
        QWidget* widget = grid.Handle();
        if (!widget->isVisible() || widget->height() <= 0) return 0;
        const QRegion seen = widget->visibleRegion();
        int rows = 0;
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col) {
                if (TrimWhite(grid.Cells(col, row)) != call) continue;
                const TRect r = grid.CellRect(col, row);
                const QRect cell(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
                if (!cell.isEmpty() && QRegion(cell).subtracted(seen).isEmpty()) ++rows;
                break;
            }
        return rows;
    }

    // The count of the lower list as the operator reads it: beside "Log-Einträge:", or in the list's
    // caption when the bar has no room for it.
    static std::string ShownCount(TLogEingabeZX& w) {
        if (w.lLogbucheintraege.Showing()) return TrimWhite(w.lLogbucheintraege.Caption());
        const std::string caption = w.lLogbuchCaption.Caption();
        const size_t end = caption.rfind(" QSO");
        const size_t start = caption.rfind("   ", end);
        if (end == std::string::npos || start == std::string::npos) return "no count shown: " + caption;
        return TrimWhite(caption.substr(start, end - start));
    }

    // The operator chooses this entry from the lower list's sort choice.
    static void ChooseLowerSort(TLogEingabeZX& w, const std::string& entry) {
        const std::vector<std::string> items = w.BrowLogbuch.SortCombo.Items();
        const auto at = std::find(items.begin(), items.end(), entry);
        ASSERT_NE(at, items.end()) << "no sort choice " << entry;
        PickFromList(w.BrowLogbuch.SortCombo, static_cast<int>(at - items.begin()));
    }

    // The operator's right click on the field opens its menu; the entry is chosen in it.
    static void ChooseFromFieldMenu(TkdEdit& field, const QString& entry) {
        // What the platform makes of the right mouse button over the field.
        const QPoint at(field.Width() / 2, field.Height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, field.Handle()->mapToGlobal(at));
        QApplication::sendEvent(field.Handle(), &event);
        QApplication::processEvents();
        ChooseMenuEntry(entry);
    }
};

// In every layout the IOTA list button is there exactly while the IOTA field is: typing a call, the
// field refresh after it, F12 and the next call leave it so, and the QSO is stored as typed.
TEST_F(TEntryLayoutRoadTest, IotaListButtonOnlyBesideAVisibleIotaField) {
    struct TCase {
        uint8_t Variant;
        bool IotaShown;
    };
    const TCase cases[] = {{0, true}, {1, true}, {2, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.Variant));
        ChooseLayout(c.Variant);
        StartProgram();
        std::vector<bool> buttonShown;
        WalkEntry([&](TLogEingabeZX& w) {
            EXPECT_EQ(w.eiotanr.Visible(), c.IotaShown);
            buttonShown.push_back(w.btnHoleIOTA.Visible());
            Type(w.ecall, "DL1AAA");
            Key(w.ecall, Qt::Key_Tab);
            buttonShown.push_back(w.btnHoleIOTA.Visible());
            Key(w.ecall, Qt::Key_F12);
            buttonShown.push_back(w.btnHoleIOTA.Visible());
            Type(w.ecall, "F5XYZ");
            Key(w.ecall, Qt::Key_Return);
            buttonShown.push_back(w.btnHoleIOTA.Visible());
            Key(w.ecall, Qt::Key_F10);
            buttonShown.push_back(w.btnHoleIOTA.Visible());
        });
        EXPECT_EQ(buttonShown, std::vector<bool>(5, c.IotaShown));
        const std::vector<TRoadQso> logged = ReadBackLogbook();
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back().Call, "F5XYZ");
    }
}

// A call of twelve characters worked twice: after the call and Tab the lower list shows both QSOs in
// the standard and in the compact layout, and a shorter call after F12 shows its own.
TEST_F(TEntryLayoutRoadTest, LowerListShowsTheEarlierQsosOfALongCallInEveryLayout) {
    const std::string longCall = "OE/DL1ABC/MM";
    ASSERT_EQ(longCall.size(), 12u);
    Seed({{longCall, "01.03.2024", "10:00:00", "Hans"},
          {"F5XYZ", "02.03.2024", "11:00:00", "Pierre"},
          {longCall, "03.03.2024", "12:00:00", "Hans"},
          {"F5XYZ", "04.03.2024", "13:00:00", "Pierre"}});
    for (uint8_t variant : {0, 1}) {
        SCOPED_TRACE("layout " + std::to_string(variant));
        ChooseLayout(variant);
        StartProgram();
        WalkEntry([&](TLogEingabeZX& w) {
            Type(w.ecall, longCall);
            Key(w.ecall, Qt::Key_Tab);
            EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, longCall), 2);
            EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "F5XYZ"), 0);
            Key(w.ecall, Qt::Key_F12);
            w.ecall.SetFocus();
            Type(w.ecall, "F5XYZ");
            Key(w.ecall, Qt::Key_Tab);
            EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "F5XYZ"), 2);
            EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, longCall), 0);
        });
        EndProgram();
    }
    EXPECT_EQ(ReadBackLogbook().size(), 4u);
}

// A call of twelve characters worked twice, typed in each layout at the smallest window the program
// allows, at 640 x 480 and at a large size: after Tab the lower list shows both QSOs on screen and the
// count says 2; another sort order keeps the list to that call.
TEST_F(TEntryLayoutRoadTest, LowerListShowsTheEarlierQsosOfALongCallOnScreenAtEverySize) {
    const std::string longCall = "OE/DL1ABC/MM";
    ASSERT_EQ(longCall.size(), 12u);
    Seed({{longCall, "01.03.2024", "10:00:00", "Hans"},
          {"F5XYZ", "02.03.2024", "11:00:00", "Pierre"},
          {longCall, "03.03.2024", "12:00:00", "Hans"},
          {"F5XYZ", "04.03.2024", "13:00:00", "Pierre"},
          {"G4ABC", "05.03.2024", "14:00:00", "John"}});
    struct TSize {
        const char* Name;
        int Width, Height; // of the window with its frame; 1 x 1 asks for the smallest
    };
    const TSize sizes[] = {{"smallest", 1, 1}, {"640x480", 640, 480}, {"large", 1400, 1000}};
    struct TLayout {
        uint8_t Variant;
        const char* Name;
    };
    for (const TLayout layout : {TLayout{0, "Standard"}, TLayout{2, "Klein"}, TLayout{1, "Tirn"}}) {
        ChooseLayout(layout.Variant);
        StartProgram();
        WalkEntry([&](TLogEingabeZX& w) {
            w.SetWindowState(wsNormal);
            for (const TSize& size : sizes) {
                SCOPED_TRACE(std::string(layout.Name) + " at " + size.Name);
                w.SetBounds(0, 0, size.Width, size.Height);
                QApplication::processEvents();
                w.ecall.SetFocus();
                Type(w.ecall, longCall);
                Key(w.ecall, Qt::Key_Tab);
                EXPECT_EQ(ShownRowsWith(w.BrowLogbuch.Grid, longCall), 2);
                EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "F5XYZ"), 0);
                EXPECT_EQ(ShownCount(w), "2");
                ChooseLowerSort(w, "Nummer");
                EXPECT_EQ(ShownRowsWith(w.BrowLogbuch.Grid, longCall), 2);
                EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "F5XYZ"), 0);
                EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "G4ABC"), 0);
                EXPECT_EQ(ShownCount(w), "2");
                // Back to the sort by call: still the call alone.
                ChooseLowerSort(w, w.BrowLogbuch.SortCombo.Items().front());
                EXPECT_EQ(ShownRowsWith(w.BrowLogbuch.Grid, longCall), 2);
                EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "G4ABC"), 0);
                // A new entry lifts the restriction: the whole logbook again.
                Key(w.ecall, Qt::Key_F12);
                EXPECT_EQ(RowsWith(w.BrowLogbuch.Grid, "G4ABC"), 1);
            }
        });
        EndProgram();
    }
    EXPECT_EQ(ReadBackLogbook().size(), 5u);
}

// A field switched off from its menu is grey; its menu opens on the grey field as well, and the same
// entry switches it on again. The switch lasts: the next opening of the window finds the field on,
// and the QSO typed into it holds what was typed.
TEST_F(TEntryLayoutRoadTest, FieldSwitchedOffFromItsMenuIsSwitchedOnFromItToo) {
    struct TCase {
        TkdEdit TLogEingabeZX::*Field;
        const char* Name;
        TQsoFieldNo Stored;
        const char* Typed;
    };
    const TCase cases[] = {{&TLogEingabeZX::ename, "ename", 19, "Hans"},
                           {&TLogEingabeZX::eremarks, "eremarks", 29, "tnx qso"},
                           {&TLogEingabeZX::eqslvia, "eqslvia", 36, "DL1XX"}};
    StartProgram();
    WalkEntry([&](TLogEingabeZX& w) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Name);
            TkdEdit& field = w.*c.Field;
            ASSERT_TRUE(field.Enabled());
            ChooseFromFieldMenu(field, "Eingabefeld deaktivieren");
            EXPECT_FALSE(field.Enabled());
            ChooseFromFieldMenu(field, "Eingabefeld deaktivieren");
            EXPECT_TRUE(field.Enabled());
        }
    });
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL2ABC");
        for (const TCase& c : cases) {
            TkdEdit& field = w.*c.Field;
            EXPECT_TRUE(field.Enabled()) << c.Name;
            field.SetFocus();
            QApplication::processEvents();
            Type(field, c.Typed);
        }
        Key(w.ecall, Qt::Key_F10);
    });
    EndProgram();
    std::vector<std::string> stored;
    WithLogbook([&] {
        ASSERT_TRUE(FirstQsoByKey(1, 1, 1));
        for (const TCase& c : cases) {
            std::string text;
            GetQsoField(1, c.Stored, 1, text);
            stored.push_back(TrimWhite(text));
        }
    });
    EXPECT_EQ(stored, (std::vector<std::string>{"Hans", "tnx qso", "DL1XX"}));
}

} // namespace
