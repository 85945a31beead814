// The lexicon: the CSV import, the tag language laid out into pieces, the related terms and the
// addresses a click may open or play.
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "refdata/lexicon.h"
#include "tests/support/engine_fixture.h"

#include <fstream>

namespace {

TLexiconLayout FixedLayout(int width = 400) {
    TLexiconLayout layout;
    layout.AreaWidth = width;
    layout.LineHeight = 16;
    layout.ColumnUnit = 4;
    // Every character 6 pixels wide, bold ones 7.
    layout.Measure = [](const std::string& text, int, bool bold) {
        return static_cast<int>(text.size()) * (bold ? 7 : 6);
    };
    return layout;
}

TEST(LexiconCsv, ALineGivesTermTopicArticleAndSeeAlso) {
    const TLexiconLine line = ParseLexiconCsvLine("Dipol;<Antennen>Eine <b>einfache</b> Antenne;Yagi,GP");
    EXPECT_EQ(line.Term, "Dipol");
    EXPECT_EQ(line.Topic, "Antennen");
    EXPECT_EQ(line.Article, "Eine <b>einfache</b> Antenne");
    EXPECT_EQ(line.SeeAlso, "Yagi,GP");
    const TLexiconLine quoted = ParseLexiconCsvLine("\"Q-Gruppe\";\"<Betrieb>Sagt \"\"QRZ\"\"\";");
    EXPECT_EQ(quoted.Term, "Q-Gruppe");
    EXPECT_EQ(quoted.Topic, "Betrieb");
    EXPECT_EQ(quoted.Article, "Sagt \"QRZ\"");
    EXPECT_EQ(quoted.SeeAlso, "");
    // No ";": the whole line is the rest, the term empty.
    const TLexiconLine bare = ParseLexiconCsvLine("<T>nur Text");
    EXPECT_EQ(bare.Term, "");
    EXPECT_EQ(bare.Topic, "T");
    EXPECT_EQ(bare.Article, "nur Text");
}

TEST(LexiconTags, ColoursAndPlacesOfThePieces) {
    TColor colour = 0;
    ASSERT_TRUE(LexiconColour("blue", colour));
    EXPECT_EQ(colour, 0xFFFF00u); // cyan, not dark blue
    ASSERT_TRUE(LexiconColour("red", colour));
    EXPECT_EQ(colour, 0x000080u);
    EXPECT_FALSE(LexiconColour("purple", colour));

    // Bold word then a normal one on the same line.
    std::vector<TLexiconPiece> p = LayoutLexiconArticle("<b>Dipol</b> ist gut", 30, FixedLayout());
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].Text, "Dipol");
    EXPECT_TRUE(p[0].Bold);
    EXPECT_EQ(p[0].Left, 10);
    EXPECT_EQ(p[2].Left, 10 + 35 + 6);
    EXPECT_FALSE(p[2].Bold);
    EXPECT_EQ(p[2].Text, "ist ");
    EXPECT_EQ(p[2].Top, 30);

    p = LayoutLexiconArticle("<fontcolor=blue>Wasser</font> x", 0, FixedLayout());
    EXPECT_EQ(p[0].Colour, 0xFFFF00u);
    EXPECT_EQ(p.back().Colour, clBlack);

    // "<pos=20>" places at 20 blank widths, past the right edge, and what follows does not wrap.
    p = LayoutLexiconArticle("a <pos=20>bbbbbbbbbbbbbbbbbb cc", 0, FixedLayout(100));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].Left, 80);
    EXPECT_EQ(p[2].Left, 80 + p[1].Width);
    EXPECT_EQ(p[2].Top, 0);

    // A long line wraps at word boundaries and continues at the indent.
    p = LayoutLexiconArticle("<blockquote>eins zwei drei vier", 0, FixedLayout(100));
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].Left, 10); // the indent counts from the next line on
    EXPECT_EQ(p[2].Top, 16);
    EXPECT_EQ(p[2].Left, 30);
    // "<br>" starts a new line at the indent.
    p = LayoutLexiconArticle("<blockquote>a<br>b", 0, FixedLayout());
    EXPECT_EQ(p[1].Top, 16);
    EXPECT_EQ(p[1].Left, 30);

    // Unknown tags vanish; an unclosed "<" stays text.
    p = LayoutLexiconArticle("x<blink>y 3<4", 0, FixedLayout());
    std::string text;
    for (const TLexiconPiece& piece : p)
        text += piece.Text;
    EXPECT_EQ(text, "xy 3<4");
}

