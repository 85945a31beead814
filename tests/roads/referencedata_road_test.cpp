// Roads through the reference data a fresh installation brings: the data directory laid out as
// run.sh lays it (the hand-written defaults, then the files this build generated), the program
// started on it, and the operator's way to the country information, the US-state list and the DOK
// list's import.
#include "datafiles/catalogreference.h"
#include "engine/dbfile.h"
#include "engine/opstring.h"
#include "entry/logeingabe.h"
#include "refdata/dateneditor.h"
#include "refdata/dokedit.h"
#include "refdata/dokimport.h"
#include "refdata/usstates.h"
#include "refdata/listimportrun.h"
#include "tests/roads/entry_road_fixture.h"
#include "tests/roads/installation.h"
#include "tests/roads/killed_child.h"

#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {


class TReferenceDataRoadTest : public TEntryRoadFixture {
protected:
    void SetUp() override {
        LayOutInstallation(Dir.Path());
        TEntryRoadFixture::SetUp();
    }

    // Extras, "Dateneditoren", the DOK page's "Einlesen": work runs in the shown import dialog, which
    // it closes. False when the dialog was not reached.
    bool InDokListImport(const std::function<void(TDOKDateiEinlesen&)>& work) {
        bool ran = false;
        Click(Main->MenueExtras);
        Responder.AnswerModal(mrOk, [&] {
            TDateneditor* editor = TDateneditor::Active;
            ASSERT_NE(editor, nullptr);
            editor->Show();
            Click(*editor->MenuLabels[DePageDok]);
            ASSERT_EQ(editor->ActivePage(), DePageDok);
            TButton* read = editor->Button(DePageDok, "Einlesen");
            ASSERT_NE(read, nullptr);
            Responder.AnswerModal(mrOk, [&] {
                ASSERT_NE(TDOKDateiEinlesen::Active, nullptr);
                TDOKDateiEinlesen& d = *TDOKDateiEinlesen::Active;
                d.Show();
                QApplication::processEvents();
                work(d);
                ran = true;
                Click(d.btnBeenden);
            });
            Click(*read);
        });
        Click(Main->menueExtrasDateneditoren);
        return ran;
    }

    // The file chosen through "Datei auswählen"; with choose, also the comma format and DL.
    void ChooseDokList(TDOKDateiEinlesen& d, const std::string& file, bool choose) {
        Responder.AnswerFile(file);
        Click(d.btnDatei);
        if (!choose) return;
        QRadioButton* comma =
            ChildWithText<QRadioButton>(d.Handle(), "mit Komma getrennt (Bsp: Nummer,Bezeichnung)");
        ASSERT_NE(comma, nullptr);
        QTest::mouseClick(comma, Qt::LeftButton, Qt::NoModifier, QPoint(6, comma->height() / 2));
        const std::vector<std::string> dxccs = d.eDXCC.Items();
        int dl = -1;
        for (size_t i = 0; i < dxccs.size(); ++i)
            if (TrimBlanks(dxccs[i].substr(0, 10)) == "DL") dl = static_cast<int>(i);
        ASSERT_GE(dl, 0);
        PickFromList(d.eDXCC, dl);
    }

