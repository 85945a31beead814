// The data reconciliation: the protocol's header and columns, what the two passes change in the QSOs
// and the call list, the undo from the protocol, and the renumbering.
#include "engine/opdate.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "tests/exchange/reconcile_fixture.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

// Runs the reconciliation on small logbooks with known fields and checks what it leaves behind:
// the QSO fields, the call list tags and the protocol lines after the "#". The undo tests go the
// other way and compare the logbook with its state before the run. QSO fields and call list tags
// are numbered separately: the name is 19 in a QSO and 4 in the list, the QTH 20 and 15, the
// locator 6 and 7, the DOK 7 and 6. The later tests prepare QSOs ahead of their add, as an import
// does, and expect the same outcome.
TEST_F(TReconcileTest, HeaderListsTheOptionsAndEndsWithTheMark) {
    TReconcileChoices o;
    o.Name = true;
    o.DxccQuestion = true;
    const std::vector<std::string> h = ReconciliationHeader(o);
    // Eight lines up to "Einstellungen:", eleven options, a blank line and the mark.
    ASSERT_EQ(h.size(), 21u);
    EXPECT_EQ(h[0], "Datenabgleich-Protokoll");
    EXPECT_EQ(h[1], "");
    EXPECT_EQ(h[2], "");
    EXPECT_EQ(h[3], "Datum: " + FormatToday("dd.mm.yyyy"));
    EXPECT_EQ(h[4].substr(0, 7), "Zeit : ");
    // The label's 7 characters and 5 for hours and minutes. The time itself is not compared, since
    // the minute may change during the test.
    EXPECT_EQ(h[4].size(), 12u);
    EXPECT_EQ(h[5], "");
    EXPECT_EQ(h[6], "");
    EXPECT_EQ(h[7], "Einstellungen:");
    // "DOK" and "LDK/Gebiet2" are the two area names that the fixture's SetUp sets, not fixed
    // texts of the header.
    const std::vector<std::string> options(h.begin() + 8, h.begin() + 19);
    EXPECT_EQ(options, (std::vector<std::string>{"Name: ja", "QTH : nein", "Loc : nein", "DOK : nein", "DXCC: nein",
                                                 "ITU : nein", "WAZ : nein", "WAE : nein", "LDK/Gebiet2 : nein",
                                                 "vierstellige Locator ersetzen: nein", "DXCC-Abfrage: ja"}));
    EXPECT_EQ(h[19], "");
    EXPECT_EQ(h[20], "#");
}

TEST_F(TReconcileTest, ChangeLineColumns) {
    // The columns have fixed places, so a value can be cut out by its position. The time loses its
    // seconds, and the old value is filled up to 30 characters, so that "neu: " starts at 54 + 30
    // = 84.
    const std::string line =
        ReconciliationLine("01.02.2024", "12:34:56", "DL1ABC/P", "Continent", "EU", "AF");
    EXPECT_EQ(line.substr(0, 10), "01.02.2024");
    EXPECT_EQ(line.substr(10, 2), "  ");
    EXPECT_EQ(line.substr(12, 5), "12:34");
    EXPECT_EQ(line.substr(17, 5), "     ");
    EXPECT_EQ(line.substr(22, 14), "DL1ABC/P      ");
    EXPECT_EQ(line.substr(36, 2), "  ");
    EXPECT_EQ(line.substr(38, 9), "Continent");
    EXPECT_EQ(line.substr(47, 2), "  ");
    EXPECT_EQ(line.substr(49, 5), "alt: ");
    EXPECT_EQ(line.substr(54, 30), "EU" + std::string(28, ' '));
    EXPECT_EQ(line.substr(84, 5), "neu: ");
    EXPECT_EQ(line.substr(89), "AF");
    // Cut and blank-filled: a long call and label, no date and no time.
    const std::string cut = ReconciliationLine("", "", "VERYLONGCALL/MM/X", "LDK/Gebiet2", "", "X");
    EXPECT_EQ(cut.substr(0, 22), std::string(22, ' '));
    EXPECT_EQ(cut.substr(22, 14), "VERYLONGCALL/M");
    EXPECT_EQ(cut.substr(38, 9), "LDK/Gebie");
    // The whole line ends at 255 characters. The new value starts at 89, so 166 of its 300
    // characters remain.
    EXPECT_EQ(ReconciliationLine("", "", "X", "Name", "", std::string(300, 'n')).size(), 255u);
}

