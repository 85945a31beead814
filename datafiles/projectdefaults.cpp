/*
 * Fills the current project record with the defaults of a new logbook, translates between QSO
 * field numbers and their places in a logbook definition, and writes the record back to the
 * project file. Much of it addresses packed records by byte offset, so the offsets here must agree
 * with the record layout. SlotTable is the common source for the field map: SetLogFormatFieldMap
 * stores positions through it and FieldMapValue reads them back. CurrentProject is shared state
 * and null while no project is open, which the public functions check before the internal helpers
 * rely on it. Resetting changes only memory; a separate write call is needed to store the result.
 */
#include "datafiles/projectdefaults.h"

#include "core/settings.h"
#include "engine/dbfile.h"

#include <algorithm>
#include <array>
#include <cstring>

int32_t (*ProjectScreenHeightHook)() = nullptr;

namespace {

// One default column of the catalogue. The texts are copied into length-prefixed fields of 15 and
// 42 characters, and longer ones would be cut.
struct TCatalogueDefault {
    const char* ShortName;
    const char* Description;
    uint8_t FieldNo;
    uint8_t KeyLength;
    uint8_t Width;
    uint8_t MaxLength;
    uint8_t A;
    uint8_t B;
    uint8_t C;
};

const char* const FreeUse = "keine Inhaltsvorgabe";
const char* const Internal = "Feld wird intern genutzt";
const char* const InternalDot = "Feld wird intern genutzt.";

// The place in this list is the catalogue entry number, counted from 1, and differs from the QSO
// field number: entry 1 is "Call" with field 2, entry 2 is "Datum" with field 1. Inserting a row
// would shift the meaning of the entries after it.
const TCatalogueDefault CatalogueDefaults[50] = {
    {"Call", "Rufzeichen Gegenstation", 2, 14, 14, 14, 1, 0, 0},
    {"Datum", "Datum des QSO", 1, 8, 8, 10, 1, 0, 0},
    {"UTC", "Startzeit des QSO (UTC)", 44, 0, 8, 8, 1, 0, 0},
    {"End", "Endzeit des QSO (UTC)", 37, 0, 8, 8, 0, 0, 0},
    {"Mode", "Mode", 16, 0, 6, 6, 0, 0, 0},
    {"Freq1", "Frequenz 1", 18, 0, 12, 12, 1, 0, 0},
    {"Freq2", "Frequenz 2", 41, 0, 12, 12, 0, 0, 0},
    {"Locator", "Locator der Gegenstation", 6, 6, 6, 6, 1, 1, 0},
    {"RSTs", "RST gesendet", 30, 0, 3, 10, 0, 0, 0},
    {"RSTr", "RST empfangen", 31, 0, 3, 10, 0, 0, 0},
    {"Name", "Name des QSO-Partners", 19, 0, 5, 255, 0, 0, 0},
    {"QTH", "QTH des QSO-Partners", 20, 0, 5, 255, 0, 0, 0},
    {"QSLs", "QSL senden", 13, 0, 1, 1, 0, 0, 0},
    {"QSLr", "QSL empfangen", 12, 0, 1, 1, 0, 0, 0},
    {"DXCC", "DXCC-Prefix QSO-Partner", 3, 6, 6, 6, 0, 1, 0},
    {"DOK", "DOK / Gebiete 1", 7, 8, 8, 8, 1, 0, 0},
    {"IOTA", "IOTA-Nummer", 10, 6, 6, 6, 0, 1, 0},
    {"WAZ", "CQ-Zone QSO-Partner", 4, 2, 2, 2, 0, 1, 0},
    {"ITU", "ITU-Zone QSO-Partner", 21, 2, 2, 2, 0, 1, 0},
    {"Kontinent", "Kontinent QSO-Partner", 5, 2, 2, 2, 0, 1, 0},
    {"US-State", "US-Staat QSO-Partner", 8, 2, 2, 2, 0, 1, 0},
    {"US-County", "US-County QSO-Partner", 9, 10, 10, 27, 0, 1, 0},
    {"WAE", "WAE QSO-Partner", 11, 6, 6, 6, 0, 1, 0},
    {"SAT", "Satellit", 35, 6, 6, 255, 0, 0, 0},
    {"QSLvia", "QSL via", 36, 7, 7, 14, 0, 0, 0},
    {"Nummer", "Nummer des QSO", 59, 8, 8, 8, 1, 0, 0},
    {"Remarks", "Anmerkungen zum QSO", 29, 0, 10, 255, 0, 0, 0},
    {"Lognotiz", "weitere QSO-Notizen", 66, 0, 10, 255, 0, 0, 0},
    {"RST WKD", "RST 2.QSO-Partner (SWL)", 48, 0, 3, 10, 0, 0, 0},
    {"WKD", "Call 2.QSO-Partner (SWL)", 45, 14, 14, 14, 0, 0, 0},
    {"Eig.Loc", "eigene Locator", 42, 0, 6, 6, 0, 0, 0},
    {"Eig.PWR", "Eigene Power (Watt)", 32, 0, 10, 10, 0, 0, 0},
    {"Eig.Ant", "Eigene Antenne", 33, 0, 10, 255, 0, 0, 0},
    {"Eig.TRX", "Eigene Station", 34, 0, 10, 255, 0, 0, 0},
    {"Special", FreeUse, 38, 6, 8, 255, 0, 1, 0},
    {"L 1", FreeUse, 60, 6, 10, 255, 0, 0, 0},
    {"L 2", FreeUse, 61, 6, 10, 255, 0, 0, 0},
    {"L 3", FreeUse, 62, 6, 10, 255, 0, 0, 0},
    {"L 4", FreeUse, 63, 6, 10, 255, 0, 0, 0},
    {"L 5", FreeUse, 64, 6, 10, 255, 0, 0, 0},
    {"L 6", FreeUse, 65, 6, 10, 255, 0, 0, 0},
    {"LDK", "LDK / Gebiete 2", 69, 6, 10, 10, 0, 0, 0},
    {"KM", "Entfernung", 68, 6, 6, 255, 0, 0, 0},
    {"LCZus", InternalDot, 46, 6, 6, 6, 1, 0, 1},
    {"LocPref", InternalDot, 49, 0, 0, 6, 1, 0, 1},
    {"Selektiert", Internal, 47, 1, 1, 1, 1, 0, 1},
    {"FESTDXCC", Internal, 22, 0, 1, 1, 1, 0, 1},
    {"res", "reserviert", 0, 0, 0, 0, 1, 0, 1},
    {"res", "reserviert", 0, 0, 0, 0, 1, 0, 1},
    {"res", "reserviert", 0, 0, 0, 0, 1, 0, 1},
};

// Expects an entry of 1 to 50 and an open project; FillFieldCatalogue checks both.
void WriteCatalogueEntry(int entry) {
    const TCatalogueDefault& d = CatalogueDefaults[entry - 1];
    TFieldCatalogueEntry& e = CurrentProject->FieldCatalogue[entry - 1];
    // Entries 48 to 50 are the reserved rows, written but marked as not in use.
    e.InUse = entry <= 47 ? 1 : 0;
    e.KeyLength = d.KeyLength;
    e.DisplayWidth = d.Width;
    PutShortStr(e.ShortName, 15, d.ShortName);
    PutShortStr(e.Description, 42, d.Description);
    e.FieldNo = d.FieldNo;
    e.AttributeA = d.A;
    e.MaxLength = d.MaxLength;
    e.AttributeB = d.B;
    e.AttributeC = d.C;
}

// Both ends are included and count from the start of the project record. Nothing checks the range
// or CurrentProject, so the caller must.
void SetBytes(int from, int to, uint8_t value) {
    auto* p = reinterpret_cast<uint8_t*>(CurrentProject);
    for (int i = from; i <= to; ++i)
        p[i] = value;
}

struct TSlotEntry {
    uint8_t Field;
    int16_t ProjectOffset;
};

// Field numbers and the project-record offsets of their map slots. Fields 14/16, 15/17 and 28/44
// share a slot; the own format stores 16, 17 and 28 there.
const TSlotEntry SlotTable[] = {
    {1, 2531},  {2, 2386},  {3, 2515},  {4, 2591},  {5, 2592},  {6, 2527},  {7, 2519},  {8, 2593},
    {9, 2594},  {10, 2523}, {11, 2595}, {12, 2511}, {13, 2596}, {14, 2390}, {16, 2390}, {15, 2398},
    {17, 2398}, {18, 2394}, {19, 2812}, {20, 2813}, {21, 2811}, {23, 3002}, {24, 3000}, {25, 2999},
    {26, 3001}, {27, 3003}, {28, 2535}, {44, 2535}, {29, 2978}, {30, 2970}, {31, 2971}, {32, 2984},
    {33, 2983}, {34, 2982}, {35, 2972}, {36, 2973}, {37, 2974}, {38, 2985}, {40, 2976}, {41, 2975},
    {42, 2981}, {45, 2980}, {48, 2979}, {51, 2993}, {52, 2994}, {53, 2995}, {54, 2996}, {55, 2997},
    {56, 2998}, {57, 3025}, {59, 2977}, {60, 2986}, {61, 2987}, {62, 2988}, {63, 2989}, {64, 2990},
    {65, 2991}, {66, 3024}, {69, 2992},
};

// The definition begins at this offset of the project record, while SlotTable counts from the
// record's start. Field 2 at 2386 therefore lies at 2357 inside a definition.
constexpr int DefinitionStart = 29;

// Takes the offset in the project record, not the one in the definition. Slots in these two ranges
// are 32-bit numbers four bytes apart; the others in SlotTable are single bytes.
bool WideSlot(int projectOffset) {
    return (projectOffset >= 2386 && projectOffset <= 2398) ||
           (projectOffset >= 2511 && projectOffset <= 2535);
}

// Also expects a project-record offset, so a caller holding a TFieldMapSlot must add
// DefinitionStart again. The wide value is copied bytewise because the slot need not be aligned.
void PutSlot(TLogbookDefinition& definition, int projectOffset, int32_t value) {
    auto* p = reinterpret_cast<uint8_t*>(&definition) + (projectOffset - DefinitionStart);
    if (WideSlot(projectOffset))
        std::memcpy(p, &value, 4);
    else
        *p = static_cast<uint8_t>(value);
}

} // namespace

