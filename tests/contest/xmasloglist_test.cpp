// The Christmas log list: renumbering, deleting and changing QSOs, the row and header texts.
#include "contest/xmasloglist.h"
#include "core/settings.h"
#include "tests/contest/xmas_fixture.h"

#include <gtest/gtest.h>

namespace {

// The unary plus makes a temporary value of the field, so push_back gets no reference into the
// record itself.
std::vector<int32_t> Serials(const std::vector<TContestQsoRec>& qsos) {
    std::vector<int32_t> serials;
    for (const TContestQsoRec& r : qsos)
        serials.push_back(+r.Serial);
    return serials;
}

} // namespace

// All ten QSOs are on 80 m, so renumbering adds no band-change markers and the log number, serial
// and band serial of a QSO are the same. The fifth QSO has i = 4 and so the call DL4AB. After the
// delete the five later ones must each move down by one in all three counters.
TEST_F(TXmasTest, DeletingTheFifthOfTenRenumbers) {
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Log("DL" + std::to_string(i) + "AB", 'b', "B0" + std::to_string(i), i));
    ASSERT_TRUE(Logger.RenumberLog());
    std::vector<TContestQsoRec> qsos = QsosOnly(Records());
    ASSERT_EQ(qsos.size(), 10u);
    const int32_t fifth = qsos[4].QsoNumber;
    // The answers are queued before the call because XmasDeleteQso asks while it runs. They go in
    // the order of the two messages: OK for the warning, then Ja for the question naming the call.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Ja");
    ASSERT_TRUE(XmasDeleteQso(Logger, fifth));
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[0], "Achtung: Durch das L\xF6schen eines Eintrages werden die Nummern aller "
                                    "nachfolgenden Eintr\xE4ge um 1 verringert.");
    EXPECT_EQ(Responder.Texts()[1], "Eintrag DL4AB l\xF6schen?");
    qsos = QsosOnly(Records());
    ASSERT_EQ(qsos.size(), 9u);
    EXPECT_EQ(Serials(qsos), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (size_t i = 0; i < qsos.size(); ++i) {
        EXPECT_EQ(+qsos[i].QsoNumber, static_cast<int32_t>(i + 1));
        EXPECT_EQ(+qsos[i].BandSerial, static_cast<int32_t>(i + 1));
        EXPECT_NE(FieldStr(qsos[i].Call), "DL4AB");
    }
    // The header arrays start at 0 for 80 m, whereas XmasBandIndex gives 1 for that band.
    EXPECT_EQ(+ContestHeaderRec().BandQsos[0], 9);
    // The next number falls back with the delete: nine QSOs are left, so the next one is 10 and
    // leaves no gap.
    EXPECT_EQ(Logger.NextQsoNumber, 10);
}

// The warning is acknowledged as in the test above, but the question is refused. XmasDeleteQso
// must then return false and leave the record in the file.
TEST_F(TXmasTest, DeleteAnsweredNoChangesNothing) {
    ASSERT_TRUE(Log("DL1AB", 'b', "B01", 0));
    const int32_t number = Records()[0].QsoNumber;
    Responder.AnswerButton("OK");
    Responder.AnswerButton("&Nein");
    EXPECT_FALSE(XmasDeleteQso(Logger, number));
    EXPECT_EQ(Records().size(), 1u);
}

