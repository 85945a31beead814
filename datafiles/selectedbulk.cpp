/*
 * Puts a file into keyless adds on construction and leaves that mode once, in End or the
 * destructor.
 */
#include "datafiles/selectedbulk.h"

#include "datafiles/logbuch.h"
#include "engine/dbfile.h"

TSelectedQsoBulkAdds::TSelectedQsoBulkAdds(uint8_t slot, bool wanted) {
    if (!wanted) return;
    const int32_t status = DbShellStatus;
    TDbFile* file = QsoFileHandle(slot, 2);
    if (file != nullptr && file->BeginKeylessAdds()) FFile = file;
    DbShellStatus = status;
}

TSelectedQsoBulkAdds::~TSelectedQsoBulkAdds() {
    End();
}

void TSelectedQsoBulkAdds::End() {
    if (FFile == nullptr) return;
    TDbFile* file = FFile;
    // Cleared first, so the destructor's call after an explicit End does nothing.
    FFile = nullptr;
    const int32_t status = DbShellStatus;
    DbShellStatus = 0;
    if (IsValidDbFile(file) && file->KeylessAdds()) file->EndKeylessAdds();
    if (DbShellStatus == 0) DbShellStatus = status;
}
