/*
 * Fills the lexicon table, turns articles with simple tags into placed pieces of text, and shows
 * them next to a tree of topics and terms. The methods share one record buffer that each read
 * overwrites, so an article is shown by reading its record first and then drawing what the buffer
 * holds. A change in the tree leads to such a read, then to the layout, which knows nothing of the
 * window and returns pieces, and last to one label per piece. While an article is on display the
 * buffer has to hold its record, because a resize draws it again from there.
 */
#include "refdata/lexicon.h"

#include "core/responder.h"
#include "components/globrout.h"
#include "components/morse.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "platform/vcl/keys.h"
#include "platform/vcl/qtext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// A view of the buffer, not a copy: what it shows changes with the next read, so values needed
// later must be copied out before.
TLexiconRecord* Rec() {
    return reinterpret_cast<TLexiconRecord*>(LexiconBuffer);
}

std::string Upper(const std::string& text) {
    return UpperCaseDe(text);
}

// An empty entry between commas is kept, one at the end is not: "cw,,ssb," gives "CW", "" and
// "SSB".
std::vector<std::string> SplitList(const std::string& list) {
    // Entries trimmed and in upper case; the last one only when not empty.
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t comma = list.find(',', from);
        const std::string entry = Upper(
            TrimWhite(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
        if (comma == std::string::npos) {
            if (!entry.empty()) out.push_back(entry);
            break;
        }
        out.push_back(entry);
        from = comma + 1;
    }
    return out;
}

std::string TermOf(const TLexiconRecord& r) {
    return GetShortStr(r.Term, 50);
}

// Bounds of the window in the first setup record.
constexpr int BoundsOffset = 3451, MaximizedOffset = 3467;

// The bounds start at the odd offset 3451, so they are copied as bytes rather than read through an
// int32_t pointer. They lie there as left, top, height, width; the byte for maximized follows at
// 3451 + 16 = 3467.
int32_t SetupLong(int offset) {
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<uint8_t*>(SetupBuffer) + offset, 4);
    return value;
}

void SetSetupLong(int offset, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(SetupBuffer) + offset, &value, 4);
}

} // namespace

// Halves doubled quotes first and then takes one quote off each end, so a quoted field with the
// text say ""73"" inside comes out as say "73".
std::string StripCsvQuotes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') ++i;
    }
    if (!out.empty() && out.front() == '"') out.erase(0, 1);
    if (!out.empty() && out.back() == '"') out.pop_back();
    return out;
}

// Splits at the first two semicolons: term, then topic and article, then the rest with any further
// semicolons in it. In "QSL;<Betrieb>Karte;QSO,DX" the topic is "Betrieb", the article "Karte" and
// the list "QSO,DX". A line without a semicolon and brackets is all article.
TLexiconLine ParseLexiconCsvLine(const std::string& line) {
    TLexiconLine out;
    std::string rest = line;
    const size_t semi = line.find(';');
    if (semi != std::string::npos) {
        out.Term = line.substr(0, semi);
        rest = line.substr(semi + 1);
    }
    const size_t second = rest.find(';');
    if (second != std::string::npos) {
        out.SeeAlso = rest.substr(second + 1);
        rest.erase(second);
    }
    // The first pair of angle brackets is the topic; tags after it stay in the article for the
    // renderer.
    const size_t open = rest.find('<'), close = rest.find('>');
    if (open != std::string::npos && close != std::string::npos && close > open)
        out.Topic = rest.substr(open + 1, close - open - 1);
    out.Article = close == std::string::npos ? rest : rest.substr(close + 1);
    out.Term = StripCsvQuotes(out.Term);
    out.Topic = StripCsvQuotes(out.Topic);
    out.Article = StripCsvQuotes(out.Article);
    out.SeeAlso = StripCsvQuotes(out.SeeAlso);
    return out;
}

