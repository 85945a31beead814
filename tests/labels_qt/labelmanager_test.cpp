// The label sheet editor, the card format chooser, the label manager and the label assistant: the
// format keys handed back, the pitch rules, own formats saved and refused, the design records
// copied, changed, deleted and converted, and the two assistant steps.
#include "tests/datafiles/logbuch_fixture.h"
#include "tests/labels/label_file_fixture.h"
#include "tests/labels/label_test_objects.h"

#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/numkeys.h"
#include "engine/opstring.h"
#include "labels/auswlabl.h"
#include "labels/etwin.h"
#include "labels/kartwin.h"
#include "labels/kdplatzhalter.h"
#include "labels/labelobjects.h"
#include "labels/labelprintopt.h"
#include "labels/lablass1.h"
#include "labels/lablass2.h"
#include "labels/lablproc.h"
#include "labels/labellayout.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the sheet editor, card chooser, design manager and assistant against records written
// straight to the database files, mostly by calling the click handlers directly. Modal windows and
// questions take their answers from Responder, which must be queued in the order they will be
// raised and before the call that raises them. File access reports through the global
// DbShellStatus and leaves the record in a shared buffer, so status and buffer have to be read
// before the next access.
TLabelSheetRec SheetRec(const std::string& brand, const std::string& name, double w, double h, int columns,
                        int rows) {
    TLabelSheetRec s;
    // AddSheet copies the whole struct bytewise into the record, so fields not set below must be
    // zero and not stack garbage.
    std::memset(&s, 0, sizeof s);
    s.Marke.Set(brand);
    s.Name.Set(name);
    s.Breite = w;
    s.Hoehe = h;
    // The columns go into AnzZeile and the rows into AnzSpalte. The pitch tests rely on this:
    // AnzZeile = 1 locks the horizontal pitch, AnzSpalte = 1 the vertical one.
    s.AnzZeile = static_cast<uint8_t>(columns);
    s.AnzSpalte = static_cast<uint8_t>(rows);
    s.LinkerRand = 0.5;
    s.ObererRand = 1;
    // The pitch equals the label size, so neighbouring labels touch. This is also the smallest
    // pitch the editor accepts.
    s.HorizAbstand = w;
    s.VertAbstand = h;
    s.FormatBlatt = 2;
    return s;
}

// Looks up a tree node by the trimmed text of its root and, if given, of its child. Only the first
// 20 characters of a child's text are compared, so text after that does not matter, and a longer
// name can never match. Returns the root itself for an empty child and null when nothing fits.
TTreeNode* Node(TTreeView& tree, const std::string& root, const std::string& child = "") {
    for (TTreeNode* r : tree.Roots()) {
        if (TrimWhite(r->Text()) != root) continue;
        if (child.empty()) return r;
        for (TTreeNode* c : r->Children())
            if (TrimWhite(c->Text().substr(0, std::min<std::size_t>(20, c->Text().size()))) == child)
                return c;
    }
    return nullptr;
}

// Starts from 0 and ignores the result of GetValue, so a field that delivers nothing reads as 0.
double Value(TkdEdit& edit) {
    double v = 0;
    edit.GetValue(v);
    return v;
}

// The helpers write and read the files without the windows under test, so a result can be checked
// independently of them. A failed ASSERT inside a helper leaves only that helper; the test goes
// on.
class LabelWindowsTest : public TLabelFileFixture<TLogbookTest, true> {
protected:

