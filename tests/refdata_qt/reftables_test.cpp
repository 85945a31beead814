// The small reference tables in their pick windows: lists and limits, the entry dialogs' required
// fields, the change mark, refused duplicates, the extended search, the QSL-manager imports and the
// list print.
#include "components/kdbrowprint.h"
#include "core/progress.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/printers.h"
#include "refdata/dokedit.h"
#include "refdata/iotaedit.h"
#include "refdata/prefixedit.h"
#include "refdata/qslmanager.h"
#include "refdata/stationen.h"
#include "refdata/usstates.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/prefix_records.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// Each test gets its own opened tables with three main prefixes, DL, F and OE, and no areas,
// references, counties or stations. Record counts and list positions in the tests rest on this
// start, so another prefix added here shifts them.
class TRefTablesTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before any table is opened.
        if (HasFatalFailure()) return;
        SavedCall = OwnCall;
        SavedDxcc = OwnDxccPrefix;
        OwnDxccPrefix = "DL";
        // The window tests expect texts built on these captions, such as "DOK/Gebiet1 - Liste" and
        // "Eingabe LDK/Gebiet2", and the print test expects the short name "DOK" as the list's
        // name.
        Area1Caption = "DOK/Gebiet1";
        Area1Name = "DOK";
        Area2Caption = "LDK/Gebiet2";
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_TRUE(OpenPrefixFile());
        // The DXCC choices follow this order: item 0 is DL and item 1 is F, which the LDK entry
        // test picks by index.
        AddMain("DL", "Fed. Rep. of Germany");
        AddMain("F", "France");
        AddMain("OE", "Austria");
        ASSERT_TRUE(OpenDokFile());
        ASSERT_TRUE(OpenLdkFile());
        ASSERT_TRUE(OpenIotaFile());
        ASSERT_TRUE(OpenUsStateFile());
        ASSERT_TRUE(OpenUsCountyFile());
        ASSERT_TRUE(OpenStationFile());
    }
    void TearDown() override {
        // The tables close in the reverse order of their opening, so the prefix and setup tables
        // go last.
        CloseStationFile();
        CloseUsCountyFile();
        CloseUsStateFile();
        CloseIotaFile();
        CloseLdkFile();
        CloseDokFile();
        ClosePrefixFile();
        CloseSetup2File();
        OwnCall = SavedCall;
        OwnDxccPrefix = SavedDxcc;
        TEngineTest::TearDown();
    }
    // Adds a prefix that is its own DXCC. The class mark is set in the record buffer after the
    // add, so a second write through UpdateRecord is needed to get it into the table. A failed
    // ASSERT leaves only this helper; the caller runs on with the failure recorded.
    static void AddMain(const char* dxcc, const char* country) {
        AddPrefixRecord(dxcc, dxcc, country, "14", "28", "EU", "JO31");
        PrefixBuffer->ClassMark = 'H';
        PrefixFile->UpdateRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Writes an area record field by field at its byte offsets; area 1 is the DOK table. A short
    // string takes a length byte plus its maximum length, so the number at 4 ends before 4 + 11 =
    // 15 and the name before 15 + 256 = 271. An empty dxcc makes a record that belongs to no
    // country.
    static void AddArea(int area, const std::string& number, const std::string& name, const std::string& dxcc,
                        const std::string& remark = "") {
        // Clearing first keeps fields that are not set below from carrying over what an earlier
        // record left in the buffer.
        AreaFile(area)->ClearRecord();
        uint8_t* r = AreaBuffer(area);
        PutShortStr(r + 4, 10, number);
        PutShortStr(r + 15, 255, name);
        PutShortStr(r + 271, 255, remark);
        PutShortStr(r + 551, 6, dxcc);
        AreaFile(area)->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << number;
    }
    // Column `col` of every row of the list, trimmed.
    static std::vector<std::string> Column(TkdBrow& brow, int col) {
        std::vector<std::string> cells;
        // Data rows start at 1. Blank cells are dropped, so the result can be shorter than the
        // grid and says nothing about empty rows.
        for (int row = 1; row < brow.Grid.RowCount(); ++row) {
            const std::string cell = brow.Grid.Cells(col, row);
            if (!TrimBlanks(cell).empty()) cells.push_back(TrimBlanks(cell));
        }
        return cells;
    }
    std::string SavedCall, SavedDxcc;
};

