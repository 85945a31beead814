// Binds the call-list, lexicon, country-information and QSL-picture windows to the entry window's
// buttons and side panels.
#pragma once

void InstallReferenceWindows();
