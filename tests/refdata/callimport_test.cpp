// The call background data: the field import, the maintainer's list imports, the call-list transfer,
// the export of changes and the conversion for the previous version; the page's sort, rows, titles
// and the birth rules.
#include "refdata/callbackground.h"
#include "refdata/callimport.h"
#include "tests/refdata/dataeditor_fixture.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using TCallImportTest = TDataEditorTest;

TEST_F(TCallImportTest, FieldListMapsEntriesToTags) {
    // Only two of the six member names are set, but the list still has 18 entries.
    MemberFieldNames = {"DARC", "VFDB", "", "", "", ""};
    const std::vector<std::string> list = CallImportFieldList();
    ASSERT_EQ(list.size(), 18u);
    EXPECT_EQ(list[7], "DOK/Gebiet1");
    EXPECT_EQ(CallImportFieldTag("AGCW"), 2);
    EXPECT_EQ(CallImportFieldTag("DOK/Gebiet1"), 7);
    // Tags are not list positions: 21 lies beyond the 18 entries.
    EXPECT_EQ(CallImportFieldTag("LDK/Gebiet2"), 21);
    EXPECT_EQ(CallImportFieldTag("VFDB"), 16);
    EXPECT_EQ(CallImportFieldTag("weitere"), 13);
    // 0 stands for an unknown entry.
    EXPECT_EQ(CallImportFieldTag("nichts"), 0);
}

TEST_F(TCallImportTest, FieldImportStoresMarksAndRemoves) {
    AddCall("DL1XYZ", {{5, "Hans"}, {2, "0099"}});
    const TImportResult result = ImportCallLines(
        {"DL1XYZ,0012", "DK2AB;x,0013", "noseparator", "DL1XYZ,0012"}, ImportFormatComma, 2, {});
    EXPECT_EQ(result.Added, 2);
    EXPECT_EQ(result.Changed, 1);
    EXPECT_EQ(result.Unchanged, 1);
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(2), "0012");
    // The import also sets tag 4 to "Z", the mark that later list imports respect.
    EXPECT_EQ(ExtraFieldGet(4), "Z");
    EXPECT_EQ(ExtraFieldGet(5), "Hans");
    ASSERT_TRUE(FindCall("DK2AB;x"));
    ASSERT_TRUE(FindCall("")) << "a line without a comma gives an empty callsign";
    EXPECT_EQ(ExtraFieldGet(2), "noseparator");

    // An empty value removes the tag.
    EXPECT_EQ(ImportCallLines({"DL1XYZ,"}, ImportFormatComma, 2, {}).Changed, 1);
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(2), "");
    // Only the imported tag is removed; the rest of the record stays.
    EXPECT_EQ(ExtraFieldGet(5), "Hans");
}

TEST_F(TCallImportTest, FixedWidthAndBackupOfTheCallFile) {
    AddCall("DL1XYZ", {{5, "Hans"}});
    // Both callsigns are padded to eight characters, so the value starts in the ninth column.
    const std::string file = WriteFile("calls.txt", "DL1XYZ  JO31\nDK2AB   JN48\n");
    std::string error;
    const TImportResult result = ImportCallFile(file, ImportFormatFixed, 10, {}, error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(result.Added, 1);
    EXPECT_EQ(result.Changed, 1);
    ASSERT_TRUE(FindCall("DK2AB"));
    EXPECT_EQ(ExtraFieldGet(10), "JN48");
    // The copy is made before the import writes: it has the old name but not the new locator.
    const std::string copy = ReadFile(DataDirectory + "QV3CALL.DA0");
    EXPECT_NE(copy.find("Hans"), std::string::npos);
    EXPECT_EQ(copy.find("JN48"), std::string::npos);

    // The explicit length 9 keeps the two zero bytes, which a plain literal would lose. They make
    // the file count as binary, and the record stays as it was.
    const std::string binary = WriteFile("calls.bin", std::string("DL1XYZ,\0\0", 9));
    ImportCallFile(binary, ImportFormatComma, 5, {}, error);
    EXPECT_EQ(error, "Die Datei ist keine Textdatei. Es wurde nichts eingelesen.");
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(5), "Hans");
}