TEST_F(TRefTablesTest, DokEditorListsItsCountryInNumberOrder) {
    // Added out of order and with three kinds of DXCC: two of DL, one of OE and one without any.
    // That lets the test tell sorting and limiting apart.
    AddArea(1, "P01", "Bonn", "DL");
    AddArea(1, "A01", "Aachen", "DL");
    AddArea(1, "W01", "Wien", "OE");
    AddArea(1, "X1", "ohne", "");
    {
        TDOKEditor editor("DL");
        ASSERT_TRUE(editor.TableOpen());
        EXPECT_EQ(editor.Caption(), "DOK/Gebiet1 - Liste");
        EXPECT_EQ(Column(editor.Brow, 1), (std::vector<std::string>{"A01", "P01"}));
        // "Name" lifts the limit: the whole table by name.
        editor.Brow.SortCombo.SetItemIndex(1);
        // All four records appear now, the one without a DXCC included; its name is stored as
        // "ohne" and shown as "Ohne".
        ApplyBrowSort(editor.Brow);
        EXPECT_EQ(Column(editor.Brow, 2), (std::vector<std::string>{"Aachen", "Bonn", "Wien", "Ohne"}));
        // The quick search behind the limit in the sort orders 3 and 4.
        EXPECT_EQ(AreaSearchKey("bo", 4, editor.DxccLimit), "DL    BO");
        EXPECT_EQ(AreaSearchKey("bo", 2, editor.DxccLimit), "BO");
        // The DXCC choice is filled from the three main prefixes, not from the two countries that
        // occur in the areas.
        EXPECT_EQ(editor.eDXCCtemp.Items().size(), 3u);
        editor.btnEndeClick(&editor.btnEnde);
        EXPECT_EQ(editor.ModalResult(), mrOk);
    }
    // An empty DXCC is not "no limit": it becomes six blanks and lists just the records without a
    // DXCC, here X1. The first editor is already gone at this point, since its block has ended.
    TDOKEditor blank("");
    EXPECT_EQ(blank.DxccLimit, "      ");
    EXPECT_EQ(Column(blank.Brow, 1), (std::vector<std::string>{"X1"}));
    blank.btnEndeClick(&blank.btnEnde);
    EXPECT_EQ(blank.PickedNumber, "X1");
}

