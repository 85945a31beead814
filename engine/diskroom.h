// How the program tells the operator that the disk had no room for a write: the text names the
// folder, and a refusal the engine noted is told once.
#pragma once

#include <string>

// "Auf dem Datenträger ist kein Platz mehr (<folder>)." in the program's language.
std::string NoRoomOnDiskText(const std::string& folder);
// When a write was refused for lack of room since the last report: shows what (when given) and the
// text above with the folder in one box, forgets the refusal and answers true. Otherwise nothing.
bool ReportNoRoomOnDisk(const std::string& what = std::string());
// Shows what was not written, followed in the same box by the text above when the disk had no room.
void ReportNotWritten(const std::string& what);
