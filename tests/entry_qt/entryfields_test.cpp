// The field routines of the entry window: controls into the record and back, the checks on leaving
// the fields, the logbook's field switches and presets, and the fonts.
#include "tests/entry_qt/entry_window_fixture.h"

#include "components/tagfields.h"
#include "datafiles/real48.h"
#include "entry/calllist.h"
#include "entry/callnotes.h"

#include <cstring>
#include <vector>

namespace {

// Drives the entry window's field code without a user: a test puts text into controls or values
// into the record, triggers one step, and compares controls and record afterwards.
// TakeFieldsIntoRecord moves controls to the record, ShowRecordInFields goes the other way, and
// Leave runs the exit handler, which also does closing steps that affect other fields. Logbook
// switches are poked into the project record by byte offset. Many tests loop over a table on one
// window, so each row has to reset what the previous row left behind.
class TEntryFieldsTest : public TEntryWindowTest {
protected:
    TLogEingabeZX& W() { return *Window; }
    std::string Field(TQsoFieldNo field) { return Window->GetEntryField(field); }
    // Changes the record in memory without storing it. Some switches are read at each field exit
    // and work at once; those that enable or disable fields need ApplyLogPresets or a new window.
    static void SetSwitch(size_t offset, bool on) { Proj()[offset] = on ? 255 : 0; }
    // Leaves a field: the exit handler with the field as sender.
    void Leave(TObject& field) { Window->Post_Edit(&field); }
    static void AddStation(const std::string& code, const std::string& trx, const std::string& antenna,
                           const std::string& power, const std::string& remark) {
        StationFile->ClearRecord();
        // Each string takes one length byte plus its capacity, which gives the offsets: 7 + 1 +
        // 255 = 263, then 519 and 775.
        PutShortStr(StationBuffer + 4, 2, code);
        PutShortStr(StationBuffer + 7, 255, power);
        PutShortStr(StationBuffer + 263, 255, antenna);
        PutShortStr(StationBuffer + 519, 255, trx);
        PutShortStr(StationBuffer + 775, 255, remark);
        StationFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Sets the mode as the program would, without the field completing it from the pick list.
    void SetMode(const std::string& mode) {
        // The list is taken away while the text is set and put back afterwards, so later steps
        // find the field as before.
        const auto* list = Window->eMode.CompletionList;
        Window->eMode.CompletionList = nullptr;
        Window->eMode.SetText(mode);
        Window->eMode.CompletionList = list;
    }
};

TEST_F(TEntryFieldsTest, TakeFieldsIntoRecordNormalisesTheControls) {
    Create();
    // Each row names a control, the text typed into it, the record field it feeds and the stored
    // form. Blank and hyphen in the call both become slashes, the decimal comma becomes a point
    // with seven decimals, 930 gets a leading zero and a colon, and 0503 takes its year from the
    // fixed clock.
    struct {
        TkdEdit TLogEingabeZX::*Edit;
        const char* Typed;
        TQsoFieldNo Field;
        const char* Stored;
    } cases[] = {
        {&TLogEingabeZX::ecall, "EA8 DL1ABC-P", 2, "EA8/DL1ABC/P"},
        {&TLogEingabeZX::edok, " B 3 6 ", 7, "B36"},
        {&TLogEingabeZX::eQSLw, "j", 13, "j"},
        {&TLogEingabeZX::eqslr, " ", 12, ""},
        {&TLogEingabeZX::efreq1, "14,074", 18, "14.0740000"},
        {&TLogEingabeZX::eutcf, "930", 28, "09:30"},
        {&TLogEingabeZX::edate, "0503", 1, "05.03.2026"},
        {&TLogEingabeZX::eDXCC, "EA8", 3, "EA8"},
        {&TLogEingabeZX::eqslvia, "DL9XX", 36, "DL9XX"},
    };
    // All controls are filled before the single transfer, so the rows are also checked for not
    // disturbing each other.
    for (const auto& c : cases)
        (W().*c.Edit).SetText(c.Typed);
    W().TakeFieldsIntoRecord();
    for (const auto& c : cases)
        EXPECT_EQ(Field(c.Field), c.Stored) << c.Typed;
}

TEST_F(TEntryFieldsTest, StationPagePowerDecidesAndATypedFieldPowerIsNotLost) {
    Create();
    // Showing the record gives both power boxes the same starting value, 100. Both are then
    // changed, and the one on the station page, 750, wins over 50.
    W().SetEntryField(32, "100");
    W().ShowRecordInFields();
    W().epwr.SetText("50");
    W().eMyPWR.SetText("750");
    W().TakeFieldsIntoRecord();
    EXPECT_EQ(Field(32), "750");
    // Only epwr changed: its value is kept and shown on the page too.
    W().ShowRecordInFields();
    // Here the page still shows 750 from the last display, so the unchanged box must not overwrite
    // the 5 typed in the other one.
    W().epwr.SetText("5");
    W().TakeFieldsIntoRecord();
    EXPECT_EQ(Field(32), "5");
    // Taking the fields twice (a command after a field exit) keeps it.
    W().TakeFieldsIntoRecord();
    EXPECT_EQ(Field(32), "5");
    W().ShowRecordInFields();
    EXPECT_EQ(W().eMyPWR.Text(), "5");
}

TEST_F(TEntryFieldsTest, CallListTagsTakenFromTheEntry) {
    Create();
    // The list record is kept under the base call, so DL2ABC/P updates DL2ABC. That portable call
    // stores the name but no locator, while the DN and DL0 calls store the locator but no name.
    struct {
        const char* Call;
        const char* Base;
        const char* NameTag;
        const char* LocatorTag;
    } cases[] = {
        {"DL1ABC", "DL1ABC", "Hans", "JO62MM"},
        {"DL2ABC/P", "DL2ABC", "Hans", ""},
        {"DN1AA", "DN1AA", "", "JO62MM"},
        {"DL0XYZ", "DL0XYZ", "", "JO62MM"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadOrAddCallListRecord(c.Base));
        // An old name is planted first, so an empty result proves that the tag was cleared and not
        // merely left unset.
        ListExtraFieldPut(4, "Alt");
        W().ecall.SetText(c.Call);
        W().ename.SetText("Hans");
        W().eloc.SetText("JO62MM");
        W().edok.SetText("A01");
        W().edig.SetText("1234");
        W().ecallrem.SetText("netter OM");
        W().TakeFieldsIntoRecord();
        EXPECT_EQ(ListExtraField(4), std::string(c.NameTag).empty() ? "" : c.NameTag) << c.Call;
        EXPECT_EQ(ListExtraField(7), c.LocatorTag) << c.Call;
        EXPECT_EQ(ListExtraField(6), "A01") << c.Call;
        EXPECT_EQ(ListExtraField(1), "1234") << c.Call;
        EXPECT_EQ(ListExtraField(17), "netter OM") << c.Call;
    }
}

TEST_F(TEntryFieldsTest, RecordShownAndTakenBackUnchanged) {
    // Set before the window is built and reset at the end, because the option is global. The
    // checks in between do not abort the test, so the reset is reached.
    SlashedZeroOption = true;
    Create();
    // Several values contain a zero, such as EU005, SPEC0 and 0K, so a slashed zero left over from
    // the display would show up in the comparison.
    const std::pair<TQsoFieldNo, const char*> fields[] = {
        {2, "DL0ABC"},  {1, "05.03.2024"}, {28, "12:34"},   {37, "12:40"}, {16, "SSB"},        {30, "59"},
        {31, "57"},     {20, "Berlin"},    {19, "Hans"},    {6, "JO62MM"}, {18, "14.2000000"}, {7, "B36"},
        {69, "HH"},     {60, "L1"},        {65, "L6"},      {10, "EU005"}, {38, "SPEC0"},      {29, "tnx 0K"},
        {13, "j"},      {12, "n"},         {8, "NY"},       {35, "AO7"},   {32, "100"},        {9, "KINGS"},
        {42, "JO40AA"}, {33, "Dipol"},     {34, "IC-7300"}, {3, "K"},      {5, "NA"},          {4, "05"},
        {21, "08"},     {36, "W1AW"},
    };
    for (const auto& [field, value] : fields)
        W().SetEntryField(field, value);
    W().ShowRecordInFields();
    // The literal is split because A, B and C are hex digits and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(W().ecall.Text(), "DL\xD8"
                                "ABC"); // shown with the slashed zero
    EXPECT_EQ(W().eQSLw.Text(), "j");
    EXPECT_EQ(W().eutcf.Text(), "12:34");
    // The record is emptied after it was shown, so whatever the last loop finds can have come from
    // the controls alone.
    for (const auto& [field, value] : fields)
        W().SetEntryField(field, "");
    W().TakeFieldsIntoRecord();
    for (const auto& [field, value] : fields)
        EXPECT_EQ(Field(field), value) << int(field);
    SlashedZeroOption = false;
}

TEST_F(TEntryFieldsTest, CallRemarkAndBirthDateFromTheCallRecords) {
    Create();
    // Two-digit years are completed against the clock's year 2026: 45 gives 1945, 07 and 7 give
    // 2007. A year in the list replaces the year of the list date, so 12.06.2019 with 47 shows
    // 12.06.1947. With nothing in the list, the call data record supplies the date or the year.
    struct {
        const char* ListDate;
        const char* ListYear;
        const char* DataDate;
        const char* DataYear;
        const char* Shown;
    } cases[] = {
        {"", "45", "", "", "1945"},
        {"", "07", "", "", "2007"},
        {"", "7", "", "", "2007"},
        {"", "", "", "1952", "1952"},
        {"", "", "03.04.1961", "", "03.04.1961"},
        {"12.06.2019", "47", "", "", "12.06.1947"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ReadOrAddCallListRecord("DL1ABC"));
        ListExtraFieldPut(18, c.ListDate);
        ListExtraFieldPut(21, c.ListYear);
        CallDataFile->ClearRecord();
        ExtraFieldPut(11, c.DataDate);
        ExtraFieldPut(14, c.DataYear);
        W().ShowRecordInFields();
        EXPECT_EQ(W().eBirth.Text(), c.Shown) << c.ListYear << c.DataYear << c.ListDate << c.DataDate;
    }
    // A remark from a DOS list: shown and kept with Windows umlauts.
    ListExtraFieldPut(17, "M\x81ller aus K\x94ln");
    // Showing the record also writes the converted remark back to the list record; no transfer
    // from the controls is needed for that.
    W().ShowRecordInFields();
    EXPECT_EQ(W().ecallrem.Text(), "M\xFCller aus K\xF6ln");
    EXPECT_EQ(ListExtraField(17), "M\xFCller aus K\xF6ln");
}

TEST_F(TEntryFieldsTest, ReportOfThreeCharactersMeansCw) {
    Create();
    // Three characters in either report give CW. Two characters give SSB when the switch is on and
    // leave the mode empty when it is off. A mode that is already set, here FM, is not replaced.
    struct {
        TkdEdit TLogEingabeZX::*Edit;
        const char* Report;
        bool TwoCharsSsb;
        const char* ModeBefore;
        const char* Mode;
    } cases[] = {
        {&TLogEingabeZX::ersts, "599", false, "", "CW"},   {&TLogEingabeZX::erstr, "579", false, "", "CW"},
        {&TLogEingabeZX::ersts, "59", false, "", ""},      {&TLogEingabeZX::erstr, "59", true, "", "SSB"},
        {&TLogEingabeZX::ersts, "599", false, "FM", "FM"},
    };
    for (const auto& c : cases) {
        SetSwitch(4236, c.TwoCharsSsb);
        // Both reports are emptied, so a three-character report of an earlier row cannot decide
        // this one.
        W().ersts.SetText("");
        W().erstr.SetText("");
        (W().*c.Edit).SetText(c.Report);
        SetMode(c.ModeBefore);
        Leave(W().*c.Edit);
        EXPECT_EQ(Field(16), c.Mode) << c.Report;
        EXPECT_EQ(W().eMode.Text(), c.Mode) << c.Report;
    }
}

TEST_F(TEntryFieldsTest, FrequencyGivesTheModeOfTheBandPlan) {
    // The switch is turned off further down with the same window, which shows that it is read at
    // the field exit and not just at creation.
    SetSwitch(4234, true);
    Create();
    const std::pair<const char*, const char*> cases[] = {
        {"14.07", "RTTY"},  {"14.2", "SSB"}, {"14.05", "CW"},
        {"10.145", "RTTY"}, {"21.13", "CW"}, {"3,7", "SSB"},
    };
    for (const auto& [typed, mode] : cases) {
        // The mode is derived only while it is empty, so the result of the previous row has to go
        // first.
        SetMode("");
        W().efreq1.SetText(typed);
        Leave(W().efreq1);
        EXPECT_EQ(W().eMode.Text(), mode) << typed;
    }
    // A mode set already, or the switch off, leaves the mode.
    SetMode("FM");
    W().efreq1.SetText("14.07");
    Leave(W().efreq1);
    EXPECT_EQ(Field(16), "FM");
    SetSwitch(4234, false);
    SetMode("");
    Leave(W().efreq1);
    EXPECT_EQ(Field(16), "");
    EXPECT_TRUE(Responder.Texts().empty());
}

TEST_F(TEntryFieldsTest, FrequencyOutsideTheBandsIsReportedWithTheCheckSwitch) {
    Create();
    W().ecall.SetText("DL1ABC"); // without a call the presets would empty the frequency again
    W().efreq1.SetText("14.5");
    Leave(W().efreq1);
    EXPECT_TRUE(Responder.Texts().empty());
    SetSwitch(4235, true);
    // The answer is prepared before the exit, because the message appears while the exit handler
    // is running.
    Responder.AnswerButton("OK");
    Leave(W().efreq1);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0], "Frequenz au\xDF"
                                    "erhalb Radioamateurband");
    EXPECT_EQ(Field(18), "14.5000000"); // the frequency stays
    // The receive frequency is checked the same way.
    Responder.AnswerButton("OK");
    W().efreq2.SetText("7.5");
    Leave(W().efreq2);
    // The list of messages grows over the whole test, so this counts the first report as well.
    EXPECT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Field(41), "7.5000000");
}

