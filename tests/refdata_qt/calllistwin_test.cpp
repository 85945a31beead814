// The windows of the call list, the country information, the lexicon and the QSL viewer, offscreen:
// what they show and store, the QSOs of a call in every logbook, a stopped search.
#include "components/tagfields.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "platform/vcl/jpegmem.h"
#include "refdata/calllistbrowser.h"
#include "refdata/calllistentry.h"
#include "refdata/calllistwin.h"
#include "refdata/countryinfo.h"
#include "refdata/lexicon.h"
#include "refdata/qslimages.h"
#include "refdata/qslscans.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <QBuffer>
#include <QImage>

#include <cstring>
#include <fstream>

namespace {

// Drives the reference data windows against tables that the tests fill, then compares both the
// controls and the stored records. SetUp opens the project file, creates one logbook and opens the
// two call tables; AddLogbook, AddQsos and AddCall fill them. The tables are reached through
// global file pointers and record buffers, so the record added last is also the current one, and
// several tests load a window from it without a search. Modal dialogs and questions are answered
// by Responder, whose answers are queued before the call that needs them.
class TCallListWindowTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
        // checked here before more files are opened.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenProjectFile());
        // Needs the project file open, because the logbook is stored as a project record.
        AddLogbook("Hauptlog");
        ASSERT_TRUE(OpenCallListFile());
        ASSERT_TRUE(OpenCallDataFile());
        Area1Caption = "DOK/Gebiet1";
        Area2Caption = "LDK/Gebiet2";
    }
    // Each loop runs until the global pointer is null, so a file opened more than once is fully
    // released and one that was never opened is skipped. The setup file is not among them: a test
    // that opens it closes it itself.
    void TearDown() override {
        while (LogbookFile != nullptr)
            CloseLogbookQsoFile();
        while (CallListFile != nullptr)
            CloseCallListFile();
        while (CallDataFile != nullptr)
            CloseCallDataFile();
        while (QslImageFile != nullptr)
            CloseQslImageFile();
        while (FnQslImageFile != nullptr)
            CloseFnQslImageFile();
        while (LexiconFile != nullptr)
            CloseLexiconFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        while (FlagFile != nullptr)
            CloseFlagFile();
        while (CountryInfoFile != nullptr)
            CloseCountryInfoFile();
        while (ProjectFile != nullptr)
            CloseProjectFile();
        // The record copies go after the files that use them are closed.
        FreeQsoRecordCopies();
        TEngineTest::TearDown();
        // The number is global and would otherwise still name a logbook of this test in the next
        // one.
        CurrentLogbookNumber = -1;
    }
    // A new own-format logbook, made current.
    static void AddLogbook(const std::string& name) {
        // The buffer is emptied first so that nothing of the previously current project gets into
        // the new one.
        ProjectFile->ClearRecord();
        PutShortStr(CurrentProject->Name, 20, name);
        PutShortStr(CurrentProject->Logbook.FormatName, 10, OwnFormatName);
        CurrentProject->Logbook.LayoutType = 9;
        ResetProjectDefaults();
        SetLogFormatFieldMap(CurrentProject->Logbook);
        // The length has to be set before the add, since the record is stored with variable
        // length.
        ProjectFile->SetVarRecLength(ProjectFixedLength);
        ProjectFile->AddRecord();
        // An ASSERT in a helper returns from the helper only; the calling test goes on with the
        // failure recorded.
        ASSERT_EQ(DbShellStatus, 0);
        // Taken after the add, so that the current number is that of the stored record.
        CurrentLogbookNumber = CurrentProject->ProjectNumber;
    }
    // Writes one QSO per call into the current logbook and closes the QSO file again, so a test
    // that needs it open has to open it itself.
    static void AddQsos(const std::vector<std::string>& calls) {
        ASSERT_TRUE(OpenQsoFile(1, 1));
        for (const std::string& call : calls) {
            // Cleared for each call, so that no field of the previous QSO is carried over.
            ClearQsoRecord(1, 1);
            // Field 2 takes the call, field 1 the date and field 19 the name, which comes back in
            // column 7 of a CollectCallQsos row.
            SetQsoField(1, 2, 1, call);
            SetQsoField(1, 1, 1, "01.02.2025");
            SetQsoField(1, 19, 1, "Hans");
            ::AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseQsoFile(1, 1);
    }
    // Adds a call list entry from pairs of tag number and text and leaves it as the current
    // record.
    static void AddCall(const std::string& call, const std::vector<std::pair<uint8_t, std::string>>& tags) {
        CallListFile->ClearRecord();
        PutShortStr(CallListBuffer->Callsign, 14, call);
        for (const auto& [tag, text] : tags)
            ListExtraFieldPut(tag, text);
        // The length depends on the tags already in the buffer, so it is worked out after the last
        // one is put.
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

// The window merges two tables: name and locator come from the background record, place, birth
// year and addresses from the call list record.
TEST_F(TCallListWindowTest, TheBackgroundNameIsShownAndStored) {
    CallDataFile->ClearRecord();
    PutShortStr(CallDataBuffer->Callsign, 14, "DL1ABC");
    // The tag numbers differ between the tables: the name is tag 5 here but tag 4 in the call
    // list.
    ExtraFieldPut(5, "Hans");
    ExtraFieldPut(10, "JO62MM");
    CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
    CallDataFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // No name is given, so the window has to take it from the background data. The last text mixes
    // a plain word, a mail and a web address, which the window must separate.
    AddCall("DL1ABC", {{15, "Berlin"}, {21, "65"}, {19, "text name@host.de, www.x.de"}});
    TEingabeCallListe window;
    // Loads the record that AddCall left current; no search comes before it.
    window.LoadCallListEntry();
    EXPECT_EQ(window.eCLName.Text(), "Hans");
    EXPECT_EQ(window.eCLQTH.Text(), "Berlin");
    EXPECT_EQ(window.eCLLoc.Text(), "JO62MM");
    // A stored two-digit year is shown with its century: "65" becomes "1965".
    EXPECT_EQ(window.eCLBirth.Text(), "1965");
    EXPECT_EQ(window.lCL_Mail.Caption(), "name@host.de");
    EXPECT_EQ(window.lCL_Web.Caption(), "www.x.de");
    EXPECT_EQ(window.lCLLDK.Caption(), "LDK/Gebiet2");
    window.eCLBirth.SetText("05");
    window.StoreCallListEntry();
    // The name that was only shown from the background data is now part of the call list record.
    EXPECT_EQ(ListExtraFieldGet(4), "Hans");
    // Storing does not add a century: "05" is kept as it was entered.
    EXPECT_EQ(ListExtraFieldGet(21), "05");
    EXPECT_EQ(ListExtraFieldGet(18), "");
}

TEST_F(TCallListWindowTest, OkRewritesTheRecordAndThePageComesBack) {
    AddCall("DL1ABC", {{4, "Hans"}});
    // The key is padded with blanks to ten characters: six for the call and four more.
    CallListFile->ReadFind(1, "DL1ABC    ");
    // The answer is queued first because ShowCallListEntry returns only when the dialog has ended.
    // The function given here runs while the window is open, which is when Active points to it.
    Responder.AnswerModal(mrOk, [] {
        ASSERT_NE(TEingabeCallListe::Active, nullptr);
        EXPECT_EQ(TEingabeCallListe::Active->ActivePageNumber(), 3);
        TEingabeCallListe::Active->eCLName.SetText("Johann");
        // Changes the page inside the dialog, so that the caller can get a different number back
        // than it passed in.
        TEingabeCallListe::Active->ShowPage(2);
    });
    // Passed by reference: it selects the page to open, here 3, and returns the one left open,
    // here 2.
    int page = 3;
    ShowCallListEntry(nullptr, page);
    EXPECT_EQ(page, 2);
    // Emptying the buffer and reading again makes sure that the name checked below comes from the
    // file and not from what the dialog left in memory.
    CallListFile->ClearRecord();
    CallListFile->ReadFind(1, "DL1ABC    ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(ListExtraFieldGet(4), "Johann");
    // Cancelled: nothing written.
    Responder.AnswerModal(mrCancel, [] { TEingabeCallListe::Active->eCLName.SetText("Otto"); });
    ShowCallListEntry(nullptr, page);
    // Read again, since only the stored record tells whether "Otto" was written.
    CallListFile->ReadFind(1, "DL1ABC    ");
    EXPECT_EQ(ListExtraFieldGet(4), "Johann");
}

// Two of the five QSOs belong to the call: DL1ABC/P in the first logbook and DL1ABC in the second.
// DL1ABD, DK1ABC and the shorter DL1AB must not match.
TEST_F(TCallListWindowTest, QsosOfPortableCallsFromEveryLogbookAreListed) {
    AddQsos({"DL1ABC/P", "DL1ABD", "DK1ABC"});
    // Kept before AddLogbook makes the second logbook current.
    const int32_t first = CurrentLogbookNumber;
    AddLogbook("Contest");
    AddQsos({"DL1ABC", "DL1AB"});
    // The first logbook is the current one, its file open.
    ProjectFile->ReadFind(1, LongToKey5(first));
    CurrentLogbookNumber = first;
    ASSERT_TRUE(OpenQsoFile(1, 1));
    const std::vector<TCallQsoRow> rows = CollectCallQsos("DL1ABC");
    // An ASSERT, because the lines below index the rows and must not run with fewer than two.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][9], "Hauptlog");
    EXPECT_EQ(rows[1][9], "Contest");
    EXPECT_EQ(rows[0][7], "Hans");
    // The collection visits the other logbook as well, but the caller must find its number, its
    // project record and its open QSO file as before.
    EXPECT_EQ(CurrentLogbookNumber, first);
    EXPECT_EQ(CurrentProject->ProjectNumber, first);
    EXPECT_NE(QsoFileHandle(1, 1), nullptr);
}

TEST_F(TCallListWindowTest, AClearedNoteDeletesTheRecordAndItsIcon) {
    AddCall("DL1ABC", {});
    // The note has to exist before the window loads the entry, since the icons checked next are
    // set by that load.
    ASSERT_TRUE(SaveCallNoteText("DL1ABC", "alte Notiz"));
    TEingabeCallListe window;
    window.LoadCallListEntry();
    EXPECT_TRUE(window.Icons()[2]);
    window.ShowPage(4);
    EXPECT_EQ(window.eNotiz.Text(), "alte Notiz");
    // Showing the stored text does not count as a change; the button becomes available only once
    // the text differs.
    EXPECT_FALSE(window.btnNotizSpeichern.Enabled());
    window.eNotiz.SetText("");
    EXPECT_TRUE(window.btnNotizSpeichern.Enabled());
    // Saving an empty text removes the note record instead of keeping an empty one.
    window.btnNotizSpeichern.Click();
    EXPECT_FALSE(CallNoteExists("DL1ABC"));
    EXPECT_FALSE(window.Icons()[2]);
    // A change left unsaved is asked about when the page is left.
    window.eNotiz.SetText("neu");
    // Queued before the page change, which is what raises the question.
    Responder.AnswerButton("&Ja");
    window.ShowPage(0);
    bool found = false;
    // The note was deleted above, so answering Yes has created it anew.
    EXPECT_EQ(ReadCallNoteText("DL1ABC", found), "neu");
}

TEST_F(TCallListWindowTest, TheQslPageShowsAndDeletesTheCallsCard) {
    AddCall("DL1ABC", {});
    ASSERT_TRUE(OpenQslImageFile());
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    std::string jpeg;
    ASSERT_TRUE(SaveJpegData(picture, jpeg));
    // The same picture serves as front and back, so both image controls have something to show.
    StoreQslScanData(QslImageFile, jpeg, jpeg, "DL1ABC", "");
    TEingabeCallListe window;
    window.LoadCallListEntry();
    EXPECT_TRUE(window.Icons()[3]);
    window.ShowPage(7);
    EXPECT_TRUE(window.imgQslVorne.HasPicture());
    EXPECT_TRUE(window.imgQslHinten.HasPicture());
    // One click removes both sides: the table is empty afterwards and the icon goes out without a
    // new load.
    window.btnScansLoeschen.Click();
    EXPECT_FALSE(window.imgQslVorne.HasPicture());
    EXPECT_FALSE(window.Icons()[3]);
    EXPECT_EQ(QslImageFile->RecordCount(), 0);
}

TEST_F(TCallListWindowTest, AStoppedSearchKeepsTheHitsFoundSoFar) {
    // Five entries that all match, so that only the stop can limit the number of hits.
    for (const char* call : {"DL1AA", "DL1BB", "DL1CC", "DL1DD", "DL1EE"})
        AddCall(call, {{4, "Hans"}});
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ClearRecord();
    Setup2File->AddRecord();
    {
        // The form lives in an inner block so that it is destroyed before the setup file is
        // closed.
        TCalleditSucheForm search(TCallSearchMode::CallList);
        // Lower case on purpose: the search finds "Hans" whatever the case.
        search.eName.SetText("hans");
        // Runs inside the search started by the click below. The stop comes at count 3, so DL1AA,
        // DL1BB and DL1CC are kept and DL1DD and DL1EE are not reached.
        search.BeforeRecord = [&search](int read) {
            if (read == 3) search.btnanhalten.Click();
        };
        search.btnstart.Click();
        EXPECT_EQ(search.HitRows(), 3);
        // Row 1 holds the hit found last, not the first one.
        EXPECT_EQ(search.RowCells(1)[1].substr(0, 5), "DL1CC");
        EXPECT_EQ(TrimBlanks(search.RowCells(1)[2]), "Hans");
        search.egrid.SetRow(1);
        EXPECT_EQ(search.ChosenCall(), "DL1CC");
        // Deleting the found entries asks first.
        Responder.AnswerButton("&Ja");
        // Deletes the hits of the search, not just the chosen row and not the whole list: three of
        // the five entries go.
        search.btnloesch.Click();
        // The umlauts are single bytes written as hex escapes. Such an escape takes in every hex
        // digit after it, so the next letter must not be one of a to f.
        EXPECT_EQ(Responder.Texts().back(), "Gefundene Datens\xE4tze aus der Call-Liste l\xF6schen?");
    }
    CloseSetup2File();
    std::vector<std::string> left;
    // Reads in key order until the status is no longer 0, which also ends the loop on an empty
    // table.
    for (CallListFile->ReadFirst(1); DbShellStatus == 0; CallListFile->ReadNext(1))
        left.push_back(GetShortStr(CallListBuffer->Callsign, 14));
    EXPECT_EQ(left, (std::vector<std::string>{"DL1DD", "DL1EE"}));
}

TEST_F(TCallListWindowTest, CountryWindowShowsTheEntity) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("W", "K", "United States", "05", "08", "NA", "FN20");
    // AddPrefixRecord leaves its record in the buffer, so the entity number can be filled in there
    // and written back with an update.
    PrefixBuffer->EntityNumber = 291;
    PrefixFile->UpdateRecord();
    ASSERT_TRUE(OpenCountryInfoFile());
    CountryInfoFile->ClearRecord();
    auto* info = reinterpret_cast<TCountryInfoRecord*>(CountryInfoBuffer);
    // The same number as in the prefix record; it is what links the country data to the prefix.
    info->EntityNumber = 291;
    info->UtcOffset = -5;
    PutShortStr(info->Capital, 62, "Washington");
    PutShortStr(info->Web, 150, "https://www.usa.gov/");
    CountryInfoFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // The window is filled for the current prefix record, so one has to be read before it is
    // constructed.
    PrefixFile->ReadFirst(1);
    Tlaenderinfo window;
    EXPECT_EQ(window.liLand.Caption(), "United States   ( K )");
    EXPECT_EQ(window.liUTC.Caption(), "Ortszeit=UTC-5");
    EXPECT_EQ(window.liHauptstadt.Caption(), "Hauptstadt: Washington");
    EXPECT_EQ(window.liweb.Caption(), "https://www.usa.gov/");
    EXPECT_EQ(window.liWAZ.Caption(), "CQ: 05");
}

TEST_F(TCallListWindowTest, LexiconWindowShowsArticlesAndAsksForOneBeforeRelatedTerms) {
    ASSERT_TRUE(OpenLexiconFile());
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the import reads it. Each line holds the term, the text with its topic in
    // front, and the related terms.
    std::ofstream(Dir.Path() + "lex.csv", std::ios::binary)
        << "Dipol;<Antennen>Eine <b>einfache</b> Antenne;Yagi\r\nYagi;<Antennen>Richtantenne;Dipol\r\n";
    ASSERT_EQ(ImportLexiconCsv(Dir.Path() + "lex.csv"), 2);
    TDorvel window;
    // No article is selected yet, so the handler must answer with a message, and that needs a
    // queued OK.
    Responder.AnswerButton("OK");
    window.btnSieheAuch.SetEnabled(true);
    window.btnSieheAuchClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Kein Thema ausgew\xE4hlt.");
    // The tree: every entry under "- alle Einträge", the terms under their topic, the search result.
    ASSERT_NE(window.AllEntriesNode(), nullptr);
    ASSERT_NE(window.SearchResultNode(), nullptr);
    std::vector<std::string> roots;
    for (const TTreeNode* node : window.Tree.Roots())
        roots.push_back(node->Text());
    // The two fixed nodes come first. Both terms share one topic, which therefore appears once.
    EXPECT_EQ(roots, (std::vector<std::string>{"- alle Eintr\xE4ge", "- Suchergebnis", "Antennen"}));
    TTreeNode* topic = window.Tree.Roots()[2];
    ASSERT_EQ(topic->Children().size(), 2u);
    // The state index picks the node's picture: 5 for a closed topic, 1 for an open one, 2 for a
    // term, 3 for an empty search result and 4 for one with hits.
    EXPECT_EQ(topic->StateIndex(), 5);
    topic->Expand();
    EXPECT_EQ(topic->StateIndex(), 1);
    topic->Collapse();
    EXPECT_EQ(topic->StateIndex(), 5);
    EXPECT_EQ(topic->Children()[1]->StateIndex(), 2);
    EXPECT_EQ(window.SearchResultNode()->StateIndex(), 3);
    // Under its topic the article comes without the topic line.
    window.Tree.Select(topic->Children()[1]);
    ASSERT_TRUE(window.ArticleShown());
    EXPECT_EQ(window.ArticleLabels()[0]->Caption(), " Yagi");
    EXPECT_EQ(window.ArticleLabels()[1]->Caption().find("[Thema:"), std::string::npos);
    window.Tree.Select(window.AllEntriesNode()->Children()[0]);
    ASSERT_TRUE(window.ArticleShown());
    // An article is spread over several labels. Joining them finds a word wherever it stands, but
    // a phrase that runs across two labels would be split by the bar.
    std::string shown;
    for (const auto& label : window.ArticleLabels())
        shown += label->Caption() + "|";
    EXPECT_NE(shown.find("[Thema: Antennen]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("einfache"), std::string::npos) << shown;
    // The selected article is now "Dipol", whose related term is "Yagi".
    window.btnSieheAuchClick(nullptr);
    EXPECT_EQ(window.lbSieheAuch.Items(), (std::vector<std::string>{"Yagi"}));
    // A search fills "- Suchergebnis" and marks it; one without hits leaves it empty.
    // (the see-also list counts as well as the term)
    window.eSuche.SetText("yag");
    window.btnSucheClick(nullptr);
    ASSERT_EQ(window.SearchResultNode()->Children().size(), 2u);
    EXPECT_EQ(TrimBlanks(window.SearchResultNode()->Children()[0]->Text()), "Dipol");
    EXPECT_EQ(TrimBlanks(window.SearchResultNode()->Children()[1]->Text()), "Yagi");
    EXPECT_EQ(window.SearchResultNode()->StateIndex(), 4);
    EXPECT_TRUE(window.SearchResultNode()->Expanded());
    window.eSuche.SetText("Quad");
    window.btnSucheClick(nullptr);
    // The second search has to remove the two hits of the first, and the node's picture goes back
    // from 4 to 3.
    EXPECT_TRUE(window.SearchResultNode()->Children().empty());
    EXPECT_EQ(window.SearchResultNode()->StateIndex(), 3);
}

TEST_F(TCallListWindowTest, ViewerStepsOverBackSidesAndStopsAtTheLastFront) {
    ASSERT_TRUE(OpenQslImageFile());
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    std::string jpeg;
    ASSERT_TRUE(SaveJpegData(picture, jpeg));
    // Front and back count as separate pictures: this card gives pictures 1 and 2, and the next
    // one, with a front only, gives picture 3.
    StoreQslScanData(QslImageFile, jpeg, jpeg, "DL1ABC", "erste");
    StoreQslScanData(QslImageFile, jpeg, "", "DL2XYZ", "");
    // Goes back from the card stored last to the first one, where the viewer then opens.
    ASSERT_TRUE(FindQslPictureOfCall(QslImageFile, "DL1ABC"));
    TshowQSL viewer(QslImageFile, true, false);
    EXPECT_TRUE(viewer.Bild.HasPicture());
    EXPECT_TRUE(viewer.btnRueckseite.Enabled());
    EXPECT_EQ(viewer.lTitel.Caption(), "DL1ABC");
    // The card does have the remark "erste", but the viewer was opened without showing it.
    EXPECT_FALSE(viewer.lBemerkung.Visible());
    // Forward goes from 1 to 3, past the back side 2; the way back further down skips it too.
    viewer.btnVor.Click();
    EXPECT_EQ(viewer.CurrentPicture(), 3);
    EXPECT_FALSE(viewer.btnRueckseite.Enabled());
    viewer.btnVor.Click();
    EXPECT_EQ(viewer.CurrentPicture(), 3);
    viewer.btnZurueck.Click();
    EXPECT_EQ(viewer.CurrentPicture(), 1);
    // The back side is reached only through this button, from its own front.
    viewer.btnRueckseite.Click();
    EXPECT_EQ(viewer.CurrentPicture(), 2);
    // Neither title nor remark: the title area goes.
    viewer.cbTitel.SetChecked(false);
    EXPECT_FALSE(viewer.panelTitel.Visible());
}

} // namespace

namespace {

TEST_F(TCallListWindowTest, TheFlagOfTheCallsEntityIsShownAndFollowsTheCall) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("DL", "DL", "Germany", "14", "28", "EU", "JO51");
    PrefixBuffer->EntityNumber = 230;
    PrefixFile->UpdateRecord();
    AddPrefixRecord("F", "F", "France", "14", "27", "EU", "JN18");
    PrefixBuffer->EntityNumber = 227;
    PrefixFile->UpdateRecord();
    ASSERT_TRUE(OpenFlagFile());
    // A flag higher than the heading row is scaled down to 28 pixels.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    QByteArray bmp;
    QBuffer out(&bmp);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&out, "BMP"));
    FlagFile->ClearRecord();
    const int32_t number = 230, length = static_cast<int32_t>(bmp.size());
    // Layout of a flag record: the entity number at byte 4, the picture's length at byte 8 and the
    // picture itself from byte 24.
    std::memcpy(FlagBuffer + 4, &number, 4);
    std::memcpy(FlagBuffer + 8, &length, 4);
    std::memcpy(FlagBuffer + 24, bmp.constData(), static_cast<size_t>(bmp.size()));
    // The length is a 16-bit value. A picture of 60 x 40 with at most 4 bytes per pixel needs 9600
    // bytes and a small header, well below its limit.
    FlagFile->SetVarRecLength(static_cast<uint16_t>(24 + length));
    FlagFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // The lookup returns the picture without the 24 bytes in front; an entity without a record
    // gives an empty result.
    EXPECT_EQ(ReadEntityFlag(230).size(), static_cast<size_t>(length));
    EXPECT_TRUE(ReadEntityFlag(227).empty());
    AddCall("DL1ABC", {});
    TEingabeCallListe window;
    window.LoadCallListEntry();
    EXPECT_EQ(window.FlagNumber(), 230);
    ASSERT_TRUE(window.FlagShown());
    EXPECT_EQ(window.imgFlag.Height(), 28);
    // The width follows the height: 60 * 28 / 40 = 42. The panel is 20 pixels wider, which gives
    // 62.
    EXPECT_EQ(window.imgFlag.Width(), 42);
    EXPECT_EQ(window.panelFlag.Width(), 62);
    // Another call: an entity without a flag picture hides the panel; no entity at all gives 0.
    window.eCLCall.SetText("F5XYZ");
    // Setting the text alone does not stand for leaving the field, so the exit event that looks up
    // the entity is raised by hand.
    window.eCLCall.OnExit(nullptr);
    // The number is known even without a picture, so FlagNumber and FlagShown have to be checked
    // separately.
    EXPECT_EQ(window.FlagNumber(), 227);
    EXPECT_FALSE(window.FlagShown());
    window.eCLCall.SetText("");
    window.eCLCall.OnExit(nullptr);
    EXPECT_EQ(window.FlagNumber(), 0);
}

TEST_F(TCallListWindowTest, SeveralChosenScansAreNamedAndTheFirstIsHandedOver) {
    QImage picture(100, 300, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    std::string jpeg;
    ASSERT_TRUE(SaveJpegData(picture, jpeg));
    for (const char* name : {"a.jpg", "b.jpg"})
        std::ofstream(Dir.Path() + name, std::ios::binary) << jpeg;
    Teinlesenscan dialog("DL1ABC");
    // The first argument chooses the side: true is the front, as FrontFile shows.
    dialog.ChooseFiles(true, {Dir.Path() + "a.jpg", Dir.Path() + "b.jpg"});
    EXPECT_EQ(dialog.FrontFile, Dir.Path() + "a.jpg");
    // Each name is followed by "; ", the last one too.
    EXPECT_EQ(dialog.lVorne.Caption(), "a.jpg; b.jpg; ");
    EXPECT_TRUE(dialog.lVorne.Visible());
    EXPECT_FALSE(dialog.imgVorne.HasPicture());
    // One file is shown as a picture: a portrait one takes the panel's height.
    dialog.ChooseFiles(true, {Dir.Path() + "b.jpg"});
    EXPECT_FALSE(dialog.lVorne.Visible());
    // The picture of 100 x 300 is halved to 50 x 150 to fit the height of 150.
    EXPECT_EQ(dialog.imgVorne.Height(), 150);
    EXPECT_EQ(dialog.imgVorne.Width(), 50);
    // The dialog asks through the responder; one that offers a single file gives that one.
    Responder.AnswerFile(Dir.Path() + "a.jpg");
    // Fills only the back side; the front file chosen above is not touched.
    dialog.btnHinten.Click();
    EXPECT_EQ(dialog.BackFile, Dir.Path() + "a.jpg");
}

TEST_F(TCallListWindowTest, TheScanDialogHandsOverOnlyAFrontFile) {
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    std::string jpeg;
    ASSERT_TRUE(SaveJpegData(picture, jpeg));
    const std::string front = Dir.Path() + "karte.jpg";
    std::ofstream(front, std::ios::binary) << jpeg;
    Teinlesenscan dialog("DL1ABC");
    // The call is handed in by the caller and cannot be edited here.
    EXPECT_FALSE(dialog.eCall.Enabled());
    dialog.btnOK.Click();
    // A result of 0 means that the dialog stays open: OK is refused as long as there is no front
    // file.
    EXPECT_EQ(dialog.ModalResult(), 0);
    dialog.ChooseFile(true, front);
    // A landscape picture takes the 150-pixel panel's width, centred.
    EXPECT_TRUE(dialog.imgVorne.HasPicture());
    EXPECT_EQ(dialog.imgVorne.Width(), 150);
    EXPECT_EQ(dialog.imgVorne.Height(), 50);
    // 300 x 100 is halved to 150 x 50, and the 100 pixels left over are shared above and below, so
    // the top is at 50.
    EXPECT_EQ(dialog.imgVorne.Top(), 50);
    // This test never writes a file of that name, and OK is refused with it as the back side.
    dialog.ChooseFile(false, Dir.Path() + "fncm.jpg");
    dialog.btnOK.Click();
    EXPECT_EQ(dialog.ModalResult(), 0);
    // Without a back file the front alone is enough, so the back side is optional.
    dialog.BackFile.clear();
    dialog.btnOK.Click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

} // namespace
