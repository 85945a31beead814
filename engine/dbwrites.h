// What the changing operations of the data-file objects share beyond their class: the failures of
// writes the disk had no room for, and the current record an object lost while its file was closed.
#pragma once

#include <cstdint>

class TDbFile;

// Records the failure of a step that writes (DbError): as not done (class 2) when the disk had no
// room for it, so that the caller can say so and the program goes on; otherwise with the class of
// its code.
void AddWriteError(TDbFile* file, uint16_t keyNr, int32_t ref, int32_t stepNr);
// Whether the last shell method was not done because the disk had no room for a write.
bool DbNoRoomOnDisk();

// The record last read or written by the object is no longer in its file: it was freed by another
// open of the file while this object's fileblock was closed. Its update and delete then find
// nothing (status 1) instead of writing over whatever took its slot; the next read or add clears it.
bool DbFileCurrentGone(const TDbFile* file);
void SetDbFileCurrentGone(const TDbFile* file, bool gone);
