/*
 * Checks how flags are drawn, animated, edited, stored and freed, using real database files. The
 * large flags draw from the record that stands in the shared file buffer, so a test first reads or
 * stores the record and only then shows the flag. User flags are made through the dialog and scale
 * with the zoom of map view slot 1; country flags get a plain coloured bitmap and mostly use slot
 * 4. The fixture supplies the files, a fixed random seed and a panel that owns the flags, and its
 * teardown expects the global flag list to be empty.
 */
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/numkeys.h"
#include "maps/flaggeeing.h"
#include "maps/fnflaggen.h"
#include "maps/mapviews.h"
#include "maps/userflags.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "tests/support/engine_fixture.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

// Encodes a one-coloured picture in memory. The format has to be named because a buffer has no
// file extension to tell it from.
QByteArray Bmp(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Stores a picture record: the entity number at byte 4, the picture's length at byte 8 and its
// data from FlagPictureOffset. The record is never shorter than fixedPart. Its length is passed in
// 16 bits, so offset and picture together must stay below 65536 bytes.
void AddPicture(TDbFile* file, uint8_t* buffer, int32_t entity, const QByteArray& bmp, int fixedPart) {
    file->ClearRecord();
    const auto length = static_cast<int32_t>(bmp.size());
    std::memcpy(buffer + 4, &entity, 4);
    std::memcpy(buffer + 8, &length, 4);
    std::memcpy(buffer + FlagPictureOffset, bmp.constData(), static_cast<size_t>(length));
    file->SetVarRecLength(static_cast<uint16_t>(std::max(fixedPart, FlagPictureOffset + length)));
    file->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);
}

uint32_t FixedSeed() {
    return 12345;
}

// Returns an all-zero record if the number is not found. The search also replaces the contents of
// FlagDBuffer and DbShellStatus, which matters to a flag shown afterwards.
TMapFlagRecord Stored(int32_t number) {
    TMapFlagRecord r{};
    FlagDFile->ReadFind(1, LongToKey5(number));
    if (DbShellStatus == 0) std::memcpy(&r, FlagDBuffer, MapFlagFixedPart);
    return r;
}

// Counts by walking the whole index, so afterwards DbShellStatus holds the status that ended the
// walk, not 0.
int StoredFlags() {
    int n = 0;
    for (FlagDFile->ReadFirst(1); DbShellStatus == 0; FlagDFile->ReadNext(1))
        ++n;
    return n;
}

class TFlaggeTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal failure in the base class only leaves the base SetUp, so it has to be asked for
        // here.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenFlagFile());
        ASSERT_TRUE(OpenSmallFlagFile());
        ASSERT_TRUE(OpenFlagDFile());
        ASSERT_TRUE(OpenSetup2File());
        // The dialog remembers the look of the last flag in this file, which therefore needs a
        // record.
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        Panel = std::make_unique<TPanel>(&Host);
        Panel->SetBounds(0, 0, 300, 200);
        TFlagge::SeedSource = FixedSeed;
        OwnCall = "DL1ABC";
        // Of these slots only 4 shows country flags.
        for (int slot : {1, 2, 4})
            SetFlagsEnabled(slot, slot == 4);
        // At zoom 1 without scrolling, view pixels and atlas pixels are the same.
        TMapViewSlot& view = MapViews[1];
        view.Zoom = 1.0;
        view.ScrollX = view.ScrollY = 0;
    }
    void TearDown() override {
        Panel.reset(); // its flags go with it
        EXPECT_EQ(FlaggeCount(), 0);
        TFlagge::SeedSource = nullptr;
        SetFlagsEnabled(4, false);
        CloseSetup2File();
        CloseFlagDFile();
        CloseSmallFlagFile();
        CloseFlagFile();
        TEngineTest::TearDown();
    }
    // A user flag stored through the dialog, as a new flag at view pixel (x, y) of the atlas.
    int32_t NewFlag(int x, int y, const std::string& height = "30") {
        // The dialog starts from an empty record, not from the one read last. Its OK handler is
        // called directly, so no modal loop runs.
        FlagDFile->ClearRecord();
        TFlagPlacement placement;
        placement.NewFlag = true;
        placement.Slot = 1;
        placement.X = x;
        placement.Y = y;
        Tflaggeform form(placement);
        form.eHoehe.SetText(height);
        form.eNotiz.SetText("Treffpunkt");
        form.btnuebernahmeClick(nullptr);
        EXPECT_EQ(form.ModalResult(), mrOk);
        int32_t number = 0;
        // Storing leaves the new record in the buffer, with its number at byte 4.
        std::memcpy(&number, FlagDBuffer + 4, 4);
        return number;
    }
    // Declared before Panel, so that the panel is destroyed before the form that owns it.
    TForm Host;
    std::unique_ptr<TPanel> Panel;
};

} // namespace

