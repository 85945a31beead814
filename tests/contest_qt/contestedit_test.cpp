// "QSO ändern" offscreen: every way of closing ends with OK, frequency and band follow each other,
// the reports follow the mode, Enter walks the tab order, and the fields go back as they came.
#include "contest/contestedit.h"
#include "contest/wagbrowse.h"
#include "contest/xmasedit.h"

#include "core/responder.h"
#include "datafiles/bands.h"
#include "platform/vcl/keys.h"
#include "tests/support/scripted_responder.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the QSO edit dialogs with a sample QSO, works their handlers and reads the fields back.
// Definition(), Layout() and Qso() give the starting values, FillContestQsoEdit puts them into a
// dialog and ReadContestQsoEdit returns them. Most tests call the handlers directly, which needs
// no focus; closing through the real modal loop and Esc in the frequency field need a live window.
// The later tests compare the tab orders and the band choice of two related dialogs.
class TContestEditTest : public ::testing::Test {
protected:
    // A queued answer that no window used up fails the test, so a dialog that did not open cannot
    // go unnoticed.
    void TearDown() override { EXPECT_TRUE(Responder.AllAnswered()); }

    // The band letters give the band box its rows in this order: b is row 0 (80 m), c row 1 (40 m)
    // and e row 2 (20 m). Tests select by these row numbers.
    static TContestDefinition Definition() {
        TContestDefinition d;
        d.ModeNames = {"CW", "SSB", "FM", "RTTY"};
        d.Bands = "bce";
        d.MultFlags.set(MfDxcc);
        return d;
    }
    // A report field marked false is disabled in the dialog and passed over by Enter.
    static TContestLayout Layout() {
        TContestLayout layout;
        layout.RcvdVisible = {true, true, false, false};
        layout.SentVisible = {true, false, false, false};
        return layout;
    }
    static TContestQsoEdit Qso() {
        TContestQsoEdit e;
        e.Call = "DL1ABC";
        e.SentRow = {"599", "001", "", ""};
        e.RcvdRow = {"579", "B01", "", ""};
        e.Frequency = 3.555;
        e.Mode = "CW";
        e.Band = 'b';
        e.Date = "19.03.2005";
        e.Time = "14:05";
        e.QslSent = 'J';
        e.QslRcvd = 'N';
        e.MultField = "DL";
        e.Name = "Hans";
        e.Qth = "Berlin";
        return e;
    }
    static float Frequency(Teingabecontstd2& d) {
        float value = 0;
        d.eFreq.GetValue(value);
        return value;
    }
    static std::string Text(TkdEdit& edit) {
        std::string text;
        edit.GetValue(text);
        return text;
    }

    // The framework builds a new fixture for each test, so no answers carry over from one test to
    // the next.
    TScriptedResponder Responder;
};

TEST_F(TContestEditTest, EveryWayOfClosingEndsWithOk) {
    {
        Teingabecontstd2 d;
        uint16_t key = VK_ESCAPE;
        d.FormKeyDown(&d, key, 0);
        // A key set to 0 counts as consumed and is not handled further.
        EXPECT_EQ(key, 0);
        EXPECT_EQ(d.ModalResult(), mrOk);
    }
    {
        Teingabecontstd2 d;
        d.BitBtn1Click(&d.BitBtn1);
        EXPECT_EQ(d.ModalResult(), mrOk);
    }
    // The real modal loop, ended by the window's close box, by Esc and by the button.
    for (int way = 0; way < 3; ++way) {
        Teingabecontstd2 d;
        FillContestQsoEdit(d, Definition(), Layout(), 7, Qso());
        // Must be set up before ShowModal, which blocks until the window closes; the timer fires
        // once the modal loop runs. Capturing d by reference works because ShowModal returns
        // before d goes out of scope.
        QTimer::singleShot(0, [&d, way] {
            if (way == 0) {
                d.Handle()->close();
            } else if (way == 1) {
                uint16_t key = VK_ESCAPE;
                d.FormKeyDown(&d, key, 0);
            } else {
                d.BitBtn1.Click();
            }
        });
        Responder.RunModal();
        EXPECT_EQ(d.ShowModal(), mrOk) << way;
    }
}

