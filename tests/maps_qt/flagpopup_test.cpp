// The flag commands: the atlas's "kleine Flagge setzen" and its flag popup ("Eigenschaften",
// "löschen", "zurück"), the same popup on the entry window's large map (slot 2) reached by a right
// click on a flag, and a country flag panel that follows its flag (the call-list window's, slot 13).
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/numkeys.h"
#include "maps/flaggeeing.h"
#include "maps/fnflaggen.h"
#include "maps/kartegross.h"
#include "maps/mapviews.h"
#include "maps/userflags.h"
#include "tests/support/engine_fixture.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

int Redraws = 0;
void CountRedraw() {
    ++Redraws;
}

int StoredFlags() {
    int n = 0;
    for (FlagDFile->ReadFirst(1); DbShellStatus == 0; FlagDFile->ReadNext(1))
        ++n;
    return n;
}

TMapFlagRecord Stored(int32_t number) {
    TMapFlagRecord r{};
    FlagDFile->ReadFind(1, LongToKey5(number));
    if (DbShellStatus == 0) std::memcpy(&r, FlagDBuffer, MapFlagFixedPart);
    return r;
}

class TFlagPopupTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenFlagFile());
        ASSERT_TRUE(OpenFlagDFile());
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ClearRecord();
        Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        TMapViewSlot& view = MapViews[AtlasSlot];
        view.Zoom = 0.5;
        view.ScrollX = 100;
        view.ScrollY = 40;
        Redraws = 0;
        InstallUserFlagCommands(CountRedraw);
        for (int slot : {1, 2})
            SetSelectedUserFlag(slot, -1);
    }
    void TearDown() override {
        TKarteGrossForm::NewUserFlagHook = nullptr;
        TKarteGrossForm::EditUserFlagHook = nullptr;
        TKarteGrossForm::SuspendFlagAnimationHook = nullptr;
        UserFlagPopupHook = nullptr;
        SetFlagsEnabled(13, false);
        CloseSetup2File();
        CloseFlagDFile();
        CloseFlagFile();
        TEngineTest::TearDown();
    }
    // Answers the next flag dialog with OK after typing the inscription.
    void AnswerDialog(const std::string& inscription) {
        Responder.AnswerModal(mrOk, [inscription] {
            ASSERT_NE(Tflaggeform::Active, nullptr);
            Tflaggeform::Active->eSchrift.SetText(inscription);
            Tflaggeform::Active->btnuebernahmeClick(nullptr);
        });
    }
    // A flag stored through the atlas's "kleine Flagge setzen" at view pixel (x, y).
    int32_t SetFlagOnAtlas(TKarteGrossForm& atlas, int x, int y, const std::string& inscription) {
        atlas.RightClickX = x;
        atlas.RightClickY = y;
        AnswerDialog(inscription);
        atlas.kartemenue.Find("kleine Flagge setzen")->Click();
        int32_t number = 0;
        std::memcpy(&number, FlagDBuffer + 4, 4);
        return number;
    }
};

TEST_F(TFlagPopupTest, AtlasSetsEditsAndDeletesFlagsFromItsPopups) {
    TKarteGrossForm atlas(2);
    ASSERT_FALSE(atlas.btnFlaggenD.Checked());
    const int32_t number = SetFlagOnAtlas(atlas, 300, 200, "Treff");
    ASSERT_GT(number, 0);
    EXPECT_EQ(StoredFlags(), 1);
    EXPECT_TRUE(atlas.btnFlaggenD.Checked()) << "a new flag shows the flag layer";
    EXPECT_FALSE(FlagAnimationSuspended(AtlasSlot)) << "the waving resumes after the dialog";
    float lon = 0, lat = 0;
    UserFlagPosition(false, 300, 200, 0.5, 100, 40, lon, lat);
    TMapFlagRecord r = Stored(number);
    EXPECT_FLOAT_EQ(r.Longitude, lon);
    EXPECT_FLOAT_EQ(r.Latitude, lat);
    EXPECT_EQ(GetShortStr(r.Inscription, 20), "Treff");
    EXPECT_DOUBLE_EQ(r.ReferenceZoom, 0.5);

    // Cancelled: nothing stored, the layer box keeps its state.
    atlas.btnFlaggenD.SetChecked(false);
    Responder.AnswerModal(mrCancel);
    atlas.kartemenue.Find("kleine Flagge setzen")->Click();
    EXPECT_EQ(StoredFlags(), 1);
    EXPECT_FALSE(atlas.btnFlaggenD.Checked());

    // The popup of the flag: "Eigenschaften" edits it, "zurück" does nothing, "löschen" asks nothing.
    atlas.SelectedFlag = number;
    AnswerDialog("Neu");
    atlas.flaggemenue.Find("Eigenschaften")->Click();
    r = Stored(number);
    EXPECT_EQ(GetShortStr(r.Inscription, 20), "Neu");
    EXPECT_FLOAT_EQ(r.Longitude, lon) << "editing keeps the place";
    ASSERT_NE(atlas.flaggemenue.Find("zur\xFC"
                                     "ck"),
              nullptr);
    atlas.flaggemenue
        .Find("zur\xFC"
              "ck")
        ->Click();
    EXPECT_EQ(StoredFlags(), 1);
    atlas.flaggemenue.Find("l\xF6schen")->Click();
    EXPECT_EQ(StoredFlags(), 0);
    EXPECT_TRUE(Responder.AllAnswered());
    // A flag that is gone: neither command does anything.
    atlas.flaggemenue.Find("Eigenschaften")->Click();
    atlas.flaggemenue.Find("l\xF6schen")->Click();
    atlas.SelectedFlag = -1;
    atlas.flaggemenue.Find("l\xF6schen")->Click();
}

