/*
 * Runs two dialogs: the window that previews and prints labels for the QSOs in the work logbook,
 * and a prompt for a date range with a QSL letter. The label window works on the design in the
 * global CurrentLabelRecord: its constructor opens the files, then fills the QSO list and the
 * previews from that record. Both print buttons lead to PrintOrPreview, which checks the state,
 * copies the edits into a print run and has the pages built. The destructor closes the files and
 * puts printer and logbook flag back, so each window must be destroyed before the globals can be
 * relied on again.
 */
#include "labels/labeleinzel.h"

#include "components/globrout.h"
#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "labels/labelchoice.h"
#include "labels/labellayout.h"
#include "labels/labelpreview.h"
#include "labels/labelprintoptwin.h"
#include "labels/labelprintwin.h"
#include "labels/labelselect.h"
#include "labels/lablproc.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/printers.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

constexpr int HelpTopic = 200040004;

// An empty name means "no design" to the rest of the window. The pointer is tested first because
// LayoutRec reads straight from the buffer behind it.
std::string DesignName() {
    return CurrentLabelRecord != nullptr ? LayoutRec(CurrentLabelRecord).Name.Get() : std::string();
}

} // namespace

Tdrucklabel::Tdrucklabel() {
    // Its callers fill the current logbook's work logbook, whatever logbook the design names.
    FSlotWasOnCurrent = LabelSlotOnCurrentLogbook;
    // The flag is global, so the old value is kept above and the destructor writes it back. It is
    // set before the files are opened and the list is read.
    LabelSlotOnCurrentLogbook = true;
    SetName("drucklabel");
    SetCaption("Quorvante - Labeldruck");
    SetClientSize(820, 640);
    SetPosition(poDesktopCenter);
    lAnderesLabel.SetBounds(420, 8, 300, 20);
    lAnderesLabel.SetCaption("ein anderes Label ausw\xE4hlen");
    lAnderesLabel.OnClick = BindEvent(this, &Tdrucklabel::lAnderesLabelClick);
    lAuszudrucken.SetBounds(10, 8, 180, 20);
    lAuszudrucken.SetCaption("Auszudruckende Datens\xE4tze:");
    lAnzahl.SetBounds(195, 8, 60, 20);
    QSOListe.SetBounds(10, 32, 395, 300);
    QSOListe.Font().SetName("Courier New");
    LabelUntergrund.SetBounds(420, 32, 380, 200);
    LabelBlatt.SetBounds(10, 10, 360, 180);
    BlattUntergrund.SetBounds(420, 270, 380, 330);
    BlattRahmen.SetBounds(10, 10, 100, 100);
    BlattBox.SetBounds(11, 11, 98, 98);
    BlattBox.OnPaint = BindEvent(this, &Tdrucklabel::BlattBoxPaint);
    lBlatt.SetBounds(420, 244, 380, 20);

    lSpalteZeile.SetBounds(10, 350, 170, 20);
    lSpalteZeile.SetCaption("Druck ab Spalte/Zeile:");
    eSpalte.SetBounds(190, 346, 40, 24);
    lSchraeg.SetBounds(236, 350, 10, 20);
    lSchraeg.SetCaption("/");
    eZeile.SetBounds(250, 346, 40, 24);
    lAnzahlDrucke.SetBounds(10, 384, 170, 20);
    lAnzahlDrucke.SetCaption("Anzahl der Ausdrucke:");
    eAnzahl.SetBounds(190, 380, 60, 24);
    lSortierung.SetBounds(10, 418, 170, 20);
    lSortierung.SetCaption("Sortierung:");
    cbSortierung.SetStyle(csDropDownList);
    cbSortierung.SetBounds(190, 414, 200, 24);
    cbHintereinander.SetBounds(190, 448, 200, 22);
    cbHintereinander.SetCaption("hintereinander");
    cbHintereinander.SetEnabled(false);
    const struct {
        TButton* Button;
        const char* Caption;
        int Left, Top;
    } buttons[] = {
        {&btnDruckvorschau, "Druckvorschau", 10, 490}, {&btnDrucken, "Drucken", 140, 490},
        {&btnOptionen, "Optionen", 270, 490},          {&btnHilfe, "Hilfe", 10, 530},
        {&btnSchliessen, "Schlie\xDF"
                         "en",
         270, 530},
    };
    // The captions are Latin-1 bytes; the table only places and labels the buttons, the handlers
    // are bound one by one below.
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, b.Top, 120, 28);
        b.Button->SetCaption(b.Caption);
    }
    btnDruckvorschau.OnClick = BindEvent(this, &Tdrucklabel::btnDruckvorschauClick);
    btnDrucken.OnClick = BindEvent(this, &Tdrucklabel::btnDruckenClick);
    btnOptionen.OnClick = BindEvent(this, &Tdrucklabel::btnOptionenClick);
    btnHilfe.OnClick = BindEvent(this, &Tdrucklabel::btnHilfeClick);
    btnSchliessen.OnClick = BindEvent(this, &Tdrucklabel::btnSchliessenClick);

    // Must come before ReloadQsoList and RefreshPreviews, which read the current design.
    // FPrinterAtOpen is the printer name the destructor goes back to.
    FFilesOpen = OpenLabelWindowFiles(FPrinterAtOpen);
    ReloadQsoList();
    eSpalte.SetText("1");
    eZeile.SetText("1");
    eAnzahl.SetText("1");
    RefreshPreviews();
    DoCreate();
}