TEST_F(TContestEditTest, FieldsGoBackAsTheyCame) {
    Teingabecontstd2 d;
    FillContestQsoEdit(d, Definition(), Layout(), 42, Qso());
    EXPECT_EQ(d.Caption(), "QSO \xE4ndern");
    EXPECT_EQ(d.lnummer.Caption(), "Nummer:   42");
    EXPECT_EQ(d.combomode.Items(), (std::vector<std::string>{"CW", "SSB", "FM", "RTTY"}));
    EXPECT_EQ(d.comboband.Items(), (std::vector<std::string>{"80 m", "40 m", "20 m"}));
    // Band b is the first letter of "bce", hence row 0.
    EXPECT_EQ(d.comboband.ItemIndex(), 0);
    EXPECT_EQ(d.lMulti.Caption(), "DXCC");
    EXPECT_FALSE(d.eCall2.Visible());
    EXPECT_TRUE(d.eRSTr2.Enabled());
    EXPECT_FALSE(d.eRSTr3.Enabled()) << "as the logging window shows its fields";
    // The second sent field is closed but was filled with "001". The SentRow check below requires
    // that text to come back, so closing a field must not drop its content.
    EXPECT_FALSE(d.eRSTs2.Enabled());
    EXPECT_EQ(d.BitBtn1.Caption(), "Beenden [ESC]");
    EXPECT_EQ(d.lQSLw.Caption(), "&QSL s");

    const TContestQsoEdit back = ReadContestQsoEdit(d);
    const TContestQsoEdit q = Qso();
    EXPECT_EQ(back.Call, q.Call);
    EXPECT_EQ(back.SentRow, q.SentRow);
    EXPECT_EQ(back.RcvdRow, q.RcvdRow);
    // The edit field passes its value on as a float, in which 3.555 has no exact form, so a small
    // tolerance is allowed.
    EXPECT_NEAR(back.Frequency, q.Frequency, 1e-4);
    EXPECT_EQ(back.Mode, q.Mode);
    EXPECT_EQ(back.Band, q.Band);
    EXPECT_EQ(back.Date, q.Date);
    EXPECT_EQ(back.Time, q.Time);
    EXPECT_EQ(back.QslSent, 'J');
    EXPECT_EQ(back.QslRcvd, 'N');
    EXPECT_EQ(back.MultField, "DL");
    EXPECT_EQ(back.Name, "Hans");
    EXPECT_EQ(back.Qth, "Berlin");

    // Through the entry function: the scripted responder closes it, the fields come back.
    TContestQsoEdit edit = Qso();
    Responder.AnswerModal(mrCancel);
    EditContestQso(nullptr, Definition(), Layout(), 42, edit);
    EXPECT_EQ(edit.Call, "DL1ABC");
    EXPECT_EQ(edit.Band, 'b');
    EXPECT_EQ(Responder.Shown().at(0).Caption, "Teingabecontstd2");
}