TEST_F(TRefTablesTest, NewDokEntryNeedsNumberAndNameAndGetsTheMark) {
    TLDKEingabeQv3 dialog(1);
    EXPECT_EQ(dialog.Caption(), "DOK/Gebiet1");
    // Number and name must both hold something besides blanks; the last case alone closes the
    // dialog.
    struct TCase {
        const char* Number;
        const char* Name;
        bool Ok;
    } cases[] = {{"", "Bonn", false}, {"  ", "Bonn", false}, {"P01", " ", false}, {"P01", "Bonn", true}};
    for (const TCase& c : cases) {
        // A refused click leaves the result as it was, so it is set back before every case to keep
        // the cases independent.
        dialog.SetModalResult(mrNone);
        dialog.eNr.SetText(c.Number);
        dialog.eName.SetText(c.Name);
        dialog.BitBtn1Click(&dialog.BitBtn4);
        EXPECT_EQ(dialog.ModalResult(), c.Ok ? mrOk : mrNone) << c.Number << "/" << c.Name;
    }

    TLDKEditor editor("");
    std::string current = "DL";
    // The answer is queued before the call that opens the dialog. The function runs while the
    // dialog is up, reaches it through Active and fills it in; then the dialog ends with mrOk.
    Responder.AnswerModal(mrOk, [] {
        TLDKEingabeQv3& d = *TLDKEingabeQv3::Active;
        EXPECT_EQ(d.Caption(), "Eingabe LDK/Gebiet2");
        EXPECT_EQ(d.eDXCC.ItemIndex(), 0) << "the current DXCC is chosen";
        d.eNr.SetText("k12");
        d.eName.SetText("Kreis");
        d.eDXCC.SetItemIndex(1); // F
    });
    // The last argument goes in as the DXCC to preselect and comes back as the one chosen, so the
    // next entry can start from F instead of DL.
    ASSERT_TRUE(LdkNewRecord(editor.Brow, editor.eDXCCtemp.Items(), current));
    EXPECT_EQ(current, "F");
    // Key 3 is the DXCC filled to six characters and the number filled to eight. Finding "K12"
    // also shows that the typed "k12" was stored in capitals.
    LdkFile->ReadFind(3, "F     K12     ");
    ASSERT_EQ(DbShellStatus, 0);
    // An entry made through the dialog carries the mark 'Z'.
    EXPECT_EQ(LdkBuffer[AreaMarkOffset], 'Z');
    EXPECT_EQ(GetShortStr(LdkBuffer + AreaDxccOffset, 6), "F");

    // The same DXCC and number again: refused with a message, nothing changed.
    Responder.AnswerModal(mrOk, [] {
        TLDKEingabeQv3::Active->eNr.SetText("K12");
        TLDKEingabeQv3::Active->eName.SetText("Zweiter");
        TLDKEingabeQv3::Active->eDXCC.SetItemIndex(1);
    });
    // Two answers are waiting now: the dialog takes the first, the message about the duplicate the
    // second.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(LdkNewRecord(editor.Brow, editor.eDXCCtemp.Items(), current));
    EXPECT_EQ(Responder.Texts().back(),
              "Ein Eintrag mit diesem Schl\xFCssel ist schon vorhanden. Es wurde nichts ge\xE4ndert.");
    EXPECT_EQ(LdkFile->RecordCount(), 1);
}

TEST_F(TRefTablesTest, AreaSearchFindsSubstringsOrFuzzyBestFirst) {
    // "Rhein" stands in the remark of P01 and in the name of R02, so a hit count of two needs both
    // fields to be searched, without regard to case.
    AddArea(1, "P01", "Bonn", "DL", "am Rhein");
    AddArea(1, "R02", "Rheinbach", "DL");
    AddArea(1, "W01", "Wien", "OE");
    TLDKSucheForm form(1);
    EXPECT_EQ(form.lCaption1.Caption(), "DOK/Gebiet1 - Datenbank");
    // The start button stays off until there is a text to search for.
    EXPECT_FALSE(form.btnstart.Enabled());
    form.efuzzy.SetChecked(false);
    form.eName.SetText("rhein");
    EXPECT_TRUE(form.btnstart.Enabled());
    form.btnstartClick(&form.btnstart);
    ASSERT_EQ(form.HitRows(), 2);
    // Without the fuzzy search the match column holds seven blanks, the same width as "100%:  ".
    EXPECT_EQ(form.egrid.Cells(0, 1), "       ");
    // The count is set right-aligned in six places, five blanks and the 2; for one hit the text is
    // the singular without padding.
    EXPECT_EQ(form.lergebnis.Caption(), "     2 Eintr\xE4ge");
    // P01 was added first but stands in the second row, behind R02, which has the text in its
    // name.
    EXPECT_EQ(TrimBlanks(form.egrid.Cells(2, 2)), "P01");

    // Limited to another DXCC: nothing.
    form.eDXCC.SetItems({"DL        Germany", "OE        Austria"});
    form.ealle.SetChecked(false);
    // The handler is called by hand after the check box is set, so that the form takes over the
    // DXCC limit. The sole OE record, Wien, does not contain "rhein", which gives no hits.
    form.ealleClick(&form.ealle);
    form.eDXCC.SetItemIndex(1);
    form.btnstartClick(&form.btnstart);
    EXPECT_EQ(form.HitRows(), 0);

    form.ealle.SetChecked(true);
    form.ealleClick(&form.ealle);
    form.efuzzy.SetChecked(true);
    // One letter short of "Rheinbach" and in capitals, yet still a full match. Weaker matches may
    // follow below it, hence the check for at least one row.
    form.eName.SetText("RHEINBAC");
    form.btnstartClick(&form.btnstart);
    ASSERT_GE(form.HitRows(), 1);
    EXPECT_EQ(form.egrid.Cells(0, 1), "100%:  ");
    EXPECT_EQ(form.lergebnis.Caption(), HitCountText(form.HitRows()));
    EXPECT_EQ(HitCountText(1), "1 Eintrag");

    // Deleting the hits removes exactly the listed records.
    const int listed = form.HitRows();
    Responder.AnswerButton("&Ja");
    form.btnloeschClick(&form.btnloesch);
    EXPECT_EQ(DokFile->RecordCount(), 3 - listed);
}

