/*
 * Tests the CAT settings at two levels. The plain tests call the functions for model lists, baud
 * choice, address keys, port texts and the setup record layout directly. The fixture tests build a
 * TEinstellung, work its controls and watch what reaches the static callbacks of TCatInterface.
 * The dialog takes its values from the second setup record while it is constructed, so a test that
 * needs particular values stores them first. The callbacks outlive a test, so the fixture destroys
 * the dialog and then clears them.
 */
#include "platform/vcl/beep.h"
#include "shell/catpage.h"
#include "shell/einstellung.h"
#include "tests/shell/settings_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QApplication>

#include <cstring>
#include <memory>
#include <set>

namespace {

// Positions count as much as names, because the setup record keeps the model as an index into
// these lists. A model inserted in the middle would make stored settings show another rig.
TEST(CatModels, ListsOfTheThreeMakers) {
    EXPECT_TRUE(CatRigModels(CatMakerNone).empty());
    ASSERT_EQ(CatRigModels(CatMakerIcom).size(), 45u);
    EXPECT_EQ(CatRigModels(CatMakerIcom)[9].Name, "IC-706MkII-G");
    EXPECT_EQ(CatRigModels(CatMakerIcom)[9].CivAddress, "58");
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments; a list of one text needs none.
    EXPECT_EQ(CatBaudTexts(CatRigModels(CatMakerIcom)[0]),
              (std::vector<std::string>{"300", "1200", "4800", "9600", "19200"}));
    ASSERT_EQ(CatRigModels(CatMakerKenwood).size(), 5u);
    EXPECT_EQ(CatRigModels(CatMakerKenwood)[1].Name, "TS-2000");
    EXPECT_EQ(CatBaudTexts(CatRigModels(CatMakerKenwood)[0]), std::vector<std::string>{"4800"});
    ASSERT_EQ(CatRigModels(CatMakerYaesu).size(), 16u);
    EXPECT_EQ(CatRigModels(CatMakerYaesu)[15].Name, "FT-990/2");
    EXPECT_EQ(CatBaudTexts(CatRigModels(CatMakerYaesu)[1]),
              (std::vector<std::string>{"4800", "9600", "57600"}));
}

// An exact match gives its index. Otherwise the last entry is taken, which is the fastest because
// the rates ascend: "57600" is not among the three, so the result is 2, the place of "38400". An
// empty list gives -1.
TEST(CatModels, BaudNotOfferedTakesTheFastest) {
    const std::vector<std::string> rates = {"4800", "9600", "38400"};
    EXPECT_EQ(ChooseCatBaud(rates, "9600"), 1);
    EXPECT_EQ(ChooseCatBaud(rates, "57600"), 2);
    EXPECT_EQ(ChooseCatBaud(rates, ""), 2);
    EXPECT_EQ(ChooseCatBaud({}, "9600"), -1);
}

TEST(CatModels, CivAddressKeys) {
    // Taken is the character that reaches the field, with 0 for a refused key. The first place
    // takes digits but no letters, the second also A to F, with 'e' turned into 'E'. Backspace
    // passes at both places.
    struct {
        char Key;
        int Position;
        char Taken;
    } cases[] = {{'5', 0, '5'}, {'A', 0, 0},     {'e', 0, 0},     {'e', 1, 'E'}, {'9', 1, '9'},
                 {'G', 1, 0},   {'\b', 0, '\b'}, {'\b', 1, '\b'}, {' ', 1, 0},   {'-', 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterCivAddressKey(c.Key, c.Position), c.Taken) << c.Key << " at " << c.Position;
}

TEST(CatPorts, ListShowsTheDevicesPresentAndKeepsThePortNumbers) {
    const std::set<std::string> present = {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB3"};
    // The lookup is passed in, so the result does not depend on the devices of the machine that
    // runs the test.
    auto exists = [&present](const std::string& path) { return present.count(path) > 0; };
    // Port n stands for the device with suffix n - 1, and the USB device wins where both kinds
    // exist. Port 1 has ttyUSB0 and ttyS0 and gets the first; port 2 has ttyS1 alone.
    EXPECT_EQ(CatPortDevice(1, exists), "/dev/ttyUSB0");
    EXPECT_EQ(CatPortDevice(2, exists), "/dev/ttyS1");
    EXPECT_EQ(CatPortDevice(3, exists), "");
    const std::vector<std::string> items = CatPortItems(exists);
    // Ports without a device stay in the list with their bare number. Leaving them out would break
    // the rule that the item index plus one is the port number.
    ASSERT_EQ(items.size(), 20u);
    EXPECT_EQ(items[0], "1  (/dev/ttyUSB0)");
    EXPECT_EQ(items[1], "2  (/dev/ttyS1)");
    EXPECT_EQ(items[2], "3");
    EXPECT_EQ(items[3], "4  (/dev/ttyUSB3)");
    EXPECT_EQ(items[19], "20");
}

TEST(CatRecord, StoredValuesAndTheirEdges) {
    TSetup2Record record{};
    TCatSettings zero = ReadCatSettings(record);
    // A stored interval of 0 reads as 100.
    EXPECT_EQ(zero.QueryInterval, 100);
    EXPECT_EQ(zero.Maker, CatMakerNone);
    EXPECT_FALSE(zero.QueryAtInterval);
    // The stored flag has the opposite sense: a zeroed record means power from the port, and
    // PowerFromPort = false is written as 255.
    EXPECT_TRUE(zero.PowerFromPort);

    TCatSettings s;
    s.Maker = CatMakerIcom;
    s.Model = 44;
    s.PortIndex = 6; // COM 7
    s.Baud = "19200";
    s.CivAddress = "2A";
    s.QueryAtInterval = true;
    s.QueryInterval = 700;
    s.AutoStart = true;
    s.PowerFromPort = false;
    WriteCatSettings(record, s);
    // Fixed byte offsets check the stored layout itself, so a moved or resized field fails here
    // even if reading and writing still agree with each other.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(bytes[4222], 1);
    EXPECT_EQ(bytes[4223], 44);
    // Texts are stored with a length byte in front: 5 for "19200" here, and 2 for "2A" at 4232.
    EXPECT_EQ(bytes[4224], 5);
    EXPECT_EQ(std::memcmp(bytes + 4225, "19200", 5), 0);
    EXPECT_EQ(bytes[4231], 6);
    EXPECT_EQ(bytes[4232], 2);
    EXPECT_EQ(bytes[4241], 255);
    // The interval takes two bytes, low byte first: 700 is 188 + 2 * 256.
    EXPECT_EQ(bytes[4242] | bytes[4243] << 8, 700);
    EXPECT_EQ(bytes[4244], 255);
    EXPECT_EQ(bytes[4528], 255);
    s.QueryAtInterval = false;
    // The second write goes into the same record, so the flag must be cleared actively and not
    // merely left unset.
    WriteCatSettings(record, s);
    EXPECT_EQ(bytes[4241], 0);
    const TCatSettings back = ReadCatSettings(record);
    EXPECT_EQ(back.Model, 44);
    EXPECT_EQ(back.PortIndex, 6);
    EXPECT_EQ(back.CivAddress, "2A");
}

class TCatPageTest : public TSettingsTest {
protected:
    void TearDown() override {
        // The dialog goes first because its destruction may still call CloseRs232, which must not
        // be cleared by then.
        Dialog.reset();
        TCatInterface::OpenRs232 = nullptr;
        TCatInterface::CloseRs232 = nullptr;
        TCatInterface::CatStart = nullptr;
        TCatInterface::CatStop = nullptr;
        TCatInterface::CatPortOpen = nullptr;
        TCatInterface::CatPoll = nullptr;
        MessageBeepHook = nullptr;
        TSettingsTest::TearDown();
    }
    std::unique_ptr<TEinstellung> Dialog;
};

TEST_F(TCatPageTest, UnreadableSecondSetupShowsKenwoodTs2000OnPort1) {
    // No QVSETUP2 record: nothing to read.
    ASSERT_TRUE(OpenSetup2File());
    // The delete works on the current record, so the file is positioned on it first.
    Setup2File->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    Setup2File->DeleteRecord(DmStay);
    CloseSetup2File();
    Dialog = std::make_unique<TEinstellung>();
    EXPECT_EQ(Dialog->cbHersteller.Text(), "KENWOOD");
    EXPECT_EQ(Dialog->cbTyp.Text(), "TS-2000");
    EXPECT_EQ(Dialog->cbPort.ItemIndex(), 0);
    EXPECT_EQ(Dialog->cbPort.Text().substr(0, 1), "1");
    EXPECT_EQ(Dialog->cbBaud.Text(), "57600");
    // A missing record differs from a zeroed one: it gives Kenwood and 1000, where zeros give no
    // maker and 100.
    EXPECT_EQ(Dialog->tbIntervall.Position(), 1000);
    EXPECT_EQ(Dialog->rgAbfrage.ItemIndex(), 1);
    EXPECT_FALSE(Dialog->edtCiv.Visible());
}

TEST_F(TCatPageTest, StoredRecordFillsThePage) {
    ASSERT_TRUE(OpenSetup2File());
    Setup2File->ReadFirst(1);
    ASSERT_EQ(DbShellStatus, 0);
    TCatSettings s;
    s.Maker = CatMakerIcom;
    s.Model = 7; // IC-706, address 48
    s.PortIndex = 2;
    s.Baud = "57600"; // not offered by Icom
    s.CivAddress = "5C";
    s.QueryInterval = 1200;
    WriteCatSettings(*Setup2Buffer, s);
    // Set after WriteCatSettings, which would otherwise overwrite the zero with 1200. The page
    // must then show 100.
    Setup2Buffer->CatQueryInterval = 0;
    Setup2File->UpdateRecord();
    CloseSetup2File();

    Dialog = std::make_unique<TEinstellung>();
    EXPECT_EQ(Dialog->cbTyp.Text(), "IC-706");
    EXPECT_EQ(Dialog->cbBaud.Text(), "19200");
    // The stored address wins over the model's own 48 while the page is filled.
    EXPECT_EQ(Dialog->edtCiv.Text(), "5C");
    EXPECT_TRUE(Dialog->edtCiv.Visible());
    EXPECT_EQ(Dialog->cbPort.ItemIndex(), 2);
    EXPECT_EQ(Dialog->tbIntervall.Position(), 100);
    // Another model puts its own address in.
    Dialog->cbTyp.SetItemIndex(0);
    Dialog->cbTypChange(&Dialog->cbTyp);
    EXPECT_EQ(Dialog->edtCiv.Text(), "20");
    // "CAT-AUS" hides model, port and baud, and the connection does nothing.
    Dialog->cbHersteller.SetItemIndex(CatMakerNone);
    Dialog->cbHerstellerChange(&Dialog->cbHersteller);
    EXPECT_FALSE(Dialog->cbTyp.Visible());
    EXPECT_FALSE(Dialog->cbPort.Visible());
    EXPECT_FALSE(Dialog->cbBaud.Visible());
    static int opens = 0;
    TCatInterface::OpenRs232 = [](int, int, int, bool) {
        ++opens;
        return std::string();
    };
    Dialog->btnCon.Click();
    EXPECT_EQ(opens, 0);
}

TEST_F(TCatPageTest, HexLetterFirstInTheCivAddressBeeps) {
    static int beeps = 0;
    beeps = 0;
    MessageBeepHook = [] { ++beeps; };
    Dialog = std::make_unique<TEinstellung>();
    Dialog->edtCiv.SetText("");
    auto type = [this](char c) {
        // The key code is 0, so the character travels in the event's text alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(Dialog->edtCiv.Handle(), &press);
    };
    type('A');
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Dialog->edtCiv.Text(), "");
    // The refused 'A' left the field empty, so '7' is the first character and 'c' the second,
    // where letters are allowed.
    type('7');
    type('c');
    EXPECT_EQ(Dialog->edtCiv.Text(), "7C");
    EXPECT_EQ(beeps, 1);
}

TEST_F(TCatPageTest, ConnectionOpensThePortByNumberAndLocksTheChoice) {
    static int port = 0;
    static bool open = false;
    static std::vector<std::string> calls;
    calls.clear();
    open = false;
    TCatInterface::OpenRs232 = [](int maker, int comPort, int baud, bool) {
        calls.push_back("open " + std::to_string(maker) + " " + std::to_string(comPort) + " " +
                        std::to_string(baud));
        port = comPort;
        open = true;
        return std::string();
    };
    // Reports the flag that the open and close callbacks set, so the dialog sees a port whose
    // state follows its own calls.
    TCatInterface::CatPortOpen = [] { return open; };
    TCatInterface::CatStart = [] { calls.push_back("start"); };
    TCatInterface::CatStop = [] { calls.push_back("stop"); };
    TCatInterface::CloseRs232 = [] {
        calls.push_back("close");
        open = false;
    };
    TCatInterface::CatPoll = [] { calls.push_back("poll"); };
    Dialog = std::make_unique<TEinstellung>();
    Dialog->cbHersteller.SetItemIndex(CatMakerKenwood);
    Dialog->cbHerstellerChange(&Dialog->cbHersteller);
    Dialog->cbTyp.SetItemIndex(1);
    Dialog->cbTypChange(&Dialog->cbTyp);
    // Index 11 is port 12, the number that must reach OpenRs232.
    Dialog->cbPort.SetItemIndex(11);
    Dialog->btnCon.Click();
    EXPECT_EQ(port, 12);
    EXPECT_EQ(calls, (std::vector<std::string>{"open 2 12 57600", "start", "poll"}));
    EXPECT_FALSE(Dialog->cbHersteller.Enabled());
    EXPECT_TRUE(Dialog->btnDisc.Enabled());
    EXPECT_EQ(Dialog->lRig.Caption(), "KENWOOD TS-2000");
    // Closing the dialog closes the connection.
    Dialog.reset();
    // Looks at the last call alone, so a stop before the close is allowed.
    EXPECT_EQ(calls.back(), "close");
    EXPECT_FALSE(open);
}

TEST_F(TCatPageTest, PortErrorIsShownAndTheControlsStay) {
    // A text returned from OpenRs232 means failure and is shown as it is; an empty one means the
    // port is open.
    TCatInterface::OpenRs232 = [](int, int, int, bool) { return std::string("COM 3 nicht vorhanden"); };
    Dialog = std::make_unique<TEinstellung>();
    Dialog->cbHersteller.SetItemIndex(CatMakerYaesu);
    Dialog->cbHerstellerChange(&Dialog->cbHersteller);
    Responder.AnswerButton("OK");
    Dialog->btnCon.Click();
    EXPECT_EQ(Responder.Texts(), std::vector<std::string>{"COM 3 nicht vorhanden"});
    EXPECT_TRUE(Dialog->cbHersteller.Enabled());
    EXPECT_FALSE(Dialog->btnDisc.Enabled());
}

TEST_F(TCatPageTest, TheCatLogEndsWithTheDialog) {
    Dialog = std::make_unique<TEinstellung>();
    Dialog->cbLogen.SetChecked(true);
    // Without this check the last line would also pass if ticking the box had never installed a
    // log callback.
    ASSERT_TRUE(static_cast<bool>(TCatInterface::LogLine));
    Dialog.reset();
    EXPECT_FALSE(static_cast<bool>(TCatInterface::LogLine));
}

} // namespace
