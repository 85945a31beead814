// The designer's dialogs on their own: options, placeholder list and drop, template picker and
// symbol picker, built offscreen with their data files in a temporary data directory.
#include "tests/labels/label_file_fixture.h"
#include "tests/labels/label_test_objects.h"
#include "tests/labels/selection_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scripted_responder.h"

#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "labels/egitter.h"
#include "labels/getsymb.h"
#include "labels/getvorl.h"
#include "labels/kdblatt.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrect.h"
#include "labels/kdsymbol.h"
#include "labels/labelobjects.h"
#include "labels/lablproc.h"
#include "labels/platzliste.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes each object twice: a dry run without a buffer advances the position to find the size,
// then a second run fills a buffer of exactly that size. Positions start at 1, so an end of 41
// means 40 bytes. The parts are joined in list order, which becomes the object order when the
// stream is loaded.
std::vector<uint8_t> StreamOf(const std::vector<TLabelObject*>& objects) {
    std::vector<uint8_t> stream;
    for (TLabelObject* o : objects) {
        int32_t end = 1;
        o->WriteToStream(nullptr, end, true);
        std::vector<uint8_t> part(static_cast<std::size_t>(end - 1));
        int32_t pos = 1;
        o->WriteToStream(part.data(), pos, false);
        stream.insert(stream.end(), part.begin(), part.end());
    }
    return stream;
}

} // namespace

// ---- options ----

class DesignerOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetClientSize(600, 400);
        // The sheet reaches its rulers through these pointers, and that is how applying the
        // options to the sheet alone can show or hide them.
        Sheet.RulerLeft = &RulerLeft;
        Sheet.RulerTop = &RulerTop;
    }
    // The form is declared first because the sheet and the rulers are built with a pointer to it.
    // Members are destroyed in reverse order, so it also outlives them.
    TForm Form;
    TKdBlatt Sheet{&Form};
    TKdLineal RulerLeft{&Form, true};
    TKdLineal RulerTop{&Form, false};
};

// Follows the options one full circle: read from the sheet, set in the dialog, changed through its
// controls, read back and applied to the sheet.
TEST_F(DesignerOptionsTest, ControlsMirrorTheSheetAndOkTakesThemOver) {
    Sheet.LabelOutline.GridSpacing = 2.5;
    Sheet.LabelOutline.SetGitter(true);
    Sheet.AlignHCenter = true;
    Sheet.AlignBottom = true;
    TEingabeGitter dialog;
    dialog.SetOptions(ReadDesignerOptions(Sheet));
    EXPECT_EQ(dialog.Caption(), "Optionen");
    EXPECT_TRUE(dialog.eGitter.Checked());
    EXPECT_EQ(dialog.eAbstand.Text(), "2.50");
    EXPECT_TRUE(dialog.eLineal.Checked());
    EXPECT_TRUE(dialog.eAusrHZentriert.Checked());
    EXPECT_TRUE(dialog.eAusrUnten.Checked());
    EXPECT_FALSE(dialog.eAusrLinks.Checked());

    dialog.eGitter.SetChecked(false);
    dialog.eAbstand.SetText("5.00");
    dialog.eLineal.SetChecked(false);
    dialog.eFadenkreuz.SetChecked(true);
    dialog.eGitterAus.SetChecked(true);
    // Only the new choices are checked and the old ones are not cleared by hand. The expectations
    // below show that one alignment per direction survives: right replaces centred, and top
    // replaces bottom.
    dialog.eAusrRechts.SetChecked(true);
    dialog.eAusrOben.SetChecked(true);
    ApplyDesignerOptions(Sheet, dialog.Options());
    EXPECT_FALSE(Sheet.LabelOutline.Gitter());
    EXPECT_DOUBLE_EQ(Sheet.LabelOutline.GridSpacing, 5.0);
    EXPECT_FALSE(RulerLeft.Visible());
    EXPECT_FALSE(RulerTop.Visible());
    EXPECT_TRUE(Sheet.LabelOutline.Fadenkreuz());
    EXPECT_TRUE(Sheet.SnapToGrid);
    EXPECT_TRUE(Sheet.AlignRight);
    EXPECT_FALSE(Sheet.AlignHCenter);
    EXPECT_TRUE(Sheet.AlignTop);
    EXPECT_FALSE(Sheet.AlignBottom);
}