TEST_F(TCallImportTest, AgcwListMarksAndThenLeavesAlone) {
    AddCall("DL1XYZ", {{5, "Hans"}});
    // The number comes before the callsign and is stored with four digits, so 12 becomes 0012.
    WriteFile("agcw.txt", "12;DL1XYZ\r\n3456;DK2AB\r\nkaputt\r\n");
    TImportResult result;
    ASSERT_TRUE(ImportAgcwList(result));
    EXPECT_EQ(result.Added, 1);
    EXPECT_EQ(result.Changed, 1);
    EXPECT_EQ(result.Refused, 1) << "the line without ';' is reported";
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(2), "0012");
    EXPECT_EQ(ExtraFieldGet(4), "Z");
    // In the log, G stands before a record that was changed and N before a new one.
    EXPECT_EQ(ReadFile(DataDirectory + "AGCWPROT.TXT"), "G: DL1XYZ  0012\r\nN: DK2AB  3456\r\n");

    // The first run marked DL1XYZ with "Z", so 77 is not stored. The log is written anew for each
    // run and is empty here.
    WriteFile("agcw.txt", "77;DL1XYZ\n");
    ASSERT_TRUE(ImportAgcwList(result));
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(2), "0012") << "a marked record is left alone";
    EXPECT_EQ(ReadFile(DataDirectory + "AGCWPROT.TXT"), "");

    std::remove((DataDirectory + "agcw.txt").c_str());
    // The missing file brings up a message box, which has to be scripted before the call.
    Responder.AnswerButton("OK");
    EXPECT_FALSE(ImportAgcwList(result));
}

std::string KqxvbLine(const std::string& name, const std::string& call, const std::string& locator,
                      const std::string& dok) {
    // Fixed columns: name 1 to 18, callsign 19 to 25, locator 26 to 31, a blank, then the DOK from
    // 33.
    return PadStr(name, 18) + PadStr(call, 7) + PadStr(locator, 6) + " " + PadStr(dok, 8);
}

TEST_F(TCallImportTest, KqxvbTakesOnlyRealDifferences) {
    AddCall("DL1XYZ", {{5, "HANS"}, {7, "P01"}, {10, "JO31AA"}});
    AddCall("DL2MRK", {{5, "Eva"}, {4, "Z"}});
    // One line for each outcome: data equal but for case, a new callsign, and a record already
    // marked "Z" whose differing values must not be taken. That gives 1 added and 2 unchanged.
    WriteFile("KQXVB.TXT", KqxvbLine("hans", "dl1xyz", "jo31aa", "p01") + "\n" +
                               KqxvbLine("otto", "dk2ab", "jn48", "a01") + "\n" +
                               KqxvbLine("Maria", "DL2MRK", "JO40", "F05") + "\n");
    Responder.AnswerButton("OK");
    TImportResult result;
    ASSERT_TRUE(ImportKqxvbList(result));
    EXPECT_EQ(Responder.Texts().back(), "KQXVB beendet");
    EXPECT_EQ(result.Added, 1);
    EXPECT_EQ(result.Changed, 0);
    EXPECT_EQ(result.Unchanged, 2);
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(5), "HANS") << "a name differing in case only is not stored";
    // No mark either, since nothing was written to this record.
    EXPECT_EQ(ExtraFieldGet(4), "");
    ASSERT_TRUE(FindCall("DK2AB"));
    // New records get their case adjusted: "otto" is stored as "Otto", "a01" and "jn48" in
    // capitals.
    EXPECT_EQ(ExtraFieldGet(5), "Otto");
    EXPECT_EQ(ExtraFieldGet(7), "A01");
    EXPECT_EQ(ExtraFieldGet(10), "JN48");
    ASSERT_TRUE(FindCall("DL2MRK"));
    EXPECT_EQ(ExtraFieldGet(5), "Eva");
    EXPECT_EQ(ReadFile(DataDirectory + "KQXVBPROT.TXT"), "N: DK2AB\r\n");
}

