// The label and QSL card templates the build supplies (tools/labeltemplategen): read back from the
// template file as the template picker reads them, each with its call and a QSO table of its rows,
// every object on the card or label.
#include "datafiles/cataloglists.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/numkeys.h"
#include "labels/kdplatzhalter.h"
#include "labels/labellayout.h"
#include "labels/labelobjects.h"
#include "labels/labelrec.h"
#include "labels/lablproc.h"
#include "tests/labels/label_object_util.h"
#include "tests/support/engine_fixture.h"
#include "tools/labeltemplategen/labeltemplategen.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

class StandardTemplatesTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        RegisterDrawingObjectClasses();
    }
    void Generate() {
        std::string error;
        ASSERT_TRUE(GenerateLabelTemplates(Dir.Path(), error)) << error;
    }
    // Category/name of every main record in key order.
    static std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (LabelTemplateFile->ReadFirst(1); DbShellStatus == 0; LabelTemplateFile->ReadNext(1)) {
            const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
            if (rec.Sequence == 0) keys.push_back(rec.Category.Get() + "/" + rec.Name.Get());
        }
        return keys;
    }
};

TEST_F(StandardTemplatesTest, EachTemplateReadsBackWithItsCallAndQsoTable) {
    Generate();
    Generate(); // a second run replaces the file
    ASSERT_TRUE(OpenLabelTemplateFile());
    EXPECT_EQ(Keys(), (std::vector<std::string>{"Etikett/1 QSO 70x37", "Etikett/3 QSOs 105x48",
                                                "QSL-Karte/R\xFC"
                                                "ckseite Tabelle"}));
    for (const TStandardTemplate& t : StandardTemplates()) {
        SCOPED_TRACE(t.Name);
        LabelTemplateFile->ReadFind(1, LabelLayoutKey(t.Category, t.Name, 0));
        ASSERT_EQ(DbShellStatus, 0);
        const TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
        // Copies: the record is packed.
        EXPECT_EQ(double{rec.TemplateWidth}, t.WidthMm);
        EXPECT_EQ(double{rec.TemplateHeight}, t.HeightMm);
        EXPECT_EQ(int32_t{rec.HighestQsoRow}, t.QsoRows);

        TPaintContainer sheet(TLabelContainerKind::Sheet);
        LoadTemplateLayout(sheet, false);
        // Template field numbers by QSO row: 1 the call, the table's date, time, frequency, mode, RST.
        std::map<int32_t, std::set<int32_t>> fieldsByRow;
        for (const auto& object : sheet.Objects()) {
            const auto* shape = dynamic_cast<const TKdShape*>(object.get());
            ASSERT_NE(shape, nullptr);
            EXPECT_GE(shape->GetLeftMm(), 0);
            EXPECT_GE(shape->GetTopMm(), 0);
            EXPECT_LE(shape->GetRightMm(), t.WidthMm);
            EXPECT_LE(shape->GetBottomMm(), t.HeightMm);
            if (const auto* p = dynamic_cast<const TKdPlatzhalter*>(shape); p != nullptr && p->FieldIndex > 0)
                fieldsByRow[std::max(p->QsoRow, 1)].insert(p->FieldIndex);
        }
        ASSERT_EQ(static_cast<int>(fieldsByRow.size()), t.QsoRows);
        EXPECT_EQ(fieldsByRow[1], (std::set<int32_t>{1, 2, 3, 5, 9, 11}));
        for (int row = 2; row <= t.QsoRows; ++row)
            EXPECT_EQ(fieldsByRow[row], (std::set<int32_t>{2, 3, 5, 9, 11})) << "row " << row;
    }
    CloseLabelTemplateFile();
}

TEST_F(StandardTemplatesTest, NamesTheRecordCannotHoldAreRefused) {
    const std::vector<TStandardTemplate> tooLong = {{"Etikett", "a name of more than twenty", 70, 37, 1}};
    std::string error;
    EXPECT_FALSE(WriteStandardTemplates(tooLong, error));
    EXPECT_NE(error.find("a name of more than twenty"), std::string::npos) << error;
}

} // namespace
