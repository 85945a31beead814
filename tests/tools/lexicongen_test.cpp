// The lexicon the build supplies (tools/lexicongen): the article source in the tree is read, checked
// and stored through the lexicon's own import, in Windows-1252.
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "refdata/lexicon.h"
#include "tests/support/engine_fixture.h"
#include "tools/lexicongen/lexicongen.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class LexiconGenTest : public TEngineTest {
protected:
    // The stream is a temporary, so it is closed and flushed before the path is returned. Binary
    // mode keeps CR LF and bare LF as given, and a second call in the same test replaces the
    // earlier text.
    std::string Source(const std::string& utf8) const {
        const std::string path = Dir.File("lexikon.txt");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << utf8;
        return path;
    }
};

} // namespace

TEST_F(LexiconGenTest, ArticlesAreStoredInWindows1252AndFoundByTheirTerms) {
    std::string error;
    ASSERT_TRUE(
        GenerateLexicon(Source("QSL;<Q-Gruppen>Ich gebe <b>Empfangsbest\xC3\xA4tigung</b>.;QSL-Karte,QSO\r\n"
                               "\n"
                               "Gr\xC3\xBC\xC3\x9F"
                               "e;<Betriebstechnik>73 und 88.;73\n"),
                        Dir.Path(), error))
        << error;
    ASSERT_TRUE(OpenLexiconFile());
    // Three source lines give two records, because the empty line between the articles is skipped.
    EXPECT_EQ(LexiconFile->RecordCount(), 2);
    LexiconFile->ReadFind(1, PadStr("QSL", 20));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_EQ(LexiconArticle(), "Ich gebe <b>Empfangsbest\xE4tigung</b>.");
    // The stored term is "Gr\xFC\xDFe", so the search must match part of a term and fold case for
    // umlauts too: \xDC has to meet \xFC.
    EXPECT_EQ(SearchLexicon("GR\xDC\xDF"), std::vector<std::string>{"Gr\xFC\xDF"
                                                                    "e"});
    EXPECT_EQ(SearchLexicon("QSO"), std::vector<std::string>{"QSL"}) << "found by its see-also list";
    CloseLexiconFile();
}

TEST_F(LexiconGenTest, BrokenSourceLinesAreRefusedWithTheirLineNumber) {
    // The first three texts break the line form: no group in angle brackets, a semicolon inside
    // the article, an empty term. The fourth shows that terms are compared without regard to case,
    // and that the later line is the one reported.
    struct TCase {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"QSL;Empfangsbest\xC3\xA4tigung;QSO\n", ":1: not term"},
        {"QSL;<Q>Eins; zwei;QSO\n", ":1: not term"},
        {";<Q>ohne Begriff;\n", ":1: not term"},
        {"QSL;<Q>a;\nQRZ;<Q>b;\nqsl;<Q>c;\n", ":3: the term \"qsl\" comes twice"},
        {"QSL;<Q>a \xE2\x86\x92 b;\n", ":1: a character outside Windows-1252"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> lines;
        std::string error;
        EXPECT_FALSE(ReadLexiconSource(Source(c.Text), lines, error)) << c.Text;
        // The message is searched for the fragment, so whatever stands before the line number may
        // vary with the temporary path.
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << " gave " << error;
    }
}

TEST_F(LexiconGenTest, TheSuppliedSourceIsWhole) {
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(ReadLexiconSource(QV_LEXICON_SOURCE, lines, error)) << error;
    EXPECT_GT(lines.size(), 250u);
}