// Replaces the whole table and returns the number of records stored. Both reasons for -1 are
// tested before the erase, so a file that cannot be opened leaves the table as it is.
int ImportLexiconCsv(const std::string& path) {
    if (LexiconFile == nullptr) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    LexiconFile->Erase();
    int count = 0;
    std::string line;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of a Windows line end. Left in place, it would
        // follow the closing quote of the last field, and StripCsvQuotes would not find that
        // quote.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const TLexiconLine parsed = ParseLexiconCsvLine(line);
        LexiconFile->ClearRecord();
        TLexiconRecord* r = Rec();
        PutShortStr(r->Topic, 30, parsed.Topic);
        PutShortStr(r->Term, 50, parsed.Term);
        PutShortStr(r->SeeAlso, 255, parsed.SeeAlso);
        const size_t length = std::min<size_t>(parsed.Article.size(), LexiconTextMax);
        std::memcpy(r->Text, parsed.Article.data(), length);
        r->TextLength = static_cast<int32_t>(length);
        LexiconFile->SetVarRecLength(static_cast<uint16_t>(LexiconHeadLength + length));
        LexiconFile->AddRecord();
        if (DbShellStatus == 0) ++count;
    }
    return count;
}

std::string LexiconArticle() {
    const TLexiconRecord* r = Rec();
    if (r == nullptr) return "";
    const int32_t stored = r->TextLength;
    // The length comes from the stored record; the clamp keeps a negative or too large one from
    // being used for the copy.
    const int32_t length = std::clamp<int32_t>(stored, 0, LexiconTextMax);
    return std::string(reinterpret_cast<const char*>(r->Text), static_cast<size_t>(length));
}

// A TColor holds red in its lowest byte, so 0x0000FF is full red and 0x000080 a dark one. Names
// must match exactly in lower case; for an unknown one colour keeps its value, which the font
// colour tag relies on.
bool LexiconColour(const std::string& name, TColor& colour) {
    static const std::map<std::string, TColor> colours = {
        {"black", 0x000000},  {"white", 0xFFFFFF},    {"red", 0x000080},       {"blue", 0xFFFF00},
        {"green", 0x008000},  {"lightred", 0x0000FF}, {"lightblue", 0xFF0000}, {"lightgreen", 0x00FF00},
        {"silver", 0xC0C0C0}, {"yellow", 0x00FFFF},
    };
    const auto it = colours.find(name);
    if (it == colours.end()) return false;
    colour = it->second;
    return true;
}

