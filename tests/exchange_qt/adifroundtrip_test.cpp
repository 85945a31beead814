// Round trip through ADIF: a logbook of a few hundred varied QSOs is exported by the export engine,
// the file is imported into a new logbook the way the import window does it, and every QSO must come
// back field by field, after the conversions the ADIF export makes on the way out.
#include "exchange/exportengine.h"

#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "exchange/importtransfer.h"
#include "exchange/logbuchfrage.h"
#include "tests/exchange/import_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

using TQso = std::map<int, std::string>;

// The columns written: date, start time, call, mode, frequency, band, name, QTH, QSL received and
// sent, locator, DOK, IOTA, remarks.
const std::vector<uint8_t> ExportedColumns = {1, 28, 2, 16, 18, 17, 19, 20, 12, 13, 6, 7, 10, 29};
// The fields read back for the comparison (44 is the start time, which column 28 shows as hh:mm).
const std::vector<int> ComparedFields = {1, 44, 2, 16, 18, 17, 19, 20, 12, 13, 6, 7, 10, 29};

// The fixture keeps one round trip in four calls: Store fills the current logbook, Export writes
// it to a file, Import reads that file into a new logbook, and Qsos reads either logbook back by
// its number.
class TAdifRoundTripTest : public TImportTest {
protected:
    void SetUp() override {
        TImportTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would go on to use CurrentProject after a failed setup.
        if (HasFatalFailure()) return;
        Own = CurrentProject->ProjectNumber;
        SavedDecimals = FreqDecimals;
        // The test frequencies have at most four decimals, such as 0.1365 and 144.3001, so four
        // decimals lose no digit on the way out.
        FreqDecimals = 4;
        TLogbookDefinition& d = CurrentProject->Logbook;
        // Both arrays are cleared first, so that no column of the logbook's former order stays
        // behind the fourteen set here.
        std::memset(d.ExportColumnOrder, 0, sizeof d.ExportColumnOrder);
        std::memset(d.ExportColumnOrder53To72, 0, sizeof d.ExportColumnOrder53To72);
        for (size_t i = 0; i < ExportedColumns.size(); ++i)
            d.ExportColumnOrder[i] = ExportedColumns[i];
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a failed SetUp, so this line must also work when
        // SetUp returned before saving the value.
        FreqDecimals = SavedDecimals;
        CloseAll(SelectedQsoFile, CloseSelectedQsoFile);
        CloseAll(CallListFile, CloseCallListFile);
        CloseAll(CallNoteFile, CloseCallNoteFile);
        TImportTest::TearDown();
    }

    // The ASSERTs here leave only Store itself, so the caller has to ask HasFatalFailure before it
    // goes on.
    void Store(const std::vector<TQso>& qsos) {
        ASSERT_TRUE(OpenQsoFile(1, 1));
        for (const TQso& q : qsos) {
            ClearQsoRecord(1, 1);
            // Empty texts are set like the others. The band, field 17, is not among the fields
            // MakeQsos fills.
            for (const auto& [field, text] : q)
                SetQsoField(1, static_cast<TQsoFieldNo>(field), 1, text);
            AddQso(1, 1);
            ASSERT_EQ(DbShellStatus, 0) << q.at(2);
        }
        CloseQsoFile(1, 1);
    }

    std::string Export() {
        TExportRun run;
        run.Kind = ExportAdif;
        run.FileName = Dir.File("roundtrip.adi");
        // The answer has to be waiting before RunExport is called, because control comes back here
        // only when the export has ended.
        Responder.AnswerButton("OK");
        // A function that returns a value cannot use ASSERT, so after a failed export the file
        // name is still returned and the test goes on to the import.
        EXPECT_EQ(RunExport(run, nullptr, nullptr), TExportOutcome::Done);
        return run.FileName;
    }

    // Into a new logbook through the source choice, as the import window starts it.
    bool Import(const std::string& file) {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(file);
        Responder.AnswerButton("&Ja");
        return ImportLogbookIntoTarget(nullptr);
    }

    // Reads a logbook in sort order 1 by making it the current one for a moment. If its file does
    // not open, the result is empty, which the size checks in the test catch.
    std::vector<TQso> Qsos(int32_t number) {
        std::vector<TQso> qsos;
        const int32_t remembered = CurrentLogbookNumber;
        // The project record and CurrentLogbookNumber are moved together, and both are put back at
        // the end, so the caller finds its own logbook current again.
        ProjectFile->ReadFind(1, LongToKey5(number));
        CurrentLogbookNumber = number;
        if (OpenQsoFile(1, 1)) {
            for (FirstQsoBySort(1, 1, 1); DbShellStatus == 0; NextQsoBySort(1, 1, 1)) {
                TQso q;
                for (int f : ComparedFields) {
                    std::string v;
                    GetQsoField(1, static_cast<TQsoFieldNo>(f), 1, v);
                    // An empty field gets an entry too, so the later at() calls find each of the
                    // compared fields.
                    q[f] = v;
                }
                qsos.push_back(q);
            }
            // The loop ends only on a status other than 0, also after the last record. It is
            // cleared so that the end of the list is not taken for an error afterwards.
            DbShellStatus = 0;
            CloseQsoFile(1, 1);
        }
        CurrentLogbookNumber = remembered;
        ProjectFile->ReadFind(1, LongToKey5(remembered));
        return qsos;
    }

