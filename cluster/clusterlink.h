// The cluster link: up to three channels at once, channel 0 a TNC on a serial port (the simple
// serial component, or the "fast" one), channels 1 and 2 telnet connections to cluster nodes. It
// opens and closes them from the setup record, sends texts with the "ESC" and "^X" escapes, and
// cuts what arrives into lines for the parser.
//
// GUI thread only. Received bytes are buffered per channel and cut at LF (a CR before it is
// dropped). A telnet block ends its line, so a prompt such as "login: " stands as a line at once;
// only a spot that a block broke off goes on in the next block (unless that one starts with
// "DX de"). The TNC's text is cut at LF alone, so a line may span several polls. An unfinished line
// that nothing completes within ClusterPromptWait is taken as a line of its own. The unfinished line
// of a connection that ends is dropped with it. Bytes that arrive while ClusterPollLock is set wait in
// ClusterReceived until the lock is gone. Login lines are sent but never stored, shown or logged
// (they may hold a password).
#pragma once

#include "cluster/clusterrecs.h"
#include "cluster/clustersetup.h"
#include "platform/net/telnet.h"
#include "platform/serial/eventcom.h"
#include "platform/serial/simplecom.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

extern std::unique_ptr<TSimpleComPort> ClusterSerial; // the simple serial component
// The "fast" serial component; the main window's ClusterTimer polls it, and its events go to the
// main window's received-characters and error handlers.
extern std::unique_ptr<TEventComPort> ClusterVaComm;
extern std::unique_ptr<TTelnetClient> ClusterTelnet1;
extern std::unique_ptr<TTelnetClient> ClusterTelnet2;

// [0] simple serial opened, [1] fast serial opened, [2] Telnet 1 connected, [3] Telnet 2.
extern std::array<bool, 4> ClusterPortOpen;
// [0] TNC init lines sent, [1] [2] login lines of Telnet 1 / 2 sent.
extern std::array<bool, ClusterChannelCount> ClusterChannelStarted;
extern std::array<std::string, ClusterChannelCount> ClusterReceived;
extern std::array<std::string, ClusterChannelCount> ClusterPending;
// The last line a channel left without a line end (a prompt such as "Password: "), until more arrives.
extern std::array<std::string, ClusterChannelCount> ClusterPromptLine;
extern bool ClusterAlarmSeen, ClusterNewData, ClusterNewAlarm, ClusterNewDx, ClusterNewSpy, ClusterNewAnn,
    ClusterNewTx0, ClusterNewTx1;
extern bool ClusterPollLock;

constexpr char HostNotFoundText[] = "Host-Adresse nicht gefunden.";
constexpr char PortInitErrorText[] = "Fehler bei Portinitialisierung. Port wird auf COM 1 gesetzt.";
// The TNC's serial port did not open: the port and where the operator sets it (or switches the TNC off).
std::string TncPortErrorText(int port);
// The silence after which an unfinished line (a prompt) is taken as a whole line.
constexpr std::chrono::milliseconds ClusterPromptWait{500};
// Received bytes without an LF beyond this many are taken as a line of their own.
constexpr size_t ClusterPendingLimit = 8192;

// The TNC line of the setup record, with the link's defaults for missing or unknown values.
struct TTncLine {
    uint8_t Port = DefaultTncPort;
    uint8_t StopBits = 1;
    uint8_t DataBits = 8;
    char Parity = 'k'; // 'k' none, 'u' odd, 'g' even
    uint32_t Baud = 19200;
    char Handshake = 'k'; // 'k' none, 's' XON/XOFF, 'h' CTS
};
TTncLine TncLineOf(const TClusterSetupRec* rec);

// The bytes ClusterSendText sends for a text (escapes applied, CR appended); empty for empty.
std::string ClusterSendBytes(const std::string& text);

bool ClusterOpen();
void ClusterConnect();
void ClusterDisconnect(bool keepTelnet);
void ClusterSendText(const std::string& text, bool markAnn, bool store, TClusterChannel channel);
void ClusterReceiveText(TClusterChannel channel);
void ClusterPollSerial();
// Resets the eight new-data flags.
void ClusterResetNewFlags();
// The finishing routine of the link; nothing to do.
void ClusterLinkDone();

// ---- the main window's side ----
// Handlers of the main window that the components' events go to; while one is missing the event
// goes straight to the plain routine below of the same name.
struct TClusterEventHandlers {
    std::function<void(int connection, const std::string& data)> TelnetDataAvailable;
    std::function<void(int connection, int error)> TelnetSessionConnected;
    std::function<void(int connection)> TelnetSessionClosed;
    std::function<void()> SerialRxChar;
    std::function<void(int error)> SerialError;
};
extern TClusterEventHandlers ClusterEventHandlers;
void ClusterTelnetDataAvailable(int connection, const std::string& data);
void ClusterTelnetSessionConnected(int connection, int error);
void ClusterTelnetSessionClosed(int connection);
void ClusterSerialRxChar();
void ClusterSerialError(int error);
// Parses text that waited while ClusterPollLock was set (run by the supervision timer).
void ClusterDrainQueued();
// One tick of the connection supervision; true when a channel is open.
bool ClusterSupervise();

// Starts or stops the main window's 100 ms ClusterTimer.
extern void (*ClusterPollTimerHook)(bool enabled);
// Starts the main window's 1000 ms timer that turns the lamps back to green.
extern void (*ClusterDisplayTimerHook)();

// The connection lamps (shape, label, button) of the cluster window and of the entry window.
enum class TClusterLamp {
    Received,    // lime
    Connected,   // green unless lime, "verbunden", "Trennen"
    BackToGreen, // green
    Disconnected // red, "getrennt", "Verbinden"
};
// Sets the lamps of the windows that exist; returns whether any such window exists.
extern bool (*ClusterLampHook)(TClusterLamp lamp);
// The channel sent its first lines: the windows switch their monitor choice on for it.
extern void (*ClusterChannelSeenHook)(TClusterChannel channel);
// Whether the cluster window exists (sent TNC lines then carry its TX channel).
extern bool (*ClusterWindowExistsHook)();

// Every view that shows cluster lines puts its hook in front of the one installed (once) and calls
// the one before it, so that all views follow the link.
template <typename F> void ChainClusterHook(F& hook, F& previous, F mine) {
    if (hook == mine) return;
    previous = hook;
    hook = mine;
}