TEST_F(TRefTablesTest, FuzzySwitchesAreRememberedApart) {
    {
        // The block ends the form before the stored settings are read.
        TLDKSucheForm dok(1);
        dok.efuzzy.SetChecked(true);
    }
    EXPECT_TRUE(ReadFuzzySetting(FuzzyAreaOffset));
    EXPECT_FALSE(ReadFuzzySetting(FuzzyIotaOffset));
    EXPECT_FALSE(ReadFuzzySetting(FuzzyPrefixOffset));
    TIOTASucheForm iota;
    EXPECT_FALSE(iota.efuzzy.Checked());
    // The LDK search shares its switch with the DOK search, so it opens with the fuzzy search on,
    // while the IOTA search above has its own and opens with it off.
    TLDKSucheForm ldk(2);
    EXPECT_TRUE(ldk.efuzzy.Checked());
}

TEST_F(TRefTablesTest, IotaReferencesOfFiveToSevenCharacters) {
    // The length decides here: four and eight characters are refused, five and seven accepted. The
    // number of digits after the hyphen is not fixed.
    struct TCase {
        const char* Reference;
        bool Ok;
    } cases[] = {{"EU-1", false}, {"EU-001", true}, {"EU-01", true}, {"EU-0012", true}, {"EU-00123", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(IotaEntryComplete(c.Reference, "Insel"), c.Ok) << c.Reference;
    EXPECT_FALSE(IotaEntryComplete("EU-001", " "));

    TIOTAEditor editor;
    Responder.AnswerModal(mrOk, [] {
        TIOTAEingabe::Active->eNr.SetText("eu-057");
        TIOTAEingabe::Active->eName.SetText("Fehmarn");
    });
    ASSERT_TRUE(IotaNewRecord(editor.Brow));
    // The same mark as for a new area, here at its byte offset in the IOTA record.
    EXPECT_EQ(IotaBuffer[537], 'Z');
    // Seven characters share key 1 with their first six: refused.
    Responder.AnswerModal(mrOk, [] {
        TIOTAEingabe::Active->eNr.SetText("EU-0571");
        TIOTAEingabe::Active->eName.SetText("Andere");
    });
    Responder.AnswerButton("OK");
    EXPECT_FALSE(IotaNewRecord(editor.Brow));
    EXPECT_EQ(IotaFile->RecordCount(), 1);
    // The list is put on its first record before the window closes, as the pick is the current
    // row. The typed "eu-057" comes back in capitals.
    editor.Brow.FirstPage();
    editor.btnEndeClick(&editor.btnEnde);
    EXPECT_EQ(editor.Picked, "EU-057");

    TListPrintRange range;
    // The range can be built in the order the list opens with; after the change to the name order
    // the same call refuses.
    EXPECT_TRUE(IotaPrintRange(range, editor.Brow));
    editor.Brow.SortCombo.SetItemIndex(1);
    ApplyBrowSort(editor.Brow);
    EXPECT_FALSE(IotaPrintRange(range, editor.Brow)) << "no print by name";
}

TEST_F(TRefTablesTest, StatesAndCounties) {
    // The state must have exactly two characters once surrounding blanks are removed, so " NY "
    // passes below.
    for (const char* state : {"A", "ABC", " ", ""})
        EXPECT_FALSE(UsEntryComplete(state, "NAME")) << state;
    EXPECT_TRUE(UsEntryComplete(" NY ", "NEW YORK"));
    EXPECT_FALSE(UsEntryComplete("NY", ""));

    // Stores a county at the record's byte offsets: state at 4, name at 4 + 3 = 7, code at 7 + 26
    // = 33.
    auto county = [](const char* state, const char* name, const char* code) {
        UsCountyFile->ClearRecord();
        PutShortStr(UsCountyBuffer + 4, 2, state);
        PutShortStr(UsCountyBuffer + 7, 25, name);
        PutShortStr(UsCountyBuffer + 33, 6, code);
        UsCountyFile->AddRecord();
    };
    county("MO", "ST. LOUIS", "MOSTL");
    county("MO", "BOONE", "MOBOO");
    // A county outside Missouri, which must stay hidden in both sort orders once the window is
    // limited to MO.
    county("IL", "COOK", "ILCOO");
    TUSCounties window;
    window.LimitToState("MO");
    EXPECT_EQ(Column(window.Brow, 1), (std::vector<std::string>{"BOONE", "ST. LOUIS"}));
    window.Brow.SortCombo.SetItemIndex(1);
    // Unlike the DOK list sorted by name, this list keeps its limit when the order changes: both
    // rows are still MO.
    ApplyBrowSort(window.Brow);
    EXPECT_EQ(window.Brow.GetKeyNr(), 1);
    EXPECT_EQ(Column(window.Brow, 0), (std::vector<std::string>{"MO", "MO"}));
    window.Brow.FirstPage();
    window.btnEndeClick(&window.btnEnde);
    EXPECT_EQ(window.Picked, "MOBOO") << "the code, not the name";

    // A county sharing state and the first 9 characters of its name collides.
    Responder.AnswerModal(mrOk, [] {
        TCountyEingabe& d = *TCountyEingabe::Active;
        d.eState.SetText("MO");
        d.eCounty.SetText("ST. LOUIS CITY");
        d.eKZ.SetText("MOSLC");
    });
    Responder.AnswerButton("OK");
    EXPECT_FALSE(UsCountyNewRecord(window.Brow));
    EXPECT_EQ(UsCountyFile->RecordCount(), 3);
}

TEST_F(TRefTablesTest, StationsListTrxAntennaPowerAndRefuseEmptyNumbers) {
    TStationEingabeQv3 dialog;
    // A blank counts as no number. For "1" the other fields may stay empty.
    dialog.eNr.SetText(" ");
    dialog.BitBtn1Click(&dialog.BitBtn4);
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    dialog.eNr.SetText("1");
    dialog.BitBtn1Click(&dialog.BitBtn4);
    EXPECT_EQ(dialog.ModalResult(), mrOk);

    TStationen window;
    Responder.AnswerModal(mrOk, [] {
        TStationEingabeQv3& d = *TStationEingabeQv3::Active;
        // The number is stored in capitals and right-aligned in two places: "a" becomes " A", as
        // the built row shows.
        d.eNr.SetText("a");
        d.eTRX.SetText("IC-7300");
        d.eAnt.SetText("Dipol");
        d.ePwr.SetText("100 W");
    });
    ASSERT_TRUE(StationNewRecord(window.Brow));
    RowRec row;
    // The row is built from the current record, which is the one just added; the cells are
    // separated by semicolons.
    StationBrowBuildRow(row);
    EXPECT_EQ(row.Strings[0], " A;IC-7300;Dipol;100 W;");
    Responder.AnswerModal(mrOk, [] {
        // The same number as the stored " A"; the other TRX does not make it a new station.
        TStationEingabeQv3::Active->eNr.SetText("A");
        TStationEingabeQv3::Active->eTRX.SetText("FT-817");
    });
    Responder.AnswerButton("OK");
    EXPECT_FALSE(StationNewRecord(window.Brow));
    EXPECT_EQ(StationFile->RecordCount(), 1);
    window.Brow.FirstPage();
    window.btnEndeClick(&window.btnEnde);
    // The pick comes back without the leading blank that the list row shows.
    EXPECT_EQ(window.Picked, "A");
}

TEST_F(TRefTablesTest, DokListPrintsThroughTheListPrint) {
    AddArea(1, "P01", "Bonn", "DL");
    AddArea(1, "A01", "Aachen", "DL");
    TDOKEditor editor("");
    // The list is opened again with an empty string in place of the editor's six blanks. Both DL
    // records are then expected in the print.
    ASSERT_TRUE(DokBrowOpen(editor.Brow, ""));
    editor.Brow.FirstPage();
    TListPrintRange range;
    ASSERT_TRUE(DokPrintRange(range, editor.Brow));
    EXPECT_EQ(range.ListName, "DOK");
    const std::string pdf = Dir.Path() + "dok.pdf";
    // With a file name set, the print goes into a PDF in the test's directory, which can be read
    // back as text.
    Printer().SetOutputFileName(pdf);
    {
        TListendruck window(nullptr, range.ListName, editor.Brow, range);
        // The answer for the dialog behind the print button has to be queued before the click. The
        // block then ends the print window before the PDF is read.
        Responder.AnswerModal(mrOk);
        window.btndruckClick(&window.btndruck);
    }
    // The printer is shared with other tests, so the file name is cleared before the next ASSERT
    // can leave the test.
    Printer().SetOutputFileName("");
    const std::string txt = pdf + ".txt";
    // This needs the pdftotext program on the machine; without it the command returns a value
    // other than 0 and the test stops here.
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
    std::ifstream in(txt);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Aachen"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("Bonn"), std::string::npos);
    EXPECT_LT(text.find("A01"), text.find("P01"));
}

TEST(QslManagerViaTest, CallAfterVia) {
    // "via" counts in all small or all capital letters, but not as "Via". Further blanks after it
    // are skipped, and the call runs up to the next blank.
    struct TCase {
        const char* Text;
        const char* Manager;
    } cases[] = {{"via DL1ABC tnx", "DL1ABC"}, {"QSL VIA W3HNK", "W3HNK"}, {"Via DL1ABC", ""},
                 {"direct only", ""},          {"via   F5XYZ", "F5XYZ"},   {"", ""}};
    for (const TCase& c : cases)
        EXPECT_EQ(QslManagerFromViaText(c.Text), c.Manager) << c.Text;
    // The call needs three characters without its blanks: "DL1" is enough, "D1 " has just two. The
    // manager must not be blank.
    EXPECT_TRUE(QslEntryComplete("DL1", "X"));
    EXPECT_FALSE(QslEntryComplete("D1 ", "X"));
    EXPECT_FALSE(QslEntryComplete("DL1ABC", " "));
}

// Opens the two QSL manager tables: the first takes MGR.DBF, the second the route text list.
class TQslImportTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenQslManagerFile());
        ASSERT_TRUE(OpenQslManager2File());
    }
    void TearDown() override {
        CloseQslManager2File();
        CloseQslManagerFile();
        TEngineTest::TearDown();
    }
    // A dBase file with a header of headerLength bytes and records of 47 bytes.
    std::string WriteDbf(const std::vector<std::string>& records, int headerLength = 193) {
        std::string bytes(static_cast<size_t>(headerLength), '\0');
        bytes[0] = 3;
        // The header length is stored low byte first: 193 gives C1 00, 161 gives A1 00. The record
        // count in bytes 4 to 7 stays 0, so an import that finds records cannot be going by it.
        bytes[8] = static_cast<char>(headerLength & 0xFF);
        bytes[9] = static_cast<char>(headerLength >> 8);
        bytes[10] = 47;
        for (const std::string& r : records)
            bytes += PadStr(r, 47);
        // The end mark of a dBase file behind the last record.
        bytes += '\x1A';
        const std::string name = Dir.Path() + "MGR.DBF";
        // The unnamed stream is destroyed at the end of the statement, so the file is written and
        // closed before its name is returned.
        std::ofstream(name, std::ios::binary) << bytes;
        return name;
    }
    // The flag is a blank for a live record and '*' for a deleted one. The fields add up to 1 + 1
    // + 12 + 10 + 15 = 39 bytes; WriteDbf fills them up to 47.
    static std::string Record(char flag, const std::string& call, const std::string& manager) {
        return std::string(1, flag) + " " + PadStr(call, 12) + PadStr(manager, 10) + PadStr("note", 15);
    }
};

