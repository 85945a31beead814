// The lexicon "QVLEX": articles of amateur-radio terms grouped by topics, imported from "DORVEL.CSV"
// and written in a small tag language ("<b>", "<fontcolor=blue>", "<pos=20>", "<Morse>", "<Ton=x>",
// ...) that the window turns into one label per word.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/lists.h"
#include "platform/vcl/treeview.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct TLexiconRecord {
    int32_t DeleteMark;   // 0
    int32_t RecordNumber; // 4: auto-number of key 3
    int32_t TextLength;   // 8: 0 .. 64000
    uint8_t Topic[31];    // 12
    uint8_t Term[51];     // 43
    uint8_t SeeAlso[256]; // 94: terms separated by ","
    uint8_t Unused[10];   // 350
    uint8_t Text[64000];  // 360
};
#pragma pack(pop)
static_assert(sizeof(TLexiconRecord) == 64360);
static_assert(offsetof(TLexiconRecord, Text) == 360);

constexpr int32_t LexiconHeadLength = 360;
constexpr int32_t LexiconTextMax = 64000;

// A doubled quote becomes one; one quote at the start and one at the end are removed.
std::string StripCsvQuotes(const std::string& text);

// One line of "DORVEL.CSV": term;<topic>article;see-also.
struct TLexiconLine {
    std::string Term, Topic, Article, SeeAlso;
};
TLexiconLine ParseLexiconCsvLine(const std::string& line);
// Empties "QVLEX" (which must be open) and adds one record per line of the file. Returns the number
// of records added, -1 when the file cannot be read.
int ImportLexiconCsv(const std::string& path);

// The article of the current record of "QVLEX".
std::string LexiconArticle();

// The colour of a colour name of the tags (Windows order, red in the low byte); false when unknown.
bool LexiconColour(const std::string& name, TColor& colour);

enum class TLexiconPieceKind { Text, Web, Morse, Sound };

struct TLexiconPiece {
    std::string Text;
    int Left = 0, Top = 0, Width = 0;
    int Size = 10;
    TColor Colour = clBlack;
    bool Transparent = true;
    TColor Background = clWhite;
    bool Bold = false, Underline = false;
    TLexiconPieceKind Kind = TLexiconPieceKind::Text;
    std::string Link; // the address of a web piece, the sound name of a sound piece
};

// Lays out an article (lines separated by "<br>") from top y in an area of that width. measure
// gives the width of a text at a font size and weight; lineHeight and columnUnit come from the
// heading's font.
struct TLexiconLayout {
    int AreaWidth = 400;
    int LineHeight = 16;
    int ColumnUnit = 4;
    std::function<int(const std::string& text, int size, bool bold)> Measure;
};
std::vector<TLexiconPiece> LayoutLexiconArticle(const std::string& article, int top,
                                                const TLexiconLayout& layout);

// The address a web piece opens: the token from "http://" up to the next blank.
std::string LexiconLinkAddress(const std::string& piece);
// The wave file a "<Ton=name>" plays: a plain base name (no path, no "..") inside the data
// directory, with ".wav" added when missing; empty for any other name.
std::string LexiconSoundFile(const std::string& name);

// The terms related to the current record of "QVLEX" (see-also entries and its own term against every
// other record's term and see-also list), most shared words first.
std::vector<std::string> RelatedLexiconTerms();
// The terms whose upper-case term or see-also list contains the text.
std::vector<std::string> SearchLexicon(const std::string& text);

class TDorvel : public TForm {
public:
    TDorvel();
    ~TDorvel() override;
    TPanel panelLinks{this};
    TTreeView Tree{&panelLinks};
    TPanel panelMitte{this};
    TPanel Area{&panelMitte};
    TListBox lbSieheAuch{&panelMitte};
    TPanel panelUnten{this};
    TLabel lSuche{&panelUnten};
    TEdit eSuche{&panelUnten};
    TButton btnSuche{&panelUnten};
    TButton btnSieheAuch{&panelUnten};
    TButton btnBeenden{&panelUnten};

    void BuildLexiconTree();
    void TreeClick(TObject* Sender);
    void TreeChange(TObject* Sender, TTreeNode* Node);
    void TreeExpanded(TObject* Sender, TTreeNode* Node);
    void TreeCollapsed(TObject* Sender, TTreeNode* Node);
    // The roots "- alle Einträge" and "- Suchergebnis" (nullptr before the tree is built).
    TTreeNode* AllEntriesNode() const { return FAllNode; }
    TTreeNode* SearchResultNode() const { return FSearchNode; }
    void ShowLexiconEntry(bool withTopic);
    void ClearLexiconEntry();
    void btnSucheClick(TObject* Sender);
    void btnSieheAuchClick(TObject* Sender);
    void lbSieheAuchClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormResize(TObject* Sender);
    // The labels of the article shown (tests read them).
    const std::vector<std::unique_ptr<TLabel>>& ArticleLabels() const { return FLabels; }
    bool ArticleShown() const { return FShown; }

private:
    TTreeNode* FAllNode = nullptr;
    TTreeNode* FSearchNode = nullptr;
    std::vector<std::unique_ptr<TLabel>> FLabels;
    bool FShown = false;
    bool FWithTopic = false;
    bool FSearching = false;
    void SaveBounds();
};

// Opens "QVLEX", imports "DORVEL.CSV" when present, shows the window modally, closes the file.
void ShowLexicon();