TEST(LexiconTags, ClickablePieces) {
    std::vector<TLexiconPiece> p =
        LayoutLexiconArticle("<Morse>CQ</Morse> siehe http://www.x.de/a", 0, FixedLayout());
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].Kind, TLexiconPieceKind::Morse);
    EXPECT_EQ(p[0].Colour, clGreen);
    EXPECT_TRUE(p[0].Bold && p[0].Underline);
    EXPECT_EQ(p[3].Kind, TLexiconPieceKind::Web);
    EXPECT_EQ(p[3].Link, "http://www.x.de/a");
    p = LayoutLexiconArticle("<Ton=pfeif>hier</Ton>", 0, FixedLayout());
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].Kind, TLexiconPieceKind::Sound);
    EXPECT_EQ(p[0].Link, "pfeif");
    // A link takes the address token only.
    EXPECT_EQ(LexiconLinkAddress("(http://a.de/x) mehr"), "http://a.de/x)");
    EXPECT_EQ(LexiconLinkAddress("kein Link"), "");
}

TEST(LexiconTags, OnlyPlainSoundNamesInsideTheDataDirectory) {
    const std::string saved = DataDirectory;
    DataDirectory = "/data/";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pfeif", "/data/pfeif.wav"},
        {"Pfeif.WAV", "/data/Pfeif.WAV"},
        {"../etc/passwd", ""},
        {"/etc/passwd", ""},
        {"a\\b", ""},
        {"..", ""},
        {"", ""},
        {"c:x", ""},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(LexiconSoundFile(name), file) << name;
    DataDirectory = saved;
}

class TLexiconFileTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenLexiconFile());
    }
    void TearDown() override {
        while (LexiconFile != nullptr)
            CloseLexiconFile();
        TEngineTest::TearDown();
    }
    void Import(const std::string& text) {
        const std::string path = Dir.Path() + "DORVEL.CSV";
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_GE(ImportLexiconCsv(path), 0);
    }
};

TEST_F(TLexiconFileTest, ImportReplacesTheLexiconAndFindsTerms) {
    Import("Alt;<X>weg;\r\n");
    Import("Dipol;<Antennen>Eine "
           "Antenne;Yagi,GP\r\nYagi;<Antennen>Richtantenne;Dipol\r\nQSL;<Betrieb>Karte;\r\n");
    EXPECT_EQ(LexiconFile->RecordCount(), 3);
    LexiconFile->ReadFind(1, "DIPOL               ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(LexiconArticle(), "Eine Antenne");
    const auto* r = reinterpret_cast<const TLexiconRecord*>(LexiconBuffer);
    EXPECT_EQ(GetShortStr(r->Topic, 30), "Antennen");
    EXPECT_EQ(GetShortStr(r->SeeAlso, 255), "Yagi,GP");
    EXPECT_EQ(SearchLexicon("yag"), (std::vector<std::string>{"Dipol", "Yagi"}));
    EXPECT_EQ(ImportLexiconCsv(Dir.Path() + "missing.csv"), -1);
}

TEST_F(TLexiconFileTest, RelatedTermsSharingMoreWordsComeFirst) {
    // Wanted words of "Dipol": GP, YAGI, DIPOL.
    Import("Dipol;<A>x;Yagi,GP\r\n"
           "Yagi;<A>x;Dipol\r\n"  // term YAGI + list DIPOL: 2
           "Vertikal;<A>x;GP\r\n" // list GP: 1
           "QSL;<B>x;\r\n");      // none
    LexiconFile->ReadFind(1, "DIPOL               ");
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(RelatedLexiconTerms(), (std::vector<std::string>{"Yagi", "Vertikal"}));
    // The article stays current.
    EXPECT_EQ(GetShortStr(reinterpret_cast<const TLexiconRecord*>(LexiconBuffer)->Term, 50), "Dipol");
}

} // namespace
