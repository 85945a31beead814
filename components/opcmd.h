// The key table of the list browser: which command a key gives, and the exception a list raises when
// it cannot be built. The browser keeps the code of every key and passes those it does not handle
// itself to its owner window, which reads the code and decides.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A list (row engine or panel) could not be built; the message says which step failed.
class EConstructorInvalid : public std::runtime_error {
public:
    explicit EConstructorInvalid(const std::string& message) : std::runtime_error(message) {}
};

// The command code of a key (0 = none). shift: the shift bits (Shift 1, Alt 2, Ctrl 4); only a
// single modifier or none gives a command.
void BrowKeyToCommand(uint16_t& code, unsigned shift, uint16_t key);