TEST_F(TEntryFieldsTest, BandFieldLayoutKeepsTheReceiveFrequency) {
    // Set before Create, so the window is built with this layout.
    Proj()[4226] = 1; // the layout whose second frequency field holds the band
    Create();
    W().SetEntryField(2, "DL1ABC");
    W().SetEntryField(18, "14.0740000");
    W().SetEntryField(41, "14.1000000");
    W().ShowRecordInFields();
    // The box shows the band of 14.074 and not the stored 14.1. Taking the fields must therefore
    // skip it, or the text 20 m would end up in the receive frequency; the later field exit has to
    // keep to the same rule.
    ASSERT_EQ(W().efreq2.Text(), "20 m");
    W().TakeFieldsIntoRecord();
    EXPECT_EQ(Field(41), "14.1000000");
    Leave(W().ename);
    EXPECT_EQ(Field(41), "14.1000000");
    EXPECT_EQ(Field(18), "14.0740000");
}

TEST_F(TEntryFieldsTest, LocatorCorrectedWhenLeft) {
    Create();
    // Confused zeros and letters O are corrected by position: letters in places 1, 2, 5 and 6,
    // digits in 3 and 4. So 0O0O00 becomes OO00OO, and the eight-character JO62MM12 is shortened
    // to six.
    const std::pair<const char*, const char*> cases[] = {
        {"J062MM", "JO62MM"}, {"JO6OMM", "JO60MM"}, {"0O0O00", "OO00OO"}, {"JO62MM12", "JO62MM"}, {"", ""},
    };
    for (const auto& [typed, corrected] : cases) {
        W().eloc.SetText(typed);
        Leave(W().eloc);
        EXPECT_EQ(Field(6), corrected) << typed;
        EXPECT_EQ(W().eloc.Text(), corrected) << typed;
    }
}

