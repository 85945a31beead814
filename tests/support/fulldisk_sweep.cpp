/*
 * Makes writes fail as on a full disk from a chosen write on, and repeats a road with that point
 * moved along until the road no longer meets it. The disk object counts matching writes in one
 * fault hook; the sweep only passes k, so the road has to create that object itself and report
 * whether it filled. The note taker stands in front of the responder installed before it and puts
 * that one back at its end, so the two must go in reverse order.
 */
#include "tests/support/fulldisk_sweep.h"

#include "platform/os/osfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

TDiskFullFrom::TDiskFullFrom(int fullFrom, std::string pathPart) {
    OsSetFaultHook([this, fullFrom, part = std::move(pathPart)](TOsCall call, int32_t,
                                                               const std::string& path) -> uint32_t {
        // Other calls and writes to other paths pass uncounted, so k numbers only writes that can
        // be refused.
        if (call != TOsCall::Write || (!part.empty() && path.find(part) == std::string::npos)) return 0;
        // Compares the count before raising it: with fullFrom 2 the writes 0 and 1 pass and number
        // 2 is the first refused.
        if (Writes++ < fullFrom) return 0;
        ++Refused;
        return OsErrDiskFull;
    });
}

TDiskFullFrom::~TDiskFullFrom() {
    Room();
}

void TDiskFullFrom::Room() {
    // The flag lets the hook be cleared once only: after an explicit Room() the destructor leaves
    // alone a hook installed since.
    if (Installed) OsSetFaultHook(nullptr);
    Installed = false;
}

int SweepFullDisk(const std::function<bool(int k)>& road, int limit, int first, int step) {
    int filled = 0;
    for (int k = first; k < limit; k += step) {
        bool full = false;
        {
            SCOPED_TRACE("the disk full from write " + std::to_string(k));
            full = road(k);
        }
        // The first k that fails is the one to read; the runs after it would repeat it.
        if (!full || ::testing::Test::HasFailure()) return filled;
        // Counts only runs that filled the disk without a failure: filled at k = 0, 1 and 2 and
        // not at 3 answers 3.
        ++filled;
    }
    ADD_FAILURE() << "the road still filled the disk from write " << limit;
    return filled;
}

TNoteTaker::TNoteTaker() : Previous(InstallResponder(this)) {}

TNoteTaker::~TNoteTaker() {
    InstallResponder(Previous);
}

int TNoteTaker::Message(const TMessageRequest& request) {
    // A box without buttons is taken as a note too; the 0 returned is the index of the single
    // button.
    if (request.Buttons.size() > 1) return Previous->Message(request);
    Notes.push_back(request.Text);
    return 0;
}

int TNoteTaker::Modal(const TModalRequest& request) {
    return Previous->Modal(request);
}

bool TNoteTaker::FileDialog(const TFileDialogRequest& request, std::string& fileName) {
    return Previous->FileDialog(request, fileName);
}

bool TNoteTaker::Said(const std::string& part) const {
    return std::any_of(Notes.begin(), Notes.end(),
                       [&](const std::string& note) { return note.find(part) != std::string::npos; });
}

std::string TNoteTaker::Joined() const {
    std::string text;
    for (const std::string& note : Notes)
        text += "[" + note + "] ";
    return text;
}
