// The reconciliation question: its stored choices, Escape, and the two passes it runs.
#include "exchange/reconcilequestion.h"

#include "core/responder.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/setuprec.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TPass {
    int Pass;
    TReconcileChoices Choices;
};

// The hook stands in for the reconciliation itself, so the tests see which passes are asked for
// and with which choices, and no logbook is touched by them. The stored choices still go through
// the real "QVSETUP2" record.
class TReconcileQuestionTest : public TEngineTest {
protected:
    void SetUp() override {
        TEngineTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        // Static members outlive a test object; without this reset one test would count the passes
        // of the one before.
        Passes.clear();
        FailPass = 0;
        ReconcileLogbookHook = [](uint8_t pass, TProgressBarControl*, TProgressLabelControl*, uint8_t,
                                  uint8_t& stop, const TReconcileChoices& choices) {
            EXPECT_EQ(stop, 0);
            Passes.push_back({pass, choices});
            // The passes are numbered 1 and 2, so a FailPass of 0 matches neither and both
            // succeed; with 1 the first pass returns false.
            return pass != FailPass;
        };
    }
    void TearDown() override {
        // The hook is global and must not keep recording into Passes for tests of other fixtures.
        ReconcileLogbookHook = nullptr;
        TEngineTest::TearDown();
    }

    // Writes setup bytes into the record of "QVSETUP2", creating the record when there is none.
    void PutSetupBytes(const std::vector<std::pair<size_t, uint8_t>>& bytes) {
        ASSERT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        const bool exists = DbShellStatus == 0;
        // A new record starts cleared, so bytes the caller did not list do not carry over what the
        // buffer held before.
        if (!exists) Setup2File->ClearRecord();
        for (const auto& [offset, value] : bytes)
            reinterpret_cast<uint8_t*>(Setup2Buffer)[offset] = value;
        if (exists)
            Setup2File->UpdateRecord();
        else
            Setup2File->AddRecord();
        ASSERT_EQ(DbShellStatus, 0);
        CloseSetup2File();
    }
    // Opens the file and reads the record again, so the value comes from what was stored and not
    // from the window's boxes.
    uint8_t SetupByte(size_t offset) {
        EXPECT_TRUE(OpenSetup2File());
        Setup2File->ReadFirst(1);
        const uint8_t value = reinterpret_cast<const uint8_t*>(Setup2Buffer)[offset];
        CloseSetup2File();
        return value;
    }

    // Static because the hook's lambda captures nothing and can reach only static members.
    static inline std::vector<TPass> Passes;
    static inline int FailPass = 0;
};

TEST_F(TReconcileQuestionTest, StoredChoicesAreLoadedAndLdkIsAlwaysOff) {
    // Both 255 and 1 must read as on. The byte at 2050 is written as 0 for eDXCC, while the one
    // for eQTH, 2047, is not written at all; both boxes must be off.
    PutSetupBytes({{2046, 255}, {2048, 1}, {2054, 255}, {2100, 255}, {2050, 0}});
    TAbgleichfrage question;
    EXPECT_TRUE(question.eName.Checked());
    EXPECT_TRUE(question.eLocator.Checked()) << "any non-zero byte reads as on";
    EXPECT_TRUE(question.eVierstellig.Checked());
    EXPECT_TRUE(question.eLDOK.Checked());
    EXPECT_FALSE(question.eDXCC.Checked());
    EXPECT_FALSE(question.eQTH.Checked());
    EXPECT_FALSE(question.eLDK.Checked());
    EXPECT_TRUE(question.eLDK.Visible());
    EXPECT_TRUE(question.eAktualisierenStatistik.Checked());
    // The box is shown ticked but locked: the operator sees that the statistics are updated and
    // cannot turn it off here.
    EXPECT_FALSE(question.eAktualisierenStatistik.Enabled());
    EXPECT_EQ(question.Caption(), "Datenabgleich");
}

