// The output menu of a general contest log offscreen: the items the definition enables, and what each
// kind of output asks, writes, reports and shows (files through the save dialog, the printed log to
// PDF, read back with pdftotext).
#include "contest/contestoutmenu.h"
#include "contest/contesttext.h"
#include "platform/vcl/printers.h"
#include "tests/contest/contestoutput_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Each test starts from a new log with one contact, DK0XYZ, and a menu already updated for the DOK
// definition. The tests queue the dialog answers first, then click an item, since the click runs
// through its dialogs before it returns.
class TContestOutMenuTest : public TContestOutputTest {
protected:
    void SetUp() override {
        TContestOutputTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // log would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        NewLog('T');
        TQso q;
        q.Call = "DK0XYZ";
        q.Sent = "599V01";
        q.Rcvd = "599B01";
        AddQso(q);
        // The output dialog opens the QSO file itself.
        CloseContestQsoFile();
        QsoFileOpen = false;
        Menu.UpdateItems(DokDefinition());
    }

    std::string Read(const std::string& path) {
        std::string text;
        ReadTextFile(path, text);
        return text;
    }

    TContestOutputMenu Menu;
};

// Converts the PDF into a text file beside it and returns the content. On failure the marker comes
// back instead; it contains none of the strings the test searches for, so the test fails and
// prints the marker as the reason. The single quotes let the path contain spaces, but not a single
// quote.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    const std::string command = "pdftotext -layout '" + pdf + "' '" + txt + "'";
    if (std::system(command.c_str()) != 0) return "<pdftotext failed>";
    std::ifstream in(txt);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(TContestOutMenuTest, ItemsFollowTheOutputsAndTheWholeFileIsAlwaysOffered) {
    // Eleven outputs in three separated groups of files and the printed log.
    const char* const captions[] = {"E-Log Gesamtdatei",
                                    "E-Log Deckblatt",
                                    "E-Log QSO-Liste",
                                    "E-Log Band-Liste",
                                    "-",
                                    "Cabrillo-Datei",
                                    "STF-Datei",
                                    "-",
                                    "ADIF- Exportdatei der QSO-Liste",
                                    "-",
                                    "Papierlog - Deckblatt",
                                    "Papierlog - QSO-Liste",
                                    "Papierlog - Band-Liste",
                                    "Papierlog - Multi-Checkliste"};
    // Eleven outputs plus three separators make 14. The assertion is fatal because the loop below
    // indexes that many items.
    ASSERT_EQ(Menu.Menu.Count(), 14);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(Menu.Menu.Items(i).Caption, captions[i]) << i;
    // Separators count as items: four E-Log entries, a separator, two files and another separator
    // put ADIF at index 8. Comparing addresses shows that the member points to the item in the
    // menu itself.
    EXPECT_EQ(&Menu.Menu.Items(8), Menu.DruckADIF);
    EXPECT_TRUE(Menu.ELogGesamtdatei1->Enabled);
    EXPECT_TRUE(Menu.DruckELogDeckblatt->Enabled);
    EXPECT_FALSE(Menu.DruckCabrillo->Enabled);
    EXPECT_FALSE(Menu.DruckEBandliste->Enabled);
    EXPECT_FALSE(Menu.DruckPapierMultiListe->Enabled);
    EXPECT_TRUE(Menu.DruckPapierListe->Enabled);

    // With output 9 alone set, the same menu must switch Cabrillo from disabled to enabled, while
    // the whole file stays enabled without an output bit of its own.
    TContestDefinition none = DokDefinition();
    none.Outputs.reset();
    none.Outputs.set(9);
    Menu.UpdateItems(none);
    EXPECT_TRUE(Menu.ELogGesamtdatei1->Enabled);
    EXPECT_TRUE(Menu.DruckCabrillo->Enabled);
    EXPECT_FALSE(Menu.DruckSTF->Enabled);
}

