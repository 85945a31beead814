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
// "Die Änderungen konnten nicht vollständig gespeichert werden." in the program's language.
std::string ChangesNotStoredText();
// Before a road that changed data files with auto-flush off says it is done or gives the operator
// control back: puts every open file's held changes onto the disk (SettleAllDbFiles). When one cannot
// be, shows ChangesNotStoredText (ReportNotWritten) and answers false.
bool SettleChangesOrReport();