TProjectRecord& ProjectRecord() {
    if (CurrentProject != nullptr) return *CurrentProject;
    static TProjectRecord none;
    // Cleared at each call without an open project, so whatever a caller wrote into the substitute
    // is gone for the next one. All such callers share this one record, and a reference kept from
    // earlier is emptied too.
    std::memset(&none, 0, sizeof none);
    return none;
}

void PutShortStr(uint8_t* field, int max, const std::string& text) {
    // Longer text is cut to max; the field must have room for max + 1 bytes, the first being the
    // length.
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(max));
    field[0] = static_cast<uint8_t>(n);
    std::memcpy(field + 1, text.data(), n);
}

std::string GetShortStr(const uint8_t* field, int max) {
    // The stored length is limited as well, so a length byte of 200 in a field of 10 still reads
    // only 10 characters.
    size_t n = std::min<size_t>(field[0], static_cast<size_t>(max));
    return std::string(reinterpret_cast<const char*>(field + 1), n);
}

int32_t GetStoredLong(const uint8_t* field) {
    int32_t value = 0;
    std::memcpy(&value, field, 4);
    return value;
}

std::string LogbookFormatName(const TLogbookDefinition& definition) {
    return GetShortStr(definition.FormatName, 10);
}

// The view points into the definition itself and is valid only as long as that exists and its name
// is unchanged.
std::string_view LogbookFormatNameView(const TLogbookDefinition& definition) {
    return {reinterpret_cast<const char*>(definition.FormatName + 1),
            std::min<size_t>(definition.FormatName[0], 10)};
}

