// Roads through the reference data a fresh installation brings: the data directory laid out as
// run.sh lays it (the hand-written defaults, then the files this build generated), the program
// started on it, and the operator's way to the country information and the US-state list.
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "refdata/usstates.h"
#include "tests/roads/entry_road_fixture.h"
#include "tests/roads/installation.h"

#include <QLabel>

#include <filesystem>
#include <set>

namespace {


class TReferenceDataRoadTest : public TEntryRoadFixture {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TEntryRoadFixture::SetUp();
    }

    // The texts of a window's labels.
    static std::set<std::string> LabelTexts(QWidget* window) {
        std::set<std::string> texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            texts.insert(label->text().toLatin1().toStdString());
        return texts;
    }
};

TEST_F(TReferenceDataRoadTest, CountryInformationOpensForDlWithGermanysData) {
#if !defined(QV_GENERATES_countryinfodata) || !defined(QV_GENERATES_prefixtable)
    GTEST_SKIP() << "world-countries or the country files are not installed";
#endif
    StartProgram();
    std::set<std::string> shown;
    bool opened = false;
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL1ABC");
        Key(w.ecall, Qt::Key_Tab);
        ASSERT_TRUE(w.btnLELandinfo2.Enabled()) << "the entry found no country information for DL";
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* window = WindowTitled("Landinfo");
            ASSERT_NE(window, nullptr);
            opened = true;
            shown = LabelTexts(window);
        });
        Click(w.btnLELandinfo2);
    });
    ASSERT_TRUE(opened);
    for (const char* text :
         {"Hauptstadt: Berlin", "Sprache: German", "Ortszeit=UTC+1", "CQ: 14", "ITU: 28", "Kont.: EU"})
        EXPECT_EQ(shown.count(text), 1u) << text;
    EXPECT_TRUE(ReadBackLogbook().empty());
}

TEST_F(TReferenceDataRoadTest, UsStatePickerListsTheFiftyStatesAndDc) {
#ifndef QV_GENERATES_usstatedata
    GTEST_SKIP() << "us-atlas is not installed";
#endif
    StartProgram();
    std::set<std::string> codes;
    std::string picked;
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "W1AW");
        Key(w.ecall, Qt::Key_Tab);
        ASSERT_TRUE(w.btnHolestate.Visible());
        Responder.AnswerModal(mrOk, [&] {
            QWidget* window = WindowTitled("US States");
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            TUSStates* editor = TUSStates::Active;
            ASSERT_NE(editor, nullptr);
            TStringGrid& grid = editor->Brow.Grid;
            // Page by page through the list, as the operator scrolls it.
            int dcRow = -1;
            for (int page = 0; page < 30; ++page) {
                for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
                    const std::string code = TrimWhite(grid.Cells(0, row));
                    if (code.size() == 2) codes.insert(code);
                    if (code == "DC") dcRow = row;
                }
                if (dcRow >= 0 && codes.size() >= 51) break;
                Key(grid, Qt::Key_PageDown);
            }
            Key(grid, Qt::Key_Home, Qt::ControlModifier);
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
                if (TrimWhite(grid.Cells(0, row)) == "DC") dcRow = row;
            std::string rows;
            for (int row = 0; row < grid.RowCount(); ++row)
                for (int col = 0; col < grid.ColCount(); ++col)
                    rows += "[" + grid.Cells(col, row) + "]" + (col + 1 == grid.ColCount() ? "\n" : "");
            ASSERT_GE(dcRow, 0) << rows;
            ClickCell(grid, 0, dcRow);
            Click(editor->btnEnde);
        });
        Click(w.btnHolestate);
        picked = w.estate.Text();
    });
    EXPECT_EQ(codes.size(), 51u);
    for (const char* code : {"AK", "AL", "CA", "DC", "HI", "NY", "TX", "WY"})
        EXPECT_EQ(codes.count(code), 1u) << code;
    EXPECT_EQ(picked, "DC");
    EXPECT_TRUE(ReadBackLogbook().empty());
}

} // namespace
