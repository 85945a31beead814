// The main window's shared open dialog: one dialog with the program's filter list, asked through
// the responder.
#include "components/mainopendialog.h"
#include "platform/vcl/dialogs.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

namespace {

// GetMainOpenDialog hands out one shared dialog until RegisterMainOpenDialog names another, and
// Execute takes its file name from the scripted responder. An answer therefore has to be queued
// before each Execute.
TEST(MainOpenDialog, OffersTheProgramsFileKindsAndGivesTheChosenFile) {
    TScriptedResponder responder;
    TOpenDialog* dialog = GetMainOpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetMainOpenDialog(), dialog) << "one dialog for every window";
    // ADIF files in either case: the file dialog's patterns are case-sensitive.
    EXPECT_EQ(dialog->Filter, "Quorvante, Zalix  (*.dat)|*.dat|dBase (*.dbf)|*.dbf|Textdateien (*.txt)|*.txt|"
                              "CSV-Dateien (*.csv)|*.csv|"
                              "ADIF-Dateien (*.adi; *.adif)|*.adi;*.adif;*.ADI;*.ADIF|"
                              "alle Dateien (*.*)|*.*");
    // FilterIndex counts from 1, so 6 selects the sixth pair of the list, "alle Dateien (*.*)".
    EXPECT_EQ(dialog->FilterIndex, 6);

    responder.AnswerFile("/daten/log/ZLX23002.DAT");
    ASSERT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, "/daten/log/ZLX23002.DAT");
    ASSERT_EQ(responder.Shown().size(), 1u);
    EXPECT_EQ(responder.Shown()[0].Kind, "file");
    EXPECT_EQ(responder.Shown()[0].Text, dialog->Filter) << "the responder is asked with the filter list";

    // An empty file name stands for a cancelled dialog.
    responder.AnswerFile("");
    EXPECT_FALSE(dialog->Execute()) << "cancelled";
    EXPECT_EQ(dialog->FileName, "/daten/log/ZLX23002.DAT") << "a cancel keeps the last choice";
    EXPECT_TRUE(responder.AllAnswered());
    // The dialog does not belong to this test, so the chosen name would stay in it for the next
    // user.
    dialog->FileName.clear();
}

TEST(MainOpenDialog, TheMainWindowsOwnDialogTakesOver) {
    TScriptedResponder responder;
    TOpenDialog own;
    // Registration also fills in the filter and its index, which this test never sets itself.
    RegisterMainOpenDialog(&own);
    EXPECT_EQ(GetMainOpenDialog(), &own);
    EXPECT_EQ(own.Filter, MainOpenDialogFilter);
    EXPECT_EQ(own.FilterIndex, MainOpenDialogFilterIndex);
    responder.AnswerFile("/tmp/log.adi");
    EXPECT_TRUE(GetMainOpenDialog()->Execute());
    EXPECT_EQ(own.FileName, "/tmp/log.adi");
    // The dialog is a local object; it must be unregistered before it goes out of scope, or the
    // global pointer would dangle.
    RegisterMainOpenDialog(nullptr);
    EXPECT_NE(GetMainOpenDialog(), &own);
}

} // namespace