TEST_F(TReconcileTest, Pass1FollowsThePrefixTableButKeepsHandFixedDxcc) {
    // Stored with a wrong DXCC, continent and CQ zone and with no ITU zone, to be corrected from
    // the DL entry.
    AddLogQso("DL1ABC", "01.02.2024", "12:00:00", {{3, "F"}, {5, "AF"}, {4, "33"}, {10, "EU-123"}});
    // Field 22 marks the DXCC as fixed by hand. The table would give EA8, 33, 36 and AF, but the
    // five values stored here must stay.
    AddLogQso("EA8XX", "02.02.2024", "13:00:00", {{22, "x"}, {3, "G"}, {4, "1"}, {21, "2"}, {5, "SA"}, {11, "W"}});
    // A DXCC fixed by hand is kept even when the call's suffix says it counts for no entity.
    AddLogQso("JA1ZZ", "03.02.2024", "14:00:00", {{3, "JA"}});
    TReconcileChoices o = AllOn();
    int32_t changes = 0;
    ASSERT_EQ(ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, false, changes, o), 1);
    EXPECT_EQ(FieldOf("DL1ABC", 3), "DL");
    EXPECT_EQ(FieldOf("DL1ABC", 5), "EU");
    EXPECT_EQ(FieldOf("DL1ABC", 4), "14");
    EXPECT_EQ(FieldOf("DL1ABC", 21), "28");
    EXPECT_EQ(FieldOf("DL1ABC", 10), "EU123") << "the IOTA hyphen goes";
    for (uint8_t f : {3, 4, 21, 5, 11})
        EXPECT_EQ(FieldOf("EA8XX", f), (std::map<uint8_t, std::string>{
                                           {3, "G"}, {4, "1"}, {21, "2"}, {5, "SA"}, {11, "W"}})
                                           .at(f))
            << int(f);
    // A kept QSO must not appear in the protocol either; the call begins at column 22.
    const std::vector<std::string> lines = ChangeLines();
    for (const std::string& line : lines) {
        EXPECT_NE(line.substr(22, 5), "EA8XX") << line;
        EXPECT_EQ(line.find("EU-123"), std::string::npos) << "no line for the IOTA";
    }
    // The counter agrees with the protocol, so the change of the IOTA form, which gets no line, is
    // not counted.
    EXPECT_EQ(changes, static_cast<int32_t>(lines.size()));
    // DL1ABC alone brings four changes: DXCC, continent and both zones.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], ReconciliationLine("01.02.2024", "12:00:00", "DL1ABC", "DXCC", "F", "DL"));
}

TEST_F(TReconcileTest, ContinentIsCorrectedWithEveryOptionOff) {
    AddLogQso("G4ABC", "01.02.2024", "12:00:00", {{3, "G"}, {5, "AF"}, {4, "1"}});
    int32_t changes = 0;
    // A default TReconcileChoices has no box ticked. The table gives zone 14 for G, so the 1 that
    // stays shows that the zone really waits for its option.
    ASSERT_EQ(ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, false, changes, TReconcileChoices{}), 1);
    EXPECT_EQ(FieldOf("G4ABC", 5), "EU");
    EXPECT_EQ(FieldOf("G4ABC", 4), "1") << "no WAZ option, no change";
    const std::vector<std::string> lines = ChangeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(38, 9), "Continent");
    EXPECT_EQ(changes, 1);
}

TEST_F(TReconcileTest, CallsListedWholeWithTheirSlashTakeTheirListedEntry) {
    ASSERT_TRUE(OpenPrefixFile());
    AddPrefixRecord("R", "UA", "European Russia", "16", "29", "EU", "KO85");
    AddPrefixRecord("LA", "LA", "Norway", "14", "18", "EU", "JO59");
    AddPrefixRecord("K", "K", "United States", "05", "08", "NA", "FN31");
    ClosePrefixFile();
    enum TList { NotListed, Own, Special };
    // The listed calls expect values that the prefix table does not give: K4C/LH gets KP4 and 08,
    // where the entry for K has K and 05. LA1KX/P is in no list and begins like LA1K/U, so a match
    // on the beginning alone would show up.
    struct TCase {
        const char* Call;
        TList List;
        const char* Dxcc;
        const char* Cq;
    };
    const TCase cases[] = {{"R1NW/2", Own, "R1FJ", "40"},
                           {"LA1K/U", Special, "JW", "40"},
                           {"K4C/LH", Own, "KP4", "08"},
                           {"LA1KX/P", NotListed, "LA", "14"}};
    for (const TCase& c : cases) {
        if (c.List == NotListed) continue;
        const bool special = c.List == Special;
        ASSERT_TRUE(special ? OpenSpecialPrefixFile() : OpenOwnPrefixFile());
        // Chosen after the open, because the global file pointer is null while its file is closed.
        TDbFile* file = special ? SpecialPrefixFile : OwnPrefixFile;
        TPrefixRecord* entry = special ? SpecialPrefixBuffer : OwnPrefixBuffer;
        file->ClearRecord();
        PutShortStr(entry->Prefix, 6, c.Call);
        PutShortStr(entry->DxccPrefix, 6, c.Dxcc);
        PutShortStr(entry->CqZone, 2, c.Cq);
        PutShortStr(entry->Continent, 2, "EU");
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << c.Call;
        if (special)
            CloseSpecialPrefixFile();
        else
            CloseOwnPrefixFile();
    }
    // All QSOs are added after the lists are filled and closed, so that the run finds the entries
    // on disk.
    for (const TCase& c : cases)
        AddLogQso(c.Call, "01.02.2024", "12:00:00");
    ReconcileBoth(AllOn());
    for (const TCase& c : cases) {
        EXPECT_EQ(FieldOf(c.Call, 3), c.Dxcc) << c.Call;
        EXPECT_EQ(FieldOf(c.Call, 4), c.Cq) << c.Call;
    }
}

