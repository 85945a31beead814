/*
 * Runs the label printing window: it finds a design to start with, lists the QSOs selected for it,
 * shows previews of label and sheet, and starts printing or the print preview. The current design
 * is whatever record lies in the shared CurrentLabelRecord buffer, and an empty name there means
 * none. After the assistant, the designer, the manager or the choice of another design, the window
 * reads that buffer again through RefreshLabelWindow and RefreshPreviews. The files must be open
 * before the first refresh and stay open until the destructor has noted the last design and
 * printer.
 */
#include "labels/labelprintwin.h"

#include "core/messages.h"
#include "core/responder.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/inputhelpers.h"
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
#include "labels/labelscale.h"
#include "labels/labelselect.h"
#include "labels/lablproc.h"
#include "platform/vcl/printers.h"
#include "platform/vcl/screen.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

// Category and name of the design used last, as built by CurrentLabelKey; the next opening of the
// window starts from it.
std::string LastLabelKey;
// Printer chosen for labels. While it is empty, opening the window leaves the printer as it is.
std::string LabelPrinterName;
TLabelWindowSettingsHooks LabelWindowSettingsHooks;
// Only the selection has a default. The three hooks below start as null, and their menu items do
// nothing until they are set.
bool (*SelectLabelHook)(TForm* owner) = SelectLabel;
void (*OpenLabelDesignerHook)(TForm* owner) = nullptr;
void (*OpenLabelAssistantHook)(TForm* owner) = nullptr;
void (*OpenLabelManagerHook)(TForm* owner) = nullptr;
// Set by the constructor and cleared by the destructor, so it is null while no label window
// exists.
Tlabelalleform* LabelPrintWindow = nullptr;
TLabelContainer* LabelGroupStore = nullptr;

namespace {

// Without a system printer Qt's PDF output is the printer.
bool DefaultPrinterInstalled() {
    return Printer().Handle()->isValid();
}

std::string DesignFormatName() {
    return LogbookFormatName(LogbookDefinition(2));
}

// Callers use the empty result as the sign that no design is current. It covers both a missing
// buffer and one emptied by ClearRecord.
std::string DesignName() {
    return CurrentLabelRecord != nullptr ? LayoutRec(CurrentLabelRecord).Name.Get() : std::string();
}

// The hook carries no object, so the open window is found through LabelPrintWindow; with no window
// open the call does nothing.
void QsoSelectionClosed() {
    if (LabelPrintWindow != nullptr) LabelPrintWindow->RefreshLabelWindow();
}

} // namespace

bool (*LabelPrinterInstalledHook)() = DefaultPrinterInstalled;

// Tries the design used last, then the first record in key order. If that one is in a foreign
// format, the whole file is searched for a design in the program's own format. On success the
// chosen record is left in the buffer; otherwise the buffer is cleared and the result is false.
bool ChooseCurrentLabelDesign(const std::string& lastKey) {
    if (LabelFile == nullptr) return false;
    // The key is the design key padded to 30 characters followed by the sequence number, here 0
    // for the first record of a design.
    LabelFile->ReadFind(1, PadStr(lastKey, 30) + LongToKey5(0));
    if (DbShellStatus != 0) LabelFile->ReadFirst(1);
    if (DbShellStatus != 0) {
        LabelFile->ClearRecord();
        return false;
    }
    if (!DesignName().empty() && DesignFormatName() != OwnFormatName) {
        bool found = false;
        for (LabelFile->ReadFirst(1); DbShellStatus == 0; LabelFile->ReadNext(1)) {
            // Leaving the loop by break skips ReadNext, so the matching record stays in the
            // buffer. Records with another sequence number are passed over because they do not
            // start a design.
            if (LayoutRec(CurrentLabelRecord).Sequence == 0 && DesignFormatName() == OwnFormatName) {
                found = true;
                break;
            }
        }
        // The search has moved the buffer to other records, so without a match it must be emptied,
        // or a design that cannot be used would pass as current.
        if (!found) LabelFile->ClearRecord();
    }
    return !DesignName().empty();
}