std::string LexiconLinkAddress(const std::string& piece) {
    const size_t start = piece.find("http://");
    if (start == std::string::npos) return "";
    const size_t end = piece.find_first_of(" \t\r\n", start);
    return piece.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Accepts a bare file name: one with a slash, backslash, colon or ".." gives an empty text, as
// does a blank one. "cq" becomes "cq.wav" in DataDirectory, while "CQ.WAV" keeps its ending.
std::string LexiconSoundFile(const std::string& name) {
    const std::string base = TrimWhite(name);
    if (base.empty() || base == "." || base == ".." || base.find_first_of("/\\:") != std::string::npos ||
        base.find("..") != std::string::npos)
        return "";
    std::string file = base;
    if (file.size() < 4 || LowerCaseDe(file.substr(file.size() - 4)) != ".wav") file += ".wav";
    return DataDirectory + file;
}

namespace {

struct TRenderState {
    TColor Colour = clBlack;
    bool Transparent = true;
    TColor Background = clWhite;
    int Size = 10;
    bool Bold = false, Underline = false, Morse = false, Sound = false;
    std::string SoundName;
    int Indent = 0;
    int X = 10;
    int Column = -1; // a column from "<pos=", for the next piece
    bool Fixed = false;
    int Y = 0;
};

// Walks the article once from start to end: tags change S, and the text in between becomes a piece
// with the settings of that moment. It keeps a reference to the layout, which must outlive it.
class TLexiconRenderer {
public:
    TLexiconRenderer(const TLexiconLayout& layout, int top) : L(layout) { S.Y = top; }
    std::vector<TLexiconPiece> Pieces;

    void Line(const std::string& line) {
        // Words keep the blanks that follow them.
        size_t i = 0;
        while (i < line.size()) {
            size_t end = line.find(' ', i);
            if (end == std::string::npos) end = line.size();
            while (end < line.size() && line[end] == ' ')
                ++end;
            Word(line.substr(i, end - i));
            i = end;
        }
        // The next line starts at the indent now in force: level 2 gives 2 * 20 + 10 = 50. Y moves
        // on for an empty line as well, so two breaks in a row leave a gap.
        S.X = S.Indent * 20 + 10;
        S.Fixed = false;
        S.Y += L.LineHeight;
    }

private:
    const TLexiconLayout& L;
    TRenderState S;

    // For "<b>QSO</b>," it switches bold on, adds "QSO", switches bold off and adds the comma, so
    // one word can give several pieces.
    void Word(std::string word) {
        size_t lt;
        while ((lt = word.find('<')) != std::string::npos) {
            Add(word.substr(0, lt));
            std::string rest = word.substr(lt);
            const size_t gt = rest.find('>');
            if (gt == std::string::npos) {
                Add(rest);
                return;
            }
            Tag(rest.substr(0, gt + 1));
            word = rest.substr(gt + 1);
        }
        Add(word);
    }

    static bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

    // Reads the digits between from and the closing bracket: "<pos=12>" with from 5 gives 12.
    // Empty or other text gives -1, and the cap at 10000 keeps a long number from overflowing.
    static int Number(const std::string& tag, size_t from) {
        const std::string digits = tag.substr(from, tag.size() - 1 - from);
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return -1;
            value = std::min(value * 10 + (c - '0'), 10000);
        }
        return digits.empty() ? -1 : value;
    }

    // Tags are compared with their exact case. The lengths cut off the name and the closing
    // bracket: "<fontcolor=red>" has 15 characters, and 15 - 12 leaves the 3 of "red".
    void Tag(const std::string& t) {
        if (t == "<b>")
            S.Bold = true;
        else if (t == "</b>")
            S.Bold = false;
        else if (t == "<u>")
            S.Underline = true;
        else if (t == "</u>")
            S.Underline = false;
        else if (t == "<Morse>")
            S.Morse = true;
        else if (t == "</Morse>")
            S.Morse = false;
        else if (Starts(t, "<Ton=") || Starts(t, "<ton=")) {
            S.Sound = true;
            S.SoundName = t.substr(5, t.size() - 6);
        } else if (t == "</Ton>" || t == "</ton>")
            S.Sound = false;
        else if (t == "<blockquote>")
            ++S.Indent;
        else if (t == "</blockquote>")
            S.Indent = std::max(0, S.Indent - 1);
        else if (Starts(t, "<pos="))
            S.Column = Number(t, 5);
        else if (t == "</pos>") {
            S.Fixed = false;
            S.Column = -1;
        } else if (Starts(t, "<fontsize=")) {
            const int size = Number(t, 10);
            if (size > 0 && size <= 72) S.Size = size;
        } else if (Starts(t, "<fontcolor=")) {
            LexiconColour(t.substr(11, t.size() - 12), S.Colour);
        } else if (Starts(t, "<fontbg=")) {
            if (LexiconColour(t.substr(8, t.size() - 9), S.Background)) S.Transparent = false;
        } else if (t == "</font>") {
            // Font settings are not nested: one closing tag sets size, colour and background back
            // to the start values together. Bold and underline have tags of their own.
            S.Size = 10;
            S.Colour = clBlack;
            S.Transparent = true;
        }
        // Any other tag is dropped.
    }

    void Add(const std::string& text) {
        if (text.empty()) return;
        TLexiconPiece p;
        p.Text = text;
        p.Size = S.Size;
        p.Colour = S.Colour;
        p.Transparent = S.Transparent;
        p.Background = S.Background;
        p.Bold = S.Bold;
        p.Underline = S.Underline;
        // The three tests run in rising rank: Morse replaces the web kind, and sound replaces
        // either of them, together with the link.
        if (text.find("http://") != std::string::npos) {
            p.Kind = TLexiconPieceKind::Web;
            p.Colour = clBlue;
            p.Underline = true;
            p.Link = LexiconLinkAddress(text);
        }
        if (S.Morse) {
            p.Kind = TLexiconPieceKind::Morse;
            p.Colour = clGreen;
            p.Bold = p.Underline = true;
        }
        if (S.Sound) {
            p.Kind = TLexiconPieceKind::Sound;
            p.Colour = clGreen;
            p.Bold = p.Underline = true;
            p.Link = S.SoundName;
        }
        p.Width = L.Measure ? L.Measure(text, p.Size, p.Bold) : static_cast<int>(text.size()) * 7;
        // A column from "<pos=" is used up by one piece: column 10 at a unit of 4 puts it at 40.
        // Fixed then keeps the rest of the line from wrapping until the line ends or "</pos>"
        // comes.
        if (S.Column >= 0) {
            p.Left = S.Column * L.ColumnUnit;
            S.Column = -1;
            S.Fixed = true;
        } else if (S.Fixed) {
            p.Left = S.X;
        } else if (L.AreaWidth - 30 < S.X + p.Width) {
            // A margin of 30 pixels stays free at the right. With an area of 400, X at 350 and a
            // width of 30, 370 is less than 380 and the piece moves to the next line.
            S.Y += L.LineHeight;
            p.Left = S.Indent * 20 + 10;
        } else {
            p.Left = S.X;
        }
        p.Top = S.Y;
        S.X = p.Left + p.Width;
        Pieces.push_back(p);
    }
};

} // namespace

