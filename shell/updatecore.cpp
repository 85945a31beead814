/*
 * Carries an update from the information text to the operator's tables, one component at a time. A
 * manifest entry supplies the size and digest that DownloadUpdateArchive checks the archive
 * against; InstallUpdateArchive unpacks that archive into a staging folder and swaps its files in;
 * RunUpdateFollowUp then merges or reopens the tables concerned. The three must run in this order,
 * since the later two work on what the step before left in the data directory. The table
 * UpdateComponents links them by index and key. Database calls report through the global
 * DbShellStatus, which has to be tested before another call changes it.
 */
#include "shell/updatecore.h"

#include "components/tagfields.h"
#include "core/messages.h"
#include "core/settings.h"
#include "datafiles/cataloglists.h"
#include "datafiles/catalogreference.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"
#include "engine/dbfile.h"
#include "platform/inet/filecheck.h"
#include "platform/inet/inet.h"
#include "platform/os/osfile.h"
#include "platform/zip/unzip.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// The position in this table is also the index into the arrays of last-update days and the
// argument of RunUpdateFollowUp. Keys must be upper case, because ParseManifest folds the incoming
// key before it compares. The day offsets lie 4 bytes apart, one day number each. The prefix
// component has no data file base although it is installable: it brings two tables, so the backup
// of a single data file does not apply to it.
const std::array<TUpdateComponent, UpdateComponentCount> UpdateComponents{{
    {"Programmupdate", "QV3STDUPD", "qv3stdupd", "", 4246, false},
    {"Call-Hintergrunddaten", "QV3CALLUPD", "qv3callupd", "qv3callu", 4250, true},
    {"Prefixdatei", "QV3PREFIX", "qv3prefix", "", 4254, true},
    {"IOTA / LH", "QV3IOTAUPD", "qv3iotaupd", "qv3iotau", 4258, true},
    {"DOK / Gebiet1", "QV3DOKUPD", "qv3dokupd", "qv3dokup", 4262, true},
    {"LDK / Gebiet2", "QV3LDKUPD", "qv3ldkupd", "qv3ldkup", 4266, true},
    {"SAT-Keplerdaten", "QV3SAT", "qv3sat", "qvsat", 4270, true},
    {"RMZQW-QSLManager", "QV3QSLO", "qv3qslo", "qvqslo", 4274, true},
    {"Hilfedateien", "PROGHILFEQV3", "proghilfeqv3", "", 4278, true},
}};

// The maker publishes its key with the release; all zeros (no key) lets no information file pass.
std::array<uint8_t, 32> UpdatePublicKey{};

namespace {

constexpr const char* ServerSettingFile = UpdateServerSettingFileName;
constexpr const char* ServerSettingName = "Server=";
// Passed to ExtractToStaging as the limit for one archive entry: 256 * 1048576 = 268435456 bytes.
constexpr uint64_t MaxEntryBytes = 256ull * 1048576;

// Folds ASCII letters only, so the result does not depend on the locale and bytes above 127 stay
// as they are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Trim(const std::string& text) {
    // A text of nothing but blanks has no first character to keep and must return here, before the
    // substr. Otherwise both searches succeed: for "  ab \r" first is 2 and last is 3, which gives
    // 2 characters, "ab".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string DataPath(const std::string& name) {
    return OsResolveFileName(DataDirectory + name);
}