std::string CurrentLabelKey() {
    if (DesignName().empty()) return std::string();
    return FormatKey(LayoutRec(CurrentLabelRecord).Category.Get(), DesignName());
}

// Walks the selected QSOs in the order of the key stored with the design. The result is empty when
// no buffer exists or the file cannot be opened.
std::vector<std::string> LabelWorkListRows() {
    std::vector<std::string> rows;
    if (CurrentLabelRecord == nullptr || !OpenQsoFile(2, 2)) return rows;
    uint8_t key = LabelRecordByte(LabelWorkListKeyOffset);
    // A design without a stored key is listed by key 1.
    if (key == 0) key = 1;
    int32_t n = 0;
    for (bool ok = FirstQsoByKey(2, key, 2); ok; ok = NextQsoByKey(2, key, 2))
        rows.push_back(TrimWhite(FormatLongPicture("#####", n++)) + ")" + QsoListRowText(2, 128, false, ""));
    CloseQsoFile(2, 2);
    return rows;
}

// The indexes are those of cbSortierung, where 1 is Call and 3 is DXCC. Sorting by date (0) with
// five QSO rows on a label gives true; with a single row the order does not matter and the result
// is false.
bool NeedsTableSortQuestion(int sortIndex, int32_t highestRow) {
    return sortIndex != 1 && sortIndex != 3 && highestRow > 1;
}

// ---- the window ----

