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

void PutShort(uint8_t* stored, const std::string& text) {
    stored[0] = static_cast<uint8_t>(text.size());
    std::memcpy(stored + 1, text.data(), text.size());
}

// Answers every box with its first button and counts them.
class TAnyAnswer final : public TResponder {
public:
    TAnyAnswer() : Previous(InstallResponder(this)) {}
    ~TAnyAnswer() override { InstallResponder(Previous); }
    int Message(const TMessageRequest&) override { return ++Count, 0; }
    int Modal(const TModalRequest&) override { return ++Count, 0; }
    bool FileDialog(const TFileDialogRequest&, std::string&) override { return ++Count, false; }
    int Count = 0;

private:
    TResponder* Previous;
};

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class DamagedOlderLogbooks : public TCatalogueTest {};

TEST_F(DamagedOlderLogbooks, EveryReadEndsInAStatus) {
    ASSERT_TRUE(OpenProjectFile());
    ProjectFile->ClearRecord();
    PutShort(CurrentProject->Logbook.FileName, "ZLX99001.DAT");
    PutShort(CurrentProject->Logbook.FormatName, "ZALIX99");
    CurrentProject->Logbook.LayoutType = 5;

    // A sound logbook: the selected-QSO file has the logbook's layout and keys.
    ASSERT_TRUE(OpenZalix99SelectedQsoFile());
    for (int i = 0; i < 40; ++i) {
        Zalix99SelectedQsoFile->ClearRecord();
        PutShort(Zalix99SelectedQsoBuffer + 4, "DL" + std::to_string(i) + "ABC");
        const int32_t date = EncodeDayNumber(1 + i % 28, 1 + i % 12, 1999);
        std::memcpy(Zalix99SelectedQsoBuffer + 40, &date, 4);
        PutShort(Zalix99SelectedQsoBuffer + 71, i % 2 == 0 ? "CW" : "SSB");
        Zalix99SelectedQsoFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    CloseZalix99SelectedQsoFile();
    const std::vector<char> data = ReadAll(Dir.File("LTPRQSO9.DAT"));
    const std::vector<char> index = ReadAll(Dir.File("LTPRQSO9.IX"));
    ASSERT_GT(data.size(), 40u * 293);

    std::mt19937 random(2000);
    TAnyAnswer answers;
    int severe = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::vector<char> d = data, x = index;
        switch (round % 5) {
        case 0:
            d.resize(random() % d.size());
            break;
        case 1:
            x.resize(random() % x.size());
            break;
        case 2:
            for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i)
                d[random() % d.size()] = static_cast<char>(random());
            break;
        case 3:
            for (int i = 0; i < 1 + static_cast<int>(random() % 8); ++i)
                x[random() % x.size()] = static_cast<char>(random());
            break;
        default:
            for (char& c : d)
                c = random() % 3 == 0 ? static_cast<char>(random()) : c;
            break;
        }
        WriteAll(Dir.File("ZLX99001.DAT"), d);
        WriteAll(Dir.File("ZLX99001.IX"), x);

        if (OpenZalix99QsoFile()) {
            for (uint16_t key : {1, 2, 12}) {
                Zalix99LogbookFile->ReadFirst(key);
                for (int n = 0; n < 60 && DbShellStatus == 0; ++n) {
                    for (int32_t position = 1; position <= 53; ++position) {
                        if (position == 25 || position == 44 || position == 45) continue;
                        bool flag = false;
                        TDayNumber day = 0;
                        ReadZlx99Field(Zalix99LogbookBuffer, position, "", flag, day, 0);
                    }
                    Zalix99LogbookFile->ReadNext(key);
                }
                EXPECT_TRUE((DbShellStatus >= 0 && DbShellStatus <= 2) || !Ends.empty()) << DbShellStatus;
            }
            while (Zalix99LogbookFile != nullptr)
                CloseZalix99QsoFile();
        }
        if (!Ends.empty()) ++severe;
        Ends.clear();
        DbErrorHandler()->ClearEntries();
    }
    // Most damage is survived as a status; what is not ends the program in order.
    EXPECT_LT(severe, 400);
    RecordProperty("SevereEnds", severe);
}

} // namespace
