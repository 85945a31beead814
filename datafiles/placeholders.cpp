/*
 * Turns a placeholder field name into a value of the operator's own station. The name is looked up
 * in a fixed table; the own call then comes from OwnCall, and the other values are read from the
 * first setup record and cut to the caller's limit.
 */
#include "datafiles/placeholders.h"

#include "core/settings.h"
#include "datafiles/catalogsettings.h"
#include "engine/dberror.h"

#include <algorithm>

namespace {

struct TPlaceholder {
    const char* Name;
    int Offset; // in the main setup record; 0: the own call
    int MaxChars;
};

// Each field in the record is a length byte followed by MaxChars characters, so the next offset is
// Offset + MaxChars + 1: 2103 + 50 + 1 = 2154.
constexpr TPlaceholder Placeholders[] = {
    {"__EigCALL__", 0, 16},         {"__EigName__", 2103, 50},      {"__EigStrasse__", 2154, 50},
    {"__EigOrt__", 2205, 50},       {"__EigLand__", 2256, 50},      {"__EigDOK__", 2307, 10},
    {"__EigLocator__", 2318, 6},    {"__EigWAZ__", 2325, 2},        {"__EigITU__", 2328, 2},
    {"__EigEMail__", 2331, 50},     {"__EigInternet__", 2382, 100}, {"__EigQSLManager__", 2483, 14},
    {"__EigExCall1__", 2498, 14},   {"__EigExCall2__", 2513, 14},   {"__EigExCall3__", 2528, 14},
    {"__EigExCall4__", 2543, 14},   {"__EigMitglied1__", 2558, 20}, {"__EigMitglied2__", 2579, 20},
    {"__EigMitglied3__", 2600, 20}, {"__EigMitglied4__", 2621, 20}, {"__EigMitglied5__", 2642, 20},
    {"__EigStation1__", 2663, 25},  {"__EigStation2__", 2689, 25},  {"__EigStation3__", 2715, 25},
};

std::string Cut(const std::string& text, int maxLength) {
    // A negative limit becomes 0 and gives an empty text; cast unchanged, it would turn into a
    // huge count and cut nothing.
    return text.substr(0, static_cast<size_t>(std::max(maxLength, 0)));
}

} // namespace

bool ResolveOwnStationPlaceholder(const std::string& fieldName, std::string& text, int maxLength) {
    text.clear();
    // Every placeholder begins so; field pictures (read for every QSO of an export) never do.
    if (fieldName.compare(0, 5, "__Eig") != 0) return false;
    const TPlaceholder* match = nullptr;
    for (const TPlaceholder& p : Placeholders)
        if (fieldName == p.Name) {
            match = &p;
            break;
        }
    if (match == nullptr) return false;
    if (match->Offset == 0) {
        text = Cut(OwnCall, maxLength);
        return true;
    }
    // Read anew for every placeholder: the settings window may have changed the record meanwhile.
    if (OpenSetupFile()) {
        SetupFile->ReadFirst(1);
        if (DbShellStatus == 0) {
            const uint8_t* field = reinterpret_cast<const uint8_t*>(SetupBuffer) + match->Offset;
            // The cap keeps a length byte larger than the field from pulling in the fields behind
            // it.
            const int length = std::min<int>(field[0], match->MaxChars);
            text = Cut(std::string(reinterpret_cast<const char*>(field + 1), static_cast<size_t>(length)),
                       maxLength);
        }
        CloseSetupFile();
    }
    return true;
}