TEST_F(TFlaggeTest, CountryFlagIsShownFiftyHighInItsBox) {
    AddPicture(FlagFile, FlagBuffer, 230, Bmp(60, 40, qRgb(0, 0, 255)), 2524);
    FlagFile->ReadFind(1, LongToKey5(230));
    ASSERT_EQ(DbShellStatus, 0);
    TFlagge* flag = CreateFlagge(Panel.get(), 4, false);
    flag->ShowAt(2, 3);
    EXPECT_TRUE(flag->Visible());
    EXPECT_TRUE(flag->Animated);
    // The 60 x 40 picture is scaled by 50 / 40 = 1.25, which makes it 75 wide. The box adds 6 to
    // the width and 14 to the height.
    EXPECT_EQ(flag->PicW, 75);
    EXPECT_EQ(flag->PicH, 50);
    EXPECT_EQ(flag->TopMargin, 4);
    EXPECT_EQ(flag->Width(), 81);
    EXPECT_EQ(flag->Height(), 64);
    EXPECT_EQ(flag->Left(), 2);
    // The picture sits below the top margin, the background around it.
    EXPECT_EQ(flag->Frame().pixel(10, 4 + 10), qRgb(0, 0, 255));
    EXPECT_NE(flag->Frame().pixel(10, 1), qRgb(0, 0, 255));
    EXPECT_NE(flag->Frame().pixel(78, 20), qRgb(0, 0, 255));

    // No picture: the 100 x 50 placard with the own call, white in a red frame.
    FlagFile->ClearRecord();
    // Redraw looks at the buffer again, so clearing the record is enough to change to the placard.
    flag->Redraw();
    EXPECT_EQ(flag->PicW, 100);
    EXPECT_EQ(flag->PicH, 50);
    EXPECT_EQ(flag->Width(), 106);
    EXPECT_TRUE(flag->ImageTransparent);
    EXPECT_EQ(flag->Image.pixel(1, 25), qRgb(255, 0, 0));
    EXPECT_EQ(flag->Image.pixel(6, 4), qRgb(255, 255, 255));
    int navy = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            navy += qBlue(flag->Image.pixel(x, y)) > 60 && qRed(flag->Image.pixel(x, y)) < 60 ? 1 : 0;
    EXPECT_GT(navy, 20) << "the call in navy";

    // A slot whose window did not switch flags on keeps the box hidden.
    TFlagge* off = CreateFlagge(Panel.get(), 13, false);
    off->ShowAt(0, 0);
    EXPECT_FALSE(off->Visible());
    // Freed by hand here; the flag on slot 4 goes with the panel.
    FreeFlagge(off);
}