    // The buffer must be the one belonging to the file, because AddRecord takes no data and stores
    // what the buffer holds. ClearRecord has to come before the copy, or it would wipe the sheet
    // again.
    static void AddSheet(TDbFile* file, uint8_t* buffer, const TLabelSheetRec& sheet) {
        file->ClearRecord();
        std::memcpy(buffer, &sheet, sizeof sheet);
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Fills the card fields in place through a cast of the file's buffer. Clearing first keeps
    // values of the previously read card out of the fields not set here.
    static void AddCard(TDbFile* file, uint8_t* buffer, const std::string& brand, const std::string& name,
                        double w, double h) {
        file->ClearRecord();
        TCardFormatRec& c = *reinterpret_cast<TCardFormatRec*>(buffer);
        c.Marke.Set(brand);
        c.Name.Set(name);
        c.Breite = w;
        c.Hoehe = h;
        file->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Returns a copy, which later reads cannot change. If the sheet is not found the copy stays
    // all zero, so a check on its name or width fails instead of seeing the record read before.
    static TLabelSheetRec OwnSheet(const std::string& name) {
        TLabelSheetRec s;
        std::memset(&s, 0, sizeof s);
        OwnLabelSheetFile->ReadFind(1, FormatKey("Eigene", name));
        if (DbShellStatus == 0) std::memcpy(&s, OwnLabelSheetBuffer, sizeof s);
        return s;
    }
    // A design record; format "QUORVANTE3" unless given.
    static void AddDesign(const std::string& group, const std::string& name, int32_t sequence,
                          const std::string& sheetKey = "", const std::string& format = "QUORVANTE3",
                          int32_t note = 0) {
        LabelFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        rec.Category.Set(group);
        rec.Name.Set(name);
        rec.Sequence = sequence;
        rec.SheetKey.Set(sheetKey);
        rec.SettingsRecord = note;
        // The format name lies at byte 2206 of the record and is written by offset. The limit of
        // 10 characters is just enough for "QUORVANTE3".
        PutShortStr(CurrentLabelRecord + 2206, 10, format);
        // The record has a variable length, which must be set before AddRecord. Just the fixed
        // length is stored, so the design has no objects yet.
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Category, name and sequence of every record in key order.
    static std::vector<std::string> Records() {
        // Walks index 1 until a read fails, so it returns with DbShellStatus not 0 and with the
        // current record changed. Call Find again before using CurrentLabelRecord afterwards.
        std::vector<std::string> keys;
        for (LabelFile->ReadFirst(1); DbShellStatus == 0; LabelFile->ReadNext(1)) {
            const TLabelLayoutRec& r = LayoutRec(CurrentLabelRecord);
            keys.push_back(r.Category.Get() + "/" + r.Name.Get() + "/" + std::to_string(r.Sequence) + "/" +
                           r.SheetKey.Get());
        }
        return keys;
    }
    // Looks for the record with sequence 0 only; further records of a design need their own
    // ReadFind. On success the record is left in CurrentLabelRecord, where the tests read it.
    static bool Find(const std::string& group, const std::string& name) {
        LabelFile->ReadFind(1, LabelLayoutKey(group, name, 0));
        return DbShellStatus == 0;
    }
    // One standard sheet and one own sheet, in separate files. Their widths 6.35 and 7.0 differ,
    // so a test can tell which record was shown or overwritten.
    void StandardSheets() {
        AddSheet(LabelSheetFile, LabelSheetBuffer, SheetRec("Avery", "L7160", 6.35, 3.81, 3, 7));
        AddSheet(OwnLabelSheetFile, OwnLabelSheetBuffer, SheetRec("Eigene", "Mein", 7.0, 3.6, 3, 8));
    }
};

// ---- the sheet editor ----

TEST_F(LabelWindowsTest, ChoosingAnOwnSheetGivesItsPaddedKey) {
    StandardSheets();
    // The lambda runs while ChooseLabelSheet shows its window. The question raised by btnOKClick
    // inside it takes the next queued answer, so the button answer must follow this one.
    Responder.AnswerModal(mrOk, [] {
        TEtikettenWin* w = TEtikettenWin::Active;
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->eMarken.Roots().size(), 2u);
        EXPECT_EQ(w->eMarken.Roots()[0]->Text(), "Avery");
        EXPECT_EQ(w->eMarken.Roots()[1]->Text(), "Eigene");
        w->eMarken.Select(Node(w->eMarken, "Eigene", "Mein"));
        EXPECT_TRUE(w->eName.Enabled()) << "an own sheet can be changed";
        EXPECT_DOUBLE_EQ(Value(w->eBreite), 7.0);
        w->btnOKClick(nullptr);
    });
    Responder.AnswerButton("&Nein"); // "Änderungen speichern?": the own sheet's save is enabled
    std::string key;
    ASSERT_TRUE(ChooseLabelSheet(key, 30));
    // The brand is padded to 10 characters and the name to 20: "Eigene" plus 4 blanks, then "Mein"
    // plus 16 blanks, makes the 30 asked for.
    EXPECT_EQ(key, "Eigene    Mein                ");
    EXPECT_EQ(key.size(), 30u);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"\xC4nderungen speichern?"});

    Responder.AnswerModal(mrCancel);
    // A value no sheet can give, to show that cancel does not touch the caller's key.
    key = "before";
    EXPECT_FALSE(ChooseLabelSheet(key, 30));
    EXPECT_EQ(key, "before");
}

