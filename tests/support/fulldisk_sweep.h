// A disk that fills at a chosen write, and the sweep over every such write of a road: like the crash
// simulator cuts a road at every step, the sweep runs it once for each k with the disk full from its
// k-th write on, until a run in which the road's writes all found room.
#pragma once

#include "core/responder.h"

#include <functional>
#include <string>
#include <vector>

// From the write numbered fullFrom (0 is the first one while this lives) every write fails with "no
// room" (OsErrDiskFull), until Room() or the end of this object. Only writes to paths that contain
// pathPart count, when one is given.
class TDiskFullFrom {
public:
    explicit TDiskFullFrom(int fullFrom, std::string pathPart = std::string());
    ~TDiskFullFrom();
    TDiskFullFrom(const TDiskFullFrom&) = delete;
    TDiskFullFrom& operator=(const TDiskFullFrom&) = delete;

    // The operator made room: every write goes through again.
    void Room();
    // Whether a write was refused.
    bool Filled() const { return Refused > 0; }
    int Writes = 0;  // counted writes, refused ones included
    int Refused = 0;

private:
    bool Installed = true;
};

// Runs road(k) for k = 0, 1, 2, ...; road installs TDiskFullFrom(k) around the operator's steps it
// sweeps and answers whether the disk filled during them. The sweep ends at the first run in which
// it did not (every later k would be the same run), or fails the test when k reaches `limit`. Answers
// the number of runs in which the disk filled. A long road is swept in parts: k = first, first + step,
// first + 2 step, ..., and the parts together take every k.
int SweepFullDisk(const std::function<bool(int k)>& road, int limit = 400, int first = 0, int step = 1);

// Takes every note of one button, however many the place where the disk fills brings, and keeps its
// text; questions, windows and file dialogs go on to the responder installed before it.
class TNoteTaker final : public TResponder {
public:
    TNoteTaker();
    ~TNoteTaker() override;
    TNoteTaker(const TNoteTaker&) = delete;
    TNoteTaker& operator=(const TNoteTaker&) = delete;

    int Message(const TMessageRequest& request) override;
    int Modal(const TModalRequest& request) override;
    bool FileDialog(const TFileDialogRequest& request, std::string& fileName) override;

    // Whether a note holds the text.
    bool Said(const std::string& part) const;
    // Every note, each in brackets, for a failure's message.
    std::string Joined() const;

    std::vector<std::string> Notes;

private:
    TResponder* Previous;
};
