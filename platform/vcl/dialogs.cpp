/*
 * Fills requests for the font, open and save dialogs, hands them to the responder and copies an
 * accepted answer back; a cancelled dialog leaves the caller's values as they were. Saving is a
 * loop between the file dialog and the replace question, which ends when nothing would be
 * replaced, the operator agrees, or the dialog is cancelled.
 */
#include "platform/vcl/dialogs.h"

#include "core/responder.h"
#include "platform/os/codepage.h"
#include "platform/vcl/qtext.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <sys/stat.h>

bool InstallGermanStandardDialogs() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Owned by the application, which outlives every dialog.
    auto* translator = new QTranslator(application);
    // QTranslator tries the full locale name first and then shorter ones, so a file for plain
    // German is enough.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_", folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool TFontDialog::Execute() {
    TModalRequest request;
    request.FormName = "TFontDialog";
    request.Caption = "Schriftart";
    // The callback holds this object's pointer and is the only place that writes Font, so the
    // request must not be used after the dialog object is gone.
    request.Execute = [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, Font.ToQFont());
        if (!ok) return static_cast<int>(mrCancel);
        Font.SetName(FromQt(chosen.family()));
        // A font sized in pixels reports a point size of -1; the previous size then stays.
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

namespace {

// A file (not a folder, which no writer replaces) under the name. The program's names are
// Windows-1252; a name from the dialog may be on disk in either form.
bool SaveTargetExists(const std::string& fileName) {
    // For a plain ASCII name both forms are equal and the second look merely repeats the first.
    for (const std::string& name : {fileName, Cp1252ToUtf8(fileName)}) {
        struct stat info {};
        if (stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return true;
    }
    return false;
}

// One question for every file that a write would replace, named without their folder.
bool AskReplaceFiles(const std::vector<std::string>& fileNames) {
    std::string names;
    for (size_t i = 0; i < fileNames.size(); ++i) {
        const size_t slash = fileNames[i].find_last_of('/');
        // The separator goes in front of each name after the first, giving "a.txt, b.txt und
        // c.txt". The list must not be empty; the caller asks only when it found a file.
        if (i > 0) names += i + 1 == fileNames.size() ? " und " : ", ";
        names += slash == std::string::npos ? fileNames[i] : fileNames[i].substr(slash + 1);
    }
    TMessageRequest question;
    question.Caption = "Speichern unter";
    question.Text = names + (fileNames.size() == 1 ? " existiert" : " existieren") + " bereits. Ersetzen?";
    question.Icon = TMsgIcon::Warning;
    question.Buttons = {"&Ja", "&Nein"};
    question.DefaultButton = 1; // Enter alone replaces nothing
    // The answer is the index of the button: 0 is "&Ja", and whatever else comes back counts as a
    // refusal.
    return Responder().Message(question) == 0;
}

} // namespace

bool ExecuteSaveDialog(TFileDialogRequest request, std::string& fileName) {
    return ExecuteSaveDialog(request, fileName, [](const std::string& chosen) {
        return std::vector<std::string>{chosen};
    });
}

bool ExecuteSaveDialog(TFileDialogRequest request, std::string& fileName,
                       const std::function<std::vector<std::string>(const std::string&)>& writtenFiles) {
    // The request is a copy, so neither this flag nor the file name set after a refusal reaches
    // the caller's own.
    request.Save = true;
    for (;;) {
        std::string chosen;
        if (!Responder().FileDialog(request, chosen) || chosen.empty()) return false;
        std::vector<std::string> existing;
        // The names are worked out anew in each round, as they depend on the choice. An empty list
        // means no question is asked.
        for (const std::string& target : writtenFiles(chosen))
            if (SaveTargetExists(target)) existing.push_back(target);
        if (existing.empty() || AskReplaceFiles(existing)) {
            fileName = chosen;
            return true;
        }
        request.FileName = chosen;
    }
}
