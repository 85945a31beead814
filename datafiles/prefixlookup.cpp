/*
 * Answers which entity a DXCC prefix stands for, whether an IOTA reference, DOK or US state is
 * listed, and whether a DOK text may stay with a call. The entity look-ups open the prefix files
 * they need and close them again, while the reference checks use tables that are already open.
 * Reads report through the global DbShellStatus and fill the file's record buffer, so status and
 * buffer are examined before another read replaces them. FindPrefixEntry is the central search,
 * and the number conversion falls back on it.
 */
#include "datafiles/prefixlookup.h"

#include "core/settings.h"
#include "datafiles/callparts.h"
#include "datafiles/catalogreference.h"
#include "datafiles/cataloglists.h"
#include "datafiles/keyparts.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>
#include <cstring>

namespace {

std::string DxccOf(const TPrefixRecord& record) {
    return TKeyRecord(&record, sizeof record).Text(11);
}

// The entity's entry of an exception list: its main entry by key 2, or with search the first entry
// at or after the prefix when that belongs to the entity.
bool FindInList(TDbFile* file, const TPrefixRecord* buffer, const std::string& dxccPrefix, bool search,
                TPrefixRecord& entry) {
    // A null file stands for a list that could not be opened and counts as "not found", so callers
    // need no check of their own.
    if (file == nullptr) return false;
    if (search)
        file->ReadSearch(2, PadStr(dxccPrefix, 6));
    else
        file->ReadFind(2, PadStr(dxccPrefix, 6) + PadStr(dxccPrefix, 6));
    // A search succeeds on whatever entry comes next in key order, even one of another entity, so
    // its DXCC prefix is compared; the exact find needs no such test.
    if (DbShellStatus != 0 || (search && DxccOf(*buffer) != dxccPrefix)) return false;
    // The copy keeps the entry after the list is closed or read again.
    entry = *buffer;
    return true;
}

struct TFixedNumber {
    const char* Prefix;
    const char* Number;
};
// Compared as whole texts, so "FO" and "FO0" are separate rows and their order does not matter.
constexpr TFixedNumber FixedNumbers[] = {
    {"3D2C", "489"}, {"3D2R", "460"}, {"3Y0", "199"}, {"3Y5", "24"},    {"CE0A", "47"},  {"KC6", "22"},
    {"PY0P", "253"}, {"R1F", "61"},   {"R1M", "151"}, {"RA1346", "54"}, {"RA890", "15"}, {"FO0", "36"},
    {"XX", "152"},   {"VR6", "172"},  {"FO", "175"},  {"IS", "225"},    {"ZB", "233"},   {"ZC", "283"},
};

} // namespace

// Tries the main entry in the own list, then in the special list, then the table's main or first
// entry, and only then the first entry of the entity in either list. A secondary list entry
// therefore never displaces a table entry. As a side effect the current prefix record can change.
int FindPrefixEntry(const std::string& dxccPrefix, TPrefixRecord* found) {
    const bool ownOpen = OpenOwnPrefixFile();
    const bool specialOpen = OpenSpecialPrefixFile();
    TDbFile* own = ownOpen ? OwnPrefixFile : nullptr;
    TDbFile* special = specialOpen ? SpecialPrefixFile : nullptr;
    TPrefixRecord entry{};
    bool fromList = FindInList(own, OwnPrefixBuffer, dxccPrefix, false, entry) ||
                    FindInList(special, SpecialPrefixBuffer, dxccPrefix, false, entry);
    bool fromTable = false;
    if (!fromList && OpenPrefixFile()) {
        PrefixFile->ReadFind(2, PadStr(dxccPrefix, 6) + PadStr(dxccPrefix, 6));
        // Without a main entry, the first one at or after the prefix is taken; the comparison
        // below rejects it when it belongs to another entity.
        if (DbShellStatus != 0) PrefixFile->ReadSearch(2, PadStr(dxccPrefix, 6));
        if (DbShellStatus == 0 && DxccOf(*PrefixBuffer) == dxccPrefix) {
            // Copied before the table is closed, as the record buffer is only relied on while the
            // file is open.
            entry = *PrefixBuffer;
            fromTable = true;
        }
        ClosePrefixFile();
    }
    if (!fromList && !fromTable)
        fromList = FindInList(own, OwnPrefixBuffer, dxccPrefix, true, entry) ||
                   FindInList(special, SpecialPrefixBuffer, dxccPrefix, true, entry);
    // An exception list's entry becomes the current prefix record.
    if (fromList && PrefixBuffer != nullptr) std::memcpy(PrefixBuffer, &entry, sizeof entry);
    if ((fromList || fromTable) && found != nullptr) *found = entry;
    if (specialOpen) CloseSpecialPrefixFile();
    if (ownOpen) CloseOwnPrefixFile();
    return fromList || fromTable ? 0 : 1;
}

bool IotaReferenceExists(const std::string& reference) {
    if (IotaFile == nullptr) return false;
    std::string text = reference;
    // The key holds the reference without its hyphen: "EU-005" is looked up as "EU005", padded to
    // six characters. A reference typed without the hyphen finds the same entry.
    if (text.size() > 2 && text[2] == '-') text.erase(2, 1);
    IotaFile->ReadFind(1, PadStr(UpperCaseDe(text), 6));
    return DbShellStatus == 0;
}