Tlabelalleform::Tlabelalleform(TForm* mainWindow) : FMainWindow(mainWindow) {
    SetCaption("Einstellungen f\xFCr Labeldruck");
    SetClientSize(1010, 690);
    SetColor(PanelColour);
    pnlMenu.SetBounds(0, 0, 170, 690);
    pnlMenu.SetColor(RGB(0, 64, 128));
    // The tag carries the menu structure: a multiple of 100 is a heading, and the hundreds give
    // the group. So 500 is a heading, while 102 is an item of group 102 / 100 = 1.
    const struct {
        TLabel* Label;
        const char* Caption;
        int Tag;
        int Top;
    } menu[] = {
        {&lLabeldruck, "    Labeldruck", 500, 60},  {&lNeuesLabel, "Neues Label  ", 101, 92},
        {&lMaskeneditor, "Maskeneditor", 102, 116}, {&lLabelListe, "Label-Liste", 104, 140},
        {&lDatenauswahl, "Datenauswahl", 104, 164}, {&lHauptmenue, "    zum Hauptmen\xFC", 800, 210},
    };
    for (const auto& item : menu) {
        item.Label->SetBounds(8, item.Top, 156, 20);
        item.Label->SetCaption(item.Caption);
        item.Label->SetTag(item.Tag);
        const bool heading = item.Tag % 100 == 0;
        item.Label->Font().SetColor(clWhite);
        // A heading's red background shows only while the mouse is on it.
        if (heading) {
            item.Label->Font().SetStyle(fsBold);
            item.Label->SetColor(clRed);
            item.Label->SetTransparent(true);
        }
        item.Label->OnMouseEnter = BindEvent(this, &Tlabelalleform::MenuLabelEnter);
        item.Label->OnMouseLeave = BindEvent(this, &Tlabelalleform::MenuLabelLeave);
    }
    lNeuesLabel.OnClick = BindEvent(this, &Tlabelalleform::lNeuesLabelClick);
    lMaskeneditor.OnClick = BindEvent(this, &Tlabelalleform::lMaskeneditorClick);
    lLabelListe.OnClick = BindEvent(this, &Tlabelalleform::lLabelListeClick);
    lDatenauswahl.OnClick = BindEvent(this, &Tlabelalleform::lDatenauswahlClick);
    lHauptmenue.OnClick = BindEvent(this, &Tlabelalleform::btnSchliessenClick);

    lQuorvanteFuer.SetBounds(740, 10, 110, 20);
    lQuorvanteFuer.SetCaption("Quorvante f\xFCr");
    lOwnCall.SetBounds(850, 10, 130, 20);
    lOwnCall.SetCaption(OwnCall);
    lOwnCall.Font().SetStyle(fsBold);
    lAktLabel.SetBounds(180, 10, 500, 20);
    lAktLabel.Font().SetStyle(fsBold);

    panelUebersicht.SetBounds(180, 40, 810, 630);
    lAnderesLabel.SetBounds(420, 8, 300, 20);
    lAnderesLabel.SetCaption("ein anderes Label ausw\xE4hlen");
    lAnderesLabel.Font().SetColor(clBlue);
    lAnderesLabel.Font().SetStyle(fsUnderline);
    lAnderesLabel.OnClick = BindEvent(this, &Tlabelalleform::lAnderesLabelClick);
    lAuszudrucken.SetBounds(10, 8, 180, 20);
    lAuszudrucken.SetCaption("Auszudruckende Datens\xE4tze:");
    lAnzahl.SetBounds(195, 8, 60, 20);
    lLogbuch.SetBounds(260, 8, 150, 20);
    QSOListe.SetBounds(10, 32, 395, 300);
    QSOListe.Font().SetName("Courier New");
    QSOListe.OnClick = BindEvent(this, &Tlabelalleform::lDatenauswahlClick);
    LabelUntergrund.SetBounds(420, 32, 380, 200);
    LabelBlatt.SetBounds(10, 10, 360, 180);
    LabelBlatt.SetColor(clWhite);
    BlattUntergrund.SetBounds(420, 240, 380, 330);
    BlattRahmen.SetBounds(10, 10, 100, 100);
    BlattBox.SetBounds(11, 11, 98, 98);
    BlattBox.OnPaint = BindEvent(this, &Tlabelalleform::BlattBoxPaint);
    lViel.SetBounds(420, 580, 380, 20);
    lViel.SetCaption("Viel Erfolg mit dem Programm");

    pnlDruck.SetBounds(10, 340, 395, 280);
    lSpalteZeile.SetBounds(8, 12, 160, 20);
    lSpalteZeile.SetCaption("Druck ab Spalte/Zeile:");
    eSpalte.SetBounds(175, 10, 36, 22);
    lSchraeg.SetBounds(215, 12, 10, 20);
    lSchraeg.SetCaption("/");
    eZeile.SetBounds(227, 10, 36, 22);
    lAnzahlDrucke.SetBounds(8, 42, 160, 20);
    lAnzahlDrucke.SetCaption("Anzahl der Ausdrucke:");
    eAnzahl.SetBounds(175, 40, 60, 22);
    lSortierung.SetBounds(8, 72, 160, 20);
    lSortierung.SetCaption("Sortierung:");
    cbSortierung.SetBounds(175, 70, 200, 24);
    cbSortierung.SetStyle(csDropDownList);
    cbHintereinander.SetBounds(175, 100, 200, 22);
    cbHintereinander.SetCaption("hintereinander");
    const struct {
        TButton* Button;
        const char* Caption;
        int Left;
        int Top;
    } buttons[] = {
        {&btnDruckvorschau, "Druckvorschau", 8, 136},
        {&btnDrucken, "Drucken", 136, 136},
        {&btnOptionen, "Optionen", 264, 136},
        {&btnHilfe, "Hilfe", 8, 172},
        {&btnSchliessen,
         "Schlie\xDF"
         "en",
         136, 172},
    };
    for (const auto& b : buttons) {
        b.Button->SetBounds(b.Left, b.Top, 120, 28);
        b.Button->SetCaption(b.Caption);
    }
    btnDruckvorschau.OnClick = BindEvent(this, &Tlabelalleform::btnDruckvorschauClick);
    btnDrucken.OnClick = BindEvent(this, &Tlabelalleform::btnDruckenClick);
    btnOptionen.OnClick = BindEvent(this, &Tlabelalleform::btnOptionenClick);
    btnHilfe.OnClick = BindEvent(this, &Tlabelalleform::btnHilfeClick);
    btnSchliessen.OnClick = BindEvent(this, &Tlabelalleform::btnSchliessenClick);
    lProgress.SetBounds(8, 214, 370, 20);
    lProgress.Hide();
    ProgressBar.SetBounds(8, 238, 370, 18);
    ProgressBar.Hide();

    OnShow = BindEvent(this, &Tlabelalleform::FormShow);
    // The window makes itself known through these globals before it loads anything; the destructor
    // takes each one back only if it still points here.
    LabelPrintWindow = this;
    LabelGroupStore = &Auslagerpanel;
    QsoSelectionClosedHook = QsoSelectionClosed;
    // FPrinterAtOpen receives the name of the printer in use before the label printer is selected,
    // for the destructor to restore. The refresh below needs the open files and the design chosen
    // here.
    FFilesOpen = OpenLabelWindowFiles(FPrinterAtOpen);
    RefreshLabelWindow();
    eSpalte.SetText("1");
    eZeile.SetText("1");
    eAnzahl.SetText("1");
    RefreshPreviews();
}

