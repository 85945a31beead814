/*
 * Reads what the current logbook has worked and confirmed for one entity, and says which bands,
 * modes and tabs the table shows. A caller gets the entity of a cluster line from
 * ClusterStatTargetOf, matrix number and category from ClusterStatTabMatrix, and passes all three
 * to LoadStatMatrix. A position in the two axis tables is also the index into the matrices and the
 * shown flags, so reordering a table moves all of them together.
 */
#include "cluster/clusterstat.h"

#include "datafiles/catalogreference.h"
#include "datafiles/prefixlookup.h"
#include "datafiles/projectdefaults.h"
#include "engine/dberror.h"
#include "engine/globrout.h"
#include "engine/opstring.h"

#include <algorithm>

// clang-format off
const std::array<TClusterStatAxis, ClusterStatBands> ClusterStatBandTable{{
    {"1.2c", 's', 4880}, {"3c", 'q', 4839}, {"6c", 'p', 4840}, {"9c", 'o', 4841}, {"13", 'n', 4842},
    {"23", 'm', 4843}, {"70", 'l', 4844}, {"2", 'k', 4845}, {"6", 'j', 4846}, {"10", 'i', 4847},
    {"12", 'h', 4848}, {"15", 'g', 4849}, {"17", 'f', 4850}, {"20", 'e', 4851}, {"30", 'd', 4852},
    {"40", 'c', 4853}, {"80", 'b', 4854}, {"160", 'a', 4855}, {"2189", 'r', 4856},
}};
// The codes must run from 'a' to 'm' in table order, because LoadStatMatrix takes the row as
// ModeClass minus 'a'. Band codes follow no such order and are looked up.
const std::array<TClusterStatAxis, ClusterStatModes> ClusterStatModeTable{{
    {"CW", 'a', 4857}, {"SSB", 'b', 4858}, {"AM", 'c', 4859}, {"FM", 'd', 4860}, {"RTTY", 'e', 4861},
    {"AMTOR", 'f', 4862}, {"PACTOR", 'g', 4863}, {"FAX", 'h', 4864}, {"ATV", 'i', 4865},
    {"SSTV", 'j', 4866}, {"SAT", 'k', 4867}, {"PSK31", 'l', 4868}, {"PACKET", 'm', 4869},
}};
// clang-format on

namespace {

// The offset is not checked and must lie inside the project record.
uint8_t LogbookByte(int offset) {
    return reinterpret_cast<const uint8_t*>(&ProjectRecord())[offset];
}

int BandColumnOf(char band) {
    for (int i = 0; i < ClusterStatBands; ++i)
        if (ClusterStatBandTable[static_cast<size_t>(i)].Code == band) return i;
    return -1;
}

} // namespace

int TClusterStatShown::BandCount() const {
    return static_cast<int>(std::count(Bands.begin(), Bands.end(), true));
}

int TClusterStatShown::ModeCount() const {
    return static_cast<int>(std::count(Modes.begin(), Modes.end(), true));
}

TClusterStatShown ClusterStatShownColumns() {
    TClusterStatShown shown;
    for (size_t i = 0; i < shown.Bands.size(); ++i) {
        const TClusterStatAxis& b = ClusterStatBandTable[i];
        const bool set = LogbookByte(b.SettingByte) != 0;
        // A set byte hides its band, except for ClusterStatMicroByte, where it shows it. With all
        // bytes 0, 18 bands show and "1.2c" does not.
        shown.Bands[i] = b.SettingByte == ClusterStatMicroByte ? set : !set;
    }
    for (size_t i = 0; i < shown.Modes.size(); ++i)
        shown.Modes[i] = LogbookByte(ClusterStatModeTable[i].SettingByte) == 0;
    // Without a band there would be no table, so the mode settings are dropped too.
    if (shown.BandCount() == 0) {
        shown.Bands.fill(true);
        shown.Modes.fill(true);
    }
    return shown;
}

bool ClusterStatTabHidden(int tab) {
    switch (tab) {
    case ClusterStatTabWae:
        return LogbookByte(4871) != 0;
    case ClusterStatTabWaz:
        return LogbookByte(4874) != 0;
    case ClusterStatTabIota:
        return LogbookByte(4873) != 0;
    default:
        return false;
    }
}