    int32_t Own = 0;
    // The initial value is what TearDown writes back if SetUp stopped early.
    uint8_t SavedDecimals = 4;
};

// The list must not be empty, as the remainder would divide by zero. The generator's numbers are
// fixed by the C++ standard while those of the library's distributions are not, so taking the
// remainder gives the same picks with every library.
std::string Pick(std::mt19937& random, const std::vector<std::string>& from) {
    return from[random() % from.size()];
}

// A few hundred QSOs, each call/date/time once, with the field values the export converts and
// those it writes as they are.
std::vector<TQso> MakeQsos() {
    // The fixed seed makes the same QSOs on each run, so a reported difference can be reproduced.
    // Adding or moving a call of random changes the values drawn after it.
    std::mt19937 random(22);
    const std::vector<std::string> calls = {"DL1ABC",    "DL1ABC/P", "OE/DL2XYZ", "F5XYZ/M",    "G4ABC/MM",
                                            "EA8/DK3AA", "K1AB",     "JA1XYZ",    "VK2ABC/QRP", "PA3/ON4XX/P",
                                            "HB9/DL5QQ", "9A2AA",    "LY2ZZ/P",   "SV9/DJ7YY"};
    // One frequency (with decimals, some with a comma) for every band the export knows.
    const std::vector<std::string> frequencies = {
        "0.1365",   "0.4755",  "1.832",   "3.5605", "5.3515", "7,0251", "10.136",
        "14.2",     "18.0685", "21.0745", "24.915", "28.4",   "50.125", "70.2",
        "144.3001", "432.1",   "1296.2",  "2320.2", "3400.1", "5760.1", "10368.1"};
    // Besides modes that pass unchanged, the list has the spellings that Expected maps to TOR and
    // PSK, in upper, lower and mixed case.
    const std::vector<std::string> modes = {"CW",    "SSB",   "FM",     "AM",     "RTTY",  "FT8",  "FT4",
                                            "PSK31", "PSK32", "psk-32", "Pactor", "AMTOR", "SSTV", "JT65"};
    // Some literals are split because a hex escape takes in every hex digit after it: "\xE4"
    // followed directly by "fe" would be read as one escape that is too large for a char.
    const std::vector<std::string> names = {"J\xFCrgen",
                                            "Hans",
                                            "Bj\xF6rn",
                                            "Fran\xE7ois",
                                            "Ren\xE9",
                                            "",
                                            "Gr\xE4"
                                            "fe",
                                            "\xC5sa",
                                            "Jos\xE9 Mar\xED"
                                            "a",
                                            "S\xE1ndor"};
    // The byte 9A is a letter in Windows-1252 but a control character in Latin-1, so this list
    // also tests the range where the two differ.
    const std::vector<std::string> qths = {"M\xFCnchen",
                                           "K\xF6ln",
                                           "Berlin",
                                           "D\xFCsseldorf",
                                           "",
                                           "Stra\xDF"
                                           "burg",
                                           "Z\xFCrich",
                                           "S\xE3o Paulo",
                                           "\xD6rebro",
                                           "Ko\x9A"
                                           "ice"};
    const std::vector<std::string> sent = {"J", "N", "", "j", "n", "S"};
    const std::vector<std::string> received = {"J", "N", "", "j", "n"};
    const std::vector<std::string> locators = {"JO62QM", "JN58TD", "", "IO91", "FN42AB", "KP20le"};
    const std::vector<std::string> doks = {"D01", "X12", "", "P36", "DIG", "Z21"};
    const std::vector<std::string> iotas = {"EU005", "EU-005", "", "OC-001", "NA128", "AF004"};
    // The remark with angle brackets checks that text looking like an ADIF tag is kept as text;
    // ADIF gives each field's length, so a reader need not search for the next bracket.
    const std::vector<std::string> comments = {"nice signal",
                                               "",
                                               "Gr\xFC\xDF"
                                               "e an alle",
                                               "tnx fer QSO 73",
                                               "QRM; QSB",
                                               "50% copy <weak>",
                                               "sked \x84"
                                               "Contest\x93"};
    std::vector<TQso> qsos;
    for (int i = 0; i < 320; ++i) {
        TQso q;
        q[2] = calls[static_cast<size_t>(i) % calls.size()];
        // Days stop at 28 to be valid in every month, and 112 is four months of 28 days. The dates
        // therefore rise without repeating: i = 0 gives 01.01.2019, i = 112 gives 01.05.2020 and
        // the last, i = 319, gives 12.12.2021.
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12, year = 2019 + i / 112;
        char text[40];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
        q[1] = text;
        const int hour = static_cast<int>(random() % 24), minute = static_cast<int>(random() % 60);
        // Every third QSO has no seconds, so both forms of the time go through the export.
        if (i % 3 == 0)
            std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
        else
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, static_cast<int>(random() % 60));
        q[44] = text;
        // Stepping through the list, instead of picking at random, makes sure each frequency
        // occurs. There are 21 of them and 14 calls, so a pair of call and frequency repeats only
        // after 42 QSOs.
        q[18] = frequencies[static_cast<size_t>(i) % frequencies.size()];
        q[16] = Pick(random, modes);
        q[19] = Pick(random, names);
        q[20] = Pick(random, qths);
        q[13] = Pick(random, sent);
        q[12] = Pick(random, received);
        q[6] = Pick(random, locators);
        q[7] = Pick(random, doks);
        q[10] = Pick(random, iotas);
        q[29] = Pick(random, comments);
        qsos.push_back(q);
    }
    return qsos;
}

