// A child process that takes something (a lock, a file) with plain system calls, reports whether it
// got it, and keeps it until it is killed. It also ends when the test process goes away (its pipe
// closes), so a failing test leaves no holder behind.
#pragma once

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

class TChildHolder {
public:
    // take runs in the child and answers whether it got hold of the thing.
    template <class Take> explicit TChildHolder(Take take) {
        int report[2];
        int stay[2];
        if (pipe(report) != 0 || pipe(stay) != 0) return;
        std::fflush(nullptr);
        Child = fork();
        if (Child == 0) {
            close(report[0]);
            close(stay[1]);
            const char answer = take() ? 'L' : 'F';
            if (write(report[1], &answer, 1) != 1) _exit(2);
            char byte = 0;
            while (read(stay[0], &byte, 1) != 0) {
            }
            _exit(0);
        }
        close(report[1]);
        close(stay[0]);
        Stay = stay[1];
        pollfd p{report[0], POLLIN, 0};
        char answer = 0;
        if (Child > 0 && poll(&p, 1, 30000) == 1 && read(report[0], &answer, 1) == 1) Held = answer == 'L';
        close(report[0]);
    }
    ~TChildHolder() { Kill(); }
    TChildHolder(const TChildHolder&) = delete;
    TChildHolder& operator=(const TChildHolder&) = delete;

    // SIGKILL: the holder gets no chance to release anything itself.
    void Kill() {
        if (Child > 0) {
            kill(Child, SIGKILL);
            waitpid(Child, nullptr, 0);
            Child = -1;
        }
        if (Stay >= 0) close(Stay);
        Stay = -1;
    }

    bool Held = false;

private:
    pid_t Child = -1;
    int Stay = -1;
};