// The order matters: the printer in use is noted before the one from opening is set again, and the
// design key is read before its file is closed. The Store hook runs once both globals hold their
// final values.
Tdrucklabel::~Tdrucklabel() {
    LabelPrinterName = Printer().Handle()->printerName().toStdString();
    if (LabelPrinterName != FPrinterAtOpen)
        Printer().Handle()->setPrinterName(QString::fromStdString(FPrinterAtOpen));
    // With no current design the key is empty, and the last remembered design is kept.
    if (!CurrentLabelKey().empty()) LastLabelKey = CurrentLabelKey();
    if (LabelWindowSettingsHooks.Store) LabelWindowSettingsHooks.Store();
    LabelBlatt.FreeObjects();
    CloseLabelFormatFiles();
    CloseLabelFile();
    LabelSlotOnCurrentLogbook = FSlotWasOnCurrent;
}

// Without a design no rows are read: the list stays empty, the count is 0 and preview and print
// are disabled. The work rows are only fetched, not changed.
void Tdrucklabel::ReloadQsoList() {
    const std::string name = DesignName();
    QSOListe.ClearItems();
    QSOListe.SetEnabled(true);
    cbSortierung.SetEnabled(true);
    std::vector<std::string> rows;
    if (!name.empty()) rows = LabelWorkListRows();
    for (const std::string& row : rows)
        QSOListe.AddItem(row);
    QsoCount = static_cast<int32_t>(rows.size());
    lAnzahl.SetCaption(TrimWhite(FormatLongPicture("########", QsoCount)));
    // The position in this list is the sort index given to the print run, so the order of the
    // texts must not change. Each reload also drops the user's choice, and SortIndex then yields
    // 0, "Datum".
    cbSortierung.SetItems({"Datum", "Call", "DOK", "DXCC (inkl.QSLvia)"});
    cbSortierung.SetItemIndex(-1);
    btnDruckvorschau.SetEnabled(!name.empty());
    btnDrucken.SetEnabled(!name.empty());
    LabelBlatt.SetEnabled(!name.empty());
}