TEST_F(LabelWindowsTest, PitchFieldsFollowTheCounts) {
    StandardSheets();
    TEtikettenWin w;
    w.eMarken.Select(Node(w.eMarken, "Avery", "L7160"));
    EXPECT_FALSE(w.eName.Enabled()) << "a standard sheet is only shown";
    EXPECT_TRUE(w.btnOK.Enabled());
    EXPECT_FALSE(w.btnUebernahme.Enabled());
    w.eMarken.Select(Node(w.eMarken, "Eigene", "Mein"));
    ASSERT_TRUE(w.eAnzZeile.Enabled());

    // Two columns still need a pitch, so the field stays open. The 8.00 entered next differs from
    // the width of 7.0, so the later fall back to the width is visible.
    w.eAnzZeile.SetText("2");
    EXPECT_TRUE(w.eHorizAbstand.Enabled());
    w.eHorizAbstand.SetText("8.00");
    w.eAnzZeile.SetText("1");
    EXPECT_FALSE(w.eHorizAbstand.Enabled());
    EXPECT_DOUBLE_EQ(Value(w.eHorizAbstand), 7.0) << "one column: the pitch is the width";

    // A vertical pitch below the height is raised on leaving the field.
    w.eVertAbstand.SetText("2.00");
    // No focus moves in this test, so the exit handler is called by hand, after checking that one
    // is set.
    ASSERT_TRUE(w.eVertAbstand.OnExit);
    w.eVertAbstand.OnExit(&w.eVertAbstand);
    EXPECT_DOUBLE_EQ(Value(w.eVertAbstand), 3.6);
    w.eAnzSpalte.SetText("1");
    EXPECT_FALSE(w.eVertAbstand.Enabled());
}

TEST(SheetFields, NormalisingTable) {
    struct TCase {
        uint8_t Columns, Rows;
        int Format;
        double HorizIn, VertIn;
        double HorizOut, VertOut, ContinuousOut;
        bool HorizEnabled, VertEnabled;
    } cases[] = {
        {2, 5, 2, 8.0, 4.0, 8.0, 4.0, 0, true, true},    // pitches above the label stay
        {2, 5, 2, 5.0, 2.0, 6.4, 3.6, 0, true, true},    // below it: raised
        {1, 5, 2, 8.0, 4.0, 6.4, 4.0, 0, false, true},   // one column: width
        {2, 1, 2, 8.0, 4.0, 8.0, 3.6, 0, true, false},   // one row: height
        {0, 3, 9, 8.0, 4.0, 8.0, 4.0, 7.4, true, true},  // continuous, no count: one column
        {3, 3, 9, 7.0, 4.0, 7.0, 4.0, 21.4, true, true}, // continuous: B + 2 x pitch + 2 x margin
    };
    for (const TCase& c : cases) {
        TSheetFields f;
        f.Breite = 6.4;
        f.Hoehe = 3.6;
        f.LinkerRand = 0.5;
        f.AnzZeile = c.Columns;
        f.AnzSpalte = c.Rows;
        f.FormatBlatt = c.Format;
        f.HorizAbstand = c.HorizIn;
        f.VertAbstand = c.VertIn;
        const TPitchEnable e = NormaliseSheetFields(f, true, true);
        SCOPED_TRACE(std::to_string(c.Columns) + "x" + std::to_string(c.Rows));
        EXPECT_DOUBLE_EQ(f.HorizAbstand, c.HorizOut);
        EXPECT_DOUBLE_EQ(f.VertAbstand, c.VertOut);
        // The width is a sum of doubles, so it is compared with a tolerance, unlike the pitches,
        // which are taken over unchanged.
        EXPECT_NEAR(f.ContinuousWidth, c.ContinuousOut, 1e-9);
        EXPECT_EQ(e.Horiz, c.HorizEnabled);
        EXPECT_EQ(e.Vert, c.VertEnabled);
    }
}

TEST_F(LabelWindowsTest, DerivedStandardSheetBecomesAnOwnSheet) {
    StandardSheets();
    TEtikettenWin w;
    w.eMarken.Select(Node(w.eMarken, "Avery", "L7160"));
    // Unlocks the fields of the standard sheet; before this call they only show its values.
    w.btnaendernformatClick(nullptr);
    EXPECT_TRUE(w.eName.Enabled());
    w.eName.SetText("Abgeleitet");
    w.eBreite.SetText("6.00");
    Responder.AnswerButton("&Ja");
    w.btnUebernahmeClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Abgeleitet als neues Etikettenblatt speichern?");
    const TLabelSheetRec own = OwnSheet("Abgeleitet");
    EXPECT_EQ(own.Marke.Get(), "Eigene");
    EXPECT_DOUBLE_EQ(own.Breite, 6.0);
    // The column count was not edited and is carried over from L7160.
    EXPECT_EQ(own.AnzZeile, 3);
    LabelSheetFile->ReadFind(1, FormatKey("Avery", "L7160"));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_DOUBLE_EQ(reinterpret_cast<TLabelSheetRec*>(LabelSheetBuffer)->Breite, 6.35)
        << "standard unchanged";
    ASSERT_NE(w.eMarken.Selected(), nullptr);
    EXPECT_EQ(w.eMarken.Selected()->Text(), "Abgeleitet");
    EXPECT_EQ(w.eMarken.Selected()->Parent()->Text(), "Eigene");
    EXPECT_FALSE(w.EditPending);

    // A name the own sheets have already.
    w.eMarken.Select(Node(w.eMarken, "Avery", "L7160"));
    w.btnaendernformatClick(nullptr);
    w.eName.SetText("Mein");
    // Two answers in the order of the dialogs: Yes to saving under the new name, then OK on the
    // refusal.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    w.btnUebernahmeClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Etikettenblatt bereits vorhanden!");
    // Still the 7.0 of the stored sheet; an overwrite would have left the 6.35 of L7160.
    EXPECT_DOUBLE_EQ(OwnSheet("Mein").Breite, 7.0);
}