TEST_F(TReconcileTest, DefaultLocatorsAreClearedAndNeverCopied) {
    // JO51 and JO51CN both count as default locators, in the short and in the long form.
    AddLogQso("DL2AAA", "01.02.2024", "12:00:00", {{6, "JO51"}});
    AddLogQso("DL2BBB", "01.02.2024", "12:01:00", {{6, "JO51CN"}});
    AddLogQso("DL2CCC", "01.02.2024", "12:02:00", {{6, "JO51"}});
    // Here the default locator stands in the call list and the QSO has none, which tests the other
    // direction.
    AddCallList("DL2DDD", {{7, "JO51"}, {15, "Berlin"}});
    AddLogQso("DL2DDD", "01.02.2024", "12:03:00");
    TReconcileChoices o = AllOn();
    ReconcileBoth(o);
    EXPECT_EQ(FieldOf("DL2AAA", 6), "");
    EXPECT_EQ(FieldOf("DL2BBB", 6), "");
    EXPECT_EQ(CallListTag("DL2AAA", 7), "") << "never copied into the call list";
    EXPECT_EQ(FieldOf("DL2DDD", 6), "") << "never copied from the call list";
    EXPECT_EQ(FieldOf("DL2DDD", 20), "") << "nor the QTH beside it";
    // With the locator option off the locator stays, and its distance is 0.
    o.Locator = false;
    // A new call for each step, since each run goes over the whole logbook again and has already
    // treated the earlier QSOs.
    AddLogQso("DL2EEE", "01.02.2024", "12:04:00", {{6, "JO51"}});
    ReconcileBoth(o);
    EXPECT_EQ(FieldOf("DL2EEE", 6), "JO51");
    // A distance of 0 reads back as six blanks.
    EXPECT_EQ(FieldOf("DL2EEE", 68), std::string(6, ' '));
    // The same locator as OwnLocator, so this 0 is a real distance and not the result of a default
    // locator.
    AddLogQso("DL2FFF", "01.02.2024", "12:05:00", {{6, "JO62MM"}});
    ReconcileBoth(o);
    EXPECT_EQ(FieldOf("DL2FFF", 68), std::string(6, ' '));
    AddLogQso("DL2GGG", "01.02.2024", "12:06:00", {{6, "JO30AA"}});
    ReconcileBoth(o);
    EXPECT_EQ(TrimWhite(FieldOf("DL2GGG", 68)).empty(), false) << "another square has a distance";
    // Even with the option off, when the QSO keeps its JO51, the call list does not get it.
    EXPECT_EQ(CallListTag("DL2EEE", 7), "");
}

TEST_F(TReconcileTest, ClubCallsNeverKeepANameInTheCallList) {
    AddLogQso("DL0ABC", "01.02.2024", "12:00:00", {{19, "Clubstation"}});
    AddLogQso("DK0XY", "01.02.2024", "12:01:00", {{19, "Club"}});
    AddLogQso("DN1AB", "01.02.2024", "12:02:00", {{19, "Schule"}});
    // The counterpart: an ordinary call, whose name does reach the list.
    AddLogQso("DL1XY", "01.02.2024", "12:03:00", {{19, "Hans"}});
    // The background data offer a name for the club call too, and that one must not arrive in the
    // list either.
    AddCallData("DL0ABC", {{5, "Karl"}});
    ReconcileBoth(AllOn());
    EXPECT_EQ(CallListTag("DL0ABC", 4), "");
    EXPECT_EQ(CallListTag("DK0XY", 4), "");
    EXPECT_EQ(CallListTag("DN1AB", 4), "");
    EXPECT_EQ(CallListTag("DL1XY", 4), "Hans");
}

TEST_F(TReconcileTest, NothingChangedSaysSo) {
    AddLogQso("DL1ABC", "01.02.2024", "12:00:00",
              {{3, "DL"}, {4, "14"}, {21, "28"}, {5, "EU"}, {19, "Hans"}, {20, "Berlin"}, {6, "JO62MM"}});
    // Pass 1 leaves call-list data the second pass gives back unchanged.
    TReconcileChoices o;
    o.Name = o.Qth = o.Dxcc = o.Waz = o.Itu = true;
    Responder.AnswerButton("OK");
    // The report is switched on, so the end message appears and needs the answer queued above.
    EXPECT_EQ(ReconcileBoth(o, true), 0);
    ASSERT_FALSE(Responder.Texts().empty());
    // \xC4 and \xFC are Ä and ü in Windows-1252.
    EXPECT_EQ(Responder.Texts().back(), "Programm-Datenbestand aktualisiert.\r\n"
                                        "Durch den Datenabgleich wurden keine \xC4nderungen im\r\n"
                                        "QSO-Datenbestand durchgef\xFChrt.");
}

// The end message names the protocol as it lies in the data directory, where names differ by case.
TEST_F(TReconcileTest, TheEndMessageNamesTheProtocolFileThatWasWritten) {
    AddCallList("DL3ABC", {{4, "Peter"}});
    AddLogQso("DL3ABC", "05.03.2024", "07:08:09", {{3, "DL"}, {5, "EU"}});
    TReconcileChoices o;
    o.Name = true;
    Responder.AnswerButton("OK");
    EXPECT_EQ(ReconcileBoth(o, true), 1);
    ASSERT_FALSE(Responder.Texts().empty());
    const std::string text = Responder.Texts().back();
    const std::string before = "in der Datei ";
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << text;
    // Looks for the full stop together with the line end, because the file name has a dot of its
    // own.
    const size_t end = text.find(".\r\n", at);
    ASSERT_NE(end, std::string::npos) << text;
    const std::string named = text.substr(at + before.size(), end - at - before.size());
    // Where names differ by case, a name spelled otherwise than the file on disk would not be
    // found.
    EXPECT_TRUE(std::filesystem::exists(Dir.File(named))) << named;
}