TEST_F(TFlaggeTest, FirstTickSettlesTheIntervalOnceAndStepsMoveTheCloth) {
    AddPicture(FlagFile, FlagBuffer, 339, Bmp(60, 40, qRgb(255, 255, 255)), 2524);
    FlagFile->ReadFind(1, LongToKey5(339));
    TFlagge* flag = CreateFlagge(Panel.get(), 4, false);
    flag->ShowAt(0, 0);
    flag->SetAnimated(true);
    EXPECT_TRUE(flag->Timer.Enabled());
    EXPECT_EQ(flag->Timer.Interval(), 500);
    // While its panel shows another display the flag does not wave.
    Panel->SetVisible(false);
    for (uint32_t seed = 0; seed < 30; ++seed) {
        // The lambda captures nothing, so the seed must be static for it to be read there.
        static uint32_t current;
        current = seed;
        TFlagge::SeedSource = [] { return current; };
        // Putting back 500 makes the next tick count as the first again, so each seed settles an
        // interval of its own.
        flag->Timer.SetInterval(500);
        flag->TimerTick(nullptr);
        const int settled = flag->Timer.Interval();
        EXPECT_GE(settled, 135);
        EXPECT_LE(settled, 164);
        flag->TimerTick(nullptr);
        EXPECT_EQ(flag->Timer.Interval(), settled) << "only the first tick changes it";
    }
    // Sixty ticks have settled and kept intervals, but none moved the cloth while the panel was
    // hidden.
    EXPECT_EQ(flag->TickCount, 0);
    Panel->SetVisible(true);
    // A deep copy, which later drawing into the frame cannot change.
    const QImage before = flag->Frame().copy();
    for (int i = 0; i < 12; ++i)
        flag->WaveStep();
    EXPECT_EQ(flag->TickCount, 12);
    EXPECT_NE(flag->Frame(), before);
    // A step while one still runs is skipped.
    flag->Busy = true;
    flag->WaveStep();
    EXPECT_EQ(flag->TickCount, 12);
    flag->Busy = false;
    // A suspended slot does not step either.
    SetFlagAnimationSuspended(4, true);
    flag->TimerTick(nullptr);
    EXPECT_EQ(flag->TickCount, 12);
    SetFlagAnimationSuspended(4, false);
    // With the suspension lifted, the same call steps again, from 12 to 13.
    flag->TimerTick(nullptr);
    EXPECT_EQ(flag->TickCount, 13);
}

TEST_F(TFlaggeTest, UserFlagScalesWithTheZoomAndThinsItsPen) {
    const int32_t number = NewFlag(6075, 3257);
    ASSERT_GT(number, 0);
    TMapFlagRecord r = Stored(number);
    // The unary plus hands the macro a value instead of a reference to the record's field.
    EXPECT_EQ(+r.Width, 60);
    EXPECT_EQ(+r.Height, 30);
    EXPECT_DOUBLE_EQ(r.ReferenceZoom, 1.0);
    MapViews[1].Zoom = 0.5;
    TFlagge* flag = CreateFlagge(Panel.get(), 1, true);
    // Draws the record that Stored has just read into FlagDBuffer. Half the reference zoom turns
    // 60 x 30 into 30 x 15.
    flag->ShowUserFlag(10, 10);
    EXPECT_EQ(flag->Image.width(), 30);
    EXPECT_EQ(flag->Image.height(), 15);
    EXPECT_EQ(flag->OutlinePenWidth, 1);
    EXPECT_EQ(flag->RecordNumber, number);
    EXPECT_EQ(flag->FlagType, 1);
    EXPECT_EQ(flag->Note, "Treffpunkt");
    EXPECT_TRUE(flag->Timer.Enabled()) << "stored animated";
    EXPECT_EQ(flag->TopMargin, 2);
    EXPECT_EQ(flag->Strip, 4);
    // Without scaling it keeps its size, and its inscription the stored font size.
    FlagDBuffer[85] = 0;
    // These changes are made in the buffer only and drawn from there; the stored record stays as
    // it was.
    PutShortStr(FlagDBuffer + 10, 20, "QTH");
    const int32_t fontSize = 9;
    std::memcpy(FlagDBuffer + 64, &fontSize, 4);
    flag->ShowUserFlag(10, 10);
    EXPECT_EQ(flag->Image.width(), 60);
    EXPECT_EQ(flag->Image.height(), 30);
    // 5 high at 0.8 of its zoom becomes 4 high: the thinnest pen.
    MapViews[1].Zoom = 1.0;
    // A new flag takes the current zoom as its reference, so the zoom had to be back at 1.0 first.
    const int32_t small = NewFlag(6075, 3257, "5");
    ASSERT_GT(small, 0);
    MapViews[1].Zoom = 0.8;
    TFlagge* thin = CreateFlagge(Panel.get(), 1, true);
    thin->ShowUserFlag(0, 0);
    EXPECT_EQ(thin->Image.height(), 4);
    EXPECT_EQ(thin->OutlinePenWidth, 0);
    MapViews[1].Zoom = 1.0;
    // At its full height of 5 the flag gets the pen of width 1 back.
    thin->ShowUserFlag(0, 0);
    EXPECT_EQ(thin->OutlinePenWidth, 1);
    // The map layer frees its user flags, the country flags stay.
    TFlagge* country = CreateFlagge(Panel.get(), 4, false);
    // This deletes both user flags, so flag and thin must not be used after it.
    FreeUserFlagges(1);
    ASSERT_EQ(FlaggeCount(), 1);
    EXPECT_EQ(FlaggeAt(0), country);
}

