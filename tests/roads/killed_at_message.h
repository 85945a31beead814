// A road killed at its closing message: the child's responder, on the first message box whose text
// holds the given words, tells the road (a file in the data directory, named in one rename) and
// stays in that box without ever going back to the event loop until the road kills it. Whatever the
// box says is done must then be on the disk.
#pragma once

#include "core/responder.h"
#include "core/settings.h"
#include "tests/roads/killed_child.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

constexpr const char* ClosingMessageFile = "closing.txt";

// Tells the road what the child has reached and stays, away from the event loop, until it is killed.
inline void TellRoadAndWait(const std::string& reached) {
    const std::string told = DataDirectory + ClosingMessageFile;
    std::ofstream(told + ".new") << reached;
    std::filesystem::rename(told + ".new", told);
    std::this_thread::sleep_for(std::chrono::minutes(3));
}

// On the first message box whose text holds the given words (and on every later one), runs `at` with
// that text before the box is answered as the responder beneath would answer it.
class TAtMessage : public TResponder {
public:
    TAtMessage(std::string words, std::function<void(const std::string&)> at)
        : Words(std::move(words)), At(std::move(at)), Previous(InstallResponder(this)) {}
    ~TAtMessage() override { InstallResponder(Previous); }
    TAtMessage(const TAtMessage&) = delete;
    TAtMessage& operator=(const TAtMessage&) = delete;

    int Message(const TMessageRequest& request) override {
        if (request.Text.find(Words) != std::string::npos) At(request.Text);
        return Previous->Message(request);
    }
    int Modal(const TModalRequest& request) override { return Previous->Modal(request); }
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override {
        return Previous->FileDialog(request, fileName);
    }
    bool FileDialogFiles(const TFileDialogRequest& request, std::vector<std::string>& fileNames) override {
        return Previous->FileDialogFiles(request, fileNames);
    }

private:
    std::string Words;
    std::function<void(const std::string&)> At;
    TResponder* Previous;
};

class TKillAtMessage final : public TAtMessage {
public:
    explicit TKillAtMessage(std::string words) : TAtMessage(std::move(words), TellRoadAndWait) {}
};

// Runs the child road (a "Fixture.DISABLED_Name") on the data directory until it shows its closing
// message, and kills it there; the text of that message, empty when the child ended before.
inline std::string RunChildToClosingMessage(const std::string& dataDir, const std::string& childTest) {
    const std::string told = dataDir + ClosingMessageFile;
    std::filesystem::remove(told);
    if (!RunRoadChildUntil(dataDir, childTest, [&] { return std::filesystem::exists(told); })) return "";
    std::ifstream in(told);
    return {std::istreambuf_iterator<char>(in), {}};
}
