/*
 * Wraps Qt's colour dialog in a modal request and hands it to the responder, whose result alone
 * decides what Execute returns.
 */
#include "platform/vcl/colourctrls.h"

#include "core/responder.h"
#include "platform/vcl/qtext.h"

#include <QColor>
#include <QApplication>
#include <QColorDialog>

bool TColorDialog::Execute() {
    TModalRequest request;
    request.FormName = "TColorDialog";
    request.Caption = "Farbe";
    request.Execute = [this, caption = request.Caption] {
        // Qt's own dialog: the same on every desktop.
        const QColor chosen = QColorDialog::getColor(ColorToQColor(Color), QApplication::activeWindow(),
                                                     ToQt(caption), QColorDialog::DontUseNativeDialog);
        // Qt reports a cancelled dialog as an invalid colour, so this leaves before Color is
        // written.
        if (!chosen.isValid()) return static_cast<int>(mrCancel);
        Color = RGB(chosen.red(), chosen.green(), chosen.blue());
        return static_cast<int>(mrOk);
    };
    return Responder().Modal(request) == mrOk;
}
