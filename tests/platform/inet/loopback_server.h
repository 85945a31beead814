// A small HTTP/1.0 server on 127.0.0.1 with an ephemeral port, in a thread of its own, for the
// download tests: it serves fixed answers by path and records the paths asked for. Every wait is
// bounded, so a test never hangs on it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The constructor opens the port and starts the thread, and the destructor ends both. Connections
// are served one after another in that thread, while the test's thread changes answers and reads
// the record; FMutex guards FAnswers, FRequests and FHook, which both sides touch. Paths are
// matched exactly, with their leading slash, and an unknown path gets a 404.
class TLoopbackServer {
public:
    struct TAnswer {
        int Status = 200;
        std::string Body;
        bool Truncate = false; // announces the whole body, sends half of it and closes
    };

    TLoopbackServer() {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back after the bind.
        address.sin_port = 0;
        bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(FSocket, 8);
        socklen_t length = sizeof address;
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        // Started last, when the socket is listening and FPort is set. A client that connects
        // before the first poll waits in the backlog.
        FThread = std::thread([this] { Serve(); });
    }

    ~TLoopbackServer() {
        FStop = true;
        // The join must come before the close, or the thread could poll a descriptor that is
        // closed or already reused. An idle thread sees FStop within about 50 ms.
        FThread.join();
        close(FSocket);
    }

    // The thread holds this object's address, so the object must not be copied or moved.
    TLoopbackServer(const TLoopbackServer&) = delete;
    TLoopbackServer& operator=(const TLoopbackServer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/"; }
    int Port() const { return FPort; }

    void Set(const std::string& path, TAnswer answer) {
        std::lock_guard<std::mutex> lock(FMutex);
        FAnswers[path] = std::move(answer);
    }
    // Takes no lock itself: the other overload does, and locking a std::mutex twice in one thread
    // is not allowed.
    void Set(const std::string& path, const std::string& body) { Set(path, TAnswer{200, body, false}); }
    void Remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(FMutex);
        FAnswers.erase(path);
    }
    std::vector<std::string> Requests() const {
        // Returns a copy made under the lock, so the caller can examine it while the server goes
        // on recording.
        std::lock_guard<std::mutex> lock(FMutex);
        return FRequests;
    }
    // Runs in the server's thread when a request arrives, before it is answered.
    void OnRequest(std::function<void(const std::string& path)> hook) {
        std::lock_guard<std::mutex> lock(FMutex);
        FHook = std::move(hook);
    }

private:
    void Serve() {
        while (!FStop) {
            pollfd waiting{FSocket, POLLIN, 0};
            // The short timeout exists so that FStop is checked again even when nobody connects.
            if (poll(&waiting, 1, 50) <= 0) continue;
            const int client = accept(FSocket, nullptr, nullptr);
            if (client < 0) continue;
            Answer(client);
            close(client);
        }
    }

    void Answer(int client) {
        std::string request;
        char block[1024];
        // Headers may arrive in several pieces, so reading goes on to the blank line; the size
        // limit ends a request that has none.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd waiting{client, POLLIN, 0};
            // A client that stays silent for two seconds is dropped without an answer and without
            // an entry in FRequests.
            if (poll(&waiting, 1, 2000) <= 0) return;
            const ssize_t n = recv(client, block, sizeof block, 0);
            if (n <= 0) return;
            request.append(block, static_cast<size_t>(n));
        }
        const auto first = request.find(' ');
        const auto second = request.find(' ', first + 1);
        // For "GET /x HTTP/1.0" the spaces are at 3 and 6, so this takes two characters from index
        // 4: "/x".
        const std::string path = request.substr(first + 1, second - first - 1);
        TAnswer answer{404, "not found", false};
        std::function<void(const std::string&)> hook;
        {
            // Answer and hook are copied so that the lock is free when the hook runs. The hook may
            // therefore call Set or Requests without a deadlock, but a new answer set there
            // applies only to the next request.
            std::lock_guard<std::mutex> lock(FMutex);
            FRequests.push_back(path);
            const auto found = FAnswers.find(path);
            if (found != FAnswers.end()) answer = found->second;
            hook = FHook;
        }
        if (hook) hook(path);
        std::string reply = "HTTP/1.0 " + std::to_string(answer.Status) +
                            " X\r\nContent-Length: " + std::to_string(answer.Body.size()) +
                            "\r\nConnection: close\r\n\r\n";
        // The header above gives the full size even when half is sent: a truncated body of 10
        // bytes announces 10 and delivers 5.
        reply += answer.Truncate ? answer.Body.substr(0, answer.Body.size() / 2) : answer.Body;
        size_t sent = 0;
        while (sent < reply.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that has gone into an error return instead of a SIGPIPE that would end the test
            // process.
            const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
        shutdown(client, SHUT_WR);
    }

    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    // Mutable so that the const Requests() can lock it.
    mutable std::mutex FMutex;
    std::map<std::string, TAnswer> FAnswers;
    std::vector<std::string> FRequests;
    std::function<void(const std::string&)> FHook;
    std::thread FThread;
};