// A rename that replaces the target (the update's own backups and moves).
bool ReplaceFile(const std::string& from, const std::string& to) {
    // The error_code overload reports a failure as false instead of throwing, so callers can go on
    // to restore a backup.
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

void RemoveFile(const std::string& path) {
    // The error is dropped on purpose of the callers: a file that is not there is already the
    // wanted result.
    std::error_code error;
    std::filesystem::remove(path, error);
}

bool Exists(const std::string& path) {
    // A directory of the same name does not count as existing, and a path that cannot be examined
    // answers false.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions) {
    // The part after the last dot decides, so "a.txt.exe" has the extension EXE. The list must
    // hold upper-case extensions without the dot.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = Upper(name.substr(dot + 1));
    for (const char* e : extensions)
        if (extension == e) return true;
    return false;
}

// Walks the update table in the order of key 1, one record at a time: a record whose mark or bytes
// cannot be read is counted and passed over, so that one damaged record costs only itself. take()
// merges the record in the update's buffer; false when the operator's table refused the write, which
// ends the walk when the disk itself failed (class 2).
TMergeOutcome WalkUpdateTable(TDbFile* update, const std::string& table, const std::function<bool()>& take,
                              const std::function<void(int32_t)>& onProgress) {
    constexpr uint16_t keyNr = 1;
    TMergeOutcome outcome;
    outcome.Opened = true;
    outcome.Table = table;
    outcome.Total = update->KeyCount(keyNr);
    // The loop below is steered by this global, so a status left by an earlier operation must not
    // leak into it.
    DbShellStatus = 0;
    int32_t ref = 0;
    std::string key;
    int32_t done = 0;
    update->SearchKeyOnly(keyNr, ref, key);
    while (DbShellStatus == 0) {
        // Stepping through the index and reading the record are separate calls. A failed read
        // therefore leaves ref and key usable for the step to the next entry.
        update->ReadByRef(ref);
        if (DbShellStatus != 0) {
            ++outcome.Damaged;
        } else if (take()) {
            ++outcome.Merged;
        } else {
            ++outcome.NotWritten;
            // take() must return with DbShellStatus still holding the result of its write, because
            // this test reads it. Status 1 costs one record and the walk goes on; 2 or more ends
            // it. The break also skips onProgress, so the record that stopped the walk is not
            // reported as done.
            if (DbShellStatus >= 2) {
                outcome.Stopped = true;
                break;
            }
        }
        if (onProgress) onProgress(++done);
        // Sets DbShellStatus anew for the loop condition; the status of a damaged or refused
        // record is not meant to end the walk.
        update->NextKeyOnly(keyNr, ref, key);
    }
    // The walk normally ends with a nonzero status at the end of the index, which callers must not
    // take for an error.
    DbShellStatus = 0;
    return outcome;
}

// Fixed-length tables: DOK, LDK, IOTA.
TMergeOutcome MergeFixedTable(TDbFile* update, uint8_t* updateBuffer, TDbFile* target, uint8_t* targetBuffer,
                              uint16_t keyNr, size_t length, size_t markOffset, const std::string& table,
                              const std::function<void(int32_t)>& onProgress) {
    std::vector<uint8_t> record(length);
    return WalkUpdateTable(
        update, table,
        [&] {
            std::memcpy(record.data(), updateBuffer, length);
            std::string key;
            // The key is built by the update table and looked up in the operator's table under the
            // same number, so keyNr must mean the same key in both.
            update->BuildKey(keyNr, key);
            target->ReadFind(keyNr, key);
            if (DbShellStatus == 0) {
                // The operator's own record stays untouched. Returning true counts it as merged,
                // so a table with such records can still be reported as complete.
                if (targetBuffer[markOffset] == 'Z') return true;
                std::memcpy(targetBuffer, record.data(), length);
                target->UpdateRecord();
            } else {
                target->ClearRecord();
                std::memcpy(targetBuffer, record.data(), length);
                // Without this a 'Z' delivered in the update would protect the new record from the
                // next merge, although the operator never marked it.
                targetBuffer[markOffset] = 0;
                target->AddRecord();
            }
            return DbShellStatus == 0;
        },
        onProgress);
}

// The file and buffer pointers come in by reference because they are globals of the table modules:
// their values are read after both open calls, not when the arguments are passed. If either table
// fails to open, the outcome keeps Opened false but carries the table name, which makes
// MergeOutcomeText report it.
TMergeOutcome MergeDokLikeUpdate(bool (*openUpdate)(), void (*closeUpdate)(), TDbFile*& update,
                                 uint8_t*& updateBuffer, bool (*openTarget)(), void (*closeTarget)(),
                                 TDbFile*& target, uint8_t*& targetBuffer, uint16_t keyNr, size_t length,
                                 size_t markOffset, const std::string& table,
                                 const std::function<void(int32_t)>& onProgress) {
    TMergeOutcome outcome;
    outcome.Table = table;
    if (!openUpdate()) return outcome;
    if (!openTarget()) {
        // The update table is open by now and would stay open if this path returned directly.
        closeUpdate();
        return outcome;
    }
    outcome = MergeFixedTable(update, updateBuffer, target, targetBuffer, keyNr, length, markOffset, table,
                              onProgress);
    closeTarget();
    closeUpdate();
    return outcome;
}

} // namespace

