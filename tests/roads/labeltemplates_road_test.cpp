// The templates the build supplies, in a data directory laid out as run.sh lays it: the designer
// opened on an empty design offers them, and the QSL card back taken over brings its QSO table into
// the design.
#include "tests/roads/label_road_fixture.h"

#include "labels/kddesigner.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelprintwin.h"

#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <map>
#include <set>

namespace {

class TLabelTemplatesRoadTest : public TLabelRoadTest {};

TEST_F(TLabelTemplatesRoadTest, AnEmptyDesignIsOfferedTheSuppliedTemplatesAndTakesOverTheQsoTable) {
    Prepare([&] { WriteTestLabelDesign(LogbookNumber); });
    // Without them the program starts on an empty template file of its own.
    for (const char* file : {"QVLABELV.DAT", "QVLABELV.IX"}) {
        const std::string supplied = std::string(QV_GENERATED_DATA) + "/" + file;
        if (std::filesystem::exists(supplied))
            std::filesystem::copy_file(supplied, Dir.Path() + file,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    StartProgram();

    std::map<std::string, std::vector<std::string>> offered;
    std::map<int32_t, std::set<int32_t>> fieldsByRow;
    bool reached = false;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        // The template picker: the operator reads the list, clicks the card back and takes it over.
        AnswerTemplatePicker("R\xFC"
                             "ckseite Tabelle",
                             &offered);
        Responder.AnswerModal(mrCancel, [&] {
            ASSERT_NE(MaskenEditor, nullptr);
            reached = true;
            for (const auto& object : MaskenEditor->Blatt.Objects())
                if (const auto* p = dynamic_cast<const TKdPlatzhalter*>(object.get()); p && p->FieldIndex > 0)
                    fieldsByRow[std::max(p->QsoRow, 1)].insert(p->FieldIndex);
        });
        Click(w.lMaskeneditor);
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";

    EXPECT_EQ(offered,
              (std::map<std::string, std::vector<std::string>>{{"Etikett", {"1 QSO 70x37", "3 QSOs 105x48"}},
                                                               {"QSL-Karte",
                                                                {"R\xFC"
                                                                 "ckseite Tabelle"}}}));
    // The logbook's own numbering: 2 call, 1 date, 28 time, 18 frequency, 16 mode, 30 RST sent.
    EXPECT_EQ(fieldsByRow[1], (std::set<int32_t>{1, 2, 16, 18, 28, 30}));
    EXPECT_EQ(fieldsByRow[2], (std::set<int32_t>{1, 16, 18, 28, 30}));
    EXPECT_EQ(fieldsByRow[3], (std::set<int32_t>{1, 16, 18, 28, 30}));
}

} // namespace
