// The printer and the print dialog.
//
// TPrinter prints through Qt's printer: the operator's printer as the print dialog chose it, or a
// PDF file when an output file is set (the tests print to PDF and read it back). Without a system
// printer Qt's PDF output is the printer, and ChooseOutput asks for its file at print time. Its canvas
// draws in printer dots; PageWidth/PageHeight and the resolution are in dots too. The print dialog
// goes through the responder (as the modal window "TPrintDialog"), so tests answer it like any other.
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
    // Called when printing starts, before the first page: when the output is a PDF whose file nobody
    // set (no system printer), the operator chooses the file through the save dialog; a file chosen
    // here is asked for again at the next print. False when the operator cancels: print nothing.
    bool ChooseOutput();
    QPrinter* Handle() const { return FPrinter.get(); }

private:
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TCanvas> FCanvas;
    int FPageNumber = 0;
    bool FFileChosenAtPrint = false;
};

// True when the system has a printer; without one the program prints to PDF files.
bool SystemPrinterInstalled();

// The program's one printer.
TPrinter& Printer();

// Pixels per inch of the screen the windows are laid out for.
constexpr int ScreenPixelsPerInch = 96;

class TPrintDialog {
public:
    // True when the operator chose to print (and, without a system printer, the PDF file).
    bool Execute();
};

// The printer setup: printer, orientation and copies are chosen, nothing is printed (as the modal
// window "TPrinterSetupDialog").
class TPrinterSetupDialog {
public:
    bool Execute();
};