std::string LoadUpdateServerAddress() {
    std::ifstream in(DataPath(ServerSettingFile));
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        // rfind with position 0 matches only at the start of the line. The first such line wins,
        // the name is case-sensitive, and blanks around the value are dropped: "Server=  abc "
        // gives "abc".
        if (line.rfind(ServerSettingName, 0) == 0) return Trim(line.substr(std::strlen(ServerSettingName)));
    }
    return std::string();
}

bool SaveUpdateServerAddress(const std::string& address) {
    // Truncating replaces the whole file, so other lines in it are not kept.
    std::ofstream out(DataPath(ServerSettingFile), std::ios::trunc);
    out << ServerSettingName << Trim(address) << "\n";
    // Flushing first brings a write error, such as a full disk, into the stream state that is
    // returned.
    return static_cast<bool>(out.flush());
}

std::string UpdateUrl(const std::string& base, const std::string& name) {
    std::string url = Trim(base);
    // Strips all trailing slashes so that the fixed part can add its own: "base//" and "a.zip"
    // give "base/download/a.zip".
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/download/" + name;
}

// Works line by line and tolerates bad lines: one with fewer than three fields or an unknown key
// is passed over. If a key occurs twice, the later line replaces the earlier one. The signature is
// not looked at here, so VerifyManifestSignature has to be called on the same text first.
std::map<std::string, TManifestEntry> ParseManifest(const std::string& text) {
    std::map<std::string, TManifestEntry> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(Trim(line));
        std::string field;
        while (std::getline(parts, field, ';'))
            fields.push_back(Trim(field));
        if (fields.size() < 3) continue;
        const std::string key = Upper(fields[0]);
        bool known = false;
        for (const TUpdateComponent& c : UpdateComponents)
            known = known || key == c.Key;
        if (!known) continue;
        TManifestEntry entry;
        entry.Date = fields[1];
        entry.Day = ParseDayNumber("dd.mm.yyyy", entry.Date);
        // A date that cannot be read becomes day 0, the same value that stands for a component
        // without a recorded update.
        if (entry.Day < 0) entry.Day = 0;
        entry.SizeKb = fields[2];
        if (fields.size() >= 5) {
            // The whole field must be a number: for "12x" end stops at the x, Bytes stays -1 and
            // HasHash becomes false, so DownloadUpdateArchive refuses the entry.
            char* end = nullptr;
            const long long bytes = std::strtoll(fields[3].c_str(), &end, 10);
            if (!fields[3].empty() && *end == 0 && bytes >= 0) entry.Bytes = bytes;
            // Size and digest come together or the line offers nothing to download.
            entry.HasHash =
                entry.Bytes >= 0 && HexToBytes(fields[4], entry.Sha256.data(), entry.Sha256.size());
        }
        result[key] = entry;
    }
    return result;
}

bool VerifyManifestSignature(const std::string& text, const std::string& signatureText) {
    // Only the signature text is trimmed. The signature covers the exact bytes of text, so the
    // caller must not trim it or convert its line ends.
    return !text.empty() && VerifyEd25519(text, Trim(signatureText), UpdatePublicKey);
}

std::array<TDayNumber, UpdateComponentCount> ReadLastUpdateDays() {
    std::array<TDayNumber, UpdateComponentCount> days{};
    if (!OpenSetup2File()) return days;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
        // memcpy is needed because the day fields are not aligned: 4246 is not a multiple of 4.
        for (int i = 0; i < UpdateComponentCount; ++i)
            std::memcpy(&days[static_cast<size_t>(i)],
                        bytes + UpdateComponents[static_cast<size_t>(i)].DayOffset, 4);
    }
    CloseSetup2File();
    return days;
}

void WriteLastUpdateDays(const std::array<TDayNumber, UpdateComponentCount>& days) {
    // Without the setup file nothing is stored and the caller is not told. The days of all
    // components are written together, so the array should come from ReadLastUpdateDays with just
    // the changed entries replaced.
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    const bool found = DbShellStatus == 0;
    // An existing record was read into the buffer, so its other fields are written back unchanged;
    // a new one must start from a cleared buffer.
    if (!found) Setup2File->ClearRecord();
    auto* bytes = reinterpret_cast<uint8_t*>(Setup2Buffer);
    for (int i = 0; i < UpdateComponentCount; ++i)
        std::memcpy(bytes + UpdateComponents[static_cast<size_t>(i)].DayOffset, &days[static_cast<size_t>(i)],
                    4);
    if (found)
        Setup2File->UpdateRecord();
    else
        Setup2File->AddRecord();
    CloseSetup2File();
}