Tlabelalleform::~Tlabelalleform() {
    // Read while the record is still in the buffer, so before the files are closed. Without a
    // current design the earlier key is kept.
    LastLabelKey = CurrentLabelKey().empty() ? LastLabelKey : CurrentLabelKey();
    // Order matters here: the label printer's name is taken, then the settings are stored, and
    // only then does the printer return to the one in use when the window opened. Restoring it
    // first would store the wrong name.
    LabelPrinterName = Printer().Handle()->printerName().toStdString();
    if (LabelWindowSettingsHooks.Store) LabelWindowSettingsHooks.Store();
    if (LabelPrinterName != FPrinterAtOpen)
        Printer().Handle()->setPrinterName(QString::fromStdString(FPrinterAtOpen));
    LabelBlatt.FreeObjects();
    if (QsoSelectionClosedHook == QsoSelectionClosed) QsoSelectionClosedHook = nullptr;
    if (LabelPrintWindow == this) LabelPrintWindow = nullptr;
    if (LabelGroupStore == &Auslagerpanel) LabelGroupStore = nullptr;
    // The files are closed in the reverse of the order in which OpenLabelWindowFiles opened them.
    CloseLabelFormatFiles();
    CloseLabelFile();
}

std::vector<TLabel*> Tlabelalleform::MenuLabels() {
    return {&lLabeldruck, &lNeuesLabel, &lMaskeneditor, &lLabelListe, &lDatenauswahl, &lHauptmenue};
}

// Highlights the label under the mouse and removes the highlight from the others in the same pass,
// so it does not depend on a leave event having arrived for the previous label.
void Tlabelalleform::MenuLabelEnter(TObject* Sender) {
    auto* hovered = dynamic_cast<TLabel*>(Sender);
    if (hovered == nullptr) return;
    const bool onHeading = hovered->Tag() % 100 == 0;
    if (!onHeading) {
        // The font colour doubles as the state of an item. Yellow marks the hovered one, silver
        // items are left as they are, and red ones are underlined but keep their colour.
        const TColor colour = hovered->Font().Color();
        if (colour != clSilver) hovered->Font().SetStyle(fsUnderline);
        if (colour != clSilver && colour != clRed) hovered->Font().SetColor(clYellow);
    }
    for (TLabel* label : MenuLabels()) {
        if (label->Tag() % 100 == 0) {
            // The heading under the mouse, or the heading of the item's group, shows its red.
            const bool opaque = onHeading ? label == hovered : label->Tag() / 100 == hovered->Tag() / 100;
            label->SetTransparent(!opaque);
        } else if (label != hovered && label->Visible() && label->Font().Color() == clYellow) {
            label->Font().SetColor(clWhite);
            label->Font().SetStyle(0);
        }
    }
}