TEST_F(LabelWindowsTest, NoToTheNewNameNeverRewritesAnotherOwnSheet) {
    StandardSheets();
    TEtikettenWin w;
    // The own sheet was shown last, then a standard one is changed and saved under a new name.
    w.eMarken.Select(Node(w.eMarken, "Eigene", "Mein"));
    // The order of the two selections matters: with "Mein" shown before, a save that went to the
    // last own record would hit it. The checks of name, width and record count below would reveal
    // that.
    w.eMarken.Select(Node(w.eMarken, "Avery", "L7160"));
    w.btnaendernformatClick(nullptr);
    w.eName.SetText("Anders");
    Responder.AnswerButton("&Nein");
    Responder.AnswerButton("OK");
    w.btnUebernahmeClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Fehler beim Speichern des Etikettenblattes!");
    const TLabelSheetRec mein = OwnSheet("Mein");
    EXPECT_EQ(mein.Name.Get(), "Mein");
    EXPECT_DOUBLE_EQ(mein.Breite, 7.0);
    EXPECT_EQ(OwnLabelSheetFile->RecordCount(), 1);

    // The own sheet shown and changed in place: rewritten without a question.
    w.eMarken.Select(Node(w.eMarken, "Eigene", "Mein"));
    w.eBreite.SetText("7.50");
    w.btnUebernahmeClick(nullptr);
    EXPECT_DOUBLE_EQ(OwnSheet("Mein").Breite, 7.5);
    EXPECT_EQ(OwnSheet("Mein").Marke.Get(), "Eigene");
}

TEST_F(LabelWindowsTest, CloseUpShowsDimensionsAndRoundedLabels) {
    TSheetFields f;
    f.Breite = 6.0;
    f.Hoehe = 4.0;
    f.LinkerRand = 1.0;
    f.ObererRand = 1.0;
    f.HorizAbstand = 6.5;
    f.VertAbstand = 4.5;
    f.AnzZeile = 2;
    f.AnzSpalte = 3;
    f.FormatBlatt = 2;
    QImage image(264, 250, QImage::Format_RGB32);
    image.fill(Qt::gray);
    std::vector<TCloseUpText> texts;
    {
        // The block ends the canvas before the pixels are read and before another canvas is opened
        // on the same image.
        TCanvas canvas(&image);
        texts = PaintSheetCloseUp(canvas, f, 264, 250, RGB(255, 255, 208));
    }
    std::vector<std::string> shown;
    for (const TCloseUpText& t : texts)
        shown.push_back(t.Text);
    EXPECT_EQ(shown, (std::vector<std::string>{" Breite ", "H\xF6he ", " Oberer Rand ", " Linker Rand "}));
    // s = min(0.5 x 250 / 5, 0.5 x 264 / 7) = 18.857; the first label is centred at (132, 150).
    const int x0 = 132 - 57, y0 = 150 - 38;
    // At scale 18.857 the 6 x 4 label measures about 113 x 75 pixels. Half of that, 57 and 38,
    // taken from the centre gives the corner (75, 112).
    const QColor corner = image.pixelColor(x0, y0);
    EXPECT_NE(corner, QColor(Qt::white)) << "a rounded corner (10 pixels) leaves the corner itself";
    EXPECT_EQ(image.pixelColor(x0 + 20, y0 + 30), QColor(Qt::white)) << "the label is white";
    // The left margin of 1.0 is about 19 pixels wide here, so 5 pixels left of the label is still
    // paper.
    EXPECT_EQ(image.pixelColor(x0 - 5, y0 + 30), QColor(255, 255, 208)) << "the paper in the frame colour";

    // Language 2 gives the English texts in the same order as the German ones: width first, left
    // margin last.
    ProgLanguage = 2;
    {
        TCanvas canvas(&image);
        texts = PaintSheetCloseUp(canvas, f, 264, 250, RGB(255, 255, 208));
    }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].Text, " width ");
    EXPECT_EQ(texts[3].Text, " left margin ");
    // A label without height has no close-up: the function returns no texts at all.
    f.Hoehe = 0;
    TCanvas canvas(&image);
    EXPECT_TRUE(PaintSheetCloseUp(canvas, f, 264, 250, clWhite).empty());
}

// ---- the card chooser ----

