// ADIF read straight from the format's definition, to judge the import reader by (tests only).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TAdifField {
    std::string Name; // in upper case: names are the same in any letter case
    std::string Value;
};

// Something the format does not allow (a tag without length, text between fields, a value past the
// end ...), at the byte where it was found.
struct TAdifFault {
    size_t At = 0;
    std::string What;
};

struct TAdifDocument {
    std::vector<std::vector<TAdifField>> Records;
    std::vector<size_t> RecordEnds; // the byte after each record's <EOR>
    std::vector<TAdifFault> Faults; // none in a well-formed file
};

TAdifDocument ParseAdifByTheFormat(std::string_view bytes);