// Breaks are cut out here because the renderer would drop "<br>" like an unknown tag. The part
// after the last break is laid out too, and an article without a break is one line.
std::vector<TLexiconPiece> LayoutLexiconArticle(const std::string& article, int top,
                                                const TLexiconLayout& layout) {
    TLexiconRenderer renderer(layout, top);
    size_t from = 0;
    while (true) {
        const size_t br = article.find("<br>", from);
        renderer.Line(article.substr(from, br == std::string::npos ? std::string::npos : br - from));
        if (br == std::string::npos) break;
        from = br + 4;
    }
    return renderer.Pieces;
}

// Scores the other records against the one in the buffer. If "QSO" lists "QSL,DX", the wanted
// words are these two and "QSO" itself; a record "QSL" that lists "QSO" scores 1 for its term and
// 1 for its list, so 2. Records scoring 0 are left out.
std::vector<std::string> RelatedLexiconTerms() {
    std::vector<std::string> out;
    if (LexiconFile == nullptr) return out;
    const TLexiconRecord* r = Rec();
    // Own term, list and reference are taken before the walk, which overwrites the buffer that r
    // points to.
    std::vector<std::string> wanted = SplitList(GetShortStr(r->SeeAlso, 255));
    const std::string ownTerm = TermOf(*r);
    wanted.push_back(Upper(TrimWhite(ownTerm)));
    const std::string ownKey = PadStr(Upper(ownTerm), 20);
    const int32_t ownRef = LexiconFile->CurrentRef();
    // Sorted by the count, then the term, as the sorted list of the count picture does.
    std::vector<std::pair<int, std::string>> hits;
    LexiconFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        const std::string term = TermOf(*r);
        if (PadStr(Upper(term), 20) != ownKey) {
            int count = 0;
            const std::string upperTerm = Upper(term);
            const std::vector<std::string> list = SplitList(GetShortStr(r->SeeAlso, 255));
            for (const std::string& w : wanted) {
                if (w == upperTerm) ++count;
                count += static_cast<int>(std::count(list.begin(), list.end(), w));
            }
            if (count > 0) hits.emplace_back(count, term);
        }
        LexiconFile->ReadNext(1);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : PadStr(a.second, 50) > PadStr(b.second, 50);
    });
    for (const auto& hit : hits)
        out.push_back(hit.second);
    // Brings the article on display back into the buffer; the resize that follows in
    // btnSieheAuchClick draws it again from there.
    if (ownRef > 0) LexiconFile->ReadByRef(ownRef);
    return out;
}

// Finds the text anywhere in the term or the see-also list, regardless of case; articles are not
// searched. The walk ends without restoring the buffer, so a caller that needs a record has to
// read it again.
std::vector<std::string> SearchLexicon(const std::string& text) {
    std::vector<std::string> out;
    const std::string wanted = Upper(text);
    if (LexiconFile == nullptr || wanted.empty()) return out;
    const TLexiconRecord* r = Rec();
    LexiconFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        if (Upper(TermOf(*r)).find(wanted) != std::string::npos ||
            Upper(GetShortStr(r->SeeAlso, 255)).find(wanted) != std::string::npos)
            out.push_back(TermOf(*r));
        LexiconFile->ReadNext(1);
    }
    return out;
}

