#include "components/globrout.h"

#include "components/kdedit.h"
#include "core/settings.h"
#include "engine/opdate.h"
#include "engine/opstring.h"
#include "platform/os/osfile.h"
#include "platform/vcl/qtext.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {

// The first two digits of the year for a typed two-digit year that begins with c.
std::string Century(char c, const std::string& todayYear) {
    return c >= '5' ? std::string("19") : todayYear.substr(0, 2);
}

} // namespace

std::string CompleteDateText(const std::string& typed) {
    const std::string s = typed;
    const std::string today = FormatToday("dd.mm.yyyy");
    const std::string month = today.substr(3, 2);
    const std::string year = today.substr(6, 4);
    const size_t dot = s.find('.');
    const int point = dot == std::string::npos ? 0 : static_cast<int>(dot) + 1;
    // 1-based characters and ranges of the typed text.
    auto at = [&](int i) { return std::string(1, s[i - 1]); };
    auto range = [&](int from, int to) { return s.substr(from - 1, to - from + 1); };

    // A full year with a one-digit day or month ("5.3.2024") only needs the zeros; the table below
    // would take its "20" for a two-digit year.
    if (const size_t second = dot == std::string::npos ? dot : s.find('.', dot + 1);
        second != std::string::npos && (s.size() == 8 || s.size() == 9) && s.size() - second - 1 == 4 &&
        dot >= 1 && dot <= 2 && second - dot - 1 >= 1 && second - dot - 1 <= 2 &&
        s.find_first_not_of("0123456789.") == std::string::npos) {
        const std::string day = s.substr(0, dot);
        const std::string mon = s.substr(dot + 1, second - dot - 1);
        return (day.size() == 1 ? "0" : "") + day + "." + (mon.size() == 1 ? "0" : "") + mon + "." +
               s.substr(second + 1);
    }

    switch (s.size()) {
    case 1:
        if (s == "0") return today;
        return "0" + s + "." + month + "." + year;
    case 2:
        if (s == "00") return today;
        if (s[0] >= '0' && s[0] <= '3') return s + "." + month + "." + year;
        return "0" + at(1) + ".0" + at(2) + "." + year;
    case 3:
        if (point) return "0" + at(1) + ".0" + at(3) + "." + year;
        return range(1, 2) + ".0" + at(3) + "." + year;
    case 4:
        if (point == 2) return "0" + at(1) + "." + range(3, 4) + "." + year;
        if (point) return range(1, 2) + ".0" + at(4) + "." + year;
        return range(1, 2) + "." + range(3, 4) + "." + year;
    case 5:
        if (point) return s + "." + year;
        return range(1, 2) + ".0" + at(3) + "." + Century(s[3], year) + range(4, 5);
    case 6:
        if (point == 3) return s + year;
        if (point == 2) return "0" + range(1, 2) + "0" + range(3, 4) + Century(s[4], year) + range(5, 6);
        return range(1, 2) + "." + range(3, 4) + "." + Century(s[4], year) + range(5, 6);
    case 7:
        if (point == 3) return range(1, 3) + "0" + range(4, 5) + Century(s[5], year) + range(6, 7);
        if (point == 2) return "0" + range(1, 5) + Century(s[5], year) + range(6, 7);
        // Seven characters without the points in those places (seven digits included) say no clear
        // date; the operator sees them as typed.
        return s;
    case 8:
        if (!point) return range(1, 2) + "." + range(3, 4) + "." + range(5, 8);
        return range(1, 6) + Century(s[6], year) + range(7, 8);
    default:
        return s;
    }
}

std::string CompleteTimeText(const std::string& typed) {
    const std::string& s = typed;
    const bool separator = s.find_first_of(":.") != std::string::npos;
    // "h:mm" only with the separator after the hour: "12:3" is no hour of one digit.
    if (s.size() == 4 && separator)
        return s[1] == ':' || s[1] == '.' ? "0" + s.substr(0, 1) + ":" + s.substr(2, 2) : s;
    if (s.size() == 4) return s.substr(0, 2) + ":" + s.substr(2, 2);
    if (s.size() == 3 && !separator) return "0" + s.substr(0, 1) + ":" + s.substr(1, 2);
    return s;
}

std::string (*CompleteDateTextHook)(const std::string& typed) = nullptr;

void CompleteDateEdit(TkdEdit& edit) {
    const std::string typed = TrimWhite(edit.Text());
    edit.SetText(CompleteDateTextHook != nullptr ? CompleteDateTextHook(typed) : CompleteDateText(typed));
}

void CompleteTimeEdit(TkdEdit& edit) {
    edit.SetText(CompleteTimeText(TrimWhite(edit.Text())));
}

QUrl ShellOpenTarget(const std::string& nameOrAddress) {
    const QString text = ToQt(TrimWhite(nameOrAddress));
    if (text.isEmpty()) return {};
    // A scheme of two characters or more ("C:" is a drive, not a scheme).
    const qsizetype colon = text.indexOf(':');
    auto asciiLetter = [](QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    bool hasScheme = colon > 1 && asciiLetter(text[0]);
    for (qsizetype i = 1; hasScheme && i < colon; ++i) {
        const QChar c = text[i];
        hasScheme = asciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }
    if (hasScheme) {
        const QUrl url(text, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid()) return {};
        if ((scheme == "http" || scheme == "https") && !url.host().isEmpty()) return url;
        if (scheme == "mailto" && !url.path().isEmpty()) return url;
        return {};
    }
    // A local file: stored names may use '\', relative ones live in the data directory.
    std::string path = nameOrAddress;
    for (char& c : path)
        if (c == '\\') c = '/';
    path = TrimWhite(path);
    if (path.front() != '/') path = DataDirectory + path;
    const QByteArray native = ToQt(path).toUtf8();
    const std::string resolved = OsResolveFileName(native.toStdString());
    const QFileInfo info(QString::fromStdString(resolved));
    if (!info.exists() || !info.isFile()) return {};
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

void ShellOpen(const std::string& nameOrAddress) {
    const QUrl url = ShellOpenTarget(nameOrAddress);
    if (url.isValid()) QDesktopServices::openUrl(url);
}