// Used as the filter while unpacking, so it decides which archive entries may reach the data
// directory. The plain-name test comes first to keep out names with a path. Comparison ignores
// case: for the base "qvsat" both "QVSAT.DAT" and "qvsat.ix" pass, "qvsat.txt" does not.
bool IsExpectedUpdateFile(const TUpdateComponent& component, const std::string& name) {
    if (!IsPlainFileName(name) || !component.Installable) return false;
    const std::string upper = Upper(name);
    const std::string key = component.Key;
    if (key == "PROGHILFEQV3")
        return HasExtension(name, {"HTM", "HTML", "CSS", "PNG", "JPG", "GIF", "TXT", "PDF"});
    if (key == "QV3PREFIX")
        return upper == "QVPREFIX.DAT" || upper == "QVPREFIX.IX" || upper == "QVPREFES.DAT" ||
               upper == "QVPREFES.IX";
    const std::string base = Upper(component.DataFileBase);
    return upper == base + ".DAT" || upper == base + ".IX";
}

bool DownloadUpdateArchive(const TUpdateComponent& component, const TManifestEntry& entry,
                           const std::string& baseAddress, const std::function<void(int64_t)>& onBlock) {
    // Without a size and digest there is nothing to check the archive against, so not even a
    // request is sent.
    if (!entry.HasHash || entry.Bytes < 0) return false;
    const std::string fileName = std::string(component.Archive) + ".zip";
    const std::string local = DataPath(fileName);
    // The previous archive is moved aside before the download writes to the same name. One older
    // backup is given up for it, so a single generation is kept.
    if (Exists(local)) {
        const std::string backup = DataPath(std::string(component.Archive) + ".zalt");
        RemoveFile(backup);
        ReplaceFile(local, backup);
    }
    TDownloadRequest request;
    request.Url = UpdateUrl(baseAddress, fileName);
    request.LocalFile = DataDirectory + fileName;
    request.ExpectedBytes = entry.Bytes;
    request.OnBlock = onBlock;
    if (!HttpDownload(request).Ok) return false;
    std::array<uint8_t, 32> digest{};
    // The digest is taken from the file on disk, so it covers what InstallUpdateArchive will read
    // later. An archive that does not match is deleted so that it cannot be installed.
    if (!FileSha256(request.LocalFile, digest) || !SameDigest(digest, entry.Sha256)) {
        RemoveFile(request.LocalFile);
        return false;
    }
    return true;
}

TInstallOutcome InstallUpdateArchive(const TUpdateComponent& component) {
    if (!component.Installable) return TInstallOutcome::Refused;
    const std::string staging = DataDirectory + "qvupdate.tmp";
    std::error_code error;
    // Clears what an interrupted run may have left, so old files do not mix with those of this
    // archive. The folder lies inside the data directory, which lets the files be moved by a
    // rename later.
    std::filesystem::remove_all(staging, error);
    const TUnzipResult unzipped = ExtractToStaging(
        DataPath(std::string(component.Archive) + ".zip"), staging,
        [&component](const std::string& name) { return IsExpectedUpdateFile(component, name); },
        MaxEntryBytes);
    const std::string base = component.DataFileBase;
    // A component with a data file base must deliver its ".DAT"; an archive with just an index is
    // refused. An empty base has no such requirement. Up to this point the installed files are
    // untouched, which is what Refused promises.
    bool hasDataFile = base.empty();
    for (const std::string& name : unzipped.Files)
        hasDataFile = hasDataFile || Upper(name) == Upper(base) + ".DAT";
    if (!unzipped.Ok || !hasDataFile) {
        std::filesystem::remove_all(staging, error);
        return TInstallOutcome::Refused;
    }

    // The previous data file and its index stay beside it until the new files are in place.
    std::string data, dataBackup, index, indexBackup;
    bool dataSaved = false, indexSaved = false;
    if (!base.empty()) {
        // The backups take the spelling of the data file on disk.
        data = DataPath(base + ".DAT");
        // Cuts the four characters of ".DAT" from the resolved name, so index and backups follow
        // the spelling found on disk.
        const std::string stem = data.substr(0, data.size() - 4);
        index = OsResolveFileName(stem + ".IX");
        dataBackup = OsResolveFileName(stem + ".DALT");
        indexBackup = OsResolveFileName(stem + ".IALT");
        if (Exists(data)) {
            RemoveFile(dataBackup);
            dataSaved = ReplaceFile(data, dataBackup);
        }
        // The old index describes the old data file, so it has to go even when the archive brings
        // no index of its own.
        if (Exists(index)) {
            RemoveFile(indexBackup);
            indexSaved = ReplaceFile(index, indexBackup);
        }
    }
    bool ok = true;
    // After the first failed move ok stays false and the short circuit leaves the remaining files
    // in staging, where they are removed below.
    for (const std::string& name : unzipped.Files)
        ok = ok && ReplaceFile((std::filesystem::path(staging) / name).string(), DataPath(name));
    std::filesystem::remove_all(staging, error);
    if (!base.empty()) {
        ok = ok && Exists(DataPath(base + ".DAT"));
        if (!ok) {
            if (dataSaved) ReplaceFile(dataBackup, data);
            // If no old index was saved, an index from the archive may already be in place. It
            // belongs to the rejected data file and must not stay beside the restored one.
            if (indexSaved)
                ReplaceFile(indexBackup, index);
            else
                RemoveFile(DataPath(base + ".IX"));
            return TInstallOutcome::Restored;
        }
        // The new data file came with its index or gets one built on its first open.
        if (indexSaved) RemoveFile(indexBackup);
    }
    return ok ? TInstallOutcome::Done : TInstallOutcome::Restored;
}

