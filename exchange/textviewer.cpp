#include "exchange/textviewer.h"

#include "exchange/importdef.h"
#include "platform/os/codepage.h"
#include "platform/os/osfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

std::string MergeSeparators(const std::string& line, char separator) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == separator && !out.empty() && out.back() == separator) continue;
        out.push_back(c);
    }
    return out;
}

std::string RemoveQualifier(const std::string& line, char qualifier) {
    if (qualifier == 0) return line;
    std::string out;
    out.reserve(line.size());
    for (char c : line)
        if (c != qualifier) out.push_back(c);
    return out;
}

void TextViewAlignRows(std::vector<std::string>& rows, char separator, bool merge, char qualifier,
                       uint8_t viewMode) {
    if (viewMode != 1) return;
    // Pass k puts the k-th separator of every row that has one at one common column. The rows are
    // built from their pieces rather than by searching for separators left over, so a separator
    // that is itself "|" cannot keep the passes going for ever.
    std::vector<std::vector<std::string>> pieces(rows.size());
    size_t passes = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string row = merge ? MergeSeparators(rows[r], separator) : rows[r];
        row = RemoveQualifier(row, qualifier);
        size_t start = 0;
        for (;;) {
            const size_t p = row.find(separator, start);
            if (p == std::string::npos) break;
            pieces[r].push_back(row.substr(start, p - start));
            start = p + 1;
        }
        pieces[r].push_back(row.substr(start));
        passes = std::max(passes, pieces[r].size() - 1);
        rows[r] = row;
    }
    std::vector<size_t> widths(passes, 0);
    for (const std::vector<std::string>& row : pieces)
        for (size_t k = 0; k + 1 < row.size(); ++k)
            widths[k] = std::max(widths[k], row[k].size());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (pieces[r].size() < 2) continue; // a row without a separator stays as it is
        std::string shown;
        for (size_t k = 0; k + 1 < pieces[r].size(); ++k) {
            shown += pieces[r][k];
            shown.append(widths[k] - pieces[r][k].size(), ' ');
            shown += '|';
        }
        shown += pieces[r].back();
        rows[r] = shown;
    }
}

namespace {

// UTF-16 (by its byte order mark, or by the zero bytes of its first characters) or UTF-8 with its byte
// order mark: the first bytes as the import's text file tells them.
bool StartsAsEncodedText(int fd) {
    uint8_t b[4] = {};
    const ssize_t n = ::pread(fd, b, sizeof b, 0);
    const auto ascii = [](unsigned c) { return c >= 0x09 && c < 0x80; };
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) return true;
    return n == 4 && ((ascii(b[0]) && b[1] == 0 && ascii(b[2]) && b[3] == 0) ||
                      (b[0] == 0 && ascii(b[1]) && b[2] == 0 && ascii(b[3])));
}

} // namespace

bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines, size_t maxLines) {
    lines.clear();
    const int fd = OsOpenRegularForReading(path, O_NONBLOCK);
    if (fd < 0) return false;
    if (StartsAsEncodedText(fd)) {
        ::close(fd);
        // Read as the import reads it, so that the preview and the guessed separator show its text.
        TImportTextFile file;
        file.Assign(path);
        if (!file.Reset()) return false;
        std::string line;
        while (lines.size() < maxLines && file.ReadLine(line))
            lines.push_back(Utf8ToCp1252(line));
        return !file.IoError;
    }
    std::string line;
    bool pendingLine = false;
    bool lastCr = false;
    char buffer[65536];
    bool ended = false;
    while (!ended && lines.size() < maxLines) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        for (ssize_t i = 0; i < n && lines.size() < maxLines; ++i) {
            const char c = buffer[i];
            if (c == '\n' && lastCr) {
                lastCr = false;
                continue;
            }
            lastCr = c == '\r';
            if (c == 0x1A) {
                ended = true;
                break;
            }
            if (c == '\r' || c == '\n') {
                lines.push_back(line);
                line.clear();
                pendingLine = false;
                continue;
            }
            line.push_back(c);
            pendingLine = true;
        }
    }
    ::close(fd);
    if (pendingLine && lines.size() < maxLines) lines.push_back(line);
    return true;
}

TKdTextFileViewer::TKdTextFileViewer(TWinControl* parent) : TStringGrid(parent) {
    SetFixedRows(0);
    SetFixedCols(0);
    SetColCount(1);
    SetRowCount(100);
    SetColWidths(0, 10000);
    SetDefaultRowHeight(18);
    SetRow(0);
    // The delimited view lines the marks up by characters, which only a fixed pitch shows.
    Font().SetName("Courier New");
    HScrollBar.SetVisible(false);
    HScrollBar.SetMin(0);
    HScrollBar.SetSmallChange(1);
    HScrollBar.OnScroll = [this](TObject*, TScrollCode code, int& position) {
        const int page = std::max(HScrollBar.LargeChange(), 1);
        switch (code) {
        case scLineUp:
            SetLeftCol(LeftCol() - 1);
            break;
        case scLineDown:
            SetLeftCol(LeftCol() + 1);
            break;
        case scPageUp:
            SetLeftCol(LeftCol() - page);
            break;
        case scPageDown:
            SetLeftCol(LeftCol() + page);
            break;
        case scTop:
            SetLeftCol(0);
            break;
        case scBottom:
            SetLeftCol(ColCount() - 1);
            break;
        case scPosition:
        case scTrack:
            SetLeftCol(position);
            break;
        default:
            break;
        }
        position = LeftCol();
    };
    WatchResize(*this, [this] { PlaceScrollBar(); });
}

