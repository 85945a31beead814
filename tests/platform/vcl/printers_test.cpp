// The printer's canvas measures in printer dots, pages count up, and the print and font dialogs go
// through the responder.
#include "platform/vcl/dialogs.h"
#include "platform/vcl/printers.h"
#include "tests/support/scripted_responder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QPrinter>

#include <fstream>

namespace {

TEST(Printer, PrintsPagesIntoAPdfInPrinterDots) {
    TTempDir dir;
    TPrinter printer;
    printer.SetOutputFileName(dir.File("seiten.pdf"));
    EXPECT_FALSE(printer.Printing());
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    EXPECT_EQ(printer.PageNumber(), 1);
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(10);
    // 10 points at 600 dots per inch are about 83 dots; the screen would give about 13 pixels.
    EXPECT_GT(canvas.TextHeight("XygW"), 60);
    EXPECT_EQ(printer.XResolution(), 600);
    EXPECT_GT(printer.PageHeight(), 6000) << "an A4 page at 600 dpi";
    canvas.TextOut(100, 100, "erste Seite");
    printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), 2);
    canvas.TextOut(100, 100, "zweite Seite");
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    std::ifstream pdf(dir.File("seiten.pdf"), std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
}

TEST(Printer, DialogsGoThroughTheResponder) {
    TScriptedResponder responder;
    responder.AnswerModal(mrCancel);
    EXPECT_FALSE(TPrintDialog().Execute());
    TTempDir dir;
    Printer().SetOutputFileName(dir.File("dialog.pdf"));
    responder.AnswerModal(mrOk);
    EXPECT_TRUE(TPrintDialog().Execute());
    Printer().SetOutputFileName("");
    TFontDialog fonts;
    fonts.Font.SetName("Arial");
    responder.AnswerModal(mrOk, [&] { fonts.Font.SetSize(14); });
    EXPECT_TRUE(fonts.Execute());
    EXPECT_EQ(fonts.Font.Size(), 14);
    ASSERT_EQ(responder.Shown().size(), 3u);
    EXPECT_EQ(responder.Shown()[0].Caption, "TPrintDialog");
    EXPECT_EQ(responder.Shown()[2].Caption, "TFontDialog");
    EXPECT_TRUE(responder.AllAnswered());
}

// Without a system printer the PDF file is asked for when printing starts; a file set beforehand (the
// print dialog's own, a test's) is used as it is.
TEST(Printer, WithoutASystemPrinterAsksForThePdfAtPrintTime) {
    if (SystemPrinterInstalled()) GTEST_SKIP() << "a system printer is installed";
    TScriptedResponder responder;
    TTempDir dir;
    TPrinter printer;
    EXPECT_TRUE(printer.Handle()->isValid()) << "Qt's PDF output is a printer";
    responder.AnswerFile("");
    EXPECT_FALSE(printer.ChooseOutput()) << "cancelled";
    responder.AnswerFile(dir.File("erster.pdf"));
    ASSERT_TRUE(printer.ChooseOutput());
    EXPECT_EQ(printer.OutputFileName(), dir.File("erster.pdf"));
    // The next print asks again.
    responder.AnswerFile(dir.File("zweiter.pdf"));
    ASSERT_TRUE(printer.ChooseOutput());
    EXPECT_EQ(printer.OutputFileName(), dir.File("zweiter.pdf"));
    printer.SetOutputFileName(dir.File("gesetzt.pdf"));
    EXPECT_TRUE(printer.ChooseOutput());
    EXPECT_TRUE(printer.ChooseOutput());
    EXPECT_EQ(printer.OutputFileName(), dir.File("gesetzt.pdf"));
    ASSERT_EQ(responder.Shown().size(), 3u) << "set files are not asked for";
    EXPECT_EQ(responder.Shown()[0].Kind, "file");
    EXPECT_TRUE(responder.AllAnswered());
}

// The print dialog without a system printer goes on to the file; the printer setup prints nothing
// and asks for none.
TEST(Printer, PrintDialogChoosesTheFileAndTheSetupDoesNot) {
    if (SystemPrinterInstalled()) GTEST_SKIP() << "a system printer is installed";
    TScriptedResponder responder;
    TTempDir dir;
    responder.AnswerModal(mrOk);
    responder.AnswerFile("");
    EXPECT_FALSE(TPrintDialog().Execute()) << "no file chosen";
    responder.AnswerModal(mrOk);
    EXPECT_TRUE(TPrinterSetupDialog().Execute());
    responder.AnswerModal(mrOk);
    responder.AnswerFile(dir.File("druck.pdf"));
    EXPECT_TRUE(TPrintDialog().Execute());
    EXPECT_EQ(Printer().OutputFileName(), dir.File("druck.pdf"));
    Printer().SetOutputFileName("");
    ASSERT_EQ(responder.Shown().size(), 5u);
    EXPECT_EQ(responder.Shown()[2].Caption, "TPrinterSetupDialog");
    EXPECT_TRUE(responder.AllAnswered());
}

// A PDF file the operator chose in the print dialog serves that printout alone: the next printout,
// with the dialog or without, asks for its file and never replaces the earlier one unasked.
TEST(Printer, AFileChosenInThePrintDialogServesOnePrintout) {
    if (SystemPrinterInstalled()) GTEST_SKIP() << "a system printer is installed";
    TScriptedResponder responder;
    TTempDir dir;
    const std::string first = dir.File("vhf.pdf");
    // What Qt's dialog does when the operator prints into a file.
    responder.AnswerModal(mrOk,
                          [&] { Printer().Handle()->setOutputFileName(QString::fromStdString(first)); });
    ASSERT_TRUE(TPrintDialog().Execute());
    EXPECT_EQ(Printer().OutputFileName(), first);
    Printer().BeginDoc();
    Printer().Canvas().TextOut(100, 100, "Log");
    Printer().EndDoc();
    // The next printout without a dialog: the earlier file is offered, and replacing it is asked.
    responder.AnswerFile(first);
    responder.AnswerButton("&Nein");
    responder.AnswerFile("");
    EXPECT_FALSE(Printer().ChooseOutput());
    responder.AnswerFile(dir.File("labels.pdf"));
    ASSERT_TRUE(Printer().ChooseOutput());
    EXPECT_EQ(Printer().OutputFileName(), dir.File("labels.pdf"));
    // And once more: that file too served its printout.
    responder.AnswerFile(dir.File("dritte.pdf"));
    ASSERT_TRUE(Printer().ChooseOutput());
    Printer().SetOutputFileName("");
    ASSERT_EQ(responder.Shown().size(), 6u);
    EXPECT_EQ(responder.Shown()[2].Text, "vhf.pdf existiert bereits. Ersetzen?");
    EXPECT_TRUE(responder.AllAnswered());
}

} // namespace
