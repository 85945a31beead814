// The entity of a prefix that several entities share.
#include "core/settings.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "refdata/dxccchoice.h"
#include "refdata/prefauswahl.h"
#include "tests/support/engine_fixture.h"

#include "engine/globrout.h"
#include "engine/opdate.h"

#include <cstdio>

namespace {

class TDxccChoiceTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenPrefixFile());
        AskForAmbiguousDxcc = true;
    }
    void TearDown() override {
        while (OwnPrefixFile != nullptr)
            CloseOwnPrefixFile();
        while (PrefixFile != nullptr)
            ClosePrefixFile();
        AskForAmbiguousDxcc = true;
        TEngineTest::TearDown();
    }

    static void Add(const char* prefix, const char* variant, const char* dxcc, int32_t from = 0,
                    int32_t until = 0, const char* note = "") {
        PrefixFile->ClearRecord();
        PutShortStr(PrefixBuffer->Prefix, 6, prefix);
        PutShortStr(PrefixBuffer->MenuVariant, 3, variant);
        PutShortStr(PrefixBuffer->DxccPrefix, 6, dxcc);
        PutShortStr(PrefixBuffer->CountryName, 30, std::string("Land ") + dxcc);
        PutShortStr(PrefixBuffer->CqZone, 2, "14");
        PutShortStr(PrefixBuffer->ItuZone, 2, "28");
        PutShortStr(PrefixBuffer->Note, 24, note);
        PrefixBuffer->ValidFrom = from;
        PrefixBuffer->ValidUntil = until;
        PrefixBuffer->PrefixFlag = 'J';
        PrefixFile->AddRecord();
        ASSERT_EQ(DbShellStatus, 0) << prefix << variant;
    }
    static std::string Current() {
        return GetShortStr(PrefixBuffer->Prefix, 6) + "/" + GetShortStr(PrefixBuffer->MenuVariant, 3) + "/" +
               GetShortStr(PrefixBuffer->DxccPrefix, 6);
    }
    // The own exception of a call as its prefix field, DXCC prefix and byte 180; "" when absent.
    static std::string Exception(const std::string& call) {
        if (!OpenOwnPrefixFile()) return "no file";
        OwnPrefixFile->ReadFind(1, PadStr(call, 6));
        std::string r;
        if (DbShellStatus == 0)
            r = GetShortStr(OwnPrefixBuffer->Prefix, 6) + " " + GetShortStr(OwnPrefixBuffer->DxccPrefix, 6) + " " +
                std::to_string(OwnPrefixBuffer->PrefixFlag);
        CloseOwnPrefixFile();
        return r;
    }
    static int32_t Day(int d, int m, int y) { return EncodeDayNumber(d, m, y); }
};

TEST_F(TDxccChoiceTest, DefaultRecordWithAskingOff) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    Add("ZZ", "-", "ZZX");
    Add("YY", "1", "YYA");
    Add("YY", "2", "YYB");
    Add("XX", "3", "XXC");
    Add("XX", "2", "XXB");
    AskForAmbiguousDxcc = false;
    struct TCase {
        const char* Prefix;
        const char* Expected;
    } cases[] = {{"ZZ", "ZZ/-/ZZX"}, {"YY", "YY/1/YYA"}, {"XX", "XX/2/XXB"}};
    for (const TCase& c : cases) {
        EXPECT_FALSE(AskDxccForAmbiguousPrefix(c.Prefix, "ZZ1AB", "", "", "", 0)) << c.Prefix;
        EXPECT_EQ(Current(), c.Expected);
    }
    EXPECT_TRUE(Responder.Shown().empty());
}

TEST_F(TDxccChoiceTest, QsoDxccPrefixIsAcceptedWithoutAsking) {
    Add("ZZ", "1", "ZZA", 0, Day(31, 12, 2000));
    Add("ZZ", "2", "ZZB");
    Add("ZY", "1", "ZYA");
    EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "ZZB", Day(1, 1, 2020)));
    EXPECT_EQ(Current(), "ZZ/2/ZZB");
    // The pair exists whatever the date says.
    EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "ZZA", Day(1, 1, 2020)));
    EXPECT_EQ(Current(), "ZZ/1/ZZA");
    EXPECT_TRUE(Responder.Shown().empty());
    // A DXCC prefix of another prefix asks.
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "ZYA", Day(1, 1, 2020)));
}

