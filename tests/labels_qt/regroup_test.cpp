// Re-parenting in the designer: the z-order commands moving the selection out and back (single
// objects, pictures, symbols with their parts, groups), the group store "Auslagern"/"Einlagern" of
// the label printing window, the placeholder hint on the sheet and the placeholder assignment dialog.
#include "tests/support/scripted_responder.h"
#include "labels/kdbild.h"
#include "labels/kdblatt.h"
#include "labels/kddesigner.h"
#include "labels/kdmark.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrect.h"
#include "labels/kdsymbol.h"
#include "labels/labelprintwin.h"
#include "labels/labelscale.h"
#include "labels/phzuordg.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/lists.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// 10 pixels per millimetre at zoom 100; the outline's corner at sheet pixel (40, 40).
void LayOutSheet(TKdBlatt& sheet) {
    // 254 pixels per inch divided by 25.4 mm per inch gives exactly 10 pixels per millimetre, so
    // the millimetre values in the tests fall on whole pixels.
    sheet.ScreenPpiX = 254;
    sheet.ScreenPpiY = 254;
    sheet.Zoom = 100;
    sheet.Background.SetBounds(0, 0, sheet.Width(), sheet.Height());
    sheet.LabelOutline.WidthMm = 70;
    sheet.LabelOutline.HeightMm = 50;
    // 700 x 500 pixels are the 70 x 50 mm set above at 10 pixels per millimetre; the two sizes
    // have to agree.
    sheet.LabelOutline.SetBounds(40, 40, 700, 500);
    sheet.LabelOutline.RecalcLeftMm();
    sheet.LabelOutline.RecalcTopMm();
}

// Lists the objects by address, from the back of the stacking (index 0) to the front. The
// container keeps ownership, so the pointers hold only while the objects live; comparing addresses
// also shows that a move hands over the same object and not a copy.
std::vector<TLabelObject*> Order(const TLabelContainer& container) {
    std::vector<TLabelObject*> order;
    for (const auto& o : container.Objects())
        order.push_back(o.get());
    return order;
}

class ReparentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetClientSize(800, 600);
        Sheet.SetBounds(0, 0, 800, 600);
        LayOutSheet(Sheet);
        // The tests read this label's caption to see whether a command counted as a change.
        Sheet.ChangedLabel = &Changed;
    }
    // Gives the new object to the sheet and returns a reference to it. The cast holds because the
    // object was just created as a T. Each call puts its object on top of the earlier ones.
    template <class T> T& Add(long double l, long double t, long double r, long double b) {
        auto* object = static_cast<T*>(Sheet.AddObject(std::make_unique<T>(&Sheet)));
        object->SetBoundsMm(l, t, r, b);
        return *object;
    }
    // Works like Add, but places the picture through its four side setters instead of SetBoundsMm.
    TKdImage& AddPicture(long double l, long double t, long double r, long double b) {
        auto* picture = static_cast<TKdImage*>(Sheet.AddObject(std::make_unique<TKdImage>(&Sheet)));
        picture->SetLeftMm(l);
        picture->SetTopMm(t);
        picture->SetRightMm(r);
        picture->SetBottomMm(b);
        return *picture;
    }
    // A symbol of two rectangles; the symbol lies above its parts.
    TKdSymbol& AddSymbol(std::vector<TkdRect*>& parts) {
        // The parts go onto the sheet before the symbol and so end up below it. They overlap: one
        // spans 20 to 25 mm across, the other 21 to 26 mm. The vector is appended to and every
        // entry in it is linked below, so the caller passes an empty one.
        for (int i = 0; i < 2; ++i)
            parts.push_back(&Add<TkdRect>(20 + i, 20, 25 + i, 25));
        auto* symbol = static_cast<TKdSymbol*>(Sheet.AddObject(std::make_unique<TKdSymbol>(&Sheet)));
        for (TkdRect* part : parts) {
            // The link is kept on both sides: the part names its symbol and the symbol lists its
            // parts. These are plain pointers; the sheet owns all three objects.
            part->SymbolMember = true;
            part->OwnerSymbol = symbol;
            symbol->Members.push_back(part);
        }
        return *symbol;
    }

    // The form comes first because the label and the sheet are built on it; members are destroyed
    // in reverse order, so it also goes last.
    TForm Form;
    TLabel Changed{&Form};
    TKdBlatt Sheet{&Form};
};

