#include "shell/updatecore.h"

#include "components/tagfields.h"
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
constexpr uint64_t MaxEntryBytes = 256ull * 1048576;

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string DataPath(const std::string& name) {
    return OsResolveFileName(DataDirectory + name);
}

// A rename that replaces the target (the update's own backups and moves).
bool ReplaceFile(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error;
}

void RemoveFile(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = Upper(name.substr(dot + 1));
    for (const char* e : extensions)
        if (extension == e) return true;
    return false;
}

// Fixed-length tables: DOK, LDK, IOTA.
bool MergeFixedTable(TDbFile* update, uint8_t* updateBuffer, TDbFile* target, uint8_t* targetBuffer,
                     uint16_t keyNr, size_t length, size_t markOffset,
                     const std::function<void(int32_t)>& onProgress) {
    std::vector<uint8_t> record(length);
    int32_t done = 0;
    update->ReadFirst(1);
    while (DbShellStatus == 0) {
        std::memcpy(record.data(), updateBuffer, length);
        std::string key;
        update->BuildKey(keyNr, key);
        target->ReadFind(keyNr, key);
        if (DbShellStatus == 0) {
            if (targetBuffer[markOffset] != 'Z') {
                std::memcpy(targetBuffer, record.data(), length);
                target->UpdateRecord();
            }
        } else {
            target->ClearRecord();
            std::memcpy(targetBuffer, record.data(), length);
            targetBuffer[markOffset] = 0;
            target->AddRecord();
        }
        if (onProgress) onProgress(++done);
        update->ReadNext(1);
    }
    return true;
}

bool MergeDokLikeUpdate(bool (*openUpdate)(), void (*closeUpdate)(), TDbFile*& update, uint8_t*& updateBuffer,
                        bool (*openTarget)(), void (*closeTarget)(), TDbFile*& target, uint8_t*& targetBuffer,
                        uint16_t keyNr, size_t length, size_t markOffset,
                        const std::function<void(int32_t)>& onProgress) {
    if (!openUpdate()) return false;
    if (!openTarget()) {
        closeUpdate();
        return false;
    }
    MergeFixedTable(update, updateBuffer, target, targetBuffer, keyNr, length, markOffset, onProgress);
    closeTarget();
    closeUpdate();
    return true;
}

} // namespace

std::string LoadUpdateServerAddress() {
    std::ifstream in(DataPath(ServerSettingFile));
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.rfind(ServerSettingName, 0) == 0) return Trim(line.substr(std::strlen(ServerSettingName)));
    }
    return std::string();
}

bool SaveUpdateServerAddress(const std::string& address) {
    std::ofstream out(DataPath(ServerSettingFile), std::ios::trunc);
    out << ServerSettingName << Trim(address) << "\n";
    return static_cast<bool>(out.flush());
}

std::string UpdateUrl(const std::string& base, const std::string& name) {
    std::string url = Trim(base);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + "/download/" + name;
}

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
        if (entry.Day < 0) entry.Day = 0;
        entry.SizeKb = fields[2];
        if (fields.size() >= 5) {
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
    return !text.empty() && VerifyEd25519(text, Trim(signatureText), UpdatePublicKey);
}

std::array<TDayNumber, UpdateComponentCount> ReadLastUpdateDays() {
    std::array<TDayNumber, UpdateComponentCount> days{};
    if (!OpenSetup2File()) return days;
    Setup2File->ReadFirst(1);
    if (DbShellStatus == 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(Setup2Buffer);
        for (int i = 0; i < UpdateComponentCount; ++i)
            std::memcpy(&days[static_cast<size_t>(i)],
                        bytes + UpdateComponents[static_cast<size_t>(i)].DayOffset, 4);
    }
    CloseSetup2File();
    return days;
}