// Keeps the last maximum and position an import reports and ignores the rest, so no real bar is
// needed.
class TCountingBar : public TProgressBarControl {
public:
    void SetMin(int32_t) override {}
    void SetMax(int32_t value) override { Max = value; }
    void SetPosition(int32_t value) override { Position = value; }
    void SetVisible(bool) override {}
    int32_t Max = 0, Position = 0;
};

TEST_F(TQslImportTest, MgrDbfSkipsDeletedRecordsButCountsThem) {
    // A record from before the import: it must be gone afterwards and come back with the copy.
    QslManagerFile->ClearRecord();
    PutShortStr(QslManagerBuffer + 4, 12, "OLD");
    QslManagerFile->AddRecord();
    // A header of another length than the usual 193: the records start where the header says.
    const std::string name = WriteDbf(
        {Record(' ', "EA8XX", "DL1ABC"), Record('*', "GONE", "X"), Record(' ', "ZS6YY", "W3HNK")}, 161);
    TCountingBar bar;
    ASSERT_TRUE(ImportMgrDbfFile(name, &bar));
    EXPECT_EQ(bar.Max, 10000);
    // The position counts all three records read, the deleted one too, while the table below gets
    // only two.
    EXPECT_EQ(bar.Position, 3);
    EXPECT_EQ(QslManagerFile->RecordCount(), 2);
    QslManagerFile->ReadFind(1, PadStr("EA8XX", 12));
    ASSERT_EQ(DbShellStatus, 0);
    // The manager is stored with its trailing blanks, so the expected text is padded to ten as
    // well.
    EXPECT_EQ(GetShortStr(QslManagerBuffer + 17, 10), PadStr("DL1ABC", 10));
    EXPECT_TRUE(OsFileExists(Dir.Path() + "QVQSLM.DA0"));

    // What a failed read falls back to: the list as it was before the import.
    RestoreCopy(QslManagerFile, "QVQSLM");
    EXPECT_EQ(QslManagerFile->RecordCount(), 1);
    QslManagerFile->ReadFind(1, PadStr("OLD", 12));
    EXPECT_EQ(DbShellStatus, 0);
}

