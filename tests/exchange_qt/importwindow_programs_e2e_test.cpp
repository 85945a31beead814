// End to end through the import window, 2000 QSOs each, for the sources that are another program's
// directory: an installation of the earlier product (98, 99 and 2000 formats) or of the previous
// version, the earlier product's 32-bit logbook set, and WinHAM's export files. The fixtures are the
// stored formats' bytes, made by the engine under the old layouts and by the 32-bit set's writer.
#include "datafiles/catalog.h"
#include "datafiles/cataloglists.h"
#include "datafiles/keybuild.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/real48.h"
#include "logapi/zalix32api.h"
#include "tests/exchange_qt/import_e2e_fixture.h"
#include "tests/logapi/zalix_writer.h"

// The writer's sources belong to the API tests' binary; this binary takes them in here.
#include "tests/logapi/zalix_writer.cpp"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Writes a length byte at the offset and the characters behind it: "CW" at 71 puts 2 in byte 71,
// then C and W. Nothing here checks the field's width, so the text must fit it, and bytes behind a
// shorter text stay as they were.
void PutText(uint8_t* record, int offset, const std::string& text) {
    record[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(record + offset + 1, text.data(), text.size());
}

// Copies the four bytes instead of storing through an int32_t pointer, because positions such as
// 51 and 55 in Layout98 are not aligned.
void PutLong(uint8_t* record, int offset, int32_t value) {
    std::memcpy(record + offset, &value, 4);
}

// Byte positions of one old QSO format.
struct TOldLayout {
    // Positions count from 0 at the start of the record. Those of the texts point at the length
    // byte, Date and Time at 32-bit numbers, Freq at a six-byte real, QslSent and QslRcvd at
    // single characters without a length.
    int Call, Locator, Date, Time, Freq, Mode, RstSent, RstRcvd, Name, Qth, QslSent, QslRcvd, Dxcc, Cqz, Ituz,
        Cont;
};
// Serves three kinds of source: the 99 format, the 2000 format and the previous version. Call
// starts at 4 and Locator at 26, so a call of more than 21 characters would run into the locator.
constexpr TOldLayout Layout2000{4, 26, 40, 44, 52, 71, 78, 89, 100, 121, 168, 169, 196, 203, 206, 209};
// The call has less room here than in Layout2000: from 8 to the locator at 23 there are 15 bytes,
// one for the length and 14 for characters.
constexpr TOldLayout Layout98{8, 23, 51, 55, 63, 82, 89, 100, 111, 132, 216, 217, 255, 262, 265, 330};

// The logbook file of the 2000 format and the previous version, made rather than only opened.
const TCatalogueFile& Catalogue2000() {
    // Works on a copy of the engine's entry and clears OpenOnly in that copy alone, so that
    // OpenCatalogueFile may create the file. The lambda runs at the first call; later calls get
    // the same object.
    static const TCatalogueFile entry = [] {
        TCatalogueFile made = Zalix2000LogbookCatalogue();
        made.OpenOnly = false;
        return made;
    }();
    return entry;
}

const TCatalogueFile& Catalogue98() {
    // The entry is not tied to one file: MakeOldLogbook passes the file name to OpenCatalogueFile
    // beside it, so that it serves both LB000002.DAT and ALT98.DAT.
    static const TCatalogueFile entry{"",
                                      false,
                                      721,
                                      721,
                                      {{8, true},
                                       {22, false},
                                       {8, true},
                                       {8, true},
                                       {16, true},
                                       {4, true},
                                       {4, true},
                                       {1, true},
                                       {1, true},
                                       {16, true},
                                       {4, true},
                                       {8, true}},
                                      0,
                                      false,
                                      Zalix98QsoKeyBuilder};
    return entry;
}
const TCatalogueFile& Catalogue99() {
    // Fourteen key entries against the twelve of the 98 format, and a key builder of its own. The
    // record bytes, however, are filled through Layout2000, so the 99 and 2000 fixtures differ by
    // their catalogue entry and not by field positions.
    static const TCatalogueFile entry{"",
                                      false,
                                      293,
                                      293,
                                      {{8, true},
                                       {22, false},
                                       {8, true},
                                       {16, true},
                                       {1, true},
                                       {16, true},
                                       {4, true},
                                       {8, true},
                                       {8, true},
                                       {4, true},
                                       {4, true},
                                       {13, true},
                                       {13, true},
                                       {18, true}},
                                      0,
                                      false,
                                      Zalix99QsoKeyBuilder};
    return entry;
}

// The QSO fields an older installation's logbook brings, as the own logbook holds them.
TE2eExpected OldFormatExpected(const std::vector<TE2eQso>& qsos) {
    // Maps each QSO's key to field numbers and their texts. Two QSOs with the same key would leave
    // one entry, so the keys must be distinct. Note the order of the QSL fields: 13 is the sent
    // state, 12 the received one.
    TE2eExpected expected;
    for (const TE2eQso& q : qsos)
        expected[q.Key()] = {{16, q.Mode},
                             {18, E2eMhz(q.Mhz)},
                             {19, q.Name},
                             {20, q.Qth},
                             {30, q.RstSent},
                             {31, q.RstRcvd},
                             {6, q.Locator},
                             {13, std::string(1, q.QslSent)},
                             {12, std::string(1, q.QslRcvd)},
                             {3, q.Dxcc},
                             {4, q.Cqz},
                             {21, q.Ituz},
                             {5, q.Cont}};
    return expected;
}

// Builds the foreign directories the import reads. A test first fills Source through the Make
// functions or WriteSourceFile, then runs the window on it and compares the new logbook with the
// expected fields.
class TProgramsE2eTest : public TImportE2eTest {
protected:
    // Kept apart from the test's own data directory, so the window has to bring everything over
    // from elsewhere.
    TTempDir Source;

    // Runs make() with the source directory as the data directory, so that the engine writes there.
    template <typename F> void InSource(F make) {
        // A failing ASSERT inside make() returns from that lambda only, so the line that puts
        // DataDirectory back still runs. The caller has to ask HasFatalFailure() afterwards to
        // stop the test.
        const std::string dataDir = DataDirectory;
        DataDirectory = Source.Path();
        make();
        DataDirectory = dataDir;
    }

    // An old logbook file of the given layout in the source directory.
    void MakeOldLogbook(const TCatalogueFile& entry, const TOldLayout& at, const std::string& fileName,
                        const std::vector<TE2eQso>& qsos) {
        InSource([&] {
            TDbFile* file = nullptr;
            void* buffer = nullptr;
            // OpenCatalogueFile fills in file and buffer. The records are then built in that
            // buffer through the offsets of the layout, so entry and layout must belong to the
            // same format.
            ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName(fileName), fileName));
            for (const TE2eQso& q : qsos) {
                // Each QSO starts from a cleared record, since the lines below set only some of
                // its bytes and a short text would otherwise be followed by the rest of the
                // previous one.
                file->ClearRecord();
                auto* record = static_cast<uint8_t*>(buffer);
                PutText(record, at.Call, q.Call);
                PutText(record, at.Locator, q.Locator);
                PutLong(record, at.Date, q.DayNumber());
                // The time is stored as seconds since midnight: 12:05:30 becomes 43200 + 300 + 30
                // = 43530.
                PutLong(record, at.Time, q.Hour * 3600 + q.Minute * 60 + q.Second);
                // The old formats hold the frequency in MHz as a six-byte real, so the double has
                // to be converted and cannot be copied.
                DoubleToReal48(q.Mhz, record + at.Freq);
                PutText(record, at.Mode, q.Mode);
                PutText(record, at.RstSent, q.RstSent);
                PutText(record, at.RstRcvd, q.RstRcvd);
                PutText(record, at.Name, q.Name);
                PutText(record, at.Qth, q.Qth);
                PutText(record, at.Dxcc, q.Dxcc);
                PutText(record, at.Cqz, q.Cqz);
                PutText(record, at.Ituz, q.Ituz);
                PutText(record, at.Cont, q.Cont);
                // Stored as bare characters. With Layout2000 the two flags are neighbours at 168
                // and 169, so PutText for the sent flag would put a length into 168 and its
                // character into the received flag.
                record[at.QslSent] = static_cast<uint8_t>(q.QslSent);
                record[at.QslRcvd] = static_cast<uint8_t>(q.QslRcvd);
                file->AddRecord();
                // Checked after every record, so that a refused QSO is named here and does not
                // show up later as one missing after the import.
                ASSERT_EQ(DbShellStatus, 0) << q.Call;
            }
            // Released while the source directory is still the data directory. The window thus
            // finds a finished file that the fixture no longer holds open.
            ReleaseDataFile(file, buffer, entry.BufferSize);
        });
    }

    // Adds the one list entry that gives the old logbook its name. The installation test later
    // expects this name on the imported logbook. The list must be closed again before the window
    // reads the directory.
    void MakeZalixLogbookList(const std::string& name) {
        InSource([&] {
            ASSERT_TRUE(OpenZlxLogbookListFile());
            ZlxLogbookListFile->ClearRecord();
            // The name's length byte goes to offset 8 of the record, its characters from 9 on.
            PutText(ZlxLogbookListBuffer, 8, name);
            ZlxLogbookListFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            CloseZlxLogbookListFile();
        });
    }

    // Unlike the Zalix list entry, this one also names the logbook's file, so fileName must be the
    // name given to MakeOldLogbook.
    void MakeVersion2LogbookList(const std::string& name, const std::string& fileName) {
        InSource([&] {
            ASSERT_TRUE(OpenPreviousLogbookListFile());
            PreviousLogbookListFile->ClearRecord();
            // Offset 0 because the field itself begins with its length byte.
            PutText(PreviousLogbookListBuffer->Name, 0, name);
            PutText(PreviousLogbookListBuffer->Logbook.FileName, 0, fileName);
            // The length of the record is set before AddRecord, which writes the record with it;
            // here that is the fixed part alone.
            PreviousLogbookListFile->SetVarRecLength(ProjectFixedLength);
            PreviousLogbookListFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
            ClosePreviousLogbookListFile();
        });
    }

    void WriteSourceFile(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the bytes as given: on Windows a text stream would turn the "\r\n" of
        // the WinHAM lines into "\r\r\n". The stream closes at the end of the function, so the
        // file is complete before the window runs.
        std::ofstream out(Source.File(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
};

// An installation of the earlier product in each of its formats, and one of the previous version:
// copied, converted and file-updated by the window.
struct TInstallCase {
    // The window's source choice. It also picks the name of the case in InstallCaseName.
    int Index;
    const char* ProgramFile;
};

class TInstallE2eTest : public TProgramsE2eTest, public ::testing::WithParamInterface<TInstallCase> {};

// Each branch lays out a logbook list and one logbook file as that program left them. The list
// brings the name, the file brings the QSOs, and both are checked after the import.
TEST_P(TInstallE2eTest, AnOlderInstallationsLogbookArrivesWhole) {
    const TInstallCase c = GetParam();
    const std::vector<TE2eQso> qsos = MakeE2eQsos();
    if (c.Index == isZalix98) {
        MakeZalixLogbookList("Hauptlog");
        // The 98 logbook follows the number its new logbook will get.
        MakeOldLogbook(Catalogue98(), Layout98, "LB000002.DAT", qsos);
    } else if (c.Index == isZalix99) {
        MakeZalixLogbookList("Hauptlog");
        MakeOldLogbook(Catalogue99(), Layout2000, "LB990001.DAT", qsos);
    } else if (c.Index == isZalix2000) {
        MakeZalixLogbookList("Hauptlog");
        MakeOldLogbook(Catalogue2000(), Layout2000, "LB990001.DAT", qsos);
    } else {
        MakeVersion2LogbookList("Hauptlog", "LBQV0001.DAT");
        // The previous version shares entry and byte positions with the 2000 format; only the list
        // and the file name differ.
        MakeOldLogbook(Catalogue2000(), Layout2000, "LBQV0001.DAT", qsos);
    }
    // The ASSERTs in the Make functions end those functions but not the test, so it stops here
    // before the window runs on half a fixture.
    if (HasFatalFailure()) return;
    // The pick of the program file is what leads the window to the directory; two bytes are all
    // this one holds.
    WriteSourceFile(c.ProgramFile, "MZ");
    RunImportWindow(c.Index, Source.File(c.ProgramFile), {});
    if (HasFatalFailure()) return;
    ExpectOneNewLogbook(OldFormatExpected(qsos));
    // The QSOs are compared above. This loop checks that the name came over from the old logbook
    // list as well.
    for (const int32_t made : NewLogbooks()) {
        ProjectFile->ReadFind(1, LongToKey5(made));
        EXPECT_EQ(GetShortStr(CurrentProject->Name, 20), "Hauptlog");
    }
    // The loop left another logbook's record in CurrentProject. This reads the current one back
    // and clears the status, so that what follows does not start from the state of these reads.
    ProjectFile->ReadFind(1, LongToKey5(CurrentLogbookNumber));
    DbShellStatus = 0;
}

std::string InstallCaseName(const ::testing::TestParamInfo<TInstallCase>& info) {
    // Indexed by the source choice, so the names only fit while these four choices have the values
    // 0 to 3 in this order.
    static const char* const names[] = {"Zalix98", "Zalix99", "Zalix2000", "Quorvante2"};
    return names[info.param.Index];
}

// The program names are spelled in mixed, upper and lower case, so the cases also cover a file
// name whose case differs from the one the window knows.
INSTANTIATE_TEST_SUITE_P(Formats, TInstallE2eTest,
                         ::testing::Values(TInstallCase{isZalix98, "Zalix.EXE"},
                                           TInstallCase{isZalix99, "ZALIX.EXE"},
                                           TInstallCase{isZalix2000, "zalix.exe"},
                                           TInstallCase{isQuorvante2, "QUORVANTE.EXE"}),
                         InstallCaseName);

// Turns a test QSO into the record the 32-bit library takes. StartTime is built from hours and
// minutes only, so 18:00 gives the fraction 0.75 and a QSO's seconds are not passed on.
TQSO ApiQso(const TE2eQso& q) {
    TQSO api;
    // Clearing the whole record gives every text that is not set below a length byte of 0.
    std::memset(&api, 0, sizeof api);
    auto put = [](unsigned char* field, const std::string& text) {
        field[0] = static_cast<uint8_t>(text.size());
        std::memcpy(field + 1, text.data(), text.size());
    };
    // Days since 30 December 1899 plus the time as the fraction.
    api.StartTime = static_cast<double>(q.DayNumber() - EncodeDayNumber(30, 12, 1899)) +
                    (q.Hour * 3600 + q.Minute * 60) / 86400.0;
    api.EndTime = -1;
    // The interface wants kHz: 14.205 MHz goes in as 14205.
    api.Frequency = ZalixLongDoubleToExtended(static_cast<long double>(q.Mhz) * 1000.0L);
    api.FrequencyRx = ZalixLongDoubleToExtended(-1.0L);
    put(api.Call, q.Call);
    // At most the first six characters: DL1ABC/P gives DL1ABC, while a call with fewer is taken
    // whole.
    put(api.CallKey, q.Call.substr(0, 6));
    put(api.Mode, q.Mode);
    put(api.Name, q.Name);
    put(api.Qth, q.Qth);
    put(api.RstSent, q.RstSent);
    put(api.RstRcvd, q.RstRcvd);
    put(api.Locator, q.Locator);
    api.QslSent = q.QslSent;
    api.QslRcvd = q.QslRcvd;
    api.DxccNumber = 0; // its prefix would come from the program's DXCC number table
    // The zones go in as numbers. std::stoi throws on a text without digits, so the QSOs must have
    // both zones filled, and the value must fit one byte.
    api.CqZone = static_cast<uint8_t>(std::stoi(q.Cqz));
    api.ItuZone = static_cast<uint8_t>(std::stoi(q.Ituz));
    put(api.Continent, q.Cont);
    return api;
}

TEST_F(TProgramsE2eTest, TheThirtyTwoBitSetArrivesWhole) {
    TWriterOptions options;
    options.Logbooks = {{1, 2, "Hauptlog"}};
    // Creates the set that OpenLogbuch opens next as logbook 1; the QSOs then go in through the
    // library's own interface.
    WriteLogbookSet(Source.Path(), options);
    const std::vector<TE2eQso> qsos = MakeE2eQsos(2000, false);
    TLogbuchHandle handle = nullptr;
    ASSERT_EQ(OpenLogbuch(Source.Path().c_str(), 1, &handle), 0);
    for (const TE2eQso& q : qsos) {
        TQSO api = ApiQso(q);
        ASSERT_EQ(AddQSO(handle, &api), 0) << q.Call;
    }
    // The logbook is closed before the window runs, so the import reads a set that nobody is
    // writing to.
    ASSERT_EQ(CloseLogbuch(handle), 0);
    WriteSourceFile("ZALIX32.EXE", "MZ");

    RunImportWindow(isZalix32, Source.File("ZALIX32.EXE"), {});
    // The DXCC prefix would come from the program's DXCC number table; the QSOs carry none.
    TE2eExpected expected = OldFormatExpected(qsos);
    // The prefix is expected as an empty text and not dropped from the list, while the other
    // fields stay as OldFormatExpected gave them.
    for (auto& [key, fields] : expected)
        fields[3] = "";
    ExpectOneNewLogbook(expected);
}

// WinHAM's two files: the QSO lines, and the call lines that complete them (name always, QTH and
// locator only where the QSO line has none). WinHAM writes upper case only after reading: every text
// arrives in upper case.
TEST_F(TProgramsE2eTest, WinHamsExportArrivesWhole) {
    // QSOs at even positions carry QTH, locator, zones, DXCC and continent in their own line.
    // Those at odd positions leave them empty there and depend on the call line, so both ways are
    // covered in one import.
    const std::vector<TE2eQso> qsos = MakeE2eQsos(2000, false);
    std::string log, calls;
    TE2eExpected expected;
    // Joins the fields with commas, each in quotes, and ends the line with CR LF. Quotes inside a
    // field are not doubled, so the texts must contain none.
    auto quoted = [](const std::vector<std::string>& fields) {
        std::string line;
        for (size_t i = 0; i < fields.size(); ++i)
            line += (i == 0 ? "\"" : ",\"") + fields[i] + "\"";
        return line + "\r\n";
    };
    for (size_t i = 0; i < qsos.size(); ++i) {
        const TE2eQso& q = qsos[i];
        const bool inLog = i % 2 == 0;
        char date[16], time[8];
        // Every third QSO has a two-digit year, such as 05 for 2005. The expected key comes from
        // the full year, so the import has to find the century itself.
        if (i % 3 == 0)
            std::snprintf(date, sizeof date, "%02d.%02d.%02d", q.Day, q.Month, q.Year % 100);
        else
            std::snprintf(date, sizeof date, "%02d.%02d.%04d", q.Day, q.Month, q.Year);
        std::snprintf(time, sizeof time, "%02d:%02d", q.Hour, q.Minute);
        char mhz[16];
        std::snprintf(mhz, sizeof mhz, "%.3f", q.Mhz);
        // Writes the received report with dots, and every fourth one with a plus behind it: 579
        // becomes 5.7.9 or 5.7.9+. The plain 579 is expected back. The sent report goes in
        // undotted.
        const std::string rstRcvd = q.RstRcvd.substr(0, 1) + "." + q.RstRcvd.substr(1, 1) + "." +
                                    q.RstRcvd.substr(2) + (i % 4 == 0 ? "+" : "");
        // A dash for N and an x for any other state, small for sent and capital for received, so
        // that both spellings are read.
        const char sent = q.QslSent == 'N' ? '-' : 'x', rcvd = q.QslRcvd == 'N' ? '-' : 'X';
        // The columns have no headings and count by position, so the empty ones must stay.
        // Received comes before sent, for the reports as well as for the QSL marks.
        log += quoted({q.Call,
                       date,
                       time,
                       time,
                       q.Mode,
                       mhz,
                       rstRcvd,
                       q.RstSent,
                       "",
                       inLog ? q.Qth : "",
                       inLog ? q.Locator : "",
                       "",
                       "JO31NK",
                       "",
                       std::string(1, rcvd),
                       std::string(1, sent),
                       inLog ? q.Cqz : "",
                       inLog ? q.Ituz : "",
                       inLog ? q.Dxcc : "",
                       inLog ? q.Cont : "",
                       "",
                       ""});
        // Written for every QSO, also where the QSO line is complete. The "Call " before the QTH
        // and the locator cut to four characters show in the result which of the two files a value
        // came from.
        calls += quoted({q.Call, q.Name, "Call " + q.Qth, "", q.Locator.substr(0, 4), "", "", "", "", "", "",
                         "", q.Cqz, q.Ituz, q.Dxcc, q.Cont});
        const std::string upperQth = UpperCaseDe(inLog ? q.Qth : "Call " + q.Qth);
        // An x says no more than yes, so each state other than N is expected as S for sent and J
        // for received. The own locator JO31NK, the thirteenth column, arrives in field 42.
        expected[q.Key()] = {{16, q.Mode},
                             {18, E2eMhz(q.Mhz)},
                             {19, UpperCaseDe(q.Name)},
                             {20, upperQth},
                             {30, q.RstSent},
                             {31, q.RstRcvd},
                             {6, inLog ? q.Locator : q.Locator.substr(0, 4)},
                             {42, "JO31NK"},
                             {13, q.QslSent == 'N' ? "N" : "S"},
                             {12, q.QslRcvd == 'N' ? "N" : "J"},
                             {3, q.Dxcc},
                             {4, q.Cqz},
                             {21, q.Ituz},
                             {5, q.Cont}};
    }
    // Both files lie in the same directory, but only LOG.TMP is picked below; the window has to
    // find CALL.TMP beside it.
    WriteSourceFile("LOG.TMP", log);
    WriteSourceFile("CALL.TMP", calls);

    RunImportWindow(isWinHam, Source.File("LOG.TMP"), [this] {
        Responder.AnswerButton("&Ja"); // into a new logbook
    });
    ExpectOneNewLogbook(expected);
}

// The same logbooks picked as a file through "anderes Logbuch (Importassistent)": the operator names
// the program in "LogbuchFrage" and the transfer brings the QSOs into a new logbook.
struct TOldFileCase {
    const char* Program; // the item of "LogbuchFrage"
    int Format;          // 0 98, 1 99, 2 2000 and the previous version
};

class TOldFileE2eTest : public TProgramsE2eTest, public ::testing::WithParamInterface<TOldFileCase> {};

TEST_P(TOldFileE2eTest, AnOlderLogbookFileArrivesWhole) {
    const TOldFileCase c = GetParam();
    const std::vector<TE2eQso> qsos = MakeE2eQsos();
    // The 99 and 2000 formats share one file name, so the name does not tell them apart and the
    // answer in "LogbuchFrage" has to.
    const std::string file = c.Format == 0 ? "ALT98.DAT" : "ALT2000.DAT";
    if (c.Format == 0)
        MakeOldLogbook(Catalogue98(), Layout98, file, qsos);
    else
        MakeOldLogbook(c.Format == 1 ? Catalogue99() : Catalogue2000(), Layout2000, file, qsos);
    if (HasFatalFailure()) return;
    // There is no program file for this source, so the path is empty. The answers follow the
    // questions: the file is known, which file it is, and which program wrote it.
    RunImportWindow(isOtherLogbook, std::string(), [&] {
        Responder.AnswerModal(iwFileKnown);
        Responder.AnswerFile(Source.File(file));
        Responder.AnswerModal(mrOk, ChooseProgram(c.Program));
    });
    if (HasFatalFailure()) return;
    ExpectOneNewLogbook(OldFormatExpected(qsos));
}

std::string OldFileCaseName(const ::testing::TestParamInfo<TOldFileCase>& info) {
    std::string name;
    // GoogleTest allows no spaces in case names, so "Zalix 98" becomes Zalix98. The cast is needed
    // because isalnum is undefined for negative char values.
    for (const char ch : std::string(info.param.Program))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    return name;
}

// Zalix 2000 and Quorvante 2 use format 2 alike: the same bytes must arrive whichever of the two
// the operator names.
INSTANTIATE_TEST_SUITE_P(Formats, TOldFileE2eTest,
                         ::testing::Values(TOldFileCase{"Zalix 98", 0}, TOldFileCase{"Zalix 99", 1},
                                           TOldFileCase{"Zalix 2000", 2}, TOldFileCase{"Quorvante 2", 2}),
                         OldFileCaseName);

// A logbook of the 32-bit set picked as a file: read through the library into rows, then transferred.
TEST_F(TProgramsE2eTest, ALogbookOfTheThirtyTwoBitSetPickedAsAFileArrivesWhole) {
    TWriterOptions options;
    options.Logbooks = {{1, 2, "Hauptlog"}};
    WriteLogbookSet(Source.Path(), options);
    const std::vector<TE2eQso> qsos = MakeE2eQsos(2000, false);
    // The QSOs are written through the library as in the directory test above; only the way the
    // window gets to them differs.
    TLogbuchHandle handle = nullptr;
    ASSERT_EQ(OpenLogbuch(Source.Path().c_str(), 1, &handle), 0);
    for (const TE2eQso& q : qsos) {
        TQSO api = ApiQso(q);
        ASSERT_EQ(AddQSO(handle, &api), 0) << q.Call;
    }
    ASSERT_EQ(CloseLogbuch(handle), 0);

    RunImportWindow(isOtherLogbook, std::string(), [&] {
        Responder.AnswerModal(iwFileKnown);
        // Found by its file name: no question which program wrote it.
        Responder.AnswerFile(Source.File("data/logqsos.dat"));
        Responder.AnswerButton("&Ja"); // into a new logbook
    });
    TE2eExpected expected = OldFormatExpected(qsos);
    // As in the directory test, ApiQso passes DXCC number 0, so no prefix can be expected.
    for (auto& [key, fields] : expected)
        fields[3] = "";
    ExpectOneNewLogbook(expected);
}

} // namespace
