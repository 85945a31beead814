// The print-conditions window of a drawing object and the text asked at print time, offscreen, over
// an own-format label logbook.
#include "tests/labels/label_test_objects.h"
#include "tests/labels/selection_fixture.h"

#include "core/responder.h"
#include "engine/globrout.h"
#include "engine/opstring.h"
#include "labels/kdbild.h"
#include "labels/kdlabel.h"
#include "labels/labelasktext.h"
#include "labels/labelcond.h"
#include "labels/labeloptionen.h"
#include "platform/vcl/keys.h"

#include <gtest/gtest.h>

namespace {

using TOptionenTest = TSelectionTest;

// Trimmed because the result is compared for equality with combo box items and with the start of a
// condition line, where stray blanks would fail the match.
std::string HeadingOf(int32_t field) {
    std::string h;
    QsoFieldHeading(2, field, false, true, false, false, false, h);
    return TrimWhite(h);
}

// Exact comparison, and the first match wins. A text that is not listed gives -1, which EditRow
// passes straight on to SetItemIndex.
int ItemOf(const TComboBox& box, const std::string& text) {
    for (size_t i = 0; i < box.Items().size(); ++i)
        if (box.Items()[i] == text) return static_cast<int>(i);
    return -1;
}

// Picks field, operator and value in the page's row editor, as the operator would.
void EditRow(TOptionen& w, int page, int32_t field, int op, const std::string& value) {
    // The value goes in last: choosing operator 4 empties and disables the value box, so a value
    // set earlier could be lost. RowChanged runs after each step so that the page's state follows
    // the row as it grows.
    TOptionen::TConditionPage& p = w.Page(page);
    p.Feld->SetItemIndex(ItemOf(*p.Feld, HeadingOf(field)));
    w.RowChanged(page);
    p.Op->SetItemIndex(op);
    w.RowChanged(page);
    p.Wert->SetText(value);
    w.RowChanged(page);
}

TEST_F(TOptionenTest, FieldListAndLinesReadBack) {
    const std::vector<std::string> fields = FillConditionFieldList(2);
    ASSERT_FALSE(fields.empty());
    // Field numbers count from 1, list positions from 0, so field 1 is the entry at 0.
    EXPECT_EQ(fields[0], HeadingOf(1));
    // Own format: the index is the field number - 1 whatever the item's position.
    EXPECT_EQ(ConditionFieldIndex(2, HeadingOf(3), 0), 2);
    // An unknown heading must give -1, since 0 would mean the first field.
    EXPECT_EQ(ConditionFieldIndex(2, "kein Feld", 0), -1);

    // The arguments are operator, value and zero-based field index: the first condition has
    // operator 4, no value and index 1, which is field number 2.
    TConditionList list{MakeFilterCondition(4, "", 1), MakeFilterCondition(6, "DL", 2)};
    const std::vector<std::string> lines = ConditionLines(2, fields, list);
    ASSERT_EQ(lines.size(), 2u);
    // A line is the heading with its field index in brackets, padded to 20 characters, then the
    // operator's wording, then the value if it has one. Index 1 therefore shows as "( 1)" behind
    // the heading of field 2.
    EXPECT_EQ(lines[0], PadStr(HeadingOf(2) + " ( 1)", 20) + "     leer");
    EXPECT_EQ(lines[1], PadStr(HeadingOf(3) + " ( 2)", 20) + "    enth\xE4lt    DL");
    TConditionList back;
    // The lines alone must carry the whole condition, as operator, index and value are recovered
    // from their text.
    StoreConditionList(lines, back);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Operator, 4);
    EXPECT_EQ(back[0].FieldIndex, 1);
    EXPECT_EQ(back[0].Value.Get(), "");
    EXPECT_EQ(back[1].Operator, 6);
    EXPECT_EQ(back[1].FieldIndex, 2);
    EXPECT_EQ(back[1].Value.Get(), "DL");

