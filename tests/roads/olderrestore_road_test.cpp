// "Logbuchimport" with "Quorvante 2 - Diskettenbackup": the restore window of the previous version's
// floppy sets shows its own work. A set that cannot be read ends with "Restore gescheitert" beside its
// button and nothing converted; a set read whole is converted with the window's own bar filling, and
// the import window behind it shows nothing of it.
#include "datafiles/catalog.h"
#include "datafiles/oldlogfiles.h"
#include "datafiles/real48.h"
#include "platform/vcl/stdctrls3.h"
#include "tests/roads/click_text.h"
#include "tests/roads/road_fixture.h"

#include <QLabel>
#include <QProgressBar>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void PutText(uint8_t* record, int offset, const std::string& text) {
    record[offset] = static_cast<uint8_t>(text.size());
    std::memcpy(record + offset + 1, text.data(), text.size());
}

bool HasLabel(QWidget* window, const std::string& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == QString::fromLatin1(text.c_str())) return true;
    return false;
}

class TOlderRestoreRoadTest : public TRoadTest {
protected:
    // A logbook of the previous version with a few QSOs, made in the data directory and laid onto the
    // stick as a one-disk floppy set; the data directory keeps no copy.
    void MakeSet(const std::string& stick, int qsos) {
        Prepare([&] {
            TCatalogueFile entry = Zalix2000LogbookCatalogue();
            entry.OpenOnly = false;
            TDbFile* file = nullptr;
            void* buffer = nullptr;
            ASSERT_TRUE(OpenCatalogueFile(entry, file, buffer, OlderLogbookLogicalName("LB990001.DAT"),
                                          "LB990001.DAT"));
            for (int i = 0; i < qsos; ++i) {
                file->ClearRecord();
                auto* record = static_cast<uint8_t*>(buffer);
                PutText(record, 4, "DL" + std::to_string(i) + "OLD");
                const int32_t day = 36000 + i, time = 3600 * (i % 24), end = 0;
                std::memcpy(record + 40, &day, 4);
                std::memcpy(record + 44, &time, 4);
                std::memcpy(record + 48, &end, 4);
                DoubleToReal48(14.025, record + 52);
                PutText(record, 71, "CW");
                PutText(record, 100, "Alt");
                file->AddRecord();
                ASSERT_EQ(DbShellStatus, 0);
            }
            ReleaseDataFile(file, buffer, 293);
        });
        fs::rename(Dir.File("LB990001.DAT"), stick + "LB990001.001");
        for (const char* index : {"LB990001.IX", "lb990001.ix"})
            if (fs::exists(Dir.File(index))) fs::remove(Dir.File(index));
        for (const char* marker : {"DISK1.ZLX", "DISK.END", "Logbuch.NAM"})
            std::ofstream(stick + marker).flush();
    }
};

} // namespace

TEST_F(TOlderRestoreRoadTest, TheRestoreWindowShowsItsOwnWorkAndAFailedSetAsFailed) {
    TTempDir goodStick, emptyStick;
    MakeSet(goodStick.Path(), 300);
    StartProgram();
    int importBarBefore = -2, importBarAfter = -2;
    bool failedShown = false, failedBarEmpty = false, doneShown = false, barFilled = false;
    AnswerImportWindowStart("ADIF-Datei");
    Responder.AnswerModal(iwQuorvante2Floppy, [&] {
        QWidget* import = WindowTitled("Quorvante - Datenimport");
        ASSERT_NE(import, nullptr);
        QProgressBar* importBar = import->findChild<QProgressBar*>();
        ASSERT_NE(importBar, nullptr);
        importBarBefore = importBar->value();
        Responder.AnswerModal(mrOk, [&, importBar] {
            QWidget* window = WindowTitled("Restore Quorvante 2");
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            QProgressBar* bar = window->findChild<QProgressBar*>();
            ASSERT_NE(bar, nullptr);

            // A folder without the set: the operator gives up at "Abbrechen?".
            Responder.AnswerModal(mrOk,
                                  [&] { TSelectDirectoryDialog::Active->Directory = emptyStick.Path(); });
            Responder.AnswerButton("OK");  // "Legen Sie Datentraeger 1 ..."
            Responder.AnswerButton("&Ja"); // "... Abbrechen?"
            Responder.AnswerButton("OK");  // "Restore gescheitert!"
            ClickText(window, "Quorvante 2 - Logbuch");
            failedShown = HasLabel(window, "Restore gescheitert") && !HasLabel(window, "Restore beendet");
            failedBarEmpty = bar->value() <= 0;

            // The whole set: read back and converted, the window's bar full at the end.
            Responder.AnswerModal(mrOk,
                                  [&] { TSelectDirectoryDialog::Active->Directory = goodStick.Path(); });
            Responder.AnswerButton("OK"); // the end of the read-back
            ClickText(window, "Quorvante 2 - Logbuch");
            doneShown = HasLabel(window, "Restore beendet");
            barFilled = bar->value() > 0 && bar->value() == bar->maximum();
            importBarAfter = importBar->value();
            window->hide();
        });
    });
    Click(Main->MenueLogbuch);
    Click(Main->menueLogImport);
    EXPECT_TRUE(Responder.AllAnswered());
    EXPECT_TRUE(failedShown) << "a set that could not be read is shown as restored";
    EXPECT_TRUE(failedBarEmpty);
    EXPECT_TRUE(doneShown);
    EXPECT_TRUE(barFilled) << "the restore window's bar showed nothing of the conversion";
    EXPECT_EQ(importBarAfter, importBarBefore) << "the conversion reported to the import window behind";
    EndProgram();
}
