/*
 * Converts text byte by byte or code point by code point through the code page functions, so one
 * program byte matches one character.
 */
#include "platform/vcl/qtext.h"

#include "platform/os/codepage.h"

#include <QList>

QString ToQt(std::string_view text) {
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    // Every Windows-1252 character lies in the Basic Multilingual Plane: one UTF-16 unit each.
    for (char c : text)
        result.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<uint8_t>(c)))));
    return result;
}

std::string FromQt(const QString& text) {
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    // Going through whole code points makes a surrogate pair one replacement character, not two.
    for (char32_t codePoint : text.toUcs4())
        result.push_back(static_cast<char>(UnicodeToCp1252(codePoint)));
    return result;
}

QString CaptionToQt(std::string_view caption) {
    std::string shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        // "A && &B" becomes "A & B"; a lone ampersand at the end stays.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        shown.push_back(caption[i]);
    }
    return ToQt(shown);
}
