// The Icom transceivers the CAT control knows, in the order of their model numbers: the settings page
// lists them and the CI-V protocol recognises a model by its number.
#pragma once

#include <array>

struct TIcomModel {
    const char* Name;    // without the "IC-" of the list
    const char* Address; // default CI-V address, two hexadecimal digits
};
extern const std::array<TIcomModel, 45> IcomModelTable;