TEST_F(TEntryFieldsTest, StateAndCountyOnlyForUsEntities) {
    Create();
    struct {
        const char* Dxcc;
        bool Kept;
    } cases[] = {{"VE", false}, {"KL7", true}, {"K", true}, {"", false}};
    for (const auto& c : cases) {
        W().ecall.SetText("W1AW");
        W().eDXCC.SetText(c.Dxcc);
        // A row with another entity disables both fields, so they are enabled again before each
        // row.
        W().estate.SetEnabled(true);
        W().eCounty.SetEnabled(true);
        W().estate.SetText("AK");
        W().eCounty.SetText("NOME");
        // Leaving the name is enough, since the entity check belongs to the closing steps of a
        // field exit and not to the state field itself.
        Leave(W().ename);
        EXPECT_EQ(Field(8), c.Kept ? "AK" : "") << c.Dxcc;
        EXPECT_EQ(Field(9), c.Kept ? "NOME" : "") << c.Dxcc;
        EXPECT_EQ(W().estate.Enabled(), c.Kept) << c.Dxcc;
        EXPECT_EQ(W().eCounty.Enabled(), c.Kept) << c.Dxcc;
        EXPECT_EQ(W().btnHolestate.Visible(), c.Kept) << c.Dxcc;
    }
}