    // The numbers the DOK table holds, read while the program does not run.
    std::vector<std::string> DokNumbers() {
        std::vector<std::string> numbers;
        Prepare([&] {
            ASSERT_TRUE(OpenDokFile());
            for (DokFile->ReadFirst(1); DbShellStatus == 0; DokFile->ReadNext(1))
                numbers.push_back(GetShortStr(DokBuffer + AreaNumberOffset, 10));
            CloseDokFile();
        });
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // The name the DOK table holds for a DL DOK, read while the program does not run.
    std::string DokName(const std::string& number) {
        std::string name = "(none)";
        Prepare([&] {
            ASSERT_TRUE(OpenDokFile());
            DokFile->ReadFind(3, PadStr("DL", 6) + PadStr(number, 8));
            if (DbShellStatus == 0) name = GetShortStr(DokBuffer + AreaNameOffset, 255);
            DbShellStatus = 0;
            CloseDokFile();
        });
        return name;
    }

    // The texts of a window's labels.
    static std::set<std::string> LabelTexts(QWidget* window) {
        std::set<std::string> texts;
        for (QLabel* label : window->findChildren<QLabel*>())
            texts.insert(label->text().toLatin1().toStdString());
        return texts;
    }
};

TEST_F(TReferenceDataRoadTest, CountryInformationOpensForDlWithGermanysData) {
#if !defined(QV_GENERATES_countryinfodata) || !defined(QV_GENERATES_prefixtable)
    GTEST_SKIP() << "world-countries or the country files are not installed";
#endif
    StartProgram();
    std::set<std::string> shown;
    bool opened = false;
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "DL1ABC");
        Key(w.ecall, Qt::Key_Tab);
        ASSERT_TRUE(w.btnLELandinfo2.Enabled()) << "the entry found no country information for DL";
        Responder.AnswerModal(mrCancel, [&] {
            QWidget* window = WindowTitled("Landinfo");
            ASSERT_NE(window, nullptr);
            opened = true;
            shown = LabelTexts(window);
        });
        Click(w.btnLELandinfo2);
    });
    ASSERT_TRUE(opened);
    for (const char* text :
         {"Hauptstadt: Berlin", "Sprache: German", "Ortszeit=UTC+1", "CQ: 14", "ITU: 28", "Kont.: EU"})
        EXPECT_EQ(shown.count(text), 1u) << text;
    EXPECT_TRUE(ReadBackLogbook().empty());
}

TEST_F(TReferenceDataRoadTest, UsStatePickerListsTheFiftyStatesAndDc) {
#ifndef QV_GENERATES_usstatedata
    GTEST_SKIP() << "us-atlas is not installed";
#endif
    StartProgram();
    std::set<std::string> codes;
    std::string picked;
    WalkEntry([&](TLogEingabeZX& w) {
        Type(w.ecall, "W1AW");
        Key(w.ecall, Qt::Key_Tab);
        ASSERT_TRUE(w.btnHolestate.Visible());
        Responder.AnswerModal(mrOk, [&] {
            QWidget* window = WindowTitled("US States");
            ASSERT_NE(window, nullptr);
            window->show();
            QApplication::processEvents();
            TUSStates* editor = TUSStates::Active;
            ASSERT_NE(editor, nullptr);
            TStringGrid& grid = editor->Brow.Grid;
            // Page by page through the list, as the operator scrolls it.
            int dcRow = -1;
            for (int page = 0; page < 30; ++page) {
                for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
                    const std::string code = TrimWhite(grid.Cells(0, row));
                    if (code.size() == 2) codes.insert(code);
                    if (code == "DC") dcRow = row;
                }
                if (dcRow >= 0 && codes.size() >= 51) break;
                Key(grid, Qt::Key_PageDown);
            }
            Key(grid, Qt::Key_Home, Qt::ControlModifier);
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
                if (TrimWhite(grid.Cells(0, row)) == "DC") dcRow = row;
            std::string rows;
            for (int row = 0; row < grid.RowCount(); ++row)
                for (int col = 0; col < grid.ColCount(); ++col)
                    rows += "[" + grid.Cells(col, row) + "]" + (col + 1 == grid.ColCount() ? "\n" : "");
            ASSERT_GE(dcRow, 0) << rows;
            ClickCell(grid, 0, dcRow);
            Click(editor->btnEnde);
        });
        Click(w.btnHolestate);
        picked = w.estate.Text();
    });
    EXPECT_EQ(codes.size(), 51u);
    for (const char* code : {"AK", "AL", "CA", "DC", "HI", "NY", "TX", "WY"})
        EXPECT_EQ(codes.count(code), 1u) << code;
    EXPECT_EQ(picked, "DC");
    EXPECT_TRUE(ReadBackLogbook().empty());
}

