#include "entry/calllist.h"

#include "components/tagfields.h"
#include "datafiles/catalogreference.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"

#include <cstdint>
#include <cstring>

namespace {

struct TTagPair {
    uint8_t ListTag;
    uint8_t DataTag;
};

// Call-list tag <- background tag.
constexpr TTagPair CallDataPairs[] = {
    {1, 1},   {2, 2},   {3, 3},   {4, 5},   {5, 6},   {6, 7},   {8, 15},  {9, 16},  {10, 17},
    {11, 18}, {12, 19}, {13, 20}, {14, 21}, {18, 11}, {19, 12}, {20, 13}, {21, 14},
};

std::string ListKey(const std::string& baseCall) {
    return PadStr(baseCall, 10);
}

} // namespace

bool ReadOrAddCallListRecord(const std::string& baseCall) {
    if (CallListFile == nullptr || CallListBuffer == nullptr) return false;
    CallListFile->ReadFind(1, ListKey(baseCall));
    if (DbShellStatus == 0) return true;
    if (DbShellStatus != 1) return false;
    CallListFile->ClearRecord();
    PutShortStr(CallListBuffer->Callsign, 14, baseCall);
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    return DbShellStatus == 0;
}

void CopyCallDataIntoCallList() {
    if (CallListBuffer == nullptr || CallDataBuffer == nullptr) return;
    for (const TTagPair& p : CallDataPairs) {
        if (!ListExtraFieldGet(p.ListTag).empty()) continue;
        // The DOK is read from its first blank on, as the background data keep it.
        const std::string text = ExtraField(p.DataTag);
        if (!text.empty()) ListExtraFieldPut(p.ListTag, text);
    }
}

bool CallListBufferHolds(const std::string& baseCall) {
    return CallListBuffer != nullptr &&
           ListKey(GetShortStr(CallListBuffer->Callsign, 14)) == ListKey(baseCall);
}

bool WriteCallListRecord(const std::string& baseCall) {
    if (CallListFile == nullptr || !CallListBufferHolds(baseCall)) return false;
    // Other reads of the file may have moved its position since the lookup: find the record again
    // and rewrite it with the buffer's contents (or add it when it has gone meanwhile).
    const TCallListRecord record = *CallListBuffer;
    CallListFile->ReadFind(1, ListKey(baseCall));
    const int found = DbShellStatus;
    if (found != 0 && found != 1) return false;
    *CallListBuffer = record;
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    if (found == 0)
        CallListFile->UpdateRecord();
    else
        CallListFile->AddRecord();
    return DbShellStatus == 0;
}