bool DokExists(const std::string& dok, const std::string& dxccPrefix) {
    if (DokFile == nullptr) return false;
    const std::string prefix = dxccPrefix.empty() ? OwnDxccPrefix : dxccPrefix;
    // The key joins two fixed-width parts, six characters of prefix and eight of DOK, so both must
    // be padded for the DOK to start at its place.
    DokFile->ReadFind(3, PadStr(UpperCaseDe(prefix), 6) + PadStr(UpperCaseDe(dok), 8));
    return DbShellStatus == 0;
}

bool FindUsState(const std::string& text) {
    if (UsStateFile == nullptr) return false;
    const std::string upper = UpperCaseDe(text);
    UsStateFile->ReadFind(1, PadStr(upper, 2));
    if (DbShellStatus == 0) return true;
    UsStateFile->ReadSearch(2, PadStr(upper, 15));
    return DbShellStatus == 0;
}

std::string FilterDokByCountry(const std::string& dokText, const std::string& dxccPrefix,
                               const std::string& call) {
    // The filter applies only while the first area field is labelled "DOK"; under another label,
    // or without an open logbook, the text passes unchanged.
    if (Area1Label != "DOK" || dokText.empty() || CurrentProject == nullptr) return dokText;
    const uint8_t mode = reinterpret_cast<const uint8_t*>(CurrentProject)[ProjectDokCheckModeOffset];
    // Mode 1 judges by the first letter of the home call, D or Y, and drops the text when there is
    // no home call. Mode 2 judges by the DXCC prefix and keeps the text when that is empty. Other
    // modes filter nothing.
    if (mode == 1) {
        std::string home;
        GetCallsignPart(call, CallPartHome, home);
        if (home.empty() || (home[0] != 'D' && home[0] != 'Y')) return std::string();
    } else if (mode == 2) {
        if (!dxccPrefix.empty() && dxccPrefix != "DL" && dxccPrefix != "DLDM") return std::string();
    }
    return dokText;
}

void DxccPrefixToNumberText(const std::string& prefix, std::string& text) {
    text.clear();
    const std::string p = TrimWhite(prefix);
    if (p.empty()) return;
    bool fixed = false;
    for (const TFixedNumber& f : FixedNumbers) {
        if (p == f.Prefix) {
            // Only provisional: the code goes on to the prefix entry below, whose number replaces
            // this one. "ZB" gives "233" only if no entry is found.
            text = f.Number;
            fixed = true;
            break;
        }
    }
    if (!fixed) {
        const int number = DxccTableNumberOf(p);
        if (number != 0) {
            text = TrimWhite(FormatLongPicture("###", number));
            // A number from the number table is final, so the prefix files are not opened for it.
            return;
        }
    }
    // A table entry of the entity knows its number best.
    TPrefixRecord entry{};
    if (FindPrefixEntry(p, &entry) == 0) text = FormatLongPicture("###", entry.EntityNumber);
    // The entities the number table was made before are known by their ADIF code all the same.
    if (text.empty())
        if (const int later = LaterAdifDxccCode(p); later != 0) text = std::to_string(later);
}

std::vector<TDxccEntity> DxccEntitiesOfPrefix(const std::string& dxccPrefix) {
    std::vector<TDxccEntity> entities;
    const std::string p = TrimWhite(dxccPrefix);
    if (p.empty() || !OpenPrefixFile()) return entities;
    PrefixFile->ReadSearch(2, PadStr(p, 6));
    // Key 2 sorts by DXCC prefix, so the entity's entries lie together and the first different
    // prefix ends the run.
    while (DbShellStatus == 0 && DxccOf(*PrefixBuffer) == p) {
        const TDxccEntity e{PrefixBuffer->EntityNumber, PrefixBuffer->ValidFrom, PrefixBuffer->ValidUntil};
        const auto same = [&e](const TDxccEntity& o) {
            return o.Number == e.Number && o.ValidFrom == e.ValidFrom && o.ValidUntil == e.ValidUntil;
        };
        // Several call prefixes of one entity repeat its number and dates, and these collapse into
        // one. The same number with another span stays a separate element.
        if (e.Number > 0 && std::none_of(entities.begin(), entities.end(), same)) entities.push_back(e);
        PrefixFile->ReadNext(2);
    }
    ClosePrefixFile();
    // Running off the end of the table leaves an error status, which is the normal end here and
    // must not look like a failure to the caller.
    DbShellStatus = 0;
    return entities;
}

std::string DxccPrefixOfEntityNumber(int number) {
    std::string prefix;
    if (number <= 0 || !OpenPrefixFile()) return prefix;
    // Walks the table in key 1 order until the number matches, so a call can cost a full pass.
    // Entries with an empty DXCC prefix are passed over, as they could not answer the question.
    for (PrefixFile->ReadFirst(1); DbShellStatus == 0; PrefixFile->ReadNext(1)) {
        if (PrefixBuffer->EntityNumber == number && !DxccOf(*PrefixBuffer).empty()) {
            prefix = DxccOf(*PrefixBuffer);
            break;
        }
    }
    ClosePrefixFile();
    DbShellStatus = 0;
    return prefix;
}