TEST_F(TCallImportTest, CallListTransferAndExportNeedTheMaintainer) {
    // Adds a record to the call list. The buffer is cleared first so that no tag of the previous
    // record remains, and the length is computed last because it depends on the tags put in.
    auto addList = [](const std::string& call, std::initializer_list<std::pair<uint8_t, std::string>> tags) {
        CallListFile->ClearRecord();
        PutShortStr(CallListBuffer->Callsign, 14, call);
        for (const auto& [tag, text] : tags)
            ListExtraFieldPut(tag, text);
        CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
        CallListFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    };
    AddCall("DL1XYZ", {{5, "Hans"}, {4, "Z"}});
    // The call list numbers its tags differently: its 4, 6 and 14 arrive as 5, 7 and 21 in the
    // call data. Tag 4 is therefore a name here but the mark there.
    addList("DL1XYZ", {{4, "Peter"}, {14, "nw"}});
    addList("DK2AB", {{4, "otto"}, {6, "a01"}});
    // A record without any tags has nothing to transfer, and no call record is made for it.
    addList("DF0XX", {});
    TImportResult result;
    EXPECT_FALSE(TransferFromCallList(result)) << "only in maintainer mode";
    EXPECT_EQ(ExportCallChanges(), 0);
    // Until this is set, the transfer returns false and the export gives 0.
    MaintainerCallsign = "DL1ABC";
    Responder.AnswerButton("OK");
    ASSERT_TRUE(TransferFromCallList(result));
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(Responder.Texts().back(), "\xDC"
                                        "bernahme aus Call-Liste beendet");
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(ExtraFieldGet(5), "Hans") << "a marked record takes only the LDK";
    EXPECT_EQ(ExtraFieldGet(21), "NW");
    ASSERT_TRUE(FindCall("DK2AB"));
    EXPECT_EQ(ExtraFieldGet(5), "Otto");
    EXPECT_EQ(ExtraFieldGet(7), "A01");
    EXPECT_EQ(ExtraFieldGet(4), "") << "a new record from the call list carries no mark";
    EXPECT_FALSE(FindCall("DF0XX"));
    // DK2AB comes first in the log although DL1XYZ was added first.
    EXPECT_EQ(ReadFile(DataDirectory + "CBuchPROT.TXT"), "N: DK2AB\r\nG: DL1XYZ\r\n");

    // DL1XYZ, which carries the mark, is exported; the new, unmarked DK2AB is not.
    EXPECT_EQ(ExportCallChanges(), 1);
    ASSERT_TRUE(OpenCallDataUpdateFile());
    CallDataUpdateFile->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(GetShortStr(CallDataUpdateBuffer->Callsign, 14), "DL1XYZ");
    // With a buffer given, the tag is read from that record instead of the current call record.
    EXPECT_EQ(ExtraFieldGet(21, CallDataUpdateBuffer), "NW");
    CloseCallDataUpdateFile();
}

TEST_F(TCallImportTest, ConversionCopiesOnlyCallsStartingWithD) {
    AddCall("DL1XYZ", {{5, "Hans"}, {7, "X P01"}});
    AddCall("F5ABC", {{5, "Jean"}});
    AddCall("DK2AB", {});
    // F5ABC is left out; DK2AB is copied although it has no fields.
    EXPECT_EQ(ConvertCallDataToOld(), 2);
    ASSERT_TRUE(OpenOldCallDataFile());
    EXPECT_EQ(OldCallDataFile->RecordCount(), 2);
    OldCallDataFile->ReadFirst(1);
    std::vector<std::string> calls;
    while (DbShellStatus == 0) {
        // The old format has fixed fields: callsign at offset 4, name at 38 and DOK at 65, each
        // read with its maximum length.
        calls.push_back(GetShortStr(OldCallDataBuffer + 4, 10));
        if (calls.back() == "DL1XYZ") {
            EXPECT_EQ(GetShortStr(OldCallDataBuffer + 38, 20), "Hans");
            // Of "X P01" the leading X is dropped and the blank after it stays.
            EXPECT_EQ(GetShortStr(OldCallDataBuffer + 65, 5), " P01");
        }
        // Has to be the last database call in the loop, since its status decides whether there is
        // another record.
        OldCallDataFile->ReadNext(1);
    }
    CloseOldCallDataFile();
    // Sorted so that the check does not depend on the order of the file.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"DK2AB", "DL1XYZ"}));
}

// ---- the page ----

