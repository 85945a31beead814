// The hooks that tie the main program's subsystems together.
#pragma once

// Installs every hook of the main program; called once before the main window is built.
void InstallProgramHooks();
