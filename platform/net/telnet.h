// A telnet client over Qt Network, for the DX cluster's two telnet channels.
//
// Threading: GUI thread only. The socket's events arrive through the Qt event loop as the three
// events below. Telnet negotiation is answered by refusing every option (DO -> WONT, WILL -> DONT);
// negotiation and sub-negotiation bytes never reach OnDataAvailable, a doubled IAC arrives as one
// byte 255 and NUL bytes (CR NUL) are dropped. Bytes are passed on as received: no line cutting
// happens here, so a line may arrive in pieces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTcpSocket;

class TTelnetClient {
public:
    TTelnetClient();
    ~TTelnetClient();
    TTelnetClient(const TTelnetClient&) = delete;
    TTelnetClient& operator=(const TTelnetClient&) = delete;

    // Whether the host name (or address) has an address; blocks while the name is looked up.
    static bool ResolveHost(const std::string& host);

    // Starts connecting; OnSessionConnected follows with 0 or an error code. A connection still
    // open is closed first (without OnSessionClosed).
    void Connect(const std::string& host, uint16_t port);
    // Closes the connection; OnSessionClosed follows when it was connected.
    void Close();
    bool IsConnected() const;
    // Sends the bytes as they are (an IAC byte is doubled); false when not connected.
    bool SendStr(const std::string& bytes);

    std::function<void(const std::string& data)> OnDataAvailable;
    std::function<void(int error)> OnSessionConnected; // 0: connected
    std::function<void()> OnSessionClosed;

    // The data part of received bytes, kept across calls (a negotiation may be split); replies to
    // negotiations are appended to reply.
    class TFilter {
    public:
        std::string Feed(const std::string& bytes, std::string& reply);

    private:
        enum class TState { Data, Iac, Option, Sub, SubIac };
        TState State = TState::Data;
        uint8_t Verb = 0;
    };

private:
    void Readable();
    std::unique_ptr<QTcpSocket> FSocket;
    TFilter FFilter;
    bool FConnected = false;
};
