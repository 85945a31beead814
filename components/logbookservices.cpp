/*
 * Gives the logbook access layer its distance and call-list functions through three hooks, which
 * InstallLogbookServices must set before the first one is used. The two call-list functions share
 * CallListBuffer and DbShellStatus. Each opens the file for one operation and closes it again on
 * every path after a successful open.
 */
#include "components/logbookservices.h"

#include "components/locator.h"
#include "components/tagfields.h"
#include "datafiles/catalogreference.h"
#include "datafiles/logbuch.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

namespace {

bool Distance(const std::string& from, const std::string& to, double& km) {
    double bearing = 0, lon = 0;
    return LocatorDistance(from, to, km, bearing, lon);
}

std::string CallListField(const std::string& homeCall, uint8_t tag) {
    if (!OpenCallListFile()) return {};
    std::string value;
    // When the buffer already holds this call, no search is made. Callsign is padded to 10
    // characters here, so homeCall must come padded too: a 6-character call ends in four blanks.
    if (PadStr(GetShortStr(CallListBuffer->Callsign, 14), 10) != homeCall) {
        CallListFile->ClearRecord();
        CallListFile->ReadFind(1, homeCall);
    } else {
        // Nothing was read, so a status left by an earlier operation must not decide the next
        // test.
        DbShellStatus = 0;
    }
    if (DbShellStatus == 0) value = TaggedFieldGet(*CallListBuffer, tag);
    CloseCallListFile();
    return value;
}

// A call without a call-list record gets one, as the entry window makes it, so the value is kept.
bool PutCallListField(const std::string& homeCall, uint8_t tag, const std::string& text) {
    if (!OpenCallListFile()) return false;
    CallListFile->ClearRecord();
    CallListFile->ReadFind(1, homeCall);
    const bool found = DbShellStatus == 0;
    bool ok = true;
    // An empty text for a call without a record writes nothing and counts as success.
    if (found || !text.empty()) {
        if (!found) {
            CallListFile->ClearRecord();
            PutShortStr(CallListBuffer->Callsign, 14, TrimWhite(homeCall));
        }
        TExtraFieldStatus status = TaggedFieldPut(*CallListBuffer, tag, text);
        ok = status == TExtraFieldStatus::Done || status == TExtraFieldStatus::TextCut;
        if (ok) {
            // The record length varies with its tagged fields, so it is set after the put and
            // before the write.
            CallListFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallListBuffer)));
            if (found)
                CallListFile->UpdateRecord();
            else
                CallListFile->AddRecord();
            ok = DbShellStatus == 0;
        }
    }
    CloseCallListFile();
    return ok;
}

} // namespace

void InstallLogbookServices() {
    LogbookLocatorDistanceHook = Distance;
    LogbookCallListFieldHook = CallListField;
    LogbookCallListFieldPutHook = PutCallListField;
}
