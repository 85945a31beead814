// The work behind the online update window: the components, the update server's address, the
// signed information file, downloading and checking an archive, putting its files in place and
// merging the updated reference tables into the operator's own.
//
// The information file "updinfo.txt" has one line per component: key;dd.mm.yyyy;size in kByte;size
// in bytes;SHA-256 of the archive in hexadecimal. "updinfo.sig" beside it holds the Ed25519
// signature of its exact bytes (128 hexadecimal digits); it must verify against UpdatePublicKey,
// otherwise nothing of it is used.
#pragma once

#include "engine/opdate.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

constexpr int UpdateComponentCount = 9;

struct TUpdateComponent {
    const char* Caption;      // row caption
    const char* Key;          // key in updinfo.txt
    const char* Archive;      // archive name without ".zip"
    const char* DataFileBase; // data file kept as ".DALT" while it is replaced; "" for none
    int DayOffset;            // last-update day in the "QVSETUP2" record
    bool Installable;         // false: never unpacked here (program updates come from the package)
};

extern const std::array<TUpdateComponent, UpdateComponentCount> UpdateComponents;

// The maker's Ed25519 public key for the information file. Tests install their own.
extern std::array<uint8_t, 32> UpdatePublicKey;

// The update server's base address, kept in "qvupdate.ini" in the data directory (the setup
// records have no room for it); empty when none is set.
constexpr char UpdateServerSettingFileName[] = "qvupdate.ini";
std::string LoadUpdateServerAddress();
bool SaveUpdateServerAddress(const std::string& address);
// base + "download/" + name, with exactly one '/' between base and "download".
std::string UpdateUrl(const std::string& base, const std::string& name);

struct TManifestEntry {
    std::string Date;   // "dd.mm.yyyy" as given
    TDayNumber Day = 0; // 0 when the date cannot be read
    std::string SizeKb; // as given; "0" or empty: nothing to load
    int64_t Bytes = -1;
    std::array<uint8_t, 32> Sha256{};
    bool HasHash = false; // with a valid Bytes; without both the component is never downloaded
};

// The lines with known keys, by key; lines with other keys are left out.
std::map<std::string, TManifestEntry> ParseManifest(const std::string& text);
// Whether signatureText (hexadecimal, blanks and line ends around it allowed) is a valid signature
// of text under UpdatePublicKey.
bool VerifyManifestSignature(const std::string& text, const std::string& signatureText);

// The last-update days of the components, from "QVSETUP2" (0 for a missing record), and back.
std::array<TDayNumber, UpdateComponentCount> ReadLastUpdateDays();
void WriteLastUpdateDays(const std::array<TDayNumber, UpdateComponentCount>& days);

// Whether a name in a component's archive is one of its files.
bool IsExpectedUpdateFile(const TUpdateComponent& component, const std::string& name);

// Downloads a component's archive into the data directory (keeping the previous one as ".zalt")
// and checks it against its manifest entry; a failed or mismatching download leaves no archive.
bool DownloadUpdateArchive(const TUpdateComponent& component, const TManifestEntry& entry,
                           const std::string& baseAddress, const std::function<void(int64_t)>& onBlock);

enum class TInstallOutcome {
    Done,
    Refused,  // the archive was refused before anything changed
    Restored, // putting the files in place failed; the previous data file and index are back
};
// Unpacks a component's archive from the data directory through a staging folder and moves its
// files in place; the previous data file stays as ".DALT" (its index as ".IALT" until it is done).
TInstallOutcome InstallUpdateArchive(const TUpdateComponent& component);

// What a merge of an update table into the operator's table did.
struct TMergeOutcome {
    std::string Table;      // the operator's table as the window names it; empty when nothing was merged
    bool Opened = false;    // both tables opened
    int32_t Total = 0;      // records of the update table
    int32_t Merged = 0;     // taken over, or kept for the operator's mark
    int32_t Damaged = 0;    // records of the update table that could not be read (skipped)
    int32_t NotWritten = 0; // records the operator's table refused
    bool Stopped = false;   // a failed write (the disk) ended the merge before its end
    bool Complete() const { return Table.empty() || (Opened && Damaged == 0 && NotWritten == 0 && !Stopped); }
};
// Merges an update table into the operator's table: new records are added with the operator's mark
// cleared, existing ones replaced unless the operator marked them 'Z'. onProgress gets the records
// done. A record of the update table that cannot be read is skipped and counted.
TMergeOutcome MergeDokUpdate(const std::function<void(int32_t)>& onProgress = {});
TMergeOutcome MergeLdkUpdate(const std::function<void(int32_t)>& onProgress = {});
TMergeOutcome MergeIotaUpdate(const std::function<void(int32_t)>& onProgress = {});
TMergeOutcome MergeCallDataUpdate(const std::function<void(int32_t)>& onProgress = {});
// What the operator is told of a merge that did not take over everything; empty when it did.
std::string MergeOutcomeText(const TMergeOutcome& outcome);
// The follow-up of a component after its files are in place (index rebuilds and merges); a component
// without a merge answers an empty outcome.
TMergeOutcome RunUpdateFollowUp(int componentIndex, const std::function<void(int32_t)>& onProgress = {});
