// The LogCheck window offscreen: the run from the free page, what closing leaves behind in the two
// modes, the questions of its buttons, the single delete's remembered choice, saving and loading a
// setting, and the quick-search date.
#include "exchange/logcheckform.h"

#include "components/globrout.h"
#include "core/responder.h"
#include "engine/opdate.h"
#include "exchange/logchecksettings.h"
#include "platform/vcl/keys.h"
#include "tests/exchange/logcheck_fixture.h"

namespace {

class TLogCheckFormTest : public TLogCheckTest {
protected:
    void SetUp() override {
        TLogCheckTest::SetUp();
        for (const char* call : {"DL1ABC", "F5XYZ", "DL2BB"})
            Add({call, "01.02.2024", "10:00:00", {{3, call[0] == 'D' ? "DL" : "F"}}});
        // The window holds the files it needs itself.
        CloseSelectedQsoFile();
        CloseLogbookQsoFile();
    }

    // The free page's row i (0-based) as the pickers would set it.
    static void SetRow(TLogCheckForm& w, size_t i, uint8_t field, uint8_t op, const std::string& value) {
        w.pcLogCheck.SetActivePage(&w.tsFrei);
        w.eF[i]->SetTag(Pos(field));
        w.eO[i]->SetTag(op);
        w.eLCW[i]->SetText(value);
    }
};

TEST_F(TLogCheckFormTest, FreeRunShowsTheResultAndMode0ClosingEmptiesTheList) {
    Responder.AnswerModal(mrCancel, [] {
        TLogCheckForm& w = *TLogCheckForm::Active;
        EXPECT_EQ(w.Caption(), "Quorvante - LogCheck  -  Neues Log");
        SetRow(w, 0, 3, LcEqual, "dl");
        w.RunQuery();
        EXPECT_TRUE(w.panelErgebnis.Visible());
        EXPECT_FALSE(w.panelAbfrage.Visible());
        EXPECT_EQ(w.lLogbucheintraege.Caption(), "2");
        EXPECT_EQ(QsoCount(1, 2), 2);
        EXPECT_EQ(w.ModalResult(), 0) << "mode 0 stays open";
        w.btnErgSchliessenClick(nullptr);
        EXPECT_TRUE(w.panelAbfrage.Visible());
    });
    ShowLogCheck(nullptr, 0);
    EXPECT_EQ(SelectedQsoFile, nullptr) << "closed";
    ASSERT_TRUE(OpenSelectedQsoFile());
    EXPECT_EQ(QsoCount(1, 2), 0) << "emptied";
    EXPECT_EQ(reinterpret_cast<uint8_t*>(CurrentProject)[4837], 1) << "closed on the free page";
}

TEST_F(TLogCheckFormTest, Mode1ClosesAfterTheRunAndLeavesTheResult) {
    Responder.AnswerModal(mrCancel, [] {
        TLogCheckForm& w = *TLogCheckForm::Active;
        w.pcLogCheck.SetActivePage(&w.tsKlassisch);
        w.ClassicEdit("eCall").SetText("dl");
        w.RunQuery();
        EXPECT_EQ(w.ModalResult(), mrOk);
    });
    ShowLogCheck(nullptr, 1);
    ASSERT_TRUE(OpenSelectedQsoFile());
    EXPECT_EQ(ListedCalls(), (std::vector<std::string>{"DL1ABC", "DL2BB"}));
}

TEST_F(TLogCheckFormTest, QuestionsOfEscapeAndLabels) {
    TLogCheckForm w(nullptr, 0);
    Responder.AnswerButton("&Nein");
    uint16_t key = VK_ESCAPE;
    w.FormKeyDown(nullptr, key, 0);
    Responder.AnswerButton("&Ja");
    Responder.AnswerButton("OK");
    w.btnLabelClick(nullptr);
    EXPECT_EQ(Responder.Texts(),
              (std::vector<std::string>{"LogCheck verlassen?", "QSL-Label f\xFCr QSO dieser Liste drucken?",
                                        "Kein QSO ausgew\xE4hlt!"}));
}

TEST_F(TLogCheckFormTest, SingleDeleteRemembersItsChoice) {
    TLogCheckForm w(nullptr, 0);
    w.RunQuery();
    ASSERT_EQ(w.lLogbucheintraege.Caption(), "3");
    // First "nur aus dieser Liste" (the preset), then "aus dieser Liste und aus dem Log".
    Responder.AnswerModal(mrOk, [] { EXPECT_FALSE(TLogCeintragloeschen::Active->AlsoFromLog()); });
    w.btnLoeschenClick(nullptr);
    EXPECT_EQ(w.lLogbucheintraege.Caption(), "2");
    EXPECT_FALSE(w.DeleteAlsoFromLog);
    ASSERT_TRUE(OpenLogbookQsoFile());
    EXPECT_EQ(QsoCount(1, 1), 3) << "only from the list";
    CloseLogbookQsoFile();
    Responder.AnswerModal(mrOk, [] { TLogCeintragloeschen::Active->rbAuchLog.SetChecked(true); });
    w.btnLoeschenClick(nullptr);
    EXPECT_TRUE(w.DeleteAlsoFromLog);
    ASSERT_TRUE(OpenLogbookQsoFile());
    EXPECT_EQ(QsoCount(1, 1), 2);
    CloseLogbookQsoFile();
    // The next deletion starts with the last choice; Abbrechen changes nothing.
    Responder.AnswerModal(mrCancel, [] { EXPECT_TRUE(TLogCeintragloeschen::Active->AlsoFromLog()); });
    w.btnLoeschenClick(nullptr);
    EXPECT_EQ(w.lLogbucheintraege.Caption(), "1");

    TLogCeintragloeschen dialog("DL1ABC", true);
    EXPECT_EQ(dialog.lCaption2.Caption(), "QSO DL1ABC l\xF6schen?");
    EXPECT_TRUE(dialog.AlsoFromLog());
    dialog.rbNurListe.SetChecked(true);
    EXPECT_FALSE(dialog.AlsoFromLog());
}

TEST_F(TLogCheckFormTest, SettingsSaveAndLoadThroughTheDialog) {
    TLogCheckForm w(nullptr, 0);
    SetRow(w, 0, 3, LcEqual, "F");
    Responder.AnswerModal(mrOk, [] {});
    // The dialog runs scripted; save through the plain routine as its "Speichern" does.
    w.btnSpeichernClick(nullptr);
    TLCEinstellung save;
    save.Kind = 1;
    w.CollectFreeQuery();
    save.Rows = w.FreeQuery;
    save.eName.SetText("nur F");
    save.btnSpeichernClick(nullptr);
    EXPECT_EQ(save.ModalResult(), mrOk);
    EXPECT_EQ(save.lbListe.Items(), std::vector<std::string>{"nur F"});

    w.Reset();
    EXPECT_EQ(w.eLCW[0]->Text(), "");
    Responder.AnswerModal(mrOk, [] {});
    w.btnLadenClick(nullptr); // the scripted dialog hands back nothing: an empty free query
    TLogCheckSetting s;
    ASSERT_TRUE(ReadLogCheckSetting("nur F", s));
    SetLogCheckRow(s.FreeQuery[1], 250, LcEqual, "X"); // damaged on disk
    w.pcLogCheck.SetActivePage(&w.tsFrei);
    w.FreeQuery = s.FreeQuery;
    for (int r = 1; r <= 14; ++r)
        w.ShowFreeQueryRow(r, s.FreeQuery[static_cast<size_t>(r - 1)]);
    EXPECT_EQ(w.eLCW[0]->Text(), "F");
    EXPECT_EQ(w.eO[0]->Text(), LogCheckOperatorTexts()[0]);
    EXPECT_EQ(w.eF[0]->Tag(), Pos(3));
    w.RunQuery();
    EXPECT_EQ(w.lLogbucheintraege.Caption(), "0") << "a damaged row matches nothing";
}

// A classic label turns maroon under the mouse (over it or its edit) and red while its edit has the
// focus; the date edit still completes its date when it is left.
TEST_F(TLogCheckFormTest, ClassicLabelsFollowMouseAndFocus) {
    Responder.AnswerModal(mrCancel, [] {
        TLogCheckForm& w = *TLogCheckForm::Active;
        TLabel* label = nullptr;
        for (TControl* c : w.Components())
            if (auto* l = dynamic_cast<TLabel*>(c); l && l->Caption() == "Call" && l->Parent() == &w.tsKlassisch)
                label = l;
        ASSERT_NE(label, nullptr);
        TEdit& call = w.ClassicEdit("eCall");
        call.OnMouseEnter(&call);
        EXPECT_EQ(label->Font().Color(), clMaroon);
        call.OnEnter(&call);
        EXPECT_EQ(label->Font().Color(), clRed);
        call.OnMouseLeave(&call);
        EXPECT_EQ(label->Font().Color(), clRed) << "the focus wins";
        call.OnExit(&call);
        EXPECT_EQ(label->Font().Color(), clWindowText);
        TEdit& from = w.ClassicEdit("eDatumvon");
        from.SetText("1.2.24");
        from.OnEnter(&from);
        from.OnExit(&from);
        EXPECT_EQ(from.Text(), CompleteDateText("1.2.24"));
    });
    ShowLogCheck(nullptr, 0);
}

TEST(TLogCheckSearchDate, CompletesTypedDates) {
    struct TCase {
        std::string Typed, Date;
    };
    const std::vector<TCase> cases = {
        {"1203", "12.03.2026"},
        {"53", "05.03.2026"},
        {"123", "12.03.2026"},
        {"12.03", "12.03.2026"},
        {"12397", "12.03.1997"},
        {"120324", "12.03.2024"},
        {"12.03.", "12.03.2026"},
        {"12.03.97", "12.03.1997"},
        {"12032001", "12.03.2001"},
        {"12.03.2001", "12.03.2001"},
        {"1", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(LogCheckSearchDate(c.Typed, 2026), c.Date) << c.Typed;
}

} // namespace
