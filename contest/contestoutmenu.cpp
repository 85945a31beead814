#include "contest/contestoutmenu.h"

#include "contest/contestcover.h"
#include "contest/contestdialogs.h"
#include "contest/contestmultlist.h"
#include "contest/contestoutput.h"
#include "contest/contestrec.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/printers.h"

#include <QWidget>

#include <cmath>

void TContestPrinterTarget::DrawText(int x, int y, const std::string& text) {
    FPrinter.Canvas().TextOut(x, y, text);
}

void TContestPrinterTarget::SetBold(bool bold) {
    FPrinter.Canvas().Font.SetStyle(bold ? TFontStyles{fsBold} : TFontStyles{0});
}

int TContestPrinterTarget::PageHeight() const {
    return FPrinter.PageHeight();
}

int TContestPrinterTarget::PageNumber() const {
    return FPrinter.PageNumber();
}

void TContestPrinterTarget::NewPage() {
    FPrinter.NewPage();
}

namespace {

void PrintContestOutput(uint8_t code, const TContestDefinition& definition) {
    TPrintDialog dialog;
    if (!dialog.Execute()) return;
    TPrinter& printer = Printer();
    printer.Title = "Contest";
    int size = 9;
    if ((code == 4 || code == 5) && ContestHeaderRec().Category == 4) size = 8;
    if (code == 3) size = 10;
    printer.BeginDoc();
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    canvas.Font.SetSize(size);
    canvas.Font.SetStyle(0);
    const long double resolution = printer.XResolution();
    const int leftMargin = static_cast<int>(std::trunc(1.4L * resolution / 2.54L));
    const int lineHeight = static_cast<int>(std::trunc(1.1 * canvas.TextHeight("XygW")));
    TContestPrinterTarget target(printer);
    if (OpenContestQsoFile(ContestHeaderRec().LogNumber)) {
        switch (code) {
        case 1:
            WriteStdSummary(nullptr, &target, leftMargin, lineHeight, resolution, definition);
            break;
        case 3:
            WriteStdMultList(target, leftMargin, lineHeight, definition, resolution);
            break;
        case 4:
            WriteStdBandList(nullptr, &target, leftMargin, lineHeight, resolution, definition);
            break;
        case 5:
            WriteStdQsoList(QsoListPrinted, nullptr, &target, leftMargin, lineHeight, resolution, definition);
            break;
        default:
            break;
        }
        CloseContestQsoFile();
    }
    canvas.Font.SetStyle(0);
    printer.EndDoc();
}

void FileContestOutput(uint8_t code, const TContestDefinition& definition) {
    RunContestFileOutput(
        code, [&](const std::string& path) { return WriteContestOutputFile(code, path, definition); });
}

} // namespace

void RunContestFileOutput(uint8_t code,
                          const std::function<TContestFileResult(const std::string& path)>& write) {
    const TContestFileOutput* output = ContestFileOutput(code);
    if (output == nullptr) return;
    const std::string name = ContestOutputFileName(code);
    ShowInfo(ContestOutputQuestion(code));
    TFileDialogRequest request;
    request.Filter = output->FilterText + name;
    request.FileName = name;
    request.InitialDir = DataDirectory;
    request.DefaultExt = std::string(output->Extension).substr(1);
    std::string path;
    if (!ExecuteSaveDialog(request, path)) return;
    switch (write(path)) {
    case TContestFileResult::NotCreated:
        ShowInfo(ContestCannotCreateText(path));
        return;
    case TContestFileResult::WriteFailed:
        // The name holds the earlier file or none: nothing of this output to show.
        ShowInfo(ContestCannotWriteText(path));
        return;
    case TContestFileResult::Complete:
        if (output->SuccessMessage) ShowInfo(ContestOutputCreatedText(code));
        break;
    case TContestFileResult::Incomplete:
        break;
    }
    // The viewer gets the chosen file itself, wherever it lies.
    if (output->Viewer) {
        Twagdatei viewer(path);
        viewer.ShowModal();
    }
}