// The scripted answers are given just before each call. The second run confirms the dialog without
// touching it, so 7.25 has to survive the way through the spacing field's text and back.
TEST_F(DesignerOptionsTest, CancelLeavesEverythingAndOkKeepsUntouchedValues) {
    Sheet.LabelOutline.GridSpacing = 7.25;
    TScriptedResponder responder;
    responder.AnswerModal(mrCancel);
    EXPECT_FALSE(ShowDesignerOptions(&Form, Sheet));
    responder.AnswerModal(mrOk);
    EXPECT_TRUE(ShowDesignerOptions(&Form, Sheet));
    EXPECT_DOUBLE_EQ(Sheet.LabelOutline.GridSpacing, 7.25);
    EXPECT_TRUE(RulerTop.Visible());
    // Both runs must have opened a window, the cancelled one included.
    ASSERT_EQ(responder.Shown().size(), 2u);
    EXPECT_EQ(responder.Shown()[0].Caption, "TEingabeGitter");
}

// ---- placeholder list and drop ----

class PlaceholderDropTest : public TSelectionTest {
protected:
    void SetUp() override {
        TSelectionTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        Form.SetClientSize(600, 400);
        Sheet.SetBounds(0, 0, 600, 400);
        // 254 pixels an inch at 25.4 mm an inch make exactly 10 pixels a millimetre. The outline
        // of 50 x 30 mm therefore takes 500 x 300 pixels, and the two sets of sizes have to be
        // changed together.
        Sheet.ScreenPpiX = 254;
        Sheet.ScreenPpiY = 254;
        Sheet.Background.SetBounds(0, 0, 600, 400);
        Sheet.LabelOutline.WidthMm = 50;
        Sheet.LabelOutline.HeightMm = 30;
        Sheet.LabelOutline.SetBounds(40, 40, 500, 300);
        List.Hide();
    }
    TForm Form;
    TKdBlatt Sheet{&Form};
    TListBox List{&Form};
};

// The return value of the toggle tells whether there are entries to offer, not whether the list is
// now visible: the second call hides the list and still returns true.
TEST_F(PlaceholderDropTest, ListIsFilledOnceAndTheDropMakesThePlaceholderOfTheEntrysField) {
    EXPECT_TRUE(TogglePlaceholderList(List));
    EXPECT_TRUE(List.Visible());
    const std::size_t count = List.Items().size();
    ASSERT_EQ(List.Items(), BuildPlaceholderList());
    EXPECT_TRUE(TogglePlaceholderList(List));
    EXPECT_FALSE(List.Visible());
    EXPECT_TRUE(TogglePlaceholderList(List));
    EXPECT_EQ(List.Items().size(), count) << "not rebuilt";

    EXPECT_EQ(InsertPlaceholderAt(Sheet, List, 140, 90), nullptr) << "no entry chosen";
    EXPECT_TRUE(Sheet.Objects().empty());

    // Item indexes count from 0, so a plain numbering would give entry 20 the field 21. The check
    // against k + 1 makes sure that this entry really needs the mapping of
    // PlaceholderFieldOfEntry.
    const int k = 20;
    List.SetItemIndex(k);
    // The drop point is in sheet pixels, while the placeholder is measured from the outline: (140
    // - 40) / 10 gives 10 mm across and (90 - 40) / 10 gives 5 mm down.
    TKdPlatzhalter* p = InsertPlaceholderAt(Sheet, List, 140, 90);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->FieldIndex, PlaceholderFieldOfEntry(k));
    EXPECT_NE(p->FieldIndex, k + 1);
    EXPECT_EQ(p->Text, List.Items()[k]);
    EXPECT_TRUE(p->Selected);
    // 10 pixels a millimetre from the outline's corner at (40, 40).
    EXPECT_NEAR(static_cast<double>(p->GetLeftMm()), 10, 1e-9);
    EXPECT_NEAR(static_cast<double>(p->GetTopMm()), 5, 1e-9);
    EXPECT_GT(p->GetRightMm(), p->GetLeftMm());
    // A template is offered only for a sheet without objects, and the dropped placeholder has
    // ended that.
    EXPECT_FALSE(ShouldOfferTemplate(Sheet));
}