    const struct {
        // Both numbers are item indexes. Operators 4 and 5 take no value and lock the box, but
        // only once a field is chosen: with field -1, operator 4 still leaves it enabled.
        int field, op;
        bool enabled;
    } cases[] = {{-1, 4, true}, {0, 4, false}, {0, 5, false}, {0, 0, true}, {0, -1, true}, {2, 7, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ConditionValueEnabled(c.field, c.op), c.enabled) << c.field << " " << c.op;
}

TEST_F(TOptionenTest, PagesShownPerKindOfObject) {
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TKdLabel text(&sheet);
    TKdLabel asked(&sheet);
    // A text that is asked for at print time gets no optional-text pages, although it is the same
    // class as the plain text above.
    asked.AskAtPrint = true;
    TTestBox box(&sheet);
    TKdImage image(&sheet);
    const struct {
        TLabelObject* object;
        bool textPages;
    } cases[] = {{&text, true}, {&asked, false}, {&box, false}, {&image, false}};
    for (const auto& c : cases) {
        TOptionen w(nullptr, c.object);
        EXPECT_EQ(w.TextPagesShown(), c.textPages);
        // The loop relies on the text pages being the last ones, from PageText1 up to PageCount.
        for (int n = TOptionen::PageText1; n < TOptionen::PageCount; ++n)
            EXPECT_EQ(w.Page(n).Tab->TabVisible(), c.textPages);
        EXPECT_TRUE(w.Page(TOptionen::PageNur).Tab->TabVisible());
        EXPECT_EQ(w.PageControl1.ActivePage(), w.Page(TOptionen::PageNur).Tab);
        EXPECT_TRUE(w.Page(TOptionen::PageNur).Liste->Items().empty());
        EXPECT_FALSE(w.btnOK.Enabled()) << "nothing changed yet";
        EXPECT_FALSE(w.btnUebernahme.Enabled());
        // The operator lists are worded differently per page, while entry 0 means equality on
        // both. Stored lines use the short "=" on text pages too.
        EXPECT_EQ(w.Page(TOptionen::PageNur).Op->Items()[0], "=");
        if (c.textPages) {
            EXPECT_EQ(w.Page(TOptionen::PageText1).Op->Items()[0], "gleich        [=]");
        }
    }
}

TEST_F(TOptionenTest, RowEditorNewChangeDeleteAndApply) {
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TTestBox box(&sheet);
    TOptionen w(nullptr, &box);
    TOptionen::TConditionPage& p = w.Page(TOptionen::PageNur);
    EXPECT_FALSE(p.Feld->Enabled()) << "until Neu";

    w.btnNeuNurClick(nullptr);
    EXPECT_TRUE(p.Feld->Enabled());
    EXPECT_TRUE(p.Wert->Enabled());
    // Operator 0 compares with a value, so field and operator alone must not make the row
    // acceptable.
    EditRow(w, TOptionen::PageNur, 2, 0, "");
    EXPECT_FALSE(p.btnUebernahme->Enabled()) << "no value";
    p.Wert->SetText("DL1AAA");
    w.RowChanged(TOptionen::PageNur);
    EXPECT_TRUE(p.btnUebernahme->Enabled());
    w.btnUebernahmeNurClick(nullptr);
    ASSERT_EQ(p.Liste->Items().size(), 1u);
    EXPECT_EQ(p.Liste->Items()[0], PadStr(HeadingOf(2) + " ( 1)", 20) + "       =       DL1AAA");
    EXPECT_TRUE(w.btnOK.Enabled());
    // Mode is 0 when no row is being edited and 2 while an existing line is being changed, as
    // checked further down.
    EXPECT_EQ(p.Mode, 0);

    // "leer" clears and disables the value and is ready at once.
    w.btnNeuNurClick(nullptr);
    // The "x" is there so that the later switch to operator 4 has something to clear.
    EditRow(w, TOptionen::PageNur, 3, 1, "x");
    p.Op->SetItemIndex(4);
    w.OpNurChange(nullptr);
    EXPECT_FALSE(p.Wert->Enabled());
    EXPECT_EQ(p.Wert->Text(), "");
    EXPECT_TRUE(p.btnUebernahme->Enabled());
    w.btnUebernahmeNurClick(nullptr);
    ASSERT_EQ(p.Liste->Items().size(), 2u);
    EXPECT_EQ(p.Liste->Items()[1], PadStr(HeadingOf(3) + " ( 2)", 20) + "     leer");

    // Changing the first line keeps its place.
    p.Liste->SetItemIndex(0);
    w.ListeNurClick(nullptr);
    EXPECT_TRUE(p.btnAendern->Enabled());
    w.btnAendernNurClick(nullptr);
    EXPECT_EQ(p.Feld->ItemIndex(), ItemOf(*p.Feld, HeadingOf(2)));
    EXPECT_EQ(p.Op->ItemIndex(), 0);
    EXPECT_EQ(p.Wert->Text(), "DL1AAA");
    EXPECT_EQ(p.Mode, 2);
    // The item index in the operator box is also the stored operator number: 6 here comes back as
    // Operator 6 after OK.
    p.Op->SetItemIndex(6);
    p.Wert->SetText("DL");
    w.Op1Change(nullptr); // another page's change leaves this page alone
    w.OpNurChange(nullptr);
    w.btnUebernahmeNurClick(nullptr);
    ASSERT_EQ(p.Liste->Items().size(), 2u);
    EXPECT_EQ(p.Liste->Items()[0], PadStr(HeadingOf(2) + " ( 1)", 20) + "    enth\xE4lt    DL");

    // A not-if line, then deleted again.
    TOptionen::TConditionPage& q = w.Page(TOptionen::PageNicht);
    w.btnNeuNichtClick(nullptr);
    EditRow(w, TOptionen::PageNicht, 3, 0, "G");
    w.btnUebernahmeNichtClick(nullptr);
    w.btnNeuNichtClick(nullptr);
    EditRow(w, TOptionen::PageNicht, 1, 5, "");
    w.btnUebernahmeNichtClick(nullptr);
    ASSERT_EQ(q.Liste->Items().size(), 2u);
    // Removes the "G" line, so the one left is field 1 with operator 5. It is stored below with
    // FieldIndex 0 and an empty value.
    q.Liste->SetItemIndex(0);
    w.ListeNichtClick(nullptr);
    w.btnLoeschenNichtClick(nullptr);
    ASSERT_EQ(q.Liste->Items().size(), 1u);
    EXPECT_FALSE(q.btnLoeschen->Enabled());

    EXPECT_TRUE(box.PrintOnlyIf.empty()) << "nothing reaches the object before applying";
    // OK writes both lists in line order, so the changed line is still first in PrintOnlyIf.
    w.btnOKClick(nullptr);
    EXPECT_EQ(w.ModalResult(), mrOk);
    ASSERT_EQ(box.PrintOnlyIf.size(), 2u);
    EXPECT_EQ(box.PrintOnlyIf[0].Operator, 6);
    EXPECT_EQ(box.PrintOnlyIf[0].FieldIndex, 1);
    EXPECT_EQ(box.PrintOnlyIf[0].Value.Get(), "DL");
    EXPECT_EQ(box.PrintOnlyIf[1].Operator, 4);
    EXPECT_EQ(box.PrintOnlyIf[1].FieldIndex, 2);
    ASSERT_EQ(box.PrintNotIf.size(), 1u);
    EXPECT_EQ(box.PrintNotIf[0].Operator, 5);
    EXPECT_EQ(box.PrintNotIf[0].FieldIndex, 0);
    EXPECT_EQ(box.PrintNotIf[0].Value.Get(), "");
}

TEST_F(TOptionenTest, OptionalTextsAndImageListsRoundTrip) {
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TKdLabel text(&sheet);
    {
        TOptionen w(nullptr, &text);
        // The second text page: its handlers end in 2, but its data lands at index 1 of
        // TextConditions and OptionalTexts.
        const int page = TOptionen::PageText1 + 1;
        TOptionen::TConditionPage& p = w.Page(page);
        w.btnNeu2Click(nullptr);
        EditRow(w, page, 3, 0, "DL");
        EXPECT_FALSE(w.btnUebernahme.Enabled()) << "an optional text needs its text";
        p.Text->SetText("Danke nach DL");
        w.btnUebernahme2Click(nullptr);
        EXPECT_TRUE(w.btnUebernahme.Enabled());
        w.btnUebernahmeClick(nullptr);
        // Applying leaves nothing pending, so the button goes off again until the next change.
        EXPECT_FALSE(w.btnUebernahme.Enabled());
    }
    ASSERT_EQ(text.TextConditions[1].size(), 1u);
    EXPECT_EQ(text.TextConditions[1][0].FieldIndex, 2);
    EXPECT_EQ(text.OptionalTexts[1], "Danke nach DL");
    {
        // A second window is filled from the object alone, which shows that both the condition and
        // its text were really stored there.
        TOptionen again(nullptr, &text);
        const TOptionen::TConditionPage& p = again.Page(TOptionen::PageText1 + 1);
        ASSERT_EQ(p.Liste->Items().size(), 1u);
        EXPECT_EQ(p.Liste->Items()[0], PadStr(HeadingOf(3) + " ( 2)", 20) + "       =       DL");
        EXPECT_EQ(p.Text->Text(), "Danke nach DL");
    }

    TKdImage image(&sheet);
    // Images keep their conditions in members of other names than boxes do. Only the only-if page
    // is edited below, so this not-if entry must survive OK untouched.
    image.NotIfConditions.push_back(MakeFilterCondition(0, "G", 2));
    TOptionen w(nullptr, &image);
    ASSERT_EQ(w.Page(TOptionen::PageNicht).Liste->Items().size(), 1u);
    w.btnNeuNurClick(nullptr);
    EditRow(w, TOptionen::PageNur, 1, 5, "");
    w.btnUebernahmeNurClick(nullptr);
    w.btnOKClick(nullptr);
    ASSERT_EQ(image.OnlyIfConditions.size(), 1u);
    EXPECT_EQ(image.OnlyIfConditions[0].Operator, 5);
    ASSERT_EQ(image.NotIfConditions.size(), 1u);
    EXPECT_EQ(image.NotIfConditions[0].Value.Get(), "G");
}

TEST_F(TOptionenTest, CancelLeavesTheObjectAlone) {
    TTestContainer sheet(TLabelContainerKind::Sheet);
    TTestBox box(&sheet);
    box.PrintOnlyIf.push_back(MakeFilterCondition(0, "DL", 2));
    // The answer has to be set before the call, because the modal window runs inside
    // ShowPrintConditions.
    Responder.AnswerModal(mrCancel, [] {});
    ShowPrintConditions(nullptr, &box);
    ASSERT_EQ(box.PrintOnlyIf.size(), 1u);
    EXPECT_EQ(box.PrintOnlyIf[0].Value.Get(), "DL");
}

TEST_F(TOptionenTest, TextAskedAtPrintTime) {
    TDialogText d("Gruss");
    EXPECT_EQ(d.eText.Text(), "Gruss");
    // Until the text is edited, the default button is the one that skips printing.
    EXPECT_EQ(d.DefaultButton(), &d.btnNichtDrucken);
    d.eText.SetText("Gruss an Hans");
    EXPECT_EQ(d.DefaultButton(), &d.btnOK) << "typing makes OK the default";
    uint16_t key = VK_RETURN;
    d.FormKeyDown(nullptr, key, 0);
    EXPECT_EQ(d.ModalResult(), mrOk);

    std::string text = "Gruss";
    // OK without an edit still returns true and hands back the text unchanged.
    Responder.AnswerModal(mrOk, [] {});
    EXPECT_TRUE(AskLabelText(nullptr, text));
    EXPECT_EQ(text, "Gruss");
    Responder.AnswerModal(mrCancel, [] {});
    EXPECT_FALSE(AskLabelText(nullptr, text));

    // Through the text object: OK replaces the text, "nicht drucken" leaves a single "|".
    AskLabelTextHook = AskLabelText;
    TTestContainer page(TLabelContainerKind::PrintPage);
    TKdLabel t(&page);
    // With OK the trailing bar is dropped and "Hallo" remains. With cancel the words go and only
    // the bar stays.
    t.Text = "Hallo|";
    t.AskAtPrint = true;
    Responder.AnswerModal(mrOk, [] {});
    EXPECT_TRUE(t.AskTextNow());
    EXPECT_EQ(t.Text, "Hallo");
    TKdLabel u(&page);
    u.Text = "Hallo|";
    u.AskAtPrint = true;
    Responder.AnswerModal(mrCancel, [] {});
    EXPECT_FALSE(u.AskTextNow());
    EXPECT_EQ(u.Text, "|");
    // The hook is global, so it is cleared for the tests that follow. The checks since it was set
    // are all EXPECT, which do not return early, so a failed one still reaches this line.
    AskLabelTextHook = nullptr;
}

} // namespace
