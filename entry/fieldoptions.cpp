/*
 * Turns an entry-field number into a byte offset in the current project record and tests or flips
 * the byte there. Offset 0 means "no switch" throughout: the lookups return it for an unknown
 * field, and the toggle and the test then leave the record alone.
 */
#include "entry/fieldoptions.h"

#include "datafiles/catalogsettings.h"
#include "datafiles/projectdefaults.h"

#include <cstdint>

namespace {

// Off and Keep are byte offsets into the project record, not values; Keep is 0 for a field without
// a keep switch, such as field 3.
struct TFieldSwitches {
    int EntryFieldNo;
    size_t Off;
    size_t Keep;
};

// By entry-field number. The SWL report field (28) has none: its menu only toggles the field.
constexpr TFieldSwitches SwitchTable[] = {
    {2, 3570, 3617},  {3, 3571, 0},  {4, 3577, 3597},  {5, 3579, 3599},  {6, 3573, 3596},  {7, 4232, 3640},
    {8, 3574, 0},     {9, 3587, 0},  {10, 3592, 3601}, {11, 3572, 0},    {12, 3578, 3598}, {13, 3580, 3600},
    {14, 3588, 3607}, {15, 3576, 0}, {18, 3581, 0},    {19, 3589, 3602}, {21, 3575, 0},    {22, 3590, 0},
    {23, 3591, 3603}, {25, 3614, 0}, {26, 3613, 0},    {27, 3586, 0},    {33, 3583, 0},    {34, 3582, 0},
    {35, 3585, 0},    {36, 3584, 0}, {37, 3609, 0},    {46, 3608, 0},
};

const TFieldSwitches* Find(int entryFieldNo) {
    for (const TFieldSwitches& row : SwitchTable)
        if (row.EntryFieldNo == entryFieldNo) return &row;
    return nullptr;
}

uint8_t* ProjectBytes() {
    return reinterpret_cast<uint8_t*>(&ProjectRecord());
}

} // namespace

size_t FieldOffSwitch(int entryFieldNo) {
    const TFieldSwitches* row = Find(entryFieldNo);
    return row != nullptr ? row->Off : 0;
}

size_t FieldKeepSwitch(int entryFieldNo) {
    const TFieldSwitches* row = Find(entryFieldNo);
    return row != nullptr ? row->Keep : 0;
}

void ToggleProjectSwitch(size_t offset) {
    if (offset == 0) return;
    uint8_t& value = ProjectBytes()[offset];
    // Any nonzero byte counts as on: a stored 1 becomes 0, and the next toggle stores 255.
    value = value == 0 ? 255 : 0;
}

bool ProjectSwitchOn(size_t offset) {
    return offset != 0 && ProjectBytes()[offset] != 0;
}
