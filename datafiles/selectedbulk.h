// Filling the emptied selected-QSO file with the hits of a query: the adds write only the QSO
// records, and the end builds every index of the file in one sorted pass (far less index work than
// one add of some thirty keys per hit). While it runs the file may only be added to, so a query
// that reads the file between its adds does not use it.
#pragma once

#include <cstdint>

class TDbFile;

class TSelectedQsoBulkAdds {
public:
    // Starts on the selected-QSO file of the slot when wanted and the file is empty; otherwise the
    // adds stay ordinary ones.
    TSelectedQsoBulkAdds(uint8_t slot, bool wanted);
    // Ends what End has not (a stop or an early return keeps the hits added so far).
    ~TSelectedQsoBulkAdds();
    TSelectedQsoBulkAdds(const TSelectedQsoBulkAdds&) = delete;
    TSelectedQsoBulkAdds& operator=(const TSelectedQsoBulkAdds&) = delete;

    // Builds the indexes. The caller's DbShellStatus stays unless the build fails.
    void End();
    bool Active() const { return FFile != nullptr; }

private:
    TDbFile* FFile = nullptr;
};
