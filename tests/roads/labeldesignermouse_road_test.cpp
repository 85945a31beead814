// The label designer under the operator's mouse where the view is not the plain one: an entry of the
// placeholder list dragged onto the label lands where it is let go, and at the fit zoom the rotation
// knob stays under the pointer and turns the object the way the knob goes round.
#include "tests/roads/label_road_fixture.h"

#include "labels/kddesigner.h"
#include "labels/kddrehg.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdrect.h"
#include "labels/labellayout.h"
#include "labels/labelprintwin.h"
#include "tests/labels/label_test_objects.h"

#include <QListWidget>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

class TLabelDesignerMouseRoadTest : public TLabelRoadTest {
protected:
    // A mouse event at the point `at` of the widget, delivered to the designer's window as the window
    // system delivers it; held: the buttons down during (and after) the event.
    static void WindowMouse(TMaskenEditor& designer, QWidget* widget, QEvent::Type type, QPoint at,
                            Qt::MouseButtons held) {
        QWidget* top = designer.Handle()->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPointF p = QPointF(widget->mapTo(top, at));
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, p, window->mapToGlobal(p), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
        QApplication::processEvents();
    }

    // The objects of the saved design "QSL"/"Test", read after the program's end.
    template <class T>
    std::vector<T> ReadBack(const std::function<void(const TLabelObject&, std::vector<T>&)>& take) {
        EndProgram();
        std::vector<T> found;
        Prepare([&] {
            ASSERT_TRUE(OpenProjectFile());
            ProjectFile->ReadFind(1, LongToKey5(LogbookNumber));
            ASSERT_EQ(DbShellStatus, 0);
            ASSERT_TRUE(OpenLabelFile());
            LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
            ASSERT_EQ(DbShellStatus, 0);
            TTestContainer design(TLabelContainerKind::Sheet);
            LoadLabelLayout(design);
            for (const auto& object : design.Objects())
                take(*object, found);
            CloseLabelFile();
            CloseProjectFile();
        });
        return found;
    }
};

// The direction of a rectangle's first edge on the screen, in radians.
double EdgeAngle(const TMmPoint (&corners)[4]) {
    return std::atan2(static_cast<double>(corners[1].Y - corners[0].Y),
                      static_cast<double>(corners[1].X - corners[0].X));
}

// An angle brought into (-pi, pi].
double Normalised(double a) {
    while (a > Pi)
        a -= 2 * Pi;
    while (a <= -Pi)
        a += 2 * Pi;
    return a;
}

} // namespace

// A design holding the call near the label's foot. "Platzhalter" in the tool bar shows the list; the
// operator presses on "Call", drags it over the label and lets go in its middle. The new placeholder
// stands there, chosen, and the saved design holds it at that point beside the first.
TEST_F(TLabelDesignerMouseRoadTest, APlaceholderDraggedFromTheListLandsWhereItIsLetGo) {
    Prepare([&] { WriteCallLabelDesign(LogbookNumber, {5, 40}, {40, 46}); });
    StartProgram();
    bool reached = false;
    std::string entry;
    long double leftMm = -1, topMm = -1;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& designer) {
            reached = true;
            Click(designer.PlatzhToolB);
            ASSERT_TRUE(designer.PlatzhalterListe.Visible()) << "the list shows";
            const std::vector<std::string>& items = designer.PlatzhalterListe.Items();
            const auto call = std::find(items.begin(), items.end(), "Call");
            ASSERT_NE(call, items.end()) << "the logbook's call is offered";
            const int index = static_cast<int>(call - items.begin());
            entry = *call;
            auto* list = static_cast<QListWidget*>(designer.PlatzhalterListe.Handle());
            list->scrollToItem(list->item(index));
            QApplication::processEvents();
            const QPoint onEntry = list->visualItemRect(list->item(index)).center();
            const TKdEtik& outline = designer.Blatt.LabelOutline;
            const QPoint drop(outline.Left + outline.Width / 2, outline.Top + outline.Height / 2);
            QWidget* sheet = designer.Blatt.Handle();
            const size_t before = designer.Blatt.Objects().size();

            WindowMouse(designer, list->viewport(), QEvent::MouseButtonPress, onEntry, Qt::LeftButton);
            WindowMouse(designer, list->viewport(), QEvent::MouseMove, onEntry + QPoint(-30, 0),
                        Qt::LeftButton);
            WindowMouse(designer, sheet, QEvent::MouseMove, drop + QPoint(20, 10), Qt::LeftButton);
            WindowMouse(designer, sheet, QEvent::MouseMove, drop, Qt::LeftButton);
            EXPECT_EQ(designer.PlatzhalterListe.ItemIndex(), index) << "the drag kept the pressed entry";
            WindowMouse(designer, sheet, QEvent::MouseButtonRelease, drop, Qt::NoButton);

            ASSERT_EQ(designer.Blatt.Objects().size(), before + 1) << "the drop made a placeholder";
            const auto* placed = dynamic_cast<const TKdPlatzhalter*>(designer.Blatt.Objects().back().get());
            ASSERT_NE(placed, nullptr);
            EXPECT_EQ(placed->Text, "Call");
            EXPECT_TRUE(placed->Selected);
            EXPECT_NEAR(placed->Left, drop.x(), 1) << "where it was let go";
            EXPECT_NEAR(placed->Top, drop.y(), 1);
            EXPECT_EQ(designer.lGeandert.Caption(), "Ge\xE4ndert");
            leftMm = designer.Blatt.DefaultPix2mm(drop.x(), true, true, false);
            topMm = designer.Blatt.DefaultPix2mm(drop.y(), false, true, false);
            Click(designer.TBSpeichern);
        });
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_TRUE(Main->Visible());

    struct TSaved {
        std::string Text;
        long double Left, Top;
    };
    const std::vector<TSaved> saved =
        ReadBack<TSaved>([](const TLabelObject& object, std::vector<TSaved>& out) {
            if (const auto* p = dynamic_cast<const TKdPlatzhalter*>(&object))
                out.push_back({p->Text, p->GetLeftMm(), p->GetTopMm()});
        });
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_NEAR(static_cast<double>(saved[0].Top), 40.0, 0.01) << "the first stays";
    EXPECT_EQ(saved[1].Text, entry);
    EXPECT_NEAR(static_cast<double>(saved[1].Left), static_cast<double>(leftMm), 0.3);
    EXPECT_NEAR(static_cast<double>(saved[1].Top), static_cast<double>(topMm), 0.3);
}