// The four QSOs are saved at 09:00, 08:50, 08:40 and 08:30, so sorting by time turns the order
// round. Four QSOs that change band three times make 4 + 3 = 7 records, so the stray marker must
// not survive as an eighth.
TEST_F(TXmasTest, RenumberingSortsByTimeAndPutsQsyMarkersBetweenBands) {
    // Entered out of time order, alternating between the bands, with a stray band-change record.
    ASSERT_TRUE(Log("DL1AA", 'b', "B01", 30));
    ASSERT_TRUE(Log("DL2BB", 'c', "B02", 20));
    // This record has no call or time, only the two bands. A QsyBand other than 0 is what tells a
    // marker from a QSO, and QsosOnly filters on it.
    ContestLogFile->ClearRecord();
    ContestQsoRec().Band = 'b';
    ContestQsoRec().QsyBand = 'c';
    ContestLogFile->AddRecord();
    ASSERT_TRUE(Log("DL3CC", 'b', "B03", 10));
    ASSERT_TRUE(Log("DL4DD", 'c', "B04", 0));
    ASSERT_TRUE(Logger.RenumberLog());
    const std::vector<TContestQsoRec> all = Records();
    // 40 80 40 80 with a marker between each pair.
    ASSERT_EQ(all.size(), 7u);
    const char* calls[] = {"DL4DD", "", "DL3CC", "", "DL2BB", "", "DL1AA"};
    // A marker carries the band being left in Band and the new one in QsyBand: the second record
    // has 'c' and 'b', for the change from 40 m to 80 m.
    const char bands[] = {'c', 'c', 'b', 'b', 'c', 'c', 'b'};
    const char qsy[] = {0, 'b', 0, 'c', 0, 'b', 0};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(FieldStr(all[i].Call), calls[i]) << i;
        EXPECT_EQ(all[i].Band, bands[i]) << i;
        EXPECT_EQ(all[i].QsyBand, qsy[i]) << i;
        EXPECT_EQ(+all[i].QsoNumber, static_cast<int32_t>(i + 1));
    }
    // QsoNumber runs over all seven records, markers included, while Serial counts the QSOs alone
    // and so ends at 4.
    EXPECT_EQ(Serials(QsosOnly(all)), (std::vector<int32_t>{1, 2, 3, 4}));
    // Per band: QSO counter and line counter (markers included) of the band.
    EXPECT_EQ(+all[0].BandSerial, 1);
    EXPECT_EQ(+all[0].BandSerial2, 1);
    EXPECT_EQ(+all[1].BandSerial2, 2); // the marker counts as a line of 40 m
    EXPECT_EQ(+all[4].BandSerial, 2);
    EXPECT_EQ(+all[4].BandSerial2, 3);
    EXPECT_EQ(+all[6].BandSerial, 2);
    // The 39 characters are 19 for the empty number, the blank date and the blank time, 16 for the
    // QSY text and 4 for two more separators. The text names the new band, taken from QsyBand and
    // not from Band.
    EXPECT_EQ(XmasLogRow(all[1]).substr(0, 39),
              "; " + std::string(8, ' ') + "; " + std::string(5, ' ') + "; *** QSY 80 m ***; ; ");
    // The marker's row ends without a frequency.
    EXPECT_EQ(XmasLogRow(all[1]).substr(XmasLogRow(all[1]).size() - 2), "; ");
}

// Both calls share the prefix DL1 and the DOK B01, so only one of them can carry the marks. Saving
// gives them to whichever is logged first; renumbering hands them out again in time order.
TEST_F(TXmasTest, RenumberingMovesTheMarksToTheEarliestQso) {
    ASSERT_TRUE(Log("DL1AA", 'b', "B01", 10));
    ASSERT_TRUE(Log("DL1BB", 'b', "B01", 5)); // earlier, but saved second: no marks
    std::vector<TContestQsoRec> qsos = QsosOnly(Records());
    EXPECT_EQ(FieldStr(qsos[1].Mult1), "");
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "");
    ASSERT_TRUE(Logger.RenumberLog());
    qsos = QsosOnly(Records());
    EXPECT_EQ(FieldStr(qsos[0].Call), "DL1BB");
    EXPECT_EQ(FieldStr(qsos[0].Mult1), "DL1");
    EXPECT_EQ(FieldStr(qsos[0].Mult3), "B01");
    EXPECT_EQ(FieldStr(qsos[1].Mult1), "");
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "");
    // Losing the marks costs no QSO points: the later QSO still counts 1.
    EXPECT_EQ(+qsos[1].Points, 1);
}

// The prefix DL1 is common to all three QSOs, so only the DOKs move the count. Before the change
// 80 m has DL1, B01 and C02; afterwards no QSO has B01 any more and two multipliers are left.
TEST_F(TXmasTest, ChangingTheDokRenumbersAndMovesTheMark) {
    ASSERT_TRUE(Log("DL1AA", 'b', "B01", 0));
    ASSERT_TRUE(Log("DL1BB", 'b', "C02", 1));
    ASSERT_TRUE(Log("DL1CC", 'b', "C02", 2));
    ASSERT_TRUE(Logger.RenumberLog());
    std::vector<TContestQsoRec> qsos = QsosOnly(Records());
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "C02");
    // The first QSO's DOK becomes C02: the mark moves to it.
    TXmasQsoEdit edit = XmasEditOfQso(qsos[0]);
    EXPECT_EQ(edit.Number, "Nummer:   1");
    EXPECT_EQ(edit.RcvdRst, "599");
    EXPECT_EQ(edit.RcvdDok, "B01");
    EXPECT_EQ(edit.BandText, "80 m");
    edit.RcvdDok = "C02";
    ASSERT_TRUE(XmasChangeQso(Logger, qsos[0].QsoNumber, edit));
    qsos = QsosOnly(Records());
    EXPECT_EQ(FieldStr(qsos[0].Dok), "C02");
    EXPECT_EQ(FieldStr(qsos[0].Mult3), "C02");
    EXPECT_EQ(FieldStr(qsos[1].Mult3), "");
    EXPECT_EQ(+ContestHeaderRec().BandMults[0], 2); // DL1 and C02
}

