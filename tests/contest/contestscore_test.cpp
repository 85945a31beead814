// Score totals, the recalculation, the layout texts and log rows, the renumbering, and a recount of
// generated logs against plain counts written here.
#include "contest/contestexport.h"
#include "contest/contestlayout.h"
#include "contest/contestpoints.h"
#include "contest/contestscore.h"
#include "datafiles/bands.h"
#include "datafiles/callparts.h"
#include "engine/opdate.h"
#include "tests/contest/contestlogger_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <set>

namespace {

// Walks one definition through the scoring switches, changing one thing at a time, so each
// expected value depends on the switches left on by the steps before it.
TEST(ContestScoreTest, ClaimedScoreByTheScoringSwitches) {
    TContestDefinition d;
    TContestTotals t;
    t.PointsByBand['b'] = 100;
    t.PointsByBand['c'] = 50;
    t.QsoCountByBand['b'] = 40;
    t.QsoCountByBand['c'] = 20;
    t.MultsByBand['b'] = 10;
    t.PointsByBand[0] = 999; // the window's QSO count of the current band: never part of the score
    // Without multipliers S = P.
    TContestScore s = ContestClaimedScore(d, t);
    // 100 points on 'b' and 50 on 'c' give 150, and 40 plus 20 QSOs give 60. Had slot 0 been
    // added, the points would come to 1149.
    EXPECT_EQ(s.Claimed, 150);
    EXPECT_EQ(s.Qsos, 60);
    EXPECT_EQ(ScoreTableTexts(d, 'D', s).MultText, "");
    // One set multiplier flag is enough to turn the product on. The 10 multipliers of band 'b'
    // then apply to the points of both bands: 150 x 10 = 1500.
    d.MultFlags.set(2);
    s = ContestClaimedScore(d, t);
    EXPECT_EQ(s.Claimed, 150 * 10);
    // Sum of bands: a band with points but no multipliers adds its points.
    d.ScoreSumOfBands = 1;
    // Band 'b' gives 100 x 10 = 1000 and band 'c' adds its bare 50, so the result is 1050 instead
    // of 1500.
    EXPECT_EQ(ContestClaimedScore(d, t).Claimed, 100 * 10 + 50);
    d.ScoreSumOfBands = 0;
    // The multiplier flag and the 10 multipliers are still in place here, so this shows that
    // ScoreIsPoints overrides them and the score falls back to 150.
    d.ScoreIsPoints = 1;
    EXPECT_EQ(ContestClaimedScore(d, t).Claimed, 150);
    // Large values do not wrap.
    t.PointsByBand['b'] = 2000000;
    // The product is 2000050 x 5000 = 10000250000, far above the 32-bit limit of 2147483647. The
    // int64_t in the expected value keeps the test's own multiplication from overflowing too.
    t.MultsByBand['b'] = 5000;
    d.ScoreIsPoints = 0;
    EXPECT_EQ(ContestClaimedScore(d, t).Claimed, int64_t{2000050} * 5000);
}

// Counters of a damaged log: 255 bands of the largest 32-bit values are summed without wrapping and
// the score says it cannot be true.
TEST(ContestScoreTest, SumsBeyondThe32BitRangeMarkTheScoreImpossible) {
    // Goes from ordinary counters, through a penalty, to the largest values and finally a negative
    // QSO count. The same totals object is reused until the last step, which starts from fresh
    // ones.
    TContestDefinition d;
    d.MultFlags.set(2);
    TContestTotals t;
    t.PointsByBand['b'] = 1000;
    t.QsoCountByBand['b'] = 100;
    t.MultsByBand['b'] = 20;
    EXPECT_TRUE(ContestClaimedScore(d, t).Possible);
    t.PointsByBand['c'] = -50; // a penalty is possible
    EXPECT_TRUE(ContestClaimedScore(d, t).Possible);
    // Band 'c' takes its 50 points off the 1000 of band 'b'. Negative points on a band are
    // accepted, unlike a negative QSO count.
    EXPECT_EQ(ContestClaimedScore(d, t).Points, 950);
    // Starts at 1 because slot 0 does not belong to the score. The slots 1 to 255 are the 255
    // bands in the expected sum.
    for (size_t b = 1; b < 256; ++b) {
        t.PointsByBand[b] = INT32_MAX;
        t.QsoCountByBand[b] = INT32_MAX;
        t.MultsByBand[b] = INT32_MAX;
    }
    // Both ways of forming the score have to notice the excess, so the same counters are run as
    // one product and as a sum of band products.
    for (const uint8_t sumOfBands : {uint8_t{0}, uint8_t{1}}) {
        d.ScoreSumOfBands = sumOfBands;
        const TContestScore s = ContestClaimedScore(d, t);
        EXPECT_FALSE(s.Possible);
        // The points are kept whole: 2147483647 x 255 = 547608329985.
        EXPECT_EQ(s.Points, int64_t{INT32_MAX} * 255);
        // The QSO count, in contrast, stops at the largest 32-bit value instead of wrapping to
        // some smaller number.
        EXPECT_EQ(s.Qsos, INT32_MAX);
    }
    t = TContestTotals{};
    // The fresh totals hold nothing but this one value, so the negative count alone has to make
    // the score impossible.
    t.QsoCountByBand['b'] = -1;
    EXPECT_FALSE(ContestClaimedScore(d, t).Possible);
}

// The score is filled in by hand, so the texts are checked apart from the calculation. The
// definition's switches and the contest letter decide the wording and which parts are visible.
TEST(ContestScoreTest, LabelTexts) {
    TContestDefinition d;
    d.MultFlags.set(2);
    d.Mult1Name = "DXCC";
    TContestScore s;
    s.Qsos = 60;
    s.Mults = 10;
    s.Points = 150;
    s.Claimed = 1500;
    TScoreTableTexts t = ScoreTableTexts(d, 'D', s);
    EXPECT_EQ(t.QsoText, "60 QSO");
    EXPECT_EQ(t.MultText, "10 Multi x");
    EXPECT_EQ(t.PointsText, "150 Punkte =");
    // The four digits follow five blanks, so the number takes up nine columns before the unit.
    EXPECT_EQ(t.ScoreText, "     1500 Pkt.");
    // With a sum of bands, multipliers times points no longer gives the score shown. The "x"
    // therefore goes from the multiplier text and the points are hidden.
    d.ScoreSumOfBands = 1;
    t = ScoreTableTexts(d, 'D', s);
    EXPECT_EQ(t.MultText, "10 Multi");
    EXPECT_FALSE(t.PointsVisible);
    // The multiplier's name chooses the word: "DXCC" is shown as the general "Multi", "Prefix"
    // gets a German plural ending, and "PLZ" further down is used unchanged.
    d.Mult1Name = "Prefix";
    EXPECT_EQ(ScoreTableTexts(d, 'D', s).MultText, "10 Prefixe");
    d.Mult1Name = "PLZ";
    // Contest letter 'P' has no product to show: the score is hidden and the points text loses its
    // "=". ScoreSumOfBands is still 1 from the step above.
    t = ScoreTableTexts(d, 'P', s);
    EXPECT_EQ(t.MultText, "10 PLZ");
    EXPECT_FALSE(t.ScoreVisible);
    EXPECT_TRUE(t.FirstBandMultZero);
    EXPECT_EQ(t.PointsText, "150 Punkte");
    EXPECT_EQ(ScoreMultCaption(d, 'P', 'b').substr(0, 12), "PLZ-Bereiche");
    // Multipliers that count once per contest belong to no band, so their caption carries no band
    // name, while the points caption still does.
    d.MultsPerContest = 1;
    EXPECT_EQ(ScoreMultCaption(d, 'D', 'b'), "Multi ");
    EXPECT_EQ(ScorePointsCaption('b'), "Punkte " + BandCodeToText('b', false));
}

// Checks the column header against the rows written below it, first for the one-call layout and
// then for the two-call layout, where the second call and its report take their place before the
// multiplier.
TEST(ContestLayoutTest, HeaderAndRows) {
    TContestDefinition d;
    d.Mult1Name = "DXCC";
    const std::string header = BuildLogHeader(d);
    EXPECT_EQ(header.substr(0, 60), "Nr ; Datum ; UTC ; Call    ;Band ;Mod; RSTsent      ; RSTrcv");
    EXPECT_NE(header.find(";DXCC  ;Pkt;sQr;Name      ;QTH       ;Freq."), std::string::npos);
    // The header is followed by at least 100 blanks; they are part of the text and have to be
    // kept.
    EXPECT_EQ(header.substr(header.size() - 100), std::string(100, ' '));
    d.TwoCallMode = 1;
    const std::string twoCall = BuildLogHeader(d);
    EXPECT_NE(twoCall.find("; RSTsent      ;Call2  ;RSTsent2 ;DXCC  ;"), std::string::npos);
    EXPECT_EQ(twoCall.find("Name"), std::string::npos);

    // Back to the one-call layout, since the row below expects the name and QTH columns that the
    // two-call header leaves out.
    d.TwoCallMode = 0;
    TContestQsoRec q{};
    q.Serial = 12;
    q.QsoDate = EncodeDayNumber(14, 12, 2026);
    // Times are seconds of the day: 12:34 is 43200 + 2040 = 45240.
    q.QsoTime = 12 * 3600 + 34 * 60;
    SetFieldStr(q.Call, "F5ABC");
    q.Band = 'b';
    SetFieldStr(q.Mode, "CW");
    // The exchange is stored as one string with the report in its first three characters, so
    // "599012" comes out in the row as "599 012".
    PutSentExchange(q, "599012");
    PutRcvdExchange(q, "579007");
    SetFieldStr(q.Mult1, "F     ");
    q.Points = 2;
    // One field holds both name and QTH. The semicolon divides them and the row shows them as two
    // columns.
    SetFieldStr(q.NameQth, "Jean;Paris");
    // Shown with a decimal comma and three decimals, so 3.55 becomes "3,550".
    q.Frequency = 3.55f;
    const std::string row = BuildLogRow(d, q);
    EXPECT_EQ(row, "    12; 14.12.26; 12:34; F5ABC; " + BandCodeToText('b', false) +
                       "; CW; 599 012; 579 007; F     ;2;    ; Jean; Paris;     3,550");
    // Day 0 and time -1 stand for no date and no time. Their columns are filled with blanks of the
    // same width, so the columns after them do not move.
    q.QsoDate = 0;
    q.QsoTime = -1;
    q.MarkFlag = 1;
    // The mark byte goes in front of the number and shifts the row by one: 1 + 7 for the number,
    // 10 for the date and 7 for the time make the 25 characters compared.
    EXPECT_EQ(BuildLogRow(d, q).substr(0, 25), "\x01    12;         ;      ;");
    TContestQsoRec qsy{};
    // QsyBand makes the record a band change. The call column then shows the marker text, the
    // number stays empty, and the columns after it are kept but left empty.
    qsy.QsyBand = 'c';
    qsy.QsoDate = EncodeDayNumber(14, 12, 2026);
    qsy.QsoTime = 3600;
    EXPECT_EQ(BuildLogRow(d, qsy),
              "; 14.12.26; 01:00; *** QSY " + BandCodeToText('c', false) + " ***; ; ; ; ; ; ; ");
}

// Derives the window's layout from the definition and the log header, first for a one-call contest
// and then again after TwoCallMode is switched on, to show what that switch alone changes.
TEST(ContestLayoutTest, VisibilityAndCaptions) {
    TContestDefinition d;
    // A kind of 0 means the exchange has no such part, so the third part gets an empty caption.
    d.RcvdKinds = {ExchSerial, ExchDok, 0};
    d.SentKinds = {ExchSerial, ExchDok, 0};
    // Two bands give the user a choice and so a band button, while the single mode below leaves
    // nothing to choose and its button stays hidden.
    d.Bands = "bc";
    d.ModeNames = {"CW"};
    TContestHeaderRec h{};
    h.RstRcvdEditable = 1;
    // With automatic time the user may not edit the time, which TimeEditable confirms below.
    h.AutoTime = 1;
    TContestLayout l = ContestLayoutOf(d, h);
    EXPECT_EQ(l.PartCaptions[0], "&1 : lfd.Nr.");
    EXPECT_EQ(l.PartCaptions[1], "&2 : DOK");
    EXPECT_EQ(l.PartCaptions[2], "");
    EXPECT_TRUE(l.RcvdVisible[0]);
    EXPECT_FALSE(l.SentVisible[0]);
    EXPECT_FALSE(l.RcvdVisible[3]);
    EXPECT_FALSE(l.Part2Wide);
    EXPECT_FALSE(l.TimeEditable);
    EXPECT_TRUE(l.BandButtonVisible);
    EXPECT_FALSE(l.ModeButtonVisible);
    EXPECT_FALSE(l.MultPanelVisible);
    EXPECT_FALSE(l.Call2Visible);
    d.TwoCallMode = 1;
    // The layout is a value worked out from its inputs, so it has to be asked for again after the
    // definition has changed.
    l = ContestLayoutOf(d, h);
    EXPECT_TRUE(l.Call2Visible);
    EXPECT_TRUE(l.SentVisible[1]);
    EXPECT_EQ(l.SentRowCaption, "RSTs");
    EXPECT_EQ(l.RcvdRowCaption, "RSTs2");
    EXPECT_EQ(l.TabOrder[5], TContestField::Call2);
    EXPECT_FALSE(l.NameQthButtonVisible);
    // The unknown kind 99 is included to show that it yields an empty caption instead of an error.
    for (const auto& [kind, caption] : std::map<int32_t, std::string>{{ExchArea, "Area"},
                                                                      {ExchLocator, "LOC"},
                                                                      {ExchUsState, "US-State"},
                                                                      {ExchPostcode, "PLZ"},
                                                                      {99, ""}})
        EXPECT_EQ(ExchangePartCaption(kind), caption);
}

// The two windows overlap from 11:00 to 13:00, or rather until 12:00, when the first one ends. The
// cases step through the overlap, both ends and the following day.
TEST(ContestLayoutTest, AutoBandTakesTheFirstActiveWindow) {
    TContestDefinition d;
    d.Windows = {{"14.12.2026", "", "10:00:00", "12:00:00", "bc"},
                 {"14.12.2026", "", "11:00:00", "13:00:00", "k"}};
    const int32_t day = EncodeDayNumber(14, 12, 2026);
    // At 11:00 both windows are active. Band 'c' is in the first one, so the current band is kept.
    EXPECT_EQ(AutoBandOf(d, 'c', day, 11 * 3600), 'c');
    // Band 'k' is allowed by the second window, but the first active window decides, and its first
    // band 'b' is returned.
    EXPECT_EQ(AutoBandOf(d, 'k', day, 11 * 3600), 'b');
    // The end time no longer belongs to a window: at 12:00 the first one is over and the second
    // gives 'k'. At 13:00 that one is over as well and the result is 0, meaning no band.
    EXPECT_EQ(AutoBandOf(d, 'b', day, 12 * 3600), 'k');
    EXPECT_EQ(AutoBandOf(d, 'b', day, 13 * 3600), 0);
    EXPECT_EQ(AutoBandOf(d, 'b', day + 1, 11 * 3600), 0);
}

// ---- on a log ----

using TRenumberTest = TContestLoggerTest;

// Stores three records whose order in the file differs from their order in time, then checks that
// renumbering sorts them, drops the marker and leaves a log that can still be added to.
TEST_F(TRenumberTest, QsyMarkersGoAndSerialsFollowDateAndTime) {
    Start(PlainDefinition());
    // Logged out of order: the later QSO first, then an earlier one, and a QSY marker between.
    Logger->Entry.Call = "F5ABC";
    // Date and time are set by hand, because the test needs the QSO logged first to be the later
    // one. The second QSO below repeats the same sequence of entry calls.
    Logger->Entry.Date = "14.12.2026";
    Logger->Entry.Time = "12:00:00";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    ASSERT_TRUE(Logger->btnSpeichernClick());
    ContestLogFile->ClearRecord();
    // The marker goes straight into the shared record buffer and is added without the logger. The
    // buffer is cleared first so that nothing of the QSO just saved gets into it.
    ContestQsoRec().QsyBand = 'c';
    ContestQsoRec().QsoDate = EncodeDayNumber(14, 12, 2026);
    ContestQsoRec().QsoTime = 11 * 3600;
    ContestLogFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    Logger->PrepareNewQso();
    Logger->Entry.Call = "G4XYZ";
    Logger->Entry.Date = "14.12.2026";
    Logger->Entry.Time = "10:00:00";
    Logger->TakeEntry();
    Logger->CheckCallOnExit();
    ASSERT_TRUE(Logger->btnSpeichernClick());
    ASSERT_EQ(Records().size(), 3u);
    ASSERT_TRUE(Logger->RenumberLog());
    const auto all = Records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(FieldStr(all[0].Call), "G4XYZ");
    // The unary plus hands over a copy of the field's value. EXPECT_EQ takes its arguments by
    // reference, which cannot be bound to a field of a packed record.
    EXPECT_EQ(+all[0].Serial, 1);
    EXPECT_EQ(+all[0].QsoNumber, 1);
    EXPECT_EQ(FieldStr(all[1].Call), "F5ABC");
    EXPECT_EQ(+all[1].Serial, 2);
    EXPECT_EQ(+all[1].BandSerial, 2);
    EXPECT_EQ(+all[1].ModeSerial, 2);
    // Mult1 may be padded with blanks to the field's width, so it is trimmed before the
    // comparison.
    EXPECT_EQ(TrimWhite(FieldStr(all[0].Mult1)), "G");
    // The renumbered log is a proper log: it keeps growing after it.
    Logger->PrepareNewQso();
    ASSERT_TRUE(Log("ON4AB"));
    EXPECT_EQ(Records().size(), 3u);
    EXPECT_EQ(+Records()[2].Serial, 3);
}

TEST_F(TRenumberTest, ProgressIsShownUnderItsOwnTitle) {
    Start(PlainDefinition());
    // Gives 25 different calls, from "F0ABA" to "F4ABY": the digit repeats after ten, but the last
    // letter does not.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(Log("F" + std::to_string(i % 10) + "AB" + std::string(1, static_cast<char>('A' + i))));
    // Static, so that the hook's lambda can reach it without a capture. It therefore outlives the
    // test and has to be emptied before each run.
    static std::vector<std::pair<int32_t, int32_t>> steps;
    steps.clear();
    TContestLogger::RenumberProgressHook = [](int32_t position, int32_t maximum) {
        steps.push_back({position, maximum});
    };
    EXPECT_TRUE(Logger->RenumberLog());
    // The hook belongs to the class and not to this logger, so it is taken out again before other
    // tests run.
    TContestLogger::RenumberProgressHook = nullptr;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), std::make_pair(0, 25));
    // A position of -1 is the signal that the renumbering has ended.
    EXPECT_EQ(steps.back().first, -1);
    EXPECT_EQ(Records().size(), 25u);
}

