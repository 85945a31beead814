// The column set-up of the QSO lists: confirming the right list, the default order, and the
// column-set files.
#include "stats/listensetup2.h"

#include "datafiles/fieldtable.h"
#include "engine/numkeys.h"
#include "tests/datafiles/logbuch_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The binary mode keeps line-end translation out of the result, so its size equals the number of
// bytes in the file. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two views of the same column order: Stored copies the bytes held in memory, while StoredInFile
// goes through the project file and so tells whether a change was also written. Both return
// copies, which stay valid when the window changes the order afterwards.
class TListensetup2Test : public TLogbookTest {
protected:
    static std::vector<uint8_t> Stored(TQsoListKind kind) {
        const uint8_t* p = StoredColumnOrder(kind);
        return {p, p + ColumnOrderLength};
    }
    // The stored order as it reads back from the project file.
    static std::vector<uint8_t> StoredInFile(TQsoListKind kind) {
        const int32_t number = CurrentProject->ProjectNumber;
        // The order in memory is overwritten first, so an order that was never written to the file
        // cannot pass for a saved one.
        std::memset(StoredColumnOrder(kind), 0xEE, ColumnOrderLength);
        ProjectFile->ReadFind(1, LongToKey5(number));
        return Stored(kind);
    }
};

TEST_F(TListensetup2Test, OkStoresTheRightListAndAnEmptyListTheDefault) {
    TListensetup2 w(QsoListLogbook);
    ASSERT_FALSE(w.ListeLinks.Items().empty());
    ASSERT_FALSE(w.RightEntries().empty()) << "the default order of the format";
    const std::string call = ColumnSetupEntry(2, QsoListLogbook);
    EXPECT_EQ(call.substr(0, 6), "(02)  ");
    // Clears the right list, so the stored order consists only of the three fields moved over
    // below.
    w.BitBtn2Click(&w);
    // The entry is looked up again on each pass, because an index found earlier may no longer fit
    // after a move.
    for (int field : {2, 1, 3}) {
        const auto& left = w.ListeLinks.Items();
        const auto it = std::find(left.begin(), left.end(), ColumnSetupEntry(field, QsoListLogbook));
        ASSERT_NE(it, left.end()) << field;
        w.ListeLinks.SetItemIndex(static_cast<int>(it - left.begin()));
        w.btnLinksRechtsClick(&w);
    }
    // Dragging the last entry onto the first.
    w.ListeRechtsLB.SetItemIndex(2);
    // Turns 2, 1, 3 into 3, 2, 1: the entry at index 2 goes to index 0 and the others move down by
    // one.
    w.ListeRechtsLBDragDrop(&w.ListeRechtsLB, 0);
    w.btnEndeClick(&w);
    EXPECT_EQ(w.ModalResult(), mrOk);
    // Positions behind the last chosen field are stored as 0.
    std::vector<uint8_t> expected(ColumnOrderLength, 0);
    expected[0] = 3;
    expected[1] = 2;
    expected[2] = 1;
    EXPECT_EQ(StoredInFile(QsoListLogbook), expected);
    EXPECT_EQ(QsoListColumnField(1, 1, ColumnOrderLogbook), 3);

    TListensetup2 empty(QsoListLogbook);
    empty.BitBtn2Click(&empty);
    empty.btnEndeClick(&empty);
    EXPECT_EQ(StoredInFile(QsoListLogbook), std::vector<uint8_t>(ColumnOrderLength, 0));
}

TEST_F(TListensetup2Test, OnlyTheFirst52EntriesAndNumbersCount) {
    // Eight entries more than an order can hold; the surplus has to be dropped.
    std::vector<std::string> entries(60, ColumnSetupEntry(2, QsoListLogbook));
    entries[3] = "(xx)  Murks";
    const TColumnOrder order = ColumnOrderFromEntries(entries);
    EXPECT_EQ(order[0], 2);
    // An entry without a number leaves a 0 at its own position; the entries behind it do not move
    // up.
    EXPECT_EQ(order[3], 0) << "not a number";
    EXPECT_EQ(order[51], 2);
}

TEST_F(TListensetup2Test, ColumnSetFilesCarryExactly52Bytes) {
    uint8_t* stored = StoredColumnOrder(QsoListLogbook);
    // Gives 5, 4, 3, 2, 1 and then zeros, an order that differs from the all-zero default.
    for (int i = 0; i < ColumnOrderLength; ++i)
        stored[i] = static_cast<uint8_t>(i < 5 ? 5 - i : 0);
    const std::vector<uint8_t> before = Stored(QsoListLogbook);
    TListensetup2 w(QsoListLogbook);
    // Rearranged, not confirmed: the file holds the stored order.
    w.BitBtn2Click(&w);
    // The answer has to be queued before the click, because the click itself asks for the file
    // name.
    Responder.AnswerFile(Dir.Path() + "liste.lsl");
    w.SAPBtn1Click(&w);
    const std::string bytes = ReadFile(Dir.Path() + "liste.lsl");
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), before);
    EXPECT_EQ(Responder.Shown().back().Kind, "file");

    // Into the selected-QSO list of the same logbook.
    TListensetup2 selected(QsoListSelected);
    Responder.AnswerFile(Dir.Path() + "liste.lsl");
    selected.SAPBtn2Click(&selected);
    // Loading writes straight through to the project file; the OK button is not needed for it.
    EXPECT_EQ(StoredInFile(QsoListSelected), before);

    // A file of 10 bytes changes only the first 10 positions.
    std::fill_n(StoredColumnOrder(QsoListSelected), ColumnOrderLength, uint8_t{7});
    {
        // The inner block closes the stream, so the ten bytes are in the file before the window
        // reads it.
        std::ofstream out(Dir.Path() + "kurz.lsq", std::ios::binary);
        out << std::string(10, '\x09');
    }
    Responder.AnswerFile(Dir.Path() + "kurz.lsq");
    selected.SAPBtn2Click(&selected);
    const std::vector<uint8_t> after = Stored(QsoListSelected);
    EXPECT_EQ(std::vector<uint8_t>(after.begin(), after.begin() + 10), std::vector<uint8_t>(10, 9));
    // 52 positions less the 10 from the file leave 42 with their old value 7.
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 10, after.end()), std::vector<uint8_t>(42, 7));

    // A cancelled dialog replaces nothing.
    Responder.AnswerFile("");
    selected.SAPBtn2Click(&selected);
    EXPECT_EQ(Stored(QsoListSelected), after);
}

TEST_F(TListensetup2Test, StandardSetsTheDefaultOrder) {
    // A non-zero order beforehand, so the zeros read back can only come from the button.
    std::fill_n(StoredColumnOrder(QsoListQslInbox), ColumnOrderLength, uint8_t{2});
    TListensetup2 w(QsoListQslInbox);
    // This one click both stores the default and closes the window with mrOk.
    w.BitBtn3Click(&w);
    EXPECT_EQ(w.ModalResult(), mrOk);
    EXPECT_EQ(StoredInFile(QsoListQslInbox), std::vector<uint8_t>(ColumnOrderLength, 0));
    EXPECT_EQ(ColumnSetFilter(QsoListQslInbox), "Spalteneinstellungsdatei (*.lse)|*.lse");
}

} // namespace