// The DOK list's "Einlesen" in the data editors: a file that is no DOK list (a logbook's ADIF export)
// is refused whole with a message, the list staying as it was; in a DOK list, lines that are no DOK
// line are counted as refused and stored nowhere.
TEST_F(TReferenceDataRoadTest, DokListImportRefusesWhatIsNoDokList) {
#if !defined(QV_GENERATES_prefixtable)
    GTEST_SKIP() << "the prefix table with its DXCC list is not installed";
#endif
    std::string adif = "Generated by a logger\r\n<ADIF_VER:5>3.1.4 <EOH>\r\n";
    for (int i = 0; i < 40; ++i)
        adif += "<CALL:5>UA1A" + std::string(1, static_cast<char>('A' + i % 26)) +
                " <QSO_DATE:8>20240101 <TIME_ON:4>1200 <BAND:3>20m <EOR>\r\n";
    WriteFile("export.adi", adif);
    WriteFile("doks.txt", "Z98,Testdistrikt\r\n<CALL:5>UA1AA <EOR>\r\ngenerated by a logger\r\n"
                          "Z99,Zweiter Testdistrikt\r\n");
    const std::string adifFile = Dir.File("export.adi"), listFile = Dir.File("doks.txt");
    const std::vector<std::string> before = DokNumbers();
    StartProgram();
    std::string refusal;
    const bool ran = InDokListImport([&](TDOKDateiEinlesen& d) {
        ChooseDokList(d, adifFile, true);
        Responder.AnswerButton("OK");
        Click(d.btnEinlesen);
        ASSERT_FALSE(Responder.Texts().empty());
        refusal = Responder.Texts().back();
        EXPECT_EQ(d.LastResult.Added + d.LastResult.Changed + d.LastResult.Unchanged, 0);

        ChooseDokList(d, listFile, false);
        Click(d.btnEinlesen);
        EXPECT_EQ(d.LastResult.Added, 2);
        EXPECT_EQ(d.LastResult.Refused, 2);
        EXPECT_NE(d.lErgebnis.Caption().find("abgelehnt: 2"), std::string::npos) << d.lErgebnis.Caption();
    });
    ASSERT_TRUE(ran) << "the DOK list import was not reached";
    EXPECT_EQ(refusal, "Die Datei enth\xE4lt keine Zeile einer DOK- oder LDK-Liste (Nummer,Bezeichnung). "
                       "Es wurde nichts eingelesen.");
    EndProgram();
    std::vector<std::string> expected = before;
    expected.push_back("Z98");
    expected.push_back("Z99");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DokNumbers(), expected);
}

// A DOK list as lists are published: a header line, the DOKs, a stray word at the end. "Einlesen" on
// the DOK page adds the DOKs alone; the header and the word are counted as refused.
TEST_F(TReferenceDataRoadTest, DokListImportTakesOnlyTheDoksOfAListWithHeaderAndStrayWords) {
#if !defined(QV_GENERATES_prefixtable)
    GTEST_SKIP() << "the prefix table with its DXCC list is not installed";
#endif
    WriteFile("doks.csv", "DOK,Ortsverband\r\nZ98,Testdistrikt\r\nZ99,Zweiter Testdistrikt\r\nGenerated\r\n");
    std::vector<std::string> expected = DokNumbers();
    StartProgram();
    const bool ran = InDokListImport([&](TDOKDateiEinlesen& d) {
        ChooseDokList(d, Dir.File("doks.csv"), true);
        Click(d.btnEinlesen);
        EXPECT_EQ(d.LastResult.Added, 2);
        EXPECT_EQ(d.LastResult.Refused, 2);
        EXPECT_NE(d.lErgebnis.Caption().find("abgelehnt: 2"), std::string::npos) << d.lErgebnis.Caption();
    });
    ASSERT_TRUE(ran) << "the DOK list import was not reached";
    EndProgram();
    expected.push_back("Z98");
    expected.push_back("Z99");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DokNumbers(), expected);
}

} // namespace

// A DOK list saved by today's editors, in UTF-8: "Einlesen" on the DOK page stores the names as the
// list writes them, umlauts and all, not their UTF-8 bytes read one by one.
TEST_F(TReferenceDataRoadTest, DokListImportReadsAUtf8ListAsUtf8) {
#if !defined(QV_GENERATES_prefixtable)
    GTEST_SKIP() << "the prefix table with its DXCC list is not installed";
#endif
    WriteFile("doks-utf8.csv", "Z97,K\xC3\xB6ln-S\xC3\xBC"
                               "d\r\nZ98,D\xC3\xBCsseldorf,Stra\xC3\x9F"
                               "e\r\n");
    StartProgram();
    const bool ran = InDokListImport([&](TDOKDateiEinlesen& d) {
        ChooseDokList(d, Dir.File("doks-utf8.csv"), true);
        Click(d.btnEinlesen);
        EXPECT_EQ(d.LastResult.Added, 2);
    });
    ASSERT_TRUE(ran) << "the DOK list import was not reached";
    EndProgram();
    EXPECT_EQ(DokName("Z97"), "K\xF6ln-S\xFC"
                              "d");
    EXPECT_EQ(DokName("Z98"), "D\xFCsseldorf");
}