void WriteLastUpdateDays(const std::array<TDayNumber, UpdateComponentCount>& days) {
    if (!OpenSetup2File()) return;
    Setup2File->ReadFirst(1);
    const bool found = DbShellStatus == 0;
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
    if (!entry.HasHash || entry.Bytes < 0) return false;
    const std::string fileName = std::string(component.Archive) + ".zip";
    const std::string local = DataPath(fileName);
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
    std::filesystem::remove_all(staging, error);
    const TUnzipResult unzipped = ExtractToStaging(
        DataPath(std::string(component.Archive) + ".zip"), staging,
        [&component](const std::string& name) { return IsExpectedUpdateFile(component, name); },
        MaxEntryBytes);
    const std::string base = component.DataFileBase;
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
        const std::string stem = data.substr(0, data.size() - 4);
        index = OsResolveFileName(stem + ".IX");
        dataBackup = OsResolveFileName(stem + ".DALT");
        indexBackup = OsResolveFileName(stem + ".IALT");
        if (Exists(data)) {
            RemoveFile(dataBackup);
            dataSaved = ReplaceFile(data, dataBackup);
        }
        if (Exists(index)) {
            RemoveFile(indexBackup);
            indexSaved = ReplaceFile(index, indexBackup);
        }
    }
    bool ok = true;
    for (const std::string& name : unzipped.Files)
        ok = ok && ReplaceFile((std::filesystem::path(staging) / name).string(), DataPath(name));
    std::filesystem::remove_all(staging, error);
    if (!base.empty()) {
        ok = ok && Exists(DataPath(base + ".DAT"));
        if (!ok) {
            if (dataSaved) ReplaceFile(dataBackup, data);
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

bool MergeDokUpdate(const std::function<void(int32_t)>& onProgress) {
    return MergeDokLikeUpdate(OpenDokUpdateFile, CloseDokUpdateFile, DokUpdateFile, DokUpdateBuffer,
                              OpenDokFile, CloseDokFile, DokFile, DokBuffer, 3, 624, 574, onProgress);
}

bool MergeLdkUpdate(const std::function<void(int32_t)>& onProgress) {
    return MergeDokLikeUpdate(OpenLdkUpdateFile, CloseLdkUpdateFile, LdkUpdateFile, LdkUpdateBuffer,
                              OpenLdkFile, CloseLdkFile, LdkFile, LdkBuffer, 3, 624, 574, onProgress);
}

bool MergeIotaUpdate(const std::function<void(int32_t)>& onProgress) {
    return MergeDokLikeUpdate(OpenIotaUpdateFile, CloseIotaUpdateFile, IotaUpdateFile, IotaUpdateBuffer,
                              OpenIotaFile, CloseIotaFile, IotaFile, IotaBuffer, 1, 587, 537, onProgress);
}

bool MergeCallDataUpdate(const std::function<void(int32_t)>& onProgress) {
    if (!OpenCallDataUpdateFile()) return false;
    if (!OpenCallDataFile()) {
        CloseCallDataUpdateFile();
        return false;
    }
    TCallDataRecord record{};
    int32_t done = 0;
    CallDataUpdateFile->ReadFirst(1);
    while (DbShellStatus == 0) {
        record = *CallDataUpdateBuffer;
        std::string key;
        CallDataUpdateFile->BuildKey(1, key);
        CallDataFile->ReadFind(1, key);
        if (DbShellStatus == 0) {
            if (TaggedFieldGet(*CallDataBuffer, 4) != "Z") {
                *CallDataBuffer = record;
                CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
                CallDataFile->UpdateRecord();
            }
        } else {
            CallDataFile->ClearRecord();
            *CallDataBuffer = record;
            TaggedFieldPut(*CallDataBuffer, 4, std::string());
            CallDataFile->SetVarRecLength(static_cast<uint16_t>(TaggedRecordLength(*CallDataBuffer)));
            CallDataFile->AddRecord();
        }
        if (onProgress) onProgress(++done);
        CallDataUpdateFile->ReadNext(1);
    }
    CloseCallDataFile();
    CloseCallDataUpdateFile();
    return true;
}

void RunUpdateFollowUp(int componentIndex, const std::function<void(int32_t)>& onProgress) {
    const std::string key = UpdateComponents[static_cast<size_t>(componentIndex)].Key;
    if (key == "QV3CALLUPD") {
        MergeCallDataUpdate(onProgress);
    } else if (key == "QV3IOTAUPD") {
        MergeIotaUpdate(onProgress);
    } else if (key == "QV3DOKUPD") {
        MergeDokUpdate(onProgress);
    } else if (key == "QV3LDKUPD") {
        MergeLdkUpdate(onProgress);
    } else if (key == "QV3PREFIX") {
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
}