TMergeOutcome MergeDokUpdate(const std::function<void(int32_t)>& onProgress) {
    // Key 3 finds the record, 624 is the number of bytes copied and 574 the position of the mark;
    // the update and operator's buffers must share this layout.
    return MergeDokLikeUpdate(OpenDokUpdateFile, CloseDokUpdateFile, DokUpdateFile, DokUpdateBuffer,
                              OpenDokFile, CloseDokFile, DokFile, DokBuffer, 3, 624, 574, "DOK (QV3DOK)",
                              onProgress);
}

TMergeOutcome MergeLdkUpdate(const std::function<void(int32_t)>& onProgress) {
    return MergeDokLikeUpdate(OpenLdkUpdateFile, CloseLdkUpdateFile, LdkUpdateFile, LdkUpdateBuffer,
                              OpenLdkFile, CloseLdkFile, LdkFile, LdkBuffer, 3, 624, 574, "LDK (QV3LDK)",
                              onProgress);
}

TMergeOutcome MergeIotaUpdate(const std::function<void(int32_t)>& onProgress) {
    // Same procedure with the IOTA layout: key 1, 587 bytes, mark at 537.
    return MergeDokLikeUpdate(OpenIotaUpdateFile, CloseIotaUpdateFile, IotaUpdateFile, IotaUpdateBuffer,
                              OpenIotaFile, CloseIotaFile, IotaFile, IotaBuffer, 1, 587, 537,
                              "IOTA (QV3IOTA)", onProgress);
}

// Does the work of MergeFixedTable for records of variable length. The mark is a tagged field
// here, number 4, instead of a byte at a fixed offset, and the record length has to be set before
// each write.
TMergeOutcome MergeCallDataUpdate(const std::function<void(int32_t)>& onProgress) {
    TMergeOutcome outcome;
    outcome.Table = "Call-Hintergrunddaten (QV3CALL)";
    if (!OpenCallDataUpdateFile()) return outcome;
    if (!OpenCallDataFile()) {
        CloseCallDataUpdateFile();
        return outcome;
    }
    TCallDataRecord record{};
    outcome = WalkUpdateTable(
        CallDataUpdateFile, outcome.Table,
        [&] {
            record = *CallDataUpdateBuffer;
            std::string key;
            CallDataUpdateFile->BuildKey(1, key);
            CallDataFile->ReadFind(1, key);
            if (DbShellStatus == 0) {
                if (TaggedFieldGet(*CallDataBuffer, 4) == "Z") return true;
                *CallDataBuffer = record;
                CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
                CallDataFile->UpdateRecord();
            } else {
                CallDataFile->ClearRecord();
                *CallDataBuffer = record;
                TaggedFieldPut(*CallDataBuffer, 4, std::string());
                // The length is computed after field 4 was emptied, since that can change it; the
                // earlier value could store the wrong number of bytes.
                CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
                CallDataFile->AddRecord();
            }
            return DbShellStatus == 0;
        },
        onProgress);
    CloseCallDataFile();
    CloseCallDataUpdateFile();
    return outcome;
}

