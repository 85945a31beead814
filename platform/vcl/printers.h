// The printer and the print dialog.
//
// TPrinter prints through Qt's printer: the operator's printer as the print dialog chose it, or a
// PDF file when an output file is set (the tests print to PDF and read it back). Its canvas draws in
// printer dots; PageWidth/PageHeight and the resolution are in dots too. The print dialog goes
// through the responder (as the modal window "TPrintDialog"), so tests answer it like any other.
#pragma once

#include "platform/vcl/graphics.h"

#include <memory>
#include <string>

class QPrinter;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Starts a document on page 1; the canvas is valid until EndDoc.
    void BeginDoc();
    void EndDoc();
    void NewPage();
    bool Printing() const { return FCanvas != nullptr; }
    int PageNumber() const { return FPageNumber; }
    TCanvas& Canvas();
    int PageWidth() const;
    int PageHeight() const;
    // Dots per inch across and down.
    int XResolution() const;
    int YResolution() const;
    // The job's title in the printer queue.
    std::string Title;
    // A PDF file instead of the printer; empty prints to the printer again.
    void SetOutputFileName(const std::string& fileName);
    std::string OutputFileName() const;
    QPrinter* Handle() const { return FPrinter.get(); }

private:
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TCanvas> FCanvas;
    int FPageNumber = 0;
};

// The program's one printer.
TPrinter& Printer();

// Pixels per inch of the screen the windows are laid out for.
constexpr int ScreenPixelsPerInch = 96;

class TPrintDialog {
public:
    // True when the operator chose to print.
    bool Execute();
};