TEST_F(TReconcileTest, UndoGivesBackTheNameFilledFromTheCallListAndDeletesTheProtocol) {
    AddCallList("DL3ABC", {{4, "Peter"}});
    AddLogQso("DL3ABC", "05.03.2024", "07:08:09", {{3, "DL"}, {5, "EU"}});
    // Has a name of its own, so the reconciliation must leave it alone and write no line for it.
    AddLogQso("DL3XYZ", "05.03.2024", "07:09:00", {{3, "DL"}, {5, "EU"}, {19, "Long"}});
    TReconcileChoices o;
    o.Name = true;
    ReconcileBoth(o);
    EXPECT_EQ(FieldOf("DL3ABC", 19), "Peter");
    const std::vector<std::string> lines = ChangeLines();
    // The one line is for DL3ABC, whose empty name was filled by the second pass.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(12, 5), "07:08") << "matched to the minute, the seconds are not written";
    Responder.AnswerButton("OK");
    const TUndoResult undo = UndoReconciliation(nullptr, nullptr);
    EXPECT_TRUE(undo.Found);
    EXPECT_EQ(undo.Restored, 1);
    EXPECT_EQ(Responder.Texts().back(), "R\xFC"
                                        "cknahme ist erfolgt.");
    // The old value in the protocol was empty, so the undo empties the field again.
    EXPECT_EQ(FieldOf("DL3ABC", 19), "");
    EXPECT_EQ(FieldOf("DL3XYZ", 19), "Long");
    EXPECT_FALSE(std::filesystem::exists(Dir.File(ReconciliationLogName)));
    Responder.AnswerButton("OK");
    // The first undo deleted the protocol, so a second one finds nothing to work on.
    EXPECT_FALSE(UndoReconciliation(nullptr, nullptr).Found);
    EXPECT_EQ(Responder.Texts().back(), "Kein Abgleichprotokoll vorhanden.");
}

TEST_F(TReconcileTest, UndoFindsTheProtocolInAnyCaseAndKeepsLongValuesWhole) {
    // 40 characters, ten more than the column for the old value holds, so the change line alone
    // could not give it back.
    const std::string longQth = "Hinterobersteinbach an der Oberen Lauter";
    AddCallList("DL4ABC", {{15, "Ulm"}});
    AddLogQso("DL4ABC", "05.03.2024", "07:08:09", {{3, "DL"}, {5, "EU"}, {20, longQth}});
    // The call list gives another QTH only to empty fields; put the change in by hand through pass 2's
    // writer: a protocol line with a long old value, as a reconciliation would write it.
    {
        // The name is in capitals, so the undo has to find the file without regard to case.
        std::ofstream out(Dir.File("ABGLEICHPROTOKOLL.TXT"), std::ios::binary);
        for (const std::string& line : ReconciliationHeader(TReconcileChoices{}))
            out << line << "\r\n";
        out << ReconciliationLine("05.03.2024", "07:08:09", "DL4ABC", "QTH", longQth, "Ulm") << "\r\n";
        // Carries the old value uncut, next to the change line that holds just its first 30
        // characters.
        out << ReconciliationLongValueLine(longQth) << "\r\n";
    }
    ASSERT_TRUE(OpenLogbookQsoFile());
    // Makes the logbook's one QSO current, so that the next lines change it to the state the
    // protocol line describes.
    LogbookFile->ReadFirst(1);
    SetQsoField(1, 20, 1, "Ulm");
    UpdateQso(1, 1);
    CloseLogbookQsoFile();
    Responder.AnswerButton("OK");
    EXPECT_EQ(UndoReconciliation(nullptr, nullptr).Restored, 1);
    EXPECT_EQ(FieldOf("DL4ABC", 20), longQth);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("ABGLEICHPROTOKOLL.TXT")));
}

TEST_F(TReconcileTest, ReconcileAndUndoOf2000QsosGiveBackEveryRecordedField) {
    // A fixed seed, so that the mix of right, wrong and missing fields is the same on each run.
    std::mt19937 random(4711);
    auto pick = [&random](std::initializer_list<const char*> list) {
        return std::string(*(list.begin() + random() % list.size()));
    };
    for (int i = 0; i < 40; ++i)
        AddCallList("DL" + std::to_string(i) + "CL",
                    {{4, "Name" /* the same for all */}, {15, "Stadt"}, {7, "JO40AB"}, {6, "a12"}});
    ASSERT_TRUE(OpenLogbookQsoFile());
    for (int i = 0; i < 2000; ++i) {
        // Five kinds of call. The DL calls repeat and stand in the call list, and ZZ9 has no entry
        // in the prefix table.
        const int pfx = static_cast<int>(random() % 5);
        const std::string call = pfx == 0   ? "DL" + std::to_string(i % 40) + "CL"
                                 : pfx == 1 ? "F" + std::to_string(i) + "X"
                                 : pfx == 2 ? "EA8" + std::to_string(i)
                                 : pfx == 3 ? "JA1" + std::to_string(i)
                                            : "ZZ9" + std::to_string(i);
        // Seven QSOs share a day and differ in the hour, so date and time are enough for the undo
        // to tell repeated calls apart. For i = 10 this gives 02.01.2020 and 13:20:00.
        NewQso(call, FormatDatePicture("dd.mm.yyyy", EncodeDayNumber(1, 1, 2020) + i / 7),
               "1" + std::to_string(i % 7) + ":" + std::to_string(10 + i % 50) + ":00");
        if (random() % 2) SetQsoField(1, 3, 1, pick({"DL", "F", "G", "JA", "W"}));
        if (random() % 3 == 0) SetQsoField(1, 5, 1, pick({"EU", "AF", "NA"}));
        if (random() % 3 == 0) SetQsoField(1, 4, 1, pick({"14", "5"}));
        if (random() % 4 == 0) SetQsoField(1, 21, 1, pick({"28", "8"}));
        if (random() % 4 == 0) SetQsoField(1, 6, 1, pick({"JO51", "JO51CN", "JN58", "IO91AA"}));
        if (random() % 3 == 0) SetQsoField(1, 7, 1, pick({"B12", "x01"}));
        if (random() % 3 == 0) SetQsoField(1, 19, 1, pick({"Ann", "Bob"}));
        if (random() % 3 == 0) SetQsoField(1, 20, 1, pick({"Paris", "Lyon"}));
        // Some QSOs have their DXCC fixed by hand, so the undo is also tried on a logbook where
        // not all are treated alike.
        if (random() % 9 == 0) SetQsoField(1, 22, 1, "x");
        if (random() % 5 == 0) SetQsoField(1, 10, 1, "EU-005");
        AddQso(1, 1);
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseLogbookQsoFile();
    const std::initializer_list<uint8_t> recorded = {3, 11, 5, 4, 21, 6, 7, 19, 20};
    const auto before = Snapshot(recorded);
    ASSERT_EQ(before.size(), 2000u);
    const int32_t changes = ReconcileBoth(AllOn());
    const auto reconciled = Snapshot(recorded);
    // Makes sure the run had real work to do; an undo of next to nothing would prove little.
    EXPECT_GT(changes, 500);
    EXPECT_NE(before, reconciled);
    Responder.AnswerButton("OK");
    const TUndoResult undo = UndoReconciliation(nullptr, nullptr);
    // The undo read as many change lines as the two passes counted, and it found the QSO for each
    // of them.
    EXPECT_EQ(undo.Lines, changes);
    EXPECT_EQ(undo.NotFound, 0);
    const auto after = Snapshot(recorded);
    EXPECT_EQ(after, before);
    // What the protocol does not record stays reconciled.
    const auto iota = Snapshot({10});
    for (const auto& [number, fields] : iota)
        EXPECT_EQ(fields.at(10).find('-'), std::string::npos);
}

TEST_F(TReconcileTest, StopEndsThePassAndTheRunIsStillClosedProperly) {
    for (int i = 0; i < 30; ++i)
        AddLogQso("F" + std::to_string(i) + "AA", "01.02.2024", "12:" + std::to_string(10 + i) + ":00");
    // Set before the start, so the pass stops before it changes a QSO. It still returns 1, as a
    // run that went to its end does.
    ImportCancelFlag = true;
    int32_t changes = 0;
    EXPECT_EQ(ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, false, changes, AllOn()), 1);
    EXPECT_EQ(changes, 0);
    // A null pointer means closed. A file left open here would be held on into the next run.
    EXPECT_EQ(LogbookFile, nullptr) << "every file closed again";
    EXPECT_EQ(PrefixFile, nullptr);
}