TEST_F(TFlaggeTest, NewFlagsAtTheEdgesEditingKeepsPlaceAndDeletingAsksNothing) {
    // The stored latitude grows downwards: y = 0 gives -90 and y = 13000 gives 85.
    const int32_t top = NewFlag(630, 0);
    const int32_t bottom = NewFlag(630, 13000);
    EXPECT_FLOAT_EQ(Stored(top).Latitude, -90.0f);
    EXPECT_FLOAT_EQ(Stored(bottom).Latitude, 85.0f);
    EXPECT_FLOAT_EQ(Stored(top).Longitude, -160.0f);
    EXPECT_NE(top, bottom);
    // The look of the last flag is remembered for the next one.
    Setup2File->ReadFirst(1);
    int16_t size = 0;
    // Copied out byte by byte, as the 16-bit value need not be aligned. NewFlag sets no font size,
    // so 8 comes from the dialog itself.
    std::memcpy(&size, reinterpret_cast<uint8_t*>(Setup2Buffer) + 2092, 2);
    EXPECT_EQ(size, 8);

    // Editing at another zoom keeps number, position and reference zoom.
    MapViews[1].Zoom = 0.3;
    // Zoom and scroll now differ from those the flag was stored under, so a place worked out anew
    // would show up in the checks below.
    MapViews[1].ScrollX = 500;
    FlagDFile->ReadFind(1, LongToKey5(top));
    {
        // A default placement is not a new flag, so the dialog edits the record just read into the
        // buffer.
        Tflaggeform form{TFlagPlacement{}};
        EXPECT_EQ(form.eHoehe.Text(), "30");
        EXPECT_EQ(form.eNotiz.Text(), "Treffpunkt");
        EXPECT_EQ(form.SelectedType(), 1);
        form.eHoehe.SetText("80"); // beyond the limit
        form.eSchrift.SetText("Ein sehr langer Flaggentext");
        // The pictures share one click handler, and the sender decides the type: Image3 selects
        // type 3.
        form.Image1Click(&form.Image3);
        EXPECT_EQ(form.SelectedType(), 3);
        form.btnuebernahmeClick(nullptr);
        EXPECT_EQ(form.ModalResult(), mrOk);
    }
    const TMapFlagRecord edited = Stored(top);
    EXPECT_EQ(edited.Number, top);
    EXPECT_FLOAT_EQ(edited.Latitude, -90.0f);
    EXPECT_FLOAT_EQ(edited.Longitude, -160.0f);
    EXPECT_DOUBLE_EQ(edited.ReferenceZoom, 1.0);
    // The 80 typed above is stored as 50.
    EXPECT_EQ(+edited.Height, 50);
    EXPECT_EQ(edited.FlagType, 3);
    // The inscription holds 20 characters, so "gentext" is cut off.
    EXPECT_EQ(GetShortStr(edited.Inscription, 20), "Ein sehr langer Flag");
    // Still two: the edit replaced its record and added none.
    EXPECT_EQ(StoredFlags(), 2);

    // The dialog cancelled stores nothing.
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(RunUserFlagDialog(bottom));
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(RunNewUserFlagDialog(1, 10, 10, false));
    // A cancelled dialog lets the waving go on as well.
    EXPECT_FALSE(FlagAnimationSuspended(1));
    EXPECT_EQ(StoredFlags(), 2);
    EXPECT_FALSE(RunUserFlagDialog(9999)) << "no such flag: no dialog";

    // "löschen": at once, no question (the responder has nothing scripted).
    EXPECT_TRUE(DeleteUserFlag(top));
    EXPECT_FALSE(DeleteUserFlag(top));
    // -1 stands for no selected flag.
    EXPECT_FALSE(DeleteUserFlag(-1));
    EXPECT_EQ(StoredFlags(), 1);
    EXPECT_EQ(Stored(bottom).Number, bottom);
}

