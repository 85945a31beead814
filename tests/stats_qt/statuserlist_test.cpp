// The user-defined evaluations in the statistics window: the dialog's title check, delete, the
// temporary entity list, the logbook released with the view, and running one into the extended list.
#include "stats/statuserlist.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "engine/opstring.h"
#include "stats/statistiken.h"
#include "stats/stattempbrow.h"
#include "tests/stats/stat_logbook_fixture.h"

namespace {

// Fixture for the user-defined evaluations. Definitions go into their own file, QSOs into the
// logbook and the statistics, and the tests open a dialog, the statistics window or the temporary
// list over them.
class TUserEvaluationTest : public TStatLogbookTest {
protected:
    // An ASSERT in here ends only this helper, not the calling test, which goes on without the
    // definition.
    static void AddDefinition(TStatCategory mask, const std::string& title) {
        ASSERT_TRUE(OpenStatListFile());
        StatListFile->ClearRecord();
        // The defaults fill the whole definition for this category, so title, band and modes have
        // to be set after them or they would be overwritten.
        ASSERT_TRUE(UserEvaluationDefaults(StatListBuffer, mask));
        PutShortStr(StatListBuffer + SlTitle, 50, title);
        StatListBuffer[SlBands + 4] = 255; // 20 m
        StatListBuffer[SlAllModes] = 255;
        StatListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseStatListFile();
    }
};

TEST_F(TUserEvaluationTest, DialogNeedsATitle) {
    TEingabeStatListe dialog;
    dialog.PrepareFor(StatDok, "F");
    EXPECT_FALSE(dialog.cbNichtGearbeitet.Enabled()) << "no reference table for DOKs of F";
    EXPECT_EQ(dialog.cbNichtGearbeitet.Caption(), "nicht-gearbeitete DOK/Gebiet1-Eintr\xE4ge auflisten");
    Responder.AnswerButton("OK");
    // Without a title the handler shows a message and leaves ModalResult at 0, which keeps the
    // dialog open. The answer must already be waiting at this point.
    dialog.btnOKClick(&dialog);
    EXPECT_EQ(dialog.ModalResult(), 0);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"kein Titel angegeben"});
    dialog.eTitel.SetText("Meine Liste");
    dialog.btnOKClick(&dialog);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

TEST_F(TUserEvaluationTest, ViewListsDefinitionsDeletesAndReleasesTheLogbook) {
    TQso q;
    q.Qsl = "J";
    AddCounted(q);
    // "Andere" is added second but expected first, because the view is sorted by title. The zone
    // definition belongs to another category and doesn't appear in the DXCC view.
    AddDefinition(StatDxcc, "Zwanzig");
    AddDefinition(StatDxcc, "Andere");
    AddDefinition(StatCqZone, "Zonen");
    {
        TStatistiken w(nullptr);
        w.ShowKind(StatDxcc);
        w.btnErweitertClick(&w);
        EXPECT_EQ(w.lTitel.Caption(), "selbstdefinierbare DXCC-Auswertungen");
        EXPECT_NE(QsoFileHandle(1, 1), nullptr) << "held for the first-QSO searches";
        EXPECT_EQ(w.BrowStatList.Grid.Cells(w.BrowStatList.Grid.FixedCols(), w.BrowStatList.Grid.FixedRows()),
                  " Andere");
        Responder.AnswerButton("&Ja");
        UserEvaluationDelete(w.BrowStatList);
        EXPECT_EQ(Responder.Texts().back(), "Liste Andere l\xF6schen?");
        // Running the remaining definition opens the extended list over it.
        w.BrowStatList.FirstPage();
        Responder.AnswerModal(mrOk);
        w.btnErwStart.Click();
        // Choosing a kind leaves the view of definitions, and that is the moment the logbook must
        // be released; the window itself is still open.
        w.ShowKind(StatDxcc);
        EXPECT_EQ(QsoFileHandle(1, 1), nullptr) << "the view gives the logbook back";
    }
    ASSERT_TRUE(OpenStatListFile());
    EXPECT_EQ(StatListFile->RecordCount(), 2);
    CloseStatListFile();
}

TEST_F(TUserEvaluationTest, TemporaryListHoldsEachValueOnce) {
    // Three QSOs but two values: "a01" and "A01" are the same DOK once converted to upper case.
    // The keys come back padded to eight characters.
    for (const char* dok : {"a01", "A01", "b02"}) {
        TQso q;
        q.Prefix = "F";
        q.Dok = dok;
        AddCounted(q);
    }
    ASSERT_TRUE(OpenStatTempFile());
    ASSERT_TRUE(FillStatTempList(StatDok, "F"));
    std::vector<std::string> entities;
    // DbShellStatus becomes nonzero when no further record is found, which ends the loop; an empty
    // file ends it at once.
    for (StatTempFile->ReadFirst(1); DbShellStatus == 0; StatTempFile->ReadNext(1)) {
        std::string key;
        StatTempFile->BuildKey(1, key);
        entities.push_back(key);
    }
    EXPECT_EQ(entities, (std::vector<std::string>{"A01     ", "B02     "}));
    // Filling the list reads the logbook, so this makes sure that it doesn't keep it open.
    EXPECT_EQ(QsoFileHandle(1, 1), nullptr);
    CloseStatTempFile();
}

} // namespace