// Rebuilds the label preview and, when the design names a sheet, the sheet preview. The label is
// emptied first, so that no old objects remain when there is no design.
void Tdrucklabel::RefreshPreviews() {
    LabelBlatt.FreeObjects();
    lBlatt.SetCaption("");
    if (DesignName().empty()) {
        BlattUntergrund.Hide();
        return;
    }
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    SizeLabelPreview(rec.SheetKey.Get(), rec.CardKey.Get(), &LabelBlatt, &LabelUntergrund, 0, 0);
    // Loading reads continuation records into the buffer rec refers to, but ends by finding the
    // main record again. Only therefore is rec.SheetKey below still the design's sheet.
    LoadLabelLayout(LabelBlatt);
    if (!rec.SheetKey.Get().empty()) {
        BlattUntergrund.Show();
        SizeSheetPreview(rec.SheetKey.Get(), &BlattBox, &BlattRahmen, &BlattUntergrund);
        BlattBox.Invalidate();
        lBlatt.SetCaption(TrimWhite(rec.SheetKey.Get()));
    } else {
        BlattUntergrund.Hide();
    }
}

void Tdrucklabel::BlattBoxPaint(TObject*) {
    if (DesignName().empty()) return;
    const std::string sheet = LayoutRec(CurrentLabelRecord).SheetKey.Get();
    PaintSheetPreview(sheet, &BlattBox, &BlattUntergrund);
    lBlatt.SetCaption(TrimWhite(sheet));
}

int Tdrucklabel::SortIndex() const {
    return cbSortierung.ItemIndex() < 0 ? 0 : cbSortierung.ItemIndex();
}