TEST_F(TEntryFieldsTest, StateFieldOfAnotherEntityStaysUsableWhenItHoldsAValue) {
    Create();
    W().SetEntryField(2, "VE3ABC");
    W().SetEntryField(3, "VE");
    // A value already in the record keeps the field usable although VE has no use for it; once the
    // value is emptied, the field and its label are disabled.
    W().SetEntryField(8, "ON");
    W().ShowRecordInFields();
    EXPECT_TRUE(W().estate.Enabled());
    W().SetEntryField(8, "");
    W().ShowRecordInFields();
    EXPECT_FALSE(W().estate.Enabled());
    EXPECT_FALSE(W().lstate.Enabled());
    // Switched off, even a US entity gets no state.
    SetSwitch(3613, true);
    W().SetEntryField(3, "K");
    W().ShowRecordInFields();
    EXPECT_FALSE(W().estate.Enabled());
}

TEST_F(TEntryFieldsTest, StartTimeGivesTheEndTimeOfTheDuration) {
    Create();
    W().ecall.SetText("DL1ABC");
    // The duration is in minutes and the sum wraps at midnight: 23:58 plus 5 gives 00:03, and
    // 10:00 plus 98 gives 11:38. Durations 0 and 99 give no end time, and neither does a start of
    // 00:00.
    struct {
        uint8_t Duration;
        const char* Start;
        const char* End;
    } cases[] = {
        {5, "23:58", "00:03"}, {98, "10:00", "11:38"}, {5, "00:00", ""}, {99, "10:00", ""}, {0, "10:00", ""},
    };
    for (const auto& c : cases) {
        Proj()[3535] = c.Duration;
        // Emptied for each row, so an end time from the row before cannot pass for a result.
        W().eutct.SetText("");
        W().eutcf.SetText(c.Start);
        Leave(W().eutcf);
        EXPECT_EQ(W().eutct.Text(), c.End) << int(c.Duration) << " " << c.Start;
    }
}

