/*
 * Tests the telnet filter on raw byte strings and the client against a QTcpServer in the same
 * process. Client and server share one thread, so nothing moves between them unless WaitFor runs
 * the Qt event loop. The callbacks collect what arrives in local variables, and each step waits
 * for its condition before checking them.
 */
#include "platform/net/telnet.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// The condition is tested before the clock, so one that already holds succeeds without processing
// events. After five seconds the wait gives up and returns false.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(TelnetFilter, NegotiationIsRefusedAndKeptOutOfTheData) {
    TTelnetClient::TFilter filter;
    std::string reply;
    // DO ECHO, WILL SGA, a sub-negotiation, a doubled IAC and CR NUL.
    EXPECT_EQ(filter.Feed("a\xff\xfd\x01"
                          "b\xff\xfb\x03"
                          "c\xff\xfa\x18\x01\xff\xf0"
                          "d\xff\xff"
                          "e\r",
                          reply),
              "abcd\xff"
              "e\r");
    // DO 1 is answered with WONT 1 (FC 01) and WILL 3 with DONT 3 (FE 03); the sub-negotiation
    // gets no answer.
    EXPECT_EQ(reply, "\xff\xfc\x01\xff\xfe\x03");
    // A negotiation split between two deliveries.
    reply.clear();
    // The length is given because the text starts with NUL. That NUL belongs to the CR that ended
    // the previous Feed and is dropped, so the filter must remember the CR between calls.
    EXPECT_EQ(filter.Feed(std::string("\0x\xff", 3), reply), "x");
    EXPECT_EQ(filter.Feed("\xfd", reply), "");
    // 1F completes the FF FD of the two earlier deliveries and is refused; the two-byte command FF
    // F1 vanishes without a reply.
    EXPECT_EQ(filter.Feed("\x1fyz\xff\xf1", reply), "yz");
    EXPECT_EQ(reply, "\xff\xfc\x1f");
}

TEST(TelnetClient, ConnectsSendsReceivesAndCloses) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    std::string atServer;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, [&] { atServer += peer->readAll().toStdString(); });
    });
    TTelnetClient client;
    std::vector<int> connected;
    std::string data;
    int closed = 0;
    client.OnSessionConnected = [&](int error) { connected.push_back(error); };
    client.OnDataAvailable = [&](const std::string& d) { data += d; };
    client.OnSessionClosed = [&] { ++closed; };
    EXPECT_TRUE(TTelnetClient::ResolveHost("127.0.0.1"));
    EXPECT_TRUE(TTelnetClient::ResolveHost("localhost"));
    EXPECT_FALSE(TTelnetClient::ResolveHost(""));
    EXPECT_FALSE(client.SendStr("early"));
    client.Connect("127.0.0.1", server.serverPort());
    // Either end may notice the connection first, so both are awaited.
    ASSERT_TRUE(WaitFor([&] { return !connected.empty() && peer != nullptr; }));
    EXPECT_EQ(connected, std::vector<int>{0});
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(client.SendStr("SH/DX\xff\r"));
    // Seven bytes are sent, and the doubled FF makes them eight on the wire.
    ASSERT_TRUE(WaitFor([&] { return atServer.size() >= 8; }));
    EXPECT_EQ(atServer, "SH/DX\xff\xff\r");
    peer->write("line one\r\nline");
    // The 14 bytes include an unfinished line, which must be delivered without waiting for its
    // end.
    ASSERT_TRUE(WaitFor([&] { return data.size() >= 14; }));
    EXPECT_EQ(data, "line one\r\nline");
    peer->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return closed == 1; }));
    EXPECT_FALSE(client.IsConnected());
    // Closing after the peer has already closed must not report the end a second time.
    client.Close();
    EXPECT_EQ(closed, 1);
}

TEST(TelnetClient, RefusedConnectionReportsAnError) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const uint16_t port = server.serverPort();
    // Closing the listener leaves a port number that was just free, so the connection is refused.
    server.close();
    TTelnetClient client;
    std::vector<int> connected;
    int closed = 0;
    client.OnSessionConnected = [&](int error) { connected.push_back(error); };
    client.OnSessionClosed = [&] { ++closed; };
    client.Connect("127.0.0.1", port);
    ASSERT_TRUE(WaitFor([&] { return !connected.empty(); }));
    EXPECT_NE(connected[0], 0);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(closed, 0);
}

} // namespace