// The common path of both buttons. All questions come before the preview form is created, so a
// refusal leaves nothing to undo except the page orientation already set for printing.
void Tdrucklabel::PrintOrPreview(bool print) {
    if (!LabelPrinterInstalledHook()) {
        ShowInfo("Kein Drucker installiert!");
        return;
    }
    if (DesignName().empty()) return;
    if (print && !ConfirmPrintingLabelDesign()) return;
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    if (print)
        Printer().Handle()->setPageOrientation(rec.Landscape != 0 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    const int sortIndex = SortIndex();
    // The question offers to abort: yes leaves, no goes on with the chosen sorting.
    if (NeedsTableSortQuestion(sortIndex, rec.HighestQsoRow) &&
        AskYesNo("F\xFCr Tabellendruck Sortierung nach Call oder DXCC notwendig! Abbruch?"))
        return;
    // Turns an edit into a number and falls back to 1 for blank text, anything but digits, or more
    // than six of them: "12" gives 12, while "-3" and "1234567" give 1. The checks also keep
    // std::stoi from throwing.
    auto value = [](const TEdit& edit) {
        const std::string text = TrimWhite(edit.Text());
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return 1;
        return std::stoi(text);
    };
    TDruckvorschau preview(this);
    // The run belongs to the preview form, and its settings must be complete before BuildPages
    // uses them.
    TLabelPrintRun& run = preview.Run();
    run.RangeFrom = RangeFrom;
    run.RangeTo = RangeTo;
    run.RangeAll = RangeAll;
    run.StartColumn = value(eSpalte);
    run.StartRow = value(eZeile);
    run.Copies = value(eAnzahl);
    run.SortIndex = sortIndex;
    run.OneAfterAnother = cbHintereinander.Checked();
    if (!run.Opened()) return;
    // Printing builds the pages without showing the form, then rereads the list, which also resets
    // the sorting.
    if (print) {
        preview.BuildPages(true);
        ReloadQsoList();
        return;
    }
    preview.BuildPages(false);
    preview.ShowModal();
}

// Both displays depend on the current record, so both are rebuilt whatever the choice was.
void Tdrucklabel::lAnderesLabelClick(TObject*) {
    ChooseAnotherLabelDesign(this);
    ReloadQsoList();
    RefreshPreviews();
}

void Tdrucklabel::btnDruckvorschauClick(TObject*) {
    PrintOrPreview(false);
}

void Tdrucklabel::btnDruckenClick(TObject*) {
    PrintOrPreview(true);
}

void Tdrucklabel::btnOptionenClick(TObject*) {
    RunLabelPrintOptions(this, RangeFrom, RangeTo, RangeAll);
}

void Tdrucklabel::btnHilfeClick(TObject*) {
    if (LabelSelectHelpHook != nullptr) LabelSelectHelpHook(HelpTopic);
}

void Tdrucklabel::btnSchliessenClick(TObject*) {
    SetModalResult(mrCancel);
}

// The dialog is a local object, so its destructor has closed the files and restored the globals
// before the caller goes on.
void RunSingleLabelPrint() {
    Tdrucklabel dialog;
    dialog.ShowModal();
}

TGetDatumBereich::TGetDatumBereich() {
    SetName("GetDatumBereich");
    SetCaption("Eingabe Datumsbereich");
    SetClientSize(300, 160);
    SetPosition(poScreenCenter);
    // Lets the form see Escape before the focused edit does.
    SetKeyPreview(true);
    lVon.SetBounds(10, 14, 90, 20);
    lVon.SetCaption("Datum, von");
    eDatumVon.SetBounds(110, 10, 100, 24);
    eDatumVon.OnExit = BindEvent(this, &TGetDatumBereich::eDatumExit);
    lBis.SetBounds(10, 46, 90, 20);
    lBis.SetCaption("Datum, bis");
    eDatumBis.SetBounds(110, 42, 100, 24);
    eDatumBis.OnExit = BindEvent(this, &TGetDatumBereich::eDatumExit);
    cbQSLw.SetBounds(10, 78, 220, 22);
    cbQSLw.SetCaption("nur drucken, wenn QSL sent =");
    cbQSLw.SetChecked(true);
    cbQSLw.OnClick = BindEvent(this, &TGetDatumBereich::cbQSLwClick);
    eQSLw.SetBounds(240, 76, 30, 24);
    eQSLw.SetMaxLength(1);
    eQSLw.SetText("J");
    btnAbbrechen.SetBounds(60, 120, 100, 28);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    btnOK.SetBounds(170, 120, 100, 28);
    btnOK.SetCaption("OK");
    btnOK.SetModalResult(mrOk);
    OnKeyDown = BindEvent(this, &TGetDatumBereich::FormKeyDown);
    DoCreate();
    // Set last, so that whoever finds the dialog through Active finds it fully built.
    Active = this;
}

TGetDatumBereich::~TGetDatumBereich() {
    // A dialog created later may have taken over Active; its pointer is left alone.
    if (Active == this) Active = nullptr;
}

// Serves both date edits through Sender. A blank edit stays blank instead of being completed.
void TGetDatumBereich::eDatumExit(TObject* Sender) {
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (edit != nullptr && !TrimWhite(edit->Text()).empty()) edit->SetText(CompleteDateText(edit->Text()));
}

// Ticking the box again brings back "J", whatever letter stood there before it was cleared.
void TGetDatumBereich::cbQSLwClick(TObject*) {
    const bool on = cbQSLw.Checked();
    eQSLw.SetEnabled(on);
    eQSLw.SetText(on ? "J" : "");
}

void TGetDatumBereich::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        // Zeroing the key marks it as handled, so the focused control does not get it too.
        Key = 0;
        SetModalResult(mrCancel);
    }
}

bool AskLabelDateRange(TDayNumber& from, TDayNumber& to, std::string& qslFilter) {
    TGetDatumBereich dialog;
    dialog.eDatumVon.SetText(FormatDatePicture("dd.mm.yyyy", TodayDayNumber()));
    dialog.eDatumBis.SetText(dialog.eDatumVon.Text());
    if (dialog.ShowModal() != mrOk) return false;
    // The dates are completed again here, for text that has not passed through the exit handler.
    // Both go into locals first: a negative day number means no date, and the caller's variables
    // then stay untouched.
    const TDayNumber a = ParseDayNumber("dd.mm.yyyy", CompleteDateText(dialog.eDatumVon.Text()));
    const TDayNumber b = ParseDayNumber("dd.mm.yyyy", CompleteDateText(dialog.eDatumBis.Text()));
    if (a < 0 || b < 0) return false;
    from = a;
    to = b;
    qslFilter = dialog.cbQSLw.Checked() ? dialog.eQSLw.Text() : std::string();
    return true;
}
