// Damaged logbooks of the earlier formats: truncated, cut indexes, garbage. Every read ends in a
// status (or the orderly end after a severe error), never in a crash.
#include "datafiles/oldlogfiles.h"

#include "datafiles/oldlogfields.h"
#include "engine/dberror.h"
#include "tests/datafiles/catalog_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

// Writes a length byte and then the characters. Nothing is padded or checked, so the text must fit
// its field and stay under 256 characters.
void PutShort(uint8_t* stored, const std::string& text) {
    stored[0] = static_cast<uint8_t>(text.size());
    std::memcpy(stored + 1, text.data(), text.size());
}

// Answers every box with its first button and counts them.
class TAnyAnswer final : public TResponder {
public:
    // The constructor keeps the responder it replaces and the destructor puts that one back, so
    // nested objects have to go in reverse order of their making.
    TAnyAnswer() : Previous(InstallResponder(this)) {}
    ~TAnyAnswer() override { InstallResponder(Previous); }
    int Message(const TMessageRequest&) override { return ++Count, 0; }
    int Modal(const TModalRequest&) override { return ++Count, 0; }
    // A file dialog counts as answered but returns false and leaves the name untouched.
    bool FileDialog(const TFileDialogRequest&, std::string&) override { return ++Count, false; }
    int Count = 0;

private:
    TResponder* Previous;
};

// A file that can't be opened gives an empty vector rather than an error, so the caller has to
// check the size.
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Truncating matters here: a shorter damaged file must not keep the tail of the longer one written
// the round before.
void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One earlier format: its logbook and selected-QSO files, record length and field reader.
struct TOlderFormat {
    const char* FormatName;
    // Both names are kept without extension, because the test adds .DAT and .IX to each.
    const char* LogbookName;
    const char* SelectedName;
    int RecordLength;
    bool (*OpenSelected)();
    void (*CloseSelected)();
    // These four members point at the global pointers and not at the files, since opening and
    // closing change the globals. They have to be dereferenced anew after each open.
    TDbFile** SelectedFile;
    uint8_t** SelectedBuffer;
    bool (*OpenLogbook)();
    void (*CloseLogbook)();
    TDbFile** LogbookFile;
    uint8_t** LogbookBuffer;
    bool (*Write)(uint8_t*, int32_t, const std::string&);
    std::string (*Read)(const uint8_t*, int32_t);
};

const TOlderFormat OlderFormats[] = {
    {"ZALIX98", "ZLX98001", "LTPRQSO8", Zalix98RecordLength, OpenZalix98SelectedQsoFile,
     CloseZalix98SelectedQsoFile, &Zalix98SelectedQsoFile, &Zalix98SelectedQsoBuffer, OpenZalix98QsoFile,
     CloseZalix98QsoFile, &Zalix98LogbookFile, &Zalix98LogbookBuffer, WriteZlx98Field,
     [](const uint8_t* record, int32_t position) {
         // The readers hand back a date flag and a day number as well. The test only wants the
         // call to return, so both are dropped.
         bool flag = false;
         TDayNumber day = 0;
         return ReadZlx98Field(record, position, "", flag, day);
     }},
    {"ZALIX99", "ZLX99001", "LTPRQSO9", Zalix2000RecordLength, OpenZalix99SelectedQsoFile,
     CloseZalix99SelectedQsoFile, &Zalix99SelectedQsoFile, &Zalix99SelectedQsoBuffer, OpenZalix99QsoFile,
     CloseZalix99QsoFile, &Zalix99LogbookFile, &Zalix99LogbookBuffer, WriteZlx99Field,
     [](const uint8_t* record, int32_t position) {
         bool flag = false;
         TDayNumber day = 0;
         return ReadZlx99Field(record, position, "", flag, day, 0);
     }},
    {"ZALIX2000", "ZLX00001", "VQSO2000", Zalix2000RecordLength, OpenZalix2000SelectedQsoFile,
     CloseZalix2000SelectedQsoFile, &Zalix2000SelectedQsoFile, &Zalix2000SelectedQsoBuffer,
     OpenZalix2000QsoFile, CloseZalix2000QsoFile, &Zalix2000LogbookFile, &Zalix2000LogbookBuffer,
     WriteZlx2000Field,
     [](const uint8_t* record, int32_t position) {
         bool flag = false;
         TDayNumber day = 0;
         return ReadZlx2000Field(record, position, "", flag, day, 0);
     }},
};

// Test output names the format rather than dumping the struct's bytes and pointers.
void PrintTo(const TOlderFormat& format, std::ostream* out) {
    *out << format.FormatName;
}

TEST(DamagedOlderLogbookNames, ParametersPrintAsTheirFormatName) {
    for (const TOlderFormat& f : OlderFormats)
        EXPECT_EQ(::testing::PrintToString(f), f.FormatName);
}

// Positions whose values are looked up in other files (county, QSL route, call list, notes).
bool LookedUpElsewhere(int32_t position) {
    return position == 9 || position == 25 || (position >= 33 && position <= 45) || position == 48 ||
           position == 49;
}

class DamagedOlderLogbooks : public TCatalogueTest, public ::testing::WithParamInterface<TOlderFormat> {};