TEST_F(PlaceholderDropTest, AnEmptyListIsNotShown) {
    // The headings depend on the current label record, so its bytes are set directly before the
    // list is built. Should this layout have headings after all, the test is skipped, because the
    // empty case cannot then be reached.
    CurrentLabelRecord[LabelDataSourceOffset] = 1;
    CurrentLabelRecord[LabelLayoutTypeOffset] = 6; // a layout without headings of its own
    if (!BuildPlaceholderList().empty()) GTEST_SKIP() << "layout has headings";
    EXPECT_FALSE(TogglePlaceholderList(List));
    EXPECT_FALSE(List.Visible());
}

// ---- template picker ----

class TemplatePickerTest : public TLabelFileFixture<TEngineTest, true> {
protected:
    void SetUp() override {
        TLabelFileFixture::SetUp();
        if (HasFatalFailure()) return;
        LabelFile->ClearRecord();
        CurrentLabelRecord[LabelLayoutTypeOffset] = 9;
    }
    // Adds a template of three objects in a fixed order: frame, call placeholder, own-call
    // placeholder. Later checks rely on it, as they count three objects and look for the call at
    // index 1.
    void AddTemplate(const std::string& category, const std::string& name, double width, double height) {
        // The objects below are local variables that use the container only as their context and
        // are never added to it. It is declared first so that it outlives them.
        TTestContainer scratch(TLabelContainerKind::Other, 4);
        TkdRect rect(&scratch);
        rect.SetBoundsMm(10, 10, 90, 40);
        TKdPlatzhalter call(&scratch);
        call.Text = "CALL";
        call.FieldIndex = 1;
        call.SetBoundsMm(20, 20, 40, 25);
        TKdPlatzhalter own(&scratch);
        own.Text = "__EigCALL__";
        own.FieldFormat = "__EigCALL__";
        own.SetBoundsMm(20, 30, 40, 35);
        const std::vector<uint8_t> stream = StreamOf({&rect, &call, &own});
        LabelTemplateFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(LabelTemplateBuffer);
        rec.Category.Set(category);
        rec.Name.Set(name);
        rec.TemplateWidth = width;
        rec.TemplateHeight = height;
        // The stream size is recorded twice, as a field in the record and as part of the variable
        // record length. Both must agree with the bytes copied in, and the record length has to
        // fit 16 bits.
        rec.StreamLength = static_cast<int32_t>(stream.size());
        std::memcpy(rec.Stream, stream.data(), stream.size());
        LabelTemplateFile->SetVarRecLength(static_cast<uint16_t>(LabelRecordFixed + stream.size()));
        LabelTemplateFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
};

TEST_F(TemplatePickerTest, AnEmptyTemplateFileDisablesTheFourActions) {
    TGetVorlage picker;
    EXPECT_EQ(picker.Caption(), "Auswahl Vorlage");
    EXPECT_TRUE(picker.Labels.Roots().empty());
    EXPECT_FALSE(picker.btnOK.Enabled());
    EXPECT_FALSE(picker.btnLoeschen.Enabled());
    EXPECT_FALSE(picker.btnV.Enabled());
    EXPECT_FALSE(picker.btnBsp.Enabled());
}

TEST_F(TemplatePickerTest, ChoosingATemplateRemapsItAndStoresTheTemporaryTemplate) {
    AddTemplate("QSL", "Standard", 90, 50);
    AddTemplate("Karten", "Bunt", 140, 90);
    TGetVorlage picker;
    // Categories appear in key order, not in the order of adding: Karten becomes root 0 and QSL
    // root 1, although QSL was added first.
    ASSERT_EQ(picker.Labels.Roots().size(), 2u);
    ASSERT_EQ(picker.Labels.Roots()[1]->Children().size(), 1u);
    TTreeNode* node = picker.Labels.Roots()[1]->Children()[0];
    // The node text is built from padded columns: the name, then width and height with one
    // decimal, separated by a space.
    EXPECT_EQ(node->Text(), PadStr("Standard", 21) + PadStr("   90.0", 15) + " " + PadStr("   50.0", 15));

    // The category is selected first, so that the later change of the OK button comes from the
    // template node.
    picker.Labels.Select(picker.Labels.Roots()[0]);
    EXPECT_FALSE(picker.btnOK.Enabled()) << "a category is no template";
    picker.Labels.Select(node);
    EXPECT_TRUE(picker.btnOK.Enabled());
    EXPECT_TRUE(picker.btnV.Enabled());
    EXPECT_EQ(picker.lGruppe.Caption(), "QSL");
    EXPECT_EQ(picker.lName.Caption(), "Standard");
    EXPECT_EQ(picker.LabelBlatt.Objects().size(), 3u);

    TScriptedResponder responder;
    // The answer must be queued before the click, because OK opens a question of its own.
    // Cancelling that question only declines the adaptation, and the picker still closes with
    // mrOk.
    responder.AnswerModal(mrCancel); // "Nein, nicht anpassen"
    picker.btnOKClick(nullptr);
    EXPECT_EQ(picker.ModalResult(), mrOk);
    EXPECT_EQ(responder.Shown().at(0).Caption, "TFrageVorlage");
    // This refers to the shared template buffer, not to a copy. It shows that the click leaves the
    // temporary record current there.
    const TLabelLayoutRec& temp = LayoutRec(LabelTemplateBuffer);
    EXPECT_EQ(temp.Category.Get(), "TEMP");
    EXPECT_EQ(temp.Name.Get(), "0000000000");

    // What the designer gets: the call placeholder renumbered for the own format, the key kept.
    TTestContainer sheet(TLabelContainerKind::Sheet, 4);
    // Loading works from the record already in the buffer, so no search is needed first, but
    // nothing may read another template in between.
    LoadTemplateLayout(sheet, false);
    ASSERT_EQ(sheet.Objects().size(), 3u);
    const auto* call = dynamic_cast<const TKdPlatzhalter*>(sheet.Objects()[1].get());
    ASSERT_NE(call, nullptr);
    // AddTemplate stored the call with field 1, so 2 proves that the picker renumbered it on the
    // way into the temporary template.
    EXPECT_EQ(call->FieldIndex, 2);
    EXPECT_EQ(DeleteTemplateRecords("TEMP", "0000000000"), 1);
    std::vector<std::string> left;
    // Walks the file by index 1 until a read reports a status other than 0. The two original
    // templates must remain, in key order, once the temporary one is deleted.
    for (LabelTemplateFile->ReadFirst(1); DbShellStatus == 0; LabelTemplateFile->ReadNext(1))
        left.push_back(LayoutRec(LabelTemplateBuffer).Category.Get() + "/" +
                       LayoutRec(LabelTemplateBuffer).Name.Get());
    EXPECT_EQ(left, (std::vector<std::string>{"Karten/Bunt", "QSL/Standard"}));
}

TEST_F(TemplatePickerTest, CancelClearsTheBufferAndEnlargingTogglesTheCaption) {
    AddTemplate("QSL", "Standard", 90, 50);
    {
        TScriptedResponder responder;
        responder.AnswerModal(mrCancel);
        EXPECT_FALSE(RunTemplatePicker(nullptr));
        // After a cancel the name in the shared buffer is empty, so a template left there from
        // before cannot be taken for a choice.
        EXPECT_EQ(LayoutRec(LabelTemplateBuffer).Name.Get(), "");
    }
    TGetVorlage picker;
    picker.Labels.Select(picker.Labels.Roots()[0]->Children()[0]);
    // The same button enlarges and shrinks. Enlarging hides the memo but must keep the three
    // loaded objects, and the second click has to bring back caption and position.
    picker.btnVClick(nullptr);
    EXPECT_EQ(picker.btnV.Caption(), "Verkleinern");
    EXPECT_FALSE(picker.Memo.Visible());
    EXPECT_EQ(picker.LabelBlatt.Objects().size(), 3u);
    picker.btnVClick(nullptr);
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the e of the ending would be read as part of \xDF.
    EXPECT_EQ(picker.btnV.Caption(), "Vergr\xF6\xDF"
                                     "ern");
    EXPECT_EQ(picker.LabelUntergrund.Left(), 40);
    EXPECT_EQ(picker.LabelUntergrund.Top(), 168);
}

TEST_F(TemplatePickerTest, InsertTemplateAddsTheChosenObjectsAndDeletesTheTemporaryTemplate) {
    AddTemplate("QSL", "Standard", 90, 50);
    TTestContainer sheet(TLabelContainerKind::Sheet, 4);
    // An empty sheet is what makes the designer offer a template. The same call must return false
    // once the objects are in.
    EXPECT_TRUE(ShouldOfferTemplate(sheet));
    TScriptedResponder responder;
    responder.AnswerModal(mrCancel);
    EXPECT_FALSE(InsertTemplate(nullptr, sheet));
    EXPECT_TRUE(sheet.Objects().empty());

    // The picker's OK leaves the temporary template current.
    responder.AnswerModal(mrOk, [] {
        TTestContainer chosen(TLabelContainerKind::LabelPanel, 4);
        LabelTemplateFile->ReadFind(1, LabelLayoutKey("QSL", "Standard", 0));
        LoadTemplateLayout(chosen, false);
        EXPECT_TRUE(StoreTempTemplate(chosen));
    });
    EXPECT_TRUE(InsertTemplate(nullptr, sheet));
    EXPECT_EQ(sheet.Objects().size(), 3u);
    EXPECT_FALSE(ShouldOfferTemplate(sheet));
    // The search for the temporary key must fail now, and the next one must succeed, so that the
    // deletion has hit the copy and not the chosen template.
    LabelTemplateFile->ReadFind(1, LabelLayoutKey("TEMP", "0000000000", 0));
    EXPECT_NE(DbShellStatus, 0);
    LabelTemplateFile->ReadFind(1, LabelLayoutKey("QSL", "Standard", 0));
    EXPECT_EQ(DbShellStatus, 0);
}

// ---- symbol picker ----

class SymbolPickerTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // The classes are registered before a test loads symbols, as the objects in a stored
        // stream have to be created again from their class.
        RegisterDrawingObjectClasses();
        ASSERT_TRUE(OpenLabelSymbolFile());
    }
    void TearDown() override {
        // The symbol file is closed while the engine is still up, in the reverse order of SetUp.
        CloseLabelSymbolFile();
        TEngineTest::TearDown();
    }
    // Writes the record by byte offset. Category and name each have a length byte before their
    // characters: "Flaggen" puts 7 at offset 4 and its letters from 5 on. The next field begins at
    // 15 and the stream length at 36, so a category may have at most 10 characters and a name 20.
    void AddSymbol(const std::string& category, const std::string& name, long double w, long double h) {
        TTestContainer scratch(TLabelContainerKind::Other, 4);
        TkdRect rect(&scratch);
        rect.SetBoundsMm(5, 5, 5 + w, 5 + h);
        rect.PenWidth = 1;
        const std::vector<uint8_t> stream = StreamOf({&rect});
        LabelSymbolFile->ClearRecord();
        LabelSymbolBuffer[4] = static_cast<uint8_t>(category.size());
        std::memcpy(LabelSymbolBuffer + 5, category.data(), category.size());
        LabelSymbolBuffer[15] = static_cast<uint8_t>(name.size());
        std::memcpy(LabelSymbolBuffer + 16, name.data(), name.size());
        const auto length = static_cast<int32_t>(stream.size());
        std::memcpy(LabelSymbolBuffer + 36, &length, 4);
        std::memcpy(LabelSymbolBuffer + SymbolRecordFixed, stream.data(), stream.size());
        LabelSymbolFile->SetVarRecLength(static_cast<uint16_t>(SymbolRecordFixed + stream.size()));
        LabelSymbolFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
    }
    // Gives null when no box has the category, so callers check the result before using it.
    static TGetSymbolBox* BoxOf(TGetSymbol& picker, const std::string& category) {
        for (TGetSymbolBox* b : picker.Boxes)
            if (b->BoxCategory == category) return b;
        return nullptr;
    }
};