TEST_F(TDxccChoiceTest, ChoicesWithDatesAndAtMost29Rows) {
    Add("ZZ", "-", "ZZX");
    Add("ZZ", "1", "ZZA", Day(1, 1, 2010), 0, "neu");
    Add("ZZ", "2", "ZZB", 0, Day(31, 12, 1999));
    Add("ZZ", "3", "ZZC");
    Add("ZZA", "1", "ZZQ");
    const auto choices = ReadDxccChoices("ZZ", Day(1, 1, 2005));
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].Number, 1);
    EXPECT_EQ(choices[0].DxccPrefix, "ZZA");
    EXPECT_EQ(choices[0].Remark, "neu  (deleted)");
    EXPECT_EQ(choices[1].Remark, "  (deleted)");
    EXPECT_EQ(choices[2].DxccPrefix, "ZZC");
    EXPECT_EQ(choices[2].Remark, "");
    EXPECT_EQ(choices[2].CqZone, "14");

    for (int i = 0; i < 40; ++i) {
        char variant[4];
        std::snprintf(variant, sizeof variant, "%c%c", 'A' + i / 10, '0' + i % 10);
        Add("WW", variant, "WWA");
    }
    EXPECT_EQ(ReadDxccChoices("WW", 0).size(), static_cast<size_t>(MaxDxccChoices));
}

TEST_F(TDxccChoiceTest, ChoiceStoresExceptionFor4To6Characters) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    struct TCase {
        const char* Call;
        const char* Expected;
    } cases[] = {{" ZZ1A ", "ZZ1A ZZB 0"}, {"ZZ1ABC", "ZZ1ABC ZZB 0"}, {"ZZ1", ""}, {"ZZ1ABCD", ""}};
    for (const TCase& c : cases) {
        Responder.AnswerModal(mrOk, [] { ASSERT_TRUE(TakeDxccChoice("ZZ", 2, 0)); });
        EXPECT_TRUE(AskDxccForAmbiguousPrefix("ZZ", c.Call, "", "", "", 0)) << c.Call;
        EXPECT_EQ(Current(), "ZZ/2/ZZB");
    }
    EXPECT_EQ(Exception("ZZ1A"), "ZZ1A ZZB 0");
    EXPECT_EQ(Exception("ZZ1ABC"), "ZZ1ABC ZZB 0");
    EXPECT_EQ(Exception("ZZ1"), "");
    // The 7-character call left no entry under its first 6 characters.
    ASSERT_TRUE(OpenOwnPrefixFile());
    int count = 0;
    for (OwnPrefixFile->ReadFirst(1); DbShellStatus == 0; OwnPrefixFile->ReadNext(1))
        ++count;
    CloseOwnPrefixFile();
    EXPECT_EQ(count, 2);
}

TEST_F(TDxccChoiceTest, CancelEmptiesThePrefixRecord) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(AskDxccForAmbiguousPrefix("ZZ", "ZZ1AB", "", "", "", 0));
    EXPECT_EQ(Current(), "//");
    EXPECT_EQ(Exception("ZZ1AB"), "");
}

TEST_F(TDxccChoiceTest, WindowShowsAndChoosesRows) {
    Add("ZZ", "1", "ZZA");
    Add("ZZ", "2", "ZZB");
    {
        TPrefAuswahl form("ZZ", "ZZ1AB", "Hans", "Bonn", Day(2, 3, 2021));
        EXPECT_EQ(form.Caption(), "Auswahl DXCC");
        EXPECT_EQ(form.lQSO1.Caption(), "ZZ1AB  02.03.2021");
        EXPECT_EQ(form.lQSO2.Caption(), "Hans  Bonn");
        EXPECT_FALSE(form.ltext3.Visible());
        EXPECT_TRUE(form.ltext1.Visible());
        EXPECT_FALSE(form.btnUebernahme.Enabled());
        ASSERT_EQ(form.ptab.Items().size(), 2u);
        uint16_t key = VK_UP;
        form.FormKeyDown(&form, key, 0);
        EXPECT_EQ(form.ptab.ItemIndex(), 1);
        EXPECT_TRUE(form.btnUebernahme.Enabled());
        key = VK_DOWN;
        form.FormKeyDown(&form, key, 0);
        EXPECT_EQ(form.ptab.ItemIndex(), 0);
        form.ChooseRow(1);
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_EQ(Current(), "ZZ/2/ZZB");
        key = VK_ESCAPE;
        form.FormKeyDown(&form, key, 0);
        EXPECT_EQ(form.ModalResult(), mrCancel);
    }
    TPrefAuswahl form("ZZ", "", "", "", 0);
    EXPECT_EQ(form.lQSO1.Caption(), "ZZ");
    EXPECT_FALSE(form.Label2.Visible());
    EXPECT_FALSE(form.ltext1.Visible());
    EXPECT_TRUE(form.ltext3.Visible());
}

} // namespace