void ContestOutputDialog(uint8_t code, const TContestDefinition& definition) {
    if (code == 0) code = 1;
    if (IsContestPrinterOutput(code))
        PrintContestOutput(code, definition);
    else
        FileContestOutput(code, definition);
}

TContestOutputMenu::TContestOutputMenu() {
    // The items in the order of the output table; its empty entries are the separators.
    for (const TContestOutputItem& item : ContestOutputItems()) {
        if (item.Caption[0] == 0) {
            Menu.Add("-");
            continue;
        }
        TCheckMenuItem& entry = Menu.Add(item.Caption, [this, code = item.Code](TObject*) {
            ContestOutputDialog(code, FDefinition);
        });
        TCheckMenuItem** member = nullptr;
        switch (item.Code) {
        case 13: member = &ELogGesamtdatei1; break;
        case 7: member = &DruckELogDeckblatt; break;
        case 8: member = &DruckELogListe; break;
        case 12: member = &DruckEBandliste; break;
        case 11: member = &DruckCabrillo; break;
        case 9: member = &DruckSTF; break;
        case 10: member = &DruckADIF; break;
        case 1: member = &DruckPapierDeckblatt; break;
        case 5: member = &DruckPapierListe; break;
        case 4: member = &DruckPapierBandliste; break;
        case 3: member = &DruckPapierMultiListe; break;
        default: break;
        }
        if (member != nullptr) *member = &entry;
    }
}

void TContestOutputMenu::UpdateItems(const TContestDefinition& definition) {
    FDefinition = definition;
    for (const TContestOutputItem& item : ContestOutputItems()) {
        if (item.Caption[0] == 0) continue;
        if (TCheckMenuItem* menuItem = Menu.Find(item.Caption))
            menuItem->Enabled = ContestOutputEnabled(item, definition);
    }
}

void PopupBelow(TPopupMenu& menu, const TControl& button) {
    const QPoint p = button.Handle()->mapToGlobal(QPoint(0, button.Height()));
    menu.Popup(p.x(), p.y());
}

void TContestOutputMenu::Popup(TControl& button, int x, int y) {
    Menu.PopupFor(button, x, y);
}

void TContestOutputMenu::PopupBelow(TControl& button) {
    const QPoint p = button.Handle()->mapToGlobal(QPoint(0, button.Height()));
    Menu.PopupFor(button, p.x(), p.y());
}

void TContestOutputMenu::ELogGesamtdatei1Click(TObject*) {
    ContestOutputDialog(13, FDefinition);
}
void TContestOutputMenu::DruckELogDeckblattClick(TObject*) {
    ContestOutputDialog(7, FDefinition);
}
void TContestOutputMenu::DruckELogListeClick(TObject*) {
    ContestOutputDialog(8, FDefinition);
}
void TContestOutputMenu::DruckEBandlisteClick(TObject*) {
    ContestOutputDialog(12, FDefinition);
}
void TContestOutputMenu::DruckCabrilloClick(TObject*) {
    ContestOutputDialog(11, FDefinition);
}
void TContestOutputMenu::DruckSTFClick(TObject*) {
    ContestOutputDialog(9, FDefinition);
}
void TContestOutputMenu::DruckADIFClick(TObject*) {
    ContestOutputDialog(10, FDefinition);
}
void TContestOutputMenu::DruckPapierDeckblattClick(TObject*) {
    ContestOutputDialog(1, FDefinition);
}
void TContestOutputMenu::DruckPapierListeClick(TObject*) {
    ContestOutputDialog(5, FDefinition);
}
void TContestOutputMenu::DruckPapierBandlisteClick(TObject*) {
    ContestOutputDialog(4, FDefinition);
}
void TContestOutputMenu::DruckPapierMultiListeClick(TObject*) {
    ContestOutputDialog(3, FDefinition);
}