TEST_F(TReconcileTest, RenumberingGivesConsecutiveNumbersInTheOldOrderAndEmptiesTheWorkLogbook) {
    for (int i = 0; i < 12; ++i)
        AddLogQso("DL" + std::to_string(i) + "AB", "01.02.2024", "12:00:00");
    ASSERT_TRUE(OpenLogbookQsoFile());
    // Gaps at the start, in the middle and at the end, with two neighbours among them. 2, 3, 6, 7,
    // 8, 10 and 11 remain and are to become 1 to 7.
    for (int32_t gone : {1, 4, 5, 9, 12}) {
        LogbookFile->ReadFind(1, LongToKey5(gone));
        ASSERT_EQ(DbShellStatus, 0);
        DeleteQso(1, 1, false);
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Something in the work logbook, which the renumbering leaves empty.
    ASSERT_TRUE(OpenSelectedQsoFile());
    // The copy takes the current QSO, so one has to be read first.
    LogbookFile->ReadFirst(1);
    ASSERT_TRUE(CopyQsoToWorkLogbook(1, true));
    CloseSelectedQsoFile();
    CloseLogbookQsoFile();
    const auto before = Snapshot({2});
    ASSERT_TRUE(RenumberQsos(nullptr, nullptr));
    const auto after = Snapshot({2});
    ASSERT_EQ(after.size(), 7u);
    int32_t expected = 1;
    auto old = before.begin();
    // Both maps run in number order, so walking through them side by side shows that the calls
    // kept their order.
    for (const auto& [number, fields] : after) {
        EXPECT_EQ(number, expected++);
        EXPECT_EQ(fields, old->second);
        ++old;
    }
    ASSERT_TRUE(OpenSelectedQsoFile());
    SelectedQsoFile->ReadFirst(1);
    // The read of a first record fails, which is how an empty file shows.
    EXPECT_NE(DbShellStatus, 0) << "the work logbook is empty";
    DbShellStatus = 0;
    CloseSelectedQsoFile();
    // The scratch file of the renumbering must be gone when it has succeeded.
    EXPECT_FALSE(std::filesystem::exists(Dir.File(RenumberScratchName() + ".DAT")));
    // A QSO added afterwards gets the next number.
    AddLogQso("DL9NEW", "01.02.2024", "12:00:00");
    // Seven QSOs remain, so the next number is 8 and not 13, the one after the highest number
    // given before.
    EXPECT_EQ(Snapshot({2}).rbegin()->first, 8);
}

} // namespace

