// The record layouts of five logging programs that write fixed-record logbook files, known by heart:
// field list, where the records start, and which slot holds which QSO field.
#pragma once

#include "datafiles/records.h"

#include <cstdint>
#include <string>

// One foreign field: name (at most 11), type letter, width, picture (at most 8). The same 33 bytes
// make up the 52-slot foreign field list of a logbook definition.
using TForeignFieldSlot = TLogFieldTableEntry;

// QSO fields of TPredefinedImportFormat::Positions, in order.
enum TPredefinedPosition {
    ppCall,
    ppMode,
    ppFrequency,
    ppBand,
    ppQslReceived,
    ppDxcc,
    ppDok,
    ppIota,
    ppDate,
    ppStartTime,
    ppLocator,
    ppQslSent,
    ppName,
    ppCount
};
// The TQsoFieldNo of each TPredefinedPosition.
extern const uint8_t PredefinedPositionFields[ppCount];

struct TPredefinedImportFormat {
    std::string Name;      // at most 80 characters
    int32_t DataStart = 0; // byte offset of the first record
    TForeignFieldSlot Slots[52] = {};
    int32_t Positions[ppCount] = {}; // 1-based slot numbers, 0 = not present
};

constexpr int PredefinedImportFormatCount = 5;
extern TPredefinedImportFormat PredefinedImportFormats[PredefinedImportFormatCount];

// Clears the table and fills the five entries; run once at program start.
void FillPredefinedImportFormats();
// The 1-based index of the entry of exactly that name, 0 when there is none.
int FindPredefinedImportFormat(const std::string& formatName);
// Copies entry `index` (1-based) into the definition: its 52 slots whole into the foreign field list
// and its 13 positions into the definition's positions of those fields. False for an index outside.
bool ApplyPredefinedImportFormat(int index, TLogbookDefinition& definition);

// A foreign field slot of the given name, width and picture (type letter 0).
TForeignFieldSlot MakeForeignFieldSlot(const std::string& name, uint8_t width = 0,
                                       const std::string& picture = "");
std::string ForeignFieldName(const TForeignFieldSlot& slot);
std::string ForeignFieldPicture(const TForeignFieldSlot& slot);
void SetForeignFieldName(TForeignFieldSlot& slot, const std::string& name);
void SetForeignFieldPicture(TForeignFieldSlot& slot, const std::string& picture);

// Writes a QSO field's position into the definition's field-position slot (32 or 8 bits wide);
// positions outside 0..52 are stored as 0. False when the field has no slot.
bool SetImportFieldPosition(TLogbookDefinition& definition, uint8_t field, int32_t position);
