// The program's own mouse pointers: drawn here (the program has no resource files) and registered
// under their numbers when the program starts.
#pragma once

#include "platform/vcl/cursors.h"

#include <array>
#include <string>

class QCursor;

struct TProgramCursor {
    TCursor Index;
    const char* Name;
};

// The seventeen pointers by number.
extern const std::array<TProgramCursor, 17> ProgramCursors;

// The pointer of that name; false for a name the program does not know.
bool LoadProgramCursor(const std::string& name, QCursor& cursor);
// Loads every pointer by its name and registers it under its number.
void RegisterProgramCursors();