// Uses 300 QSOs with 300 prefixes because a one-byte counter would stop at 255 or wrap to 44. The
// counts are checked in the window and again in the stored header.
TEST_F(TRenumberTest, RecalculationCountsBeyondAByte) {
    TContestDefinition d = PlainDefinition();
    d.MultFlags.set(MfPrefix);
    d.Mult1Name = "Prefix";
    Start(d);
    for (int i = 0; i < 300; ++i) {
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, "K" + std::to_string(100 + i) + "AB");
        // Each QSO gets a prefix of its own, "K100" to "K399", so each one is a new multiplier.
        SetFieldStr(q.DxccPrefix, "K" + std::to_string(100 + i));
        q.Band = 'b';
        SetFieldStr(q.Mode, "CW");
        q.QsoDate = EncodeDayNumber(14, 12, 2026);
        q.QsoTime = 3600 + i;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Score().Mults, 300);
    Logger->RecalculateScore();
    // Reads the header back from the file, so the checks below see what RecalculateScore stored
    // and not what the window holds in memory.
    ContestHeaderFile->ReadFind(3, LongToKey5(Logger->Header.LogNumber));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(+ContestHeaderRec().BandMults[0], 300);
    EXPECT_EQ(+ContestHeaderRec().BandQsos[0], 300);
    EXPECT_EQ(+ContestHeaderRec().BandMultName1[0], 300);
    // The records were added without points, so these come from the calculation: 300 QSOs at two
    // points.
    EXPECT_EQ(+ContestHeaderRec().BandPoints[0], 600);
    // The exports' score is the window's score.
    EXPECT_EQ(ComputeContestScore(Logger->Definition, Logger->Header).Claimed, Logger->Score().Claimed);
}