TEST_F(SymbolPickerTest, TilesOfACategoryFillItsBoxAndAClickChoosesTheSymbol) {
    for (int i = 1; i <= 7; ++i)
        AddSymbol("Flaggen", "DL" + std::to_string(i), 40, 10);
    AddSymbol("Antennen", "Yagi", 10, 30);
    TGetSymbol picker;
    EXPECT_EQ(picker.Caption(), "Auswahl Symbol");
    EXPECT_FALSE(picker.btnOK.Enabled());
    EXPECT_FALSE(picker.btnUmbenennen.Visible());
    ASSERT_EQ(picker.Symbole.Roots().size(), 2u);
    EXPECT_EQ(picker.Symbole.Roots()[0]->Text(), "Antennen");
    // There is one box more than there are categories: three for two here, and 22 for 21 in the
    // test below.
    ASSERT_EQ(picker.Boxes.size(), 3u);
    EXPECT_EQ(picker.Vorschau.Width(), 356);
    TGetSymbolBox* flags = BoxOf(picker, "Flaggen");
    ASSERT_NE(flags, nullptr);
    ASSERT_EQ(flags->Tiles.size(), 7u);
    EXPECT_EQ(flags->Tiles[0]->Width(), 59);
    // A row holds six tiles of 59 pixels. The sixth starts at 5 x 59 = 295, and the seventh wraps
    // to the left edge, 59 pixels down.
    EXPECT_EQ(flags->Tiles[5]->Left(), 295);
    EXPECT_EQ(flags->Tiles[6]->Left(), 0);
    EXPECT_EQ(flags->Tiles[6]->Top(), 59);
    // 40 x 10 mm into 80 % of the tile, pens by the same factor.
    const TKdSymbol* s = flags->Tiles[0]->Symbol;
    ASSERT_NE(s, nullptr);
    // At 96 pixels an inch a tile measures 59 x 25.4 / 96, about 15.61 mm. The longer side gets 80
    // % of that, 12.49 mm, which makes the factor 12.49 / 40 = 0.312. The height of 10 mm becomes
    // 3.12 mm, or 20 % of the tile, and the pen of 1 becomes 0.312.
    const long double m = 59 * 25.4L / 96;
    EXPECT_NEAR(static_cast<double>(s->GetRightMm() - s->GetLeftMm()), static_cast<double>(m * 0.8L), 1e-9);
    EXPECT_NEAR(static_cast<double>(s->GetBottomMm() - s->GetTopMm()), static_cast<double>(m * 0.2L), 1e-9);
    ASSERT_EQ(s->Members.size(), 1u);
    EXPECT_NEAR(static_cast<double>(s->Members[0]->PenWidth), static_cast<double>(m * 0.8L / 40), 1e-9);

    // A symbol node shows its category's box and marks its tile; a category node disables OK.
    TTreeNode* flagsNode = picker.Symbole.Roots()[1];
    // Nodes and tiles share one order, so child 2 of the category belongs to tile 2.
    picker.Symbole.Select(flagsNode->Children()[2]);
    EXPECT_TRUE(picker.btnOK.Enabled());
    EXPECT_TRUE(flags->Visible());
    EXPECT_FALSE(picker.Vorschau.Visible());
    EXPECT_TRUE(flags->Tiles[2]->Chosen);
    EXPECT_FALSE(flags->Tiles[1]->Chosen);
    picker.Symbole.Select(picker.Symbole.Roots()[0]);
    EXPECT_FALSE(picker.btnOK.Enabled());
    EXPECT_TRUE(BoxOf(picker, "Antennen")->Visible());
    EXPECT_FALSE(flags->Visible());

    // A press on a member of the sixth tile chooses that symbol and closes the picker with its record.
    TGetSymbolTile& tile = *flags->Tiles[5];
    // Object 0 of a tile is the symbol and its members follow, so index 1 is the rectangle.
    // Pressing its middle tests that a hit on a member counts as a hit on the whole symbol.
    const TLabelObject& member = *tile.Objects()[1];
    const QPoint at(member.Left + member.Width / 2, member.Top + member.Height / 2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tile.Handle()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the results can be checked at once
    // without running an event loop.
    QCoreApplication::sendEvent(tile.Handle(), &press);
    EXPECT_EQ(picker.ModalResult(), mrOk);
    EXPECT_EQ(picker.SelectedName, "DL6");
    EXPECT_TRUE(tile.Chosen);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(LabelSymbolBuffer + 16), LabelSymbolBuffer[15]),
              "DL6");
    // A record longer than the fixed part carries a drawing. Reading it into a new symbol on a
    // sheet must bring back its name and its one member, which is the way a chosen symbol reaches
    // the designer.
    const std::vector<uint8_t> record = ChosenSymbolRecord();
    ASSERT_GT(record.size(), static_cast<std::size_t>(SymbolRecordFixed));
    TTestContainer sheet(TLabelContainerKind::Sheet, 4);
    auto* inserted = static_cast<TKdSymbol*>(sheet.AddObject(std::make_unique<TKdSymbol>(&sheet)));
    inserted->ReadLibraryRecord(record.data(), record.size());
    EXPECT_EQ(inserted->Members.size(), 1u);
    EXPECT_EQ(inserted->Name, "DL6");
}