// Bytes outside ASCII shown as hex, so a failure shows what differs.
std::string Shown(const std::string& s) {
    std::string out;
    // As a signed char, a byte such as FC would be negative and be printed with leading FF bytes;
    // unsigned, it becomes \xFC.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which is what bytes above 7F would
    // be where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string NoBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

// A field as the export writes it, in the form the import gives back.
std::string Expected(int field, const TQso& stored, const std::string& value) {
    const std::string v = TrimWhite(value);
    switch (field) {
    case 44: // written as hhmmss: the seconds come back
        return v;
    case 16: {
        // Upper case serves only the comparison: "Pactor" gives TOR and "psk-32" gives PSK, while
        // a mode without a mapping is expected in its stored spelling.
        const std::string mode = Upper(v);
        if (mode == "PACTOR" || mode == "AMTOR") return "TOR";
        if (mode == "PSK32" || mode == "PSK-32") return "PSK";
        return v;
    }
    case 18: // the frequency is written with the frequency decimals
        return ExportFrequencyText(v);
    case 17: // the band comes from the frequency
        // This is why the whole QSO is passed in: the band stored in the record is ignored.
        return ExportBandOfFrequency(stored.at(18));
    case 12:
    case 13:
        // An empty value and "S" match neither line and are expected back unchanged.
        if (v == "j" || v == "J" || v == "y") return "J";
        if (v == "n") return "N";
        return v;
    case 10:
        // "EU005" becomes "EU-005", and "EU-005" stays as it is. The length test comes first so
        // that an empty or short value is not read at position 2.
        if (v.size() >= 3 && v[2] != '-') return v.substr(0, 2) + "-" + v.substr(2);
        return v;
    default:
        return v;
    }
}

// A field as it came back, made comparable where the stored form differs only in layout.
std::string Returned(int field, const std::string& value) {
    const std::string v = TrimWhite(value);
    switch (field) {
    case 18: // compared as a number
        // Expected uses the same function, so a comma or a different number of trailing zeros in
        // the stored text does not count as a difference.
        return ExportFrequencyText(v);
    case 17:
        // Blanks are removed on this side only, so a band matches only if ExportBandOfFrequency
        // gives it without blanks.
        return NoBlanks(v);
    default:
        return v;
    }
}

TEST_F(TAdifRoundTripTest, RoundTripOfAFewHundredQsosKeepsEveryExportedField) {
    const std::vector<TQso> original = MakeQsos();
    Store(original);
    if (HasFatalFailure()) return;
    // The comparison starts from what the logbook gives back, not from MakeQsos, so changes made
    // by storing alone are not blamed on the export or import.
    const std::vector<TQso> before = Qsos(Own);
    ASSERT_EQ(before.size(), original.size());

    ASSERT_TRUE(Import(Export()));
    EXPECT_EQ(LastTransferResult.Tally.QsosRead, static_cast<int32_t>(original.size()));
    EXPECT_EQ(LastTransferResult.Tally.QsosAdded, static_cast<int32_t>(original.size()));
    EXPECT_TRUE(LastTransferResult.Tally.Ok());
    const int32_t target = LastTransferResult.TargetNumber;
    ASSERT_NE(target, -1);
    // Were the target the same logbook, it would be compared with itself and the field comparison
    // would prove nothing.
    ASSERT_NE(target, Own);

    const std::vector<TQso> after = Qsos(target);
    // QSOs are paired by position below, which needs equal counts and the same order in both
    // logbooks; the dates, each used once, help to keep that order clear.
    ASSERT_EQ(after.size(), before.size());
    // One report per field and stored value.
    std::map<std::pair<int, std::string>, int> differences;
    for (size_t i = 0; i < before.size(); ++i) {
        for (int field : ComparedFields) {
            const std::string want = Expected(field, before[i], before[i].at(field));
            const std::string got = Returned(field, after[i].at(field));
            if (want == got) continue;
            // The counter starts at 0 for a new pair, so the first difference is reported and
            // later ones are skipped. If "psk-32" came back wrong in twenty QSOs, one failure
            // would appear, naming the first of them.
            if (differences[{field, before[i].at(field)}]++ != 0) continue;
            ADD_FAILURE() << "QSO " << i + 1 << " " << before[i].at(2) << " field " << field << ": stored \""
                          << Shown(before[i].at(field)) << "\", expected \"" << Shown(want)
                          << "\", imported \"" << Shown(got) << "\"";
        }
    }
}

} // namespace
