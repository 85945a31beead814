/*
 * Runs the TNC on channel 0 and two telnet connections on channels 1 and 2, from opening and login
 * to cutting the received bytes into lines. Bytes gather in ClusterReceived, move to
 * ClusterPending and are cut there at each LF; a telnet block or a waiting time can end a line as
 * well. Each line goes through the parser, which leaves its record in the shared line buffer, and
 * the ClusterNew flags then decide whether the views are refreshed. ClusterPollLock holds
 * reception back while that buffer is in use, and ClusterSupervise later hands on the telnet bytes
 * that waited.
 */
#include "cluster/clusterlink.h"

#include "cluster/clusteralarm.h"
#include "cluster/clusterparse.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "engine/opdate.h"
#include "engine/opstring.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

// The setup's FastPortAccess decides which of the two serial components ClusterOpen uses:
// ClusterVaComm with it, ClusterSerial without it. Both serve channel 0.
std::unique_ptr<TSimpleComPort> ClusterSerial;
std::unique_ptr<TEventComPort> ClusterVaComm;
std::unique_ptr<TTelnetClient> ClusterTelnet1;
std::unique_ptr<TTelnetClient> ClusterTelnet2;
// Index 0 is ClusterSerial, 1 is ClusterVaComm, 2 and 3 are the telnet connections 1 and 2. The
// flag of a telnet channel is therefore at channel + 1, unlike in the arrays below, which go by
// channel.
std::array<bool, 4> ClusterPortOpen{};
// Set once a channel's start has been handled. It keeps the init lines from being sent twice, and
// ClusterConnect does nothing while one of these is true.
std::array<bool, ClusterChannelCount> ClusterChannelStarted{};
// Bytes as they arrived, not yet looked at; telnet bytes stay here while ClusterPollLock is set.
std::array<std::string, ClusterChannelCount> ClusterReceived;
// The start of a line whose end has not come yet.
std::array<std::string, ClusterChannelCount> ClusterPending;
// The last line that was parsed without a line end, such as "login: ". It stands until the channel
// receives more or its session ends.
std::array<std::string, ClusterChannelCount> ClusterPromptLine;
// What the current batch of lines brought. The flags are only raised while lines are parsed, so
// each batch starts with ClusterResetNewFlags.
bool ClusterAlarmSeen = false, ClusterNewData = false, ClusterNewAlarm = false, ClusterNewDx = false,
     ClusterNewSpy = false, ClusterNewAnn = false, ClusterNewTx0 = false, ClusterNewTx1 = false;
// While true, the shared line record must not be overwritten: the receiving routines return before
// they parse.
bool ClusterPollLock = false;
TClusterEventHandlers ClusterEventHandlers;
void (*ClusterPollTimerHook)(bool enabled) = nullptr;
void (*ClusterDisplayTimerHook)() = nullptr;
bool (*ClusterLampHook)(TClusterLamp lamp) = nullptr;
void (*ClusterChannelSeenHook)(TClusterChannel channel) = nullptr;
bool (*ClusterWindowExistsHook)() = nullptr;

