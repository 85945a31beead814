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
    // A PDF file the program names instead of the printer, for every print until another is set; empty
    // prints to the printer again.
    void SetOutputFileName(const std::string& fileName);
    std::string OutputFileName() const;
    // Called when a printout starts, before its first page. A PDF file the operator chose serves one
    // printout: one chosen in the print dialog just before serves this one; otherwise (no file, or the
    // file of an earlier printout) the operator chooses the file through the save dialog, which asks
    // before it replaces a file. False when the operator cancels: print nothing.
    bool ChooseOutput();
    // After the print or printer setup dialog was confirmed: a PDF file chosen or confirmed there is the
    // operator's, for the next printout. before is the file the printer had when the dialog opened.
    void TakeDialogChoice(const std::string& before);
    QPrinter* Handle() const { return FPrinter.get(); }

private:
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TCanvas> FCanvas;
    int FPageNumber = 0;
    // The output file was chosen by the operator (not named by the program), and a printout has taken
    // it since.
    bool FOperatorFile = false;
    bool FOperatorFileTaken = false;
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
