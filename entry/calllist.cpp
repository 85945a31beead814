/*
 * Finds, fills and stores the call-list record of a base call, with the shared CallListBuffer as
 * the working copy. CallListRecordFor brings the record into the buffer, CopyCallDataIntoCallList
 * and PutQsoIntoCallList change its tagged fields there, and WriteCallListRecord puts the result
 * into the file. Changes that are not written are lost when another record is read into the
 * buffer. File calls report through the shared DbShellStatus, which must be read before the next
 * one.
 */
#include "entry/calllist.h"

#include "components/tagfields.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cstdint>
#include <cstring>

namespace {

// The two records number their fields differently: {4, 5} copies background tag 5 into call-list
// tag 4.
struct TTagPair {
    uint8_t ListTag;
    uint8_t DataTag;
};

// Call-list tag <- background tag.
constexpr TTagPair CallDataPairs[] = {
    {1, 1},   {2, 2},   {3, 3},   {4, 5},   {5, 6},   {6, 7},   {8, 15},  {9, 16},  {10, 17},
    {11, 18}, {12, 19}, {13, 20}, {14, 21}, {18, 11}, {19, 12}, {20, 13}, {21, 14},
};

// Searches and buffer comparisons both use this padded form, so padding cannot make equal calls
// differ.
std::string ListKey(const std::string& baseCall) {
    return PadStr(baseCall, 10);
}

std::string QsoField(TQsoFieldNo field, uint16_t kind) {
    std::string text;
    GetQsoField(1, field, kind, text);
    return text;
}

bool StartsWith(const std::string& text, const char* start) {
    // Looking backwards from position 0 tests the start alone and does not search the rest of the
    // text.
    return text.rfind(start, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

bool ReadOrAddCallListRecord(const std::string& baseCall) {
    if (CallListFile == nullptr || CallListBuffer == nullptr) return false;
    CallListFile->ReadFind(1, ListKey(baseCall));
    if (DbShellStatus == 0) return true;
    // Only status 1 means that the record is missing. Any other error ends here, so that a failed
    // read does not add a second record.
    if (DbShellStatus != 1) return false;
    CallListFile->ClearRecord();
    PutShortStr(CallListBuffer->Callsign, 14, baseCall);
    // The record length varies with its tagged fields and has to be set before the record is
    // written.
    CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
    CallListFile->AddRecord();
    return DbShellStatus == 0;
}

void CopyCallDataIntoCallList() {
    if (CallListBuffer == nullptr || CallDataBuffer == nullptr) return;
    for (const TTagPair& p : CallDataPairs) {
        // A filled call-list field wins; background data only close gaps.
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

bool CallDataBufferHolds(const std::string& baseCall) {
    return CallDataBuffer != nullptr &&
           ListKey(GetShortStr(CallDataBuffer->Callsign, 14)) == ListKey(baseCall);
}

bool WriteCallListRecord(const std::string& baseCall) {
    if (CallListFile == nullptr || !CallListBufferHolds(baseCall)) return false;
    // Other reads of the file may have moved its position since the lookup: find the record again
    // and rewrite it with the buffer's contents (or add it when it has gone meanwhile).
    const TCallListRecord record = *CallListBuffer;
    CallListFile->ReadFind(1, ListKey(baseCall));
    // Kept because the write below sets DbShellStatus anew. The search may also have replaced the
    // buffer, which is why its contents are copied before and put back after.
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

bool CallListRecordFor(const std::string& baseCall) {
    // Reading again would discard changes in the buffer that have not been written yet.
    if (CallListFile != nullptr && CallListBufferHolds(baseCall)) return true;
    return ReadOrAddCallListRecord(baseCall);
}

void PutQsoIntoCallList(uint16_t kind) {
    if (CallListBuffer == nullptr) return;
    const std::string call = TrimWhite(QsoField(2, kind));
    const std::string name = QsoField(19, kind);
    // For these calls the name is emptied even when the QSO has one. For others an empty QSO name
    // keeps the stored one.
    if (StartsWith(call, "DL0") || StartsWith(call, "DK0") || StartsWith(call, "DN"))
        ListExtraFieldPut(4, "");
    else if (!name.empty())
        ListExtraFieldPut(4, name);
    // Unlike name, locator and QTH, tags 6, 14 and 16 take over the QSO field even when it is
    // empty.
    ListExtraFieldPut(6, QsoField(7, kind));
    ListExtraFieldPut(14, QsoField(69, kind));

    // Where a station works from is only its home QTH when it signs its plain home call.
    std::string home, prefixPart;
    GetCallsignPart(call, CallPartHome, home);
    GetCallsignPart(call, CallPartPrefix, prefixPart);
    const bool away = EndsWith(call, "/M") || EndsWith(call, "/MM") || EndsWith(call, "/P");
    if (TrimWhite(home) == TrimWhite(prefixPart) && !away) {
        const std::string locator = QsoField(6, kind), qth = QsoField(20, kind);
        if (!locator.empty()) ListExtraFieldPut(7, locator);
        if (!qth.empty()) ListExtraFieldPut(15, qth);
    }
    ListExtraFieldPut(16, QsoField(36, kind));
}
