#include "platform/vcl/dialogs.h"

#include "core/responder.h"
#include "platform/vcl/qtext.h"

#include <QFontDialog>

bool TFontDialog::Execute() {
    TModalRequest request;
    request.FormName = "TFontDialog";
    request.Caption = "Schriftart";
    request.Execute = [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, Font.ToQFont());
        if (!ok) return static_cast<int>(mrCancel);
        Font.SetName(FromQt(chosen.family()));
        if (chosen.pointSize() > 0) Font.SetSize(chosen.pointSize());
        TFontStyles style = 0;
        if (chosen.bold()) style |= fsBold;
        if (chosen.italic()) style |= fsItalic;
        if (chosen.underline()) style |= fsUnderline;
        if (chosen.strikeOut()) style |= fsStrikeOut;
        Font.SetStyle(style);
        return static_cast<int>(mrOk);
    };
    return Responder().Modal(request) == mrOk;
}

bool TOpenDialog::Execute() {
    TFileDialogRequest request;
    request.Title = Title;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.FileName = FileName;
    request.DefaultExt = DefaultExt;
    std::string chosen;
    if (!Responder().FileDialog(request, chosen)) return false;
    FileName = chosen;
    return true;
}