TEST_F(TReconcileTest, StoredFrequenciesKeepTheirValueWhateverIsTicked) {
    struct TCase {
        const char* Call;
        const char* Stored;
        const char* Expected;
    };
    // The typing aid would read 2 as 144, 10 as 28, 40 as 7.0 and 10368 as 10.368; only the form is made
    // uniform: five decimals, and every further one the frequency was written with.
    const TCase cases[] = {{"DL1AAA", "2", "2.00000"},          {"DL1BBB", "10", "10.00000"},
                           {"DL1CCC", "40", "40.00000"},        {"DL1DDD", "10368.1", "10368.10000"},
                           {"DL1EEE", "14.074", "14.07400"},    {"DL1FFF", "abc", "abc"},
                           {"DL1GGG", "0.137745", "0.137745"},  {"DL1HHH", "14.0741234", "14.0741234"},
                           {"DL1III", "0.1357", "0.13570"},     {"DL1JJJ", "7.02500000", "7.02500"}};
    // Fields 18 and 41 both hold a frequency and must come out in the same form.
    for (const TCase& c : cases)
        AddLogQso(c.Call, "01.02.2024", "12:00:00", {{18, c.Stored}, {41, c.Stored}});
    TReconcileChoices none;
    // The second round starts from the values the first one left, so it also shows that a uniform
    // value is not changed again.
    for (const TReconcileChoices& o : {AllOn(), none}) {
        ReconcileBoth(o);
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.Call);
            EXPECT_EQ(FieldOf(c.Call, 18), c.Expected);
            EXPECT_EQ(FieldOf(c.Call, 41), c.Expected);
        }
    }
}

TEST_F(TReconcileTest, NamesAndQthsKeepTheirLettersAndUtf8IsDecoded) {
    struct TCase {
        const char* Call;
        const char* Stored;
        const char* Expected;
    };
    // The expected bytes are Windows-1252: C3 A1 is á in UTF-8 and becomes E1, C5 A1 is š and
    // becomes 9A. Some literals are split because the "d" that follows would be read as a further
    // hex digit.
    const TCase cases[] = {
        {"OK1AAA", "Tom\xE1\x9A", "Tom\xE1\x9A"},               // Windows-1252 stays as it is
        {"OK1BBB", "Tom\xC3\xA1\xC5\xA1", "Tom\xE1\x9A"},       // UTF-8 is decoded
        {"OK1CCC", "Ji\xC5\x99\xC3\xAD", "Jir\xED"},            // no ř in Windows-1252: r
        {"OK1DDD", "J\xFCrgen \x81\x94", "J\xFCrgen \x81\x94"}, // no UTF-8, not touched
        {"OK1EEE",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "L\xF3"
         "dz"}, // Ł and ź lose their accent, ó is kept
    };
    for (const TCase& c : cases)
        AddLogQso(c.Call, "01.02.2024", "12:00:00", {{19, c.Stored}, {20, c.Stored}});
    ReconcileBoth(AllOn());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Call);
        EXPECT_EQ(FieldOf(c.Call, 19), c.Expected);
        EXPECT_EQ(FieldOf(c.Call, 20), c.Expected);
        // The name that goes into the call list must be the decoded one too, not the bytes as they
        // were stored.
        EXPECT_EQ(CallListTag(c.Call, 4), c.Expected);
    }
}

TEST_F(TReconcileTest, QsosPreparedBeforeTheAddEndAsTheReconciliationAloneLeavesThem) {
    using TFields = std::vector<std::pair<uint8_t, const char*>>;
    struct TCase {
        const char* Call;
        const char* Date;
        TFields Fields;
    };
    const TCase cases[] = {
        {"DL1ABC", "01.02.2024", {{3, "F"}, {10, "EU-123"}, {18, "14.2"}, {6, "JN58td"}}},
        {"EA8XX", "02.02.2024", {{22, "x"}, {3, "G"}, {5, "SA"}}}, // DXCC fixed by hand
        {"JA1ZZ", "03.02.2024", {{6, "PM95"}, {41, "145"}}},
        {"G4ABC", "04.02.2024", {{5, "AF"}, {42, "JO62QM"}, {6, "IO91wm"}}}, // a continent of its own
        {"F5XYZ/P", "05.02.2024", {{6, "JO51"}}},                            // the default locator
        {"QQ1ABC", "06.02.2024", {{5, "NA"}}},                               // no entry in the table
        {"DL2XX", "", {{18, "7"}}},                                          // no date
    };
    // Builds the same logbook with or without the preparation, reconciles it and returns the
    // fields of its QSOs. It then empties logbook and call list, so that the next run starts from
    // the same state.
    const auto run = [&](bool ahead, const TReconcileChoices& o) {
        std::vector<std::map<uint8_t, std::string>> stored;
        EXPECT_TRUE(OpenLogbookQsoFile());
        {
            // The inner block ends the preparation before the logbook is closed.
            std::unique_ptr<TReconcileAhead> before;
            if (ahead) before = std::make_unique<TReconcileAhead>();
            for (const TCase& c : cases) {
                NewQso(c.Call, c.Date, "12:00:00");
                for (const auto& [field, text] : c.Fields)
                    SetQsoField(1, field, 1, text);
                // Works on the QSO in the buffer, so it belongs after the last field and before
                // the add.
                if (before) before->Prepare();
                AddQso(1, 1);
                EXPECT_EQ(DbShellStatus, 0) << c.Call;
            }
        }
        CloseLogbookQsoFile();
        ReconcileBoth(o);
        EXPECT_TRUE(OpenLogbookQsoFile());
        LogbookFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            std::map<uint8_t, std::string>& fields = stored.emplace_back();
            // Compares far more than the fields set above, so that a side effect of the
            // preparation on another field is noticed.
            for (int f = 1; f <= 120; ++f)
                fields[static_cast<uint8_t>(f)] = Field(static_cast<uint8_t>(f));
            LogbookFile->ReadNext(1);
        }
        DbShellStatus = 0;
        EraseQsoFile(1, 1);
        CloseLogbookQsoFile();
        EXPECT_TRUE(OpenCallListFile());
        // A name or locator left in the list would be filled into the QSOs of the next run and
        // make the two results differ.
        CallListFile->Erase();
        CloseCallListFile();
        return stored;
    };
    TReconcileChoices fourDigits = AllOn();
    fourDigits.FourCharLocators = true;
    for (const TReconcileChoices& o : {AllOn(), fourDigits, TReconcileChoices{}}) {
        const auto plain = run(false, o);
        const auto prepared = run(true, o);
        // Without this check two runs that stored nothing would compare equal.
        ASSERT_EQ(plain.size(), std::size(cases));
        EXPECT_EQ(prepared, plain);
    }
    // With no box ticked the protocol names only the continent the QSO brought.
    const std::vector<std::string> lines = ChangeLines();
    // The protocol holds just the last run, the prepared one with no box ticked. The preparation
    // must therefore not swallow the line for a change it foresaw.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ReconciliationLine("04.02.2024", "12:00:00", "G4ABC", "Continent", "AF", "EU"));
}

