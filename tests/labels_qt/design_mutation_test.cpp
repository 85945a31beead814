// Damaged label designs holding every kind of drawing object and a symbol with its members: each one
// loads onto the designer's sheet and onto a print page, or is left out, and then paints and prints,
// in bounded time and without a sanitizer report.
#include "tests/labels/label_object_util.h"

#include "core/responder.h"
#include "datafiles/cataloglists.h"
#include "engine/dbfile.h"
#include "labels/kdboxshapes.h"
#include "labels/kdhlinie.h"
#include "labels/kdlabel.h"
#include "labels/kdplatzhalter.h"
#include "labels/kdpolylinie.h"
#include "labels/kdrect.h"
#include "labels/kdrotlab.h"
#include "labels/kdsymbol.h"
#include "tests/labels/label_file_fixture.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>

namespace {

// Answers every box (a damaged design may say so); windows and file dialogs fail the test.
class TQuietBoxes final : public TResponder {
public:
    // Installing returns the responder that was active before, and the destructor puts that one
    // back, so instances must end in the reverse order of their creation. Copying is deleted
    // because a copy's destructor would restore the previous responder a second time.
    TQuietBoxes() : Previous(InstallResponder(this)) {}
    ~TQuietBoxes() override { InstallResponder(Previous); }
    TQuietBoxes(const TQuietBoxes&) = delete;
    TQuietBoxes& operator=(const TQuietBoxes&) = delete;
    int Message(const TMessageRequest&) override { return 0; }
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets a
    // cancel answer and the round runs to its end.
    int Modal(const TModalRequest&) override {
        ADD_FAILURE() << "a window while a design is loaded";
        return mrCancel;
    }
    bool FileDialog(const TFileDialogRequest&, std::string&) override {
        ADD_FAILURE() << "a file dialog while a design is loaded";
        return false;
    }

private:
    TResponder* Previous;
};

class DesignMutationTest : public TLabelFileTest {
protected:
    // The design "QSL"/"Mut": one object of every kind and a symbol of a frame, a circle and a text.
    void SaveEveryKind() {
        // The record is first added with its fixed part alone, under the key fields set here.
        // SaveLabelLayout at the end then stores the drawn objects, and the test reads the
        // resulting stream from CurrentLabelRecord.
        LabelFile->ClearRecord();
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        rec.Category.Set("QSL");
        rec.Name.Set("Mut");
        LabelFile->SetVarRecLength(LabelRecordFixed);
        LabelFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        TPaintContainer sheet(TLabelContainerKind::Sheet);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards.
        // The sheet then owns the object, so the returned pointer is good only while the sheet
        // lives. It keeps the concrete type, which lets callers set fields such as CornerRadius or
        // Windings directly.
        auto add = [&sheet](auto object, long double l, long double t, long double r, long double b) {
            auto* added = object.get();
            added->SetBoundsMm(l, t, r, b);
            sheet.AddObject(std::move(object));
            return added;
        };
        add(std::make_unique<TkdRect>(&sheet), 1, 1, 80, 50)->CornerRadius = 3;
        add(std::make_unique<TkdCircle>(&sheet), 5, 5, 25, 15);
        add(std::make_unique<TKdLinie>(&sheet), 30, 5, 60, 15);
        add(std::make_unique<TkdKKreuz>(&sheet), 62, 5, 70, 13);
        add(std::make_unique<TKdSpule>(&sheet), 70, 20, 78, 45)->Windings = 6;
        auto poly = std::make_unique<TKdPolyLinie>(&sheet);
        poly->AddPointMm(10, 30);
        poly->AddPointMm(20, 40);
        poly->AddPointMm(30, 30);
        sheet.AddObject(std::move(poly));
        add(std::make_unique<TKdLabel>(&sheet), 10, 20, 40, 26)->Text = "DL1ABC";
        add(std::make_unique<TKdRotLab>(&sheet), 40, 20, 60, 40)->Text = "Rund";
        auto* call = add(std::make_unique<TKdPlatzhalter>(&sheet), 45, 42, 75, 48);
        call->Text = "Call";
        call->FieldIndex = 2;
        add(std::make_unique<TKdHilfsLinie>(&sheet, 0), 15, 0, 15, 50);
        // The symbol goes onto the sheet before its members and so stands ahead of them in the
        // object order.
        auto* symbol = static_cast<TKdSymbol*>(sheet.AddObject(std::make_unique<TKdSymbol>(&sheet)));
        symbol->Name = "Flagge";
        symbol->Category = "Flaggen";
        // The sheet owns the members like its other objects, and the symbol only refers to them.
        // Braced initialisers run from left to right, so frame, circle and text are added in that
        // order and index 2 is the label that the cast below relies on.
        TKdShape* members[] = {add(std::make_unique<TkdRect>(&sheet), 50, 30, 70, 40),
                               add(std::make_unique<TkdCircle>(&sheet), 52, 32, 58, 38),
                               add(std::make_unique<TKdLabel>(&sheet), 60, 32, 69, 38)};
        static_cast<TKdLabel*>(members[2])->Text = "DL";
        // The link is kept on both sides: the member carries its flag and owner, and the symbol
        // lists the member.
        for (TKdShape* member : members) {
            member->SymbolMember = true;
            member->OwnerSymbol = symbol;
            symbol->Members.push_back(member);
        }
        ASSERT_TRUE(SaveLabelLayout(sheet));
    }
};

} // namespace