TEST_F(TEntryFieldsTest, DateChangeResolvesTheEntityOncePerChange) {
    Create();
    W().ecall.SetText("OK1ABC");
    // The DXCC fixed by hand, as the operator fixes it.
    auto fixDxcc = [&](const char* dxcc) {
        W().eDXCC.SetText(dxcc);
        Leave(W().eDXCC);
        ASSERT_EQ(Field(22), "\x01");
    };
    fixDxcc("OK");
    // A changed date resolves the entity anew, which drops the manual mark, and the date is
    // remembered. The second exit finds the same date remembered and leaves the mark alone.
    W().edate.SetText("01.06.2020");
    Leave(W().edate);
    EXPECT_EQ(W().State.RememberedDate, EncodeDayNumber(1, 6, 2020));
    EXPECT_EQ(Field(22), ""); // no longer fixed by hand
    // Left again unchanged: nothing is resolved, so a DXCC fixed meanwhile stays fixed.
    fixDxcc("DL");
    Leave(W().edate);
    EXPECT_EQ(Field(22), "\x01");
}

TEST_F(TEntryFieldsTest, DxccTypedByHandTakesTheEntityOrIsReported) {
    Create();
    W().ecall.SetText("OK1ABC");
    W().eDXCC.SetText("OK");
    Leave(W().eDXCC);
    EXPECT_EQ(Field(22), "\x01");
    // These values come from the OK prefix record that the fixture adds.
    EXPECT_EQ(Field(4), "15");
    EXPECT_EQ(Field(21), "28");
    EXPECT_EQ(Field(5), "EU");
    EXPECT_EQ(Field(49), "JO70");
    EXPECT_FALSE(W().eLand.Text().empty());
    EXPECT_EQ(W().eWAZ.Text(), "15");

    Responder.AnswerButton("OK");
    // No prefix record has this entity, so the message appears and the manual mark is removed.
    W().eDXCC.SetText("XX");
    Leave(W().eDXCC);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"DXCC nicht in Pr\xE4"
                                                          "fixdatei!"});
    EXPECT_EQ(Field(22), "");
    EXPECT_EQ(Field(4), "15"); // the entity fields keep their values

    // Passing through the box without typing asks nothing.
    Leave(W().eDXCC);
    W().eDXCC.SetText("");
    W().SetEntryField(3, "");
    // Neither the unchanged XX nor an empty box raises a second message, so the count stays at
    // one.
    Leave(W().eDXCC);
    EXPECT_EQ(Responder.Texts().size(), 1u);
}

