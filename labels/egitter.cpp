/*
 * Carries the designer's view, snapping and test print settings from the sheet into a modal dialog
 * and back. ShowDesignerOptions reads the sheet into a TDesignerOptions, fills the controls from
 * it and, after OK alone, reads the controls into a fresh struct that is applied to the sheet.
 * That struct is the one link between the two sides, as the dialog's own methods touch no sheet. A
 * new setting therefore has to be copied in four places: reading, applying, SetOptions and
 * Options.
 */
#include "labels/egitter.h"

#include "core/responder.h"

#include "labels/kdblatt.h"

TDesignerOptions ReadDesignerOptions(const TKdBlatt& sheet) {
    TDesignerOptions o;
    o.Gitter = sheet.LabelOutline.Gitter();
    o.GridSpacing = sheet.LabelOutline.GridSpacing;
    // A sheet without a top ruler reads as false here, so the struct's default of true does not
    // survive a read.
    o.Lineal = sheet.RulerTop != nullptr && sheet.RulerTop->Visible();
    o.Fadenkreuz = sheet.LabelOutline.Fadenkreuz();
    o.SnapToGrid = sheet.SnapToGrid;
    o.AlignLeft = sheet.AlignLeft;
    o.AlignHCenter = sheet.AlignHCenter;
    o.AlignRight = sheet.AlignRight;
    o.AlignTop = sheet.AlignTop;
    o.AlignVCenter = sheet.AlignVCenter;
    o.AlignBottom = sheet.AlignBottom;
    return o;
}

void ApplyDesignerOptions(TKdBlatt& sheet, const TDesignerOptions& o) {
    // The spacing goes in before SetGitter, so whatever the setter does already finds the new
    // distance.
    sheet.LabelOutline.GridSpacing = o.GridSpacing;
    sheet.LabelOutline.SetGitter(o.Gitter);
    if (sheet.RulerLeft != nullptr) sheet.RulerLeft->SetVisible(o.Lineal);
    if (sheet.RulerTop != nullptr) sheet.RulerTop->SetVisible(o.Lineal);
    sheet.LabelOutline.SetFadenkreuz(o.Fadenkreuz);
    sheet.SnapToGrid = o.SnapToGrid;
    sheet.AlignLeft = o.AlignLeft;
    sheet.AlignHCenter = o.AlignHCenter;
    sheet.AlignRight = o.AlignRight;
    sheet.AlignTop = o.AlignTop;
    sheet.AlignVCenter = o.AlignVCenter;
    sheet.AlignBottom = o.AlignBottom;
    // Snapping and alignment are assigned directly, without a setter, so one repaint request
    // follows once all values are in.
    sheet.Invalidate();
}

TEingabeGitter::TEingabeGitter() {
    SetCaption("Optionen");
    SetPosition(poScreenCenter);
    SetClientSize(330, 330);
    eGitter.SetBounds(16, 12, 200, 20);
    eGitter.SetCaption("Gitter sichtbar");
    lAbstand.SetBounds(36, 40, 100, 20);
    lAbstand.SetCaption("Gitterabstand");
    eAbstand.SetBounds(140, 37, 70, 24);
    eAbstand.SetDataType(dtDouble);
    eAbstand.SetPictureMask("##.##");
    lMm.SetBounds(216, 40, 30, 20);
    lMm.SetCaption("mm");
    eLineal.SetBounds(16, 70, 200, 20);
    eLineal.SetCaption("Lineal sichtbar");
    eFadenkreuz.SetBounds(16, 96, 200, 20);
    eFadenkreuz.SetCaption("Fadenkreuz sichtbar");
    eGitterAus.SetBounds(16, 122, 200, 20);
    eGitterAus.SetCaption("am Gitter ausrichten");
    gbAusrichtung.SetBounds(12, 152, 306, 126);
    gbAusrichtung.SetCaption("Blattausrichtung bei Probedruck");
    // Radio buttons exclude one another within their parent, so the two group boxes allow one
    // horizontal and one vertical choice side by side.
    gbHoriz.SetBounds(8, 22, 142, 96);
    gbVert.SetBounds(156, 22, 142, 96);
    // Top counts from the button's own group box, which is why both groups repeat 8, 36 and 64.
    const struct {
        TRadioButton* Button;
        const char* Caption;
        int Top;
    } radios[] = {{&eAusrLinks, "linksb\xFCndig", 8},       {&eAusrHZentriert, "horiz.zentriert", 36},
                  {&eAusrRechts, "rechtsb\xFCndig", 64},    {&eAusrOben, "oben", 8},
                  {&eAusrVZentriert, "vert.zentriert", 36}, {&eAusrUnten, "unten", 64}};
    for (const auto& r : radios) {
        r.Button->SetBounds(8, r.Top, 128, 22);
        r.Button->SetCaption(r.Caption);
    }
    OKButton.SetBounds(60, 290, 96, 28);
    OKButton.SetCaption("OK");
    // A button's modal result ends ShowModal and becomes its return value, which
    // ShowDesignerOptions compares with mrOk.
    OKButton.SetModalResult(mrOk);
    ESCButton.SetBounds(172, 290, 96, 28);
    ESCButton.SetCaption("Abbruch");
    ESCButton.SetModalResult(mrCancel);
}

void TEingabeGitter::SetOptions(const TDesignerOptions& o) {
    eGitter.SetChecked(o.Gitter);
    eAbstand.SetValue(o.GridSpacing);
    eLineal.SetChecked(o.Lineal);
    eFadenkreuz.SetChecked(o.Fadenkreuz);
    eGitterAus.SetChecked(o.SnapToGrid);
    eAusrLinks.SetChecked(o.AlignLeft);
    eAusrHZentriert.SetChecked(o.AlignHCenter);
    eAusrRechts.SetChecked(o.AlignRight);
    eAusrOben.SetChecked(o.AlignTop);
    eAusrVZentriert.SetChecked(o.AlignVCenter);
    eAusrUnten.SetChecked(o.AlignBottom);
}

TDesignerOptions TEingabeGitter::Options() {
    TDesignerOptions o;
    o.Gitter = eGitter.Checked();
    // The number comes back through the argument, which holds the struct's default of 10.0 until
    // then.
    eAbstand.GetValue(o.GridSpacing);
    o.Lineal = eLineal.Checked();
    o.Fadenkreuz = eFadenkreuz.Checked();
    o.SnapToGrid = eGitterAus.Checked();
    o.AlignLeft = eAusrLinks.Checked();
    o.AlignHCenter = eAusrHZentriert.Checked();
    o.AlignRight = eAusrRechts.Checked();
    o.AlignTop = eAusrOben.Checked();
    o.AlignVCenter = eAusrVZentriert.Checked();
    o.AlignBottom = eAusrUnten.Checked();
    return o;
}

bool ShowDesignerOptions(TForm* owner, TKdBlatt& sheet) {
    (void)owner;
    TEingabeGitter dialog;
    dialog.SetOptions(ReadDesignerOptions(sheet));
    // Any result other than mrOk leaves before the sheet is touched.
    if (dialog.ShowModal() != mrOk) return false;
    ApplyDesignerOptions(sheet, dialog.Options());
    return true;
}