// Builds one sound set of files through the selected-QSO functions, then in each round writes
// damaged copies under the logbook's name and reads them through the logbook functions. The detour
// is possible because both kinds of file share layout and keys.
TEST_P(DamagedOlderLogbooks, EveryReadEndsInAStatus) {
    const TOlderFormat& f = GetParam();
    const std::string logbook = f.LogbookName;
    ASSERT_TRUE(OpenProjectFile());
    ProjectFile->ClearRecord();
    PutShort(CurrentProject->Logbook.FileName, logbook + ".DAT");
    PutShort(CurrentProject->Logbook.FormatName, f.FormatName);
    CurrentProject->Logbook.LayoutType = 5;

    // A sound logbook: the selected-QSO file has the logbook's layout and keys.
    ASSERT_TRUE(f.OpenSelected());
    // Forty records give the index something to order. The day stays within 1 to 28, so it exists
    // in each month: i = 30 gives day 1 + 2 and month 1 + 6, that is 3 July 1999.
    for (int i = 0; i < 40; ++i) {
        (*f.SelectedFile)->ClearRecord();
        uint8_t* record = *f.SelectedBuffer;
        f.Write(record, 1, "DL" + std::to_string(i) + "ABC");
        f.Write(record, 2, FormatDatePicture(DatePictureLong, EncodeDayNumber(1 + i % 28, 1 + i % 12, 1999)));
        f.Write(record, 5, i % 2 == 0 ? "CW" : "SSB");
        (*f.SelectedFile)->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // The file is closed before its bytes are read, so the copies are taken from a file that is no
    // longer in use.
    f.CloseSelected();
    const std::vector<char> data = ReadAll(Dir.File(std::string(f.SelectedName) + ".DAT"));
    const std::vector<char> index = ReadAll(Dir.File(std::string(f.SelectedName) + ".IX"));
    // Besides proving that the records arrived, this keeps the data size above zero, which the
    // remainders by d.size() below depend on.
    ASSERT_GT(data.size(), 40u * f.RecordLength);

    // The fixed seed gives each format the same sequence of random numbers, so a failing round can
    // be repeated.
    std::mt19937 random(2000);
    TAnyAnswer answers;
    int severe = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Each round starts from the sound bytes again, so damage doesn't pile up and a failure
        // belongs to its own round.
        std::vector<char> d = data, x = index;
        // Five kinds of damage take turns, 60 rounds each: data cut, index cut, a few data bytes,
        // a few index bytes, and data largely garbled.
        switch (round % 5) {
        case 0:
            // The remainder is below the old size, so the file always loses at least one byte and
            // may end up empty.
            d.resize(random() % d.size());
            break;
        case 1:
            x.resize(random() % x.size());
            break;
        case 2:
            // The limit is drawn again at each pass of the loop. At least one byte is hit and at
            // most eight, though the same place can be drawn twice.
            for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i)
                d[random() % d.size()] = static_cast<char>(random());
            break;
        case 3:
            for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i)
                x[random() % x.size()] = static_cast<char>(random());
            break;
        default:
            // About a third of the data bytes are drawn anew while the index stays as it was, so
            // intact keys lead to garbled records.
            for (char& c : d)
                c = random() % 3 == 0 ? static_cast<char>(random()) : c;
            break;
        }
        // Both files are written even if only one is damaged, because the other still holds what
        // the previous round left in it.
        WriteAll(Dir.File(logbook + ".DAT"), d);
        WriteAll(Dir.File(logbook + ".IX"), x);

        // A refused open is a valid outcome too; the round then has nothing to read.
        if (f.OpenLogbook()) {
            for (uint16_t key : {1, 2, 12}) {
                (*f.LogbookFile)->ReadFirst(key);
                // The cap of 60 lies above the 40 real records. It ends the walk if a damaged
                // index leads round in a circle with status 0.
                for (int n = 0; n < 60 && DbShellStatus == 0; ++n) {
                    for (int32_t position = 1; position <= 53; ++position)
                        if (!LookedUpElsewhere(position)) f.Read(*f.LogbookBuffer, position);
                    (*f.LogbookFile)->ReadNext(key);
                }
                // Status 0 is accepted because the walk may have stopped at the cap. Any status
                // outside 0 to 2 needs a recorded severe end to go with it.
                EXPECT_TRUE((DbShellStatus >= 0 && DbShellStatus <= 2) || !Ends.empty()) << DbShellStatus;
            }
            // Closing goes on until the global pointer is null, so that no user is left holding
            // the files which the next round overwrites.
            while (*f.LogbookFile != nullptr)
                f.CloseLogbook();
        }
        // A round counts once, however many ends it recorded. The list and the error entries are
        // then emptied so that the next round is judged by itself.
        if (!Ends.empty()) ++severe;
        Ends.clear();
        DbErrorHandler()->ClearEntries();
    }
    // Most damage is survived as a status; what is not ends the program in order.
    EXPECT_LT(severe, 300);
    // Puts the count into the test report, where a shift in the number of severe ends shows even
    // while the test passes.
    RecordProperty("SevereEnds", severe);
}

// The format name becomes the suffix of each test's name, which has to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(EveryFormat, DamagedOlderLogbooks, ::testing::ValuesIn(OlderFormats),
                         [](const ::testing::TestParamInfo<TOlderFormat>& info) {
                             return std::string(info.param.FormatName);
                         });

} // namespace