// The index must lie within UpdateComponents; it is not checked. Components without a merge end in
// the empty outcome, whose empty Table makes Complete() true, so MergeOutcomeText has nothing to
// say about them.
TMergeOutcome RunUpdateFollowUp(int componentIndex, const std::function<void(int32_t)>& onProgress) {
    const std::string key = UpdateComponents[static_cast<size_t>(componentIndex)].Key;
    if (key == "QV3CALLUPD") return MergeCallDataUpdate(onProgress);
    if (key == "QV3IOTAUPD") return MergeIotaUpdate(onProgress);
    if (key == "QV3DOKUPD") return MergeDokUpdate(onProgress);
    if (key == "QV3LDKUPD") return MergeLdkUpdate(onProgress);
    if (key == "QV3PREFIX") {
        // Opening builds the indexes of the new tables.
        if (OpenPrefixFile()) {
            PrefixFile->ReadFirst(1);
            ClosePrefixFile();
        }
        if (OpenSpecialPrefixFile()) {
            SpecialPrefixFile->ReadFirst(1);
            CloseSpecialPrefixFile();
        }
    } else if (key == "QV3SAT") {
        if (OpenSatelliteFile()) {
            SatelliteFile->ReadFirst(1);
            CloseSatelliteFile();
        }
    } else if (key == "QV3QSLO") {
        if (OpenQslManager2File()) {
            QslManager2File->ReadFirst(1);
            CloseQslManager2File();
        }
    }
    return {};
}

// With Total 100, Merged 97, Damaged 2 and NotWritten 1 the text has three lines: 97 of 100 taken
// over, 2 entries skipped, 1 entry not saved. The verbs follow the counts, so singular and plural
// are chosen separately in each language.
std::string MergeOutcomeText(const TMergeOutcome& outcome) {
    if (outcome.Complete()) return std::string();
    const auto entries = [](int32_t n) {
        return std::to_string(n) +
               (n == 1 ? LangStr(" Eintrag", " entry") : LangStr(" Eintr\xE4ge", " entries"));
    };
    // Literals are split after escapes such as \xF6 because a following letter from a to f would
    // be read as a further hex digit.
    if (!outcome.Opened)
        return LangStr("Die Tabelle " + outcome.Table +
                           " konnte nicht ge\xF6"
                           "ffnet werden; das Update wurde "
                           "nicht \xFC"
                           "bernommen.",
                       "The table " + outcome.Table + " could not be opened; the update was not taken over.");
    std::string text =
        LangStr("Die Tabelle " + outcome.Table + " wurde nicht vollst\xE4ndig aktualisiert: " +
                    std::to_string(outcome.Merged) + " von " + std::to_string(outcome.Total) +
                    " Eintr\xE4gen \xFC"
                    "bernommen.",
                "The table " + outcome.Table + " was not fully updated: " + std::to_string(outcome.Merged) +
                    " of " + std::to_string(outcome.Total) + " entries taken over.");
    if (outcome.Damaged > 0)
        text += LangStr("\r\n" + entries(outcome.Damaged) + " der Update-Datei " +
                            (outcome.Damaged == 1 ? "ist" : "sind") +
                            " besch\xE4"
                            "digt und wurde" +
                            (outcome.Damaged == 1 ? "" : "n") +
                            " \xFC"
                            "bersprungen.",
                        "\r\n" + entries(outcome.Damaged) + " of the update file could not be read and " +
                            (outcome.Damaged == 1 ? "was" : "were") + " skipped.");
    if (outcome.NotWritten > 0)
        text += LangStr("\r\n" + entries(outcome.NotWritten) + " konnte" +
                            (outcome.NotWritten == 1 ? "" : "n") + " nicht gespeichert werden.",
                        "\r\n" + entries(outcome.NotWritten) + " could not be saved.");
    if (outcome.Stopped)
        text += LangStr("\r\nDas Update dieser Tabelle wurde dort abgebrochen.",
                        "\r\nThe update of this table stopped there.");
    return text;
}