TEST_F(LabelWindowsTest, CardPreviewAndStandardCardsLocked) {
    AddCard(CardFormatFile, CardFormatBuffer, "QSL", "Standard", 14, 9);
    TKartenWin w;
    ASSERT_EQ(w.BlattUntergrund.Width(), 241);
    ASSERT_EQ(w.BlattUntergrund.Height(), 161);
    w.Marken.Select(Node(w.Marken, "QSL", "Standard"));
    // The preview keeps the proportions of the 14 x 9 card inside the 241 x 161 background: 217 x
    // 9 / 14 is 139.5, and the box is 139 high.
    EXPECT_EQ(w.BlattBox.Width(), 217);
    EXPECT_EQ(w.BlattBox.Height(), 139);
    EXPECT_EQ(w.Blatt.Width(), 219);
    EXPECT_FALSE(w.eHoehe.Enabled()) << "a standard card cannot be changed";
    EXPECT_TRUE(w.btnOK.Enabled());
    w.btnOKClick(nullptr);
    EXPECT_EQ(w.ResultKey, "QSL       Standard            ");
    // Nothing was changed, so OK returns the key without asking about saving.
    EXPECT_TRUE(Responder.Texts().empty());
}

TEST_F(LabelWindowsTest, OwnCardChangedRenamedOrAdded) {
    AddCard(OwnCardFormatFile, OwnCardFormatBuffer, "Eigene", "Meine", 14, 9);
    TKartenWin w;
    w.Marken.Select(Node(w.Marken, "Eigene", "Meine"));
    ASSERT_TRUE(w.eHoehe.Enabled());
    // Only the height changed: one question, the card rewritten.
    w.eHoehe.SetText("10.00");
    char key = '0';
    // SetText involves no keystroke, so the key handler is called by hand to stand in for typing.
    w.eNameKeyPress(&w.eHoehe, key);
    Responder.AnswerButton("&Ja");
    w.btnOKClick(nullptr);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"\xC4nderungen speichern?"});
    OwnCardFormatFile->ReadFind(1, FormatKey("Eigene", "Meine"));
    ASSERT_EQ(DbShellStatus, 0);
    EXPECT_DOUBLE_EQ(reinterpret_cast<TCardFormatRec*>(OwnCardFormatBuffer)->Hoehe, 10.0);
    EXPECT_EQ(w.ModalResult(), mrOk);

    // Renamed, "No" to the new card: the same record takes the name.
    w.SetModalResult(0);
    w.Marken.Select(Node(w.Marken, "Eigene", "Meine"));
    w.eName.SetText("Umbenannt");
    w.eNameKeyPress(&w.eName, key);
    // A changed name raises two questions: whether to save, and whether to save as a new card. No
    // to the second one renames the record, so the count stays at 1.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Nein");
    w.btnOKClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Umbenannt als neue Karte speichern?");
    EXPECT_EQ(OwnCardFormatFile->RecordCount(), 1);
    OwnCardFormatFile->ReadFind(1, FormatKey("Eigene", "Umbenannt"));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_EQ(w.ResultKey, FormatKey("Eigene", "Umbenannt"));

    // "Yes" adds a second own card.
    w.Marken.Select(Node(w.Marken, "Eigene", "Umbenannt"));
    w.eName.SetText("Zweite");
    w.eNameKeyPress(&w.eName, key);
    // The same two questions, now both answered Yes: "Umbenannt" stays and "Zweite" is added, so
    // the count goes from 1 to 2.
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("&Ja");
    w.btnOKClick(nullptr);
    EXPECT_EQ(OwnCardFormatFile->RecordCount(), 2);
    EXPECT_EQ(w.ResultKey, FormatKey("Eigene", "Zweite"));
}

// ---- the label manager ----

TEST_F(LabelWindowsTest, ManagerMovesDesignsWithoutGroupToLeer) {
    AddDesign("", "Alt", 0);
    AddDesign("", "Alt", 1);
    AddDesign("QSL", "Gut", 0);
    // Building the window is enough to move the designs; no button is clicked. Both records of
    // "Alt" must change group together and keep their sequence numbers.
    TAuswahlLabel w;
    EXPECT_FALSE(w.FilesFailed);
    EXPECT_NE(Node(w.Labels, "Leer", "Alt"), nullptr);
    EXPECT_EQ(Records(), (std::vector<std::string>{"Leer/Alt/0/", "Leer/Alt/1/", "QSL/Gut/0/"}));
}

TEST_F(LabelWindowsTest, ManagerStopsWhenALeerRewriteFails) {
    AddDesign("Leer", "Alt", 0);
    AddDesign("", "Alt", 0); // would collide with the design above
    Responder.AnswerButton("OK");
    // Called without the window. Leer/Alt/0 is already taken, so the rewrite fails, the message
    // appears, and the record without a group stays where it was.
    EXPECT_FALSE(MoveUncategorisedDesigns());
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Fehler beim Speichern des Labels!"});
    EXPECT_EQ(Records().size(), 2u) << "nothing lost";
}