// DL1AA is saved first but is five minutes later than DL2BB. Renumbering would swap the two, so
// the unchanged order shows that none took place.
TEST_F(TXmasTest, ChangingOnlyTheNameDoesNotRenumber) {
    ASSERT_TRUE(Log("DL1AA", 'b', "B01", 10));
    ASSERT_TRUE(Log("DL2BB", 'b', "B02", 5));
    std::vector<TContestQsoRec> before = Records();
    TXmasQsoEdit edit = XmasEditOfQso(before[0]);
    edit.Name = "Hans";
    TContestQsoRec r = before[0];
    // The result says whether the log must be renumbered. It is applied to a copy here, so the
    // stored record is still untouched when XmasChangeQso runs.
    EXPECT_FALSE(XmasApplyQsoEdit(edit, r));
    ASSERT_TRUE(XmasChangeQso(Logger, before[0].QsoNumber, edit));
    const std::vector<TContestQsoRec> after = Records();
    EXPECT_EQ(FieldStr(after[0].Call), "DL1AA"); // still first: no renumbering
    EXPECT_EQ(FieldStr(after[0].NameQth), "Hans");
    // A band change asks for renumbering; a short received exchange clears the DOK.
    edit.BandIndex = -1;
    edit.BandText = "40 m";
    edit.RcvdDok = "";
    EXPECT_TRUE(XmasApplyQsoEdit(edit, r));
    EXPECT_EQ(r.Band, 'c');
    EXPECT_EQ(FieldStr(r.Dok), "");
}

// The texts are built from a record in memory, so this test needs no open log. The DOK and PFX
// columns show the marks Mult3 and Mult1, a semicolon in NameQth divides name and QTH, and 7.25 is
// printed with a decimal comma and three places.
TEST(XmasLogListTexts, RowHeaderFooter) {
    ProgLanguage = 1;
    TContestQsoRec q{};
    SetFieldStr(q.Call, "DL1ABC");
    q.Serial = 12;
    q.QsoDate = EncodeDayNumber(26, 12, 2026);
    q.QsoTime = HMSToSeconds(8, 31, 0);
    q.Band = 'c';
    SetFieldStr(q.Mode, "CW");
    SetFieldStr(q.SentRstNr, "599B01");
    SetFieldStr(q.RcvdRstNr, "579C02");
    SetFieldStr(q.Mult3, "C02");
    SetFieldStr(q.Mult1, "DL0");
    q.Points = 1;
    q.QslSent = 'J';
    SetFieldStr(q.NameQth, "Hans;Berlin");
    q.Frequency = 7.25f;
    EXPECT_EQ(XmasLogRow(q),
              "    12; 26.12.26; 08:31; DL1ABC        ; 40 m ; CW ; 599B01      ; 579C02      ; "
              "C02     ; DL0;   1; J  ; Hans; Berlin;     7,250");
    // A marked QSO is recognised by the byte 1 at the very start of its row.
    q.MarkFlag = 1;
    EXPECT_EQ(XmasLogRow(q)[0], '\x01');
    EXPECT_EQ(XmasLogHeader(), "  Nr  ; DATUM  ; UTC ;      CALL      ;Band ;Mod;  RSTsent   ;  RSTrcvd   ;"
                               "DOK      ;PFX;Pkt;sQr;Name      ;QTH       ;Freq." +
                                   std::string(100, ' '));
    EXPECT_EQ(XmasLogFooter(), "alle -Nr");
    ProgLanguage = 0;
    EXPECT_EQ(XmasLogFooter(), " all - No");
    // ProgLanguage is global, so it is set back to 1 for whatever runs next.
    ProgLanguage = 1;

    uint8_t setup2[2000] = {};
    // The width is stored as a single byte inside the setup block, for these arguments at 1246 +
    // 80 + 6 = 1332. Reading with the same arguments must find it there.
    SetXmasColumnWidth(setup2, 4, 3, 77);
    EXPECT_EQ(setup2[1246 + 80 + 6], 77);
    EXPECT_EQ(XmasColumnWidth(setup2, 4, 3), 77);
    EXPECT_EQ(XmasColumnWidth(setup2, 4, 11), 0);
}
