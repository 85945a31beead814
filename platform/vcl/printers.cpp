#include "platform/vcl/printers.h"

#include "core/responder.h"
#include "platform/vcl/qtext.h"

#include <QPrintDialog>
#include <QPrinter>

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
    FPrinter->setOutputFormat(fileName.empty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
    FPrinter->setOutputFileName(QString::fromStdString(fileName));
}

std::string TPrinter::OutputFileName() const {
    return FPrinter->outputFileName().toStdString();
}

TPrinter& Printer() {
    // Lives to the end of the process: Qt's printer may not outlive the application object's
    // teardown order otherwise.
    static TPrinter* printer = new TPrinter;
    return *printer;
}

bool TPrintDialog::Execute() {
    TModalRequest request;
    request.FormName = "TPrintDialog";
    request.Caption = "Drucken";
    request.Execute = [] {
        QPrintDialog dialog(Printer().Handle());
        return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
    };
    return Responder().Modal(request) == mrOk;
}
