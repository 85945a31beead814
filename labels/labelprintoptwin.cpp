/*
 * Runs the modal dialog for the print options. On creation its controls are filled from the
 * current design record, the printer and the two calibration globals; OK carries placement,
 * confirmation and note back into the design and the offsets into the globals. The print range
 * belongs to the caller, so RunLabelPrintOptions puts it into the edits after construction and
 * fetches it after OK. Without a named current design the record is left alone, but the
 * calibration still works.
 */
#include "labels/labelprintoptwin.h"

#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "engine/opstring.h"
#include "labels/labelprint.h"
#include "labels/labelprintopt.h"
#include "labels/labelrec.h"
#include "labels/labelselect.h"
#include "platform/vcl/gdicanvas.h"
#include "platform/vcl/printers.h"

#include <QPageLayout>
#include <QPrinter>

#include <algorithm>

namespace {

// Accepts one to six digits after trimming, which keeps std::stoi from throwing or overflowing.
// Anything else gives 0: an empty field, "12a" and also "-3", since a sign is not a digit.
int32_t EditNumber(const TEdit& edit) {
    const std::string text = TrimWhite(edit.Text());
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(text);
}

// The pointer alone does not tell whether a design is current, because the buffer can exist
// without holding one; an empty name counts as no design.
bool HasRecord() {
    return CurrentLabelRecord != nullptr && !LayoutRec(CurrentLabelRecord).Name.Get().empty();
}

} // namespace

Tdruckeinrichtung::Tdruckeinrichtung() {
    SetCaption("Druck Label");
    SetPosition(poDesktopCenter);
    SetClientSize(470, 380);
    Seiten.SetBounds(8, 8, 454, 324);
    pageOptionen.SetCaption("Erweiterte Druckoptionen");
    pagenotiz.SetCaption("Notizen");
    pageKalibrierung.SetCaption("Kalibrierung");
    lDruckerText.SetBounds(10, 10, 60, 20);
    lDruckerText.SetCaption("Drucker:");
    lDrucker.SetBounds(75, 10, 210, 20);
    lOrient.SetBounds(75, 30, 200, 20);
    lVon.SetBounds(10, 58, 90, 20);
    lVon.SetCaption("Ausdruck von");
    eVon.SetBounds(105, 56, 60, 22);
    lBis.SetBounds(175, 58, 30, 20);
    lBis.SetCaption("bis");
    eBis.SetBounds(205, 56, 60, 22);
    lKopien.SetBounds(290, 58, 50, 20);
    lKopien.SetCaption("Kopien:");
    eKopien.SetBounds(345, 56, 50, 22);
    BitBtn1.SetBounds(290, 6, 150, 26);
    BitBtn1.SetCaption("Druckereinstellungen");
    BitBtn1.OnClick = BindEvent(this, &Tdruckeinrichtung::BitBtn1Click);
    eAlle.SetBounds(10, 84, 420, 22);
    eAlle.SetCaption("Ausdruck aller ausgew\xE4hlten Datens\xE4tze");
    eAlle.OnClick = BindEvent(this, &Tdruckeinrichtung::eAlleClick);
    eEinzel.SetBounds(10, 108, 420, 22);
    eEinzel.SetCaption("Einzelbest\xE4tigung nach jedem Ausdruck");
    gbAusrichtung.SetBounds(10, 136, 430, 140);
    gbAusrichtung.SetCaption("Blattausrichtung beim Karten-Druck");
    pnlHoriz.SetBounds(10, 22, 200, 110);
    pnlVert.SetBounds(220, 22, 200, 110);
    // Each Top is relative to the panel that holds the button. The two panels keep the horizontal
    // and the vertical buttons apart as separate groups, so one of each can be checked at the same
    // time.
    const struct {
        TRadioButton* Button;
        const char* Caption;
        int Top;
    } placement[] = {
        {&eAusrLinks, "linksb\xFCndig", 4},       {&eAusrHZentriert, "horiz.zentriert", 36},
        {&eAusrRechts, "rechtsb\xFCndig", 68},    {&eAusrOben, "oben", 4},
        {&eAusrVZentriert, "vert.zentriert", 36}, {&eAusrUnten, "unten", 68},
    };
    for (const auto& p : placement) {
        p.Button->SetBounds(6, p.Top, 185, 24);
        p.Button->SetCaption(p.Caption);
    }
    lNotiz.SetBounds(10, 10, 420, 20);
    lNotiz.SetCaption("Notizen zum aktuell ausgew\xE4hlten Label:");
    Memo.SetBounds(10, 34, 430, 250);
    // The same limit as in the note record, so that SaveLabelNote does not have to cut what was
    // typed here.
    Memo.SetMaxLength(LabelNoteTextMax);
    lVersatzh.SetBounds(10, 14, 170, 20);
    lVersatzh.SetCaption("Versatz waagerecht (mm)");
    eVersatzh.SetBounds(190, 12, 40, 22);
    lVersatzv.SetBounds(10, 44, 170, 20);
    lVersatzv.SetCaption("Versatz senkrecht (mm)");
    eVersatzv.SetBounds(190, 42, 40, 22);
    lErklaerung.SetBounds(10, 76, 430, 160);
    lErklaerung.SetCaption(
        "Sollten Ihre Ausdrucke immer um den gleichen Betrag\nverschoben sein, so k\xF6nnen Sie "
        "hier einen Versatz\nangeben, der die Verschiebung beseitigt und den\nAusdruck "
        "punktgenau plaziert.\nNutzen Sie bitte nie den Entwurfsmodus des Druckers,\nda dann die "
        "Etikettenbl\xE4tter nicht 100% sorgf\xE4ltig und\np\xE4\xDFgenau eingef\xFChrt werden.\nTragen "
        "Sie hier den Abstand zwischen Seitenrand und\nlinker bzw. oberer Nullmarke ein.");
    Button1.SetBounds(10, 244, 160, 28);
    Button1.SetCaption("Testseite drucken");
    Button1.OnClick = BindEvent(this, &Tdruckeinrichtung::Button1Click);
    btnOK.SetBounds(282, 342, 85, 28);
    btnOK.SetCaption("OK");
    btnOK.OnClick = BindEvent(this, &Tdruckeinrichtung::btnOKClick);
    btnAbbrechen.SetBounds(375, 342, 85, 28);
    btnAbbrechen.SetCaption("Abbrechen");
    btnAbbrechen.SetModalResult(mrCancel);
    // DoCreate fires OnCreate, so it has to come after the binding and after all controls are set
    // up: FormCreate fills them.
    OnCreate = BindEvent(this, &Tdruckeinrichtung::FormCreate);
    DoCreate();
}