bool LogbookFormatNameIs(const TLogbookDefinition& definition, std::string_view name) {
    // The asked name is shortened just as the stored one was; otherwise a name of eleven
    // characters could never match.
    return LogbookFormatNameView(definition) == name.substr(0, 10);
}

TFieldMapSlot FieldMapSlotOf(uint8_t field) {
    // Every field read asks for its slot: the table is searched once for all fields.
    static const std::array<TFieldMapSlot, 256> slots = [] {
        std::array<TFieldMapSlot, 256> all{};
        for (const TSlotEntry& s : SlotTable)
            if (all[s.Field].Offset < 0)
                all[s.Field] = {s.ProjectOffset - DefinitionStart, WideSlot(s.ProjectOffset)};
        return all;
    }();
    return slots[field];
}

int32_t FieldMapValue(const TLogbookDefinition& definition, uint8_t field) {
    TFieldMapSlot slot = FieldMapSlotOf(field);
    // A field without a slot gives 0, the same answer as a slot that holds 0, so callers cannot
    // tell the two apart here.
    if (slot.Offset < 0) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(&definition) + slot.Offset;
    if (!slot.Wide) return *p;
    int32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void FillFieldCatalogue(uint8_t column) {
    if (CurrentProject == nullptr) return;
    if (column == 0) {
        for (int entry = 1; entry <= 50; ++entry)
            WriteCatalogueEntry(entry);
    } else if (column <= 50) {
        WriteCatalogueEntry(column);
    }
}

void ResetProjectDefaults() {
    if (CurrentProject == nullptr) return;
    // Some switches depend on the screen: a height of 600 gives 255, while 768 or a missing hook
    // gives 0.
    const uint8_t s = (ProjectScreenHeightHook != nullptr && ProjectScreenHeightHook() < 700) ? 255 : 0;
    // Statistics table choices.
    SetBytes(3114, 3114, 0);
    SetBytes(3115, 3119, 255);
    SetBytes(3120, 3131, 0);
    SetBytes(3132, 3132, 255);
    SetBytes(3133, 3134, 0);
    SetBytes(3135, 3135, s);
    SetBytes(3136, 3137, 0);
    SetBytes(3138, 3143, s);
    SetBytes(3144, 3145, 0);
    CurrentProject->TopStatusPage = 0;
    // Window switches; 4878 keeps its value.
    SetBytes(4822, 4822, 0);
    SetBytes(4823, 4823, 255);
    SetBytes(4824, 4825, 0);
    SetBytes(4826, 4827, 255);
    SetBytes(4828, 4828, 0);
    // The ranges jump from 4828 to 4839; the bytes between are not set by these calls.
    SetBytes(4839, 4843, 255);
    SetBytes(4844, 4855, 0);
    SetBytes(4856, 4856, 255);
    SetBytes(4857, 4858, 0);
    SetBytes(4859, 4859, 255);
    SetBytes(4860, 4860, 0);
    SetBytes(4861, 4867, 255);
    SetBytes(4868, 4870, 0);
    SetBytes(4871, 4872, s);
    SetBytes(4873, 4873, 0);
    SetBytes(4874, 4876, s);
    SetBytes(4877, 4877, 255);
    SetBytes(4879, 4880, 0);
    // Log-entry presets: QSL marks and the logbook's own locator. A new entry takes today's UTC
    // date and time: without them a QSO typed by a new operator would be stored with neither.
    SetBytes(3405, 3406, ' ');
    SetBytes(3533, 3534, 1);
    // The length byte lies at 3418 and up to six characters follow, so a longer own locator is
    // cut.
    PutShortStr(reinterpret_cast<uint8_t*>(CurrentProject) + 3418, 6, OwnLocator);
    FillFieldCatalogue(0);
}

// The key counts are set for every name, the field map only for the formats known here. The
// definition must already carry its format name.
void SetLogFormatFieldMap(TLogbookDefinition& definition) {
    const std::string name = LogbookFormatName(definition);
    // Also the count for "ZALIX2000", "QUORVANTE" and names not known here.
    int32_t keys = 16;
    if (name == "ZALIX98")
        keys = 12;
    else if (name == "ZALIX99")
        keys = 14;
    else if (name == OwnFormatName)
        keys = 30;
    definition.LogKeyCount = keys;
    definition.WorkKeyCount = keys;
    // "QUORVANTE" is compared whole, so the own format "QUORVANTE3" does not enter this branch.
    if (name == "ZALIX98" || name == "ZALIX99" || name == "ZALIX2000" || name == "QUORVANTE") {
        // The earlier formats' own positions; the lists differ from IOTA on.
        const bool z98 = name == "ZALIX98";
        struct TPosition {
            uint8_t Field;
            uint8_t Position;
        };
        // Picks the position for ZALIX98 or for the later formats: IOTA, field 10, is at 29 in the
        // former and at 27 in the others.
        const auto from27 = [z98](int p98, int p99) { return static_cast<uint8_t>(z98 ? p98 : p99); };
        const TPosition positions[] = {
            {2, 1},
            {1, 2},
            {28, 3},
            {18, 4},
            {16, 5},
            {17, 0},
            {30, 6},
            {31, 7},
            {19, 8},
            {36, 9},
            {35, 13},
            {6, 15},
            {7, 18},
            {20, 21},
            {12, 22},
            {13, 23},
            {3, 24},
            {9, 25},
            {8, 26},
            {10, from27(29, 27)},
            {4, from27(31, 29)},
            {21, from27(32, 30)},
            {5, from27(33, 31)},
            {11, from27(34, 32)},
        };
        // Only the listed fields are written; slots of other fields keep their contents. Field 17
        // is listed with 0 so that an old position does not remain. A slot shared by two fields,
        // as by 14 and 16, changes for both.
        for (const TPosition& p : positions)
            if (TFieldMapSlot slot = FieldMapSlotOf(p.Field); slot.Offset >= 0)
                PutSlot(definition, slot.Offset + DefinitionStart, p.Position);
        return;
    }
    if (name != OwnFormatName) return; // other layouts keep the positions they have
    for (const TSlotEntry& s : SlotTable) {
        // In the own format a field's position is its own number, except where two fields share a
        // slot.
        int32_t value = s.Field;
        if (s.Field == 14 || s.Field == 16) value = 16;
        if (s.Field == 15 || s.Field == 17) value = 17;
        // Both rows of a pair must write the same number. Without this, the row of field 44, which
        // comes after that of 28, would leave 44 in their common slot.
        if (s.Field == 28 || s.Field == 44) value = 28;
        PutSlot(definition, s.ProjectOffset, value);
    }
}

namespace {

// Must run before each update, as the record's length varies with the logbook's variable part.
// Both pointers must be set. An oversized VariableLength is limited for the file call only; the
// value in the record stays as it is.
void SetProjectRecordLength() {
    // The variable part cannot reach beyond the buffer.
    uint16_t variable = std::min<uint16_t>(CurrentProject->Logbook.VariableLength,
                                           ProjectRecordMaxLength - ProjectFixedLength);
    ProjectFile->SetVarRecLength(static_cast<uint16_t>(ProjectFixedLength + variable));
}

} // namespace

bool WriteCurrentProject() {
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    SetProjectRecordLength();
    // True means only that the write was attempted, not that it succeeded.
    ProjectFile->UpdateRecord();
    return true;
}

bool WriteCurrentProjectBytes(uint16_t offset, uint16_t length) {
    if (ProjectFile == nullptr || CurrentProject == nullptr) return false;
    SetProjectRecordLength();
    // When the partial write is refused, the whole record is written instead, so the change is not
    // dropped.
    if (!ProjectFile->UpdateRecordBytes(offset, length)) ProjectFile->UpdateRecord();
    return true;
}