TEST_F(LabelWindowsTest, ManagerCopiesRenamesAndRefusesDuplicates) {
    // A design may span several records with sequence 0, 1, 2. Copying, moving and renaming must
    // take all of them, or the design would be torn apart.
    AddDesign("QSL", "Gross", 0, "Avery     L7160");
    AddDesign("QSL", "Gross", 1, "Avery     L7160");
    AddDesign("QSL", "Gross", 2, "Avery     L7160");
    AddDesign("QSL", "Klein", 0, "Avery     L7160");
    TAuswahlLabel w;
    w.Labels.Select(Node(w.Labels, "QSL", "Gross"));
    EXPECT_EQ(w.eName.Text(), "Gross");
    EXPECT_TRUE(w.btnKopieren.Enabled());

    // Copy: all three records under the new group and name, with sequence 0, 1, 2.
    w.btnKopierenClick(nullptr);
    EXPECT_TRUE(w.NewMode);
    EXPECT_EQ(w.eName.Text(), "");
    w.eGruppe.SetText("Neu");
    w.eName.SetText("Kopie");
    EXPECT_TRUE(w.btnUebernahme.Enabled());
    w.btnUebernahmeClick(nullptr);
    EXPECT_EQ(Records(),
              (std::vector<std::string>{"Neu/Kopie/0/Avery     L7160", "Neu/Kopie/1/Avery     L7160",
                                        "Neu/Kopie/2/Avery     L7160", "QSL/Gross/0/Avery     L7160",
                                        "QSL/Gross/1/Avery     L7160", "QSL/Gross/2/Avery     L7160",
                                        "QSL/Klein/0/Avery     L7160"}));
    EXPECT_NE(Node(w.Labels, "Neu", "Kopie"), nullptr);

    // Only the group changed: every record moves.
    w.Labels.Select(Node(w.Labels, "QSL", "Gross"));
    w.btnAendernClick(nullptr);
    w.eGruppe.SetText("Andere");
    w.btnUebernahmeClick(nullptr);
    EXPECT_FALSE(Find("QSL", "Gross"));
    // Find looks at sequence 0 only, so the last record is read here to show that the whole design
    // moved.
    LabelFile->ReadFind(1, LabelLayoutKey("Andere", "Gross", 2));
    EXPECT_EQ(DbShellStatus, 0);
    EXPECT_NE(Node(w.Labels, "Andere", "Gross"), nullptr);

    // Renamed with "Yes": the old design stays, the new one has all records.
    w.Labels.Select(Node(w.Labels, "Andere", "Gross"));
    w.btnAendernClick(nullptr);
    w.eName.SetText("Riesig");
    Responder.AnswerButton("&Ja");
    w.btnUebernahmeClick(nullptr);
    // A changed name asks this question, while the change of group alone above was saved without
    // one.
    EXPECT_EQ(Responder.Texts().back(), "Riesig als neues Etikettenblatt speichern?");
    EXPECT_TRUE(Find("Andere", "Gross"));
    LabelFile->ReadFind(1, LabelLayoutKey("Andere", "Riesig", 2));
    EXPECT_EQ(DbShellStatus, 0);

    // A new design under an existing group and name.
    const std::size_t before = Records().size();
    w.Labels.Select(Node(w.Labels, "QSL", "Klein"));
    w.btnNeuClick(nullptr);
    w.eGruppe.SetText("QSL");
    w.eName.SetText("Klein");
    // Sheet key and caption are set by hand in place of the sheet chooser, which would need a
    // modal answer of its own.
    w.SheetKey = "Avery     L7160";
    w.lEtikette.SetCaption(w.SheetKey);
    Responder.AnswerButton("OK");
    w.btnUebernahmeClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Label bereits vorhanden!");
    EXPECT_EQ(Records().size(), before);
}

TEST_F(LabelWindowsTest, ManagerDeletesAfterAskingAndTakesTheNote) {
    // The note of the design.
    ASSERT_TRUE(OpenLabelPrintSetupFile());
    LabelPrintSetupFile->ClearRecord();
    LabelPrintSetupFile->SetVarRecLength(LabelNoteFixed);
    LabelPrintSetupFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
    // The test never sets the number; it is taken from the buffer after AddRecord. It has to be
    // copied before the file is closed, as the design and the final check both need it.
    const int32_t note = reinterpret_cast<TLabelNoteRec*>(LabelPrintSetupBuffer)->NoteNumber;
    CloseLabelPrintSetupFile();
    // Only the first record of the design refers to the note; the second keeps the default 0.
    AddDesign("Einzel", "Nur", 0, "", "QUORVANTE3", note);
    AddDesign("Einzel", "Nur", 1);
    AddDesign("QSL", "Bleibt", 0);
    TAuswahlLabel w;
    w.Labels.Select(Node(w.Labels, "Einzel", "Nur"));
    Responder.AnswerButton("&Nein");
    w.btnLoeschenClick(nullptr);
    EXPECT_EQ(Records().size(), 3u) << "No keeps the design";
    // Records() has just walked the file to its end, so Find puts it back on the design before the
    // second click.
    ASSERT_TRUE(Find("Einzel", "Nur"));
    Responder.AnswerButton("&Ja");
    w.btnLoeschenClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Label Nur l\xF6schen?");
    EXPECT_EQ(Records(), std::vector<std::string>{"QSL/Bleibt/0/"});
    EXPECT_EQ(Node(w.Labels, "Einzel"), nullptr) << "the empty group is gone";
    ASSERT_TRUE(OpenLabelPrintSetupFile());
    LabelPrintSetupFile->ReadFind(1, LongToKey5(note));
    // A status other than 0 after the search means that the key no longer exists.
    EXPECT_NE(DbShellStatus, 0) << "the note went with the design";
    CloseLabelPrintSetupFile();
}