// Pass 1 keeps the records of calls the list lacks until it ends: every QSO of such a call still
// adds to one record, and the records are found by each of their keys afterwards, whether the list
// was empty, held not too many records for the new ones (both added without index work) or more
// than four times as many (added one by one). The call held and logged keeps its own record.
TEST_F(TReconcileTest, NewCallListRecordsCollectEveryQsoOfTheirCallAndAreFoundByTheirKeys) {
    // G4XYZ and OK1AA to OK1AM, fourteen records. When G4XYZ is held, the run brings three new
    // calls, so fourteen is more than four times as many (12), while one or three held records are
    // not.
    std::vector<std::string> many = {"G4XYZ"};
    for (char c = 'A'; c <= 'M'; ++c)
        many.push_back(std::string("OK1A") + c);
    const std::vector<std::vector<std::string>> heldBefore = {{}, {"G4XYZ"}, {"G4XYZ", "OK1AB", "SP5EF"}, many};
    for (const std::vector<std::string>& held : heldBefore) {
        SCOPED_TRACE(std::to_string(held.size()) + " records held");
        const bool listEmptyBefore = held.empty();
        // There is no read inside the loop, so it relies on the delete with DmFirst to make the
        // next first record current. The status turns nonzero when none is left.
        const auto deleteAll = [](TDbFile* file) {
            file->ReadFirst(1);
            while (DbShellStatus == 0)
                file->DeleteRecord(DmFirst);
            DbShellStatus = 0;
        };
        // The rounds share one fixture, so the logbook and the list of the round before have to go
        // first.
        ASSERT_TRUE(OpenLogbookQsoFile());
        deleteAll(LogbookFile);
        CloseLogbookQsoFile();
        ASSERT_TRUE(OpenCallListFile());
        deleteAll(CallListFile);
        CloseCallListFile();
        // Gets a name and a tag 16 that the QSO does not bring. Both must outlive the run, which
        // shows that the held record was added to and not replaced.
        if (!listEmptyBefore) AddCallList("G4XYZ", {{4, "Alan"}, {16, "G4QSL"}});
        // Starts at 1 because the first entry is G4XYZ, added just above with tags of its own.
        for (size_t i = 1; i < held.size(); ++i)
            AddCallList(held[i], {{4, "Held"}});

        // Three QSOs feed one record: the name comes from this one, the QTH, locator and DOK from
        // the one on 03.02., and the portable one between them must not leave its QTH behind.
        AddLogQso("DL1ABC", "01.02.2024", "12:00:00", {{19, "Hans"}});
        AddLogQso("F5AAA", "01.02.2024", "12:01:00", {{19, "Pierre"}, {20, "Paris"}});
        AddLogQso("DL1ABC/P", "02.02.2024", "09:00:00", {{20, "Brocken"}, {6, "JO51HT"}});
        AddLogQso("DL1ABC", "03.02.2024", "10:00:00", {{20, "Berlin"}, {6, "JO62QM"}, {7, "D01"}});
        AddLogQso("G4XYZ", "03.02.2024", "11:00:00", {{20, "Leeds"}});
        // The record goes under the home call DL9ZZZ, without the prefix in front.
        AddLogQso("EA8/DL9ZZZ", "04.02.2024", "11:00:00", {{19, "Jan"}});
        int32_t changes = 0;
        // The first pass alone with no option ticked: the call list is filled all the same.
        ASSERT_EQ(ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, false, changes, TReconcileChoices{}), 1);

        // The portable QSO's QTH is not its home QTH; the last QTH and locator from home stand.
        EXPECT_EQ(CallListTag("DL1ABC", 4), "Hans");
        EXPECT_EQ(CallListTag("DL1ABC", 15), "Berlin");
        EXPECT_EQ(CallListTag("DL1ABC", 7), "JO62QM");
        EXPECT_EQ(CallListTag("DL1ABC", 6), "D01");
        EXPECT_EQ(CallListTag("F5AAA", 15), "Paris");
        EXPECT_EQ(CallListTag("DL9ZZZ", 4), "Jan");
        EXPECT_EQ(CallListTag("G4XYZ", 15), "Leeds");
        if (!listEmptyBefore) {
            EXPECT_EQ(CallListTag("G4XYZ", 4), "Alan");
            EXPECT_EQ(CallListTag("G4XYZ", 16), "G4QSL");
        }

        ASSERT_TRUE(OpenCallListFile());
        std::vector<std::string> calls;
        CallListFile->ReadFirst(1);
        while (DbShellStatus == 0) {
            calls.push_back(GetShortStr(CallListBuffer->Callsign, 14));
            CallListFile->ReadNext(1);
        }
        DbShellStatus = 0;
        std::vector<std::string> expected = {"DL1ABC", "DL9ZZZ", "F5AAA", "G4XYZ"};
        for (size_t i = 1; i < held.size(); ++i)
            expected.push_back(held[i]);
        // The list is read in the order of key 1, by callsign, so the expected calls are sorted
        // before the comparison.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(calls, expected);
        // Every key holds every record.
        for (uint16_t key = 1; key <= 14; ++key)
            EXPECT_EQ(CallListFile->KeyCount(key), static_cast<int32_t>(expected.size())) << "key " << key;
        CloseCallListFile();
        // The records that were in the list before must still be found by their call and keep
        // their name.
        for (size_t i = 1; i < held.size(); ++i)
            EXPECT_EQ(CallListTag(held[i], 4), "Held") << held[i];
    }
}