TEST_F(TFlagPopupTest, EntryMapFlagPopupActsOnTheFlagRightClicked) {
    TKarteGrossForm atlas(0);
    const int32_t first = SetFlagOnAtlas(atlas, 100, 100, "Eins");
    const int32_t second = SetFlagOnAtlas(atlas, 200, 100, "Zwei");
    ASSERT_EQ(StoredFlags(), 2);

    // A right click on the flag on slot 2 selects it and opens the popup with the four entries.
    TForm host;
    TPanel panel{&host};
    FlagDFile->ReadFind(1, LongToKey5(second));
    ASSERT_EQ(DbShellStatus, 0);
    TFlagge* flag = CreateFlagge(&panel, 2, true);
    flag->ShowUserFlag(10, 10);
    flag->MouseDown(50, 50);
    EXPECT_EQ(SelectedUserFlag(2), second);
    TPopupMenu& menu = UserFlagMenu();
    ASSERT_EQ(menu.Count(), 4);
    EXPECT_EQ(menu.Items(0).Caption, "-");
    EXPECT_EQ(menu.Items(2).Caption, "Eigenschaften");

    Responder.AnswerModal(mrCancel);
    menu.Find("Eigenschaften")->Click();
    EXPECT_EQ(Redraws, 0) << "cancelled: nothing changed";
    EXPECT_FALSE(FlagAnimationSuspended(2));
    AnswerDialog("Drei");
    menu.Find("Eigenschaften")->Click();
    EXPECT_EQ(Redraws, 1);
    EXPECT_EQ(GetShortStr(Stored(second).Inscription, 20), "Drei");
    EXPECT_EQ(GetShortStr(Stored(first).Inscription, 20), "Eins");

    menu.Find("l\xF6schen")->Click();
    EXPECT_EQ(Redraws, 2);
    EXPECT_EQ(StoredFlags(), 1);
    EXPECT_EQ(Stored(first).Number, first) << "only the flag clicked goes";
    menu.Find("l\xF6schen")->Click();
    EXPECT_EQ(Redraws, 2) << "already gone";
    EXPECT_TRUE(Responder.AllAnswered());
    FreeFlagge(flag);
}

QByteArray Bmp(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(200, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

TEST_F(TFlagPopupTest, CountryFlagPanelFollowsItsFlag) {
    const QByteArray bmp = Bmp(60, 40);
    FlagFile->ClearRecord();
    const int32_t entity = 230, length = static_cast<int32_t>(bmp.size());
    std::memcpy(FlagBuffer + 4, &entity, 4);
    std::memcpy(FlagBuffer + 8, &length, 4);
    std::memcpy(FlagBuffer + FlagPictureOffset, bmp.constData(), static_cast<size_t>(length));
    FlagFile->SetVarRecLength(static_cast<uint16_t>(std::max(2524, FlagPictureOffset + length)));
    FlagFile->AddRecord();
    ASSERT_EQ(DbShellStatus, 0);

    TForm host;
    host.SetBounds(0, 0, 400, 200);
    TPanel panel{&host};
    panel.SetBounds(200, 4, 20, 32);
    FlagFile->ReadFind(1, LongToKey5(entity));
    ASSERT_EQ(DbShellStatus, 0);
    ShowCountryFlagFitted(panel, 13, 20);
    // 60 x 40 is shown 75 x 50 in an 81 x 64 box; the panel is 20 pixels wider, its right edge kept.
    EXPECT_EQ(panel.Width(), 101);
    EXPECT_EQ(panel.Height(), 64);
    EXPECT_EQ(panel.Left() + panel.Width(), 220);
    const TFlagge* flag = FindCountryFlagge(&panel, 13);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Left(), 10);
    EXPECT_EQ(flag->Width(), 81);

    // No flag record: the placard with the own call, 100 x 50 in its box.
    OwnCall = "DL1ABC";
    FlagFile->ClearRecord();
    ShowCountryFlagFitted(panel, 13, 20);
    EXPECT_EQ(panel.Width(), 106 + 20);
    EXPECT_EQ(panel.Left() + panel.Width(), 220);
    EXPECT_EQ(FindCountryFlagge(&panel, 13), flag) << "one flag per panel, kept";
}

} // namespace
