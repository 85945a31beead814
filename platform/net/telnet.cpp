/*
 * Runs a telnet session on a QTcpSocket and hands its events to three callbacks. Connect builds a
 * fresh socket and filter; received bytes then pass through Readable into the filter, which
 * separates text from negotiation and prepares the refusals. FConnected records whether the
 * session was reported as open, and thereby decides whether an error counts as a failed connect
 * and whether a close is reported.
 */
#include "platform/net/telnet.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

namespace {

constexpr uint8_t Iac = 255;
constexpr uint8_t Dont = 254;
constexpr uint8_t Do = 253;
constexpr uint8_t Wont = 252;
constexpr uint8_t Will = 251;
constexpr uint8_t Sb = 250;
constexpr uint8_t Se = 240;

} // namespace

// A state machine over single bytes; State and Verb survive between calls, so a command may be cut
// anywhere. For example 255 253 1 (DO option 1) adds nothing to the data and appends 255 252 1
// (WONT option 1) to reply.
std::string TTelnetClient::TFilter::Feed(const std::string& bytes, std::string& reply) {
    std::string data;
    data.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        switch (State) {
        case TState::Data:
            if (b == Iac)
                State = TState::Iac;
            else if (b != 0)
                data += ch;
            break;
        case TState::Iac:
            if (b == Iac) {
                data += ch;
                State = TState::Data;
            } else if (b >= Will && b <= Dont) {
                Verb = b;
                State = TState::Option;
            } else if (b == Sb) {
                State = TState::Sub;
            } else {
                State = TState::Data; // a two-byte command (NOP, GA, ...)
            }
            break;
        case TState::Option:
            // WONT and DONT pass without an answer, since refusing is already the state on this
            // side; replying to them could start an endless exchange.
            if (Verb == Do) reply += {static_cast<char>(Iac), static_cast<char>(Wont), ch};
            if (Verb == Will) reply += {static_cast<char>(Iac), static_cast<char>(Dont), ch};
            State = TState::Data;
            break;
        case TState::Sub:
            if (b == Iac) State = TState::SubIac;
            break;
        case TState::SubIac:
            // Only IAC SE ends the sub-negotiation. Any other byte after IAC, a doubled 255
            // included, belongs to its content and is skipped.
            State = b == Se ? TState::Data : TState::Sub;
            break;
        }
    }
    return data;
}

TTelnetClient::TTelnetClient() = default;

TTelnetClient::~TTelnetClient() {
    if (FSocket) {
        // This detaches the signal handlers, not the connection. They capture this, and abort
        // would otherwise call them during destruction.
        FSocket->disconnect();
        FSocket->abort();
    }
}

bool TTelnetClient::ResolveHost(const std::string& host) {
    if (host.empty()) return false;
    QHostAddress address;
    // A literal address needs no lookup and returns without blocking.
    if (address.setAddress(QString::fromStdString(host))) return true;
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(host));
    return info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
}

void TTelnetClient::Connect(const std::string& host, uint16_t port) {
    if (FSocket) {
        FSocket->disconnect();
        FSocket->abort();
    }
    FConnected = false;
    // A half-received command of the previous session must not swallow the first bytes of the new
    // one.
    FFilter = TFilter();
    FSocket = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = FSocket.get();
    QObject::connect(socket, &QTcpSocket::connected, [this] {
        FConnected = true;
        if (OnSessionConnected) OnSessionConnected(0);
    });
    QObject::connect(socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
        // Qt numbers ConnectionRefusedError 0, so one is added to keep it apart from 0 for
        // success. Errors after connecting are left to the disconnected handler.
        if (!FConnected && OnSessionConnected) OnSessionConnected(static_cast<int>(error) + 1);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, [this] {
        if (!FConnected) return;
        FConnected = false;
        if (OnSessionClosed) OnSessionClosed();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, [this] { Readable(); });
    socket->connectToHost(QString::fromStdString(host), port);
}

void TTelnetClient::Close() {
    if (!FSocket) return;
    if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->disconnectFromHost();
    // disconnectFromHost waits for unsent data, so the socket may still be open here; abort closes
    // it at once and drops that data.
    if (FSocket->state() != QAbstractSocket::UnconnectedState) FSocket->abort();
    // If the disconnected handler has already run, it has cleared FConnected, so OnSessionClosed
    // is not called twice.
    if (FConnected) {
        FConnected = false;
        if (OnSessionClosed) OnSessionClosed();
    }
}

bool TTelnetClient::IsConnected() const {
    return FSocket && FConnected && FSocket->state() == QAbstractSocket::ConnectedState;
}

bool TTelnetClient::SendStr(const std::string& bytes) {
    if (!IsConnected()) return false;
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        out += c;
        if (static_cast<uint8_t>(c) == Iac) out += c;
    }
    return FSocket->write(out.data(), static_cast<qint64>(out.size())) == static_cast<qint64>(out.size());
}

void TTelnetClient::Readable() {
    if (!FSocket) return;
    const QByteArray raw = FSocket->readAll();
    std::string reply;
    const std::string data =
        FFilter.Feed(std::string(raw.constData(), static_cast<size_t>(raw.size())), reply);
    // Refusals go out before the callback sees the text, so they precede anything it sends in
    // response.
    if (!reply.empty()) FSocket->write(reply.data(), static_cast<qint64>(reply.size()));
    if (!data.empty() && OnDataAvailable) OnDataAvailable(data);
}