// ---- window ----

namespace {

// The tree's state pictures.
enum : int {
    StateOpenTopic = 1,
    StateTerm = 2,
    StateEmptySearch = 3,
    StateSearchHits = 4,
    StateClosedTopic = 5
};

QImage TreeStatePicture(int state) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(90, 90, 90));
    switch (state) {
    case StateOpenTopic: // an open book
        painter.setBrush(QColor(255, 255, 240));
        painter.drawRect(1, 3, 6, 10);
        painter.drawRect(8, 3, 6, 10);
        break;
    case StateClosedTopic: // a closed book
        painter.setBrush(QColor(160, 40, 40));
        painter.drawRect(3, 2, 10, 12);
        break;
    case StateTerm: // a page
        painter.setBrush(Qt::white);
        painter.drawRect(3, 1, 9, 13);
        painter.drawLine(5, 5, 10, 5);
        painter.drawLine(5, 8, 10, 8);
        break;
    case StateEmptySearch:
    case StateSearchHits: // a magnifier, filled once it has found something
        painter.setBrush(state == StateSearchHits ? QColor(80, 160, 80) : QColor(Qt::white));
        painter.drawEllipse(2, 2, 8, 8);
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        painter.drawLine(9, 9, 14, 14);
        break;
    default:
        break;
    }
    return picture;
}

} // namespace

