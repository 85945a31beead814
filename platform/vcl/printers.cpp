/*
 * Runs print jobs on one shared QPrinter, where a document is open exactly as long as FCanvas
 * exists. Both dialogs go through the responder, work on that same printer and pass the outcome to
 * TakeDialogChoice. FOperatorFile and FOperatorFileTaken then tell ChooseOutput whether the PDF
 * file may be written without asking.
 */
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
    // With full page off, the origin and the page size refer to the area inside the margins, not
    // to the whole sheet.
    FPrinter->setFullPage(false);
}

TPrinter::~TPrinter() {
    // The canvas paints on FPrinter, so it has to end first.
    FCanvas.reset();
}

void TPrinter::BeginDoc() {
    // A second call during a document changes nothing, so the page number survives.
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
    // Asking for the canvas is enough to start a document; EndDoc is still needed to finish it.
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
    // Every name set here counts as the program's, so callers passing an operator's file must set
    // the flags after this call.
    FOperatorFile = false;
    FOperatorFileTaken = false;
    // The format is set explicitly, so a name without the .pdf ending still gives a PDF.
    FPrinter->setOutputFormat(fileName.empty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    FPrinter->setOutputFileName(QString::fromStdString(fileName));
}

std::string TPrinter::OutputFileName() const {
    return FPrinter->outputFileName().toStdString();
}

bool TPrinter::ChooseOutput() {
    if (FPrinter->outputFormat() == QPrinter::NativeFormat) return true;
    const std::string current = OutputFileName();
    if (!current.empty() && !FOperatorFile) return true;
    // Example: the dialog sets a.pdf, and the first call takes it and returns true. The next call
    // finds it taken and opens the save dialog with a.pdf proposed.
    if (!current.empty() && !FOperatorFileTaken) {
        FOperatorFileTaken = true;
        return true;
    }
    // The file an earlier printout wrote is offered again, but never replaced unasked.
    TFileDialogRequest request;
    request.Title = "Drucken in Datei (PDF)";
    request.Filter = "PDF-Dateien (*.pdf)|*.pdf";
    request.DefaultExt = "pdf";
    request.FileName = current.empty() ? "Druck.pdf" : current;
    std::string fileName;
    if (!ExecuteSaveDialog(request, fileName)) return false;
    SetOutputFileName(fileName);
    FOperatorFile = true;
    FOperatorFileTaken = true;
    return true;
}

void TPrinter::TakeDialogChoice(const std::string& before) {
    if (FPrinter->outputFormat() == QPrinter::NativeFormat) {
        FOperatorFile = false;
        return;
    }
    const std::string chosen = OutputFileName();
    // The program's own file, left as it was.
    if (chosen.empty() || (!FOperatorFile && chosen == before)) return;
    // Confirming the operator's earlier file again also gets here, and the call clears
    // FOperatorFileTaken, so that file serves one more printout.
    SetOutputFileName(chosen);
    FOperatorFile = true;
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

// Qt's print dialog on the program's printer.
int RunQtPrintDialog(const char* caption) {
    QPrintDialog dialog(Printer().Handle());
    dialog.setWindowTitle(QString::fromLatin1(caption));
    return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

} // namespace

bool TPrintDialog::Execute() {
    TModalRequest request;
    request.FormName = "TPrintDialog";
    request.Caption = "Drucken";
    request.Execute = [] { return RunQtPrintDialog("Drucken"); };
    // Read before the dialog runs, because the dialog changes the shared printer itself.
    const std::string before = Printer().OutputFileName();
    if (Responder().Modal(request) != mrOk) return false;
    Printer().TakeDialogChoice(before);
    // Cancelling the save dialog here cancels the printout as well.
    return Printer().ChooseOutput();
}

bool TPrinterSetupDialog::Execute() {
    TModalRequest request;
    request.FormName = "TPrinterSetupDialog";
    request.Caption = "Druckereinrichtung";
    request.Execute = [] { return RunQtPrintDialog("Druckereinrichtung"); };
    const std::string before = Printer().OutputFileName();
    if (Responder().Modal(request) != mrOk) return false;
    Printer().TakeDialogChoice(before);
    return true;
}