// A QSO with a station of the entrant's own DOK counts for the first such contact and gives
// nothing afterwards; other DOKs are not affected.
TEST_F(TRenumberTest, FirstOwnDokQsoScoresOnce) {
    TContestDefinition d = PlainDefinition();
    d.RcvdKinds = {ExchDok, 0, 0};
    // Without multiplier flags the score equals the points, so the claimed 2 below is simply 1 + 0
    // + 1.
    d.MultFlags.reset();
    Start(d, 'K', [](TContestHeaderRec& h) { SetFieldStr(h.OwnDok, "G01"); });
    ASSERT_TRUE(Log("DL1ABC", "G01"));
    ASSERT_TRUE(Log("DL2ABC", "G01"));
    ASSERT_TRUE(Log("DL3ABC", "G02"));
    const auto all = Records();
    EXPECT_EQ(+all[0].Points, 1);
    EXPECT_EQ(+all[1].Points, 0);
    EXPECT_EQ(+all[2].Points, 1);
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Score().Claimed, 2);
}

// Both locators lie in square JO65, which is given by the first four characters, so the second QSO
// brings no new square although its last two letters differ.
TEST_F(TRenumberTest, NewSquareBonusOnlyForTheSquaresFirstQso) {
    TContestDefinition d = PlainDefinition();
    d.Bands = "k";
    d.RcvdKinds = {ExchLocator6, 0, 0};
    d.MultFlags.reset();
    d.MultFlags.set(MfLocator);
    d.Mult1Name = "Loc";
    d.ScoreIsPoints = 1;
    Start(d, 'N');
    ASSERT_TRUE(Log("OZ1ABC", "JO65AB"));
    ASSERT_TRUE(Log("OZ2ABC", "JO65CD"));
    const auto all = Records();
    const int32_t km1 = ContestDistanceKm("JO65AB");
    const int32_t km2 = ContestDistanceKm("JO65CD");
    // The distance is limited to 2000 before the bonus is added. At 300 km the two QSOs would
    // score 800 and 300, at 2500 km 2500 and 2000.
    EXPECT_EQ(+all[0].Points, std::min(km1, 2000) + 500);
    EXPECT_EQ(+all[1].Points, std::min(km2, 2000));
}

