// The lookup buttons of the entry window that open windows of other parts: the locator calculator,
// the lexicon and the country information, each with the entry window as owner.
#include "tests/entry_qt/entry_window_fixture.h"

#include "engine/opstring.h"
#include "entry/refpickers.h"

#include <string>

namespace {

// Swaps the three window hooks for lambdas that count their calls and note the owner, so the
// buttons can be checked without the real windows. The record outlives a single test, so SetUp
// clears it before installing the hooks, and TearDown takes them out again before the base fixture
// ends.
struct TOpened {
    int Calculator = 0, Lexicon = 0, CountryInfo = 0;
    TForm* Owner = nullptr;
    std::string Dxcc;
};
TOpened Opened;

class TLookupButtonsTest : public TEntryWindowTest {
protected:
    void SetUp() override {
        TEntryWindowTest::SetUp();
        Opened = {};
        LocatorCalculatorHook = [](TForm& owner) {
            ++Opened.Calculator;
            Opened.Owner = &owner;
        };
        LexiconWindowHook = [](TForm& owner) {
            ++Opened.Lexicon;
            Opened.Owner = &owner;
        };
        CountryInfoWindowHook = [](TForm& owner, const std::string& dxcc) {
            ++Opened.CountryInfo;
            Opened.Owner = &owner;
            Opened.Dxcc = dxcc;
        };
    }
    void TearDown() override {
        LocatorCalculatorHook = nullptr;
        LexiconWindowHook = nullptr;
        CountryInfoWindowHook = nullptr;
        FreeRefPickers();
        TEntryWindowTest::TearDown();
    }
};

TEST_F(TLookupButtonsTest, CalculatorAndLexiconOpenWithTheEntryWindowAsOwner) {
    Create(1);
    Window->btnLocRechner.Click();
    EXPECT_EQ(Opened.Calculator, 1);
    EXPECT_EQ(Opened.Owner, Window.get());
    // Cleared so that the lexicon check cannot pass on the pointer the calculator left behind.
    Opened.Owner = nullptr;
    Window->btnLexikon.Click();
    EXPECT_EQ(Opened.Lexicon, 1);
    EXPECT_EQ(Opened.Owner, Window.get());
    // Without the windows the buttons do nothing.
    LocatorCalculatorHook = nullptr;
    LexiconWindowHook = nullptr;
    Window->btnLocRechner.Click();
    Window->btnLexikon.Click();
    // Still one call each from the first clicks, 1 + 1 = 2; a hook reached after being set to null
    // would have raised the sum.
    EXPECT_EQ(Opened.Calculator + Opened.Lexicon, 2);
}

TEST_F(TLookupButtonsTest, CountryInformationNeedsACallAndShowsTheQsosDxcc) {
    Create(1);
    Responder.AnswerButton("OK");
    RunCountryInfo(*Window);
    EXPECT_EQ(Responder.Texts().back(), "Kein QSO-Eintrag im Eingabefenster.");
    // With no call entered the message comes instead of the window, so the hook is not reached.
    EXPECT_EQ(Opened.CountryInfo, 0);

    Window->ecall.SetText("DL1ABC");
    Window->Post_Edit(&Window->ecall);
    // Leaving the call field has to fill field 3 first, as the hook is expected to receive its
    // value without padding blanks.
    ASSERT_EQ(TrimBlanks(Window->GetEntryField(3)), "DL");
    RunCountryInfo(*Window);
    EXPECT_EQ(Opened.CountryInfo, 1);
    EXPECT_EQ(Opened.Owner, Window.get());
    EXPECT_EQ(Opened.Dxcc, "DL");
    // The entry keeps its call.
    EXPECT_EQ(Window->ecall.Text(), "DL1ABC");
}

} // namespace