TEST_F(TEntryFieldsTest, StationCodeTakesTheOwnEquipment) {
    // Two stations that differ in every field, so a value taken from the wrong one is noticed.
    AddStation("A1", "IC-7300", "Dipol", "100", "Heimstation");
    AddStation("B2", "FT-817", "Vertikal", "5", "portabel");
    Create();
    W().ecall.SetText("DL1ABC");
    W().estn.SetText("B2");
    Leave(W().estn);
    EXPECT_EQ(Field(34), "FT-817");
    EXPECT_EQ(Field(33), "Vertikal");
    EXPECT_EQ(Field(32), "5");
    EXPECT_EQ(W().eMyTRX.Text(), "FT-817");
    EXPECT_EQ(W().epwr.Text(), "5");
    EXPECT_EQ(W().eMyStnBem.Text(), "portabel");
    // An unknown code changes nothing.
    W().estn.SetText("Z9");
    Leave(W().estn);
    EXPECT_EQ(Field(34), "FT-817");

    // Without a code, the station whose equipment the entry shows is found.
    W().estn.SetText("");
    // The three values match station A1. The first exit finds its code from them, and the second
    // one, now with a code, fetches the remark.
    W().eMyTRX.SetText("IC-7300");
    W().eMyAnt.SetText("Dipol");
    W().eMyPWR.SetText("100");
    Leave(W().ename);
    EXPECT_EQ(W().State.StationCode, "A1");
    EXPECT_EQ(W().estn.Text(), "A1");
    Leave(W().ename); // the station's remark comes with its code
    EXPECT_EQ(W().eMyStnBem.Text(), "Heimstation");
}

TEST_F(TEntryFieldsTest, StateKeepsOnlyACountyOfThatState) {
    Create();
    // NOME is stored as a county of AK and no county of WA is added, so changing the state to WA
    // must clear it.
    UsCountyFile->ClearRecord();
    PutShortStr(UsCountyBuffer + 4, 2, "AK");
    PutShortStr(UsCountyBuffer + 7, 25, "NOME");
    PutShortStr(UsCountyBuffer + 33, 6, "AKNOM");
    UsCountyFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    W().ecall.SetText("KL7ABC");
    W().eDXCC.SetText("KL7");
    W().estate.SetText("AK");
    W().eCounty.SetText("NOME");
    Leave(W().estate);
    EXPECT_EQ(Field(9), "NOME");
    W().estate.SetText("WA");
    Leave(W().estate);
    EXPECT_EQ(Field(9), "");
}

TEST_F(TEntryFieldsTest, LeavingTheCallUnchangedEndsAtOnce) {
    Create();
    // Makes the call count as looked up already. Its exit then returns early, and NY stays
    // although VE would normally lose it; leaving the name runs the closing steps and clears it.
    W().State.LastLookedUpCall = "W1AW";
    W().ecall.SetText("W1AW");
    W().eDXCC.SetText("VE");
    W().estate.SetText("NY");
    Leave(W().ecall);
    EXPECT_EQ(Field(8), "NY"); // no closing steps either
    Leave(W().ename);
    EXPECT_EQ(Field(8), "");
}

TEST_F(TEntryFieldsTest, LeftFieldLosesItsHighlightAndSidePanelsFollow) {
    Create();
    // Stands in for the highlight of a field with the focus; the exit brings back the normal label
    // colour.
    W().lname.Font().SetColor(clRed);
    Leave(W().ename);
    EXPECT_EQ(W().lname.Font().Color(), clNavy);

    // Static, so the hooks can be lambdas without captures. The separate assignment resets it if
    // the test is run again in the same process.
    static int refreshes = 0;
    refreshes = 0;
    TLogEingabeZX::FlagPanelHook = [](TLogEingabeZX&) { ++refreshes; };
    TLogEingabeZX::MapPanelHook = [](TLogEingabeZX&) { ++refreshes; };
    W().UpdateSidePanels(true);
    EXPECT_EQ(refreshes, 2);
    // A window that is closing must not call the panel hooks any more, so the count stays at two.
    W().State.Closing = true;
    W().UpdateSidePanels(true);
    EXPECT_EQ(refreshes, 2);
    // The hooks are static members and would otherwise stay set for the windows of later tests.
    TLogEingabeZX::FlagPanelHook = nullptr;
    TLogEingabeZX::MapPanelHook = nullptr;
}