TEST_F(TContestEditTest, TwoCallModeAndAModeOrBandTheContestDoesNotListStay) {
    TContestDefinition def = Definition();
    def.TwoCallMode = 1;
    // The DXCC flag is cleared first so that the prefix flag alone decides the caption of the
    // multiplier field.
    def.MultFlags.reset();
    def.MultFlags.set(MfPrefix);
    TContestQsoEdit q = Qso();
    q.Call2 = "DK2XY";
    // PSK is not among the mode names and g is not in "bce". Both must survive the dialog
    // unchanged, or merely opening an old QSO would alter it.
    q.Mode = "PSK";
    q.Band = 'g';
    q.Frequency = 21.05;
    Teingabecontstd2 d;
    FillContestQsoEdit(d, def, Layout(), 1, q);
    EXPECT_TRUE(d.eCall2.Visible());
    EXPECT_TRUE(d.lcall2.Visible());
    EXPECT_EQ(d.lcall2.Caption(), "Call2");
    EXPECT_EQ(d.lrstr.Caption(), "RST2");
    // The literal is split because f is a hex digit: in one piece the escape would be read as
    // \xE4f instead of \xE4 followed by "fix".
    EXPECT_EQ(d.lMulti.Caption(), "Pr\xE4"
                                  "fix");
    const TContestQsoEdit back = ReadContestQsoEdit(d);
    EXPECT_EQ(back.Call2, "DK2XY");
    EXPECT_EQ(back.Mode, "PSK");
    EXPECT_EQ(back.Band, 'g');
}

TEST_F(TContestEditTest, FrequencyAndBandFollowEachOther) {
    Teingabecontstd2 d;
    FillContestQsoEdit(d, Definition(), Layout(), 1, Qso());

    // A frequency outside every band becomes the selected band's standard frequency.
    for (float typed : {0.0f, 5.2f}) {
        d.eFreq.SetValue(typed);
        d.eFreqExit(&d.eFreq);
        EXPECT_FLOAT_EQ(Frequency(d), static_cast<float>(FrequencyOfBandText("80 m"))) << typed;
        EXPECT_EQ(d.comboband.ItemIndex(), 0);
    }
    // A frequency of another listed band selects it and stays.
    d.eFreq.SetValue(14.025f);
    d.eFreqExit(&d.eFreq);
    EXPECT_EQ(d.comboband.Text(), "20 m");
    EXPECT_FLOAT_EQ(Frequency(d), 14.025f);
    // The flag lives in the dialog between events, so it must be false again when the handler
    // returns.
    EXPECT_FALSE(d.SyncingBand);
    // A band number typed in metres is that band's frequency.
    d.eFreq.SetValue(40.0f);
    d.eFreqExit(&d.eFreq);
    EXPECT_EQ(d.comboband.Text(), "40 m");
    // A frequency of a band the contest does not have leaves the selection.
    d.eFreq.SetValue(28.5f);
    d.eFreqExit(&d.eFreq);
    EXPECT_EQ(d.comboband.Text(), "40 m");
    EXPECT_FLOAT_EQ(Frequency(d), 28.5f);

    // Choosing the band that holds the frequency keeps it; another band takes its standard frequency.
    d.eFreq.SetValue(7.031f);
    // Row 1 is 40 m, which contains 7.031, so the typed value stays. Row 0 is 80 m, which does
    // not, so the frequency is replaced.
    d.comboband.SetItemIndex(1);
    d.combobandChange(&d.comboband);
    EXPECT_FLOAT_EQ(Frequency(d), 7.031f);
    d.comboband.SetItemIndex(0);
    d.combobandChange(&d.comboband);
    EXPECT_FLOAT_EQ(Frequency(d), static_cast<float>(FrequencyOfBandText("80 m")));
}

TEST_F(TContestEditTest, EscInTheFrequencyFieldSelectsItsBandBeforeClosing) {
    Teingabecontstd2 d;
    FillContestQsoEdit(d, Definition(), Layout(), 1, Qso());
    // The window is shown and activated because this path depends on eFreq really having the
    // focus. The pending events must run before the focus can be relied on.
    d.Show();
    d.Handle()->activateWindow();
    d.eFreq.SetFocus();
    QApplication::processEvents();
    // Some platforms give an offscreen window no focus; the test is then skipped instead of
    // failing.
    if (!d.eFreq.Focused()) GTEST_SKIP() << "no keyboard focus on this platform";
    d.eFreq.SetValue(14.2f);
    uint16_t key = VK_ESCAPE;
    // The focus is still in eFreq, so leaving the field has not yet moved the band from 80 m. The
    // key handler has to do that before it sets the result.
    d.FormKeyDown(&d, key, 0);
    EXPECT_EQ(d.comboband.Text(), "20 m");
    EXPECT_EQ(d.ModalResult(), mrOk);
}