TEST_F(TCallImportTest, MembershipsOnDecideSortEntriesKeysAndColumns) {
    // The two lists run in parallel: positions 1 and 4 are visible, so VFDB and FISTS follow the
    // seven fixed entries.
    MemberFieldNames = {"DARC", "VFDB", "AGB", "HSC", "FISTS", "QCWA"};
    MemberFieldVisible = {false, true, false, false, true, false};
    const std::vector<std::string> entries = CallDataSortEntries();
    EXPECT_EQ(entries, (std::vector<std::string>{"Call", "DIG", "AGCW", "ExCall", "MF", "DOK/Gebiet1",
                                                 "LDK/Gebiet2", "VFDB", "FISTS"}));
    // Low is the value the sort starts from, set flush right: "    1" for the DIG entry. In byte
    // order it comes after a field of blanks.
    struct TCase {
        int Position;
        int Key;
        std::string Low;
    };
    // The member entries take their key from their place among all six names, not among the
    // visible ones: place 1 gives 9 and place 4 gives 12.
    for (const TCase& c : {TCase{0, 1, ""}, TCase{1, 2, "    1"}, TCase{3, 4, std::string(9, ' ') + "A"},
                           TCase{4, 6, "    1"}, TCase{5, 7, "  1"}, TCase{6, 14, std::string(9, ' ') + "1"},
                           TCase{7, 9, std::string(9, ' ') + "1"}, TCase{8, 12, std::string(9, ' ') + "1"}}) {
        std::string low;
        EXPECT_EQ(CallDataSortKey(c.Position, entries[static_cast<size_t>(c.Position)], low), c.Key)
            << c.Position;
        EXPECT_EQ(low, c.Low) << c.Position;
    }
    // Member values follow the same pattern in the tags: place 1 is tag 16, place 4 is tag 19.
    AddCall("DL1XYZ", {{5, "Hans"}, {1, "123"}, {16, "V1"}, {19, "F9"}, {7, "X P01"}});
    ASSERT_TRUE(FindCall("DL1XYZ"));
    EXPECT_EQ(CallDataRowText(1), "DL1XYZ;Hans;123;;;; P01;;V1;F9;");
    // The sorted column moves to the front. DIG then disappears from its usual place, while a
    // member column such as FISTS, in the next check, is shown in both.
    EXPECT_EQ(CallDataRowText(2), "123;DL1XYZ;Hans;;;; P01;;V1;F9;");
    EXPECT_EQ(CallDataRowText(12), "F9;DL1XYZ;Hans;123;;;; P01;;V1;F9;");
    const std::string header = CallDataHeaderText(1);
    EXPECT_EQ(header.size(), 255u);
    EXPECT_EQ(header.substr(0, 67), "CALL       ;Name                 ;DIG   ;AGCW  ;EXCALL     ;MFNr  ;");
    EXPECT_NE(header.find(";LDK/Gebiet2;VFDB;FISTS;"), std::string::npos);
    EXPECT_EQ(CallDataFooterText(3), "AGCW-Nr");
    EXPECT_EQ(CallDataFooterText(14), "DOK");
    // One key for each column from the left. 0 marks the name column, which has no key, and the
    // place after the last column.
    const std::array<uint8_t, 50> keys = CallDataColumnKeys(1);
    EXPECT_EQ(std::vector<int>(keys.begin(), keys.begin() + 11),
              (std::vector<int>{1, 0, 2, 3, 4, 6, 7, 14, 9, 12, 0}));
    // A search text is shaped like the stored key: numbers are set flush right to five characters,
    // callsigns go to capitals, umlauts included.
    EXPECT_EQ(CallDataSearchKey("12", 6), "   12");
    EXPECT_EQ(CallDataSearchKey("dl1\xE4", 1), "DL1\xC4");
}

TEST(BirthTest, ShownFromDateAndYear) {
    struct TCase {
        const char* Date;
        const char* Year;
        const char* Shown;
    };
    // A year given on its own replaces the year of the date, so 12.05.2019 with 65 shows
    // 12.05.1965. Short years are completed: 7 becomes 2007 and 45 becomes 1945. Three digits or
    // an impossible date such as 31.02. show nothing.
    for (const TCase& c :
         {TCase{"12.05.2019", "65", "12.05.1965"}, TCase{"03.04.1930", "", "03.04.1930"},
          TCase{"01.01.2020", "05", "01.01.2005"}, TCase{"", "7", "2007"}, TCase{"", "45", "1945"},
          TCase{"", "1950", "1950"}, TCase{"", "123", ""}, TCase{"", "", ""}, TCase{"31.02.1950", "", ""}})
        EXPECT_EQ(BirthDisplayText(c.Date, c.Year), c.Shown) << c.Date << "/" << c.Year;
}

TEST_F(TCallImportTest, BirthIsStoredAsYearOrDate) {
    AddCall("DL1XYZ", {{11, "12.05.1965"}});
    ASSERT_TRUE(FindCall("DL1XYZ"));
    // Tag 14 holds a bare year and tag 11 a full date. Storing one removes the other, so a record
    // never keeps two births that disagree.
    StoreBirthText("1962");
    EXPECT_EQ(ExtraFieldGet(14), "1962");
    EXPECT_EQ(ExtraFieldGet(11), "");
    StoreBirthText("03.04.1930");
    EXPECT_EQ(ExtraFieldGet(11), "03.04.1930");
    EXPECT_EQ(ExtraFieldGet(14), "");
}

} // namespace