TEST_F(TQslImportTest, UnreadableMgrDbfLeavesTheListAlone) {
    QslManagerFile->ClearRecord();
    PutShortStr(QslManagerBuffer + 4, 12, "KEEP");
    QslManagerFile->AddRecord();
    const std::string name = Dir.Path() + "MGR.DBF";
    std::ofstream(name, std::ios::binary) << "short";
    // Each failing import shows a message, so an answer is queued before each call. Five bytes are
    // too short to hold even the header length.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(ImportMgrDbfFile(name, nullptr));
    Responder.AnswerButton("OK");
    EXPECT_FALSE(ImportMgrDbfFile(Dir.Path() + "missing.dbf", nullptr));
    // The message names MGR.DBF whatever path was given. The text is split because the letters
    // "ff" would otherwise be read as part of the hexadecimal escape.
    EXPECT_EQ(Responder.Texts().back(), "Kann Datei MGR.DBF nicht \xF6"
                                        "ffnen!");
    EXPECT_EQ(QslManagerFile->RecordCount(), 1);
}

TEST_F(TQslImportTest, RouteTextList) {
    const std::string name = Dir.Path() + "routes.txt";
    // The call fills the first 12 characters and the route text follows. Binary mode keeps the
    // line ends as written.
    std::ofstream(name, std::ios::binary) << "EA8XX       via DL1ABC tnx\r\n\r\nZS6YY       direct\r\n";
    ASSERT_TRUE(ImportQslRouteTextFile(name, nullptr));
    EXPECT_EQ(QslManager2File->RecordCount(), 3) << "the empty line adds an empty record";
    QslManager2File->ReadFind(1, PadStr("EA8XX", 12));
    ASSERT_EQ(DbShellStatus, 0);
    // Without an argument the text comes from the current record, so the ReadFind above has to
    // come first.
    EXPECT_EQ(QslManagerFromViaText(), "DL1ABC");
}

