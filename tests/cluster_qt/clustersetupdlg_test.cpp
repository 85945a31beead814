// The cluster setup dialog, the statistics table settings, the input line and the spot dialogs,
// offscreen.
#include "cluster/clusterarchivwin.h"
#include "cluster/clustermakrowin.h"
#include "cluster/clustersetupdlg.h"

#include "datafiles/cataloglists.h"
#include "datafiles/projectdefaults.h"
#include "tests/cluster/cluster_fixture.h"
#include "tests/support/scripted_responder.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <fstream>

namespace {

// Tests here compare what the dialogs wrote to disk, not only what they show, so the dialogs
// mostly live in inner blocks: each is destroyed before its file is read back.
class ClusterSetupDialogTest : public TClusterTest {
protected:
    // Reads the setup record under key 1 and copies its bytes out before the file is closed, so
    // the result does not depend on the file's buffer afterwards. EXPECT is used because ASSERT
    // needs a void function; a failed read is therefore reported, yet a record still comes back.
    TClusterSetupRec StoredRecord() {
        EXPECT_TRUE(OpenClusterSetupFile());
        ClusterSetupFile->ReadFirst(1);
        EXPECT_EQ(DbShellStatus, 0);
        TClusterSetupRec rec;
        std::memcpy(&rec, ClusterSetupBuffer, sizeof rec);
        CloseClusterSetupFile();
        return rec;
    }
    TScriptedResponder Responder;
};

// No button is pressed: opening and closing the dialog must be enough to create the record.
TEST_F(ClusterSetupDialogTest, FirstOpeningCreatesTheRecordWithItsDefaults) {
    {
        TClustersetup dialog;
        EXPECT_EQ(dialog.comboPort.Text(), "COM 2");
        EXPECT_EQ(dialog.comboBaud.Text(), "19200");
        EXPECT_EQ(dialog.eWiederholung.Text(), "15");
        EXPECT_EQ(dialog.eZeichneZeit.Text(), "15");
        EXPECT_EQ(dialog.kdEditi[0]->Text(), "ESC I DL9XYZ");
        EXPECT_TRUE(dialog.ecw.Checked());
        EXPECT_FALSE(dialog.eacw.Checked());
        EXPECT_TRUE(dialog.eacw.Enabled());
        EXPECT_EQ(dialog.eakustisch.ItemIndex(), 0);
    }
    // The record holds codes where the dialog shows text: "COM 2" is stored as 2 and "19200" as 5,
    // while the 15 minutes are stored as the plain number. On/off switches are bytes, 255 for on
    // and 0 for off.
    const TClusterSetupRec rec = StoredRecord();
    EXPECT_EQ(rec.TncPort, 2);
    EXPECT_EQ(rec.TncBaud, 5);
    EXPECT_EQ(rec.TncDataBits, 2);
    EXPECT_EQ(rec.TncParity, 1);
    EXPECT_EQ(rec.TncStopBits, 1);
    EXPECT_EQ(rec.TncHandshake, 1);
    EXPECT_EQ(rec.RepeatMinutes, 15);
    EXPECT_EQ(rec.ShowBand[16], 255);
    EXPECT_EQ(rec.AlarmEveryDx, 0);
}

TEST_F(ClusterSetupDialogTest, AcousticAlarmChoiceStoresItsTwoBytes) {
    struct {
        int Choice;
        // The choices run downwards so that each save has to clear what the one before set: going
        // from 2 to 1 must take the voice byte from 255 back to 0 and leave the sound byte at 255,
        // and going to 0 clears that too.
        uint8_t SoundOn, Voice;
    } const cases[] = {{2, 255, 255}, {1, 255, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        {
            TClustersetup dialog;
            dialog.eakustisch.SetItemIndex(c.Choice);
            // The sender decides what happens to the dialog: the same handler leaves ModalResult
            // at 0 for this button, but sets it when called with btnok, as the reconnect test
            // does.
            dialog.btnuebernahmeClick(&dialog.btnuebernahme);
            EXPECT_EQ(dialog.ModalResult(), 0) << "Übernehmen keeps the dialog open";
        }
        const TClusterSetupRec rec = StoredRecord();
        // The two bytes are read by offset, not by field name, which pins the record's layout: a
        // field inserted ahead of them would fail here even if the dialog still read back its own
        // values.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
        EXPECT_EQ(bytes[1279], c.SoundOn) << c.Choice;
        EXPECT_EQ(bytes[3747], c.Voice) << c.Choice;
        EXPECT_EQ(rec.SavedMarker, 255);
        EXPECT_EQ(rec.DisplayStored, 255);
        TClustersetup again;
        EXPECT_EQ(again.eakustisch.ItemIndex(), c.Choice);
    }
    EXPECT_TRUE(ClusterSettings.ShowCw) << "the parser takes the saved settings at once";
}

// Clearing a display box both unticks and disables its alarm box; ticking it again is only
// required to enable the alarm box. Bands pair up by index, so clearing eBand[4] must not touch
// eaBand[5].
TEST_F(ClusterSetupDialogTest, DisplayBoxesRuleTheirAlarmBoxesAndTheMirrorsFollow) {
    TClustersetup dialog;
    dialog.eacw.SetChecked(true);
    dialog.ecw.SetChecked(false);
    EXPECT_FALSE(dialog.eacw.Checked());
    EXPECT_FALSE(dialog.eacw.Enabled());
    dialog.ecw.SetChecked(true);
    EXPECT_TRUE(dialog.eacw.Enabled());
    dialog.eBand[4]->SetChecked(false);
    EXPECT_FALSE(dialog.eaBand[4]->Enabled());
    EXPECT_TRUE(dialog.eaBand[5]->Enabled());

    // eTelnet2 and eTelnet2_2 show one setting on two pages. The change is made once from each
    // side, to show that either box updates the other and the host field with it.
    dialog.eTelnet2.SetChecked(true);
    EXPECT_TRUE(dialog.eTelnetHost2.Enabled());
    EXPECT_FALSE(dialog.eTelnetHost1.Enabled());
    EXPECT_TRUE(dialog.eTelnet2_2.Checked());
    dialog.eTelnet2_2.SetChecked(false);
    EXPECT_FALSE(dialog.eTelnet2.Checked());
    EXPECT_FALSE(dialog.eTelnetHost2.Enabled());
    dialog.eTNC_2.SetChecked(false);
    EXPECT_FALSE(dialog.eTNCnutzen.Checked());
    EXPECT_FALSE(dialog.comboPort.Enabled());
    EXPECT_FALSE(dialog.rcommfast.Enabled());
}

TEST_F(ClusterSetupDialogTest, HostListLinesAreSplitAndAChosenLineIsStoredWhole) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the dialog reads it. The second line has no remark, so lines of two parts must be
    // accepted as well.
    std::ofstream(DataDirectory + "telnet.csv")
        << "DB0XX;db0xx.example:7300;my node\r\nOH2X;oh2x.example\r\n";
    {
        TClustersetup dialog;
        ASSERT_EQ(dialog.eTelnetList.Items().size(), 2u);
        dialog.eTelnetList.SetItemIndex(0);
        dialog.btnTelnetAendernClick(nullptr);
        EXPECT_EQ(dialog.eTelnetCall.Text(), "DB0XX");
        EXPECT_EQ(dialog.eTelnetAdresse.Text(), "db0xx.example:7300");
        EXPECT_EQ(dialog.eTelnetBem.Text(), "my node");
        dialog.eTelnetCall.SetText("NEW");
        // Saving appends the edited fields as a new line, giving DB0XX, OH2X, NEW. Deleting index
        // 1 then removes OH2X, which leaves DB0XX and NEW for the check at the end.
        dialog.btnTelnetSpeichernClick(nullptr);
        EXPECT_EQ(dialog.eTelnetList.Items().size(), 3u) << "the edited entry stays as it was";
        dialog.eTelnetList.SetItemIndex(1);
        dialog.btnTelnetLoeschenClick(nullptr);
        dialog.eTelnet1.SetChecked(true);
        dialog.eTelnetHost1.SetText(dialog.eTelnetHost1.Items()[0]);
        // A NAME: line starts a macro and the line after it is its body, so this text counts as
        // one macro.
        dialog.memo.SetText("NAME:x\r\nsh/dx");
        dialog.btnuebernahmeClick(&dialog.btnuebernahme);
    }
    EXPECT_EQ(LoadClusterHostLines(), (std::vector<std::string>{"DB0XX;db0xx.example:7300;my node",
                                                                "NEW;db0xx.example:7300;my node"}));
    EXPECT_EQ(ClusterSetupText(StoredRecord().Telnet1Host, 100), "DB0XX;db0xx.example:7300;my node");
    EXPECT_EQ(LoadClusterMacros().size(), 1u);
}

// mrOk stands for "connection values changed" and mrCancel for "nothing to reconnect". A new
// repeat interval gives mrCancel, a new telnet host gives mrOk.
TEST_F(ClusterSetupDialogTest, OkAsksToReconnectOnlyWhenConnectionSettingsChanged) {
    {
        TClustersetup dialog;
        dialog.eWiederholung.SetText("20");
        dialog.btnuebernahmeClick(&dialog.btnok);
        EXPECT_EQ(dialog.ModalResult(), mrCancel) << "no connection value changed";
    }
    {
        TClustersetup dialog;
        dialog.eTelnetHost1.SetText("DB0XX;db0xx.example");
        dialog.btnuebernahmeClick(&dialog.btnok);
        EXPECT_EQ(dialog.ModalResult(), mrOk);
    }
    // Not connected: nobody is asked.
    EXPECT_FALSE(OfferClusterReconnect());
    // Setting the flag is enough to pass for an open link. The answer has to be queued before the
    // call, because the question comes up inside it. The result is true even after "Nein": it says
    // that the user was asked, not what was chosen. The flag is global, so it is reset at the end.
    ClusterPortOpen[2] = true;
    Responder.AnswerButton("&Nein");
    EXPECT_TRUE(OfferClusterReconnect());
    ASSERT_EQ(Responder.Texts().size(), 1u);
    EXPECT_EQ(Responder.Texts()[0],
              "Das Clustersetup wurde ver\xE4ndert.\r\nMit ge\xE4nderten Einstellungen neu verbinden?");
    EXPECT_TRUE(ClusterPortOpen[2]) << "no keeps the link";
    ClusterPortOpen[2] = false;
}

TEST_F(ClusterSetupDialogTest, LoginLinesAreMaskedAndPagesMapBothWays) {
    TClustersetup dialog;
    auto* line = qobject_cast<QLineEdit*>(dialog.kdEditt[0]->Handle());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    // Going there and back for all 15 numbers shows that no two of them share a page. A number
    // outside the range, such as 99, falls back to the general page.
    for (int page = 0; page <= 14; ++page) {
        dialog.ShowEntryPage(page);
        EXPECT_EQ(dialog.ShownEntryPage(), page);
    }
    dialog.ShowEntryPage(1);
    EXPECT_EQ(dialog.pages.ActivePage(), &dialog.tsMacro);
    dialog.ShowEntryPage(99);
    EXPECT_EQ(dialog.pages.ActivePage(), &dialog.tsAllg);
}

// With no project open there is nowhere to load from or save to. The dialog must still open with
// its boxes clear, let a box be ticked and close with mrOk.
TEST_F(ClusterSetupDialogTest, StatisticsSettingsDialogWithoutALogbookShowsNothingAndSavesNothing) {
    ASSERT_EQ(CurrentProject, nullptr);
    TSetupStatTabCluster dialog;
    for (const auto& box : dialog.Boxes)
        EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(dialog.gStatistikart.Enabled());
    ASSERT_NE(dialog.Box("e1p2c"), nullptr);
    EXPECT_EQ(dialog.Box("e1p2c")->Caption(), "1.2 cm");
    dialog.Box("e3c")->SetChecked(true);
    dialog.BitBtn5Click(nullptr);
    EXPECT_EQ(dialog.ModalResult(), mrOk);
}

// No button is pressed in either window, so the text has to be remembered when the window is
// destroyed. The second window first proves that "sh/dx" was kept, then sets Secret so that its
// own text stays out of the history.
TEST_F(ClusterSetupDialogTest, InputLineRemembersItsTextUnlessItIsSecret) {
    {
        TEingabeZeileListe window;
        window.eZeile.SetText("sh/dx");
    }
    {
        TEingabeZeileListe window;
        ASSERT_EQ(window.eZeile.Items().size(), 1u);
        window.Secret = true;
        window.eZeile.SetText("my password");
    }
    EXPECT_EQ(LoadClusterTextHistory(), (std::vector<std::string>{"sh/dx"}));
}

TEST_F(ClusterSetupDialogTest, SpotDialogBuildsTheLineToSend) {
    Tdxsendung window;
    EXPECT_EQ(window.eDXDE.Text(), "DL9XYZ");
    EXPECT_FALSE(window.eDXDE.Enabled());
    EXPECT_EQ(window.eUTCvon.Text().size(), 5u);
    window.efreq.SetText("14025.0");
    window.eDXCall.SetText("oh2xx");
    window.eAllgemein.SetText("up 2");
    window.BitBtn1Click(nullptr);
    EXPECT_EQ(window.ModalResult(), mrOk);
    // rfind with position 0 is a starts-with test. Just the start and the closing Z are compared,
    // since the time between them comes from the clock. The call typed as "oh2xx" goes out in
    // capitals.
    EXPECT_EQ(window.SpotText.rfind("DX de DL9XYZ:  14025.0  OH2XX   up 2  ", 0), 0u) << window.SpotText;
    EXPECT_EQ(window.SpotText.back(), 'Z');
}

TEST_F(ClusterSetupDialogTest, MacroWindowListsTheChannelsMacrosAndSendsNothingWithoutAChoice) {
    // Macro a is bound to telnet by its WO: line, b has no such line. Channel 0, the TNC,
    // therefore lists b alone, while channel 1 lists both.
    std::ofstream(DataDirectory + ClusterMacroFileName) << "NAME:a\r\nWO:telnet\r\nx\r\nNAME:b\r\ny\r\n";
    TClusterMacros tnc(0);
    EXPECT_EQ(tnc.Liste.Items(), (std::vector<std::string>{"b"}));
    tnc.BitBtn1Click(nullptr);
    EXPECT_EQ(tnc.ModalResult(), 0);
    TClusterMacros telnet(1);
    EXPECT_EQ(telnet.Liste.Items(), (std::vector<std::string>{"a", "b"}));
}

} // namespace