// The second pass takes the records of new calls from the first instead of the file: what a QSO
// brought fills the call's other QSOs, and background data written into a record in the second pass
// are what its later QSOs read.
TEST_F(TReconcileTest, TheSecondPassFillsQsosFromTheRecordsTheFirstStarted) {
    // One QSO brings the name and the next has none. The list held no record of this call before
    // the run, so "Hans" can come just from the record the first pass started.
    AddLogQso("DL1NEW", "01.02.2024", "12:00:00", {{19, "Hans"}});
    AddLogQso("DL1NEW", "02.02.2024", "12:00:00");
    AddLogQso("DL2NEW", "01.02.2024", "13:00:00");
    AddLogQso("DL2NEW", "02.02.2024", "13:00:00", {{20, "Bonn"}});
    // The background data have tag numbers of their own: name 5 and locator 10, against 4 and 7 in
    // the call list.
    AddCallData("DL2NEW", {{5, "Karl"}, {10, "JO30NR"}});
    TReconcileChoices o;
    o.Name = o.Locator = true;
    ReconcileBoth(o);
    const auto qsos = Snapshot({2, 6, 19});
    ASSERT_EQ(qsos.size(), 4u);
    for (const auto& [number, fields] : qsos) {
        const bool first = fields.at(2) == "DL1NEW";
        // Both QSOs of DL2NEW get "Karl", although neither brought a name and the list was empty.
        EXPECT_EQ(fields.at(19), first ? "Hans" : "Karl") << number;
        EXPECT_EQ(fields.at(6), first ? "" : "JO30NR") << number;
    }
    EXPECT_EQ(CallListTag("DL2NEW", 4), "Karl");
    EXPECT_EQ(CallListTag("DL2NEW", 7), "JO30NR");
    EXPECT_EQ(CallListTag("DL1NEW", 4), "Hans");
}

// The prefix answers of an import's preparation serve only the reconciliation that import starts
// next: once used, after any other run, and after the import's end a changed prefix table is read
// again.
TEST_F(TReconcileTest, PreparedPrefixAnswersServeOnlyTheImportsOwnReconciliation) {
    TReconcileChoices dxcc;
    dxcc.Dxcc = true;
    // Stores one QSO the way an import does. The preparation object is gone at the end of the
    // inner block, yet the answer it found remains for the next import run.
    const auto prepare = [](const std::string& call) {
        ASSERT_TRUE(OpenLogbookQsoFile());
        {
            TReconcileAhead ahead;
            NewQso(call, "01.02.2024", "12:00:00");
            ahead.Prepare();
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseLogbookQsoFile();
    };
    // After the preparation the call's prefix becomes an entity of its own.
    const auto splitOff = [](const std::string& prefix) {
        ASSERT_TRUE(OpenPrefixFile());
        AddPrefixRecord(prefix, prefix, "Testland", "40", "75", "AF", "KP00");
        ClosePrefixFile();
    };
    const auto importPass = [&] {
        uint8_t stop = 0;
        EXPECT_TRUE(ReconcileLogbookForImport(1, nullptr, nullptr, 0, stop, dxcc));
    };

    prepare("DL1ABC");
    splitOff("DL1");
    importPass();
    EXPECT_EQ(FieldOf("DL1ABC", 3), "DL") << "the preparation's answer";
    // The same call again with nothing prepared in between, so the changed table must now be read.
    importPass();
    EXPECT_EQ(FieldOf("DL1ABC", 3), "DL1") << "used once";

    prepare("DL2ABC");
    splitOff("DL2");
    int32_t changes = 0;
    // A run that no import started must neither use the prepared answers nor leave them for later.
    EXPECT_EQ(ReconcileLogbook(1, nullptr, nullptr, 1, nullptr, false, changes, dxcc), 1);
    EXPECT_EQ(FieldOf("DL2ABC", 3), "DL2") << "a run of the window";
    // The field already holds DL2. An answer still kept would set it back to DL.
    importPass();
    EXPECT_EQ(FieldOf("DL2ABC", 3), "DL2");

    prepare("DL3ABC");
    splitOff("DL3");
    // Drops answers that no run has used, as at the end of an import that starts no
    // reconciliation.
    ForgetImportPrefixAnswers();
    importPass();
    EXPECT_EQ(FieldOf("DL3ABC", 3), "DL3") << "after the import's end";

    // The import updates every marked logbook in turn; one with a lower number comes first.
    prepare("DL4ABC");
    splitOff("DL4");
    // Raising the number makes the next run count as one on another logbook. The old number is put
    // back before the run that should use the answer.
    const int32_t filled = CurrentProject->ProjectNumber;
    CurrentProject->ProjectNumber = filled + 1;
    importPass();
    CurrentProject->ProjectNumber = filled;
    importPass();
    // DL4 here would mean that the run on the other logbook had used up or dropped the prepared
    // answer.
    EXPECT_EQ(FieldOf("DL4ABC", 3), "DL") << "kept past the import's run on another logbook";
}