void Tlabelalleform::MenuLabelLeave(TObject* Sender) {
    auto* left = dynamic_cast<TLabel*>(Sender);
    if (left == nullptr) return;
    if (left->Tag() % 100 == 0) {
        left->SetTransparent(true);
        return;
    }
    // Only yellow, the hover colour, is turned back, so a red item stays red. The next line then
    // removes the underline from everything but silver items.
    if (left->Font().Color() == clYellow) left->Font().SetColor(clWhite);
    if (left->Font().Color() != clSilver) left->Font().SetStyle(0);
}

// Shrinks the main panel on narrow screens. After that the panel is 190 narrower than the screen,
// so the test for 170 fails when the window is shown again and the panel is not shrunk twice.
void Tlabelalleform::FormShow(TObject*) {
    const int screen = ScreenWidth();
    const int panelWidth = panelUebersicht.Width();
    // The 170 is the width of the menu panel on the left. The last condition keeps the division
    // below from having a zero divisor.
    if (screen < 1000 && screen < panelWidth + 170 && panelWidth > 0) {
        // A screen of 800 with a panel of 810 gives 610 / 810, about 0.75, and the height of 630
        // becomes 474.
        const double factor = static_cast<double>(screen - 190) / panelWidth;
        panelUebersicht.SetBounds(panelUebersicht.Left(), panelUebersicht.Top(),
                                  static_cast<int>(panelWidth * factor),
                                  static_cast<int>(panelUebersicht.Height() * factor));
        ScaleControls(*this, panelUebersicht, factor);
        // The previews fit themselves into their shrunken backing panels.
        RefreshPreviews();
    }
}

// Rebuilds the captions, the QSO list, the count and the enabled states from the design now in the
// buffer. The sorting is set back to Call each time, so a choice made by the user lasts only until
// the next refresh.
void Tlabelalleform::RefreshLabelWindow() {
    const std::string name = DesignName();
    lAktLabel.SetCaption(name.empty() ? std::string()
                                      : LayoutRec(CurrentLabelRecord).Category.Get() + "  " + name);
    lLogbuch.SetCaption(name.empty() ? std::string() : GetShortStr(LogbookDefinition(2).FileName, 12));
    QSOListe.ClearItems();
    // Everything is switched on first, because an earlier call may have switched it off for an
    // empty label file.
    QSOListe.SetEnabled(true);
    cbSortierung.SetEnabled(true);
    lSortierung.Show();
    cbSortierung.Show();
    std::vector<std::string> rows;
    if (!name.empty()) rows = LabelWorkListRows();
    for (const std::string& row : rows)
        QSOListe.AddItem(row);
    QsoCount = static_cast<int32_t>(rows.size());
    lAnzahl.SetCaption(TrimWhite(FormatLongPicture("########", QsoCount)));
    cbSortierung.SetItems({"Datum", "Call", "DOK", "DXCC (inkl.QSLvia)"});
    cbSortierung.SetItemIndex(1);
    // With no label file or no designs in it there is nothing to sort or select. The index of -1
    // set here is read as Call by PrintOrPreview.
    if (LabelFile == nullptr || LabelFile->RecordCount() <= 0) {
        cbSortierung.SetItemIndex(-1);
        lSortierung.Hide();
        cbSortierung.Hide();
        cbSortierung.SetEnabled(false);
        QSOListe.SetEnabled(false);
        cbHintereinander.SetChecked(true);
    }
    btnDruckvorschau.SetEnabled(!name.empty());
    btnDrucken.SetEnabled(!name.empty());
    LabelBlatt.SetEnabled(!name.empty());
}

