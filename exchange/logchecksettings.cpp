// The LogCheck settings file "QV3LC".
#include "exchange/logchecksettings.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"
#include "engine/dbfile.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <cstring>

namespace {

// Typed view of the one shared record buffer. The next read or clear changes what the reference
// shows, so callers copy out what they want to keep.
TLogCheckSettingRecord& Buffer() {
    return *reinterpret_cast<TLogCheckSettingRecord*>(LogCheckSettingsBuffer);
}

TLogCheckSetting FromBuffer() {
    const TLogCheckSettingRecord& r = Buffer();
    TLogCheckSetting s;
    s.Kind = r.Kind;
    s.Name = GetShortStr(r.Name, 50);
    s.Remark = GetShortStr(r.Remark, 200);
    s.FreeQuery = r.FreeQuery;
    s.Classic = r.Classic;
    return s;
}

// Fills everything except the name, which stays with the caller. A kind other than 1 is stored as
// 0. Remark and both queries are zeroed first, so an updated record keeps no tail of a longer
// remark and no query of its former kind.
void StoreQueries(TLogCheckSettingRecord& r, const TLogCheckSetting& s) {
    r.Kind = s.Kind == 1 ? 1 : 0;
    std::memset(r.Remark, 0, sizeof r.Remark);
    PutShortStr(r.Remark, 200, s.Remark.substr(0, 200));
    std::memset(&r.FreeQuery, 0, sizeof r.FreeQuery);
    std::memset(&r.Classic, 0, sizeof r.Classic);
    if (r.Kind == 1)
        r.FreeQuery = s.FreeQuery;
    else
        r.Classic = s.Classic;
}

} // namespace

// Names that agree in their first 20 characters share a key: saving a second such name overwrites
// the first one's record.
std::string LogCheckSettingKey(const std::string& name) {
    return PadStr(name, 20);
}

std::vector<std::string> LogCheckSettingNames() {
    std::vector<std::string> names;
    if (!OpenLogCheckSettingsFile()) return names;
    for (LogCheckSettingsFile->ReadFirst(1); DbShellStatus == 0; LogCheckSettingsFile->ReadNext(1))
        names.push_back(GetShortStr(Buffer().Name, 50));
    // The loop ends on a nonzero status, which is cleared here so that it does not linger as an
    // error.
    DbShellStatus = 0;
    CloseLogCheckSettingsFile();
    return names;
}

bool ReadLogCheckSetting(const std::string& name, TLogCheckSetting& setting) {
    // The blank test comes first, so a blank name never opens the file. Trimming serves only this
    // test; the key uses the name as given.
    if (TrimWhite(name).empty() || !OpenLogCheckSettingsFile()) return false;
    LogCheckSettingsFile->ReadFind(1, LogCheckSettingKey(name));
    const bool found = DbShellStatus == 0;
    // On a miss the caller's setting stays untouched.
    if (found) setting = FromBuffer();
    DbShellStatus = 0;
    CloseLogCheckSettingsFile();
    return found;
}

bool SaveLogCheckSetting(const TLogCheckSetting& setting) {
    if (TrimWhite(setting.Name).empty() || !OpenLogCheckSettingsFile()) return false;
    LogCheckSettingsFile->ReadFind(1, LogCheckSettingKey(setting.Name));
    const bool found = DbShellStatus == 0;
    // Only a new record gets its name here.
    if (!found) {
        LogCheckSettingsFile->ClearRecord();
        std::memset(&Buffer(), 0, sizeof(TLogCheckSettingRecord));
        PutShortStr(Buffer().Name, 50, setting.Name.substr(0, 50));
    }
    StoreQueries(Buffer(), setting);
    if (found)
        LogCheckSettingsFile->UpdateRecord();
    else
        LogCheckSettingsFile->AddRecord();
    const bool ok = DbShellStatus == 0;
    CloseLogCheckSettingsFile();
    return ok;
}

bool DeleteLogCheckSetting(const std::string& name) {
    if (TrimWhite(name).empty() || !OpenLogCheckSettingsFile()) return false;
    LogCheckSettingsFile->ReadFind(1, LogCheckSettingKey(name));
    // First means found, then, after the delete, means deleted.
    bool ok = DbShellStatus == 0;
    if (ok) {
        LogCheckSettingsFile->DeleteRecord(DmStay);
        ok = DbShellStatus == 0;
    }
    DbShellStatus = 0;
    CloseLogCheckSettingsFile();
    return ok;
}

std::vector<int> InvalidLogCheckRows(const LogCheckFreeQuery& query) {
    const int size = static_cast<int>(LogCheckFieldList().size());
    std::vector<int> rows;
    // Rows count from 1 but the array from 0: a bad query[2] is reported as 3.
    for (int r = 1; r <= 14; ++r)
        if (LogCheckRowInvalid(query[static_cast<size_t>(r - 1)], size)) rows.push_back(r);
    return rows;
}