TEST(MaintainerModeTest, OffUntilTheOperatorSetsAMaintainerCall) {
    const std::string saved = OwnCall;
    ASSERT_TRUE(MaintainerCallsign.empty()) << "no built-in maintainer call";
    // An empty own call equals the empty maintainer call, yet it must not switch the mode on.
    for (const char* call : {"", "Q0QVMNT", "DL1ABC"}) {
        OwnCall = call;
        EXPECT_FALSE(IsMaintainerMode()) << call;
    }
    // The own call is still "DL1ABC" from the last round of the loop, so the two now agree.
    MaintainerCallsign = "DL1ABC";
    EXPECT_TRUE(IsMaintainerMode());
    // Both are globals shared with other tests. The checks since the first change are EXPECTs,
    // which go on after a failure, so these lines are reached.
    MaintainerCallsign.clear();
    OwnCall = saved;
}

TEST(PrefixFieldsTest, StoreRules) {
    TPrefixRecord entry{};
    // An old zone in the record, to be overwritten by the first store and emptied by the last.
    PutShortStr(entry.CqZone, 2, "14");
    TPrefixFields f;
    f.Prefix = "DLXXXXX";
    f.Cq = "14";
    f.Itu = "28";
    f.Cont = "EU";
    f.Land = "Germany";
    f.Loc = "JO31";
    f.Inoff = "j";
    // Three kinds of date text: an empty one is stored as 0, a readable one as a number above 1,
    // an unreadable one as -1.
    f.ZeitSeit = "";
    f.ZeitBis = "31.12.2099";
    f.Dxcc3Bis = "kein Datum";
    StorePrefixFields(f, entry);
    EXPECT_EQ(GetShortStr(entry.Prefix, 6), "DLXXXX");
    const int32_t from = entry.ValidFrom, until = entry.ValidUntil, second = entry.SecondPreviousUntil;
    EXPECT_EQ(entry.Unofficial, 255);
    EXPECT_EQ(from, 0);
    EXPECT_GT(until, 1);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(PrefixFieldsOf(entry).ZeitSeit, "");
    // "j" above stored 255 for yes; these texts, the unknown "x" included, all store 0.
    for (const char* text : {"N", "", "x"}) {
        f.Inoff = text;
        StorePrefixFields(f, entry);
        EXPECT_EQ(entry.Unofficial, 0) << text;
    }
    // With a reference to another prefix in Wie, the entry's own zones, continent, country and
    // locator are stored empty, although the fields still hold "14", "28" and the others.
    f.Wie = "DL";
    StorePrefixFields(f, entry);
    EXPECT_EQ(GetShortStr(entry.CqZone, 2), "");
    EXPECT_EQ(GetShortStr(entry.ItuZone, 2), "");
    EXPECT_EQ(GetShortStr(entry.Continent, 2), "");
    EXPECT_EQ(GetShortStr(entry.CountryName, 30), "");
    EXPECT_EQ(GetShortStr(entry.Locator, 6), "");
}