// "Zoom gesamte Seite", a click on the frame, "Drehen": the operator takes the knob, leads it round to
// straight right of the frame's centre and then to straight below it. The knob stays under the
// pointer all the way, the last step turns the frame a quarter clockwise, and the saved design holds
// the frame as turned.
TEST_F(TLabelDesignerMouseRoadTest, AtTheFitZoomTheKnobStaysUnderThePointerAndTurnsClockwise) {
    Prepare([&] {
        WriteTestLabelDesign(LogbookNumber, [] {
            LabelFile->ReadFind(1, LabelLayoutKey("QSL", "Test", 0));
            ASSERT_EQ(DbShellStatus, 0);
            TTestContainer design(TLabelContainerKind::Sheet);
            auto frame = std::make_unique<TkdRect>(&design);
            frame->SetBoundsMm(30, 20, 60, 30);
            design.AddObject(std::move(frame));
            ASSERT_TRUE(SaveLabelLayout(design));
        });
    });
    StartProgram();
    bool reached = false;
    double turned = 0, shownAngle = 0;
    EXPECT_TRUE(InLabelPrintWindow([&](Tlabelalleform& w) {
        InDesigner(w, [&](TMaskenEditor& designer) {
            reached = true;
            TMainMenuItem* fit = designer.MainMenu.Find("ZoomSeite1");
            ASSERT_NE(fit, nullptr);
            fit->Click();
            QApplication::processEvents();
            ASSERT_GT(designer.Blatt.Zoom, 100.0) << "the label fills the sheet";
            ASSERT_TRUE(designer.Blatt.Background.Left != 0 || designer.Blatt.Background.Top != 0)
                << "the view is moved over the label";
            ASSERT_EQ(designer.Blatt.Objects().size(), 1u);
            auto* frame = dynamic_cast<TkdRect*>(designer.Blatt.Objects()[0].get());
            ASSERT_NE(frame, nullptr);
            ClickOn(designer, *frame);
            ASSERT_TRUE(frame->Selected);
            TMainMenuItem* rotate = designer.MainMenu.Find("mmDrehen");
            ASSERT_NE(rotate, nullptr);
            rotate->Click();
            QApplication::processEvents();
            ASSERT_NE(designer.Blatt.Rotation(), nullptr) << "rotation mode";

            const TKnob knob = designer.Blatt.Rotation()->Knob;
            const QPoint centre(frame->Left + frame->Width / 2, frame->Top + frame->Height / 2);
            const auto knobCentre = [&] {
                const TKnob& k = designer.Blatt.Rotation()->Knob;
                return QPoint(k.Left + k.Width / 2, k.Top + k.Height / 2);
            };
            SheetMouse(designer, QEvent::MouseButtonPress, QPoint(knob.Left + 3, knob.Top + 3),
                       Qt::LeftButton);
            const QPoint right = centre + QPoint(120, 0);
            SheetMouse(designer, QEvent::MouseMove, right, Qt::LeftButton);
            EXPECT_EQ(knobCentre(), right) << "the knob under the pointer";
            const double before = EdgeAngle(frame->Corners);
            // Straight below the centre as it stands after the first step (turning moves the box).
            const QPoint now(frame->Left + frame->Width / 2, frame->Top + frame->Height / 2);
            const QPoint below = now + QPoint(-(right - now).y(), (right - now).x());
            SheetMouse(designer, QEvent::MouseMove, below, Qt::LeftButton);
            EXPECT_EQ(knobCentre(), below) << "the knob under the pointer";
            SheetMouse(designer, QEvent::MouseButtonRelease, below, Qt::NoButton);
            turned = Normalised(EdgeAngle(frame->Corners) - before);
            shownAngle = EdgeAngle(frame->Corners);
            // A click beside the knob ends the rotation mode.
            ClickOnSheet(designer, centre + QPoint(-100, -5));
            EXPECT_EQ(designer.Blatt.Rotation(), nullptr);
            Click(designer.TBSpeichern);
        });
    }));
    ASSERT_TRUE(reached) << "the designer was not opened";
    EXPECT_TRUE(Main->Visible());
    EXPECT_NEAR(turned, Pi / 2, 0.02) << "a quarter turn clockwise on the screen";

    const std::vector<double> saved =
        ReadBack<double>([](const TLabelObject& object, std::vector<double>& out) {
            if (const auto* r = dynamic_cast<const TkdRect*>(&object)) out.push_back(EdgeAngle(r->Corners));
        });
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NEAR(Normalised(saved[0] - shownAngle), 0.0, 1e-6);
}
