// The QSO selection for printing: criteria, marking of logbook rows, copying to the to-print list,
// the print order the print run walks, and the QSL-sent marking after a print.
#include "tests/labels/selection_fixture.h"

#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "engine/opdate.h"
#include "platform/os/osclock.h"

#include <gtest/gtest.h>

namespace {

using TSel = TSelectionTest;

// Fills the to-print list from a small logbook in two ways, by criteria rows and by marked rows,
// then reads it back through WorkCalls or a TLabelPrintOrder. In the file calls a last argument of
// 1 means the logbook and 2 the to-print list. Copying and removing also keep a count in the label
// record, which the tests compare with the list itself. The last tests write the QSL-sent
// character back for the QSOs that were printed. The QsoSelectionLogic tests open no logbook and
// check functions that work on their arguments alone, apart from the clock.
TFilterCondition Cond(int8_t op, const std::string& value, uint8_t position) {
    return MakeFilterCondition(op, value, position);
}
// A criteria row left blank: operator -1 and position 255 name no comparison and no field, so the
// row neither demands nor excludes anything.
TFilterCondition Empty() {
    return MakeFilterCondition(-1, "", 255);
}

TEST_F(TSel, CriteriaScanTakesWhatTheRowsAllow) {
    AddLogQso("DL1AAA", "01.05.2024", "10:00:00", "DL");
    AddLogQso("G3BBB", "02.05.2024", "11:00:00", "G");
    AddLogQso("DL2CCC", "03.05.2024", "12:00:00", "dl");
    AddLogQso("F5DDD", "04.05.2024", "13:00:00", "F");
    // A condition names its field by the position in the criteria list, not by the field number.
    // Fields without a heading take no position, so the two can drift apart by more than one.
    const uint8_t dxcc = FieldPosition(3);
    const uint8_t call = FieldPosition(2);
    const TConditionList none = {Empty(), Empty(), Empty(), Empty()};
    // Operators as the results show them: 0 equal, 1 not equal, 3 after, 6 contains. With the two
    // not-if rows DL2CCC is skipped because its DXCC is dl and its call contains 2C, while DL1AAA
    // meets only the first row and stays. The two only-if rows contradict each other for these
    // QSOs, since both calls with DL also have DXCC DL, so nothing is copied.
    struct TCase {
        const char* Name;
        TConditionList OnlyIf, NotIf;
        std::vector<std::string> Expected;
    } cases[] = {
        {"all rows empty copies every QSO", none, none, {"DL1AAA", "G3BBB", "DL2CCC", "F5DDD"}},
        {"not-if DXCC = DL skips DL in any case",
         none,
         {Cond(0, "DL", dxcc), Empty(), Empty(), Empty()},
         {"G3BBB", "F5DDD"}},
        {"two not-if rows skip only when both hold",
         none,
         {Cond(0, "DL", dxcc), Cond(6, "2C", call), Empty(), Empty()},
         {"DL1AAA", "G3BBB", "F5DDD"}},
        {"only-if rows must all hold",
         {Cond(6, "DL", call), Cond(1, "DL", dxcc), Empty(), Empty()},
         none,
         {}},
        {"only-if date after",
         {Cond(3, "02.05.2024", FieldPosition(1)), Empty(), Empty(), Empty()},
         none,
         {"DL2CCC", "F5DDD"}},
    };
    for (const TCase& c : cases) {
        TQsoSelection selection;
        // All cases share one to-print list. Without emptying it, the QSOs of the case before
        // would show up in WorkCalls.
        selection.EmptyWork();
        const int32_t added = selection.CopyByCriteria(1, c.OnlyIf, c.NotIf);
        EXPECT_EQ(WorkCalls(), c.Expected) << c.Name;
        EXPECT_EQ(added, static_cast<int32_t>(c.Expected.size())) << c.Name;
        EXPECT_EQ(LabelRecordInt32(LabelWorkCountOffset), added) << c.Name << ": the count follows";
    }
}

TEST_F(TSel, ScanStopsWhenAskedAndKeepsWhatWasCopied) {
    for (int i = 0; i < 6; ++i)
        AddLogQso("DL" + std::to_string(i) + "ABC", "0" + std::to_string(i + 1) + ".05.2024", "10:00:00");
    TQsoSelection selection;
    int steps = 0;
    std::vector<std::string> dates;
    // The callback is asked before a QSO is copied. It agrees for steps 1 to 3 and refuses at step
    // 4, so the fourth QSO is seen by the callback but does not reach the list.
    selection.CopyByCriteria(1, {}, {}, [&](const std::string& date) {
        dates.push_back(date);
        return ++steps <= 3;
    });
    EXPECT_EQ(WorkCalls(), (std::vector<std::string>{"DL0ABC", "DL1ABC", "DL2ABC"}));
    EXPECT_EQ(dates.front(), "01.05.2024") << "the progress shows each QSO's date";
}

TEST_F(TSel, ShiftClickMarksTheRangeFromTheAnchor) {
    const char* calls[] = {"A1A", "B2B", "C3C", "D4D", "E5E"};
    for (const char* c : calls)
        AddLogQso(c, "01.05.2024", "10:00:00");
    TDbFile* log = QsoFileHandle(2, 1);
    // FindLogQso has to run first because it makes the row current, and BuildKey then builds that
    // row's key. MarkRow gets both the key and the record reference.
    auto click = [&](TQsoSelection& s, const std::string& call, int mode) {
        const int32_t ref = FindLogQso(call);
        std::string key;
        log->BuildKey(1, key);
        s.MarkRow(mode, 1, key, ref);
        return ref;
    };
    // Turns the marks back into calls in the order MarkedRefs gives them. Each ReadByRef moves the
    // logbook's current record, which does no harm to a later click because that looks up its row
    // again.
    auto marked = [&](TQsoSelection& s) {
        std::vector<std::string> out;
        for (int32_t ref : s.MarkedRefs()) {
            log->ReadByRef(ref);
            std::string c;
            GetQsoField(2, 2, 1, c);
            out.push_back(c);
        }
        return out;
    };
    {
        TQsoSelection s;
        s.ClearMarks();
        click(s, "D4D", 0);
        // Mode 0 on D4D has set the anchor, and mode 2 marks from there to the clicked row. The
        // marks follow the walk away from the anchor, so a backward range comes out as D4D, C3C,
        // B2B.
        click(s, "B2B", 2);
        EXPECT_EQ(marked(s), (std::vector<std::string>{"D4D", "C3C", "B2B"}))
            << "backward, both ends included";
    }
    {
        TQsoSelection s;
        s.ClearMarks();
        click(s, "B2B", 0);
        click(s, "D4D", 2);
        EXPECT_EQ(marked(s), (std::vector<std::string>{"B2B", "C3C", "D4D"}));
    }
    {
        TQsoSelection s;
        s.ClearMarks();
        click(s, "C3C", 0);
        click(s, "C3C", 2);
        EXPECT_EQ(marked(s), (std::vector<std::string>{"C3C"})) << "the anchor itself marks one row";
    }
    {
        TQsoSelection s;
        s.ClearMarks();
        // Mode 1 toggles, mode 3 marks without toggling and mode 4 unmarks. The count runs 1 after
        // E5E, 2 after A1A and still 2 after its repeat, then 1 when E5E is toggled off and 0 at
        // the end.
        const int32_t ref = click(s, "E5E", 1);
        EXPECT_TRUE(s.IsMarked(ref));
        click(s, "A1A", 3);
        click(s, "A1A", 3);
        EXPECT_EQ(s.MarkedCount(), 2) << "a QSO is marked once";
        click(s, "E5E", 1);
        EXPECT_FALSE(s.IsMarked(ref)) << "a second toggle unmarks";
        click(s, "A1A", 4);
        EXPECT_EQ(s.MarkedCount(), 0);
    }
}

TEST_F(TSel, MarkedRowsAreCopiedInTheOrderOfMarkingAndOnce) {
    for (const char* c : {"A1A", "B2B", "C3C"})
        AddLogQso(c, "01.05.2024", "10:00:00");
    TQsoSelection s;
    s.ClearMarks();
    // Marked against the order of entry, so that the list read by key 1 shows whether the copies
    // kept their own numbers or were numbered anew.
    for (const char* c : {"C3C", "A1A"}) {
        const int32_t ref = FindLogQso(c);
        s.MarkRow(1, 1, "", ref);
    }
    EXPECT_EQ(s.CopyMarked(), 2);
    EXPECT_EQ(WorkCalls(), (std::vector<std::string>{"A1A", "C3C"}))
        << "the work logbook keeps the QSO numbers";
    EXPECT_EQ(s.MarkedCount(), 0) << "the marks are emptied after the take-over";
    // CopyCurrent takes the logbook's current QSO, so A1A has to be made current first. The
    // refused copy must also leave the count at 2.
    FindLogQso("A1A");
    EXPECT_FALSE(s.CopyCurrent()) << "a QSO stands in the to-print list once";
    EXPECT_EQ(LabelRecordInt32(LabelWorkCountOffset), 2);
    // Removal acts on the current record of the to-print list, which therefore has to be
    // positioned first.
    ASSERT_TRUE(FirstQsoByKey(2, 1, 2));
    EXPECT_TRUE(s.RemoveCurrentWork());
    EXPECT_EQ(LabelRecordInt32(LabelWorkCountOffset), 1);
    s.EmptyWork();
    EXPECT_TRUE(WorkCalls().empty());
    EXPECT_EQ(LabelRecordInt32(LabelWorkCountOffset), 0);
    // The count reached the stored label record.
    LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Auswahl", 0));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(LabelRecordInt32(LabelWorkCountOffset), 0);
}

TEST(QsoSelectionLogic, QuickSearchKeys) {
    // The input 1005 gives day and month only, and the year comes from the clock. Fixing the clock
    // in 2026 makes the expected date 10.05.2026 whatever the day of the test run.
    OsSetClockOverride([] {
        TOsLocalTime t;
        t.Year = 2026;
        t.Month = 6;
        t.Day = 1;
        t.Hour = 12;
        return t;
    });
    EXPECT_EQ(QuickSearchKey(6, "1005"), DayNumberKey(ParseDayNumber("dd.mm.yyyy", "10.05.2026")));
    OsSetClockOverride(nullptr);
    // Its day-number key holds a byte 'q', which must not be upper-cased.
    EXPECT_EQ(QuickSearchKey(6, "10.05.2024"), DayNumberKey(ParseDayNumber("dd.mm.yyyy", "10.05.2024")));
    // The text key is upper-cased beyond ASCII too: the single byte E4 becomes C4.
    EXPECT_EQ(QuickSearchKey(9, "dl\xE4x"), "DL\xC4X");
}

TEST(QsoSelectionLogic, SortChoicesAndRange) {
    // With layout 9 the indexes 0 to 3 give 2, 4, 8 and 16. With layout 5 the choice 8 drops out,
    // so index 2 already gives 16 and index 3 is past the end. An index outside the list, such as
    // 7 or -1, gives 1.
    struct {
        int Index;
        uint8_t Layout;
        uint32_t Choice;
    } cases[] = {{0, 9, 2}, {1, 9, 4}, {2, 9, 8}, {3, 9, 16}, {2, 5, 16}, {3, 5, 1}, {7, 9, 1}, {-1, 9, 1}};
    for (const auto& c : cases) {
        const TLabelSortChoice m = MapSortChoice(c.Index, c.Layout);
        EXPECT_EQ(m.SortChoice, c.Choice) << c.Index << "/" << int(c.Layout);
    }
    EXPECT_EQ(MapSortChoice(2, 9).KeyNumber, 3);
    EXPECT_EQ(ValidListKeyNumber(7, 6), 1) << "a stored key beyond the file's keys";
    EXPECT_EQ(ValidListKeyNumber(0, 6), 1);
    EXPECT_EQ(ValidListKeyNumber(6, 6), 6);
    // Both ends of the range 3 to 5 are printed. With the flag set the limits are ignored, so
    // ordinal 9 passes.
    std::vector<int> laid;
    for (int ordinal = 1; ordinal <= 10; ++ordinal)
        if (InPrintRange(ordinal, false, 3, 5)) laid.push_back(ordinal);
    EXPECT_EQ(laid, (std::vector<int>{3, 4, 5}));
    EXPECT_TRUE(InPrintRange(9, true, 3, 5));
}

TEST_F(TSel, PrintOrderWalksTheToPrintList) {
    AddLogQso("OH2XX", "03.05.2024", "10:00:00", "OH", "");
    AddLogQso("DL1AB", "01.05.2024", "10:00:00", "DL", "");
    AddLogQso("VP8ZZ", "02.05.2024", "10:00:00", "VP8", "G3MGR");
    TQsoSelection s;
    s.CopyByCriteria(1, {}, {});
    // Supplies the country of a manager's call. G3MGR gives G, which moves VP8ZZ between DL and OH
    // instead of behind OH. TearDown takes the hook away again.
    ManagerPrefixHook = [](const std::string& manager) { return manager == "G3MGR" ? std::string("G") : ""; };
    auto walk = [](int sortIndex) {
        std::vector<std::string> calls;
        TLabelPrintOrder order(sortIndex);
        int expectOrdinal = 1;
        for (bool ok = order.First(); ok; ok = order.Next()) {
            EXPECT_EQ(order.Ordinal(), expectOrdinal++);
            std::string call;
            GetQsoField(2, 2, 2, call);
            calls.push_back(call);
        }
        return calls;
    };
    EXPECT_EQ(walk(0), (std::vector<std::string>{"DL1AB", "VP8ZZ", "OH2XX"})) << "by date";
    EXPECT_EQ(walk(1), (std::vector<std::string>{"DL1AB", "OH2XX", "VP8ZZ"})) << "by call";
    EXPECT_EQ(walk(3), (std::vector<std::string>{"DL1AB", "VP8ZZ", "OH2XX"}))
        << "QSL-manager order: VP8ZZ under the manager's country G";
    // A second First must rebuild the manager keys rather than append to them: three QSOs still
    // give 3 keys, not 6.
    TLabelPrintOrder twice(3);
    ASSERT_TRUE(twice.First());
    ASSERT_TRUE(twice.Next());
    ASSERT_TRUE(twice.First()) << "a second copy starts again";
    EXPECT_EQ(twice.Ordinal(), 1);
    EXPECT_EQ(twice.ManagerKeys().size(), 3u);
    EXPECT_EQ(twice.ManagerKeys()[1].substr(0, 14), "G     G3MGR   ");
}

TEST(QsoSelectionLogic, QslManagerKey) {
    // The country is padded to 6 characters and the manager to 8. The call follows unpadded, then
    // the date turned to year, month, day so that it sorts by time, the time of day, a semicolon
    // and the number.
    EXPECT_EQ(QslManagerSortKey("VP8", "G", "G3MGR", "VP8ZZ", "02.05.2024", "10:00:00", "00007"),
              "G     G3MGR   VP8ZZ2024050210:00:00;00007");
    // Without a manager the QSO's own call fills the manager column, so direct QSOs sort among the
    // managers of their country.
    EXPECT_EQ(QslManagerSortKey("DL", "", "", "DL1AB", "01.05.2024", "09:00:00", "00001"),
              "DL    DL1AB   DL1AB2024050109:00:00;00001");
    EXPECT_EQ(QslManagerSortKey("VP8", "", "XX9XX", "VP8ZZ", "", "", "3").substr(0, 14), "VP8   XX9XX   ")
        << "a manager whose country is not found sorts under the QSO's country";
}

TEST_F(TSel, QslSentMarksOnlyThePrintedQsosWithTheConfiguredCharacter) {
    // PrintSentChar outlives the test, so its value is kept here and put back at the end.
    const char saved = PrintSentChar;
    for (const char* c : {"A1A", "B2B", "C3C"})
        AddLogQso(c, "01.05.2024", "10:00:00");
    TQsoSelection s;
    s.CopyByCriteria(1, {}, {});
    std::vector<std::string> printed;
    // Collects the keys of the list's QSOs as a print run would hand them over, leaving out B2B as
    // the one not printed.
    for (bool ok = FirstQsoByKey(2, 1, 2); ok; ok = NextQsoByKey(2, 1, 2)) {
        std::string call, key;
        GetQsoField(2, 2, 2, call);
        QsoRefKey(2, 2, key);
        if (call != "B2B") printed.push_back(key);
    }
    PrintSentChar = 'P';
    EXPECT_EQ(QslSentQuestionText(), "QSL sent auf \"P\" setzen ?");
    // The answer has to be queued before the call that asks the question.
    Responder.AnswerButton("&Ja");
    EXPECT_EQ(AskMarkQslSent(printed), 2);
    ASSERT_FALSE(Responder.Texts().empty());
    EXPECT_EQ(Responder.Texts().back(), "QSL sent auf \"P\" setzen ?");
    // Reads field 13 of the first QSO with that call. A question mark means the call was not
    // found, which keeps a missing QSO apart from one whose field is empty.
    auto sent = [](const std::string& call, uint16_t kind) {
        for (bool ok = FirstQsoByKey(2, 1, kind); ok; ok = NextQsoByKey(2, 1, kind)) {
            std::string c, q;
            GetQsoField(2, 2, kind, c);
            GetQsoField(2, 13, kind, q);
            if (c == call) return q;
        }
        return std::string("?");
    };
    EXPECT_EQ(sent("A1A", 1), "P");
    EXPECT_EQ(sent("C3C", 1), "P");
    EXPECT_EQ(sent("B2B", 1), "") << "not printed, not marked";
    EXPECT_EQ(sent("A1A", 2), "P") << "the copy in the to-print list too";
    // A blank character cannot serve as a mark, so S is offered in its place.
    PrintSentChar = ' ';
    EXPECT_EQ(QslSentQuestionText(), "QSL sent auf \"S\" setzen ?");
    Responder.AnswerButton("&Nein");
    EXPECT_EQ(AskMarkQslSent(printed), 0);
    EXPECT_EQ(Responder.Texts().back(), "QSL sent auf \"S\" setzen ?");
    EXPECT_EQ(AskMarkQslSent({}), 0) << "nothing printed asks nothing";
    PrintSentChar = saved;
}

TEST_F(TSel, AFormatWithoutQslSentFlagAsksNothing) {
    AddLogQso("A1A", "01.05.2024", "10:00:00");
    TLogbookDefinition& d = LogbookDefinition(2);
    PutShortStr(d.FormatName, 10, "ADIF");
    // The list is not empty, so the result 0 comes from the format and not from having nothing to
    // mark.
    std::vector<std::string> printed = {"00001"};
    EXPECT_EQ(AskMarkQslSent(printed), 0);
    EXPECT_TRUE(Responder.Texts().empty()) << "no question";
    PutShortStr(d.FormatName, 10, OwnFormatName);
}

} // namespace