namespace {

constexpr size_t MaxLine = 255;

// When the last bytes of each channel arrived: an unfinished line that nothing follows is a prompt.
std::array<std::chrono::steady_clock::time_point, ClusterChannelCount> LastArrival{};

// A copy of the setup record; false when the file holds none.
bool ReadClusterSetup(TClusterSetupRec& rec) {
    // The record is copied because the file is closed again before the caller uses it. When the
    // result is false, rec keeps what the caller put into it.
    if (!OpenClusterSetupFile()) return false;
    ClusterSetupFile->ReadFirst(1);
    const bool found = DbShellStatus == 0;
    if (found) std::memcpy(&rec, ClusterSetupBuffer, sizeof rec);
    DbShellStatus = 0;
    CloseClusterSetupFile();
    return found;
}

// Null for channel 0 and unknown numbers, and also before the connection was first opened.
TTelnetClient* Telnet(int connection) {
    return connection == 1 ? ClusterTelnet1.get() : connection == 2 ? ClusterTelnet2.get() : nullptr;
}

// Unused lines of the setup do no harm: an empty text yields no bytes, so nothing is sent for it.
// The lines go to the TNC and are not stored.
void SendLines(const uint8_t (*lines)[61], int count) {
    for (int i = 0; i < count; ++i)
        ClusterSendText(GetShortStr(lines[i], 60), false, false, 0);
}

bool SerialReady(const std::unique_ptr<TSimpleComPort>& port, int flag) {
    return port && ClusterPortOpen[static_cast<size_t>(flag)] && port->Opened();
}

// A connection ended: the lines it completed are parsed, its unfinished last line is dropped, so the
// next session's first line starts clean.
void EndOfSession(TClusterChannel channel) {
    // The complete lines must be parsed before the buffers are cleared. Without the clearing, a
    // rest such as "DX de" would be joined to the first block of the next session.
    if (!ClusterPollLock && !ClusterReceived[channel].empty()) ClusterReceiveText(channel);
    ClusterReceived[channel].clear();
    ClusterPending[channel].clear();
    ClusterPromptLine[channel].clear();
}

void OpenTelnet(int connection, const std::string& hostText) {
    std::unique_ptr<TTelnetClient>& client = connection == 1 ? ClusterTelnet1 : ClusterTelnet2;
    // A client is made once and used again for later connections, so its handlers are set only
    // here. Each handler carries its connection number, and one registered in ClusterEventHandlers
    // takes the place of the link's own.
    if (!client) {
        client = std::make_unique<TTelnetClient>();
        client->OnDataAvailable = [connection](const std::string& data) {
            if (ClusterEventHandlers.TelnetDataAvailable)
                ClusterEventHandlers.TelnetDataAvailable(connection, data);
            else
                ClusterTelnetDataAvailable(connection, data);
        };
        client->OnSessionConnected = [connection](int error) {
            if (ClusterEventHandlers.TelnetSessionConnected)
                ClusterEventHandlers.TelnetSessionConnected(connection, error);
            else
                ClusterTelnetSessionConnected(connection, error);
        };
        client->OnSessionClosed = [connection] {
            if (ClusterEventHandlers.TelnetSessionClosed)
                ClusterEventHandlers.TelnetSessionClosed(connection);
            else
                ClusterTelnetSessionClosed(connection);
        };
    }
    EndOfSession(static_cast<TClusterChannel>(connection));
    std::string host;
    uint16_t port = 23;
    // A host that cannot be read or resolved ends the attempt here, with the port flag still false
    // from ClusterOpen.
    if (!ClusterHostAndPort(hostText, host, port) || !TTelnetClient::ResolveHost(host)) {
        ShowInfo(HostNotFoundText);
        return;
    }
    client->Connect(host, port);
    // Set as soon as the attempt starts, before the session stands. ClusterTelnetSessionConnected
    // takes it back when the attempt fails.
    ClusterPortOpen[static_cast<size_t>(connection + 1)] = true;
}

// Reads the record the parser has just left in the line buffer, so it has to run before anything
// else uses that buffer. One line can raise several flags, for instance as a DX spot that is also
// an alarm.
void MarkNewFlags() {
    const TClusterLineRec& rec = ClusterLineBuffer();
    ClusterNewData = true;
    if (rec.Alarm == 'J') ClusterNewAlarm = true;
    if (rec.IsDx == 'J') ClusterNewDx = true;
    if (rec.SpyHit == 'J') ClusterNewSpy = true;
    if (rec.IsAnn == 'J') ClusterNewAnn = true;
    if (rec.TncTag == '1') ClusterNewTx1 = true;
    if (rec.TncTag == '0') ClusterNewTx0 = true;
}

void ParseOneLine(std::string line, TClusterChannel channel) {
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The CRs are gone by now, so "abc" with a CR behind it counts as 3 characters and is dropped
    // like an empty line.
    if (line.size() <= 3) return;
    if (line.size() > MaxLine) line.resize(MaxLine);
    ClusterParseLine(line, ClusterAlarmSeen, channel);
    // Without a line store there is no record to read the flags from.
    if (ClusterSpotBuffer == nullptr) return;
    MarkNewFlags();
    ClusterShowAlarmLine();
}

// Checks only the form: "1234Z" and "9999Z" pass, "12:34Z" and "123Z" do not.
bool IsTimeWord(const std::string& word) {
    return word.size() == 5 && (word[4] == 'Z' || word[4] == 'z') &&
           std::all_of(word.begin(), word.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// A text that a further block may complete to a spot line: the start of "DX de", or a spot line
// without its time yet (a whole spot ends in "hhmmZ", perhaps with a locator behind it).
bool UnfinishedSpot(const std::string& text) {
    std::string upper = UpperCaseDe(text);
    while (!upper.empty() && (upper.back() == '\r' || upper.back() == ' '))
        upper.pop_back();
    if (upper.empty()) return false;
    // Up to four characters can only be the beginning of the opening words: "DX d" may go on,
    // "logi" may not.
    if (upper.size() < 5) return std::string("DX DE").compare(0, upper.size(), upper) == 0;
    if (upper.rfind("DX DE", 0) != 0) return false;
    std::vector<std::string> words;
    for (size_t at = 0; at < upper.size();) {
        // The last word has no blank behind it; the minimum turns "not found" into the end of the
        // text, which also ends the loop.
        const size_t end = std::min(upper.find(' ', at), upper.size());
        if (end > at) words.push_back(upper.substr(at, end - at));
        at = end + 1;
    }
    const size_t n = words.size();
    // The time may be the last word or the one before it: "... 1234Z" and "... 1234Z JO62" are
    // whole, "... 14025.0" is not. There are at least the two words "DX" and "DE" here, so n - 1
    // is a valid index.
    return !(IsTimeWord(words[n - 1]) || (n >= 2 && IsTimeWord(words[n - 2])));
}

// Whether the boundary between the held end of a channel's text (no line end yet) and the next
// telnet block ends a line. A node's block ends its line; only an unfinished spot goes on in the
// next block, unless that block starts a spot of its own.
bool BlockEndsLine(const std::string& held, const std::string& block) {
    if (held.empty()) return false;
    // Behind "login: " any block starts a new line. Behind an unfinished spot, a block that itself
    // begins with "DX de" does so too, as the first spot will not be completed any more.
    if (UpperCaseDe(block.substr(0, 5)) == "DX DE" || !UnfinishedSpot(held)) return true;
    // A held "DX" followed by " de ..." gives "DX DE" and goes on; a held "D" followed by
    // "isconnected" gives "DISCO", so the two are separate lines.
    return UpperCaseDe((held + block).substr(0, 5)) != "DX DE";
}

// The text after the last line end of what the channel holds.
std::string HeldLineEnd(size_t channel) {
    // Pending text is older than received text, so it has to stand in front. Both count, because
    // blocks that came under the lock are still in ClusterReceived.
    const std::string text = ClusterPending[channel] + ClusterReceived[channel];
    const size_t lf = text.rfind('\n');
    return lf == std::string::npos ? text : text.substr(lf + 1);
}

// An unfinished line that nothing completed in time is a line of its own, so that the next block's
// first line does not get glued to it and lost.
void FlushPrompt(TClusterChannel channel) {
    std::string& pending = ClusterPending[channel];
    if (ClusterPollLock || pending.empty()) return;
    // The time runs from the last bytes ClusterReceiveText took over, so a line that is still
    // arriving in pieces is not cut.
    if (std::chrono::steady_clock::now() - LastArrival[channel] < ClusterPromptWait) return;
    ClusterResetNewFlags();
    const std::string line = pending.substr(0, MaxLine);
    pending.clear();
    ClusterPromptLine[channel] = line;
    ParseOneLine(line, channel);
    if (ClusterNewData) ClusterRefreshViews(ClusterAlarmSeen);
}

} // namespace

std::string TncPortErrorText(int port) {
    const std::string com = "COM" + std::to_string(port);
    // The umlauts are written as single-byte codes. The second one is octal on purpose: a hex
    // escape would also swallow the following "ff", since f is a hex digit.
    return "Der TNC-Port " + com + " (" + ComPortDevice(port) +
           ") l\xE4sst sich nicht \366ffnen.\n"
           "TNC und Port werden im Clustersetup eingestellt: im DX-Cluster-Fenster \"Setup\" oder unter "
           "Extras, Programm-Optionen, \"DX-Cluster-Setup\", dort TNC, \"serieller Port\". Ohne TNC dort "
           "\"TNC - Schnittstelle aktivieren\" ausschalten.";
}

// Translates the setup's selection numbers into line values. A null record or a number outside the
// known ones leaves the default of TTncLine in place.
TTncLine TncLineOf(const TClusterSetupRec* rec) {
    TTncLine line;
    if (rec == nullptr) return line;
    if (rec->TncPort >= 1) line.Port = rec->TncPort;
    if (rec->TncStopBits == 1 || rec->TncStopBits == 2) line.StopBits = rec->TncStopBits;
    if (rec->TncDataBits == 1) line.DataBits = 7;
    // 'u' stands for odd and 'g' for even parity; ClusterOpen turns them into 'O' and 'E'.
    if (rec->TncParity == 2) line.Parity = 'u';
    if (rec->TncParity == 3) line.Parity = 'g';
    static const uint32_t bauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // The selection counts from 1: 5 takes bauds[4], which is 19200.
    if (rec->TncBaud >= 1 && rec->TncBaud <= 8) line.Baud = bauds[rec->TncBaud - 1];
    if (rec->TncHandshake == 2) line.Handshake = 's';
    if (rec->TncHandshake == 3) line.Handshake = 'h';
    return line;
}

// Turns a typed text into the bytes for the line and ends it with CR. An empty text gives no
// bytes, which callers take as nothing to send, whereas a single blank is sent as a blank and CR.
std::string ClusterSendBytes(const std::string& source) {
    if (source.empty()) return {};
    std::string text = source;
    // The word is replaced by the ESC character and the blanks behind it go: "esc mycall" becomes
    // ESC followed by "mycall".
    if (UpperCaseDe(text).rfind("ESC", 0) == 0) text = "\x1b" + TrimWhite(text.substr(3));
    // A caret makes a control character of the next one: "^Z" or "^z" becomes 26 (90 - 64). Before
    // a character outside '@' to 'Z' only the caret is removed, so "^1" becomes "1", and a caret
    // at the very end stays.
    for (size_t at = text.find('^'); at != std::string::npos && at + 1 < text.size();
         at = text.find('^', at)) {
        char next = text[at + 1];
        if (next >= 'a' && next <= 'z') next = static_cast<char>(next - 'a' + 'A');
        if (next >= 64 && next <= 90) text[at + 1] = static_cast<char>(next - 64);
        text.erase(at, 1);
    }
    return text + "\r";
}

void ClusterResetNewFlags() {
    ClusterAlarmSeen = ClusterNewData = ClusterNewAlarm = ClusterNewDx = ClusterNewSpy = ClusterNewAnn =
        ClusterNewTx0 = ClusterNewTx1 = false;
}

// Closes what is open, starts the telnet connections that are switched on and then opens the TNC
// port. The result speaks for the TNC only: false says nothing about telnet, whose success is
// reported later by its own event.
bool ClusterOpen() {
    TClusterSetupRec rec{};
    // Without a stored set-up the link works with the set-up page's defaults, so that the port it
    // opens is the one the page will show.
    if (!ReadClusterSetup(rec)) InitClusterSetupDefaults(rec, OwnCall);
    const TTncLine line = TncLineOf(&rec);
    if (ClusterSerial && ClusterSerial->Opened()) ClusterSerial->Close();
    EndOfSession(0);
    ClusterPortOpen[0] = false;
    ClusterChannelStarted[0] = false;
    // No dial-up here: a missing internet connection shows as a node that cannot be reached.
    if (ClusterVaComm && ClusterVaComm->Active()) ClusterVaComm->Close();
    ClusterPortOpen[1] = false;
    ClusterChannelStarted[0] = false;
    for (int connection = 1; connection <= 2; ++connection) {
        TTelnetClient* client = Telnet(connection);
        if (client != nullptr && client->IsConnected()) client->Close();
        ClusterPortOpen[static_cast<size_t>(connection + 1)] = false;
    }
    if (SetupFlag(rec.Telnet1On)) {
        const std::string host = ClusterSetupText(rec.Telnet1Host, 100);
        if (!host.empty()) OpenTelnet(1, host);
    }
    if (SetupFlag(rec.Telnet2On)) {
        const std::string host = ClusterSetupText(rec.Telnet2Host, 100);
        if (!host.empty()) OpenTelnet(2, host);
    }
    // Stands behind the telnet part so that telnet also works without a TNC.
    if (SetupFlag(rec.TncOff)) return false;
    if (!SetupFlag(rec.FastPortAccess)) {
        if (!ClusterSerial) ClusterSerial = std::make_unique<TSimpleComPort>();
        ClusterSerial->Close();
        ClusterSerial->EndOfResponse.clear();
        // The link says itself, in the operator's words, which port failed and where it is set.
        ClusterSerial->ShowErrors = false;
        ClusterSerial->OpenWith(line.Port, static_cast<uint16_t>(std::min<uint32_t>(line.Baud, 65535)),
                                line.Handshake, line.StopBits, line.Parity, line.DataBits);
        ClusterSerial->ShowErrors = true;
        // A port that failed to open is not marked open, so the lamps show the truth.
        ClusterPortOpen[0] = ClusterSerial->Opened();
        if (!ClusterSerial->Opened()) ShowInfo(TncPortErrorText(line.Port));
        return ClusterSerial->Opened();
    }
    if (!ClusterVaComm) {
        ClusterVaComm = std::make_unique<TEventComPort>();
        ClusterVaComm->OnRxChar = [] {
            if (ClusterEventHandlers.SerialRxChar)
                ClusterEventHandlers.SerialRxChar();
            else
                ClusterSerialRxChar();
        };
        ClusterVaComm->OnError = [](int error) {
            if (ClusterEventHandlers.SerialError)
                ClusterEventHandlers.SerialError(error);
            else
                ClusterSerialError(error);
        };
    }
    TSerialLineSettings& settings = ClusterVaComm->Line;
    // Starts from fresh defaults, so nothing of an earlier opening remains in the settings.
    settings = TSerialLineSettings{};
    settings.Baud = static_cast<int>(line.Baud);
    settings.DataBits = line.DataBits;
    settings.Parity = line.Parity == 'g' ? 'E' : line.Parity == 'u' ? 'O' : 'N';
    settings.StopBits = 1;
    settings.CtsFlow = line.Handshake == 'h';
    settings.XonXoff = line.Handshake == 's';
    settings.SetLines = true;
    settings.Rts = SetupFlag(rec.RtsLine);
    settings.Dtr = SetupFlag(rec.DtrLine);
    // A port number outside 1 to 16 falls back to COM1. If a port other than 1 does not open, COM1
    // is tried once as well, and the message below then names COM1 as the port that failed.
    ClusterVaComm->Port = line.Port >= 1 && line.Port <= 16 ? line.Port : 1;
    if (!ClusterVaComm->Open() && ClusterVaComm->Port != 1) {
        ShowInfo(PortInitErrorText);
        ClusterVaComm->Port = 1;
        ClusterVaComm->Open();
    }
    ClusterPortOpen[1] = ClusterVaComm->Active();
    if (!ClusterVaComm->Active()) ShowInfo(TncPortErrorText(ClusterVaComm->Port));
    return ClusterVaComm->Active();
}

// Starts the link unless a channel is already running. Only an open TNC port leads on to the init
// lines and the poll timer; telnet channels send their own lines when their session stands.
void ClusterConnect() {
    for (bool started : ClusterChannelStarted)
        if (started) return;
    if (!ClusterOpen()) return;
    TClusterSetupRec rec{};
    // Without a stored setup the port is open with the default settings, but there are no init
    // lines to send.
    if (ReadClusterSetup(rec)) SendLines(rec.TncInitLines, 20);
    ClusterChannelStarted[0] = true;
    if (ClusterPollTimerHook != nullptr) ClusterPollTimerHook(true);
}

// Closes the TNC and, unless keepTelnet is set, both telnet connections.
void ClusterDisconnect(bool keepTelnet) {
    if (ClusterSerial && ClusterPortOpen[0]) {
        TClusterSetupRec rec{};
        // The exit lines need the port still open and its flag still set, because ClusterSendText
        // checks both; so they come before Close.
        if (ReadClusterSetup(rec)) SendLines(rec.TncExitLines, 20);
        ClusterSerial->Close();
        EndOfSession(0);
        ClusterPortOpen[0] = false;
        ClusterChannelStarted[0] = false;
    }
    if (ClusterVaComm && ClusterPortOpen[1]) {
        TClusterSetupRec rec{};
        if (ReadClusterSetup(rec)) SendLines(rec.TncExitLines, 20);
        ClusterVaComm->Close();
        EndOfSession(0);
        ClusterPortOpen[1] = false;
        ClusterChannelStarted[0] = false;
    }
    if (keepTelnet) return;
    for (int connection = 1; connection <= 2; ++connection) {
        TTelnetClient* client = Telnet(connection);
        const size_t flag = static_cast<size_t>(connection + 1);
        if (client == nullptr || !ClusterPortOpen[flag]) continue;
        client->Close();
        ClusterPortOpen[flag] = false;
    }
}

// Sends a text on a channel and, when store is set, records it as a line of its own. Only text
// that went out to the TNC is recorded, since sent is not set for telnet; a closed channel drops
// the text without a message.
void ClusterSendText(const std::string& text, bool markAnn, bool store, TClusterChannel channel) {
    const std::string bytes = ClusterSendBytes(text);
    if (bytes.empty()) return;
    bool sent = false;
    if (channel == 0) {
        if (SerialReady(ClusterSerial, 0)) {
            ClusterSerial->WriteString(bytes);
            sent = true;
        }
        if (ClusterVaComm && ClusterPortOpen[1] && ClusterVaComm->Active()) {
            ClusterVaComm->WriteText(bytes);
            sent = true;
        }
    } else if (TTelnetClient* client = Telnet(channel); client != nullptr &&
                                                        ClusterPortOpen[static_cast<size_t>(channel + 1)] &&
                                                        client->IsConnected()) {
        client->SendStr(bytes);
    }
    if (!store) return;
    if (sent && ClusterSpotFile != nullptr) {
        // The record is built in the same buffer the parser fills, so reception has to wait until
        // it is added.
        ClusterPollLock = true;
        ClusterSpotFile->ClearRecord();
        TClusterLineRec& rec = ClusterLineBuffer();
        rec.TncTag = ClusterWindowExistsHook != nullptr && ClusterWindowExistsHook() ? TncTxChannel : '0';
        rec.Date = TodayDayNumber();
        rec.RxTime = NowSeconds();
        // The last byte is the CR that ClusterSendBytes added; it is left out of the stored line,
        // which takes at most 80 characters.
        PutShortStr(rec.Line, 80, bytes.substr(0, std::min<size_t>(bytes.size() - 1, 80)));
        if (markAnn) rec.AnnMark = 'F';
        ClusterSpotFile->AddRecord();
        DbShellStatus = 0;
        ClusterPollLock = false;
    }
    ClusterRefreshViews(false);
}

// Moves the received bytes behind the pending text and parses each line that is complete. With
// "AB12<LF>CD" pending, "AB12" is parsed and "CD" waits for more. Callers check ClusterPollLock
// and reset the new flags beforehand.
void ClusterReceiveText(TClusterChannel channel) {
    if (channel >= ClusterChannelCount) return;
    std::string& received = ClusterReceived[channel];
    if (received.empty()) return;
    if (ClusterLampHook != nullptr) ClusterLampHook(TClusterLamp::Received);
    if (ClusterDisplayTimerHook != nullptr) ClusterDisplayTimerHook();
    std::string& pending = ClusterPending[channel];
    pending += received;
    received.clear();
    ClusterPromptLine[channel].clear();
    LastArrival[channel] = std::chrono::steady_clock::now();
    // This line end belongs to a line that was already parsed as a prompt or block end, so it must
    // not count as an empty line.
    if (pending.rfind("\r\n", 0) == 0) pending.erase(0, 2);
    size_t start = 0;
    for (size_t lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n', start)) {
        // One character more than the limit is passed on, so that a line of 255 characters still
        // brings its CR, which ParseOneLine strips before it cuts.
        ParseOneLine(pending.substr(start, std::min(lf - start, MaxLine + 1)), channel);
        start = lf + 1;
    }
    pending.erase(0, start);
    // A node that never sends LF must not make the buffer grow without end.
    while (pending.size() > ClusterPendingLimit) {
        // Of each piece taken away only the first 255 characters are parsed as a line.
        ParseOneLine(pending.substr(0, MaxLine), channel);
        pending.erase(0, ClusterPendingLimit);
    }
    if (ClusterChannelSeenHook != nullptr) ClusterChannelSeenHook(channel);
}

void ClusterPollSerial() {
    if (ClusterPollLock) return;
    ClusterResetNewFlags();
    if (SerialReady(ClusterSerial, 0)) {
        std::string text;
        ClusterSerial->ReadString(text);
        ClusterReceived[0] += text;
        ClusterReceiveText(0);
    }
    // Has to come before the Poll below, because the handler that Poll calls resets the flags for
    // its own batch.
    if (ClusterNewData) ClusterRefreshViews(ClusterAlarmSeen);
    // The fast component has no thread to deliver its events: the same tick delivers them.
    if (ClusterVaComm && ClusterPortOpen[1]) ClusterVaComm->Poll();
}

void ClusterLinkDone() {}

void ClusterSerialRxChar() {
    if (ClusterPollLock) return;
    ClusterResetNewFlags();
    if (ClusterVaComm && ClusterPortOpen[1] && ClusterVaComm->Active()) {
        ClusterReceived[0] += ClusterVaComm->ReadText();
        ClusterReceiveText(0);
    }
    if (ClusterNewData) ClusterRefreshViews(ClusterAlarmSeen);
}

void ClusterSerialError(int error) {
    if (error > 0) ShowInfo("Fehler");
}

// Takes a block of a telnet connection. An empty block is the call of ClusterDrainQueued: it adds
// nothing and only works off the bytes that waited.
void ClusterTelnetDataAvailable(int connection, const std::string& data) {
    if (connection < 1 || connection > 2) return;
    const size_t channel = static_cast<size_t>(connection);
    // The line end goes in before the block is added, even under the lock. Two blocks "Hello" and
    // "Welcome" that wait together therefore stay two lines.
    if (!data.empty() && BlockEndsLine(HeldLineEnd(channel), data)) ClusterReceived[channel] += "\r\n";
    ClusterReceived[channel] += data;
    // While the store is locked the bytes wait; the supervision timer hands them on later.
    if (ClusterPollLock) return;
    ClusterResetNewFlags();
    TTelnetClient* client = Telnet(connection);
    if (client != nullptr && ClusterPortOpen[channel + 1] && client->IsConnected()) {
        ClusterReceiveText(static_cast<TClusterChannel>(connection));
        // The block ends its line ("login: " stands at once), unless it broke off a spot.
        std::string& pending = ClusterPending[channel];
        if (!pending.empty() && !UnfinishedSpot(pending)) {
            const std::string line = pending.substr(0, MaxLine);
            pending.clear();
            ClusterPromptLine[channel] = line;
            ParseOneLine(line, static_cast<TClusterChannel>(connection));
        }
    } else {
        // Bytes of a connection that is no longer open are dropped, or they would turn up in the
        // next session.
        ClusterReceived[channel].clear();
    }
    if (ClusterNewData) ClusterRefreshViews(ClusterAlarmSeen);
}

void ClusterTelnetSessionConnected(int connection, int error) {
    if (connection < 1 || connection > 2) return;
    if (error != 0) {
        // A connection that failed is not open: the lamps must not show it connected.
        ClusterPortOpen[static_cast<size_t>(connection + 1)] = false;
        return;
    }
    // A second report for the same session must not send the login lines again.
    if (ClusterChannelStarted[static_cast<size_t>(connection)]) return;
    ClusterChannelStarted[static_cast<size_t>(connection)] = true;
    TClusterSetupRec rec{};
    if (!ReadClusterSetup(rec)) return;
    const auto& lines = connection == 1 ? rec.Telnet1InitLines : rec.Telnet2InitLines;
    for (const auto& field : lines) {
        const std::string line = GetShortStr(field, 20);
        // An empty field must stay empty: with the line end added it would no longer count as
        // nothing to send, and the node would get a blank answer.
        ClusterSendText(line.empty() ? line : line + "\n\r", true, false,
                        static_cast<TClusterChannel>(connection));
    }
    std::memset(&rec, 0, sizeof rec);
}

// The started flag has to fall, or the next session would get no init lines. EndOfSession then
// parses what the node sent last before the rest is dropped.
void ClusterTelnetSessionClosed(int connection) {
    if (connection < 1 || connection > 2) return;
    ClusterChannelStarted[static_cast<size_t>(connection)] = false;
    EndOfSession(static_cast<TClusterChannel>(connection));
    ClusterPortOpen[static_cast<size_t>(connection + 1)] = false;
}

// Hands on telnet bytes that arrived under the lock. Serial bytes need no such step, since they
// are read from the port only while the lock is free.
void ClusterDrainQueued() {
    if (ClusterPollLock) return;
    for (int connection = 1; connection <= 2; ++connection)
        if (!ClusterReceived[static_cast<size_t>(connection)].empty())
            ClusterTelnetDataAvailable(connection, std::string());
}

// The regular check of the link: it reports the state to the lamps, works off waiting bytes and
// ends overdue lines. The result tells whether any port flag is set.
bool ClusterSupervise() {
    bool anyOpen = false;
    for (bool open : ClusterPortOpen)
        anyOpen = anyOpen || open;
    const bool windows = ClusterLampHook != nullptr &&
                         ClusterLampHook(anyOpen ? TClusterLamp::Connected : TClusterLamp::Disconnected);
    // With every port closed the started flags must go, as ClusterConnect refuses to run while one
    // of them is true.
    if (!anyOpen && windows) {
        ClusterChannelStarted.fill(false);
        if (ClusterPollTimerHook != nullptr) ClusterPollTimerHook(false);
    }
    // Comes before the prompt check: waiting bytes may complete a held spot and renew its arrival
    // time. The other way round, the spot could be cut in two.
    ClusterDrainQueued();
    for (TClusterChannel channel = 0; channel < ClusterChannelCount; ++channel)
        FlushPrompt(channel);
    return anyOpen;
}