// The objects of the previous design are freed first, before the early return, so they also
// disappear when no design is current any more.
void Tlabelalleform::RefreshPreviews() {
    LabelBlatt.FreeObjects();
    if (DesignName().empty()) {
        BlattUntergrund.Hide();
        return;
    }
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    SizeLabelPreview(rec.SheetKey.Get(), rec.CardKey.Get(), &LabelBlatt, &LabelUntergrund, 0, 0);
    LoadLabelLayout(LabelBlatt);
    // A design without a sheet key has no sheet to show, so the backing panel is hidden along with
    // the preview on it.
    if (!rec.SheetKey.Get().empty()) {
        BlattUntergrund.Show();
        SizeSheetPreview(rec.SheetKey.Get(), &BlattBox, &BlattRahmen, &BlattUntergrund);
        BlattBox.Invalidate();
    } else {
        BlattUntergrund.Hide();
    }
}

void Tlabelalleform::BlattBoxPaint(TObject*) {
    // A paint request can arrive at any time, also after the design has been removed from the
    // buffer.
    if (DesignName().empty()) return;
    PaintSheetPreview(LayoutRec(CurrentLabelRecord).SheetKey.Get(), &BlattBox, &BlattUntergrund);
}

// Takes one to six digits; the limit keeps std::stoi within range. With a fallback of 1 an empty
// field or "2a" gives 1, but "0" is a number and stays 0.
int32_t Tlabelalleform::EditValue(const TEdit& edit, int32_t fallback) const {
    const std::string text = TrimWhite(edit.Text());
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoi(text);
}