// Stored distances of a damaged or hostile log: a QSO's points and the band's total pass 32 bits.
// They are counted as they are, and the score that the log's fields cannot keep is reported, in the
// window and in the stored sums that the exports and the cover sheet read.
TEST_F(TRenumberTest, PointsBeyondTheLogFieldsAreCountedWholeAndReported) {
    TContestDefinition d = PlainDefinition();
    d.Bands = "q"; // 3 cm: five points per kilometre
    d.RcvdKinds = {ExchLocator6, 0, 0};
    d.MultFlags.reset();
    d.ScoreIsPoints = 1;
    Start(d, 'N');
    struct TCase {
        char Band;
        int32_t Distance;
        int64_t Points;
    };
    // Each band has its own rule: 'k' is limited to 2000, 'm' counts one point per kilometre, 'q'
    // five and 's' six. The last two results do not fit in 32 bits, which is why Points is 64 bits
    // wide.
    for (const TCase& c : {TCase{'k', INT32_MAX, 2000}, TCase{'m', INT32_MAX, INT32_MAX},
                           TCase{'q', 1'000'000'000, 5'000'000'000}, TCase{'s', INT32_MAX, int64_t{INT32_MAX} * 6}}) {
        TContestQsoRec q{};
        SetFieldStr(q.Call, "OZ1ABC");
        q.Band = c.Band;
        q.Distance = c.Distance; // not stored yet (number 0): no new-square bonus
        EXPECT_EQ(ContestQsoPoints(d, Logger->Header, q), c.Points) << c.Band;
    }
    for (int32_t i = 1; i <= 2; ++i) {
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, "OZ" + std::to_string(i) + "ABC");
        q.Band = 'q';
        // Five points per kilometre make 5000000000 for each of the two QSOs, and so 10000000000
        // for the band.
        q.Distance = 1'000'000'000;
        SetFieldStr(q.Locator, "JO65AB"); // a square not new when logged (no Mult1): no bonus
        q.QsoNumber = i;
        q.QsoDate = EncodeDayNumber(14, 12, 2026);
        q.QsoTime = 3600 + i;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // The answer has to be waiting before the rebuild, because the rebuild puts up the message
    // about the impossible totals.
    Responder.AnswerButton("OK");
    Logger->RebuildTotals(true);
    EXPECT_EQ(Logger->Totals.PointsByBand['q'], 10'000'000'000);
    // The window's band figure covers the selected band alone, so the expected value depends on
    // which band that is.
    EXPECT_EQ(Logger->CurrentBandPoints, Logger->CurrentBand == 'q' ? 10'000'000'000 : 0);
    EXPECT_FALSE(Logger->Score().Possible);
    EXPECT_EQ(Logger->Score().Points, 10'000'000'000);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{ContestImpossibleTotalsText()});
    // Told once, not again at every new QSO.
    Logger->RebuildTotals(false);
    EXPECT_EQ(Responder.Texts().size(), 1u);

    Logger->RecalculateScore();
    ContestHeaderFile->ReadFind(3, LongToKey5(Logger->Header.LogNumber));
    ASSERT_EQ(DbShellStatus, 0);
    const TContestConfigRec config{};
    // The stored band field is too narrow for 10000000000. What is kept in it must still make the
    // summed totals come out as impossible, so that readers of the header are warned too.
    EXPECT_FALSE(SumContestTotals(ContestHeaderRec(), config).Possible)
        << "the stored points " << +ContestHeaderRec().BandPoints[0] << " pass for a score";
}

// ---- recount of generated logs ----

struct TGenerated {
    std::string Call;
    char Band;
    std::string Mode;
    // The country is kept apart from the call's prefix, because several prefixes can share one:
    // "DK" belongs to "DL" and "W" to "K".
    std::string Dxcc;
    std::string Dok;
    std::string Locator;
};

// Makes a repeatable log from a seed. The small choice of calls is deliberate: 8 prefixes, 10
// digits and 36 letter pairs give 2880 calls, so 2000 QSOs on a few bands and modes contain
// repeats.
std::vector<TGenerated> GenerateLog(size_t count, const std::string& bands,
                                    const std::vector<std::string>& modes, unsigned seed) {
    std::mt19937 random(seed);
    const std::vector<std::pair<std::string, std::string>> prefixes = {{"DL", "DL"}, {"DK", "DL"}, {"F", "F"},
                                                                       {"G", "G"},   {"ON", "ON"}, {"K", "K"},
                                                                       {"W", "K"},   {"4X", "4X"}};
    const std::vector<std::string> doks = {"", "A01", "B22", "U05", "Z16", "DVU", "WN", "P13", "C07", "U11"};
    // Returns an index from 0 to n - 1. The list must not be empty, so callers have to pass at
    // least one band and one mode.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    std::vector<TGenerated> log;
    for (size_t i = 0; i < count; ++i) {
        const auto& p = prefixes[pick(prefixes.size())];
        TGenerated g;
        g.Call = p.first + std::to_string(pick(10)) + std::string(1, static_cast<char>('A' + pick(6))) +
                 std::string(1, static_cast<char>('A' + pick(6)));
        g.Band = bands[pick(bands.size())];
        g.Mode = modes[pick(modes.size())];
        g.Dxcc = p.second;
        g.Dok = doks[pick(doks.size())];
        // Two digits from 0 to 3 give 16 squares, "JO00" to "JO33", few enough for each band to
        // meet them repeatedly.
        g.Locator = std::string("JO") + std::to_string(pick(4)) + std::to_string(pick(4)) + "AA";
        log.push_back(g);
    }
    return log;
}

// Compares the logger with counts made by plain sets over the same generated data, so the expected
// values do not depend on the code under test.
class TRecountTest : public TContestLoggerTest {
protected:
    // Logs the generated QSOs straight into the file, checking the duplicate rule before each one
    // against a plain set; then renumbers and recounts.
    void Fill(const std::vector<TGenerated>& log) {
        std::set<std::string> seen;
        int32_t dupes = 0, found = 0;
        ContestLogFile->SetAutoFlush(false); // thousands of adds: no flush after each
        for (size_t i = 0; i < log.size(); ++i) {
            const TGenerated& g = log[i];
            ContestLogFile->ClearRecord();
            TContestQsoRec& q = ContestQsoRec();
            SetFieldStr(q.Call, g.Call);
            q.Band = g.Band;
            SetFieldStr(q.Mode, g.Mode);
            SetFieldStr(q.DxccPrefix, g.Dxcc);
            SetFieldStr(q.Continent, "EU");
            SetFieldStr(q.Dok, g.Dok);
            SetFieldStr(q.Locator, g.Locator);
            // A thousand QSOs per day, one minute apart: number 999 is at 59941 seconds and number
            // 1000 starts the next day. Times rise throughout, so renumbering has no reason to
            // change the order.
            q.QsoDate = EncodeDayNumber(14, 12, 2026) + static_cast<int32_t>(i / 1000);
            q.QsoTime = 1 + static_cast<int32_t>(i % 1000) * 60;
            if (Logger->IsDuplicate(false)) ++found;
            // insert() reports false when band, call and mode have been seen before. The "|"
            // separates the call from the mode.
            if (!seen.insert(std::string(1, g.Band) + g.Call + "|" + g.Mode).second) ++dupes;
            ContestLogFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        ContestLogFile->SetAutoFlush(true);
        EXPECT_EQ(found, dupes);
        // Without this check the comparison above would also pass on a log with no duplicates,
        // proving nothing.
        EXPECT_GT(dupes, 0);
        ASSERT_TRUE(Logger->RenumberLog());
        Logger->RebuildTotals(true);
        // Duplicates stay in the log: renumbering must not lose a single record.
        ASSERT_EQ(Records().size(), log.size());
    }
};

TEST_F(TRecountTest, DxccPerBandTwoPointsEach) {
    TContestDefinition d = PlainDefinition();
    Start(d, 'D');
    const auto log = GenerateLog(2000, "bc", {"CW", "SSB"}, 7);
    Fill(log);
    // The key is band plus country, with the entrant's own country DL left out. The other five
    // countries on two bands allow at most 10 multipliers.
    std::set<std::string> mults;
    for (const TGenerated& g : log)
        if (g.Dxcc != "DL") mults.insert(std::string(1, g.Band) + g.Dxcc);
    const TContestScore s = Logger->Score();
    // Duplicates score as well, so all 2000 QSOs bring their two points.
    EXPECT_EQ(s.Points, 2 * 2000);
    EXPECT_EQ(s.Mults, static_cast<int32_t>(mults.size()));
    EXPECT_EQ(s.Claimed, int64_t{s.Points} * s.Mults);
    // Every slot holds a first QSO of its band and country.
    int32_t slots = 0;
    // Fill() stores no Mult1, so the values counted here were assigned while renumbering and
    // rebuilding.
    for (const TContestQsoRec& r : Records())
        if (!TrimWhite(FieldStr(r.Mult1)).empty()) ++slots;
    EXPECT_EQ(slots, s.Mults);
}

TEST_F(TRecountTest, BayernOstDoksPerContestWithSpecials) {
    TContestDefinition d = PlainDefinition();
    d.MultFlags.reset();
    d.MultFlags.set(MfDok);
    d.Mult1Name = "DOK";
    d.MultsPerContest = 1;
    d.DupeRule = 2;
    Start(d, 'U');
    const auto log = GenerateLog(2000, "bc", {"CW", "SSB"}, 11);
    // Rule 2 ignores the mode: recount with band and call only.
    std::set<std::string> seen;
    int32_t dupes = 0;
    for (const TGenerated& g : log)
        if (!seen.insert(std::string(1, g.Band) + g.Call).second) ++dupes;
    // The band is not part of the key, since a DOK counts once in the whole contest.
    std::set<std::string> doks;
    for (const TGenerated& g : log)
        if (!g.Dok.empty()) doks.insert(g.Dok);
    int32_t mults = 0;
    for (const std::string& dok : doks) {
        // DOKs beginning with 'U' and "Z16" count double. If all nine DOKs of the generator occur,
        // that makes 3 x 2 + 6 x 1 = 12.
        const bool special = dok[0] == 'U' || dok == "Z16";
        mults += special ? 2 : 1;
    }
    // Fill() checks its duplicates with band, call and mode; count them here the rule-2 way.
    int32_t found = 0;
    ContestLogFile->SetAutoFlush(false);
    for (size_t i = 0; i < log.size(); ++i) {
        const TGenerated& g = log[i];
        ContestLogFile->ClearRecord();
        TContestQsoRec& q = ContestQsoRec();
        SetFieldStr(q.Call, g.Call);
        q.Band = g.Band;
        SetFieldStr(q.Mode, g.Mode);
        SetFieldStr(q.Dok, g.Dok);
        q.QsoDate = EncodeDayNumber(14, 12, 2026) + static_cast<int32_t>(i / 1000);
        q.QsoTime = 1 + static_cast<int32_t>(i % 1000) * 60;
        // Asked before the record is added, because afterwards the QSO could be found as its own
        // duplicate.
        if (Logger->IsDuplicate(false)) ++found;
        ContestLogFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    ContestLogFile->SetAutoFlush(true);
    EXPECT_EQ(found, dupes);
    ASSERT_TRUE(Logger->RenumberLog());
    Logger->RebuildTotals(true);
    const TContestScore s = Logger->Score();
    EXPECT_EQ(s.Points, 2000); // every call has at least 3 characters
    EXPECT_EQ(s.Mults, mults);
    EXPECT_EQ(Logger->Mults.MultCount, mults);
}

// Two kinds of multiplier are counted together on three bands, and the result is compared in the
// window's totals, in a fresh collection per band and in the stored header.
TEST_F(TRecountTest, VfdbSquaresAndCountriesPerBand) {
    TContestDefinition d = PlainDefinition();
    d.MultFlags.reset();
    d.MultFlags.set(MfDxcc);
    // With this flag the entrant's own country counts too, so the recount below does not leave out
    // DL.
    d.MultFlags.set(MfDxccDl);
    d.MultFlags.set(MfLocator);
    d.Mult1Name = "DXCC";
    d.Mult2Name = "Loc";
    d.DupeRule = 1;
    d.Bands = "bck";
    Start(d, 'Y');
    const auto log = GenerateLog(2000, "bck", {"CW", "SSB", "FM"}, 23);
    Fill(log);
    std::set<std::string> countries, squares;
    for (const TGenerated& g : log) {
        countries.insert(std::string(1, g.Band) + g.Dxcc);
        squares.insert(std::string(1, g.Band) + g.Locator.substr(0, 4));
    }
    int32_t expectedPoints = 0;
    for (const TGenerated& g : log) {
        if (g.Dok == "VFDB" || g.Dok == "555Z")
            expectedPoints += 10;
        else if (g.Dok == "MD1200" || g.Dok == "KMU05")
            expectedPoints += 5;
        else
            expectedPoints += 1;
    }
    const TContestScore s = Logger->Score();
    for (const char band : std::string("bck")) {
        int32_t n = 0;
        for (const TGenerated& g : log)
            n += g.Band == band ? 1 : 0;
        // The band letter is cast to an unsigned byte because it serves as an array index and a
        // plain char may be negative.
        EXPECT_EQ(Logger->Totals.QsoCountByBand[static_cast<uint8_t>(band)], n) << band;
        EXPECT_EQ(CollectMultipliers(Logger->Definition, band, false).Qsos, n) << band;
    }
    EXPECT_EQ(s.Points, expectedPoints);
    // A square is worth five multipliers and a country one. Six countries and 16 squares on three
    // bands allow at most 18 + 5 x 48 = 258.
    EXPECT_EQ(s.Mults, static_cast<int32_t>(countries.size() + 5 * squares.size()));
    // The stored score agrees: multipliers of the bands, locator bonus with name 2 "Loc".
    Logger->RecalculateScore();
    ContestHeaderFile->ReadFind(3, LongToKey5(Logger->Header.LogNumber));
    int32_t stored = 0, qsos = 0;
    // The header keeps its sums by slot, one for each of the three bands of the definition, so
    // three slots cover the whole log.
    for (size_t i = 0; i < 3; ++i) {
        stored += +ContestHeaderRec().BandMults[i];
        qsos += +ContestHeaderRec().BandQsos[i];
    }
    EXPECT_EQ(stored, s.Mults);
    EXPECT_EQ(qsos, 2000);
}

} // namespace