void TKdTextFileViewer::PlaceScrollBar() {
    constexpr int Height = 17;
    // The character columns' width: the bar shows only while they are wider than the grid.
    int width = 0;
    for (int col = 1; col < ColCount(); ++col)
        width += ColWidths(col) + GridLineWidth();
    const bool wide = ColCount() > 1 && width > ClientWidth();
    HScrollBar.SetVisible(wide);
    if (!wide) return;
    HScrollBar.SetBounds(1, std::max(ClientHeight() - Height + 1, 0), ClientWidth(), Height);
    const int columnWidth = std::max(ColWidths(ColCount() - 1) + GridLineWidth(), 1);
    HScrollBar.SetLargeChange(std::max(ClientWidth() / columnWidth - 1, 1));
    HScrollBar.SetMax(ColCount() - 1);
    HScrollBar.SetPosition(LeftCol());
}

void TKdTextFileViewer::Setfilename(const std::string& name) {
    if (name.empty() || name == Ffilename) return;
    Ffilename = name.substr(0, 255);
    LoadLines();
}

void TKdTextFileViewer::SetIsOpen(bool open) {
    if (open) {
        LoadLines();
        return;
    }
    for (int row = 0; row < RowCount(); ++row)
        SetCells(0, row, std::string());
    FIsOpen = false;
}

std::vector<std::string> TKdTextFileViewer::Rows() const {
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(RowCount()));
    for (int row = 0; row < RowCount(); ++row)
        rows.push_back(Cells(0, row));
    return rows;
}

void TKdTextFileViewer::SetRows(const std::vector<std::string>& rows) {
    for (size_t row = 0; row < rows.size() && row < static_cast<size_t>(RowCount()); ++row)
        SetCells(0, static_cast<int>(row), rows[row]);
}

void TKdTextFileViewer::LoadLines() {
    // A preview needs only the first lines; the grid keeps at least its 100 rows.
    std::vector<std::string> lines;
    ReadTextFileLines(Ffilename, lines, 1000);
    SetColCount(1);
    SetColWidths(0, 10000);
    PlaceScrollBar();
    SetRowCount(std::max<int>(100, static_cast<int>(lines.size())));
    for (int row = 0; row < RowCount(); ++row)
        SetCells(0, row,
                 row < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(row)] : std::string());
    FIsOpen = true;
    Invalidate();
}

bool TKdTextFileViewer::TextViewHasSeparator() const {
    for (int row = 0; row < RowCount(); ++row)
        if (Cells(0, row).find(Separator) != std::string::npos) return true;
    return false;
}

void TKdTextFileViewer::TextViewAlignColumns() {
    std::vector<std::string> rows = Rows();
    TextViewAlignRows(rows, Separator, Merge, TextQualifier, ViewMode);
    SetRows(rows);
    Repaint();
}

void TKdTextFileViewer::TextViewSplitCharacters() {
    // The first hundred lines show what the columns hold; a grid column per character of a thousand
    // long lines made every click of the assistant slow.
    if (RowCount() > 100) SetRowCount(100);
    const std::vector<std::string> rows = Rows();
    size_t longest = 0;
    for (const std::string& row : rows)
        longest = std::max(longest, row.size());
    // One grid column for each character of a 64 KB line made every click of the assistant take
    // seconds.
    longest = std::min<size_t>(longest, MaxSplitCharacters);
    SetColCount(static_cast<int>(longest) + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t j = 1; j <= longest; ++j)
            SetCells(static_cast<int>(j), static_cast<int>(r),
                     j <= rows[r].size() ? std::string(1, rows[r][j - 1]) : "");
    const int width = Canvas().TextWidth("W") + 1;
    for (int col = 1; col < ColCount(); ++col)
        SetColWidths(col, width);
    const int bar = Canvas().TextWidth("|");
    for (int b = 1; b <= MaxColumnBreaks; ++b) {
        const int col = ColumnBreaks[b];
        if (col <= 0 || col >= ColCount()) continue;
        SetColWidths(col, ColWidths(col) + bar);
        for (size_t r = 0; r < rows.size(); ++r)
            SetCells(col, static_cast<int>(r), "|" + Cells(col, static_cast<int>(r)));
    }
    PlaceScrollBar();
    Repaint();
}