TEST_F(TEntryFieldsTest, NewEntryStartsWithKeptPresetOrNoMode) {
    PutShortStr(Proj() + 3308, 6, "SSB");
    Create();
    ClearQsoBackup();
    // The backup buffer plays the previous QSO, from which kept values are taken.
    PutQsoEntry(QsoBackupBuffer, 16, "FM");
    PutQsoEntry(QsoBackupBuffer, 30, "57");
    // With keeping on, the previous mode FM is used, otherwise the logbook's preset SSB. In net
    // list mode the field stays empty in both cases.
    struct {
        bool KeepMode;
        bool NetList;
        const char* Mode;
    } cases[] = {
        {true, false, "FM"},
        {false, false, "SSB"},
        {true, true, ""},
        {false, true, ""},
    };
    for (const auto& c : cases) {
        SetSwitch(3599, c.KeepMode);
        W().comboUnten.SetItemIndex(c.NetList ? 6 : 0);
        ASSERT_EQ(W().NetListMode(), c.NetList);
        W().LoadEntry(false, false);
        EXPECT_EQ(W().eMode.Text(), c.Mode) << c.KeepMode << c.NetList;
    }
    // Once a call is typed the presets are left alone.
    W().comboUnten.SetItemIndex(0);
    W().ecall.SetText("DL1ABC");
    SetMode("CW");
    Leave(W().ename);
    EXPECT_EQ(W().eMode.Text(), "CW");
}

TEST_F(TEntryFieldsTest, PresetFrequencyZeroLeavesTheFrequencyEmpty) {
    Create();
    // A preset of 0 means none. When the frequency is kept, the previous QSO decides alone: 7.03
    // replaces the preset 14.074, and without a previous frequency the field is empty instead of
    // falling back to the preset.
    struct {
        double Preset;
        bool KeepFrequency;
        const char* Previous;
        double Shown; // 0: empty
    } cases[] = {
        {0, false, "", 0},
        {14.074, false, "", 14.074},
        {14.074, true, "7.0300000", 7.03},
        {14.074, true, "", 0},
    };
    for (const auto& c : cases) {
        DoubleToReal48(c.Preset, Proj() + 3289);
        SetSwitch(3597, c.KeepFrequency);
        ClearQsoBackup();
        if (*c.Previous) PutQsoEntry(QsoBackupBuffer, 18, c.Previous);
        // Leftover text, so an empty field afterwards proves that loading cleared it.
        W().efreq1.SetText("3.5");
        W().LoadEntry(false, false);
        double shown = 0;
        W().efreq1.GetValue(shown);
        // The preset passes through a six-byte real with less precision than a double, so an exact
        // comparison could fail.
        EXPECT_NEAR(shown, c.Shown, 1e-6) << c.Preset << " " << c.Previous;
        EXPECT_EQ(W().efreq1.Text().empty(), c.Shown == 0) << c.Preset << " " << c.Previous;
    }
}

TEST_F(TEntryFieldsTest, OffSwitchesDisableFieldAndLabel) {
    // On means that the field is switched off. Both are set before Create, which applies them
    // while building the window; the change made later takes effect through ApplyLogPresets.
    SetSwitch(3574, true); // name
    SetSwitch(3586, true); // IOTA
    Create();
    EXPECT_FALSE(W().ename.Enabled());
    EXPECT_FALSE(W().lname.Enabled());
    EXPECT_FALSE(W().eiotanr.Enabled());
    EXPECT_FALSE(W().btnHoleIOTA.Visible());
    EXPECT_TRUE(W().eqth.Enabled());
    SetSwitch(3574, false);
    W().ApplyLogPresets();
    EXPECT_TRUE(W().ename.Enabled());
    EXPECT_TRUE(W().lname.Enabled());
}

