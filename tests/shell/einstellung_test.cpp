/*
 * Drives the settings dialog without a user: a test opens it, changes controls or calls handlers,
 * applies, and then looks at the global settings, the stored record bytes or a reopened dialog.
 * Answers to message boxes, file choosers and modal dialogs are queued in a responder before the
 * action that brings them up, so the queue order has to match the order of the prompts. Two static
 * hooks replace the colour and palette dialogs. The check of sibling program files needs no dialog
 * and runs outside the fixture.
 */
#include "datafiles/setupfiles.h"
#include "platform/vcl/beep.h"
#include "shell/colourtables.h"
#include "shell/einstellung.h"
#include "shell/hauptwin.h"
#include "tests/shell/settings_fixture.h"

#include <QRadioButton>

#include <functional>
#include <memory>

namespace {

// Owns at most one settings dialog per test and clears the static hooks afterwards, so that a hook
// set in one test cannot fire in the next.
class TEinstellungTest : public TSettingsTest {
protected:
    // The dialog goes first, while the hooks and the base fixture's state still exist; the base
    // class cleans up last.
    void TearDown() override {
        Dialog.reset();
        TEinstellung::SingleColoursHook = nullptr;
        TEinstellung::MapPaletteHook = nullptr;
        TSettingsTest::TearDown();
    }
    // The new dialog is constructed before the assignment deletes an earlier one. Tests that must
    // not have two alive at once reset Dialog first. The returned reference is valid only until
    // Dialog is reset or Open is called again.
    TEinstellung& Open() {
        Dialog = std::make_unique<TEinstellung>();
        return *Dialog;
    }
    std::unique_ptr<TEinstellung> Dialog;
};

TEST_F(TEinstellungTest, FirstStartHasTheDefaultsOfANewStation) {
    // CheckSetupRecord made the record of a first start; the settings load reads it back.
    OwnLocator.clear();
    // Both globals are spoiled before loading, so the locator expected below has to come from the
    // record.
    UtcOffsetHours = 5;
    LoadSetup();
    EXPECT_EQ(OwnLocator, "JO62MM");
    EXPECT_EQ(UtcOffsetHours, ComputerUtcOffsetHours());
    EXPECT_EQ(PanelColour, 0x00FFFFFF);
    EXPECT_EQ(TextColour, 0x00000000);
    EXPECT_EQ(HeadingColour, 0x0000FFFF);
    EXPECT_EQ(ListColour, 0x00FFFFFF);
    EXPECT_EQ(ListTextColour, 0x00000000);
    EXPECT_EQ(DesktopColour, 0x00FFFFFF);
    EXPECT_EQ(MenuColour, 0x00FF0000);
    EXPECT_EQ(NameCaseMode, 4);
    EXPECT_EQ(FreqDecimals, 4);
    EXPECT_TRUE(AutobackupOption);
    EXPECT_FALSE(SlashedZeroOption);
    // A second start keeps what is there.
    OwnLocator = "JN58TD";
    // Had the check made the record anew, LoadSetup would bring back JO62MM instead of the locator
    // saved here.
    SaveSetup(false);
    ASSERT_TRUE(CheckSetupRecord());
    LoadSetup();
    EXPECT_EQ(OwnLocator, "JN58TD");
}

// One row of the round trip: Set changes a control in a fresh dialog, Stored inspects the record
// after applying, and Shown inspects a second dialog. Offset serves only the failure message; the
// Stored functions carry their own offsets, so both must be changed together.
struct TControlCase {
    const char* What;
    std::function<void(TEinstellung&)> Set;
    // Chooses which of the two setting records is handed to Stored.
    bool Second; // QVSETUP2
    int Offset;
    std::function<bool(const std::vector<uint8_t>&)> Stored;
    std::function<bool(TEinstellung&)> Shown; // after reopening
};

bool Byte(const std::vector<uint8_t>& r, int offset, uint8_t value) {
    return r[offset] == value;
}
// Reads a string stored as a length byte followed by its characters. "QRP" at 723 has the 3 at 723
// and its letters at 724 to 726. The byte after the length must lie inside the record even when
// the string is empty.
std::string Text(const std::vector<uint8_t>& r, int offset) {
    return std::string(reinterpret_cast<const char*>(&r[offset + 1]), r[offset]);
}

// The rows run in order against the same settings, with no reset between them, so each dialog
// opens on what earlier rows stored. A row that depends on another control's state has to set that
// control itself.
TEST_F(TEinstellungTest, EveryPageStoresItsControlsInTheSettingBytesAndShowsThemAgain) {
    using D = TEinstellung;
    // The polarity of the option bytes varies and has to stay as it is for existing records. The
    // flag animation stores 255 when switched off, the CW tone stores 255 when switched on,
    // autobackup stores 0 when off, and the CAT power option stores 0 when on. For UTC, bytes 1795
    // and 1798 are both 0xFF because -1 fills a four-byte integer with ones. List entries sit one
    // byte apart: rule 2 is at 4296 + 2 = 4298, field 10 at 4301 + 10 = 4311.
    const std::vector<TControlCase> cases = {
        {"own call", [](D& d) { d.edtCall.SetText("dl1abc"); }, false, 3400,
         [](auto& r) { return Text(r, 3400) == "DL1ABC"; },
         [](D& d) { return d.edtCall.Text() == "DL1ABC"; }},
        {"locator", [](D& d) { d.edtLocator.SetText("jo40ab"); }, false, 1776,
         [](auto& r) { return Text(r, 1776) == "JO40AB"; },
         [](D& d) { return d.edtLocator.Text() == "JO40AB"; }},
        {"utc", [](D& d) { d.edtUtc.SetText("-1"); }, false, 1795,
         [](auto& r) { return r[1795] == 0xFF && r[1798] == 0xFF; },
         [](D& d) { return d.edtUtc.Text() == "-1"; }},
        {"local", [](D& d) { d.edtLocal.SetText("3"); }, false, 3192, [](auto& r) { return r[3192] == 3; },
         [](D& d) { return d.edtLocal.Text() == "3"; }},
        {"autobackup", [](D& d) { d.cbAutobackup.SetChecked(false); }, false, 3155,
         [](auto& r) { return Byte(r, 3155, 0); },
         [](D& d) { return !d.cbAutobackup.Checked() && !d.btnAutobackupPfad.Enabled(); }},
        {"question at end", [](D& d) { d.cbAbfrageEnde.SetChecked(false); }, false, 3196,
         [](auto& r) { return Byte(r, 3196, 255); }, [](D& d) { return !d.cbAbfrageEnde.Checked(); }},
        {"flag animation", [](D& d) { d.cbFlagge.SetChecked(false); }, false, 2749,
         [](auto& r) { return Byte(r, 2749, 255); }, [](D& d) { return !d.cbFlagge.Checked(); }},
        {"position animation", [](D& d) { d.cbPosition.SetChecked(false); }, false, 2750,
         [](auto& r) { return Byte(r, 2750, 255); }, [](D& d) { return !d.cbPosition.Checked(); }},
        {"cw tone", [](D& d) { d.cbCwTon.SetChecked(true); }, false, 2751,
         [](auto& r) { return Byte(r, 2751, 255); }, [](D& d) { return d.cbCwTon.Checked(); }},
        {"shading", [](D& d) { d.cbSchattierung.SetChecked(false); }, false, 1783,
         [](auto& r) { return Byte(r, 1783, 255); }, [](D& d) { return !d.cbSchattierung.Checked(); }},
        {"flags in list", [](D& d) { d.cbFlaggenListe.SetChecked(false); }, false, 1775,
         [](auto& r) { return Byte(r, 1775, 255); }, [](D& d) { return !d.cbFlaggenListe.Checked(); }},
        {"menu animation", [](D& d) { d.cbHauptmenue.SetChecked(false); }, false, 3170,
         [](auto& r) { return r[3170] != 0; }, [](D& d) { return !d.cbHauptmenue.Checked(); }},
        {"remember windows", [](D& d) { d.cbFensterMerken.SetChecked(true); }, false, 3168,
         [](auto& r) { return Byte(r, 3168, 255); }, [](D& d) { return d.cbFensterMerken.Checked(); }},
        {"start sound", [](D& d) { d.cbStartSound.SetChecked(false); }, true, 2660,
         [](auto& r) { return Byte(r, 2660, 0); }, [](D& d) { return !d.cbStartSound.Checked(); }},
        {"start cw", [](D& d) { d.cbStartCw.SetChecked(true); }, true, 2661,
         [](auto& r) { return Byte(r, 2661, 255); }, [](D& d) { return d.cbStartCw.Checked(); }},
        {"decimals", [](D& d) { d.edtNachkomma.SetText("2"); }, false, 2752,
         [](auto& r) { return Byte(r, 2752, 2); }, [](D& d) { return d.edtNachkomma.Text() == "2"; }},
        {"eqsl char", [](D& d) { d.edtEqslZeichen.SetText("X"); }, false, 3498,
         [](auto& r) { return Byte(r, 3498, 'X'); }, [](D& d) { return d.edtEqslZeichen.Text() == "X"; }},
        {"logbook name", [](D& d) { d.cbLogbuchName.SetChecked(true); }, false, 3484,
         [](auto& r) { return Byte(r, 3484, 255); }, [](D& d) { return d.cbLogbuchName.Checked(); }},
        {"lexicon button", [](D& d) { d.cbLexikon.SetChecked(false); }, false, 3486,
         [](auto& r) { return Byte(r, 3486, 255); }, [](D& d) { return !d.cbLexikon.Checked(); }},
        {"grayline", [](D& d) { d.cbGrayline.SetChecked(true); }, false, 3497,
         [](auto& r) { return Byte(r, 3497, 255); }, [](D& d) { return d.cbGrayline.Checked(); }},
        {"start with entry", [](D& d) { d.cbStartEingabe.SetChecked(true); }, false, 3499,
         [](auto& r) { return Byte(r, 3499, 255); }, [](D& d) { return d.cbStartEingabe.Checked(); }},
        {"own picture", [](D& d) { d.cbEigenesBild.SetChecked(true); }, false, 3500,
         [](auto& r) { return Byte(r, 3500, 255); }, [](D& d) { return d.cbEigenesBild.Checked(); }},
        {"numbers right", [](D& d) { d.cbRechtsbuendig.SetChecked(false); }, true, 4527,
         [](auto& r) { return Byte(r, 4527, 255); }, [](D& d) { return !d.cbRechtsbuendig.Checked(); }},
        {"text case", [](D& d) { d.rgSchreibweise.SetItemIndex(2); }, false, 790,
         [](auto& r) { return Byte(r, 790, 2); }, [](D& d) { return d.rgSchreibweise.ItemIndex() == 2; }},
        {"classic layout", [](D& d) { d.rgLayout.SetItemIndex(1); }, true, 2179,
         [](auto& r) { return Byte(r, 2179, 255); },
         [](D& d) { return d.rgLayout.ItemIndex() == 1 && !d.cbUntermenues.Enabled(); }},
        {"log field name", [](D& d) { d.edtLogFeld[0]->SetText("Antenne"); }, true, 2107,
         [](auto& r) { return Text(r, 2107) == "Antenne"; },
         [](D& d) { return d.edtLogFeld[0]->Text() == "Antenne"; }},
        {"log field hidden", [](D& d) { d.cbLogFeld[2]->SetChecked(false); }, true, 2175,
         [](auto& r) { return Byte(r, 2175, 255); }, [](D& d) { return !d.cbLogFeld[2]->Checked(); }},
        {"member name", [](D& d) { d.edtMitglied[1]->SetText("DARC"); }, true, 1679,
         [](auto& r) { return Text(r, 1679) == "DARC"; },
         [](D& d) { return d.edtMitglied[1]->Text() == "DARC"; }},
        {"member hidden", [](D& d) { d.cbMitglied[5]->SetChecked(false); }, true, 2106,
         [](auto& r) { return Byte(r, 2106, 255); }, [](D& d) { return !d.cbMitglied[5]->Checked(); }},
        {"autoqsl on import", [](D& d) { d.cbAutoQslImport.SetChecked(true); }, true, 4293,
         [](auto& r) { return r[4293] != 0; }, [](D& d) { return d.cbAutoQslImport.Checked(); }},
        {"autoqsl new call", [](D& d) { d.cbAutoQslNeuesCall.SetChecked(true); }, true, 4295,
         [](auto& r) { return r[4295] != 0; }, [](D& d) { return d.cbAutoQslNeuesCall.Checked(); }},
        {"autoqsl rule", [](D& d) { d.rbAutoQsl[2].SetChecked(true); }, true, 4298,
         [](auto& r) { return r[4298] != 0 && r[4296] == 0 && r[4300] == 0; },
         [](D& d) { return d.rbAutoQsl[2].Checked() && !d.rbAutoQsl[0].Checked(); }},
        {"autoqsl field Call", [](D& d) { d.clbAutoQslFelder.SetChecked(10, true); }, true, 4311,
         [](auto& r) { return r[4311] != 0 && r[4301] == 0; },
         [](D& d) { return d.clbAutoQslFelder.Checked(10); }},
        {"autoqsl mode SAT", [](D& d) { d.clbAutoQslModi.SetChecked(5, true); }, true, 4325,
         [](auto& r) { return r[4325] != 0; }, [](D& d) { return d.clbAutoQslModi.Checked(5); }},
        {"autoqsl band 3 cm", [](D& d) { d.clbAutoQslBaender.SetChecked(16, true); }, true, 4342,
         [](auto& r) { return r[4342] != 0; }, [](D& d) { return d.clbAutoQslBaender.Checked(16); }},
        {"autoqsl char", [](D& d) { d.edtAutoQslZeichen.SetText("Q"); }, false, 3502,
         [](auto& r) { return Byte(r, 3502, 'Q'); }, [](D& d) { return d.edtAutoQslZeichen.Text() == "Q"; }},
        {"suffix row",
         [](D& d) {
             // One letter too many on purpose: the row holds three characters, so QRP is stored
             // and the X is dropped.
             d.edtSuffix[0]->SetText("QRPX");
             // The boxes run from the highest bit down: box 0 is 0x80 and box 7 is 0x01, together
             // the 0x81 expected at byte 727, right after the three letters.
             for (int bit = 0; bit < 8; ++bit)
                 d.cbSuffix[0][bit]->SetChecked(bit == 0 || bit == 7);
         },
         false, 723, [](auto& r) { return Text(r, 723) == "QRP" && r[727] == 0x81; },
         [](D& d) {
             return d.edtSuffix[0]->Text() == "QRP" && d.cbSuffix[0][0]->Checked() &&
                    !d.cbSuffix[0][1]->Checked();
         }},
        {"street",
         [](D& d) {
             // The literal is split because a hex escape takes in all hex digits that follow;
             // without the break the "e" would become part of \xDF. The same holds for the two
             // comparisons below.
             d.edtPersoenlich[2]->SetText("Hauptstra\xDF"
                                          "e 1");
         },
         false, 2154,
         [](auto& r) {
             return Text(r, 2154) == "Hauptstra\xDF"
                                     "e 1";
         },
         [](D& d) {
             return d.edtPersoenlich[2]->Text() == "Hauptstra\xDF"
                                                   "e 1";
         }},
        {"name", [](D& d) { d.edtPersoenlich[1]->SetText("Erika"); }, false, 2103,
         [](auto& r) { return Text(r, 2103) == "Erika"; },
         [](D& d) { return d.edtPersoenlich[1]->Text() == "Erika"; }},
        {"swl", [](D& d) { d.edtPersoenlich[0]->SetText("DE-1234"); }, false, 3171,
         [](auto& r) { return Text(r, 3171) == "DE-1234"; },
         [](D& d) { return d.edtPersoenlich[0]->Text() == "DE-1234"; }},
        {"station 3", [](D& d) { d.edtPersoenlich[23]->SetText("Yagi 5 el."); }, false, 2715,
         [](auto& r) { return Text(r, 2715) == "Yagi 5 el."; },
         [](D& d) { return d.edtPersoenlich[23]->Text() == "Yagi 5 el."; }},
        {"excall 4", [](D& d) { d.edtPersoenlich[15]->SetText("DL0XYZ"); }, false, 2543,
         [](auto& r) { return Text(r, 2543) == "DL0XYZ"; },
         [](D& d) { return d.edtPersoenlich[15]->Text() == "DL0XYZ"; }},
        {"cat maker and model",
         [](D& d) {
             // The maker is chosen before the model, because model index 2 means FT-897 only under
             // this maker. The test calls each change handler itself after setting the index. The
             // record then holds maker 3, model 2 and the baud rate as text.
             d.cbHersteller.SetItemIndex(CatMakerYaesu);
             d.cbHerstellerChange(&d.cbHersteller);
             d.cbTyp.SetItemIndex(2);
             d.cbTypChange(&d.cbTyp);
             d.cbBaud.SetText("9600");
         },
         true, 4222, [](auto& r) { return r[4222] == 3 && r[4223] == 2 && Text(r, 4224) == "9600"; },
         [](D& d) { return d.cbTyp.Text() == "FT-897" && d.cbBaud.Text() == "9600"; }},
        {"cat port", [](D& d) { d.cbPort.SetItemIndex(4); }, true, 4231,
         [](auto& r) { return Byte(r, 4231, 4); }, [](D& d) { return d.cbPort.ItemIndex() == 4; }},
        {"cat interval",
         [](D& d) {
             d.rgAbfrage.SetItemIndex(0);
             // 1500 is 0x05DC and is stored low byte first: 0xDC at 4242 and 0x05 at 4243.
             d.tbIntervall.SetPosition(1500);
         },
         true, 4241, [](auto& r) { return r[4241] == 255 && r[4242] == 0xDC && r[4243] == 0x05; },
         [](D& d) { return d.rgAbfrage.ItemIndex() == 0 && d.tbIntervall.Position() == 1500; }},
        {"cat auto start", [](D& d) { d.cbCatAutoStart.SetChecked(true); }, true, 4244,
         [](auto& r) { return Byte(r, 4244, 255); }, [](D& d) { return d.cbCatAutoStart.Checked(); }},
        {"cat power", [](D& d) { d.cbStrom.SetChecked(true); }, true, 4528,
         [](auto& r) { return Byte(r, 4528, 0); }, [](D& d) { return d.cbStrom.Checked(); }},
    };
    for (const TControlCase& c : cases) {
        // Names the row in a failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.What);
        {
            TEinstellung& d = Open();
            c.Set(d);
            d.btnUebernehmen.Click();
            // Destroyed before reopening, so the second dialog can show the value only if applying
            // kept it outside the first one.
            Dialog.reset();
        }
        EXPECT_TRUE(c.Stored(StoredRecord(c.Second))) << "byte " << c.Offset;
        EXPECT_TRUE(c.Shown(Open()));
        Dialog.reset();
    }
}

TEST_F(TEinstellungTest, EscapeAsksWhetherToSave) {
    // "Nein" has to come first: it must leave the default JO62MM in the record. After "Ja" the
    // record holds KN00AA, and a refusal could no longer be told from a save.
    for (const char* answer : {"&Nein", "&Ja"}) {
        TEinstellung& d = Open();
        d.edtLocator.SetText("KN00AA");
        // Queued before the key press, because the question comes up inside FormKeyDown.
        Responder.AnswerButton(answer);
        uint16_t key = VK_ESCAPE;
        d.FormKeyDown(&d, key, 0);
        EXPECT_EQ(Responder.Texts().back(), "Setup speichern?");
        const bool saved = std::string(answer) == "&Ja";
        EXPECT_EQ(d.ModalResult(), saved ? mrOk : mrCancel);
        Dialog.reset();
        EXPECT_EQ(Text(StoredRecord(false), 1776), saved ? "KN00AA" : "JO62MM");
    }
}

TEST_F(TEinstellungTest, ChangedDesktopColourRepaintsTheMainWindow) {
    // The project file is opened and a logbook made current before the main window is created. The
    // inner block ends the window's life before the project file is closed again.
    ASSERT_TRUE(OpenProjectFile());
    CurrentLogbookNumber = AddProject("Neues Log", "LB300001.DAT");
    {
        TqvHauptWin main(false);
        // Gives the window the old colour, so the one expected below can only arrive through the
        // dialog.
        main.SetColor(DesktopColour);
        // Plays the part of the colour dialog: it changes the global directly, and applying then
        // has to pass the new value on to the open main window.
        TEinstellung::SingleColoursHook = [](TForm&) { DesktopColour = 0x00123456; };
        TEinstellung& d = Open();
        d.btnEinzelneFarben.Click();
        d.btnUebernehmen.Click();
        EXPECT_EQ(main.Color(), 0x00123456);
        Dialog.reset();
    }
    // Closes until the pointer is null instead of trusting a single call to be enough.
    while (ProjectFile != nullptr)
        CloseProjectFile();
}

TEST_F(TEinstellungTest, ClassicLayoutHidesThePreviewsAndTheSubmenuOption) {
    TEinstellung& d = Open();
    ASSERT_EQ(d.rgLayout.ItemIndex(), 0);
    EXPECT_TRUE(d.pPreset[1].Visible());
    // Ticked first so that the clearing by the classic layout can be seen. Going back to layout 0
    // is checked only for enabling the box again, not for restoring the tick.
    d.cbUntermenues.SetChecked(true);
    d.rgLayout.SetItemIndex(1);
    for (const TPanel& preview : d.pPreset)
        EXPECT_FALSE(preview.Visible());
    EXPECT_FALSE(d.cbUntermenues.Checked());
    EXPECT_FALSE(d.cbUntermenues.Enabled());
    d.rgLayout.SetItemIndex(0);
    EXPECT_TRUE(d.pPreset[0].Visible());
    EXPECT_TRUE(d.cbUntermenues.Enabled());
}

TEST_F(TEinstellungTest, ClickedPresetTakesEffectOnApply) {
    TEinstellung& d = Open();
    // The handler is called directly, with the preview panel as sender to tell which preset was
    // meant. The click alone must leave the colours as they are; they change with the apply
    // button.
    d.PresetClick(&d.pPreset[2]);
    EXPECT_NE(MenuColour, 0x021D8C1D);
    d.btnUebernehmen.Click();
    EXPECT_EQ(MenuColour, 0x021D8C1D);
    EXPECT_EQ(DesktopColour, 0x02984E00);
    Dialog.reset();
    // The choice is stored twice over: the preset number in the second record and the resulting
    // menu colour as an integer in the first.
    EXPECT_EQ(StoredRecord(true)[2665], 2);
    EXPECT_EQ(StoredInt(StoredRecord(false), 2745), 0x021D8C1D);
}

TEST_F(TEinstellungTest, MessagesOnChangedDataOptions) {
    // Set before the dialog opens, so that ticking the atlas box below counts as a change.
    UseFennickOption = false;
    TEinstellung& d = Open();
    d.cbCallDaten.SetChecked(true);
    // Without the atlas data the small places are off; taking its data switches them on.
    ASSERT_FALSE(d.cbKleineOrte.Checked());
    d.cbFennick.SetChecked(true);
    // One click on apply brings up two messages, so two answers are queued. The texts are expected
    // in this order: call data first, then the restart notice.
    Responder.AnswerButton("OK");
    Responder.AnswerButton("OK");
    d.btnUebernehmen.Click();
    ASSERT_EQ(Responder.Texts().size(), 2u);
    EXPECT_EQ(Responder.Texts()[0],
              "F\xFChren Sie bitte einmalig <Logbuch-Datenabgleich> durch, um die Call-Daten "
              "direkt in den QSOs zu speichern");
    EXPECT_EQ(Responder.Texts()[1],
              "Um die Funktion \"alle Orte auf DL-Karte\" zu aktivieren, mu\xDF das Programm "
              "beendet und neu gestartet werden.");
    // Nothing changed since: no message.
    d.btnUebernehmen.Click();
    EXPECT_EQ(Responder.Texts().size(), 2u);
}

// Checks that the small places follow the atlas box at once, with no apply: off and locked without
// its data, ticked and free to change with it.
TEST_F(TEinstellungTest, FennickDataDecideTheSmallPlaces) {
    UseFennickOption = false;
    TEinstellung& d = Open();
    EXPECT_FALSE(d.cbKleineOrte.Checked());
    EXPECT_FALSE(d.cbKleineOrte.Enabled());
    d.cbFennick.SetChecked(true);
    EXPECT_TRUE(d.cbKleineOrte.Checked());
    EXPECT_TRUE(d.cbKleineOrte.Enabled());
}

TEST(SiblingPrograms, OnlyTheirOwnFileIsTaken) {
    // The directory is the path without the file name and the separator before it. Slash,
    // backslash and drive colon all count as separators, so "D:callbook.exe" gives "D". Upper and
    // lower case in the file name make no difference, and the callbook program is accepted under
    // two names.
    struct {
        TSiblingProgram Program;
        const char* File;
        const char* Directory; // nullptr: refused
        const char* Message;
    } cases[] = {
        {TSiblingProgram::Lintaro, "/opt/lintaro/lintaro.exe", "/opt/lintaro", nullptr},
        {TSiblingProgram::Lintaro, "/opt/lintaro/setup.exe", nullptr, "Datei LINTARO.EXE nicht gefunden!"},
        {TSiblingProgram::Fennick, "C:\\FENNICK\\Fennick.EXE", "C:\\FENNICK", nullptr},
        {TSiblingProgram::Fennick, "/data/lintaro.exe", nullptr, "Datei FENNICK.EXE nicht gefunden!"},
        {TSiblingProgram::Callbook, "/cd/CallBk96.exe", "/cd", nullptr},
        {TSiblingProgram::Callbook, "D:callbook.exe", "D", nullptr},
        {TSiblingProgram::Callbook, "/cd/qrz.exe", nullptr,
         "Es mu\xDF sich um die Datei Callbook.exe handeln"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // This test has no fixture, so each case brings its own responder, and no answer or text
        // carries over to the next.
        TScriptedResponder responder;
        if (c.Message) responder.AnswerButton("OK");
        // A marker value: a refused file must leave the caller's directory untouched, not emptied.
        std::string directory = "unchanged";
        EXPECT_EQ(CheckSiblingProgramFile(c.Program, c.File, directory), c.Directory != nullptr);
        EXPECT_EQ(directory, c.Directory ? c.Directory : "unchanged");
        if (c.Message) {
            EXPECT_EQ(responder.Texts(), std::vector<std::string>{c.Message});
        }
    }
}

TEST_F(TEinstellungTest, BrowsingForAProgramSetsItsDirectoryOnlyForTheRightFile) {
    TEinstellung& d = Open();
    LintaroPath = "/old";
    // Two prompts follow the click: the file chooser, then the message refusing Setup.exe. The
    // right file further down needs only the chooser's answer.
    Responder.AnswerFile("/home/op/etiketten/Setup.exe");
    Responder.AnswerButton("OK");
    d.btnLintaro.Click();
    EXPECT_EQ(LintaroPath, "/old");
    Responder.AnswerFile("/home/op/etiketten/LINTARO.EXE");
    d.btnLintaro.Click();
    EXPECT_EQ(LintaroPath, "/home/op/etiketten");
    EXPECT_EQ(d.lLintaroPfad.Caption(), "/home/op/etiketten");
    // Entry 0 is the first file chooser, whose text is its file filter.
    EXPECT_EQ(Responder.Shown()[0].Text, "Programmdateien (*.EXE)|*.EXE");
}

TEST_F(TEinstellungTest, ModeSpellingsAreEditedInTheInputBox) {
    TEinstellung& d = Open();
    EXPECT_EQ(d.lModeSpellings[0]->Caption(), "A1A, A1");
    std::string prompt;
    // The callback runs while the input box is open, which is when its prompt can be read and its
    // value set. The prompt is copied out to be compared after the box has closed.
    Responder.AnswerModal(mrOk, [&prompt] {
        prompt = TInputQuery::Active->Prompt;
        TInputQuery::Active->Value = "CWR;QRSS";
    });
    d.btnModeAendern[0]->Click();
    EXPECT_EQ(Responder.Shown().back().Caption, "TInputQuery");
    EXPECT_EQ(Responder.Shown().back().Text, "Modi editieren (mit Semikolon trennen)");
    EXPECT_EQ(prompt, "weitere CW-Modi oder -Schreibweisen hinzuf\xFCgen:");
    // Added spellings are not listed in the caption; dots after the standard ones show that there
    // are some. Row 5 below gives just the dots, without a comma, as no spelling stands before
    // them.
    EXPECT_EQ(d.lModeSpellings[0]->Caption(), "A1A, A1, ...");
    Responder.AnswerModal(mrOk, [] { TInputQuery::Active->Value = "SITOR"; });
    d.btnModeAendern[5]->Click();
    EXPECT_EQ(d.lModeSpellings[5]->Caption(), " ...");
    // Cancelled: unchanged.
    Responder.AnswerModal(mrCancel);
    d.btnModeAendern[0]->Click();
    // The edits collect in the dialog's ModeWork. The global ModeSpellings and the record are
    // checked only after applying.
    EXPECT_EQ(d.ModeWork[0], "CWR;QRSS");
    d.btnUebernehmen.Click();
    EXPECT_EQ(ModeSpellings[0], "CWR;QRSS");
    EXPECT_EQ(Text(StoredRecord(true), 4530), "CWR;QRSS");
}

TEST_F(TEinstellungTest, PickListEditorKeepsItsChangesOnlyWithOk) {
    TEinstellung& d = Open();
    const auto before = ModePickList;
    // The callback writes straight into the global list, as an editor at work would. The cancelled
    // case therefore passes only if the click handler puts the earlier contents back.
    Responder.AnswerModal(mrCancel, [] { ModePickList[0] = "XX"; });
    d.btnTabelle.Click();
    EXPECT_EQ(ModePickList, before);
    EXPECT_EQ(Responder.Shown().back().Caption, "TListensetupModi");
    Responder.AnswerModal(mrOk, [] { ModePickList[0] = "XX"; });
    d.btnTabelle.Click();
    EXPECT_EQ(ModePickList[0], "XX");
}

TEST_F(TEinstellungTest, CallSuffixResetShowsTheStandardRows) {
    TEinstellung& d = Open();
    // Spoils the letters and a flag box of the first row, so the reset has to restore both kinds
    // of control.
    d.edtSuffix[0]->SetText("Q");
    d.cbSuffix[0][0]->SetChecked(true);
    d.btnSuffixStandard.Click();
    EXPECT_EQ(d.edtSuffix[0]->Text(), StandardCallSuffixTable[0].Suffix);
    EXPECT_EQ(d.cbSuffix[0][0]->Checked(), (StandardCallSuffixTable[0].Flag & 0x80) != 0);
    EXPECT_EQ(d.edtSuffix[2]->Text(), "M");
}

TEST_F(TEinstellungTest, RecordWithoutSuffixRowsShowsAndStoresTheCurrentTable) {
    // The table is changed before the dialog opens, because the rows are filled from it when the
    // record has none of its own. Flag 0x40 is the second box from the left, so box 1 is ticked
    // and box 0 is not.
    CallSuffixTable[0].Suffix = "XY";
    CallSuffixTable[0].Flag = 0x40;
    TEinstellung& d = Open();
    EXPECT_EQ(d.edtSuffix[0]->Text(), "XY");
    EXPECT_TRUE(d.cbSuffix[0][1]->Checked());
    EXPECT_FALSE(d.cbSuffix[0][0]->Checked());
    d.btnUebernehmen.Click();
    Dialog.reset();
    const auto record = StoredRecord(false);
    EXPECT_EQ(Text(record, 723), "XY");
    EXPECT_EQ(record[727], 0x40);
}

TEST_F(TEinstellungTest, AutobackupPathFromTheDirectoryChooser) {
    TEinstellung& d = Open();
    // Confirming the chooser changes the global path at once, before any apply; cancelling keeps
    // the earlier path. The record receives it with the apply button.
    Responder.AnswerModal(mrOk, [] { TSelectDirectoryDialog::Active->Directory = "/srv/sicherung"; });
    d.btnAutobackupPfad.Click();
    EXPECT_EQ(AutobackupPath, "/srv/sicherung");
    EXPECT_EQ(d.lAutobackupPfad.Caption(), "/srv/sicherung");
    Responder.AnswerModal(mrCancel);
    d.btnAutobackupPfad.Click();
    EXPECT_EQ(AutobackupPath, "/srv/sicherung");
    // Switching autobackup off locks the path button and the question at the end, yet the path
    // itself is still stored below.
    d.cbAutobackup.SetChecked(false);
    EXPECT_FALSE(d.btnAutobackupPfad.Enabled());
    EXPECT_FALSE(d.cbAbfrageEnde.Enabled());
    d.btnUebernehmen.Click();
    Dialog.reset();
    EXPECT_EQ(Text(StoredRecord(false), 2954), "/srv/sicherung");
}

TEST_F(TEinstellungTest, AutoQslHeadingFollowsTheCharacter) {
    TEinstellung& d = Open();
    // Setting the text is enough to renew the heading; nothing is applied here.
    d.edtAutoQslZeichen.SetText("B");
    EXPECT_EQ(d.lAutoQslTitel.Caption(), "( automatisches Setzen von QSLsent auf \"B\" )");
}

TEST_F(TEinstellungTest, SideMenuShowsThePages) {
    TEinstellung& d = Open();
    EXPECT_EQ(d.PageControl1.ActivePage(), &d.tsAllgemein);
    d.MenuPanelClick(d.MenuPanels[10].get());
    EXPECT_EQ(d.PageControl1.ActivePage(), &d.tsCat);
    // The down key moves one page on from the page chosen by the click, here from CAT to Lintaro.
    uint16_t key = VK_DOWN;
    d.FormKeyDown(&d, key, 0);
    EXPECT_EQ(d.PageControl1.ActivePage(), &d.tsLintaro);
    // "Karten-Setup" opens the palette dialog and keeps the page.
    static int paletteDialogs = 0;
    TEinstellung::MapPaletteHook = [](TForm&) { ++paletteDialogs; };
    d.MenuPanelClick(d.MenuPanels[14].get());
    EXPECT_EQ(d.PageControl1.ActivePage(), &d.tsLintaro);
    EXPECT_EQ(paletteDialogs, 1);
}

} // namespace