TEST_F(ReparentTest, MoveToParentHandsTheObjectOverAndBringsItBackOnTop) {
    TkdRect& a = Add<TkdRect>(1, 1, 2, 2);
    TkdRect& b = Add<TkdRect>(3, 3, 4, 4);
    TLabelContainer out(TLabelContainerKind::Other);
    // Ownership passes to the other container while the object stays the same, so the reference a
    // remains usable throughout the test.
    a.MoveToParent(&out);
    EXPECT_EQ(a.Owner(), &out);
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&b}));
    EXPECT_EQ(Order(out), (std::vector<TLabelObject*>{&a}));
    a.MoveToParent(&out); // already there: nothing
    EXPECT_EQ(out.Objects().size(), 1u);
    // Returning objects are appended: a was at the back before it left and is on top of b
    // afterwards.
    Sheet.TakeChildrenBack(out);
    EXPECT_EQ(a.Owner(), &Sheet);
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&b, &a}));
    EXPECT_TRUE(out.Objects().empty());
    EXPECT_EQ(Changed.Caption(), "Ge\xE4ndert");
}

TEST_F(ReparentTest, ZOrderMovesPicturesAndSymbolsWithTheirParts) {
    TkdRect& a = Add<TkdRect>(1, 1, 2, 2);
    TKdImage& picture = AddPicture(5, 5, 10, 10);
    TkdRect& c = Add<TkdRect>(30, 30, 31, 31);
    // A selected picture goes to the back and to the front.
    picture.SetSelected(true);
    // The stacking starts as a, picture, c. Sending to the back means moving to index 0.
    Sheet.SendSelectionToBack();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&picture, &a, &c}));
    Sheet.BringSelectionForwardOne();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&a, &picture, &c}));
    Sheet.BringSelectionToFront();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&a, &c, &picture}));
    // Deselected so that the next commands move the symbol alone.
    picture.SetSelected(false);

    // A symbol takes its parts along and stays above them; stepping back over it passes all of it.
    std::vector<TkdRect*> parts;
    TKdSymbol& symbol = AddSymbol(parts);
    symbol.SetSelected(true);
    // Only the symbol is selected, not its parts. The order a, c, picture, part, part, symbol
    // turns into the three symbol objects first, with their own order unchanged.
    Sheet.SendSelectionToBack();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{parts[0], parts[1], &symbol, &a, &c, &picture}));
    symbol.SetSelected(false);
    c.SetSelected(true);
    // The first step takes c below a, the second below the whole symbol. Counting single objects,
    // the second step would leave c between the symbol and its parts.
    Sheet.SendSelectionBackOne();
    Sheet.SendSelectionBackOne();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&c, parts[0], parts[1], &symbol, &a, &picture}));
    // The same rule upward: one step carries c over both parts and the symbol.
    Sheet.BringSelectionForwardOne();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{parts[0], parts[1], &symbol, &c, &a, &picture}));
    c.SetSelected(false);
    // Nothing selected: nothing moves and nothing is marked changed.
    Changed.SetCaption("");
    Sheet.BringSelectionToFront();
    EXPECT_EQ(Changed.Caption(), "");
}

TEST_F(ReparentTest, AGroupKeepsItsStackingWhenBroughtToTheFront) {
    TkdRect& a = Add<TkdRect>(1, 1, 2, 2);
    TKdImage& picture = AddPicture(3, 3, 4, 4);
    TkdRect& b = Add<TkdRect>(5, 5, 6, 6);
    TkdRect& outside = Add<TkdRect>(50, 40, 60, 45);
    // The band runs from the outline's corner to (110 - 40) / 10 = 7 mm in both directions. It
    // encloses the objects at 1 to 2, 3 to 4 and 5 to 6 mm, and leaves out the one starting at 50
    // mm.
    Sheet.StartRubberBand(40, 40);
    Sheet.StretchRubberBandTo(110, 110);
    Sheet.EndRubberBand();
    ASSERT_NE(Sheet.Mark(), nullptr);
    // The frame keeps pictures in a list apart from its other members, hence the sum: two
    // rectangles and one picture.
    ASSERT_EQ(Sheet.Mark()->Members.size() + Sheet.Mark()->Pictures.size(), 3u);
    // Since the frame has two lists, moving one after the other would give a, b, picture. The
    // group must keep its order on the sheet: a, picture, b.
    Sheet.BringSelectionToFront();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&outside, &a, &picture, &b}));
    // The frame still holds its members after the trip.
    EXPECT_EQ(Sheet.Mark()->Members.size(), 2u);
    Sheet.SendSelectionToBack();
    EXPECT_EQ(Order(Sheet), (std::vector<TLabelObject*>{&a, &picture, &b, &outside}));
}