TDorvel::TDorvel() {
    SetName("Dorvel");
    SetCaption("Quorvante: kleines Dorvelikon");
    SetPosition(poScreenCenter);
    SetClientSize(860, 560);
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    panelLinks.SetBevelOuter(bvNone);
    Tree.SetName("Tree");
    panelMitte.SetBevelOuter(bvNone);
    Area.SetBevelOuter(bvLowered);
    Area.SetColor(clWhite);
    lbSieheAuch.SetVisible(false);
    panelUnten.SetBevelOuter(bvNone);
    lSuche.SetCaption("Begriff suchen:");
    btnSuche.SetCaption("Suche starten");
    btnSieheAuch.SetCaption("siehe auch...");
    btnSieheAuch.SetEnabled(false);
    btnBeenden.SetCaption("Beenden");
    btnBeenden.SetModalResult(mrCancel);
    Tree.OnClick = [this](TObject* s) { TreeClick(s); };
    Tree.OnChange = [this](TObject* s, TTreeNode* n) { TreeChange(s, n); };
    Tree.OnExpanded = [this](TObject* s, TTreeNode* n) { TreeExpanded(s, n); };
    Tree.OnCollapsed = [this](TObject* s, TTreeNode* n) { TreeCollapsed(s, n); };
    for (int state = 1; state <= 5; ++state)
        Tree.SetStatePicture(state, TreeStatePicture(state));
    btnSuche.OnClick = [this](TObject* s) { btnSucheClick(s); };
    btnSieheAuch.OnClick = [this](TObject* s) { btnSieheAuchClick(s); };
    lbSieheAuch.OnClick = [this](TObject* s) { lbSieheAuchClick(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    if (SetupFile != nullptr) {
        SetupFile->ReadFirst(1);
        // Without a setup record an empty one is added, so that SaveBounds later finds one to
        // update.
        if (DbShellStatus != 0) {
            SetupFile->ClearRecord();
            SetupFile->AddRecord();
        }
        // A stored height of 0 means that there are no saved bounds, and the centred default
        // stays. The record has height before width, so the last two are read in swapped order for
        // SetBounds.
        if (DbShellStatus == 0 && SetupLong(BoundsOffset + 8) > 0) {
            SetBounds(SetupLong(BoundsOffset), SetupLong(BoundsOffset + 4), SetupLong(BoundsOffset + 12),
                      SetupLong(BoundsOffset + 8));
            SetPosition(poDesigned);
            if (reinterpret_cast<uint8_t*>(SetupBuffer)[MaximizedOffset] == 1) SetWindowState(wsMaximized);
        }
    }
    FormResize(this);
    BuildLexiconTree();
}

TDorvel::~TDorvel() {
    SaveBounds();
}

void TDorvel::SaveBounds() {
    if (SetupFile == nullptr) return;
    // Reads the record afresh so that the update writes its other fields back unchanged.
    SetupFile->ReadFirst(1);
    if (DbShellStatus != 0) return;
    const bool maximized = WindowState() == wsMaximized;
    // A maximized window keeps the bounds stored before, so that it has a normal size to return
    // to.
    if (!maximized) {
        SetSetupLong(BoundsOffset, Left());
        SetSetupLong(BoundsOffset + 4, Top());
        SetSetupLong(BoundsOffset + 8, Height());
        SetSetupLong(BoundsOffset + 12, Width());
    }
    reinterpret_cast<uint8_t*>(SetupBuffer)[MaximizedOffset] = maximized ? 1 : 0;
    SetupFile->UpdateRecord();
}

void TDorvel::FormResize(TObject*) {
    const int w = ClientWidth(), h = ClientHeight();
    panelUnten.SetBounds(0, h - 44, w, 44);
    panelLinks.SetBounds(0, 0, 260, h - 44);
    Tree.SetBounds(8, 8, 250, h - 60);
    panelMitte.SetBounds(260, 0, w - 260, h - 44);
    const int areaW = panelMitte.Width() - 20;
    int areaH = panelMitte.Height() - 20;
    if (lbSieheAuch.Visible()) {
        // The list gets 18 pixels an entry plus 6, but at most a third of the height: in 300
        // pixels 5 entries take 96, while 6 would need 114 and get 100.
        const int listH = std::min(static_cast<int>(lbSieheAuch.Items().size()) * 18 + 6, areaH / 3);
        areaH -= listH;
        lbSieheAuch.SetBounds(10, 10 + areaH, areaW, listH);
    }
    Area.SetBounds(10, 10, areaW, areaH);
    lSuche.SetBounds(8, 13, 100, 18);
    eSuche.SetBounds(112, 10, 200, 24);
    btnSuche.SetBounds(320, 9, 110, 26);
    btnSieheAuch.SetBounds(438, 9, 110, 26);
    btnBeenden.SetBounds(w - 98, 9, 90, 26);
    if (FShown) ShowLexiconEntry(FWithTopic);
}

// Walks the table by topic and term, so records of one topic follow each other and a new topic
// node is due when the text changes. Each term goes in twice, below its topic and below the node
// for all entries.
void TDorvel::BuildLexiconTree() {
    lbSieheAuch.SetVisible(false);
    // While this panel is hidden TreeChange ignores changes, so filling the tree loads no article.
    panelMitte.SetVisible(false);
    Tree.Clear();
    Tree.SetSortType(false);
    FAllNode = FSearchNode = nullptr;
    if (LexiconFile == nullptr) return;
    const std::string keptTopic = GetShortStr(Rec()->Topic, 30);
    const std::string keptTerm = GetShortStr(Rec()->Term, 50);
    FAllNode = Tree.AddRoot("- alle Eintr\xE4ge");
    FAllNode->SetStateIndex(StateClosedTopic);
    TTreeNode* topicNode = nullptr;
    LexiconFile->ReadFirst(2);
    while (DbShellStatus == 0) {
        const std::string topic = GetShortStr(Rec()->Topic, 30);
        const std::string term = PadStr(GetShortStr(Rec()->Term, 50), 50);
        if (topicNode == nullptr || topicNode->Text() != topic) {
            topicNode = Tree.AddRoot(topic);
            topicNode->SetStateIndex(StateClosedTopic);
        }
        Tree.AddChild(topicNode, term)->SetStateIndex(StateTerm);
        Tree.AddChild(FAllNode, term)->SetStateIndex(StateTerm);
        LexiconFile->ReadNext(2);
    }
    FSearchNode = Tree.AddRoot("- Suchergebnis");
    FSearchNode->SetStateIndex(StateEmptySearch);
    // Key 2 is made of 10 characters of topic and 20 of term. If the former record cannot be read
    // again the buffer is emptied, so it does not keep a remnant of the walk.
    LexiconFile->ReadFind(2, PadStr(UpperCaseDe(keptTopic), 10) + PadStr(UpperCaseDe(keptTerm), 20));
    if (DbShellStatus != 0) LexiconFile->ClearRecord();
    Tree.SetSortType(true);
    panelMitte.SetVisible(true);
    FormResize(this);
}

void TDorvel::TreeExpanded(TObject*, TTreeNode* node) {
    if (node != nullptr && node->StateIndex() == StateClosedTopic) node->SetStateIndex(StateOpenTopic);
}

void TDorvel::TreeCollapsed(TObject*, TTreeNode* node) {
    if (node != nullptr && node->StateIndex() == StateOpenTopic) node->SetStateIndex(StateClosedTopic);
}

void TDorvel::TreeClick(TObject*) {
    const bool listShown = lbSieheAuch.Visible();
    lbSieheAuch.SetVisible(false);
    const TTreeNode* node = Tree.Selected();
    // A top node has no article. The entry is cleared before the resize, which would otherwise
    // draw it again.
    if (node != nullptr && node->Parent() == nullptr) ClearLexiconEntry();
    if (listShown) FormResize(this);
}

void TDorvel::TreeChange(TObject*, TTreeNode* node) {
    if (node == nullptr || node->Parent() == nullptr || !panelMitte.Visible() || FSearching) return;
    const std::string term = TrimBlanks(node->Text());
    const TTreeNode* parent = node->Parent();
    // Below the nodes for all entries and for search hits just the term is known, so key 1 is
    // used; below a topic its name leads key 2. The same flag adds the topic line, which a topic
    // branch makes needless.
    const bool fromList = parent == FAllNode || parent == FSearchNode;
    if (fromList)
        LexiconFile->ReadFind(1, PadStr(UpperCaseDe(term), 20));
    else
        LexiconFile->ReadFind(2, PadStr(UpperCaseDe(parent->Text()), 10) + PadStr(UpperCaseDe(term), 20));
    if (DbShellStatus != 0) {
        // The record is gone: nothing is shown.
        ClearLexiconEntry();
        return;
    }
    ShowLexiconEntry(fromList);
}

// FLabels owns the labels, so clearing it destroys them. With FShown off a resize draws nothing.
void TDorvel::ClearLexiconEntry() {
    FLabels.clear();
    FShown = false;
    btnSieheAuch.SetEnabled(false);
}

// Draws the record now in the buffer, so the caller must have read it. Old labels go first, and
// FShown is set after the last new one.
void TDorvel::ShowLexiconEntry(bool withTopic) {
    ClearLexiconEntry();
    FWithTopic = withTopic;
    const TLexiconRecord* r = Rec();
    if (r == nullptr) return;
    auto heading = std::make_unique<TLabel>(&Area);
    heading->SetCaption(" " + GetShortStr(r->Term, 50));
    heading->Font().SetStyle(fsBold);
    heading->Font().SetColor(clWhite);
    heading->SetColor(clRed);
    const QFontMetrics metrics(heading->Font().ToQFont());
    const int lineHeight = metrics.height() + 2;
    heading->SetBounds(10, 10, Area.Width() - 20, lineHeight);
    int y = 10 + lineHeight;
    TLexiconLayout layout;
    layout.AreaWidth = Area.Width();
    layout.LineHeight = lineHeight;
    TFont plain;
    plain.Assign(Area.Font());
    layout.ColumnUnit = std::max(1, QFontMetrics(plain.ToQFont()).horizontalAdvance(' '));
    layout.Measure = [&plain](const std::string& text, int size, bool bold) {
        TFont font;
        font.Assign(plain);
        font.SetSize(size);
        font.SetStyle(bold ? TFontStyles(fsBold) : TFontStyles(0));
        return QFontMetrics(font.ToQFont()).horizontalAdvance(ToQt(text));
    };
    FLabels.push_back(std::move(heading));
    if (withTopic) {
        auto topic = std::make_unique<TLabel>(&Area);
        std::string text = "[Thema: " + GetShortStr(r->Topic, 30) + "]";
        topic->SetCaption(text.substr(0, std::min<size_t>(text.size(), 39)));
        topic->Font().SetSize(8);
        topic->Font().SetColor(clGray);
        topic->SetBounds(10, y, Area.Width() - 20, lineHeight);
        FLabels.push_back(std::move(topic));
        y += lineHeight;
    }
    for (const TLexiconPiece& p : LayoutLexiconArticle(LexiconArticle(), y, layout)) {
        auto label = std::make_unique<TLabel>(&Area);
        label->SetCaption(p.Text);
        label->Font().SetSize(p.Size);
        label->Font().SetColor(p.Colour);
        label->Font().SetStyle((p.Bold ? TFontStyles(fsBold) : TFontStyles(0)) |
                               (p.Underline ? TFontStyles(fsUnderline) : TFontStyles(0)));
        label->SetTransparent(p.Transparent);
        if (!p.Transparent) label->SetColor(p.Background);
        label->SetBounds(p.Left, p.Top, p.Width + 2, lineHeight);
        // The click comes after the loop has ended, so the handler holds its own copy of the
        // piece.
        const TLexiconPiece piece = p;
        if (p.Kind == TLexiconPieceKind::Web)
            label->OnClick = [piece](TObject*) { ShellOpen(piece.Link); };
        else if (p.Kind == TLexiconPieceKind::Morse)
            label->OnClick = [piece](TObject*) { PlayTextSounds(TrimWhite(piece.Text)); };
        else if (p.Kind == TLexiconPieceKind::Sound)
            label->OnClick = [piece](TObject*) {
                const std::string file = LexiconSoundFile(piece.Link);
                if (!file.empty()) PlayWaveFile(file);
            };
        FLabels.push_back(std::move(label));
    }
    FShown = true;
    btnSieheAuch.SetEnabled(true);
}

// FSearching makes TreeChange ignore changes that come from rebuilding the tree. Empty input keeps
// the tree and just resets the picture of the search node.
void TDorvel::btnSucheClick(TObject*) {
    ClearLexiconEntry();
    FSearching = true;
    if (FSearchNode != nullptr) FSearchNode->SetStateIndex(StateEmptySearch);
    const std::string text = UpperCaseDe(eSuche.Text());
    if (!text.empty()) {
        BuildLexiconTree();
        if (FSearchNode != nullptr) {
            for (const std::string& term : SearchLexicon(text)) {
                Tree.AddChild(FSearchNode, PadStr(term, 50))->SetStateIndex(StateTerm);
                FSearchNode->SetStateIndex(StateSearchHits);
            }
            FSearchNode->Expand();
        }
    }
    // Waiting events are handled while FSearching is still set, so a tree change among them opens
    // no article.
    Application.ProcessMessages();
    FSearching = false;
}

void TDorvel::btnSieheAuchClick(TObject*) {
    if (!FShown) {
        ShowInfo("Kein Thema ausgew\xE4hlt.");
        return;
    }
    const std::vector<std::string> terms = RelatedLexiconTerms();
    lbSieheAuch.ClearItems();
    for (const std::string& term : terms)
        lbSieheAuch.AddItem(term);
    lbSieheAuch.SetVisible(true);
    FormResize(this);
}

void TDorvel::lbSieheAuchClick(TObject*) {
    const int index = lbSieheAuch.ItemIndex();
    if (index < 0 || index >= static_cast<int>(lbSieheAuch.Items().size())) return;
    LexiconFile->ReadFind(1, PadStr(UpperCaseDe(lbSieheAuch.Items()[static_cast<size_t>(index)]), 20));
    // The list shows terms alone, so the article is drawn with its topic line.
    if (DbShellStatus == 0) ShowLexiconEntry(true);
}

void TDorvel::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Key = 0;
    }
}

void ShowLexicon() {
    if (!OpenLexiconFile()) return;
    const std::string csv = DataDirectory + "DORVEL.CSV";
    std::error_code error;
    if (std::filesystem::is_regular_file(csv, error)) ImportLexiconCsv(csv);
    {
        // The inner block destroys the window before the table it reads is closed.
        TDorvel window;
        window.ShowModal();
    }
    CloseLexiconFile();
}
