// What the small reference-table editors share: text fields of raw records, the report of an add or
// rewrite the table refused, the remembered fuzzy switches of the searches, the DXCC choice list, the
// hit lines of the extended searches and the list print of an editor's browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TForm;
class TkdBrow;
struct TListPrintRange;

// A length-prefixed text field of a record buffer; storing cuts the text to max characters.
std::string RecText(const uint8_t* record, int offset, int max);
void SetRecText(uint8_t* record, int offset, int max, const std::string& text);

// After AddRecord or UpdateRecord: true when the table took the record. Otherwise the operator is
// told (a key that exists already gets its own text) and the table is as it was before.
bool StoreSucceeded();

// Bytes of "QVSETUP2" that remember the "auch ähnliche Begriffe suchen" box of each search.
constexpr int FuzzyIotaOffset = 4237;
constexpr int FuzzyAreaOffset = 4239; // DOK and LDK
constexpr int FuzzyPrefixOffset = 4240;
// Off when "QVSETUP2" cannot be read; any byte other than 0 is on.
bool ReadFuzzySetting(int offset);
// 255 or 0 into the one setup record, which is rewritten.
void WriteFuzzySetting(int offset, bool on);

// One text per DXCC entity: the DXCC prefix padded to 10, then the country, from the main entries of
// the prefix table.
std::vector<std::string> DxccChoiceList();
// The index of the item whose first 10 characters are the DXCC prefix padded to 10, -1 when none.
int DxccChoiceIndex(const std::vector<std::string>& items, const std::string& dxccPrefix);
// The DXCC prefix of a choice text: its first 10 characters, trimmed.
std::string DxccOfChoice(const std::string& item);

// The score column of a hit: with fuzzy search "100%:  " for a direct hit and the score by "###"
// followed by "%:  " otherwise; seven blanks without fuzzy search.
std::string SearchScoreText(bool fuzzy, bool direct, int percent);
// Tests one record of an extended search: true for a hit. The search text is used as given (the
// callers upper-case it); the fields are upper-cased here. A direct hit scores 100, else the best
// fuzzy score of the fields (when fuzzy is on).
bool SearchFields(const std::string& search, const std::vector<std::string>& fields, bool fuzzy, int& percent,
                  bool& direct);
// "1 Eintrag", then the count by "######" and " Eintr\xE4ge".
std::string HitCountText(int count);

// The cells of a hit line: [start, end) character ranges (0-based), end 0 = to the end of the line.
struct TCellRange {
    size_t Start, End;
};
std::vector<std::string> CutHitLine(const std::string& line, const std::vector<TCellRange>& ranges);

// The list print of an editor's browser: asks printRange to fill the range block (false: the list
// cannot be printed in its order, and nothing opens) and shows the list print window.
bool PrintBrowList(TkdBrow& brow, bool (*printRange)(TListPrintRange&, TkdBrow&));

// Whether the focused control of the form lies inside the browser (its keys go to the browser).
bool FocusInside(const TForm& form, const TkdBrow& brow);