TEST_F(SymbolPickerTest, MoreThanNineteenCategoriesEachGetABox) {
    // The numbers run from 10 to 30, all with two digits, so that sorting by text gives the same
    // order as counting and root 20 is Kat30.
    for (int i = 0; i < 21; ++i)
        AddSymbol("Kat" + std::to_string(10 + i), "S", 0, 0);
    TGetSymbol picker;
    ASSERT_EQ(picker.Boxes.size(), 22u);
    TGetSymbolBox* last = BoxOf(picker, "Kat30");
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->Tiles.size(), 1u);
    // No extent: treated as 1 x 1 mm.
    const TKdSymbol* s = last->Tiles[0]->Symbol;
    // With a width of 0 no scale factor could be worked out by division, so the tile must still
    // come out with a real extent.
    EXPECT_GT(s->GetRightMm() - s->GetLeftMm(), 0);

    picker.SetClientWidth(300);
    picker.Symbole.Select(picker.Symbole.Roots()[20]->Children()[0]);
    EXPECT_TRUE(picker.btnOK.Enabled());
    // Cancel keeps 10 pixels from the right edge. The width is read back from the picker, so the
    // check holds for whatever width it has after the selection.
    EXPECT_EQ(picker.btnCancel.Left(), picker.ClientWidth() - picker.btnCancel.Width() - 10);
}

TEST_F(SymbolPickerTest, AnEmptyLibraryLeavesOnlyCancel) {
    TScriptedResponder responder;
    responder.AnswerModal(mrCancel);
    EXPECT_FALSE(ChooseLibrarySymbol());
    // The picker outlives the cancelled call, which lets the test look at its controls.
    // FreeSymbolPicker then removes it and resets the pointer to null.
    ASSERT_NE(SymbolPicker(), nullptr);
    EXPECT_FALSE(SymbolPicker()->btnOK.Enabled());
    EXPECT_TRUE(SymbolPicker()->Symbole.Roots().empty());
    FreeSymbolPicker();
    EXPECT_EQ(SymbolPicker(), nullptr);
}