// Serves both buttons. The checks come first and each can end the call before a run is set up;
// only then are the inputs of the window copied into the run and the pages built.
void Tlabelalleform::PrintOrPreview(bool print) {
    if (!LabelPrinterInstalledHook()) {
        ShowInfo("Kein Drucker installiert!");
        return;
    }
    if (DesignName().empty()) return;
    // A preview of a design without objects does no harm, so the question is asked only before
    // printing.
    if (print && !ConfirmPrintingLabelDesign()) return;
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    if (print)
        Printer().Handle()->setPageOrientation(rec.Landscape != 0 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    // The index is -1 while the sorting is hidden; Call is used then, the same default as in
    // RefreshLabelWindow.
    const int sortIndex = cbSortierung.ItemIndex() < 0 ? 1 : cbSortierung.ItemIndex();
    // The question offers to abort, so Yes leaves and No goes on with the unsuitable sorting.
    if (NeedsTableSortQuestion(sortIndex, rec.HighestQsoRow) &&
        AskYesNo("F\xFCr Tabellendruck Sortierung nach Call oder DXCC notwendig! Abbruch?"))
        return;
    // The preview form is created for printing as well, because it owns the run that builds the
    // pages; it is just not shown then.
    TDruckvorschau preview(this);
    TLabelPrintRun& run = preview.Run();
    run.RangeFrom = RangeFrom;
    run.RangeTo = RangeTo;
    run.RangeAll = RangeAll;
    run.StartColumn = EditValue(eSpalte, 1);
    run.StartRow = EditValue(eZeile, 1);
    run.Copies = EditValue(eAnzahl, 1);
    run.SortIndex = sortIndex;
    run.OneAfterAnother = cbHintereinander.Checked();
    // The callbacks capture this window. That holds because the preview is local to this method
    // and is gone before the window can be.
    run.OnProgressStart = [this](const std::string& caption, int maximum) {
        lProgress.SetCaption(caption);
        lProgress.Show();
        ProgressBar.SetMin(0);
        ProgressBar.SetMax(maximum);
        ProgressBar.SetPosition(0);
        ProgressBar.Show();
    };
    run.OnProgress = [this](int position) { ProgressBar.SetPosition(position); };
    run.OnProgressEnd = [this] {
        lProgress.SetCaption("");
        lProgress.Hide();
        ProgressBar.Hide();
    };
    // The run reports here whether it could open what it needs; without that no pages are built.
    if (!run.Opened()) return;
    if (print) {
        preview.BuildPages(true);
        // Reads the list again so that it shows the selection as it stands after printing.
        RefreshLabelWindow();
        return;
    }
    preview.BuildPages(false);
    preview.ShowModal();
}

void Tlabelalleform::lNeuesLabelClick(TObject*) {
    if (OpenLabelAssistantHook == nullptr) return;
    MakeNewLabelDesign(this);
    RefreshLabelWindow();
    RefreshPreviews();
}

void Tlabelalleform::lMaskeneditorClick(TObject*) {
    if (OpenLabelDesignerHook == nullptr) return;
    // The designer needs a design to work on. Without a current one the user has to choose one
    // first, and cancelling that choice ends the call.
    if (DesignName().empty() && (SelectLabelHook == nullptr || !SelectLabelHook(this))) return;
    OpenLabelDesignerHook(this);
    RefreshLabelWindow();
    RefreshPreviews();
}

void Tlabelalleform::lLabelListeClick(TObject*) {
    if (OpenLabelManagerHook == nullptr) return;
    OpenLabelManagerHook(this);
    // The manager may have changed or deleted the design shown here.
    RefreshLabelWindow();
    RefreshPreviews();
}

void Tlabelalleform::lDatenauswahlClick(TObject*) {
    // A disabled list means that no label file or no design exists, as set in RefreshLabelWindow.
    // The check is needed because the menu item leads here too and stays enabled.
    if (!QSOListe.Enabled() || DesignName().empty()) return;
    RunQsoSelection();
    RefreshLabelWindow();
}

// Loads the settings, opens the files, settles the current design and switches to the label
// printer. The result tells whether both sets of files are open; the printer is handled in either
// case.
bool OpenLabelWindowFiles(std::string& printerAtOpen) {
    // Comes first because the design key and the printer name used below may be set by it.
    if (LabelWindowSettingsHooks.Load) LabelWindowSettingsHooks.Load();
    bool open = OpenLabelFile();
    // The call stands to the left of the && so that the format files are opened even when the
    // label file failed.
    open = OpenLabelFormatFiles() && open;
    if (open) {
        ChooseCurrentLabelDesign(LastLabelKey);
        // The choice may have fallen back to another design, so the key is taken from the record
        // actually found and stored at once.
        LastLabelKey = CurrentLabelKey();
        if (LabelWindowSettingsHooks.Store) LabelWindowSettingsHooks.Store();
    }
    // Must be read before the loop below changes the printer, or the destructor would have nothing
    // to go back to.
    printerAtOpen = Printer().Handle()->printerName().toStdString();
    if (!LabelPrinterName.empty()) {
        // The name is set only if the system still lists that printer; otherwise the present one
        // stays selected.
        for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
            if (info.printerName().toStdString() == LabelPrinterName)
                Printer().Handle()->setPrinterName(info.printerName());
    }
    if (TrimWhite(OwnName).empty())
        ShowInfo("Bitte tragen Sie unter <Extras - Programm-Optionen>\r\nIhre pers\xF6nlichen Angaben ein, damit "
                 "das Programm\r\nautomatisch Label-Vorlagen erstellen kann.");
    return open;
}

// Compares the design key before and after the assistant. An empty or unchanged key means that no
// new design became current, so the designer is not opened and the result is false.
bool MakeNewLabelDesign(TForm* owner) {
    if (OpenLabelAssistantHook == nullptr) return false;
    const std::string before = CurrentLabelKey();
    OpenLabelAssistantHook(owner);
    const std::string made = CurrentLabelKey();
    if (made.empty() || made == before) return false;
    // A new design has no objects yet: printed now it would give blank labels.
    if (OpenLabelDesignerHook != nullptr) OpenLabelDesignerHook(owner);
    return true;
}

// A stream length above zero shows that the design has stored objects. Without a buffer there is
// nothing to ask about and the answer is true; PrintOrPreview has checked for a design before
// calling.
bool ConfirmPrintingLabelDesign() {
    if (CurrentLabelRecord == nullptr || LayoutRec(CurrentLabelRecord).StreamLength > 0) return true;
    return AskYesNo("Das Label enth\xE4lt keine Objekte, es w\xFCrden leere Etiketten gedruckt.\r\n"
                    "Trotzdem drucken?");
}

void ChooseAnotherLabelDesign(TForm* owner) {
    // With an empty file there is nothing to choose from, so creating a design is offered instead.
    if (LabelFile != nullptr && LabelFile->RecordCount() <= 0) {
        if (AskYesNo("Es ist noch kein Label vorhanden.\r\nSoll ein neues Label angelegt werden? Dabei "
                     "k\xF6nnen Sie eine der mitgelieferten Vorlagen \xFC"
                     "bernehmen."))
            MakeNewLabelDesign(owner);
        return;
    }
    if (SelectLabelHook == nullptr) return;
    // The selection overwrites the shared buffer, so the key is kept here for going back to the
    // earlier design.
    const std::string before = CurrentLabelKey();
    if (SelectLabelHook(owner)) {
        const std::string format = DesignFormatName();
        // A design in a foreign format is turned down after the message, and the earlier one is
        // read back. Only the text of the message depends on which foreign format it is.
        if (format != OwnFormatName) {
            if (format == "QUORVANTE")
                ShowInfo(
                    "Dieses Label kann in Quorvante 3 nicht genutzt werden.\r\nRufen Sie <Labelliste> auf, "
                    "klicken Sie dort Ihr Label an und bet\xE4tigen Sie dann rechts den Schalter f\xFCr die "
                    "Quorvante 3-Umwandlung.");
            else
                ShowInfo("Dieses Label kann in Quorvante 3 nicht genutzt werden.");
            LabelFile->ReadFind(1, PadStr(before, 30) + LongToKey5(0));
            // If the earlier design is not found, for example because there was none, the buffer
            // is emptied so that the rejected design does not remain current.
            if (DbShellStatus != 0) LabelFile->ClearRecord();
        }
    }
}

void Tlabelalleform::lAnderesLabelClick(TObject*) {
    ChooseAnotherLabelDesign(this);
    RefreshLabelWindow();
    RefreshPreviews();
}

void Tlabelalleform::btnDruckvorschauClick(TObject*) {
    PrintOrPreview(false);
}

void Tlabelalleform::btnDruckenClick(TObject*) {
    PrintOrPreview(true);
}

void Tlabelalleform::btnOptionenClick(TObject*) {
    // The range lives in the members and is used by the next PrintOrPreview. The result can be
    // ignored, because cancelling leaves all three values unchanged.
    RunLabelPrintOptions(this, RangeFrom, RangeTo, RangeAll);
}

void Tlabelalleform::btnHilfeClick(TObject*) {}

void Tlabelalleform::btnSchliessenClick(TObject*) {
    // A modal window ends through its modal result, which lets ShowModal return; otherwise it is
    // closed directly.
    if (Modal())
        SetModalResult(mrCancel);
    else
        Close();
}

// Shows the window in place of the main window, which is hidden meanwhile and shown again
// afterwards. The form is destroyed only when this function returns, so its settings are stored
// after the main window is back.
void RunLabelPrintForm(TForm* mainWindow) {
    Tlabelalleform form(mainWindow);
    if (mainWindow != nullptr) {
        if (mainWindow->WindowState() == wsMaximized) {
            form.SetBounds(0, 0, form.Width(), form.Height());
            form.SetWindowState(wsMaximized);
        } else {
            // Takes over the position of the main window but at least 1040 by 740, which leaves
            // room for the client area of 1010 by 690. A main window of 800 by 600 therefore gives
            // 1040 by 740.
            form.SetBounds(mainWindow->Left(), mainWindow->Top(), std::max(mainWindow->Width(), 1040),
                           std::max(mainWindow->Height(), 740));
        }
        mainWindow->Hide();
    }
    form.ShowModal();
    if (mainWindow != nullptr) mainWindow->Show();
}