TEST_F(TReconcileQuestionTest, StartStoresTheChoicesAndEscapeAsksWithoutStoring) {
    PutSetupBytes({{2046, 255}});
    {
        TAbgleichfrage question;
        question.eName.SetChecked(false);
        question.eWAE.SetChecked(true);
        // Ticked before the start, so that finding it off in the next window shows the tick is not
        // carried over.
        question.eLDK.SetChecked(true);
        question.btnAktualisierenStartClick(nullptr);
        EXPECT_EQ(question.ModalResult(), mrOk);
    }
    // Name was stored as 255 and unticked, so 0 proves the write; a ticked box is stored as 255.
    EXPECT_EQ(SetupByte(2046), 0);
    EXPECT_EQ(SetupByte(2053), 255);

    {
        // Esc, then "Nein": the window stays; its closing button is the way out without a run.
        TAbgleichfrage question;
        EXPECT_FALSE(question.eLDK.Checked()) << "LDK is off at every opening";
        question.eQTH.SetChecked(true);
        uint16_t key = 27;
        // The answer is queued first because the question is asked, and answered, inside
        // FormKeyDown.
        Responder.AnswerButton("&Nein");
        question.FormKeyDown(nullptr, key, 0);
        EXPECT_EQ(question.ModalResult(), mrNone);
        // The key is passed by reference; setting it to 0 marks Escape as handled.
        EXPECT_EQ(key, 0);
    }
    TAbgleichfrage question;
    question.eQTH.SetChecked(true);
    uint16_t key = 27;
    Responder.AnswerButton("&Ja");
    question.FormKeyDown(nullptr, key, 0);
    EXPECT_EQ(question.ModalResult(), mrOk);
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{"Datenabgleich starten?", "Datenabgleich starten?"}));
    EXPECT_EQ(SetupByte(2047), 0) << "Escape does not store the changed boxes";
}

TEST_F(TReconcileQuestionTest, TwoPassesTheSecondWithoutFourCharacterLocators) {
    // Two choices are on so the passes can be compared: the four-character locators must drop out
    // in pass 2 while Dxcc stays.
    PutSetupBytes({{2054, 255}, {2050, 255}});
    Responder.AnswerModal(mrOk);
    EXPECT_TRUE(RunReconciliationDialog(nullptr, nullptr, nullptr, true, 0));
    // Fatal on purpose, since the lines below index both entries.
    ASSERT_EQ(Passes.size(), 2u);
    EXPECT_EQ(Passes[0].Pass, 1);
    EXPECT_TRUE(Passes[0].Choices.FourCharLocators);
    EXPECT_TRUE(Passes[0].Choices.Dxcc);
    EXPECT_EQ(Passes[1].Pass, 2);
    EXPECT_FALSE(Passes[1].Choices.FourCharLocators);
    EXPECT_TRUE(Passes[1].Choices.Dxcc);
    EXPECT_EQ(Responder.Shown().at(0).Caption, "TAbgleichfrage");

    // Without asking the stored choices run without a window.
    Passes.clear();
    EXPECT_TRUE(RunReconciliationDialog(nullptr, nullptr, nullptr, false, 0));
    EXPECT_EQ(Passes.size(), 2u);
    // Still the one window of the first call, so the second call opened none.
    EXPECT_EQ(Responder.Shown().size(), 1u);
}

TEST_F(TReconcileQuestionTest, ClosedWindowFailedPassOrNoReconciliationReportFailure) {
    Responder.AnswerModal(mrCancel);
    EXPECT_FALSE(RunReconciliationDialog(nullptr, nullptr, nullptr, true, 0));
    EXPECT_TRUE(Passes.empty());

    FailPass = 1;
    // The fourth argument is false, so no window and no queued answer come into play; the false
    // result stems from the pass.
    EXPECT_FALSE(RunReconciliationDialog(nullptr, nullptr, nullptr, false, 0));
    EXPECT_EQ(Passes.size(), 1u) << "no second pass after a failed first";

    FailPass = 2;
    // The list still holds the single pass of the run before and would otherwise count 3.
    Passes.clear();
    EXPECT_FALSE(RunReconciliationDialog(nullptr, nullptr, nullptr, false, 0));
    EXPECT_EQ(Passes.size(), 2u);

    ReconcileLogbookHook = nullptr;
    EXPECT_FALSE(RunReconciliationDialog(nullptr, nullptr, nullptr, true, 0)) << "never reported as done";
}

} // namespace