// Placeholder fields and condition fields have separate tables: placeholder 2 becomes 1, condition
// 2 becomes 43. Placeholder values 1 and 2 change places, so converting a design twice would undo
// part of the first run. The first table ends at 53 and the second at 52; the condition value 255
// stays.
TEST(OldFields, ConversionTable) {
    EXPECT_EQ(ConvertOldPlaceholderField(1), 2);
    EXPECT_EQ(ConvertOldPlaceholderField(2), 1);
    EXPECT_EQ(ConvertOldPlaceholderField(44), 66);
    EXPECT_EQ(ConvertOldPlaceholderField(53), 50);
    // Outside the table the value stays.
    EXPECT_EQ(ConvertOldPlaceholderField(0), 0);
    EXPECT_EQ(ConvertOldPlaceholderField(54), 54);
    EXPECT_EQ(ConvertOldPlaceholderField(-3), -3);
    EXPECT_EQ(ConvertOldConditionField(0), 1);
    EXPECT_EQ(ConvertOldConditionField(2), 43);
    EXPECT_EQ(ConvertOldConditionField(52), 49);
    EXPECT_EQ(ConvertOldConditionField(53), 53);
    EXPECT_EQ(ConvertOldConditionField(255), 255);
}

TEST_F(LabelWindowsTest, ConvertingADesignOfThePreviousVersion) {
    AddDesign("Alt", "Vorher", 0, "", "QUORVANTE");
    // SaveLabelLayout is given only the container and no key, so the design to be written must be
    // the current record first.
    ASSERT_TRUE(Find("Alt", "Vorher"));
    {
        TTestContainer design(TLabelContainerKind::Sheet);
        auto p = std::make_unique<TKdPlatzhalter>(&design);
        p->Corners[0] = {10, 10};
        p->Corners[1] = {40, 10};
        p->Corners[2] = {40, 16};
        p->Corners[3] = {10, 16};
        p->Text = "Call";
        // The values show which table was used: placeholder field 1 must become 2, while the
        // conditions with 0, 255 and 2 must become 1, 255 and 43. With the placeholder table the
        // last one would become 1.
        p->FieldIndex = 1;
        p->PrintOnlyIf.push_back(MakeFilterCondition(0, "DL", 0));
        p->PrintNotIf.push_back(MakeFilterCondition(0, "x", 255));
        p->TextConditions[0].push_back(MakeFilterCondition(0, "y", 2));
        design.AddObject(std::move(p));
        ASSERT_TRUE(SaveLabelLayout(design));
    }
    TAuswahlLabel w;
    w.Labels.Select(Node(w.Labels, "Alt", "Vorher"));
    EXPECT_TRUE(w.btnKonvert.Visible());
    Responder.AnswerButton("OK");
    w.btnLBZuordnungClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Label f\xFCr Quorvante 3 umgewandelt.");
    // Reads the record again, so the checks below see what was stored and not what the window left
    // in the buffer.
    ASSERT_TRUE(Find("Alt", "Vorher"));
    EXPECT_EQ(GetShortStr(CurrentLabelRecord + 2206, 20), "QUORVANTE3");
    // The unary plus turns the byte into an int, so a failed check prints a number and not a
    // character.
    EXPECT_EQ(+CurrentLabelRecord[2086], 9);
    EXPECT_EQ(GetShortStr(CurrentLabelRecord + 102, 12), GetShortStr(CurrentProject->Logbook.FileName, 12))
        << "the current logbook, not a fixed file";
    EXPECT_EQ(w.lLogbuch.Caption(), "QUORVANTE3");

    TTestContainer loaded(TLabelContainerKind::Sheet);
    LoadLabelLayout(loaded);
    ASSERT_EQ(loaded.Objects().size(), 1u);
    const auto* p = dynamic_cast<const TKdPlatzhalter*>(loaded.Objects()[0].get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FieldIndex, 2);
    ASSERT_EQ(p->PrintOnlyIf.size(), 1u);
    EXPECT_EQ(+p->PrintOnlyIf[0].FieldIndex, 1);
    EXPECT_EQ(+p->PrintNotIf[0].FieldIndex, 255) << "no field chosen stays so";
    EXPECT_EQ(+p->TextConditions[0][0].FieldIndex, 43);
}