namespace {

// A DOK list long enough that a kill meets its import in the middle.
constexpr int LongListLines = 40000;

class TDokImportChild : public TKilledRoadChild<TReferenceDataRoadTest> {};

} // namespace

TEST_F(TDokImportChild, DISABLED_ImportsALongDokListUntilKilled) {
    StartProgram();
    InDokListImport([&](TDOKDateiEinlesen& d) {
        ChooseDokList(d, DataDirectory + "lang.csv", true);
        Click(d.btnEinlesen);
    });
}

// The DOK list import killed in the middle: the next start puts the DOK table back as it was before
// the import and says so; the next import's copy is that earlier table, never the mixed one.
TEST_F(TReferenceDataRoadTest, AKilledDokListImportIsPutBackAtTheNextStart) {
#if !defined(QV_GENERATES_prefixtable)
    GTEST_SKIP() << "the prefix table with its DXCC list is not installed";
#endif
    std::string list;
    for (int i = 0; i < LongListLines; ++i)
        list += "Z" + std::to_string(10000 + i) + ",Distrikt " + std::to_string(i) + "\r\n";
    WriteFile("lang.csv", list);
    // The DOKs the table held before.
    Prepare([&] {
        ASSERT_TRUE(OpenDokFile());
        for (const char* number : {"P01", "P02", "P03"}) {
            DokFile->ClearRecord();
            PutShortStr(DokBuffer + AreaNumberOffset, 10, number);
            PutShortStr(DokBuffer + AreaNameOffset, 255, "Bonn");
            PutShortStr(DokBuffer + AreaDxccOffset, 6, "DL");
            DokFile->AddRecord();
            ASSERT_EQ(DbShellStatus, 0);
        }
        CloseDokFile();
    });
    const std::vector<std::string> before = DokNumbers();
    ASSERT_EQ(before.size(), 3u);

    const std::string mark = Dir.File("QV3DOK.IMP");
    auto marked = std::chrono::steady_clock::time_point{};
    ASSERT_TRUE(RunRoadChildUntil(Dir.Path(), "TDokImportChild.DISABLED_ImportsALongDokListUntilKilled", [&] {
        if (!std::filesystem::exists(mark)) return false;
        if (marked == std::chrono::steady_clock::time_point{}) marked = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - marked > std::chrono::milliseconds(500);
    })) << "the import ended before it could be killed";
    ASSERT_TRUE(std::filesystem::exists(mark));
    const size_t cut = DokNumbers().size();
    EXPECT_GT(cut, before.size()) << "the kill came before the import wrote";
    EXPECT_LT(cut, before.size() + LongListLines) << "the kill came after the import's end";

    // The next start.
    Responder.AnswerButton("OK");
    StartProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
    QApplication::processEvents();
    EXPECT_TRUE(Responder.AllAnswered());
    const std::vector<std::string> texts = Responder.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("Das Einlesen von " + Dir.File("lang.csv") + " in QV3DOK wurde nicht beendet."),
              std::string::npos)
        << texts[0];
    EXPECT_NE(texts[0].find("QV3DOK ist wieder so wie vor dem Einlesen"), std::string::npos) << texts[0];
    EndProgram();
    EXPECT_FALSE(std::filesystem::exists(mark));
    EXPECT_EQ(DokNumbers(), before) << "the table is the one before the cut import";

    // The next import copies that table: the copy holds none of the cut import's DOKs.
    WriteFile("kurz.csv", "Z98,Testdistrikt\r\n");
    StartProgram();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main->UnfinishedWorkChecked; }, 20000));
    const bool ran = InDokListImport([&](TDOKDateiEinlesen& d) {
        ChooseDokList(d, Dir.File("kurz.csv"), true);
        Click(d.btnEinlesen);
        EXPECT_EQ(d.LastResult.Added, 1);
    });
    ASSERT_TRUE(ran);
    EndProgram();
    std::ifstream in(Dir.File("QV3DOK.DA0"), std::ios::binary);
    const std::string copy{std::istreambuf_iterator<char>(in), {}};
    EXPECT_FALSE(copy.empty());
    EXPECT_EQ(copy.find("Distrikt 1"), std::string::npos) << "the copy holds the cut import's DOKs";
    std::vector<std::string> expected = before;
    expected.push_back("Z98");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DokNumbers(), expected);
}