TEST_F(TContestOutMenuTest, AdifExportReportsTheFileAndShowsNoViewer) {
    const std::string path = Dir.File("export.adi");
    // Four answers, but three texts: the file dialog's answer adds nothing to Texts().
    Responder.AnswerButton("OK");
    Responder.AnswerFile(path);
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("OK");
    Menu.DruckADIF->Click();
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(
        texts[0],
        "Geben Sie im folgenden Dialog an, wohin die ADIF - Listendatei DL1ABC.ADI gespeichert werden soll.");
    // The message names the proposed file, DL1ABC.ADI, even though the data was saved as
    // export.adi.
    EXPECT_EQ(texts[2], "Datei DL1ABC.ADI wurde erstellt.");
    // The number in each ADIF tag is the length of its value: 20050319 has 8 characters, 1405 has
    // 4 and DK0XYZ has 6.
    EXPECT_NE(Read(path).find("     <QSO_DATE:8>20050319 <TIME_ON:4>1405 <CALL:6>DK0XYZ "),
              std::string::npos);
}

TEST_F(TContestOutMenuTest, CoverFileIsProposedUnderTheCallAndShownWithoutMessage) {
    // The slash cannot be part of a file name, so DL1ABC/P is proposed as DL1ABC_P.SUM; the cover
    // sheet itself keeps the slash.
    OwnCall = "DL1ABC/P";
    const std::string path = Dir.File("DL1ABC_P.SUM");
    Responder.AnswerButton("OK");
    Responder.AnswerFile(path);
    Responder.AnswerModal(mrOk); // the text viewer
    Menu.DruckELogDeckblatt->Click();
    // Both flags start false, so a dialog that never appears also fails the test.
    bool proposed = false, viewer = false;
    for (const TScriptedResponder::TShown& shown : Responder.Shown()) {
        if (shown.Kind == "file") proposed = shown.Text == "E-Log Deckblatt (*.SUM)|DL1ABC_P.SUM";
        if (shown.Kind == "modal") viewer = shown.Text == "DL1ABC_P.SUM";
    }
    EXPECT_TRUE(proposed);
    EXPECT_TRUE(viewer);
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_NE(Read(path).find("     Call: DL1ABC/P"), std::string::npos);
}

TEST_F(TContestOutMenuTest, CancelledOrUncreatableFilesWriteNothing) {
    Responder.AnswerButton("OK");
    // An empty file name stands for a cancelled save dialog.
    Responder.AnswerFile("");
    Menu.DruckSTF->Click();
    EXPECT_EQ(Responder.Texts().size(), 1u);

    // A directory already holding the chosen name makes creating the file fail, whatever rights
    // the user has.
    std::filesystem::create_directory(Dir.File("busy.STF"));
    Responder.AnswerButton("OK");
    Responder.AnswerFile(Dir.File("busy.STF"));
    Responder.AnswerButton("OK");
    Menu.DruckSTF->Click();
    const std::vector<std::string> texts = Responder.Texts();
    // Texts() accumulates over both clicks: one prompt from the cancelled run, then a prompt and
    // the error message.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], "Die Datei " + Dir.File("busy.STF") + " konnte nicht erstellt werden.");
}

TEST_F(TContestOutMenuTest, PrintedQsoListGoesToThePrinter) {
    const std::string pdf = Dir.File("list.pdf");
    Printer().SetOutputFileName(pdf);
    Responder.AnswerModal(mrOk); // the print dialog
    Menu.DruckPapierListe->Click();
    // The printer object is shared, so the output name is reset before it can reach a later print
    // job.
    Printer().SetOutputFileName("");
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("QSO-Liste"), std::string::npos) << text;
    EXPECT_NE(text.find("DK0XYZ"), std::string::npos) << text;

    // A cancelled print dialog prints nothing.
    const std::string other = Dir.File("none.pdf");
    // A new name is needed here, because list.pdf already exists from the first job and would
    // defeat the check.
    Printer().SetOutputFileName(other);
    Responder.AnswerModal(mrCancel);
    Menu.DruckPapierDeckblatt->Click();
    Printer().SetOutputFileName("");
    EXPECT_FALSE(std::filesystem::exists(other));
}
