// The current project (logbook) record and the defaults of a new one: the column catalogue of the
// own QSO format, the window and statistics switches, and the field map of a logbook definition.
#pragma once

#include "datafiles/cataloglists.h"
#include "datafiles/records.h"

#include <cstdint>
#include <string>
#include <string_view>

// The current project (CurrentProject) while the project file is open; otherwise an empty record
// that nothing stores.
TProjectRecord& ProjectRecord();

// The screen height in pixels for the defaults of small screens; installed by the window layer.
// Without it the screen counts as large.
extern int32_t (*ProjectScreenHeightHook)();

// Rewrites catalogue entry `column` (1..50) with its default, or all 50 for 0; larger values change
// nothing. Only the bytes the defaults name are written.
void FillFieldCatalogue(uint8_t column);
// Writes the defaults of a new project into CurrentProject (not into the file); nothing while the
// project file is closed.
void ResetProjectDefaults();
// Key counts and field map of the definition from its format name.
void SetLogFormatFieldMap(TLogbookDefinition& definition);
// Writes CurrentProject back to the project file with its record length. False when the file is not
// open; otherwise DbShellStatus tells.
bool WriteCurrentProject();
// Writes the current project record as WriteCurrentProject does, but when only bytes
// offset..offset+length-1 changed, only those are written, in place and without a flush.
bool WriteCurrentProjectBytes(uint16_t offset, uint16_t length);

// The own format's name and the names of the earlier formats.
inline const char* const OwnFormatName = "QUORVANTE3";

// A length-prefixed text of at most `max` characters; the bytes behind it keep their values.
void PutShortStr(uint8_t* field, int max, const std::string& text);
std::string GetShortStr(const uint8_t* field, int max);
// The 32-bit number stored at a record field (fields of packed records need not be aligned).
int32_t GetStoredLong(const uint8_t* field);
std::string LogbookFormatName(const TLogbookDefinition& definition);
// Compares the stored name with a format's name in the ten characters the definition keeps, so
// "SWISSLOG (DOS)" and "WIN-ZALIX32" are found as "SWISSLOG (" and "WIN-ZALIX3".
bool LogbookFormatNameIs(const TLogbookDefinition& definition, std::string_view name);
// The name where it lies, for the readers asking once per field.
std::string_view LogbookFormatNameView(const TLogbookDefinition& definition);

// The field-map slot of a QSO field: its offset inside the definition and whether it is 32-bit.
struct TFieldMapSlot {
    int Offset = -1; // -1: no slot
    bool Wide = false;
};
TFieldMapSlot FieldMapSlotOf(uint8_t field);
int32_t FieldMapValue(const TLogbookDefinition& definition, uint8_t field);
