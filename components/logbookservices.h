// The services of this layer that the logbook access layer calls back into: the distance between
// two locators and the tagged extra fields of the call list. The program's start installs them.
#pragma once

void InstallLogbookServices();