TEST_F(ReparentTest, HoveringAPlaceholderShowsWhatFillsIt) {
    auto* p = static_cast<TKdPlatzhalter*>(Sheet.AddObject(std::make_unique<TKdPlatzhalter>(&Sheet)));
    p->Text = "Call";
    p->FieldIndex = 2;
    p->SetBoundsMm(1, 1, 20, 6);
    Add<TkdRect>(30, 30, 40, 40);
    Sheet.ShowHintAt(p->Left + 2, p->Top + 2);
    EXPECT_EQ(Sheet.HintText(), "Platzhalter \"Call\" - Feld 2");
    // 350 pixels are 35 mm from the outline's corner, the middle of the rectangle from 30 to 40
    // mm. It is no placeholder, so the earlier hint has to disappear.
    Sheet.ShowHintAt(40 + 350, 40 + 350);
    EXPECT_EQ(Sheet.HintText(), "");

    // The hint can be built for a placeholder without a sheet.
    TKdPlatzhalter own(nullptr);
    own.Text = "__EigCALL__";
    // Field 0 leaves out the "Feld" part of the hint.
    own.FieldIndex = 0;
    EXPECT_EQ(PlaceholderHint(own), "Platzhalter \"__EigCALL__\"");
    own.Text = "QTH";
    own.FieldIndex = 20;
    // A row number adds the third part; the placeholders above, where it was not set, show none.
    own.QsoRow = 3;
    EXPECT_EQ(PlaceholderHint(own), "Platzhalter \"QTH\" - Feld 20 - lfd. Datensatz-Nr. 3");
}

// ---- the designer's group store ----

class GroupStoreTest : public ::testing::Test {
protected:
    // LayOutSheet reads the sheet's width and height for the background, so the window is sized
    // and arranged before it. The global store pointer stands in for an open printing window.
    void SetUp() override {
        Editor = std::make_unique<TMaskenEditor>();
        Editor->SetClientSize(1200, 900);
        Editor->ArrangeControls();
        LayOutSheet(Editor->Blatt);
        LabelGroupStore = &Store;
    }
    void TearDown() override {
        // The global pointer is cleared first so that it cannot outlive the fixture's store.
        // Stored objects were created with a pointer to the editor's sheet, so they are freed
        // while the editor still exists.
        LabelGroupStore = nullptr;
        Store.FreeObjects();
        Editor.reset();
    }
    template <class T> T& Add(long double l, long double t, long double r, long double b) {
        auto* object = static_cast<T*>(Editor->Blatt.AddObject(std::make_unique<T>(&Editor->Blatt)));
        object->SetBoundsMm(l, t, r, b);
        return *object;
    }
    TLabelContainer Store{TLabelContainerKind::Other};
    std::unique_ptr<TMaskenEditor> Editor;
};