TEST_F(TEntryFieldsTest, DokCheckModeByCallOrByEntity) {
    Create();
    // Mode 0 leaves the fields on even for a French call. Mode 1 disables them for F5ABC but not
    // for Y21AB with entity DL, nor while there is no call. Mode 2 accepts EA8/DL1ABC with entity
    // DLDM and refuses DL1ABC/MM without an entity.
    struct {
        uint8_t Mode;
        const char* Call;
        const char* Dxcc;
        bool Enabled;
    } cases[] = {
        {0, "F5ABC", "F", true},  {1, "F5ABC", "F", false},    {1, "DL1ABC", "DL", true},
        {1, "Y21AB", "DL", true}, {2, "DL1ABC/MM", "", false}, {2, "EA8/DL1ABC", "DLDM", true},
        {1, "", "", true},
    };
    for (const auto& c : cases) {
        Proj()[3636] = c.Mode;
        W().SetEntryField(2, c.Call);
        W().SetEntryField(3, c.Dxcc);
        W().ShowRecordInFields();
        EXPECT_EQ(W().edok.Enabled(), c.Enabled) << int(c.Mode) << c.Call;
        EXPECT_EQ(W().eLDK.Enabled(), c.Enabled) << int(c.Mode) << c.Call;
        EXPECT_EQ(W().btnHoleDOK.Visible(), c.Enabled) << int(c.Mode) << c.Call;
    }
}

TEST_F(TEntryFieldsTest, LabelFontsDefaultOrFromTheLogbook) {
    Create();
    EXPECT_EQ(W().lname.Font().Name(), "MS Sans Serif");
    EXPECT_EQ(W().lname.Font().Size(), 10);
    EXPECT_EQ(W().lname.Font().Color(), clNavy);
    EXPECT_EQ(W().lname.Font().Style(), fsBold);
    EXPECT_EQ(W().ename.Font().Color(), clBlack);
    EXPECT_EQ(W().eDXCCneu.Font().Color(), clRed); // the marks keep their look

    PutShortStr(Proj() + 3642, 50, "Arial");
    const int32_t size = 12, colour = clMaroon;
    // The font settings follow each other: the name takes 51 bytes from 3642, then four bytes of
    // size at 3693, four of colour at 3697 and one style byte at 3701. They are copied because
    // these offsets are not aligned for a 32-bit integer.
    std::memcpy(Proj() + 3693, &size, 4);
    std::memcpy(Proj() + 3697, &colour, 4);
    // No style bits, so the default bold has to disappear.
    Proj()[3701] = 0;
    W().ApplyLogPresets();
    EXPECT_EQ(W().lname.Font().Name(), "Arial");
    EXPECT_EQ(W().lname.Font().Size(), 12);
    EXPECT_EQ(W().lname.Font().Color(), clMaroon);
    EXPECT_EQ(W().lname.Font().Style(), 0u);
    EXPECT_EQ(W().eLand.Font().Name(), "Arial"); // display fields take the label font
    EXPECT_NE(W().ename.Font().Name(), "Arial");
    EXPECT_EQ(W().lCall.Font().Size(), 16); // the own-call title keeps its look
}

TEST_F(TEntryFieldsTest, EndTimeNowAndNoteButton) {
    Create();
    // Uses the fixed clock, 23:58:10 with a UTC offset of 0; the seconds are not stored.
    W().SetEndTimeNow();
    EXPECT_EQ(Field(37), "23:58");
    EXPECT_EQ(W().eutct.Text(), "23:58");
    W().UpdateNoteButtonColour();
    EXPECT_EQ(W().btnLENotiz.Font().Color(), clBlack);
    // A note in the record turns the button's text red; before that it is black.
    W().SetEntryField(66, "QSL via Buro");
    W().UpdateNoteButtonColour();
    EXPECT_EQ(W().btnLENotiz.Font().Color(), clRed);
}

TEST_F(TEntryFieldsTest, NotesTypedOnThePageSurviveAFieldExit) {
    // SetUp does not open the note file, so this test does; TearDown closes it.
    ASSERT_TRUE(OpenCallNoteFile());
    WriteCallNote("DL1ABC", "stored note");
    Create();
    W().ecall.SetText("DL1ABC");
    Leave(W().ename);
    EXPECT_EQ(W().memoCallNotiz.Text(), "stored note");
    // The stored note was loaded by the exit above. Another exit with the same call must not load
    // it again, or the typed text would be lost.
    W().memoCallNotiz.SetText("typed note");
    W().memoLogNotiz.SetText("log note");
    Leave(W().ename);
    EXPECT_EQ(W().memoCallNotiz.Text(), "typed note");
    EXPECT_EQ(W().memoLogNotiz.Text(), "log note");
    // Another call shows its own note.
    W().ecall.SetText("DL2ABC");
    // A different call does reload the note; DL2ABC has none, so the typed text must not remain.
    Leave(W().ename);
    EXPECT_EQ(W().memoCallNotiz.Text(), "");
}

} // namespace
