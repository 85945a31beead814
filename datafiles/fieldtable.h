// What describes a QSO field rather than reading it: its heading (also its export name), its output
// picture for fixed-width export, and the field shown in column N of a QSO list.
#pragma once

#include <cstdint>
#include <string>

struct TSetup2Record;

// List kinds of QsoListColumnField, each naming a stored column-order table.
enum : uint16_t {
    ColumnOrderLogbook = 0x0001,
    ColumnOrderSelected = 0x0002,
    ColumnOrderExport = 0x0004,
    ColumnOrderLogbook2 = 0x0010,
    ColumnOrderQslInbox = 0x0020,
    ColumnOrderProgram1 = 0x0040,
    ColumnOrderProgram2 = 0x0080,
    ColumnOrderFurther1 = 0x0100,
    ColumnOrderFurther2 = 0x0200,
    ColumnOrderFurther3 = 0x0400,
};

// The second setup record whose two program-wide column orders the lists 0x0040 and 0x0080 use;
// installed by the settings. Without it those tables count as not stored.
extern const TSetup2Record* (*ColumnOrderSetupHook)();

void QsoFieldHeading(uint8_t slot, int32_t field, bool dotted, bool capitalise, bool adifNames, bool logCheck,
                     bool noteMarks, std::string& out);
void QsoFieldPicture(uint8_t slot, int32_t field, std::string& out);
// The field of column n (1-based) for the list kinds; 0: no more columns.
int32_t QsoListColumnField(uint8_t slot, int32_t column, uint16_t kinds);
