// Single changes of a QSO file that reach the disk at once.
#pragma once

#include <cstdint>

class TDbFile;

// While it lives, every change of the QSO file of (slot, kind) is on the disk when the call that made
// it returns (auto-flush on); then the file flushes as before. For the changes the operator makes one
// at a time (the entry's save, a click on a QSL mark in a list), which a crash of the program must not
// take back, where the batch runs leave theirs to the next flush or close.
class TQsoChangesAtOnce {
public:
    TQsoChangesAtOnce(uint8_t slot, uint16_t kind);
    ~TQsoChangesAtOnce();
    TQsoChangesAtOnce(const TQsoChangesAtOnce&) = delete;
    TQsoChangesAtOnce& operator=(const TQsoChangesAtOnce&) = delete;

private:
    TDbFile* File;
    bool Before;
};
