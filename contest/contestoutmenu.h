// The output menu of a general contest log ("Drucken / E-Log" of the configuration form): the printed
// log, the E-Log files and the exports. Each item runs ContestOutputDialog with its output code, which
// sets up the printer or asks where the file goes, runs the writer, reports and shows the file.
//
// The configuration form owns one TContestOutputMenu, calls UpdateItems with the module window's
// definition after its save and pops the menu up under its button.
#pragma once

#include "contest/contestdef.h"
#include "contest/contestexport.h"
#include "contest/contestoutput.h"
#include "platform/vcl/checkmenu.h"
#include "platform/vcl/menus.h"

#include <cstdint>
#include <functional>
#include <string>

class TPrinter;

// The real printer behind the contest writers.
// Shows a popup menu just below a button, wherever the window stands on the screen.
void PopupBelow(TPopupMenu& menu, const TControl& button);

class TContestPrinterTarget : public TContestPrintTarget {
public:
    explicit TContestPrinterTarget(TPrinter& printer) : FPrinter(printer) {}
    void DrawText(int x, int y, const std::string& text) override;
    void SetBold(bool bold) override;
    int PageHeight() const override;
    int PageNumber() const override;
    void NewPage() override;

private:
    TPrinter& FPrinter;
};

class TContestOutputMenu {
public:
    TContestOutputMenu();

    // The menu's "-" entries are its separators between the E-Log files, the contest exports, the
    // ADIF export and the printed log.
    TCheckPopupMenu Menu;
    TCheckMenuItem* ELogGesamtdatei1 = nullptr;
    TCheckMenuItem* DruckELogDeckblatt = nullptr;
    TCheckMenuItem* DruckELogListe = nullptr;
    TCheckMenuItem* DruckEBandliste = nullptr;
    TCheckMenuItem* DruckCabrillo = nullptr;
    TCheckMenuItem* DruckSTF = nullptr;
    TCheckMenuItem* DruckADIF = nullptr;
    TCheckMenuItem* DruckPapierDeckblatt = nullptr;
    TCheckMenuItem* DruckPapierListe = nullptr;
    TCheckMenuItem* DruckPapierBandliste = nullptr;
    TCheckMenuItem* DruckPapierMultiListe = nullptr;

    // Takes the definition the outputs are made with and enables the items its Outputs offer.
    void UpdateItems(const TContestDefinition& definition);
    // Shows the menu at the screen point for the control, without waiting.
    void Popup(TControl& button, int x, int y);
    void PopupBelow(TControl& button);

    void ELogGesamtdatei1Click(TObject* Sender);
    void DruckELogDeckblattClick(TObject* Sender);
    void DruckELogListeClick(TObject* Sender);
    void DruckEBandlisteClick(TObject* Sender);
    void DruckCabrilloClick(TObject* Sender);
    void DruckSTFClick(TObject* Sender);
    void DruckADIFClick(TObject* Sender);
    void DruckPapierDeckblattClick(TObject* Sender);
    void DruckPapierListeClick(TObject* Sender);
    void DruckPapierBandlisteClick(TObject* Sender);
    void DruckPapierMultiListeClick(TObject* Sender);

    const TContestDefinition& Definition() const { return FDefinition; }

private:
    TContestDefinition FDefinition;
};

// A file output of the output table (code 7-13): the question, the save dialog in the data directory,
// write with the path chosen, what came of it, and the viewer where the output has one.
void RunContestFileOutput(uint8_t code,
                          const std::function<TContestFileResult(const std::string& path)>& write);

// One output of the log whose header and configuration are in the buffers (files open): printer
// codes 1, 3, 4, 5 after the print dialog, file codes 7-13 after the save dialog. Code 0 counts as 1.
void ContestOutputDialog(uint8_t code, const TContestDefinition& definition);