void ClusterStatTabMatrix(int tab, int& matrix, TStatCategory& mask) {
    switch (tab) {
    case ClusterStatTabWae:
        matrix = 3;
        mask = StatWae;
        break;
    case ClusterStatTabWaz:
        matrix = 4;
        mask = StatCqZone;
        break;
    case ClusterStatTabIota:
        matrix = 5;
        mask = StatIota;
        break;
    default:
        matrix = 1;
        mask = StatDxcc;
        break;
    }
}

bool LoadStatMatrix(TClusterStatMatrices& matrices, int matrix, TStatCategory mask,
                    const std::string& entity) {
    if (matrix < 1 || matrix > ClusterStatMatrices) return false;
    // Padding both sides to 8 makes the whole entity compare, so a short one does not match a
    // longer one that begins with it.
    const std::string wanted = PadStr(UpperCaseDe(entity), 8);
    if (!OpenStatisticsFile()) return false;
    // Cleared only after the file is open, which is why a failed open leaves the old contents.
    for (TClusterStatMatrix& m : matrices)
        for (auto& column : m)
            column.fill(0);
    const char letter = StatCategoryLetter(mask);
    TClusterStatMatrix& cells = matrices[static_cast<size_t>(matrix - 1)];
    StatisticsFile->ReadSearch(1, std::string(1, letter) + wanted);
    while (DbShellStatus == 0) {
        const TStatRecord& r = *StatisticsBuffer;
        // The search positions by category letter and entity; the first record of another entity
        // ends the run.
        if (r.Category != letter || PadStr(GetShortStr(r.Entity, 8), 8) != wanted) break;
        if (r.ModeClass != 'z') {
            const int column = BandColumnOf(r.Band);
            const int row = r.ModeClass >= 'a' && r.ModeClass <= 'm' ? r.ModeClass - 'a' : -1;
            if (column >= 0 && row >= 0) {
                uint8_t& cell = cells[static_cast<size_t>(column)][static_cast<size_t>(row)];
                // Confirmed outranks worked: Worked 3 with Confirmed 1 gives 2. A record with
                // neither leaves the cell alone.
                if (r.Confirmed > 0)
                    cell = 2;
                else if (r.Worked > 0)
                    cell = 1;
            }
        }
        StatisticsFile->ReadNext(1);
    }
    // Reading past the last record leaves an error status that later database code must not see.
    DbShellStatus = 0;
    CloseStatisticsFile();
    return true;
}

TClusterStatTarget ClusterStatTargetOf(const TClusterLineRec& rec, int tab) {
    TClusterStatTarget t;
    if (rec.IsDx == 'J') {
        t.Prefix = GetShortStr(rec.DxccPrefix, 6);
        t.Iota = GetShortStr(rec.IotaRef, 6);
    }
    t.Band = rec.BandCode;
    t.Mode = rec.ModeClass;
    std::string name;
    TPrefixRecord entry{};
    const bool found = !t.Prefix.empty() && FindPrefixEntry(t.Prefix, &entry) == 0;
    // An unknown prefix is an ordinary result here, not a database error.
    DbShellStatus = 0;
    switch (tab) {
    case ClusterStatTabWae:
        if (found) {
            t.Entity = GetShortStr(entry.WaePrefix, 6);
            name = GetShortStr(entry.CountryName, 30);
        }
        break;
    case ClusterStatTabWaz:
        if (found) t.Entity = TrimWhite(GetShortStr(entry.CqZone, 2));
        break;
    case ClusterStatTabIota:
        // The reference stays the entity even when the IOTA table does not know it; only the name
        // is then left out.
        t.Entity = t.Iota;
        if (!t.Entity.empty() && IotaFile != nullptr && IotaBuffer != nullptr &&
            IotaReferenceExists(t.Entity))
            name = GetShortStr(IotaBuffer + 25, 255);
        DbShellStatus = 0;
        break;
    default:
        t.Entity = t.Prefix;
        if (found) name = GetShortStr(entry.CountryName, 30);
        break;
    }
    t.Label = t.Entity;
    if (!name.empty() && tab != ClusterStatTabWaz) t.Label += "  (" + name + ")";
    return t;
}