TEST_F(GroupStoreTest, AuslagernStoresTheGroupAndEinlagernBringsItBackInOrder) {
    TkdRect& a = Add<TkdRect>(1, 1, 5, 5);
    TkdRect& b = Add<TkdRect>(10, 10, 20, 15);
    // Without a group nothing is stored.
    Editor->mmAuslagernClick(nullptr);
    EXPECT_TRUE(Store.Objects().empty());

    Editor->SelectAll();
    ASSERT_NE(Editor->Blatt.Mark(), nullptr);
    // Adding objects may already have set the caption; emptied here, it shows what storing the
    // group does.
    Editor->lGeandert.SetCaption("");
    Editor->mmAuslagernClick(nullptr);
    EXPECT_EQ(Editor->Blatt.Mark(), nullptr);
    EXPECT_TRUE(Editor->Blatt.Objects().empty());
    EXPECT_EQ(Order(Store), (std::vector<TLabelObject*>{&a, &b}));
    EXPECT_EQ(Editor->lGeandert.Caption(), "Ge\xE4ndert");

    // Back on a sheet at another zoom: the millimetres stay, the pixels follow the zoom.
    Editor->SetZoom(0, 0, 200);
    TkdRect& c = Add<TkdRect>(30, 30, 35, 35);
    Editor->mmEinlagernClick(nullptr);
    EXPECT_TRUE(Store.Objects().empty());
    EXPECT_EQ(Order(Editor->Blatt), (std::vector<TLabelObject*>{&c, &a, &b}));
    EXPECT_DOUBLE_EQ(static_cast<double>(b.GetLeftMm()), 10.0);
    // The last argument separates a position (false) from a length (true). The same 10 serves both
    // checks, as b starts at 10 mm and is 20 - 10 = 10 mm wide.
    EXPECT_EQ(b.Left, b.MmToPix(true, true, 10, false));
    EXPECT_EQ(b.Width, b.MmToPix(true, true, 10, true));
    // With the printing window closed there is no store: both commands do nothing.
    LabelGroupStore = nullptr;
    Editor->SelectAll();
    Editor->mmAuslagernClick(nullptr);
    EXPECT_EQ(Editor->Blatt.Objects().size(), 3u);
}

// ---- placeholder assignment ----

TEST(PlaceholderAssignmentTest, DropsAssignOnePlaceholderPerField) {
    // The rows share the lists and build on each other. The first moves CALL[1] to "Call", so
    // index 0 is then QTH[8]. It is refused on the occupied entry 1 and without a target (-1);
    // index 5 has no source. Last, QTH[8] goes to "Name": the names need not match.
    const struct {
        int From;
        int To;
        bool Changes;
    } cases[] = {{0, 1, true}, {0, 1, false}, {0, -1, false}, {5, 0, false}, {0, 2, true}};
    std::vector<std::string> bisher = {"CALL[1]", "QTH[8]", "NAME[7]"};
    std::vector<std::string> neu = {"Datum", "Call", "Name"};
    std::vector<bool> taken;
    for (const auto& c : cases)
        EXPECT_EQ(AssignPlaceholder(bisher, neu, taken, c.From, c.To), c.Changes) << c.From << "->" << c.To;
    EXPECT_EQ(bisher, (std::vector<std::string>{"NAME[7]"}));
    EXPECT_EQ(neu, (std::vector<std::string>{"Datum", "Call(CALL[1])", "Name(QTH[8])"}));
}

