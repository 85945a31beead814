// What the changing operations of the data-file objects share beyond their class: the failures of
// writes the disk had no room for, and the current record an object lost while its file was closed.
#pragma once

#include <cstdint>
#include <string>

class TDbFile;

// Records the failure of a step that writes (DbError): as not done (class 2) when the disk had no
// room for it, so that the caller can say so and the program goes on; otherwise with the class of
// its code.
void AddWriteError(TDbFile* file, uint16_t keyNr, int32_t ref, int32_t stepNr);
// Whether the last shell method was not done because the disk had no room for a write.
bool DbNoRoomOnDisk();
// Whether a failure of that code (with the engine's OS error) was a write the disk had no room for.
// Recorded without a class it is class 2, not severe, wherever it surfaces: the caller says so and
// the program goes on.
bool DbFailedForLackOfRoom(int32_t code);
// Such a failure was recorded since the last ClearDbNoRoom, and the folder of its file (the data
// directory when no file was named): kept until the program has told the operator.
bool DbNoRoomNoted();
std::string DbNoRoomFolder();
void ClearDbNoRoom();
// Notes a refused write of the engine's own upkeep, which took nothing from any change (the file at
// path names the folder): the program still tells the operator that the disk is full.
void NoteDbNoRoomIn(const std::string& path);

// The record last read or written by the object is no longer in its file: it was freed by another
// open of the file while this object's fileblock was closed. Its update and delete then find
// nothing (status 1) instead of writing over whatever took its slot; the next read or add clears it.
bool DbFileCurrentGone(const TDbFile* file);
void SetDbFileCurrentGone(const TDbFile* file, bool gone);
