// What the long file copies of the backup engine (floppy sets, autobackup) show while they run. The
// program installs OpenCopyProgressHook with its progress windows; without it (headless) a copy
// shows nothing.
#pragma once

#include <memory>
#include <string>

struct TCopyProgressTexts {
    // Floppy sets use the window with four labels and the copy animation, whose bar counts blocks;
    // the autobackup the window with one label, whose bar shows percent.
    bool Floppy = false;
    std::string Caption; // " Backup " or " Restore "
    std::string Label1;
    std::string Label2;
    std::string Label3;
    std::string Label4;
};

class TCopyProgress {
public:
    virtual ~TCopyProgress() = default;
    // Label2 of the floppy window: the file being copied.
    virtual void SetFileText(const std::string& text) = 0;
    // One more block copied (floppy: the bar runs round its 27 steps).
    virtual void Step() = 0;
    // The share of the file copied, in percent.
    virtual void SetPercent(int percent) = 0;
};

extern std::unique_ptr<TCopyProgress> (*OpenCopyProgressHook)(const TCopyProgressTexts& texts);

// The window shown until the result is destroyed; nullptr without the hook.
std::unique_ptr<TCopyProgress> OpenCopyProgress(const TCopyProgressTexts& texts);
