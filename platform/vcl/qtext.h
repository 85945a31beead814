// Texts crossing into Qt and back. The program's texts are Windows-1252 bytes; Qt's are UTF-16.
// Every byte has its character (the table in platform/os), so ToQt never loses anything; FromQt
// turns characters outside Windows-1252 into '?'.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString ToQt(std::string_view text);
std::string FromQt(const QString& text);
// A caption as Windows shows it: "&x" marks the accelerator (the ampersand goes), "&&" is "&".
QString CaptionToQt(std::string_view caption);
