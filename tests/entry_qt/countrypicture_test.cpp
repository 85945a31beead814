// The entry window's country information of the worked station and its QSL picture button.
#include "tests/entry_qt/entry_window_fixture.h"

#include "entry/countrypicture.h"
#include "entry/refpickers.h"
#include "platform/vcl/jpegmem.h"
#include "refdata/qslscans.h"

#include <QImage>

namespace {

// Drives the entry window against small prefix, country information and QSL scan files and checks
// its labels, its state and two buttons. The country tests link a prefix record to an information
// record by entity number, enter a call, make the prefix record current and then let
// FillCountryInfoLabels work from it. The picture test stores a scan and lets
// UpdateQslPictureButton decide whether the button shows. Dialogs are answered by the fixture's
// responder, and the atlas option is a global that teardown switches off again.
class TCountryPictureTest : public TEntryWindowTest {
protected:
    void TearDown() override {
        UseFennickOption = false;
        TEntryWindowTest::TearDown();
    }
    // Fills the file's shared record buffer through a cast and appends it, so the buffer is
    // cleared first to keep old bytes out of the new record. A failed ASSERT here only leaves this
    // helper; the calling test runs on.
    static void AddInfo(int32_t entity, int32_t offset, const std::string& operators) {
        ASSERT_TRUE(OpenCountryInfoFile());
        CountryInfoFile->ClearRecord();
        auto* info = reinterpret_cast<TCountryInfoRecord*>(CountryInfoBuffer);
        info->EntityNumber = entity;
        info->UtcOffset = offset;
        PutShortStr(info->Operators, 10, operators);
        CountryInfoFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseCountryInfoFile();
    }
    static std::string Jpeg() {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        std::string bytes;
        SaveJpegData(image, bytes);
        return bytes;
    }
};

TEST_F(TCountryPictureTest, LocalTimeOffsetAndCountryOfTheCall) {
    AddPrefixRecord("K", "K", "United States", "05", "08", "NA", "FN20");
    // The added prefix record is still in the buffer; its entity number must equal the one given
    // to AddInfo, as the information record is found by it.
    PrefixBuffer->EntityNumber = 291;
    PrefixFile->UpdateRecord();
    AddInfo(291, -5, "12345");
    Create();
    // Without a call nothing is known.
    TEntryCountryInfo info = FillCountryInfoLabels(*Window);
    // 100 marks an unknown offset, which no real offset in hours can be.
    EXPECT_EQ(Window->State.DxLocalTimeOffset, 100);
    Window->ecall.SetText("W1AW");
    // The call's lookup leaves its entity's entry as the current prefix record.
    for (PrefixFile->ReadFirst(1); DbShellStatus == 0; PrefixFile->ReadNext(1))
        if (GetShortStr(PrefixBuffer->DxccPrefix, 6) == "K") break;
    // Zero means the loop stopped at its break; running off the end of the file would leave
    // another status.
    ASSERT_EQ(DbShellStatus, 0);
    info = FillCountryInfoLabels(*Window);
    EXPECT_EQ(Window->State.DxLocalTimeOffset, -5);
    EXPECT_EQ(Window->State.DxCountryKey, "K");
    // The stored digits get a dot between the thousands: 12345 becomes 12.345.
    EXPECT_EQ(info.Operators, "12.345");
    EXPECT_EQ(info.LocalCaption, "Ortszeit: UTC-5 =");
    // An entity without a record: only its name, no local time.
    PrefixBuffer->EntityNumber = 292;
    info = FillCountryInfoLabels(*Window);
    EXPECT_EQ(info.Country, "United States");
    EXPECT_EQ(Window->State.DxLocalTimeOffset, 100);
}

TEST_F(TCountryPictureTest, TheSmallPanelShowsTheCountryAndItsButtonOpensTheWindow) {
    // Static, so the lambda can write to it without a capture.
    static std::string opened;
    CountryInfoWindowHook = [](TForm&, const std::string& dxcc) { opened = dxcc; };
    AddPrefixRecord("K", "K", "United States", "05", "08", "NA", "FN20");
    PrefixBuffer->EntityNumber = 291;
    PrefixFile->UpdateRecord();
    AddInfo(291, -5, "12345");
    Proj()[4226] = 1;
    Create(1);
    FillCountryInfoLabels(*Window);
    EXPECT_FALSE(Window->btnLELandinfo2.Enabled()) << "no call, nothing known";
    EXPECT_EQ(Window->llandinfo7.Caption(), "");
    Window->ecall.SetText("W1AW");
    Window->SetEntryField(2, "W1AW");
    Window->SetEntryField(3, "K");
    Window->ShowRecordInFields();
    for (PrefixFile->ReadFirst(1); DbShellStatus == 0; PrefixFile->ReadNext(1))
        if (GetShortStr(PrefixBuffer->DxccPrefix, 6) == "K") break;
    ASSERT_EQ(DbShellStatus, 0);
    FillCountryInfoLabels(*Window);
    EXPECT_EQ(Window->llandinfo1.Caption(), "United States");
    EXPECT_EQ(Window->llandinfo7.Caption(), "12.345");
    EXPECT_EQ(Window->llandinfo10.Caption(), "Ortszeit: UTC-5 =");
    EXPECT_FALSE(Window->llandinfo11.Caption().empty());
    // The time stands between its caption's left edge and ">>".
    EXPECT_LE(Window->llandinfo11.Left() + Window->llandinfo11.Width(), Window->btnLELandinfo2.Left() + 2);
    ASSERT_TRUE(Window->btnLELandinfo2.Enabled());
    Window->btnLELandinfo2.Click();
    EXPECT_EQ(opened, "K");
    // Without a call ">>" says so and opens nothing.
    opened.clear();
    Window->ecall.SetText("");
    // The answer is queued before the click, because the message appears while the click is being
    // handled.
    Responder.AnswerButton("OK");
    Window->btnLELandinfo2.Click();
    EXPECT_EQ(Responder.Texts().back(), "Kein QSO-Eintrag im Eingabefenster.");
    EXPECT_TRUE(opened.empty());
    CountryInfoWindowHook = nullptr;
}

TEST_F(TCountryPictureTest, ThePictureButtonFollowsTheScansOfTheCall) {
    Create();
    Window->ecall.SetText("DL1ABC");
    UpdateQslPictureButton(*Window);
    EXPECT_FALSE(Window->btnQSLFoto.Visible());
    // A card only in the atlas index shows the button and opens from there.
    ASSERT_TRUE(OpenFnQslImageFile());
    StoreQslScanData(FnQslImageFile, Jpeg(), "", "DL1ABC", "");
    CloseFnQslImageFile();
    UpdateQslPictureButton(*Window);
    EXPECT_TRUE(Window->btnQSLFoto.Visible());
    UseFennickOption = true;
    Responder.AnswerModal(mrCancel);
    Window->btnQSLFoto.Click();
    ASSERT_FALSE(Responder.Shown().empty());
    EXPECT_EQ(Responder.Shown().back().Kind, "modal");
    // Without the atlas option nothing opens.
    UseFennickOption = false;
    // No answer is queued for this click, since no dialog may open.
    Window->btnQSLFoto.Click();
    EXPECT_TRUE(Responder.AllAnswered());
    Window->ecall.SetText("DL2XYZ");
    UpdateQslPictureButton(*Window);
    EXPECT_FALSE(Window->btnQSLFoto.Visible());
}

} // namespace
