#include "platform/vcl/printers.h"

#include "core/responder.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/qtext.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

TPrinter::TPrinter() : FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    FPrinter->setResolution(600);
    FPrinter->setPageSize(QPageSize(QPageSize::A4));
    FPrinter->setFullPage(false);
}

TPrinter::~TPrinter() {
    FCanvas.reset();
}

void TPrinter::BeginDoc() {
    if (FCanvas) return;
    FPrinter->setDocName(ToQt(Title));
    FCanvas = std::make_unique<TCanvas>(static_cast<QPaintDevice*>(FPrinter.get()));
    FPageNumber = 1;
}

void TPrinter::EndDoc() {
    // Ending the painter finishes the document.
    FCanvas.reset();
    FPageNumber = 0;
}

void TPrinter::NewPage() {
    if (!FCanvas) return;
    FPrinter->newPage();
    ++FPageNumber;
}

TCanvas& TPrinter::Canvas() {
    if (!FCanvas) BeginDoc();
    return *FCanvas;
}

int TPrinter::PageWidth() const {
    return FPrinter->width();
}
int TPrinter::PageHeight() const {
    return FPrinter->height();
}
int TPrinter::XResolution() const {
    return FPrinter->logicalDpiX();
}
int TPrinter::YResolution() const {
    return FPrinter->logicalDpiY();
}

void TPrinter::SetOutputFileName(const std::string& fileName) {
    FFileChosenAtPrint = false;
    FPrinter->setOutputFormat(fileName.empty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    FPrinter->setOutputFileName(QString::fromStdString(fileName));
}

std::string TPrinter::OutputFileName() const {
    return FPrinter->outputFileName().toStdString();
}

bool TPrinter::ChooseOutput() {
    if (FPrinter->outputFormat() == QPrinter::NativeFormat) return true;
    if (!FPrinter->outputFileName().isEmpty() && !FFileChosenAtPrint) return true;
    TFileDialogRequest request;
    request.Title = "Drucken in Datei (PDF)";
    request.Filter = "PDF-Dateien (*.pdf)|*.pdf";
    request.DefaultExt = "pdf";
    request.FileName = FFileChosenAtPrint ? OutputFileName() : "Druck.pdf";
    std::string fileName;
    if (!ExecuteSaveDialog(request, fileName)) return false;
    SetOutputFileName(fileName);
    FFileChosenAtPrint = true;
    return true;
}

bool SystemPrinterInstalled() {
    return !QPrinterInfo::availablePrinters().isEmpty();
}

TPrinter& Printer() {
    // Lives to the end of the process: Qt's printer may not outlive the application object's
    // teardown order otherwise.
    static TPrinter* printer = new TPrinter;
    return *printer;
}

namespace {

// Qt's print dialog on the program's printer; a PDF file chosen in it counts as set by the operator.
int RunQtPrintDialog(const char* caption) {
    TPrinter& printer = Printer();
    const std::string before = printer.OutputFileName();
    QPrintDialog dialog(printer.Handle());
    dialog.setWindowTitle(QString::fromLatin1(caption));
    if (dialog.exec() != QDialog::Accepted) return mrCancel;
    if (printer.OutputFileName() != before) printer.SetOutputFileName(printer.OutputFileName());
    return mrOk;
}

} // namespace

bool TPrintDialog::Execute() {
    TModalRequest request;
    request.FormName = "TPrintDialog";
    request.Caption = "Drucken";
    request.Execute = [] { return RunQtPrintDialog("Drucken"); };
    return Responder().Modal(request) == mrOk && Printer().ChooseOutput();
}

bool TPrinterSetupDialog::Execute() {
    TModalRequest request;
    request.FormName = "TPrinterSetupDialog";
    request.Caption = "Druckereinrichtung";
    request.Execute = [] { return RunQtPrintDialog("Druckereinrichtung"); };
    return Responder().Modal(request) == mrOk;
}
