/*
 * Builds and stores contest notes and reduces rich text to plain text. A new note line is put in
 * front of an existing file by reading the file whole, splitting it into lines, inserting, joining
 * and writing it back whole. The rich-text reader is independent of that path: a single pass over
 * the characters that tracks group depth and whether the current group is being skipped.
 */
#include "contest/contesttext.h"

#include "engine/globrout.h"
#include "platform/os/oswholefile.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

std::string ContestNoteLine(TDayNumber utcDay, TTimeOfDay utcTime, const std::string& call) {
    return FormatDatePicture(DatePictureLong, utcDay) + " " + FormatTimePicture(TimePictureHM, utcTime) + " " +
           PadStr(call, 10) + " > ";
}

int ContestNoteCaretPosition() {
    // The 15 is the rest of ContestNoteLine: two blanks, the call padded to 10 and the 3
    // characters of " > ". With a 10-character date and a 5-character time the caret lands at 30.
    // Change both functions together.
    return static_cast<int>(std::strlen(DatePictureLong) + std::strlen(TimePictureHM)) + 15;
}

bool ReadTextFile(const std::string& path, std::string& text) {
    text.clear();
    // Binary mode keeps CR LF as two characters on Windows, as SplitTextLines and the writer
    // expect.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteTextFile(const std::string& path, const std::string& text) {
    TWholeFile file;
    // The order matters: the && chain reaches Commit only after a complete Append, so a partial
    // text is never committed.
    return file.Create(path) && file.Append(text) && file.Commit();
}

// Empty lines in the middle survive: "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives just
// "a".
std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

bool InsertContestNoteLine(const std::string& path, const std::string& line) {
    std::string text;
    std::vector<std::string> lines;
    if (ReadTextFile(path, text)) lines = SplitTextLines(text);
    // With no file to read, lines is empty and the new line becomes the whole content. Otherwise
    // the rewrite also turns lone CR or LF line ends into CR LF.
    lines.insert(lines.begin(), line);
    return WriteTextFile(path, JoinTextLines(lines));
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Groups whose text is not part of the document.
bool SkippedDestination(const std::string& word) {
    static const char* const skipped[] = {"fonttbl", "colortbl", "stylesheet", "info",   "pict",
                                          "header",  "footer",   "listtable",  "object", "themedata"};
    for (const char* name : skipped)
        if (word == name) return true;
    return false;
}

} // namespace

std::string RtfToPlainText(const std::string& rtf) {
    if (rtf.compare(0, 5, "{\\rtf") != 0) return rtf;
    std::string out;
    // Depth at which skipping began; 0 while the text is kept.
    int depth = 0, skipFrom = 0;
    bool groupStart = false;
    size_t i = 0;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            // Compared before depth is lowered. If skipping began at depth 2, the closing brace of
            // an inner group at depth 3 leaves it on, and the one at depth 2 ends it.
            if (skipFrom != 0 && depth <= skipFrom) skipFrom = 0;
            --depth;
            groupStart = false;
            ++i;
            continue;
        }
        // Remembered and cleared at once, so that only the item directly after "{" counts as the
        // start of the group.
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (c == '\\') {
            if (i + 1 >= rtf.size()) break;
            const char n = rtf[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                if (skipFrom == 0) out += n;
                i += 2;
                continue;
            }
            if (n == '*') {
                // "\*" at the start of a group marks a destination that a reader may ignore, so
                // the whole group is dropped.
                if (atGroupStart && skipFrom == 0) skipFrom = depth;
                i += 2;
                continue;
            }
            if (n == '\'') {
                const int high = i + 2 < rtf.size() ? HexValue(rtf[i + 2]) : -1;
                const int low = i + 3 < rtf.size() ? HexValue(rtf[i + 3]) : -1;
                if (high >= 0 && low >= 0 && skipFrom == 0) out += static_cast<char>(high * 16 + low);
                // "\'e4" gives 14 * 16 + 4 = 228 and takes 4 characters. Without two hex digits
                // only the "\'" is passed over, and what follows is read as ordinary text.
                i += high >= 0 && low >= 0 ? 4 : 2;
                continue;
            }
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                // A control symbol such as "\~" (a fixed blank) or "\-".
                if (n == '~' && skipFrom == 0) out += ' ';
                i += 2;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            if (j < rtf.size() && (rtf[j] == '-' || std::isdigit(static_cast<unsigned char>(rtf[j])))) {
                // Steps over the minus sign or the first digit; the loop takes the remaining
                // digits of the parameter.
                ++j;
                while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])))
                    ++j;
            }
            // One blank after a control word is its delimiter and not text; a second blank would
            // be kept.
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            i = j;
            if (skipFrom != 0) continue;
            if (atGroupStart && SkippedDestination(word)) {
                skipFrom = depth;
            } else if (word == "par" || word == "line") {
                out += "\r\n";
            } else if (word == "tab") {
                out += '\t';
            }
            continue;
        }
        // Raw line breaks in the source carry no meaning in rich text, and depth > 0 drops
        // whatever follows the final closing brace.
        if (c != '\r' && c != '\n' && skipFrom == 0 && depth > 0) out += c;
        ++i;
    }
    return out;
}