// ---- the assistant ----

TEST_F(LabelWindowsTest, AssistantRefusesAnExistingDesign) {
    // The sequence 0 record is enough to make the group and name count as taken.
    AddDesign("QSL", "Da", 0);
    TLabelAssi1 a;
    EXPECT_FALSE(a.btnWeiter.Enabled());
    a.eGruppe.SetText("QSL");
    a.eName.SetText("Da");
    EXPECT_TRUE(a.btnWeiter.Enabled());
    Responder.AnswerButton("OK");
    a.btnWeiterClick(nullptr);
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"Label bereits vorhanden!"});
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(a.ModalResult(), 0) << "the assistant stays on its step";
}

TEST_F(LabelWindowsTest, AssistantCancelInStepTwoDeletesTheDesign) {
    TLabelAssi1 a;
    a.eGruppe.SetText("QSL");
    a.eName.SetText("Neu");
    // Answers the second step, which btnWeiterClick opens. The design is already stored by then,
    // so cancelling has to delete it again.
    Responder.AnswerModal(mrCancel);
    a.btnWeiterClick(nullptr);
    EXPECT_EQ(a.ModalResult(), mrCancel);
    EXPECT_EQ(Records().size(), 0u);

    // "Zurück" keeps the design; the same name again is refused, another name makes a second one.
    TLabelAssi1 b;
    b.eGruppe.SetText("QSL");
    b.eName.SetText("Neu");
    // With mrNo the second step returns to the first: the stored design stays and the first step
    // remains open with result 0.
    Responder.AnswerModal(mrNo);
    b.btnWeiterClick(nullptr);
    EXPECT_EQ(b.ModalResult(), 0);
    EXPECT_EQ(Records().size(), 1u);
    Responder.AnswerButton("OK");
    b.btnWeiterClick(nullptr);
    EXPECT_EQ(Responder.Texts().back(), "Label bereits vorhanden!");
    b.eName.SetText("Neu2");
    Responder.AnswerModal(mrNo);
    b.btnWeiterClick(nullptr);
    EXPECT_EQ(Records().size(), 2u);
    // Two designs exist now. Just "Neu2" is removed, while "Neu" from the earlier pass stays.
    b.btnAbbrechenClick(nullptr);
    EXPECT_EQ(Records().size(), 1u) << "cancel deletes the design the assistant made last";
}

TEST_F(LabelWindowsTest, AssistantBindsSheetAndCurrentLogbook) {
    StandardSheets();
    TLabelAssi1 a;
    a.eGruppe.SetText("QSL");
    a.eName.SetText("Neu");
    // Two modal answers are queued: this one for the second step, the next for the sheet chooser
    // that btnZuordnenClick opens from inside this lambda. Swapping them would give each window
    // the other's lambda.
    Responder.AnswerModal(mrOk, [] {
        TLabelAssi2* s = TLabelAssi2::Active;
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->btnRadioEtikette.Checked());
        EXPECT_FALSE(s->btnWeiter.Enabled());
        s->btnZuordnenClick(nullptr);
        EXPECT_EQ(s->lEtikette.Caption(), FormatKey("Avery", "L7160"));
        // Going on is locked until a sheet is assigned, and once it is, the assign button itself
        // is locked.
        EXPECT_TRUE(s->btnWeiter.Enabled());
        EXPECT_FALSE(s->btnZuordnen.Enabled());
        s->btnWeiterClick(nullptr);
        EXPECT_EQ(s->ModalResult(), mrOk);
    });
    Responder.AnswerModal(mrOk, [] {
        TEtikettenWin* e = TEtikettenWin::Active;
        ASSERT_NE(e, nullptr);
        e->eMarken.Select(Node(e->eMarken, "Avery", "L7160"));
        e->btnOKClick(nullptr);
    });
    a.btnWeiterClick(nullptr);
    EXPECT_EQ(a.ModalResult(), mrOk);
    ASSERT_TRUE(Find("QSL", "Neu"));
    // A reference into the shared record buffer, not a copy; another read of the label file would
    // change what it shows.
    const TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
    EXPECT_EQ(rec.SheetKey.Get(), FormatKey("Avery", "L7160"));
    // The design is bound to a label sheet, so the card key stays empty.
    EXPECT_EQ(rec.CardKey.Get(), "");
    EXPECT_EQ(GetShortStr(CurrentLabelRecord + 2206, 20), "QUORVANTE3");
    EXPECT_EQ(+CurrentLabelRecord[2086], 9);
    EXPECT_EQ(GetShortStr(CurrentLabelRecord + 102, 12), GetShortStr(CurrentProject->Logbook.FileName, 12));
}

} // namespace