// A new round with seeds of its own: bytes changed, length bytes and counts made large, 32-bit
// fields set to their extremes, the stored length cut or raised.
TEST_F(DesignMutationTest, DamagedDesignsLoadPaintAndPrintOrAreLeftOut) {
    SaveEveryKind();
    const TLabelLayoutRec clean = LayoutRec(CurrentLabelRecord);
    const int32_t stored = clean.StreamLength;
    // The bound also protects the arithmetic below: length is unsigned, and length - 4 must stay
    // above zero to serve as a modulus.
    ASSERT_GT(stored, 100);
    const auto length = static_cast<unsigned>(stored);
    const int32_t extremes[] = {0, -1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000u), 60001, 255};
    // The fixed seed gives the same damage on every run, so a failing round number can be
    // repeated. Adding or removing a random() call shifts all later rounds.
    std::mt19937 random(9301);
    for (int round = 0; round < 80; ++round) {
        TLabelLayoutRec& rec = LayoutRec(CurrentLabelRecord);
        // Starting again from the undamaged record keeps a round to its own one to four changes
        // instead of piling up earlier damage.
        std::memcpy(&rec, &clean, sizeof rec);
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            switch (random() % 4) {
            case 0:
                rec.Stream[random() % length] = static_cast<uint8_t>(random());
                break;
            case 1:
                rec.Stream[random() % length] = 0xFF;
                break;
            case 2: {
                const int32_t value = extremes[random() % std::size(extremes)];
                // The offset stays below length - 4, so the four bytes fall inside the stored
                // stream: with 300 bytes the last offset is 295 and the write ends at 298. memcpy
                // is used because the offset need not be aligned.
                std::memcpy(rec.Stream + random() % (length - 4), &value, sizeof value);
                break;
            }
            default:
                // The new length runs from 0 to length + 199, so for 300 stored bytes it can cut
                // the stream short or claim up to 499.
                rec.StreamLength = static_cast<int32_t>(random() % (length + 200));
                break;
            }
        }
        // Both container kinds must see the same damage, so the record is copied back before each
        // load, whatever the previous pass left in the buffer.
        const TLabelLayoutRec mutated = rec;
        for (const TLabelContainerKind kind : {TLabelContainerKind::Sheet, TLabelContainerKind::PrintPage}) {
            std::memcpy(&LayoutRec(CurrentLabelRecord), &mutated, sizeof mutated);
            TQuietBoxes boxes;
            // The guard lives to the end of this pass and so spans the load and both drawings. The
            // round number in its text tells which damage was being tried.
            TWatchdog guard(std::chrono::seconds(60), "design mutation round " + std::to_string(round));
            TPaintContainer design(kind);
            // The result is not checked, since leaving the design out is a valid outcome. Drawing
            // follows either way and must cope with an empty container.
            LoadLabelLayout(design);
            QImage screen(400, 260, QImage::Format_RGB32);
            screen.fill(Qt::white);
            {
                // The inner block ends the canvas while the image it draws on still exists, and
                // before the print pass begins.
                TGdiCanvas canvas(&screen);
                design.PaintObjects(canvas);
            }
            QImage printed(900, 600, QImage::Format_RGB32);
            printed.fill(Qt::white);
            {
                TGdiCanvas canvas(&printed);
                design.PrintObjects(canvas);
            }
        }
    }
}