// The warning lines are read whole: each fits its label, and the labels stay inside the dialog.
TEST_F(TFlaggeTest, WarningLinesAreNotCutOff) {
    Tflaggeform form{TFlagPlacement{}};
    for (TLabel* label : {&form.lWarnung1, &form.lWarnung2, &form.lWarnung3}) {
        // Font and text come from the widget itself, so what is measured is what is shown.
        const QFontMetrics metrics(label->Handle()->font());
        const QString text = label->Handle()->property("text").toString();
        // An empty text would fit any label and prove nothing.
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LE(metrics.horizontalAdvance(text), label->Width()) << text.toStdString();
        EXPECT_LE(label->Left() + label->Width(), form.ClientWidth());
    }
    EXPECT_LE(form.lWarnung3.Left() + form.lWarnung3.Width(), form.btnuebernahme.Left())
        << "the last line ends before \"OK\", which stands beside it";
}

TEST_F(TFlaggeTest, SmallFlagIsPaintedInItsCellWithAFrame) {
    AddPicture(SmallFlagFile, SmallFlagBuffer, 230, Bmp(16, 11, qRgb(0, 128, 0)), 1624);
    QImage cell(60, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    {
        // The canvas ends with this block, before the pixels are read.
        TCanvas canvas(&cell);
        EXPECT_TRUE(PaintSmallFlag(canvas, Rect(10, 4, 60, 20), 230));
        // There is no record for 231 or 0: the call reports false and leaves the cell white, which
        // the pixel at (45, 10) confirms.
        EXPECT_FALSE(PaintSmallFlag(canvas, Rect(40, 4, 60, 20), 231));
        EXPECT_FALSE(PaintSmallFlag(canvas, Rect(40, 4, 60, 20), 0));
    }
    EXPECT_EQ(cell.pixel(12, 5), qRgb(0, 128, 0));
    // From (12, 5) to (27, 15) is exactly 16 x 11, the size of the unscaled picture; the grey
    // frame begins one pixel outside it.
    EXPECT_EQ(cell.pixel(27, 15), qRgb(0, 128, 0));
    EXPECT_EQ(cell.pixel(11, 4), qRgb(128, 128, 128));
    EXPECT_EQ(cell.pixel(45, 10), qRgb(255, 255, 255));
}

TEST_F(TFlaggeTest, FlagsGoWithTheirOwner) {
    auto* inner = new TPanel(Panel.get());
    CreateFlagge(inner, 4, false);
    // One flag is shown and the other never is; both are counted, and both must go with the panel.
    CreateFlagge(inner, 4, false)->ShowAt(0, 0);
    EXPECT_EQ(FlaggeCount(), 2);
    EXPECT_NE(FindCountryFlagge(inner, 4), nullptr);
    // Deleted while its own owner is still alive, so the flags have to leave the global list with
    // their direct parent.
    delete inner;
    EXPECT_EQ(FlaggeCount(), 0);
}
