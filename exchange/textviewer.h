// A grid that previews a text file for the import assistant: as plain lines, as a delimited file
// whose separators line up in columns, or as a fixed-width file with one column per character and
// marks at the column breaks.
#pragma once

#include "platform/vcl/grids.h"

#include <cstdint>
#include <string>
#include <vector>

// The delimited view on rows of text (view mode 1; other modes change nothing): with merge every
// run of separators becomes one, a qualifier (not 0) is removed, and every separator becomes "|",
// padded so that the k-th marks of all rows stand in one character column.
void TextViewAlignRows(std::vector<std::string>& rows, char separator, bool merge, char qualifier,
                       uint8_t viewMode);
// Every run of two or more separators reduced to one.
std::string MergeSeparators(const std::string& line, char separator);
// Every qualifier character removed.
std::string RemoveQualifier(const std::string& line, char qualifier);
// The lines of a text file (CR LF, LF or CR ends a line; a Ctrl-Z ends the text); false when it
// cannot be read. At most maxLines lines. A file in UTF-16 or with the byte order mark of UTF-8 is read
// in its encoding, its lines given in Windows-1252.
bool ReadTextFileLines(const std::string& path, std::vector<std::string>& lines, size_t maxLines = 100000);

// The widest line the character view splits: wider than the program's own fixed-width export writes
// a well-filled logbook, far below a line of a file that has none.
constexpr size_t MaxSplitCharacters = 4000;

class TKdTextFileViewer : public TStringGrid {
public:
    explicit TKdTextFileViewer(TWinControl* parent);

    const std::string& filename() const { return Ffilename; }
    // A non-empty name that differs from the current one is stored and its lines loaded.
    void Setfilename(const std::string& name);
    bool IsOpen() const { return FIsOpen; }
    // True reloads the file's lines (undoing any view); false empties column 0.
    void SetIsOpen(bool open);

    bool Merge = false;
    char Separator = ';';
    char TextQualifier = 0;
    uint8_t ViewMode = 0;
    // Index 1..71 (the breaks of 72 columns): above 0 marks a break before that character column.
    static constexpr int MaxColumnBreaks = 71;
    int32_t ColumnBreaks[MaxColumnBreaks + 1] = {};

    void TextViewAlignColumns();
    // One column per character, up to MaxSplitCharacters; the scroll bar below reaches those past the
    // grid's width.
    void TextViewSplitCharacters();
    bool TextViewHasSeparator() const;
    // The rows of column 0.
    std::vector<std::string> Rows() const;

    // Moves the character view sideways; shown while characters lie past the grid's width.
    TScrollBar HScrollBar{this};

private:
    void PlaceScrollBar();
    void LoadLines();
    void SetRows(const std::vector<std::string>& rows);
    std::string Ffilename;
    bool FIsOpen = false;
};
