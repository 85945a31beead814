#include "platform/vcl/qtresponder.h"

#include "platform/vcl/qtext.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

QMessageBox::Icon QtIcon(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Information:
        return QMessageBox::Information;
    case TMsgIcon::Warning:
        return QMessageBox::Warning;
    case TMsgIcon::Error:
        return QMessageBox::Critical;
    case TMsgIcon::Question:
        return QMessageBox::Question;
    case TMsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

std::vector<std::string_view> SplitBars(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string_view::npos; start = bar + 1)
        parts.push_back(text.substr(start, bar - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string WithoutMnemonic(const std::string& caption) {
    std::string plain;
    for (char c : caption)
        if (c != '&') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return plain;
}

// Index of the answer Esc stands for: "Abbrechen"/Cancel where present, else "Nein"/No; -1 for none.
int CancellingButton(const std::vector<std::string>& captions) {
    for (const char* wanted : {"abbrechen", "cancel", "nein", "no"})
        for (size_t i = 0; i < captions.size(); ++i)
            if (WithoutMnemonic(captions[i]) == wanted) return static_cast<int>(i);
    return -1;
}

// A text taller than half the screen (an import's report listing thousands of QSOs) is shown in a
// view that scrolls in place of the box's label, so that the box and its buttons stay on the screen.
void ScrollLongText(QMessageBox& box, const QString& text) {
    const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect room = screen->availableGeometry();
    const int width = std::min(500, room.width() * 3 / 4);
    const int height = room.height() / 2;
    const QRect needed =
        QFontMetrics(box.font()).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    if (needed.height() <= height) return;
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr || grid == nullptr || grid->indexOf(label) < 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    auto* view = new QPlainTextEdit(&box);
    view->setReadOnly(true);
    view->setPlainText(text);
    // Enter and Esc stay with the box's buttons.
    view->setFocusPolicy(Qt::ClickFocus);
    view->setMinimumSize(width, height);
    label->hide();
    grid->addWidget(view, row, column, rows, columns);
}

} // namespace

int TQtResponder::Message(const TMessageRequest& request) {
    QMessageBox box(QtIcon(request.Icon), ToQt(request.Caption), ToQt(request.Text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    ScrollLongText(box, box.text());
    std::vector<QPushButton*> buttons;
    // Own buttons in the given order; their captions keep "&" as the mnemonic mark.
    for (const std::string& caption : request.Buttons)
        buttons.push_back(box.addButton(ToQt(caption), QMessageBox::AcceptRole));
    if (request.DefaultButton >= 0 && request.DefaultButton < static_cast<int>(buttons.size()))
        box.setDefaultButton(buttons[request.DefaultButton]);
    // Esc chooses the only button of a one-button box, else the cancelling answer when there is one.
    if (buttons.size() == 1)
        box.setEscapeButton(buttons[0]);
    else if (int cancel = CancellingButton(request.Buttons); cancel >= 0)
        box.setEscapeButton(buttons[cancel]);
    box.exec();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return -1;
}

int TQtResponder::Modal(const TModalRequest& request) {
    return request.Execute ? request.Execute() : mrCancel;
}

namespace {

// Runs Qt's file dialog for the request; the chosen files, none when cancelled.
QStringList RunFileDialog(const TFileDialogRequest& request, bool several) {
    QFileDialog dialog(QApplication::activeWindow(), ToQt(request.Title), ToQt(request.InitialDir));
    // Qt's own dialog: the same on every desktop, and no portal process needed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // ExecuteSaveDialog asks about an existing file, in the program's language and through the
        // responder; Qt's own question would come twice and in English.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.Filter.empty()) {
        const QStringList filters = VclFilterToQt(request.Filter).split(";;");
        dialog.setNameFilters(filters);
        if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.FilterIndex - 1]);
    }
    if (const QString suffix = VclDefaultExtToQt(request.DefaultExt); !suffix.isEmpty())
        dialog.setDefaultSuffix(suffix);
    if (!request.FileName.empty()) dialog.selectFile(ToQt(request.FileName));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

} // namespace

bool TQtResponder::FileDialog(const TFileDialogRequest& request, std::string& fileName) {
    const QStringList chosen = RunFileDialog(request, false);
    if (chosen.isEmpty()) return false;
    fileName = FromQt(chosen.first());
    return true;
}

bool TQtResponder::FileDialogFiles(const TFileDialogRequest& request, std::vector<std::string>& fileNames) {
    const QStringList chosen = RunFileDialog(request, !request.Save);
    if (chosen.isEmpty()) return false;
    fileNames.clear();
    for (const QString& name : chosen)
        fileNames.push_back(FromQt(name));
    return true;
}

QString VclDefaultExtToQt(std::string_view defaultExt) {
    // Qt adds the text as it stands: "*.exp" made "name.*.exp".
    const size_t from = defaultExt.find_first_not_of("*.");
    if (from == std::string_view::npos) return {};
    const std::string_view ext = defaultExt.substr(from);
    if (ext.find_first_of("*?") != std::string_view::npos) return {};
    return ToQt(ext);
}

QString VclFilterToQt(std::string_view filter) {
    std::vector<std::string_view> parts = SplitBars(filter);
    QStringList filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : ToQt(parts[i + 1]).split(';', Qt::SkipEmptyParts)) {
            // "*.*" means every file on Windows, also one without a dot.
            QString trimmed = pattern.trimmed();
            patterns << (trimmed == "*.*" ? QStringLiteral("*") : trimmed);
        }
        // Qt reads the patterns from the last parentheses, so a description that already shows
        // its patterns ("Text (*.txt)") does no harm.
        filters << ToQt(parts[i]) + " (" + patterns.join(' ') + ")";
    }
    return filters.join(";;");
}
