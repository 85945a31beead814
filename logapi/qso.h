// The QSO record of the earlier 32-bit logbooks and its tagged encoding.
//
// On disk a QSO is a list of (tag byte, value) pairs holding only the fields that carry a value;
// tag 0 ends it. The tag of each field stands in the layout table of zalix32api.h; tag 33 is
// retired (a 16-bit value that readers skip).
#pragma once

#include "logapi/memblock.h"
#include "logapi/zalix32api.h"

#include <string>

// All bytes 0, dates and frequencies -1, both QSL marks " ". Long texts are set to NULL without
// being released.
void SetQsoDefault(TQSO& qso);

// A QSO that owns its long texts (malloc'ed) and releases them when it goes.
class TOwnedQso {
public:
    TOwnedQso() { SetQsoDefault(Q); }
    ~TOwnedQso() { Clear(); }
    TOwnedQso(const TOwnedQso&) = delete;
    TOwnedQso& operator=(const TOwnedQso&) = delete;

    void Clear(); // releases the long texts and sets the default
    // Hands the record with its long texts to `out` (whose texts must already be released).
    void MoveTo(TQSO& out);
    TQSO Q;
};

bool IsConfirmed(const TQSO& qso);

// The encoding (no end tag). Long texts over 65535 characters fail (-1).
TMemBlock EncodeQso(const TQSO& qso);
// Sets the default, then reads tags from the block's position 0 to its used size or tag 0.
void DecodeQso(TMemBlock& block, TOwnedQso& qso);

// The text of a short-text field, cut to the field's room.
std::string ShortText(const unsigned char* field, size_t room);
void SetShortText(unsigned char* field, size_t room, const std::string& text);
std::string LongText(const char* text);

// 14 digits yyyymmddhhnnss of StartTime (-1 gives 18991229000000); dates outside the years
// 1 to 9999 fail (-1).
std::string DateKey(const TQSO& qso);
// Fails (-1) unless StartTime and EndTime are both -1 or dates DateKey accepts.
void CheckQsoTimes(const TQSO& qso);
// CallKey without leading and trailing blanks, in upper case.
std::string CallKey(const TQSO& qso);