TEST_F(TRefTablesTest, PrefixDeleteAsksAndSearchFindsGermanNames) {
    TPrefixEditor editor(1, "");
    ASSERT_TRUE(editor.TableOpen());
    editor.Brow.FirstPage();
    // The answer is No, so the question must appear and all three prefixes must remain.
    Responder.AnswerButton("&Nein");
    PrefixBrowDeleteEntry(editor.Brow);
    EXPECT_EQ(Responder.Texts().back(), "Prefix DL l\xF6schen?");
    EXPECT_EQ(PrefixFile->RecordCount(), 3);

    TPrefixSucheForm form;
    form.efuzzy.SetChecked(false);
    // The stored country is "Fed. Rep. of Germany", so this hit has to come from a German name
    // known besides the record. The same goes for "Austria" and "sterreich", which leaves out the
    // umlaut at the front.
    form.eName.SetText("deutsch");
    form.btnstartClick(&form.btnstart);
    ASSERT_GE(form.HitRows(), 1);
    EXPECT_EQ(TrimBlanks(form.egrid.Cells(2, 1)), "DL");
    form.eName.SetText("sterreich");
    form.btnstartClick(&form.btnstart);
    ASSERT_EQ(form.HitRows(), 1);
    EXPECT_EQ(TrimBlanks(form.egrid.Cells(1, 1)), "OE");
}

} // namespace