TEST(PlaceholderAssignmentTest, TheDialogDragsAsksBeforeLosingPlaceholdersAndStartsAgain) {
    Tphzuordnung dialog({"CALL[1]", "QTH[8]"}, {"Call", "QTH"});
    EXPECT_EQ(dialog.Caption(), "Platzhalterzuordnung");
    ASSERT_EQ(dialog.Zeilen.size(), 5u);
    EXPECT_EQ(dialog.Zeilen[0]->Caption(),
              "Durch die \xC4nderung der Datendatei m\xFCssen die Platzhalter neu zugeordnet werden.");
    // "bisher" takes no drop; "neu" takes one from "bisher" on the entry under the mouse.
    EXPECT_FALSE(dialog.Listalt.OnDragOver(dialog.Listalt));
    EXPECT_FALSE(dialog.Listneu.OnDragOver(dialog.Listneu));
    EXPECT_TRUE(dialog.Listneu.OnDragOver(dialog.Listalt));
    // The selected entry of the source list is the one being dragged.
    dialog.Listalt.SetItemIndex(0);
    int x = 0, y = 0;
    // The drop point is taken from the list itself, so the test does not depend on the row height.
    dialog.Listneu.ItemCentre(0, x, y);
    dialog.Listneu.OnDragDrop(dialog.Listalt, x, y);
    EXPECT_EQ(dialog.Listneu.Items()[0], "Call(CALL[1])");
    EXPECT_EQ(dialog.Listalt.Items(), (std::vector<std::string>{"QTH[8]"}));

    TScriptedResponder responder;
    // OK with a placeholder left: "Ja" keeps the dialog open, "Nein" closes it with OK.
    responder.AnswerButton("&Ja");
    dialog.btnOK.Click();
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    responder.AnswerButton("&Nein");
    dialog.btnOK.Click();
    EXPECT_EQ(dialog.ModalResult(), mrOk);
    // The result is still mrOk from the step before; continuing after "Abbrechen" must also take
    // that back to mrNone.
    responder.AnswerButton("&Ja");
    dialog.btnAbbrechen.Click();
    EXPECT_EQ(dialog.ModalResult(), mrNone);
    EXPECT_EQ(
        responder.Texts(),
        (std::vector<std::string>{"Es wurden nicht alle Platzhalter zugeordnet. Zuordnung fortsetzen?",
                                  "Es wurden nicht alle Platzhalter zugeordnet. Zuordnung fortsetzen?",
                                  "Bei Abbruch werden alle Platzhalter gel\xF6scht. Zuordnung fortsetzen?"}));

    // "Änderungen rückgängig" shows the dialog again; OK hands back the "neu" list, cancel nothing.
    responder.AnswerModal(mrRetry);
    responder.AnswerModal(mrOk);
    std::vector<std::string> order;
    EXPECT_TRUE(RunPlaceholderAssignment({"CALL[1]"}, {"Call", "QTH"}, order));
    EXPECT_EQ(order, (std::vector<std::string>{"Call", "QTH"}));
    responder.AnswerModal(mrCancel);
    // Emptied so that the check after the cancel shows that nothing was written.
    order.clear();
    EXPECT_FALSE(RunPlaceholderAssignment({"CALL[1]"}, {"Call"}, order));
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(responder.AllAnswered());
}

// ---- small screens ----

TEST(ScaleControlsTest, ShrinksControlsByKind) {
    TForm form;
    TPanel panel(&form);
    panel.SetBounds(10, 10, 400, 200);
    TEdit edit(&panel);
    edit.SetBounds(100, 50, 81, 21);
    edit.Font().SetSize(10);
    TLabel label(&panel);
    label.SetBounds(40, 20, 60, 17);
    TSpeedButton speed(&panel);
    speed.SetBounds(20, 100, 30, 30);
    speed.Font().SetSize(12);
    // A panel inside the panel, with a button of its own, checks that scaling goes down through
    // the levels.
    TPanel inner(&panel);
    inner.SetBounds(200, 100, 100, 50);
    TButton button(&inner);
    button.SetBounds(10, 10, 75, 25);
    TListBox list(&panel);
    list.SetBounds(300, 10, 90, 80);
    TBevel bevel(&panel); // not scaled
    bevel.SetBounds(20, 180, 300, 2);

    ScaleControls(form, panel, 0.5);
    EXPECT_EQ(panel.Width(), 400); // the container itself is the caller's
    // Halves are cut off, not rounded: 81 x 0.5 = 40.5 gives 40 and 75 x 0.5 = 37.5 gives 37. The
    // label moves but keeps its size; the bevel keeps both. The button's position is relative to
    // the inner panel, so 10 becomes 5.
    const struct {
        TControl* Control;
        int Left, Top, Width, Height;
    } expected[] = {{&edit, 50, 25, 40, 10},   {&label, 20, 10, 60, 17}, {&speed, 10, 50, 15, 15},
                    {&inner, 100, 50, 50, 25}, {&button, 5, 5, 37, 12},  {&list, 150, 5, 45, 40},
                    {&bevel, 20, 180, 300, 2}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.Control->Left(), e.Left) << e.Control->ClassName();
        EXPECT_EQ(e.Control->Top(), e.Top) << e.Control->ClassName();
        EXPECT_EQ(e.Control->Width(), e.Width) << e.Control->ClassName();
        EXPECT_EQ(e.Control->Height(), e.Height) << e.Control->ClassName();
    }
    // Half of 10 would be 5, but the edit's font stops at 8. The speed button shrinks while its
    // font stays at 12.
    EXPECT_EQ(edit.Font().Size(), 8);
    EXPECT_EQ(speed.Font().Size(), 12);
}

} // namespace
