// The call-list record of the QSO entry ("QV3CBUCH", one per base call, key 1 the call padded to 10)
// and what it takes over from the call background data ("QV3CALL"). The routines work on the
// record buffers of the open files (datafiles/catalogreference.h); the entry window keeps both
// files open and relies on the call-list buffer holding the current call's record from the lookup
// to the save.
#pragma once

#include <cstdint>
#include <string>

// Reads the call-list record of the base call into the buffer, adding an empty one at once when
// there is none. False when the file is not open or the record could be neither read nor added.
bool ReadOrAddCallListRecord(const std::string& baseCall);

// Copies the background tags of the buffered "QV3CALL" record into the call-list tags of the buffer
// that are still empty (name, DOK, LDK, club numbers, memberships, birth data, e-mail, further data).
// The background locator is not copied: it goes into the QSO's locator.
void CopyCallDataIntoCallList();

// Whether the call-list buffer holds the record of this base call (the same key).
bool CallListBufferHolds(const std::string& baseCall);

// Whether the background-data buffer ("QV3CALL") holds the record of this base call.
bool CallDataBufferHolds(const std::string& baseCall);

// Writes the buffer back as the record of the base call. Refuses (false, nothing written) when the
// buffer holds another call's record, so a stale lookup never lands on the wrong call.
bool WriteCallListRecord(const std::string& baseCall);

// Makes sure the buffer holds the record of the base call before a save puts anything into it: the
// record that the last lookup read when it is that call's, else the call's record read or added.
bool CallListRecordFor(const std::string& baseCall);

// What a saved QSO (the current record of the kind's file) leaves in the call-list buffer: the name,
// emptied for club and training calls ("DL0", "DK0", "DN"); DOK and LDK as they are; locator and QTH
// only from the station's home call that is not mobile or portable; the QSL route.
void PutQsoIntoCallList(uint16_t kind);