void Tdruckeinrichtung::FormCreate(TObject*) {
    // Placement applies to designs with a card key only. For others the buttons are disabled but
    // still set below, so that OK has a choice to write back.
    const bool card = HasRecord() && !LayoutRec(CurrentLabelRecord).CardKey.Get().empty();
    for (TRadioButton* b :
         {&eAusrLinks, &eAusrHZentriert, &eAusrRechts, &eAusrOben, &eAusrVZentriert, &eAusrUnten})
        b->SetEnabled(card);
    QPrinter* printer = Printer().Handle();
    if (HasRecord()) {
        const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        int h = 0, v = 0;
        // A placement byte of 18 gives h = 2 and v = 1, which checks eAusrRechts and
        // eAusrVZentriert.
        CardPlacementFromByte(rec.PrintAlignment, h, v);
        (h == 1 ? eAusrHZentriert : h == 2 ? eAusrRechts : eAusrLinks).SetChecked(true);
        (v == 1 ? eAusrVZentriert : v == 2 ? eAusrUnten : eAusrOben).SetChecked(true);
        eEinzel.SetChecked(rec.ConfirmEachPage != 0);
        // The orientation of the design goes to the printer before ShowPrinter reads it back for
        // the caption.
        printer->setPageOrientation(rec.Landscape != 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    ShowPrinter();
    // Called directly to bring the range edits into line with the check box; the handler does not
    // use its sender.
    eAlleClick(nullptr);
    std::string note;
    LoadLabelNote(note);
    Memo.SetText(note);
    // The picture has room for two digits, which matches the limit of 99 that OK applies.
    eVersatzh.SetText(TrimWhite(FormatLongPicture("##", LabelCalibrationH)));
    eVersatzv.SetText(TrimWhite(FormatLongPicture("##", LabelCalibrationV)));
}

// Reads everything from the printer itself, so it has to run again after each change to the
// printer's settings.
void Tdruckeinrichtung::ShowPrinter() {
    QPrinter* printer = Printer().Handle();
    // Qt's PDF output has no printer name.
    const std::string name = printer->printerName().toStdString();
    lDrucker.SetCaption(
        name.empty() && printer->outputFormat() == QPrinter::PdfFormat ? "Drucken in Datei (PDF)" : name);
    lOrient.SetCaption(printer->pageLayout().orientation() == QPageLayout::Landscape ? "Querformat"
                                                                                     : "Hochformat");
    eKopien.SetText(TrimWhite(FormatLongPicture("###", printer->copyCount())));
}

// The range edits matter only while not all records are printed; the grey background shows that
// they are locked.
void Tdruckeinrichtung::eAlleClick(TObject*) {
    for (TEdit* edit : {&eVon, &eBis}) {
        edit->SetEnabled(!eAlle.Checked());
        edit->SetColor(edit->Enabled() ? clWindow : clBtnFace);
    }
}

void Tdruckeinrichtung::BitBtn1Click(TObject*) {
    TPrinterSetupDialog dialog;
    dialog.Execute();
    QPrinter* printer = Printer().Handle();
    // Read after the dialog has closed, whatever its result, so that record and caption follow the
    // printer's actual state.
    const bool landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    // Kept in the buffer; OK writes it with the rest of the record.
    if (HasRecord()) LayoutRec(CurrentLabelRecord).Landscape = landscape ? 255 : 0;
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    ShowPrinter();
}

void Tdruckeinrichtung::btnOKClick(TObject*) {
    // The offsets are global rather than part of a design, so they are taken even when no design
    // is current. An entry of 250 becomes 99.
    LabelCalibrationH = std::min(EditNumber(eVersatzh), 99);
    LabelCalibrationV = std::min(EditNumber(eVersatzv), 99);
    if (HasRecord()) {
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        // The centred button is tested first, then the right or bottom one; what remains is 0.
        // Right and bottom checked give 2 + 32 = 34.
        rec.PrintAlignment = CardPlacementByte(eAusrHZentriert.Checked() ? 1
                                               : eAusrRechts.Checked()   ? 2
                                                                         : 0,
                                               eAusrVZentriert.Checked() ? 1
                                               : eAusrUnten.Checked()    ? 2
                                                                         : 0);
        rec.ConfirmEachPage = eEinzel.Checked() ? 255 : 0;
        WriteCurrentLabelRecord();
        // This comes after the fields above are set because a first note writes the design record
        // once more, with the number of the new note in it.
        SaveLabelNote(Memo.Text());
    }
    SetModalResult(mrOk);
}

// Uses the offsets as they stand in the edits, so that a correction can be tried on paper before
// OK stores it. Cancelling the choice of output prints nothing.
void Tdruckeinrichtung::Button1Click(TObject*) {
    if (!Printer().ChooseOutput()) return;
    TGdiCanvas canvas(Printer().Handle());
    DrawCalibrationPage(canvas, EditNumber(eVersatzh), EditNumber(eVersatzv));
}

bool RunLabelPrintOptions(TForm* owner, int32_t& rangeFrom, int32_t& rangeTo, bool& rangeAll) {
    (void)owner;
    Tdruckeinrichtung dialog;
    dialog.eVon.SetText(TrimWhite(FormatLongPicture("#####", rangeFrom)));
    dialog.eBis.SetText(TrimWhite(FormatLongPicture("#####", rangeTo)));
    dialog.eAlle.SetChecked(rangeAll);
    // The constructor already ran this handler, but before the caller's rangeAll was known, so the
    // edits have to be matched to the check box again.
    dialog.eAlleClick(nullptr);
    // On any result but OK the caller's three variables keep their values.
    if (dialog.ShowModal() != mrOk) return false;
    // An empty or unreadable limit comes back as 0 through EditNumber.
    rangeFrom = EditNumber(dialog.eVon);
    rangeTo = EditNumber(dialog.eBis);
    rangeAll = dialog.eAlle.Checked();
    return true;
}