TEST_F(TContestEditTest, ReportsFollowTheMode) {
    // CW makes the third character a 9 when the report has only two digits or a blank there: "59"
    // and "59 " become "599", while "579" and the too short "5" stay. FM and SSB turn a third
    // digit into a blank and keep what follows, so "5991234" gives "59 1234". RTTY leaves the
    // report alone.
    const struct {
        const char* Report;
        const char* Mode;
        const char* Result;
    } cases[] = {
        {"59", "CW", "599"},    {"59 ", "CW", "599"},          {"579", "CW", "579"}, {"5", "CW", "5"},
        {"599", "FM", "59 "},   {"599", "SSB", "59 "},         {"59", "SSB", "59"},  {"599", "RTTY", "599"},
        {"59 ", "RTTY", "59 "}, {"5991234", "SSB", "59 1234"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportForEditedMode(c.Report, c.Mode), c.Result) << c.Report << " " << c.Mode;

    Teingabecontstd2 d;
    TContestQsoEdit q = Qso();
    q.Mode = "SSB";
    // Sent and received start with the two forms of a two-digit report, without and with the
    // trailing blank; both must end up as "599" in CW.
    q.SentRow[0] = "59";
    q.RcvdRow[0] = "59 ";
    FillContestQsoEdit(d, Definition(), Layout(), 1, q);
    d.combomode.SetItemIndex(0); // CW
    d.combomodeChange(&d.combomode);
    EXPECT_EQ(Text(d.eRSTs1), "599");
    EXPECT_EQ(Text(d.eRSTr1), "599");
    d.combomode.SetItemIndex(2); // FM
    d.combomodeChange(&d.combomode);
    EXPECT_EQ(Text(d.eRSTs1), "59 ");
    EXPECT_EQ(Text(d.eRSTr1), "59 ");
    d.combomode.SetItemIndex(3); // RTTY
    d.combomodeChange(&d.combomode);
    // RTTY does not change reports, so the blank from the FM step is still there.
    EXPECT_EQ(Text(d.eRSTs1), "59 ");
}

TEST_F(TContestEditTest, EnterWalksTheTabOrderAndWraps) {
    Teingabecontstd2 d;
    FillContestQsoEdit(d, Definition(), Layout(), 1, Qso());
    // eCall2 is hidden, eRSTs2..4 and eRSTr3..4 are closed.
    EXPECT_EQ(d.NextTabStop(&d.eCall), &d.eRSTs1);
    EXPECT_EQ(d.NextTabStop(&d.eRSTs1), &d.eRSTr1);
    EXPECT_EQ(d.NextTabStop(&d.eRSTr2), &d.combomode);
    EXPECT_EQ(d.NextTabStop(&d.eFreq), &d.BitBtn1);
    EXPECT_EQ(d.NextTabStop(&d.BitBtn1), &d.eCall) << "eRSTs4 and eRSTr4 are closed";

    TContestLayout all = Layout();
    all.SentVisible = {true, true, true, true};
    all.RcvdVisible = {true, true, true, true};
    Teingabecontstd2 open;
    FillContestQsoEdit(open, Definition(), all, 1, Qso());
    // Once open, the fourth sent and received fields come after the button in the tab order, which
    // is why the button led straight back to the call above.
    EXPECT_EQ(open.NextTabStop(&open.BitBtn1), &open.eRSTs4);
    EXPECT_EQ(open.NextTabStop(&open.eRSTr4), &open.eCall) << "the last field wraps to the call";

    // Enter is consumed; any other key is left alone.
    uint16_t key = VK_RETURN;
    open.eCallKeyDown(&open.eRSTr4, key, 0);
    EXPECT_EQ(key, 0);
    key = 'A';
    open.eCallKeyDown(&open.eCall, key, 0);
    EXPECT_EQ(key, 'A');
}

// The three "QSO ändern" dialogs share their handlers; what differs is each one's tab order and how
// leaving the frequency field picks the band.
std::vector<std::string> EnterWalk(TContestQsoEditBase& d, TControl& first) {
    std::vector<std::string> names;
    const TControl* at = &first;
    // The first field is noted before any step is taken, so it heads the list. The walk ends when
    // it returns there or finds no next field, and the limit of 40 names stops an order that never
    // closes its circle.
    do {
        names.push_back(at->Name());
        at = d.NextTabStop(at);
    } while (at != nullptr && at != &first && names.size() < 40);
    return names;
}

// The dialog is not filled here, so the band is chosen from the list the dialog itself brings
// along. A skip returns from this function only, and the calling test carries on with its next
// line.
template <class TDialog> void EscInTheFrequencyFieldPicksTheBand(float mhz, const std::string& band) {
    TDialog d;
    d.Show();
    d.Handle()->activateWindow();
    d.eFreq.SetFocus();
    QApplication::processEvents();
    if (!d.eFreq.Focused()) GTEST_SKIP() << "no keyboard focus on this platform";
    d.eFreq.SetValue(mhz);
    uint16_t key = VK_ESCAPE;
    d.FormKeyDown(&d, key, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(d.comboband.Text(), band) << d.ClassName();
    EXPECT_EQ(d.ModalResult(), mrOk);
}

TEST_F(TContestEditTest, EachDialogWalksItsOwnOrderAndPicksItsOwnBand) {
    {
        Teingabexmas2 d;
        // Name, QTH and frequency come after the button in this dialog, so Enter reaches them only
        // by moving past it.
        EXPECT_EQ(EnterWalk(d, d.eCall),
                  (std::vector<std::string>{"eCall", "eRSTs1", "eRSTs2", "eRSTr1", "eRSTr2", "eMode",
                                            "comboband", "eDatum", "ezeit", "eQSLw", "eqslr", "eMulti",
                                            "BitBtn1", "eName", "eQTH", "eFreq"}));
        // Enter on the button presses it; everywhere else it only moves on.
        uint16_t key = VK_RETURN;
        d.eName.OnKeyDown(&d.eName, key, 0);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(d.ModalResult(), mrNone);
        // The call before has set key to 0, so it must be loaded again for the button.
        key = VK_RETURN;
        d.BitBtn1.OnKeyDown(&d.BitBtn1, key, 0);
        EXPECT_EQ(d.ModalResult(), mrOk);
    }
    {
        Teingabewag2 d;
        // This dialog has a second call field, and its frequency comes before the name, unlike the
        // one above.
        EXPECT_EQ(EnterWalk(d, d.eCall),
                  (std::vector<std::string>{"eCall", "eCall2", "eRSTs", "eRSTr", "eMode", "comboband",
                                            "eDatum", "ezeit", "eQSLw", "eqslr", "eMulti", "BitBtn1", "eQTH",
                                            "eFreq", "eName"}));
        d.eCall2.SetVisible(false);
        // NextTabStop looks at the visibility when it is called, so hiding the second call takes
        // effect at once.
        EXPECT_EQ(d.NextTabStop(&d.eCall), &d.eRSTs);
        uint16_t key = VK_RETURN;
        d.BitBtn1.OnKeyDown(&d.BitBtn1, key, 0);
        EXPECT_EQ(d.ModalResult(), mrOk);
    }
    // 7.03 MHz belongs to 40 m and 21.05 MHz to 15 m, a band the definition used by the other
    // tests does not list.
    EscInTheFrequencyFieldPicksTheBand<Teingabexmas2>(7.03f, "40 m");
    EscInTheFrequencyFieldPicksTheBand<Teingabewag2>(21.05f, "15 m");
}

} // namespace
